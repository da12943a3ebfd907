// The list on a real X server: the private X server runs this executable's on-screen cases. One
// shows a window of 10,000 entries in thumbnails mode, lets the fetch thread bring the
// thumbnails of the first screenful, and grabs the X screen: the screenshot must show the
// thumbnails' colours in the cells. The other switches a small folder through every view mode:
// each shows the items' names, in its model and on its pixels, and the details modes show the
// default columns under their fields' names. Skipped with a message where Xvfb is missing.

#include "browser/filelist/FileListControl.h"
#include "browser/filelist/tests/FileListTestSupport.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "imaging/SharedDib.h"
#include "testsupport/Tools.h"
#include "testsupport/OnScreenCase.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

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
    // The visible items' own thumbnails: the fetch threads start the items around them while
    // the last visible ones are still being made, so a count would not tell.
    const auto madeVisible = [&] {
        for (int item = 0; item < visible; ++item) {
            SharedDib* thumbnail = Producer().Thumbnail(paths_[static_cast<std::size_t>(item)]);
            if (!thumbnail)
                return false;
            thumbnail->Release();
        }
        return true;
    };
    ASSERT_TRUE(uitest::RunUntil(madeVisible, 20000))
        << Producer().ThumbnailCount() << " made, " << visible << " visible";
    uitest::RunUntilDrawn();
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

// The metadata manager's default details columns: field, type, display name and default
// position. A list that has no columns yet takes them in the order of their positions.
struct DefaultColumn {
    int group, tag, type;
    const char* name;
    int position;
};
const DefaultColumn kDefaultColumns[] = {
    {1, 4, 5, "檔案名稱", 0}, {1, 9, 5, "大小 (KB)", 1}, {1, 10, 4, "修改日期", 11}, {2, 19, 5, "說明", 5},
    {2, 21, 0, "評等", 30},   {3, 28, 8, "影像類型", 2}, {3, 31, 5, "影像屬性", 4},
};
const char* const kColumnTitles[] = {"檔案名稱", "大小 (KB)", "影像類型", "修改日期", "影像屬性", "說明", "評等"};

// A context whose metadata manager names the default columns' fields and offers them.
class DefaultColumnsContext : public browsertest::ProducerContext {
public:
    DefaultColumnsContext()
    {
        for (const DefaultColumn& column : kDefaultColumns)
            AddMetadataField(column.group, column.tag, column.type, 0)->name = column.name;
    }
    void AddDefaultColumns(Table<ColumnInfo>& columns) override
    {
        for (const DefaultColumn& column : kDefaultColumns)
            columns.Add(new ColumnInfo{column.tag, column.group, column.position});
    }
};

TEST(FileListOnScreen, EveryViewModeShowsTheNames)
{
    testsupport::RunOnScreenCase({.filter = "FileListNamesOnScreenRun.DISABLED_EveryModeShowsTheNames",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .screenshot = testsupport::Screenshot::OfWindow});
}

// Run by the case above on its X server: the list of a new user, whose options hold no columns.
class FileListNamesOnScreenRun : public FileListTest {
protected:
    void SetUp() override
    {
        FileListTest::SetUp();
        controller_.reset();
        browser_.reset();
        context_ = std::make_unique<DefaultColumnsContext>();
        browser_ = std::make_unique<browsertest::RecordingBrowser>(context_.get());
        controller_ = std::make_unique<TestController>(browser_.get(), 0);
        controller_->fieldNamesFromContext = true;
    }
};

// How many pixels of the area stand out from its most common colour: the strokes of a text.
int Ink(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    int ink = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (std::abs(qRed(it.key()) - qRed(background)) + std::abs(qGreen(it.key()) - qGreen(background)) +
                std::abs(qBlue(it.key()) - qBlue(background)) >
            96)
            ink += it.value();
    return ink;
}

