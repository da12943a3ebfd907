#pragma once
// The online-services library's exported classes: the result codes, the product-information
// interface a program hands to the library, and the online-services object each program
// derives one class from and keeps for the life of the process.
//
// Failures travel as a typVTResult plus the object's error state (kind, code, text); callers
// report them with HandleVeltoraErrorSimple and the step's name, which shows, logs and clears
// the error. Every exchange with the server is one SOAP 1.1 call over verified HTTPS
// (platform/http); the plain-HTTP server is tried after a connection error only when the
// product's setting "VeltoraAllowHTTP" allows it.
//
// Threads: the user-interface thread of the program only; the library starts no thread and
// takes no lock.

#include "core/FileVersionInfo.h"
#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#define VELTORA_EXPORT __attribute__((visibility("default")))

class IProgress;
class ProgressDialog;
class RegKey;
class CDownloadURLCallback;
namespace veltora {
struct ProductInfo;
struct StaticPages;
class ConnectionSteps;
}
namespace http {
class Client;
}

enum typVTResult : int {
    VT_OK = 0,
    VT_NOT_IMPLEMENTED = 1,
    VT_INVALID_PARAMETER = 2,
    VT_CONNECTION_ERROR = 3,
    VT_SERVER_ERROR = 4,
    VT_GENERAL_ERROR = 5,
    VT_APPINFO_ERROR = 6,
};

// 0 success, anything else failure.
using typAIResult = int;

// What the library asks of the program about its product. Out arguments are filled only on
// success. The library never owns or deletes the object.
class VELTORA_EXPORT IAppInfo {
public:
    virtual typAIResult GetAppProfileID(std::string& id) = 0;
    virtual typAIResult GetUserProfileID(std::string& id) = 0;
    virtual typAIResult SetUserProfileID(const char* id) = 0;
    virtual typAIResult GetProductID(int& id) = 0;
    virtual typAIResult GetParentProductID(int& id) = 0;
    virtual typAIResult GetCompanyID(int& id) = 0;
    virtual typAIResult GetCompanyName(std::string& name) = 0;
    virtual typAIResult GetProductName(std::string& name) = 0;
    virtual typAIResult GetVersionInfo(std::unique_ptr<FileVersionInfo>& info) = 0;
    virtual typAIResult GetLanguage(std::string& language) = 0;
    virtual typAIResult GetInstallDate(FILETIME& date) = 0;
    virtual typAIResult GetLastUseDate(FILETIME& date) = 0;
    virtual int GetLastErrorCode() = 0;
    virtual typAIResult GetLastErrorDesc(std::string& text) = 0;
    virtual typAIResult ProductQuit(int code) = 0;
    virtual typAIResult GetParentProductName(std::string& name) = 0;
    virtual typAIResult GetProductRegPath(std::string& path) = 0;
    virtual typAIResult GetParentProductRegPath(std::string& path) = 0;
    virtual typAIResult GetPackageFlags(int& flags) = 0;
    virtual typAIResult GetProductTag(std::string& tag, std::string& campaignId) = 0;

protected:
    ~IAppInfo() = default;
};

// Every getter answers 1 (not available) and leaves its argument alone, except the profile
// ids and the last error, which come from the product's key in the settings. Programs derive
// and answer what they can.
class VELTORA_EXPORT CAppInfoBase : public IAppInfo {
public:
    CAppInfoBase();
    // The profile ids live under the key's path: read from the user hive, else the machine
    // hive; written to the user hive.
    explicit CAppInfoBase(const RegKey& productKey);
    virtual ~CAppInfoBase();
    CAppInfoBase(const CAppInfoBase&) = default;
    CAppInfoBase& operator=(const CAppInfoBase&) = default;

    typAIResult GetAppProfileID(std::string& id) override;
    typAIResult GetUserProfileID(std::string& id) override;
    // Only a profile id of GUID form is stored: the id comes from the server.
    typAIResult SetUserProfileID(const char* id) override;
    typAIResult GetProductID(int& id) override;
    typAIResult GetParentProductID(int& id) override;
    typAIResult GetCompanyID(int& id) override;
    typAIResult GetCompanyName(std::string& name) override;
    typAIResult GetProductName(std::string& name) override;
    typAIResult GetVersionInfo(std::unique_ptr<FileVersionInfo>& info) override;
    typAIResult GetLanguage(std::string& language) override;
    typAIResult GetInstallDate(FILETIME& date) override;
    typAIResult GetLastUseDate(FILETIME& date) override;
    int GetLastErrorCode() override;
    typAIResult GetLastErrorDesc(std::string& text) override;
    typAIResult ProductQuit(int code) override;
    typAIResult GetParentProductName(std::string& name) override;
    typAIResult GetProductRegPath(std::string& path) override;
    typAIResult GetParentProductRegPath(std::string& path) override;
    typAIResult GetPackageFlags(int& flags) override;
    typAIResult GetProductTag(std::string& tag, std::string& campaignId) override;

