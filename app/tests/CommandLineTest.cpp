// The command line: its tokens, and what each kind of line opens, asks or refuses.

#include "AppTestSupport.h"

#include "app/CommandLine.h"
#include "browser/BrowserDatabaseTools.h"
#include "browser/testing/RecordingDatabaseTools.h"
#include "core/OptionsViewer.h"
#include "platform/files/Paths.h"
#include "platform/files/Volumes.h"
#include "testsupport/TempDir.h"

#include <QString>

#include <filesystem>
#include <fstream>
#include <functional>

using apptest::AppFixture;

namespace {

void Touch(const std::string& path)
{
    std::ofstream(path) << "x";
}

} // namespace

TEST(CommandLineTokens, QuotesAndBlanksSplitAsTheProgramExpects)
{
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"", {}},
        {"  a   b\t c ", {"a", "b", "c"}},
        {"\"/tmp/a b.jpg\" c", {"/tmp/a b.jpg", "c"}},
        {"a\"b", {"a", "b"}}, // a quote inside a token ends it and is dropped
        {"\"open to the end", {"open to the end"}},
        {"\"\" x", {"", "x"}},
        {"/sync \"/my pictures\"", {"/sync", "/my pictures"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandLine(c.text), c.tokens) << c.text;
}

TEST(CommandLineTokens, ArgumentsJoinIntoALineThatSplitsBack)
{
    const std::vector<std::string> arguments = {"/ss", "/home/me/a b.jpg", "", "plain"};
    std::string text;
    ASSERT_TRUE(JoinCommandLine(arguments, &text));
    EXPECT_EQ(text, "/ss \"/home/me/a b.jpg\" \"\" plain");
    EXPECT_EQ(SplitCommandLine(text), arguments);

    std::string refused;
    EXPECT_FALSE(JoinCommandLine({"ok", "say \"cheese\".jpg"}, &text, &refused));
    EXPECT_EQ(refused, "say \"cheese\".jpg");
}

class CommandLineFixture : public AppFixture {
protected:
    // A device request makes the browser run the acquire wizard, modally: here it is recorded.
    void SetUp() override
    {
        AppFixture::SetUp();
        SetDefaultDatabaseToolsForTesting([] { return std::make_shared<browsertest::RecordingDatabaseTools>(); });
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        SetDefaultDatabaseToolsForTesting({});
    }
    int RunLine(const std::string& line)
    {
        if (!app)
            Start();
        CommandLine parser([this](const PrintRequest& request, const std::vector<std::string>& entries, bool images) {
            printed.push_back({entries, images});
            printKey = request.settingsKey;
        });
        int result = parser.RunText(*app, line);
        uitest::RunPending();
        return result;
    }

    Viewer* OnlyViewer() { return app->GetViewers().GetCount() == 1 ? app->GetViewers()[0] : nullptr; }
    CBrowser* OnlyBrowser() { return app->GetBrowsers().GetCount() == 1 ? app->GetBrowsers()[0] : nullptr; }

    struct Printed {
        std::vector<std::string> entries;
        bool imageList;
    };
    std::vector<Printed> printed;
    std::string printKey;
    testsupport::TempDir dir;
};

