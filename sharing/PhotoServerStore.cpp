// Reading and writing the server's settings tree. Each section is a list of its values in the
// order the tree keeps them; reading and writing walk the same lists.

#include "sharing/PhotoServerSettings.h"

#include "core/RegKey.h"
#include "platform/secrets/SecretStore.h"
#include "platform/ui/Dialogs.h"
#include "sharing/SharingResources.h"

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The keyring entry of the account password.
constexpr const char* kPasswordSecret = "DNS/Pwd";

// The password of a run whose keyring did not take it; newer than anything the keyring holds.
std::optional<std::string>& SessionPassword()
{
    static std::optional<std::string> password;
    return password;
}

bool& PasswordRemembered()
{
    static bool remembered = true;
    return remembered;
}

enum class Kind { Number, Flag, Text, Id64, Lines, Secret };

struct Field {
    const char* name;
    Kind kind;
    void* target;
};

Field F(const char* name, DWORD* value)
{
    return {name, Kind::Number, value};
}
Field F(const char* name, bool* value)
{
    return {name, Kind::Flag, value};
}
Field F(const char* name, std::string* value)
{
    return {name, Kind::Text, value};
}
Field F(const char* name, std::int64_t* value)
{
    return {name, Kind::Id64, value};
}
Field F(const char* name, std::vector<std::string>* value)
{
    return {name, Kind::Lines, value};
}
Field Secret(const char* name, std::string* value)
{
    return {name, Kind::Secret, value};
}

// One key's values; a null subkey is "Settings" itself.
struct Section {
    const char* subKey;
    std::vector<Field> fields;
};

std::vector<Section> PathSections(PhotoServerPaths& p)
{
    return {{nullptr,
             {F("DB-Path", &p.dbPath), F("SRV-Path", &p.serverPath), F("SVC-Path", &p.servicePath),
              F("MON-Path", &p.monitorPath)}}};
}

std::vector<Section> HtmlSections(PhotoServerHtmlSettings& h)
{
    return {
        {"HTML\\HomePage",
         {F("Type", &h.homePageType), F("Use-Bkg-Image", &h.homePageUseBackground), F("Text", &h.homePageText),
          F("Bkg-Image", &h.homePageBackground), F("Share-ID", &h.homePageShareId)}},
        {"HTML\\Header",
         {F("Text", &h.headerText), F("Use-Bkg-Image", &h.headerUseBackground), F("Bkg-Image", &h.headerBackground),
          F("Use-Text", &h.headerUseText), F("Height", &h.headerHeight)}},
        {"HTML\\View",
         {F("Thumb-Label", &h.thumbLabel), F("Thumb-Rows", &h.thumbRows), F("Thumb-Cols", &h.thumbCols),
          F("Thumb-Width", &h.thumbWidth), F("Thumb-Height", &h.thumbHeight), F("Thumb-Quality", &h.thumbQuality),
          F("IMG-Label", &h.imageLabel), F("IMG-Width", &h.imageWidth), F("IMG-Height", &h.imageHeight),
          F("IMG-Quality", &h.imageQuality), F("IMG-Max-Width", &h.imageMaxWidth),
          F("IMG-Max-Height", &h.imageMaxHeight)}},
        {"HTML\\Page",
         {F("Bkg-Color-Type", &h.pageBackgroundType), F("Bkg-Color", &h.pageBackgroundColor), F("Width", &h.pageWidth),
          F("Height", &h.pageHeight), F("Tree-Width", &h.treeWidth), F("Auto-Height", &h.autoHeight),
          F("Caption-Bkg-Color", &h.captionBackgroundColor), F("Caption-Text-Color", &h.captionTextColor),
          F("Bkg-Image", &h.pageBackground)}},
    };
}

