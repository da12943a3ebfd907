#pragma once
// CRatingPopup: a small child window of six 16 x 16 pictures side by side, the ratings 1 to 5
// and "no rating". The picture under the mouse is drawn in colour, the others in grey; a click
// picks a value from 0 (no rating) to 5 and the window tells its parent by the registered
// message "RATING_CHANGED" (wParam and lParam 0; the parent reads GetValue).
//
// The browser shows one with mouse capture at a rating mark: while it is shown every click
// reaches it. A click outside the window, and the Esc key, cancel: the window reports no
// choice (no message, and a capture popup hides itself), so that no rating changes. The
// database page keeps one without capture and hover tracking as a permanent field.
//
// Threads: user-interface thread.

#include "platform/base/Types.h"
#include "platform/ui/DeviceContext.h"

#include <QWidget>

#include <array>

// The message number of "RATING_CHANGED", registered once.
UINT RatingChangedMessage();

class CRatingPopup : public QWidget {
public:
    static constexpr int kWidth = 98;
    static constexpr int kHeight = 18;
    static constexpr int kControlId = 100;

    CRatingPopup(QWidget* parent, bool capture);
    ~CRatingPopup() override;

    // The hover value and the chosen value both become the value (no repaint).
    void SetValue(int value);
    int GetValue() const { return chosen_; }
    int GetHoverValue() const { return hover_; }
    void SetHoverTracking(bool on) { tracking_ = on ? 1 : 0; }
    bool IsPainted() const { return painted_ != 0; }
    // The top-left corner in the parent's client coordinates.
    void MoveTo(int x, int y) { move(x, y); }
    void ShowPopup(bool focus);
    void HidePopup() { hide(); }

    // The value under a client x coordinate: left of the window 1, then x / 16 + 1, and 0 from
    // x = 80 on (the no-rating cell and beyond).
    static int ValueAt(int x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void SetHover(int value);
    void Report();
    void Cancel();

    std::array<HBITMAP, 6> pictures_{};
    int hover_ = 0;
    int chosen_ = 0;
    int painted_ = 0;
    int tracking_ = 1;
    int capture_ = 0;
};
