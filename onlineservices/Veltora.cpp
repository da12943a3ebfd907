#include "onlineservices/Veltora.h"

#include "core/RegKey.h"
#include "onlineservices/PopupBrowser.h"
#include "onlineservices/StaticPageTable.h"
#include "onlineservices/VeltoraStrings.h"
#include "platform/files/Paths.h"
#include "platform/http/Http.h"

#include <cstdio>

namespace {

const char kAuthenticationValue[] = "VeltoraAuthentication";
const char kBypassValue[] = "BypassVeltoraConnect";

// The text client and server agree on, unless the machine's settings name another.
std::string BuiltInAuthentication()
{
    char text[40];
    std::snprintf(text, sizeof text, "{%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}", 0x5A1C39E4UL, 0x7B02U,
                  0x4d1fU, 0x9CU, 0x33U, 0x0AU, 0x6EU, 0x41U, 0xD8U, 0x27U, 0xF5U);
    return text;
}

} // namespace

std::string VeltoraAuthentication()
{
    RegKey key;
    key.OpenReadKey(HKEY_LOCAL_MACHINE, VeltoraString(IDS_VT_PRODUCT_KEY).c_str());
    std::unique_ptr<char[]> value(key.ReadString(kAuthenticationValue));
    return value && value[0] ? std::string(value.get()) : BuiltInAuthentication();
}

CVeltora::CVeltora(IAppInfo* info, const char* httpsServer, const char* httpServer, const char*)
    : info_(info), httpsServer_(httpsServer ? httpsServer : ""), httpServer_(httpServer ? httpServer : ""),
      authentication_(VeltoraAuthentication())
{
}

CVeltora::CVeltora(const CVeltora& other)
{
    CopyFields(other);
}

CVeltora& CVeltora::operator=(const CVeltora& other)
{
    if (this != &other) {
        CloseInternetHandles();
        CopyFields(other);
    }
    return *this;
}

void CVeltora::CopyFields(const CVeltora& other)
{
    info_ = other.info_;
    httpsServer_ = other.httpsServer_;
    httpServer_ = other.httpServer_;
    authentication_ = other.authentication_;
    helpCallback_ = other.helpCallback_;
    hasConnected_ = other.hasConnected_;
    errorKind_ = other.errorKind_;
    errorCode_ = other.errorCode_;
    errorText_ = other.errorText_;
}

CVeltora::~CVeltora()
{
    CloseInternetHandles();
}

void CVeltora::CloseInternetHandles()
{
    internet_.reset();
}

typVTResult CVeltora::OnBrowserHome(HWND, std::string& url)
{
    url.clear();
    return VT_OK;
}

void CVeltora::ShowPopupBrowser(const char* url, const RECT* rect)
{
    CPopupBrowserDlg dialog(helpCallback_, rect);
    dialog.SetURL(url);
    dialog.DoModal();
}

int CVeltora::GetBypassVeltoraDialog()
{
    return 0;
}

void CVeltora::SetBypassVeltoraDialog(int) {}

void CVeltora::ClearLastError()
{
    errorKind_ = VT_OK;
    errorCode_ = 0;
    errorText_.clear();
}

void CVeltora::SetError(typVTResult kind, int code)
{
    errorKind_ = kind;
    errorCode_ = code;
    errorText_.clear();
}

void CVeltora::SetErrorString(typVTResult kind, const char* text)
{
    errorKind_ = kind;
    errorCode_ = 0;
    errorText_ = text ? text : "";
}

CVeltoraBase::CVeltoraBase(IAppInfo* info, const char* httpsServer, const char* httpServer, const char* dataFolder)
    : CVeltora(info, GetHTTPSSoapServerName(info, httpsServer), GetHTTPSoapServerName(info, httpServer), dataFolder)
{
    std::string language;
    if (!info || info->GetLanguage(language) != 0)
        language.clear();
    // Joined by hand: a failed language still leaves the separator, as the cache expects.
    staticRoot_ = std::string(dataFolder ? dataFolder : "") + "/" + language;
    veltora::LoadStaticPageTable(files::Join(staticRoot_, "StaticDefault.dat"), staticPages_);
}

CVeltoraBase::~CVeltoraBase() = default;

typVTResult CVeltoraBase::ParseBannerAdXML(const char*)
{
    return VT_NOT_IMPLEMENTED;
}

int CVeltoraBase::HandleVeltoraError(typVTResult kind, int code, const char* operation)
{
    SetError(kind, code);
    return HandleVeltoraErrorSimple(operation);
}

int CVeltoraBase::GetBypassVeltoraDialog()
{
    std::string path;
    if (!GetAppInfo() || GetAppInfo()->GetParentProductRegPath(path) != 0)
        return 0;
    RegKey key;
    key.OpenReadKey(HKEY_CURRENT_USER, path.c_str());
    return static_cast<int>(key.ReadDword(kBypassValue, 0));
}

void CVeltoraBase::SetBypassVeltoraDialog(int bypass)
{
    std::string path;
    if (!GetAppInfo() || GetAppInfo()->GetParentProductRegPath(path) != 0)
        return;
    RegKey key;
    if (key.CreateWriteKey(HKEY_CURRENT_USER, path.c_str()) == ERROR_SUCCESS)
        key.WriteDword(kBypassValue, static_cast<DWORD>(bypass));
}

void CVeltoraBase::ShowPopupBrowser2(const char* url, HWND parent, int modal, const RECT* rect, CMagicURL* magicUrl)
{
    auto* browser = new CPopupBrowser2Dlg(this, url, parent, modal, rect, magicUrl);
    const HWND handle = WindowHandle(browser);
    popupBrowser_ = handle;
    if (!modal) {
        // Modeless, the window belongs to the desktop and deletes itself when it closes.
        browser->ConnectButtons();
        browser->OnInitDialog();
        browser->show();
        return;
    }
    if (QWidget* owner = WidgetFromHandle(parent))
        browser->setParent(owner, browser->windowFlags());
    browser->DoModal();
    delete browser;
    ForgetPopupBrowser(handle);
}

void CVeltoraBase::BrowseToURL(const char* url)
{
    if (popupBrowser_ && IsWindow(popupBrowser_))
        SendMessage(popupBrowser_, kVeltoraBrowseToMessage, 0, reinterpret_cast<LPARAM>(url ? url : ""));
}

void CVeltoraBase::SendIdleMsgToBrowser2()
{
    if (popupBrowser_ && IsWindow(popupBrowser_))
        SendMessage(popupBrowser_, kVeltoraIdleMessage, 0, 0);
}

void CVeltoraBase::SendFocusMsgToBrowser2()
{
    if (popupBrowser_ && IsWindow(popupBrowser_))
        SendMessage(popupBrowser_, kVeltoraFocusMessage, 0, 0);
}

void CVeltoraBase::ReadRegistryString(RegKey& key, const char* name, std::string& value)
{
    std::unique_ptr<char[]> text(key.ReadString(name));
    value = text ? text.get() : "";
}

CCheckForUpdates::CCheckForUpdates(IAppInfo* info) : info_(info)
{
    OpenKey();
}

CCheckForUpdates::~CCheckForUpdates() = default;

CCheckForUpdates& CCheckForUpdates::operator=(const CCheckForUpdates& other)
{
    if (this != &other) {
        info_ = other.info_;
        OpenKey();
    }
    return *this;
}

void CCheckForUpdates::OpenKey()
{
    key_ = std::make_unique<RegKey>();
    std::string path;
    if (info_ && info_->GetParentProductRegPath(path) == 0)
        key_->OpenFourRoots(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                            path.c_str());
}

