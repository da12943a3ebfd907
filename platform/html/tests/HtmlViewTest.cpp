#include "platform/html/HtmlView.h"
#include "platform/html/ResourceScheme.h"
#include "platform/html/testing/WebEngineTest.h"

#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QWebEngineSettings>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

const char kLibrary[] = "/opt/lumvex/lib/libViewTest.so";

QUrl Page(const char* name)
{
    return html::ResourceUrl(kLibrary, name);
}

void AddPages()
{
    html::AddResource(kLibrary, "FIRST.HTML",
                      "<html><head><title>First page</title></head><body>"
                      "<a id=magic href=\"VELTORA:open?x=1\">magic</a>"
                      "<a id=away target=\"_blank\" href=\"second.html\">away</a>"
                      "<div style=\"height:5000px\">tall</div></body></html>",
                      "text/html");
    html::AddResource(kLibrary, "SECOND.HTML", "<html><head><title>Second page</title></head><body>2</body></html>",
                      "text/html");
}

class HtmlViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        AddPages();
    }
};

TEST_F(HtmlViewTest, WithoutTheEngineTheViewIsAnEmptyFrameThatNavigatesNowhere)
{
    html::SetWebEngineEnabled(false);
    html::HtmlView view(html::kScrollBars);
    html::SetWebEngineEnabled(true);
    EXPECT_FALSE(view.HasEngine());
    int asked = 0;
    view.SetNavigationHook([&](const html::NavigationRequest&) { return ++asked > 0; });
    view.Navigate(Page("first.html"));
    EXPECT_FALSE(view.CanGoBack());
    EXPECT_FALSE(view.CanGoForward());
    EXPECT_EQ(asked, 0);
}

TEST_F(HtmlViewTest, ABundledPageGivesItsTitleAsWindowTextAndBackWaitsForASecondPage)
{
    HTMLTEST_NEED_ENGINE();
    html::HtmlView view(html::kScrollBars);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(htmltest::LoadAndWait(view.EngineView(), Page("first.html")));
    ASSERT_TRUE(uitest::RunUntil([&] { return view.windowTitle() == QLatin1String("First page"); }));
    EXPECT_FALSE(view.CanGoBack());
    // A local page reaches no other local address, its neighbours included: the program
    // navigates.
    view.Navigate(Page("second.html"));
    ASSERT_TRUE(uitest::RunUntil([&] { return view.windowTitle() == QLatin1String("Second page"); }));
    EXPECT_TRUE(view.CanGoBack());
    EXPECT_FALSE(view.CanGoForward());
    view.Back();
    ASSERT_TRUE(uitest::RunUntil([&] { return view.CanGoForward(); }));
}

TEST_F(HtmlViewTest, TheHookSeesALinkWithThePageItCameFromAndCancelsIt)
{
    HTMLTEST_NEED_ENGINE();
    html::HtmlView view(html::kScrollBars);
    std::vector<html::NavigationRequest> seen;
    view.SetNavigationHook([&](const html::NavigationRequest& request) {
        seen.push_back(request);
        return request.url.scheme() != QLatin1String("veltora");
    });
    view.resize(400, 300);
    view.show();
    view.Navigate(Page("first.html"));
    ASSERT_TRUE(uitest::RunUntil([&] { return view.windowTitle() == QLatin1String("First page"); }));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].programmed);
    ASSERT_TRUE(htmltest::ClickElement(view.EngineView(), "magic"));
    ASSERT_TRUE(uitest::RunUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[1].url.toString().toStdString(), "veltora:open?x=1");
    EXPECT_EQ(seen[1].from, Page("first.html"));
    EXPECT_FALSE(seen[1].programmed);
    EXPECT_TRUE(seen[1].mainFrame);
    EXPECT_EQ(view.Url(), Page("first.html"));
}

TEST_F(HtmlViewTest, ALinkThatAsksForANewWindowStaysInTheView)
{
    HTMLTEST_NEED_ENGINE();
    html::HtmlView view(html::kScrollBars);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(htmltest::LoadAndWait(view.EngineView(), Page("first.html")));
    ASSERT_TRUE(htmltest::ClickElement(view.EngineView(), "away"));
    ASSERT_TRUE(uitest::RunUntil([&] { return view.windowTitle() == QLatin1String("Second page"); }));
    EXPECT_EQ(view.Url(), Page("second.html"));
}

TEST_F(HtmlViewTest, OptionZeroGivesNoScrollBarsSelectionMenuOrDrops)
{
    HTMLTEST_NEED_ENGINE();
    struct Case {
        int options;
        bool scrollBars, selection, menu, drops, border;
    } cases[] = {
        {0, false, false, false, false, true},
        {html::kContextMenu | html::kScrollBars | html::kSelection | html::kDrops | html::kNoBorder, true, true, true,
         true, false},
    };
    for (const Case& c : cases) {
        html::HtmlView view(c.options);
        view.resize(400, 300);
        view.show();
        ASSERT_TRUE(htmltest::LoadAndWait(view.EngineView(), Page("first.html")));
        QWebEngineView* engine = view.EngineView();
        // A scroll bar takes its width from the page's client area.
        const std::string widths =
            htmltest::Evaluate(engine, "String(window.innerWidth - document.documentElement.clientWidth)");
        EXPECT_EQ(widths != "0", c.scrollBars) << c.options << " " << widths;
        const std::string select = htmltest::Evaluate(engine, "getComputedStyle(document.body).userSelect");
        EXPECT_EQ(select != "none", c.selection) << c.options << " " << select;
        EXPECT_EQ(engine->contextMenuPolicy() != Qt::NoContextMenu, c.menu) << c.options;
        EXPECT_EQ(engine->acceptDrops(), c.drops) << c.options;
        EXPECT_EQ(view.frameShape() != QFrame::NoFrame, c.border) << c.options;
    }
}

TEST_F(HtmlViewTest, ALocalPageReachesNoOtherFile)
{
    HTMLTEST_NEED_ENGINE();
    testsupport::TempDir dir("html-local");
    std::ofstream(dir.file("secret.txt")) << "secret";
    std::ofstream(dir.file("page.html"))
        << "<html><body><script>"
           "fetch('secret.txt').then(r=>r.text()).then(t=>{document.title='read:'+t},"
           "()=>{document.title='refused'});"
           "</script></body></html>";
    html::HtmlView view(html::kScrollBars);
    view.show();
    view.Navigate(QUrl::fromLocalFile(QString::fromStdString(dir.file("page.html"))));
    ASSERT_TRUE(uitest::RunUntil([&] { return view.windowTitle().startsWith(QLatin1String("re")); }, 15000));
    EXPECT_EQ(view.windowTitle().toStdString(), "refused");
}

} // namespace
