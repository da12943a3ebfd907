// The full browser on a private X server with the web engine: the banner strip of the library's
// own page, the tool bar, the main view's page and the status bar, grabbed as the user sees it.

#include "onlineservices/PopupBrowser.h"
#include "onlineservices/tests/VeltoraFixture.h"

#include "platform/html/HtmlView.h"
#include "platform/html/ResourceScheme.h"
#include "platform/html/testing/WebEngineTest.h"
#include "platform/ui/TestGrab.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QTimer>
#include <QWebEngineView>

#include <cstdlib>

namespace {

using veltoratest::VeltoraFixture;

const char kPageLibrary[] = "/opt/lumvex/test/libOnScreenPages.so";

// The window sits at 112, 51 on a 1024 by 768 screen (no window manager draws a frame).
void ExpectBrowserDrawn(const QImage& shot)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    const QRgb bannerRight = image.pixel(112 + 800 - 4, 51 + 31 + 5);
    EXPECT_GT(qBlue(bannerRight), qRed(bannerRight) + 60) << "the banner's right picture shows";
    const QRgb page = image.pixel(112 + 400, 51 + 300);
    EXPECT_GT(qRed(page), 200) << "the main view shows its page";
    EXPECT_LT(qBlue(page), 150) << "the main view shows its page";
    std::size_t colours = uitest::DistinctColours(image, QRect(112, 51, 160, 31));
    EXPECT_GT(colours, 3u) << "the tool bar's icons show";
}

TEST(PopupBrowserOnScreen, TheFullBrowserShowsBannerToolBarPageAndStatusBar)
{
    HTMLTEST_NEED_ENGINE();
    testsupport::RunOnScreenCase({.filter = "PopupBrowserOnScreenRun.DISABLED_FullBrowser",
                                  .screenshot = testsupport::Screenshot::OfScreen,
                                  .ignoreLeaks = true,
                                  .inspect = ExpectBrowserDrawn});
}

class PopupBrowserOnScreenRun : public VeltoraFixture {};

TEST_F(PopupBrowserOnScreenRun, DISABLED_FullBrowser)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by PopupBrowserOnScreen";
    HTMLTEST_NEED_ENGINE();
    html::AddResource(kPageLibrary, "WELCOME.HTML",
                      "<html><head><title>Welcome</title></head>"
                      "<body style=\"background:#f0c040;margin:0\"><h1>QORVeltora</h1></body></html>",
                      "text/html");
    CVeltoraBase veltora(&info, "https://services.example.com/soap", nullptr, dataFolder.c_str());
    veltora.SetHasConnected(1);
    const std::string start = html::ResourceUrl(kPageLibrary, "welcome.html").toString().toStdString();
    veltora.ShowPopupBrowser2(start.c_str(), nullptr, 0, nullptr, nullptr);
    auto* browser = dynamic_cast<CPopupBrowser2Dlg*>(WidgetFromHandle(veltora.GetPopupBrowser()));
    ASSERT_NE(browser, nullptr);
    veltora.SendIdleMsgToBrowser2();
    auto* banner = static_cast<html::HtmlView*>(browser->BannerView()->Window());
    auto* main = static_cast<html::HtmlView*>(browser->MainView()->Window());
    ASSERT_TRUE(uitest::RunUntil([&] { return main->windowTitle() == QLatin1String("Welcome"); }, 20000));
    ASSERT_TRUE(uitest::RunUntil(
        [&] {
            return htmltest::Evaluate(banner->EngineView(),
                                      "String(document.images.length == 2 && document.images[1].naturalWidth)") ==
                   "253";
        },
        20000));
    EXPECT_EQ(browser->StatusText()->text().toStdString(), "線上");
    // Two frames of the engine's compositor after the pictures came.
    QEventLoop wait;
    QTimer::singleShot(300, &wait, &QEventLoop::quit);
    wait.exec();
    uitest::RunUntilDrawn();
    ASSERT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(shot)));
    browser->close();
    uitest::DeleteDeferred();
}

} // namespace
