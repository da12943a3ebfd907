// The resize settings page on a private X server, grabbed as the user sees it when the wizard
// opens: the header band with its title and subtitle over the pixel-size group.

#include "batch/ResizeJob.h"
#include "batch/ResizePages.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>

#include <cstdlib>

namespace {

// The header band is white and the page below it is not: both are drawn.
void ExpectHeaderAndPage(const QImage& shot)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(image.width(), 300);
    ASSERT_GT(image.height(), 200);
    EXPECT_EQ(image.pixel(image.width() / 2, 16), qRgb(255, 255, 255)) << "the header band";
    bool varied = false;
    const QRgb first = image.pixel(image.width() / 2, image.height() / 2);
    for (int y = image.height() / 4; y < image.height() * 3 / 4 && !varied; y += 3)
        for (int x = 4; x < image.width() - 4 && !varied; x += 3)
            varied = image.pixel(x, y) != first;
    EXPECT_TRUE(varied) << "the page's controls show";
}

TEST(ResizeOnScreen, TheSettingsPageShowsItsDefaults)
{
    testsupport::RunOnScreenCase({.filter = "ResizeOnScreenRun.DISABLED_SettingsPage",
                                  .screenshot = testsupport::Screenshot::OfWindow,
                                  .inspect = ExpectHeaderAndPage});
}

TEST(ResizeOnScreenRun, DISABLED_SettingsPage)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by ResizeOnScreen";
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ResizeJob job(nullptr, nullptr, nullptr, nullptr, "");
    ResizeWizard wizard(job);
    wizard.sheet->OnInitDialog();
    wizard.sheet->show();
    ASSERT_TRUE(uitest::RunUntil([&] { return wizard.sheet->isVisible() && wizard.settings->isVisible(); }, 10000));
    uitest::RunUntilDrawn();
    ASSERT_TRUE(wizard.sheet->grab().toImage().save(QString::fromUtf8(shot)));
    wizard.sheet->OnCancel();
}

} // namespace
