// Start-up and shut-down of the application object: the orders of their steps, the early
// ends, the settings they leave behind and the files they clean up.

#include "AppTestSupport.h"

#include "catalogue/operations/DBConnection.h"
#include "catalogue/tables/AssetTable.h"
#include "platform/files/Paths.h"
#include "platform/modules/CrashRecord.h"
#include "platform/sync/NamedSync.h"
#include "platform/xbase/XBase.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace startup_test {

using apptest::AppFixture;

namespace {

const std::vector<std::string> kStartup = {
    "timing",
    "current folder",
    "single instance",
    "OLE",
    "settings",
    "exception filter",
    "common controls",
    "system version",
    "help and association files",
    "framework settings",
    "thread library",
    "command-line object",
    "program lock",
    "folder factory",
    "shell folders",
    "command line",
    "tray window",
    "startup complete",
};

const std::vector<std::string> kShutdown = {
    "close settings", "stop single instance", "online services",   "docking globals",       "program lock",
    "shell folders",  "folder factory",       "catalogue service", "notification handlers", "thread library",
    "photo sharing",  "global options",       "plug-ins",          "voice files",
};

void Touch(const std::string& path)
{
    std::ofstream(path) << "x";
}

} // namespace

TEST_F(AppFixture, StartUpAndShutDownRunTheirStepsInOrder)
{
    Start();
    EXPECT_EQ(steps, kStartup);
    EXPECT_EQ(guard.calls, (std::vector<std::string>{"SetUp", "StartupComplete"}));
    EXPECT_TRUE(IsWindow(app->GetTrayWnd().Handle()));
    EXPECT_EQ(Application::Instance()->MainWindow(), app->GetTrayWnd().Widget());

    steps.clear();
    EXPECT_EQ(Exit(), 0);
    EXPECT_EQ(steps, kShutdown);
    EXPECT_EQ(guard.calls.back(), "Stop");
    EXPECT_EQ(catalogue.calls, (std::vector<std::string>{"Stop"}));
    EXPECT_EQ(restarts, 0);
}

TEST_F(AppFixture, TrayIconAndRestartTakeTheirPlacesInTheOrders)
{
    apptest::WriteGlobalDword("ShowTrayIcon", 1);
    Start();
    std::vector<std::string> startup = kStartup;
    startup.insert(startup.end() - 1, "tray icon");
    EXPECT_EQ(steps, startup);

    steps.clear();
    app->SetRestartFlag(1);
    Exit();
    std::vector<std::string> shutdown = kShutdown;
    shutdown.push_back("restart");
    EXPECT_EQ(steps, shutdown);
    EXPECT_EQ(restarts, 1);
}

TEST_F(AppFixture, EarlyEndsStartNothingAndTearNothingDown)
{
    struct Case {
        const char* name;
        bool first;
        std::vector<std::string> arguments;
        std::vector<std::string> shutdown;
    };
    const Case cases[] = {
        {"a later instance", false, {"/tmp/picture.jpg"}, {"close settings", "stop single instance"}},
        {"/kill", true, {"/KILL"}, {"close settings", "stop single instance", "voice files"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        steps.clear();
        guard = {};
        guard.first = c.first;
        Make(c.arguments, std::make_unique<apptest::QuietCommandLine>(1));
        EXPECT_EQ(app->InitInstance(), 0);
        EXPECT_EQ(steps, (std::vector<std::string>{"timing", "current folder", "single instance"}));
        EXPECT_FALSE(IsWindow(app->GetTrayWnd().Handle()));
        steps.clear();
        app->ExitInstance();
        EXPECT_EQ(steps, c.shutdown);
        app.reset();
    }
}

TEST_F(AppFixture, TheCommandLinesResultIsStartUpsResult)
{
    Make({}, std::make_unique<apptest::QuietCommandLine>(0));
    EXPECT_EQ(app->InitInstance(), 0);
    EXPECT_EQ(steps, kStartup);
}

// Voice recordings live in the user's private runtime folder, never in the shared temporary
// folder, where another user could put a file or link of their name first; shut-down deletes
// the recordings and the viewer's scratch audio there, those an earlier run left too, and
// nothing else.
TEST_F(AppFixture, ShutDownDeletesOnlyTheProgramsOwnVoiceFiles)
{
    const std::string own = NamedObjectFolder();
    ASSERT_FALSE(own.empty());
    Touch(files::Join(own, "QOR0.wav")); // left by a run that ended without its shut-down
    Touch(files::Join(own, "LumvexAudio0Ab1Cd.wav")); // the viewer's scratch audio of that run
    Start();
    const std::string shared = files::TempFolder();
    Touch(files::Join(shared, "QOR1234.wav"));
    EXPECT_EQ(app->GetVoiceTempFolder(), own);
    struct stat facts {};
    ASSERT_EQ(lstat(own.c_str(), &facts), 0);
    EXPECT_TRUE(S_ISDIR(facts.st_mode));
    EXPECT_EQ(facts.st_mode & 0077, 0u) << "no one else may enter the folder";
    Touch(files::Join(own, "QOR1.wav"));
    Touch(files::Join(own, "QOR2.wav"));
    Touch(files::Join(own, "notes.txt"));

    Exit();
    EXPECT_TRUE(files::Exists(files::Join(shared, "QOR1234.wav")));
    for (const char* name : {"QOR0.wav", "QOR1.wav", "QOR2.wav", "LumvexAudio0Ab1Cd.wav"})
        EXPECT_FALSE(files::Exists(files::Join(own, name))) << name;
    EXPECT_TRUE(files::Exists(files::Join(own, "notes.txt")));
    files::DeleteFile(files::Join(shared, "QOR1234.wav"));
    files::DeleteFile(files::Join(own, "notes.txt"));
}

TEST_F(AppFixture, TheFirstRunOfAUserIsToldOnce)
{
    Start();
    EXPECT_TRUE(app->IsFirstUserRun());
    EXPECT_TRUE(app->IsFirstUserRun()); // read once per process
    Exit();
    app.reset();
    exited = false;
    Start();
    EXPECT_FALSE(app->IsFirstUserRun());
}

TEST_F(AppFixture, TheCrashFilterFollowsItsOption)
{
    apptest::WriteGlobalDword("UseExceptionFilter", 0);
    Start();
    EXPECT_FALSE(modules::IsCrashRecorderInstalled());
    {
        LockedSharedPtr<CGlobalOptions> global = app->GetGlobalOptions();
        LockHolder<CGlobalOptions> options(global);
        options->useExceptionFilter = 1;
    }
    app->ApplyExceptionFilterOption();
    EXPECT_TRUE(modules::IsCrashRecorderInstalled());
    Exit();
    EXPECT_FALSE(modules::IsCrashRecorderInstalled());
}

TEST_F(AppFixture, ACrashIsReportedAtTheNextStartAndOnlyOnce)
{
    const std::string record = CLumvexApp::CrashRecordPath();
    files::CreateFolders(files::ParentPath(record));
    std::ofstream(record) << "signal 11\n";

    Start();
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0], FindResourceString(AppInstance(), IDS_LAST_RUN_FAILED))
        << "what happened last time, not that the program must close";
    EXPECT_FALSE(files::Exists(record));
    Exit();
    app.reset();
    exited = false;
    Start();
    EXPECT_EQ(messageBoxes.size(), 1u);
}

