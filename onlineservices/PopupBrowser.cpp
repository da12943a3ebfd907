#include "onlineservices/PopupBrowser.h"

#include "onlineservices/VeltoraStrings.h"
#include "platform/html/HtmlView.h"
#include "platform/html/ResourceScheme.h"
#include "platform/ui/ImageResources.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>

namespace veltora {

RECT PopupPlacement(bool fullBrowser, int desktopWidth, int desktopHeight)
{
    const int width = std::min(desktopWidth, 800);
    int height = fullBrowser ? MulDiv(desktopHeight, 3, 4) : desktopHeight * 3 / 4;
    if (height < 600)
        height = std::min(desktopHeight, fullBrowser ? 666 : 600);
    const int left = (desktopWidth - width) / 2;
    const int top = (desktopHeight - height) / 2;
    return RECT{left, top, left + width, top + height};
}

BrowserLayout FullBrowserLayout(int cx, int cy)
{
    BrowserLayout layout;
    layout.toolBar = RECT{0, 0, cx, 31};
    layout.banner = RECT{0, 31, cx, 31 + 45};
    layout.mainView = RECT{0, 76, cx, 76 + (cy - 96)};
    layout.statusBar = RECT{0, cy - 20, cx, cy};
    layout.statusSplit = MulDiv(cx, 3, 4);
    return layout;
}

} // namespace veltora

namespace {

QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

QIcon LibraryIcon(UINT id, int size)
{
    return QIcon(QPixmap::fromImage(LoadIconImage(VeltoraInstance(), id, size, size)));
}

// The given rectangle, else the placement on the primary screen.
void Place(QWidget* window, bool fullBrowser, const RECT* rect)
{
    RECT place{};
    if (rect) {
        place = *rect;
    } else {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize desktop = screen ? screen->geometry().size() : QSize(1024, 768);
        place = veltora::PopupPlacement(fullBrowser, desktop.width(), desktop.height());
    }
    window->move(place.left, place.top);
    window->resize(place.right - place.left, place.bottom - place.top);
}

void SetCaption(QWidget* window)
{
    window->setWindowTitle(QString::fromStdString(VeltoraString(IDD_POPUP_BROWSER)));
    window->setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
}

} // namespace

// ---- The plain viewer ----

CPopupBrowserDlg::CPopupBrowserDlg(VeltoraHelpCallback help, const RECT* rect, QWidget* parent)
    : DialogBase(parent), help_(help), rect_(rect)
{
    veltora::RegisterPopupResources();
    SetCaption(this);
    placeholder_ = new QLabel(QString::fromStdString(VeltoraString(IDC_VIEW_PLACEHOLDER)), this);
    placeholder_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    SetDlgCtrlID(placeholder_, IDC_VIEW_PLACEHOLDER);
}

CPopupBrowserDlg::~CPopupBrowserDlg() = default;

BOOL CPopupBrowserDlg::OnInitDialog()
{
    setWindowIcon(LibraryIcon(IDI_VIEWER_ICON, 16));
    view_ = std::make_unique<HTMLCtrl>(html::kScrollBars, nullptr);
    view_->CreateHTMLWindow(this, SW_HIDE);
    view_->Navigate(url_.c_str());
    Place(this, false, rect_);
    return TRUE;
}

void CPopupBrowserDlg::resizeEvent(QResizeEvent* event)
{
    DialogBase::resizeEvent(event);
    placeholder_->setGeometry(rect());
    if (QWidget* window = view_ ? view_->Window() : nullptr) {
        window->setGeometry(placeholder_->geometry());
        window->show();
        window->raise();
        view_->ActivatePage();
    }
}

void CPopupBrowserDlg::keyPressEvent(QKeyEvent* event)
{
    // F1 asks for the window's help: control 106's topic, 771.
    if (event->key() == Qt::Key_F1 && help_) {
        help_(WindowHandle(this), 12, 771);
        return;
    }
    DialogBase::keyPressEvent(event);
}

// ---- The full browser ----

