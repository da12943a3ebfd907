#include "photoeditor/frame/OptionsDlg.h"

#include "core/ProgramHelp.h"
#include "core/RegKey.h"
#include "photoeditor/filters/AdobePlugInManager.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

const char kTestProfile[] = "Software\\Qor Systems\\OptionsDialogTest";
const char kLumvexKey[] = "Software\\Qor Systems\\Lumvex";
const char kAppPaths[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Lumvex.exe";

class OptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication().SetRegistryKey("Qor Systems");
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        SetDialogShownHook({});
        SetPluginFolderPicker({});
        SetUndoMemoryProbe({});
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kTestProfile);
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kLumvexKey);
        DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, kAppPaths);
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, uitest::TestApplication().ProfileSectionPath(kWarningSection).c_str());
        uitest::DeleteDeferred();
    }

    template <class Page> Page& Show(COptionsDlg& sheet, int index)
    {
        EXPECT_TRUE(sheet.SetActivePage(index));
        return *dynamic_cast<Page*>(sheet.Page(index));
    }

    static void Click(QWidget* page, int id)
    {
        if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(page, id)))
            button->click();
    }

    ProgramOptions options;
    std::vector<std::string> messages;
};

TEST_F(OptionsDialogTest, GammaTextIsClampedIntoRangeAndMovesTheSpin)
{
    options.GammaCorrect = 1;
    COptionsDlg sheet(nullptr, nullptr, options, true);
    auto& page = Show<CMiscPage>(sheet, 4);
    auto* spin = qobject_cast<QSpinBox*>(GetDlgItem(&page, IDC_PE_OPT_GAMMA_SPIN));
    ASSERT_NE(spin, nullptr);
    struct Case {
        const char* typed;
        double stored;
        int position;
    };
    const Case cases[] = {{"5", 3.0, 300}, {"letters", 0.1, 10}, {"1.57", 1.57, 157}, {"0.05", 0.1, 10}, {"", 0.1, 10}};
    for (const Case& c : cases) {
        SetDlgItemText(&page, IDC_PE_OPT_GAMMA_TEXT, c.typed);
        EXPECT_DOUBLE_EQ(options.GammaValue, c.stored) << c.typed;
        EXPECT_EQ(spin->value(), c.position) << c.typed;
        // Typing never rewrites what the user is typing.
        EXPECT_EQ(GetDlgItemText(&page, IDC_PE_OPT_GAMMA_TEXT), c.typed);
    }
    spin->setValue(222);
    EXPECT_EQ(GetDlgItemText(&page, IDC_PE_OPT_GAMMA_TEXT), "2.22");
    EXPECT_DOUBLE_EQ(options.GammaValue, 2.22);
}

TEST_F(OptionsDialogTest, GammaControlsFollowTheSwitchesAndTheMainProgram)
{
    struct Case {
        int correct, useLumvex;
        bool installed;
        bool ownGammaEnabled, lumvexEnabled;
    };
    const Case cases[] = {
        {0, 0, true, false, false},
        {1, 0, true, true, true},
        {1, 1, true, false, true},
        {1, 0, false, true, false},
    };
    for (const Case& c : cases) {
        DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, kAppPaths);
        if (c.installed) {
            RegKey key;
            key.Open(HKEY_LOCAL_MACHINE, kAppPaths);
            key.WriteString("", "/opt/lumvex/Lumvex7");
        }
        options.GammaCorrect = c.correct;
        options.UseLumvexGamma = c.useLumvex;
        COptionsDlg sheet(nullptr, nullptr, options, true);
        auto& page = Show<CMiscPage>(sheet, 4);
        EXPECT_EQ(GetDlgItem(&page, IDC_PE_OPT_GAMMA_TEXT)->isEnabled(), c.ownGammaEnabled);
        EXPECT_EQ(GetDlgItem(&page, IDC_PE_OPT_GAMMA_SPIN)->isEnabled(), c.ownGammaEnabled);
        EXPECT_EQ(GetDlgItem(&page, IDC_PE_OPT_LUMVEX_GAMMA)->isEnabled(), c.lumvexEnabled);
    }
}

