// Opening and closing browsers and viewers: the plug-in masks of the first frames, the
// catalogue connection, the reuse of viewers and the end of the program with its last frame.

#include "AppTestSupport.h"
#include "app/CommandLine.h"
#include "browser/BrowserExternal.h"
#include "browser/BrowserTools.h"
#include "browser/PhotoEditors.h"

#include "core/OptionsViewer.h"
#include "core/RegKey.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "platform/modules/Module.h"
#include "plugins/host/PlugInManager.h"

#include "testsupport/TempDir.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

using apptest::AppFixture;
using apptest::WriteBmp;

namespace {

bool Gone(HWND window)
{
    return uitest::RunUntil([window] { return !IsWindow(window); });
}

} // namespace

TEST_F(AppFixture, TheFirstViewerLoadsDecodersAndTheFirstBrowserEverything)
{
    Start();
    Viewer* viewer = app->OpenViewer(false);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(app->GetLastScanMask(), CLumvexApp::kDecoderMask);
    EXPECT_FALSE(app->AllPlugInsLoaded());

    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(app->GetLastScanMask(), CLumvexApp::kAllMask);
    EXPECT_TRUE(app->AllPlugInsLoaded());
    // The second load only added the other families, and a fault in a decode thread is
    // recorded without asking anyone.
    PlugInManager* manager = app->GetPlugInManager();
    Table<ID_PlugIn> decoders;
    manager->GetDecoders(decoders);
    EXPECT_GT(decoders.GetCount(), 0);
    std::set<std::string> listed;
    for (std::int32_t i = 0; i < decoders.GetCount(); ++i)
        EXPECT_TRUE(listed.insert(decoders[i]->GetPath()).second) << decoders[i]->GetPath();
    EXPECT_TRUE(manager->IsUnattended());

    steps.clear();
    app->OpenViewer(true);
    app->OpenBrowser(nullptr);
    EXPECT_EQ(steps, std::vector<std::string>{}) << "later frames load no plug-ins";
}

TEST_F(AppFixture, AFirstBrowserLoadsEveryKindAtOnce)
{
    Start();
    ASSERT_NE(app->OpenBrowser(nullptr), nullptr);
    EXPECT_EQ(app->GetLastScanMask(), CLumvexApp::kAllMask);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "plug-ins: all"), 1);
}

TEST_F(AppFixture, NewFramesAreMarkedAndGetTheirOwnSettings)
{
    Start();
    CBrowser* browser = app->OpenBrowser("/tmp");
    Viewer* viewer = app->OpenViewer(true);
    EXPECT_EQ(GetWindowUserData(browser->Handle()), kFrameWindowMarker);
    EXPECT_EQ(GetWindowUserData(viewer->Handle()), kFrameWindowMarker);
    EXPECT_EQ(browser->GetPath(), "/tmp");
    EXPECT_TRUE(IsWindowVisible(browser->Handle()));
    EXPECT_FALSE(IsWindowVisible(viewer->Handle())) << "callers show a new viewer";
    EXPECT_NE(browser->GetOptions(), viewer->GetOptions());
    EXPECT_NE(browser->GetColorManager(), viewer->GetColorManager());
}

