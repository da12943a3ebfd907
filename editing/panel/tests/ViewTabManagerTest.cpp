// The view tabs: when selecting a tab does something, the keys and clicks on the strip, the zoom
// and spot carried to the new view, the labels, and the photo editor's strip and saved tab.

#include "editing/panel/ViewTabManager.h"

#include "platform/ui/TestHarness.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

struct FreeDib {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};

class ViewTabManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tabs_.Create(nullptr);
        tabs_.resize(300, 250);
        tabs_.show();
        std::memset(picture_->bits, 0x80, picture_->GetImageSize());
        for (CEditDIBView* view : {tabs_.GetSavedView(), tabs_.GetCurrentView(), tabs_.GetEditView()})
            view->SetDib(picture_.get(), TRUE);
        uitest::RunPending();
    }

    void TearDown() override
    {
        for (CEditDIBView* view : {tabs_.GetSavedView(), tabs_.GetCurrentView(), tabs_.GetEditView()})
            view->SetDib(nullptr, FALSE);
    }

    void Key(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(tabs_.TabBar(), &press);
    }

    void Click(int index)
    {
        const QPoint at = tabs_.TabBar()->tabRect(index).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, tabs_.TabBar()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tabs_.TabBar(), &press);
    }

    bool application_ = (uitest::TestApplication(), true);
    std::unique_ptr<Dib, FreeDib> picture_{NewDib(800, 600, 24)};
    CViewTabManager tabs_;
};

TEST_F(ViewTabManagerTest, TheEditTabComesFirstAndReselectingDoesNothingUnlessForced)
{
    EXPECT_EQ(tabs_.GetCurrentTab(), CViewTabManager::kEditTab);
    EXPECT_EQ(tabs_.GetShownView(), tabs_.GetEditView());
    EXPECT_EQ(tabs_.TabCount(), 3);

    // A view shown behind the tabs' back stays until a selection is carried out.
    tabs_.GetSavedView()->show();
    tabs_.SelectTab(CViewTabManager::kEditTab, FALSE);
    EXPECT_FALSE(tabs_.GetSavedView()->isHidden());
    tabs_.SelectTab(CViewTabManager::kEditTab, TRUE);
    EXPECT_TRUE(tabs_.GetSavedView()->isHidden());

    tabs_.GetSavedView()->show();
    Click(CViewTabManager::kEditTab);
    EXPECT_TRUE(tabs_.GetSavedView()->isHidden()) << "a click always forces";
    Click(CViewTabManager::kSavedTab);
    EXPECT_EQ(tabs_.GetCurrentTab(), CViewTabManager::kSavedTab);
    EXPECT_EQ(tabs_.GetShownView(), tabs_.GetSavedView());
    EXPECT_FALSE(tabs_.GetSavedView()->isHidden());
    EXPECT_TRUE(tabs_.GetEditView()->isHidden());
}

TEST_F(ViewTabManagerTest, TheArrowKeysMoveOneTabAndStopAtTheEnds)
{
    struct Step {
        int key;
        int expected;
    };
    tabs_.SelectTab(CViewTabManager::kSavedTab, FALSE);
    for (const Step& step : {Step{Qt::Key_Left, 0}, Step{Qt::Key_Right, 1}, Step{Qt::Key_Right, 2},
                             Step{Qt::Key_Right, 2}, Step{Qt::Key_Left, 1}}) {
        Key(step.key);
        EXPECT_EQ(tabs_.GetCurrentTab(), step.expected) << step.key;
        EXPECT_EQ(tabs_.TabBar()->currentIndex(), step.expected);
    }
}

