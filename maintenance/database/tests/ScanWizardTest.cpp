// The catalogue scan wizard: its settings come from and go back to the browser's options, the
// pages lead the way the user's choices say, and the progress page catalogues the chosen folders
// into a real catalogue, stamps the wizard's texts on every catalogued file, and keeps going when
// sent to the background. A late item message never reaches a page that is gone, yet its entry
// is freed.
#include "maintenance/database/ScanWizard.h"

#include "browser/filelist/DropListCtrl.h"
#include "browser/trees/CheckBoxFolderTreeCtrl.h"
#include "browser/trees/tests/FolderTreeFixture.h"

#include "catalogue/service/BusinessConnection.h"
#include "catalogue/service/CommunicationLayer.h"
#include "core/DBNotificationHandlers.h"
#include "core/DBStatus.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsFeatures.h"
#include "core/ProgramHelp.h"
#include "core/ShellUtils.h"
#include "core/ThreadLib.h"
#include "datamanager/BrowseAndScanManager.h"
#include "datamanager/DataManagerContext.h"
#include "imageview/ImageView.h"
#include "model/VirtualFolder.h"
#include "model/testing/TestContext.h"
#include "platform/shell/Shell.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/TestKeys.h"
#include "platform/ui/TestLayout.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItem>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace scan_wizard_test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "Software\\Qor Systems\\Lumvex\\ScanWizardTests";
constexpr int kCatalogueOpened = 622;

std::string PicturesFolder()
{
    LPITEMIDLIST list = nullptr;
    EXPECT_TRUE(GetMyPicturesIDList(&list));
    std::string path = shell::PathFromItemIdList(list);
    shell::FreeItemIdList(list);
    return path;
}

std::vector<std::string> FolderPaths(const ScanSettings& settings)
{
    std::vector<std::string> paths;
    for (std::int32_t i = 0; i < settings.folders.GetCount(); ++i)
        paths.push_back(shell::PathFromItemIdList(settings.folders[i]->idList));
    return paths;
}

std::vector<std::string> StoredFolders(COptions& options)
{
    LockHolder<CScannerOptions> scanner(options.GetScannerOptions());
    std::vector<std::string> paths;
    for (int i = 0; i < scanner.Get()->GetFolderCount(); ++i)
        paths.push_back(shell::PathFromItemIdList(scanner.Get()->GetFolder(i)->idList));
    return paths;
}

class TestBrowser : public IBrowser {
public:
    HWND GetFrameWndFromIBrowser() override { return WindowHandle(&frame); }
    COptions* GetOptions() override { return options; }
    CDataManagerContext* GetDataContext() override { return context; }

    bool app = (uitest::TestApplication(), true);
    QWidget frame;
    COptions* options = nullptr;
    CDataManagerContext* context = nullptr;
};

// ---- Settings

TEST(ScanSettingsTest, AFreshStoreGivesTheDefaultsAndNoFolders)
{
    uitest::TestApplication();
    COptions options(kKey);
    ScanSettings settings;
    settings.Load(&options);
    EXPECT_EQ(settings.folders.GetCount(), 0);
    EXPECT_EQ(settings.myPicturesMode, 1);
    EXPECT_EQ(settings.importExif, 1);
    EXPECT_EQ(settings.buildThumbnails, 1);
    EXPECT_EQ(settings.includeArchives, 0);
    EXPECT_EQ(settings.imagesOnly, 1);
    EXPECT_EQ(settings.dateMode, 0);
    SYSTEMTIME now{};
    GetSystemTime(&now);
    EXPECT_EQ(settings.givenDate.wYear, now.wYear) << "a date never stored stands for now";
}

TEST(ScanSettingsTest, SavedChoicesComeBackInTheNextRun)
{
    uitest::TestApplication();
    testsupport::TempDir temp;
    fs::create_directories(temp.file("a"));
    fs::create_directories(temp.file("b"));
    {
        COptions options(kKey);
        ScanSettings settings;
        LPITEMIDLIST a = shell::ItemIdListFromPath(temp.file("a"));
        LPITEMIDLIST b = shell::ItemIdListFromPath(temp.file("b"));
        settings.AddFolder(a, 0, 1);
        EXPECT_EQ(settings.AddFolder(a, 1, 0), nullptr) << "an equal list is not added twice";
        settings.AddFolder(b, 1, 0);
        shell::FreeItemIdList(a);
        shell::FreeItemIdList(b);
        settings.myPicturesMode = 0;
        settings.buildThumbnails = 0;
        settings.includeArchives = 1;
        settings.imagesOnly = 0;
        settings.importExif = 0;
        settings.dateMode = 3;
        settings.givenDate = SYSTEMTIME{2021, 5, 0, 17, 8, 30, 15, 0};
        settings.Save(&options);
        settings.SaveFileListValues(&options);
    }
    COptions next(kKey);
    ScanSettings settings;
    settings.Load(&next);
    EXPECT_EQ(FolderPaths(settings), (std::vector<std::string>{temp.file("a"), temp.file("b")}));
    EXPECT_EQ(settings.folders[0]->includeSubfolders, 0);
    EXPECT_EQ(settings.folders[0]->rescan, 1);
    EXPECT_EQ(settings.folders[1]->includeSubfolders, 1);
    EXPECT_EQ(settings.myPicturesMode, 0);
    EXPECT_EQ(settings.buildThumbnails, 0);
    EXPECT_EQ(settings.includeArchives, 1);
    EXPECT_EQ(settings.imagesOnly, 0);
    EXPECT_EQ(settings.importExif, 0);
    EXPECT_EQ(settings.dateMode, 3);
    EXPECT_EQ(settings.givenDate.wYear, 2021);
    EXPECT_EQ(settings.givenDate.wDay, 17);
    EXPECT_EQ(settings.givenDate.wHour, 8);
    EXPECT_EQ(settings.givenDate.wMinute, 30);
}

