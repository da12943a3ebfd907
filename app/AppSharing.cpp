// The browsers' photo-sharing commands: share or unshare, mail, properties and web page of the
// selected folder or category, and the sharing server's state, start and stop.

#include "app/LumvexApp.h"

#include "browser/Browser.h"
#include "browser/BrowserEverydayCommands.h"
#include "browser/BrowserExternal.h"
#include "browser/BrowserPanes.h"
#include "browser/BrowserTools.h"
#include "browser/trees/CategoryDialogs.h"
#include "browser/trees/CategoryTreeCtrl.h"
#include "browser/trees/FolderTreeChooserDlg.h"
#include "datamanager/DataManagerContext.h"
#include "imageview/OpenImageDialog.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "sharing/PhotoServer.h"
#include "sharing/ServerCommands.h"
#include "sharing/ShareCommands.h"
#include "sharing/WebAppearanceDlg.h"

namespace {

// The browser's settings commands, as it numbers them.
enum : int { kShareSettingsCommand = 2855, kShareWebSettingsCommand = 2856, kShareFolderCommand = 2391 };

} // namespace

// The share list's add buttons pick from the folder and category trees of the browser that the
// list stands over (it opens from a browser or from the options dialog over one).
// The web pages' background pictures are chosen and measured with the program's decoders.
WebPictureServices CLumvexApp::WebPictures()
{
    WebPictureServices services;
    services.choose = [this](QWidget* parent, std::string* path, bool* unreadable) {
        PlugInManager* manager = GetPlugInManager();
        if (!manager)
            return false;
        OpenImageDialog dialog(*manager);
        dialog.owner = WindowHandle(parent);
        dialog.initialFile = *path;
        const bool chosen = dialog.DoModal() == 1 && !dialog.files.empty();
        *unreadable = dialog.couldNotOpen;
        if (chosen)
            *path = dialog.files.front();
        return chosen;
    };
    services.height = [this](const std::string& path) -> std::int64_t {
        PlugInManager* manager = GetPlugInManager();
        if (!manager)
            return 0;
        Image image(*manager, path.c_str());
        if (image.Open() != 0)
            return 0;
        const LONG height = image.GetPageHeight(image.GetCurrentPage());
        image.Close();
        return height;
    };
    return services;
}

ShareItemChoosers CLumvexApp::BrowserChoosers()
{
    ShareItemChoosers choosers;
    choosers.chooseFolder = [this](QWidget* parent) -> DirEntryRefCountPtr {
        CBrowser* browser = FindBrowserUnder(parent);
        if (!browser)
            return {};
        auto* filterBrowser = dynamic_cast<IViewFilterBrowser*>(browser);
        auto* context = dynamic_cast<DataManager::CDataManagerContext*>(browser->GetDataContext());
        DataManager::CFolderTree* model = context ? context->GetFolderTree() : nullptr;
        if (!filterBrowser || !model)
            return {};
        CFolderTreeChooserDlg chooser(filterBrowser, model, parent);
        if (chooser.DoModal() != IDOK)
            return {};
        return chooser.GetChosenEntry();
    };
    // The chooser's category belongs to its own tree, gone with the dialog: the list gets a copy
    // that stays until the next pick.
    auto kept = std::make_shared<std::unique_ptr<CCategory>>();
    choosers.chooseCategory = [this, kept](QWidget* parent) -> CCategory* {
        auto* owner = dynamic_cast<IBrowser*>(FindBrowserUnder(parent));
        if (!owner)
            return nullptr;
        CCategoryTreeChooserDlg chooser(owner, parent);
        if (chooser.DoModal() != IDOK || !chooser.GetResultCategory())
            return nullptr;
        *kept = std::make_unique<CCategory>(*chooser.GetResultCategory());
        return kept->get();
    };
    return choosers;
}

namespace {

void RunFolderCommand(DataManager::CDataManagerContext* context, int command, bool shared,
                      const DirEntryRefCountPtr& entry, QWidget* owner)
{
    switch (command) {
    case ID_SHARE:
        if (shared)
            UnshareFolderEntry(context, entry);
        else
            ShareFolderEntryWithServer(context, entry, owner);
        break;
    case ID_SHARE_TELL_FRIEND:
        MailFolderShare(context, entry);
        break;
    case ID_SHARE_PROPERTIES:
        EditFolderShareProperties(context, entry, owner);
        break;
    case ID_SHARE_MY_WEB_PAGE:
        OpenFolderSharePage(context, entry);
        break;
    default:
        break;
    }
}

void RunCategoryCommand(DataManager::CDataManagerContext* context, int command, CCategory* category, QWidget* owner)
{
    switch (command) {
    case ID_SHARE:
        if (IsSharedItem(context, category))
            UnshareCategory(context, category);
        else
            ShareItemWithServer(context, category, owner);
        break;
    case ID_SHARE_TELL_FRIEND:
        MailCategoryShare(context, category);
        break;
    case ID_SHARE_PROPERTIES:
        EditCategoryShareProperties(context, category);
        break;
    case ID_SHARE_MY_WEB_PAGE:
        OpenCategorySharePage(context, category);
        break;
    default:
        break;
    }
}

} // namespace

int CLumvexApp::RunShareCommand(QWidget* owner, const ExternalDialogRequest& request)
{
    auto* browser = dynamic_cast<CBrowser*>(owner);
    if (!browser || request.values.empty())
        return kToolCancel;
    auto* context = dynamic_cast<DataManager::CDataManagerContext*>(browser->GetDataContext());
    const int command = request.values[0];
    if (request.kind == ExternalDialog::ShareFolder) {
        if (request.entries.GetCount() == 0)
            return kToolCancel;
        const bool shared = request.values.size() > 1 && request.values[1] != 0;
        RunFolderCommand(context, command, shared, request.entries[0], owner);
        return kToolOk;
    }
    // The category is the tree's own node, whose cached share state the commands keep.
    CCategoryTreeBar* pane = browser->GetCategoryPane();
    CCategory* category = pane && pane->GetTree() ? pane->GetTree()->GetSelectedCategory() : nullptr;
    if (!category)
        return kToolCancel;
    RunCategoryCommand(context, command, category, owner);
    return kToolOk;
}

int CLumvexApp::RunSharingServer(QWidget* owner, const ExternalDialogRequest& request)
{
    const int value = request.values.empty() ? -1 : request.values[0];
    if (value < 0)
        return PhotoServer::GetRunState();
    const bool done = value == 1 ? PhotoServer::StartWithDialog(owner) : PhotoServer::StopWithDialog(owner);
    return done ? kToolOk : kToolCancel;
}

int CLumvexApp::RunShareSettings(QWidget* owner, const ExternalDialogRequest& request)
{
    auto* browser = dynamic_cast<CBrowser*>(owner);
    if (!browser || request.values.empty())
        return kToolCancel;
    auto* context = dynamic_cast<DataManager::CDataManagerContext*>(browser->GetDataContext());
    switch (request.values[0]) {
    case kShareSettingsCommand:
        return EditShares(context, nullptr, owner) ? kToolOk : kToolCancel;
    case kShareFolderCommand:
        if (request.entries.GetCount() == 0)
            return kToolCancel;
        ShareFolderEntryWithServer(context, request.entries[0], owner);
        return kToolOk;
    case kShareWebSettingsCommand:
        return EditWebAppearance(context, nullptr, owner) ? kToolOk : kToolCancel;
    default:
        return kToolCancel;
    }
}
