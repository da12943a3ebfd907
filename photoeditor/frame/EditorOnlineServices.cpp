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

enum : UINT {
    IDS_PE_UPGRADE_OFFER = 577,
    IDS_PE_UPDATE_OFFER = 578,
    IDS_PE_LIBRARY_UPDATE_OFFER = 579,
};

enum : DWORD { kOfferUpdate = 0x20, kOfferUpgrade = 0x40, kOfferLibraryUpdate = 0x80 };
// The status and display of the home page's first connection, and the display of the offer's.
constexpr int kHomeStatus = 0;
constexpr int kHomeDisplay = 12;
constexpr int kOfferDisplay = 2;
constexpr int kReconnectDisplay = 2;

const StringResource kOnlineStrings[] = {
    {IDS_PE_UPGRADE_OFFER, "QOR Photo Editor 有新的升級版本,帶來最新的功能。要現在檢視詳細資料嗎?"},
    {IDS_PE_UPDATE_OFFER, "有可用的更新,通常會修正舊版本的缺失。要現在檢視詳細資料嗎?"},
    {IDS_PE_LIBRARY_UPDATE_OFFER, "有較新版本的 QOR Veltora。要下載並安裝嗎?"},
};

std::string OnlineText(UINT id)
{
    static const bool registered = [] {
        RegisterStringTable("QORPhotoEditor3", kOnlineStrings);
        return true;
    }();
    (void)registered;
    return LoadTextWithTitle(EditorFrameResources(), id, 1024);
}

struct OnlineCommand {
    UINT command;
    int kind;    // the status the connection asks for
    int display; // how the page is to be shown (the source of the request)
};

constexpr OnlineCommand kOnlineCommands[] = {
    {ID_PE_ONLINE_SERVICES, 0, 2},   {ID_PE_ONLINE_SERVICES_PAGE, 0, 3}, {ID_PE_CUSTOMER_SUPPORT, 2, 2},
    {ID_PE_CHECK_FOR_UPDATES, 3, 2}, {ID_PE_PRODUCT_NEWS, 10, 2},
};

// One standard connection of the client under a progress dialog of its own.
bool Connect(CVeltoraBase& client, HWND window, int status, int display, bool show, std::string& url, DWORD& flags)
{
    ProgressDialogCallback progress(window, PhotoEditorInstance());
    int served = 0;
    int ok = 0;
    const int done = client.StandardConnection(&progress, status, display, url, &served, &flags, &ok, show ? 1 : 0, 0);
    progress.Destroy();
    return done && ok;
}

// The editor's client: its pop-up browser's home button asks the program for the address.
class CEditorVeltora : public CVeltoraBase {
public:
    using CVeltoraBase::CVeltoraBase;
    typVTResult OnBrowserHome(HWND window, std::string& url) override
    {
        OnlineHomeConnection connection;
        connection.connect = [this, window](int status, int display, bool show, std::string& address, DWORD& flags) {
            return Connect(*this, window, status, display, show, address, flags);
        };
        connection.ask = [window](UINT question) {
            return MessageBox(window, OnlineText(question).c_str(), kPhotoEditorProductName,
                              MB_YESNO | MB_ICONQUESTION) == IDYES;
        };
        connection.openLibraryUpdatePage = [this, window] { UpdateVeltora(window); };
        SetLastStatus(kHomeStatus);
        RunOnlineHome(connection, url);
        return VT_OK;
    }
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
        client = std::make_unique<CEditorVeltora>(info.get(), nullptr, nullptr, folder.c_str());
    }
    return client.get();
}

OnlineServicesRunner& OnlineRunner()
{
    static OnlineServicesRunner runner;
    return runner;
}

} // namespace

int RunOnlineHome(const OnlineHomeConnection& connection, std::string& url)
{
    DWORD flags = 0;
    if (!connection.connect(kHomeStatus, kHomeDisplay, false, url, flags))
        return 0;
    int status = 0;
    UINT question = 0;
    if (flags & kOfferUpgrade) {
        status = 6;
        question = IDS_PE_UPGRADE_OFFER;
    } else if (flags & kOfferUpdate) {
        status = 3;
        question = IDS_PE_UPDATE_OFFER;
    } else {
        return 0;
    }
    if (!connection.ask(question))
        return 0;
    std::string details;
    if (connection.connect(status, kOfferDisplay, true, details, flags)) {
        if (!details.empty())
            url = details;
        return 0;
    }
    // The library is never replaced from here: its own update page opens, nothing downloaded runs.
    if ((flags & kOfferLibraryUpdate) && connection.ask(IDS_PE_LIBRARY_UPDATE_OFFER))
        connection.openLibraryUpdatePage();
    return 0;
}

void SetOnlineServicesRunner(OnlineServicesRunner runner)
{
    OnlineRunner() = std::move(runner);
}

void CQORPhotoEditorFrame::ShowOnlinePage(int kind, int display)
{
    if (OnlineRunner()) {
        OnlineRunner()(kind, display);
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

void CQORPhotoEditorFrame::ReconnectOnline()
{
    CVeltoraBase* client = EditorVeltora();
    // Only the browser the library opened for us is addressed; without one there is nothing to show.
    if (!client->GetPopupBrowser())
        return;
    std::string address;
    DWORD flags = 0;
    if (Connect(*client, Handle(), client->GetLastStatus(), kReconnectDisplay, true, address, flags) &&
        !address.empty()) {
        client->SendFocusMsgToBrowser2();
        client->BrowseToURL(address.c_str());
    }
}

void CQORPhotoEditorFrame::MapOnlineCommands()
{
    CommandMap& map = Commands();
    for (const OnlineCommand& online : kOnlineCommands)
        map.On(online.command, [this, online] { ShowOnlinePage(online.kind, online.display); });
}
