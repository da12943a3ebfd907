#include "browser/tests/BrowserTestSupport.h"

#include "browser/BrowserOptionAccess.h"
#include "browser/trees/BaseTreeCtrl.h"
#include "core/OptionsPanes.h"

namespace browsertest {
namespace {

TEST(DockingBars, TheEasySelectStripTakesTwentyPixelsOnlyWhenShown)
{
    const TreeBarLayout shown = LayOutTreeBar(235, 600, true);
    EXPECT_TRUE(shown.placeStrip);
    EXPECT_EQ(shown.stripWidth, 20);
    EXPECT_EQ(shown.treeLeft, 20);
    EXPECT_EQ(shown.treeWidth, 215);
    EXPECT_EQ(shown.height, 600);
    const TreeBarLayout hidden = LayOutTreeBar(235, 600, false);
    EXPECT_FALSE(hidden.placeStrip);
    EXPECT_EQ(hidden.treeLeft, 0);
    EXPECT_EQ(hidden.treeWidth, 235);
}

TEST(DockingBars, WhenTheFoldersTreeAndTheCalendarAreMade)
{
    const struct {
        int folders;
        bool startInLastDir;
        bool atCreation;
    } folderCases[] = {{0, true, false}, {-1, true, false}, {0, false, true}, {1, true, true}, {2, false, true}};
    for (const auto& c : folderCases)
        EXPECT_EQ(MakesFolderTreeAtCreation(c.folders, c.startInLastDir), c.atCreation)
            << c.folders << " folders, StartInLastDir " << c.startInLastDir;
    EXPECT_FALSE(MakesCalendarAtCreation(0));
    EXPECT_TRUE(MakesCalendarAtCreation(1));
}

TEST(DockingBars, ImportingNIndexFilesPassesIndicesZeroToNMinusOneWithCountN)
{
    for (const std::vector<std::string>& chosen :
         {std::vector<std::string>{"/d/one.adx"}, std::vector<std::string>{"/d/a.adx", "/d/b.adx", "/d/c.adx"}}) {
        std::vector<std::tuple<std::string, int, int, bool>> calls;
        ImportIndexFiles(chosen, [&](const std::string& path, int index, int count, bool last) {
            calls.emplace_back(path, index, count, last);
        });
        ASSERT_EQ(calls.size(), chosen.size());
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            EXPECT_EQ(std::get<0>(calls[i]), chosen[i]);
            EXPECT_EQ(std::get<1>(calls[i]), static_cast<int>(i));
            EXPECT_EQ(std::get<2>(calls[i]), static_cast<int>(chosen.size()));
            EXPECT_EQ(std::get<3>(calls[i]), i + 1 == chosen.size()) << "only the last browses its disc";
        }
    }
}

class FoldersBar : public BrowserFixture {
protected:
    static void SetEasySelect(CBrowser& browser, int on)
    {
        WithOptions(browser.GetOptions(), &COptions::GetFolderTreeOptions,
                    [on](CFolderTreeOptions& o) { o.showEasySelect = on; });
    }
    static void SetStartInLastDir(CBrowser& browser, int on)
    {
        WithOptions(browser.GetOptions(), &COptions::GetBrowserOptions,
                    [on](CBrowserOptions& o) { o.startInLastDir = on; });
    }
};

TEST_F(FoldersBar, TheStripIsSizedOnlyWhileItsOptionIsOn)
{
    CBrowser& browser = Open();
    ASSERT_TRUE(browser.GetFolderPane()->IsContentCreated()) << "StartInLastDir is off: made with the bar";
    SetEasySelect(browser, 0);
    CFolderTreeBar bar(nullptr);
    bar.Attach(&browser);
    ASSERT_NE(bar.GetStrip(), nullptr);
    EXPECT_TRUE(bar.IsObserving());
    bar.resize(235, 600);
    bar.show();
    uitest::RunPending();
    EXPECT_EQ(bar.GetStrip()->height(), 0) << "the option is off: never given a size";

    SetEasySelect(browser, 1);
    browser.NotifyOptionsChanged(0x04);
    EXPECT_EQ(bar.GetStrip()->height(), 0) << "another pane's options";
    browser.NotifyOptionsChanged(0x20);
    EXPECT_EQ(bar.GetStrip()->geometry(), QRect(bar.Content()->contentsRect().topLeft(),
                                                QSize(kEasySelectWidth, bar.Content()->contentsRect().height())));
    EXPECT_TRUE(bar.GetStrip()->isVisible());
}

TEST_F(FoldersBar, StartingInTheLastFolderWithoutOneDefersTheTreeToTheFirstShow)
{
    CBrowser& browser = Open(false, [](CBrowser& b) { SetStartInLastDir(b, 1); });
    CFolderTreeBar* bar = browser.GetFolderPane();
    ASSERT_EQ(browser.GetViewFilter()->GetFolderCount(), 0);
    EXPECT_FALSE(bar->IsContentCreated());
    EXPECT_EQ(bar->GetStrip(), nullptr);
    EXPECT_FALSE(bar->IsObserving());
    bar->show();
    uitest::RunPending();
    EXPECT_TRUE(bar->IsContentCreated());
    EXPECT_NE(bar->GetStrip(), nullptr);
    EXPECT_TRUE(bar->IsObserving());
}

TEST_F(FoldersBar, ABarThatGoesLeavesTheBrowsersObservable)
{
    CBrowser& browser = Open();
    {
        CFolderTreeBar extra(nullptr);
        extra.Attach(&browser);
        ASSERT_TRUE(extra.IsObserving());
    }
    // Without the detach the notification would reach the destroyed bar.
    browser.NotifyOptionsChanged(0x20);
    SUCCEED();
}

// Panes hidden at the frame's creation open at their own initial size, not at the least a dock
// allows: the properties pane 200 pixels wide, the image basket 140 high.
TEST_F(FoldersBar, PanesShownLaterOpenAtTheirInitialSize)
{
    CBrowser& browser = Open();
    browser.resize(1000, 700);
    browser.show();
    QApplication::processEvents();
    for (UINT id : {UINT(ID_PANE_PROPERTIES), UINT(ID_PANE_IMAGE_BASKET)}) {
        ASSERT_TRUE(browser.GetPane(id)->isHidden());
        browser.RouteCommand(id);
    }
    // The pane is sized once the layout has placed it, and laid out again after that.
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    EXPECT_GE(browser.GetPane(ID_PANE_PROPERTIES)->width(), 195);
    EXPECT_GE(browser.GetPane(ID_PANE_IMAGE_BASKET)->height(), 135);
    browser.hide();
}

} // namespace
} // namespace browsertest