TEST_F(OptionsDialogTest, WarningSwitchesShareTheWarnSenseWithTheProfile)
{
    // Nothing stored: both warn.
    EXPECT_TRUE(IsWarningEnabled(kWarnReadOnly));
    EXPECT_TRUE(IsWarningEnabled(kWarnLostSelection));
    // A 1 left by an older "do not show" box reads as warn, as the page writes it.
    uitest::TestApplication().WriteProfileInt(kWarningSection, kWarnReadOnly, 1);
    uitest::TestApplication().WriteProfileInt(kWarningSection, kWarnLostSelection, 0);
    {
        COptionsDlg sheet(nullptr, nullptr, options, true);
        auto& page = Show<CMiscPage>(sheet, 4);
        EXPECT_EQ(IsDlgButtonChecked(&page, IDC_PE_OPT_WARN_READ_ONLY), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(&page, IDC_PE_OPT_WARN_SELECTION), BST_UNCHECKED);
        Click(&page, IDC_PE_OPT_WARN_READ_ONLY);
        Click(&page, IDC_PE_OPT_WARN_SELECTION);
        sheet.OnOK();
    }
    EXPECT_FALSE(IsWarningEnabled(kWarnReadOnly));
    EXPECT_TRUE(IsWarningEnabled(kWarnLostSelection));
    EXPECT_EQ(uitest::TestApplication().GetProfileInt(kWarningSection, kWarnReadOnly, 7), 0u);
}

TEST_F(OptionsDialogTest, UndoSizeIsCountedIn64BitsAndCheckedAgainstMemory)
{
    struct Case {
        const char* typed;
        int active;
        std::uint64_t available;
        int stored;
        bool kept; // the page refuses to be left
    };
    const std::uint64_t gib = std::uint64_t{1} << 30;
    const Case cases[] = {
        {"0", 1, gib, 0, false},
        {"100", 1, gib, 100 << 20, false},
        // 4096 MB wrapped to 0 bytes in 32 bits; here it is tested against the memory there is.
        {"4096", 1, 2 * gib, static_cast<int>(kMaxUndoBufferBytes), true},
        {"4096", 1, 16 * gib, static_cast<int>(kMaxUndoBufferBytes), false},
        {"2048", 1, 2 * gib, static_cast<int>(kMaxUndoBufferBytes), true},
        // Without undo no memory test is made.
        {"99999", 0, gib, static_cast<int>(kMaxUndoBufferBytes), false},
    };
    for (const Case& c : cases) {
        SetUndoMemoryProbe([&c] { return c.available; });
        messages.clear();
        options.UndoActive = c.active;
        COptionsDlg sheet(nullptr, nullptr, options, true);
        auto& page = Show<CUndoPage>(sheet, 2);
        SetDlgItemText(&page, IDC_PE_OPT_UNDO_SIZE, c.typed);
        EXPECT_EQ(options.UndoBufferSize, c.stored) << c.typed;
        EXPECT_EQ(sheet.SetActivePage(4), !c.kept) << c.typed;
        EXPECT_EQ(sheet.ActiveIndex(), c.kept ? 2 : 4) << c.typed;
        EXPECT_EQ(messages.size(), c.kept ? 1u : 0u) << c.typed;
        // Leaving the page shows what was stored.
        EXPECT_EQ(GetDlgItemText(&page, IDC_PE_OPT_UNDO_SIZE),
                  std::to_string(static_cast<std::uint32_t>(c.stored) >> 20));
    }
}

TEST_F(OptionsDialogTest, UndoSwitchEnablesItsControls)
{
    options.UndoActive = 1;
    COptionsDlg sheet(nullptr, nullptr, options, true);
    auto& page = Show<CUndoPage>(sheet, 2);
    EXPECT_EQ(GetDlgItemText(&page, IDC_PE_OPT_UNDO_SIZE), "60");
    Click(&page, IDC_PE_OPT_UNDO_ACTIVE);
    EXPECT_EQ(options.UndoActive, 0);
    EXPECT_FALSE(GetDlgItem(&page, IDC_PE_OPT_UNDO_SIZE)->isEnabled());
    EXPECT_FALSE(GetDlgItem(&page, IDC_PE_OPT_UNDO_COMPRESS)->isEnabled());
}

