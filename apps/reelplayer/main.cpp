// reelplayer: the stand-alone slide-show program. The album build writes a copy of it with a
// package of the show behind its last byte (ELF loaders ignore trailing bytes); the player
// opens its own file read-only, reads the show and plays it. A show made as a screen saver
// follows the screen-saver command line.

#include "creators/album/PackageFile.h"
#include "creators/album/player/ReelShow.h"
#include "creators/album/player/ReelWindow.h"
#include "platform/capture/XCapture.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QWindow>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_signalPipe[1], &byte, 1);
}

// A screen saver is ended by a signal when the desktop takes the screen back; the show must still
// leave through the event loop, so that its sound folder goes with it.
void QuitOnSignals(QApplication& application)
{
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &application);
    // exit, not quit: quit asks every window first, and the foreign window of a preview may
    // refuse, which would keep the show running.
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [] { QCoreApplication::exit(0); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

std::string OwnPath()
{
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return length > 0 ? std::string(buffer.data(), static_cast<std::size_t>(length)) : std::string();
}

// Qt does not learn a foreign window's size; the X server is asked.
QSize PreviewSize(unsigned long window)
{
    capture::ScreenRect frame, client;
    const std::unique_ptr<capture::XSession> session = capture::XSession::Open();
    if (!session || !session->WindowRects(static_cast<capture::WindowId>(window), &frame, &client) || client.Empty())
        return QSize(1, 1);
    return QSize(client.Width(), client.Height());
}

int Tell(UINT textId)
{
    MessageBox(nullptr, FindResourceString(ReelResources(), textId), FindResourceString(ReelResources(), IDS_REEL_TITLE),
               MB_OK | (textId == IDS_REEL_NO_SETTINGS ? MB_ICONINFORMATION : MB_ICONSTOP));
    return textId == IDS_REEL_NO_SETTINGS ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    LoadToolkitTranslation();
    QuitOnSignals(application);
    PackageFile package;
    if (!package.Open(OwnPath().c_str(), 0))
        return Tell(IDS_REEL_CANNOT_READ);
    ReelShow show;
    if (LoadReelShow(package, &show) != kReelLoaded)
        return Tell(IDS_REEL_DAMAGED);

    std::vector<std::string> arguments;
    for (const QString& argument : application.arguments().mid(1))
        arguments.push_back(argument.toStdString());
    const ReelCommand command = ParseReelCommandLine(arguments, show.properties.screenSaver != 0);
    if (command.mode == ReelMode::Settings)
        return Tell(IDS_REEL_NO_SETTINGS);

    const bool preview = command.mode == ReelMode::Preview;
    // The preview's host outlives the show's window, whose native window it holds as a child.
    std::unique_ptr<QWindow> host;
    ReelWindow window(package, show, show.properties.screenSaver != 0 && !preview);
    if (preview) {
        host.reset(QWindow::fromWinId(static_cast<WId>(command.window)));
        if (!host)
            return 1;
        window.winId();
        window.windowHandle()->setParent(host.get());
        window.setGeometry(QRect(QPoint(0, 0), PreviewSize(command.window)));
        window.show();
    } else {
        if (show.properties.screenSaver)
            window.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        // The screen's size is set first: without a window manager nobody else makes the window
        // cover the screen (a screen saver may well run so).
        window.setGeometry(window.screen()->geometry());
        window.showFullScreen();
    }
    window.Start();
    const int result = application.exec();
    return result;
}