TEST_F(AppFixture, ViewersAreReusedAsTheirStartupModeSays)
{
    Start();
    Viewer* first = app->OpenViewer(true);
    Viewer* second = app->OpenViewer(true);
    first->Show();
    second->Show();

    struct Case {
        const char* name;
        DWORD mode;
        bool forceNew;
        Viewer* expected; // null: a new viewer
    };
    const Case cases[] = {
        {"mode 0 opens a new one", 0, false, nullptr},
        {"mode 1 reuses the earliest", 1, false, first},
        {"forceNew always opens one", 1, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        key.WriteDword("ViewerStartupMode", c.mode);
        int before = app->GetViewers().GetCount();
        Viewer* viewer = app->OpenViewer(c.forceNew);
        if (c.expected) {
            EXPECT_EQ(viewer, c.expected);
            EXPECT_EQ(app->GetViewers().GetCount(), before);
        } else {
            EXPECT_NE(viewer, first);
            EXPECT_NE(viewer, second);
            EXPECT_EQ(app->GetViewers().GetCount(), before + 1);
        }
    }

    // A hidden or disabled viewer is not reused; the next one in the table is.
    ShowWindow(first->Handle(), SW_HIDE);
    EXPECT_EQ(app->OpenViewer(false), second);
}

TEST_F(AppFixture, TheCatalogueIsConnectedOnceAsItAnswers)
{
    struct Case {
        const char* name;
        int started;
        int answer;
        bool opens;
        std::vector<std::string> calls; // after CreateCatalog
        const char* message;            // the start of the message shown, if any
    };
    const Case cases[] = {
        {"created", 1, ICatalogueService::kCreated, true, {"Exclusions", "ReloadFolderRoots"}, nullptr},
        {"opened", 1, ICatalogueService::kOpened, true, {"ReloadFolderRoots"}, nullptr},
        {"no catalogue service", 1, ICatalogueService::kNoCatalogue, true, {}, nullptr},
        {"refused", 1, 700, false, {}, "Lumvex 無法連線到型錄"},
        {"no client layer", 0, ICatalogueService::kOpened, true, {}, "Can't load CDBCommunicationLayer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        catalogue = {};
        catalogue.started = c.started;
        catalogue.answer = c.answer;
        messageBoxes.clear();
        Start();
        std::string path;
        app->GetDatabasePath(&path);
        CBrowser* browser = app->OpenBrowser(nullptr);
        EXPECT_EQ(browser != nullptr, c.opens);
        std::vector<std::string> calls = {"StartClientLayer"};
        if (c.started) {
            calls.push_back("CreateCatalog " + path);
            calls.insert(calls.end(), c.calls.begin(), c.calls.end());
        }
        EXPECT_EQ(catalogue.calls, calls);
        if (c.message) {
            ASSERT_EQ(messageBoxes.size(), 1u);
            EXPECT_EQ(messageBoxes[0].rfind(c.message, 0), 0u) << messageBoxes[0];
            if (!c.opens) {
                EXPECT_NE(messageBoxes[0].find(path), std::string::npos);
            }
        } else {
            EXPECT_TRUE(messageBoxes.empty());
        }
        if (browser) {
            // A client layer that did not start is tried again by the next browser, with the
            // same receiver of notices.
            CDBNotificationHandlers* handlers = app->GetNotificationHandlers();
            app->OpenBrowser(nullptr);
            std::vector<std::string> expected = calls;
            if (!c.started)
                expected.push_back("StartClientLayer");
            EXPECT_EQ(catalogue.calls, expected);
            EXPECT_EQ(app->GetNotificationHandlers(), handlers);
        }
        Finish();
    }
}

TEST_F(AppFixture, AViewerOpensThePicturesOfTheFolderAndPageDownMovesOn)
{
    testsupport::TempDir folder;
    WriteBmp(folder.file("a.bmp"), 40, 30);
    WriteBmp(folder.file("b.bmp"), 40, 30);
    std::ofstream(folder.file("c.txt")) << "text";
    Start();
    Viewer* viewer = app->OpenViewer(true);
    ASSERT_NE(viewer->GetPictures(), nullptr);
    auto request = std::make_unique<PayloadOf<ViewerOpenRequest>>(ViewerOpenRequest{});
    request->value.paths = {folder.file("a.bmp")};
    request->value.flags = ViewerOpenRequest::kViewAll;
    Message message;
    message.message = WM_VIEWER_OPEN;
    message.payload = std::move(request);
    EXPECT_EQ(SendMessage(viewer->Handle(), message), 1);
    ViewerPictures* pictures = viewer->GetPictures();
    EXPECT_EQ(pictures->GetPictures(), (std::vector<std::string>{folder.file("a.bmp"), folder.file("b.bmp")}));
    EXPECT_EQ(pictures->GetCurrentIndex(), 0);
    EXPECT_TRUE(IsWindowVisible(viewer->Handle()));
    EXPECT_EQ(viewer->windowTitle().toStdString(), "a.bmp - Lumvex 7.0");
    ASSERT_TRUE(uitest::RunUntil([&] { return !pictures->GetImageView()->IsLoading(); }));
    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(viewer, &pageDown);
    EXPECT_EQ(pictures->GetCurrentIndex(), 1);
    EXPECT_EQ(viewer->windowTitle().toStdString(), "b.bmp - Lumvex 7.0");
    ASSERT_TRUE(uitest::RunUntil([&] { return !pictures->GetImageView()->IsLoading(); }));
    EXPECT_TRUE(messageBoxes.empty());
}

TEST_F(AppFixture, AViewerWithoutItsCatalogueWarnsOnceAndStaysOpen)
{
    catalogue.answer = 700; // the catalogue refuses the connection
    Start();
    HWND tray = app->GetTrayWnd().Handle();
    Viewer* viewer = app->OpenViewer(true);
    viewer->Show();
    HWND window = viewer->Handle();
    // Each finished load of a picture would connect the catalogue.
    for (int i = 0; i < 3; ++i)
        SendMessage(window, WM_VIEWER_LOAD_COMPLETE, 1, 0);
    uitest::RunPending();
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].rfind("Lumvex 無法連線到型錄", 0), 0u) << messageBoxes[0];
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(IsWindow(tray));
    EXPECT_EQ(app->GetViewers().GetCount(), 1);
}

