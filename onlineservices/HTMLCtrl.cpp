#include "onlineservices/HTMLCtrl.h"

#include "onlineservices/Veltora.h"
#include "platform/html/HtmlView.h"
#include "platform/html/ResourceScheme.h"
#include "platform/ui/Window.h"

#include <QTimer>
#include <QUrl>

#include <cstring>
#include <strings.h>

namespace veltora {
namespace {

const char kMagicPrefix[] = "veltora:";
constexpr std::size_t kMagicPrefixLength = sizeof kMagicPrefix - 1;

bool IsInsideFolder(const std::string& path, std::string folder)
{
    if (folder.empty())
        return false;
    if (folder.back() != '/')
        folder += '/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

} // namespace

bool IsTrustedPage(const QUrl& page, const TrustedPages& trusted)
{
    const QString scheme = page.scheme();
    if (scheme == QLatin1String(html::kResourceScheme))
        return true;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        const std::string host = page.host().toStdString();
        for (const std::string& server : trusted.serverHosts)
            if (!server.empty() && strcasecmp(server.c_str(), host.c_str()) == 0)
                return true;
        return false;
    }
    if (page.isLocalFile())
        return IsInsideFolder(QUrl::fromPercentEncoding(page.path().toUtf8()).toStdString(), trusted.staticFolder);
    return false;
}

LinkDecision DecideLink(const std::string& url, bool fromTrustedPage, CMagicURL* handler)
{
    LinkDecision decision;
    if (!handler || url.size() < kMagicPrefixLength || strncasecmp(url.c_str(), kMagicPrefix, kMagicPrefixLength) != 0)
        return decision;
    decision.proceed = false;
    const std::string link = url.substr(kMagicPrefixLength);
    if (!fromTrustedPage || link.size() >= static_cast<std::size_t>(kMagicUrlBufferSize))
        return decision;
    char buffer[kMagicUrlBufferSize] = {};
    if (!handler->translate(link.c_str(), buffer, kMagicUrlBufferSize))
        return LinkDecision{};
    // An address that filled the buffer without its end may have been cut: none is shown.
    if (strnlen(buffer, sizeof buffer) < sizeof buffer)
        decision.next = buffer;
    return decision;
}

} // namespace veltora

CMagicURL::~CMagicURL() = default;

HTMLCtrl::HTMLCtrl(int options, CMagicURL* handler) : options_(options), handler_(handler) {}

HTMLCtrl::~HTMLCtrl()
{
    DestroyHTMLWindow();
}

bool HTMLCtrl::CreateHTMLWindow(QWidget* parent, int showCmd)
{
    if (view_)
        return false;
    view_ = new html::HtmlView(options_, parent);
    view_->resize(450, 450);
    view_->SetNavigationHook([this](const html::NavigationRequest& request) { return BeforeNavigate(request); });
    ShowWindow(WindowHandle(view_), showCmd);
    return true;
}

void HTMLCtrl::DestroyHTMLWindow()
{
    delete view_.data();
}

QWidget* HTMLCtrl::Window() const
{
    return view_.data();
}

bool HTMLCtrl::HasBrowser() const
{
    return view_ && view_->HasEngine();
}

bool HTMLCtrl::BeforeNavigate(const html::NavigationRequest& request)
{
    // A frame inside a page may come from anywhere: only the page itself is judged by its address.
    const bool trusted = request.programmed || (request.mainFrame && veltora::IsTrustedPage(request.from, trusted_));
    veltora::LinkDecision decision =
        veltora::DecideLink(request.url.toEncoded().toStdString(), trusted, handler_);
    if (!decision.next.empty()) {
        // Not from inside the engine's own decision: the new navigation starts once it has returned.
        QPointer<html::HtmlView> view = view_;
        QTimer::singleShot(0, view, [view, next = std::move(decision.next)] {
            if (view)
                view->Navigate(QUrl(QString::fromStdString(next)));
        });
    }
    return decision.proceed;
}

void HTMLCtrl::Navigate(const char* url)
{
    if (view_ && url)
        view_->Navigate(QUrl(QString::fromUtf8(url)));
}

void HTMLCtrl::ActivatePage()
{
    if (view_)
        view_->Activate();
}

bool HTMLCtrl::CanGoBack() const
{
    return view_ && view_->CanGoBack();
}

bool HTMLCtrl::CanGoForward() const
{
    return view_ && view_->CanGoForward();
}

void HTMLCtrl::GoBack()
{
    if (view_)
        view_->Back();
}

void HTMLCtrl::GoForward()
{
    if (view_)
        view_->Forward();
}

void HTMLCtrl::Refresh()
{
    if (view_)
        view_->Reload();
}
