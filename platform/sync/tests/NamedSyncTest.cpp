#include "platform/base/Errors.h"
#include "platform/sync/NamedSync.h"
#include "platform/sync/StopSocket.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr DWORD kLongWait = 10000;

// A unique name per test, so that tests never meet each other's objects.
std::string TestName(const char* suffix)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("Lumvex-") + info->name() + "-" + suffix + "-" + std::to_string(getpid());
}

// Runs body in a child process and answers its exit status (0 = success).
template <class Body>
int RunInChild(Body body)
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

}  // namespace

TEST(NamedObjectFileName, KeepsNamesInsideTheFolder)
{
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"Lumvex70-Instance", "Lumvex70-Instance"},
        {"../../etc/passwd", "%2E%2E%2F%2E%2E%2Fetc%2Fpasswd"},
        {"..", "%2E%2E"},
        {".hidden", "%2Ehidden"},
        {"Global\\Lock", "Global%5CLock"},
        {"a/b", "a%2Fb"},
        {"a%2Fb", "a%252Fb"},  // no two names meet
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NamedObjectFileName(c.name), c.file) << c.name;
    EXPECT_EQ(NamedObjectFileName(std::string(201, 'x')), "");
    EXPECT_EQ(NamedObjectFileName(std::string(200, 'x')), std::string(200, 'x'));
}

// A socket in a folder too deep for a socket address is still bound and reached.
TEST(SocketReachablePath, ReachesASocketInAFolderTooDeepForAnAddress)
{
    testsupport::TempDir dir;
    EXPECT_EQ(SocketReachablePath(dir.path() + "/s"), dir.path() + "/s");
    const std::string deep = dir.path() + "/" + std::string(60, 'a') + "/" + std::string(60, 'b');
    std::filesystem::create_directories(deep);
    const std::string path = deep + "/socket";
    const std::string reachable = SocketReachablePath(path);
    ASSERT_FALSE(reachable.empty());
    ASSERT_LT(reachable.size(), sizeof(sockaddr_un{}.sun_path));
    EXPECT_EQ(SocketReachablePath(path), reachable) << "one descriptor a folder";

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, reachable.c_str(), reachable.size());
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << errno;
    ASSERT_EQ(listen(server, 1), 0);
    EXPECT_TRUE(std::filesystem::exists(path)) << "the socket is in the deep folder itself";
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << errno;
    close(client);
    close(server);
    EXPECT_EQ(SocketReachablePath("/" + std::string(200, 'c')), "") << "no folder to stand for the path";
}

TEST(NamedObjectFolder, IsPrivateAndRefusesAFolderOfAnotherUser)
{
    LONG error = -1;
    std::string folder = NamedObjectFolder(&error);
    ASSERT_EQ(error, ERROR_SUCCESS);
    EXPECT_EQ(folder, std::string(std::getenv("XDG_RUNTIME_DIR")) + "/lumvex");
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A link planted in place of the folder is not followed.
    testsupport::TempDir runtime;
    std::filesystem::create_directory(runtime.file("elsewhere"));
    std::filesystem::create_symlink(runtime.file("elsewhere"), runtime.file("lumvex"));
    std::string saved = std::getenv("XDG_RUNTIME_DIR");
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    EXPECT_EQ(NamedObjectFolder(&error), "");
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    NamedMutex m;
    EXPECT_EQ(m.Create("x"), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(m.IsOpen());
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);

    // A folder that belongs to another user (only root can make one to test with).
    if (geteuid() == 0) {
        testsupport::TempDir other;
        std::filesystem::create_directory(other.file("lumvex"));
        ASSERT_EQ(chown(other.file("lumvex").c_str(), 65534, 65534), 0);
        setenv("XDG_RUNTIME_DIR", other.path().c_str(), 1);
        EXPECT_EQ(NamedObjectFolder(&error), "");
        EXPECT_EQ(error, ERROR_ACCESS_DENIED);
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    }
}

