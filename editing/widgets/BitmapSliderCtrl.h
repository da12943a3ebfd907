#pragma once
// BitmapSliderCtrl: a slider drawn wholly from bitmaps. The channel bitmap sets the control's
// size; a second, filled channel bitmap (optional) shows the part from the start to the thumb;
// the thumb bitmap (with an optional pressed look) marks the position. Either set may be drawn
// with one of its colours see-through. Horizontal or vertical; a click takes the focus; the
// mouse and the keys move it, and every change is posted to the parent as BSM_POSCHANGED
// (wParam the control's id, lParam the new position). A disabled slider ignores mouse and keys
// and shows the plain channel without a thumb.
//
// An empty range (maximum equal to minimum) keeps the position at the minimum and the thumb at
// the track's start.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Window.h"

#include <QImage>
#include <QWidget>

#include <string>

enum : UINT { BSM_POSCHANGED = 10450 };

// The transparent colour that stands for the colour of the bitmap's pixel at (x, y).
inline constexpr COLORREF kColourAtPoint = 0xFF000000;

class BitmapSliderCtrl : public QWidget {
public:
    explicit BitmapSliderCtrl(QWidget* parent = nullptr);

    // Bitmaps of the module's resources. Id 0 unloads the set (TRUE). FALSE when a bitmap cannot
    // be loaded (a missing filled bitmap drops the channel too). The channel bitmap resizes the
    // control to its size.
    BOOL SetChannelBitmaps(HINSTANCE module, UINT id, UINT filledId, BOOL transparent = FALSE,
                           COLORREF colour = kColourAtPoint, int x = 0, int y = 0);
    BOOL SetThumbBitmaps(HINSTANCE module, UINT id, UINT pressedId, BOOL transparent = FALSE,
                         COLORREF colour = kColourAtPoint, int x = 0, int y = 0);

    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    int GetRangeMin() const { return minimum_; }
    int GetRangeMax() const { return maximum_; }
    // Stored clamped to the range.
    void SetPos(int position);
    int GetPos() const { return position_; }
    // Answers the previous step.
    int SetPageStep(int step);
    int GetPageStep() const { return pageStep_; }
    void SetMargins(int left, int top, int right, int bottom);
    void SetShowFocus(BOOL show, BOOL redraw = FALSE);
    void SetVertical(BOOL vertical);
    // Drawn at the top left from the next paint.
    void SetCaption(const std::string& caption) { caption_ = caption; }
    const std::string& GetCaption() const { return caption_; }

    // The thumb's centre along the track for a position, and the position of a pixel.
    int PositionToPixel(int position) const;
    int PixelToPosition(int pixel) const;
    QRect ThumbRect() const;
    bool IsDragging() const { return dragging_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QSize ChannelSize() const;
    int TrackLength() const;
    void DragTo(QPoint point);
    void MoveTo(int position);
    void Post();
    void PaintChannel(QPainter& painter, int thumbCentre) const;

    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
    int pageStep_ = 20;
    int leftMargin_ = 0, topMargin_ = 0, rightMargin_ = 0, bottomMargin_ = 0;
    int grabOffset_ = 0;
    bool vertical_ = false;
    bool channelTransparent_ = false;
    bool dragging_ = false;
    bool showFocus_ = true;
    QImage channel_;
    QImage filled_;
    QImage thumb_;
    QImage pressedThumb_;
    std::string caption_;
};
