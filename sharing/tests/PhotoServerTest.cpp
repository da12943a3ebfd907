// Control of the photo-sharing server over a fake service manager, the real named events and
// stop sockets, and autostart entries in the test's own folders: the run state in every mode,
// the start and stop requests, the entries written for a start with the session, the exit work
// and the share submenu.

#include "sharing/PhotoServer.h"
#include "platform/modules/Module.h"

#include "platform/http/testing/TestServers.h"
#include "platform/service/testing/FakeServices.h"
#include "platform/shell/Autostart.h"
#include "platform/sync/NamedSync.h"
#include "platform/sync/StopSocket.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "sharing/ShareNames.h"
#include "sharing/SharingResources.h"
#include "testsupport/TempDir.h"
#include "testsupport/Wait.h"

#include <QMenu>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using service::FakeServices;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PhotoServerControl : public ::testing::Test {
protected:
    PhotoServerControl() { uitest::TestApplication(); }

    void SetUp() override
    {
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return answer;
        });
        PhotoServerCataloguePathSource() = [this] { return catalogue; };
        shell::RemoveAutostartEntry(kShareAutostartName);
        shell::RemoveAutostartEntry(kMonitorAutostartName);
        Save([](PhotoServerSettings&) {});
    }

    void TearDown() override
    {
        SetMessageBoxHook({});
        PhotoServerCataloguePathSource() = nullptr;
        PhotoServerSettings empty;
        SavePhotoServerSettings(empty);
        PhotoServer::NoteCatalogueMove(std::string()); // an empty DB-Path clears a pending move
    }

    void Save(const std::function<void(PhotoServerSettings&)>& change)
    {
        PhotoServerSettings settings;
        LoadPhotoServerSettings(settings);
        change(settings);
        ASSERT_TRUE(SavePhotoServerSettings(settings));
    }

    // A program that records its arguments, one a line, in "<name>.args".
    std::string Program(const std::string& name)
    {
        const std::string path = folder.file(name);
        std::ofstream script(path);
        script << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << path << ".args.tmp'\n"
               << "mv '" << path << ".args.tmp' '" << path << ".args'\n";
        script.close();
        chmod(path.c_str(), 0755);
        return path;
    }

    void InstallPrograms()
    {
        server = Program("LumvexShare");
        monitor = Program("LumvexShareMonitor");
        Save([this](PhotoServerSettings& s) {
            s.paths.servicePath = server;
            s.paths.monitorPath = monitor;
        });
    }

    FakeServices::Service& InstallService(DWORD state)
    {
        FakeServices::Service& unit = services.Add(kShareServiceName);
        unit.state = state;
        return unit;
    }

    // Stop sockets of the server and the monitor that count the requests and accept them.
    void ListenForStops()
    {
        ASSERT_EQ(serverStop.Listen(kShareStopName, [this] { return ++serverStops, true; }), ERROR_SUCCESS);
        ASSERT_EQ(monitorStop.Listen(kMonitorStopName, [this] { return ++monitorStops, true; }), ERROR_SUCCESS);
    }

    std::string Text(UINT id) { return SharingString(id); }

    FakeServices services;
    testsupport::TempDir folder;
    std::string server, monitor;
    std::string catalogue = "/catalogues/now";
    std::vector<std::string> messages;
    int answer = IDOK;
    StopListener serverStop, monitorStop;
    std::atomic<int> serverStops{0}, monitorStops{0};
};

