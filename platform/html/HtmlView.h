#pragma once
// A web view for a program's own windows: pages of a server, cached local pages and the
// "res:" pages a library bundles (ResourceScheme.h), with the look a caller chooses, back and
// forward states, the page's title as the view's window text, and a hook that sees every
// navigation before it happens and may cancel it.
//
// Local pages (file: and res:) reach neither other files nor remote addresses. When the web
// engine is turned off (SetWebEngineEnabled) or cannot be had, the view is an empty frame:
// it navigates nowhere and never calls its hook.
//
// Threads: user-interface thread only.

#include <QFrame>
#include <QUrl>

#include <functional>
#include <string>

class QWebEngineView;
class QWebEnginePage;

namespace html {

// Looks of a view, as bits.
enum : int {
    kContextMenu = 1, // the engine's own context menu; else none
    kScrollBars = 2,  // scroll bars; else none
    kSelection = 4,   // text can be selected; else the page behaves like a dialog
    kDrops = 8,       // dropped items are taken; else none
    kNoBorder = 16,   // no border; else a sunken frame
};

// Every view made after the call has (or lacks) the engine; on by default.
void SetWebEngineEnabled(bool enabled);
bool WebEngineEnabled();

// Whether a navigation to the address may go ahead once the hook allowed it: the view shows
// web, local, bundled and inline pages itself; of the addresses the engine would hand to the
// desktop only mail links go there, as everywhere in the program.
bool MayNavigate(const QUrl& url);

struct NavigationRequest {
    QUrl url;
    QUrl from;        // the page shown when the navigation began (empty for the first)
    bool mainFrame;   // false for a frame inside the page
    bool programmed;  // asked for by the program (Navigate), not by the page or the user
};

class HtmlView : public QFrame {
public:
    explicit HtmlView(int options, QWidget* parent = nullptr);
    ~HtmlView() override;

    int Options() const { return options_; }
    // False while the engine is off: nothing is shown.
    bool HasEngine() const { return view_ != nullptr; }

    // Answers whether the navigation goes ahead; none lets every navigation go ahead.
    using NavigationHook = std::function<bool(const NavigationRequest&)>;
    void SetNavigationHook(NavigationHook hook) { hook_ = std::move(hook); }

    void Navigate(const QUrl& url);
    void Back();
    void Forward();
    void Reload();
    bool CanGoBack() const;
    bool CanGoForward() const;
    QUrl Url() const;
    // The page takes the keyboard focus.
    void Activate();

    // The engine's view (its loadFinished and titleChanged signals), null without the engine.
    QWebEngineView* EngineView() const { return view_; }

private:
    friend class HookedPage;
    bool AllowNavigation(const NavigationRequest& request) const;
    void ApplyOptions();

    int options_;
    QWebEngineView* view_ = nullptr;
    NavigationHook hook_;
};

} // namespace html
