// The server program itself, started as a session starts it ("-normal"), with a settings store and
// a catalogue made for it and a session bus with no keyring on it: its pages keep coming through
// several reloads of its settings (a changed welcome text shows), and SIGTERM ends it at once even
// while visitors hold connections open.

#include "core/Options.h"
#include "core/RegKey.h"
#include "platform/secrets/FakeSecretStore.h"
#include "platform/ui/TestHarness.h"
#include "sharing/PhotoServer.h"
#include "sharing/server/tests/ShareServerFixture.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/Tools.h"
#include "testsupport/Wait.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace sharetest {
namespace {

using namespace std::chrono_literals;

// A session bus that takes every connection and never says a word: whatever waits for an answer
// there (a keyring, the bus's own greeting) waits for ever.
class SilentBus {
public:
    explicit SilentBus(const std::string& path)
    {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path)
            return;
        path.copy(address.sun_path, path.size());
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 64) == 0)
            address_ = "unix:path=" + path;
    }
    ~SilentBus() { close(fd_); }
    const std::string& Address() const { return address_; }

private:
    int fd_ = -1;
    std::string address_;
};

class ShareProgramProcess : public ShareServerTest {
protected:
    void SetUp() override
    {
        ShareServerTest::SetUp();
        uitest::TestApplication();
        // The server runs as a user: the superuser runs it in a user namespace of its own, where
        // it is nobody and still reaches the case's folders as their owner.
        asRoot = geteuid() == 0;
        if (asRoot && testsupport::RunToolAnswer({"unshare", "--user", "true"}).status != 0)
            GTEST_SKIP() << "the superuser needs a user namespace to run the server as a user";
        const std::int64_t folder = Folder("/trip");
        picture = Picture(folder, "/trip", "beach.jpg");
        share = Share("Trip", DB_SHARE_FOLDER);
        ShareFolder(folder, share);
        index = "/index.html?op=index&shareid=" + std::to_string(share) + "&folderid=" + std::to_string(folder);
        port = FreePort();
        settings.network.port = static_cast<DWORD>(port);
        settings.network.runMonitor = false;
        settings.network.autoStart = false;
        settings.html.homePageText = "First welcome";
        ASSERT_TRUE(SavePhotoServerSettings(settings));
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        ShareServerTest::TearDown();
    }

    void Start(const std::string& busAddress, const QString& argument = "-normal",
               QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(busAddress));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(channels);
        if (asRoot)
            program.start("unshare", {"--user", "--", QString::fromUtf8(LUMVEX_SHARE_PROGRAM), argument});
        else
            program.start(QString::fromUtf8(LUMVEX_SHARE_PROGRAM), {argument});
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    // Runs the program to its end; its exit code, with what it wrote on stderr.
    int RunToEnd(const QString& argument, std::string* errors)
    {
        Start(std::string(), argument, QProcess::SeparateChannels);
        if (!program.waitForFinished(60000))
            return -1;
        *errors = program.readAllStandardError().toStdString();
        return program.exitCode();
    }

    // Fetches the start page and the share's page, one after the other, for the time; false at
    // the first that does not come whole within a few seconds. The welcome text changes halfway.
    bool FetchFor(std::chrono::milliseconds time, std::string* failure)
    {
        httplib::Client visitor("127.0.0.1", port);
        visitor.set_connection_timeout(3);
        visitor.set_read_timeout(3);
        const auto began = std::chrono::steady_clock::now();
        bool changed = false;
        for (int i = 0; std::chrono::steady_clock::now() - began < time; ++i) {
            if (!changed && std::chrono::steady_clock::now() - began > time / 2) {
                settings.html.homePageText = "Second welcome";
                if (!SavePhotoServerSettings(settings))
                    return false;
                changed = true;
            }
            const std::string target = i % 2 ? index : "/";
            auto res = visitor.Get(target.c_str());
            if (!res || res->status != 200) {
                *failure = target + " after " +
                           std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - began)
                                              .count()) +
                           " ms: " + (res ? std::to_string(res->status) : httplib::to_string(res.error()));
                return false;
            }
            if (target == index && res->body.find("pic=" + std::to_string(picture)) == std::string::npos) {
                *failure = "the share's page lacks its picture";
                return false;
            }
        }
        return true;
    }

    bool Welcomes(const std::string& text)
    {
        httplib::Client visitor("127.0.0.1", port);
        visitor.set_read_timeout(3);
        auto res = visitor.Get("/");
        return res && res->body.find(text) != std::string::npos;
    }

    secrets::FakeSecretStore keyring; // the test's own saves keep the desktop's keyring out
    bool asRoot = false;
    std::int64_t picture = 0, share = 0;
    std::string index;
    QProcess program;
};

