// The browser frame's commands of the Create, Tools, Database and Help menus that start the
// dialogs of other windows, the command-extension and pane-extension plug-in items, the
// print-layout plug-in, and the rules by which those items are available.

#include "browser/Browser.h"

#include "browser/BrowserEverydayCommands.h"
#include "browser/BrowserExternal.h"
#include "browser/BrowserFileList.h"
#include "browser/BrowserHost.h"
#include "browser/BrowserPopupMenus.h"
#include "browser/BrowserResources.h"
#include "browser/BrowserTools.h"
#include "browser/panes/DockingShells.h"
#include "browser/trees/ExcludedFolders.h"
#include "browser/trees/FolderTreeCtrl.h"
#include "options/OptionsPages.h"
#include "platform/modules/Module.h"
#include "plugins/host/PlugInManager.h"
#include "platform/ui/Dialogs.h"
#include "slideshow/SlideShow.h"
#include "plugins/extensions/CommandExtensionTable.h"
#include "plugins/extensions/PaneExtensions.h"

#include <QDockWidget>

#include <strings.h>

namespace {

enum : UINT {
    ID_SCREEN_SAVER = 2049,
    ID_PLUGIN_SETTINGS = 2051,
    ID_QUARANTINE = 2058,
    ID_HELP_WHATS_NEW = 2210,
    ID_HELP = 2211,
    ID_HELP_CONTENTS = 2872,
    ID_TOOLBAR_PLACEHOLDER = 2376,
    ID_UPDATE_AMBRYX_DISC = 2382,
    ID_SHARE_FOLDER = 2391,
    ID_DEVICE_DETECTOR = 2413,
    ID_PHONE_IMPORT = 2538,
    ID_EXCLUSION_SETTINGS = 2540,
    ID_SHARE_SETTINGS = 2855,
    ID_SHARE_WEB_SETTINGS = 2856,
    ID_SHARING_SERVER = 2857,
    ID_PRINT_LAYOUT = 2858,
};

constexpr char kToolsHelpFile[] = "Lumvex7.chm";
constexpr char kUnfloatedPane[] = "wsftpQORPX.zpm";
constexpr char kDeviceDetectorProgram[] = "plugwatch";

bool AnyToolEntryExcluded(const CDirRefTable& entries)
{
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        if (entries[i]->IsExcluded())
            return true;
    return false;
}

} // namespace

// The tool bar's buttons of the known command plug-ins follow the same table.
void CBrowser::BuildCommandExtensionTable()
{
    IBrowserHost* host = BrowserHost();
    PlugInManager* manager = host ? host->GetSlideShowPlugIns() : nullptr;
    if (commandTable_ || !manager)
        return;
    ownCommandTable_ = std::make_unique<CommandExtensionTable>(*manager);
    ownCommandTable_->SetMenuSlots(kPlugInMenuPositions[0], kPlugInMenuPositions[1], kPlugInMenuPositions[2]);
    ownCommandTable_->Build();
    commandExtensions_.clear();
    for (int i = 0; i < ownCommandTable_->GetCount(); ++i)
        if (CCmdExtInfo* entry = ownCommandTable_->GetAt(i); entry && entry->plugIn)
            commandExtensions_.emplace_back(entry->plugIn->GetFileName(), entry->commandIndex);
    commandTable_ = MakeCommandExtensions(*ownCommandTable_);
}

