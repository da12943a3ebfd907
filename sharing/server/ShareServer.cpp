#include "sharing/server/ShareServer.h"

#include "catalogue/tables/SharePassword.h"
#include "sharing/server/SharePages.h"
#include "sharing/server/ShareQuery.h"

#include <httplib.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kServerName = "Lumvex Share";
constexpr const char* kCookieName = "LumvexShareSession";
constexpr std::size_t kMaxTargetLength = 2048;
constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
constexpr std::size_t kMaxHeaders = 64;
constexpr std::size_t kMaxFormBytes = 1024;
constexpr std::size_t kMaxSessions = 10000;
constexpr auto kSettingsAge = std::chrono::seconds(2);

const char* kHtml = "text/html; charset=utf-8";

std::string QueryOf(const std::string& target)
{
    const std::size_t question = target.find('?');
    return question == std::string::npos ? std::string() : target.substr(question + 1);
}

void Message(httplib::Response& res, int status, const char* text)
{
    res.status = status;
    res.set_content(RenderMessagePage(status, text), kHtml);
}

std::string NewToken()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return std::string();
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text += kHex[b >> 4];
        text += kHex[b & 0xF];
    }
    return text;
}

std::string CookieToken(const httplib::Request& req)
{
    const std::string cookies = req.get_header_value("Cookie");
    const std::string key = std::string(kCookieName) + "=";
    std::size_t at = 0;
    while ((at = cookies.find(key, at)) != std::string::npos) {
        if (at == 0 || cookies[at - 1] == ' ' || cookies[at - 1] == ';') {
            const std::size_t start = at + key.size();
            return cookies.substr(start, cookies.find(';', start) - start);
        }
        at += key.size();
    }
    return std::string();
}

const char* FileMimeType(const std::string& path)
{
    std::string extension = path.substr(path.rfind('.') == std::string::npos ? path.size() : path.rfind('.'));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".jpg" || extension == ".jpeg" || extension == ".jpe")
        return "image/jpeg";
    if (extension == ".png")
        return "image/png";
    if (extension == ".gif")
        return "image/gif";
    if (extension == ".tif" || extension == ".tiff")
        return "image/tiff";
    if (extension == ".webp")
        return "image/webp";
    if (extension == ".bmp")
        return "image/bmp";
    return "application/octet-stream";
}

// Streams the file in pieces, so that a large original never sits whole in memory.
void SendFile(const std::string& path, httplib::Response& res)
{
    const int fd = OpenSharedPicture(path);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0)
            close(fd);
        Message(res, 404, "Not found.");
        return;
    }
    auto file = std::shared_ptr<int>(new int(fd), [](int* f) {
        close(*f);
        delete f;
    });
    res.set_content_provider(static_cast<std::size_t>(st.st_size), FileMimeType(path),
                             [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 char buffer[64 * 1024];
                                 const ssize_t n =
                                     pread(*file, buffer, std::min(length, sizeof buffer), static_cast<off_t>(offset));
                                 return n > 0 && sink.write(buffer, static_cast<std::size_t>(n));
                             });
}

} // namespace

ShareServer::ShareServer(SettingsSource source) : source_(std::move(source)), http_(std::make_unique<httplib::Server>())
{
    if (!source_)
        source_ = [] {
            PhotoServerSettings settings;
            LoadPhotoServerSettings(settings);
            return settings;
        };
}

ShareServer::~ShareServer()
{
    Stop();
}

std::shared_ptr<const PhotoServerSettings> ShareServer::Settings()
{
    std::lock_guard<std::mutex> lock(settingsMutex_);
    const Clock::time_point now = Clock::now();
    if (!settings_ || now - settingsRead_ >= kSettingsAge) {
        settings_ = std::make_shared<const PhotoServerSettings>(source_());
        settingsRead_ = now;
    }
    return settings_;
}

int ShareServer::Open(int portOverride)
{
    const std::shared_ptr<const PhotoServerSettings> held = Settings();
    const PhotoServerSettings& settings = *held;
    if (!catalogue_.Open(settings.paths.dbPath))
        return -1;
    Install();
    const time_t timeout = static_cast<time_t>(settings.network.connectionTimeoutSec);
    http_->set_read_timeout(timeout, 0);
    http_->set_write_timeout(timeout, 0);
    http_->set_keep_alive_timeout(std::min<time_t>(timeout, 5));
    http_->set_payload_max_length(kMaxFormBytes);
    const std::string host = settings.network.ipAddress.empty() ? "0.0.0.0" : settings.network.ipAddress;
    const int port = portOverride >= 0 ? portOverride : static_cast<int>(settings.network.port);
    if (port == 0)
        return http_->bind_to_any_port(host);
    return http_->bind_to_port(host, port) ? port : -1;
}

bool ShareServer::Run()
{
    if (stopped_)
        return false;
    if (runStarting_)
        runStarting_();
    return http_->listen_after_bind();
}

void ShareServer::Stop()
{
    std::lock_guard<std::mutex> lock(stopMutex_);
    stopped_ = true;
    if (!stopMade_ && http_->is_running()) {
        http_->stop();
        stopMade_ = true;
    }
}