// Every section of the whole tree, in the order it is read and written; without the account
// password for the server, which never asks the keyring.
std::vector<Section> AllSections(PhotoServerSettings& s, bool withPassword = true)
{
    std::vector<Section> sections = PathSections(s.paths);
    sections.push_back({"Log",
                        {F("Enable", &s.log.enable), F("Max-Size-MB", &s.log.maxSizeMB),
                         F("Use-Max-Size", &s.log.useMaxSize), F("Path", &s.log.path)}});
    sections.push_back(
        {"Server",
         {F("IP-Address", &s.network.ipAddress), F("Port", &s.network.port),
          F("Connection-Timeout-Sec", &s.network.connectionTimeoutSec), F("RunOnExit", &s.network.runOnExit),
          F("RunMonitor", &s.network.runMonitor), F("AutoStart", &s.network.autoStart)}});
    PhotoServerAdvancedSettings& a = s.advanced;
    sections.push_back(
        {"Advanced",
         {F("DB-Pool-Size", &a.dbPoolSize), F("DB-Pool-Timeout-Sec", &a.dbPoolTimeoutSec),
          F("TH-Pool-Size", &a.threadPoolSize), F("Tbumb-Expiration-Minutes", &a.thumbExpirationMinutes),
          F("Recv-Buf-Size", &a.receiveBufferSize), F("Send-Buf-Size", &a.sendBufferSize),
          F("Session-Expiration-Seconds", &a.sessionExpirationSeconds), F("DNS-Update-Seconds", &a.dnsUpdateSeconds)}});
    for (Section& html : HtmlSections(s.html))
        sections.push_back(std::move(html));
    sections.push_back({"IP-Restrictions", {F("Deny", &s.ipRestrictions.entries)}});
    sections.push_back({"Shared-Roots",
                        {F("WebSite-Name", &s.sharedRoots.webSiteName), F("Welcome-Page", &s.sharedRoots.welcomePage),
                         F("EmailLink", &s.sharedRoots.emailLink)}});
    Section dns{"DNS",
                {F("Name", &s.dns.name), F("Domain", &s.dns.domain), F("Email", &s.dns.email),
                 Secret("Pwd", &s.dns.password), F("Server", &s.dns.server), F("User-DNS", &s.dns.userDns)}};
    if (!withPassword)
        std::erase_if(dns.fields, [](const Field& f) { return f.kind == Kind::Secret; });
    sections.push_back(std::move(dns));
    sections.push_back({nullptr, {F("Run-State", &s.runState)}});
    return sections;
}

// ---- Reading

// The text of a value that exists and is not empty.
std::optional<std::string> ReadText(RegKey& key, const char* name)
{
    std::unique_ptr<char[]> text(key.ReadString(name));
    if (!text || text[0] == '\0')
        return std::nullopt;
    return std::string(text.get());
}

// Lines split at line feeds, empty ones skipped.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The id as 8 little-endian bytes. A missing value reads as 0 (a fresh tree has none); only a
// value of another size ends the reading.
bool ReadShareId(RegKey& key, const char* name, std::int64_t* id)
{
    BYTE bytes[8] = {};
    DWORD size = sizeof bytes;
    const LONG rc = key.ReadBinary(name, bytes, &size);
    if (rc == ERROR_FILE_NOT_FOUND) {
        *id = 0;
        return true;
    }
    if (rc == ERROR_PATH_NOT_FOUND)
        return true;
    if (rc != ERROR_SUCCESS || size != sizeof bytes)
        return false;
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | bytes[i];
    *id = static_cast<std::int64_t>(value);
    return true;
}

// The newest of: the password this run kept, the keyring's, and a password an older version
// left in the tree in the clear (which the next save moves out of it).
void ReadPassword(RegKey& key, const char* name, std::string* password)
{
    const std::optional<std::string> legacy = ReadText(key, name);
    if (SessionPassword()) {
        *password = *SessionPassword();
        return;
    }
    std::string secret;
    if (secrets::GetSecretStore().Read(kPasswordSecret, &secret) == secrets::SecretStore::Result::Done)
        *password = secret;
    else if (legacy)
        *password = *legacy;
}

// False when the value ends the reading.
bool ReadField(RegKey& key, const Field& f)
{
    switch (f.kind) {
    case Kind::Number: {
        DWORD* value = static_cast<DWORD*>(f.target);
        *value = key.ReadDword(f.name, *value);
        break;
    }
    case Kind::Flag: {
        bool* value = static_cast<bool*>(f.target);
        *value = key.ReadDword(f.name, *value ? 1 : 0) != 0;
        break;
    }
    case Kind::Text:
        if (std::optional<std::string> text = ReadText(key, f.name))
            *static_cast<std::string*>(f.target) = *text;
        break;
    case Kind::Id64:
        return ReadShareId(key, f.name, static_cast<std::int64_t*>(f.target));
    case Kind::Lines:
        if (std::unique_ptr<char[]> text{key.ReadString(f.name)})
            *static_cast<std::vector<std::string>*>(f.target) = SplitLines(text.get());
        break;
    case Kind::Secret:
        ReadPassword(key, f.name, static_cast<std::string*>(f.target));
        break;
    }
    return true;
}