CPopupBrowser2Dlg::CPopupBrowser2Dlg(CVeltoraBase* veltora, const char* url, HWND owner, int modal, const RECT* rect,
                                     CMagicURL* magicUrl)
    : veltora_(veltora), url_(url ? url : ""), owner_(owner), modal_(modal), rect_(rect), magicUrl_(magicUrl)
{
    veltora::RegisterPopupResources();
    SetCaption(this);
}

CPopupBrowser2Dlg::~CPopupBrowser2Dlg()
{
    if (Application* app = Application::Instance())
        app->RemoveIdleClient(this);
    mainView_.reset();
    bannerView_.reset();
}

BOOL CPopupBrowser2Dlg::OnInitDialog()
{
    MakeStatusBar();
    Place(this, true, rect_);
    MakeViews();
    MakeToolBar();
    MapCommands();
    bannerView_->Navigate(html::ResourceUrl(veltora::LibraryPath(), "banner.html").toString().toUtf8().constData());
    mainView_->Navigate(url_.c_str());
    LayOut(width(), height());
    if (Application* app = Application::Instance())
        app->AddIdleClient(this);
    return TRUE;
}

void CPopupBrowser2Dlg::MakeStatusBar()
{
    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(false);
    SetDlgCtrlID(statusBar_, kBrowserStatusBarId);
    statusText_ = new QLabel(statusBar_);
    statusIcon_ = new QLabel(statusBar_);
    statusBar_->addWidget(statusText_);
    statusBar_->addWidget(statusIcon_, 1);
    statusText_->setMinimumWidth(500);
    onlineIcon_ = LibraryIcon(IDI_ONLINE, 16);
    offlineIcon_ = LibraryIcon(IDI_OFFLINE, 16);
    setWindowIcon(LibraryIcon(IDI_BROWSER_SMALL, 16));
    UpdateConnectionState();
}

void CPopupBrowser2Dlg::MakeViews()
{
    mainView_ = std::make_unique<HTMLCtrl>(html::kScrollBars, magicUrl_);
    if (veltora_) {
        veltora::TrustedPages trusted;
        for (const std::string& server : {veltora_->GetHTTPSServer(), veltora_->GetHTTPServer()})
            trusted.serverHosts.push_back(QUrl(QString::fromStdString(server)).host().toStdString());
        trusted.staticFolder = veltora_->GetStaticPagesRoot();
        mainView_->SetTrustedPages(std::move(trusted));
    }
    bannerView_ = std::make_unique<HTMLCtrl>(0, nullptr);
    mainView_->CreateHTMLWindow(this, SW_HIDE);
    bannerView_->CreateHTMLWindow(this, SW_HIDE);
}

void CPopupBrowser2Dlg::MakeToolBar()
{
    toolBar_ = new CMyToolBarEx(this);
    toolBar_->Create(this, VeltoraInstance(), IDR_BROWSER_TOOLBAR);
    SetDlgCtrlID(toolBar_, kBrowserToolBarId);
    toolBar_->SetCommandUpdates(true);
    toolBar_->LoadButtons();
    const std::pair<UINT, UINT> icons[] = {{ID_BROWSER_HOME, IDI_BUTTON_HOME},
                                           {ID_BROWSER_BACK, IDI_BUTTON_BACK},
                                           {ID_BROWSER_FORWARD, IDI_BUTTON_FORWARD},
                                           {ID_BROWSER_REFRESH, IDI_BUTTON_REFRESH},
                                           {ID_BROWSER_CONNECT, IDI_BUTTON_CONNECT}};
    for (const auto& [command, icon] : icons)
        toolBar_->MapCommandToIcon(command, icon);
    toolBar_->SetLargeImages(TRUE);
    toolBar_->SetLabels(FALSE);
    toolBar_->BuildPlaceholderLists();
    toolBar_->UpdateCommandStates(this);
}

