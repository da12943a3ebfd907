#pragma once
// Flicker-free painting of the editing library's own windows: everything is drawn into an
// off-screen picture over a rectangle of the target, in the target's own coordinates, and the
// picture is copied onto the target in one piece when the object goes out of scope.
//
// - CMemDC starts from the target painter's background colour.
// - PaintBufferDC may instead start from what the target already shows there, so that parts the
//   window leaves undrawn show its parent through: a picture target's own pixels, or for a
//   window what its parent paints beneath it.
// A printer's painter is drawn on directly: no buffer, nothing copied.
//
// Threads: the thread that paints into the target.

#include <QImage>
#include <QPainter>
#include <QRect>

#include <memory>

class QWidget;

class CMemDC {
public:
    // The rectangle is in the target's logical coordinates; an empty one means the target's
    // clip box (the whole device when it has no clip).
    explicit CMemDC(QPainter& target, const QRect& rect = QRect());
    virtual ~CMemDC();
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    // Where to draw: the buffer, or the target itself when it is a printer.
    QPainter& Painter() { return buffering_ ? *painter_ : target_; }
    QPainter* operator->() { return &Painter(); }
    bool IsBuffering() const { return buffering_; }
    const QRect& Rect() const { return rect_; }

protected:
    // copyFrom: the window whose shown pixels start the buffer (only with copyBackground).
    CMemDC(QPainter& target, const QRect& rect, bool copyBackground, QWidget* copyFrom);

private:
    void Open(bool copyBackground, QWidget* copyFrom);
    void CopyTargetPixels(QWidget* copyFrom);

    QPainter& target_;
    bool buffering_ = false;
    QRect rect_;
    QRect deviceRect_;
    QImage buffer_;
    std::unique_ptr<QPainter> painter_;
};

class PaintBufferDC : public CMemDC {
public:
    // window: the window being painted; its parent's painting is what a window target shows
    // beneath it. Without copyBackground the buffer starts as CMemDC's does.
    PaintBufferDC(QPainter& target, QWidget* window, const QRect& rect, bool copyBackground)
        : CMemDC(target, rect, copyBackground, window)
    {
    }
};
