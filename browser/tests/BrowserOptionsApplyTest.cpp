// The Options dialog over the browser frame: browsing cancelled for the dialog and scanned
// afterwards, each reported change applied once, the closing scan only where it is due, and
// the frame's own viewer closed so that the next one takes the new options.

#include "browser/tests/DatabaseTestSupport.h"

#include "browser/BrowserResources.h"
#include "core/OptionsBrowser.h"
#include "platform/settings/Registry.h"
#include "platform/ui/Dialogs.h"

#include <QMessageBox>

#include <cstdlib>

#include <sys/stat.h>

namespace browsertest {

class OptionsApply : public DatabaseFixture {
protected:
    int Run(CBrowser& browser, int result, int flags, UINT command = ID_OPTIONS)
    {
        jobs_->scans.clear();
        recorder.codes.clear();
        dbTools->optionsOutcome = {result, flags, 0, 0};
        browser.RouteCommand(command);
        return static_cast<int>(jobs_->scans.size());
    }
};

TEST_F(OptionsApply, ABrowseRunningWhenTheDialogOpensIsCancelledAndScannedAfterIt)
{
    CBrowser& browser = OpenDatabaseFrame();
    for (int result : {kDialogOk, kDialogCancel}) {
        SCOPED_TRACE(result);
        jobs_->running = true;
        browser.GetBusyAnimation()->Start();
        bool busyDuring = true;
        dbTools->during = [&](const std::string&) { busyDuring = browser.GetBusyAnimation()->IsShown(); };
        EXPECT_EQ(Run(browser, result, 0), 1) << "the closing scan";
        EXPECT_FALSE(busyDuring) << "the browse was cancelled before the dialog";
        EXPECT_EQ(dbTools->optionsPages.back(), -1);
    }
    dbTools->during = nullptr;
    jobs_->running = false;
    EXPECT_EQ(Run(browser, kDialogOk, 0), 0) << "nothing was browsing, nothing changed";
}

TEST_F(OptionsApply, EachChangeIsAppliedOnceAndTheClosingScanRunsOnlyWhereDue)
{
    struct Case {
        const char* name;
        int result;
        int flags;
        int scans;
        int refreshes;
        bool timer;
        int trayUpdates;
    };
    const Case cases[] = {
        {"tray option alone", kDialogOk, 0x40, 0, 0, false, 1},
        {"thumbnail cache", kDialogOk, 0x200, 0, 1, true, 0},
        {"list options with a catalogue view change", kDialogOk, 0x800 | 0x08, 0, 1, true, 0},
        {"catalogue view", kDialogOk, 0x08, 1, 0, false, 0},
        {"scan options", kDialogOk, 0x400, 1, 0, false, 0},
        {"cancelled with cache flags", kDialogCancel, 0x200, 0, 0, false, 0},
        {"cancelled with catalogue view flags", kDialogCancel, 0x80, 1, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBrowser& browser = OpenDatabaseFrame();
        dbHost.trayShown.clear();
        dbHost.faultFilters = 0;
        EXPECT_EQ(Run(browser, c.result, c.flags), c.scans);
        EXPECT_EQ(recorder.Count(kNotifyRefresh), c.refreshes);
        EXPECT_EQ(browser.IsTimerRunning(kRefreshAllTimer), c.timer);
        EXPECT_EQ(static_cast<int>(dbHost.trayShown.size()), c.trayUpdates);
        EXPECT_EQ(dbHost.faultFilters, c.trayUpdates);
        EXPECT_EQ(recorder.Count(kNotifyOptionsChanged), c.result == kDialogOk ? 1 : 0);
        Close(browser);
    }
}

TEST_F(OptionsApply, ThePreviewShowsItsPictureAgainAfterEveryAppliedChange)
{
    struct Case {
        const char* name;
        int result;
        int flags;
        int reloads;
        int optionReloads;
    };
    const Case cases[] = {
        {"preview options", kDialogOk, 0x2000, 1, 1},
        {"another area", kDialogOk, 0x40, 1, 0},
        {"nothing changed", kDialogOk, 0, 1, 0},
        {"cancelled", kDialogCancel, 0x2000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBrowser& browser = OpenDatabaseFrame();
        CPreviewBar* preview = browser.GetPreviewPane();
        ASSERT_NE(preview, nullptr);
        const int reloads = preview->GetReloads();
        Run(browser, c.result, c.flags);
        EXPECT_EQ(preview->GetReloads() - reloads, c.reloads);
        EXPECT_EQ(preview->GetOptionReloads(), c.optionReloads);
        Close(browser);
    }
}

TEST_F(OptionsApply, OkClosesTheFramesOwnViewerAndTheCategoryOptionsOpenAtTheirPage)
{
    CBrowser& viewer = OpenDatabaseFrame(); // any frame stands for the viewer
    CBrowser& browser = OpenDatabaseFrame();
    browser.SetOwnViewer(&viewer);
    Run(browser, kDialogCancel, 0);
    EXPECT_EQ(browser.GetOwnViewer(), static_cast<CLumvexFrame*>(&viewer)) << "a cancelled dialog keeps the viewer";
    EXPECT_TRUE(dbHost.closedViewers.empty());

    Run(browser, kDialogOk, 0, ID_CATEGORY_OPTIONS);
    EXPECT_EQ(dbTools->optionsPages.back(), 130);
    Run(browser, kDialogCancel, 0, ID_SHARE_SERVER_OPTIONS);
    EXPECT_EQ(dbTools->optionsPages.back(), 251) << "the sharing server's page";
    dbTools->optionsOutcome = {kDialogCancel, 0, 0, 0};
    browser.ShowCalendarOptions();
    EXPECT_EQ(dbTools->optionsPages.back(), 131) << "the calendar's page";
    EXPECT_EQ(browser.GetOwnViewer(), nullptr);
    EXPECT_EQ(dbHost.closedViewers, std::vector<CLumvexFrame*>{static_cast<CLumvexFrame*>(&viewer)});
}

// An option set in the dialog that the store cannot take: the user is told at OK, not left to
// find it gone at the next start.
TEST_F(OptionsApply, OkTellsTheUserWhenTheOptionsCannotBeStored)
{
    const char* hive = std::getenv("LUMVEX_USER_SETTINGS");
    ASSERT_NE(hive, nullptr);
    std::vector<std::string> messages;
    SetMessageBoxHook([&](QMessageBox& box) {
        messages.push_back(box.text().toStdString());
        return IDOK;
    });
    CBrowser& browser = OpenDatabaseFrame();
    for (bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "a store that takes it" : "a read-only store");
        messages.clear();
        dbTools->during = [&](const std::string&) {
            auto area = browser.GetOptions()->GetBrowserOptions();
            MakeLockHolder(area)->showFullPathInTitle = writable ? 1 : 0;
            if (!writable) {
                RegCloseStores();
                chmod(hive, 0444);
            }
        };
        Run(browser, kDialogOk, 0);
        RegCloseStores();
        chmod(hive, 0600);
        if (writable)
            EXPECT_TRUE(messages.empty());
        else
            EXPECT_EQ(messages, std::vector<std::string>{BrowserString(IDS_BROWSER_OPTIONS_NOT_STORED)});
    }
    dbTools->during = nullptr;
    SetMessageBoxHook({});
    Close(browser);
}

} // namespace browsertest