void CBrowser::RegisterToolsMenuCommands()
{
    BuildCommandExtensionTable();
    CommandMap& map = Commands();
    const auto dialog = [this](ExternalDialog kind) {
        ExternalDialogRequest request;
        request.kind = kind;
        return Tools().RunExternalDialog(this, request);
    };
    map.On(ID_SCREEN_SAVER, [this, dialog] {
        if (CheckSlideShowSupport())
            dialog(ExternalDialog::ScreenSaverPictures);
    });
    map.On(ID_PLUGIN_SETTINGS, [dialog] { dialog(ExternalDialog::PlugInSettings); });
    map.On(ID_QUARANTINE, [dialog] { dialog(ExternalDialog::Quarantine); });
    for (UINT id : std::initializer_list<UINT>{ID_HELP_WHATS_NEW, ID_HELP, ID_HELP_CONTENTS})
        map.On(id, [this, id] { OnHelpCommand(id); });
    map.On(ID_TOOLBAR_PLACEHOLDER, [] {});
    map.On(ID_UPDATE_AMBRYX_DISC, [this] {
        ExternalDialogRequest request;
        request.kind = ExternalDialog::AmbryxDiscUpdate;
        Tools().RunExternalDialog(this, request);
        if (request.entries.GetCount() > 0 && folderPane_->isVisible()) {
            Refresh();
            folderPane_->SetSelectedEntry(request.entries[0]);
        }
    });
    map.On(ID_SHARE_FOLDER, [this] {
        DirEntryRefCountPtr folder = folderPane_->GetFocusedFolder();
        if (GetFocusedPaneKind() != kFolderPane || !folder)
            return;
        ExternalDialogRequest request;
        request.kind = ExternalDialog::ShareSettings;
        request.values.push_back(ID_SHARE_FOLDER);
        request.entries.Add(folder);
        Tools().RunExternalDialog(this, request);
    });
    map.OnUpdate(ID_SHARE_FOLDER, [this](CmdUI& ui) {
        ui.Enable(GetFocusedPaneKind() == kFolderPane && folderPane_->GetFocusedFolder());
    });
    // The detector is a program of its own, offered only where the suite has one beside it.
    map.On(ID_DEVICE_DETECTOR, [this] {
        const std::string detector = modules::SuiteProgram(kDeviceDetectorProgram);
        if (!detector.empty())
            Tools().StartProgram({detector});
    });
    map.OnUpdate(ID_DEVICE_DETECTOR,
                 [](CmdUI& ui) { ui.Enable(!modules::SuiteProgram(kDeviceDetectorProgram).empty()); });
    map.On(ID_PHONE_IMPORT, [this, dialog] {
        dialog(ExternalDialog::PhoneImport);
        folderPane_->Record("Reload");
    });
    map.On(ID_EXCLUSION_SETTINGS, [this] {
        if (COptionsExclusionListDlg::Run(this, options_, this)) {
            folderPane_->update();
            list_->InvalidateList();
        }
    });
    map.On(ID_DATABASE_EXCLUDE_FOLDER, [this] { OnExcludeSelectedFolders(); });
    for (UINT id : std::initializer_list<UINT>{ID_SHARE_SETTINGS, ID_SHARE_WEB_SETTINGS})
        map.On(id, [this, id] {
            ExternalDialogRequest request;
            request.kind = ExternalDialog::ShareSettings;
            request.values.push_back(static_cast<int>(id));
            Tools().RunExternalDialog(this, request);
        });
    const auto serverState = [this] {
        ExternalDialogRequest request;
        request.kind = ExternalDialog::SharingServer;
        request.values.push_back(-1);
        return Tools().RunExternalDialog(this, request);
    };
    map.On(ID_SHARING_SERVER, [this, serverState] {
        const int state = serverState();
        if (state != 1 && state != 2)
            return;
        ExternalDialogRequest request;
        request.kind = ExternalDialog::SharingServer;
        request.values.push_back(state == 2 ? 1 : 0);
        Tools().RunExternalDialog(this, request);
    });
    map.OnUpdate(ID_SHARING_SERVER, [serverState](CmdUI& ui) {
        const int state = serverState();
        ui.Enable(state == 1 || state == 2);
        ui.SetText(state == 1 ? BrowserString(IDS_STOP_SHARING_SERVER) : SharingMenuText(ID_SHARING_SERVER));
    });
    map.On(ID_PRINT_LAYOUT, [this] { OnPrintLayout(); });
    map.OnRange(kFirstCommandExtensionId, kLastCommandExtensionId, [this](UINT id) {
        CDirRefTable entries;
        GetEntries(kSourceFocused, entries, 1);
        if (commandTable_)
            commandTable_->Run(frame_, entries, id, this);
    });
    map.OnUpdateRange(kFirstCommandExtensionId, kLastCommandExtensionId,
                      [this](CmdUI& ui) { OnUpdateCommandExtension(ui); });
    map.OnRange(kFirstPaneExtensionId, kLastPaneExtensionId, [this](UINT id) { OnPaneExtension(id); });
    for (UINT id : std::initializer_list<UINT>{2043u, 2044u, 2045u, 2046u, 2435u, 2220u, 2047u, 2068u, 2069u, 2397u, 10376u, 10377u, 2070u,
                    2106u, 2858u, 2155u, 2156u, 2434u})
        map.OnUpdate(id, [this](CmdUI& ui) { OnUpdateToolsCommand(ui); });
}

