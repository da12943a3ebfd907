// The Help menu's online services of the editor window: each command asks the online-services
// library for its page and shows it in the library's pop-up browser. Nothing that the server
// offers is downloaded or run from here.

#include "photoeditor/frame/EditorFrame.h"

#include "core/Options.h"
#include "core/ProgressDialog.h"
#include "core/RegKey.h"
#include "onlineservices/Veltora.h"
#include "photoeditor/Settings.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorResources.h"
#include "platform/files/Paths.h"
#include "platform/resources/Resources.h"

#include <algorithm>

namespace {

struct OnlineCommand {
    UINT command;
    int kind;    // the status the connection asks for
    int display; // how the page is to be shown (the source of the request)
};

constexpr OnlineCommand kOnlineCommands[] = {
    {ID_PE_ONLINE_SERVICES, 0, 2},   {ID_PE_ONLINE_SERVICES_PAGE, 0, 3}, {ID_PE_CUSTOMER_SUPPORT, 2, 2},
    {ID_PE_CHECK_FOR_UPDATES, 3, 2}, {ID_PE_PRODUCT_NEWS, 10, 2},
};

class EditorAppInfo : public CAppInfoBase {
public:
    explicit EditorAppInfo(const RegKey& key) : CAppInfoBase(key) {}
    typAIResult GetProductName(std::string& name) override
    {
        name = kPhotoEditorProductName;
        return 0;
    }
    typAIResult GetProductRegPath(std::string& path) override
    {
        path = kPhotoEditorSettingsPath;
        return 0;
    }
};

// The program's one client of the library, made on first use.
CVeltoraBase* EditorVeltora()
{
    static std::unique_ptr<EditorAppInfo> info;
    static std::unique_ptr<CVeltoraBase> client;
    if (!client) {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
        info = std::make_unique<EditorAppInfo>(key);
        // The folder name is stored Windows-style; here it is a path below the data folder.
        const char* name = FindResourceString(PhotoEditorInstance(), IDS_PE_VELTORA_FOLDER);
        std::string relative = name ? name : "QORVeltora";
        std::replace(relative.begin(), relative.end(), '\\', '/');
        relative.erase(0, relative.find_first_not_of('/'));
        const std::string folder = files::Join(options::AppDataFolder(true), relative);
        files::CreateFolders(folder);
        client = std::make_unique<CVeltoraBase>(info.get(), nullptr, nullptr, folder.c_str());
    }
    return client.get();
}

OnlineServicesRunner& Runner()
{
    static OnlineServicesRunner runner;
    return runner;
}

} // namespace

void SetOnlineServicesRunner(OnlineServicesRunner runner)
{
    Runner() = std::move(runner);
}

void CQORPhotoEditorFrame::ShowOnlinePage(int kind, int display)
{
    if (Runner()) {
        Runner()(kind, display);
        return;
    }
    CVeltoraBase* client = EditorVeltora();
    ProgressDialogCallback progress(Handle(), PhotoEditorInstance());
    client->SetLastStatus(kind);
    std::string address;
    int served = 0;
    DWORD actions = 0;
    int shown = 1;
    const int done = client->StandardConnection(&progress, kind, display, address, &served, &actions, &shown, 0, 0);
    progress.Destroy();
    if (done && shown && !address.empty())
        client->ShowPopupBrowser2(address.c_str(), Handle(), 0, nullptr, nullptr);
}

void CQORPhotoEditorFrame::MapOnlineCommands()
{
    CommandMap& map = Commands();
    for (const OnlineCommand& online : kOnlineCommands)
        map.On(online.command, [this, online] { ShowOnlinePage(online.kind, online.display); });
}
