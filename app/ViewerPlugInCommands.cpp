// The viewer's plug-in commands: the e-mail command that hands the current picture to the
// command plug-in registered for it, and the help menu's plug-in sub-menus with the help of
// each plug-in.

#include "app/Frames.h"
#include "app/LumvexApp.h"
#include "core/WindowUtils.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "platform/ui/Dialogs.h"
#include "plugins/extensions/ExtensionStrings.h"
#include "plugins/host/PlugInManager.h"

#include <QMenu>

namespace {

constexpr UINT kEmailPicture = 2071;
constexpr UINT kPlugInHelpPlaceholder = 2457;

// The families of the plug-in help menu in their order: the sub-menu's title and the range of
// help identifiers (the first is the family's plug-in 0).
struct HelpFamily {
    PlugInManager::FamilyIndex family;
    UINT title;
    UINT firstId;
    UINT lastId;
};
constexpr HelpFamily kHelpFamilies[] = {
    {PlugInManager::kDecoder, IDS_FAMILY_DECODERS, 2679, 2710}, {PlugInManager::kEncoder, IDS_FAMILY_ENCODERS, 2711, 2740},
    {PlugInManager::kPane, IDS_FAMILY_PANES, 2741, 2760},       {PlugInManager::kCommand, IDS_FAMILY_COMMANDS, 2761, 2790},
    {PlugInManager::kCamera, IDS_FAMILY_CAMERAS, 2791, 2820},   {PlugInManager::kArchive, IDS_FAMILY_ARCHIVES, 2821, 2850},
};

PlugInManager* Manager()
{
    CLumvexApp* app = TheApp();
    return app ? app->GetPlugInManager() : nullptr;
}

} // namespace

void Viewer::InitPlugInCommands()
{
    Commands().On(kEmailPicture, [this] { EmailPicture(); });
    Commands().OnUpdate(kEmailPicture,
                        [this](CmdUI& ui) { ui.Enable(pictures_ && !pictures_->GetCurrentPath().empty()); });
    for (const HelpFamily& f : kHelpFamilies)
        for (UINT id = f.firstId; id <= f.lastId; ++id)
            Commands().On(id, [this, f, id] { OnPlugInHelp(f.family, static_cast<int>(id - f.firstId)); });
}

// The help menu's plug-in sub-menu is filled each time it opens.
void Viewer::ConnectPlugInHelpMenu()
{
    QAction* placeholder = FindAction(kPlugInHelpPlaceholder);
    if (!placeholder)
        return;
    for (QObject* object : placeholder->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(object))
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { AddPlugInHelpMenus(menu); });
}

int Viewer::AddPlugInHelpMenus(QMenu* menu)
{
    for (QPointer<QMenu>& sub : plugInHelpMenus_)
        delete sub.data();
    plugInHelpMenus_.clear();
    menu->clear();
    PlugInManager* manager = Manager();
    if (!manager)
        return 1;
    for (const HelpFamily& f : kHelpFamilies) {
        Table<PlugIn> plugIns;
        manager->GetFamilySnapshot(f.family, plugIns);
        if (plugIns.GetCount() == 0)
            continue;
        auto* sub = new QMenu(QString::fromUtf8(FindResourceString(ExtensionStringModule(), f.title)), menu);
        for (std::int32_t i = 0; i < plugIns.GetCount() && f.firstId + i <= f.lastId; ++i) {
            QAction* action = Action(f.firstId + static_cast<UINT>(i));
            const PlugInInfoRecord* info = plugIns[i]->GetInfo();
            action->setText(QString::fromUtf8(info ? info->description : ""));
            sub->addAction(action);
        }
        menu->addMenu(sub);
        plugInHelpMenus_.emplace_back(sub);
    }
    return 1;
}

void Viewer::OnPlugInHelp(int family, int index)
{
    PlugInManager* manager = Manager();
    if (!manager)
        return;
    Table<PlugIn> plugIns;
    manager->GetFamilySnapshot(static_cast<PlugInManager::FamilyIndex>(family), plugIns);
    PlugIn* plugIn = plugIns[index];
    if (!plugIn)
        return;
    if (plugIn->Help(static_cast<QWidget*>(this), 1, 0) == plugIn->GetFamily().missingCode)
        MessageBoxRes(ExtensionStringModule(), Handle(), IDS_NO_PLUGIN_HELP, IDS_NO_PLUGIN_HELP_CAPTION, MB_OK);
}

CommandExtensionTable* Viewer::BuildCommandExtensions()
{
    CLumvexApp* app = TheApp();
    PlugInManager* manager = Manager();
    if (!manager)
        return nullptr;
    if (commandExtensionsStale_) {
        // The command plug-ins come with the families other than the decoders.
        if (!app->AllPlugInsLoaded())
            app->LoadPlugIns(CLumvexApp::kAllButDecoders);
        if (!commandExtensions_)
            commandExtensions_ = std::make_unique<CommandExtensionTable>(*manager);
        commandExtensions_->Build();
        commandExtensionsStale_ = false;
    }
    return commandExtensions_.get();
}

void Viewer::EmailPicture()
{
    if (!pictures_ || pictures_->GetCount() == 0)
        return;
    if (!BuildCommandExtensions())
        return;
    CDirRefTable entries;
    const std::string path = pictures_->GetCurrentPath();
    if (context_) {
        DirEntryRefCountPtr entry = context_->GetEntry(path);
        if (entry.GetOrNull())
            entries.Add(entry);
    }
    if (entries.GetCount() == 0)
        return;
    commandExtensions_->RunCommand(Handle(), entries, kEmailPicture, this);
}
