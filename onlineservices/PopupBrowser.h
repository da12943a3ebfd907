#pragma once
// The library's pop-up windows on the server's pages: the plain viewer (CPopupBrowserDlg, one
// HTML view, modal) and the full browser (CPopupBrowser2Dlg: tool bar, the banner strip of the
// library's own page, the main view and a status bar that tells whether the online-services
// object is connected), modal or modeless.
//
// The full browser sends its owner 1049 when the user presses Connect and, modeless, 1048 once
// when it closes; closing clears the online-services object's connected flag and its reference
// to the window, so later idle, focus and browse requests find no browser.
//
// Threads: user-interface thread only.

#include "onlineservices/HTMLCtrl.h"
#include "onlineservices/MyToolBar.h"
#include "onlineservices/Veltora.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QIcon>

#include <memory>
#include <string>

class QLabel;
class QStatusBar;

enum : UINT {
    IDD_POPUP_BROWSER = 106,
    IDI_VIEWER_ICON = 107,
    IDI_BROWSER_SMALL = 3006,
    IDI_ONLINE = 3007,
    IDI_OFFLINE = 3008,
    IDI_BUTTON_HOME = 3010,
    IDI_BUTTON_BACK = 3011,
    IDC_VIEW_PLACEHOLDER = 3012,
    IDR_BROWSER_TOOLBAR = 3013,
    IDI_BUTTON_REFRESH = 3014,
    IDI_BUTTON_CONNECT = 3015,
    IDI_BUTTON_FORWARD = 3016,
    IDS_STATUS_ONLINE = 3020,
    IDS_STATUS_OFFLINE = 3021,
    ID_BROWSER_BACK = 32771,
    ID_BROWSER_FORWARD = 32772,
    ID_BROWSER_REFRESH = 32773,
    ID_BROWSER_CONNECT = 32774,
    ID_BROWSER_HOME = 32775,
    kBrowserToolBarId = 0xE800,
    kBrowserStatusBarId = 0xE801,
};

// Messages to the owner of a full browser.
enum : UINT { kVeltoraBrowserClosedMessage = 1048, kVeltoraConnectMessage = 1049 };

namespace veltora {

// Where a pop-up window goes on a desktop of that size when no rectangle is given: at most
// 800 wide, centred; the viewer three quarters of the height (600 when that is less, no more
// than the desktop), the full browser three quarters rounded (else up to 666).
RECT PopupPlacement(bool fullBrowser, int desktopWidth, int desktopHeight);

// The full browser's children for a client area: tool bar, banner, main view, status bar.
struct BrowserLayout {
    RECT toolBar;
    RECT banner;
    RECT mainView;
    RECT statusBar;
    int statusSplit; // where the status bar's first part ends
};
BrowserLayout FullBrowserLayout(int cx, int cy);

// The library's file: "res://<it>/banner.html" names the banner page.
std::string LibraryPath();
// The banner page, its style sheet and pictures, the windows' icons, strings and tool bar.
void RegisterPopupResources();

} // namespace veltora

class CPopupBrowserDlg : public DialogBase {
public:
    CPopupBrowserDlg(VeltoraHelpCallback help, const RECT* rect, QWidget* parent = nullptr);
    ~CPopupBrowserDlg() override;

    void SetURL(const char* url) { url_ = url ? url : ""; }
    BOOL OnInitDialog() override;
    HTMLCtrl* View() const { return view_.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    VeltoraHelpCallback help_;
    const RECT* rect_;
    std::string url_;
    std::unique_ptr<HTMLCtrl> view_;
    QLabel* placeholder_ = nullptr;
};

class CPopupBrowser2Dlg : public DialogBase, public IdleClient {
public:
    CPopupBrowser2Dlg(CVeltoraBase* veltora, const char* url, HWND owner, int modal, const RECT* rect,
                      CMagicURL* magicUrl);
    ~CPopupBrowser2Dlg() override;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    LRESULT WindowProc(Message& message) override;
    BOOL OnIdle(LONG count) override;

    bool IsModal() const { return modal_ != 0; }
    const std::string& URL() const { return url_; }
    HTMLCtrl* MainView() const { return mainView_.get(); }
    HTMLCtrl* BannerView() const { return bannerView_.get(); }
    CMyToolBarEx* ToolBar() const { return toolBar_; }
    QStatusBar* StatusBar() const { return statusBar_; }
    // The status bar's text part and its icon part.
    QLabel* StatusText() const { return statusText_; }
    QLabel* StatusIcon() const { return statusIcon_; }
    bool ShowsOnline() const { return online_; }

    void BrowseTo(const char* url);
    void UpdateConnectionState();
    // The idle work: connection state and the tool bar's buttons.
    void OnKickIdle();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void MakeStatusBar();
    void MakeViews();
    void MakeToolBar();
    void MapCommands();
    void LayOut(int cx, int cy);
    void Closing();

    CVeltoraBase* veltora_;
    std::string url_;
    HWND owner_;
    int modal_;
    const RECT* rect_;
    CMagicURL* magicUrl_;
    CMyToolBarEx* toolBar_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* statusText_ = nullptr;
    QLabel* statusIcon_ = nullptr;
    std::unique_ptr<HTMLCtrl> mainView_;
    std::unique_ptr<HTMLCtrl> bannerView_;
    QIcon onlineIcon_;
    QIcon offlineIcon_;
    bool online_ = false;
    bool closed_ = false;
};
