// The File management and Database pages: the separator's check, the collision action, the
// catalogue folder (only a folder it can live in, taking effect at the next start), the date
// mode written on every OK without counting as a change, and the EXIF import's own bit.

#include "options/tests/OptionsFixture.h"

#include "options/OptionsPages.h"
#include "options/OptionsResources.h"
#include "options/testing/PhotoServerStandIn.h"
#include "platform/base/Time.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace {

using optionstest::OptionsFixture;

class FileDatabasePages : public OptionsFixture {
protected:
    void TearDown() override
    {
        COptionsNewDatabaseDlg::FolderPicker() = picker_;
        COptionsNewDatabaseDlg::ExclusionDialog() = exclusion_;
        OptionsFixture::TearDown();
    }
    COptionsDlgTemplate* Page(int number) { return dialog_->FindPage(number); }
    void Click(int page, int id) { qobject_cast<QAbstractButton*>(Page(page)->Item(id))->click(); }
    std::string StoredDbPath()
    {
        std::string path;
        WithArea(global_, [&path](CGlobalOptions& g) { g.GetDBPath(&path); });
        return path;
    }
    // The picker answers this folder.
    void PickFolder(const std::string& folder)
    {
        COptionsNewDatabaseDlg::FolderPicker() = [folder](QWidget*, const std::string&, std::string* chosen) {
            *chosen = folder;
            return true;
        };
    }

    std::function<bool(QWidget*, const std::string&, std::string*)> picker_ = COptionsNewDatabaseDlg::FolderPicker();
    std::function<bool(QWidget*, COptions*, IBrowser*)> exclusion_ = COptionsNewDatabaseDlg::ExclusionDialog();
};

TEST(RenameSeparator, LettersDigitsAndFileNameCharactersAreRefused)
{
    for (const char* bad : {"", "a", "Z", "7", "\\", "/", ":", "*", "?", "\"", "<", ">", "|"})
        EXPECT_FALSE(IsValidRenameSeparator(bad)) << bad;
    for (const char* good : {"-", "_", ".", " ", "#", "~"})
        EXPECT_TRUE(IsValidRenameSeparator(good)) << good;
}

TEST_F(FileDatabasePages, AnInvalidSeparatorWarnsButIsStoredAsTyped)
{
    Open(IDD_OPTIONS_FILEMGMT);
    auto* edit = qobject_cast<QLineEdit*>(Page(IDD_OPTIONS_FILEMGMT)->Item(3227));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text().toStdString(), "_");
    EXPECT_EQ(edit->maxLength(), 1);
    edit->setText("-");
    EXPECT_TRUE(messages_.empty()) << "a hyphen passes silently";
    edit->setText("a");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(edit->selectedText().toStdString(), "a");
    dialog_->OnOK();
    EXPECT_EQ(dialog_->ChangeFlags(), 0x400);
    WithArea(options_->GetFileOperationOptions(), [](CFileOperationOptions& f) { EXPECT_EQ(f.renameSeparator, 'a'); });
}

TEST_F(FileDatabasePages, EachFileManagementControlWritesItsOneValue)
{
    struct Case {
        int control;
        std::string value;
    };
    for (const Case& c : {Case{3215, "ConfirmDirectoryDelete"}, Case{3216, "ConfirmDelete"},
                          Case{3217, "ConfirmReadOnly"}, Case{3218, "ClickToRename"}, Case{3220, "UseRecycleBin"},
                          Case{3225, "MoveCopyCollideAction"}}) {
        SCOPED_TRACE(c.value);
        Open(IDD_OPTIONS_FILEMGMT);
        const optionstest::Store before = SavedStore();
        Click(IDD_OPTIONS_FILEMGMT, c.control);
        dialog_->OnOK();
        EXPECT_EQ(dialog_->result(), IDOK);
        EXPECT_EQ(dialog_->ChangeFlags(), 0x400);
        const std::vector<std::string> written = WithoutLastPage(optionstest::Diff(before, SavedStore()));
        ASSERT_EQ(written.size(), 1u);
        EXPECT_NE(written.front().find(c.value), std::string::npos) << written.front();
    }
    WithArea(options_->GetMoveCopyOptions(), [](CMoveCopyOptions& m) { EXPECT_EQ(m.collideAction, 2); });
}

