#include "core/ShellUtils.h"
#include "core/RegKey.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/locale/Locale.h"
#include "platform/settings/Registry.h"
#include "platform/shell/Shell.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

SYSTEMTIME Date(WORD year, WORD month, WORD day)
{
    SYSTEMTIME st{};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = 13;
    st.wMinute = 5;
    st.wSecond = 9;
    return st;
}

// Acts on the next modal dialog of that type once it runs.
template <class Dialog>
void WhenShown(std::function<void(Dialog&)> act)
{
    QTimer::singleShot(0, [act] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget()))
            act(*dialog);
        else
            WhenShown<Dialog>(act);
    });
}

}  // namespace

TEST(ShellUtils, DatesAreCheckedAndFormatted)
{
    EXPECT_TRUE(IsValidSystemTime(Date(2024, 12, 31)));
    EXPECT_FALSE(IsValidSystemTime(Date(2024, 13, 1)));
    EXPECT_FALSE(IsValidSystemTime(Date(1700, 1, 1)));
    EXPECT_FALSE(IsValidSystemTime(Date(2400, 1, 1)));
    EXPECT_FALSE(IsValidSystemTime(Date(2024, 1, 32)));
    std::string text;
    EXPECT_EQ(FormatExifDateTime(Date(2024, 3, 7), &text), 1);
    EXPECT_EQ(text, "2024:03:07 13:05:09");
    EXPECT_TRUE(IsNonZeroInt64(std::int64_t(1) << 40));
    EXPECT_FALSE(IsNonZeroInt64(0));
}

TEST(ShellUtils, DatesTravelOnTheClipboardAsTheirBlockOrText)
{
    uitest::TestApplication();
    ASSERT_TRUE(CopyDateToClipboard(nullptr, Date(2024, 3, 7)));
    EXPECT_FALSE(CopyDateToClipboard(nullptr, Date(2024, 13, 7)));
    SYSTEMTIME pasted{};
    ASSERT_TRUE(PasteDateFromClipboard(nullptr, &pasted));
    EXPECT_EQ(std::memcmp(&pasted, &static_cast<const SYSTEMTIME&>(Date(2024, 3, 7)), sizeof(SYSTEMTIME)), 0);

    // A block that is not 16 bytes, or that holds month 13, is refused with a zero date.
    const UINT format = RegisterClipboardFormat(kSystemTimeClipboardFormat);
    for (std::size_t size : {8u, 15u, 17u}) {
        ClipboardWriter writer;
        writer.Set(format, std::vector<BYTE>(size, 7));
        ASSERT_TRUE(writer.Commit());
        EXPECT_FALSE(PasteDateFromClipboard(nullptr, &pasted)) << size;
        EXPECT_EQ(pasted.wYear, 0) << size;
    }
    SYSTEMTIME bad = Date(2024, 13, 1);
    ClipboardWriter writer;
    writer.Set(format, std::vector<BYTE>(reinterpret_cast<BYTE*>(&bad), reinterpret_cast<BYTE*>(&bad) + 16));
    ASSERT_TRUE(writer.Commit());
    EXPECT_FALSE(PasteDateFromClipboard(nullptr, &pasted));

    // Text alone is read as a date; a month 13 is no date.
    ClipboardWriter text;
    text.Set(CF_TEXT, std::vector<BYTE>{'1', '3', '/', '4', '0', '/', '2', '0', '2', '4'});
    ASSERT_TRUE(text.Commit());
    EXPECT_FALSE(PasteDateFromClipboard(nullptr, &pasted));
    EXPECT_EQ(pasted.wMonth, 0);
}

TEST(ShellUtils, NumberAndFileNameChecks)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case numbers[] = {{"-3.5", true}, {"+12", true}, {"-", true}, {"", true}, {".5", true},
                            {"1.2.3", false}, {"3e5", false}, {"--1", false}, {" 1", false}};
    for (const Case& c : numbers)
        EXPECT_EQ(ValidateNumberText(nullptr, "t", c.text), c.valid) << c.text;
    const Case names[] = {{"photo.jpg", true}, {" ", false}, {"", false}, {"a:b", false}, {"a|b", false},
                          {"a\"b", false}, {".", false}, {"..", false}, {"...", true}};
    for (const Case& c : names)
        EXPECT_EQ(ValidateFileName(nullptr, c.text), c.valid) << c.text;
}

