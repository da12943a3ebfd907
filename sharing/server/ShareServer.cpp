#include "sharing/server/ShareServer.h"

#include "catalogue/tables/SharePassword.h"
#include "sharing/server/SharePages.h"
#include "sharing/server/ShareQuery.h"
#include "sharing/server/ShareServerResources.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using sharehttp::Reply;
using sharehttp::Request;

namespace {

constexpr const char* kServerName = "Lumvex Share";
constexpr const char* kCookieName = "LumvexShareSession";
constexpr std::size_t kMaxTargetLength = 2048;
constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
constexpr std::size_t kMaxHeaders = 64;
constexpr int kSettingsAgeMilliseconds = 2000;
// Polling threads when the settings name none (TH-Pool-Size 0).
constexpr unsigned kDefaultThreads = 4;

const char* kHtml = "text/html; charset=utf-8";

void Message(Reply& res, int status, const std::string& text)
{
    res.status = status;
    res.Content(RenderMessagePage(status, text), kHtml);
}

// Every session cookie the browser sent: one planted for a sibling host may come first.
std::vector<std::string> CookieTokens(const Request& req)
{
    return CookieValues(req.Header("Cookie"), kCookieName);
}

bool SameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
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

// Whether the If-None-Match header names the tag (or any): the browser's copy is still right.
bool StillRight(const Request& req, const std::string& tag)
{
    const std::string header = req.Header("If-None-Match");
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find(',', at);
        if (end == std::string::npos)
            end = header.size();
        std::string one = header.substr(at, end - at);
        one.erase(0, one.find_first_not_of(" \t"));
        one.erase(one.find_last_not_of(" \t") + 1);
        if (one.rfind("W/", 0) == 0)
            one.erase(0, 2);
        if (one == "*" || one == tag)
            return true;
        at = end + 1;
    }
    return false;
}

// Browsers keep a picture but ask each time whether it is still right, so that one edited since
// shows at once; an unchanged one is answered without its body.
bool Validated(const Request& req, const std::string& tag, Reply& res)
{
    res.Header("ETag", tag);
    res.Header("Cache-Control", "private, no-cache");
    if (!StillRight(req, tag))
        return false;
    res.status = 304;
    return true;
}

// The file goes out in pieces from its descriptor, so that a large original never sits whole in
// memory.
void SendFile(const Request& req, const std::string& path, Reply& res)
{
    const int fd = OpenSharedPicture(path);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0)
            close(fd);
        Message(res, 404, ShareServerString(IDS_SHARE_ANSWER_NOT_FOUND));
        return;
    }
    const std::string tag = "\"f" + std::to_string(static_cast<long long>(st.st_size)) + "-" +
                            std::to_string(static_cast<long long>(st.st_mtim.tv_sec)) + "." +
                            std::to_string(st.st_mtim.tv_nsec) + "\"";
    if (Validated(req, tag, res)) {
        close(fd);
        return;
    }
    res.file = fd;
    res.fileSize = static_cast<std::uint64_t>(st.st_size);
    res.contentType = FileMimeType(path);
    res.ranges = true;
}

// Whether a posted form came from a page of this server, as the browser names it (Origin, else
// Referer) against the Host it asked: a page of another site can post forms from the visitor's
// browser, whose wrong passwords would count against the visitor and the share. A client that
// names no page at all (no browser posts across sites without Origin) is not refused.
bool FromOwnPage(const Request& req)
{
    std::string origin = req.Header("Origin");
    if (origin.empty())
        origin = req.Header("Referer");
    if (origin.empty())
        return true;
    std::string authority;
    for (const char* scheme : {"http://", "https://"})
        if (origin.size() > std::strlen(scheme) && SameText(origin.substr(0, std::strlen(scheme)), scheme)) {
            authority = origin.substr(std::strlen(scheme));
            authority = authority.substr(0, authority.find_first_of("/?#"));
        }
    const std::string host = req.Header("Host");
    return !authority.empty() && SameText(authority, host);
}

} // namespace

ShareServer::ShareServer(SettingsSource source) : source_(std::move(source))
{
    if (!source_)
        source_ = [] {
            PhotoServerSettings settings;
            LoadPhotoServerSettingsWithoutPassword(settings);
            return settings;
        };
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_[0] = wake_[1] = -1;
}

ShareServer::~ShareServer()
{
    Stop();
    http_.Stop();
    for (int fd : wake_)
        if (fd >= 0)
            close(fd);
}

