#pragma once
// PhotoServerSettings: the whole configuration of the photo-sharing server "Lumvex Share", which
// the server reads from the same key tree that the program writes. Every flow loads its own copy,
// edits it and saves it whole; the record is a plain value.
//
// The tree is "SOFTWARE\Qor Systems\Lumvex\70\Lumvex Share\Settings" in the user hive: the server
// runs as the user, and the machine hive is not the user's to write.
//
// The account password of the DNS section never goes into the tree (its "Pwd" value is always
// written empty): it lives in the desktop keyring (platform/secrets). Without a keyring it lasts until
// the program ends, and the first save that cannot keep it tells the user so.
//
// Threads: the user-interface thread, but LoadPhotoServerSettingsWithoutPassword, which touches no
// keyring, may run on any; no call keeps state between calls except the password of a run
// without keyring.

#include "platform/base/Types.h"

#include <cstdint>
#include <string>
#include <vector>

// Subkey "Log".
struct PhotoServerLogSettings {
    bool enable = false;
    std::string path;
    DWORD maxSizeMB = 50;
    bool useMaxSize = false;

    void Clamp();
    void RestoreDefaults();
    bool operator==(const PhotoServerLogSettings&) const = default;
};

// Subkey "Server". A user cannot listen below port 1024, so the port falls back to 8080; a stored
// 80 is kept as the user chose it.
struct PhotoServerNetworkSettings {
    static constexpr DWORD kDefaultPort = 8080;

    std::string ipAddress;
    DWORD port = kDefaultPort;
    DWORD connectionTimeoutSec = 30;
    bool runOnExit = true;
    bool runMonitor = true;
    bool autoStart = true;

    void Clamp();
    void RestoreDefaults();
    bool operator==(const PhotoServerNetworkSettings&) const = default;
};

// Subkey "Advanced": the server's tuning values, which no page edits; they are loaded, clamped and
// saved back.
struct PhotoServerAdvancedSettings {
    DWORD dbPoolSize = 0;
    DWORD dbPoolTimeoutSec = 5;
    DWORD threadPoolSize = 0;
    DWORD thumbExpirationMinutes = 5;
    DWORD receiveBufferSize = 0;
    DWORD sendBufferSize = 0;
    DWORD sessionExpirationSeconds = 90;
    DWORD dnsUpdateSeconds = 60;

    void Clamp();
    void RestoreDefaults() { Clamp(); }
    bool operator==(const PhotoServerAdvancedSettings&) const = default;
};

// The four locations directly in "Settings"; neither clamped nor reset.
struct PhotoServerPaths {
    std::string dbPath;
    std::string serverPath;
    std::string servicePath;
    std::string monitorPath;

    void Clamp() {}
    void RestoreDefaults() {}
    bool operator==(const PhotoServerPaths&) const = default;
};

// Subkey "HTML": the appearance of the server's pages. Tree-Width and Auto-Height start and reset
// to different values.
struct PhotoServerHtmlSettings {
    // HomePage
    DWORD homePageType = 0; // 0 a welcome text, 1 the home page redirects to one share
    std::string homePageText;
    bool homePageUseBackground = false;
    std::string homePageBackground;
    std::int64_t homePageShareId = 0;
    // Header
    bool headerUseText = false;
    std::string headerText;
    bool headerUseBackground = false;
    std::string headerBackground;
    DWORD headerHeight = 100;
    // Page
    DWORD pageBackgroundType = 0; // 0 a solid colour, 1 a tiled picture
    DWORD pageBackgroundColor = 0xFFFFFF;
    std::string pageBackground;
    DWORD pageWidth = 800;
    DWORD pageHeight = 600;
    DWORD treeWidth = 300;
    bool autoHeight = false;
    DWORD captionBackgroundColor = 0x000000;
    DWORD captionTextColor = 0xFFFFFF;
    // View: the thumbnails, then the single picture
    DWORD thumbLabel = 1;
    DWORD thumbRows = 4;
    DWORD thumbCols = 4;
    DWORD thumbWidth = 120;
    DWORD thumbHeight = 90;
    DWORD thumbQuality = 80;
    DWORD imageLabel = 1;
    DWORD imageWidth = 640;
    DWORD imageHeight = 480;
    DWORD imageQuality = 75;
    DWORD imageMaxWidth = 640;
    DWORD imageMaxHeight = 480;

    void Clamp();
    void RestoreDefaults();
    bool operator==(const PhotoServerHtmlSettings&) const = default;

private:
    void ClampConsistency();
    void ClampRanges();
};

// Subkey "IP-Restrictions": the IPv4 addresses the server refuses, in order.
struct IpRestrictionList {
    std::vector<std::string> entries;

    void Clamp() {}
    void RestoreDefaults() { entries.clear(); }
    bool operator==(const IpRestrictionList&) const = default;
};

// Subkey "Shared-Roots".
struct PhotoServerSharedRoots {
    std::string webSiteName;
    bool welcomePage = true;
    bool emailLink = true;

    void Clamp() {}
    void RestoreDefaults();
    bool operator==(const PhotoServerSharedRoots&) const = default;
};

// Subkey "DNS": the account at the registration service. The password is kept out of the tree.
struct PhotoServerDnsRecord {
    // The registration service is outside the suite and none is configured: the host stays empty,
    // and nothing is sent to any service until the user names one.
    static constexpr const char* kDefaultServer = "";

    std::string name;
    std::string domain;
    std::string email;
    std::string password;
    std::string server = kDefaultServer;
    std::string userDns;

    void Clamp() {}
    void RestoreDefaults() {}
    bool operator==(const PhotoServerDnsRecord&) const = default;
};

struct PhotoServerSettings {
    PhotoServerLogSettings log;
    PhotoServerNetworkSettings network;
    PhotoServerAdvancedSettings advanced;
    PhotoServerPaths paths;
    PhotoServerHtmlSettings html;
    IpRestrictionList ipRestrictions;
    PhotoServerSharedRoots sharedRoots;
    PhotoServerDnsRecord dns;
    bool runState = false;

    void Clamp();
    void RestoreDefaults();
    bool operator==(const PhotoServerSettings&) const = default;
};

// The key below the user hive that holds "Settings".
constexpr const char* kPhotoServerKeyPath = "SOFTWARE\\Qor Systems\\Lumvex\\70\\Lumvex Share";

// Reads the whole tree into the record (its contents are the fallback of every missing value),
// then clamps it. False only when a malformed Share-ID ended the reading; a missing one reads as 0.
bool LoadPhotoServerSettings(PhotoServerSettings& settings);
// The same, but the account password is not read (it stays as the record holds it): for the
// server, which has no use for it and never waits for a keyring.
bool LoadPhotoServerSettingsWithoutPassword(PhotoServerSettings& settings);
// Writes the whole tree, unclamped; false at the first value that cannot be written.
bool SavePhotoServerSettings(const PhotoServerSettings& settings);
// Writes the "HTML" subtree alone.
bool SavePhotoServerHtmlSettings(const PhotoServerHtmlSettings& html);
// Reads the four locations alone; always true.
bool LoadPhotoServerPaths(PhotoServerPaths& paths);
// Writes the four locations alone; false at the first that cannot be written.
bool SavePhotoServerPaths(const PhotoServerPaths& paths);

// Whether the account password of the last save is kept beyond this run (false when no keyring
// took it).
bool IsPhotoServerPasswordRemembered();
