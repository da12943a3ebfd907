// The tray window: its icon, the icon's clicks and menu, and the messages addressed to the
// application as a whole.

#include "AppTestSupport.h"

#include "app/InstanceGuard.h"
#include "testsupport/Wait.h"

#include <QAction>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMenu>

#include <thread>

using apptest::AppFixture;

namespace {

class BusyBrowser : public CBrowser {
public:
    using CBrowser::CBrowser;

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

} // namespace

class TrayFixture : public AppFixture {
protected:
    HWND Tray() { return app->GetTrayWnd().Handle(); }
    void Post(UINT message, WPARAM wParam, LPARAM lParam)
    {
        PostMessage(Tray(), message, wParam, lParam);
        uitest::RunPending();
    }
};

TEST_F(TrayFixture, TheWindowIsHiddenAndItsIconFollowsTheOption)
{
    Start();
    QWidget* tray = app->GetTrayWnd().Widget();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->windowTitle().toStdString(), "Lumvex-Tray");
    EXPECT_FALSE(tray->isVisible());
    EXPECT_FALSE(app->GetTrayWnd().HasIcon()) << "ShowTrayIcon is 0 by default";

    {
        LockedSharedPtr<CGlobalOptions> global = app->GetGlobalOptions();
        LockHolder<CGlobalOptions> options(global);
        options->showTrayIcon = 1;
    }
    app->UpdateTrayIcon();
    EXPECT_TRUE(app->GetTrayWnd().HasIcon());

    // The shell came back without the icon: it returns by itself.
    app->GetTrayWnd().RemoveIcon();
    Post(RegisterWindowMessage("TaskbarCreated"), 0, 0);
    EXPECT_TRUE(app->GetTrayWnd().HasIcon());

    {
        LockedSharedPtr<CGlobalOptions> global = app->GetGlobalOptions();
        LockHolder<CGlobalOptions> options(global);
        options->showTrayIcon = 0;
    }
    app->UpdateTrayIcon();
    EXPECT_FALSE(app->GetTrayWnd().HasIcon());
}

TEST_F(TrayFixture, IconClicksBringFramesForwardOpenBrowsersAndShowTheMenu)
{
    Start();
    Post(WM_TRAY_NOTIFY, kTrayIconId, WM_LBUTTONDOWN);
    EXPECT_EQ(app->GetBrowsers().GetCount() + app->GetViewers().GetCount(), 0) << "a click with no frame does nothing";

    Post(WM_TRAY_NOTIFY, kTrayIconId + 1, WM_LBUTTONDBLCLK);
    EXPECT_EQ(app->GetBrowsers().GetCount(), 0) << "another icon's clicks are not ours";
    Post(WM_TRAY_NOTIFY, kTrayIconId, WM_LBUTTONDBLCLK);
    uitest::RunPending();
    ASSERT_EQ(app->GetBrowsers().GetCount(), 1);

    HWND browser = app->GetBrowsers()[0]->Handle();
    ShowWindow(browser, SW_MINIMIZE);
    Post(WM_TRAY_NOTIFY, kTrayIconId, WM_LBUTTONDOWN);
    EXPECT_FALSE(IsIconic(browser));

    Post(WM_TRAY_NOTIFY, kTrayIconId, WM_RBUTTONDOWN);
    QMenu* menu = app->GetTrayWnd().Menu();
    ASSERT_NE(menu, nullptr);
    std::vector<int> ids;
    for (QAction* action : menu->actions())
        ids.push_back(action->isSeparator() ? 0 : action->data().toInt());
    EXPECT_EQ(ids, (std::vector<int>{ID_TRAY_ABOUT, 0, ID_TRAY_NEW_BROWSER, ID_TRAY_NEW_VIEWER, ID_TRAY_CAPTURE, 0,
                                     ID_TRAY_EXIT}));
    ASSERT_NE(menu->defaultAction(), nullptr);
    EXPECT_EQ(menu->defaultAction()->data().toInt(), ID_TRAY_ABOUT);
    menu->actions()[3]->trigger(); // new viewer
    uitest::RunPending();
    ASSERT_EQ(app->GetViewers().GetCount(), 1);
    EXPECT_TRUE(IsWindowVisible(app->GetViewers()[0]->Handle()));
}

