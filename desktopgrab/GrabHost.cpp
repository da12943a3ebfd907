#include "desktopgrab/GrabHost.h"

#include "desktopgrab/DesktopGrab.h"

#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QThread>

#include <chrono>
#include <thread>

namespace desktopgrab {

namespace {

constexpr int kTipMilliseconds = 15000;

IGrabHost* g_host = nullptr;

// Runs the call on the user-interface thread; with wait, returns once it has run.
template <typename F>
void OnUiThread(F call, bool wait)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() == app->thread())
        call();
    else
        QMetaObject::invokeMethod(app, std::move(call), wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

// The one icon of the process; made and deleted on the user-interface thread.
QSystemTrayIcon*& TrayIcon()
{
    static QSystemTrayIcon* icon = nullptr;
    return icon;
}

QSystemTrayIcon* MakeTrayIcon()
{
    auto* icon = new QSystemTrayIcon(qApp->style()->standardIcon(QStyle::SP_DesktopIcon));
    auto* menu = new QMenu;
    QObject::connect(icon, &QObject::destroyed, menu, &QObject::deleteLater);
    QAction* quit = menu->addAction(QString::fromUtf8("退出屏幕捕获(&X)"));
    quit->setData(40001);
    QObject::connect(quit, &QAction::triggered, [] { QuitPendingCapture(); });
    icon->setContextMenu(menu);
    return icon;
}

} // namespace

void QtGrabHost::ShowTip(const std::string& text, const std::string& title)
{
    OnUiThread(
        [text, title] {
            if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !QSystemTrayIcon::isSystemTrayAvailable())
                return;
            QSystemTrayIcon*& icon = TrayIcon();
            if (!icon)
                icon = MakeTrayIcon();
            icon->setToolTip(QString::fromStdString(text));
            icon->show();
            icon->showMessage(QString::fromStdString(title), QString::fromStdString(text),
                              QSystemTrayIcon::Information, kTipMilliseconds);
        },
        false);
}

void QtGrabHost::RemoveIcon()
{
    OnUiThread(
        [] {
            delete TrayIcon();
            TrayIcon() = nullptr;
        },
        false);
}

bool QtGrabHost::OfferToClipboard(const capture::Pixels& picture)
{
    if (picture.width <= 0 || picture.height <= 0)
        return false;
    QImage image(reinterpret_cast<const uchar*>(picture.argb.data()), picture.width, picture.height,
                 picture.width * 4, QImage::Format_RGB32);
    // The clipboard keeps serving its own copy after the capture thread has let go.
    QImage copy = image.copy();
    bool taken = false;
    OnUiThread(
        [&copy, &taken] {
            if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
                return;
            QGuiApplication::clipboard()->setImage(copy);
            taken = true;
        },
        true);
    return taken;
}

void QtGrabHost::Pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetGrabHost(IGrabHost* host)
{
    g_host = host;
}

IGrabHost& GrabHost()
{
    static QtGrabHost qtHost;
    return g_host ? *g_host : qtHost;
}

} // namespace desktopgrab
