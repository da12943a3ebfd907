// The display request and the sleep watcher against stand-ins of the screen-saver service and of
// logind on a private message bus, which serves as both the session and the system bus.

#include "platform/power/Power.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TempDir.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::PrivateBus;

// The desktop's screen-saver service: counts the requests it holds. It runs on a thread of its
// own; the test reads it through the lock.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    std::size_t Held() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return held_.size();
    }
    QString LastRequest() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return lastApplication_ + "/" + lastReason_;
    }

public Q_SLOTS:
    unsigned Inhibit(const QString& application, const QString& reason)
    {
        std::lock_guard<std::mutex> guard(lock_);
        lastApplication_ = application;
        lastReason_ = reason;
        held_.push_back(next_);
        return next_++;
    }
    void UnInhibit(unsigned cookie)
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::erase(held_, cookie);
    }

private:
    mutable std::mutex lock_;
    std::vector<unsigned> held_;
    QString lastApplication_;
    QString lastReason_;
    unsigned next_ = 41;
};

TEST(DisplayRequest, HoldsTheDisplayOnceAndReleasesItsOwnRequest)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
    uitest::TestApplication();
    QDBusConnection service = QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), "saver");
    // The service answers on a thread of its own, as another process would, while the request
    // waits for its answer.
    QThread serviceThread;
    serviceThread.start();
    FakeScreenSaver saver;
    saver.moveToThread(&serviceThread);
    ASSERT_TRUE(service.registerService("org.freedesktop.ScreenSaver"));
    ASSERT_TRUE(service.registerObject("/org/freedesktop/ScreenSaver", &saver, QDBusConnection::ExportAllSlots));
    struct Join {
        QThread& thread;
        ~Join()
        {
            thread.quit();
            thread.wait();
        }
    } join{serviceThread};
    {
        power::DisplayRequest request;
        EXPECT_TRUE(request.Hold("Lumvex", "slide show"));
        EXPECT_TRUE(request.Hold("Lumvex", "slide show")) << "a second hold while held asks nothing more";
        EXPECT_EQ(saver.Held(), 1u);
        EXPECT_EQ(saver.LastRequest(), "Lumvex/slide show");
        EXPECT_TRUE(request.IsHeld());
    }
    EXPECT_TRUE(uitest::RunUntil([&] { return saver.Held() == 0; })) << "the request ends with its holder";
}

TEST(DisplayRequest, GoesOnWithoutAService)
{
    PrivateBus bus;
    uitest::TestApplication();
    power::DisplayRequest request;
    EXPECT_FALSE(request.Hold("Lumvex", "slide show"));
    EXPECT_FALSE(request.IsHeld());
    request.Release();
}

TEST(SleepWatcher, CallsBackWhenTheMachineIsAboutToSleep)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
    uitest::TestApplication();
    QDBusConnection login = QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), "login");
    ASSERT_TRUE(login.registerService("org.freedesktop.login1"));
    int calls = 0;
    power::SleepWatcher watcher([&] { ++calls; });
    ASSERT_TRUE(watcher.IsWatching());
    auto announce = [&](bool starting) {
        QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                                         "PrepareForSleep");
        signal << starting;
        login.send(signal);
    };
    announce(false);  // waking up again is no reason to act
    announce(true);
    ASSERT_TRUE(uitest::RunUntil([&] { return calls > 0; }));
    uitest::RunPending();
    EXPECT_EQ(calls, 1);
}

// The names of this process's threads.
std::vector<std::string> ThreadNames()
{
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    return names;
}

// Buses whose sockets are not there are not asked for: Qt's D-Bus thread is never started, and
// both go on without the bus.
TEST(NoBus, NeitherTheDisplayRequestNorTheSleepWatcherStartsQtsBusThread)
{
    testsupport::TempDir folder("lumvex-no-bus");
    const std::string missing = "unix:path=" + folder.file("no-bus") + ",guid=0";
    setenv("DBUS_SESSION_BUS_ADDRESS", missing.c_str(), 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", missing.c_str(), 1);
    uitest::TestApplication();
    power::DisplayRequest request;
    EXPECT_FALSE(request.Hold("Lumvex", "slide show"));
    power::SleepWatcher watcher([] {});
    EXPECT_FALSE(watcher.IsWatching());
    const std::vector<std::string> names = ThreadNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "QDBusConnection"), 0) << ::testing::PrintToString(names);
}

}  // namespace

#include "PowerTest.moc"