TEST_F(CommandLineFixture, EachKindOfLineOpensWhatItNames)
{
    const std::string picture = dir.file("a.ppm");
    const std::string second = dir.file("b c.ppm");
    Touch(picture);
    Touch(second);
    const std::string other = dir.file("other");
    files::CreateFolders(other);
    archiveExtensions = {"zip"};
    const std::string archive = dir.file("pictures.ZIP");
    const std::string unclaimed = dir.file("pictures.7z");
    Touch(archive);
    Touch(unclaimed);

    struct Case {
        std::string name;
        std::string line;
        int result;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"empty line", "", 1,
         [&] {
             ASSERT_NE(OnlyBrowser(), nullptr);
             EXPECT_EQ(OnlyBrowser()->GetPath(), "");
             EXPECT_EQ(app->GetViewers().GetCount(), 0);
         }},
        {"/v", "x /V y", 1,
         [&] {
             ASSERT_NE(OnlyViewer(), nullptr);
             EXPECT_TRUE(IsWindowVisible(OnlyViewer()->Handle()));
             EXPECT_TRUE(OnlyViewer()->GetPaths().empty());
         }},
        {"a path holding /v is a path", "/var/nothing/v.ppm", 1,
         [&] { EXPECT_EQ(OnlyViewer()->GetPaths(), std::vector<std::string>{"/var/nothing/v.ppm"}); }},
        {"/tray", "/TRAY", 1, [&] { EXPECT_EQ(app->GetBrowsers().GetCount() + app->GetViewers().GetCount(), 0); }},
        {"/dde", " /dde ", 1, [&] { EXPECT_EQ(app->GetBrowsers().GetCount() + app->GetViewers().GetCount(), 0); }},
        {"/tray with a path is a path", "/tray " + picture, 1,
         [&] {
             EXPECT_EQ(OnlyViewer()->GetPaths(), (std::vector<std::string>{"/tray", picture}));
         }},
        {"one picture views its folder", picture, 1,
         [&] {
             ASSERT_NE(OnlyViewer(), nullptr);
             EXPECT_EQ(OnlyViewer()->GetPaths(), std::vector<std::string>{picture});
             EXPECT_EQ(OnlyViewer()->GetOpenFlags(), ViewerOpenRequest::kViewAll);
             EXPECT_TRUE(IsWindowVisible(OnlyViewer()->Handle()));
         }},
        {"two pictures, one quoted", picture + " \"" + second + "\"", 1,
         [&] {
             EXPECT_EQ(OnlyViewer()->GetPaths(), (std::vector<std::string>{picture, second}));
             EXPECT_EQ(OnlyViewer()->GetOpenFlags(), 0);
         }},
        {"/ee", "/ee " + picture, 1,
         [&] { EXPECT_EQ(OnlyViewer()->GetOpenFlags(), ViewerOpenRequest::kViewAll | ViewerOpenRequest::kForEditor); }},
        {"viewer switches", "/ss /fullscreen /seq:random " + picture, 1,
         [&] {
             LockedSharedPtr<CViewerOptions> area = OnlyViewer()->GetOptions()->GetViewerOptions();
             LockHolder<CViewerOptions> options(area);
             EXPECT_EQ(options->ssAuto, 2);
             EXPECT_EQ(options->fullScreenMode, 1);
             EXPECT_EQ(options->ssSequenceMode, 2);
         }},
        {"sequence switches, any case", "/SEQ:Reverse " + picture, 1,
         [&] {
             LockedSharedPtr<CViewerOptions> area = OnlyViewer()->GetOptions()->GetViewerOptions();
             LockHolder<CViewerOptions> options(area);
             EXPECT_EQ(options->ssSequenceMode, 1);
         }},
        {"the last sequence switch counts", "/seq:random /seq:forward " + picture, 1,
         [&] {
             LockedSharedPtr<CViewerOptions> area = OnlyViewer()->GetOptions()->GetViewerOptions();
             LockHolder<CViewerOptions> options(area);
             EXPECT_EQ(options->ssSequenceMode, 0);
         }},
        {"a folder, with a trailing slash", dir.path() + "/", 1,
         [&] {
             ASSERT_NE(OnlyBrowser(), nullptr);
             EXPECT_EQ(OnlyBrowser()->GetPath(), dir.path());
         }},
        {"several folders: the first only", other + " " + dir.path(), 1,
         [&] { EXPECT_EQ(OnlyBrowser()->GetPath(), other); }},
        {"a relative folder", ".", 1, [&] { EXPECT_EQ(OnlyBrowser()->GetPath(), files::AbsolutePath(".")); }},
        {"the root keeps its slash", "/", 1, [&] { EXPECT_EQ(OnlyBrowser()->GetPath(), "/"); }},
        {"/sync", "/ss /sync " + other, 1,
         [&] {
             EXPECT_EQ(OnlyViewer()->GetSyncFolder(), other);
             EXPECT_TRUE(OnlyViewer()->IsSlideShowRunning());
             EXPECT_TRUE(IsWindowVisible(OnlyViewer()->Handle()));
         }},
        {"/sync without a folder", "/sync", 0,
         [&] { EXPECT_EQ(messageBoxes.back(), FindResourceString(AppInstance(), IDS_SYNC_NEEDS_FOLDER)); }},
        {"/sync of a missing folder", "/sync " + dir.file("gone"), 0,
         [&] { EXPECT_NE(messageBoxes.back().find(dir.file("gone")), std::string::npos); }},
        {"/p", "/p " + picture, 0,
         [&] {
             ASSERT_EQ(printed.size(), 1u);
             EXPECT_EQ(printed[0].entries, std::vector<std::string>{picture});
             EXPECT_FALSE(printed[0].imageList);
             EXPECT_EQ(printKey, std::string(kOptionsKeyPath) + "\\PrintOptions");
         }},
        {"/p! with a wildcard", "/p! " + dir.path() + "/*.ppm", 0,
         [&] {
             ASSERT_EQ(printed.size(), 1u);
             EXPECT_EQ(printed[0].entries, (std::vector<std::string>{picture, second}));
             EXPECT_TRUE(printed[0].imageList);
         }},
        {"/p without a file", "/p", 0,
         [&] {
             EXPECT_TRUE(printed.empty());
             EXPECT_EQ(messageBoxes.back(), FindResourceString(AppInstance(), IDS_PRINT_NEEDS_FILE));
         }},
        {"a missing container is skipped", dir.file("gone.qsx"), 0,
         [&] { EXPECT_NE(messageBoxes.back().find("gone.qsx"), std::string::npos); }},
        {"an archive a plug-in claims is browsed", archive, 1,
         [&] {
             EXPECT_EQ(app->GetViewers().GetCount(), 0);
             ASSERT_NE(OnlyBrowser(), nullptr);
             EXPECT_EQ(OnlyBrowser()->GetPath(), archive);
         }},
        {"a missing archive is skipped", dir.file("gone.zip"), 0,
         [&] { EXPECT_EQ(app->GetBrowsers().GetCount() + app->GetViewers().GetCount(), 0); }},
        {"an unclaimed extension is a picture", unclaimed, 1,
         [&] { EXPECT_EQ(OnlyViewer()->GetPaths(), std::vector<std::string>{unclaimed}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messageBoxes.clear();
        printed.clear();
        EXPECT_EQ(RunLine(c.line), c.result);
        c.check();
        Finish();
    }
}

TEST_F(CommandLineFixture, DeviceSwitchesPostTheirRequestsToABrowser)
{
    struct Case {
        const char* line;
        int result;
        UINT message;
        int kind;
        const char* text;
    };
    const Case cases[] = {
        {"/detect:wia:{6BDD1FC6-810F}\\0001", 1, WM_DEVICE_REQUEST, 1, "{6BDD1FC6-810F}\\0001"},
        {"/detect:E:", 1, WM_DEVICE_REQUEST, 0, "E:"},
        {"/detect:nothing", 0, 0, 0, ""},
        {"/StiDevice:Camera /StiEvent:{A28BBADE-64B6-11D2-A231-00C04FA31809}", 1, WM_DEVICE_REQUEST, 1, "Camera"},
        {"/StiDevice:Camera", 0, 0, 0, ""},
        {"/createambryx:F:\\", 1, WM_OFFLINE_DISC_REQUEST, 0, "F:\\"},
        {"/createambryx:9:", 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        int result = RunLine(c.line);
        if (c.message) {
            EXPECT_EQ(result, c.result);
            ASSERT_NE(OnlyBrowser(), nullptr);
            ASSERT_EQ(OnlyBrowser()->GetDeviceRequests().size(), 1u);
            const ReceivedDeviceRequest& request = OnlyBrowser()->GetDeviceRequests()[0];
            EXPECT_EQ(request.message, c.message);
            EXPECT_EQ(request.kind, c.kind);
            EXPECT_EQ(request.text, c.text);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(app->GetBrowsers().GetCount(), 0);
        }
        Finish();
    }
}

// Drives as this system names them: a mount point goes as it is, a device node as the folder
// where it is mounted; a path that is neither does nothing.
TEST_F(CommandLineFixture, DriveSwitchesTakeAMountPointOrADeviceNode)
{
    testsupport::TempDir card("command-card");
    std::string device, mounted;
    std::vector<files::MountEntry> mounts;
    ASSERT_EQ(files::ReadMountTable(&mounts), ERROR_SUCCESS);
    for (const files::MountEntry& mount : mounts) {
        std::error_code error;
        if (mount.source.rfind("/dev/", 0) == 0 && std::filesystem::is_block_file(mount.source, error)) {
            device = mount.source;
            mounted = mount.mountPoint; // the last one, on top
        }
    }
    struct Case {
        std::string line;
        UINT message; // 0: nothing is posted
        std::string text;
    };
    std::vector<Case> cases = {
        {"/detect:" + card.path(), WM_DEVICE_REQUEST, card.path()},
        {"/createambryx:" + card.path(), WM_OFFLINE_DISC_REQUEST, card.path()},
        {"/detect:" + card.path() + "/missing", 0, ""},
        {"/createambryx:/dev/null", 0, ""},
    };
    if (!device.empty())
        cases.push_back({"/detect:" + device, WM_DEVICE_REQUEST, mounted});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const int result = RunLine(c.line);
        if (c.message) {
            EXPECT_EQ(result, 1);
            ASSERT_NE(OnlyBrowser(), nullptr);
            ASSERT_EQ(OnlyBrowser()->GetDeviceRequests().size(), 1u);
            const ReceivedDeviceRequest& request = OnlyBrowser()->GetDeviceRequests()[0];
            EXPECT_EQ(request.message, c.message);
            EXPECT_EQ(request.kind, 0);
            EXPECT_EQ(request.text, c.text);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(app->GetBrowsers().GetCount(), 0);
        }
        Finish();
    }
}

TEST_F(CommandLineFixture, AnActiveBrowserTakesTheDeviceRequest)
{
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    EXPECT_EQ(RunLine("/detect:D:"), 1);
    EXPECT_EQ(app->GetBrowsers().GetCount(), 1);
    EXPECT_EQ(browser->GetDeviceRequests().size(), 1u);
}

TEST_F(CommandLineFixture, PathsThatCannotBeCarriedAreRefusedNotChanged)
{
    // A longer path is refused rather than cut, which could name another file.
    std::string longPath = "/" + std::string(kMaxCommandLinePath, 'x');
    EXPECT_EQ(RunLine(longPath), 0);
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0].rfind("路徑太長", 0), 0u) << messageBoxes[0];
    EXPECT_EQ(RunLine("/sync " + longPath), 0);
    EXPECT_EQ(app->GetViewers().GetCount(), 0);

    // A double quote in an argument would split it into other names.
    messageBoxes.clear();
    CommandLine parser;
    EXPECT_EQ(parser.Run(*app, {"/tmp/say \"cheese\".jpg"}), 0);
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_NE(messageBoxes[0].find("say \"cheese\".jpg"), std::string::npos);
    EXPECT_EQ(app->GetViewers().GetCount() + app->GetBrowsers().GetCount(), 0);
}