bool CBrowser::CheckSlideShowSupport()
{
    if (CSlideShow::IsDirectXAvailable())
        return true;
    MessageBox(frame_, BrowserString(IDS_BROWSER_NEEDS_DIRECTX), BrowserString(IDS_BROWSER_SLIDE_SHOW),
               MB_OK | MB_ICONINFORMATION);
    return false;
}

// ---- Help ----

void CBrowser::OnHelpCommand(UINT id)
{
    int topic = -1;
    if (id == ID_HELP_WHATS_NEW)
        topic = 13;
    else if (id == ID_HELP)
        topic = HelpContextOfPane(GetFocusedPaneKind(), viewFilter_ && viewFilter_->IsSelectiveBrowsing());
    Tools().ShowHelp(kToolsHelpFile, topic);
}

// ---- Excluded folders ----

// The catalogue's exclusion does the work and asks its own questions; the panes only show the
// folders' new marks.
bool CBrowser::ExcludeFolders(HWND owner, int exclude, const CDirRefTable& folders, int interactive)
{
    if (!SetEntriesExcluded(owner, exclude, folders, this, interactive))
        return false;
    if (CFolderTreeCtrl* tree = folderPane_ ? folderPane_->GetTree() : nullptr)
        tree->viewport()->update();
    if (list_)
        list_->InvalidateList();
    return true;
}

bool CBrowser::ExcludeFolder(HWND owner, int exclude, const DirEntryRefCountPtr& folder, int interactive)
{
    CDirRefTable one;
    if (folder)
        one.Add(folder);
    return ExcludeFolders(owner, exclude, one, interactive);
}

void CBrowser::OnExcludeSelectedFolders()
{
    switch (GetFocusedPaneKind()) {
    case kFolderPane:
        if (folderPane_->GetFocusedFolder())
            folderPane_->RunTreeCommand(ID_DATABASE_EXCLUDE_FOLDER, "ExcludeFocusedFolder", frame_);
        break;
    case kFileListPane: {
        CDirRefTable selected;
        GetEntries(kSourceFileList, selected, 1);
        const CSelectionProperties* s = list_->GetSelectionProperties();
        if (selected.GetCount() == 0 || AnyToolEntryExcluded(selected) || (s && s->someCannotBeCatalogued))
            break;
        ExcludeFolders(frame_, 1, selected, 1);
        break;
    }
    default: break;
    }
}

// ---- Plug-in items ----

void CBrowser::OnUpdateCommandExtension(CmdUI& ui)
{
    const CxpCommandRecord* record = commandTable_ ? commandTable_->GetRecord(ui.Id()) : nullptr;
    const CSelectionProperties* s = GetFocusedSelectionProperties();
    if (!record || !s) {
        ui.Enable(false);
        return;
    }
    std::vector<DWORD> types;
    if (record->enable & LVX_CXP_LISTED_TYPES_ONLY) {
        CDirRefTable entries;
        GetEntries(kSourceFocused, entries, 1);
        for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
            DWORD code = 0;
            if (!entries[i]->Exists() || !entries[i]->GetImageType(&code, 1))
                code = 0;
            types.push_back(code);
        }
    }
    ui.Enable(IsCommandEnabled(*record, CommandSelectionOf(*s, std::move(types))));
}

QRect CBrowser::FloatingPaneRect(const QRect& client)
{
    return QRect(client.topLeft(), QSize(std::min(client.width(), 800), std::min(client.height(), 600)));
}

void CBrowser::OnPaneExtension(UINT id)
{
    for (PaneExtension& extension : paneExtensions_) {
        if (extension.commandId != id)
            continue;
        // A bar of the program's table hosts its plug-in's window from the first command on.
        if (auto* bar = dynamic_cast<CLumvexPaneExtBar*>(extension.window.data()); bar && !bar->HostedWindow())
            if (!StartPaneExtension(*bar, id))
                return;
        if (!extension.window)
            return;
        QDockWidget* bar = nullptr;
        for (QWidget* w = extension.window; w && !bar; w = w->parentWidget())
            bar = qobject_cast<QDockWidget*>(w);
        if (!bar) {
            extension.window->show();
            return;
        }
        if (strcasecmp(extension.fileName.c_str(), kUnfloatedPane) != 0 && bar->isFloating()) {
            const QRect client(mapToGlobal(centralWidget() ? centralWidget()->geometry().topLeft() : QPoint()),
                               centralWidget() ? centralWidget()->size() : size());
            bar->setGeometry(FloatingPaneRect(client));
        }
        bar->show();
        bar->raise();
        extension.window->show();
        extension.window->setFocus();
        LayOutFrame();
        return;
    }
}

