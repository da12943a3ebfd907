// The scanning pages inside the wizard, over our source manager and SANE's test backend (its
// configuration comes from TwainSaneTest.cpp's environment): the mode page's format lists, the
// file-name page's histories and refusal, the scanned-documents list and a multi-page run.

#include "acquire/wizard/TwainPages.h"
#include "acquire/wizard/tests/WizardTestSupport.h"

#include "browser/filelist/FileListControl.h"
#include "core/RegKey.h"
#include "platform/stillimage/ScanDialog.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace acquirewizardtest {

namespace twain_pages_test {

namespace {

namespace fs = std::filesystem;

std::string RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return "failed: " + process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

// Records the entries the pages hand to the catalogue scan.
class ScanRecordingBrowser : public browsertest::RecordingBrowser {
public:
    using RecordingBrowser::RecordingBrowser;
    void ScanSelectionIntoDatabase(const CDirRefTable& entries, int) override { scanned += entries.GetCount(); }
    int scanned = 0;
};

class TwainPagesTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        browser_.reset();
        context_.reset();
        model_.reset();
        manager_ = plugintest::StartPlugInManager(plugInFolder_.path(), journal_.path(), {LUMVEX_QORSTD_MODULE});
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        plugIns_ = std::make_unique<modeltest::TestPlugIns>(manager_.get());
        model_ = std::make_unique<modeltest::FolderModelScope>(plugIns_.get());
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
        auto browser = std::make_unique<ScanRecordingBrowser>(context_.get());
        scanning_ = browser.get();
        browser_ = std::move(browser);
        SetAcquire([](CAcquireOptions& o) { o.showWelcome = 0; });
        SetMessageBoxHook([this](QMessageBox& box) {
            messages_.push_back(box.text().toStdString());
            return IDOK;
        });
        twain::SetSourceDialogHook([this](stillimage::ScanDialog& dialog) { dialog_ = &dialog; });
    }
    void TearDown() override
    {
        twain::SetSourceDialogHook({});
        wizard_.reset();
        browser_.reset();
        context_.reset();
        model_.reset();
        plugIns_.reset();
        manager_.reset();
        WizardTest::TearDown();
    }
    // The wizard started by the scanner command, moved on to the mode page.
    void OpenMode()
    {
        wizard_ = std::make_unique<CAcquireWizard>(browser_.get(), nullptr, 1);
        Show(*wizard_);
        ASSERT_EQ(ActiveTemplate(*wizard_), IDD_ACQUIRE_SOURCE);
        ASSERT_GT(wizard_->SourcePage()->DeviceList()->topLevelItemCount(), 0);
        wizard_->SourcePage()->DeviceList()->topLevelItem(0)->setSelected(true);
        wizard_->PressNext();
        ASSERT_EQ(ActiveTemplate(*wizard_), IDD_TWAIN_MODE);
    }
    void OpenFilename()
    {
        OpenMode();
        wizard_->PressNext();
        ASSERT_EQ(ActiveTemplate(*wizard_), IDD_TWAIN_FILENAME);
    }
    std::string KeyPath() { return browser_->GetOptions()->GetKeyPath(); }
    std::vector<std::string> Items(QComboBox* combo)
    {
        std::vector<std::string> items;
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(combo->itemText(i).toStdString());
        return items;
    }

    testsupport::TempDir plugInFolder_{"lumvex-twain-plugins"};
    testsupport::TempDir journal_{"lumvex-twain-journal"};
    testsupport::TempDir target_{"lumvex-twain-target"};
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<modeltest::TestPlugIns> plugIns_;
    std::unique_ptr<CAcquireWizard> wizard_;
    stillimage::ScanDialog* dialog_ = nullptr;
    std::vector<std::string> messages_;
    ScanRecordingBrowser* scanning_ = nullptr;
};

