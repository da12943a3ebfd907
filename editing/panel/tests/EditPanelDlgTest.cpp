// The edit panel shows exactly one of its three dialogs; for the photo editor's kind of host the
// filter dialog leaves the panel's pane while a sheet is open and comes back with the chooser.

#include "editing/panel/EditPanelDlg.h"

#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

namespace {

struct Shown {
    bool filter;
    bool chooser;
    bool alt;
};

Shown ShownOf(CEditPanelDlg& panel)
{
    return Shown{!panel.GetFilterDlg()->isHidden(), !panel.GetSelectionDlg()->isHidden(),
                 !panel.GetAltSelectionDlg()->isHidden()};
}

TEST(EditPanelDlgTest, EachPageShowsOneDialog)
{
    uitest::TestApplication();
    QWidget pane;
    CEditPanelDlg panel;
    panel.Create(&pane);
    Shown shown = ShownOf(panel);
    EXPECT_TRUE(!shown.filter && shown.chooser && !shown.alt) << "the chooser after creation";
    struct Case {
        int page;
        Shown expected;
    };
    for (const Case& c : {Case{CEditPanelDlg::kFilterPage, {true, false, false}},
                          Case{CEditPanelDlg::kAltChooserPage, {false, false, true}},
                          Case{CEditPanelDlg::kChooserPage, {false, true, false}}}) {
        panel.ShowPage(c.page);
        shown = ShownOf(panel);
        EXPECT_EQ(shown.filter, c.expected.filter) << c.page;
        EXPECT_EQ(shown.chooser, c.expected.chooser) << c.page;
        EXPECT_EQ(shown.alt, c.expected.alt) << c.page;
    }
    pane.show();
    panel.resize(300, 500);
    uitest::RunPending();
    EXPECT_EQ(panel.GetSelectionDlg()->size(), QSize(300, 500));
    EXPECT_EQ(panel.GetFilterDlg()->size(), QSize(300, 500));
}

TEST(EditPanelDlgTest, ThePhotoEditorsFilterDialogLeavesThePaneWhileASheetIsOpen)
{
    uitest::TestApplication();
    QWidget frame;
    auto* pane = new QWidget(&frame);
    CEditPanelDlg panel;
    panel.Create(pane);
    panel.GetAltSelectionDlg()->SetHostKind(1);
    frame.show();
    panel.ShowPage(CEditPanelDlg::kFilterPage);
    EXPECT_TRUE(pane->isHidden());
    EXPECT_EQ(panel.GetFilterDlg()->parentWidget(), &frame);
    panel.ShowPage(CEditPanelDlg::kAltChooserPage);
    EXPECT_FALSE(pane->isHidden());
    EXPECT_EQ(panel.GetFilterDlg()->parentWidget(), &panel);
    EXPECT_TRUE(panel.GetFilterDlg()->isHidden());
}

} // namespace
