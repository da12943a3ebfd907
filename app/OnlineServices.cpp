#include "app/OnlineServices.h"

#include "app/LumvexApp.h"
#include "core/Options.h"
#include "core/ProgressDialog.h"
#include "core/RegKey.h"

#include "platform/base/Debug.h"
#include "platform/files/Paths.h"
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

std::string LumvexAppInfo::ProductName() const
{
    return kProductName;
}

std::string LumvexAppInfo::ProductVariant() const
{
    return "Lumvex";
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

CLumvexVeltora::CLumvexVeltora(IAppInfo* info, const std::string& dataFolder)
    : CVeltora(info, nullptr, nullptr, dataFolder)
{
    SetHelpCallback(&HelpCallback);
}

std::unique_ptr<CCheckForUpdates> CLumvexVeltora::MakeUpdateChecker()
{
    return std::make_unique<CCheckForUpdates>(GetAppInfo());
}

void CLumvexVeltora::OpenProductPage()
{
    std::string page = GetAppInfo() ? GetAppInfo()->ProductPage() : std::string();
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
    if (request.kind == 3) {
        std::unique_ptr<CCheckForUpdates> checker = MakeUpdateChecker();
        done = checker->CheckForUpdates(&progress, this, &text, request.reason);
    } else {
        done =
            StandardConnection(&progress, request.kind, request.reason, &text, resultOut, &offers, &ok, 0, IsOnline());
    }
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
            int details = StandardConnection(&progress, detailsKind, 2, &text, resultOut, &offers, &ok, 1, IsOnline());
            // A newer online-services component is installed with the system's packages:
            // its page is shown, nothing downloaded is run.
            if ((!details || !ok) && (offers & kOfferComponentUpdate) && Ask(request.owner, IDS_COMPONENT_UPDATE))
                OpenProductPage();
        }
    }
    progress.Destroy();
    return 1;
}

int CLumvexVeltora::OnBrowserHome(HWND window, std::string* text)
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
    if (text)
        *text = answer;
    return 0;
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