class PluginFoldersTest : public OptionsDialogTest {
protected:
    void SetUp() override
    {
        OptionsDialogTest::SetUp();
        folders.AddFolder("/opt/filters");
        folders.AddFolder("/home/me/Filters");
    }

    std::vector<std::string> Listed() const
    {
        std::vector<std::string> listed;
        for (int i = 0; i < folders.GetFolderCount(); ++i) {
            char folder[300] = {};
            folders.GetFolder(i, folder, sizeof folder);
            listed.push_back(folder);
        }
        return listed;
    }

    // Runs the sheet on the Plug-ins page; the hook clicks then presses OK.
    int Run(std::vector<int> clicks, int* changed)
    {
        SetDialogShownHook([clicks](HWND dialog) {
            QWidget* sheet = WidgetFromHandle(dialog);
            auto* page = static_cast<COptionsDlg*>(sheet)->Page(1);
            for (int id : clicks)
                Click(page, id);
            static_cast<COptionsDlg*>(sheet)->OnOK();
        });
        return ShowOptionsDialog(nullptr, &folders, options, 1, changed);
    }

    filters::AdobePlugInManager folders{kTestProfile};
};

TEST_F(PluginFoldersTest, AddedFolderIsAppendedAndADuplicateRefusedWithoutRegardToCase)
{
    std::vector<std::string> picks = {"/srv/more", "/HOME/me/filters"};
    SetPluginFolderPicker([&picks](QWidget*, std::string& folder) {
        folder = picks.front();
        picks.erase(picks.begin());
        return true;
    });
    int changed = 0;
    EXPECT_EQ(Run({IDC_PE_OPT_ADD_PATH, IDC_PE_OPT_ADD_PATH}, &changed), IDOK);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"/opt/filters", "/home/me/Filters", "/srv/more"}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("已經新增過"), std::string::npos);
}

TEST_F(PluginFoldersTest, CancelledPickStillAsksForARescan)
{
    SetPluginFolderPicker([](QWidget*, std::string&) { return false; });
    int changed = 0;
    EXPECT_EQ(Run({IDC_PE_OPT_ADD_PATH}, &changed), IDOK);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"/opt/filters", "/home/me/Filters"}));
}

TEST_F(PluginFoldersTest, OkWithoutVisitingThePageKeepsTheFolders)
{
    // Folders the page could not show must survive a sheet that never built the page.
    folders.AddFolder("/very/" + std::string(280, 'x'));
    const std::vector<std::string> before = Listed();
    SetDialogShownHook([](HWND dialog) { static_cast<COptionsDlg*>(WidgetFromHandle(dialog))->OnOK(); });
    int changed = 7;
    EXPECT_EQ(ShowOptionsDialog(nullptr, &folders, options, 0, &changed), IDOK);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(Listed(), before);
}

TEST_F(PluginFoldersTest, RemovedFolderLeavesTheListOnOk)
{
    SetDialogShownHook([](HWND dialog) {
        auto* sheet = static_cast<COptionsDlg*>(WidgetFromHandle(dialog));
        auto* list = qobject_cast<QTreeWidget*>(GetDlgItem(sheet->Page(1), IDC_PE_OPT_FOLDERS));
        list->setCurrentItem(list->topLevelItem(0));
        Click(sheet->Page(1), IDC_PE_OPT_REMOVE_PATH);
        Click(sheet->Page(1), IDC_PE_OPT_SCAN_AT_START);
        sheet->OnOK();
    });
    int changed = 0;
    EXPECT_EQ(ShowOptionsDialog(nullptr, &folders, options, 1, &changed), IDOK);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Listed(), std::vector<std::string>{"/home/me/Filters"});
    EXPECT_EQ(options.AutoScanPSFolder, 0);
}