TEST_F(AppFixture, TheLastFrameToCloseEndsTheProgram)
{
    Start();
    HWND tray = app->GetTrayWnd().Handle();
    CBrowser* browser = app->OpenBrowser(nullptr);
    Viewer* viewer = app->OpenViewer(true);
    viewer->Show();
    HWND viewerWindow = viewer->Handle();

    SendMessage(browser->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app->GetBrowsers().GetCount(), 0);
    uitest::RunPending();
    EXPECT_TRUE(IsWindow(tray)) << "a viewer remains";
    EXPECT_FALSE(app->IsFirstUserRun());

    SendMessage(viewerWindow, WM_CLOSE, 0, 0);
    EXPECT_EQ(app->GetViewers().GetCount(), 0);
    EXPECT_TRUE(Gone(tray));
}

// With RunInTray the last window's close leaves the program in the notification area, its
// icon showing; on a desktop that has none (as this one) the program ends instead of running on
// unseen.
TEST_F(AppFixture, TheProgramStaysInTheNotificationAreaWhenAskedAndThereIsOne)
{
    apptest::WriteGlobalDword("RunInTray", 1);
    for (bool area : {true, false}) {
        SCOPED_TRACE(area ? "a notification area" : "none");
        if (area)
            CTrayWnd::SetNotificationAreaTest([] { return true; });
        Start();
        HWND tray = app->GetTrayWnd().Handle();
        CBrowser* browser = app->OpenBrowser(nullptr);
        SendMessage(browser->Handle(), WM_CLOSE, 0, 0);
        uitest::RunPending();
        uitest::RunPending();
        CTrayWnd::SetNotificationAreaTest({});
        if (area) {
            EXPECT_TRUE(IsWindow(tray));
            EXPECT_TRUE(app->GetTrayWnd().HasIcon());
            EXPECT_FALSE(app->IsFirstUserRun());
        } else {
            EXPECT_TRUE(Gone(tray)) << "the program ends";
        }
        Finish();
    }
}

TEST_F(AppFixture, CloseAllFramesAsksEveryOpenFrame)
{
    Start();
    CBrowser* browsers[2] = {app->OpenBrowser(nullptr), app->OpenBrowser(nullptr)};
    Viewer* viewers[2] = {app->OpenViewer(true), app->OpenViewer(true)};
    for (Viewer* viewer : viewers)
        viewer->Show();
    EXPECT_EQ(app->CountVisibleFrames(), 4);
    std::vector<HWND> all;
    app->CollectFrames(&all);
    EXPECT_EQ(all, (std::vector<HWND>{viewers[0]->Handle(), viewers[1]->Handle(), browsers[0]->Handle(),
                                      browsers[1]->Handle()}));

    EXPECT_TRUE(app->CloseAllFrames());
    EXPECT_EQ(app->GetBrowsers().GetCount(), 0);
    EXPECT_EQ(app->GetViewers().GetCount(), 0);
    for (HWND frame : all)
        EXPECT_FALSE(IsWindow(frame));
}

TEST_F(AppFixture, IdleTimeReachesEveryFrame)
{
    class CountingBrowser : public CBrowser {
    public:
        using CBrowser::CBrowser;
        BOOL OnIdle(LONG) override
        {
            ++idles;
            return FALSE;
        }
        int idles = 0;
    };
    Start();
    auto* browser = new CountingBrowser(nullptr, nullptr, nullptr, nullptr);
    app->RegisterBrowser(browser);
    app->OnIdle(0);
    EXPECT_EQ(browser->idles, 1);
    DestroyWindow(browser->Handle());
    EXPECT_EQ(app->GetBrowsers().GetCount(), 0);
    app->OnIdle(1);
}

