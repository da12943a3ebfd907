#pragma once
// A fixture around one CLumvexApp on the test application, with recording stand-ins for the
// instance guard, the command line and the catalogue (or, for the on-screen cases that need
// it, the program's real catalogue).

#include "app/CommandLine.h"
#include "app/Frames.h"
#include "app/LumvexApp.h"
#include "browser/Browser.h"
#include "catalogue/service/BusinessConnection.h"
#include "catalogue/service/ConnectionManager.h"
#include "core/Options.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestGrab.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/ValueStore.h"
#include "testsupport/Tools.h"

#include <QImage>
#include <QMessageBox>
#include <QRect>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace apptest {

struct GuardState {
    bool first = true;
    std::vector<std::string> calls;
};

class RecordingGuard : public IInstanceGuard {
public:
    explicit RecordingGuard(GuardState* state) : state_(state) {}
    bool SetUp(const char*, const std::vector<std::string>&) override
    {
        state_->calls.push_back("SetUp");
        return state_->first;
    }
    bool IsFirstInstance() const override { return state_->first; }
    void StartupComplete() override { state_->calls.push_back("StartupComplete"); }
    void Stop() override { state_->calls.push_back("Stop"); }
    void SetBusy(int busy) override { state_->calls.push_back(busy ? "Busy" : "Idle"); }
    int Dispatch(const std::string& text) override
    {
        state_->calls.push_back("Dispatch " + text);
        return 1;
    }

private:
    GuardState* state_;
};

// Opens nothing and answers the given result.
class QuietCommandLine : public ICommandLine {
public:
    explicit QuietCommandLine(int result) : result_(result) {}
    int Run(CLumvexApp&, const std::vector<std::string>&) override { return result_; }

private:
    int result_;
};

struct CatalogueState {
    int started = 1;
    int answer = ICatalogueService::kOpened;
    std::vector<std::string> calls;
};

class RecordingCatalogue : public ICatalogueService {
public:
    explicit RecordingCatalogue(CatalogueState* state) : state_(state) {}
    int StartClientLayer(CDBNotificationHandlers*) override
    {
        state_->calls.push_back("StartClientLayer");
        return state_->started;
    }
    int CreateCatalog(const std::string& path) override
    {
        state_->calls.push_back("CreateCatalog " + path);
        return state_->answer;
    }
    void SetUpNewCatalogueExclusions(CDataManagerContext*) override { state_->calls.push_back("Exclusions"); }
    void ReloadFolderRoots(CDataManagerContext*) override { state_->calls.push_back("ReloadFolderRoots"); }
    void Stop() override { state_->calls.push_back("Stop"); }

private:
    CatalogueState* state_;
};

// Claims the listed extensions, compared without case.
class ListedArchives : public IArchiveClaims {
public:
    explicit ListedArchives(const std::vector<std::string>* extensions) : extensions_(extensions) {}
    bool ClaimsExtension(const std::string& extension) override
    {
        for (const std::string& listed : *extensions_)
            if (strcasecmp(listed.c_str(), extension.c_str()) == 0)
                return true;
        return false;
    }

private:
    const std::vector<std::string>* extensions_;
};

// Records what the print dialogs were asked to print.
struct Printed {
    bool imageList = false;
    std::vector<std::string> entries;
    PrintRequest request;
    PrintEntry entry = PrintEntry::DirEntries;
    std::vector<QImage> edited;
};

class RecordingPrintDialogs : public IPrintDialogs {
public:
    explicit RecordingPrintDialogs(std::vector<Printed>* printed) : printed_(printed) {}
    void Print(PrintEntry entry, const PrintRequest& request, CDataManagerContext*, const std::vector<std::string>& paths,
               const std::vector<QImage>& edited) override
    {
        printed_->push_back({entry == PrintEntry::ImageList, paths, request, entry, edited});
    }

private:
    std::vector<Printed>* printed_;
};

class RecordingCaptureDialog : public ICaptureSettingsDialog {
public:
    explicit RecordingCaptureDialog(std::vector<CaptureSettingsRequest>* runs) : runs_(runs) {}
    void Run(const CaptureSettingsRequest& request) override { runs_->push_back(request); }

private:
    std::vector<CaptureSettingsRequest>* runs_;
};

