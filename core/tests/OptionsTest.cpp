// The options framework: one window's set of areas, handles that keep an area alive, sets
// of several windows over one store, the reading rules every area follows, and the global
// options with the session autostart entry.

#include "core/OptionsBrowser.h"
#include "core/OptionsFeatures.h"
#include "core/OptionsPanes.h"
#include "core/OptionsViewer.h"
#include "core/tests/OptionsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

using namespace optionstest;

using OptionsSet = OptionsStore;

TEST_F(OptionsSet, AGetterHandsOutOneAreaThatOutlivesItsHandles)
{
    COptions set(kOptionsKeyPath);
    {
        auto first = set.GetViewerOptions();
        auto second = set.GetViewerOptions();
        EXPECT_EQ(MakeLockHolder(first).Get(), MakeLockHolder(second).Get());
        MakeLockHolder(first)->zoomMode = 9;
    }
    EXPECT_EQ(MakeLockHolder(set.GetViewerOptions())->zoomMode, 9) << "still the set's area";
}

TEST_F(OptionsSet, AWorkerHandleKeepsTheAreaAfterTheSetIsGone)
{
    LockedSharedPtr<CFileListOptions> worker;
    {
        COptions set(kOptionsKeyPath);
        worker = set.GetFileListOptions();
        MakeLockHolder(worker)->showGrid = 1;
    }
    EXPECT_EQ(ReadKey().count("showgrid"), 0u) << "saved when its last handle goes";
    std::thread([held = worker] { MakeLockHolder(held)->sortReverse = 1; }).join();
    EXPECT_EQ(MakeLockHolder(worker)->showGrid, 1);
    worker.Release();
    auto stored = ReadKey();
    EXPECT_EQ(stored["showgrid"].bytes, DwordBytes(1));
    EXPECT_EQ(stored["sortreverse"].bytes, DwordBytes(1));
}

TEST_F(OptionsSet, ThreadsAskingAtOnceShareOneArea)
{
    for (int round = 0; round < 20; ++round) {
        COptions set(kOptionsKeyPath);
        std::vector<CThumbnailOptions*> seen(4, nullptr);
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&, i] {
                ++ready;
                while (ready.load() < static_cast<int>(seen.size())) {
                }
                auto handle = set.GetThumbnailOptions();
                seen[i] = MakeLockHolder(handle).Get();
            });
        for (auto& t : threads)
            t.join();
        for (CThumbnailOptions* area : seen)
            ASSERT_EQ(area, seen[0]) << "round " << round;
    }
}

TEST_F(OptionsSet, OnlyTheAreasAskedForAreReadAndWritten)
{
    {
        COptions set(kOptionsKeyPath);
        set.GetFileListOptions();
    }
    auto stored = ReadKey();
    EXPECT_EQ(stored.count("showgrid"), 1u);
    EXPECT_EQ(stored.count("viewerzoommode"), 0u);
    EXPECT_EQ(stored.count("thumbwidth"), 0u);
    EXPECT_EQ(ReadKey((std::string(kOptionsKeyPath) + "\\Columns").c_str()).count("colcount"), 1u);
}

TEST_F(OptionsSet, SaveAllWritesWhatTheAreasHoldNow)
{
    COptions set(kOptionsKeyPath);
    MakeLockHolder(set.GetSearchOptions())->type = 4;
    MakeLockHolder(set.GetDisplayOptions())->useGamma = 1;
    set.SaveAll();
    auto stored = ReadKey();
    EXPECT_EQ(stored["searchtype"].bytes, DwordBytes(4));
    EXPECT_EQ(stored["usegamma"].bytes, DwordBytes(1));
    EXPECT_EQ(stored.count("viewerzoommode"), 0u);
}

TEST_F(OptionsSet, TwoWindowsOverOneStoreTheLastChangeSavedWins)
{
    auto first = std::make_unique<COptions>(kOptionsKeyPath);
    auto second = std::make_unique<COptions>(kOptionsKeyPath);
    MakeLockHolder(first->GetBrowserOptions())->previewMode = 1;
    MakeLockHolder(second->GetBrowserOptions())->previewMode = 2;

    first->SaveAll();
    EXPECT_EQ(MakeLockHolder(second->GetBrowserOptions())->previewMode, 2)
        << "a set does not see another set's changes to an area it holds";
    second->SaveAll();
    EXPECT_EQ(ReadKey()["previewmode"].bytes, DwordBytes(2));

    second.reset();
    first.reset();
    EXPECT_EQ(ReadKey()["previewmode"].bytes, DwordBytes(2)) << "a set deleted later changed nothing since";

    COptions third(kOptionsKeyPath);
    EXPECT_EQ(MakeLockHolder(third.GetBrowserOptions())->previewMode, 2);
}

