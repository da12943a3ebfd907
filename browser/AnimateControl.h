#pragma once
// The browser's busy indicator and its off-screen painter.
//
// CAnimateControl sits at the right end of the browser's status bar: while background work
// runs it shows a percentage and a four-frame spinning icon (frames from icon groups 363-366
// of the module, advanced by its own timer 8989 every 150 ms); a click on it asks its owner to
// cancel the work. CBufferMemDC paints a whole rectangle into a pixmap first and copies it to
// the target in one go, so a paint never flickers; drawing uses the target's coordinates.
//
// Threads: user-interface thread only.

#include "platform/resources/Resources.h"
#include "platform/ui/Window.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class CBufferMemDC {
public:
    // Paints go to a pixmap of the rectangle's size whose origin lies at the rectangle's
    // top-left corner in the target's coordinates, filled with the colour first.
    CBufferMemDC(QPainter& target, const QRect& rect, const QColor& fill);
    // Copies the pixmap to the target at the rectangle unless copy-back was disabled.
    ~CBufferMemDC();
    CBufferMemDC(const CBufferMemDC&) = delete;
    CBufferMemDC& operator=(const CBufferMemDC&) = delete;

    QPainter& Painter() { return *painter_; }
    QPainter* operator->() { return painter_.get(); }
    void DisableCopyBack() { copyBackDisabled_ = true; }

private:
    QPainter& target_;
    QRect rect_;
    QPixmap pixmap_;
    std::unique_ptr<QPainter> painter_;
    bool copyBackDisabled_ = false;
};

class CAnimateControl : public QWidget, public MessageHandler {
public:
    static constexpr UINT_PTR kTimerId = 8989;
    static constexpr UINT kTickMs = 150;
    static constexpr int kIconSize = 16;
    static constexpr UINT kFirstFrameIcon = 363;

    // cancel: what a click asks the owner (the browser cancels its browse and scan jobs).
    CAnimateControl(HINSTANCE instance, std::function<void()> cancel, QWidget* parent);

    // The text "100%" in the default GUI font, plus the icon's 16 pixels; measured once.
    int GetWidth();
    void Start();
    void Stop();
    void SetProgress(double done, double total);

    bool IsShown() const { return shown_ != 0; }
    int GetPercent() const { return percent_; }
    int GetFrame() const { return frame_; }
    // How often the control asked to be repainted (Start, Stop, ticks and progress).
    int GetInvalidations() const { return invalidations_; }

    LRESULT WindowProc(Message& message) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Invalidate();
    void LoadFrames();

    HINSTANCE instance_;
    std::function<void()> cancel_;
    int shown_ = 0;
    int iconsLoaded_ = 0;
    int percent_ = 0;
    int frame_ = 0;
    int width_ = -1;
    int invalidations_ = 0;
    std::array<QImage, 4> frames_;
};

// The four frames of the busy icon, drawn once for the module's icon groups 363-366.
std::array<QImage, 4> MakeBusyFrames();
