#include "browser/panes/WrapperWnd.h"

#include "platform/ui/TestHarness.h"

#include <QToolBar>

namespace {

WrapperLayoutInput Full(int width, int height)
{
    WrapperLayoutInput in;
    in.client = QRect(1, 1, width, height);
    in.hasStrip = true;
    in.hasToolBar = true;
    in.toolBarRowHeight = 25; // band 28
    in.hasPane = true;
    in.hasViewPane = true;
    in.cellHeight = 100;
    return in;
}

TEST(WrapperLayoutTable, SizeControlAndToolBar)
{
    struct Case {
        int width;
        int listStyle;
        bool controlShown;
    } cases[] = {
        {800, 0, true},  {800, 4, true}, {800, 1, false}, {800, 2, false},
        {800, 3, false}, {450, 0, true}, {449, 0, false}, {100, 0, false},
    };
    for (const Case& c : cases) {
        WrapperLayoutInput in = Full(c.width, 600);
        in.listStyle = c.listStyle;
        const WrapperLayout out = ComputeWrapperLayout(in);
        SCOPED_TRACE(testing::Message() << c.width << " style " << c.listStyle);
        EXPECT_EQ(out.strip, QRect(1, 1, c.width, 28));
        EXPECT_EQ(out.sizeControlVisible, c.controlShown);
        const int tw = c.controlShown ? 150 : 0;
        EXPECT_EQ(out.toolBar, QRect(1, 29, c.width - tw, 28));
        EXPECT_EQ(out.sizeControl, QRect(1 + c.width - tw, 29, tw, 28));
        EXPECT_EQ(out.list, QRect(1, 57, c.width, 600 - 56));
    }
}

TEST(WrapperLayoutTable, FilmstripKeepsOneCellForTheList)
{
    struct Case {
        int height;
        int viewHeight;
    } cases[] = {
        {600, 600 - 56 - 112 - 40}, // the list keeps one cell + 52
        {56 + 112 + 40 + 41, 41},
        {56 + 112 + 40 + 40, 40},
        {150, 40}, // never below 40: the list gets shorter than one cell
    };
    for (const Case& c : cases) {
        WrapperLayoutInput in = Full(800, c.height);
        in.filmstrip = true;
        const WrapperLayout out = ComputeWrapperLayout(in);
        SCOPED_TRACE(c.height);
        EXPECT_TRUE(out.viewPaneVisible);
        EXPECT_EQ(out.viewPane, QRect(1, 57, 800, c.viewHeight));
        EXPECT_EQ(out.list.top(), 57 + c.viewHeight);
        EXPECT_EQ(out.list.bottom(), c.height);
    }
    WrapperLayoutInput in = Full(800, 600);
    EXPECT_FALSE(ComputeWrapperLayout(in).viewPaneVisible);
}

TEST(WrapperLayoutTable, SelectiveBrowsingMovesTheRowsBelowTheToolBar)
{
    struct Case {
        bool selective, autoHide;
        int paneWidth, listLeft;
    } cases[] = {
        {true, true, 200, 1 + 7},
        {true, false, 200, 1 + 200},
        {false, false, 200, 1},
        {false, true, 200, 1},
    };
    for (const Case& c : cases) {
        WrapperLayoutInput in = Full(800, 600);
        in.filmstrip = true;
        in.selective = c.selective;
        in.paneAutoHide = c.autoHide;
        in.paneWidth = c.paneWidth;
        const WrapperLayout out = ComputeWrapperLayout(in);
        SCOPED_TRACE(testing::Message() << c.selective << c.autoHide);
        EXPECT_EQ(out.paneVisible, c.selective);
        EXPECT_EQ(out.viewPane.left(), c.listLeft);
        EXPECT_EQ(out.list.left(), c.listLeft);
        EXPECT_EQ(out.list.right(), 800);
        EXPECT_EQ(out.strip.width(), 800);
        EXPECT_EQ(out.toolBar.left(), 1);
        if (c.selective) {
            EXPECT_EQ(out.pane, QRect(1, 57, c.listLeft - 1, 544));
        }
    }
}

class Host : public WrapperHost {
public:
    int ListStyle() const override { return 0; }
    bool FilmstripMode() const override { return filmstrip; }
    int CellHeight() const override { return 100; }
    bool IsSelectiveBrowsing() const override { return selective; }
    bool IsPaneAutoHide() const override { return false; }
    int PaneWidth() const override { return 150; }
    bool filmstrip = true;
    bool selective = true;
};

TEST(WrapperWindow, PlacesTheWindowsItIsGiven)
{
    uitest::TestApplication();
    Host host;
    QWidget frame;
    frame.resize(900, 700);
    auto* wrapper = new CWrapperWnd(host, &frame);
    wrapper->setGeometry(50, 40, 802, 602);
    auto* strip = new QWidget(wrapper);
    auto* bar = new QToolBar(wrapper);
    auto* list = new QWidget(wrapper);
    auto* view = new QWidget(wrapper);
    auto* size = new QWidget(wrapper);
    auto* pane = new QWidget(&frame);
    wrapper->SetChildren(strip, bar, list, view, pane, size);
    frame.show();
    uitest::RunPending();
    wrapper->LayoutChildren();
    const int band = bar->sizeHint().height() + 3;
    EXPECT_EQ(strip->geometry(), QRect(1, 1, 800, 28));
    EXPECT_EQ(bar->geometry(), QRect(1, 29, 650, band));
    EXPECT_TRUE(size->isVisible());
    // The pane stands in the frame's coordinates, over the wrapper's left edge.
    EXPECT_EQ(pane->geometry(), QRect(51, 41 + 28 + band, 150, 600 - 28 - band));
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(view->geometry().left(), 151);
    EXPECT_EQ(list->geometry().bottom(), 600);

    host.filmstrip = false;
    host.selective = false;
    wrapper->LayoutChildren();
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(pane->isVisible());
    EXPECT_EQ(list->geometry(), QRect(1, 29 + band, 800, 600 - 28 - band));
}

} // namespace
