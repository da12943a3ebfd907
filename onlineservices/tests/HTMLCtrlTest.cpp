#include "onlineservices/HTMLCtrl.h"
#include "onlineservices/Veltora.h"

#include "platform/html/HtmlView.h"
#include "platform/html/ResourceScheme.h"
#include "platform/html/testing/WebEngineTest.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QUrl>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Answers as a case sets, and keeps what it was given.
class RecordingMagicURL : public CMagicURL {
public:
    int translate(const char* link, char* buffer, int size) override
    {
        links.push_back(link);
        sizes.push_back(size);
        if (fill)
            std::memcpy(buffer, fill->data(), std::min<std::size_t>(fill->size(), static_cast<std::size_t>(size)));
        return answer;
    }
    int answer = 1;
    std::unique_ptr<std::string> fill;
    std::vector<std::string> links;
    std::vector<int> sizes;
};

TEST(LinkRule, AVeltoraLinkIsTheHandlersOnlyFromATrustedPageAndWhenItFits)
{
    struct Case {
        const char* what;
        std::string url;
        bool trusted;
        bool withHandler;
        int answer;
        const char* fill; // null: the handler leaves the buffer alone
        bool offered;
        bool proceed;
        std::string next;
    } cases[] = {
        {"capital prefix, filled", "VELTORA:x", true, true, 1, "https://example.org/next", true, false,
         "https://example.org/next"},
        {"empty buffer stays", "veltora:x", true, true, 1, nullptr, true, false, ""},
        {"handler declines", "veltora:x", true, true, 0, nullptr, true, true, ""},
        {"no handler: the browser's", "veltora:x", false, false, 1, nullptr, false, true, ""},
        {"third-party page", "veltora:x", false, true, 1, "https://example.org/next", false, false, ""},
        {"other link", "https://example.org/", false, true, 1, "x", false, true, ""},
        {"259 bytes fit", "veltora:" + std::string(259, 'a'), true, true, 1, nullptr, true, false, ""},
        {"260 bytes refused", "veltora:" + std::string(260, 'a'), true, true, 1, nullptr, false, false, ""},
        {"unterminated answer", "veltora:x", true, true, 1, "", true, false, ""},
    };
    for (const Case& c : cases) {
        RecordingMagicURL handler;
        handler.answer = c.answer;
        if (c.fill)
            handler.fill = std::make_unique<std::string>(*c.fill ? std::string(c.fill) + '\0' : std::string(260, 'h'));
        const veltora::LinkDecision decision = veltora::DecideLink(c.url, c.trusted, c.withHandler ? &handler : nullptr);
        EXPECT_EQ(!handler.links.empty(), c.offered) << c.what;
        if (!handler.links.empty()) {
            EXPECT_EQ(handler.links[0], c.url.substr(8)) << c.what;
            EXPECT_EQ(handler.sizes[0], 260) << c.what;
        }
        EXPECT_EQ(decision.proceed, c.proceed) << c.what;
        EXPECT_EQ(decision.next, c.next) << c.what;
    }
}

