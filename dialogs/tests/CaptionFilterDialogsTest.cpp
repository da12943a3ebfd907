// The caption dialog's apply-to-all box and result, and the filters dialog's boxes, what OK
// writes and when it counts as cancelled.

#include "dialogs/CaptionFilterDialogs.h"

#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "platform/settings/Registry.h"
#include "platform/ui/TestHarness.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr char kKeyPath[] = "Software\\Qor Systems\\Lumvex\\70\\DialogsTest";

void Click(QWidget* dialog, int id)
{
    qobject_cast<QAbstractButton*>(GetDlgItem(dialog, id))->click();
}

class CaptionDialog : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }
};

TEST_F(CaptionDialog, OneBoxForSeveralPicturesOnlyAndItsAnswer)
{
    struct Case {
        int several;
        bool ticked;
        int applyToAll;
    };
    for (const Case c : {Case{0, true, 0}, Case{1, false, 0}, Case{1, true, 1}}) {
        SCOPED_TRACE(c.several * 2 + c.ticked);
        CSetCaptionDlg dialog(nullptr);
        dialog.SetCaption("old caption");
        dialog.SetTitle("a.jpg");
        dialog.SetSeveral(c.several);
        dialog.OnInitDialog();
        EXPECT_EQ(GetDlgItemText(&dialog, 3315), "old caption");
        EXPECT_EQ(GetDlgItemText(&dialog, 3417), "a.jpg");
        EXPECT_EQ(!dialog.Item(3440)->isHidden(), c.several != 0);
        if (c.ticked)
            CheckDlgButton(&dialog, 3440, BST_CHECKED);
        SetDlgItemText(&dialog, 3315, "new\ncaption");
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), IDOK);
        EXPECT_EQ(dialog.GetCaption(), "new\ncaption");
        EXPECT_EQ(dialog.GetApplyToAll(), c.applyToAll);
    }
}

class FiltersDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        RegDeleteTree(HKEY_CURRENT_USER, kKeyPath);
        options_ = std::make_unique<COptions>(kKeyPath);
    }
    struct Switches {
        int all, images, folders, hidden;
    };
    Switches Read()
    {
        LockedSharedPtr<CFileListOptions> area = options_->GetFileListOptions();
        LockHolder<CFileListOptions> list(area);
        return {list->showAllFiles, list->showImageFiles, list->showFolders, list->showHiddenFiles};
    }
    std::unique_ptr<COptions> options_;
};

TEST_F(FiltersDialog, ShowAllGreysTheKindsButNotHiddenFiles)
{
    CFiltersDlg dialog(nullptr, options_.get());
    dialog.OnInitDialog();
    EXPECT_EQ(IsDlgButtonChecked(&dialog, 3120), BST_CHECKED);
    for (int kind : {3095, 3122, 3124, 3123})
        EXPECT_FALSE(dialog.Item(kind)->isEnabled()) << kind;
    EXPECT_TRUE(dialog.Item(3125)->isEnabled());
    Click(&dialog, 3121);
    for (int kind : {3095, 3122, 3124, 3123})
        EXPECT_TRUE(dialog.Item(kind)->isEnabled()) << kind;
    Click(&dialog, 3120);
    EXPECT_FALSE(dialog.Item(3095)->isEnabled());
}

TEST_F(FiltersDialog, OkWithoutChangesIsCancelled)
{
    CFiltersDlg dialog(nullptr, options_.get());
    dialog.OnInitDialog();
    Click(&dialog, 3121);
    Click(&dialog, 3120);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDCANCEL);
}

TEST_F(FiltersDialog, OkWritesTheChangedSwitchesOnly)
{
    CFiltersDlg dialog(nullptr, options_.get());
    dialog.OnInitDialog();
    Click(&dialog, 3121);
    Click(&dialog, 3123); // folders off
    Click(&dialog, 3125); // hidden files off
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDOK);
    const Switches now = Read();
    EXPECT_EQ(now.all, 0);
    EXPECT_EQ(now.folders, 0);
    EXPECT_EQ(now.hidden, 0);
    EXPECT_EQ(now.images, 1);
}

} // namespace
