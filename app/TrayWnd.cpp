#include "app/TrayWnd.h"

#include "app/FileAssociations.h"
#include "app/InstanceGuard.h"
#include "app/LumvexApp.h"
#include "browser/PhotoEditors.h"
#include "platform/base/Debug.h"
#include "platform/shell/Autostart.h"
#include "platform/sync/SystemThread.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <thread>

namespace {

const char kTrayTitle[] = "Lumvex-Tray";

struct TrayMenuItem {
    UINT id;
    const char* caption; // null: a separator
};

const TrayMenuItem kTrayMenu[] = {
    {ID_TRAY_ABOUT, "關於 Lumvex(&A)..."},
    {0, nullptr},
    {ID_TRAY_NEW_BROWSER, "新增瀏覽器視窗(&B)"},
    {ID_TRAY_NEW_VIEWER, "新增檢視器視窗(&V)"},
    {ID_TRAY_CAPTURE, "螢幕擷取(&C)..."},
    {0, nullptr},
    {ID_TRAY_EXIT, "結束(&X)"},
};

QIcon TrayIcon()
{
    QIcon icon = QIcon::fromTheme("image-x-generic");
    if (!icon.isNull())
        return icon;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setBrush(QColor(40, 110, 190));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 14, 14);
    return QIcon(pixmap);
}

std::function<bool()>& NotificationAreaTest()
{
    static std::function<bool()> test;
    return test;
}

bool HasNotificationArea()
{
    return NotificationAreaTest() ? NotificationAreaTest()() : QSystemTrayIcon::isSystemTrayAvailable();
}

class TrayWindow : public QWidget, public MessageHandler {
public:
    TrayWindow();
    ~TrayWindow() override;

    // Starts the association check when the options ask for it.
    void StartAssociationCheck();
    void WaitForAssociationCheck()
    {
        if (associationCheck_.joinable())
            associationCheck_.join();
    }
    LRESULT WindowProc(Message& message) override;

    BOOL AddIcon();
    BOOL RemoveIcon();
    bool HasIcon() const { return icon_ && icon_->isVisible(); }
    QMenu* Menu() const { return menu_; }
    CaptureRunner captureRunner;

private:
    HWND Self() { return WindowHandle(this); }
    void OnIconNotify(WPARAM id, LPARAM mouse);
    void ShowMenu();
    void OnCommand(UINT id);
    void OnCaptureDone(const Message& message);
    void OnActivateApp(bool active);
    void OnAssociationQuestion(const Message& message);
    void RunCaptureSettings();

    UINT taskbarCreated_ = 0;
    QSystemTrayIcon* icon_ = nullptr;
    QPointer<QMenu> menu_;
    std::thread associationCheck_;
};

TrayWindow::TrayWindow()
{
    taskbarCreated_ = RegisterWindowMessage("TaskbarCreated");
    // The desktop tells the application as a whole when it becomes active or not.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        PostMessage(Self(), WM_ACTIVATEAPP, state == Qt::ApplicationActive ? TRUE : FALSE, 0);
    });
}

TrayWindow::~TrayWindow()
{
    // The check only reads files; it ends soon on its own.
    WaitForAssociationCheck();
}

void TrayWindow::StartAssociationCheck()
{
    CLumvexApp* app = TheApp();
    if (!app || associationCheck_.joinable())
        return;
    LockedSharedPtr<CGlobalOptions> global = app->GetGlobalOptions();
    {
        LockHolder<CGlobalOptions> options(global);
        if (!options->verifyFileAssocs)
            return;
    }
    std::string file = CLumvexApp::GetAssociationFile();
    std::string program = shell::RunningProgramPath();
    HWND self = Self();
    associationCheck_ = std::thread([global, file, program, self] {
        SetThreadNiceValue(GetCurrentThreadId(), 19); // idle priority
        int verify = 0;
        {
            LockedSharedPtr<CGlobalOptions> shared(global);
            LockHolder<CGlobalOptions> options(shared);
            verify = options->verifyFileAssocs;
        }
        CheckFileAssociations(file, 0, program, &verify, self);
    });
}