// The program carries the slide-show player as its resource 3341, which the made shows copy; the
// test's copy of the player, built beside the program, stands in for it. False when it is not
// there.
inline bool CarryThePlayer()
{
    static std::string playerBytes;
    playerBytes = testsupport::ReadFile((std::filesystem::path(LUMVEX7_PROGRAM).parent_path() / "reelplayer").string());
    if (playerBytes.empty())
        return false;
    static BinaryResource player{"#10", 3341, nullptr, 0};
    player.data = reinterpret_cast<const unsigned char*>(playerBytes.data());
    player.size = playerBytes.size();
    RegisterBinaryResources("Lumvex7", &player, 1);
    return true;
}

inline void WriteGlobalDword(const char* name, DWORD value)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    key.WriteDword(name, value);
}

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        // As the program does: the browser shows the file-list controller's list.
        CBrowser::SetHostsFileListController(true);
        SetMessageBoxHook([this](QMessageBox& box) {
            messageBoxes.push_back(box.text().toStdString());
            return IDOK;
        });
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        key.DeleteValue("RunInTray");
        key.DeleteValue("ShowTrayIcon");
        key.DeleteValue("UseExceptionFilter");
        key.DeleteValue("ViewerStartupMode");
        key.DeleteValue("UserRun");
        // The association check asks its question only in the tests about it.
        key.WriteDword("VerifyFileAssocs", 0);
    }

    void TearDown() override
    {
        Finish();
        SetMessageBoxHook({});
        CBrowser::SetHostsFileListController(false);
        if (catalogueConnections) {
            CConnectionManager::Instance().SetConnectionFactory({});
            catalogueConnections = false;
        }
    }

    // Closes what the test left open and ends the application.
    void Finish()
    {
        if (app) {
            std::vector<HWND> frames;
            app->CollectFrames(&frames);
            for (HWND frame : frames)
                DestroyWindow(frame);
            uitest::RunPending();
            if (!exited)
                app->ExitInstance();
            app.reset();
        }
        uitest::RunPending();
        exited = false;
    }

    // A started application; the command line opens nothing.
    CLumvexApp& Start(std::vector<std::string> arguments = {}, int commandLineResult = 1)
    {
        Make(std::move(arguments), std::make_unique<QuietCommandLine>(commandLineResult));
        EXPECT_TRUE(app->InitInstance());
        return *app;
    }

    // The application as the program makes it, with its real catalogue (created in this run's
    // home folder), so that the Organize pane holds the catalogue's categories.
    CLumvexApp& StartWithCatalogue()
    {
        CConnectionManager& manager = CConnectionManager::Instance();
        manager.SetConnectionFactory(BusinessConnectionFactory());
        catalogueConnections = true;
        CConnectionManager::Timing timing;
        timing.shutdownRoundSleepMilliseconds = 0;
        manager.SetTiming(timing);
        CLumvexApp::Parts parts;
        parts.guard = std::make_unique<RecordingGuard>(&guard);
        parts.commandLine = std::make_unique<QuietCommandLine>(1);
        parts.archives = std::make_unique<ListedArchives>(&archiveExtensions);
        if (!realPrintDialogs)
            parts.printDialogs = std::make_unique<RecordingPrintDialogs>(&printDialogsUsed);
        parts.captureDialog = std::make_unique<RecordingCaptureDialog>(&captureDialogsRun);
        parts.restart = [this] { ++restarts; };
        app = std::make_unique<CLumvexApp>(std::vector<std::string>{}, std::move(parts));
        app->SetStepRecorder(&steps);
        EXPECT_TRUE(app->InitInstance());
        return *app;
    }

    // A browser of the started application on the folder, sized and with the panes shown, once
    // its window is up; null when none opened.
    CBrowser* OpenBrowserOn(const std::string& folder, int width, int height, std::initializer_list<UINT> panes)
    {
        CBrowser* browser = app->OpenBrowser(nullptr);
        EXPECT_NE(browser, nullptr);
        if (!browser)
            return nullptr;
        browser->NavigateToPath(folder.c_str());
        EXPECT_TRUE(uitest::RunUntil([&] { return browser->isVisible(); }, 10000));
        browser->resize(width, height);
        for (UINT id : panes)
            browser->GetPane(id)->show();
        return browser;
    }

    // Hands the viewer the paths as a later start of the program would, and waits until the
    // first picture has loaded.
    static void OpenIn(Viewer* viewer, const std::vector<std::string>& paths)
    {
        SendOpenRequest(viewer, paths);
        EXPECT_TRUE(uitest::RunUntil([&] { return !viewer->GetPictures()->GetImageView()->IsLoading(); }));
        uitest::RunPending();
    }
    // Hands the viewer the paths as a later start of the program would.
    static void SendOpenRequest(Viewer* viewer, const std::vector<std::string>& paths)
    {
        auto request = std::make_unique<PayloadOf<ViewerOpenRequest>>(ViewerOpenRequest{});
        request->value.paths = paths;
        Message message;
        message.message = WM_VIEWER_OPEN;
        message.payload = std::move(request);
        SendMessage(viewer->Handle(), message);
    }
    // The started application's viewer shown on the picture on a real X server, null when none
    // showed; the picture is then waited for until it has loaded and the X server has drawn it.
    Viewer* ShowViewerOnScreen(const std::string& picture)
    {
        Start();
        Viewer* viewer = app->OpenViewer(true);
        if (viewer == nullptr)
            return nullptr;
        SendOpenRequest(viewer, {picture});
        if (!uitest::RunUntil([&] { return viewer->isVisible(); }, 10000))
            return nullptr;
        uitest::RunUntil([&] { return !viewer->GetPictures()->GetImageView()->IsLoading(); }, 10000);
        uitest::RunUntilDrawn();
        return viewer;
    }

    // The application's viewer (the application started first when it is not), shown when
    // asked, and on the paths when there are any.
    Viewer* OpenViewerOn(const std::vector<std::string>& paths, bool show = false)
    {
        if (!app)
            Start();
        Viewer* viewer = app->OpenViewer(true);
        EXPECT_NE(viewer->GetPictures(), nullptr);
        if (show)
            viewer->show();
        if (!paths.empty())
            OpenIn(viewer, paths);
        return viewer;
    }

    CLumvexApp& Make(std::vector<std::string> arguments, std::unique_ptr<ICommandLine> commandLine)
    {
        CLumvexApp::Parts parts;
        parts.guard = std::make_unique<RecordingGuard>(&guard);
        parts.commandLine = std::move(commandLine);
        parts.catalogue = std::make_unique<RecordingCatalogue>(&catalogue);
        parts.archives = std::make_unique<ListedArchives>(&archiveExtensions);
        if (!realPrintDialogs)
            parts.printDialogs = std::make_unique<RecordingPrintDialogs>(&printDialogsUsed);
        parts.captureDialog = std::make_unique<RecordingCaptureDialog>(&captureDialogsRun);
        parts.restart = [this] { ++restarts; };
        app = std::make_unique<CLumvexApp>(std::move(arguments), std::move(parts));
        app->SetStepRecorder(&steps);
        return *app;
    }

    int Exit()
    {
        exited = true;
        return app->ExitInstance();
    }

    GuardState guard;
    CatalogueState catalogue;
    std::vector<std::string> steps;
    std::vector<std::string> messageBoxes;
    std::vector<std::string> archiveExtensions; // what the archive plug-ins claim
    std::vector<Printed> printDialogsUsed;
    std::vector<CaptureSettingsRequest> captureDialogsRun;
    int restarts = 0;
    bool exited = false;
    bool catalogueConnections = false; // the process's connection manager reaches the catalogue
    bool realPrintDialogs = false;     // printing's own dialogs, not the recording stand-in
    std::unique_ptr<CLumvexApp> app;
};

