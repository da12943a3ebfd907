#include "platform/html/HtmlView.h"

#include "platform/html/ResourceScheme.h"

#include <QApplication>
#include <QBuffer>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace html {
namespace {

bool g_engineEnabled = true;

class ResourceHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        Resource resource;
        if (job->requestMethod() != "GET" || !FindResource(job->requestUrl(), &resource)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* buffer = new QBuffer(job);
        buffer->setData(resource.data);
        buffer->open(QIODevice::ReadOnly);
        job->reply(resource.mimeType, buffer);
    }
};

// Local pages are cached copies of what a server sent, and bundled pages: neither may read
// other files or reach other addresses.
void ProtectLocalPages(QWebEngineSettings* settings)
{
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
}

// One profile for the program's views: nothing kept on disk, the "res:" pages served.
QWebEngineProfile* Profile()
{
    static QWebEngineProfile* profile = nullptr;
    if (!profile) {
        profile = new QWebEngineProfile(qApp);
        profile->installUrlSchemeHandler(kResourceScheme, new ResourceHandler(profile));
        ProtectLocalPages(profile->settings());
    }
    return profile;
}

// Without selection the page behaves like a dialog: no text can be picked.
QWebEngineScript NoSelectionScript()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("lumvex-no-selection"));
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QStringLiteral("(function(){var s=document.createElement('style');"
                                        "s.textContent='*{-webkit-user-select:none !important;"
                                        "user-select:none !important;}';"
                                        "(document.head||document.documentElement).appendChild(s);})();"));
    return script;
}

} // namespace

void SetWebEngineEnabled(bool enabled)
{
    g_engineEnabled = enabled;
}

bool WebEngineEnabled()
{
    return g_engineEnabled;
}

class HookedPage : public QWebEnginePage {
public:
    HookedPage(HtmlView* view, QWebEngineProfile* profile) : QWebEnginePage(profile, view), view_(view) {}

protected:
    // Every navigation stays inside the view, those that ask for a new window included.
    QWebEnginePage* createWindow(WebWindowType) override { return this; }

    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        return view_->AllowNavigation({url, this->url(), isMainFrame, type == NavigationTypeTyped});
    }

private:
    HtmlView* view_;
};

HtmlView::HtmlView(int options, QWidget* parent) : QFrame(parent), options_(options)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (g_engineEnabled) {
        view_ = new QWebEngineView(this);
        view_->setPage(new HookedPage(this, Profile()));
        layout->addWidget(view_);
        connect(view_, &QWebEngineView::titleChanged, this, [this](const QString& title) { setWindowTitle(title); });
    }
    ApplyOptions();
}

HtmlView::~HtmlView()
{
    // The page goes before its view, as the engine asks.
    if (view_)
        delete view_->page();
}

void HtmlView::ApplyOptions()
{
    setFrameStyle((options_ & kNoBorder) ? QFrame::NoFrame : (QFrame::StyledPanel | QFrame::Sunken));
    setAcceptDrops((options_ & kDrops) != 0);
    if (!view_)
        return;
    view_->setContextMenuPolicy((options_ & kContextMenu) ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    view_->setAcceptDrops((options_ & kDrops) != 0);
    QWebEngineSettings* settings = view_->page()->settings();
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, (options_ & kScrollBars) != 0);
    ProtectLocalPages(settings);
    if (!(options_ & kSelection))
        view_->page()->scripts().insert(NoSelectionScript());
}

bool MayNavigate(const QUrl& url)
{
    static const char* const kShown[] = {"http", "https", "file", "data", "about", "blob", kResourceScheme, "mailto"};
    const QString scheme = url.scheme().toLower();
    for (const char* shown : kShown)
        if (scheme == QLatin1String(shown))
            return true;
    return false;
}

bool HtmlView::AllowNavigation(const NavigationRequest& request) const
{
    return (!hook_ || hook_(request)) && MayNavigate(request.url);
}

void HtmlView::Navigate(const QUrl& url)
{
    if (!view_)
        return;
    view_->load(url);
}

void HtmlView::Back()
{
    if (view_)
        view_->back();
}

void HtmlView::Forward()
{
    if (view_)
        view_->forward();
}

void HtmlView::Reload()
{
    if (view_)
        view_->reload();
}

bool HtmlView::CanGoBack() const
{
    return view_ && view_->history()->canGoBack();
}

bool HtmlView::CanGoForward() const
{
    return view_ && view_->history()->canGoForward();
}

QUrl HtmlView::Url() const
{
    return view_ ? view_->url() : QUrl();
}

void HtmlView::Activate()
{
    if (view_)
        view_->setFocus(Qt::OtherFocusReason);
}

} // namespace html