std::shared_ptr<const PhotoServerSettings> ShareServer::Settings()
{
    std::lock_guard<std::mutex> lock(settingsMutex_);
    return settings_;
}

void ShareServer::ReadSettings()
{
    // Read outside the lock: the requests keep the snapshot they have meanwhile.
    auto fresh = std::make_shared<const PhotoServerSettings>(source_());
    std::lock_guard<std::mutex> lock(settingsMutex_);
    settings_ = std::move(fresh);
}

int ShareServer::Open(int portOverride)
{
    ReadSettings();
    sessions_ = std::make_unique<ShareSessions>(now_);
    logins_ = std::make_unique<LoginLimit>(now_);
    const std::shared_ptr<const PhotoServerSettings> held = Settings();
    const PhotoServerSettings& settings = *held;
    if (settings.paths.dbPath.empty()) {
        startError_ = "no catalogue is chosen to share (the settings' DB-Path is empty)";
        return -1;
    }
    if (!catalogue_.Open(settings.paths.dbPath)) {
        startError_ = "the catalogue at " + settings.paths.dbPath + " cannot be opened";
        return -1;
    }
    const int port = portOverride >= 0 ? portOverride : static_cast<int>(settings.network.port);
    return http_.Bind(settings.network.ipAddress, port, &startError_);
}

bool ShareServer::Run()
{
    if (stopped_ || wake_[0] < 0)
        return false;
    if (runStarting_)
        runStarting_();
    const std::shared_ptr<const PhotoServerSettings> held = Settings();
    if (!held)
        return false;
    sharehttp::Limits limits;
    limits.threads =
        held->advanced.threadPoolSize ? static_cast<unsigned>(held->advanced.threadPoolSize) : kDefaultThreads;
    // The connection time-out bounds both a silent connection and a request that comes too slowly.
    limits.idleSeconds = limits.requestSeconds = static_cast<unsigned>(held->network.connectionTimeoutSec);
    if (!http_.Start(
            limits, {{"Server", kServerName}, {"X-Content-Type-Options", "nosniff"}, {"X-Frame-Options", "SAMEORIGIN"}},
            [this](const Request& req, Reply& res) { Handle(req, res); }, &startError_))
        return false;
    while (!stopped_) {
        pollfd wake{wake_[0], POLLIN, 0};
        const int ready = poll(&wake, 1, kSettingsAgeMilliseconds);
        if (stopped_)
            break;
        if (ready == 0) {
            ReadSettings();
            catalogue_.Refresh();
        } else if (ready > 0) {
            char drained[16];
            while (read(wake_[0], drained, sizeof drained) > 0) {
            }
        } else if (errno != EINTR) {
            break;
        }
    }
    http_.Stop();
    return true;
}

void ShareServer::Stop()
{
    stopped_ = true;
    if (wake_[1] >= 0) {
        const char stop = 's';
        (void)!write(wake_[1], &stop, 1);
    }
}

void ShareServer::Handle(const Request& req, Reply& res)
{
    const std::shared_ptr<const PhotoServerSettings> held = Settings();
    const PhotoServerSettings& settings = *held;
    if (Refuse(settings, req, res))
        return;
    if (req.method == "POST") {
        if (req.path == "/login") {
            Login(settings, req, res);
        } else {
            // The main program asks whether a port is held by this server with a form posted to
            // "/": the start page; whatever form came with the probe is not read.
            Request home;
            home.method = "GET";
            Answer(settings, home, res);
        }
        return;
    }
    if (req.path == "/" || req.path == "/index.html")
        Answer(settings, req, res);
    else if (req.path == "/images/home" || req.path == "/images/header" || req.path == "/images/background")
        Background(settings, req, req.path.substr(std::string("/images/").size()), res);
    else
        Message(res, 404, ShareServerString(IDS_SHARE_ANSWER_NOT_FOUND));
}