void OpenSettings(RegKey& settings)
{
    settings.Open(HKEY_CURRENT_USER, (std::string(kPhotoServerKeyPath) + "\\Settings").c_str());
}

// False when a value ended the reading.
bool ReadSections(const std::vector<Section>& sections)
{
    RegKey settings;
    OpenSettings(settings);
    for (const Section& section : sections) {
        RegKey sub;
        if (section.subKey)
            sub.OpenSubKey(settings, section.subKey);
        RegKey& key = section.subKey ? sub : settings;
        for (const Field& field : section.fields)
            if (!ReadField(key, field))
                return false;
    }
    return true;
}

// ---- Writing

void TellPasswordNotRemembered()
{
    static bool told = false;
    if (told)
        return;
    told = true;
    MessageBox(nullptr, SharingString(IDS_SHARE_PASSWORD_NOT_REMEMBERED), "Lumvex Share", MB_OK | MB_ICONWARNING);
}

// The tree's "Pwd" stays empty; the password goes to the keyring, or lasts for this run.
LONG WritePassword(RegKey& key, const char* name, const std::string& password)
{
    const LONG rc = key.WriteString(name, "");
    if (rc != ERROR_SUCCESS)
        return rc;
    secrets::SecretStore& store = secrets::GetSecretStore();
    const bool kept = password.empty() ? store.Remove(kPasswordSecret) != secrets::SecretStore::Result::Unavailable
                                       : store.Write(kPasswordSecret, password) == secrets::SecretStore::Result::Done;
    PasswordRemembered() = kept || password.empty();
    if (kept)
        SessionPassword().reset();
    else
        SessionPassword() = password;
    if (!PasswordRemembered())
        TellPasswordNotRemembered();
    return ERROR_SUCCESS;
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + '\n';
    return text;
}

LONG WriteField(RegKey& key, const Field& f)
{
    switch (f.kind) {
    case Kind::Number:
        return key.WriteDword(f.name, *static_cast<DWORD*>(f.target));
    case Kind::Flag:
        return key.WriteDword(f.name, *static_cast<bool*>(f.target) ? 1 : 0);
    case Kind::Text:
        return key.WriteString(f.name, static_cast<std::string*>(f.target)->c_str());
    case Kind::Id64: {
        const auto value = static_cast<std::uint64_t>(*static_cast<std::int64_t*>(f.target));
        BYTE bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<BYTE>(value >> (8 * i));
        return key.WriteBinary(f.name, bytes, sizeof bytes);
    }
    case Kind::Lines:
        return key.WriteString(f.name, JoinLines(*static_cast<std::vector<std::string>*>(f.target)).c_str());
    case Kind::Secret:
        return WritePassword(key, f.name, *static_cast<std::string*>(f.target));
    }
    return ERROR_INVALID_PARAMETER;
}

// False at the first value that cannot be written; those before it stay written.
bool WriteSections(const std::vector<Section>& sections)
{
    RegKey settings;
    OpenSettings(settings);
    for (const Section& section : sections) {
        RegKey sub;
        if (section.subKey)
            sub.OpenSubKey(settings, section.subKey);
        RegKey& key = section.subKey ? sub : settings;
        for (const Field& field : section.fields)
            if (WriteField(key, field) != ERROR_SUCCESS)
                return false;
    }
    return true;
}

} // namespace

bool LoadPhotoServerSettings(PhotoServerSettings& settings)
{
    const bool complete = ReadSections(AllSections(settings));
    settings.Clamp();
    return complete;
}

bool LoadPhotoServerSettingsWithoutPassword(PhotoServerSettings& settings)
{
    const bool complete = ReadSections(AllSections(settings, false));
    settings.Clamp();
    return complete;
}

bool SavePhotoServerSettings(const PhotoServerSettings& settings)
{
    PhotoServerSettings copy = settings;
    return WriteSections(AllSections(copy));
}

bool SavePhotoServerHtmlSettings(const PhotoServerHtmlSettings& html)
{
    PhotoServerHtmlSettings copy = html;
    return WriteSections(HtmlSections(copy));
}

bool SavePhotoServerPaths(const PhotoServerPaths& paths)
{
    PhotoServerPaths copy = paths;
    return WriteSections(PathSections(copy));
}

bool LoadPhotoServerPaths(PhotoServerPaths& paths)
{
    ReadSections(PathSections(paths));
    return true;
}

bool IsPhotoServerPasswordRemembered()
{
    return PasswordRemembered();
}
