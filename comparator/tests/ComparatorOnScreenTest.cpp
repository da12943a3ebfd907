// The 4-up comparison on a private X server: strips, histograms and both exposure warnings, with
// the active view's red frame, grabbed from the screen.

#include "comparator/tests/ComparatorFixture.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QScreen>

namespace comparatortest {
namespace {

bool HasRedFrame(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(255, 0, 0))
                return true;
    return false;
}

TEST(ComparatorOnScreen, FourUpWithStripsHistogramsAndWarnings)
{
    testsupport::RunOnScreenCase({.filter = "ComparatorTest.DISABLED_FourUpOnScreen",
                                  .width = 1024,
                                  .height = 768,
                                  .screenshot = testsupport::Screenshot::OfScreen,
                                  .ignoreLeaks = true,
                                  .inspect = [](const QImage& image) {
                                      EXPECT_TRUE(HasRedFrame(image)) << "the active view is framed";
                                  }});
}

TEST_F(ComparatorTest, DISABLED_FourUpOnScreen)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by ComparatorOnScreen.FourUpWithStripsHistogramsAndWarnings";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    CImageComparator& c = Open(6, 320, 240);
    c.move(0, 0);
    c.RouteCommand(ID_COMPARE_HISTOGRAM);
    c.RouteCommand(ID_COMPARE_PROPERTIES);
    c.Bar().SetUnderexposureThreshold(60);
    c.Bar().SetOverexposureThreshold(200);
    c.RouteCommand(ID_COMPARE_UE_WARNING);
    c.RouteCommand(ID_COMPARE_OE_WARNING);
    uitest::RunUntilDrawn();
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    ASSERT_FALSE(screen.isNull());
    ASSERT_TRUE(screen.save(QString::fromLocal8Bit(shot)));
}

} // namespace
} // namespace comparatortest
