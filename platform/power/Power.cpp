#include "platform/power/Power.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

#include <utility>

namespace power {

namespace {

constexpr char kScreenSaverService[] = "org.freedesktop.ScreenSaver";
constexpr char kScreenSaverPath[] = "/org/freedesktop/ScreenSaver";
constexpr char kLoginService[] = "org.freedesktop.login1";
constexpr char kLoginPath[] = "/org/freedesktop/login1";
constexpr char kLoginManager[] = "org.freedesktop.login1.Manager";
// A missing service answers at once; a hung one must not hold the show up for long.
constexpr int kCallTimeoutMs = 2000;

QDBusMessage ScreenSaverCall(const char* method)
{
    return QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverService,
                                          QString::fromLatin1(method));
}

}  // namespace

bool DisplayRequest::Hold(const char* application, const char* reason)
{
    if (held_)
        return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = ScreenSaverCall("Inhibit");
    call << QString::fromUtf8(application) << QString::fromUtf8(reason);
    const QDBusReply<unsigned> reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (!reply.isValid())
        return false;
    cookie_ = reply.value();
    held_ = true;
    return true;
}

void DisplayRequest::Release()
{
    if (!held_)
        return;
    held_ = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = ScreenSaverCall("UnInhibit");
    call << cookie_;
    bus.send(call);
}

SleepWatcher::SleepWatcher(std::function<void()> onSleep, QObject* parent)
    : QObject(parent), onSleep_(std::move(onSleep))
{
    QDBusConnection bus = QDBusConnection::systemBus();
    watching_ = bus.isConnected() &&
                bus.connect(kLoginService, kLoginPath, kLoginManager, QStringLiteral("PrepareForSleep"), this,
                            SLOT(PrepareForSleep(bool)));
}

SleepWatcher::~SleepWatcher()
{
    if (watching_)
        QDBusConnection::systemBus().disconnect(kLoginService, kLoginPath, kLoginManager,
                                                QStringLiteral("PrepareForSleep"), this, SLOT(PrepareForSleep(bool)));
}

void SleepWatcher::PrepareForSleep(bool starting)
{
    if (starting && onSleep_)
        onSleep_();
}

}  // namespace power
