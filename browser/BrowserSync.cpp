// The browser frame's side of the menus completed as they open (its commands, options, editors
// and sync list handed to the filling) and the synchronisation device commands: a device is
// found among the mounted removable volumes by the serial its record keeps and handed to the
// frame's acquisition, as a drive is.

#include "browser/Browser.h"

#include "browser/BrowserHost.h"
#include "browser/BrowserOptionAccess.h"
#include "browser/BrowserPanes.h"
#include "browser/BrowserPopupMenus.h"
#include "browser/trees/CategoryTreeCtrl.h"
#include "core/WindowUtils.h"
#include "platform/ui/Dialogs.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataManager.h"
#include "model/Category.h"
#include "plugins/host/PlugIn.h"
#include "plugins/host/PlugInManager.h"

#include <QAction>
#include <QMenu>

#include <map>

namespace {

enum : UINT { IDS_SYNC_DEVICE_NOT_CONNECTED = 15 };

const StringResource kSyncStrings[] = {
    {IDS_SYNC_DEVICE_NOT_CONNECTED, "記憶卡未連接。請連接記憶卡後再試一次。"},
};

HINSTANCE SyncStrings()
{
    static HINSTANCE module = RegisterStringTable("browser_sync", kSyncStrings);
    return module;
}

class BrowserPopupSource : public IPopupMenuSource {
public:
    explicit BrowserPopupSource(CBrowser& browser) : browser_(browser) {}