TEST_F(ViewTabManagerTest, SwitchingFromTheEditTabToTheCurrentTabKeepsZoomAndSpot)
{
    CEditDIBView* edit = tabs_.GetEditView();
    edit->SetZoomAndPreviewZoom(2, 1, FALSE);
    edit->ScrollBy(120, 70);
    const POINT spot = edit->GetScrollPosition();
    ASSERT_NE(spot.x, 0);
    tabs_.SelectTab(CViewTabManager::kCurrentTab, FALSE);
    CEditDIBView* current = tabs_.GetCurrentView();
    int num = 0, den = 0;
    current->GetZoomRatio(&num, &den);
    EXPECT_EQ(num * 1.0 / den, 2.0);
    EXPECT_EQ(current->GetScrollPosition().x, spot.x);
    EXPECT_EQ(current->GetScrollPosition().y, spot.y);
    EXPECT_EQ(tabs_.GetShownViewZoomPercent(), 200);
    EXPECT_EQ(edit->GetScrollPosition().x, spot.x) << "the edit view is left where it was";
}

TEST_F(ViewTabManagerTest, LabelsArePlainWithoutATextAndNameTheProofWithOne)
{
    struct Label {
        void (CViewTabManager::*set)(const char*);
        const char* text;
        int index;
        const char* expected;
    };
    const Label labels[] = {
        {&CViewTabManager::SetCurrentTabLabel, "", 1, "目前"},
        {&CViewTabManager::SetCurrentTabLabel, nullptr, 1, "目前"},
        {&CViewTabManager::SetCurrentTabLabel, "Printer", 1, "目前 (校樣後: Printer)"},
        {&CViewTabManager::SetSavedTabLabel, nullptr, 0, "儲存"},
        {&CViewTabManager::SetSavedTabLabel, "Printer", 0, "儲存 (校樣後 Printer)"},
        {&CViewTabManager::SetEditTabLabel, nullptr, 2, "預覽"},
        {&CViewTabManager::SetEditTabLabel, "亮度", 2, "預覽: 亮度"},
    };
    for (const Label& label : labels) {
        (tabs_.*label.set)(label.text);
        EXPECT_EQ(tabs_.TabLabel(label.index).toStdString(), label.expected) << (label.text ? label.text : "null");
        EXPECT_EQ(tabs_.TabCount(), 3);
    }
    EXPECT_EQ(tabs_.TabBar()->currentIndex(), CViewTabManager::kEditTab) << "relabelling keeps the selection";
}

TEST_F(ViewTabManagerTest, TheEditTabComesAndGoes)
{
    tabs_.ShowEditTab(FALSE);
    EXPECT_FALSE(tabs_.IsEditTabShown());
    EXPECT_EQ(tabs_.TabCount(), 2);
    tabs_.ShowEditTab(TRUE);
    EXPECT_TRUE(tabs_.IsEditTabShown());
    EXPECT_EQ(tabs_.TabLabel(CViewTabManager::kEditTab).toStdString(), "預覽");
}

TEST_F(ViewTabManagerTest, ThePhotoEditorHidesTheStripAndTheSavedTab)
{
    tabs_.ShowTabStrip(FALSE);
    EXPECT_EQ(tabs_.GetEditView()->geometry().top(), 0);
    EXPECT_EQ(tabs_.GetEditView()->height(), tabs_.height());
    tabs_.ShowTabStrip(TRUE);
    EXPECT_EQ(tabs_.GetEditView()->geometry().top(), CViewTabManager::kStripHeight);

    tabs_.ShowSavedTab(FALSE);
    EXPECT_EQ(tabs_.TabCount(), 2);
    EXPECT_EQ(tabs_.CurrentTabIndex(), 0);
    EXPECT_EQ(tabs_.EditTabIndex(), 1);
    tabs_.SelectTab(0, FALSE);
    EXPECT_EQ(tabs_.GetShownView(), tabs_.GetCurrentView());
    tabs_.ShowSavedTab(TRUE);
    EXPECT_EQ(tabs_.TabCount(), 3);
    EXPECT_EQ(tabs_.TabLabel(0).toStdString(), "儲存");
    EXPECT_EQ(tabs_.CurrentTabIndex(), 1);
    EXPECT_EQ(tabs_.GetCurrentTab(), 1) << "the current tab moved along";
}

} // namespace
