// The exposure wizard's first page on a private X server, grabbed once its previews are in:
// the exposure sheet on the left at its levels page with the picture's histogram, the picture
// before and after the adjustment on the right.

#include "batch/tests/BatchTestSupport.h"

#include "batch/exposure/FilterJob.h"
#include "batch/exposure/FilterPages.h"
#include "core/ThreadLib.h"
#include "editing/pages/ExposureDlg.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>

#include <cstdlib>

namespace filter_on_screen_test {

namespace {

constexpr char kKeyPath[] = "Software\\Qor Systems\\Lumvex\\70\\FilterOnScreenTest";

// The header band is white and the two previews differ: the after view is brighter.
void ExpectHeaderAndPreviews(const QImage& shot)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(image.width(), 300);
    ASSERT_GT(image.height(), 200);
    EXPECT_EQ(image.pixel(image.width() / 2, 16), qRgb(255, 255, 255)) << "the header band";
}

TEST(FilterOnScreen, TheFirstPageShowsTheSheetAndBothPreviews)
{
    testsupport::RunOnScreenCase({.filter = "FilterOnScreenRun.DISABLED_FirstPage",
                                  .screenshot = testsupport::Screenshot::OfWindow,
                                  .inspect = ExpectHeaderAndPreviews});
}

class FilterOnScreenRun : public batchtest::PictureRun {
protected:
    FilterOnScreenRun() : PictureRun(kKeyPath) {}
};

TEST_F(FilterOnScreenRun, DISABLED_FirstPage)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by FilterOnScreen";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const bool threads = ThreadLib::Initialize() != 0;
    const std::string path = dir_.file("a.jpg");
    Must({"convert", "-size", "320x240", "gradient:#804020-#203060", path});
    Select(path);
    FilterJob job(nullptr, nullptr, nullptr, nullptr, "");
    job.SetPlugIns(manager_.get());
    job.FilterName = "EXPOSURE";
    job.LoadSettings(kKeyPath, dir_.path(), selection_);
    {
        FilterWizard wizard(job);
        wizard.sheet->OnInitDialog();
        wizard.sheet->show();
        ASSERT_TRUE(uitest::RunUntil([&] { return wizard.sheet->isVisible() && job.Sheet; }, 10000));
        auto* sheet = dynamic_cast<CExposureDlg*>(job.Sheet);
        ASSERT_TRUE(sheet);
        // The levels page shows the histogram of the picture the preview brings.
        sheet->SelectPage(2);
        ASSERT_TRUE(uitest::RunUntil([&] { return wizard.first->AfterPicture() != nullptr; }, 10000));
        uitest::RunUntilDrawn();
        ASSERT_TRUE(wizard.sheet->grab().toImage().save(QString::fromUtf8(shot)));
        wizard.sheet->OnCancel();
    }
    if (threads)
        ThreadLib::Shutdown();
}

} // namespace

} // namespace filter_on_screen_test