TEST(CatalogueFolder, OnlyAWritableFolderOutsideTheCurrentCatalogueIsTaken)
{
    QTemporaryDir root;
    const std::string base = root.path().toStdString();
    const std::string current = base + "/current";
    std::filesystem::create_directories(current);
    std::filesystem::create_directories(base + "/locked");
    ::chmod((base + "/locked").c_str(), 0500);
    std::ofstream(base + "/file") << "x";
    struct Case {
        std::string path;
        bool usable;
    };
    for (const Case& c : {Case{base + "/other", true}, Case{base + "/new/deeper", true}, Case{base, true},
                          Case{base + "/currently", true}, Case{"", false}, Case{"relative/folder", false},
                          Case{current, false}, Case{current + "/inner", false}, Case{base + "/file", false},
                          Case{base + "/file/below", false}, Case{base + "/other/../current/x", false}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsUsableCatalogueFolder(c.path, current), c.usable);
    }
    if (::geteuid() != 0) {
        EXPECT_FALSE(IsUsableCatalogueFolder(base + "/locked", current));
        EXPECT_FALSE(IsUsableCatalogueFolder(base + "/locked/new", current));
    }
    ::chmod((base + "/locked").c_str(), 0700);
}

TEST_F(FileDatabasePages, ANewCatalogueFolderIsStoredForTheNextStartAndTheServerIsTold)
{
    QTemporaryDir root;
    const std::string current = StoredDbPath();
    const std::string chosen = root.path().toStdString() + "/Catalogue";
    optionstest::PhotoServerScope server(false);
    Open(IDD_OPTIONS_DATABASE);
    PickFolder(chosen);
    Click(IDD_OPTIONS_DATABASE, 3191);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(StoredDbPath(), current) << "nothing changes before OK";
    dialog_->OnOK();
    EXPECT_EQ(dialog_->result(), IDOK);
    EXPECT_EQ(dialog_->ChangeFlags(), 0x100);
    EXPECT_EQ(StoredDbPath(), chosen);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_.front(), OptionsString(IDS_OPT_DBPATH_RESTART));
    EXPECT_EQ(server.moves, std::vector<std::string>{current});
    EXPECT_FALSE(std::filesystem::exists(chosen)) << "the folder is made at the next start, not now";
}

TEST_F(FileDatabasePages, AFolderInsideTheCatalogueIsRefusedAndTheSameFolderIsNoChange)
{
    QTemporaryDir root;
    const std::string current = root.path().toStdString() + "/Default";
    std::filesystem::create_directories(current);
    WithArea(global_, [&current](CGlobalOptions& g) { g.SetDBPath(current.c_str()); });
    for (const std::string& pick : {current + "/Backup", current}) {
        SCOPED_TRACE(pick);
        messages_.clear();
        Open(IDD_OPTIONS_DATABASE);
        PickFolder(pick);
        Click(IDD_OPTIONS_DATABASE, 3191);
        dialog_->OnOK();
        EXPECT_EQ(dialog_->result(), IDCANCEL);
        EXPECT_EQ(StoredDbPath(), current);
        EXPECT_EQ(messages_.size(), pick == current ? 0u : 1u);
    }
}