    // A stored profile id: 0 when it is not of GUID form ("{" 8-4-4-4-12 hexadecimal digits
    // "}"), else non-zero with the id in its stored form.
    static int DecodeProfileID(std::string& id);

private:
    typAIResult ReadProfileId(const char* valueName, std::string& id);
    void SetLastError(int code, const char* text);

    std::string keyPath_;
    int lastErrorCode_ = 0;
    std::string lastErrorDesc_;
};

// The caller's translator of "veltora:" links in the pop-up browser's main view: translate
// gets the link's text after the prefix and a buffer of size bytes; it answers non-zero when
// it takes the link, leaving in the buffer the address to show next (or an empty text).
class VELTORA_EXPORT CMagicURL {
public:
    virtual ~CMagicURL();
    virtual int translate(const char* link, char* buffer, int size) = 0;
};

// The pop-up browser's help call-back: (window, command, data).
using VeltoraHelpCallback = int (*)(HWND window, int command, int data);

// Messages the library sends its pop-up browser window. 1050 carries the address to show as
// a const char* in lParam; the window copies it.
enum : UINT { kVeltoraBrowseToMessage = 1050, kVeltoraIdleMessage = 0x036A, kVeltoraFocusMessage = 0x0007 };

// A request's parameters, in the order of their names' bytes (the wire order).
using VeltoraParameters = std::map<std::string, std::string>;
// An answer's values: the return value first.
using VeltoraResults = std::vector<std::string>;

class VELTORA_EXPORT CVeltora {
public:
    // The data folder is not used by this class.
    CVeltora(IAppInfo* info, const char* httpsServer, const char* httpServer, const char* dataFolder);
    // Copies take no internet handles: each object opens its own, so that no two destructors
    // close one handle.
    CVeltora(const CVeltora& other);
    CVeltora& operator=(const CVeltora& other);

    virtual ~CVeltora();
    virtual typVTResult ParseStaticPageXML(const char* xml) = 0;
    virtual typVTResult ParseBannerAdXML(const char* xml) = 0;
    virtual typVTResult GetStatsXML(std::string& xml) = 0;
    virtual typVTResult GetProductInfoXML(std::string& xml) = 0;
    virtual int HandleVeltoraError(typVTResult kind, int code, const char* operation) = 0;
    // Empties the address and answers 0.
    virtual typVTResult OnBrowserHome(HWND window, std::string& url);
    virtual void ShowPopupBrowser(const char* url, const RECT* rect);
    virtual int AskToConnect();
    virtual int GetBypassVeltoraDialog();
    virtual void SetBypassVeltoraDialog(int bypass);
    virtual void ClearLastError();
    // Both replace whatever error was pending.
    virtual void SetError(typVTResult kind, int code);
    virtual void SetErrorString(typVTResult kind, const char* text);

    void SetHelpCallback(VeltoraHelpCallback callback) { helpCallback_ = callback; }
    VeltoraHelpCallback GetHelpCallback() const { return helpCallback_; }
    int GetHasConnected() const { return hasConnected_; }
    void SetHasConnected(int connected) { hasConnected_ = connected; }

    // One SOAP exchange with the server at the address.
    typVTResult DoTransportCore(const char* method, const char* server, const VeltoraParameters& parameters,
                                VeltoraResults& results);
    // The HTTPS server; after a connection error the HTTP server, when the setting allows it.
    typVTResult DoTransport(const char* method, const VeltoraParameters& parameters, VeltoraResults& results);
    // "&", "<", ">", '"' and "'" as entities / "&quot;" and "&apos;" back; each answers text.
    static std::string& EncodeString(std::string& text);
    static std::string& DecodeString(std::string& text);
    // "LINUX,<platform>,<major>,<minor>,<patch>,<release>" from uname; 0 when it fails.
    static int GetSystemVersion(std::string& version);

    // The server's operations; out arguments are set only on VT_OK.
    typVTResult UploadProfile(int* firstFlag, int* secondFlag);
    typVTResult UploadProfileEx2(int status, DWORD* actionFlags);
    typVTResult UploadProductInfo();
    typVTResult UploadProductInfoEx(DWORD* value);
    typVTResult UploadStats();
    typVTResult GetVeltoraURL(int status, std::string& url);
    typVTResult GetVeltoraURLEx(int status, int source, std::string& url);
    typVTResult GetBannerAdURL(int bannerId, std::string& url);
    typVTResult GetStaticPages();
    typVTResult GetBannerAds();
    typVTResult GetVeltoraFileURL(std::string& url);
    typVTResult SendGetOfferURL(int productId, int parentProductId, int packageFlags, const char* version,
                                const char* language, const char* productTag, const char* campaignId, std::string& url);
    typVTResult SendGetProductList(std::string& text);
    typVTResult XMLQuery(const char* documentIn, std::string& documentOut);
    typVTResult GetServerVersion(std::string& text);