TEST_F(AppFixture, CloseAllFramesStopsAtABrowserThatRefuses)
{
    class BusyBrowser : public CBrowser {
    public:
        using CBrowser::CBrowser;

    protected:
        void closeEvent(QCloseEvent* event) override { event->ignore(); }
    };
    Start();
    CBrowser* first = app->OpenBrowser(nullptr);
    auto* busy = new BusyBrowser(nullptr, app->GetNotificationHandlers(), nullptr, nullptr);
    busy->show();
    app->RegisterBrowser(busy);
    CBrowser* last = app->OpenBrowser(nullptr);
    Viewer* viewer = app->OpenViewer(true);
    viewer->Show();

    EXPECT_FALSE(app->CloseAllFrames());
    EXPECT_EQ(app->GetViewers().GetCount(), 0);
    EXPECT_EQ(app->GetBrowsers().GetCount(), 2) << "the browsers after the refusal stay";
    EXPECT_TRUE(IsWindow(busy->Handle()));
    EXPECT_TRUE(IsWindow(last->Handle()));
    (void)first;
    DestroyWindow(busy->Handle());
}

TEST_F(AppFixture, CatalogueChangesFromAWorkerReachEveryOpenFrameWhileOthersComeAndGo)
{
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    Viewer* viewer = app->OpenViewer(true);
    CDBNotificationHandlers* handlers = app->GetNotificationHandlers();
    ASSERT_NE(handlers, nullptr);
    EXPECT_EQ(handlers->GetCount(), 2);

    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread worker([&] {
        for (int payload = 1; payload < 20000 && (!stop.load() || payload < 50); ++payload) {
            handlers->Notify({1, payload});
            sent = payload;
        }
    });
    for (int round = 0; round < 20; ++round) {
        CBrowser* passing = app->OpenBrowser(nullptr);
        Viewer* passingViewer = app->OpenViewer(true);
        uitest::RunPending();
        SendMessage(passing->Handle(), WM_CLOSE, 0, 0);
        DestroyWindow(passingViewer->Handle());
        uitest::RunPending();
    }
    stop = true;
    worker.join();
    const WPARAM last = static_cast<WPARAM>(sent.load());
    ASSERT_TRUE(uitest::RunUntil([&] {
        return !browser->GetCatalogueChanges().empty() && browser->GetCatalogueChanges().back() == last &&
               !viewer->GetCatalogueChanges().empty() && viewer->GetCatalogueChanges().back() == last;
    }));
    for (CLumvexFrame* frame : {static_cast<CLumvexFrame*>(browser), static_cast<CLumvexFrame*>(viewer)}) {
        const std::vector<WPARAM>& changes = frame->GetCatalogueChanges();
        ASSERT_EQ(changes.size(), last);
        for (std::size_t i = 0; i < changes.size(); ++i)
            ASSERT_EQ(changes[i], i + 1);
    }
    EXPECT_EQ(handlers->GetCount(), 2) << "every passing frame left the list";
}

TEST_F(AppFixture, AFrameLeftOpenAtShutDownOutlivesTheNoticeList)
{
    Start();
    app->OpenBrowser(nullptr);
    Viewer* hidden = app->OpenViewer(true);
    HWND window = hidden->Handle();
    app->CloseAllFrames(); // the hidden viewer is not asked
    ASSERT_TRUE(IsWindow(window));
    Exit();
    DestroyWindow(window);
    uitest::RunPending();
    EXPECT_FALSE(IsWindow(window));
}