bool ShareServer::Refuse(const PhotoServerSettings& settings, const Request& req, Reply& res)
{
    const auto& denied = settings.ipRestrictions.entries;
    if (std::find(denied.begin(), denied.end(), req.remoteAddress) != denied.end()) {
        Message(res, 403, ShareServerString(IDS_SHARE_ANSWER_REFUSED));
        return true;
    }
    const bool login = req.method == "POST" && req.path == "/login";
    const bool probe = req.method == "POST" && req.path == "/";
    if (req.method != "GET" && req.method != "HEAD" && !login && !probe) {
        Message(res, 405, ShareServerString(IDS_SHARE_ANSWER_METHOD));
        res.Header("Allow", "GET, HEAD");
        return true;
    }
    if (req.targetHasNul) {
        Message(res, 400, ShareServerString(IDS_SHARE_ANSWER_BAD_TARGET));
        return true;
    }
    if (req.target.size() > kMaxTargetLength) {
        Message(res, 414, ShareServerString(IDS_SHARE_ANSWER_TOO_LONG));
        return true;
    }
    std::size_t bytes = 0;
    for (const auto& [name, value] : req.headers)
        bytes += name.size() + value.size() + 4;
    if (req.headers.size() > kMaxHeaders || bytes > kMaxHeaderBytes) {
        Message(res, 431, ShareServerString(IDS_SHARE_ANSWER_HEADER_TOO_LARGE));
        return true;
    }
    if (req.bodyTooLarge) {
        Message(res, 413, ShareServerString(IDS_SHARE_ANSWER_FORM_TOO_LARGE));
        return true;
    }
    return false;
}

void ShareServer::Answer(const PhotoServerSettings& settings, const Request& req, Reply& res)
{
    ShareRequest request;
    if (!ParseShareQuery(req.query, &request)) {
        Message(res, 404, ShareServerString(IDS_SHARE_ANSWER_NOT_FOUND));
        return;
    }
    if (request.op.empty())
        StartPage(settings, res);
    else
        AnswerShare(request, settings, req, res);
}

void ShareServer::StartPage(const PhotoServerSettings& settings, Reply& res)
{
    const PhotoServerHtmlSettings& html = settings.html;
    CDBShareDefinitionRec home;
    if (html.homePageType == 1 && catalogue_.FindShare(html.homePageShareId, 0, &home)) {
        res.Redirect(ShareLink("index", home.shareDefinitionId, catalogue_.SharedItemId(home)));
        return;
    }
    std::vector<ShareListItem> items;
    for (const CDBShareDefinitionRec& share : catalogue_.Shares()) {
        const std::int64_t itemId = catalogue_.SharedItemId(share);
        if (itemId != 0)
            items.push_back({share, itemId});
    }
    res.Content(RenderStartPage(html, settings.sharedRoots.webSiteName, items), kHtml);
}

void ShareServer::AnswerShare(const ShareRequest& request, const PhotoServerSettings& settings, const Request& req,
                              Reply& res)
{
    CDBShareDefinitionRec share;
    if (!catalogue_.FindShare(request.shareId, request.folderId, &share)) {
        Message(res, 404, ShareServerString(IDS_SHARE_ANSWER_NOT_FOUND));
        return;
    }
    const ShareListItem item{share, catalogue_.SharedItemId(share)};
    if (!share.password.empty() && !Unlocked(req, share)) {
        res.status = 401;
        res.Content(RenderPasswordPage(settings.html, item, false), kHtml);
        return;
    }
    if (request.op == "index") {
        // Only the page's own pictures are copied, to take their labels.
        const ShareCatalogue::PictureList list = catalogue_.Pictures(share);
        std::size_t first = 0, end = 0;
        SharePageRange(settings.html, list->size(), request.page, &first, &end);
        std::vector<SharePicture> shown(list->begin() + static_cast<std::ptrdiff_t>(first),
                                        list->begin() + static_cast<std::ptrdiff_t>(end));
        for (SharePicture& picture : shown)
            catalogue_.Describe(&picture);
        res.Content(RenderSharePage(settings.html, item, list->size(), shown, request.page), kHtml);
        return;
    }
    AnswerPicture(request, settings, share, req, res);
}

bool ShareServer::Unlocked(const Request& req, const CDBShareDefinitionRec& share)
{
    const std::vector<std::string> tokens = CookieTokens(req);
    const std::string mark = SharePasswordMark(share.password);
    return std::any_of(tokens.begin(), tokens.end(), [&](const std::string& token) {
        return sessions_->Unlocks(token, share.shareDefinitionId, mark);
    });
}