TEST_F(ShareProgramProcess, ServesThroughSettingsReloadsWithoutAKeyringAndEndsAtSigterm)
{
    testsupport::PrivateBus quietBus;
    const SilentBus silentBus(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/silent-bus");
    const struct {
        const char* bus;
        std::string address;
    } cases[] = {
        {"a bus with no keyring on it", quietBus.Address()},
        {"a bus that never answers", silentBus.Address()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bus);
        if (c.address.empty()) {
            ADD_FAILURE() << "the bus did not start";
            continue;
        }
        settings.html.homePageText = "First welcome";
        ASSERT_TRUE(SavePhotoServerSettings(settings));
        Start(c.address);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Welcomes("First welcome"); }, 30s))
            << "the server did not answer";
        // Longer than three reloads of the settings, which come every two seconds.
        std::string failure;
        EXPECT_TRUE(FetchFor(7s, &failure)) << failure;
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Welcomes("Second welcome"); }, 10s))
            << "the settings were not read again";

        // Visitors in the middle of their requests do not hold the end up.
        const std::string half = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        const int held[] = {OpenFrom(port, 1, half), OpenFrom(port, 1, half)};
        const auto stopped = std::chrono::steady_clock::now();
        ASSERT_EQ(kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
        // Within a second, and the sanitizers' check of the ending process.
        EXPECT_TRUE(program.waitForFinished(5000));
        EXPECT_LT(std::chrono::steady_clock::now() - stopped, 3s);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        for (int fd : held)
            if (fd >= 0)
                close(fd);
    }
}

// The program under attack from loopback stays open to its visitors: wrong passwords from many
// addresses keep the share's owner out at no try; a connection is kept for the next request, one
// sent before the answer too; and senders of a byte now and then from forty addresses leave a
// visitor from another address every request answered.
TEST_F(ShareProgramProcess, StaysOpenToItsVisitorsUnderAttack)
{
    const std::int64_t lockedFolder = Folder("/locked");
    Picture(lockedFolder, "/locked", "private.jpg");
    const std::int64_t locked = Share("Locked", DB_SHARE_FOLDER, "4711");
    ShareFolder(lockedFolder, locked);
    Start(std::string());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Welcomes("First welcome"); }, 30s)) << "the server did not answer";

    const std::string ids = "shareid=" + std::to_string(locked) + "&folderid=" + std::to_string(lockedFolder);
    const auto logIn = [&](int n, const std::string& password) {
        httplib::Client from("127.0.0.1", port);
        from.set_interface("127.0.0." + std::to_string(n));
        from.set_read_timeout(5);
        auto res = from.Post("/login", ids + "&password=" + password, "application/x-www-form-urlencoded");
        return res ? res->status : -1;
    };
    for (int n = 100; n < 100 + LoginLimit::kFreeShareFailures + 10; ++n)
        EXPECT_EQ(logIn(n, std::to_string(n)), 401) << "a new address's guess";
    EXPECT_EQ(logIn(250, "4711"), 303) << "the owner was kept out by others' guesses";

    const std::string get = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const int kept = OpenFrom(port, 5, get + "GET " + index + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_GE(kept, 0);
    const std::string answers = ReadAnswers(kept, 2, 5s);
    close(kept);
    EXPECT_NE(answers.find("HTTP/1.1 200", answers.find("HTTP/1.1 200") + 1), std::string::npos)
        << "the second request on the connection was not answered";
    EXPECT_EQ(answers.find("Connection: close"), std::string::npos);

    TricklingSenders senders(port, 30, 40, 16);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return senders.AllOpened(); }));
    httplib::Client visitor("127.0.0.1", port);
    visitor.set_interface("127.0.0.200");
    std::string failure;
    EXPECT_TRUE(EveryVisitAnswered(visitor, {"/", index}, 8s, &failure)) << failure;
}