TEST(LinkRule, TrustedPagesAreTheServersHostTheStaticFolderAndTheLibrarysOwn)
{
    veltora::TrustedPages trusted{{"Services.Example.com"}, "/data/veltora/EN"};
    struct Case {
        const char* page;
        bool trusted;
    } cases[] = {
        {"https://services.example.com/page.aspx", true},
        {"http://SERVICES.example.com/page.aspx", true},
        {"https://services.example.com.evil.net/", false},
        {"https://evil.net/?services.example.com", false},
        {"file:///data/veltora/EN/0/page.html", true},
        {"file:///data/veltora/EN2/page.html", false},
        {"file:///data/veltora/EN", false},
        {"file:///tmp/page.html", false},
        {"res:///usr/lib/libQORVeltora50.so/banner.html", true},
        {"data:text/html,x", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(veltora::IsTrustedPage(QUrl(QString::fromLatin1(c.page)), trusted), c.trusted) << c.page;
}

TEST(LinkRule, AFrameInsideAPageIsNeverTrustedButTheProgramsOwnAddressIs)
{
    RecordingMagicURL handler;
    HTMLCtrl control(2, &handler);
    control.SetTrustedPages({{"services.example.com"}, {}});
    const QUrl trustedPage(QStringLiteral("https://services.example.com/"));
    const QUrl link(QStringLiteral("veltora:x"));
    EXPECT_FALSE(control.BeforeNavigate({link, trustedPage, false, false}));
    EXPECT_TRUE(handler.links.empty());
    handler.answer = 0;
    EXPECT_TRUE(control.BeforeNavigate({link, QUrl(), true, true}));
    EXPECT_EQ(handler.links.size(), 1u);
}

// Live views: pages in a static-pages folder and outside it, with a "veltora:" link.
class HTMLCtrlLiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        WritePage(dir.file("static/link.html"));
        WritePage(dir.file("elsewhere/link.html"));
        std::ofstream(dir.file("static/next.html")) << "<html><head><title>Next</title></head></html>";
        control.SetTrustedPages({{}, dir.file("static")});
    }
    void WritePage(const std::string& path)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "<html><head><title>Links</title></head><body>"
                               "<a id=magic href=\"VELTORA:open?x=1\">magic</a></body></html>";
    }
    QUrl File(const std::string& name) { return QUrl::fromLocalFile(QString::fromStdString(dir.file(name))); }
    bool Show(const std::string& name)
    {
        control.CreateHTMLWindow(nullptr, 5);
        control.Window()->resize(400, 300);
        static_cast<html::HtmlView*>(control.Window())->SetNavigationHook([this](const html::NavigationRequest& request) {
            asked.push_back(request.url.toString().toStdString());
            return control.BeforeNavigate(request);
        });
        control.Navigate(File(name).toString().toUtf8().constData());
        return uitest::RunUntil([&] { return control.Window()->windowTitle() == QLatin1String("Links"); }, 15000);
    }
    bool Asked(const std::string& url)
    {
        return uitest::RunUntil([&] { return std::find(asked.begin(), asked.end(), url) != asked.end(); }, 15000);
    }
    QWebEngineView* Engine() { return static_cast<html::HtmlView*>(control.Window())->EngineView(); }

    testsupport::TempDir dir{"htmlctrl"};
    RecordingMagicURL handler;
    HTMLCtrl control{2, &handler};
    std::vector<std::string> asked;
};

TEST_F(HTMLCtrlLiveTest, ATrustedPagesLinkGoesToTheHandlerAndTheViewShowsItsAddress)
{
    HTMLTEST_NEED_ENGINE();
    ASSERT_TRUE(Show("static/link.html"));
    EXPECT_FALSE(control.CanGoBack());
    handler.fill = std::make_unique<std::string>(File("static/next.html").toString().toStdString() + '\0');
    ASSERT_TRUE(htmltest::ClickElement(Engine(), "magic"));
    ASSERT_TRUE(uitest::RunUntil([&] { return control.Window()->windowTitle() == QLatin1String("Next"); }, 15000));
    ASSERT_EQ(handler.links.size(), 1u);
    EXPECT_EQ(handler.links[0], "open?x=1");
    EXPECT_TRUE(control.CanGoBack());
}

TEST_F(HTMLCtrlLiveTest, AnotherPagesLinkIsCancelledWithoutTheHandler)
{
    HTMLTEST_NEED_ENGINE();
    ASSERT_TRUE(Show("elsewhere/link.html"));
    handler.fill = std::make_unique<std::string>(File("static/next.html").toString().toStdString() + '\0');
    ASSERT_TRUE(htmltest::ClickElement(Engine(), "magic"));
    ASSERT_TRUE(Asked("veltora:open?x=1"));
    uitest::RunPending();
    EXPECT_TRUE(handler.links.empty());
    EXPECT_EQ(control.Window()->windowTitle().toStdString(), "Links");
}

} // namespace
