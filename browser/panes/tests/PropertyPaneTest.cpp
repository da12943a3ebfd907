// The properties pane's tab strip, scrolling host and no-selection page.

#include "browser/panes/PropertyDialog.h"
#include "browser/panes/tests/PropertiesTestSupport.h"


#include <stdexcept>

namespace {

using propstest::PropertiesTest;

// A page of a fixed height whose applicability the test sets.
class FixedPage : public CPropertyDialog {
public:
    FixedPage(IPropertyBar* bar, int height, bool applies) : CPropertyDialog(900, bar), applies_(applies), height_(height) {}
    void UpdateProperties() override {}
    int IsApplicable(const CDirRefTable&) override { return applies_ ? 1 : 0; }
    bool applies_;

protected:
    void OnInitDialog() override { resize(100, height_); }

private:
    int height_;
};

class PropertyTabs : public PropertiesTest {
protected:
    CPropertyTabCtrl& Strip()
    {
        auto* strip = new CPropertyTabCtrl(&Host());
        strip->setGeometry(0, 0, 300, strip->GetStripHeight());
        strip->AddTab("未選取", 1);
        strip->AddTab("資料庫", 2);
        strip->AddTab("檔案", 4);
        strip->AddTab("EXIF", 8);
        strip->SetSelChangeHandler([this](int id) { notices.push_back(id); });
        strip->show();
        strip->LayoutTabs();
        return *strip;
    }

