#include "slideshow/PlayControlBar.h"

#include "platform/files/Paths.h"
#include "platform/ui/SystemLook.h"
#include "slideshow/SlideShow.h"
#include "slideshow/SlideShowResources.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kButtonSize = 24;
constexpr int kButtonTop = 5;

// The height of one entry of the menu, as the desktop's style lays it out.
int SlideMenuEntryHeight(const QMenu& menu)
{
    return menu.actions().isEmpty() ? menu.fontMetrics().height() : menu.actionGeometry(menu.actions()[0]).height();
}

// The bar's window: paints the gradient, passes pointer moves, Esc and size changes on.
class PlayBarWindow : public QWidget {
public:
    PlayBarWindow(CPlayControlBar* bar, QWidget* parent) : QWidget(parent), bar_(bar)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int y = 0; y < height(); ++y)
            painter.fillRect(0, y, width(), 1, PlayBarShade(y, height()));
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QPoint p = event->globalPosition().toPoint();
        bar_->OnParentMouseMove(p.x(), p.y());
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            bar_->OnCommand(ID_PLAYBAR_CLOSE);
        QWidget::keyPressEvent(event);
    }
    void resizeEvent(QResizeEvent*) override { bar_->OnSize(); }

private:
    CPlayControlBar* bar_;
};

}  // namespace

QColor PlayBarShade(int y, int height)
{
    if (y < 2)
        return ToQColor(GetSysColor(COLOR_BTNFACE));
    const QColor top = ToQColor(GetSysColor(COLOR_WINDOW));
    const QColor bottom = ToQColor(GetSysColor(COLOR_3DDKSHADOW));
    const int span = std::max(1, height);
    auto mix = [&](int a, int b) { return a + (b - a) * y / span; };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

QImage GreyImage(const QImage& image)
{
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb c = line[x];
            const int level =
                static_cast<int>(std::sqrt((0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c)) / 255.0) * 255.0);
            line[x] = qRgba(level, level, level, qAlpha(c));
        }
    }
    return grey;
}

QPoint SlideMenuPosition(const QRect& buttonOnScreen, const QRect& screen, int entries, int entryHeight,
                         int menuHeight)
{
    const int roomAbove = buttonOnScreen.top() - 5 - screen.top();
    if (roomAbove < entries * entryHeight)
        return QPoint(buttonOnScreen.left(), screen.top());
    return QPoint(buttonOnScreen.left(), buttonOnScreen.top() - 5 - menuHeight);
}

// ---- Buttons

CAlphaIconButton::CAlphaIconButton(QWidget* bar, UINT command, int left) : QAbstractButton(bar)
{
    setGeometry(left, kButtonTop, kButtonSize, kButtonSize);
    setFocusPolicy(Qt::TabFocus);
    setProperty("command", command);
    image_ = PlayBarIcon(command);
}

void CAlphaIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int barHeight = parentWidget() ? parentWidget()->height() : kPlayBarHeight;
    // The bar's gradient behind the button, as it is where no button stands.
    for (int y = 0; y < height(); ++y)
        painter.fillRect(0, y, width(), 1, PlayBarShade(kButtonTop + y, barHeight));
    if (image_.isNull())
        return;
    const int shift = isDown() ? 1 : 0;
    const QPoint at((width() - image_.width()) / 2 + shift, (height() - image_.height()) / 2 + shift);
    // Source over with each pixel's alpha; a disabled button shows its image in grey.
    painter.drawImage(at, isEnabled() ? image_ : GreyImage(image_));
}

// ---- The bar

CPlayControlBar::~CPlayControlBar()
{
    Destroy();
}

bool CPlayControlBar::Create(CSlideShow* show, QWidget* parent)
{
    show_ = show;
    auto* window = new PlayBarWindow(this, parent);
    window_ = window;
    struct Placement {
        UINT command;
        int left;
    };
    const Placement buttons[] = {{ID_PLAYBAR_PLAY, 5},     {ID_PLAYBAR_PAUSE, 5},  {ID_PLAYBAR_STOP, 30},
                                 {ID_PLAYBAR_NEXT, 125},   {ID_PLAYBAR_PREVIOUS, 75}, {ID_PLAYBAR_MENU, 100},
                                 {ID_PLAYBAR_CLOSE, 175}};
    for (const Placement& p : buttons) {
        auto* button = new CAlphaIconButton(window, p.command, p.left);
        QObject::connect(button, &QAbstractButton::clicked, window, [this, command = p.command] { OnCommand(command); });
    }
    Button(ID_PLAYBAR_PAUSE)->hide();
    Button(ID_PLAYBAR_STOP)->setEnabled(false);
    return true;
}

void CPlayControlBar::Destroy()
{
    if (window_) {
        window_->hide();
        window_->deleteLater();
        window_ = nullptr;
    }
    show_ = nullptr;
}

CAlphaIconButton* CPlayControlBar::Button(UINT command) const
{
    if (!window_)
        return nullptr;
    for (auto* button : window_->findChildren<CAlphaIconButton*>())
        if (button->property("command").toUInt() == command)
            return button;
    return nullptr;
}