LRESULT TrayWindow::WindowProc(Message& message)
{
    CLumvexApp* app = TheApp();
    switch (message.message) {
    case WM_CLOSE:
        DestroyWindow(Self());
        return 0;
    case WM_DESTROY:
        RemoveIcon();
        return 0;
    case WM_TRAY_NOTIFY:
        OnIconNotify(message.wParam, message.lParam);
        return 0;
    case WM_MAILBOX_COMMAND:
        if (const std::string* text = message.PayloadAs<std::string>(); text && app)
            app->DispatchMailboxCommand(*text);
        return 0;
    case WM_TRAY_CLOSE_ALL:
        if (app && app->CloseAllFrames())
            PostMessage(Self(), WM_CLOSE, 0, 0);
        return 0;
    case WM_CAPTURE_DONE:
        OnCaptureDone(message);
        return 0;
    case WM_USER:
        return 0;
    case WM_ACTIVATEAPP:
        OnActivateApp(message.wParam != 0);
        return 0;
    case WM_ASSOCIATION_QUESTION:
        OnAssociationQuestion(message);
        return 0;
    case WM_COMMAND:
        OnCommand(static_cast<UINT>(message.wParam & 0xFFFF));
        return 0;
    default:
        // The shell came back: the icon returns when the options still want it.
        if (message.message == taskbarCreated_ && app) {
            app->UpdateTrayIcon();
        }
        return 0;
    }
}

BOOL TrayWindow::AddIcon()
{
    if (!icon_) {
        icon_ = new QSystemTrayIcon(TrayIcon(), this);
        icon_->setToolTip(kProductName);
        HWND self = Self();
        QObject::connect(icon_, &QSystemTrayIcon::activated, this, [self](QSystemTrayIcon::ActivationReason reason) {
            LPARAM mouse = reason == QSystemTrayIcon::DoubleClick ? WM_LBUTTONDBLCLK
                           : reason == QSystemTrayIcon::Context   ? WM_RBUTTONDOWN
                                                                  : WM_LBUTTONDOWN;
            PostMessage(self, WM_TRAY_NOTIFY, kTrayIconId, mouse);
        });
    }
    icon_->show();
    return HasNotificationArea() ? TRUE : FALSE;
}

BOOL TrayWindow::RemoveIcon()
{
    if (!icon_)
        return FALSE;
    icon_->hide();
    return TRUE;
}

void TrayWindow::OnIconNotify(WPARAM id, LPARAM mouse)
{
    CLumvexApp* app = TheApp();
    if (id != kTrayIconId || !app)
        return;
    if (mouse == WM_LBUTTONDOWN)
        app->ActivateFirstFrame();
    else if (mouse == WM_LBUTTONDBLCLK)
        PostMessage(Self(), WM_COMMAND, ID_TRAY_NEW_BROWSER, 0);
    else if (mouse == WM_RBUTTONDOWN)
        ShowMenu();
}

void TrayWindow::OnActivateApp(bool active)
{
    CLumvexApp* app = TheApp();
    if (!active || !app)
        return;
    // A dialog of a frame came forward: the frame comes up with it, so that it is not left
    // behind other programs' windows.
    QWidget* foreground = WidgetFromHandle(GetForegroundWindow());
    if (!foreground)
        return;
    std::vector<HWND> frames;
    app->CollectFrames(&frames);
    for (HWND frame : frames) {
        QWidget* widget = WidgetFromHandle(frame);
        if (!widget || !widget->isVisible())
            continue;
        for (QWidget* w = foreground; w; w = w->parentWidget())
            if (w == widget) {
                widget->raise();
                break;
            }
    }
}

void TrayWindow::OnAssociationQuestion(const Message& message)
{
    const AssociationQuestion* posted = message.PayloadAs<AssociationQuestion>();
    if (!posted)
        return;
    // Asked outside this window's handler and not owned by it: a "/kill" that arrives while
    // the question is open may end the window, never the question under it.
    QTimer::singleShot(0, qApp, [question = *posted] {
        AssociationAnswer answer = AskAboutAssociations(nullptr, question);
        CLumvexApp* app = TheApp();
        if (!answer.askAgain && app) {
            LockedSharedPtr<CGlobalOptions> global = app->GetGlobalOptions();
            LockHolder<CGlobalOptions> options(global);
            options->verifyFileAssocs = 0;
            options->Save();
        }
    });
}