// The viewer's window tests: panes and bars laid out from their first layout (settings in
// memory), and the desktop's settings read from a key file rather than a session service.
class ViewerWindowFixture : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        SetUserValueStore(MakeMemoryValueStore());
        setenv("GSETTINGS_BACKEND", "keyfile", 1);
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        SetUserValueStore({});
        unsetenv("GSETTINGS_BACKEND");
    }

    // Whether the viewer's routing enables the command now.
    static bool Enabled(Viewer* viewer, UINT id)
    {
        CmdUI ui(id);
        viewer->RouteUpdate(ui);
        return ui.IsEnabled();
    }
};

// A 24-bit BMP file of one grey.
inline void WriteBmp(const std::string& path, int width, int height)
{
    const int stride = (width * 3 + 3) & ~3;
    const std::uint32_t imageSize = static_cast<std::uint32_t>(stride * height);
    unsigned char header[54] = {'B', 'M'};
    auto put32 = [&](int at, std::uint32_t v) { std::memcpy(header + at, &v, 4); };
    put32(2, 54 + imageSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    header[26] = 1;
    header[28] = 24;
    put32(34, imageSize);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof(header));
    out << std::string(imageSize, static_cast<char>(0x80));
}

// The distinct colours inside the rectangle of a grabbed screen; a whole screen is large, so
// every second pixel.
inline std::size_t Colours(const QImage& image, const QRect& rect)
{
    return uitest::DistinctColours(image, rect, 2);
}

} // namespace apptest
