// The photo editors' table over fake App Paths values and real program files: which editor is
// the default, what a save writes and a reload finds again, the list-file rule by version, and
// the editing dialog's add, rename, remove and default with a restart in between.

#include "browser/ConfigPhotoEditors.h"
#include "browser/PhotoEditors.h"

#include "platform/settings/Registry.h"
#include "platform/ui/TestHarness.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <sys/stat.h>

namespace {

constexpr char kAppPaths[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr char kTestKey[] = "Software\\Qor Systems\\Lumvex\\70\\EditorsTest";

class PhotoEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        RegDeleteTree(HKEY_LOCAL_MACHINE, "Software\\Microsoft");
        RegDeleteTree(HKEY_CURRENT_USER, kTestKey);
        SetMessageBoxHook([this](QMessageBox& box) {
            messages_.push_back(box.text().toStdString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        CConfigPhotoEditors::DetailsDialog() = details_;
        RegDeleteTree(HKEY_LOCAL_MACHINE, "Software\\Microsoft");
        RegDeleteTree(HKEY_CURRENT_USER, kTestKey);
    }

    // An executable file in the test folder, with a version file when version is given.
    std::string Program(const std::string& name, const char* version = nullptr)
    {
        const std::string path = dir_.path().toStdString() + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n";
        ::chmod(path.c_str(), 0755);
        if (version)
            std::ofstream(path + ".version") << version << "\n";
        return path;
    }
    void AppPath(const std::string& program, const std::string& path)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, (kAppPaths + program).c_str(), KEY_WRITE, &key), ERROR_SUCCESS);
        RegSetValueEx(key, "", REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()), DWORD(path.size() + 1));
        RegCloseKey(key);
    }
    void UserValue(const std::string& name, const std::string& text)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kTestKey, KEY_WRITE, &key), ERROR_SUCCESS);
        RegSetValueEx(key, name.c_str(), REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1));
        RegCloseKey(key);
    }
    std::vector<std::string> Names(const STable_PhotoEditor& table)
    {
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < table.GetCount(); ++i)
            names.push_back(table[i]->name);
        return names;
    }
    std::string DefaultName(const STable_PhotoEditor& table) { return table[table.GetDefaultIndex()]->name; }

    QTemporaryDir dir_;
    std::vector<std::string> messages_;
    std::function<int(QWidget*, PhotoEditor*)> details_ = CConfigPhotoEditors::DetailsDialog();
};

TEST_F(PhotoEditors, AloneTheProgramIsTheDefaultAndTakesSeveralFiles)
{
    STable_PhotoEditor table;
    table.Load(kTestKey);
    ASSERT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.GetDefaultIndex(), 0);
    EXPECT_EQ(table[0]->self, 1);
    EXPECT_EQ(table[0]->multipleFiles, 1);
    EXPECT_EQ(table.GetByCommandId(kFirstEditorCommand + 1), nullptr);
    EXPECT_EQ(table.GetByCommandId(kFirstEditorCommand), table[0]);
}

TEST_F(PhotoEditors, TheSuitesEditorBecomesTheDefaultUnlessANameWasSaved)
{
    AppPath("Quendral2.exe", Program("Quendral2", "2.1.0"));
    AppPath("QORPhotoEditor3.exe", Program("QORPhotoEditor3", "3.0.2"));
    STable_PhotoEditor table;
    table.Load(kTestKey);
    EXPECT_EQ(Names(table), (std::vector<std::string>{kSelfEditorName, "Quendral2 2.1", "QORPhotoEditor3 3.0"}));
    EXPECT_EQ(DefaultName(table), "QORPhotoEditor3 3.0");
    UserValue("", "quendral2 2.1");
    table.Reload();
    EXPECT_EQ(DefaultName(table), "Quendral2 2.1") << "the saved name, in any case, wins";
}