TEST_F(TwainPagesTest, ModePageListsEveryFormatOrTheMultiPageOnes)
{
    OpenMode();
    CTwainModePage* page = wizard_->TwainModePage();
    EXPECT_FALSE(page->MultiScanBox()->isChecked());
    EXPECT_FALSE(page->SingleRadio()->isEnabled());
    EXPECT_FALSE(page->MultiPageRadio()->isEnabled());
    const std::vector<std::string> all = Items(page->FormatCombo());
    ASSERT_GT(all.size(), 3u);
    EXPECT_EQ(page->FormatCombo()->currentText().toStdString().find("(JPG)") != std::string::npos, true)
        << page->FormatCombo()->currentText().toStdString();

    page->MultiScanBox()->click();
    EXPECT_TRUE(page->MultiPageRadio()->isEnabled());
    page->MultiPageRadio()->click();
    const std::vector<std::string> multi = Items(page->FormatCombo());
    EXPECT_LT(multi.size(), all.size());
    EXPECT_FALSE(multi.empty());
    EXPECT_NE(page->FormatCombo()->currentText().toStdString().find("(TIFF)"), std::string::npos);
    for (const std::string& item : multi)
        EXPECT_NE(std::find(all.begin(), all.end(), item), all.end()) << item;

    wizard_->PressNext();
    EXPECT_EQ(wizard_->TwainOptions()->multiScan, 1u);
    EXPECT_EQ(wizard_->TwainOptions()->multiPage, 1u);
    EXPECT_EQ(wizard_->TwainOptions()->formatMulti, kTwainFormatTiff);
    wizard_->OnCancel();
}

TEST_F(TwainPagesTest, FilenamePageKeepsItsHistories)
{
    OpenFilename();
    CTwainFilenamePage* page = wizard_->TwainFilenamePage();
    EXPECT_EQ(page->TemplateEdit()->text().toStdString(), "<圖像:原始日期/時間>_####");
    EXPECT_EQ(page->Counter()->value(), 1);
    // Eight folders at most; a listed folder is only selected again.
    std::vector<std::string> folders;
    for (int i = 0; i < 10; ++i) {
        folders.push_back(target_.path() + "/f" + std::to_string(i));
        fs::create_directories(folders.back());
        page->AddFolder(folders.back(), true);
    }
    EXPECT_EQ(page->FolderCombo()->count(), 8);
    page->AddFolder(folders[5], true);
    EXPECT_EQ(page->FolderCombo()->count(), 8);
    EXPECT_EQ(page->FolderCombo()->currentData().toString().toStdString(), folders[5]);
    page->SubFolderCombo()->setEditText(QStringLiteral("2024-05-01"));
    page->SaveLists();

    RegKey key;
    key.Open(HKEY_CURRENT_USER, KeyPath().c_str());
    DWORD size = 0;
    std::unique_ptr<BYTE[]> names(key.ReadValueAlloc("TwainNewFolder", &size));
    ASSERT_TRUE(names);
    EXPECT_TRUE(acquire::UnpackNames(names.get(), size).empty()) << "a date name is never stored";
    EXPECT_EQ(key.ReadDword("TwainNewFolderMode", 0), 1u);
    std::unique_ptr<BYTE[]> within(key.ReadValueAlloc("TwainWithinFolder", &size));
    const auto stored = acquire::UnpackFolders(within.get(), size);
    ASSERT_EQ(stored.size(), 8u);
    EXPECT_EQ(stored.front(), folders[5]) << "the chosen folder first";
    wizard_->OnCancel();
}

TEST_F(TwainPagesTest, AnUncreatableDestinationKeepsThePage)
{
    OpenFilename();
    CTwainFilenamePage* page = wizard_->TwainFilenamePage();
    const std::string file = target_.path() + "/plain-file";
    std::ofstream(file) << "x";
    page->AddFolder(file, true);
    page->SubFolderCombo()->setEditText(QStringLiteral("sub"));
    wizard_->PressNext();
    EXPECT_EQ(ActiveTemplate(*wizard_), IDD_TWAIN_FILENAME);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "不能在 " + file + "/sub 資料夾中建立檔案。");
    wizard_->OnCancel();
}

