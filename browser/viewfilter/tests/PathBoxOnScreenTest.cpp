// The strip on a real X server: an Xvfb of its own runs this executable's on-screen case, which
// shows a window with the view filter's strip above a list of the filter's results, types a
// fixture folder's path into the path box with Enter, waits for the browse to fill the list and
// grabs the X screen. Skipped with a message where Xvfb is missing.

#include "browser/filelist/PaneColors.h"
#include "browser/viewfilter/PathBox.h"
#include "browser/viewfilter/ViewFilterCtrl.h"
#include "browser/viewfilter/tests/ViewFilterTestSupport.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>

namespace viewfiltertest {
namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

TEST(PathBoxOnScreen, ATypedFolderFillsTheList)
{
    testsupport::RunOnScreenCase(
        {.filter = "PathBoxOnScreenRun.DISABLED_TypeAndGrab", .width = kScreenWidth, .height = kScreenHeight});
}

// Run by the case above on its X server.
class PathBoxOnScreenRun : public ViewFilterTest {};

// Refills the list from the filter's results when a browse is completed (code 20), as the
// browser's file list does.
class ListFiller : public Observer {
public:
    ListFiller(CViewFilter& filter, QListWidget& list) : filter_(filter), list_(list) {}
    bool Update(Observable*, void* hint) override
    {
        if (*static_cast<std::int32_t*>(hint) != 20)
            return false;
        CDirRefTable entries;
        filter_.CopyFilterEntries(entries);
        list_.clear();
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            list_.addItem(QString::fromStdString(entries.GetAtOrNull(i)->GetTitle()));
        return false;
    }

private:
    CViewFilter& filter_;
    QListWidget& list_;
};

TEST_F(PathBoxOnScreenRun, DISABLED_TypeAndGrab)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by PathBoxOnScreen.ATypedFolderFillsTheList";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const std::string fixture = MakeFolder("fixture");
    for (const char* name : {"one.jpg", "two.jpg", "three.jpg", "four.jpg", "five.jpg"})
        WriteFile(std::string("fixture/") + name);

    QWidget window;
    window.setGeometry(0, 0, kScreenWidth, kScreenHeight);
    MakeFilter(true, &window);
    CViewFilterCtrl& strip = *filter_->GetControl();
    strip.setGeometry(0, 0, kScreenWidth, CViewFilterCtrl::GetHeight());
    QListWidget list(&window);
    list.setGeometry(0, CViewFilterCtrl::GetHeight(), kScreenWidth, kScreenHeight - CViewFilterCtrl::GetHeight());
    ListFiller filler(*filter_, list);
    browser_->Attach(&filler);
    filter_->BrowseToPath(MakeFolder("start"));
    window.show();
    ASSERT_TRUE(uitest::RunUntil([&] { return window.isVisible(); }, 10000));

    CPathBox& box = *strip.GetPathBox();
    box.Combo()->setFocus();
    box.Combo()->setEditText(QString::fromStdString(fixture));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(box.Combo()->lineEdit(), &enter);
    ASSERT_TRUE(uitest::RunUntil([&] { return list.count() == 5; }, 10000)) << list.count();
    uitest::RunUntilDrawn();

    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(kScreenWidth, kScreenHeight));
    image.save(QString::fromUtf8(shot));
    const COLORREF top = GetSelectionTintColor();
    const QColor seen = image.pixelColor(kScreenWidth / 2, 0);
    EXPECT_NEAR(seen.red(), int(top & 0xFF), 8);
    EXPECT_NEAR(seen.green(), int((top >> 8) & 0xFF), 8);
    EXPECT_NEAR(seen.blue(), int((top >> 16) & 0xFF), 8);
    // The list's first row carries its text: not every pixel there has the list's background.
    const QRect row = list.visualItemRect(list.item(0)).translated(list.viewport()->mapTo(&window, QPoint(0, 0)));
    const QRgb background = image.pixel(row.right() - 2, row.center().y());
    bool text = false;
    for (int x = row.left(); x < row.left() + 100 && !text; ++x)
        for (int y = row.top(); y <= row.bottom() && !text; ++y)
            text = image.pixel(x, y) != background;
    EXPECT_TRUE(text) << "the first listed name is drawn";
    EXPECT_EQ(box.Combo()->currentText().toStdString(), fixture);
    browser_->Detach(&filler);
    DropFilter();
}

} // namespace
} // namespace viewfiltertest