TEST_F(OptionsDialogTest, InterfaceChoicesAreWrittenTogetherAndCustomizeEndsAsCancel)
{
    options.SaveWindowState = 2;
    options.MainToolBarSize = 0;
    options.DrawTexturedBkgnd = 0;
    QWidget frame;
    SetDialogShownHook([](HWND dialog) {
        auto* sheet = static_cast<COptionsDlg*>(WidgetFromHandle(dialog));
        QWidget* page = sheet->Page(0);
        EXPECT_EQ(IsDlgButtonChecked(page, IDC_PE_OPT_SAVE_NOTHING), BST_CHECKED);
        Click(page, IDC_PE_OPT_SAVE_SIZE);
        Click(page, IDC_PE_OPT_MAIN_LARGE);
        Click(page, IDC_PE_OPT_CUSTOMIZE);
    });
    EXPECT_EQ(ShowOptionsDialog(&frame, nullptr, options, 0, nullptr, true), IDCANCEL);
    // The pages changed the record in place; the caller puts its copy back.
    EXPECT_EQ(options.SaveWindowState, 1);
    EXPECT_EQ(options.MainToolBarSize, 1);
    EXPECT_EQ(options.DrawTexturedBkgnd, 0);

    COptionsDlg other(nullptr, nullptr, options, false);
    auto& page = Show<CInterfacePage>(other, 0);
    EXPECT_FALSE(GetDlgItem(&page, IDC_PE_OPT_CUSTOMIZE)->isEnabled());
}

TEST_F(OptionsDialogTest, HelpOpensTheOptionsTopicOnEveryPage)
{
    std::vector<int> topics;
    const ProgramHelpOpener previous = SetProgramHelpOpener([&topics](int topic) {
        topics.push_back(topic);
        return LONG{ERROR_SUCCESS};
    });
    COptionsDlg sheet(nullptr, nullptr, options, true);
    for (int page = 0; page < sheet.PageCount(); ++page) {
        sheet.SetActivePage(page);
        sheet.PressHelp();
    }
    SetProgramHelpOpener(previous);
    EXPECT_EQ(topics, std::vector<int>(5, kOptionsHelpTopic));
}

TEST_F(OptionsDialogTest, MainProgramGammaComesFromItsNewestKey)
{
    struct Value {
        const char* key;
        const char* name;
        std::vector<BYTE> data;
        DWORD type;
    };
    auto text = [](const char* s) { return std::vector<BYTE>(s, s + std::strlen(s) + 1); };
    auto dword = [](DWORD v) { return std::vector<BYTE>{BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; };
    auto real = [](double v) {
        std::vector<BYTE> data(sizeof v);
        std::memcpy(data.data(), &v, sizeof v);
        return data;
    };
    const std::string v70 = std::string(kLumvexKey) + "\\70";
    const std::string v50 = std::string(kLumvexKey) + "\\50";
    struct Case {
        const char* name;
        std::vector<Value> values;
        double gamma;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, 1.0},
        {"70 on",
         {{v70.c_str(), "UseGamma", dword(1), REG_DWORD}, {v70.c_str(), "GammaVal", text("2.2"), REG_SZ}},
         2.2},
        {"70 off",
         {{v70.c_str(), "UseGamma", dword(0), REG_DWORD}, {v70.c_str(), "GammaVal", text("2.2"), REG_SZ}},
         1.0},
        // A newer key without a value never falls back to the older keys.
        {"70 empty",
         {{v70.c_str(), "UseGamma", dword(1), REG_DWORD},
          {v50.c_str(), "GammaCorrect", {1}, REG_BINARY},
          {v50.c_str(), "GammaValue", real(1.8), REG_BINARY}},
         1.0},
        {"50 on",
         {{v50.c_str(), "GammaCorrect", {1}, REG_BINARY}, {v50.c_str(), "GammaValue", real(1.8), REG_BINARY}},
         1.8},
        {"root off",
         {{kLumvexKey, "GammaCorrect", {0}, REG_BINARY}, {kLumvexKey, "GammaValue", real(1.8), REG_BINARY}},
         1.0},
        {"root short",
         {{kLumvexKey, "GammaCorrect", {1}, REG_BINARY}, {kLumvexKey, "GammaValue", {1, 2}, REG_BINARY}},
         1.0},
    };
    for (const Case& c : cases) {
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kLumvexKey);
        for (const Value& v : c.values) {
            RegKey key;
            key.Open(HKEY_CURRENT_USER, v.key);
            key.WriteValue(v.name, v.data.data(), static_cast<DWORD>(v.data.size()), v.type);
        }
        EXPECT_DOUBLE_EQ(GetLumvexGamma(), c.gamma) << c.name;
    }
}

} // namespace
