// The server's settings tree in the test's own user hive: what a stored tree loads as, what a
// save writes, the resets, and the account password that stays out of the tree.

#include "sharing/PhotoServerSettings.h"

#include "core/RegKey.h"
#include "platform/secrets/FakeSecretStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

std::string KeyOf(const std::string& sub)
{
    std::string key = std::string(kPhotoServerKeyPath) + "\\Settings";
    return sub.empty() ? key : key + "\\" + sub;
}

void PutDword(const std::string& sub, const char* name, DWORD value)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, KeyOf(sub).c_str());
    ASSERT_EQ(key.WriteDword(name, value), ERROR_SUCCESS);
}

void PutText(const std::string& sub, const char* name, const std::string& text)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, KeyOf(sub).c_str());
    ASSERT_EQ(key.WriteString(name, text.c_str()), ERROR_SUCCESS);
}

void PutBytes(const std::string& sub, const char* name, const std::string& bytes)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, KeyOf(sub).c_str());
    ASSERT_EQ(key.WriteBinary(name, bytes.data(), static_cast<DWORD>(bytes.size())), ERROR_SUCCESS);
}

// The value's type and bytes; type REG_NONE when it is missing.
std::pair<DWORD, std::string> Stored(const std::string& sub, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, KeyOf(sub).c_str(), KEY_READ, &key) != ERROR_SUCCESS)
        return {REG_NONE, ""};
    DWORD type = REG_NONE, size = 0;
    std::string bytes;
    if (RegQueryValueEx(key, name, &type, nullptr, &size) == ERROR_SUCCESS) {
        bytes.resize(size);
        RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(bytes.data()), &size);
    } else {
        type = REG_NONE;
    }
    RegCloseKey(key);
    return {type, bytes};
}

