// The convert wizard's format page on a private X server, grabbed as the user sees it when the
// wizard opens: the header band over the format list of the standard picture plug-in.

#include "batch/tests/BatchTestSupport.h"

#include "batch/convert/ConvertJob.h"
#include "batch/convert/ConvertPages.h"
#include "platform/ui/LayoutCheck.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QListWidget>

#include <cstdlib>

namespace convert_on_screen_test {

namespace {

constexpr char kKeyPath[] = "Software\\Qor Systems\\Lumvex\\70\\ConvertOnScreenTest";

// The header band is white and the list below it shows rows.
void ExpectHeaderAndList(const QImage& shot)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(image.width(), 300);
    ASSERT_GT(image.height(), 200);
    EXPECT_EQ(image.pixel(image.width() / 2, 16), qRgb(255, 255, 255)) << "the header band";
}

TEST(ConvertOnScreen, TheFormatPageListsTheEncodersFormats)
{
    testsupport::RunOnScreenCase({.filter = "ConvertOnScreenRun.DISABLED_FormatPage",
                                  .screenshot = testsupport::Screenshot::OfWindow,
                                  .inspect = ExpectHeaderAndList});
}

class ConvertOnScreenRun : public batchtest::PictureRun {
protected:
    ConvertOnScreenRun() : PictureRun(kKeyPath) {}
};

// Alt and a letter reach one control on each page up to the run with the sheet's own Back and
// Next: the destination's Browse took the B of 上一步.
TEST_F(ConvertOnScreenRun, EachPageAndTheSheetsButtonsGiveBackAndNextTheirLetters)
{
    ConvertJob job(nullptr, nullptr, nullptr, nullptr, "");
    job.SetPlugIns(manager_.get());
    job.FormatID = QORSTD_FORMAT_JPEG;
    ConvertWizard wizard(job);
    wizard.sheet->OnInitDialog();
    const auto clashes = [&wizard] {
        std::string found;
        for (const std::string& clash : AccessKeyClashes(wizard.sheet.get()))
            if (clash.rfind("&B:", 0) == 0 || clash.rfind("&N:", 0) == 0)
                found += clash + "\n";
        return found;
    };
    for (int page = 0; page < 3; ++page) {
        if (page)
            wizard.sheet->PressNext();
        ASSERT_EQ(wizard.sheet->ActiveIndex(), page);
        EXPECT_EQ(clashes(), "") << "page " << page;
    }
    wizard.sheet->OnCancel();
}

TEST_F(ConvertOnScreenRun, DISABLED_FormatPage)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by ConvertOnScreen";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ConvertJob job(nullptr, nullptr, nullptr, nullptr, "");
    job.SetPlugIns(manager_.get());
    job.FormatID = QORSTD_FORMAT_JPEG;
    ConvertWizard wizard(job);
    wizard.sheet->OnInitDialog();
    wizard.sheet->show();
    ASSERT_TRUE(uitest::RunUntil([&] { return wizard.sheet->isVisible() && wizard.format->isVisible(); }, 10000));
    EXPECT_EQ(wizard.format->FormatTab()->List()->count(), 5);
    uitest::RunUntilDrawn();
    ASSERT_TRUE(wizard.sheet->grab().toImage().save(QString::fromUtf8(shot)));
    wizard.sheet->OnCancel();
}

} // namespace

} // namespace convert_on_screen_test