TEST_F(PhotoServerControl, RunStateComesFromTheServiceOrTheEvents)
{
    enum Events { kNoEvent, kUnsignalled, kRunning, kStarting };
    const struct {
        const char* name;
        int service; // -1 none, else the service's state
        bool program;
        Events events;
        int state;
        bool installed;
    } cases[] = {
        {"nothing installed", -1, false, kNoEvent, kShareNotInstalled, false},
        {"service running, events say starting", service::SERVICE_RUNNING, false, kStarting, kShareRunning, true},
        {"service stopped, a program-mode server runs", service::SERVICE_STOPPED, true, kRunning, kShareRunning, true},
        {"service stopped", service::SERVICE_STOPPED, false, kNoEvent, kShareStopped, true},
        {"service starting", service::SERVICE_START_PENDING, false, kNoEvent, kShareStarting, true},
        {"service in an unknown state", service::SERVICE_STATE_UNKNOWN, false, kNoEvent, kShareUndetermined, true},
        {"running event without a signal", -1, false, kUnsignalled, kShareUndetermined, false},
        {"program mode, starting", -1, true, kStarting, kShareStarting, true},
        {"program mode, not running", -1, true, kNoEvent, kShareStopped, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeServices fake;
        if (c.service >= 0)
            fake.Add(kShareServiceName).state = static_cast<DWORD>(c.service);
        Save([&](PhotoServerSettings& s) { s.paths.servicePath = c.program ? Program("Server") : std::string(); });
        NamedEvent running, starting;
        if (c.events != kNoEvent) {
            ASSERT_EQ(running.Create(kShareRunningEvent, c.events == kRunning), ERROR_SUCCESS);
            ASSERT_EQ(starting.Create(kShareStartingEvent, c.events == kStarting), ERROR_SUCCESS);
        }
        EXPECT_EQ(PhotoServer::GetRunState(), c.state);
        EXPECT_EQ(PhotoServer::IsInstalled(), c.installed);
    }
}

TEST_F(PhotoServerControl, AProgramModeServerBesideAStoppedServiceIsStoppedThroughItsSocket)
{
    InstallService(service::SERVICE_STOPPED);
    ListenForStops();
    NamedEvent running;
    ASSERT_EQ(running.Create(kShareRunningEvent, true), ERROR_SUCCESS);
    EXPECT_FALSE(PhotoServer::UsesService());
    EXPECT_TRUE(PhotoServer::Stop());
    EXPECT_EQ(serverStops, 1);
    EXPECT_TRUE(services.requests.empty()) << services.requests.front();

    // Without the program's event the service is the one to stop.
    running.Close();
    EXPECT_TRUE(PhotoServer::UsesService());
    EXPECT_TRUE(PhotoServer::Stop());
    EXPECT_EQ(services.requests, std::vector<std::string>{"stop Lumvex Share"});
    EXPECT_EQ(serverStops, 1);
}

TEST_F(PhotoServerControl, StopRequestsFailWhenNothingAnswers)
{
    EXPECT_FALSE(PhotoServer::SendServerStopMessage());
    EXPECT_FALSE(PhotoServer::StopMonitor());
    EXPECT_FALSE(PhotoServer::Stop());
    EXPECT_FALSE(PhotoServer::StopService());
}

TEST_F(PhotoServerControl, ProgramModeStartsTheServerWithItsArgumentAndItsEntry)
{
    InstallPrograms();
    EXPECT_TRUE(PhotoServer::IsProgramMode());
    EXPECT_TRUE(PhotoServer::Launch(true, true));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return std::filesystem::exists(server + ".args"); }));
    EXPECT_EQ(ReadFile(server + ".args"), "-normal\n");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return std::filesystem::exists(monitor + ".args"); }));
    EXPECT_EQ(ReadFile(monitor + ".args"), "");

    const std::string entry = ReadFile(shell::AutostartEntryPath(kShareAutostartName));
    EXPECT_NE(entry.find(server), std::string::npos) << entry;
    EXPECT_NE(entry.find(" -normal\n"), std::string::npos) << entry;
    EXPECT_TRUE(shell::IsAutostartEntryOn(kMonitorAutostartName));

    // Off removes the server's entry; a launch without the monitor removes the monitor's.
    EXPECT_TRUE(PhotoServer::SetAutoStart(false));
    EXPECT_FALSE(shell::IsAutostartEntryOn(kShareAutostartName));
    PhotoServer::Launch(false, false);
    EXPECT_FALSE(shell::IsAutostartEntryOn(kMonitorAutostartName));
    EXPECT_TRUE(services.requests.empty());
}