TEST(NamedMutex, ReportsWhetherItAlreadyExisted)
{
    const std::string name = TestName("m");
    NamedMutex opened;
    EXPECT_EQ(opened.Open(name), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(opened.IsOpen());

    NamedMutex first, second;
    EXPECT_EQ(first.Create(name), ERROR_SUCCESS);
    EXPECT_EQ(second.Create(name), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(second.IsOpen());
    EXPECT_EQ(opened.Open(name), ERROR_SUCCESS);

    // Another process sees it too, and a process that ended leaves nothing that counts.
    EXPECT_EQ(RunInChild([&] {
                  NamedMutex m;
                  return m.Create(name) == ERROR_ALREADY_EXISTS ? 0 : 1;
              }),
              0);
    first.Close();
    second.Close();
    opened.Close();
    EXPECT_EQ(RunInChild([&] {
                  NamedMutex m;
                  return m.Create(name) == ERROR_SUCCESS ? 0 : 1;
              }),
              0);
    NamedMutex again;
    EXPECT_EQ(again.Create(name), ERROR_SUCCESS) << "files left behind do not count as an object";
}

TEST(NamedMutex, IsOwnedByOneThreadAndReentrant)
{
    const std::string name = TestName("m");
    NamedMutex a, b;
    ASSERT_EQ(a.Create(name), ERROR_SUCCESS);
    ASSERT_EQ(b.Create(name), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(a.Release()) << "not owned";
    EXPECT_EQ(a.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(b.Wait(0), WAIT_OBJECT_0) << "same thread, same object";
    auto other = std::async(std::launch::async, [&] { return b.Wait(20); });
    EXPECT_EQ(other.get(), WAIT_TIMEOUT);
    EXPECT_TRUE(a.Release());
    auto stillHeld = std::async(std::launch::async, [&] { return b.Wait(0); });
    EXPECT_EQ(stillHeld.get(), WAIT_TIMEOUT);
    auto releaseFromOther = std::async(std::launch::async, [&] { return a.Release(); });
    EXPECT_FALSE(releaseFromOther.get());
    EXPECT_TRUE(a.Release());
    auto free = std::async(std::launch::async, [&] {
        DWORD r = b.Wait(0);
        b.Release();
        return r;
    });
    EXPECT_EQ(free.get(), WAIT_OBJECT_0);
}

TEST(NamedMutex, TwoProcessesContend)
{
    // Both processes add to a counter in a file without any other guard; with the mutex
    // held around each read-modify-write no addition is lost.
    const std::string name = TestName("m");
    testsupport::TempDir dir;
    const std::string counter = dir.file("counter");
    std::ofstream(counter) << 0;
    auto work = [&] {
        NamedMutex m;
        LONG created = m.Create(name);
        if (created != ERROR_SUCCESS && created != ERROR_ALREADY_EXISTS)
            return 1;
        for (int i = 0; i < 200; ++i) {
            if (m.Wait(i % 2 ? INFINITE : kLongWait) != WAIT_OBJECT_0)
                return 2;
            int value = 0;
            std::ifstream(counter) >> value;
            std::ofstream(counter) << value + 1;
            if (!m.Release())
                return 3;
        }
        return 0;
    };
    pid_t pid = fork();
    if (pid == 0)
        _exit(work());
    int mine = work();
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(mine, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    int value = 0;
    std::ifstream(counter) >> value;
    EXPECT_EQ(value, 400);
}

TEST(NamedMutex, TheLockOfAProcessThatEndsIsFreed)
{
    const std::string name = TestName("m");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        NamedMutex m;
        m.Create(name);
        m.Wait(INFINITE);
        char c = 1;
        (void)!write(ready[1], &c, 1);
        pause();  // ends owning the mutex
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    NamedMutex m;
    EXPECT_EQ(m.Create(name), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(m.Wait(10), WAIT_TIMEOUT);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(m.Wait(kLongWait), WAIT_OBJECT_0);
    EXPECT_TRUE(m.Release());
    close(ready[0]);
    close(ready[1]);
}

TEST(NamedSemaphore, CreateOpenAndCounts)
{
    const std::string name = TestName("s");
    NamedSemaphore s, t;
    EXPECT_EQ(t.Open(name), ERROR_FILE_NOT_FOUND);
    const struct {
        LONG initial, maximum;
    } bad[] = {{0, 0}, {-1, 1}, {2, 1}};
    for (const auto& b : bad)
        EXPECT_EQ(s.Create(name, b.initial, b.maximum), ERROR_INVALID_PARAMETER);
    ASSERT_EQ(s.Create(name, 0, 1), ERROR_SUCCESS);
    EXPECT_EQ(t.Create(name, 1, 5), ERROR_ALREADY_EXISTS) << "counts of a later create are ignored";
    EXPECT_EQ(t.Wait(0), WAIT_TIMEOUT);
    LONG previous = -1;
    EXPECT_TRUE(s.Release(1, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(s.Release(1)) << "maximum 1";
    EXPECT_EQ(t.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(s.Wait(5), WAIT_TIMEOUT);
}

TEST(NamedSemaphore, AWaitInAnotherProcessSeesTheRelease)
{
    // The single-instance protocol: the first process makes the semaphore closed and
    // releases it once; a later process opens it and waits.
    const std::string name = TestName("s");
    NamedSemaphore first;
    ASSERT_EQ(first.Create(name, 0, 1), ERROR_SUCCESS);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        NamedSemaphore later;
        if (later.Open(name) != ERROR_SUCCESS)
            _exit(1);
        char c = 1;
        (void)!write(ready[1], &c, 1);
        if (later.Wait(kLongWait) != WAIT_OBJECT_0)
            _exit(2);
        _exit(later.Wait(0) == WAIT_TIMEOUT ? 0 : 3);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_TRUE(first.Release());
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(first.Wait(0), WAIT_TIMEOUT);
    close(ready[0]);
    close(ready[1]);
}

// A unit taken by a process that ended without giving it back is taken back; one held by a
// living process, or given back already, is not.
TEST(NamedSemaphore, AUnitOfAnEndedHolderIsTakenBack)
{
    const std::string name = TestName("held");
    NamedSemaphore first;
    ASSERT_EQ(first.Create(name, 1, 1), ERROR_SUCCESS);
    pid_t pid = fork();
    if (pid == 0) {
        NamedSemaphore later;
        _exit(later.Open(name) == ERROR_SUCCESS && later.Wait(kLongWait) == WAIT_OBJECT_0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child took the unit";
    EXPECT_EQ(first.Wait(0), WAIT_TIMEOUT) << "the ended child still holds it";
    EXPECT_TRUE(first.TakeBackFromEndedHolder());
    EXPECT_FALSE(first.TakeBackFromEndedHolder()) << "once";

    EXPECT_EQ(first.Wait(0), WAIT_OBJECT_0);
    EXPECT_FALSE(first.TakeBackFromEndedHolder()) << "this process lives";
    EXPECT_TRUE(first.Release());
    EXPECT_FALSE(first.TakeBackFromEndedHolder()) << "nothing is held";
    EXPECT_FALSE(first.Release()) << "the count stays within its maximum";
}

TEST(NamedSemaphore, ThreadsOfOneProcessShareTheCount)
{
    const std::string name = TestName("s");
    NamedSemaphore s;
    ASSERT_EQ(s.Create(name, 0, 1000), ERROR_SUCCESS);
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            NamedSemaphore mine;
            if (mine.Open(name) != ERROR_SUCCESS)
                return;
            for (int i = 0; i < 50; ++i)
                if (mine.Wait(kLongWait) == WAIT_OBJECT_0)
                    ++taken;
        });
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(s.Release());
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(taken.load(), 200);
    EXPECT_EQ(s.Wait(0), WAIT_TIMEOUT);
}

namespace {

// Named events: the maker sets and clears them, another process sees each state; once no
// process holds an event it cannot be opened, so a program that ended leaves no state behind.
TEST(NamedEventTest, StateIsSeenByOtherProcessesAndEndsWithItsHolders)
{
    const std::string name = TestName("event");
    NamedEvent maker;
    ASSERT_EQ(maker.Create(name, false), ERROR_SUCCESS);
    auto childSees = [&name](DWORD expected) {
        return RunInChild([&] {
            NamedEvent seen;
            if (seen.Open(name) != ERROR_SUCCESS)
                return 2;
            return seen.Wait(0) == expected ? 0 : 1;
        });
    };
    EXPECT_EQ(childSees(WAIT_TIMEOUT), 0);
    ASSERT_TRUE(maker.Set());
    EXPECT_EQ(childSees(WAIT_OBJECT_0), 0);
    ASSERT_TRUE(maker.Reset());
    EXPECT_EQ(childSees(WAIT_TIMEOUT), 0);

    NamedEvent second;
    EXPECT_EQ(second.Create(name, true), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(second.Wait(0), WAIT_TIMEOUT) << "the initial state is only for an event made now";
    second.Close();
    maker.Close();
    NamedEvent late;
    EXPECT_EQ(late.Open(name), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(late.Wait(0), WAIT_FAILED);
}

TEST(NamedEventTest, WaitEndsWhenAnotherThreadSets)
{
    const std::string name = TestName("event");
    NamedEvent maker, waiter;
    ASSERT_EQ(maker.Create(name, false), ERROR_SUCCESS);
    ASSERT_EQ(waiter.Open(name), ERROR_SUCCESS);
    auto wait = std::async(std::launch::async, [&] { return waiter.Wait(kLongWait); });
    ASSERT_TRUE(maker.Set());
    EXPECT_EQ(wait.get(), WAIT_OBJECT_0);
}

// The stop socket: the listener's answer reaches the sender; nothing listening is a refusal at
// once; a second listener under a live name is refused; a socket left behind is replaced.
TEST(StopSocketTest, AnswersReachTheSender)
{
    const std::string name = TestName("stop");
    EXPECT_FALSE(SendStopRequest(name, kLongWait));

    std::atomic<bool> accept{false};
    std::atomic<int> asked{0};
    StopListener listener;
    ASSERT_EQ(listener.Listen(name, [&] { ++asked; return accept.load(); }), ERROR_SUCCESS);
    struct stat st;
    ASSERT_EQ(lstat(StopSocketPath(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));

    EXPECT_FALSE(SendStopRequest(name, kLongWait));
    accept = true;
    EXPECT_TRUE(SendStopRequest(name, kLongWait));
    EXPECT_EQ(asked.load(), 2);

    StopListener second;
    EXPECT_EQ(second.Listen(name, [] { return true; }), ERROR_ALREADY_EXISTS);
    listener.Close();
    EXPECT_NE(lstat(StopSocketPath(name).c_str(), &st), 0) << "the socket goes with its listener";
    EXPECT_FALSE(SendStopRequest(name, kLongWait));
}

// A runtime folder deeper than a socket address holds (as a test run's folders are) still
// takes the program's socket.
TEST(StopSocketTest, DeepRuntimeFolderStillTakesTheSocket)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(runtime);
    const std::string saved = runtime;
    std::string deep = saved;
    while (deep.size() < 150)
        deep += "/a-rather-long-folder-name";
    std::filesystem::create_directories(deep);
    chmod(deep.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
    const std::string name = TestName("stop");
    ASSERT_GT(StopSocketPath(name).size(), sizeof(sockaddr_un::sun_path));
    {
        StopListener listener;
        EXPECT_EQ(listener.Listen(name, [] { return true; }), ERROR_SUCCESS);
        EXPECT_TRUE(SendStopRequest(name, kLongWait));
        StopListener second;
        EXPECT_EQ(second.Listen(name, [] { return true; }), ERROR_ALREADY_EXISTS);
    }
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

TEST(StopSocketTest, SocketLeftByAnEndedProgramIsReplaced)
{
    const std::string name = TestName("stop");
    ASSERT_EQ(RunInChild([&] {
                  // The child ends without closing: its socket file stays behind.
                  auto* left = new StopListener;
                  return left->Listen(name, [] { return true; }) == ERROR_SUCCESS ? 0 : 1;
              }),
              0);
    StopListener listener;
    ASSERT_EQ(listener.Listen(name, [] { return true; }), ERROR_SUCCESS);
    EXPECT_TRUE(SendStopRequest(name, kLongWait));
}

}  // namespace