TEST(ScanSettingsTest, MyPicturesModeKeepsTheSavedFolderSet)
{
    uitest::TestApplication();
    testsupport::TempDir temp;
    COptions options(kKey);
    {
        LockHolder<CScannerOptions> scanner(options.GetScannerOptions());
        LPITEMIDLIST list = shell::ItemIdListFromPath(temp.path());
        scanner.Get()->RemoveAllFolders();
        scanner.Get()->AddFolder(list, 1, 0);
        shell::FreeItemIdList(list);
    }
    ScanSettings settings;
    LPITEMIDLIST pictures = nullptr;
    ASSERT_TRUE(GetMyPicturesIDList(&pictures));
    settings.AddFolder(pictures, 1, 0);
    shell::FreeItemIdList(pictures);
    settings.myPicturesMode = 1;
    settings.Save(&options);
    EXPECT_EQ(StoredFolders(options), std::vector<std::string>{temp.path()});
}

// ---- Pages

class ScanPagesTest : public ::testing::Test {
protected:
    ScanPagesTest()
    {
        uitest::TestApplication();
        browser.options = &options;
        auto owned = std::make_unique<ScanSettings>();
        owned->browser = &browser;
        owned->Load(&options);
        settings = owned.get();
        sheet = std::make_unique<CScanWizard>("scan", nullptr, std::move(owned));
    }
    ~ScanPagesTest() override
    {
        CScanWiz2Tab1Dlg::SetFolderChooser({});
        CScanWiz2Tab1Dlg::SetSubfolderQuestion({});
        SetMessageBoxHook({});
    }
    void AddPages()
    {
        sheet->AddPage(page1 = new CScanPage1(*settings));
        sheet->AddPage(page2 = new CScanPage2(*settings));
        sheet->AddPage(adv = new CScanAdv(*settings));
        sheet->AddPage(new CScanPage3(*settings));
        sheet->OnInitDialog();
        sheet->SetActivePage(0);
    }
    void Choose(QWidget* page, int id)
    {
        auto* radio = dynamic_cast<QRadioButton*>(GetDlgItem(page, id));
        ASSERT_NE(radio, nullptr);
        radio->setChecked(true);
    }
    CDropListCtrl* List() { return page2->FolderTab()->List(); }

    testsupport::TempDir temp;
    COptions options{kKey};
    TestBrowser browser;
    ScanSettings* settings = nullptr;
    std::unique_ptr<CScanWizard> sheet;
    CScanPage1* page1 = nullptr;
    CScanPage2* page2 = nullptr;
    CScanAdv* adv = nullptr;
};

TEST_F(ScanPagesTest, MyPicturesSkipsToTheProgressPageWithMyPicturesAlone)
{
    settings->myPicturesMode = 0;
    AddPages();
    Choose(page1, IDC_SCAN_MY_PICTURES);
    sheet->PressNext();
    EXPECT_EQ(sheet->ActiveIndex(), 3);
    EXPECT_EQ(settings->myPicturesMode, 1);
    EXPECT_EQ(FolderPaths(*settings), std::vector<std::string>{PicturesFolder()});
    EXPECT_EQ(settings->folders[0]->includeSubfolders, 1);
}

TEST_F(ScanPagesTest, TheWelcomePageShowsTheWatermarkAndTheOthersTheHeaderPicture)
{
    settings->myPicturesMode = 0;
    AddPages();
    auto* watermark = dynamic_cast<QLabel*>(sheet->Watermark());
    auto* header = sheet->HeaderBand()->findChild<QLabel*>(QStringLiteral("headerBitmap"));
    ASSERT_TRUE(watermark && header);
    const QImage program[] = {LoadScanWizardBitmap(IDB_SCAN_WATERMARK), LoadScanWizardBitmap(IDB_SCAN_HEADER)};
    for (const QImage& image : program)
        ASSERT_FALSE(image.isNull());
    EXPECT_EQ(watermark->pixmap().toImage().convertToFormat(QImage::Format_RGB32), program[0]);
    EXPECT_EQ(header->pixmap().toImage().convertToFormat(QImage::Format_RGB32), program[1]);
    EXPECT_FALSE(watermark->isHidden());
    EXPECT_TRUE(sheet->HeaderBand()->isHidden());
    sheet->PressNext();
    EXPECT_TRUE(watermark->isHidden());
    EXPECT_FALSE(sheet->HeaderBand()->isHidden());
}

TEST_F(ScanPagesTest, ChosenFoldersLeadThroughTheFolderAndAdvancedPages)
{
    AddPages();
    Choose(page1, IDC_SCAN_CHOSEN_FOLDERS);
    sheet->PressNext();
    EXPECT_EQ(sheet->ActiveIndex(), 1);
    EXPECT_EQ(settings->myPicturesMode, 0);
    ASSERT_EQ(List()->rowCount(), 1) << "a fresh store lists My Pictures";
    EXPECT_EQ(List()->item(0, 1)->text().toStdString(), PicturesFolder());
    EXPECT_EQ(List()->item(0, 2)->text().toStdString(), ScanWizardText(IDS_SCAN_YES));
    sheet->PressNext();
    EXPECT_EQ(sheet->ActiveIndex(), 2);
    sheet->PressBack();
    EXPECT_EQ(sheet->ActiveIndex(), 1);
    sheet->PressBack();
    EXPECT_EQ(sheet->ActiveIndex(), 0);
}

TEST_F(ScanPagesTest, AFolderListedAlreadyLeavesOneRow)
{
    AddPages();
    fs::create_directories(temp.file("x"));
    CScanWiz2Tab1Dlg::SetFolderChooser(
        [&](QWidget*) { return std::vector<std::string>{temp.file("x"), temp.file("x"), PicturesFolder()}; });
    page2->FolderTab()->OnAddFolders();
    page2->FolderTab()->OnAddFolders();
    EXPECT_EQ(List()->rowCount(), 2);
    EXPECT_EQ(FolderPaths(*settings), (std::vector<std::string>{PicturesFolder(), temp.file("x")}));
}

