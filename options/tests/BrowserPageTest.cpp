// The Browser window page: the notification-area switches, the start folder, the scheme's
// default from the machine's company number, and starting with the session as an autostart
// entry.

#include "options/tests/OptionsFixture.h"

#include "core/OptionsBrowser.h"
#include "options/OptionsPages.h"
#include "options/OptionsResources.h"
#include "platform/shell/Autostart.h"
#include "platform/shell/ItemIdList.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QAbstractButton>
#include <QComboBox>

#include <filesystem>

namespace {

using optionstest::OptionsFixture;

class BrowserPage : public OptionsFixture {
protected:
    void SetUp() override
    {
        OptionsFixture::SetUp();
        shell::RemoveAutostartEntry(CGlobalOptions::kAutostartName);
    }
    void TearDown() override
    {
        COptionsNewBrowserDlg::FolderPicker() = picker_;
        OptionsFixture::TearDown();
        RegDeleteTree(HKEY_LOCAL_MACHINE, kOptionsKeyPath);
        shell::RemoveAutostartEntry(CGlobalOptions::kAutostartName);
    }
    COptionsDlgTemplate* Page() { return dialog_->FindPage(IDD_OPTIONS_BROWSER); }
    void Click(int id) { qobject_cast<QAbstractButton*>(Page()->Item(id))->click(); }
    bool Enabled(int id) { return Page()->Item(id)->isEnabled(); }
    UINT Checked(int id) { return IsDlgButtonChecked(Page(), id); }

    std::function<bool(QWidget*, LPCITEMIDLIST, LPITEMIDLIST*)> picker_ = COptionsNewBrowserDlg::FolderPicker();
};

TEST_F(BrowserPage, TheBrowserOpensHereOnAFreshProfileAndTheViewerAtItsOwnPage)
{
    ASSERT_NE(Open().CurrentPage(), nullptr);
    EXPECT_EQ(dialog_->CurrentPage()->PageNumber(), IDD_OPTIONS_BROWSER);
    ASSERT_NE(Open(0, 0).CurrentPage(), nullptr);
    EXPECT_EQ(dialog_->CurrentPage()->PageNumber(), IDD_OPTIONS_VIEWER);
}

TEST_F(BrowserPage, TrayIconSwitchesTheTwoTraySwitchesOffAndBackOn)
{
    WithArea(global_, [](CGlobalOptions& g) { g.showTrayIcon = g.runInTray = 1; });
    Open(IDD_OPTIONS_BROWSER);
    EXPECT_TRUE(Enabled(3206));
    EXPECT_EQ(Checked(3206), BST_CHECKED);
    Click(3205);
    EXPECT_FALSE(Enabled(3206));
    EXPECT_FALSE(Enabled(3208));
    EXPECT_EQ(Checked(3206), BST_UNCHECKED);
    Click(3205);
    EXPECT_TRUE(Enabled(3206));
    EXPECT_TRUE(Enabled(3208));
    EXPECT_EQ(Checked(3206), BST_UNCHECKED);
}

TEST_F(BrowserPage, ResetTakesTheDarkSchemeForTheCompaniesThatShipIt)
{
    struct Case {
        const char* company;
        int scheme;
    };
    for (const Case c : {Case{"11", 2}, Case{"5", 0}, Case{nullptr, 0}}) {
        SCOPED_TRACE(c.company ? c.company : "none");
        RegDeleteTree(HKEY_LOCAL_MACHINE, kOptionsKeyPath);
        if (c.company) {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kOptionsKeyPath, KEY_WRITE, &key), ERROR_SUCCESS);
            RegSetValueEx(key, "CompanyID", REG_SZ, reinterpret_cast<const BYTE*>(c.company),
                          static_cast<DWORD>(strlen(c.company) + 1));
            RegCloseKey(key);
        }
        Open(IDD_OPTIONS_BROWSER);
        qobject_cast<QComboBox*>(Page()->Item(3311))->setCurrentIndex(1);
        dialog_->ResetAllPages();
        EXPECT_EQ(qobject_cast<QComboBox*>(Page()->Item(3311))->currentIndex(), c.scheme);
    }
}

TEST_F(BrowserPage, PickingTheSameFolderAgainIsNoChangeAndAnotherOneIsStored)
{
    testsupport::TempDir folder;
    LPITEMIDLIST list = shell::ItemIdListFromPath(folder.path());
    WithArea(options_->GetBrowserOptions(), [list](CBrowserOptions& b) { b.SetDefaultFolderIDList(list); });
    shell::FreeItemIdList(list);
    std::string answer = folder.path();
    COptionsNewBrowserDlg::FolderPicker() = [&answer](QWidget*, LPCITEMIDLIST, LPITEMIDLIST* chosen) {
        *chosen = shell::ItemIdListFromPath(answer);
        return true;
    };
    Open(IDD_OPTIONS_BROWSER);
    Click(3201);
    Click(3204);
    EXPECT_EQ(Checked(3202), BST_CHECKED) << "the picker moves the choice to the given folder";
    dialog_->OnOK();
    EXPECT_EQ(dialog_->result(), IDCANCEL);

    std::filesystem::create_directory(folder.file("sub"));
    answer = folder.file("sub");
    Open(IDD_OPTIONS_BROWSER);
    Click(3204);
    EXPECT_EQ(GetDlgItemText(Page(), 3203), answer);
    dialog_->OnOK();
    EXPECT_EQ(dialog_->result(), IDOK);
    EXPECT_EQ(dialog_->ChangeFlags(), 0x40);
    LPITEMIDLIST stored = nullptr;
    WithArea(options_->GetBrowserOptions(), [&stored](CBrowserOptions& b) { b.GetDefaultFolderIDList(&stored); });
    shell::ItemIdRecord record;
    ASSERT_TRUE(shell::ItemIdListToRecord(stored, &record));
    EXPECT_EQ(record.path, answer);
    shell::FreeItemIdList(stored);
}

TEST_F(BrowserPage, StartingWithTheSessionWritesAndRemovesAValidAutostartEntry)
{
    const std::string entry = shell::AutostartEntryPath(CGlobalOptions::kAutostartName);
    Open(IDD_OPTIONS_BROWSER);
    Click(3205);
    Click(3208);
    dialog_->OnOK();
    EXPECT_EQ(dialog_->result(), IDOK);
    ASSERT_TRUE(std::filesystem::exists(entry));
    const testsupport::ToolAnswer valid = testsupport::RunToolAnswer({"desktop-file-validate", entry});
    EXPECT_EQ(valid.status, 0) << valid.output;

    Open(IDD_OPTIONS_BROWSER);
    EXPECT_EQ(Checked(3208), BST_CHECKED);
    Click(3208);
    dialog_->OnOK();
    EXPECT_FALSE(std::filesystem::exists(entry));
}

} // namespace