TEST_F(PhotoEditors, AMissingSuiteEditorHandsOverToTheNextKey)
{
    AppPath("QORPhotoEditor3.exe", dir_.path().toStdString() + "/gone");
    AppPath("Quendral3.exe", Program("Quendral3"));
    STable_PhotoEditor table;
    table.Load(kTestKey);
    EXPECT_EQ(Names(table), (std::vector<std::string>{kSelfEditorName, "Quendral3"}));
    EXPECT_EQ(DefaultName(table), "Quendral3");
}

TEST_F(PhotoEditors, AListFileIsForTheSuitesEditorsFromVersion303)
{
    struct Case {
        const char* version;
        bool list;
    };
    for (const Case c : {Case{"3.0.2", false}, Case{"3.0.3", true}, Case{"3.1", true}, Case{nullptr, false}}) {
        PhotoEditor editor{Program("QORPhotoEditor3", c.version), "e", 0, 0, 1, 0};
        std::filesystem::remove(editor.path + ".version");
        if (c.version)
            std::ofstream(editor.path + ".version") << c.version;
        EXPECT_EQ(editor.SupportsFileList(), c.list) << (c.version ? c.version : "none");
    }
    PhotoEditor other{Program("gimp", "9.9.9"), "gimp", 0, 0, 1, 0};
    EXPECT_FALSE(other.SupportsFileList());
}