TEST_F(ScanPagesTest, RemovingEveryFolderStopsNextWithTheWarning)
{
    AddPages();
    sheet->SetActivePage(1);
    List()->selectAll();
    page2->FolderTab()->OnRemoveFolders();
    EXPECT_EQ(List()->rowCount(), 0);
    EXPECT_EQ(settings->folders.GetCount(), 0);
    std::string shown;
    SetMessageBoxHook([&](QMessageBox& box) {
        shown = box.text().toStdString();
        return IDOK;
    });
    sheet->PressNext();
    EXPECT_EQ(shown, "您必須選擇至少一個資料夾來掃描");
    EXPECT_EQ(sheet->ActiveIndex(), 1);
}

TEST_F(ScanPagesTest, PropertiesOfMixedRowsStartIndeterminateAndKeepEachRowUntilAnswered)
{
    AddPages();
    fs::create_directories(temp.file("x"));
    CScanWiz2Tab1Dlg::SetFolderChooser([&](QWidget*) { return std::vector<std::string>{temp.file("x")}; });
    page2->FolderTab()->OnAddFolders();
    settings->folders[1]->includeSubfolders = 0;
    settings->folders[1]->rescan = 1;
    List()->selectAll();

    struct Case {
        const char* what;
        UINT answer;
        int first, second;
    } cases[] = {
        {"indeterminate kept", BST_INDETERMINATE, 1, 0},
        {"cleared", BST_UNCHECKED, 0, 0},
        {"checked", BST_CHECKED, 1, 1},
    };
    for (const Case& c : cases) {
        UINT asked = 99;
        CScanWiz2Tab1Dlg::SetSubfolderQuestion([&](UINT* state) {
            asked = *state;
            *state = c.answer;
            return true;
        });
        page2->FolderTab()->OnProperties();
        if (c.answer == BST_INDETERMINATE) {
            EXPECT_EQ(asked, BST_INDETERMINATE);
        }
        EXPECT_EQ(settings->folders[0]->includeSubfolders, c.first) << c.what;
        EXPECT_EQ(settings->folders[1]->includeSubfolders, c.second) << c.what;
        EXPECT_EQ(settings->folders[1]->rescan, 0) << c.what;
        EXPECT_EQ(List()->item(1, 2)->text().toStdString(), ScanWizardText(c.second ? IDS_SCAN_YES : IDS_SCAN_NO));
    }
}

TEST_F(ScanPagesTest, TheFolderPropertiesBoxIsThreeStateOnlyWhenTheRowsDisagree)
{
    for (UINT state : {BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE}) {
        CScasnFolderPropDlg dialog(state);
        dialog.OnInitDialog();
        auto* box = dynamic_cast<QCheckBox*>(GetDlgItem(&dialog, IDC_SCAN_SUBFOLDERS));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isTristate(), state == BST_INDETERMINATE);
        dialog.OnOK();
        EXPECT_EQ(dialog.State(), state);
    }
}

// F1 opens the control's own topic on the folder and advanced pages (the option boxes sit in a
// tab of the folder page); any other control, or any control of the other pages, opens the
// wizard's topic.
TEST_F(ScanPagesTest, F1OpensTheTopicOfTheFocusedControl)
{
    AddPages();
    const struct {
        QWidget* page;
        int control;
        int topic;
    } cases[] = {
        {page2, IDC_SCAN_FOLDER_LIST, 4511}, {page2, IDC_SCAN_PROPERTIES, 4514}, {page2, IDC_SCAN_EXIF, 4521},
        {page2, IDC_SCAN_IMAGES_ONLY, 4524}, {adv, IDC_SCAN_SET_CAPTION, 4531},  {adv, IDC_SCAN_DATE_GIVEN, 4537},
        {adv, IDC_SCAN_CAPTION_EDIT, 4500},  {page1, IDC_SCAN_MY_PICTURES, 4500},
    };
    for (const auto& c : cases) {
        QWidget* control = GetDlgItem(c.page, c.control);
        ASSERT_NE(control, nullptr) << c.control;
        control->setEnabled(true);
        control->setFocus();
        ProgramHelpRecorder help;
        uitest::PressKey(control, Qt::Key_F1);
        EXPECT_EQ(help.Topics(), std::vector<int>{c.topic}) << c.control;
    }
}

TEST_F(ScanPagesTest, TheOptionsTabWritesItsBoxesBack)
{
    AddPages();
    for (int id : {IDC_SCAN_EXIF, IDC_SCAN_THUMBNAILS, IDC_SCAN_IMAGES_ONLY})
        dynamic_cast<QCheckBox*>(GetDlgItem(page2, id))->setChecked(false);
    dynamic_cast<QCheckBox*>(GetDlgItem(page2, IDC_SCAN_ARCHIVES))->setChecked(true);
    sheet->SetActivePage(1);
    sheet->PressNext();
    EXPECT_EQ(settings->importExif, 0);
    EXPECT_EQ(settings->buildThumbnails, 0);
    EXPECT_EQ(settings->imagesOnly, 0);
    EXPECT_EQ(settings->includeArchives, 1);
}