bool CPlayControlBar::ShowAlive() const
{
    return show_ && show_->GetWindow() && IsWindow(show_->GetSafeHwnd());
}

void CPlayControlBar::WakeUp()
{
    if (!autoHide_ || !ShowAlive())
        return;
    show_->Timers().Start(kPlayBarHideTimer, static_cast<UINT>(autoHideTimeout_), false);
    if (window_)
        window_->show();
}

void CPlayControlBar::OnHideTimer()
{
    if (ShowAlive())
        show_->Timers().Stop(kPlayBarHideTimer);
    if (window_)
        window_->hide();
}

void CPlayControlBar::OnParentMouseMove(int x, int y)
{
    if (lastX_ == -1 && lastY_ == -1) {
        lastX_ = x;
        lastY_ = y;
        WakeUp();
        return;
    }
    if (x == lastX_ && y == lastY_)
        return;
    if (std::abs(x - lastX_) > 3 || std::abs(y - lastY_) > 3)
        WakeUp();
    lastX_ = x;
    lastY_ = y;
}

void CPlayControlBar::OnSize()
{
    if (!window_)
        return;
    if (CAlphaIconButton* close = Button(ID_PLAYBAR_CLOSE))
        close->setGeometry(window_->width() - 30, kButtonTop, kButtonSize, kButtonSize);
    window_->update();
}

void CPlayControlBar::Place(const QSize& showSize)
{
    if (!window_)
        return;
    window_->setGeometry(0, showSize.height() - kPlayBarHeight, showSize.width(), kPlayBarHeight);
    OnSize();
}

void CPlayControlBar::ShowPlaying(bool playing)
{
    if (CAlphaIconButton* play = Button(ID_PLAYBAR_PLAY))
        play->setVisible(!playing);
    if (CAlphaIconButton* pause = Button(ID_PLAYBAR_PAUSE))
        pause->setVisible(playing);
}

void CPlayControlBar::FocusShow()
{
    if (ShowAlive())
        show_->GetWindow()->setFocus();
}

void CPlayControlBar::Stop(int restart)
{
    if (!ShowAlive())
        return;
    show_->Stop(restart);
    if (CAlphaIconButton* stop = Button(ID_PLAYBAR_STOP))
        stop->setEnabled(false);
    ShowPlaying(false);
}

void CPlayControlBar::OnCommand(UINT command)
{
    if (!ShowAlive())
        return;
    const bool wasAutoAdvancing = show_->IsAutoAdvancing() != 0;
    switch (command) {
    case ID_PLAYBAR_PLAY:
        show_->Play(1);
        ShowPlaying(true);
        if (CAlphaIconButton* stop = Button(ID_PLAYBAR_STOP))
            stop->setEnabled(true);
        break;
    case ID_PLAYBAR_PAUSE:
        show_->Pause();
        ShowPlaying(false);
        break;
    case ID_PLAYBAR_STOP:
        Stop(1);
        break;
    case ID_PLAYBAR_NEXT:
    case ID_PLAYBAR_PREVIOUS:
        if (wasAutoAdvancing)
            show_->Pause();
        if (command == ID_PLAYBAR_NEXT)
            show_->Next();
        else
            show_->Previous();
        if (wasAutoAdvancing)
            show_->Play(0);
        break;
    case ID_PLAYBAR_MENU: {
        if (wasAutoAdvancing)
            show_->Pause();
        std::unique_ptr<QMenu> menu(BuildSlideMenu(window_));
        CAlphaIconButton* button = Button(ID_PLAYBAR_MENU);
        QScreen* screen = QGuiApplication::primaryScreen();
        int chosen = 0;
        if (menu && button && screen) {
            const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
            QAction* action = menu->exec(SlideMenuPosition(onScreen, screen->geometry(), menu->actions().size(),
                                                           SlideMenuEntryHeight(*menu), menu->sizeHint().height()));
            chosen = action ? action->data().toInt() : 0;
        }
        FocusShow();
        if (ShowAlive())
            GoToChoice(chosen, wasAutoAdvancing);
        return;
    }
    case ID_PLAYBAR_CLOSE:
        show_->Close();
        return;
    default:
        return;
    }
    FocusShow();
    WakeUp();
}

QMenu* CPlayControlBar::BuildSlideMenu(QWidget* parent) const
{
    if (!show_)
        return nullptr;
    std::vector<std::string> paths;
    show_->GetSlidePaths(&paths);
    auto* menu = new QMenu(parent);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        char label[64];
        std::snprintf(label, sizeof label, "%d ", static_cast<int>(i + 1));
        QAction* action = menu->addAction(QString::fromUtf8(label) +
                                          QString::fromUtf8(std::string(files::FileName(paths[i])).c_str()));
        action->setData(static_cast<int>(i + 1));
    }
    return menu;
}

void CPlayControlBar::GoToChoice(int n, bool wasAutoAdvancing)
{
    if (n > 0)
        show_->GoTo(n - 1);
    if (wasAutoAdvancing)
        show_->Play(0);
}