// A machine where nothing registered the server: the suite's server and monitor beside this
// program are found, and they come before a registered pair elsewhere.
TEST_F(PhotoServerControl, TheSuitesServerBesideTheProgramIsFoundWithoutARegistration)
{
    EXPECT_FALSE(PhotoServer::IsInstalled());
    testsupport::TempDir elsewhere("lumvex-other-server");
    const std::string other = elsewhere.file("LumvexShare");
    std::ofstream(other) << "#!/bin/sh\n";
    chmod(other.c_str(), 0755);
    Save([&](PhotoServerSettings& s) { s.paths.servicePath = s.paths.monitorPath = other; });
    server = Program("LumvexShare");
    monitor = Program("LumvexShareMonitor");
    modules::SetSuiteProgramFolder(folder.path());
    EXPECT_TRUE(PhotoServer::IsInstalled());
    EXPECT_TRUE(PhotoServer::IsProgramMode());
    EXPECT_TRUE(PhotoServer::Launch(true, true));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return std::filesystem::exists(server + ".args"); }));
    EXPECT_EQ(ReadFile(server + ".args"), "-normal\n");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return std::filesystem::exists(monitor + ".args"); }));
    const std::string entry = ReadFile(shell::AutostartEntryPath(kShareAutostartName));
    EXPECT_NE(entry.find(server), std::string::npos) << entry;
}

