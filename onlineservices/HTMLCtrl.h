#pragma once
// The online-services library's HTML view: a web view with the option bits of its windows
// (context menu 1, scroll bars 2, selection 4, drops 8, no border 16), back and forward states,
// the page's title as its window text, and the caller's CMagicURL offered the "veltora:" links.
//
// Links of that kind reach the program's link handler only from pages the library trusts: the
// configured server's host, the static-pages folder and the library's own "res:" pages (and
// the addresses the program itself asks for). The same link from any other page is cancelled,
// so a third-party page reached by a link cannot drive the program. A link whose text does
// not fit the handler's buffer is refused, never cut.
//
// Threads: user-interface thread only. The control outlives its window.

#include "platform/base/Types.h"

#include <QPointer>

#include <string>
#include <vector>

class CMagicURL;
class QUrl;
class QWidget;
namespace html {
class HtmlView;
struct NavigationRequest;
} // namespace html

namespace veltora {

// The bytes of the handler's buffer, terminator included.
inline constexpr int kMagicUrlBufferSize = 260;

// Where a page may send "veltora:" links from.
struct TrustedPages {
    std::vector<std::string> serverHosts; // host names, compared without case
    std::string staticFolder;             // a local folder, its files and those below
};

// True for a page of the library's own resources, of a trusted server host (http or https)
// or a local file inside the static-pages folder.
bool IsTrustedPage(const QUrl& page, const TrustedPages& trusted);

// What happens to one navigation.
struct LinkDecision {
    bool proceed = true;
    std::string next; // an address to show instead, when not empty
};
// The link rule: a "veltora:" address (prefix without case) with a handler is the handler's
// when it comes from a trusted page and fits the buffer, else cancelled; everything else
// goes ahead.
LinkDecision DecideLink(const std::string& url, bool fromTrustedPage, CMagicURL* handler);

} // namespace veltora

class HTMLCtrl {
public:
    HTMLCtrl(int options, CMagicURL* handler);
    ~HTMLCtrl();
    HTMLCtrl(const HTMLCtrl&) = delete;
    HTMLCtrl& operator=(const HTMLCtrl&) = delete;

    // The view as a child of parent, 450 by 450, shown with the show command (SW_HIDE hides
    // it); every navigation stays inside it. False when it exists already.
    bool CreateHTMLWindow(QWidget* parent, int showCmd);
    void DestroyHTMLWindow();
    // Null before CreateHTMLWindow and after the window is gone.
    QWidget* Window() const;
    // False when the window has no web engine behind it (it shows nothing).
    bool HasBrowser() const;

    void SetTrustedPages(veltora::TrustedPages trusted) { trusted_ = std::move(trusted); }
    void Navigate(const char* url);
    void ActivatePage();
    bool CanGoBack() const;
    bool CanGoForward() const;
    void GoBack();
    void GoForward();
    void Refresh();

    int Options() const { return options_; }
    CMagicURL* LinkHandler() const { return handler_; }

    // Before each navigation of the window: whether it goes ahead.
    bool BeforeNavigate(const html::NavigationRequest& request);

private:
    int options_;
    CMagicURL* handler_;
    veltora::TrustedPages trusted_;
    QPointer<html::HtmlView> view_;
};