// Where the view mode paints the item's name, in the viewport's coordinates.
QRect NameArea(FileListControl& control, CFileListControllerBase& controller, int mode, int item)
{
    auto* view = qobject_cast<QAbstractItemView*>(control.CurrentView());
    if (view) {
        QRect cell = view->visualRect(view->model()->index(item, 0));
        if (mode == 5) // after the thumbnail
            cell.setLeft(cell.left() + std::min<int>(cell.width() - 3, control.GetCellSize().cx) + 5);
        else // after the small icon
            cell.setLeft(cell.left() + 20);
        return cell;
    }
    if (mode == 3) { // under the large icon
        RECT bounds{};
        control.GetItemBounds(item, &bounds);
        return QRect(QPoint(bounds.left + 2, bounds.top + 40), QPoint(bounds.right - 3, bounds.bottom - 1));
    }
    const SIZE box = controller.GetThumbCellSize();
    const RECT cell = control.GetThumbnailRect(item);
    const RECT label = control.Painter().ComputeLayout(box.cx, box.cy, mode == 4 ? 1 : 0).label;
    return QRect(QPoint(cell.left + 1 + label.left, cell.top + 1 + label.top),
                 QPoint(cell.left + label.right, cell.top + label.bottom));
}

TEST_F(FileListNamesOnScreenRun, DISABLED_EveryModeShowsTheNames)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by FileListOnScreen.EveryViewModeShowsTheNames";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    List({WriteFile("amber.jpg"), WriteFile("birch.png"), WriteFile("cedar.txt")});
    FileListControl control;
    ASSERT_TRUE(control.Create(nullptr, 1, controller_.get(), false));
    control.setGeometry(0, 0, 900, 500);
    control.show();
    ASSERT_TRUE(uitest::RunUntil([&] { return control.isVisible(); }, 10000));
    control.Reload(0);
    const int count = control.GetItemCount();
    ASSERT_EQ(count, 3);

    for (int mode = 0; mode <= 5; ++mode) {
        SCOPED_TRACE("view mode " + std::to_string(mode));
        {
            LockHolder<CFileListOptions> options(browser_->GetOptions()->GetFileListOptions());
            options->flStyle = mode;
        }
        control.ApplyViewMode();
        // No focus mark in a label: an empty label must stay blank.
        control.SetFocusedItem(-1);
        auto* view = qobject_cast<QAbstractItemView*>(control.CurrentView());
        EXPECT_EQ(view != nullptr, mode == 1 || mode == 2 || mode == 5) << "the modes that show a model";
        if (view) {
            ASSERT_TRUE(uitest::RunUntil([&] { return view->visualRect(view->model()->index(count - 1, 0)).isValid(); },
                                         10000));
            for (int item = 0; item < count; ++item) {
                const QString name = view->model()->index(item, 0).data(Qt::DisplayRole).toString();
                EXPECT_FALSE(name.isEmpty()) << "item " << item;
                EXPECT_EQ(name.toStdString(), controller_->GetItemTitle(item)) << "item " << item;
            }
        }
        if (auto* tree = qobject_cast<QTreeView*>(view)) {
            QHeaderView* header = tree->header();
            ASSERT_EQ(header->count(), int(std::size(kColumnTitles)));
            const QImage painted = header->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            for (int column = 0; column < header->count(); ++column) {
                SCOPED_TRACE(kColumnTitles[column]);
                EXPECT_EQ(tree->model()->headerData(column, Qt::Horizontal).toString().toStdString(),
                          kColumnTitles[column]);
                const QRect section(header->sectionViewportPosition(column) + 3, 3, header->sectionSize(column) - 6,
                                    header->height() - 6);
                if (section.right() < painted.width()) {
                    EXPECT_GT(Ink(painted, section), 8) << "the header shows the column's title";
                }
            }
        }
        QWidget* viewport = control.CurrentView()->viewport();
        const QImage painted = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (mode == 1)
            painted.save(QString::fromUtf8(shot));
        for (int item = 0; item < count; ++item) {
            const QRect area = NameArea(control, *controller_, mode, item).adjusted(2, 2, -2, -2) & painted.rect();
            ASSERT_GT(area.width(), 8) << "room for the name of item " << item;
            ASSERT_GT(area.height(), 4) << "room for the name of item " << item;
            EXPECT_GT(Ink(painted, area), 8) << "the name of item " << item << " is painted";
        }
    }
}

} // namespace
} // namespace filelisttest