TEST_F(PhotoServerControl, NoEntryIsWrittenForAMissingProgram)
{
    const struct {
        const char* name;
        std::string location;
    } cases[] = {{"empty", ""}, {"missing", folder.file("gone")}, {"a folder", folder.path()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Save([&](PhotoServerSettings& s) { s.paths.servicePath = s.paths.monitorPath = c.location; });
        EXPECT_FALSE(PhotoServer::SetServerRunValue(true));
        EXPECT_FALSE(PhotoServer::SetMonitorRunValue());
        EXPECT_FALSE(PhotoServer::StartServerProgram(true));
        EXPECT_FALSE(PhotoServer::StartMonitor());
        EXPECT_FALSE(std::filesystem::exists(shell::AutostartEntryPath(kShareAutostartName)));
        EXPECT_FALSE(std::filesystem::exists(shell::AutostartEntryPath(kMonitorAutostartName)));
        EXPECT_FALSE(PhotoServer::Launch(false, true)) << "nothing installed, nothing started";
    }
}

TEST_F(PhotoServerControl, ServiceModeStartsWithTheSessionThroughTheStartType)
{
    InstallPrograms();
    InstallService(service::SERVICE_STOPPED);
    EXPECT_FALSE(PhotoServer::IsProgramMode());
    EXPECT_TRUE(PhotoServer::Launch(false, true));
    EXPECT_EQ(services.requests, (std::vector<std::string>{"type Lumvex Share 2", "start Lumvex Share"}));
    EXPECT_EQ(PhotoServer::GetRunState(), kShareRunning);
    EXPECT_FALSE(shell::IsAutostartEntryOn(kShareAutostartName)) << "the service's own start type serves";

    services.requests.clear();
    EXPECT_TRUE(PhotoServer::SetAutoStart(false));
    EXPECT_EQ(services.Find(kShareServiceName)->startType, DWORD{service::SERVICE_DEMAND_START});
    // A manager that cannot be reached counts as no service.
    services.available = false;
    EXPECT_FALSE(PhotoServer::IsServiceInstalled());
    EXPECT_EQ(PhotoServer::GetServiceState(), kShareNotInstalled);
    EXPECT_FALSE(PhotoServer::StartService(true));
}

TEST_F(PhotoServerControl, ExitWithoutRunOnExitStopsServerAndMonitor)
{
    InstallService(service::SERVICE_RUNNING);
    ListenForStops();
    Save([](PhotoServerSettings& s) { s.network.runOnExit = false; });
    PhotoServer::OnAppExit();
    EXPECT_EQ(services.requests, std::vector<std::string>{"stop Lumvex Share"});
    EXPECT_EQ(monitorStops, 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(PhotoServerControl, ExitWithoutAutoStartRemovesTheMonitorEntryOnly)
{
    InstallPrograms();
    ListenForStops();
    ASSERT_TRUE(PhotoServer::SetMonitorRunValue());
    ASSERT_TRUE(PhotoServer::SetServerRunValue(true));
    Save([](PhotoServerSettings& s) { s.network.autoStart = false; });
    PhotoServer::OnAppExit();
    EXPECT_FALSE(shell::IsAutostartEntryOn(kMonitorAutostartName));
    EXPECT_TRUE(shell::IsAutostartEntryOn(kShareAutostartName));
    EXPECT_EQ(serverStops + monitorStops, 0) << "the server runs on after the program";
}

TEST_F(PhotoServerControl, AMovedCatalogueIsNotedOnlyWhenTheServerPublishedTheOldOne)
{
    const struct {
        const char* stored;
        const char* previous;
        const char* current;
        bool noted;
    } cases[] = {
        {"/catalogues/old", "/catalogues/old", "/catalogues/new", true},
        {"", "/catalogues/old", "/catalogues/new", false}, // the new one fills the empty path
        {"/catalogues/other", "/catalogues/old", "/catalogues/new", false},
        {"/catalogues/new", "/catalogues/new", "/catalogues/new", false},
        {"/catalogues/Old", "/catalogues/old", "/catalogues/new", false}, // paths keep their case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " " + c.previous);
        Save([&](PhotoServerSettings& s) { s.paths.dbPath = c.stored; });
        catalogue = c.current;
        PhotoServer::NoteCatalogueMove(c.previous);
        EXPECT_EQ(PhotoServer::CatalogueMovePending(), c.noted);
    }
}

TEST_F(PhotoServerControl, ExitAfterACatalogueMoveRewritesThePathAndShutsTheServerDown)
{
    InstallPrograms();
    InstallService(service::SERVICE_RUNNING);
    ListenForStops();
    Save([](PhotoServerSettings& s) {
        s.paths.dbPath = "/catalogues/old";
        s.network.runMonitor = false;
    });
    ASSERT_TRUE(PhotoServer::SetMonitorRunValue());
    ASSERT_TRUE(PhotoServer::SetServerRunValue(true));
    catalogue = "/catalogues/new";
    PhotoServer::NoteCatalogueMove("/catalogues/old");
    ASSERT_TRUE(PhotoServer::CatalogueMovePending());

    PhotoServer::OnAppExit();
    PhotoServerSettings stored;
    LoadPhotoServerSettings(stored);
    EXPECT_EQ(stored.paths.dbPath, "/catalogues/new");
    EXPECT_EQ(messages, std::vector<std::string>{Text(IDS_SHARE_CATALOGUE_MOVED)});
    EXPECT_NE(std::find(services.requests.begin(), services.requests.end(), "stop Lumvex Share"),
              services.requests.end());
    EXPECT_GE(monitorStops, 1);
    EXPECT_FALSE(shell::IsAutostartEntryOn(kShareAutostartName));
    EXPECT_FALSE(shell::IsAutostartEntryOn(kMonitorAutostartName));
    EXPECT_EQ(services.Find(kShareServiceName)->startType, DWORD{service::SERVICE_DISABLED});
    EXPECT_FALSE(PhotoServer::CatalogueMovePending());
}

TEST_F(PhotoServerControl, RunStateTextsFollowTheStates)
{
    const struct {
        int state;
        UINT text;
    } cases[] = {{0, 10103}, {1, 10104}, {2, 10105}, {3, 10106}, {4, 10107}, {5, 10108}, {7, 10108}, {-1, 10108}};
    for (const auto& c : cases) {
        std::string text;
        EXPECT_TRUE(GetRunStateText(c.state, text)) << c.state;
        EXPECT_EQ(text, Text(c.text)) << c.state;
    }
}

class ShareMenu : public PhotoServerControl {
protected:
    // Items from a pattern: '-' a separator, 'S' the share submenu, 'x' a command.
    void Build(const std::string& pattern)
    {
        for (char item : pattern) {
            if (item == '-') {
                menu.addSeparator();
            } else if (item == 'S') {
                QMenu* share = menu.addMenu("Share");
                share->addAction("With Lumvex Share")->setData(ID_SHARE_WITHQORPHOTOSERVER);
            } else {
                menu.addAction("Command")->setData(100);
            }
        }
    }

    std::string Pattern()
    {
        std::string pattern;
        for (QAction* action : menu.actions())
            pattern += action->isSeparator() ? '-' : action->menu() ? 'S' : 'x';
        return pattern;
    }

    QMenu menu;
};

TEST_F(ShareMenu, GoesWithItsSeparatorsOnlyWhenItStandsBetweenTwo)
{
    const struct {
        const char* before;
        const char* after;
    } cases[] = {{"x-S-x", "xx"}, {"x-Sx", "x-x"}, {"S-x", "-x"}, {"x-S", "x-"}, {"xx", "xx"}};
    for (const auto& c : cases) {
        menu.clear();
        Build(c.before);
        RemoveShareMenu(&menu);
        EXPECT_EQ(Pattern(), c.after) << c.before;
    }
}

TEST_F(ShareMenu, StaysWhileAServerIsInstalled)
{
    InstallPrograms();
    Build("x-S-x");
    RemoveShareMenu(&menu);
    EXPECT_EQ(Pattern(), "x-S-x");
}

// A loopback port that nothing listens on.
int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

TEST_F(PhotoServerControl, APortCountsAsAvailableWhenFreeOrHeldByTheServer)
{
    EXPECT_TRUE(IsPortAvailable("", FreePort()));
    EXPECT_FALSE(IsPortAvailable("", 0));

    httptest::TestServer other(httptest::TestServer::kHttp);
    std::string serverName = "Apache";
    other.SetAnswer([&](const httptest::Request&) {
        httptest::Reply reply;
        reply.contentType = "text/html";
        reply.body = "<html>Lumvex Share</html>";
        reply.headers = {{"Server", serverName}};
        return reply;
    });
    EXPECT_FALSE(IsPortAvailable("", other.Port())) << "the page's text does not count, its header does";
    serverName = "Lumvex Share";
    std::string answer;
    EXPECT_TRUE(ServerPageContains("127.0.0.1", other.Port(), 2, "Lumvex Share", &answer));
    EXPECT_NE(answer.find("Server: Lumvex Share"), std::string::npos) << answer;
    EXPECT_TRUE(IsPortAvailable("", other.Port()));
    for (const httptest::Request& request : other.Requests())
        EXPECT_EQ(request.method, "POST");
}

TEST_F(PhotoServerControl, StartWithDialogRefusesATakenPort)
{
    InstallService(service::SERVICE_STOPPED);
    httptest::TestServer other(httptest::TestServer::kHttp);
    Save([&](PhotoServerSettings& s) { s.network.port = static_cast<DWORD>(other.Port()); });
    EXPECT_FALSE(PhotoServer::CanStart());
    PhotoServer::StartWithDialog(nullptr);
    EXPECT_EQ(messages, std::vector<std::string>{Text(IDS_SHARE_PORT_IN_USE)});
    EXPECT_EQ(std::count(services.requests.begin(), services.requests.end(), "start Lumvex Share"), 0);
}

} // namespace
