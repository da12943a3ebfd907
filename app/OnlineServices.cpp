#include "app/OnlineServices.h"

#include "app/LumvexApp.h"
#include "core/Options.h"
#include "core/ProgressDialog.h"
#include "core/RegKey.h"

#include "platform/base/Debug.h"
#include "platform/files/Paths.h"
#include "platform/modules/Module.h"
#include "platform/shell/Help.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include <memory>

namespace {

// The product page is a setting, not a built-in address: packagers name the page that
// describes updates for their distribution.
const char kProductPageValue[] = "ProductPage";

bool Ask(HWND owner, UINT textId)
{
    return ResourceMessageBox(AppInstance(), textId, MB_YESNO | MB_ICONQUESTION, owner) == IDYES;
}

} // namespace

namespace {

const char kProductKeyPath[] = "Software\\Qor Systems\\Lumvex";

// The profile ids live under the product's key.
CAppInfoBase ProductInfoBase()
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kProductKeyPath);
    return CAppInfoBase(key);
}

} // namespace

LumvexAppInfo::LumvexAppInfo() : CAppInfoBase(ProductInfoBase()) {}

typAIResult LumvexAppInfo::GetCompanyName(std::string& name)
{
    name = "Qor Systems";
    return 0;
}

typAIResult LumvexAppInfo::GetProductName(std::string& name)
{
    name = kProductName;
    return 0;
}

typAIResult LumvexAppInfo::GetParentProductName(std::string& name)
{
    return GetProductName(name);
}

typAIResult LumvexAppInfo::GetVersionInfo(std::unique_ptr<FileVersionInfo>& info)
{
    auto version = std::make_unique<FileVersionInfo>(modules::ModuleHandle(nullptr));
    if (version->GetError() != FileVersionInfo::kNoError)
        return 1;
    info = std::move(version);
    return 0;
}

typAIResult LumvexAppInfo::GetProductRegPath(std::string& path)
{
    path = kOptionsKeyPath;
    return 0;
}

typAIResult LumvexAppInfo::GetParentProductRegPath(std::string& path)
{
    return GetProductRegPath(path);
}

std::string LumvexAppInfo::ProductPage() const
{
    RegKey key;
    key.OpenReadKey(HKEY_CURRENT_USER, kOptionsKeyPath);
    key.OpenFallbackReadKey(HKEY_LOCAL_MACHINE, kOptionsKeyPath);
    std::unique_ptr<char[]> page(key.ReadString(kProductPageValue, nullptr));
    key.Close();
    return page ? std::string(page.get()) : std::string();
}

CLumvexVeltora::CLumvexVeltora(LumvexAppInfo* info, const std::string& dataFolder)
    : CVeltoraBase(info, nullptr, nullptr, dataFolder.c_str()), info_(info), dataFolder_(dataFolder)
{
    SetHelpCallback(&HelpCallback);
}

int CLumvexVeltora::RunConnection(IProgress* progress, int status, int source, std::string* url, int* result,
                                  BYTE* offers, int* ok, int force, int noAsk)
{
    DWORD flags = 0;
    std::string answer = url ? *url : std::string();
    const int done = StandardConnection(progress, status, source, answer, result, &flags, ok, force, noAsk);
    if (url)
        *url = answer;
    *offers = static_cast<BYTE>(flags & 0xFF);
    return done;
}

int CLumvexVeltora::RunUpdateCheck(IProgress* progress, std::string* url, int source)
{
    CCheckForUpdates checker(info_);
    std::string answer = url ? *url : std::string();
    const int done = checker.CheckForUpdates(progress, this, answer, source);
    if (url)
        *url = answer;
    return done;
}

void CLumvexVeltora::OpenProductPage()
{
    std::string page = info_ ? info_->ProductPage() : std::string();
    if (!page.empty())
        shell::ShellOpen(page);
}

