// The list on a real X server: an Xvfb of its own runs this executable's on-screen case, which
// shows a window of 10,000 entries in thumbnails mode, lets the fetch thread bring the
// thumbnails of the first screenful, and grabs the X screen. The screenshot must show the
// thumbnails' colours in the cells. Skipped with a message where Xvfb is missing.

#include "browser/filelist/FileListControl.h"
#include "browser/filelist/tests/FileListTestSupport.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "testsupport/Tools.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>

namespace filelisttest {
namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kEntries = 10000;

TEST(FileListOnScreen, TenThousandEntriesShowTheirThumbnails)
{
    testsupport::RunOnScreenCase(
        {.filter = "FileListOnScreenRun.DISABLED_ShowAndGrab", .width = kScreenWidth, .height = kScreenHeight});
}

// Run by the case above on its X server.
class FileListOnScreenRun : public FileListTest {};

TEST_F(FileListOnScreenRun, DISABLED_ShowAndGrab)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by FileListOnScreen.TenThousandEntriesShowTheirThumbnails";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    {
        LockHolder<CFileListOptions> options(browser_->GetOptions()->GetFileListOptions());
        options->flStyle = 0;
    }
    Producer().MakeThumbnails(true);
    ListFiles(kEntries);
    FileListControl control;
    ASSERT_TRUE(control.Create(nullptr, 1, controller_.get(), false));
    control.setGeometry(0, 0, kScreenWidth, kScreenHeight);
    control.show();
    ASSERT_TRUE(uitest::RunUntil([&] { return control.isVisible(); }, 10000));
    control.Reload(0);
    const int visible = control.GetItemsPerRow() * control.GetRowsPerPage();
    ASSERT_GT(visible, 4);
    ASSERT_TRUE(uitest::RunUntil([&] { return Producer().ThumbnailCount() >= std::size_t(visible); }, 20000))
        << Producer().ThumbnailCount() << " of " << visible;
    uitest::RunUntil([] { return false; }, 300);
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(kScreenWidth, kScreenHeight));
    image.save(QString::fromUtf8(shot));
    const SIZE box = controller_->GetThumbCellSize();
    const RECT picture = control.Painter().ComputeLayout(box.cx, box.cy, 0).picture;
    for (int item = 0; item < 3; ++item) {
        const RECT cell = control.GetThumbnailRect(item);
        const QPoint inCell((picture.left + picture.right) / 2 + 1, (picture.top + picture.bottom) / 2 + 1);
        const QPoint centre =
            control.CurrentView()->viewport()->mapTo(&control, QPoint(cell.left, cell.top) + inCell);
        const COLORREF expected = browsertest::ScriptedProducer::ColourOf(paths_[item]);
        const QColor seen = image.pixelColor(centre);
        EXPECT_NEAR(seen.red(), GetRValue(expected), 2) << "item " << item;
        EXPECT_NEAR(seen.green(), GetGValue(expected), 2) << "item " << item;
        EXPECT_NEAR(seen.blue(), GetBValue(expected), 2) << "item " << item;
    }
}

} // namespace
} // namespace filelisttest