// A browser's print commands reach the application's print dialogs with the entries and the
// browser's print settings: Print and Print Images, the printed and the exported contact sheet.
TEST_F(AppFixture, TheBrowsersPrintCommandsReachTheApplicationsPrintDialogs)
{
    testsupport::TempDir folder{"lumvex-app-print"};
    const std::string picture = folder.file("printed.bmp");
    WriteBmp(picture, 16, 12);
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    ExternalDialogRequest request;
    request.kind = ExternalDialog::Print;
    request.entries.Add(browser->GetDataContext()->GetEntry(picture));
    request.print.settingsKey = "Software\\Qor Systems\\Lumvex\\70\\PrintOptions";
    const std::shared_ptr<IBrowserTools> tools = MakeDesktopBrowserTools();
    const struct {
        UINT command;
        PrintEntry entry;
    } cases[] = {{ID_PRINT, PrintEntry::DirEntries},
                 {ID_PRINT_IMAGES, PrintEntry::ImageList},
                 {ID_PRINT_CONTACT_SHEET, PrintEntry::ContactSheet},
                 {ID_CREATE_CONTACT_SHEET, PrintEntry::ExportContactSheet}};
    for (const auto& c : cases) {
        printDialogsUsed.clear();
        request.values = {static_cast<int>(c.command)};
        EXPECT_EQ(tools->RunExternalDialog(browser, request), kToolOk) << c.command;
        ASSERT_EQ(printDialogsUsed.size(), 1u) << c.command;
        EXPECT_EQ(printDialogsUsed[0].entry, c.entry) << c.command;
        EXPECT_EQ(printDialogsUsed[0].entries, std::vector<std::string>{picture});
        EXPECT_EQ(printDialogsUsed[0].request.settingsKey, request.print.settingsKey);
        EXPECT_EQ(printDialogsUsed[0].request.owner, browser->Handle());
    }
}

// The browser's and the viewer's capture settings reach the application's capture dialog
// with the program's settings, the default editor and the folder the frame shows (the
// program's own folder when it shows none), which the frames' captures start in without
// moving the folder the tray's captures remember.
TEST_F(AppFixture, TheFramesCaptureSettingsReachTheCaptureDialogWithTheirFolderAndEditor)
{
    testsupport::TempDir folder{"lumvex-app-capture"};
    const std::string picture = folder.file("shown.bmp");
    WriteBmp(picture, 16, 12);
    const std::string editor = folder.file("editor");
    std::ofstream(editor) << "#!/bin/sh\n";
    {
        RegKey editors;
        editors.Open(HKEY_CURRENT_USER, kPhotoEditorsKeyPath);
        editors.WriteString("Picture Tool", editor.c_str());
        editors.WriteString("", "Picture Tool");
    }
    apptest::WriteGlobalDword("ShowScreenCapTips", 0);
    Start();
    CBrowser* browser = app->OpenBrowser(folder.path().c_str());
    ASSERT_NE(browser, nullptr);
    Viewer* viewer = OpenViewerOn({picture}, true);
    Viewer* empty = OpenViewerOn({}, true);
    ASSERT_NE(viewer, empty);

    struct {
        const char* frame;
        std::function<bool()> run;
        HWND owner;
        std::string folder;
    } cases[] = {
        {"browser", [&] { return browser->RouteCommand(ID_CAPTURE_SETTINGS); }, browser->Handle(), folder.path()},
        {"browser without a folder",
         [&] {
             browser->GetViewFilter()->SetFolders(CDirRefTable(), 0);
             return browser->RouteCommand(ID_CAPTURE_SETTINGS);
         },
         browser->Handle(), modules::ProgramFolder()},
        {"viewer", [&] { return viewer->RouteCommand(ID_CAPTURE_SETTINGS); }, viewer->Handle(), folder.path()},
        {"viewer without a picture", [&] { return empty->RouteCommand(ID_CAPTURE_SETTINGS); }, empty->Handle(),
         modules::ProgramFolder()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        captureDialogsRun.clear();
        ASSERT_TRUE(c.run());
        ASSERT_EQ(captureDialogsRun.size(), 1u);
        const CaptureSettingsRequest& run = captureDialogsRun[0];
        EXPECT_EQ(run.owner, c.owner);
        EXPECT_EQ(run.givenFolder, c.folder);
        EXPECT_TRUE(run.useGivenFolder);
        EXPECT_EQ(run.editorPath, editor);
        EXPECT_EQ(run.showTips, 0);
        EXPECT_NE(std::find(run.windowsToHide.begin(), run.windowsToHide.end(), c.owner), run.windowsToHide.end());
        EXPECT_EQ(run.rootKey, "Software\\Qor Systems\\Lumvex\\70");
        EXPECT_EQ(run.helpFile, "Lumvex7.chm");
        EXPECT_EQ(run.trayWindow, app->GetTrayWnd().Handle());
        EXPECT_NE(run.trayWindow, nullptr);
    }
}