TEST_F(TrayFixture, CommandsOfTheMenu)
{
    Start();
    std::vector<AboutBoxInfo> about;
    app->SetAboutBoxHook([&about](const AboutBoxInfo& info) { about.push_back(info); });
    Post(WM_COMMAND, ID_TRAY_ABOUT, 0);
    ASSERT_EQ(about.size(), 1u);
    EXPECT_EQ(about[0].parent, Tray());
    EXPECT_EQ(about[0].year, 2004);
    EXPECT_EQ(about[0].productName, "Lumvex");
    EXPECT_EQ(about[0].version, "7.0");
    EXPECT_EQ(about[0].hiddenCode, "q8");
    EXPECT_EQ(about[0].layout[0], 24);
    EXPECT_EQ(about[0].layout[1], 20);

    Post(WM_COMMAND, ID_TRAY_NEW_BROWSER, 0);
    Post(WM_COMMAND, ID_TRAY_NEW_VIEWER, 0);
    Post(WM_COMMAND, ID_TRAY_NEW_VIEWER, 0);
    EXPECT_EQ(app->GetBrowsers().GetCount(), 1);
    EXPECT_EQ(app->GetViewers().GetCount(), 2) << "the tray's viewers are always new";

    std::vector<CaptureSettingsRequest> captures;
    app->GetTrayWnd().SetCaptureRunner([&captures](const CaptureSettingsRequest& r) { captures.push_back(r); });
    ShowWindow(app->GetViewers()[1]->Handle(), SW_MINIMIZE);
    Post(WM_COMMAND, ID_TRAY_CAPTURE, 0);
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0].owner, Tray());
    EXPECT_EQ(captures[0].windowsToHide,
              (std::vector<HWND>{app->GetViewers()[0]->Handle(), app->GetBrowsers()[0]->Handle()}));
    EXPECT_EQ(captures[0].helpFile, "Lumvex7.chm");
    EXPECT_EQ(captures[0].trayWindow, Tray());
    EXPECT_FALSE(captures[0].useGivenFolder) << "the tray's captures go where the last one was saved";
    EXPECT_FALSE(captures[0].editorPath.empty()) << "the program itself is the editor without another";

    HWND tray = Tray();
    Post(WM_COMMAND, ID_TRAY_EXIT, 0);
    EXPECT_TRUE(uitest::RunUntil([&] { return !IsWindow(tray); }));
    EXPECT_EQ(app->GetBrowsers().GetCount(), 0);
}

TEST_F(TrayFixture, CloseAllEndsTheProgramUnlessABrowserRefuses)
{
    Start();
    auto* busy = new BusyBrowser(nullptr, app->GetNotificationHandlers(), nullptr, nullptr);
    busy->show();
    app->RegisterBrowser(busy);
    Post(WM_TRAY_CLOSE_ALL, 0, 0);
    Post(WM_COMMAND, ID_TRAY_EXIT, 0);
    EXPECT_TRUE(IsWindow(Tray())) << "a browser that refuses keeps the program";

    DestroyWindow(busy->Handle());
    uitest::RunPending();
    app->OpenBrowser(nullptr);
    HWND tray = Tray();
    Post(WM_TRAY_CLOSE_ALL, 0, 0);
    EXPECT_TRUE(uitest::RunUntil([&] { return !IsWindow(tray); }));
}

TEST_F(TrayFixture, MailboxCommandsAndQuietMessages)
{
    Start();
    PostMessage(Tray(), WM_MAILBOX_COMMAND, 0, std::make_unique<PayloadOf<std::string>>("[cmd-line(/tray)]"));
    Post(WM_USER, 0, 0);
    EXPECT_EQ(guard.calls.back(), "Dispatch [cmd-line(/tray)]");
    EXPECT_EQ(LRESULT(0), SendMessage(Tray(), WM_USER, 0, 0));
}