// The user sets two browser options in one window while another window (or a dialog's
// short-lived copy) still holds the area as it was: that older copy, saved or deleted
// afterwards, leaves the new values stored, and keeps its own changes to other values.
TEST_F(OptionsSet, AnOlderCopySavedLaterDoesNotUndoAnotherSetsChange)
{
    struct Case {
        const char* name;
        bool olderSavesFirst;  // SaveAll on the older set, then its deletion
    };
    for (const Case c : {Case{"deleted", false}, Case{"saved, then deleted", true}}) {
        ClearStore();
        auto older = std::make_unique<COptions>(kOptionsKeyPath);
        MakeLockHolder(older->GetBrowserOptions())->previewMode = 3;
        {
            COptions window(kOptionsKeyPath);
            auto browser = window.GetBrowserOptions();
            MakeLockHolder(browser)->startInLastDir = 1;
            MakeLockHolder(browser)->showFullPathInTitle = 1;
            ASSERT_TRUE(window.SaveAll());
        }
        if (c.olderSavesFirst)
            EXPECT_TRUE(older->SaveAll()) << c.name;
        older.reset();
        auto stored = ReadKey();
        EXPECT_EQ(stored["startinlastdir"].bytes, DwordBytes(1)) << c.name;
        EXPECT_EQ(stored["showfullpathintitle"].bytes, DwordBytes(1)) << c.name;
        EXPECT_EQ(stored["previewmode"].bytes, DwordBytes(3)) << c.name << ": the older set's own change";
    }
}

// Values the store lacks are written even when the area holds them unchanged, and a value
// another program removed comes back at the next save.
TEST_F(OptionsSet, AnUnchangedValueMissingFromTheStoreIsWritten)
{
    COptions set(kOptionsKeyPath);
    MakeLockHolder(set.GetBrowserOptions());
    ASSERT_TRUE(set.SaveAll());
    EXPECT_EQ(ReadKey()["startinlastdir"].bytes, DwordBytes(0));
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    ASSERT_EQ(key.DeleteValue("StartInLastDir"), ERROR_SUCCESS);
    ASSERT_TRUE(set.SaveAll());
    EXPECT_EQ(ReadKey()["startinlastdir"].bytes, DwordBytes(0));
}

// A store that cannot be written: the save says so, and the change is written by the next
// save once the store can take it.
TEST_F(OptionsSet, AFailedWriteIsReportedAndTriedAgain)
{
    const char* hive = std::getenv("LUMVEX_USER_SETTINGS");
    ASSERT_NE(hive, nullptr);
    COptions set(kOptionsKeyPath);
    MakeLockHolder(set.GetBrowserOptions())->showFullPathInTitle = 1;
    ASSERT_TRUE(set.SaveAll());
    MakeLockHolder(set.GetBrowserOptions())->showFullPathInTitle = 0;
    RegCloseStores();
    ASSERT_EQ(chmod(hive, 0444), 0);
    EXPECT_FALSE(set.SaveAll());
    EXPECT_FALSE(MakeLockHolder(set.GetBrowserOptions())->Save());
    EXPECT_EQ(ReadKey()["showfullpathintitle"].bytes, DwordBytes(1));
    RegCloseStores();
    ASSERT_EQ(chmod(hive, 0600), 0);
    EXPECT_TRUE(set.SaveAll());
    EXPECT_EQ(ReadKey()["showfullpathintitle"].bytes, DwordBytes(0));
}

TEST_F(OptionsSet, DwordsOfAnotherSizeTakeTheDefault)
{
    PutText("ViewerZoomMode", "longer than four bytes");
    PutBytes("ViewerSSFlipDelay", {1, 2});
    PutBytes("ViewerViewAll", {0, 0, 0, 0}, REG_BINARY);
    COptions set(kOptionsKeyPath);
    auto viewer = MakeLockHolder(set.GetViewerOptions());
    EXPECT_EQ(viewer->zoomMode, 3);
    EXPECT_EQ(viewer->ssFlipDelay, 2000);
    EXPECT_EQ(viewer->viewAll, 0) << "four bytes are read whatever the type";
}

TEST_F(OptionsSet, ValueNamesMatchWithoutRegardToCase)
{
    Put("filmstripmode", 1);
    Put("VIEWERZOOMMODE", 5);
    COptions set(kOptionsKeyPath);
    EXPECT_EQ(MakeLockHolder(set.GetFileListOptions())->filmstripMode, 1);
    EXPECT_EQ(MakeLockHolder(set.GetViewerOptions())->zoomMode, 5);
}