int CLumvexVeltora::RunServiceRequest(ServiceRequest& request)
{
    if (GetLastStatus() == 0 && request.kind == 0 && GetHasConnected() && request.reason != 12)
        return 0;
    ProgressDialogCallback progress(request.owner, AppInstance());
    SetLastStatus(request.kind);
    std::string text = request.text ? *request.text : "";
    int result = 0;
    int* resultOut = request.result ? request.result : &result;
    BYTE offers = 0;
    int ok = 1;
    int done = 0;
    if (request.kind == 3)
        done = RunUpdateCheck(&progress, &text, request.reason);
    else
        done = RunConnection(&progress, request.kind, request.reason, &text, resultOut, &offers, &ok, 0, IsOnline());
    if (request.text)
        *request.text = text;
    if (!done || !ok) {
        SetHasConnected(0);
        progress.Destroy();
        return 0;
    }
    if (request.kind == 0) {
        int detailsKind = 0;
        UINT question = 0;
        if (offers & kOfferUpgrade) {
            detailsKind = 6;
            question = IDS_UPGRADE_OFFER;
        } else if (offers & kOfferUpdate) {
            detailsKind = 3;
            question = IDS_UPDATE_OFFER;
        }
        if (question && Ask(request.owner, question)) {
            int details = RunConnection(&progress, detailsKind, 2, &text, resultOut, &offers, &ok, 1, IsOnline());
            // A newer online-services component is installed with the system's packages:
            // its page is shown, nothing downloaded is run.
            if ((!details || !ok) && (offers & kOfferComponentUpdate) && Ask(request.owner, IDS_COMPONENT_UPDATE))
                OpenProductPage();
        }
    }
    progress.Destroy();
    return 1;
}

typVTResult CLumvexVeltora::OnBrowserHome(HWND window, std::string& url)
{
    std::string answer;
    int result = 0;
    ServiceRequest request;
    request.owner = window;
    request.kind = 0;
    request.reason = 12;
    request.result = &result;
    request.text = &answer;
    RunServiceRequest(request);
    url = answer;
    return VT_OK;
}

int HelpTopic(int kind, int data)
{
    switch (kind) {
    case 0:
        return kNoHelp;
    case 11:
        return shell::kHelpContents;
    default:
        return data; // a topic, or the context help of a control, by its context id
    }
}

int HelpCallback(HWND window, int kind, int data)
{
    int topic = HelpTopic(kind, data);
    if (topic == kNoHelp)
        return 0;
    return shell::OpenHelpPage(HelpFolderOf(kHelpFile), topic) == ERROR_SUCCESS ? 1 : 0;
}

CLumvexVeltora* CLumvexApp::GetVeltoraClient(bool create)
{
    if (!veltora_ && create) {
        static LumvexAppInfo info;
        const char* folderName = FindResourceString(AppInstance(), IDS_VELTORA_FOLDER);
        std::string folder = files::Join(options::AppDataFolder(true), folderName ? folderName : "");
        files::CreateFolders(folder);
        veltora_ = std::make_unique<CLumvexVeltora>(&info, folder);
    }
    return veltora_.get();
}

int CLumvexApp::GetOnlineServicesStatus()
{
    CLumvexVeltora* client = GetVeltoraClient(true);
    return client ? client->GetLastStatus() : 0;
}

bool CLumvexApp::RunOnlineServiceRequest(QWidget* owner, int kind, int status, const std::string& text,
                                         std::string* link)
{
    CLumvexVeltora* client = GetVeltoraClient(true);
    if (!client)
        return false;
    std::string answer = text;
    ServiceRequest request;
    request.owner = owner ? WindowHandle(owner) : nullptr;
    request.kind = kind;
    request.reason = status;
    request.text = &answer;
    if (!client->RunServiceRequest(request))
        return false;
    if (link)
        *link = answer;
    return true;
}

// Modeless: the browser stays beside the frame, and tells it with 1048 when it closes.
void CLumvexApp::ShowOnlineServicesBrowser(QWidget* owner, const std::string& link)
{
    if (CLumvexVeltora* client = GetVeltoraClient(true))
        client->ShowPopupBrowser2(link.c_str(), owner ? WindowHandle(owner) : nullptr, 0, nullptr, nullptr);
}

void CLumvexApp::BrowseOnlineServicesBrowser(const std::string& link)
{
    CLumvexVeltora* client = GetVeltoraClient(false);
    if (!client)
        return;
    client->SendFocusMsgToBrowser2();
    client->BrowseToURL(link.c_str());
}