TEST_F(ScanPagesTest, TheAdvancedPageEnablesByItsBoxesAndSetsTheDateMode)
{
    AddPages();
    auto box = [&](int id) { return dynamic_cast<QAbstractButton*>(GetDlgItem(adv, id)); };
    auto enabled = [&](int id) { return GetDlgItem(adv, id)->isEnabled(); };
    EXPECT_FALSE(enabled(IDC_SCAN_CAPTION_EDIT));
    EXPECT_FALSE(enabled(IDC_SCAN_DATE_EXIF));
    EXPECT_FALSE(enabled(IDC_SCAN_DATE_PICKER));

    box(IDC_SCAN_SET_CAPTION)->setChecked(true);
    dynamic_cast<QLineEdit*>(GetDlgItem(adv, IDC_SCAN_CAPTION_EDIT))->setText("Harbour");
    dynamic_cast<QLineEdit*>(GetDlgItem(adv, IDC_SCAN_NOTES_EDIT))->setText("typed, then its box left clear");
    box(IDC_SCAN_SET_DATE)->setChecked(true);
    EXPECT_TRUE(enabled(IDC_SCAN_CAPTION_EDIT));
    EXPECT_TRUE(enabled(IDC_SCAN_DATE_MODIFIED));
    EXPECT_FALSE(enabled(IDC_SCAN_DATE_PICKER)) << "the picker serves the given date only";

    struct Case {
        int radio;
        int mode;
        bool picker;
    } cases[] = {{IDC_SCAN_DATE_EXIF, 1, false}, {IDC_SCAN_DATE_MODIFIED, 2, false}, {IDC_SCAN_DATE_GIVEN, 3, true}};
    sheet->SetActivePage(2);
    for (const Case& c : cases) {
        box(c.radio)->setChecked(true);
        EXPECT_EQ(enabled(IDC_SCAN_DATE_PICKER), c.picker);
        EXPECT_EQ(adv->OnWizardNext(), 0);
        EXPECT_EQ(settings->dateMode, c.mode);
    }
    dynamic_cast<QDateTimeEdit*>(GetDlgItem(adv, IDC_SCAN_DATE_PICKER))
        ->setDateTime(QDateTime(QDate(2019, 3, 4), QTime(5, 6, 7)));
    box(IDC_SCAN_SET_DATE)->setChecked(false);
    adv->OnWizardNext();
    EXPECT_EQ(settings->dateMode, 0);
    EXPECT_EQ(settings->givenDate.wYear, 2019);
    EXPECT_EQ(settings->givenDate.wSecond, 7);
    EXPECT_EQ(settings->caption, "Harbour");
    EXPECT_EQ(settings->notes, "") << "a disabled edit gives nothing";
}