TEST_F(FileDatabasePages, TheDateModeIsWrittenEveryTimeWithoutCountingAsAChange)
{
    Open(IDD_OPTIONS_DATABASE);
    COptionsDlgTemplate* page = Page(IDD_OPTIONS_DATABASE);
    EXPECT_FALSE(page->Item(10081)->isEnabled());
    Click(IDD_OPTIONS_DATABASE, 3727);
    EXPECT_TRUE(page->Item(10084)->isEnabled());
    Click(IDD_OPTIONS_DATABASE, 10083);
    const QDateTime moment(QDate(2011, 5, 6), QTime(7, 8, 9));
    qobject_cast<QDateTimeEdit*>(page->Item(10084))->setDateTime(moment);
    dialog_->OnOK();
    EXPECT_EQ(dialog_->result(), IDCANCEL) << "only the date mode changed";
    WithArea(options_->GetFileListOptions(), [](CFileListOptions& f) {
        EXPECT_EQ(f.dateMode, 3);
        SYSTEMTIME st{};
        FileTimeToSystemTime(&f.specificDateTime, &st);
        EXPECT_EQ(std::tuple(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond),
                  std::tuple(2011, 5, 6, 7, 8, 9));
    });
    // The EXIF date stores the moment of OK as the given date.
    Open(IDD_OPTIONS_DATABASE);
    EXPECT_EQ(IsDlgButtonChecked(Page(IDD_OPTIONS_DATABASE), 10083), BST_CHECKED);
    Click(IDD_OPTIONS_DATABASE, 10081);
    dialog_->OnOK();
    WithArea(options_->GetFileListOptions(), [](CFileListOptions& f) {
        EXPECT_EQ(f.dateMode, 1);
        SYSTEMTIME st{};
        FileTimeToSystemTime(&f.specificDateTime, &st);
        EXPECT_EQ(st.wYear, QDate::currentDate().year());
    });
}

TEST_F(FileDatabasePages, SwitchingExifImportOnReportsItsOwnBitInsteadOfTheDatabaseBit)
{
    WithArea(options_->GetFileListOptions(), [](CFileListOptions& f) { f.importExifMetadata = 0; });
    struct Case {
        int control;
        int flags;
    };
    for (const Case c : {Case{3728, 0x80000}, Case{3728, 0x100}, Case{3460, 0x100}}) {
        Open(IDD_OPTIONS_DATABASE);
        Click(IDD_OPTIONS_DATABASE, c.control);
        dialog_->OnOK();
        EXPECT_EQ(dialog_->ChangeFlags(), c.flags) << c.control;
    }
    WithArea(options_->GetDisplayOptions(), [](CDisplayOptions& d) { EXPECT_EQ(d.showBackupReminder, 0); });
}

TEST_F(FileDatabasePages, TheExcludedFoldersDialogMarksThePageOnlyWhenItChangedTheList)
{
    for (bool changed : {false, true}) {
        COptionsNewDatabaseDlg::ExclusionDialog() = [changed](QWidget* owner, COptions* options, IBrowser*) {
            EXPECT_EQ(owner, nullptr);
            EXPECT_NE(options, nullptr);
            return changed;
        };
        Open(IDD_OPTIONS_DATABASE);
        Click(IDD_OPTIONS_DATABASE, 3719);
        dialog_->OnOK();
        EXPECT_EQ(dialog_->result(), changed ? IDOK : IDCANCEL);
    }
}

TEST_F(FileDatabasePages, ResetShowsTheDefaultCatalogueAndDisablesTheDate)
{
    QTemporaryDir root;
    const std::string elsewhere = root.path().toStdString();
    WithArea(global_, [&elsewhere](CGlobalOptions& g) { g.SetDBPath(elsewhere.c_str()); });
    WithArea(options_->GetFileListOptions(), [](CFileListOptions& f) { f.dateMode = 2; });
    answer_ = IDYES;
    Open(IDD_OPTIONS_DATABASE);
    EXPECT_TRUE(Page(IDD_OPTIONS_DATABASE)->Item(10082)->isEnabled());
    dialog_->ResetAllPages();
    EXPECT_FALSE(Page(IDD_OPTIONS_DATABASE)->Item(10082)->isEnabled());
    dialog_->OnOK();
    EXPECT_EQ(StoredDbPath(), options::AppDataFolder(false) + "/Qor Systems/Catalogs/70/Default");
}

} // namespace
