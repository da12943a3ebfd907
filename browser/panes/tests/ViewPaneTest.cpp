// The filmstrip's view pane: its content at the first show, and the centred bar whose buttons
// are the browser's commands.

#include "browser/panes/DockingShells.h"
#include "browser/panes/WrapperWnd.h"
#include "browser/panes/tests/PreviewTestSupport.h"

#include "platform/ui/Frame.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace panestest {
namespace {

const StringResource kStrings[] = {
    {2154, "Previous image\nPrevious"}, {2153, "Next image\nNext"},         {2156, "Rotate left\nLeft"},
    {2155, "Rotate right\nRight"},      {2138, "Edit the image\nEdit\nD3"},
};
const ToolBarResource kViewBar[] = {
    {2154, nullptr}, {2153, nullptr},         {ID_SEPARATOR, nullptr}, {2156, nullptr},
    {2155, nullptr}, {ID_SEPARATOR, nullptr}, {2138, nullptr},
};
const ToolBarResource kMainBar[] = {{2153, nullptr}};
// The preview's menu: its first sub-menu holds the size modes.
const MenuResource kPreviewMenu[] = {
    {MF_POPUP, 0, "Preview"},
    {0, ID_PREVIEW_AUTOSIZE, "Fit"},
    {0, ID_PREVIEW_ACTUAL, "Actual"},
    {0, ID_PREVIEW_HALF, "Half"},
    {0, ID_PREVIEW_QUARTER, "Quarter"},
    {0, ID_PREVIEW_EIGHTH, "Eighth"},
    {MF_END, 0, nullptr},
};

HINSTANCE Module()
{
    static HINSTANCE module = [] {
        HINSTANCE m = RegisterStringTable("ViewPaneTest", kStrings);
        RegisterToolBar(m, CViewPane2::kToolBarResource, kViewBar);
        RegisterToolBar(m, 100, kMainBar);
        RegisterMenu(m, IDR_PREVIEW_MENU, kPreviewMenu);
        return m;
    }();
    return module;
}

class ViewPane : public PreviewTest {
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        frame_ = std::make_unique<CommandFrame>(Module());
        frame_->Commands().On(2153, [this] { ++nextImages_; });
        frame_->AddToolBar("Main", 100);
        browser_->SetFrame(frame_->Handle());
    }
    void TearDown() override
    {
        pane_.reset();
        PreviewTest::TearDown();
        frame_.reset();
    }

    CViewPane2& MakePane(int width, int height)
    {
        pane_ = std::make_unique<CViewPane2>(browser_.get(), nullptr, nullptr);
        pane_->resize(width, height);
        return *pane_;
    }

    std::unique_ptr<CommandFrame> frame_;
    std::unique_ptr<CViewPane2> pane_;
    int nextImages_ = 0;
};

// The preview's context menu is sub-menu 0 of menu 404 with the frame's commands, the current
// size mode checked.
TEST_F(ViewPane, ThePreviewsMenuChecksTheCurrentSizeMode)
{
    CViewPane2& pane = MakePane(400, 300);
    pane.show();
    CPreviewCtrl& preview = *pane.GetPreviewCtrl();
    const struct {
        int mode;
        UINT checked;
    } cases[] = {{0, ID_PREVIEW_ACTUAL}, {2, ID_PREVIEW_QUARTER}, {4, ID_PREVIEW_AUTOSIZE}};
    for (const auto& c : cases) {
        SetBrowserOption([&](CBrowserOptions& o) { o.previewMode = c.mode; });
        std::vector<UINT> ids, checked;
        bool frameActions = true;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions()) {
                ids.push_back(action->data().toUInt());
                frameActions = frameActions && action == frame_->Action(action->data().toUInt());
                if (action->isChecked())
                    checked.push_back(action->data().toUInt());
            }
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), preview.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&preview, &event);
        EXPECT_EQ(ids, (std::vector<UINT>{ID_PREVIEW_AUTOSIZE, ID_PREVIEW_ACTUAL, ID_PREVIEW_HALF, ID_PREVIEW_QUARTER,
                                          ID_PREVIEW_EIGHTH}));
        EXPECT_EQ(checked, std::vector<UINT>{c.checked}) << c.mode;
        EXPECT_TRUE(frameActions) << "the commands go to the browser's frame";
    }
}

TEST(ViewPaneRules, TheBarStaysCentred)
{
    EXPECT_EQ(ViewPaneBarRect(400, 300, 28, 120), QRect(140, 272, 120, 28));
    EXPECT_EQ(ViewPaneBarRect(401, 300, 28, 120), QRect(140, 272, 120, 28));
    EXPECT_EQ(ViewPaneBarRect(100, 300, 28, 120), QRect(-10, 272, 120, 28)) << "narrower than the bar";
    EXPECT_EQ(ViewPaneBarRect(101, 300, 28, 120), QRect(-9, 272, 120, 28)) << "rounded towards zero";
}

TEST_F(ViewPane, ContentIsMadeAtTheFirstShow)
{
    CViewPane2& pane = MakePane(400, 300);
    EXPECT_EQ(pane.GetPreviewCtrl(), nullptr);
    pane.show();
    CPreviewCtrl* preview = pane.GetPreviewCtrl();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->objectName(), "PreviewCtrl2");
    EXPECT_EQ(preview->ControlId(), UINT(IDC_PREVIEW_CTRL2));
    ASSERT_NE(pane.GetToolBar(), nullptr);
    const int b = pane.BandHeight();
    EXPECT_EQ(b, pane.GetToolBar()->sizeHint().height() + 3);
    EXPECT_EQ(preview->geometry(), QRect(0, 0, 400, 300 - b));
    const int cx = pane.GetToolBar()->sizeHint().width();
    EXPECT_EQ(pane.GetToolBar()->geometry(), QRect((400 - cx) / 2, 300 - b, cx, b));
    EXPECT_TRUE(pane.GetToolBar()->isVisible());

    pane.hide();
    pane.resize(60, 200);
    pane.show();
    EXPECT_EQ(pane.GetPreviewCtrl(), preview) << "made once";
    EXPECT_LT(pane.GetToolBar()->x(), 0);
    EXPECT_EQ(pane.GetToolBar()->x(), (60 - cx) / 2);
}

TEST_F(ViewPane, ItsNextImageIsTheBrowsersCommand)
{
    CViewPane2& pane = MakePane(400, 300);
    pane.show();
    QAction* next = nullptr;
    for (QAction* action : pane.GetToolBar()->actions())
        if (action->data().toUInt() == 2153)
            next = action;
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next, frame_->FindAction(2153)) << "the main tool bar's own action";
    auto* button = qobject_cast<QToolButton*>(pane.GetToolBar()->widgetForAction(next));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(nextImages_, 1);
    EXPECT_EQ(pane.GetToolBar()->actions().size(), 7);
}

TEST_F(ViewPane, WithoutAFrameThePreviewTakesTheWholePane)
{
    browser_->SetFrame(nullptr);
    CViewPane2& pane = MakePane(300, 200);
    pane.show();
    EXPECT_EQ(pane.GetToolBar(), nullptr);
    EXPECT_EQ(pane.GetPreviewCtrl()->geometry(), QRect(0, 0, 300, 200));
}

} // namespace
} // namespace panestest
