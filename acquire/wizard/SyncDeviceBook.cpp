#include "acquire/wizard/SyncDeviceBook.h"

#include "core/Collection.h"
#include "core/DBRecords.h"
#include "datamanager/DBFSAccess.h"

#include <algorithm>

namespace syncbook {

std::string SerialText(DWORD serial)
{
    return std::to_string(static_cast<std::int32_t>(serial));
}

std::vector<std::string> DeviceNames(Access* access, bool* read)
{
    std::vector<std::string> names;
    CollectionClass<CDBSyncDeviceRec> list;
    *read = access && access->GetSyncDeviceList(&list);
    for (std::int32_t i = 0; *read && i < list.GetCount(); ++i)
        names.push_back(list.GetAt(i)->name);
    return names;
}

bool LoadSyncDevice(Access* access, DWORD serial, SyncDeviceSettings* settings, std::int64_t* deviceId)
{
    CollectionClass<CDBSyncDeviceRec> list;
    if (!access || !access->GetSyncDeviceList(&list))
        return false;
    const std::string text = SerialText(serial);
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        const CDBSyncDeviceRec* device = list.GetAt(i);
        if (device->deviceIdentity != text || device->isPush != kCardMarker || device->isPull != kCardMarker)
            continue;
        // The first matching record decides, as it always did; a block of another size is no
        // card's settings, so the card is treated as new.
        if (!SyncDeviceSettings::FromBlock(device->GetData(), static_cast<std::size_t>(std::max(device->GetLength(), 0)),
                                           settings))
            return false;
        *deviceId = device->deviceId;
        return true;
    }
    return false;
}

std::int64_t RegisterSyncDevice(Access* access, const std::string& name, DWORD serial,
                                const SyncDeviceSettings& settings)
{
    if (!access)
        return 0;
    CDBSyncDeviceRec device;
    device.name = name;
    device.deviceIdentity = SerialText(serial);
    device.isPush = kCardMarker;
    device.isPull = kCardMarker;
    const std::vector<BYTE> block = settings.ToBlock();
    device.SetData(block.data(), static_cast<std::int32_t>(block.size()));
    return access->AddSyncDevice(&device) ? device.deviceId : 0;
}

std::vector<SyncJoin> ReadJoins(Access* access, std::int64_t deviceId, std::vector<std::int64_t>* ids)
{
    std::vector<SyncJoin> joins;
    CollectionClass<CDBJoinSyncDeviceAssetRec> list;
    if (!access || !access->GetJoinSyncDeviceAssetList(deviceId, 0, &list))
        return joins;
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        const CDBJoinSyncDeviceAssetRec* join = list.GetAt(i);
        joins.push_back(SyncJoin{join->deviceFilePath, join->deviceFileDate.ToFileTime()});
        if (ids)
            ids->push_back(join->id);
    }
    return joins;
}

bool ReplaceJoins(Access* access, std::int64_t deviceId, const std::vector<SyncCardFile>& files,
                  const std::vector<int>& indexes)
{
    if (!access)
        return false;
    std::vector<std::int64_t> ids;
    ReadJoins(access, deviceId, &ids);
    bool ok = true;
    for (std::int64_t id : ids)
        ok = access->DeleteJoinSyncDeviceAsset(id) && ok;
    for (int index : indexes) {
        if (index < 0 || static_cast<std::size_t>(index) >= files.size())
            continue;
        CDBJoinSyncDeviceAssetRec join;
        join.deviceId = deviceId;
        join.assetId = 0;
        join.isDeleted = kCardMarker;
        join.deviceFilePath = files[static_cast<std::size_t>(index)].name;
        join.deviceFileDate = DBFileTime(files[static_cast<std::size_t>(index)].time);
        ok = access->AddJoinSyncDeviceAsset(&join) && ok;
    }
    return ok;
}

} // namespace syncbook
