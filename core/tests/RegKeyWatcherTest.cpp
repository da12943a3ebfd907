#include "core/RegKeyWatcher.h"
#include "core/tests/ThreadTestSupport.h"
#include "platform/settings/Registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using threadtest::WaitUntil;

namespace {

constexpr const char kMailbox[] = "Software\\Qor Systems\\Lumvex\\70\\WatcherTest\\Mailbox";

struct Calls {
    std::atomic<int> count{0};
    std::function<void(int)> during;  // runs inside the callback with the call's number
};

void Count(void* context)
{
    auto* calls = static_cast<Calls*>(context);
    int number = ++calls->count;
    if (calls->during)
        calls->during(number);
}

bool SetString(const char* path, const char* name, const char* text)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    LONG result = RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                static_cast<DWORD>(std::strlen(text) + 1));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// Runs body in a child process; true when it answered true.
bool InChild(const std::function<bool()>& body)
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(body() ? 0 : 1);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class RegKeyWatcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegDeleteTree(HKEY_CURRENT_USER, "Software\\Qor Systems\\Lumvex\\70\\WatcherTest");
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kMailbox, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    Calls calls_;
};

}  // namespace

TEST_F(RegKeyWatcher, ReportsAValueWrittenByAnotherProcess)
{
    RegistryKeyWatcher watcher;
    ASSERT_TRUE(watcher.Start(HKEY_CURRENT_USER, kMailbox, &Count, &calls_));
    ASSERT_TRUE(InChild([] { return SetString(kMailbox, "0", "/open picture.jpg"); }));
    EXPECT_TRUE(WaitUntil([&] { return calls_.count.load() >= 1; }));
    watcher.Stop();

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kMailbox, KEY_READ, &key), ERROR_SUCCESS);
    char text[64] = {};
    DWORD size = sizeof text;
    EXPECT_EQ(RegQueryValueEx(key, "0", nullptr, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_STREQ(text, "/open picture.jpg");
    RegCloseKey(key);
}

TEST_F(RegKeyWatcher, QuickChangesAreReportedAtLeastOnce)
{
    RegistryKeyWatcher watcher;
    ASSERT_TRUE(watcher.Start(HKEY_CURRENT_USER, kMailbox, &Count, &calls_));
    ASSERT_TRUE(SetString(kMailbox, "0", "first"));
    ASSERT_TRUE(SetString(kMailbox, "1", "second"));
    EXPECT_TRUE(WaitUntil([&] { return calls_.count.load() >= 1; }));
    watcher.Stop();
    EXPECT_LE(calls_.count.load(), 2);
}

TEST_F(RegKeyWatcher, ChangesBelowTheKeyCount)
{
    std::string child = std::string(kMailbox) + "\\Sub\\Deeper";
    ASSERT_TRUE(SetString(child.c_str(), "v", "1"));
    RegistryKeyWatcher watcher;
    ASSERT_TRUE(watcher.Start(HKEY_CURRENT_USER, kMailbox, &Count, &calls_));

    ASSERT_TRUE(SetString(child.c_str(), "v", "2"));
    EXPECT_TRUE(WaitUntil([&] { return calls_.count.load() >= 1; })) << "a value two levels down";
    int before = calls_.count.load();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kMailbox, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteTree(key, "Sub"), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(WaitUntil([&] { return calls_.count.load() > before; })) << "a sub-key deleted";
    watcher.Stop();
}

TEST_F(RegKeyWatcher, AChangeDuringTheCallbackIsReportedNext)
{
    calls_.during = [](int number) {
        if (number == 1)
            SetString(kMailbox, "1", "written while the first call runs");
    };
    RegistryKeyWatcher watcher;
    ASSERT_TRUE(watcher.Start(HKEY_CURRENT_USER, kMailbox, &Count, &calls_));
    ASSERT_TRUE(SetString(kMailbox, "0", "first"));
    EXPECT_TRUE(WaitUntil([&] { return calls_.count.load() >= 2; }));
    watcher.Stop();
}

TEST_F(RegKeyWatcher, StartRefusesBadArgumentsAndStopAlwaysReturns)
{
    RegistryKeyWatcher watcher;
    EXPECT_FALSE(watcher.Start(HKEY_CURRENT_USER, nullptr, &Count, &calls_));
    EXPECT_FALSE(watcher.Start(nullptr, kMailbox, &Count, &calls_));
    std::string tooLong(RegistryKeyWatcher::kMaxKeyPath + 1, 'k');
    EXPECT_FALSE(watcher.Start(HKEY_CURRENT_USER, tooLong.c_str(), &Count, &calls_));
    watcher.Stop();  // nothing runs

    // A key that does not exist is not watched, and Stop still returns.
    ASSERT_TRUE(watcher.Start(HKEY_CURRENT_USER, "Software\\Qor Systems\\Lumvex\\70\\WatcherTest\\Missing", &Count,
                              &calls_));
    EXPECT_FALSE(watcher.Start(HKEY_CURRENT_USER, kMailbox, &Count, &calls_)) << "running already";
    watcher.Stop();
    EXPECT_EQ(calls_.count.load(), 0);

    // It can be started again, and a watcher destroyed while it runs stops first.
    {
        RegistryKeyWatcher running;
        ASSERT_TRUE(running.Start(HKEY_CURRENT_USER, kMailbox, nullptr, nullptr));
        ASSERT_TRUE(watcher.Start(HKEY_CURRENT_USER, kMailbox, &Count, &calls_));
    }
    ASSERT_TRUE(SetString(kMailbox, "0", "after"));
    EXPECT_TRUE(WaitUntil([&] { return calls_.count.load() >= 1; }));
    watcher.Stop();
}
