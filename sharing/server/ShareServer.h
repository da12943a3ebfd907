#pragma once
// ShareServer: the web server of "Lumvex Share". It answers GET and HEAD at the settings' address
// and port: the start page ("/" and "/index.html"), and through "index.html?op=...&shareid=N&
// folderid=M" a share's pages of thumbnails, its single pictures, their JPEG thumbnails and
// pictures, and the full-resolution file when the share allows downloads. A share with a
// password is shown only after its form was answered (POST "/login", the one other request it
// takes): a session cookie (HttpOnly, SameSite=Strict) then opens the share until the session
// expires. Every answer carries "Server: Lumvex Share".
//
// Refused: an address of the "Deny" list (403), another method (405), an over-long request line
// (414) or header (431), an unknown share, a folder id that does not point to the share, any
// query that is not plain ids (404); a full-resolution request of a share without downloads (403).
// Nothing is served from a folder by name: there are no directory listings. The three background
// pictures are served from the paths the settings name, under fixed addresses.
//
// The settings are read again at most every two seconds, so a saved appearance shows at once.
//
// Threads: Run blocks its caller and answers on the library's worker threads; Stop may be called
// from any thread, also before Run.

#include "sharing/PhotoServerSettings.h"
#include "sharing/server/ShareCatalogue.h"
#include "sharing/server/SharePictureCache.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

struct ShareRequest;

class ShareServer {
public:
    using SettingsSource = std::function<PhotoServerSettings()>;
    using Clock = std::chrono::steady_clock;

    // Without a source the settings store is read.
    explicit ShareServer(SettingsSource source = nullptr);
    ~ShareServer();
    ShareServer(const ShareServer&) = delete;
    ShareServer& operator=(const ShareServer&) = delete;

    // Opens the catalogue at DB-Path and binds the address (every address when none is chosen)
    // and port (a free one for port 0). The bound port, or -1.
    int Open(int portOverride = -1);
    // Answers requests until Stop, which may come from any thread at any moment, also while Run
    // is still starting. False when it could not run.
    bool Run();
    void Stop();
    // Tests: runs inside Run after its own stop check, before the listening starts.
    void SetRunStartingHook(std::function<void()> hook) { runStarting_ = std::move(hook); }

private:
    struct Session {
        Clock::time_point expires;
        std::set<std::int64_t> shares;
    };

    // The settings of this moment, read again when older than two seconds.
    std::shared_ptr<const PhotoServerSettings> Settings();
    void Install();
    bool Refuse(const httplib::Request& req, httplib::Response& res);
    void Answer(const httplib::Request& req, httplib::Response& res);
    void Login(const httplib::Request& req, httplib::Response& res);
    // The welcome, header or page background picture the settings name.
    void Background(const std::string& which, httplib::Response& res);
    void AnswerShare(const ShareRequest& request, const PhotoServerSettings& settings, const httplib::Request& req,
                     httplib::Response& res);
    void AnswerPicture(const ShareRequest& request, const PhotoServerSettings& settings,
                       const CDBShareDefinitionRec& share, httplib::Response& res);
    void StartPage(const PhotoServerSettings& settings, httplib::Response& res);
    bool Unlocked(const httplib::Request& req, std::int64_t shareId);
    std::string OpenSession(const httplib::Request& req, std::int64_t shareId, int lifetimeSeconds);

    SettingsSource source_;
    std::mutex settingsMutex_;
    std::shared_ptr<const PhotoServerSettings> settings_;
    Clock::time_point settingsRead_{};
    std::unique_ptr<httplib::Server> http_;
    ShareCatalogue catalogue_;
    SharePictureCache pictures_;
    std::mutex sessionMutex_;
    std::map<std::string, Session> sessions_;
    std::mutex stopMutex_;
    std::atomic<bool> stopped_{false};
    bool stopMade_ = false; // under stopMutex_
    std::function<void()> runStarting_;
};
