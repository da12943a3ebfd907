// The pop-up windows: where they go, how the full browser lays out its children, its buttons'
// states before and after a connection, and what closing it tells the owner and the object.

#include "onlineservices/PopupBrowser.h"
#include "onlineservices/tests/VeltoraFixture.h"

#include "platform/html/HtmlView.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace popup_browser_test {

namespace {

using veltoratest::VeltoraFixture;

TEST(PopupPlacement, TheViewerAndTheFullBrowserOnTwoDesktops)
{
    struct Case {
        bool full;
        int width, height;
        RECT expected;
    } cases[] = {
        {false, 1024, 768, {112, 84, 912, 684}},
        {true, 1024, 768, {112, 51, 912, 717}},
        {false, 1600, 1200, {400, 150, 1200, 1050}},
        {true, 1600, 1200, {400, 150, 1200, 1050}},
        // a desktop lower than the least height: the window is as high as the desktop
        {false, 640, 480, {0, 0, 640, 480}},
        {true, 640, 480, {0, 0, 640, 480}},
        // three quarters of 801: 600 by integer division, 601 rounded
        {false, 1024, 801, {112, 100, 912, 700}},
        {true, 1024, 801, {112, 100, 912, 701}},
    };
    for (const Case& c : cases) {
        const RECT r = veltora::PopupPlacement(c.full, c.width, c.height);
        EXPECT_EQ(r.left, c.expected.left) << c.full << " " << c.height;
        EXPECT_EQ(r.top, c.expected.top) << c.full << " " << c.height;
        EXPECT_EQ(r.right, c.expected.right) << c.full << " " << c.height;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.full << " " << c.height;
    }
}

TEST(PopupLayout, ToolBarBannerMainViewAndStatusBarShareTheClientArea)
{
    const veltora::BrowserLayout layout = veltora::FullBrowserLayout(600, 100);
    EXPECT_EQ(layout.toolBar.bottom - layout.toolBar.top, 31);
    EXPECT_EQ(layout.banner.top, 31);
    EXPECT_EQ(layout.banner.bottom, 76);
    EXPECT_EQ(layout.mainView.top, 76);
    EXPECT_EQ(layout.mainView.bottom - layout.mainView.top, 4);
    EXPECT_EQ(layout.statusBar.top, 80);
    EXPECT_EQ(layout.statusBar.bottom, 100);
    EXPECT_EQ(layout.statusSplit, 450);
}

// A full browser without the web engine (the views are empty frames), with an owner that keeps
// the messages it is sent.
class PopupBrowserTest : public VeltoraFixture {
protected:
    void SetUp() override
    {
        VeltoraFixture::SetUp();
        html::SetWebEngineEnabled(false);
        SetMessageProc(WindowHandle(&owner), [this](Message& message) {
            received.push_back(message.message);
            return LRESULT(0);
        });
    }
    void TearDown() override
    {
        html::SetWebEngineEnabled(true);
        uitest::DeleteDeferred();
        VeltoraFixture::TearDown();
    }
    CPopupBrowser2Dlg* Browser() { return dynamic_cast<CPopupBrowser2Dlg*>(WidgetFromHandle(veltora.GetPopupBrowser())); }
    bool Enabled(UINT command)
    {
        QAction* action = Browser()->ToolBar()->CommandAction(command);
        return action && action->isEnabled();
    }
    int Count(UINT message) { return static_cast<int>(std::count(received.begin(), received.end(), message)); }

    bool app = (uitest::TestApplication(), true); // before the owner window
    CVeltoraBase veltora{&info, "https://services.example.com/soap", "http://services.example.com/soap",
                         dataFolder.c_str()};
    QWidget owner;
    std::vector<UINT> received;
};

TEST_F(PopupBrowserTest, ClientHeightOneHundredGivesTheMainViewFour)
{
    const RECT rect{10, 20, 610, 220};
    veltora.ShowPopupBrowser2("https://services.example.com/start", WindowHandle(&owner), 0, &rect, nullptr);
    CPopupBrowser2Dlg* browser = Browser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->pos(), QPoint(10, 20));
    EXPECT_EQ(browser->size(), QSize(600, 200));
    browser->resize(600, 100);
    uitest::RunPending();
    EXPECT_EQ(browser->MainView()->Window()->geometry(), QRect(0, 76, 600, 4));
    EXPECT_EQ(browser->BannerView()->Window()->geometry(), QRect(0, 31, 600, 45));
    EXPECT_EQ(browser->StatusBar()->geometry(), QRect(0, 80, 600, 20));
    EXPECT_EQ(browser->ToolBar()->geometry().height(), 31);
    EXPECT_EQ(browser->MainView()->Options(), html::kScrollBars);
    EXPECT_EQ(browser->BannerView()->Options(), 0);
    browser->close();
}

