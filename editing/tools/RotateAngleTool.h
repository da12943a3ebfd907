#pragma once
// CRotateAngleTool: the rotate page's straightening line. While the page has it active, the
// view shows the unturned picture and the user draws a thick XOR line along something that
// should be vertical or horizontal; on release the tool tells its observers (code 0, a
// double) the line's angle in degrees: atan(dy / dx) in client pixels with y growing
// downwards, so strictly between -90 and 90 and positive for a line falling to the right, and
// exactly 90 for a line with no horizontal extent. The page turns it into a rotation.
//
// Threads: the user-interface thread only.

#include "editing/manager/EditViewTool.h"

#include <QPointer>

class CEditDIBView;
class QPainter;

class CRotateAngleTool : public CEditViewTool {
public:
    enum : int { kVerticalLine = 0, kHorizontalLine = 1, kNoLine = 2 };
    static constexpr int kPenWidth = 10;

    CRotateAngleTool() = default;
    // Leaves the view with the arrow cursor.
    ~CRotateAngleTool() override;

    // On: the whole view is repainted by the tool.
    void SetActive(BOOL on);
    BOOL IsActive() const { return active_; }

    void AttachView(CEditDIBView* view) override;
    BOOL OnButtonDown(UINT flags, int x, int y) override;
    BOOL OnMouseMove(UINT flags, int x, int y) override;
    BOOL OnButtonUp(UINT flags, int x, int y) override;
    BOOL OnPaint() override;
    BOOL OnSetCursor(QWidget* window, UINT hitTest, UINT message) override;

    // The angle of the line from (x0, y0) to (x1, y1), as the tool reports it.
    static double LineAngle(int x0, int y0, int x1, int y1);

    // Which line the user draws, chosen by the page; only the cursor depends on it.
    int lineMode = kNoLine;

private:
    void Invalidate(bool erase);
    void PaintLine(QPainter& painter) const;

    QPointer<CEditDIBView> view_;
    int startX_ = 0;
    int startY_ = 0;
    int endX_ = 0;
    int endY_ = 0;
    BOOL active_ = FALSE;
};
