// The frame's messages and services, the busy animation control and the off-screen painter.

#include "browser/tests/BrowserTestSupport.h"

#include "browser/BrowserResources.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QMessageBox>
#include <QMouseEvent>
#include <QMenu>
#include <QToolBar>

#include <thread>

namespace browsertest {
namespace {

class BrowserMessages : public BrowserFixture {};

TEST_F(BrowserMessages, TheFrameNeverGetsSmallerThan160By300)
{
    CBrowser& browser = Open();
    browser.resize(40, 40);
    uitest::RunPending();
    EXPECT_GE(browser.width(), 160);
    EXPECT_GE(browser.height(), 300);
}

TEST_F(BrowserMessages, ThePendingFocusKindChoosesWhoTakesTheFocus)
{
    CBrowser& browser = Open();
    browser.activateWindow();
    browser.SetPendingFocusPane(kFileListPane);
    browser.OnSetFocus();
    uitest::RunPending();
    EXPECT_EQ(QApplication::focusWidget(), browser.GetFileList());
    EXPECT_EQ(browser.GetPendingFocusPane(), kNoPane);

    browser.SetPendingFocusPane(kCategoryPane);
    browser.OnSetFocus();
    uitest::RunPending();
    EXPECT_EQ(browser.GetFocusedPaneKind(), kCategoryPane);

    browser.GetCalendarPane()->hide();
    browser.SetPendingFocusPane(kCalendarPane);
    browser.OnSetFocus();
    uitest::RunPending();
    EXPECT_EQ(QApplication::focusWidget(), browser.GetFileList()) << "a hidden pane cannot take it";
}

TEST_F(BrowserMessages, BusyProgressStartsStopsAndShowsPercentages)
{
    CBrowser& browser = Open();
    CAnimateControl& busy = *browser.GetBusyAnimation();
    const HWND frame = browser.Handle();
    SendMessage(frame, WM_BROWSER_BUSY_PROGRESS, 0, 5);
    EXPECT_TRUE(busy.IsShown());
    EXPECT_EQ(busy.GetPercent(), 0);
    SendMessage(frame, WM_BROWSER_BUSY_PROGRESS, 1, 3);
    EXPECT_EQ(busy.GetPercent(), 33);
    SendMessage(frame, WM_BROWSER_BUSY_PROGRESS, 2, 3);
    EXPECT_EQ(busy.GetPercent(), 66);
    SendMessage(frame, WM_BROWSER_BUSY_PROGRESS, 5, 5);
    EXPECT_FALSE(busy.IsShown());
    SendMessage(frame, WM_BROWSER_BUSY_PROGRESS, 0, 5);
    SendMessage(frame, WM_BROWSER_BUSY_PROGRESS, 0, 0);
    EXPECT_FALSE(busy.IsShown());

    // The control sits at the status bar's right end, 16 pixels high.
    browser.resize(700, 500);
    uitest::RunPending();
    const QRect bar = browser.GetStatusBar()->rect();
    EXPECT_EQ(busy.geometry().right() + 1, bar.right() - 10);
    EXPECT_EQ(busy.height(), 16);
    EXPECT_EQ(busy.width(), busy.GetWidth());
}

TEST_F(BrowserMessages, TheBarsMenuOffersCustomiseOverTheMainToolBarOnly)
{
    CBrowser& browser = Open();
    QToolBar& main = *browser.GetMainToolBar();
    const QPoint inside = main.mapToGlobal(main.rect().center());
    std::unique_ptr<QMenu> over(browser.BuildBarsMenu(inside));
    ASSERT_FALSE(over->actions().isEmpty());
    EXPECT_EQ(over->actions().back(), browser.FindAction(ID_BROWSER_CUSTOMIZE));

    std::unique_ptr<QMenu> elsewhere(browser.BuildBarsMenu(main.mapToGlobal(QPoint(-50, -50))));
    ASSERT_FALSE(elsewhere->actions().isEmpty());
    EXPECT_FALSE(elsewhere->actions().contains(browser.FindAction(ID_BROWSER_CUSTOMIZE)));
    EXPECT_FALSE(elsewhere->actions().back()->isSeparator()) << "no separator left at the end";
    EXPECT_EQ(elsewhere->actions().size(), over->actions().size() - 2);
}

TEST_F(BrowserMessages, RequireSingleWindowRefusesWithTwoVisibleFrames)
{
    CBrowser& browser = Open();
    std::vector<std::string> boxes;
    SetMessageBoxHook([&](QMessageBox& box) {
        boxes.push_back(box.text().toStdString());
        return IDOK;
    });
    host.visibleFrames = 1;
    EXPECT_FALSE(browser.RequireSingleWindow());
    EXPECT_TRUE(boxes.empty()) << "silent with one frame";
    host.visibleFrames = 2;
    EXPECT_TRUE(browser.RequireSingleWindow());
    EXPECT_EQ(boxes, std::vector<std::string>{"在繼續之前，您必須關閉其他所有的 Lumvex 視窗。"});
    SetMessageBoxHook({});
}

TEST_F(BrowserMessages, TheListTopIndexIsReadOnAnyThread)
{
    EXPECT_EQ(CBrowser::GetListTopIndex(nullptr), 0);
    CBrowser& browser = Open();
    CDirRefTable entries;
    for (int i = 0; i < 200; ++i)
        entries.Add(Entry(MakeFolder("many/f" + std::to_string(1000 + i))));
    CBrowserFileList& list = *browser.GetFileList();
    list.SetEntries(entries);
    list.resize(300, 200);
    uitest::RunPending();
    int seen = -1;
    std::thread scanner([&] {
        for (int i = 0; i < 1000; ++i)
            seen = CBrowser::GetListTopIndex(&browser);
    });
    for (int row = 0; row < 200; row += 10)
        list.scrollToItem(list.item(row), QAbstractItemView::PositionAtTop);
    scanner.join();
    EXPECT_GE(seen, 0);
    EXPECT_GT(CBrowser::GetListTopIndex(&browser), 100);
    EXPECT_EQ(CBrowser::GetListTopIndex(&browser), list.GetCachedTopIndex(true));
}

// ---- The busy animation control ----

TEST(AnimateControl, AHiddenControlKeepsItsValueWithoutRepainting)
{
    uitest::TestApplication();
    CAnimateControl control(BrowserResources(), {}, nullptr);
    const int before = control.GetInvalidations();
    control.SetProgress(1, 3);
    EXPECT_EQ(control.GetPercent(), 33);
    EXPECT_EQ(control.GetInvalidations(), before);
    control.Start();
    EXPECT_EQ(control.GetPercent(), 0);
    const int started = control.GetInvalidations();
    control.SetProgress(2, 3);
    EXPECT_EQ(control.GetPercent(), 66);
    EXPECT_EQ(control.GetInvalidations(), started + 1);
    control.SetProgress(2, 3);
    EXPECT_EQ(control.GetInvalidations(), started + 1) << "no change, no repaint";
}

TEST(AnimateControl, FramesCycleOnEveryTick)
{
    uitest::TestApplication();
    CAnimateControl control(BrowserResources(), {}, nullptr);
    control.Start();
    std::vector<int> frames{control.GetFrame()};
    for (int i = 0; i < 4; ++i) {
        SendMessage(WindowHandle(&control), WM_TIMER, CAnimateControl::kTimerId, 0);
        frames.push_back(control.GetFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 0}));
    control.Stop();
}

TEST(AnimateControl, AClickAsksTheOwnerToCancel)
{
    uitest::TestApplication();
    int cancels = 0;
    CAnimateControl control(BrowserResources(), [&] { ++cancels; }, nullptr);
    control.resize(60, 16);
    control.Start();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&control, &press);
    EXPECT_EQ(cancels, 1);
    const QImage shot = uitest::Grab(&control);
    EXPECT_FALSE(shot.isNull());
}

TEST(BufferMemDC, DrawsAndCopiesAtTheRectanglesPosition)
{
    uitest::TestApplication();
    QImage target(60, 60, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        CBufferMemDC dc(painter, QRect(10, 20, 30, 25), Qt::red);
        dc->fillRect(QRect(12, 22, 2, 2), Qt::blue);
        EXPECT_EQ(target.pixelColor(12, 22), QColor(Qt::white)) << "nothing reaches the target before the end";
    }
    EXPECT_EQ(target.pixelColor(12, 22), QColor(Qt::blue));
    EXPECT_EQ(target.pixelColor(10, 20), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(39, 44), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(9, 19), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(40, 45), QColor(Qt::white));

    QImage untouched(20, 20, QImage::Format_RGB32);
    untouched.fill(Qt::white);
    {
        QPainter painter(&untouched);
        CBufferMemDC dc(painter, QRect(0, 0, 20, 20), Qt::red);
        dc.DisableCopyBack();
    }
    EXPECT_EQ(untouched.pixelColor(5, 5), QColor(Qt::white));
}

} // namespace
} // namespace browsertest