void ShareServer::Install()
{
    // The library forgets a stop that comes before its listening loop runs, and stopping it twice
    // closes its socket twice. It asks for its task queue once the loop counts as running: a stop
    // that came too early is made there, and each stop is made once.
    http_->new_task_queue = [this]() -> httplib::TaskQueue* {
        std::lock_guard<std::mutex> lock(stopMutex_);
        if (stopped_ && !stopMade_) {
            http_->stop();
            stopMade_ = true;
        }
        return new httplib::ThreadPool(CPPHTTPLIB_THREAD_POOL_COUNT);
    };
    http_->set_default_headers({{"Server", kServerName}});
    http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        return Refuse(req, res) ? httplib::Server::HandlerResponse::Handled
                                : httplib::Server::HandlerResponse::Unhandled;
    });
    auto answer = [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); };
    http_->Get("/", answer);
    http_->Get("/index.html", answer);
    http_->Get(R"(/images/(home|header|background))",
               [this](const httplib::Request& req, httplib::Response& res) { Background(req.matches[1], res); });
    http_->Post("/", [this](const httplib::Request& req, httplib::Response& res) {
        // The start page; whatever form came with the probe is not read.
        httplib::Request home = req;
        home.params.clear();
        Answer(home, res);
    });
    http_->Post("/login", [this](const httplib::Request& req, httplib::Response& res) { Login(req, res); });
    http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            res.set_content(RenderMessagePage(res.status, res.status == 404 ? "Not found." : "Refused."), kHtml);
    });
}

bool ShareServer::Refuse(const httplib::Request& req, httplib::Response& res)
{
    const std::shared_ptr<const PhotoServerSettings> held = Settings();
    const PhotoServerSettings& settings = *held;
    const auto& denied = settings.ipRestrictions.entries;
    if (std::find(denied.begin(), denied.end(), req.remote_addr) != denied.end()) {
        Message(res, 403, "Refused.");
        return true;
    }
    const bool login = req.method == "POST" && req.path == "/login";
    // The main program asks whether a port is held by this server with a form posted to "/".
    const bool probe = req.method == "POST" && req.path == "/";
    if (req.method != "GET" && req.method != "HEAD" && !login && !probe) {
        Message(res, 405, "Only GET and HEAD are answered.");
        res.set_header("Allow", "GET, HEAD");
        return true;
    }
    if (req.target.size() > kMaxTargetLength) {
        Message(res, 414, "The request is too long.");
        return true;
    }
    std::size_t bytes = 0;
    for (const auto& [name, value] : req.headers)
        bytes += name.size() + value.size() + 4;
    if (req.headers.size() > kMaxHeaders || bytes > kMaxHeaderBytes) {
        Message(res, 431, "The request's header is too large.");
        return true;
    }
    return false;
}

void ShareServer::Answer(const httplib::Request& req, httplib::Response& res)
{
    ShareRequest request;
    if (!ParseShareQuery(QueryOf(req.target), &request)) {
        Message(res, 404, "Not found.");
        return;
    }
    const std::shared_ptr<const PhotoServerSettings> held = Settings();
    const PhotoServerSettings& settings = *held;
    if (request.op.empty())
        StartPage(settings, res);
    else
        AnswerShare(request, settings, req, res);
}

void ShareServer::StartPage(const PhotoServerSettings& settings, httplib::Response& res)
{
    const PhotoServerHtmlSettings& html = settings.html;
    CDBShareDefinitionRec home;
    if (html.homePageType == 1 && catalogue_.FindShare(html.homePageShareId, 0, &home)) {
        res.set_redirect(ShareLink("index", home.shareDefinitionId, catalogue_.SharedItemId(home)));
        return;
    }
    std::vector<ShareListItem> items;
    for (const CDBShareDefinitionRec& share : catalogue_.Shares()) {
        const std::int64_t itemId = catalogue_.SharedItemId(share);
        if (itemId != 0)
            items.push_back({share, itemId});
    }
    res.set_content(RenderStartPage(html, settings.sharedRoots.webSiteName, items), kHtml);
}

void ShareServer::AnswerShare(const ShareRequest& request, const PhotoServerSettings& settings,
                              const httplib::Request& req, httplib::Response& res)
{
    CDBShareDefinitionRec share;
    if (!catalogue_.FindShare(request.shareId, request.folderId, &share)) {
        Message(res, 404, "Not found.");
        return;
    }
    const ShareListItem item{share, catalogue_.SharedItemId(share)};
    if (!share.password.empty() && !Unlocked(req, share.shareDefinitionId)) {
        res.status = 401;
        res.set_content(RenderPasswordPage(settings.html, item, false), kHtml);
        return;
    }
    if (request.op == "index") {
        std::vector<SharePicture> pictures = catalogue_.Pictures(share);
        std::size_t first = 0, end = 0;
        SharePageRange(settings.html, pictures.size(), request.page, &first, &end);
        for (std::size_t i = first; i < end; ++i)
            catalogue_.Describe(&pictures[i]);
        res.set_content(RenderSharePage(settings.html, item, pictures, request.page), kHtml);
        return;
    }
    AnswerPicture(request, settings, share, res);
}