    // Fetches the address into the file (replaced only when the download is whole): 0 also when
    // the callback cancelled; 3 with VT_CONNECTION_ERROR pending on a failure.
    typVTResult DownloadURL(const char* url, const char* path, CDownloadURLCallback* callback);
    // Nothing downloaded is ever run: when the server names a newer library, the product's page
    // (the setting "ProductPage") opens in the desktop's browser.
    typVTResult UpdateVeltora(HWND window);

    typVTResult GetErrorKind() const { return errorKind_; }
    int GetErrorCode() const { return errorCode_; }
    const std::string& GetErrorText() const { return errorText_; }
    const std::string& GetHTTPSServer() const { return httpsServer_; }
    const std::string& GetHTTPServer() const { return httpServer_; }
    const std::string& GetAuthentication() const { return authentication_; }

protected:
    IAppInfo* GetAppInfo() const { return info_; }

private:
    void CopyFields(const CVeltora& other);
    void CloseInternetHandles();
    bool AllowsPlainHttp();
    typVTResult AppInfoFailure();
    typVTResult TooFewValues(const char* method);
    typVTResult Call(const char* method, const VeltoraParameters& parameters, VeltoraResults& results,
                     std::size_t valuesRead);
    http::Client& Internet();

    IAppInfo* info_;
    std::string httpsServer_;
    std::string httpServer_;
    std::string authentication_;
    VeltoraHelpCallback helpCallback_ = nullptr;
    int hasConnected_ = 0;
    typVTResult errorKind_ = VT_OK;
    int errorCode_ = 0;
    std::string errorText_;
    std::unique_ptr<http::Client> internet_;
};

// The authentication text the library sends: the setting "VeltoraAuthentication" of the
// product's key in the machine hive, else the built-in text.
VELTORA_EXPORT std::string VeltoraAuthentication();

class VELTORA_EXPORT CVeltoraBase : public CVeltora {
public:
    // Null or empty server addresses are taken from the settings, else the built-in ones.
    CVeltoraBase(IAppInfo* info, const char* httpsServer, const char* httpServer, const char* dataFolder);
    CVeltoraBase(const CVeltoraBase& other) = default;
    CVeltoraBase& operator=(const CVeltoraBase& other) = default;

    ~CVeltoraBase() override;
    typVTResult ParseStaticPageXML(const char* xml) override;
    // Answers 1 and does nothing.
    typVTResult ParseBannerAdXML(const char* xml) override;
    typVTResult GetStatsXML(std::string& xml) override;
    typVTResult GetProductInfoXML(std::string& xml) override;
    int HandleVeltoraError(typVTResult kind, int code, const char* operation) override;
    int GetBypassVeltoraDialog() override;
    void SetBypassVeltoraDialog(int bypass) override;
    // Shows (unless suppressed), logs and clears the pending error: 1 when none was pending,
    // else 0.
    virtual int HandleVeltoraErrorSimple(const char* operation);
    virtual void ShowPopupBrowser2(const char* url, HWND parent, int modal, const RECT* rect, CMagicURL* magicUrl);

    int GetLastStatus() const { return lastStatus_; }
    void SetLastStatus(int status) { lastStatus_ = status; }
    int GetSuppressErrorDisplay() const { return suppressErrorDisplay_; }
    void SetSuppressErrorDisplay(int suppress) { suppressErrorDisplay_ = suppress; }

    // Each does nothing without an open pop-up browser; a closed one is never addressed.
    void BrowseToURL(const char* url);
    void SendIdleMsgToBrowser2();
    void SendFocusMsgToBrowser2();
    HWND GetPopupBrowser() const { return popupBrowser_; }
    // The pop-up browser tells the object that it closed: its reference goes.
    void ForgetPopupBrowser(HWND browser)
    {
        if (popupBrowser_ == browser)
            popupBrowser_ = nullptr;
    }

