#pragma once
// The play bar: a strip of buttons along the bottom 34 pixels of the slide-show window (play,
// pause, stop, previous, the menu of all slides, next, close). It steers the show, hides itself
// a while after the pointer last moved when auto-hide is on, and draws its buttons from images
// with alpha (grey when disabled). It belongs to the show; its window is a child of the show's.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"

#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <QWidget>

class CSlideShow;
class QMenu;

// The bar's commands.
enum : UINT {
    ID_PLAYBAR_PLAY = 801,
    ID_PLAYBAR_STOP = 802,
    ID_PLAYBAR_NEXT = 803,
    ID_PLAYBAR_MENU = 804,
    ID_PLAYBAR_PREVIOUS = 805,
    ID_PLAYBAR_PAUSE = 806,
    ID_PLAYBAR_CLOSE = 807,
};

constexpr int kPlayBarHeight = 34;

// The image in grey, as a disabled button shows it: every channel the square root of the
// luminance (0.299 R + 0.587 G + 0.114 B, scaled to 0..1) times 255, alpha kept.
QImage GreyImage(const QImage& image);
// The bar's gradient at row y of a bar of that height: the window colour at the top, the dark
// shadow at the bottom, the top two rows the button face.
QColor PlayBarShade(int y, int height);
// Where the slide menu of `entries` entries opens (its top left, in screen coordinates): above
// the button (its bottom 5 pixels above the button's top) when the room above holds that many
// entries of entryHeight, else from the top of the screen downwards. menuHeight is the menu's
// own height.
QPoint SlideMenuPosition(const QRect& buttonOnScreen, const QRect& screen, int entries, int entryHeight,
                         int menuHeight);

class CAlphaIconButton : public QAbstractButton {
public:
    CAlphaIconButton(QWidget* bar, UINT command, int left);
    void SetImage(const QImage& image) { image_ = image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

class CPlayControlBar {
public:
    CPlayControlBar() = default;
    CPlayControlBar(const CPlayControlBar&) = delete;
    CPlayControlBar& operator=(const CPlayControlBar&) = delete;
    ~CPlayControlBar();

    // Makes the window, a child of the show's window over its bottom 34 pixels.
    bool Create(CSlideShow* show, QWidget* parent);
    QWidget* GetWindow() const { return window_; }
    void SetAutoHide(int autoHide) { autoHide_ = autoHide; }
    int GetAutoHide() const { return autoHide_; }
    void OnParentMouseMove(int screenX, int screenY);
    void Stop(int restart);
    void OnCommand(UINT command);
    // Timer 200 ran out.
    void OnHideTimer();
    void OnSize();
    // Puts the bar over the bottom 34 pixels of a show window of that size (a hidden bar hears
    // of no size change, so its buttons are placed here too).
    void Place(const QSize& showSize);
    // The slide menu's entries and where it opens; n from 1 (0: nothing chosen).
    QMenu* BuildSlideMenu(QWidget* parent) const;
    void GoToChoice(int n, bool wasAutoAdvancing);
    CAlphaIconButton* Button(UINT command) const;
    void Destroy();

private:
    void WakeUp();
    void ShowPlaying(bool playing);
    void FocusShow();
    bool ShowAlive() const;

    CSlideShow* show_ = nullptr;
    QPointer<QWidget> window_;
    int autoHide_ = 0;
    int autoHideTimeout_ = 5000;
    int lastX_ = -1;
    int lastY_ = -1;
};