void CPopupBrowser2Dlg::MapCommands()
{
    const auto connected = [this] { return veltora_ && veltora_->GetHasConnected(); };
    Commands().On(ID_BROWSER_BACK, [this] { mainView_->GoBack(); });
    Commands().On(ID_BROWSER_FORWARD, [this] { mainView_->GoForward(); });
    Commands().On(ID_BROWSER_REFRESH, [this] { mainView_->Refresh(); });
    Commands().On(ID_BROWSER_CONNECT, [this] { SendMessage(owner_, kVeltoraConnectMessage, 0, 0); });
    Commands().On(ID_BROWSER_HOME, [this] {
        std::string home;
        if (veltora_)
            veltora_->OnBrowserHome(WindowHandle(this), home);
        mainView_->Navigate(home.c_str());
    });
    Commands().OnUpdate(ID_BROWSER_BACK, [this](CmdUI& ui) { ui.Enable(mainView_->CanGoBack()); });
    Commands().OnUpdate(ID_BROWSER_FORWARD, [this](CmdUI& ui) { ui.Enable(mainView_->CanGoForward()); });
    Commands().OnUpdate(ID_BROWSER_REFRESH, [connected](CmdUI& ui) { ui.Enable(connected()); });
    Commands().OnUpdate(ID_BROWSER_HOME, [connected](CmdUI& ui) { ui.Enable(connected()); });
    Commands().OnUpdate(ID_BROWSER_CONNECT, [connected](CmdUI& ui) { ui.Enable(!connected()); });
}

void CPopupBrowser2Dlg::LayOut(int cx, int cy)
{
    if (!mainView_ || !toolBar_)
        return;
    const veltora::BrowserLayout layout = veltora::FullBrowserLayout(cx, cy);
    toolBar_->setGeometry(ToQRect(layout.toolBar));
    for (auto [view, place] : {std::pair{bannerView_.get(), layout.banner}, std::pair{mainView_.get(), layout.mainView}})
        if (QWidget* window = view->Window()) {
            window->setGeometry(ToQRect(place));
            window->show();
        }
    statusBar_->setGeometry(ToQRect(layout.statusBar));
    statusText_->setFixedWidth(std::max(0, layout.statusSplit - 4));
}

void CPopupBrowser2Dlg::resizeEvent(QResizeEvent* event)
{
    DialogBase::resizeEvent(event);
    LayOut(width(), height());
}

void CPopupBrowser2Dlg::UpdateConnectionState()
{
    online_ = veltora_ && veltora_->GetHasConnected();
    statusText_->setText(QString::fromStdString(VeltoraString(online_ ? IDS_STATUS_ONLINE : IDS_STATUS_OFFLINE)));
    statusIcon_->setPixmap((online_ ? onlineIcon_ : offlineIcon_).pixmap(16, 16));
}

void CPopupBrowser2Dlg::OnKickIdle()
{
    if (closed_)
        return;
    UpdateConnectionState();
    if (toolBar_)
        toolBar_->UpdateCommandStates(this);
}

BOOL CPopupBrowser2Dlg::OnIdle(LONG)
{
    OnKickIdle();
    return FALSE;
}

void CPopupBrowser2Dlg::BrowseTo(const char* url)
{
    url_ = url ? url : "";
    if (mainView_)
        mainView_->Navigate(url_.c_str());
}

LRESULT CPopupBrowser2Dlg::WindowProc(Message& message)
{
    switch (message.message) {
    case kVeltoraIdleMessage:
        OnKickIdle();
        return 0;
    case kVeltoraFocusMessage:
        raise();
        activateWindow();
        if (mainView_)
            mainView_->ActivatePage();
        return 0;
    case kVeltoraBrowseToMessage:
        BrowseTo(reinterpret_cast<const char*>(message.lParam));
        return 0;
    default:
        return DialogBase::WindowProc(message);
    }
}

// Whichever way the window goes, the object is told once: not connected, no browser.
void CPopupBrowser2Dlg::Closing()
{
    if (closed_)
        return;
    closed_ = true;
    if (Application* app = Application::Instance())
        app->RemoveIdleClient(this);
    if (veltora_) {
        veltora_->SetHasConnected(0);
        veltora_->ForgetPopupBrowser(WindowHandle(this));
    }
    if (!modal_)
        SendMessage(owner_, kVeltoraBrowserClosedMessage, 0, 0);
}

void CPopupBrowser2Dlg::closeEvent(QCloseEvent* event)
{
    Closing();
    DialogBase::closeEvent(event);
}

void CPopupBrowser2Dlg::OnCancel()
{
    Closing();
    if (modal_) {
        DialogBase::OnCancel();
        return;
    }
    hide();
    DestroyWindow(WindowHandle(this));
}