TEST(ShellUtils, ComboHistoriesKeepWhatFits)
{
    using Items = std::vector<std::string>;
    const Items two{"0123456789", "abcdefghij"};
    EXPECT_EQ(PackComboHistory(two, 0, 20), std::string("0123456789\0\0", 12)) << "11 + 11 bytes exceed 20";
    EXPECT_EQ(PackComboHistory(two, 0, 22), std::string("0123456789\0abcdefghij\0\0", 23));
    EXPECT_EQ(PackComboHistory(two, 1, 0), std::string("0123456789\0\0", 12));
    EXPECT_EQ(UnpackComboHistory(std::string("a\0b\0\0c\0", 7)), (Items{"a", "b"}));
    EXPECT_EQ(UnpackComboHistory(std::string("a\0b", 3)), (Items{"a", "b"})) << "no final zero";

    uitest::TestApplication();
    testsupport::TempDir dir;
    QComboBox combo;
    combo.setEditable(true);
    combo.addItem(QString::fromStdString(dir.path()));
    combo.addItem("/no/such/folder");
    combo.setEditText("/tmp");
    ASSERT_TRUE(SaveComboBoxExHistory(&combo, true, 0, 0, "Software\\Test\\History", "Paths"));
    EXPECT_EQ(combo.itemText(0), "/tmp");
    QComboBox loaded;
    ASSERT_TRUE(LoadComboBoxExHistory(&loaded, "Software\\Test\\History", "Paths"));
    ASSERT_EQ(loaded.count(), 2) << "the missing folder is left out";
    EXPECT_EQ(loaded.itemText(0), "/tmp");
    EXPECT_EQ(loaded.itemText(1).toStdString(), dir.path());
    EXPECT_FALSE(LoadComboBoxExHistory(&loaded, "Software\\Test\\History", "Other"));
}

// Copy and move destinations: the newest that still exists is where the chooser starts; a
// confirmed one moves to the front without a second copy; at most 100 are kept.
TEST(ShellUtils, TransferDestinationsStartAtTheNewestExistingFolder)
{
    const char* key = "Software\\Test\\Transfers";
    testsupport::TempDir dir;
    const std::string a = dir.path() + "/a", b = dir.path() + "/b";
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    EXPECT_EQ(TransferStartFolder(key, "/source"), "/source") << "no history yet";
    RememberTransferDestination(key, a);
    RememberTransferDestination(key, b);
    EXPECT_EQ(TransferStartFolder(key, "/source"), b);
    RememberTransferDestination(key, a);
    EXPECT_EQ(TransferStartFolder(key, "/source"), a);
    std::filesystem::remove(a);
    EXPECT_EQ(TransferStartFolder(key, "/source"), b) << "a destination that is gone is passed over";

    RegKey settings;
    ASSERT_EQ(settings.OpenReadKey(HKEY_CURRENT_USER, key), ERROR_SUCCESS);
    DWORD size = 0;
    std::unique_ptr<BYTE[]> value(settings.ReadValueAlloc("HistMCFDestFolder", &size));
    ASSERT_TRUE(value);
    EXPECT_EQ(UnpackComboHistory({reinterpret_cast<const char*>(value.get()), size}), (std::vector<std::string>{a, b}));
    for (int i = 0; i < 120; ++i)
        RememberTransferDestination(key, dir.path() + "/" + std::to_string(i));
    value.reset(settings.ReadValueAlloc("HistMCFDestFolder", &size));
    ASSERT_TRUE(value);
    const auto kept = UnpackComboHistory({reinterpret_cast<const char*>(value.get()), size});
    ASSERT_EQ(kept.size(), 100u);
    EXPECT_EQ(kept.front(), dir.path() + "/119");
}

TEST(ShellUtils, FileListLinesAreQuotedOrEndAtABlank)
{
    const std::string longPath = "/" + std::string(260, 'x');
    const std::string text = "\"/pics/my photo.jpg\" extra\r\n/pics/a.jpg\tcomment\n" + longPath + "\n/pics/b.jpg\n\n/pics/c.jpg\n";
    EXPECT_EQ(ParseFileListText(text), (std::vector<std::string>{"/pics/my photo.jpg", "/pics/a.jpg", "/pics/b.jpg"}));
}