TEST_F(TrayFixture, TheCaptureDoneMessageWaitsOnlyWithADeadline)
{
    Start();
    // A capture that has finished: answered at once.
    auto done = std::make_shared<Event>(true, true);
    PostMessage(Tray(), WM_CAPTURE_DONE, 0, std::make_unique<PayloadOf<std::shared_ptr<WaitObject>>>(done));
    uitest::RunPending();

    // One that finishes a little later, from another thread.
    auto later = std::make_shared<Event>(true, false);
    const pid_t window = testsupport::ThisThread();
    std::thread signaller([later, window] {
        // Set once the window's thread sleeps in its wait, so that the wait is what sees it.
        testsupport::WaitUntil([&] { return testsupport::ThreadSleeps(window); });
        later->Set();
    });
    Message message;
    message.message = WM_CAPTURE_DONE;
    message.payload = std::make_unique<PayloadOf<std::shared_ptr<WaitObject>>>(later);
    EXPECT_EQ(SendMessage(Tray(), message), 0);
    EXPECT_TRUE(later->IsSignalled());
    signaller.join();

    // One that never finishes does not keep the window forever.
    auto never = std::make_shared<Event>(true, false);
    QElapsedTimer clock;
    clock.start();
    Message stuck;
    stuck.message = WM_CAPTURE_DONE;
    stuck.payload = std::make_unique<PayloadOf<std::shared_ptr<WaitObject>>>(never);
    SendMessage(Tray(), stuck);
    EXPECT_LT(clock.elapsed(), 4 * static_cast<qint64>(CTrayWnd::kCaptureWaitMilliseconds));
    EXPECT_TRUE(IsWindow(Tray()));
}

namespace {

// Counts how often a window is moved to the top.
class RaiseCounter : public QObject {
public:
    int raised = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ZOrderChange)
            ++raised;
        return false;
    }
};

} // namespace

TEST_F(TrayFixture, ActivationBringsUpTheFrameThatOwnsTheForegroundWindow)
{
    Start();
    CBrowser* owner = app->OpenBrowser(nullptr);
    CBrowser* other = app->OpenBrowser(nullptr);
    Viewer* hidden = app->OpenViewer(true); // never shown
    RaiseCounter ownerRaised, otherRaised, hiddenRaised;
    owner->installEventFilter(&ownerRaised);
    other->installEventFilter(&otherRaised);
    WidgetFromHandle(hidden->Handle())->installEventFilter(&hiddenRaised);

    QWidget dialog(owner, Qt::Dialog);
    dialog.show();
    SetForegroundWindow(WindowHandle(&dialog));
    ASSERT_TRUE(uitest::RunUntil([&] { return GetForegroundWindow() == WindowHandle(&dialog); }));
    // The activation that bringing the dialog forward caused reaches the tray window first.
    uitest::RunPending();
    ownerRaised.raised = otherRaised.raised = hiddenRaised.raised = 0;

    // The desktop says the program was activated: the tray window hears it as WM_ACTIVATEAPP.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    uitest::RunPending();
    EXPECT_EQ(ownerRaised.raised, 1);
    EXPECT_EQ(otherRaised.raised, 0) << "only the foreground window's own frame";
    EXPECT_EQ(hiddenRaised.raised, 0);

    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    Post(WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(ownerRaised.raised, 1) << "deactivation moves nothing";

    // The frame itself in the foreground is its own ancestor.
    SetForegroundWindow(other->Handle());
    ASSERT_TRUE(uitest::RunUntil([&] { return GetForegroundWindow() == other->Handle(); }));
    otherRaised.raised = 0;
    Post(WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_EQ(otherRaised.raised, 1);
    owner->removeEventFilter(&ownerRaised);
    other->removeEventFilter(&otherRaised);
    WidgetFromHandle(hidden->Handle())->removeEventFilter(&hiddenRaised);
}
