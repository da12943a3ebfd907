// The Database menu: one window only, background work stopped and resumed, the tray icon
// suspended, a restart when the catalogue was replaced; export by folders or by pictures;
// backup without the disc layer; maintenance hiding and showing the frame; description files
// written, read back into another folder, and confined to their folder.

#include "browser/tests/DatabaseTestSupport.h"

#include "browser/BrowserDatabaseTools.h"
#include "core/DescriptionFile.h"
#include "dialogs/FileEntryDialogs.h"
#include "dialogs/ImportDescriptionDialog.h"
#include "platform/ui/DialogTemplates.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

#include <tuple>

namespace browsertest {

using DatabaseCommands = DatabaseFixture;

// The description import's window is closed once it shows its count, which goes to *count.
void CloseImportWindowWhenDone(std::string* count)
{
    SetDialogShownHook([count](HWND handle) {
        auto* window = dynamic_cast<CImportDescriptionDlg*>(WidgetFromHandle(handle));
        if (window && GetDlgItemText(window, IDCANCEL) == "關閉") {
            *count = GetDlgItemText(window, 3413);
            window->OnCancel();
        }
    });
}

TEST_F(DatabaseCommands, WithASecondWindowOpenOnlyTheRefusalIsShown)
{
    CBrowser& browser = OpenDatabaseFrame();
    dbHost.visibleFrames = 2;
    for (UINT id : {ID_DB_OPTIMISE, ID_DB_CONVERT, ID_DB_IMPORT, ID_DB_RESTORE, ID_DB_BACKUP, ID_DB_EXPORT,
                    ID_DB_MAINTENANCE, ID_DB_CATALOGUE_FILES, ID_DB_IMPORT_DESCRIPTIONS}) {
        SCOPED_TRACE(id);
        messages.clear();
        jobs_->running = true;
        browser.RouteCommand(id);
        EXPECT_EQ(messages, std::vector<std::string>{Text(IDS_BROWSER_CLOSE_OTHER_WINDOWS)});
    }
    EXPECT_TRUE(dbTools->log.empty());
    EXPECT_TRUE(dbHost.busyWords.empty());
    EXPECT_TRUE(dbHost.trayShown.empty());
    EXPECT_TRUE(jobs_->scans.empty());
}

TEST_F(DatabaseCommands, AReplacedCatalogueRestartsTheProgramAndAnyOtherEndResumesTheWindow)
{
    struct Case {
        UINT command;
        const char* operation;
        bool restartFlag;
        bool afterOptimise;
        int result;
        UINT restartText; // 0: no restart
    };
    const Case cases[] = {
        {ID_DB_OPTIMISE, "Optimise", false, true, 1, IDS_DB_RESTART_FOR_OPTIMISE},
        {ID_DB_OPTIMISE, "Optimise", true, false, 1, 0},
        {ID_DB_OPTIMISE, "Optimise", false, true, 0, 0},
        {ID_DB_CONVERT, "Convert", true, false, 1, IDS_BROWSER_RESTART_FOR_CONVERSION},
        {ID_DB_CONVERT, "Convert", false, false, 1, 0},
        {ID_DB_CONVERT, "Convert", true, false, 0, 0},
        {ID_DB_IMPORT, "Import", true, false, 1, IDS_DB_RESTART_FOR_IMPORT},
        {ID_DB_IMPORT, "Import", false, true, 1, 0},
        {ID_DB_RESTORE, "Restore", false, false, 1, IDS_DB_RESTART_FOR_RESTORE},
        {ID_DB_RESTORE, "Restore", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " result " + std::to_string(c.result));
        CBrowser& browser = OpenDatabaseFrame();
        dbTools->log.clear();
        dbTools->restartNeeded = c.restartFlag;
        dbTools->restartAfterOptimise = c.afterOptimise;
        dbTools->operationResult = c.result;
        dbHost = DatabaseHost();
        host.restartFlag = 0;
        messages.clear();
        jobs_->running = true;
        std::vector<int> trayDuring;
        std::vector<bool> runningDuring;
        dbTools->during = [&](const std::string&) {
            trayDuring.push_back(static_cast<int>(dbHost.trayShown.size()));
            runningDuring.push_back(jobs_->running);
            jobs_->running = false;
        };
        browser.RouteCommand(c.command);
        EXPECT_EQ(dbTools->log, std::vector<std::string>{c.operation});
        EXPECT_EQ(trayDuring, std::vector<int>{1}) << "the icon was taken away before the operation";
        EXPECT_EQ(dbTools->jobFolders.back(), "/home/user/data/DBMaint");
        if (c.restartText) {
            EXPECT_EQ(messages, std::vector<std::string>{Text(c.restartText)});
            EXPECT_EQ(dbHost.restartFlag, 1);
            EXPECT_EQ(dbHost.mainWindowCloses, 1);
            EXPECT_EQ(dbHost.busyWords, std::vector<int>{1}) << "the program is closing: it stays busy";
            EXPECT_EQ(dbHost.trayShown, std::vector<int>{0});
            EXPECT_TRUE(jobs_->scans.empty());
        } else {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(dbHost.restartFlag, 0);
            EXPECT_EQ(dbHost.mainWindowCloses, 0);
            EXPECT_EQ(dbHost.busyWords, (std::vector<int>{1, 0}));
            EXPECT_EQ(dbHost.trayShown, (std::vector<int>{0, 1})) << "the icon comes back";
            EXPECT_EQ(jobs_->scans.size(), 1u) << "the cancelled scans run again";
        }
        jobs_->scans.clear();
        Close(browser);
    }
}

TEST_F(DatabaseCommands, ExportTakesTheSelectedFoldersElseThePicturesWithShortcutsByTheirTargets)
{
    const std::string a = WriteFile("pictures/a.jpg");
    const std::string b = WriteFile("pictures/b.jpg");
    const std::string folder = MakeFolder("pictures/sub");
    const std::string link = dir_.file("pictures/link.jpg");
    std::filesystem::create_symlink(a, link);
    CBrowser& browser = OpenDatabaseFrame();
    Focus(browser, browser.GetFileList());

    List(browser, Entries({a, b, folder}), {0, 1, 2});
    browser.RouteCommand(ID_DB_EXPORT);
    EXPECT_EQ(dbTools->exportMode, 3);
    EXPECT_EQ(dbTools->exportIds, std::vector<std::int64_t>{Entry(folder)->GetFolderID(true)});

    List(browser, Entries({link, b}), {0, 1});
    browser.RouteCommand(ID_DB_EXPORT);
    EXPECT_EQ(dbTools->exportMode, 1);
    const std::int64_t target = Entry(a)->GetAssetID(1);
    EXPECT_NE(target, 0);
    EXPECT_EQ(dbTools->exportIds, (std::vector<std::int64_t>{target, Entry(b)->GetAssetID(1)}));
}

TEST_F(DatabaseCommands, BackupWithoutTheDiscLayerTellsOnceAndStillRuns)
{
    CBrowser& browser = OpenDatabaseFrame();
    browser.RouteCommand(ID_DB_BACKUP);
    EXPECT_EQ(messages, std::vector<std::string>{Text(IDS_BROWSER_MEDIA_PACKAGE_NEEDED)});
    EXPECT_EQ(dbTools->backupDiscWriting, std::vector<bool>{false});

    messages.clear();
    dbTools->discWriting = true;
    browser.RouteCommand(ID_DB_BACKUP);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(dbTools->backupDiscWriting, (std::vector<bool>{false, true}));
}

TEST_F(DatabaseCommands, MaintenanceHidesTheFramesAndEndsByItsResult)
{
    CBrowser& browser = OpenDatabaseFrame();
    browser.show();
    bool visibleDuring = true;
    dbTools->during = [&](const std::string&) { visibleDuring = browser.isVisible(); };
    // The host hides the frames as the application does.
    struct HidingHost : DatabaseHost {
        CBrowser* frame = nullptr;
        void ShowAllFrames(bool show) override
        {
            DatabaseHost::ShowAllFrames(show);
            frame->setVisible(show);
        }
    } hiding;
    hiding.frame = &browser;
    SetBrowserHost(&hiding);

    dbTools->maintenanceResult = 2;
    browser.RouteCommand(ID_DB_MAINTENANCE);
    EXPECT_FALSE(visibleDuring);
    EXPECT_EQ(hiding.shownFrames, std::vector<bool>{false});
    EXPECT_TRUE(browser.isVisible()) << "this frame shows again";
    EXPECT_EQ(jobs_->scans.size(), 1u) << "a rescan is asked for although no job ran";
    EXPECT_EQ(hiding.busyWords, (std::vector<int>{1, 0}));

    dbTools->maintenanceResult = 0;
    browser.RouteCommand(ID_DB_MAINTENANCE);
    EXPECT_EQ(jobs_->scans.size(), 1u);

    dbTools->maintenanceResult = 1;
    browser.RouteCommand(ID_DB_MAINTENANCE);
    EXPECT_EQ(hiding.restartFlag, 1);
    EXPECT_EQ(hiding.mainWindowCloses, 1);
    EXPECT_EQ(messages.back(), Text(IDS_DB_RESTART_FOR_MAINTENANCE));
    SetBrowserHost(&dbHost);
}

TEST_F(DatabaseCommands, ACancelledDescriptionImportAsksNothingAndBringsTheIconBack)
{
    CBrowser& browser = OpenDatabaseFrame();
    jobs_->running = true;
    browser.RouteCommand(ID_DB_IMPORT_DESCRIPTIONS);
    EXPECT_EQ(dbTools->log, std::vector<std::string>{"OpenDescriptions"});
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(dbHost.trayShown, (std::vector<int>{0, 1}));
    EXPECT_EQ(jobs_->scans.size(), 1u);
    EXPECT_TRUE(dbHost.busyWords.empty()) << "the description import leaves the command line free";

    dbHost.trayOption = 0;
    dbHost.trayShown.clear();
    EXPECT_EQ(browser.SuspendTrayIcon(), 0);
    EXPECT_TRUE(dbHost.trayShown.empty());
    EXPECT_EQ(dbHost.trayOption, 0);
}

// Copy EXIF (2434) takes the tray icon away while its wizard runs and brings it back after;
// Set EXIF (2435) leaves it alone.
TEST_F(DatabaseCommands, CopyExifHidesTheTrayIconWhileItsToolRuns)
{
    constexpr DWORD kJpegCode = 0x4A504547;
    const std::string a = WriteFile("a.jpg");
    context_->AddImageType(9, kJpegCode, true);
    // The entry as a scan leaves it: its type known and the scan complete.
    DirEntryRefCountPtr entry = Entry(a);
    entry->SetImageType(kJpegCode, kSetCacheOnly);
    FILETIME modified{};
    ASSERT_TRUE(entry->GetModifiedTime(&modified, kLoadCatalogueThenSource));
    entry->MarkScanned();
    CBrowser& browser = OpenDatabaseFrame();
    Focus(browser, browser.GetFileList());
    List(browser, Entries({a}), {0});
    std::vector<int> trayDuring;
    tools_->batchChange = [&](const CDirRefTable&, std::vector<std::string>&, std::vector<std::string>&,
                              std::vector<std::string>&) { trayDuring = dbHost.trayShown; };
    const std::tuple<UINT, std::vector<int>, std::vector<int>> cases[] = {
        {2434, {0}, {0, 1}},
        {2435, {}, {}},
    };
    for (const auto& [command, during, after] : cases) {
        SCOPED_TRACE(command);
        tools_->batchRuns.clear();
        dbHost.trayShown.clear();
        browser.RouteCommand(command);
        ASSERT_EQ(tools_->batchRuns.size(), 1u) << "the picture qualifies for the EXIF tools";
        EXPECT_EQ(trayDuring, during);
        EXPECT_EQ(dbHost.trayShown, after);
        EXPECT_EQ(dbHost.trayOption, 1);
    }
}

// The captions of a folder written as a description file, read back into a copy.
TEST_F(DatabaseCommands, DescriptionFilesCarryCaptionsToACopyAndStayInTheirFolder)
{
    const std::string a = WriteFile("album/a.jpg");
    const std::string b = WriteFile("album/b c.jpg");
    WriteFile("album/none.jpg");
    Caption(a, "Harbour at dawn");
    Caption(b, "港口");
    CBrowser& browser = OpenDatabaseFrame();

    dbTools->descriptionConfirmed = true;
    dbTools->descriptionPath = dir_.file("album/descript.ion");
    browser.RouteCommand(ID_DB_EXPORT_DESCRIPTIONS);
    EXPECT_TRUE(messages.empty());
    {
        DescriptionFile written(dbTools->descriptionPath, false, false, true);
        ASSERT_EQ(written.GetCount(), 2) << "one line per captioned file";
        EXPECT_STREQ(written.GetDescription("a.jpg"), "Harbour at dawn");
        EXPECT_STREQ(written.GetDescription("b c.jpg"), "港口");
    }

    // A copy of the folder, its description file with lines naming places outside it.
    std::filesystem::create_directories(dir_.file("copy"));
    for (const char* name : {"a.jpg", "b c.jpg", "descript.ion"})
        std::filesystem::copy_file(dir_.file(std::string("album/") + name), dir_.file(std::string("copy/") + name));
    const std::string outside = WriteFile("outside.jpg");
    Caption(outside, "kept");
    {
        std::ofstream lines(dir_.file("copy/descript.ion"), std::ios::app);
        lines << "../outside.jpg changed\n\"" << outside << "\" changed\n.. changed\n";
    }
    dbTools->descriptionPath = dir_.file("copy/descript.ion");
    std::string count;
    CloseImportWindowWhenDone(&count);
    browser.RouteCommand(ID_DB_IMPORT_DESCRIPTIONS);
    SetDialogShownHook({});
    EXPECT_EQ(count, "已匯入 2 個檔案說明。");
    EXPECT_EQ(messages, std::vector<std::string>{Text(IDS_DB_DESCRIPTIONS_OVERWRITE)});
    EXPECT_EQ(Entry(dir_.file("copy/a.jpg"))->GetCaption(2), "Harbour at dawn");
    EXPECT_EQ(Entry(dir_.file("copy/b c.jpg"))->GetCaption(2), "港口");
    EXPECT_EQ(Entry(outside)->GetCaption(2), "kept");
}

// The description import asks for its file in the Open dialog whose own box takes the
// include-subfolders choice; ticked, every subfolder's file of that name is read as well.
TEST_F(DatabaseCommands, TheDescriptionImportsOpenDialogTakesTheSubfoldersChoice)
{
    const std::string a = WriteFile("album/a.jpg");
    const std::string b = WriteFile("album/day 2/b.jpg");
    std::ofstream(dir_.file("album/descript.ion")) << "a.jpg Harbour\n";
    std::ofstream(dir_.file("album/day 2/descript.ion")) << "b.jpg Lighthouse\n";
    CBrowser& browser = OpenFrame();
    browser.SetDatabaseTools(MakeDesktopDatabaseTools());
    std::string boxText;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<CCheckBoxFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (QApplication::activeModalWidget())
                QApplication::activeModalWidget()->close();
            return;
        }
        boxText = dialog->CheckBox()->text().toStdString();
        dialog->CheckBox()->click();
        dialog->setDirectory(QString::fromStdString(dir_.file("album")));
        dialog->selectFile(QString::fromStdString(dir_.file("album/descript.ion")));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    std::string count;
    CloseImportWindowWhenDone(&count);
    browser.RouteCommand(ID_DB_IMPORT_DESCRIPTIONS);
    SetDialogShownHook({});
    EXPECT_EQ(boxText, Text(IDS_DB_DESCRIPTIONS_SUBFOLDERS));
    EXPECT_EQ(messages, std::vector<std::string>{Text(IDS_DB_DESCRIPTIONS_OVERWRITE)});
    EXPECT_EQ(count, "已處理 2 個資料夾。");
    EXPECT_EQ(Entry(a)->GetCaption(2), "Harbour");
    EXPECT_EQ(Entry(b)->GetCaption(2), "Lighthouse");
}

TEST_F(DatabaseCommands, AFolderWithoutCaptionsWritesNoDescriptionFile)
{
    WriteFile("plain/a.jpg");
    CBrowser& browser = OpenDatabaseFrame();
    dbTools->descriptionConfirmed = true;
    dbTools->descriptionPath = dir_.file("plain/descript.ion");
    browser.RouteCommand(ID_DB_EXPORT_DESCRIPTIONS);
    EXPECT_EQ(messages, std::vector<std::string>{Text(IDS_DB_NO_CAPTIONS)});
    EXPECT_FALSE(std::filesystem::exists(dbTools->descriptionPath));
    EXPECT_EQ(dbHost.busyWords, (std::vector<int>{1, 0}));
}

} // namespace browsertest