    // The page for a status, with the online services (non-zero on success): the profile is
    // uploaded, the online page asked for, else the cached one taken, and what the server asks
    // for (uploads, static pages, banner ads) carried out. served is the caller's: while it is
    // set a call without force does nothing.
    int StandardConnection(IProgress* progress, int status, int source, std::string& url, int* served,
                           DWORD* actionFlags, int* pageFlag, int force, int noAsk);
    // The cached page for a status, else for status 0, without connecting; reported at once.
    int StaticConnection(int status, std::string& url);
    typVTResult GetVeltoraStaticURL(int status, std::string& url);
    int GetOfferURL(IProgress* progress, int productId, int parentProductId, int packageFlags, const char* version,
                    const char* language, const char* productTag, const char* campaignId, std::string& url,
                    DWORD* actionFlags, int noAsk);
    // The server's product list, fetched from the address it names when it sends no document.
    int GetProductList(IProgress* progress, std::string& text, DWORD* actionFlags, int noAsk);

    const std::string& GetStaticPagesRoot() const { return staticRoot_; }
    // status -> page path
    const std::map<int, std::string>& GetStaticPageTable() const { return staticPages_; }

    // The given address when not empty; else the product's setting "VeltoraServerName"
    // ("VeltoraServerNameHTTP"), else the built-in one. The text lives until the next call.
    static const char* GetHTTPSSoapServerName(IAppInfo* info, const char* server);
    static const char* GetHTTPSoapServerName(IAppInfo* info, const char* server);

    // The string value through the key (primary, then fallback); empty when missing.
    static void ReadRegistryString(RegKey& key, const char* name, std::string& value);

    // The path of the error log: the per-user state folder's lumvex/VeltoraErrorLog.txt.
    static std::string ErrorLogPath();

protected:
    void FillLumvexProductInfo(veltora::ProductInfo& info);
    void FillVeltoraProductInfo(veltora::ProductInfo& info);
    void FillInventoryProductInfo(veltora::ProductInfo& info);

private:
    typVTResult StaticPagesFailure(UINT id);
    UINT WriteStaticPages(const veltora::StaticPages& document, const std::string& folder);
    bool RunServerRequests(veltora::ConnectionSteps& steps, bool ok, DWORD* flags);
    bool LookUpPage(veltora::ConnectionSteps& steps, int status, int source, std::string& url, int* pageFlag,
                    bool wantPage, bool declined, bool* ok, bool* allowed);
    bool FetchProductList(std::string& text);
    std::string ErrorMessage() const;
    std::string ErrorLogLine(const char* operation);

    std::string staticRoot_;
    std::map<int, std::string> staticPages_;
    HWND popupBrowser_ = nullptr;
    int lastStatus_ = 0;
    int suppressErrorDisplay_ = 0;
};

// The reminder to look for software updates, and the update check. The last check time and
// the interval live under the parent product's key: read from the user hive, else the machine
// hive; written to the machine hive, else the user hive.
class VELTORA_EXPORT CCheckForUpdates {
public:
    explicit CCheckForUpdates(IAppInfo* info);
    virtual ~CCheckForUpdates();
    // The copy opens its own key.
    CCheckForUpdates& operator=(const CCheckForUpdates& other);

    // When the user last checked or was last reminded; the first read stores the time now.
    FILETIME GetLastCheckedDate();
    // "VeltoraCFUInterval" in days, 60 by default.
    int GetCheckInterval();
    // 1 when the interval has passed since the last check (strictly).
    int CheckIfTimeToRemind();
    // Stores the time now first, then asks (3019): 1 when the user chose to check now.
    int ShowReminder(HWND window);
    // The update check is a status-3 request without the connect dialog (non-zero on success);
    // a success stores the time now.
    int CheckForUpdates(IProgress* progress, CVeltoraBase* veltora, std::string& url, int source);

    // Tests only: the clock the times come from (100-ns units since 1601, UTC); null for the
    // system's.
    static void SetClockForTests(ULONGLONG (*clock)());

protected:
    void SetLastCheckedNow();

private:
    void OpenKey();

    IAppInfo* info_;
    std::unique_ptr<RegKey> key_;
};

// Shows a download in the caller's progress window. Not counted: its owner (usually a local
// object) decides its life.
class VELTORA_EXPORT CDownloadURLCallback {
public:
    explicit CDownloadURLCallback(ProgressDialog* progress) : progress_(progress) {}
    CDownloadURLCallback(const CDownloadURLCallback&) = default;
    CDownloadURLCallback& operator=(const CDownloadURLCallback&) = default;
    virtual ~CDownloadURLCallback() = default;

    // Bytes so far of maximum (0 when unknown) into the window's message line and bar; E_ABORT
    // when its user cancelled, which stops the download, else S_OK.
    virtual HRESULT OnProgress(std::uint64_t progress, std::uint64_t maximum, ULONG statusCode, const char* statusText);

private:
    ProgressDialog* progress_;
};
