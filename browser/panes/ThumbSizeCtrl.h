#pragma once
// The thumbnail size bar at the right end of the file list's tool bar: a minus button, a slider
// drawn by the program and a plus button. The slider reports to its bar as a horizontal scroll
// bar reports to its parent: a posted notice with a code (track while the thumb follows the
// mouse, end when a change is complete) and the position. The bar writes every new position
// into "ThumbWidth" at once, shows the size as "%dx%d" while the mouse is over it, and hands the
// browser two reactions: one at once with every change, and one final reaction half a second
// after the last completed change.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"

#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

class IBrowser;

// The codes of the slider's notices, those of a horizontal scroll bar.
inline constexpr int kSliderThumbTrack = 5;
inline constexpr int kSliderEndScroll = 8;

class CThumbSliderCtrl : public QWidget {
public:
    static constexpr int kThumbWidth = 9;
    static constexpr int kThumbHeight = 12;
    static constexpr int kTrackHeight = 5;

    // owner: the window whose left edge the background's gradient starts at.
    CThumbSliderCtrl(QWidget* owner, QWidget* parent);

    // Moves the position into the new range; no repaint, no notice.
    void SetRange(int minimum, int maximum);
    // A value outside the range is ignored; with notify the parent hears an end notice.
    void SetPos(int value, bool notify);
    int GetPos() const { return pos_; }
    int GetRangeMin() const { return min_; }
    int GetRangeMax() const { return max_; }

    // The parent's handler of the posted notices (code, position).
    void SetScrollHandler(std::function<void(int code, int pos)> handler) { onScroll_ = std::move(handler); }
    // Every mouse move over the slider is passed on here.
    void SetMouseMoveHandler(std::function<void()> handler) { onMouseMove_ = std::move(handler); }

    QRect TrackRect() const;
    QRect ThumbRect() const;
    // The position a point of the track stands for.
    int PositionAt(int x) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Post(int code);
    void MoveTo(int value);

    QWidget* owner_;
    int min_ = 0;
    int max_ = 100;
    int pos_ = 0;
    QPoint press_;
    bool dragging_ = false;
    bool movedByClick_ = false;
    int grabOffset_ = 0;
    QImage thumb_;
    std::function<void(int, int)> onScroll_;
    std::function<void()> onMouseMove_;
};

class CThumbSizeCtrl : public QWidget {
public:
    static constexpr int kMinimum = 25;
    static constexpr int kStep = 20;
    static constexpr int kSliderId = 1924;
    // The final reaction's delay, and how long the size shows after the mouse last moved.
    static constexpr int kFinalDelayMs = 500;
    static constexpr int kTextTimeoutMs = 1000;

    CThumbSizeCtrl(IBrowser* browser, QWidget* parent);

    // The browser's reaction to a new size: final clear at once, set after the delay. Without
    // one, the browser's observers hear that the list's look changed (notice 32, 0x200).
    void SetSizeReaction(std::function<void(bool final)> reaction) { reaction_ = std::move(reaction); }

    void StepUp(int n);
    void StepDown(int n);
    int GetPreferredWidth() const { return 150; }
    // Takes the slider to the stored width and largest width.
    void Reload();

    CThumbSliderCtrl* Slider() const { return slider_; }
    const std::string& SizeText() const { return sizeText_; }
    bool IsTextShown() const { return showText_; }
    bool IsFinalPending() const { return finalTimer_.isActive(); }
    QRect PlusRect() const { return plus_; }
    QRect MinusRect() const { return minus_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void OnScroll(int code, int pos);
    void OnMouseMove();
    void UpdateSizeText();
    void React(bool final);
    int LargestWidth() const;

    IBrowser* browser_;
    CThumbSliderCtrl* slider_;
    std::string sizeText_;
    QRect plus_, minus_, text_;
    bool showText_ = false;
    QTimer finalTimer_;
    QTimer textTimer_;
    std::function<void(bool)> reaction_;
};
