// The rotate tool's operation page on a private X server, grabbed as the user sees it: the
// operation buttons with their pictures and the preview of the first picture, turned right.

#include "batch/rotate/RotateJob.h"
#include "batch/rotate/RotatePages.h"
#include "core/RegKey.h"
#include "model/testing/TestContext.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QGuiApplication>

#include <cstdlib>

namespace rotate_on_screen_test {

namespace {

constexpr char kKeyPath[] = "Software\\Qor Systems\\Lumvex\\70\\RotateOnScreenTest";

// The preview is a red-to-blue gradient turned right: red on the right-hand side of the box,
// which lies in the right half of the page.
void ExpectPreviewTurned(const QImage& shot)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(image.width(), 300);
    int reddish = 0, bluish = 0;
    for (int y = image.height() / 3; y < image.height() * 2 / 3; y += 2)
        for (int x = image.width() / 2; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            reddish += c.red() > 180 && c.blue() < 80;
            bluish += c.blue() > 180 && c.red() < 80;
        }
    EXPECT_GT(reddish, 20) << "the preview shows";
    EXPECT_GT(bluish, 20) << "the preview shows";
}

TEST(RotateOnScreen, TheOperationPageShowsItsPreview)
{
    testsupport::RunOnScreenCase({.filter = "RotateOnScreenRun.DISABLED_OperationPage",
                                  .screenshot = testsupport::Screenshot::OfWindow,
                                  .inspect = ExpectPreviewTurned});
}

TEST(RotateOnScreenRun, DISABLED_OperationPage)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by RotateOnScreen";
    uitest::TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir plugIns("rotate-plugins"), journal("rotate-journal"), dir("rotate-files");
    auto manager = plugintest::StartPlugInManager(plugIns.path(), journal.path(), {LUMVEX_QORSTD_MODULE});
    ASSERT_TRUE(manager);
    manager->ScanFolders(PlugInManager::kAllFamilies);
    FolderModelPlugIns modelPlugIns(manager.get());
    modeltest::FolderModelScope scope(&modelPlugIns);
    modeltest::TestDataManagerContext context;
    const std::string picture = dir.file("photo.jpg");
    ASSERT_EQ(testsupport::RunToolAnswer({"convert", "-size", "160x120", "gradient:red-blue", picture}).status, 0);
    CDirRefTable selection;
    selection.Add(context.GetEntry(picture));
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kKeyPath);
    key.WriteDword("BatchRotatePreviousOperation", RotateRight);
    RotateJob job(nullptr, nullptr, nullptr, nullptr, "");
    job.SetPlugIns(manager.get());
    job.LoadSettings(kKeyPath, dir.path(), selection);
    {
        RotateWizard wizard(job);
        wizard.sheet->OnInitDialog();
        wizard.sheet->show();
        ASSERT_TRUE(uitest::RunUntil(
            [&] { return wizard.operations->isVisible() && wizard.operations->ShownPreview(); }, 10000));
        uitest::RunUntilDrawn();
        ASSERT_TRUE(wizard.sheet->grab().toImage().save(QString::fromUtf8(shot)));
        wizard.sheet->OnCancel();
    }
}

} // namespace

} // namespace rotate_on_screen_test