std::string Dword(DWORD value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

// Every byte of the user hive's files (the database and its journal).
std::string HiveBytes()
{
    RegCloseStores();
    const std::string path = std::getenv("LUMVEX_USER_SETTINGS");
    std::string all;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::ifstream in(path + suffix, std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
}

class PhotoServerSettingsTest : public ::testing::Test {
protected:
    PhotoServerSettingsTest() { uitest::TestApplication(); }
    void TearDown() override
    {
        // A run without keyring keeps the password for the process: give it back to the keyring.
        keyring.available = true;
        PhotoServerSettings reset;
        SavePhotoServerSettings(reset);
        SetMessageBoxHook({});
    }

    secrets::FakeSecretStore keyring;
};

TEST_F(PhotoServerSettingsTest, StoredValuesLoadClamped)
{
    using Put = std::function<void()>;
    using Check = std::function<void(const PhotoServerSettings&)>;
    const struct {
        const char* what;
        Put put;
        Check check;
    } cases[] = {
        {"port 65535", [] { PutDword("Server", "Port", 65535); },
         [](const PhotoServerSettings& s) { EXPECT_EQ(s.network.port, 8080u); }},
        {"port 0", [] { PutDword("Server", "Port", 0); },
         [](const PhotoServerSettings& s) { EXPECT_EQ(s.network.port, 8080u); }},
        {"port 80 kept", [] { PutDword("Server", "Port", 80); },
         [](const PhotoServerSettings& s) { EXPECT_EQ(s.network.port, 80u); }},
        {"port 65534 kept", [] { PutDword("Server", "Port", 65534); },
         [](const PhotoServerSettings& s) { EXPECT_EQ(s.network.port, 65534u); }},
        {"timeout 5", [] { PutDword("Server", "Connection-Timeout-Sec", 5); },
         [](const PhotoServerSettings& s) { EXPECT_EQ(s.network.connectionTimeoutSec, 30u); }},
        {"thumbnails expire after a year", [] { PutDword("Advanced", "Tbumb-Expiration-Minutes", 525600); },
         [](const PhotoServerSettings& s) { EXPECT_EQ(s.advanced.thumbExpirationMinutes, 525600u); }},
        {"a minute more", [] { PutDword("Advanced", "Tbumb-Expiration-Minutes", 525601); },
         [](const PhotoServerSettings& s) { EXPECT_EQ(s.advanced.thumbExpirationMinutes, 5u); }},
        {"home page redirect without share",
         [] {
             PutDword("HTML\\HomePage", "Type", 1);
             PutBytes("HTML\\HomePage", "Share-ID", std::string(8, '\0'));
         },
         [](const PhotoServerSettings& s) { EXPECT_EQ(s.html.homePageType, 0u); }},
        {"home page redirect to share 2^32+7",
         [] {
             PutDword("HTML\\HomePage", "Type", 1);
             PutBytes("HTML\\HomePage", "Share-ID", std::string("\x07\0\0\0\x01\0\0\0", 8));
         },
         [](const PhotoServerSettings& s) {
             EXPECT_EQ(s.html.homePageType, 1u);
             EXPECT_EQ(s.html.homePageShareId, (std::int64_t{1} << 32) + 7);
         }},
        {"tiled page without picture", [] { PutDword("HTML\\Page", "Bkg-Color-Type", 1); },
         [](const PhotoServerSettings& s) { EXPECT_EQ(s.html.pageBackgroundType, 0u); }},
        {"tiled page with picture",
         [] {
             PutDword("HTML\\Page", "Bkg-Color-Type", 1);
             PutText("HTML\\Page", "Bkg-Image", "/srv/tile.png");
         },
         [](const PhotoServerSettings& s) { EXPECT_EQ(s.html.pageBackgroundType, 1u); }},
        {"header picture flag without picture", [] { PutDword("HTML\\Header", "Use-Bkg-Image", 1); },
         [](const PhotoServerSettings& s) { EXPECT_FALSE(s.html.headerUseBackground); }},
        {"flag 2", [] { PutDword("Log", "Enable", 2); },
         [](const PhotoServerSettings& s) { EXPECT_TRUE(s.log.enable); }},
        {"flag 0", [] { PutDword("Server", "AutoStart", 0); },
         [](const PhotoServerSettings& s) { EXPECT_FALSE(s.network.autoStart); }},
        {"empty site name", [] { PutText("Shared-Roots", "WebSite-Name", ""); },
         [](const PhotoServerSettings& s) { EXPECT_EQ(s.sharedRoots.webSiteName, "Mine"); }},
        {"empty DNS server", [] { PutText("DNS", "Server", ""); },
         [](const PhotoServerSettings& s) { EXPECT_EQ(s.dns.server, PhotoServerDnsRecord::kDefaultServer); }},
        {"DNS server", [] { PutText("DNS", "Server", "dns.example.org"); },
         [](const PhotoServerSettings& s) { EXPECT_EQ(s.dns.server, "dns.example.org"); }},
        {"deny list without final line feed", [] { PutText("IP-Restrictions", "Deny", "10.0.0.1\n\n10.0.0.2"); },
         [](const PhotoServerSettings& s) {
             EXPECT_EQ(s.ipRestrictions.entries, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
         }},
        {"page width 599", [] { PutDword("HTML\\Page", "Width", 599); },
         [](const PhotoServerSettings& s) { EXPECT_EQ(s.html.pageWidth, 800u); }},
        {"no rows", [] { PutDword("HTML\\View", "Thumb-Rows", 0); },
         [](const PhotoServerSettings& s) { EXPECT_EQ(s.html.thumbRows, 4u); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, nullptr), ERROR_SUCCESS);
        c.put();
        PhotoServerSettings loaded;
        loaded.sharedRoots.webSiteName = "Mine";
        EXPECT_TRUE(LoadPhotoServerSettings(loaded));
        c.check(loaded);
    }
}

TEST_F(PhotoServerSettingsTest, FreshTreeLoadsInitialValuesAndLeavesTheKeys)
{
    PhotoServerSettings loaded;
    EXPECT_TRUE(LoadPhotoServerSettings(loaded));
    EXPECT_EQ(loaded, PhotoServerSettings());
    EXPECT_EQ(loaded.network.port, 8080u);
    EXPECT_EQ(loaded.html.treeWidth, 300u);
    HKEY dns = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, KeyOf("DNS").c_str(), KEY_READ, &dns), ERROR_SUCCESS);
    RegCloseKey(dns);
}

TEST_F(PhotoServerSettingsTest, MissingShareIdLoadsTheRestAndAMalformedOneEndsTheLoad)
{
    PutDword("Server", "Port", 8181);
    PutText("DNS", "Name", "holiday");
    PutDword("", "Run-State", 1);
    PhotoServerSettings loaded;
    EXPECT_TRUE(LoadPhotoServerSettings(loaded));
    EXPECT_EQ(loaded.dns.name, "holiday");
    EXPECT_TRUE(loaded.runState);

    for (const std::string& bad : {std::string(4, '\x01'), std::string(12, '\x01')}) {
        SCOPED_TRACE(bad.size());
        PutBytes("HTML\\HomePage", "Share-ID", bad);
        PhotoServerSettings partial;
        EXPECT_FALSE(LoadPhotoServerSettings(partial));
        EXPECT_EQ(partial.network.port, 8181u);
        EXPECT_EQ(partial.dns.name, "");
        EXPECT_FALSE(partial.runState);
    }
}

TEST_F(PhotoServerSettingsTest, SaveWritesTheTreeAsTheServerReadsIt)
{
    PutDword("Log", "Enable", 2);
    PhotoServerSettings settings;
    ASSERT_TRUE(LoadPhotoServerSettings(settings));
    settings.ipRestrictions.entries = {"10.0.0.1", "10.0.0.2"};
    settings.html.homePageShareId = (std::int64_t{1} << 32) + 7;
    settings.html.homePageType = 1;
    settings.paths.dbPath = "/home/u/.local/share/lumvex/catalogue";
    settings.network.port = 80;
    ASSERT_TRUE(SavePhotoServerSettings(settings));

    EXPECT_EQ(Stored("Log", "Enable"), std::make_pair(DWORD(REG_DWORD), Dword(1)));
    EXPECT_EQ(Stored("Server", "Port"), std::make_pair(DWORD(REG_DWORD), Dword(80)));
    EXPECT_EQ(Stored("IP-Restrictions", "Deny"),
              std::make_pair(DWORD(REG_SZ), std::string("10.0.0.1\n10.0.0.2\n\0", 19)));
    EXPECT_EQ(Stored("HTML\\HomePage", "Share-ID"),
              std::make_pair(DWORD(REG_BINARY), std::string("\x07\0\0\0\x01\0\0\0", 8)));
    EXPECT_EQ(Stored("", "DB-Path").first, DWORD(REG_SZ));
    EXPECT_EQ(Stored("", "Run-State"), std::make_pair(DWORD(REG_DWORD), Dword(0)));

    PhotoServerSettings again;
    ASSERT_TRUE(LoadPhotoServerSettings(again));
    EXPECT_EQ(again, settings);
}

TEST_F(PhotoServerSettingsTest, HtmlSaveWritesOnlyTheHtmlTree)
{
    PhotoServerHtmlSettings html;
    html.pageWidth = 1024;
    ASSERT_TRUE(SavePhotoServerHtmlSettings(html));
    EXPECT_EQ(Stored("HTML\\Page", "Width"), std::make_pair(DWORD(REG_DWORD), Dword(1024)));
    EXPECT_EQ(Stored("Server", "Port").first, DWORD(REG_NONE));
}

TEST_F(PhotoServerSettingsTest, ReadOnlyHiveFailsAtTheFirstWrite)
{
    PutText("", "DB-Path", "/old");
    RegCloseStores();
    ASSERT_EQ(chmod(std::getenv("LUMVEX_USER_SETTINGS"), 0444), 0);
    PhotoServerSettings settings;
    EXPECT_TRUE(LoadPhotoServerSettings(settings));
    EXPECT_EQ(settings.paths.dbPath, "/old");
    settings.paths.dbPath = "/new";
    EXPECT_FALSE(SavePhotoServerSettings(settings));
    EXPECT_FALSE(SavePhotoServerHtmlSettings(settings.html));
    EXPECT_EQ(Stored("", "DB-Path").second, std::string("/old\0", 5));
    EXPECT_TRUE(keyring.secrets.empty());
    ASSERT_EQ(chmod(std::getenv("LUMVEX_USER_SETTINGS"), 0600), 0);
    RegCloseStores();
}

TEST_F(PhotoServerSettingsTest, RestoreDefaults)
{
    PhotoServerSettings settings;
    EXPECT_EQ(settings.html.treeWidth, 300u);
    EXPECT_FALSE(settings.html.autoHeight);
    settings.html.treeWidth = 500;
    settings.html.homePageText = "Welcome";
    settings.html.pageBackground = "/srv/tile.png";
    settings.advanced.dbPoolSize = 11;
    settings.advanced.sessionExpirationSeconds = 600;
    settings.log.maxSizeMB = 70;
    settings.log.enable = true;
    settings.network.port = 80;
    settings.ipRestrictions.entries = {"10.0.0.1"};
    settings.sharedRoots.webSiteName = "Ours";
    settings.sharedRoots.emailLink = false;
    settings.dns.name = "holiday";
    settings.runState = true;

    settings.RestoreDefaults();
    EXPECT_EQ(settings.html.treeWidth, 270u);
    EXPECT_TRUE(settings.html.autoHeight);
    EXPECT_EQ(settings.html.homePageText, "Welcome");
    EXPECT_EQ(settings.html.pageBackground, "");
    EXPECT_EQ(settings.advanced.dbPoolSize, 0u);
    EXPECT_EQ(settings.advanced.sessionExpirationSeconds, 600u);
    EXPECT_EQ(settings.log.maxSizeMB, 70u);
    EXPECT_FALSE(settings.log.enable);
    EXPECT_EQ(settings.network.port, 8080u);
    EXPECT_TRUE(settings.ipRestrictions.entries.empty());
    EXPECT_EQ(settings.sharedRoots.webSiteName, "Ours");
    EXPECT_TRUE(settings.sharedRoots.emailLink);
    EXPECT_EQ(settings.dns.name, "holiday");
    EXPECT_TRUE(settings.runState);
}

TEST_F(PhotoServerSettingsTest, AccountPasswordGoesToTheKeyringNeverToTheTree)
{
    const std::string password = "Zq7-unlikely-pass";
    PhotoServerSettings settings;
    settings.dns.password = password;
    ASSERT_TRUE(SavePhotoServerSettings(settings));
    EXPECT_TRUE(IsPhotoServerPasswordRemembered());
    EXPECT_EQ(keyring.secrets.size(), 1u);
    EXPECT_EQ(Stored("DNS", "Pwd"), std::make_pair(DWORD(REG_SZ), std::string(1, '\0')));
    EXPECT_EQ(HiveBytes().find(password), std::string::npos);

    PhotoServerSettings loaded;
    ASSERT_TRUE(LoadPhotoServerSettings(loaded));
    EXPECT_EQ(loaded.dns.password, password);

    // Cleared by the user: gone from the keyring too.
    loaded.dns.password.clear();
    ASSERT_TRUE(SavePhotoServerSettings(loaded));
    EXPECT_TRUE(keyring.secrets.empty());
}

TEST_F(PhotoServerSettingsTest, ClearPasswordOfAnOlderTreeMovesToTheKeyring)
{
    PutText("DNS", "Pwd", "old-clear-text");
    PhotoServerSettings settings;
    ASSERT_TRUE(LoadPhotoServerSettings(settings));
    EXPECT_EQ(settings.dns.password, "old-clear-text");
    ASSERT_TRUE(SavePhotoServerSettings(settings));
    EXPECT_EQ(HiveBytes().find("old-clear-text"), std::string::npos);
    PhotoServerSettings loaded;
    ASSERT_TRUE(LoadPhotoServerSettings(loaded));
    EXPECT_EQ(loaded.dns.password, "old-clear-text");
}

TEST_F(PhotoServerSettingsTest, WithoutKeyringThePasswordLastsForTheRunAndTheUserIsTold)
{
    int told = 0;
    std::string text;
    SetMessageBoxHook([&](QMessageBox& box) {
        ++told;
        text = box.text().toStdString();
        return IDOK;
    });
    keyring.available = false;
    PhotoServerSettings settings;
    settings.dns.password = "Zq7-run-only";
    ASSERT_TRUE(SavePhotoServerSettings(settings));
    ASSERT_TRUE(SavePhotoServerSettings(settings));
    EXPECT_FALSE(IsPhotoServerPasswordRemembered());
    EXPECT_EQ(told, 1);
    EXPECT_NE(text.find("Lumvex Share"), std::string::npos);
    EXPECT_EQ(HiveBytes().find("Zq7-run-only"), std::string::npos);

    PhotoServerSettings loaded;
    ASSERT_TRUE(LoadPhotoServerSettings(loaded));
    EXPECT_EQ(loaded.dns.password, "Zq7-run-only");

    // The keyring comes back: the next save hands the password over.
    keyring.available = true;
    ASSERT_TRUE(SavePhotoServerSettings(loaded));
    EXPECT_TRUE(IsPhotoServerPasswordRemembered());
    EXPECT_EQ(keyring.secrets.begin()->second, "Zq7-run-only");
}

} // namespace
