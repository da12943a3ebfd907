// The frame: which pages the tree holds, the page it opens at, what OK and Cancel store and
// report, and the reset.

#include "options/tests/OptionsFixture.h"

#include "core/OptionsViewer.h"
#include "options/OptionsResources.h"
#include "options/testing/PhotoServerStandIn.h"

#include <QAbstractButton>

namespace {

using optionstest::OptionsFixture;

DWORD ReadDword(const char* name, DWORD fallback)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kOptionsKeyPath, KEY_READ, &key) != ERROR_SUCCESS)
        return fallback;
    DWORD value = fallback;
    DWORD size = sizeof value;
    DWORD type = 0;
    if (RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
        value = fallback;
    RegCloseKey(key);
    return value;
}

void Click(QWidget* window, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(window, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

class OptionsDialog : public OptionsFixture {};

TEST_F(OptionsDialog, TreeHoldsDitheringOnlyOnFewColoursAndSharingOnlyWhenInstalled)
{
    struct Case {
        int depth;
        bool server;
        bool dither;
    };
    for (const Case c : {Case{32, false, false}, Case{24, true, false}, Case{16, false, true}, Case{8, true, true}}) {
        SCOPED_TRACE(c.depth);
        OptionsScreenDepth() = [c] { return c.depth; };
        optionstest::PhotoServerScope server(c.server);
        const std::vector<int> pages = Open().PageNumbers();
        EXPECT_EQ(pages.front(), IDD_OPTIONS_GENERAL);
        EXPECT_EQ(std::count(pages.begin(), pages.end(), IDD_OPTIONS_DITHER), c.dither ? 1 : 0);
        EXPECT_EQ(std::count(pages.begin(), pages.end(), IDD_OPTIONS_PHOTOSERVER), c.server ? 1 : 0);
        if (c.server && c.dither) { // every page, in the tree's order
            EXPECT_EQ(pages, (std::vector<int>{IDD_OPTIONS_GENERAL, IDD_OPTIONS_DITHER, IDD_OPTIONS_BROWSER,
                                               IDD_OPTIONS_FILELIST, IDD_OPTIONS_THUMBDISPLAY,
                                               IDD_OPTIONS_THUMBAPPEARANCE, IDD_OPTIONS_DETAILS, IDD_OPTIONS_PREVIEW,
                                               IDD_OPTIONS_FOLDERS, IDD_OPTIONS_ORGANISE, IDD_OPTIONS_CALENDAR,
                                               IDD_OPTIONS_FILEMGMT, IDD_OPTIONS_COLOR, IDD_OPTIONS_PHOTOSERVER,
                                               IDD_OPTIONS_DATABASE, IDD_OPTIONS_VIEWER, IDD_OPTIONS_VIEWERWND}));
        }
    }
}

TEST_F(OptionsDialog, OpensAtTheRememberedPageAndRemembersTheLastOne)
{
    optionstest::PhotoServerScope server(true);
    COptionsDlg& dialog = Open();
    dialog.SelectPage(IDD_OPTIONS_PHOTOSERVER);
    dialog.OnCancel();
    EXPECT_EQ(ReadDword("LastOptionPage", 0), static_cast<DWORD>(IDD_OPTIONS_PHOTOSERVER));
    ASSERT_NE(Open().CurrentPage(), nullptr);
    EXPECT_EQ(dialog_->CurrentPage()->PageNumber(), IDD_OPTIONS_PHOTOSERVER);
    // A page asked for by the caller wins over the remembered one.
    EXPECT_EQ(Open(IDD_OPTIONS_GENERAL).CurrentPage()->PageNumber(), IDD_OPTIONS_GENERAL);
}

TEST_F(OptionsDialog, APageNumberOfNoPageLeavesTheAreaEmptyAndTheButtonsWorking)
{
    COptionsDlg& dialog = Open(171);
    EXPECT_EQ(dialog.CurrentPage(), nullptr);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_EQ(dialog.ChangeFlags(), 0);
}

TEST_F(OptionsDialog, OkWithoutChangesIsCancelAndWritesNothing)
{
    optionstest::PhotoServerScope server(true);
    COptionsDlg& dialog = Open(IDD_OPTIONS_GENERAL);
    dialog.SelectPage(IDD_OPTIONS_PHOTOSERVER);
    dialog.SelectPage(IDD_OPTIONS_GENERAL);
    const optionstest::Store before = SavedStore();
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_EQ(dialog.ChangeFlags(), 0);
    EXPECT_TRUE(WithoutLastPage(optionstest::Diff(before, SavedStore())).empty());
}

TEST_F(OptionsDialog, OkAfterOneChangeWritesThatValueAndReportsItsBits)
{
    COptionsDlg& dialog = Open(IDD_OPTIONS_GENERAL);
    const optionstest::Store before = SavedStore();
    Click(dialog.CurrentPage(), 3302); // tip of the day off
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.ChangeFlags(), 0x281);
    EXPECT_EQ(WithoutLastPage(optionstest::Diff(before, SavedStore())), std::vector<std::string>{"ShowTipOfDay"});
}

TEST_F(OptionsDialog, CancelAfterChangesAndResetWritesNothing)
{
    COptionsDlg& dialog = Open(IDD_OPTIONS_GENERAL);
    WithArea(options_->GetDisplayOptions(), [](CDisplayOptions& d) { d.showTipOfDay = 0; });
    const optionstest::Store before = SavedStore();
    Click(dialog.CurrentPage(), 3253);
    Click(&dialog, IDC_OPT_RESET);
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_EQ(IsDlgButtonChecked(dialog.CurrentPage(), 3302), BST_CHECKED); // the default shows
    dialog.OnCancel();
    EXPECT_EQ(dialog.result(), IDCANCEL);
    const std::vector<std::string> written = WithoutLastPage(optionstest::Diff(before, SavedStore()));
    EXPECT_TRUE(written.empty()) << written.front();
}

TEST_F(OptionsDialog, ResetRefusedAtTheWarningChangesNothing)
{
    COptionsDlg& dialog = Open(IDD_OPTIONS_GENERAL);
    Click(dialog.CurrentPage(), 3302);
    answer_ = IDCANCEL;
    Click(&dialog, IDC_OPT_RESET);
    EXPECT_EQ(IsDlgButtonChecked(dialog.CurrentPage(), 3302), BST_UNCHECKED);
}

} // namespace