void ShareServer::AnswerPicture(const ShareRequest& request, const PhotoServerSettings& settings,
                                const CDBShareDefinitionRec& share, httplib::Response& res)
{
    std::vector<SharePicture> pictures = catalogue_.Pictures(share);
    auto found = std::find_if(pictures.begin(), pictures.end(),
                              [&](const SharePicture& p) { return p.assetId == request.pictureId; });
    if (found == pictures.end()) {
        Message(res, 404, "Not found.");
        return;
    }
    const PhotoServerHtmlSettings& html = settings.html;
    const ShareListItem item{share, request.folderId ? request.folderId : catalogue_.SharedItemId(share)};
    if (request.op == "picture") {
        catalogue_.Describe(&*found);
        res.set_content(RenderPicturePage(html, item, pictures, static_cast<std::size_t>(found - pictures.begin()),
                                          share.enableFreshDownload != 0),
                        kHtml);
        return;
    }
    if (request.op == "full") {
        if (!share.enableFreshDownload) {
            Message(res, 403, "This share offers no full-resolution pictures.");
            return;
        }
        SendFile(found->path, res);
        return;
    }
    const bool thumb = request.op == "thumb";
    const int width = static_cast<int>(thumb ? html.thumbWidth : std::min(html.imageWidth, html.imageMaxWidth));
    const int height = static_cast<int>(thumb ? html.thumbHeight : std::min(html.imageHeight, html.imageMaxHeight));
    const int quality = static_cast<int>(thumb ? html.thumbQuality : html.imageQuality);
    auto jpeg = pictures_.Get(found->assetId, found->path, width, height, quality);
    if (!jpeg) {
        Message(res, 404, "Not found.");
        return;
    }
    res.set_content(*jpeg, "image/jpeg");
    res.set_header("Cache-Control", "private, max-age=300");
}

void ShareServer::Background(const std::string& which, httplib::Response& res)
{
    const std::shared_ptr<const PhotoServerSettings> held = Settings();
    const PhotoServerHtmlSettings& html = held->html;
    std::string path;
    if (which == "home" && html.homePageUseBackground)
        path = html.homePageBackground;
    else if (which == "header" && html.headerUseBackground)
        path = html.headerBackground;
    else if (which == "background" && html.pageBackgroundType == 1)
        path = html.pageBackground;
    if (path.empty()) {
        Message(res, 404, "Not found.");
        return;
    }
    SendFile(path, res);
}

void ShareServer::Login(const httplib::Request& req, httplib::Response& res)
{
    if (req.body.size() > kMaxFormBytes) {
        Message(res, 413, "The form is too large.");
        return;
    }
    std::int64_t shareId = 0, itemId = 0;
    try {
        shareId = std::stoll(req.get_param_value("shareid"));
        itemId = std::stoll(req.get_param_value("folderid"));
    } catch (const std::exception&) {
        Message(res, 404, "Not found.");
        return;
    }
    CDBShareDefinitionRec share;
    if (!catalogue_.FindShare(shareId, itemId, &share)) {
        Message(res, 404, "Not found.");
        return;
    }
    const ShareListItem item{share, catalogue_.SharedItemId(share)};
    const std::shared_ptr<const PhotoServerSettings> held = Settings();
    const PhotoServerSettings& settings = *held;
    if (!VerifySharePassword(share.password, req.get_param_value("password"))) {
        res.status = 401;
        res.set_content(RenderPasswordPage(settings.html, item, true), kHtml);
        return;
    }
    const std::string token = OpenSession(req, shareId, static_cast<int>(settings.advanced.sessionExpirationSeconds));
    if (token.empty()) {
        Message(res, 503, "No session could be opened.");
        return;
    }
    res.set_header("Set-Cookie", std::string(kCookieName) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
    res.set_redirect(ShareLink("index", shareId, item.itemId), 303);
}

bool ShareServer::Unlocked(const httplib::Request& req, std::int64_t shareId)
{
    const std::string token = CookieToken(req);
    if (token.empty())
        return false;
    std::lock_guard<std::mutex> lock(sessionMutex_);
    auto found = sessions_.find(token);
    if (found == sessions_.end())
        return false;
    if (found->second.expires < Clock::now()) {
        sessions_.erase(found);
        return false;
    }
    return found->second.shares.count(shareId) != 0;
}

std::string ShareServer::OpenSession(const httplib::Request& req, std::int64_t shareId, int lifetimeSeconds)
{
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(sessionMutex_);
    std::string token = CookieToken(req);
    auto found = sessions_.find(token);
    if (found == sessions_.end() || found->second.expires < now) {
        std::erase_if(sessions_, [&](const auto& entry) { return entry.second.expires < now; });
        if (sessions_.size() >= kMaxSessions)
            return std::string();
        token = NewToken();
        if (token.empty())
            return token;
        found = sessions_.emplace(token, Session{}).first;
    }
    found->second.expires = now + std::chrono::seconds(lifetimeSeconds);
    found->second.shares.insert(shareId);
    return token;
}
