// The Preview, Folders, Organise and Calendar pages: the preview delay's steps, the auto-play
// value outside the options, the easy-select bar's tool-tip box, and the calendar's date kinds.

#include "options/tests/OptionsFixture.h"

#include "options/OptionsPages.h"
#include "options/OptionsResources.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSlider>

namespace {

using optionstest::OptionsFixture;

class PanePages : public OptionsFixture {
protected:
    COptionsDlgTemplate* Page(int number) { return dialog_->FindPage(number); }
    void Click(int page, int id) { qobject_cast<QAbstractButton*>(Page(page)->Item(id))->click(); }
};

TEST_F(PanePages, APreviewDelayBetweenStepsIsWrittenAsItsStep)
{
    WithArea(options_->GetBrowserOptions(), [](CBrowserOptions& b) { b.previewDelay = 15; });
    Open(IDD_OPTIONS_PREVIEW);
    EXPECT_EQ(qobject_cast<QSlider*>(Page(IDD_OPTIONS_PREVIEW)->Item(3245))->value(), 1);
    dialog_->OnOK();
    EXPECT_EQ(dialog_->result(), IDOK);
    EXPECT_EQ(dialog_->ChangeFlags(), 0x2000);
    WithArea(options_->GetBrowserOptions(), [](CBrowserOptions& b) { EXPECT_EQ(b.previewDelay, 10); });
}

TEST_F(PanePages, AutoPlayLivesUnderTheMediaPlugInsKey)
{
    Open(IDD_OPTIONS_PREVIEW);
    EXPECT_EQ(IsDlgButtonChecked(Page(IDD_OPTIONS_PREVIEW), 3254), BST_UNCHECKED);
    Click(IDD_OPTIONS_PREVIEW, 3254);
    dialog_->OnOK();
    EXPECT_EQ(dialog_->result(), IDOK);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Qor Systems\\Lumvex\\Plugins\\ID_Motion", KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueEx(key, "MDEAutoPlay", &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    RegCloseKey(key);
    RegDeleteTree(HKEY_CURRENT_USER, "Software\\Qor Systems\\Lumvex\\Plugins");
}

TEST_F(PanePages, TheEasySelectBarEnablesItsToolTipsWithoutTouchingThem)
{
    struct Case {
        int page;
        int flags;
    };
    for (const Case c : {Case{IDD_OPTIONS_FOLDERS, 0x20}, Case{IDD_OPTIONS_ORGANISE, 0x4}}) {
        SCOPED_TRACE(c.page);
        Open(c.page);
        Click(c.page, 3304);
        EXPECT_FALSE(Page(c.page)->Item(3455)->isEnabled());
        EXPECT_EQ(IsDlgButtonChecked(Page(c.page), 3455), BST_CHECKED);
        dialog_->OnOK();
        EXPECT_EQ(dialog_->ChangeFlags(), c.flags);
    }
    WithArea(options_->GetFolderTreeOptions(), [](CFolderTreeOptions& f) {
        EXPECT_EQ(f.showEasySelect, 0);
        EXPECT_EQ(f.enableEasySelectTooltip, 1);
    });
}

TEST_F(PanePages, AnUnknownCalendarDateKindLeavesTheRadiosClearAndIsKept)
{
    WithArea(options_->GetCalendarViewOptions(), [](CCalendarViewOptions& c) {
        c.groupName = 5;
        c.tagName = 99;
    });
    Open(IDD_OPTIONS_CALENDAR);
    for (int radio : {3150, 3151, 3152, 3153})
        EXPECT_EQ(IsDlgButtonChecked(Page(IDD_OPTIONS_CALENDAR), radio), BST_UNCHECKED) << radio;
    qobject_cast<QComboBox*>(Page(IDD_OPTIONS_CALENDAR)->Item(3149))->setCurrentIndex(1);
    dialog_->OnOK();
    EXPECT_EQ(dialog_->result(), IDOK);
    EXPECT_EQ(dialog_->ChangeFlags(), 0x2);
    WithArea(options_->GetCalendarViewOptions(), [](CCalendarViewOptions& c) {
        EXPECT_EQ(std::pair(c.groupName, c.tagName), std::pair(5, 99));
        EXPECT_EQ(c.startOfWeek, 1);
    });
}

TEST_F(PanePages, EachCalendarDateRadioStoresItsFieldPair)
{
    struct Case {
        int radio;
        int group;
        int tag;
    };
    for (const Case c : {Case{3150, 2, 18}, Case{3151, 8, 61}, Case{3152, 1, 10}}) {
        SCOPED_TRACE(c.radio);
        Open(IDD_OPTIONS_CALENDAR);
        EXPECT_EQ(IsDlgButtonChecked(Page(IDD_OPTIONS_CALENDAR), 3153), BST_CHECKED) << "the default";
        Click(IDD_OPTIONS_CALENDAR, c.radio);
        dialog_->OnOK();
        WithArea(options_->GetCalendarViewOptions(), [&c](CCalendarViewOptions& o) {
            EXPECT_EQ(std::pair(o.groupName, o.tagName), std::pair(c.group, c.tag));
            o.groupName = 1;
            o.tagName = 11;
        });
    }
}

} // namespace
