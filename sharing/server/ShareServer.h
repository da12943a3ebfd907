#pragma once
// ShareServer: the web server of "Lumvex Share". It answers GET and HEAD at the settings' address
// and port: the start page ("/" and "/index.html"), and through "index.html?op=...&shareid=N&
// folderid=M" a share's pages of thumbnails, its single pictures, their JPEG thumbnails and
// pictures, and the full-resolution file when the share allows downloads. A share with a
// password is shown only after its form was answered (POST "/login", the one other request it
// takes): a session cookie (HttpOnly, SameSite=Strict) then opens the share while it is used
// (ShareSessions.h); wrong passwords are limited per address and per share (429 with
// Retry-After while an address or share waits); a form posted from another site's page (its
// Origin or Referer not this server's host) is refused (403) and not counted. Every answer carries "Server: Lumvex
// Share", "X-Content-Type-Options: nosniff" and "X-Frame-Options: SAMEORIGIN".
//
// Pictures carry an entity tag that changes with their file (and box), and browsers are told to
// ask again each time (If-None-Match, answered 304 while the tag holds).
//
// Refused: an address of the "Deny" list (403), another method (405), a target holding a NUL
// byte (400), an over-long request line (414) or header (431), an unknown share, a folder id that
// does not point to the share, any query that is not plain ids (404); a full-resolution request
// of a share without downloads (403). A target in absolute form is read as its path. Nothing is
// served from a folder by name: there are no directory listings. The three background pictures
// are served from the paths the settings name, under fixed addresses. Pages and answers are in
// the program's language (ShareServerResources.h).
//
// The connections are served by ShareHttp (slow and idle ones cost no thread). Requests read the
// settings of the moment, a snapshot that Run reads again every two seconds off the requests'
// path, so a saved appearance shows at once and a slow settings read holds no request up; the
// catalogue's share and picture lists and the labels pages show are refreshed there too, so that a
// page seen before is answered without reading the catalogue (ShareCatalogue.h).
//
// Threads: Run blocks its caller; Stop may be called from any thread, also before Run, and from
// a signal handler (it only sets a flag and writes to a pipe).

#include "sharing/PhotoServerSettings.h"
#include "sharing/server/ShareCatalogue.h"
#include "sharing/server/ShareHttp.h"
#include "sharing/server/SharePictureCache.h"
#include "sharing/server/ShareSessions.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

struct ShareRequest;

class ShareServer {
public:
    using SettingsSource = std::function<PhotoServerSettings()>;
    using Clock = ShareClock;

    // Without a source the settings store is read (all but the account password, which the
    // server never needs).
    explicit ShareServer(SettingsSource source = nullptr);
    ~ShareServer();
    ShareServer(const ShareServer&) = delete;
    ShareServer& operator=(const ShareServer&) = delete;

    // Opens the catalogue at DB-Path and binds the address (every address when none is chosen)
    // and port (a free one for port 0). The bound port, or -1 with the reason in StartError.
    int Open(int portOverride = -1);
    const std::string& StartError() const { return startError_; }
    // Answers requests until Stop, which may come from any thread at any moment, also while Run
    // is still starting. False when it could not run (with the reason in StartError unless a stop
    // came first).
    bool Run();
    void Stop();
    // Tests: runs inside Run after its own stop check, before the listening starts.
    void SetRunStartingHook(std::function<void()> hook) { runStarting_ = std::move(hook); }
    // Tests: the clock of sessions and login waits; set before Open.
    void SetClock(ShareNow now) { now_ = std::move(now); }
    // Tests: runs after each listing of a share's pictures.
    void SetListingHook(std::function<void()> hook) { catalogue_.SetListingHook(std::move(hook)); }

private:
    // The settings of this moment.
    std::shared_ptr<const PhotoServerSettings> Settings();
    void ReadSettings();
    void Handle(const sharehttp::Request& req, sharehttp::Reply& res);
    bool Refuse(const PhotoServerSettings& settings, const sharehttp::Request& req, sharehttp::Reply& res);
    void Answer(const PhotoServerSettings& settings, const sharehttp::Request& req, sharehttp::Reply& res);
    void Login(const PhotoServerSettings& settings, const sharehttp::Request& req, sharehttp::Reply& res);
    // The welcome, header or page background picture the settings name.
    void Background(const PhotoServerSettings& settings, const sharehttp::Request& req, const std::string& which,
                    sharehttp::Reply& res);
    void AnswerShare(const ShareRequest& request, const PhotoServerSettings& settings, const sharehttp::Request& req,
                     sharehttp::Reply& res);
    void AnswerPicture(const ShareRequest& request, const PhotoServerSettings& settings,
                       const CDBShareDefinitionRec& share, const sharehttp::Request& req, sharehttp::Reply& res);
    void StartPage(const PhotoServerSettings& settings, sharehttp::Reply& res);
    // Whether a session cookie of the request opens the password share.
    bool Unlocked(const sharehttp::Request& req, const CDBShareDefinitionRec& share);

    SettingsSource source_;
    std::mutex settingsMutex_;
    std::shared_ptr<const PhotoServerSettings> settings_;
    ShareNow now_ = [] { return Clock::now(); };
    sharehttp::Service http_;
    std::string startError_;
    ShareCatalogue catalogue_;
    SharePictureCache pictures_;
    std::unique_ptr<ShareSessions> sessions_;
    std::unique_ptr<LoginLimit> logins_;
    std::atomic<bool> stopped_{false};
    int wake_[2] = {-1, -1}; // Stop writes, Run waits
    std::function<void()> runStarting_;
};