    std::vector<int> notices;
};

TEST_F(PropertyTabs, TheTabHeightIsOddAndTheStripThreeTaller)
{
    CPropertyTabCtrl& strip = Strip();
    EXPECT_EQ(strip.GetTabHeight() % 2, 1);
    EXPECT_EQ(strip.GetStripHeight(), strip.GetTabHeight() + 3);
}

TEST_F(PropertyTabs, AClickOnTheSelectedTabSendsNothing)
{
    CPropertyTabCtrl& strip = Strip();
    strip.SetSelectedIndex(1);
    const CPropertyTabCtrlBtn* tab = strip.GetTab(1);
    const QPoint middle((tab->left_ + tab->right_) / 2, 2);
    propstest::Click(&strip, middle);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(strip.GetSelectedIndex(), 1);
}

TEST_F(PropertyTabs, AClickOnTheOverlapOfTwoTabsSelectsTheEarlier)
{
    CPropertyTabCtrl& strip = Strip();
    strip.SetSelectedIndex(0);
    const CPropertyTabCtrlBtn* second = strip.GetTab(2);
    const CPropertyTabCtrlBtn* first = strip.GetTab(1);
    // The third tab starts inside the second one's top edge.
    ASSERT_LT(second->left_, first->right_);
    const QPoint overlap((second->left_ + first->right_) / 2, 1);
    ASSERT_TRUE(first->region_.containsPoint(overlap, Qt::WindingFill));
    ASSERT_TRUE(second->region_.containsPoint(overlap, Qt::WindingFill));
    propstest::Click(&strip, overlap);
    EXPECT_EQ(strip.GetSelectedIndex(), 1);
    EXPECT_EQ(notices, std::vector<int>({IDC_PROPERTY_TAB_CTRL}));
}

TEST_F(PropertyTabs, NextAndPreviousWrapAround)
{
    CPropertyTabCtrl& strip = Strip();
    strip.SetSelectedIndex(3);
    strip.SelectNextTab();
    EXPECT_EQ(strip.GetSelectedTabId(), 1);
    strip.SelectPreviousTab();
    EXPECT_EQ(strip.GetSelectedTabId(), 8);
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(PropertyTabs, SelectingByIdAndTheSelectedText)
{
    CPropertyTabCtrl& strip = Strip();
    EXPECT_EQ(strip.SelectTabById(4), 1);
    std::string text;
    strip.GetSelectedTabText(text);
    EXPECT_EQ(text, "檔案");
    EXPECT_EQ(strip.SelectTabById(16), 0);
    strip.GetSelectedTabText(text);
    EXPECT_EQ(text, "");
    EXPECT_THROW(strip.GetSelectedTabId(), std::invalid_argument);
    strip.RemoveAllTabs();
    EXPECT_EQ(strip.GetTabCount(), 0);
    EXPECT_EQ(strip.GetSelectedIndex(), -1);
}

TEST_F(PropertiesTest, APageMeasuresItsHeightOnlyOnceItExists)
{
    FixedPage page(bar_.get(), 120, true);
    EXPECT_EQ(page.GetPageHeight(), 0);
    page.Create(&Host());
    EXPECT_EQ(page.GetPageHeight(), 120);
    page.resize(100, 40);
    EXPECT_EQ(page.GetPageHeight(), 120) << "measured once, while laid out as designed";
}

TEST_F(PropertiesTest, TheHostStacksTheApplicablePagesAndScrollsOverThem)
{
    auto* host = new CPropsScrollingWnd(bar_.get(), &Host(300, 200));
    host->setGeometry(0, 0, 300, 200);
    host->show();
    FixedPage a(bar_.get(), 150, true), b(bar_.get(), 80, false), c(bar_.get(), 120, true);
    for (FixedPage* page : {&a, &b, &c}) {
        page->Create(host->PageParent());
        host->AddPage(page);
    }
    host->AddPage(&a);
    EXPECT_EQ(host->Pages().size(), 3u) << "a page is listed once";
    host->LayoutPages(0);
    EXPECT_EQ(host->GetContentHeight(), 270);
    EXPECT_TRUE(a.isVisible());
    EXPECT_FALSE(b.isVisible());
    EXPECT_EQ(c.y(), 150);
    EXPECT_EQ(host->GetScrollMaximum(), 270 - host->viewport()->height());

    a.applies_ = false;
    c.applies_ = false;
    host->LayoutPages(0);
    EXPECT_EQ(host->GetContentHeight(), 0);
    EXPECT_EQ(host->GetScrollMaximum(), 0) << "no applicable page: no scroll range";
    EXPECT_FALSE(a.isVisible());
    EXPECT_FALSE(c.isVisible());

    host->RemoveAllPages();
    EXPECT_TRUE(host->Pages().empty());
}

TEST_F(PropertiesTest, APageThatFillsTheHostTakesItsHeightLessFive)
{
    class FillingPage : public FixedPage {
    public:
        using FixedPage::FixedPage;
        int GetPageHeight() override { return -1; }
    };
    auto* host = new CPropsScrollingWnd(bar_.get(), &Host(300, 200));
    host->setGeometry(0, 0, 300, 200);
    host->show();
    FillingPage page(bar_.get(), 50, true);
    page.Create(host->PageParent());
    host->AddPage(&page);
    host->LayoutPages(0);
    EXPECT_EQ(page.height(), host->viewport()->height() - 5);
}

TEST_F(PropertiesTest, TheNoSelectionPageCountsTheListAndItsDatabaseDates)
{
    CPropsNoSel page(bar_.get());
    page.Create(&Host());
    ASSERT_TRUE(page.IsApplicable(bar_->selection));
    page.UpdateProperties();
    EXPECT_EQ(GetDlgItemText(&page, CPropsNoSel::IDC_FOLDERS), "0");
    EXPECT_EQ(GetDlgItemText(&page, CPropsNoSel::IDC_FILES), "0");
    EXPECT_EQ(GetDlgItemText(&page, CPropsNoSel::IDC_FIRST_DATE), "");
    EXPECT_EQ(GetDlgItemText(&page, CPropsNoSel::IDC_LAST_DATE), "");
}

TEST_F(PropertiesTest, PageKeysSendTheNextAndPreviousFileCommands)
{
    FixedPage page(bar_.get(), 50, true);
    page.Create(&Host());
    page.setFocusPolicy(Qt::StrongFocus);
    page.show();
    propstest::Key(&page, Qt::Key_PageDown);
    propstest::Key(&page, Qt::Key_PageUp);
    EXPECT_EQ(commands, std::vector<UINT>({ID_PROPS_NEXT_FILE, ID_PROPS_PREVIOUS_FILE}));
    EXPECT_EQ(bar_->focused, 2);
}

} // namespace