    QAction* CommandAction(UINT id, const QString& text) override
    {
        QAction* action = browser_.Action(id);
        if (!text.isEmpty())
            action->setText(text);
        return action;
    }
    // The sub-categories of the context's shared category tree, numbered from 6200 into the
    // frame's category command map: built by the Organize bar's tree when it has one, so that
    // the marks come from the same nodes.
    bool BuildCategoryMenu(QMenu& menu) override
    {
        browser_.CategoryCommands().clear();
        CCategoryManager* manager = browser_.GetDataContext() ? browser_.GetDataContext()->GetCategoryManager() : nullptr;
        CCategoryTree* tree = manager ? manager->LoadCategoryTree(0) : nullptr;
        if (!tree || !tree->GetRoot())
            return false;
        UINT next = ID_CATEGORY_MENU_FIRST;
        if (CCategoryTreeCtrl* control = CategoryControl()) {
            std::map<UINT, CCategoryTree::Node*> nodes;
            control->BuildCategoryMenu(control->GetTree()->GetRoot(), menu, nodes, next);
            for (const auto& [number, node] : nodes)
                if (CCategory* category = CCategoryTree::GetNodeCategory(node); category && CategoryMenuCommand(number))
                    browser_.CategoryCommands().emplace_back(CategoryMenuCommand(number), *category);
            ConnectCategoryItems(menu);
            return true;
        }
        AddCategories(*tree, tree->GetRoot(), menu, next);
        return true;
    }
    // The marks of the entries the user acts on, as the Organize bar's tree keeps them; without
    // that tree a category shows no image.
    int CategoryStatus(UINT id) override
    {
        for (const auto& [command, category] : browser_.CategoryCommands()) {
            if (command != id)
                continue;
            CCategoryTreeCtrl* control = CategoryControl();
            CCategoryTree* tree = control ? control->GetTree() : nullptr;
            CCategoryTree::Node* node = tree ? tree->FindNodeByID(tree->GetRoot(), category.GetID(), true) : nullptr;
            return node ? control->GetNodeStatus(node) : 0;
        }
        return -1;
    }
    std::vector<std::string> SortColumnNames() override
    {
        std::vector<std::string> names;
        ColumnInfoTable columns;
        WithOptions(browser_.GetOptions(), &COptions::GetFileListOptions,
                    [&columns](CFileListOptions& list) { list.GetDetailsColumns(columns); });
        DataManager::CMetadataManager* manager = Metadata();
        for (std::int32_t i = 0; i < columns.GetCount(); ++i) {
            std::string name;
            if (manager)
                manager->GetFieldNameByIndex(columns[i]->tag, &name);
            names.push_back(name);
        }
        return names;
    }
    std::string UserSortFieldName() override
    {
        int group = 0;
        int tag = -1;
        const bool has = WithOptions(browser_.GetOptions(), &COptions::GetFileListOptions,
                                     [&](CFileListOptions& list) { return list.GetUserSortColumn(&group, &tag); });
        std::string name;
        if (has && Metadata())
            Metadata()->GetFieldNameByIndex(tag, &name);
        return name;
    }
    const STable_PhotoEditor* Editors() override { return browser_.GetPhotoEditors(); }
    // The plug-ins of the family in the manager's order, by their descriptions.
    std::vector<std::string> PlugInDescriptions(UINT placeholder) override
    {
        static const std::pair<UINT, PlugInManager::FamilyIndex> kFamilies[] = {
            {2678, PlugInManager::kArchive}, {2673, PlugInManager::kCommand}, {2675, PlugInManager::kPane},
            {2676, PlugInManager::kDecoder}, {2677, PlugInManager::kEncoder}, {2674, PlugInManager::kCamera},
        };
        std::vector<std::string> names;
        IBrowserHost* host = BrowserHost();
        PlugInManager* manager = host ? host->GetSlideShowPlugIns() : nullptr;
        for (const auto& [mark, family] : kFamilies) {
            if (mark != placeholder || !manager)
                continue;
            Table<PlugIn> plugIns;
            manager->GetFamilySnapshot(family, plugIns);
            for (std::int32_t i = 0; i < plugIns.GetCount(); ++i) {
                const PlugInInfoRecord* info = plugIns[i]->GetInfo();
                names.push_back(info ? std::string(info->description) : std::string());
            }
        }
        return names;
    }
    bool HasCommandPlugIn(const char* fileName, int commandIndex) override
    {
        // Module names are compared without regard to case, as the tool bar and menu bar do.
        for (const auto& [file, index] : browser_.CommandExtensions())
            if (index == commandIndex &&
                QString::fromStdString(file).compare(QString::fromUtf8(fileName), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    std::vector<PlugInMenuItem> CreateMenuPlugIns() override
    {
        std::vector<PlugInMenuItem> items;
        for (auto& [id, text] : browser_.PlugInMenuItems(1))
            items.push_back({id, std::move(text)});
        return items;
    }
    void InsertPlugInHelpMenus(QMenu& menu, QAction* before) override { browser_.InsertPlugInHelpMenus(menu, before); }
    bool ReadSyncList(std::vector<CDBSyncDeviceRec>* records) override { return browser_.ReadSyncList(records); }

private:
    CCategoryTreeCtrl* CategoryControl()
    {
        CCategoryTreeBar* pane = browser_.GetCategoryPane();
        return pane ? pane->GetTree() : nullptr;
    }
    // The builder's numbers become the commands of the category items; past the last "more"
    // command an item has none and is left out, as its number would be another command.
    void ConnectCategoryItems(QMenu& menu)
    {
        const QList<QAction*> actions = menu.actions();
        for (QAction* action : actions) {
            if (QMenu* sub = action->menu()) {
                ConnectCategoryItems(*sub);
                continue;
            }
            const UINT number = MenuCommandOf(action);
            if (number < ID_CATEGORY_MENU_FIRST)
                continue;
            const UINT id = CategoryMenuCommand(number);
            if (!id) {
                menu.removeAction(action);
                action->deleteLater();
                continue;
            }
            action->setData(id);
            Connect(action, id);
        }
    }
    void Connect(QAction* action, UINT id)
    {
        QObject::connect(action, &QAction::triggered, &browser_,
                         [browser = &browser_, id] { browser->RouteCommand(id); });
    }
    // A category with sub-categories is a sub-menu led by its own item; siblings are sorted by
    // name without regard to case.
    void AddCategories(CCategoryTree& tree, CCategoryTree::Node* node, QMenu& menu, UINT& next)
    {
        if (node != tree.GetRoot()) {
            AddCategory(tree, node, menu, nullptr, next);
            menu.addSeparator();
        }
        const int header = static_cast<int>(menu.actions().size());
        for (CCategoryTree::Node* child = tree.GetFirstChild(node); child; child = tree.GetNextSibling(child)) {
            const QString text = MenuTextOf(tree, child);
            QAction* before = nullptr;
            const QList<QAction*> actions = menu.actions();
            for (int i = header; i < actions.size() && !before; ++i)
                if (actions[i]->text().compare(text, Qt::CaseInsensitive) > 0)
                    before = actions[i];
            if (tree.GetFirstChild(child)) {
                auto* sub = new QMenu(text, &menu);
                AddCategories(tree, child, *sub, next);
                menu.insertMenu(before, sub);
            } else {
                AddCategory(tree, child, menu, before, next);
            }
        }
    }
    void AddCategory(CCategoryTree& tree, CCategoryTree::Node* node, QMenu& menu, QAction* before, UINT& next)
    {
        CCategory* category = CCategoryTree::GetNodeCategory(node);
        if (!category)
            return;
        const UINT id = CategoryMenuCommand(next++);
        if (!id)
            return;
        auto* action = new QAction(MenuTextOf(tree, node), &menu);
        action->setData(id);
        Connect(action, id);
        menu.insertAction(before, action);
        browser_.CategoryCommands().emplace_back(id, *category);
    }
    static QString MenuTextOf(CCategoryTree&, CCategoryTree::Node* node)
    {
        CCategory* category = CCategoryTree::GetNodeCategory(node);
        return QString::fromStdString(category ? category->GetName() : std::string()).replace('&', "&&");
    }

    DataManager::CMetadataManager* Metadata()
    {
        auto* context = dynamic_cast<DataManager::CDataManagerContext*>(browser_.GetDataContext());
        return context ? context->GetMetadataManager() : nullptr;
    }

    CBrowser& browser_;
};

// Enabled when the list can be read and holds a record of the kind, data block or not.
void EnableWhenListed(CBrowser& browser, CmdUI& ui, bool devices)
{
    std::vector<CDBSyncDeviceRec> records;
    bool any = false;
    if (browser.ReadSyncList(&records))
        for (const CDBSyncDeviceRec& record : records)
            any = any || (devices ? IsSyncDevice(record) : IsSyncProject(record));
    ui.Enable(any);
}

// A menu that still carries the unfilled share submenu (its first item is the share command).
bool HoldsShareMenu(const QMenu& menu)
{
    for (const QAction* action : menu.actions())
        if (const QMenu* sub = action->menu())
            if (!sub->actions().isEmpty() && MenuCommandOf(sub->actions().first()) == ID_POPUP_SHARING)
                return true;
    return false;
}

} // namespace

void CBrowser::PreparePopupMenu(QMenu* menu)
{
    if (!menu)
        return;
    // Only a menu with the share submenu asks the host, so opening other menus never looks
    // for the sharing server.
    if (IBrowserHost* host = BrowserHost(); host && HoldsShareMenu(*menu))
        host->RemoveShareMenu(menu);
    BrowserPopupSource source(*this);
    ::PreparePopupMenu(*menu, source);
}

void CBrowser::RegisterPopupMenuCommands()
{
    CommandMap& map = Commands();
    map.OnUpdate(ID_EDIT_DEVICE_SYNC, [this](CmdUI& ui) { EnableWhenListed(*this, ui, true); });
    map.OnUpdate(ID_EDIT_SYNC_PROJECTS, [this](CmdUI& ui) { EnableWhenListed(*this, ui, false); });
    map.OnRange(ID_SYNC_DEVICE_FIRST, ID_SYNC_DEVICE_LAST, [this](UINT id) { OnSyncDeviceCommand(id); });
    map.OnRange(ID_SYNC_PROJECT_FIRST, ID_SYNC_PROJECT_LAST, [this](UINT id) { OnSyncProjectCommand(id); });
    map.OnRange(ID_CATEGORY_MORE_FIRST, ID_CATEGORY_MORE_LAST, [this](UINT id) { OnCategoryCommand(id); });
    map.On(ID_CREATE_PDF, [this] { OnCreatePdf(); });
}

bool CBrowser::ReadSyncList(std::vector<CDBSyncDeviceRec>* records)
{
    records->clear();
    if (syncListForTests_)
        return syncListForTests_(records);
    auto* context = dynamic_cast<DataManager::CDataManagerContext*>(context_);
    auto* access = context ? dynamic_cast<DataManager::CDBFSAccess*>(context->GetDBFSAccess()) : nullptr;
    CollectionClass<CDBSyncDeviceRec> list;
    if (!access || !access->GetSyncDeviceList(&list))
        return false;
    for (std::int32_t i = 0; i < list.GetCount(); ++i)
        records->push_back(*list.GetAt(i));
    return true;
}

void CBrowser::OnSyncDeviceCommand(UINT id)
{
    std::vector<CDBSyncDeviceRec> records;
    if (!ReadSyncList(&records))
        return;
    const std::vector<const CDBSyncDeviceRec*> devices = NumberedSyncRecords(records, true);
    const std::size_t number = id - ID_SYNC_DEVICE_FIRST;
    if (id < ID_SYNC_DEVICE_FIRST || number >= devices.size())
        return;
    const std::uint32_t serial = ParseDeviceSerial(devices[number]->deviceIdentity);
    const std::string root =
        FindSyncDeviceRoot(serial, volumesForTests_ ? volumesForTests_() : MountedVolumes());
    if (root.empty()) {
        MessageBoxResText(SyncStrings(), GetFrameWndFromIBrowser(), IDS_SYNC_DEVICE_NOT_CONNECTED, nullptr, MB_OK);
        return;
    }
    Message message;
    message.message = WM_DEVICE_REQUEST;
    message.payload = std::make_unique<PayloadOf<DeviceRequest>>(DeviceRequest{0, root});
    WindowProc(message);
}

void CBrowser::OnSyncProjectCommand(UINT id)
{
    std::vector<CDBSyncDeviceRec> records;
    if (id < ID_SYNC_PROJECT_FIRST || !ReadSyncList(&records))
        return;
    const std::vector<const CDBSyncDeviceRec*> projects = NumberedSyncRecords(records, false);
    const std::size_t number = id - ID_SYNC_PROJECT_FIRST;
    if (number >= projects.size())
        return;
    const CDBSyncDeviceRec& project = *projects[number];
    if (WriteSyncProjectFile(project.GetData(), static_cast<std::size_t>(project.GetLength()), project.name))
        RunSyncProgram(project.name);
}