// A catalogue as an older release left it: version 1.0 below patch level 0, the user columns
// of that release in its Asset table, and an asset index keyed by LEFT(NAME, 240), under which
// the Asset table no longer finds a picture by its name. The program's first window on it
// brings it to patch level 1 with the index the table seeks by; nothing upgraded it before.
TEST_F(AppFixture, AnOlderCatalogueGetsItsAssetIndexRebuiltWhenTheProgramOpensIt)
{
    const std::string folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Qor Systems/Catalogs/70/Default/";
    std::filesystem::create_directories(folder);
    {
        CDBConnection maker;
        ASSERT_EQ(maker.CreateCatalog(folder.c_str(), 0, 0), DB_STATUS_SUCCESS);
    }
    CODE4 engine;
    ASSERT_EQ(code4init(&engine), r4success);
    engine.autoOpen = 0;
    std::filesystem::remove(folder + "Asset.cdx");
    DATA4* assets = d4open(&engine, (folder + "Asset").c_str());
    ASSERT_NE(assets, nullptr);
    const FIELD4INFO userColumns[] = {
        {"COL0000002", r4str, 30, 0, 0}, {"COL0000015", r4int, 4, 0, 0}, {"COL0000047", r4double, 8, 0, 0}};
    ASSERT_EQ(d4fieldsAdd(assets, 3, userColumns), r4success);
    TAG4INFO oldTags[] = {{"NAME_TAG", "LEFT(NAME, 240)", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    ASSERT_NE(i4create(assets, nullptr, oldTags), nullptr);
    ASSERT_EQ(d4close(assets), r4success);
    DATA4* config = d4open(&engine, (folder + "Config").c_str());
    ASSERT_NE(config, nullptr);
    ASSERT_EQ(d4bottom(config), r4success);
    ASSERT_EQ(d4appendStart(config, 0), r4success);
    f4assignLong(d4field(config, "PATCH_VER"), -1);
    ASSERT_EQ(d4append(config), r4success);
    ASSERT_EQ(d4close(config), r4success);

    StartWithCatalogue();
    ASSERT_NE(app->OpenBrowser(nullptr), nullptr);
    Finish();

    engine.autoOpen = 1;
    config = d4open(&engine, (folder + "Config").c_str());
    ASSERT_NE(config, nullptr);
    ASSERT_EQ(d4bottom(config), r4success);
    EXPECT_EQ(f4long(d4field(config, "PATCH_VER")), 1);
    d4close(config);
    assets = d4open(&engine, (folder + "Asset").c_str());
    ASSERT_NE(assets, nullptr);
    std::string expected;
    for (const DBTagInfo& tag : CDBAssetTable::OwnTags())
        if (tag.name == "NAME_TAG")
            expected = tag.expression;
    TAG4* name = d4tag(assets, "NAME_TAG");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(t4expr(name)), expected);
    for (const char* tag : {"ID_TAG", "ID_ND_TAG", "COL0000002", "COL0000015", "COL0000047"})
        EXPECT_NE(d4tag(assets, tag), nullptr) << tag;
    d4close(assets);
    code4initUndo(&engine);
}

} // namespace startup_test