TEST_F(TwainPagesTest, TwoMultiPageScansBecomeOneFileOfTwoPages)
{
    OpenMode();
    wizard_->TwainModePage()->MultiScanBox()->click();
    wizard_->TwainModePage()->MultiPageRadio()->click();
    wizard_->PressNext();
    CTwainFilenamePage* names = wizard_->TwainFilenamePage();
    names->AddFolder(target_.path(), true);
    names->SubFolderCombo()->setEditText(QString());
    names->TemplateEdit()->setText(QStringLiteral("doc_##"));
    names->Counter()->setValue(4);
    wizard_->PressNext();
    ASSERT_EQ(ActiveTemplate(*wizard_), IDD_TWAIN_ORGANIZE);
    ASSERT_TRUE(dialog_);
    ASSERT_TRUE(dialog_->SetOption("resolution", "10"));
    CTwainSession* session = wizard_->TwainSession();
    ASSERT_TRUE(dialog_->Scan());
    ASSERT_TRUE(uitest::RunUntil([&] { return session->GetState() == 7; }, 20000));
    ASSERT_TRUE(dialog_->Scan());
    ASSERT_TRUE(uitest::RunUntil([&] { return session->GetSequence() == 6; }, 20000));
    dialog_->reject();
    CTwainOrganizePage* organize = wizard_->TwainOrganizePage();
    ASSERT_TRUE(uitest::RunUntil([&] { return organize->List()->GetItemCount(true) == 2; }));
    EXPECT_EQ(organize->List()->GetItemTitle(1), "頁面 2");
    const std::string first = organize->List()->GetItemPath(0), second = organize->List()->GetItemPath(1);
    EXPECT_EQ(fs::path(first).filename(), "Scan 004.tif");
    EXPECT_EQ(fs::path(first).parent_path(), fs::path(organize->TemporaryFolder()));
    EXPECT_EQ(fs::status(organize->TemporaryFolder()).permissions() & fs::perms::all, fs::perms::owner_all);

    wizard_->PressNext();
    EXPECT_EQ(ActiveTemplate(*wizard_), IDD_ACQUIRE_FINISH);
    const std::string filed = target_.file("doc_04.tif");
    ASSERT_TRUE(fs::exists(filed));
    const std::string info = RunTool("tiffinfo", {QString::fromStdString(filed)});
    std::size_t directories = 0;
    for (std::size_t at = info.find("=== TIFF directory"); at != std::string::npos;
         at = info.find("=== TIFF directory", at + 1))
        ++directories;
    EXPECT_EQ(directories, 2u) << info;
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(wizard_->GetAcquiredEntries().GetCount(), 1);
    EXPECT_EQ(wizard_->GetDestinationFolder(), target_.path());
    const std::string temporary = organize->TemporaryFolder();
    wizard_.reset();
    EXPECT_FALSE(fs::exists(temporary)) << "the private folder goes with the page";
}

TEST_F(TwainPagesTest, ASingleDocumentGoesStraightToTheFinishPage)
{
    OpenFilename();
    CTwainFilenamePage* names = wizard_->TwainFilenamePage();
    names->AddFolder(target_.path(), true);
    names->SubFolderCombo()->setEditText(QStringLiteral("batch"));
    names->TemplateEdit()->setText(QStringLiteral("s_#"));
    wizard_->PressNext();
    ASSERT_EQ(ActiveTemplate(*wizard_), IDD_TWAIN_ORGANIZE);
    ASSERT_TRUE(dialog_);
    ASSERT_TRUE(dialog_->SetOption("resolution", "10"));
    ASSERT_TRUE(dialog_->Scan());
    ASSERT_TRUE(uitest::RunUntil([&] { return wizard_->TwainSession()->GetState() == 7; }, 20000));
    dialog_->reject();
    ASSERT_TRUE(uitest::RunUntil([&] { return ActiveTemplate(*wizard_) == IDD_ACQUIRE_FINISH; }));
    EXPECT_TRUE(fs::exists(target_.file("batch/s_1.jpg")));
    EXPECT_EQ(wizard_->GetDestinationFolder(), target_.file("batch"));
    ASSERT_EQ(wizard_->GetAcquiredEntries().GetCount(), 1);
    EXPECT_EQ(wizard_->TwainOptions()->sequence, 2u);
    EXPECT_EQ(wizard_->TwainOptions()->nameTemplate, "s_#");
    wizard_.reset();
    RegKey key;
    key.Open(HKEY_CURRENT_USER, KeyPath().c_str());
    EXPECT_EQ(key.ReadDword("TwainWizardSequence", 0), 2u) << "kept for the next run";
}

