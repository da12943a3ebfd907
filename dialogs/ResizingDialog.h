#pragma once
// CResizingDialog: a dialog the user can resize whose child controls follow the new size by
// anchors, with a size grip in the bottom-right corner; it never becomes smaller than the size
// it had when OnInitDialog ran. A derived dialog calls the base OnInitDialog first, then
// SetResizable, then one AddAnchor per control that follows the size, and usually
// HideSizeGrip.
//
// Anchor modes per direction: 0 fixed, 1 stretch (the far edge follows the size change),
// 2 move (both edges follow it), 3 proportional (the near edge stays at the same fraction of
// the dialog's size, in whole-number arithmetic so that the first size gives back the first
// edge exactly; the control keeps its own size). Sizes are those of the dialog's client
// area, which is what a frameless or offscreen dialog has as its window size.
//
// Threads: user-interface thread only.

#include "platform/ui/Dialogs.h"

#include <QRect>

#include <vector>

class QSizeGrip;

inline constexpr int kSizeGripId = 17733;

struct ResizeAnchor {
    int controlId = 0;
    int horizontal = 0;
    int vertical = 0;
    QRect rect;               // in the dialog's client coordinates, as last placed
    bool excludeFromErase = false;
    // Mode 3: the near edge and the dialog's size when the anchor was added.
    int horizontalEdge = 0, horizontalBase = 0;
    int verticalEdge = 0, verticalBase = 0;

    // The control's rectangle after the dialog's size changed by (dx, dy) to (width, height).
    QRect Follow(int dx, int dy, int width, int height) const;
};

class CResizingDialog : public DialogBase {
public:
    explicit CResizingDialog(QWidget* parent = nullptr);
    ~CResizingDialog() override;

    BOOL OnInitDialog() override;
    // A zero flag keeps that dimension at its first size.
    void SetResizable(int horizontal, int vertical);
    // False when the dialog has no such control.
    bool AddAnchor(int controlId, int horizontal, int vertical, bool excludeFromErase = false);
    void HideSizeGrip();

    const std::vector<ResizeAnchor>& GetAnchors() const { return anchors_; }
    QSize GetInitialSize() const { return initialSize_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyAnchors(const QSize& size);
    void ApplySizeLimits();

    std::vector<ResizeAnchor> anchors_;
    QSize lastSize_;
    QSize initialSize_;
    int horizontalAllowed_ = 1;
    int verticalAllowed_ = 1;
    QSizeGrip* grip_ = nullptr;
    bool initialised_ = false;
};