TEST(ScanWizardRunTest, CancellingStillWritesTheFileListValuesBack)
{
    uitest::TestApplication();
    COptions options(kKey);
    {
        LockHolder<CFileListOptions> fileList(options.GetFileListOptions());
        fileList.Get()->importExifMetadata = 0;
        fileList.Get()->dateCatMode = 2;
        fileList.Get()->catSpecificDateTime = FILETIME{};
    }
    TestBrowser browser;
    browser.options = &options;
    bool shown = false;
    SetDialogShownHook([&](HWND window) {
        auto* sheet = dynamic_cast<CScanWizard*>(WidgetFromHandle(window));
        if (!sheet)
            return;
        shown = true;
        EXPECT_EQ(sheet->parentWidget(), &browser.frame);
        sheet->PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(RunScanWizard(&browser), 0);
    SetDialogShownHook({});
    EXPECT_TRUE(shown);
    COptions next(kKey);
    LockHolder<CFileListOptions> fileList(next.GetFileListOptions());
    EXPECT_EQ(fileList.Get()->importExifMetadata, 0);
    EXPECT_EQ(fileList.Get()->dateCatMode, 2);
    EXPECT_NE(fileList.Get()->catSpecificDateTime.dwHighDateTime, 0u) << "the date never stored was now";
}

// ---- The progress page over a real catalogue

// The program's plug-in manager, as the folder model hands it to the page (only where a test
// asks for it: with a manager the model would write the texts into the test's fake pictures).
PlugInManager& ProgramPlugIns()
{
    static PlugInManager manager;
    return manager;
}

class ScanProgressTest : public ::testing::Test {
protected:
    explicit ScanProgressTest(PlugInManager* programPlugIns = nullptr)
        : plugIns(programPlugIns), modelScope(&plugIns), db(temp.file("Main"), &layer.GetProtocols())
    {
        uitest::TestApplication();
        openedThreads = ThreadLib::Initialize() != 0;
        plugIns.AddDecoderFormat("jpg", 0);
        manager.SetConnectionFactory(BusinessConnectionFactory());
        CConnectionManager::Timing timing;
        timing.shutdownRoundSleepMilliseconds = 0;
        manager.SetTiming(timing);
        EXPECT_EQ(layer.Start(nullptr), 1);
        fs::create_directories(temp.file("Main"));
        const int created = layer.CreateCatalog(&db);
        EXPECT_TRUE(created == DB_SERVICE_SUCCESS || created == kCatalogueOpened) << created;
        context = std::make_unique<DataManager::CDataManagerContext>(temp.file("Main"), "", &layer.GetProtocols());
        browser.options = &options;
        browser.context = context.get();
    }
    ~ScanProgressTest() override
    {
        sheet.reset();
        uitest::RunPending();
        context->Shutdown();
        context.reset();
        layer.Shutdown();
        if (openedThreads)
            ThreadLib::Shutdown();
    }

    // A tree with pictures two levels deep and a text file beside them.
    std::string PictureTree()
    {
        const std::string root = temp.file("photos");
        fs::create_directories(root + "/trip/day2");
        for (const char* name : {"/a.jpg", "/b.jpg", "/trip/c.jpg", "/trip/day2/d.jpg"})
            std::ofstream(root + name) << "picture";
        std::ofstream(root + "/notes.txt") << "words";
        return root;
    }
    CScanPage3* Start(const std::vector<std::string>& folders, int subfolders, QWidget* owner = nullptr)
    {
        auto owned = std::make_unique<ScanSettings>();
        owned->browser = &browser;
        owned->myPicturesMode = 0;
        for (const std::string& folder : folders) {
            LPITEMIDLIST list = shell::ItemIdListFromPath(folder);
            owned->AddFolder(list, subfolders, 0);
            shell::FreeItemIdList(list);
        }
        settings = owned.get();
        sheet = std::make_unique<CScanWizard>("scan", owner, std::move(owned));
        auto* page = new CScanPage3(*settings);
        sheet->AddPage(page);
        return page;
    }
    void Show(CScanPage3* page)
    {
        sheet->OnInitDialog();
        sheet->show();
        sheet->SetActivePage(0);
        (void)page;
    }
    std::set<std::string> Captioned(const std::vector<std::string>& files)
    {
        std::set<std::string> captioned;
        for (const std::string& file : files) {
            DirEntryRefCountPtr entry = context->GetEntry(file);
            if (entry && entry->GetAssetID(1) != 0 && entry->GetCaption(kLoadCatalogueOnly) == settings->caption)
                captioned.insert(fs::path(file).filename().string());
        }
        return captioned;
    }

    testsupport::TempDir temp;
    modeltest::TestPlugIns plugIns;
    modeltest::TestVolumes volumes;
    modeltest::VolumesScope volumesScope{&volumes};
    modeltest::FolderModelScope modelScope;
    ChangeNoticeQueue queue;
    CConnectionManager manager;
    CDBCommunicationLayer layer{manager, queue, false};
    CLocalDatabase db;
    std::unique_ptr<DataManager::CDataManagerContext> context;
    bool openedThreads = false;
    COptions options{kKey};
    TestBrowser browser;
    ScanSettings* settings = nullptr;
    std::unique_ptr<CScanWizard> sheet;
};

TEST_F(ScanProgressTest, CataloguesThePicturesOfTheFoldersAndStampsTheTextsOnEach)
{
    const std::string root = PictureTree();
    CScanPage3* page = Start({root}, 1);
    settings->caption = "Harbour";
    settings->author = "Mei";
    Show(page);
    ASSERT_TRUE(page->ConnectionOpen());
    ASSERT_TRUE(uitest::RunUntil([&] { return page->IsDone(); }, 30000));
    EXPECT_EQ(page->Catalogued(), 4);
    EXPECT_FALSE(page->ConnectionOpen()) << "the optimised connection closes with the last folder";
    EXPECT_EQ(GetDlgItemText(page, IDC_SCAN_CURRENT_FOLDER), "編目完成");
    EXPECT_EQ(GetDlgItemText(page, IDC_SCAN_COUNT), "4");
    EXPECT_TRUE(sheet->Button(ID_WIZFINISH)->isEnabled());
    EXPECT_FALSE(sheet->Button(IDCANCEL)->isVisible());
    const std::vector<std::string> files = {root + "/a.jpg", root + "/b.jpg", root + "/trip/c.jpg",
                                            root + "/trip/day2/d.jpg", root + "/notes.txt"};
    EXPECT_EQ(Captioned(files), (std::set<std::string>{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    EXPECT_EQ(context->GetEntry(root + "/trip/c.jpg")->GetAuthor(kLoadCatalogueOnly), "Mei");
}

TEST_F(ScanProgressTest, FoldersWithoutSubfoldersAreScannedOneAfterTheOther)
{
    const std::string root = PictureTree();
    CScanPage3* page = Start({root, root + "/trip/day2"}, 0);
    Show(page);
    ASSERT_TRUE(uitest::RunUntil([&] { return page->IsDone(); }, 30000));
    EXPECT_EQ(page->FolderIndex(), 2);
    EXPECT_EQ(page->Catalogued(), 3) << "a.jpg, b.jpg and d.jpg";
}

TEST_F(ScanProgressTest, AnExcludedSubfolderAndTextFilesStayOutOfTheCatalogue)
{
    const std::string root = PictureTree();
    RefCountPtr<CVirtualFolder> trip;
    context->GetEntry(root + "/trip")->OpenAsFolder(trip);
    ASSERT_TRUE(trip);
    ASSERT_EQ(trip->SetExcluded(trip, context.get(), 1), 1);
    CScanPage3* page = Start({root}, 1);
    settings->caption = "Harbour";
    Show(page);
    ASSERT_TRUE(uitest::RunUntil([&] { return page->IsDone(); }, 30000));
    EXPECT_EQ(Captioned({root + "/a.jpg", root + "/b.jpg", root + "/trip/c.jpg", root + "/trip/day2/d.jpg",
                         root + "/notes.txt"}),
              (std::set<std::string>{"a.jpg", "b.jpg"}));
}

TEST_F(ScanProgressTest, WithoutACatalogueNothingIsScannedAndFinishStaysDisabled)
{
    const std::string root = PictureTree();
    browser.context = nullptr;
    CScanPage3* page = Start({root}, 1);
    Show(page);
    uitest::RunPending();
    EXPECT_FALSE(page->ConnectionOpen());
    EXPECT_FALSE(page->IsDone());
    EXPECT_EQ(page->Catalogued(), 0);
    EXPECT_FALSE(sheet->Button(ID_WIZFINISH)->isEnabled());
}

TEST_F(ScanProgressTest, WithoutThumbnailsThereIsNoPreview)
{
    const std::string root = PictureTree();
    for (int thumbnails : {1, 0}) {
        CScanPage3* page = Start({root}, 1);
        settings->buildThumbnails = thumbnails;
        Show(page);
        EXPECT_EQ(page->Preview() != nullptr, thumbnails == 1);
        EXPECT_EQ(GetDlgItem(page, IDC_SCAN_PREVIEW_GROUP)->isVisible(), thumbnails == 1);
        ASSERT_TRUE(uitest::RunUntil([&] { return page->IsDone(); }, 30000));
        sheet.reset();
    }
}

TEST_F(ScanProgressTest, FinishDuringTheScanHidesTheWizardWhichEndsItselfWhenDone)
{
    const std::string root = PictureTree();
    CScanPage3* page = Start({root}, 1);
    settings->caption = "Harbour";
    Show(page);
    QPointer<CScanWizard> wizard(sheet.get());
    // Each item waits for this thread to take it, so the scan cannot end before Finish.
    ASSERT_FALSE(page->IsDone());
    sheet->PressButton(PSBTN_FINISH);
    EXPECT_TRUE(wizard->InBackground());
    EXPECT_FALSE(wizard->isVisible());
    sheet.release(); // the wizard is its own owner now
    // The window's own work starting over leaves the catalogue scan alone.
    DataManager::CScanParam rescan;
    context->GetBrowseAndScanManager()->StartScan(&rescan, nullptr, CDirRefTable(), false);
    ASSERT_TRUE(uitest::RunUntil([&] { return wizard.isNull(); }, 30000));
    for (const char* name : {"/a.jpg", "/trip/day2/d.jpg"})
        EXPECT_EQ(context->GetEntry(root + name)->GetCaption(kLoadCatalogueOnly), "Harbour") << name;
}

TEST_F(ScanProgressTest, ClosingTheOwnerEndsABackgroundScanBeforeTheCatalogueGoes)
{
    const std::string root = PictureTree();
    browser.frame.show();
    CScanPage3* page = Start({root}, 1, &browser.frame);
    Show(page);
    QPointer<CScanWizard> wizard(sheet.get());
    sheet->PressButton(PSBTN_FINISH);
    sheet.release();
    ASSERT_TRUE(page->ConnectionOpen());
    browser.frame.close();
    EXPECT_FALSE(page->ConnectionOpen()) << "closed while the owner's catalogue is still there";
    EXPECT_EQ(context->GetBrowseAndScanManager()->CancelAndWait(), 1);
    ASSERT_TRUE(uitest::RunUntil([&] { return wizard.isNull(); }));
}

TEST_F(ScanProgressTest, AnItemMessageForAPageThatIsGoneFreesItsEntry)
{
    const std::string root = PictureTree();
    CScanPage3* page = Start({root}, 1);
    const HWND handle = WindowHandle(page);
    sheet.reset();
    DirEntryRefCountPtr entry = context->GetEntry(root + "/a.jpg");
    const LONG held = entry.GetCount();
    Message sent;
    sent.message = WM_SCAN_ITEM_SCANNED;
    sent.payload = std::make_unique<PayloadOf<DirEntryRefCountPtr>>(entry);
    EXPECT_EQ(SendMessage(handle, sent), 0);
    sent.payload.reset();
    EXPECT_FALSE(PostMessage(handle, WM_SCAN_ITEM_SCANNED, 0, std::make_unique<PayloadOf<DirEntryRefCountPtr>>(entry)));
    uitest::RunPending();
    EXPECT_EQ(entry.GetCount(), held);
}

TEST(ScanPreviewSizeTest, ThePictureIsRoundedCappedAtTheBoxAndNeverAPixelPastItsDisplayHeight)
{
    const struct {
        const char* name;
        int width, height, displayHeight;
        double zoom;
        int boxWidth, boxHeight;
        SIZE expected;
    } cases[] = {
        {"fitted by width", 200, 100, 100, 0.8, 160, 120, {160, 80}},
        {"fitted by height", 100, 300, 300, 0.4, 160, 120, {40, 120}},
        {"rounded, not cut", 101, 33, 33, 0.5, 160, 120, {51, 17}},
        {"capped at the box", 400, 400, 400, 0.41, 160, 120, {160, 120}},
        {"one past the display height", 160, 100, 100, 1.006, 200, 200, {161, 100}},
        {"two past stay", 160, 100, 100, 1.02, 200, 200, {163, 102}},
    };
    for (const auto& c : cases) {
        const SIZE size = ScanPreviewSize(c.width, c.height, c.displayHeight, c.zoom, c.boxWidth, c.boxHeight);
        EXPECT_EQ(size.cx, c.expected.cx) << c.name;
        EXPECT_EQ(size.cy, c.expected.cy) << c.name;
    }
}

class ScanProgressPlugInsTest : public ScanProgressTest {
protected:
    ScanProgressPlugInsTest() : ScanProgressTest(&ProgramPlugIns()) {}
    PlugInManager& plugInManager = ProgramPlugIns();
};

TEST_F(ScanProgressPlugInsTest, APreviewIsFittedAndCentredInItsBoxAndGoesWithThePage)
{
    const std::string root = PictureTree();
    CScanPage3* page = Start({root}, 1);
    Show(page);
    ImageView* view = page->Preview();
    ASSERT_NE(view, nullptr);
    uitest::RunPending();
    QRect box = page->PreviewBox();
    ASSERT_GT(box.width(), 1);
    EXPECT_EQ(view->GetImageWindow()->geometry(), box) << "the empty view lies on the box the layout gave";
    EXPECT_EQ(view->GetImage(), nullptr);

    // A wide picture fills the box's width and sits in the middle of its height.
    Dib dib;
    const int pictureWidth = box.width() * 2;
    const int pictureHeight = box.height() / 2;
    ASSERT_TRUE(dib.Create(pictureWidth, pictureHeight, 24));
    auto image = std::make_unique<Image>(plugInManager, nullptr, false);
    const bool set = image->SetFromDib(&dib) != 0;
    dib.Free(); // the picture keeps a copy
    ASSERT_TRUE(set);
    page->ShowPreviewImage(std::move(image));
    ASSERT_NE(view->GetImage(), nullptr);
    const QRect shown = view->GetImageWindow()->geometry();
    EXPECT_EQ(shown.width(), box.width());
    EXPECT_NEAR(shown.height(), box.height() / 4, 1);
    EXPECT_NEAR(shown.center().x(), box.center().x(), 1);
    EXPECT_NEAR(shown.center().y(), box.center().y(), 1);
    // A larger wizard moves the box; the picture follows it and keeps its shape.
    sheet->resize(sheet->width() + 80, sheet->height() + 60);
    uitest::RunPending();
    box = page->PreviewBox();
    const QRect moved = view->GetImageWindow()->geometry();
    EXPECT_NEAR(moved.center().x(), box.center().x(), 1);
    EXPECT_NEAR(moved.center().y(), box.center().y(), 1);
    const double shape = double(pictureWidth) / pictureHeight;
    EXPECT_NEAR(double(moved.width()) / moved.height(), shape, shape * 0.05);

    QPointer<QWidget> window(view->GetImageWindow());
    ASSERT_TRUE(uitest::RunUntil([&] { return page->IsDone(); }, 30000));
    sheet.reset();
    EXPECT_TRUE(window.isNull()) << "the view and its picture went with the page";
}

// The page holds one suppression from its activation until it goes, however often it shows;
// a page that never scanned holds none, and another job's suppression outlives the page.
TEST_F(ScanProgressPlugInsTest, FaultDialogsStaySuppressedFromActivationUntilThePageGoes)
{
    const std::string root = PictureTree();
    const struct {
        const char* name;
        int activations;
        bool catalogue;
    } cases[] = {
        {"shown once", 1, true},
        {"shown twice", 2, true},
        {"never shown", 0, true},
        {"shown without a catalogue", 1, false},
    };
    for (const auto& c : cases) {
        browser.context = c.catalogue ? context.get() : nullptr;
        CScanPage3* page = Start({root}, 1);
        if (c.activations > 0)
            Show(page);
        for (int i = 1; i < c.activations; ++i)
            page->OnSetActive();
        EXPECT_EQ(plugInManager.FaultDialogsSuppressed(), c.activations > 0 && c.catalogue) << c.name;
        if (c.activations > 0 && c.catalogue) {
            ASSERT_TRUE(uitest::RunUntil([&] { return page->IsDone(); }, 30000)) << c.name;
        }
        EXPECT_EQ(plugInManager.FaultDialogsSuppressed(), c.activations > 0 && c.catalogue)
            << c.name << ": the end of the scan leaves the page's suppression alone";
        sheet.reset();
        EXPECT_FALSE(plugInManager.FaultDialogsSuppressed()) << c.name;
    }

    browser.context = context.get();
    plugInManager.SuppressFaultDialogs(); // another job's
    CScanPage3* page = Start({root}, 1);
    Show(page);
    ASSERT_TRUE(uitest::RunUntil([&] { return page->IsDone(); }, 30000));
    sheet.reset();
    EXPECT_TRUE(plugInManager.FaultDialogsSuppressed()) << "the page gave back only its own";
    plugInManager.AllowFaultDialogs();
    EXPECT_FALSE(plugInManager.FaultDialogsSuppressed());
}

// ---- The folder chooser's tree


class ScanAddFoldersTest : public treetest::FolderTreeFixture {
protected:
    QStandardItem* Child(QStandardItem* under, const char* name)
    {
        for (int row = 0; row < under->rowCount(); ++row)
            if (under->child(row)->text() == QString::fromUtf8(name))
                return under->child(row);
        return nullptr;
    }
    // Opens the item and waits for its sub-folders.
    QStandardItem* Open(CScanFoldersCtrl& tree, QStandardItem* under, const char* name, int children)
    {
        QStandardItem* item = Child(under, name);
        EXPECT_NE(item, nullptr) << name;
        if (!item)
            return nullptr;
        tree.expand(item->index());
        EXPECT_TRUE(uitest::RunUntil([&] { return item->rowCount() == children; })) << name;
        return item;
    }
    std::vector<std::pair<std::string, int>> Rows(const ScanSettings& settings)
    {
        std::vector<std::pair<std::string, int>> rows;
        for (std::int32_t i = 0; i < settings.folders.GetCount(); ++i)
            rows.emplace_back(shell::PathFromItemIdList(settings.folders[i]->idList),
                              settings.folders[i]->includeSubfolders);
        return rows;
    }
};

TEST_F(ScanAddFoldersTest, TheTreeOpensAtMyPictures)
{
    // My Pictures among many folders of the run's home, which lies under the tree's root.
    const fs::path home = std::getenv("HOME");
    const fs::path pictures = home / "Pictures";
    const bool made = fs::create_directories(pictures);
    std::vector<fs::path> others;
    for (int i = 0; i < 40; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "%c%02d", i < 12 ? 'a' : 'w', i);
        others.push_back(home / name);
        fs::create_directories(others.back());
    }
    ASSERT_EQ(PicturesFolder(), pictures.string());
    {
        ScanSettings settings;
        settings.browser = &browser_;
        CScanWizardAddFoldersDialog dialog(settings, nullptr, nullptr, context_->GetEntry(home.parent_path().string()));
        dialog.show();
        dialog.OnInitDialog();
        CScanFoldersCtrl& tree = *dialog.Tree();
        QStandardItem* homeItem = nullptr;
        QStandardItem* picturesItem = nullptr;
        ASSERT_TRUE(uitest::RunUntil([&] {
            homeItem = Child(tree.Model().invisibleRootItem(), "home");
            picturesItem = homeItem ? Child(homeItem, "Pictures") : nullptr;
            return picturesItem && homeItem->rowCount() >= 41;
        }));
        uitest::RunPending();
        EXPECT_TRUE(tree.isExpanded(homeItem->index()));
        EXPECT_EQ(tree.GetCaretItem(), picturesItem);
        EXPECT_EQ(tree.indexAt(QPoint(4, 2)), picturesItem->index()) << "My Pictures is the first folder in view";
        EXPECT_FALSE(tree.IsItemChecked(picturesItem)) << "opening there checks nothing";
    }
    for (const fs::path& other : others)
        fs::remove(other);
    if (made)
        fs::remove(pictures);
}

TEST_F(ScanAddFoldersTest, CheckedSubtreesBecomeOneRowAndPartlyCheckedOnesARowEach)
{
    ScanSettings settings;
    settings.browser = &browser_;
    CScanWizardAddFoldersDialog dialog(settings, nullptr, nullptr, context_->GetEntry(dir_.file("root")));
    dialog.OnInitDialog();
    CScanFoldersCtrl& tree = *dialog.Tree();
    dialog.show();
    QStandardItem* top = tree.Model().invisibleRootItem();
    ASSERT_TRUE(uitest::RunUntil([&] { return top->rowCount() == 4; }));
    QStandardItem* alpha = Open(tree, top, "Alpha", 1);
    QStandardItem* gamma = Open(tree, top, "Gamma", 1);
    QStandardItem* deep = Open(tree, gamma, "deep", 1);
    ASSERT_TRUE(alpha && gamma && deep);

    tree.SetItemCheckState(alpha, 2 << CCheckBoxFolderTreeCtrl::kStateShift);
    tree.SetItemCheckState(gamma, 2 << CCheckBoxFolderTreeCtrl::kStateShift);
    tree.SetItemCheckState(deep, 3 << CCheckBoxFolderTreeCtrl::kStateShift);
    tree.SetItemCheckState(deep->child(0), 2 << CCheckBoxFolderTreeCtrl::kStateShift);
    EXPECT_TRUE(IsSubtreeChecked(tree, alpha));
    EXPECT_FALSE(IsSubtreeChecked(tree, gamma));

    dialog.OnOK();
    EXPECT_EQ(Rows(settings), (std::vector<std::pair<std::string, int>>{{dir_.file("root/Alpha"), 1},
                                                                         {dir_.file("root/Gamma"), 0},
                                                                         {dir_.file("root/Gamma/deep/deeper"), 1}}));
    dialog.AddCheckedFolders();
    EXPECT_EQ(settings.folders.GetCount(), 3) << "folders listed already are not added again";
}

// With no box checked, OK lists the folder the user clicked, with its subfolders; a folder the
// catalogue keeps out is refused with the message that says so, and the chooser stays open.
// (A click once selected nothing, OK added nothing, and an excluded folder went unexplained.)
TEST_F(ScanAddFoldersTest, WithNothingCheckedOKListsTheClickedFolderAndRefusesAnExcludedOne)
{
    RefCountPtr<CVirtualFolder> beta;
    context_->GetEntry(dir_.file("root/beta"))->OpenAsFolder(beta);
    ASSERT_TRUE(beta);
    ASSERT_EQ(beta->SetExcluded(beta, context_.get(), 1), 1);
    ScanSettings settings;
    settings.browser = &browser_;
    CScanWizardAddFoldersDialog dialog(settings, nullptr, nullptr, context_->GetEntry(dir_.file("root")));
    dialog.OnInitDialog();
    dialog.show();
    CScanFoldersCtrl& tree = *dialog.Tree();
    QStandardItem* top = tree.Model().invisibleRootItem();
    ASSERT_TRUE(uitest::RunUntil([&] { return top->rowCount() == 4; }));
    std::vector<std::string> shown;
    SetMessageBoxHook([&](QMessageBox& box) {
        shown.push_back(box.text().toStdString());
        return IDOK;
    });
    auto clickLabel = [&](const char* name) {
        QStandardItem* item = Child(top, name);
        const QRect label = tree.visualRect(item->index());
        const QPoint point(label.left() + 4, label.center().y());
        QMouseEvent press(QEvent::MouseButtonPress, point, tree.viewport()->mapToGlobal(point), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &press);
        return item;
    };

    // The click first: the two sides of a comparison are worked out in no set order.
    QStandardItem* clicked = clickLabel("beta");
    EXPECT_EQ(tree.GetCaretItem(), clicked);
    dialog.OnOK();
    EXPECT_EQ(shown, std::vector<std::string>{"您選擇的資料夾已被排除於資料庫之外。"});
    EXPECT_EQ(settings.folders.GetCount(), 0);
    EXPECT_TRUE(dialog.isVisible()) << "the chooser stays for another folder";

    clickLabel("Alpha");
    dialog.OnOK();
    SetMessageBoxHook({});
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(Rows(settings), (std::vector<std::pair<std::string, int>>{{dir_.file("root/Alpha"), 1}}));
    EXPECT_FALSE(dialog.isVisible());
}

// Every page of the scan wizard and the boxes it opens, at the default text size and at 125 and
// 150 %: the folder page on both its tabs, and the progress page as it stands (showing it
// starts the scan).
TEST_F(ScanPagesTest, EveryPageAndDialogKeepsItsControlsWholeAtEveryTextSize)
{
    const auto wizard = [&](int index, int tab = 0) {
        return [&, index, tab] {
            auto owned = std::make_unique<ScanSettings>();
            owned->browser = &browser;
            owned->Load(&options);
            ScanSettings& s = *owned;
            auto scan = std::make_unique<CScanWizard>("scan", nullptr, std::move(owned));
            auto* folders = new CScanPage2(s);
            scan->AddPage(new CScanPage1(s));
            scan->AddPage(folders);
            scan->AddPage(new CScanAdv(s));
            scan->AddPage(new CScanPage3(s));
            scan->OnInitDialog();
            if (index == 3) {
                scan->SetActivePage(2);
                scan->findChild<QStackedWidget*>()->setCurrentIndex(3);
            } else {
                scan->SetActivePage(index);
            }
            if (tab)
                folders->SelectTab(tab);
            return std::unique_ptr<QWidget>(std::move(scan));
        };
    };
    uitest::CodeBuiltLayoutCheck check("maintenance_database, scan wizard");
    check.AlsoAccessKeys();
    check.Expect("welcome page", wizard(0));
    check.Expect("folders page", wizard(1));
    check.Expect("folders page, options tab", wizard(1, 1));
    check.Expect("advanced page", wizard(2));
    check.Expect("progress page", wizard(3));
    for (UINT state : {BST_CHECKED, BST_INDETERMINATE})
        check.Expect(state == BST_CHECKED ? "folder properties" : "folder properties of rows that disagree", [state] {
            auto dialog = std::make_unique<CScasnFolderPropDlg>(state);
            dialog->OnInitDialog();
            return std::unique_ptr<QWidget>(std::move(dialog));
        });
}

} // namespace

namespace {

TEST_F(ScanAddFoldersTest, TheFolderChooserKeepsItsControlsWholeAtEveryTextSize)
{
    ScanSettings settings;
    settings.browser = &browser_;
    uitest::CodeBuiltLayoutCheck check("maintenance_database, scan folder chooser");
    check.AlsoAccessKeys();
    check.Expect("add folders", [&] {
        auto dialog = std::make_unique<CScanWizardAddFoldersDialog>(settings, nullptr, nullptr,
                                                                    context_->GetEntry(dir_.file("root")));
        dialog->OnInitDialog();
        return std::unique_ptr<QWidget>(std::move(dialog));
    });
}

} // namespace

} // namespace scan_wizard_test
