// The strip on a real X server: an Xvfb of its own runs this executable's on-screen case, which
// shows a window with the view filter's strip above a list of the filter's results, types a
// fixture folder's path into the path box with Enter, waits for the browse to fill the list and
// grabs the X screen. Skipped with a message where Xvfb is missing.

#include "browser/filelist/PaneColors.h"
#include "browser/viewfilter/PathBox.h"
#include "browser/viewfilter/ViewFilterCtrl.h"
#include "browser/viewfilter/tests/ViewFilterTestSupport.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/Tools.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QWindow>

#include <filesystem>
#include <string>
#include <vector>

namespace viewfiltertest {
namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

TEST(PathBoxOnScreen, ATypedFolderFillsTheList)
{
    testsupport::RunOnScreenCase(
        {.filter = "PathBoxOnScreenRun.DISABLED_TypeAndGrab", .width = kScreenWidth, .height = kScreenHeight});
}

// A path typed key by key opens the completion list under the box; Enter, which the list then
// takes first, browses the typed folder all the same (it once only closed the list).
TEST(PathBoxOnScreen, EnterOverTheCompletionListBrowsesTheTypedFolder)
{
    testsupport::RunOnScreenCase({.filter = "PathBoxOnScreenRun.DISABLED_EnterOverTheCompletionList",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

// Run by the cases above on their X server.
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

TEST_F(PathBoxOnScreenRun, DISABLED_EnterOverTheCompletionList)
{
    ASSERT_TRUE(std::getenv("LUMVEX_SCREENSHOT")) << "run by PathBoxOnScreen";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const std::string start = MakeFolder("start");
    const std::string holiday = MakeFolder("holiday");
    MakeFolder("holidays");
    QWidget window;
    window.setGeometry(0, 0, kScreenWidth, kScreenHeight);
    MakeFilter(true, &window);
    CViewFilterCtrl& strip = *filter_->GetControl();
    strip.setGeometry(0, 0, kScreenWidth, CViewFilterCtrl::GetHeight());
    filter_->BrowseToPath(start);
    WaitIdle();
    window.show();
    ASSERT_TRUE(uitest::RunUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10000));
    browser_->browsedFolders.clear();

    CPathBox& box = *strip.GetPathBox();
    QLineEdit* edit = box.Combo()->lineEdit();
    const std::string id = std::to_string(window.winId());
    const QPoint at = edit->mapToGlobal(edit->rect().center());
    auto xdotool = [](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        return testsupport::RunToolAnswer(arguments).status == 0;
    };
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", id}));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()), "click", "1"}));
    ASSERT_TRUE(uitest::RunUntil([&] { return edit->hasFocus(); }, 10000));
    ASSERT_TRUE(xdotool({"key", "ctrl+a", "BackSpace"}));
    // Typed as a user types: the completer reads the folders along the path as they come, and
    // the last letter comes once it has read the folder that holds the typed one.
    ASSERT_TRUE(xdotool({"type", "--delay", "10", holiday.substr(0, holiday.size() - 1)}));
    auto* folders = qobject_cast<QFileSystemModel*>(box.Combo()->completer()->model());
    ASSERT_NE(folders, nullptr);
    const QString parent = QString::fromStdString(std::filesystem::path(holiday).parent_path().string());
    ASSERT_TRUE(uitest::RunUntil([&] { return folders->rowCount(folders->index(parent)) == 3; }, 10000));
    ASSERT_TRUE(xdotool({"type", holiday.substr(holiday.size() - 1)}));
    QAbstractItemView* list = box.Combo()->completer()->popup();
    ASSERT_TRUE(uitest::RunUntil([&] { return list->isVisible() && edit->text().toStdString() == holiday; }, 10000))
        << "the completion list under " << edit->text().toStdString();

    ASSERT_TRUE(xdotool({"key", "Return"}));
    EXPECT_TRUE(uitest::RunUntil([&] { return !browser_->browsedFolders.empty(); }, 10000)) << "Enter browsed";
    WaitIdle();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(browser_->browsedFolders, std::vector<std::vector<std::string>>({{holiday}}));
    EXPECT_EQ(Paths(filter_->GetFolders()), std::vector<std::string>({holiday}));
    DropFilter();
}

} // namespace
} // namespace viewfiltertest
