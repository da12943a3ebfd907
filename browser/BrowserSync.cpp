// The browser frame's side of the menus completed as they open (its commands, options, editors
// and sync list handed to the filling) and the synchronisation device commands: a device is
// found among the mounted removable volumes by the serial its record keeps and handed to the
// frame's acquisition, as a drive is.

#include "browser/Browser.h"

#include "browser/BrowserOptionAccess.h"
#include "browser/BrowserPopupMenus.h"
#include "core/WindowUtils.h"
#include "platform/ui/Dialogs.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataManager.h"

#include <QAction>
#include <QMenu>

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
    // The category pane of this frame has no tree of its own yet: the menu stays as it is.
    bool BuildCategoryMenu(QMenu&) override { return false; }
    int CategoryStatus(UINT id) override { return -1; }
    void OnMoreCategory(UINT) override {}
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
    std::vector<std::string> PlugInDescriptions(UINT) override { return {}; }
    bool HasCommandPlugIn(const char* fileName, int commandIndex) override
    {
        for (const auto& [file, index] : browser_.CommandExtensions())
            if (file == fileName && index == commandIndex)
                return true;
        return false;
    }
    std::vector<PlugInMenuItem> CreateMenuPlugIns() override { return {}; }
    void InsertPlugInHelpMenus(QMenu&, QAction*) override {}
    bool ReadSyncList(std::vector<CDBSyncDeviceRec>* records) override { return browser_.ReadSyncList(records); }

private:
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

} // namespace

void CBrowser::PreparePopupMenu(QMenu* menu)
{
    if (!menu)
        return;
    BrowserPopupSource source(*this);
    ::PreparePopupMenu(*menu, source);
}

void CBrowser::RegisterPopupMenuCommands()
{
    CommandMap& map = Commands();
    map.OnUpdate(ID_EDIT_DEVICE_SYNC, [this](CmdUI& ui) { EnableWhenListed(*this, ui, true); });
    map.OnUpdate(ID_EDIT_SYNC_PROJECTS, [this](CmdUI& ui) { EnableWhenListed(*this, ui, false); });
    map.OnRange(ID_SYNC_DEVICE_FIRST, ID_SYNC_DEVICE_LAST, [this](UINT id) { OnSyncDeviceCommand(id); });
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