TEST(ShellUtils, MyPicturesIsTheUserPicturesFolderElseDocumentsElseHome)
{
    const std::string home = std::getenv("HOME");
    const std::string dirs = files::Join(shell::GetSpecialFolder(shell::SpecialFolder::AppData), "user-dirs.dirs");
    ASSERT_EQ(files::CreateFolders(files::ParentPath(dirs)), ERROR_SUCCESS);
    ASSERT_EQ(files::AtomicWriteFile(dirs, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"),
              ERROR_SUCCESS);
    const auto named = [] {
        LPITEMIDLIST list = nullptr;
        const bool found = GetMyPicturesIDList(&list);
        const std::string path = found ? shell::PathFromItemIdList(list) : "(no list)";
        shell::FreeItemIdList(list);
        return path;
    };
    EXPECT_EQ(named(), home);
    ASSERT_EQ(files::CreateFolder(home + "/Dokumente"), ERROR_SUCCESS);
    EXPECT_EQ(named(), home + "/Dokumente");
    ASSERT_EQ(files::CreateFolder(home + "/Bilder"), ERROR_SUCCESS);
    EXPECT_EQ(named(), home + "/Bilder");
    files::DeleteFile(dirs);
}

TEST(ShellUtils, GrayedMenuItemsAndEmptiedSubMenusGo)
{
    uitest::TestApplication();
    CommandTarget target;
    target.Commands().On(1, [] {});
    target.Commands().On(2, [] {});
    target.Commands().OnUpdate(2, [](CmdUI& ui) { ui.Enable(false); });
    target.Commands().OnUpdate(4, [](CmdUI& ui) { ui.Enable(true); });
    QMenu menu;
    const auto add = [](QMenu& to, const char* text, UINT id) { to.addAction(text)->setData(id); };
    add(menu, "handled", 1);
    add(menu, "disabled", 2);
    menu.addSeparator();
    add(menu, "unhandled", 3);
    QMenu* emptied = menu.addMenu("emptied");
    add(*emptied, "unhandled", 3);
    QMenu* kept = menu.addMenu("kept");
    add(*kept, "disabled", 2);
    add(*kept, "enabled by update", 4);
    menu.addAction("no id");
    DeleteGrayedMenuItems(&menu, &target);
    std::vector<std::string> left;
    for (QAction* action : menu.actions())
        left.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    EXPECT_EQ(left, (std::vector<std::string>{"handled", "-", "kept"}));
    ASSERT_EQ(kept->actions().size(), 1);
    EXPECT_EQ(kept->actions()[0]->text(), "enabled by update");
}

TEST(ShellUtils, FileNameDialogAcceptsOnlyAChangedValidName)
{
    uitest::TestApplication();
    std::vector<std::string> warned;
    SetMessageBoxHook([&](QMessageBox& box) {
        warned.push_back(box.text().toStdString());
        return IDOK;
    });
    std::string name = "old.jpg";
    bool okAtStart = true, okAfterBadName = false, stayedAfterBadName = false;
    WhenShown<QDialog>([&](QDialog& dialog) {
        auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(&dialog, 3100));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "old.jpg");
        EXPECT_EQ(edit->maxLength(), 259);
        okAtStart = GetDlgItem(&dialog, IDOK)->isEnabled();
        edit->setText("a/b.jpg");
        okAfterBadName = GetDlgItem(&dialog, IDOK)->isEnabled();
        qobject_cast<QPushButton*>(GetDlgItem(&dialog, IDOK))->click();
        stayedAfterBadName = dialog.isVisible();
        edit->setText("new name.jpg");
        qobject_cast<QPushButton*>(GetDlgItem(&dialog, IDOK))->click();
    });
    EXPECT_EQ(EditFileNameDialog(nullptr, &name), IDOK);
    EXPECT_EQ(name, "new name.jpg");
    EXPECT_FALSE(okAtStart);
    EXPECT_TRUE(okAfterBadName);
    EXPECT_TRUE(stayedAfterBadName);
    EXPECT_EQ(warned.size(), 1u);

    WhenShown<QDialog>([](QDialog& dialog) {
        qobject_cast<QLineEdit*>(GetDlgItem(&dialog, 3100))->setText("other.jpg");
        dialog.reject();
    });
    EXPECT_EQ(EditFileNameDialog(nullptr, &name), 0);
    EXPECT_EQ(name, "new name.jpg");
    SetMessageBoxHook({});
}

TEST(ShellUtils, BrowsingForAProgramFillsPathIconAndDescription)
{
    uitest::TestApplication();
    SetUserLocaleForTesting("zh_TW");
    testsupport::TempDir dir;
    const std::string tool = dir.file("photo tool.sh");
    std::ofstream(tool) << "#!/bin/sh\n";
    ASSERT_EQ(chmod(tool.c_str(), 0755), 0);
    QDialog editors;
    for (int id : {3805, 3866}) {
        auto* edit = new QLineEdit(&editors);
        SetDlgCtrlID(edit, id);
    }
    auto* icon = new QLabel(&editors);
    SetDlgCtrlID(icon, 3864);
    struct Case {
        std::string chosen;
        std::string description;
    };
    for (const Case& c : {Case{tool, "photo tool"}, Case{LUMVEX_VERSIONED_MODULE, "A long description of the module"}}) {
        WhenShown<QFileDialog>([&](QFileDialog& chooser) {
            chooser.selectFile(QString::fromStdString(c.chosen));
            QMetaObject::invokeMethod(&chooser, "accept");
        });
        EXPECT_EQ(BrowseForProgram(&editors), IDOK);
        EXPECT_EQ(GetDlgItemText(&editors, 3866), c.chosen);
        EXPECT_EQ(GetDlgItemText(&editors, 3805), c.description);
        EXPECT_EQ(qobject_cast<QLineEdit*>(GetDlgItem(&editors, 3805))->selectedText().toStdString(), c.description);
        EXPECT_FALSE(icon->pixmap().isNull());
    }
    WhenShown<QFileDialog>([](QFileDialog& chooser) { chooser.reject(); });
    EXPECT_EQ(BrowseForProgram(&editors), IDCANCEL);
    EXPECT_EQ(GetDlgItemText(&editors, 3805), "A long description of the module");
}