TEST_F(OptionsSet, StoredValuesAreNotClampedOnLoading)
{
    Put("ThumbAspect", 2500);
    Put("ThumbColorScheme", 7);
    Put("BackupTimeInterval", 0);
    COptions set(kOptionsKeyPath);
    EXPECT_FLOAT_EQ(MakeLockHolder(set.GetThumbnailOptions())->thumbAspect, 2.5f);
    EXPECT_EQ(MakeLockHolder(set.GetThumbnailOptions())->thumbColorScheme, 7);
    EXPECT_EQ(MakeLockHolder(set.GetDisplayOptions())->backupTimeInterval, 0);
}

// ---- Global options ---------------------------------------------------------------------

using GlobalOptions = OptionsStore;

std::string EntryText()
{
    std::ifstream in(shell::AutostartEntryPath(CGlobalOptions::kAutostartName));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int Validate(const std::string& path)
{
    std::string command = "desktop-file-validate '" + path + "' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(GlobalOptions, AnEmptyStoreGivesTheDefaults)
{
    auto global = std::make_unique<CGlobalOptions>(kOptionsKeyPath);
    EXPECT_EQ(global->runInTray, 0);
    EXPECT_EQ(global->showTrayIcon, 0);
    EXPECT_EQ(global->showNewDeviceDlg, 1);
    EXPECT_EQ(global->autoDetectInserts, 1);
    EXPECT_EQ(global->showScreenCapTips, 1);
    EXPECT_EQ(global->verifyFileAssocs, 1);
    EXPECT_EQ(global->useExceptionFilter, 1);
    EXPECT_EQ(global->runOnStartup, 0);
    std::string path;
    global->GetDBPath(&path);
    EXPECT_EQ(path, std::string(std::getenv("XDG_CONFIG_HOME")) + "/Qor Systems/Catalogs/70/Default");
    global.reset();
    EXPECT_FALSE(std::filesystem::exists(shell::AutostartEntryPath(CGlobalOptions::kAutostartName)));
    EXPECT_EQ(ReadKey()["runonstartup"].bytes, DwordBytes(0));
}

TEST_F(GlobalOptions, AnEmptyCatalogueFolderLoadsAsTheDefault)
{
    PutText("DBPath", "");
    std::string path;
    CGlobalOptions(kOptionsKeyPath).GetDBPath(&path);
    EXPECT_EQ(path, std::string(std::getenv("XDG_CONFIG_HOME")) + "/Qor Systems/Catalogs/70/Default");
    PutText("DBPath", "/srv/catalogue");
    CGlobalOptions global(kOptionsKeyPath);
    global.GetDBPath(&path);
    EXPECT_EQ(path, "/srv/catalogue");
    global.SetDBPath("/srv/other");
    global.GetDBPath(&path);
    EXPECT_EQ(path, "/srv/other");
}

TEST_F(GlobalOptions, StartWithTheSessionIsAnAutostartEntry)
{
    std::string entry = shell::AutostartEntryPath(CGlobalOptions::kAutostartName);
    {
        CGlobalOptions global(kOptionsKeyPath);
        global.runOnStartup = 1;
    }
    ASSERT_TRUE(std::filesystem::exists(entry));
    EXPECT_EQ(Validate(entry), 0) << EntryText();
    EXPECT_NE(EntryText().find("\nExec=" + shell::QuoteExecArgument(shell::RunningProgramPath()) + " /tray\n"),
              std::string::npos)
        << EntryText();
    EXPECT_EQ(ReadKey()["runonstartup"].bytes, DwordBytes(1));

    {
        CGlobalOptions global(kOptionsKeyPath);
        EXPECT_EQ(global.runOnStartup, 1) << "loaded from the entry";
        global.runOnStartup = 0;
    }
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_EQ(CGlobalOptions(kOptionsKeyPath).runOnStartup, 0);
}

TEST_F(GlobalOptions, TheSwitchFollowsTheEntryNotTheStoredValue)
{
    Put("RunOnStartup", 1);
    EXPECT_EQ(CGlobalOptions(kOptionsKeyPath).runOnStartup, 0);
    ASSERT_EQ(shell::WriteAutostartEntry(CGlobalOptions::kAutostartName, "/usr/bin/lumvex7", {"/tray"}), ERROR_SUCCESS);
    Put("RunOnStartup", 0);
    EXPECT_EQ(CGlobalOptions(kOptionsKeyPath).runOnStartup, 1);
}

}  // namespace
