// The editing mode's panes: the edit panel fills its pane, keeps its minimum and has no close
// button; the preview pane tells the editing manager when it shows or hides.

#include "viewer/EditPanes.h"

#include "platform/ui/TestHarness.h"

#include <QMainWindow>
#include <QScrollArea>

#include <gtest/gtest.h>

TEST(EditPanesTest, TheEditPanelFillsItsPaneKeepsItsMinimumAndCannotBeClosed)
{
    uitest::TestApplication();
    QMainWindow frame;
    auto* panel = new CEditPanel(kEditPanelCaption, &frame);
    frame.addDockWidget(Qt::RightDockWidgetArea, panel);
    frame.resize(600, 500);
    frame.show();
    uitest::RunPending();

    EXPECT_FALSE(panel->features() & QDockWidget::DockWidgetClosable);
    EXPECT_GE(panel->minimumSizeHint().width(), 200);
    EXPECT_GE(panel->minimumSizeHint().height(), 160);
    EXPECT_GE(panel->minimumWidth(), 200);
    EXPECT_GE(panel->minimumHeight(), 160);

    panel->setFloating(true);
    panel->resize(150, 100); // below the minimum
    uitest::RunPending();
    EXPECT_GE(panel->width(), 200);
    EXPECT_GE(panel->height(), 160);
    panel->resize(320, 410);
    uitest::RunPending();
    CEditPanelDlg* dialog = panel->GetPanelDlg();
    EXPECT_TRUE(panel->isAncestorOf(dialog));
    auto* scroller = qobject_cast<QScrollArea*>(panel->widget());
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->widget(), dialog);
    EXPECT_EQ(dialog->width(), scroller->viewport()->width()) << "the panel fills the pane's width";
    EXPECT_GT(dialog->height(), 300);
}

TEST(EditPanesTest, ThePreviewPanesVisibilityReachesTheEditingManager)
{
    uitest::TestApplication();
    QMainWindow frame;
    auto* preview = new CPreviewWnd(kPreviewPaneCaption, kPreviewPaneName, &frame);
    frame.addDockWidget(Qt::RightDockWidgetArea, preview);
    CEditMgr manager;
    manager.Attach(nullptr, nullptr, preview->GetPreviewBar(), nullptr, 0);
    EXPECT_EQ(preview->GetPreviewBar()->GetEditMgr(), &manager);
    frame.show();
    uitest::RunPending();
    EXPECT_TRUE(manager.IsPreviewVisible());
    preview->hide();
    EXPECT_FALSE(manager.IsPreviewVisible());
    preview->show();
    EXPECT_TRUE(manager.IsPreviewVisible());

    // Without an owner nothing is told.
    preview->GetPreviewBar()->SetEditMgr(nullptr);
    preview->hide();
    EXPECT_TRUE(manager.IsPreviewVisible());
}
