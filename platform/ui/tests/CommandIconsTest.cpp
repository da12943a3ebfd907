#include "platform/ui/CommandIcons.h"
#include "platform/ui/Frame.h"
#include "platform/ui/TestHarness.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

int PixelsAbove(const QImage& image, int alpha)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > alpha;
    return count;
}

int PartlyCoveredPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            count += alpha > 0 && alpha < 255;
        }
    return count;
}

QImage Draw(const QIcon& icon, int side, qreal ratio)
{
    return icon.pixmap(QSize(side, side), ratio).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(CommandIconsTest, EveryNameInTheTableIsDrawnAtEveryBarSize)
{
    uitest::TestApplication();
    std::set<std::string> names;
    for (const CommandIconRow& row : CommandIconTable())
        names.insert(row.icon);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const QIcon icon = QIcon::fromTheme(QString::fromStdString(name));
        ASSERT_FALSE(icon.isNull()) << name;
        for (int side : {16, 24, 32})
            for (qreal ratio : {1.0, 2.0}) {
                const QImage image = Draw(icon, side, ratio);
                EXPECT_EQ(image.size(), QSize(side, side) * ratio) << name << " at " << side << " x" << ratio;
                // Thin curves never cover a whole pixel: count the ones at least half covered.
                EXPECT_GT(PixelsAbove(image, 127), side / 2) << name << " at " << side << " x" << ratio;
            }
    }
}

TEST(CommandIconsTest, OneCommandHasOnePicture)
{
    std::map<std::pair<std::string, UINT>, std::string> seen;
    for (const CommandIconRow& row : CommandIconTable()) {
        auto [it, added] = seen.emplace(std::make_pair(std::string(row.module), row.id), row.icon);
        EXPECT_TRUE(added) << row.module << " " << row.id << " is listed twice";
    }
}

// A drawing on whole pixels stays so at every bar size and on a high-density screen: no edge is
// smeared over two pixels by scaling a design to a size it was not made for.
TEST(CommandIconsTest, AxisAlignedDrawingsStaySharp)
{
    uitest::TestApplication();
    const QIcon grid = QIcon::fromTheme(QStringLiteral("view-grid"));
    for (int side : {16, 24, 32})
        for (qreal ratio : {1.0, 2.0}) {
            const QImage image = Draw(grid, side, ratio);
            EXPECT_GT(PixelsAbove(image, 254), 0) << side << " x" << ratio;
            EXPECT_EQ(PartlyCoveredPixels(image), 0) << side << " x" << ratio;
        }
}

// The shipped theme answers even when the desktop names another, and names it lacks still
// come from the desktop's.
TEST(CommandIconsTest, ShippedThemeWinsOverTheDesktops)
{
    uitest::TestApplication();
    EXPECT_FALSE(QIcon::fromTheme(QStringLiteral("tool-magic-wand")).isNull());
    EXPECT_FALSE(QIcon::fromTheme(QStringLiteral("document-open")).isNull());
    EXPECT_TRUE(QIcon::fromTheme(QStringLiteral("no-such-icon-anywhere")).isNull());
}

enum : UINT {
    IDR_BAR = 300,
    IDR_MENU = 301,
    ID_ZOOM_IN = 2238,        // in the table under "Comparator"
    ID_HELP = 2241,           // in the table under "Comparator"
    ID_NAMED_BY_BAR = 40001,  // not in the table; the bar names its picture
    ID_NO_PICTURE = 40002,
};

const StringResource kStrings[] = {
    {ID_ZOOM_IN, "放大影像\n放大"},
    {ID_HELP, "顯示說明\n說明"},
    {ID_NAMED_BY_BAR, "重新整理\n重新整理"},
    {ID_NO_PICTURE, "沒有圖片的命令\n無圖片"},
};
const ToolBarResource kBar[] = {
    {ID_ZOOM_IN, "edit-delete"},  // the table's picture wins over the bar's
    {ID_SEPARATOR, nullptr},
    {ID_HELP, nullptr},
    {ID_NAMED_BY_BAR, "view-refresh"},
    {ID_NO_PICTURE, nullptr},
};
const MenuResource kMenu[] = {
    {MF_POPUP, 0, "檢視(&V)"},
    {0, ID_ZOOM_IN, "放大(&I)"},
    {0, ID_NO_PICTURE, "無圖片(&N)"},
    {MF_END, 0, nullptr},
};

TEST(CommandIconsTest, BarsAndMenusShowTheCommandsPictures)
{
    uitest::TestApplication();
    HINSTANCE module = RegisterStringTable("Comparator", kStrings);
    RegisterToolBar(module, IDR_BAR, kBar);
    RegisterMenu(module, IDR_MENU, kMenu);
    CommandFrame frame(module);
    ASSERT_TRUE(frame.LoadMenu(IDR_MENU));
    QToolBar* bar = frame.AddToolBar("Bar", IDR_BAR);
    ASSERT_NE(bar, nullptr);
    frame.resize(640, 400);
    frame.show();

    const auto pixels = [](const QIcon& icon) { return Draw(icon, 16, 1.0); };
    const QImage zoomIn = pixels(QIcon::fromTheme(QStringLiteral("zoom-in")));
    EXPECT_EQ(pixels(frame.Action(ID_ZOOM_IN)->icon()), zoomIn);
    EXPECT_EQ(pixels(frame.Action(ID_HELP)->icon()), pixels(QIcon::fromTheme(QStringLiteral("help-contents"))));
    EXPECT_EQ(pixels(frame.Action(ID_NAMED_BY_BAR)->icon()), pixels(QIcon::fromTheme(QStringLiteral("view-refresh"))));
    EXPECT_TRUE(frame.Action(ID_NO_PICTURE)->icon().isNull());

    // Buttons with a picture show only it, their text as the tip; one without keeps its text.
    for (UINT id : {ID_ZOOM_IN, ID_HELP, ID_NAMED_BY_BAR}) {
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(frame.Action(id)));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << id;
        EXPECT_FALSE(button->icon().isNull()) << id;
        EXPECT_FALSE(button->toolTip().isEmpty()) << id;
        EXPECT_LT(button->sizeHint().width(), 2 * bar->iconSize().width() + 16) << id;
    }
    EXPECT_EQ(frame.Action(ID_ZOOM_IN)->toolTip(), QStringLiteral("放大"));

    // The menu item shows the same picture as the button.
    QMenu* view = frame.menuBar()->actions().value(0) ? frame.menuBar()->actions().value(0)->menu() : nullptr;
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->actions().isEmpty());
    EXPECT_EQ(pixels(view->actions().first()->icon()), zoomIn);
}

}  // namespace