// "--register" as a user: the server's own pictures go to the user's data folder (the programs'
// folder is not the user's to write), under the names the option page's defaults give them; an
// empty DB-Path becomes the main program's catalogue; the program's locations are written.
TEST_F(ShareProgramProcess, RegisterKeepsToTheUsersFoldersAndTakesTheProgramsCatalogue)
{
    const std::string programs = std::filesystem::path(LUMVEX_SHARE_PROGRAM).parent_path().string();
    const bool imagesBefore = std::filesystem::exists(programs + "/images");
    settings.paths = PhotoServerPaths();
    ASSERT_TRUE(SavePhotoServerSettings(settings));
    {
        RegKey options;
        options.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        ASSERT_EQ(options.WriteString("DBPath", catalogueFolder.c_str()), ERROR_SUCCESS);
    }
    std::string errors;
    ASSERT_EQ(RunToEnd("--register", &errors), 0) << errors;
    EXPECT_EQ(errors, "");

    PhotoServerSettings stored;
    LoadPhotoServerSettings(stored);
    EXPECT_EQ(stored.paths.dbPath, catalogueFolder);
    EXPECT_EQ(std::filesystem::canonical(stored.paths.servicePath), std::filesystem::canonical(LUMVEX_SHARE_PROGRAM));
    const std::string data = std::string(std::getenv("XDG_DATA_HOME")) + "/";
    ASSERT_EQ(stored.paths.serverPath.rfind(data, 0), 0u) << stored.paths.serverPath;
    for (const char* picture : {"photo-server-header.jpg", "photo-server-homepage-bg.gif"}) {
        QImage image(QString::fromStdString(stored.paths.serverPath + "/images/" + picture));
        EXPECT_FALSE(image.isNull()) << picture;
    }
    EXPECT_EQ(std::filesystem::exists(programs + "/images"), imagesBefore) << "written into the programs' folder";
    // The user's server then starts on that catalogue.
    stored.network.port = static_cast<DWORD>(port);
    ASSERT_TRUE(SavePhotoServerSettings(stored));
    Start(std::string());
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Welcomes("First welcome"); }, 30s));
}

// A server set up from the options, never registered: its first start gives it its own header
// and background pictures, which the option page's defaults name, and the pages find them.
TEST_F(ShareProgramProcess, AServerNeverRegisteredServesItsOwnPictures)
{
    settings.paths.serverPath.clear();
    ASSERT_TRUE(SavePhotoServerSettings(settings));
    Start(std::string());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Welcomes("First welcome"); }, 30s));
    PhotoServerSettings stored;
    LoadPhotoServerSettings(stored);
    const std::string data = std::string(std::getenv("XDG_DATA_HOME")) + "/";
    ASSERT_EQ(stored.paths.serverPath.rfind(data, 0), 0u) << stored.paths.serverPath;
    // The pictures as the option page's defaults name them.
    stored.html.headerUseBackground = true;
    stored.html.headerBackground = stored.paths.serverPath + "/images/photo-server-header.jpg";
    stored.html.pageBackgroundType = 1;
    stored.html.pageBackground = stored.paths.serverPath + "/images/photo-server-homepage-bg.gif";
    ASSERT_TRUE(SavePhotoServerSettings(stored));
    httplib::Client visitor("127.0.0.1", port);
    visitor.set_read_timeout(3);
    for (const char* picture : {"/images/header", "/images/background"}) {
        int status = 0;
        EXPECT_TRUE(testsupport::WaitUntil(
            [&] {
                auto res = visitor.Get(picture);
                status = res ? res->status : 0;
                return res && res->status == 200 && !res->body.empty();
            },
            10s))
            << picture << ": " << status;
    }
}

// A server that cannot start says why: on stderr, and in the record the main program shows.
TEST_F(ShareProgramProcess, AServerThatCannotStartSaysWhy)
{
    const int taken = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(taken, 1), 0);
    const struct {
        const char* what;
        std::string dbPath;
        std::string reason;
    } cases[] = {
        {"no catalogue there", dir.path() + "/gone/", "the catalogue at " + dir.path() + "/gone/ cannot be opened"},
        {"the port is taken", catalogueFolder, "port " + std::to_string(port) + " at 127.0.0.1 cannot be used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings.paths.dbPath = c.dbPath;
        ASSERT_TRUE(SavePhotoServerSettings(settings));
        std::string errors;
        EXPECT_EQ(RunToEnd("-normal", &errors), 1);
        EXPECT_NE(errors.find("LumvexShare: " + c.reason), std::string::npos) << errors;
        EXPECT_NE(ShareStartError().find(c.reason), std::string::npos) << ShareStartError();
    }
    close(taken);
    settings.paths.dbPath = catalogueFolder;
    ASSERT_TRUE(SavePhotoServerSettings(settings));
    Start(std::string());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Welcomes("First welcome"); }, 30s));
    EXPECT_EQ(ShareStartError(), "") << "a start clears the record";
}

} // namespace
} // namespace sharetest