TEST_F(PopupBrowserTest, RefreshAndHomeWaitForAConnectionWhichConnectAsksTheOwnerFor)
{
    veltora.ShowPopupBrowser2("https://services.example.com/start", WindowHandle(&owner), 0, nullptr, nullptr);
    ASSERT_NE(Browser(), nullptr);
    veltora.SendIdleMsgToBrowser2();
    EXPECT_FALSE(Enabled(ID_BROWSER_REFRESH));
    EXPECT_FALSE(Enabled(ID_BROWSER_HOME));
    EXPECT_TRUE(Enabled(ID_BROWSER_CONNECT));
    EXPECT_FALSE(Enabled(ID_BROWSER_BACK));
    for (UINT command : {ID_BROWSER_HOME, ID_BROWSER_BACK, ID_BROWSER_FORWARD, ID_BROWSER_REFRESH, ID_BROWSER_CONNECT}) {
        QToolButton* button = Browser()->ToolBar()->Button(command);
        ASSERT_NE(button, nullptr) << command;
        EXPECT_FALSE(button->icon().isNull()) << command;
        EXPECT_EQ(button->size(), QSize(31, 30)) << command;
    }
    EXPECT_FALSE(Browser()->ShowsOnline());
    EXPECT_EQ(Browser()->StatusText()->text().toStdString(), "離線");
    Browser()->ToolBar()->Button(ID_BROWSER_CONNECT)->click();
    EXPECT_EQ(Count(kVeltoraConnectMessage), 1);
    // The owner connects and comes back.
    veltora.SetHasConnected(1);
    veltora.SendIdleMsgToBrowser2();
    EXPECT_TRUE(Enabled(ID_BROWSER_REFRESH));
    EXPECT_TRUE(Enabled(ID_BROWSER_HOME));
    EXPECT_FALSE(Enabled(ID_BROWSER_CONNECT));
    EXPECT_EQ(Browser()->StatusText()->text().toStdString(), "線上");
    EXPECT_FALSE(Browser()->StatusIcon()->pixmap().isNull());
    veltora.BrowseToURL("https://services.example.com/next");
    EXPECT_EQ(Browser()->URL(), "https://services.example.com/next");
    Browser()->close();
}

TEST_F(PopupBrowserTest, ClosingAModelessBrowserTellsTheOwnerOnceAndLeavesNoReference)
{
    veltora.ShowPopupBrowser2("https://services.example.com/start", WindowHandle(&owner), 0, nullptr, nullptr);
    QPointer<CPopupBrowser2Dlg> browser = Browser();
    ASSERT_TRUE(browser);
    veltora.SetHasConnected(1);
    browser->close();
    uitest::DeleteDeferred();
    EXPECT_EQ(Count(kVeltoraBrowserClosedMessage), 1);
    EXPECT_EQ(veltora.GetPopupBrowser(), nullptr);
    EXPECT_EQ(veltora.GetHasConnected(), 0);
    EXPECT_TRUE(browser.isNull()) << "a modeless browser deletes itself";
    veltora.BrowseToURL("https://services.example.com/next");
    veltora.SendIdleMsgToBrowser2();
    veltora.SendFocusMsgToBrowser2();
    EXPECT_EQ(Count(kVeltoraBrowserClosedMessage), 1);
}

TEST_F(PopupBrowserTest, ANewBrowserTakesTheReferenceAndTheOldOneClosingLeavesIt)
{
    veltora.ShowPopupBrowser2("https://services.example.com/1", WindowHandle(&owner), 0, nullptr, nullptr);
    QPointer<CPopupBrowser2Dlg> first = Browser();
    veltora.ShowPopupBrowser2("https://services.example.com/2", WindowHandle(&owner), 0, nullptr, nullptr);
    CPopupBrowser2Dlg* second = Browser();
    ASSERT_TRUE(first && second && first != second);
    first->close();
    EXPECT_EQ(Browser(), second);
    second->close();
    EXPECT_EQ(veltora.GetPopupBrowser(), nullptr);
    EXPECT_EQ(Count(kVeltoraBrowserClosedMessage), 2);
}

TEST_F(PopupBrowserTest, AModalBrowserSendsNoCloseMessageAndLeavesNoReference)
{
    HWND shown = nullptr;
    SetDialogShownHook([&](HWND dialog) {
        shown = dialog;
        EXPECT_EQ(veltora.GetPopupBrowser(), dialog);
        dynamic_cast<CPopupBrowser2Dlg*>(WidgetFromHandle(dialog))->OnCancel();
    });
    veltora.SetHasConnected(1);
    veltora.ShowPopupBrowser2("https://services.example.com/start", WindowHandle(&owner), 1, nullptr, nullptr);
    SetDialogShownHook(nullptr);
    EXPECT_NE(shown, nullptr);
    EXPECT_EQ(veltora.GetPopupBrowser(), nullptr);
    EXPECT_EQ(veltora.GetHasConnected(), 0);
    EXPECT_EQ(Count(kVeltoraBrowserClosedMessage), 0);
}

int g_helpCommand = 0;
int g_helpData = 0;
int RecordHelp(HWND, int command, int data)
{
    g_helpCommand = command;
    g_helpData = data;
    return 1;
}

TEST_F(PopupBrowserTest, ThePlainViewerTakesTheGivenRectangleAndAsksForItsHelpTopic)
{
    const RECT rect{30, 40, 530, 440};
    veltora.SetHelpCallback(&RecordHelp);
    QRect placed;
    SetDialogShownHook([&](HWND dialog) {
        auto* viewer = dynamic_cast<CPopupBrowserDlg*>(WidgetFromHandle(dialog));
        ASSERT_NE(viewer, nullptr);
        placed = viewer->geometry();
        ASSERT_NE(viewer->View(), nullptr);
        EXPECT_EQ(viewer->View()->Options(), html::kScrollBars);
        EXPECT_EQ(viewer->View()->LinkHandler(), nullptr);
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(viewer, &f1);
        viewer->EndDialog(IDCANCEL);
    });
    veltora.ShowPopupBrowser("https://services.example.com/page", &rect);
    SetDialogShownHook(nullptr);
    EXPECT_EQ(placed, QRect(30, 40, 500, 400));
    EXPECT_EQ(g_helpCommand, 12);
    EXPECT_EQ(g_helpData, 771);
}

} // namespace

} // namespace popup_browser_test
