#include "platform/power/Power.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

#include <cstdlib>
#include <string>
#include <unistd.h>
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

// False when the bus's address names a socket that is not there. Asking Qt for such a bus
// starts its D-Bus thread for nothing: the connection fails, and the thread, left running to
// the end of the process, tears down racing the process's own end. Addresses of other kinds,
// lists of addresses and no address at all are left to Qt.
bool BusMayBeThere(const char* variable, const char* fallback)
{
    const char* given = std::getenv(variable);
    const std::string address = given && *given ? given : (fallback ? fallback : "");
    const std::string prefix = "unix:path=";
    if (address.rfind(prefix, 0) != 0 || address.find(';') != std::string::npos)
        return true;
    const std::string path = address.substr(prefix.size(), address.find(',') - prefix.size());
    return access(path.c_str(), F_OK) == 0;
}

bool SessionBusMayBeThere()
{
    return BusMayBeThere("DBUS_SESSION_BUS_ADDRESS", nullptr);
}

// The system bus's well-known place when nothing names another.
bool SystemBusMayBeThere()
{
    return BusMayBeThere("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/var/run/dbus/system_bus_socket");
}

}  // namespace

bool DisplayRequest::Hold(const char* application, const char* reason)
{
    if (held_)
        return true;
    if (!SessionBusMayBeThere())
        return false;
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
    if (!SystemBusMayBeThere())
        return;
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