void CBrowser::OnPrintLayout()
{
    CDirRefTable entries;
    GetEntries(kSourceFocused, entries, 1);
    if (!commandTable_)
        return;
    for (const char* plugIn : {"CX_Tessaline31.zpm", "CX_Tessaline3.zpm"})
        if (commandTable_->Knows(plugIn)) {
            commandTable_->RunByFileName(frame_, entries, plugIn, this);
            return;
        }
}

// ---- Availability of the Tools, Create and Print items ----

void CBrowser::OnUpdateToolsCommand(CmdUI& ui)
{
    const CSelectionProperties* p = GetFocusedSelectionProperties();
    if (!p) {
        ui.Enable(false);
        return;
    }
    const CSelectionProperties& s = *p;
    const bool some = s.itemCount > 0;
    const bool allImages = s.everyIsPlainPicture && s.someIsPlainPicture;
    const bool allExist = s.everyFileSystemItemExists != 0;
    const bool writable = some && s.someCanBeWritten && !s.someInArchive;
    const bool renamable =
        some && s.someCanBeRenamed && (!s.someCannotBeCatalogued || s.someIsFile || s.someIsContainer);
    const auto noneExcluded = [this] {
        CDirRefTable entries;
        GetEntries(kSourceFocused, entries, 1);
        return !AnyToolEntryExcluded(entries);
    };
    bool on = false;
    switch (ui.Id()) {
    case 2043: on = some && s.someIsPlainPicture; break;
    case 2044:
    case 2045:
    case 2046: on = writable; break;
    case 2435: on = writable && s.someHasExtendedInfo; break;
    case 2220: on = renamable; break;
    case 2047: on = renamable && s.someIsFile; break;
    case 2068:
    case 2069:
    case 2397:
    case 10376:
    case 10377: on = some && allImages && allExist; break;
    case 2070: {
        const int pane = GetFocusedPaneKind();
        on = (pane == kFileListPane || pane == kImageBasketPane) && some && allExist;
        break;
    }
    case 2106:
    case 2858: on = s.someIsPlainPicture && some && allExist; break;
    case 2155:
    case 2156:
        on = s.itemCount == 1 && s.someIsFile && allImages && s.someCanBeWritten && s.everyCanDelete;
        break;
    case 2434: on = s.someHasExtendedInfo && writable && allExist && noneExcluded(); break;
    default: break;
    }
    ui.Enable(on);
}

// ---- The real command-extension table ----

namespace {

class CommandExtensionsOverTable : public IBrowserCommandExtensions {
public:
    explicit CommandExtensionsOverTable(CommandExtensionTable& table) : table_(table) {}
    const CxpCommandRecord* GetRecord(UINT commandId) override { return table_.GetCommandRecord(commandId); }
    int Run(HWND owner, const CDirRefTable& entries, UINT commandId, IBrowser* browser) override
    {
        return table_.RunCommand(owner, entries, commandId, browser);
    }
    bool Knows(const char* fileName) override { return table_.HasCommand(fileName, 0); }
    std::vector<std::pair<UINT, std::string>> MenuItems(int key) override
    {
        std::vector<std::pair<UINT, std::string>> items;
        for (int i = 0; i < table_.GetCount(); ++i)
            if (CCmdExtInfo* entry = table_.GetAt(i); entry && !entry->known && entry->placement == key)
                items.emplace_back(entry->commandId, table_.GetMenuText(*entry));
        return items;
    }
    int RunByFileName(HWND owner, const CDirRefTable& entries, const char* fileName, IBrowser* browser) override
    {
        return table_.RunByFileName(owner, entries, fileName, browser);
    }

private:
    CommandExtensionTable& table_;
};

} // namespace

std::unique_ptr<IBrowserCommandExtensions> MakeCommandExtensions(CommandExtensionTable& table)
{
    return std::make_unique<CommandExtensionsOverTable>(table);
}