// The message shows the start of a refused path cut between characters, never a broken one (three
// bytes each here, so that a cut at 200 bytes falls inside one).
TEST_F(CommandLineFixture, ARefusedLongPathIsShownInWholeCharacters)
{
    std::string longPath = "/";
    while (longPath.size() <= kMaxCommandLinePath)
        longPath += "相";
    for (const std::string& line : {longPath, "/sync " + longPath}) {
        messageBoxes.clear();
        EXPECT_EQ(RunLine(line), 0);
        ASSERT_EQ(messageBoxes.size(), 1u) << line.substr(0, 10);
        EXPECT_FALSE(QString::fromStdString(messageBoxes[0]).contains(QChar::ReplacementCharacter)) << messageBoxes[0];
        EXPECT_NE(messageBoxes[0].find("/相相"), std::string::npos) << messageBoxes[0];
    }
}

TEST_F(CommandLineFixture, KillClosesEveryFrameAndEndsTheProgram)
{
    Start();
    HWND browser = app->OpenBrowser(nullptr)->Handle();
    Viewer* viewer = app->OpenViewer(true);
    viewer->Show();
    HWND tray = app->GetTrayWnd().Handle();
    EXPECT_EQ(RunLine("/Kill"), 0);
    EXPECT_TRUE(uitest::RunUntil([&] { return !IsWindow(browser) && !IsWindow(tray); }));
    EXPECT_EQ(app->GetViewers().GetCount(), 0);
}
