// The program's control of the real photo-sharing server on loopback: the server runs in this
// process as the unit of a fake service manager, so its state reaches the program through the
// service and through the server's own named events. The port check, and the start, stop and
// restart flows with their waiting dialog.

#include "sharing/PhotoServer.h"
#include "sharing/PhotoServerStartDlg.h"

#include "platform/service/testing/FakeServices.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "sharing/ShareNames.h"
#include "sharing/SharingResources.h"
#include "sharing/server/ShareProgram.h"
#include "sharing/server/tests/ShareServerFixture.h"
#include "testsupport/Wait.h"

#include <QMessageBox>

#include <future>

#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sharetest {
namespace {

bool Accepts(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

class ServerControl : public ShareServerTest {
protected:
    ServerControl() { uitest::TestApplication(); }

    void SetUp() override
    {
        ShareServerTest::SetUp();
        settings.network.port = static_cast<DWORD>(FreePort());
        settings.network.runMonitor = false;
        settings.network.autoStart = false;
        ASSERT_TRUE(SavePhotoServerSettings(settings));
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return IDYES;
        });
        service::FakeServices::Service& unit = services.Add(kShareServiceName);
        unit.stateSource = [] {
            switch (ShareEventState()) {
            case 0:
                return DWORD{service::SERVICE_START_PENDING};
            case 1:
                return DWORD{service::SERVICE_RUNNING};
            case 3:
                return DWORD{service::SERVICE_STOP_PENDING};
            default:
                return DWORD{service::SERVICE_STOPPED};
            }
        };
        unit.onStart = [this] { return StartProgram(); };
        unit.onStop = [this] {
            if (program)
                program->RequestStop();
            return program != nullptr;
        };
    }

    void TearDown() override
    {
        SetMessageBoxHook({});
        EndProgram();
        if (python > 0) {
            kill(python, SIGTERM);
            waitpid(python, nullptr, 0);
        }
        ShareServerTest::TearDown();
    }

    // The service's start: a fresh run of the server program in a thread of its own.
    bool StartProgram()
    {
        EndProgram();
        const PhotoServerSettings copy = settings;
        program = std::make_unique<ShareProgram>([copy] { return copy; }, static_cast<int>(copy.network.port));
        run = std::async(std::launch::async, [this] { return program->Run(); });
        return true;
    }

    void EndProgram()
    {
        if (program)
            program->RequestStop();
        if (run.valid())
            run.wait();
        program.reset();
    }

    int Port() const { return static_cast<int>(settings.network.port); }

    service::FakeServices services;
    std::unique_ptr<ShareProgram> program;
    std::future<int> run;
    std::vector<std::string> messages;
    pid_t python = -1;
};

TEST_F(ServerControl, APortIsAvailableWhenFreeOrHeldByTheServerItself)
{
    EXPECT_TRUE(PhotoServer::CanStart());
    StartProgram();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return PhotoServer::GetRunState() == kShareRunning; }));
    EXPECT_TRUE(PhotoServer::CanStart());
    // Asked without the running shortcut: the server's own answer names it.
    EXPECT_TRUE(IsPortAvailable("", Port()));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ServerControl, APortHeldByAnotherWebServerStartsNothing)
{
    testsupport::TempDir served;
    ASSERT_EQ(shell::StartProcess({"python3", "-m", "http.server", std::to_string(Port()), "--bind", "127.0.0.1",
                                   "--directory", served.path()},
                                  &python),
              ERROR_SUCCESS);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Accepts(Port()); }));
    EXPECT_FALSE(PhotoServer::CanStart());
    EXPECT_TRUE(PhotoServer::StartWithDialog(nullptr));
    EXPECT_EQ(messages, std::vector<std::string>{SharingString(IDS_SHARE_PORT_IN_USE)});
    EXPECT_EQ(std::count(services.requests.begin(), services.requests.end(), "start Lumvex Share"), 0);
    EXPECT_EQ(PhotoServer::GetRunState(), kShareStopped);
}

TEST_F(ServerControl, StartStopAndRestartReachTheirStatesWithinTheTicks)
{
    EXPECT_EQ(PhotoServer::GetRunState(), kShareStopped);
    PhotoServer::StartWithDialog(nullptr);
    EXPECT_EQ(PhotoServer::GetRunState(), kShareRunning);
    EXPECT_TRUE(Accepts(Port()));

    // A restart stops, then starts within the same ten ticks.
    services.requests.clear();
    PhotoServer::OfferRestart(nullptr, true);
    EXPECT_EQ(messages, std::vector<std::string>{SharingString(IDS_SHARE_RESTART_NOW)});
    const auto& requests = services.requests;
    const auto stop = std::find(requests.begin(), requests.end(), "stop Lumvex Share");
    EXPECT_NE(std::find(stop, requests.end(), "start Lumvex Share"), requests.end()) << "a stop, then a start";
    EXPECT_EQ(PhotoServer::GetRunState(), kShareRunning);

    messages.clear();
    PhotoServer::StopWithDialog(nullptr);
    EXPECT_EQ(PhotoServer::GetRunState(), kShareStopped);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// A start that fails shows the reason the server gave beside its message.
TEST_F(ServerControl, AStartThatFailsShowsTheServersReason)
{
    CPhotoServerStartDlg::SetDefaultTickMilliseconds(20);
    settings.paths.dbPath = dir.path() + "/gone/";
    PhotoServer::StartWithDialog(nullptr);
    CPhotoServerStartDlg::SetDefaultTickMilliseconds(0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front().rfind(SharingString(IDS_SHARE_NOT_STARTED), 0), 0u) << messages.front();
    EXPECT_NE(messages.front().find("the catalogue at " + settings.paths.dbPath + " cannot be opened"),
              std::string::npos)
        << messages.front();
}

} // namespace
} // namespace sharetest