void ShareServer::AnswerPicture(const ShareRequest& request, const PhotoServerSettings& settings,
                                const CDBShareDefinitionRec& share, const Request& req, Reply& res)
{
    const ShareCatalogue::PictureList list = catalogue_.Pictures(share);
    const std::vector<SharePicture>& pictures = *list;
    auto found = std::find_if(pictures.begin(), pictures.end(),
                              [&](const SharePicture& p) { return p.assetId == request.pictureId; });
    if (found == pictures.end()) {
        Message(res, 404, ShareServerString(IDS_SHARE_ANSWER_NOT_FOUND));
        return;
    }
    const PhotoServerHtmlSettings& html = settings.html;
    const ShareListItem item{share, request.folderId ? request.folderId : catalogue_.SharedItemId(share)};
    if (request.op == "picture") {
        SharePicture shown = *found;
        catalogue_.Describe(&shown);
        res.Content(RenderPicturePage(html, item, pictures, static_cast<std::size_t>(found - pictures.begin()), shown,
                                      share.enableFreshDownload != 0),
                    kHtml);
        return;
    }
    if (request.op == "full") {
        if (!share.enableFreshDownload) {
            Message(res, 403, ShareServerString(IDS_SHARE_ANSWER_NO_FULL_RESOLUTION));
            return;
        }
        SendFile(req, found->path, res);
        return;
    }
    const bool thumb = request.op == "thumb";
    const int width = static_cast<int>(thumb ? html.thumbWidth : std::min(html.imageWidth, html.imageMaxWidth));
    const int height = static_cast<int>(thumb ? html.thumbHeight : std::min(html.imageHeight, html.imageMaxHeight));
    const int quality = static_cast<int>(thumb ? html.thumbQuality : html.imageQuality);
    std::string tag;
    auto jpeg = pictures_.Get(found->path, width, height, quality, &tag);
    if (!jpeg) {
        Message(res, 404, ShareServerString(IDS_SHARE_ANSWER_NOT_FOUND));
        return;
    }
    if (Validated(req, tag, res))
        return;
    res.shared = std::move(jpeg);
    res.contentType = "image/jpeg";
    res.ranges = true;
}

void ShareServer::Background(const PhotoServerSettings& settings, const Request& req, const std::string& which,
                             Reply& res)
{
    const PhotoServerHtmlSettings& html = settings.html;
    std::string path;
    if (which == "home" && html.homePageUseBackground)
        path = html.homePageBackground;
    else if (which == "header" && html.headerUseBackground)
        path = html.headerBackground;
    else if (which == "background" && html.pageBackgroundType == 1)
        path = html.pageBackground;
    if (path.empty()) {
        Message(res, 404, ShareServerString(IDS_SHARE_ANSWER_NOT_FOUND));
        return;
    }
    SendFile(req, path, res);
}

void ShareServer::Login(const PhotoServerSettings& settings, const Request& req, Reply& res)
{
    if (!FromOwnPage(req)) {
        Message(res, 403, ShareServerString(IDS_SHARE_ANSWER_REFUSED));
        return;
    }
    std::int64_t shareId = 0, itemId = 0;
    try {
        shareId = std::stoll(FormValue(req.body, "shareid"));
        itemId = std::stoll(FormValue(req.body, "folderid"));
    } catch (const std::exception&) {
        Message(res, 404, ShareServerString(IDS_SHARE_ANSWER_NOT_FOUND));
        return;
    }
    CDBShareDefinitionRec share;
    if (!catalogue_.FindShare(shareId, itemId, &share)) {
        Message(res, 404, ShareServerString(IDS_SHARE_ANSWER_NOT_FOUND));
        return;
    }
    const int wait = logins_->Wait(req.remoteAddress, shareId);
    if (wait > 0) {
        std::string text = ShareServerString(IDS_SHARE_ANSWER_WAIT);
        if (const std::size_t at = text.find("%d"); at != std::string::npos)
            text.replace(at, 2, std::to_string(wait));
        Message(res, 429, text);
        res.Header("Retry-After", std::to_string(wait));
        return;
    }
    const ShareListItem item{share, catalogue_.SharedItemId(share)};
    if (!VerifySharePassword(share.password, FormValue(req.body, "password"))) {
        logins_->Failed(req.remoteAddress, shareId);
        res.status = 401;
        res.Content(RenderPasswordPage(settings.html, item, true), kHtml);
        return;
    }
    logins_->Succeeded(req.remoteAddress);
    const std::string token = sessions_->Open(CookieTokens(req), shareId, SharePasswordMark(share.password),
                                              std::chrono::seconds(settings.advanced.sessionExpirationSeconds));
    if (token.empty()) {
        Message(res, 503, ShareServerString(IDS_SHARE_ANSWER_NO_SESSION));
        return;
    }
    res.Header("Set-Cookie", std::string(kCookieName) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
    res.Redirect(ShareLink("index", shareId, item.itemId), 303);
}
