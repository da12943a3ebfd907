// The catalogue work of a browser's start-up: the first run's conversion offer, the backup
// reminder of later runs with its "back up now", and the tip of the day when no reminder showed.

#include "browser/tests/DatabaseTestSupport.h"

#include "browser/BrowserOptionAccess.h"

#include <fstream>

namespace browsertest {

class StartupWork : public DatabaseFixture {
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        tips = dir_.file("tips/Lumvex70Tips.tip");
        std::filesystem::create_directories(dir_.file("tips"));
        std::ofstream(tips) << "A tip.\n";
    }
    // A frame whose start-up runs with the recording wizards and dialogs.
    CBrowser& Start(const std::string& tipsFile)
    {
        return Open(true, [this, tipsFile](CBrowser& frame) {
            auto jobs = std::make_unique<ScanRecorder>(context_.get());
            jobs_ = jobs.get();
            frame.SetBrowseManager(std::move(jobs));
            frame.SetTools(tools_);
            frame.SetDatabaseTools(dbTools);
            frame.SetTipsFile(tipsFile);
        });
    }
    static void SetDisplayOption(CBrowser& browser, int CDisplayOptions::*member, int value)
    {
        WithOptions(browser.GetOptions(), &COptions::GetDisplayOptions, [&](CDisplayOptions& o) { o.*member = value; });
    }
    static int DisplayOption(CBrowser& browser, int CDisplayOptions::*member)
    {
        return WithOptions(browser.GetOptions(), &COptions::GetDisplayOptions,
                           [&](CDisplayOptions& o) { return o.*member; });
    }
    void WriteDisplayOption(const char* name, DWORD value)
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        key.WriteDword(name, value);
    }

    std::string tips;
};

TEST_F(StartupWork, TheFirstRunOffersTheConversionAndRestartsWhenTheCatalogueWasReplaced)
{
    struct Case {
        bool accepted;
        bool restartNeeded;
        std::vector<std::string> log;
        std::vector<int> trayShown;
        bool restarts;
    };
    const Case cases[] = {
        {false, false, {"OfferConversion"}, {}, false},
        {true, false, {"OfferConversion", "Convert"}, {0, 1}, false},
        {true, true, {"OfferConversion", "Convert"}, {0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.accepted) + std::to_string(c.restartNeeded));
        dbTools->log.clear();
        dbTools->olderCatalogueAccepted = c.accepted;
        dbTools->restartNeeded = c.restartNeeded;
        dbTools->reminderDue = true;
        dbHost = DatabaseHost();
        dbHost.firstUserRun = true;
        messages.clear();
        tools_->tipFiles.clear();
        Start(tips);
        EXPECT_EQ(dbTools->log, c.log) << "no reminder on the first run";
        EXPECT_EQ(dbHost.trayShown, c.trayShown);
        EXPECT_TRUE(tools_->tipFiles.empty()) << "no tip on the first run";
        EXPECT_EQ(dbHost.restartFlag, c.restarts ? 1 : 0);
        EXPECT_EQ(dbHost.mainWindowCloses, c.restarts ? 1 : 0);
        EXPECT_EQ(messages, c.restarts ? std::vector<std::string>{Text(IDS_BROWSER_RESTART_FOR_CONVERSION)}
                                       : std::vector<std::string>{});
    }
}

TEST_F(StartupWork, ADueReminderIsStampedReplacesTheTipAndItsOkEndsTheReminders)
{
    struct Case {
        int result;
        bool backUpNow;
        int visibleFrames;
        std::vector<std::string> log;
        std::vector<std::string> messages;
        int reminderAfter;
    };
    const std::string closeOthers = Text(IDS_BROWSER_CLOSE_OTHER_WINDOWS);
    const std::string noDiscs = Text(IDS_BROWSER_MEDIA_PACKAGE_NEEDED);
    const Case cases[] = {
        {kDialogOk, false, 1, {"BackupReminder", "StampBackupReminder"}, {}, 0},
        {kDialogCancel, false, 1, {"BackupReminder", "StampBackupReminder"}, {}, 1},
        {kDialogOk, true, 1, {"BackupReminder", "StampBackupReminder", "Backup"}, {noDiscs}, 0},
        {kDialogOk, true, 2, {"BackupReminder", "StampBackupReminder"}, {closeOthers}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.result) + std::to_string(c.backUpNow) + std::to_string(c.visibleFrames));
        dbTools->log.clear();
        dbTools->backupDiscWriting.clear();
        dbTools->reminderDue = true;
        dbTools->reminderResult = c.result;
        dbTools->reminderBackUpNow = c.backUpNow;
        dbHost = DatabaseHost();
        dbHost.visibleFrames = c.visibleFrames;
        messages.clear();
        tools_->tipFiles.clear();
        CBrowser& browser = Start(tips);
        EXPECT_EQ(dbTools->log, c.log);
        EXPECT_EQ(messages, c.messages);
        EXPECT_TRUE(tools_->tipFiles.empty()) << "a reminder replaces the tip";
        EXPECT_EQ(DisplayOption(browser, &CDisplayOptions::showBackupReminder), c.reminderAfter);
        if (c.log.size() == 3) {
            EXPECT_EQ(dbTools->backupDiscWriting, std::vector<bool>{false});
            EXPECT_EQ(dbHost.busyWords, (std::vector<int>{1, 0}));
        } else {
            EXPECT_TRUE(dbHost.busyWords.empty());
        }
        SetDisplayOption(browser, &CDisplayOptions::showBackupReminder, 1);
    }
}

TEST_F(StartupWork, WithoutAReminderTheTipShowsAndKeepsTheUsersChoice)
{
    // The reminder switched off: not even asked whether it is due.
    WriteDisplayOption("ShowBackupReminder", 0);
    dbTools->reminderDue = true;
    tools_->tipsAtStartup = false;
    CBrowser& browser = Start(tips);
    EXPECT_TRUE(dbTools->log.empty());
    EXPECT_EQ(tools_->tipFiles, std::vector<std::string>{tips});
    EXPECT_EQ(DisplayOption(browser, &CDisplayOptions::showTipOfDay), 0);

    // Tips switched off, or no tips file: no dialog.
    tools_->tipFiles.clear();
    WriteDisplayOption("ShowTipOfDay", 0);
    Start(tips);
    WriteDisplayOption("ShowTipOfDay", 1);
    Start(dir_.file("tips/missing.tip"));
    EXPECT_TRUE(tools_->tipFiles.empty());
}

} // namespace browsertest