void TrayWindow::ShowMenu()
{
    delete menu_;
    menu_ = new QMenu(this);
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    HWND self = Self();
    for (const TrayMenuItem& item : kTrayMenu) {
        if (!item.caption) {
            menu_->addSeparator();
            continue;
        }
        QAction* action = menu_->addAction(QString::fromUtf8(item.caption));
        action->setData(item.id);
        UINT id = item.id;
        QObject::connect(action, &QAction::triggered, this, [self, id] { PostMessage(self, WM_COMMAND, id, 0); });
        if (item.id == ID_TRAY_ABOUT)
            menu_->setDefaultAction(action);
    }
    menu_->popup(QCursor::pos());
}

void TrayWindow::OnCommand(UINT id)
{
    CLumvexApp* app = TheApp();
    if (!app)
        return;
    switch (id) {
    case ID_TRAY_ABOUT:
        app->FillAboutBoxInfo(Self());
        break;
    case ID_TRAY_NEW_BROWSER:
        app->OpenBrowser(nullptr);
        break;
    case ID_TRAY_NEW_VIEWER:
        if (Viewer* viewer = app->OpenViewer(true)) {
            viewer->Show();
            SetForegroundWindow(viewer->Handle());
        }
        break;
    case ID_TRAY_CAPTURE:
        RunCaptureSettings();
        break;
    case ID_TRAY_EXIT:
        if (app->CloseAllFrames() && IsWindow(Self()))
            PostMessage(Self(), WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void TrayWindow::RunCaptureSettings()
{
    CLumvexApp* app = TheApp();
    CaptureSettingsRequest request = app->MakeCaptureRequest(Self());
    STable_PhotoEditor editors;
    editors.Load(kPhotoEditorsKeyPath);
    if (const PhotoEditor* editor = editors[editors.GetDefaultIndex()])
        request.editorPath = editor->path;
    if (captureRunner)
        captureRunner(request);
    else
        app->GetCaptureSettingsDialog().Run(request);
}

void TrayWindow::OnCaptureDone(const Message& message)
{
    // The capture library signals when it has let go; a library that never does must not
    // freeze the program, so the wait has a deadline and keeps the window's messages moving.
    const std::shared_ptr<WaitObject>* done = message.PayloadAs<std::shared_ptr<WaitObject>>();
    if (!done || !*done)
        return;
    std::shared_ptr<WaitObject> object = *done;
    if (!WaitHandlingSentMessages([&object] { return object->Wait(0) == WAIT_OBJECT_0; },
                                  CTrayWnd::kCaptureWaitMilliseconds))
        OutputDebugString("Lumvex: the screen capture did not finish in time.\n");
}

TrayWindow* TrayOf(HWND handle)
{
    return dynamic_cast<TrayWindow*>(WidgetFromHandle(handle));
}

} // namespace

CTrayWnd::~CTrayWnd()
{
    if (IsWindow(handle_))
        delete WidgetFromHandle(handle_);
}

bool CTrayWnd::Create()
{
    if (IsWindow(handle_))
        return true;
    auto* window = new TrayWindow;
    window->setWindowTitle(kTrayTitle);
    handle_ = WindowHandle(window);
    window->StartAssociationCheck();
    return true;
}

void CTrayWnd::SetNotificationAreaTest(std::function<bool()> test)
{
    NotificationAreaTest() = std::move(test);
}

BOOL CTrayWnd::AddIcon()
{
    TrayWindow* window = TrayOf(handle_);
    return window ? window->AddIcon() : FALSE;
}

BOOL CTrayWnd::RemoveIcon()
{
    TrayWindow* window = TrayOf(handle_);
    return window ? window->RemoveIcon() : FALSE;
}

bool CTrayWnd::HasIcon() const
{
    TrayWindow* window = TrayOf(handle_);
    return window && window->HasIcon();
}

QWidget* CTrayWnd::Widget() const
{
    return WidgetFromHandle(handle_);
}

QMenu* CTrayWnd::Menu() const
{
    TrayWindow* window = TrayOf(handle_);
    return window ? window->Menu() : nullptr;
}

void CTrayWnd::WaitForAssociationCheck()
{
    if (TrayWindow* window = TrayOf(handle_))
        window->WaitForAssociationCheck();
}

void CTrayWnd::SetCaptureRunner(CaptureRunner runner)
{
    if (TrayWindow* window = TrayOf(handle_))
        window->captureRunner = std::move(runner);
}