TEST_F(TwainPagesTest, SeveralDocumentsInFilesOfTheirOwnStayUntilNext)
{
    OpenMode();
    wizard_->TwainModePage()->MultiScanBox()->click();
    wizard_->PressNext();
    CTwainFilenamePage* names = wizard_->TwainFilenamePage();
    names->AddFolder(target_.path(), true);
    names->SubFolderCombo()->setEditText(QString());
    names->TemplateEdit()->setText(QStringLiteral("d_#"));
    wizard_->PressNext();
    ASSERT_TRUE(dialog_);
    ASSERT_TRUE(dialog_->SetOption("resolution", "10"));
    ASSERT_TRUE(dialog_->Scan());
    ASSERT_TRUE(uitest::RunUntil([&] { return wizard_->TwainSession()->GetSequence() == 2; }, 20000));
    dialog_->reject();
    CTwainOrganizePage* organize = wizard_->TwainOrganizePage();
    ASSERT_TRUE(uitest::RunUntil([&] { return organize->List()->GetItemCount(true) == 1; }));
    EXPECT_EQ(ActiveTemplate(*wizard_), IDD_TWAIN_ORGANIZE) << "more may be scanned";
    EXPECT_EQ(scanning_->scanned, 1);
    EXPECT_EQ(organize->List()->GetItemTitle(0), "d_1.jpg");
    // Scan again: the source opens once more and the numbers go on.
    organize->OnCommand(CTwainOrganizePage::ID_SCAN);
    ASSERT_TRUE(dialog_->SetOption("resolution", "10"));
    ASSERT_TRUE(dialog_->Scan());
    ASSERT_TRUE(uitest::RunUntil([&] { return wizard_->TwainSession()->GetSequence() == 3; }, 20000));
    dialog_->reject();
    ASSERT_TRUE(uitest::RunUntil([&] { return organize->List()->GetItemCount(true) == 2; }));
    wizard_->PressNext();
    EXPECT_EQ(ActiveTemplate(*wizard_), IDD_ACQUIRE_FINISH);
    EXPECT_EQ(wizard_->GetAcquiredEntries().GetCount(), 2);
    EXPECT_TRUE(fs::exists(target_.file("d_2.jpg")));
    EXPECT_EQ(wizard_->TwainOptions()->sequence, 3u);
}

TEST_F(TwainPagesTest, SelectedItemsMoveAsABlock)
{
    OpenFilename();
    CTwainOrganizePage* organize = wizard_->TwainOrganizePage();
    organize->OnSetActive();
    // The page enabled the source, which holds the wizard disabled until it lets go.
    wizard_->TwainSession()->DisableSource();
    CTwainFileList* list = organize->List();
    ASSERT_TRUE(list && list->Control());
    CDirRefTable entries;
    for (int i = 0; i < 5; ++i) {
        const std::string path = target_.file("p" + std::to_string(i) + ".jpg");
        std::ofstream(path) << "x";
        entries.Add(context_->GetEntry(path));
    }
    list->AddEntries(entries);
    const auto order = [&] {
        std::string names;
        for (int i = 0; i < list->GetItemCount(true); ++i)
            names += fs::path(list->GetItemPath(i)).stem().string().substr(1);
        return names;
    };
    const auto select = [&](std::vector<int> items) {
        for (int i = 0; i < 5; ++i)
            list->GetListCtrl()->SetItemSelected(i, std::find(items.begin(), items.end(), i) != items.end());
    };
    struct Case {
        std::vector<int> selected;
        int index; // -1 up, -2 down
        const char* order;
        std::vector<int> after;
    } cases[] = {
        {{1, 3}, 5, "02413", {3, 4}},
        {{0}, 3, "12034", {2}},
        {{4}, 0, "40123", {0}},
        {{2}, -1, "02134", {1}},
        {{2}, -2, "01324", {3}},
        {{0}, -1, "01234", {0}},
        {{4}, -2, "01234", {4}},
        {{1, 2}, -2, "03124", {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        list->SetEntries(entries);
        list->GetListCtrl()->Reload(0);
        select(c.selected);
        if (c.index >= 0)
            list->MoveSelectedItems(c.index);
        else
            list->MoveSelectionUpDown(c.index == -1);
        EXPECT_EQ(order(), c.order);
        EXPECT_EQ(list->SelectedItems(), c.after);
    }
    // The buttons follow a single selection; Delete takes the file with the item.
    list->SetEntries(entries);
    list->GetListCtrl()->Reload(0);
    select({0});
    organize->UpdateButtons();
    EXPECT_FALSE(GetDlgItem(organize, CTwainOrganizePage::ID_MOVE_UP)->isEnabled());
    EXPECT_TRUE(GetDlgItem(organize, CTwainOrganizePage::ID_MOVE_DOWN)->isEnabled());
    EXPECT_TRUE(GetDlgItem(organize, CTwainOrganizePage::ID_DELETE)->isEnabled());
    select({0, 1});
    organize->UpdateButtons();
    EXPECT_FALSE(GetDlgItem(organize, CTwainOrganizePage::ID_DELETE)->isEnabled());
    select({4});
    organize->OnCommand(CTwainOrganizePage::ID_DELETE);
    EXPECT_EQ(order(), "0123");
    EXPECT_FALSE(fs::exists(target_.file("p4.jpg")));

    std::vector<int> indices = {0, 1, 2, 3, 4};
    EXPECT_EQ(MoveSelectedIndices(&indices, {1, 3}, 2), 1);
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 3, 2, 4}));
    wizard_->OnCancel();
}

} // namespace

} // namespace twain_pages_test
} // namespace acquirewizardtest