TEST_F(PhotoEditors, SavedUserEditorsComeBackAndMissingOnesAreDroppedAtTheNextSave)
{
    const std::string kept = Program("keep");
    const std::string lost = Program("lost");
    {
        STable_PhotoEditor table;
        table.Load(kTestKey);
        ASSERT_TRUE(table.AddEditor(new PhotoEditor{kept, "Keep", 0, 0, 1, 0}));
        ASSERT_TRUE(table.AddEditor(new PhotoEditor{lost, "Lost", 0, 0, 0, 0}));
        auto duplicate = std::make_unique<PhotoEditor>(PhotoEditor{kept, "Again", 0, 0, 0, 0});
        EXPECT_FALSE(table.AddEditor(duplicate.get()));
        table.SetDefaultIndex(2);
        table.Save();
    }
    std::filesystem::remove(lost);
    STable_PhotoEditor table;
    table.Load(kTestKey);
    EXPECT_EQ(Names(table), (std::vector<std::string>{kSelfEditorName, "Keep"}));
    EXPECT_EQ(table[1]->multipleFiles, 1);
    EXPECT_EQ(table[0]->multipleFiles, 1) << "the program itself was stored as taking several files";
    table.Save();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kTestKey, KEY_READ, &key), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_NE(RegQueryValueEx(key, "Lost", nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(key, "Keep", nullptr, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(PhotoEditors, RemovingTheDefaultFallsBackToTheLastBuiltInEditor)
{
    AppPath("Quendral.exe", Program("Quendral"));
    STable_PhotoEditor table;
    table.Load(kTestKey);
    table.AddEditor(new PhotoEditor{Program("a"), "A", 0, 0, 0, 0});
    table.AddEditor(new PhotoEditor{Program("b"), "B", 0, 0, 0, 0});
    table.SetDefaultIndex(3);
    EXPECT_FALSE(table.RemoveEditor(table[0])) << "built-in editors stay";
    EXPECT_TRUE(table.RemoveEditor(table[2]));
    EXPECT_EQ(DefaultName(table), "B") << "the default stays the same editor";
    EXPECT_TRUE(table.RemoveEditor(table[2]));
    EXPECT_EQ(DefaultName(table), "Quendral");
}

TEST_F(PhotoEditors, OnlyAProgramThatCanBeStartedIsAnEditor)
{
    const std::string script = Program("tool");
    const std::string plain = dir_.path().toStdString() + "/plain.txt";
    std::ofstream(plain) << "x";
    const std::string entry = dir_.path().toStdString() + "/editor.desktop";
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Picture Tool\nExec=tool %F\nX-AppVersion=2.5.0\n";
    const std::string noExec = dir_.path().toStdString() + "/broken.desktop";
    std::ofstream(noExec) << "[Desktop Entry]\nName=Broken\n";
    for (auto [path, usable] : {std::pair{script, true}, std::pair{entry, true}, std::pair{plain, false},
                                std::pair{noExec, false}, std::pair{dir_.path().toStdString(), false},
                                std::pair{std::string("tool"), false}})
        EXPECT_EQ(IsUsableEditorProgram(path), usable) << path;
    EXPECT_EQ(PhotoEditor::MakeDisplayName(entry), "Picture Tool 2.5");
    PhotoEditor desktop{entry, "Picture Tool", 0, 0, 1, 0};
    EXPECT_EQ(EditorCommand(desktop, {"/p/a b.jpg", "/p/c.jpg"}),
              (std::vector<std::string>{"tool", "/p/a b.jpg", "/p/c.jpg"}));
    PhotoEditor program{script, "tool", 0, 0, 0, 0};
    EXPECT_EQ(EditorCommand(program, {"/p/x;rm.jpg"}), (std::vector<std::string>{script, "/p/x;rm.jpg"}));
}

TEST_F(PhotoEditors, TheDetailsDialogKeepsOnlyAStartableProgram)
{
    PhotoEditor editor{Program("first"), "First", 0, 0, 0, 0};
    CEditorDetailsDlg dialog(nullptr, &editor);
    dialog.OnInitDialog();
    SetDlgItemText(&dialog, 3805, "Renamed");
    SetDlgItemText(&dialog, 3866, (dir_.path().toStdString() + "/nothing").c_str());
    dialog.OnOK();
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_EQ(editor.name, "First") << "refused: the record stays";
    const std::string second = Program("second");
    SetDlgItemText(&dialog, 3866, second.c_str());
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(std::pair(editor.name, editor.path), std::pair(std::string("Renamed"), second));
}

TEST_F(PhotoEditors, EditsInTheDialogSurviveARestart)
{
    const std::string first = Program("first");
    const std::string second = Program("second");
    {
        STable_PhotoEditor table;
        table.Load(kTestKey);
        CConfigPhotoEditors dialog(nullptr);
        dialog.SetTable(&table);
        dialog.OnInitDialog();
        auto click = [&dialog](int id) { qobject_cast<QAbstractButton*>(dialog.Item(id))->click(); };
        EXPECT_FALSE(dialog.Item(3831)->isEnabled()) << "the program itself cannot be removed";
        for (auto [path, name] : {std::pair{first, "First"}, std::pair{second, "Second"}, std::pair{first, "Twice"}}) {
            CConfigPhotoEditors::DetailsDialog() = [path = path, name = name](QWidget*, PhotoEditor* editor) {
                editor->path = path;
                editor->name = name;
                return IDOK;
            };
            click(3888);
        }
        EXPECT_EQ(messages_.size(), 1u) << "a listed program is refused";
        EXPECT_EQ(Names(table), (std::vector<std::string>{kSelfEditorName, "First", "Second"}));
        EXPECT_EQ(dialog.Selected(), table[2]);
        CConfigPhotoEditors::DetailsDialog() = [](QWidget*, PhotoEditor* editor) {
            editor->name = "Second, renamed";
            return IDOK;
        };
        click(3830);
        click(3889);
        auto* list = qobject_cast<QTreeWidget*>(dialog.Item(3863));
        list->topLevelItem(1)->setCheckState(1, Qt::Checked);
        dialog.SelectRow(1);
        click(3831);
        dialog.OnOK();
    }
    STable_PhotoEditor table;
    table.Load(kTestKey);
    EXPECT_EQ(Names(table), (std::vector<std::string>{kSelfEditorName, "Second, renamed"}));
    EXPECT_EQ(DefaultName(table), "Second, renamed");
}

} // namespace
