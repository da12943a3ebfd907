#include "model/testing/TestContext.h"

#include "model/FileOperation.h"
#include "model/FileTransfer.h"

#include "core/DBTypedValue.h"
#include "model/ShellGlobals.h"
#include "imaging/SharedDib.h"
#include "platform/settings/Registry.h"
#include "plugins/host/PlugInManager.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <strings.h>
#include <utility>

namespace modeltest {

// ---- Catalogue

namespace {

// The columns of the mask from one record into another.
// The values of the listed fields that the catalogue holds, copied into the record's (which
// are made when missing).
void CopyExtraValues(const CDBAssetRec& from, CDBAssetRec& to, const std::int64_t* fieldIds, std::int32_t count)
{
    for (std::int32_t i = 0; i < count && from.fieldValues; ++i) {
        const DBTypedValue* held = from.fieldValues->Find(fieldIds[i]);
        if (!held)
            continue;
        DBTypedValueSet* values = to.GetOrCreateFieldValues();
        DBTypedValue* value = values->Find(fieldIds[i]);
        if (!value) {
            value = DBTypedValue::MakeOfType(held->GetTypeCode(), fieldIds[i]);
            values->AddValue(value);
        }
        value->SetQword(static_cast<ULONGLONG>(held->GetInt64()));
        value->SetString(held->GetStringPtr());
        Int64IdList ids;
        ids.Append(held->GetIdList());
        value->CopyIdListFrom(ids);
        value->ClearModified();
        value->SetStoredState(1);
    }
}

void CopyMaskedFields(const CDBAssetRec& from, CDBAssetRec& to, std::uint32_t mask)
{
    auto copy = [&](std::uint32_t bit, auto member) {
        if (mask & bit)
            to.*member = from.*member;
    };
    copy(ASSET_FIELD_FILE_TYPE_ID, &CDBAssetRec::fileTypeId);
    copy(ASSET_FIELD_FOLDER_ID, &CDBAssetRec::folderId);
    copy(ASSET_FIELD_NAME, &CDBAssetRec::name);
    copy(ASSET_FIELD_CRC, &CDBAssetRec::crc);
    copy(ASSET_FIELD_SORT_ORDER, &CDBAssetRec::sortOrder);
    copy(ASSET_FIELD_READ_ONLY, &CDBAssetRec::isReadOnly);
    copy(ASSET_FIELD_HIDDEN, &CDBAssetRec::isHidden);
    copy(ASSET_FIELD_HAS_AUDIO, &CDBAssetRec::hasAudio);
    copy(ASSET_FIELD_HAS_COLOUR_PROFILE, &CDBAssetRec::hasColourProfile);
    copy(ASSET_FIELD_ATTRIBUTES, &CDBAssetRec::attributes);
    copy(ASSET_FIELD_MODIFIED, &CDBAssetRec::modified);
    copy(ASSET_FIELD_CREATED, &CDBAssetRec::created);
    copy(ASSET_FIELD_ACCESSED, &CDBAssetRec::accessed);
    copy(ASSET_FIELD_DATABASE_DATE, &CDBAssetRec::databaseDate);
    copy(ASSET_FIELD_EXIF_DATE, &CDBAssetRec::exifDate);
    copy(ASSET_FIELD_LAST_SCAN_COMPLETE, &CDBAssetRec::lastScanComplete);
    copy(ASSET_FIELD_SIZE, &CDBAssetRec::size);
    copy(ASSET_FIELD_WIDTH, &CDBAssetRec::width);
    copy(ASSET_FIELD_HEIGHT, &CDBAssetRec::height);
    copy(ASSET_FIELD_BITS_PER_PIXEL, &CDBAssetRec::bitsPerPixel);
    copy(ASSET_FIELD_PAGES, &CDBAssetRec::pages);
    copy(ASSET_FIELD_IMAGE_TYPE, &CDBAssetRec::imageType);
    copy(ASSET_FIELD_CAPTION, &CDBAssetRec::caption);
    copy(ASSET_FIELD_AUTHOR, &CDBAssetRec::author);
    copy(ASSET_FIELD_NOTES, &CDBAssetRec::notes);
    copy(ASSET_FIELD_RATING, &CDBAssetRec::rating);
    copy(ASSET_FIELD_HAS_EXIF_SCAN, &CDBAssetRec::hasExifScan);
    copy(ASSET_FIELD_CATEGORISED, &CDBAssetRec::categorised);
    copy(ASSET_FIELD_HAS_TEXT, &CDBAssetRec::hasText);
    copy(ASSET_FIELD_RECORD_CREATED, &CDBAssetRec::recordCreated);
}

std::vector<std::string> SplitAtBackslashes(const std::string& path)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        if (end > start)
            names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

} // namespace

TestCatalogueAccess::~TestCatalogueAccess()
{
    for (auto& [id, thumbnail] : thumbnails_)
        thumbnail->Release();
}

bool TestCatalogueAccess::Call(const char* operation)
{
    calls_.fetch_add(1);
    std::lock_guard<std::mutex> guard(mutex_);
    ++callsByOperation_[operation];
    return !refusing_.load();
}

int TestCatalogueAccess::CallsOf(const std::string& operation)
{
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = callsByOperation_.find(operation);
    return found == callsByOperation_.end() ? 0 : found->second;
}

bool TestCatalogueAccess::SetFolderExclusionState(std::int64_t folderId, bool excluded)
{
    if (!Call("SetFolderExclusionState"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = folders_.find(folderId);
    if (found == folders_.end())
        return false;
    found->second.isExclude = excluded ? 1 : 255;
    return true;
}

bool TestCatalogueAccess::GetFolderInfoByID(std::int64_t folderId, CDBFolderRec* record)
{
    if (!Call("GetFolderInfoByID") || folderId == 0)
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = folders_.find(folderId);
    if (found == folders_.end())
        return false;
    *record = found->second;
    return true;
}

bool TestCatalogueAccess::EditFolder(const CDBFolderRec& record)
{
    if (!Call("EditFolder"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = folders_.find(record.folderId);
    if (found == folders_.end())
        return false;
    found->second = record;
    return true;
}

CDBFolderRec* TestCatalogueAccess::RootFolderLocked(std::int64_t rootId)
{
    for (auto& [id, folder] : folders_)
        if (folder.folderRootId == rootId && folder.parentId == 0 && folder.name == "\\")
            return &folder;
    return nullptr;
}

CDBFolderRec* TestCatalogueAccess::FindChildLocked(std::int64_t rootId, std::int64_t parentId, const std::string& name)
{
    for (auto& [id, folder] : folders_)
        if (folder.folderRootId == rootId && folder.parentId == parentId && folder.name == name)
            return &folder;
    return nullptr;
}

// A new folder is excluded when asked or when its parent is.
CDBFolderRec* TestCatalogueAccess::AddChildLocked(std::int64_t rootId, const CDBFolderRec& parent,
                                                  const std::string& name, bool excluded)
{
    CDBFolderRec child;
    child.folderId = NewId();
    child.folderRootId = rootId;
    child.parentId = parent.folderId;
    child.name = name;
    child.isExclude = excluded || parent.isExclude == 1 ? 1 : 255;
    return &(folders_[child.folderId] = child);
}

bool TestCatalogueAccess::GetFolderInfo(std::int64_t rootId, const std::string& relativePath, bool create,
                                        bool excluded, CDBFolderRec* record)
{
    if (!Call("GetFolderInfo"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    CDBFolderRec* folder = RootFolderLocked(rootId);
    for (const std::string& name : SplitAtBackslashes(relativePath)) {
        if (!folder)
            return false;
        CDBFolderRec* child = FindChildLocked(rootId, folder->folderId, name);
        if (!child && create)
            child = AddChildLocked(rootId, *folder, name, excluded);
        folder = child;
    }
    if (!folder)
        return false;
    *record = *folder;
    return true;
}

bool TestCatalogueAccess::GetFolderInfoByParent(std::int64_t rootId, std::int64_t parentId, const std::string& name,
                                                bool create, bool excluded, CDBFolderRec* record)
{
    if (!Call("GetFolderInfoByParent"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    CDBFolderRec* folder =
        parentId == 0 && name == "\\" ? RootFolderLocked(rootId) : FindChildLocked(rootId, parentId, name);
    auto parent = folders_.find(parentId);
    if (!folder && create && parent != folders_.end())
        folder = AddChildLocked(rootId, parent->second, name, excluded);
    if (!folder)
        return false;
    *record = *folder;
    return true;
}

bool TestCatalogueAccess::GetFolderRootList(std::vector<CDBFolderRootRec>* roots)
{
    if (!Call("GetFolderRootList"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    *roots = roots_;
    return true;
}

bool TestCatalogueAccess::AddFolderRoot(const std::string& catalogueRootPath, const std::string& rootPath,
                                        const std::string& serial, const std::string& type, std::int64_t* rootId)
{
    if (!Call("AddFolderRoot"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    CDBFolderRootRec root;
    root.folderRootId = NewId();
    root.name = root.systemPath = rootPath;
    root.discId = serial;
    root.rootType = type;
    root.catalogueRootPath = catalogueRootPath;
    roots_.push_back(root);
    CDBFolderRec top;
    top.folderId = NewId();
    top.folderRootId = root.folderRootId;
    top.name = "\\";
    top.isExclude = 255;
    folders_[top.folderId] = top;
    *rootId = root.folderRootId;
    return true;
}

bool TestCatalogueAccess::GetFolderRootsOfKind(const std::string& kind, std::vector<std::string>* names,
                                               std::vector<std::string>* serials, std::vector<std::int64_t>* ids)
{
    if (!Call("GetFolderRootsOfKind"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    for (const CDBFolderRootRec& root : roots_) {
        if (root.rootType != kind)
            continue;
        names->push_back(root.name);
        if (serials)
            serials->push_back(root.discId);
        if (ids)
            ids->push_back(root.folderRootId);
    }
    return true;
}

// Under the mutex: by asset id, else by folder id and name.
CDBAssetRec* TestCatalogueAccess::FindAssetLocked(const CDBAssetRec& record)
{
    if (record.assetId != 0) {
        auto found = assets_.find(record.assetId);
        return found == assets_.end() ? nullptr : &found->second;
    }
    for (auto& [id, asset] : assets_)
        if (asset.folderId == record.folderId && asset.name == record.name)
            return &asset;
    return nullptr;
}

CDBAssetRec* TestCatalogueAccess::FindAssetByNameLocked(std::int64_t folderId, const std::string& name)
{
    CDBAssetRec key;
    key.folderId = folderId;
    key.name = name;
    return FindAssetLocked(key);
}

// Under the mutex: the asset's stored thumbnail, with a reference for the caller.
bool TestCatalogueAccess::HandOutThumbnailLocked(std::int64_t assetId, SharedDib** out)
{
    auto found = thumbnails_.find(assetId);
    if (found == thumbnails_.end())
        return false;
    found->second->AddRef();
    *out = found->second;
    return true;
}

bool TestCatalogueAccess::GetAssetInfo(CDBAssetRec* const* records, std::int32_t count, std::uint32_t* mask,
                                       const std::int64_t* extraFieldIds, std::int32_t extraCount)
{
    lastRequestRecords_.store(count);
    if (!Call("GetAssetInfo"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    for (std::int32_t i = 0; i < count; ++i) {
        CDBAssetRec& record = *records[i];
        if (const CDBAssetRec* asset = FindAssetLocked(record)) {
            CopyExtraValues(*asset, record, extraFieldIds, extraCount);
            CopyMaskedFields(*asset, record, *mask);
            record.assetId = asset->assetId;
            record.AddLoadedFields(*mask);
            record.lookupStatus = ASSET_FOUND;
        } else {
            record.lookupStatus = ASSET_NOT_IN_CATALOGUE;
        }
        auto order = sortOrders_.find(record.name);
        if ((*mask & ASSET_FIELD_SORT_ORDER) && order != sortOrders_.end()) {
            record.sortOrder = order->second;
            record.loadedMask |= ASSET_FIELD_SORT_ORDER;
        }
    }
    return true;
}

bool TestCatalogueAccess::GetAssetCategories(const std::int64_t* assetIds, std::int32_t count,
                                             std::vector<std::int64_t>* categoryIds)
{
    if (!Call("GetAssetCategories"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    for (std::int32_t i = 0; i < count; ++i) {
        auto found = assetCategories_.find(assetIds[i]);
        if (found != assetCategories_.end())
            categoryIds->insert(categoryIds->end(), found->second.begin(), found->second.end());
    }
    return true;
}

bool TestCatalogueAccess::GetLookupListItemInfo(std::int64_t itemId, CDBLookupListItemRec* item)
{
    if (!Call("GetLookupListItemInfo"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = lookupItems_.find(itemId);
    if (found == lookupItems_.end())
        return false;
    *item = found->second;
    return true;
}

bool TestCatalogueAccess::AreEntriesInCategories(const CDirRefTable& entries, std::vector<std::int32_t>* results,
                                                 const std::vector<std::int64_t>& categoryIds, std::int32_t word)
{
    std::vector<std::int64_t> assets;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        assets.push_back(entries[i] ? entries[i]->GetAssetID(1) : 0);
    if (!Call("AreEntriesInCategories"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    results->assign(assets.size(), 0);
    for (std::size_t i = 0; i < assets.size(); ++i) {
        auto found = assetCategories_.find(assets[i]);
        if (found == assetCategories_.end())
            continue;
        const auto carries = [&](std::int64_t id) {
            return std::find(found->second.begin(), found->second.end(), id) != found->second.end();
        };
        (*results)[i] = (word & 0x4) ? std::all_of(categoryIds.begin(), categoryIds.end(), carries)
                                     : std::any_of(categoryIds.begin(), categoryIds.end(), carries);
    }
    return true;
}

void TestCatalogueAccess::SetAssetCategories(std::int64_t assetId, std::vector<std::int64_t> categoryIds)
{
    std::lock_guard<std::mutex> guard(mutex_);
    assetCategories_[assetId] = std::move(categoryIds);
}

void TestCatalogueAccess::AddLookupItem(const CDBLookupListItemRec& item)
{
    std::lock_guard<std::mutex> guard(mutex_);
    lookupItems_[item.itemId] = item;
}

DBTypedValue* TestCatalogueAccess::ExtraValue(std::int64_t assetId, std::int32_t type, std::int64_t fieldId)
{
    std::lock_guard<std::mutex> guard(mutex_);
    DBTypedValueSet* values = assets_[assetId].GetOrCreateFieldValues();
    DBTypedValue* value = values->Find(fieldId);
    if (!value) {
        value = DBTypedValue::MakeOfType(type, fieldId);
        value->SetStoredState(1);
        values->AddValue(value);
    }
    return value;
}

bool TestCatalogueAccess::GetAssetID(std::int64_t folderId, const std::string& name, std::int64_t* assetId)
{
    if (!Call("GetAssetID"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    const CDBAssetRec* asset = FindAssetByNameLocked(folderId, name);
    if (!asset && foldsCase_.load())
        for (const auto& [id, candidate] : assets_)
            if (candidate.folderId == folderId && QString::fromStdString(candidate.name).compare(
                                                      QString::fromStdString(name), Qt::CaseInsensitive) == 0)
                asset = &candidate;
    if (!asset)
        return false;
    *assetId = asset->assetId;
    return true;
}

bool TestCatalogueAccess::AddAsset(const std::string& name, std::int64_t folderId, std::int64_t* assetId,
                                   std::int64_t fileTypeId)
{
    if (!Call("AddAsset"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    CDBAssetRec asset;
    asset.assetId = NewId();
    asset.folderId = folderId;
    asset.fileTypeId = fileTypeId > 0 ? fileTypeId : 1;
    asset.name = name;
    assets_[asset.assetId] = asset;
    *assetId = asset.assetId;
    return true;
}

bool TestCatalogueAccess::DeleteAsset(std::int64_t assetId)
{
    if (!Call("DeleteAsset"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    if (auto thumbnail = thumbnails_.find(assetId); thumbnail != thumbnails_.end()) {
        thumbnail->second->Release();
        thumbnails_.erase(thumbnail);
    }
    return assets_.erase(assetId) != 0;
}

bool TestCatalogueAccess::DeleteFolder(std::int64_t folderId)
{
    if (!Call("DeleteFolder"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    if (!folders_.count(folderId))
        return false;
    std::vector<std::int64_t> doomed{folderId};
    for (std::size_t i = 0; i < doomed.size(); ++i)
        for (const auto& [id, folder] : folders_)
            if (folder.parentId == doomed[i] && id != doomed[i])
                doomed.push_back(id);
    for (std::int64_t id : doomed) {
        folders_.erase(id);
        std::erase_if(assets_, [id](const auto& asset) { return asset.second.folderId == id; });
    }
    return true;
}

bool TestCatalogueAccess::GetFolderAssets(std::int64_t folderId, Table<CDBAssetRec>* records)
{
    if (!Call("GetFolderAssets"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    if (!folders_.count(folderId))
        return false;
    for (const auto& [id, asset] : assets_)
        if (asset.folderId == folderId)
            records->Add(new CDBAssetRec(asset));
    return true;
}

bool TestCatalogueAccess::SetFolderSelected(std::int64_t folderId, bool selected)
{
    if (!Call("SetFolderSelected"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    if (!folders_.count(folderId))
        return false;
    if (selected)
        selectedFolders_.insert(folderId);
    else
        selectedFolders_.erase(folderId);
    return true;
}

bool TestCatalogueAccess::IsFolderSelected(std::int64_t folderId)
{
    std::lock_guard<std::mutex> guard(mutex_);
    return selectedFolders_.count(folderId) != 0;
}

bool TestCatalogueAccess::ImportDiscCatalogue(const std::string& folder, const std::string& name,
                                              const std::string& serialText, std::int64_t* rootId)
{
    if (!Call("ImportDiscCatalogue") || !AddFolderRoot("Ambryx\\" + name, name, serialText, "Ambryx", rootId))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    importedDiscCatalogues_.push_back(folder);
    return true;
}

std::vector<std::string> TestCatalogueAccess::ImportedDiscCatalogues()
{
    std::lock_guard<std::mutex> guard(mutex_);
    return importedDiscCatalogues_;
}

bool TestCatalogueAccess::RenameAmbryxRoot(const std::string& oldName, const std::string& newName)
{
    if (!Call("RenameAmbryxRoot"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    for (CDBFolderRootRec& root : roots_)
        if (root.rootType == "Ambryx" && strcasecmp(root.name.c_str(), oldName.c_str()) == 0) {
            root.catalogueRootPath = "Ambryx\\" + newName;
            root.name = root.systemPath = newName;
            return true;
        }
    return false;
}

bool TestCatalogueAccess::DeleteAmbryxRoot(std::int64_t rootId)
{
    if (!Call("DeleteAmbryxRoot"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    const auto root = std::find_if(roots_.begin(), roots_.end(),
                                   [rootId](const CDBFolderRootRec& r) { return r.folderRootId == rootId; });
    if (root == roots_.end())
        return false;
    roots_.erase(root);
    std::set<std::int64_t> doomed;
    for (const auto& [id, folder] : folders_)
        if (folder.folderRootId == rootId)
            doomed.insert(id);
    std::erase_if(folders_, [&doomed](const auto& folder) { return doomed.count(folder.first) != 0; });
    std::erase_if(assets_, [&doomed](const auto& asset) { return doomed.count(asset.second.folderId) != 0; });
    return true;
}

bool TestCatalogueAccess::RenameAsset(std::int64_t assetId, const std::string& name)
{
    if (!Call("RenameAsset"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = assets_.find(assetId);
    if (found == assets_.end())
        return false;
    found->second.name = name;
    return true;
}

bool TestCatalogueAccess::RenameFolder(std::int64_t folderId, const std::string& name)
{
    if (!Call("RenameFolder"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = folders_.find(folderId);
    if (found == folders_.end())
        return false;
    found->second.name = name;
    return true;
}

bool TestCatalogueAccess::CopyAsset(std::int64_t* assetId, std::int64_t folderId, const std::string& name)
{
    if (!Call("CopyAsset"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = assets_.find(*assetId);
    if (found == assets_.end() || !folders_.count(folderId))
        return false;
    CDBAssetRec copy(found->second);
    copy.assetId = NewId();
    copy.folderId = folderId;
    copy.name = name;
    if (auto categories = assetCategories_.find(*assetId); categories != assetCategories_.end())
        assetCategories_[copy.assetId] = categories->second;
    assets_[copy.assetId] = copy;
    *assetId = copy.assetId;
    return true;
}

bool TestCatalogueAccess::SetAssetFolder(std::int64_t assetId, std::int64_t folderId)
{
    if (!Call("SetAssetFolder"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = assets_.find(assetId);
    if (found == assets_.end() || !folders_.count(folderId))
        return false;
    found->second.folderId = folderId;
    return true;
}

bool TestCatalogueAccess::MoveFolderTree(std::int64_t folderId, std::int64_t rootId, std::int64_t parentFolderId)
{
    if (!Call("MoveFolderTree"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = folders_.find(folderId);
    if (found == folders_.end() || !folders_.count(parentFolderId) || folderId == parentFolderId)
        return false;
    found->second.parentId = parentFolderId;
    std::vector<std::int64_t> moved{folderId};
    for (std::size_t i = 0; i < moved.size(); ++i)
        for (auto& [id, folder] : folders_)
            if (folder.parentId == moved[i] && id != moved[i]) {
                folder.folderRootId = rootId;
                moved.push_back(id);
            }
    found->second.folderRootId = rootId;
    return true;
}

int TestCatalogueAccess::UpdateAsset(CDBAssetRec* record, bool addIfMissing)
{
    if (!Call("UpdateAsset"))
        return 0;
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = record->assetId != 0 ? assets_.find(record->assetId) : assets_.end();
    if (found != assets_.end()) {
        if (record->fieldValues)
            found->second.GetOrCreateFieldValues()->CopyFrom(*record->fieldValues);
        CopyMaskedFields(*record, found->second, record->modifiedMask);
        record->lookupStatus = ASSET_FOUND;
    } else if (!addIfMissing) {
        record->lookupStatus = ASSET_NOT_IN_CATALOGUE;
    } else if (record->folderId == 0 || record->fileTypeId == 0 || record->name.empty()) {
        record->lookupStatus = ASSET_NOT_ADDED;
    } else {
        CDBAssetRec asset;
        CopyMaskedFields(*record, asset, record->modifiedMask);
        asset.assetId = record->assetId = NewId();
        asset.folderId = record->folderId;
        asset.fileTypeId = record->fileTypeId;
        asset.name = record->name;
        assets_[asset.assetId] = asset;
        record->lookupStatus = ASSET_ADDED;
    }
    return kCatalogueCallSuccess;
}

bool TestCatalogueAccess::GetThumbnail(std::int64_t assetId, SharedDib** out)
{
    if (!Call("GetThumbnail"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    return HandOutThumbnailLocked(assetId, out);
}

bool TestCatalogueAccess::GetThumbnailForDefinition(std::int64_t folderId, std::int64_t folderAssetId,
                                                    const std::string& name, SharedDib** out)
{
    if (!Call("GetThumbnailForDefinition"))
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    const CDBAssetRec* asset = FindAssetByNameLocked(folderId, name);
    return asset && HandOutThumbnailLocked(asset->assetId, out);
}

bool TestCatalogueAccess::StoreThumbnail(std::int64_t assetId, SharedDib* bitmap, int value, SharedDib** stored)
{
    if (!Call("StoreThumbnail") || assetId == 0 || !bitmap)
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    bitmap->AddRef();
    SharedDib*& slot = thumbnails_[assetId];
    if (slot)
        slot->Release();
    slot = bitmap;
    if (stored) {
        bitmap->AddRef();
        *stored = bitmap;
    }
    return true;
}

bool TestCatalogueAccess::DeleteThumbnails(std::int64_t assetId)
{
    if (!Call("DeleteThumbnails") || assetId == 0)
        return false;
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = thumbnails_.find(assetId);
    if (found != thumbnails_.end()) {
        found->second->Release();
        thumbnails_.erase(found);
    }
    return true;
}

void TestCatalogueAccess::SetSortOrder(const std::string& name, std::int32_t order)
{
    std::lock_guard<std::mutex> guard(mutex_);
    sortOrders_[name] = order;
}

void TestCatalogueAccess::AddFolder(const CDBFolderRec& record)
{
    std::lock_guard<std::mutex> guard(mutex_);
    folders_[record.folderId] = record;
}

CDBFolderRec TestCatalogueAccess::GetFolder(std::int64_t folderId)
{
    std::lock_guard<std::mutex> guard(mutex_);
    return folders_[folderId];
}

CDBFolderRec TestCatalogueAccess::FolderAt(std::int64_t rootId, const std::string& relativePath)
{
    std::lock_guard<std::mutex> guard(mutex_);
    CDBFolderRec* folder = RootFolderLocked(rootId);
    for (const std::string& name : SplitAtBackslashes(relativePath))
        folder = folder ? FindChildLocked(rootId, folder->folderId, name) : nullptr;
    return folder ? *folder : CDBFolderRec();
}

int TestCatalogueAccess::FolderCount()
{
    std::lock_guard<std::mutex> guard(mutex_);
    return static_cast<int>(folders_.size());
}

void TestCatalogueAccess::AddFolderRoot(const CDBFolderRootRec& root)
{
    std::lock_guard<std::mutex> guard(mutex_);
    roots_.push_back(root);
}

std::vector<CDBFolderRootRec> TestCatalogueAccess::Roots()
{
    std::lock_guard<std::mutex> guard(mutex_);
    return roots_;
}

std::int64_t TestCatalogueAccess::AddAssetRecord(const CDBAssetRec& record)
{
    std::lock_guard<std::mutex> guard(mutex_);
    CDBAssetRec asset(record);
    if (asset.assetId == 0)
        asset.assetId = NewId();
    assets_[asset.assetId] = asset;
    return asset.assetId;
}

CDBAssetRec TestCatalogueAccess::FindAsset(std::int64_t folderId, const std::string& name)
{
    std::lock_guard<std::mutex> guard(mutex_);
    const CDBAssetRec* asset = FindAssetByNameLocked(folderId, name);
    return asset ? *asset : CDBAssetRec();
}

CDBAssetRec TestCatalogueAccess::Asset(std::int64_t assetId)
{
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = assets_.find(assetId);
    return found == assets_.end() ? CDBAssetRec() : found->second;
}

int TestCatalogueAccess::AssetCount()
{
    std::lock_guard<std::mutex> guard(mutex_);
    return static_cast<int>(assets_.size());
}

bool TestCatalogueAccess::HasStoredThumbnail(std::int64_t assetId)
{
    std::lock_guard<std::mutex> guard(mutex_);
    return thumbnails_.count(assetId) != 0;
}

// ---- Volumes

TestVolumes::TestVolumes()
{
    files::VolumeInfo root;
    root.root = "/";
    root.device = "/dev/test0";
    root.fsType = "ext4";
    root.serial = 0x1234ABCD;
    AddVolume(root);
}

void TestVolumes::AddVolume(const files::VolumeInfo& volume)
{
    std::lock_guard<std::mutex> guard(mutex_);
    volumes_[volume.root] = volume;
}

bool TestVolumes::IsOnNetworkMount(const std::string& path)
{
    files::VolumeInfo info;
    return GetVolumeInfo(path, &info) == ERROR_SUCCESS && info.network;
}

LONG TestVolumes::GetVolumeInfo(const std::string& path, files::VolumeInfo* info)
{
    questions_.fetch_add(1);
    std::lock_guard<std::mutex> guard(mutex_);
    const files::VolumeInfo* best = nullptr;
    for (const auto& [mount, volume] : volumes_) {
        const bool below = mount == "/" ? !path.empty() && path.front() == '/'
                                        : path.compare(0, mount.size(), mount) == 0 &&
                                              (path.size() == mount.size() || path[mount.size()] == '/');
        if (below && (!best || mount.size() > best->root.size()))
            best = &volume;
    }
    if (!best)
        return ERROR_PATH_NOT_FOUND;
    *info = *best;
    return ERROR_SUCCESS;
}

// ---- Context

TestDataManagerContext::TestDataManagerContext() : CDataManagerContext("", "") {}

TestDataManagerContext::~TestDataManagerContext()
{
    cache_.Clear();
    for (auto& [path, thumbnail] : thumbnails_)
        thumbnail->Release();
}

int TestDataManagerContext::BrowseFolder(const std::string& path, LPCITEMIDLIST idList, CDirRefTable& entries,
                                         const BrowseSwitches& switches)
{
    std::function<void(const std::string&, const BrowseSwitches&)> hook;
    std::shared_ptr<ListingHold> hold;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        ++browses_[path];
        hook = browseHook_;
        auto held = holds_.find(path);
        if (held != holds_.end())
            hold = held->second;
    }
    if (hook)
        hook(path, switches);
    ItemIDListHolder list(idList);
    RefCountPtr<CVirtualFolder> folder;
    CreateFolder(folder, path, &list);
    if (!folder)
        return -1;
    // The entries keep the factory's folder; only the listing goes through the held one.
    RefCountPtr<CVirtualFolder> lister = folder;
    if (hold) {
        ItemIDListHolder own;
        folder->GetIDList(own);
        lister.Reset(new HeldFolder(folder->GetParentFolder(), own, hold));
    }
    AssetRecordTable items;
    ItemIDListTable lists;
    if (!lister->EnumerateChildren(items, lists, this, 0))
        return -1;
    for (std::int32_t i = 0; i < items.GetCount(); ++i)
        entries.Add(GetEntry(items[i]->path, lists[i], folder));
    return 0;
}

void TestDataManagerContext::SetBrowseHook(std::function<void(const std::string&, const BrowseSwitches&)> hook)
{
    std::lock_guard<std::mutex> guard(mutex_);
    browseHook_ = std::move(hook);
}

void TestDataManagerContext::HoldListings(const std::string& path, std::shared_ptr<ListingHold> hold)
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (hold)
        holds_[path] = std::move(hold);
    else
        holds_.erase(path);
}

int TestDataManagerContext::Browses(const std::string& path)
{
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = browses_.find(path);
    return found == browses_.end() ? 0 : found->second;
}

namespace {

class NameComparator : public EntryComparator {
public:
    explicit NameComparator(int direction) : direction_(direction) {}
    int Compare(const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b) const override
    {
        const int order = a->GetName().compare(b->GetName());
        return direction_ == 0 ? order : -order;
    }

private:
    int direction_;
};

} // namespace

std::unique_ptr<EntryComparator> TestDataManagerContext::MakeEntryComparator(const EntrySortParameters& parameters)
{
    std::lock_guard<std::mutex> guard(mutex_);
    sortParameters_ = parameters;
    return std::make_unique<NameComparator>(parameters.direction);
}

EntrySortParameters TestDataManagerContext::LastSortParameters()
{
    std::lock_guard<std::mutex> guard(mutex_);
    return sortParameters_;
}

bool TestDataManagerContext::LookupThumbnail(const DirEntryRefCountPtr& entry, SharedDib** out, int value, int mode)
{
    lastThumbnailMode_.store(mode);
    // The entry's own lock is never taken under the context's.
    const std::string path = entry->GetPath();
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = thumbnails_.find(path);
    if (found == thumbnails_.end())
        return false;
    found->second->AddRef();
    *out = found->second;
    return true;
}

bool TestDataManagerContext::StoreThumbnail(const DirEntryRefCountPtr& entry, SharedDib* thumbnail, int value)
{
    if (!thumbnail)
        return false;
    thumbnail->AddRef();
    SetThumbnail(entry->GetPath(), thumbnail);
    return true;
}

bool TestDataManagerContext::RemoveThumbnail(const DirEntryRefCountPtr& entry)
{
    const std::string path = entry->GetPath();
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = thumbnails_.find(path);
    if (found == thumbnails_.end())
        return false;
    found->second->Release();
    thumbnails_.erase(found);
    return true;
}

void TestDataManagerContext::SetThumbnail(const std::string& path, SharedDib* thumbnail)
{
    std::lock_guard<std::mutex> guard(mutex_);
    SharedDib*& slot = thumbnails_[path];
    if (slot)
        slot->Release();
    slot = thumbnail;
}

bool TestDataManagerContext::HasThumbnailInMemory(const std::string& path)
{
    std::lock_guard<std::mutex> guard(mutex_);
    return thumbnails_.count(path) != 0;
}

std::int64_t TestDataManagerContext::GetFileTypeID(const std::string& extension)
{
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = fileTypes_.find(extension);
    return found == fileTypes_.end() ? 0 : found->second;
}

void TestDataManagerContext::SetFileType(const std::string& extension, std::int64_t id)
{
    std::lock_guard<std::mutex> guard(mutex_);
    fileTypes_[extension] = id;
}

void TestDataManagerContext::AddImageType(std::int64_t itemId, DWORD formatCode, bool exif, bool media)
{
    std::lock_guard<std::mutex> guard(mutex_);
    imageTypes_.push_back({itemId, formatCode, exif, media});
}

const TestDataManagerContext::ImageType* TestDataManagerContext::FindImageType(std::int64_t itemId, DWORD code)
{
    for (const ImageType& type : imageTypes_)
        if (itemId ? type.itemId == itemId : type.code == code)
            return &type;
    return nullptr;
}

namespace {

// The item of the type as the catalogue keeps it: its id, the format code in decimal as its
// key and a name as its display text.
bool ItemOf(const TestDataManagerContext::ImageType* type, CDBLookupListItemRec* item)
{
    if (!type)
        return false;
    item->itemId = type->itemId;
    item->key = std::to_string(type->code);
    item->value = "Format " + item->key;
    return true;
}

} // namespace

bool TestDataManagerContext::FindImageTypeByCode(DWORD formatCode, CDBLookupListItemRec* item)
{
    std::lock_guard<std::mutex> guard(mutex_);
    return ItemOf(FindImageType(0, formatCode), item);
}

bool TestDataManagerContext::FindImageTypeByID(std::int64_t itemId, CDBLookupListItemRec* item)
{
    std::lock_guard<std::mutex> guard(mutex_);
    return itemId != 0 && ItemOf(FindImageType(itemId, 0), item);
}

bool TestDataManagerContext::IsExifFormatCode(DWORD formatCode)
{
    std::lock_guard<std::mutex> guard(mutex_);
    const ImageType* type = FindImageType(0, formatCode);
    return type && type->exif;
}

bool TestDataManagerContext::IsMediaFormatCode(DWORD formatCode)
{
    std::lock_guard<std::mutex> guard(mutex_);
    const ImageType* type = FindImageType(0, formatCode);
    return type && type->media;
}

void TestDataManagerContext::SetEmbeddedExifDate(const FILETIME& date)
{
    std::lock_guard<std::mutex> guard(mutex_);
    embeddedExifDate_ = date;
    hasEmbeddedExifDate_ = true;
}

int TestDataManagerContext::ReadEntryMetadataValues(Image* image, const DirEntryRefCountPtr& entry, int group, int tag)
{
    metadataReads_.fetch_add(1);
    FILETIME date;
    bool hasDate;
    std::vector<std::tuple<int, int, MetadataValue>> values;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        hasDate = hasEmbeddedExifDate_;
        date = embeddedExifDate_;
        values = embeddedValues_;
    }
    if (hasDate)
        entry->SetExifDate(date, kSetCacheOnly);
    for (const auto& [valueGroup, valueTag, value] : values)
        entry->SetPropertyValue(valueGroup, valueTag, value, kSetCacheOnly);
    return hasDate || !values.empty() ? 1 : 0;
}

bool TestDataManagerContext::FileTypeHasStandardFieldSet(std::int64_t fileTypeId, int standardSet)
{
    std::lock_guard<std::mutex> guard(mutex_);
    return standardFieldSets_.count({fileTypeId, standardSet}) != 0;
}

void TestDataManagerContext::AddStandardFieldSet(std::int64_t fileTypeId, int standardSet)
{
    std::lock_guard<std::mutex> guard(mutex_);
    standardFieldSets_.insert({fileTypeId, standardSet});
}

int TestDataManagerContext::ReadEntryMetadata(Image* image, const DirEntryRefCountPtr& entry)
{
    wholeMetadataReads_.fetch_add(1);
    return ReadEntryMetadataValues(image, entry, 0, 0);
}

const MetadataField* TestDataManagerContext::GetMetadataField(int group, int tag)
{
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = fields_.find({group, tag});
    return found == fields_.end() ? nullptr : found->second.get();
}

MetadataField* TestDataManagerContext::AddMetadataField(int group, int tag, std::int32_t type, std::int64_t fieldId)
{
    auto field = std::make_unique<MetadataField>();
    field->group = group;
    field->tag = tag;
    field->dataType = type;
    field->fieldId = fieldId;
    MetadataField* made = field.get();
    std::lock_guard<std::mutex> guard(mutex_);
    fields_[{group, tag}] = std::move(field);
    return made;
}

void TestDataManagerContext::SetEmbeddedValue(int group, int tag, const MetadataValue& value)
{
    std::lock_guard<std::mutex> guard(mutex_);
    embeddedValues_.emplace_back(group, tag, value);
}

int TestDataManagerContext::WriteEntryMetadataValue(const std::string& path, int group, int tag,
                                                    const MetadataValue& value)
{
    metadataWrites_.fetch_add(1);
    return metadataWriteResult_.load();
}

int TestDataManagerContext::WriteEntryMetadataDate(const std::string& path, int group, int tag, const FILETIME& date)
{
    metadataWrites_.fetch_add(1);
    return metadataWriteResult_.load();
}

int TestDataManagerContext::WriteEntryDatesTaken(const std::string& path, const FILETIME& date)
{
    metadataWrites_.fetch_add(1);
    return metadataWriteResult_.load();
}

bool TestDataManagerContext::LookupIconIndex(const std::string& extension, int* index)
{
    iconCacheLookups_.fetch_add(1);
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = iconIndexes_.find(extension);
    if (found == iconIndexes_.end())
        return false;
    iconCacheHits_.fetch_add(1);
    *index = found->second;
    return true;
}

void TestDataManagerContext::StoreIconIndex(const std::string& extension, int index)
{
    std::lock_guard<std::mutex> guard(mutex_);
    iconIndexes_[extension] = index;
}

bool TestDataManagerContext::LookupIcon(const std::string& extension, QIcon* icon, bool large)
{
    iconCacheLookups_.fetch_add(1);
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = icons_.find({extension, large});
    if (found == icons_.end())
        return false;
    iconCacheHits_.fetch_add(1);
    *icon = found->second;
    return true;
}

void TestDataManagerContext::StoreIcon(const std::string& extension, const QIcon& icon, bool large)
{
    std::lock_guard<std::mutex> guard(mutex_);
    icons_[{extension, large}] = icon;
}

std::int64_t TestDataManagerContext::BrowsedFolderID(CDirEntry* entry)
{
    std::int64_t folderId = 0;
    if (RefCountPtr<CVirtualFolder> folder = entry ? entry->GetFolder() : RefCountPtr<CVirtualFolder>())
        folder->GetDatabaseIDs(&folderId, nullptr, this, 1);
    return folderId;
}

DirEntryRefCountPtr TestDataManagerContext::GetEntry(const std::string& path, LPCITEMIDLIST idList,
                                                     const RefCountPtr<CVirtualFolder>& folder)
{
    if (path.size() >= PATH_MAX)
        return {};
    const std::string key = NormalizeRootPath(path);
    if (DirEntryRefCountPtr cached = cache_.Find(key))
        return cached;
    // Made outside the global entry lock: the entry finds its folder through the factory,
    // whose lock comes first.
    ItemIDListHolder list(idList);
    return cache_.Add(key,
                      DirEntryRefCountPtr::DirEntryRefCountPtrFromRaw(new CDirEntry(key, this, folder, &list, nullptr)));
}

void TestDataManagerContext::DropCachedEntry(CDirEntry* entry)
{
    if (cache_.Drop(entry))
        drops_.fetch_add(1);
}

bool TestDataManagerContext::ForgetEntry(const std::string& path) { return cache_.Forget(path); }

void TestDataManagerContext::RemoveEntryFromCatalogue(const DirEntryRefCountPtr& entry, bool deleteRecords,
                                                      bool notify)
{
    removals_.fetch_add(1);
    CDataManagerContext::RemoveEntryFromCatalogue(entry, deleteRecords, notify);
}

void TestDataManagerContext::RenameEntry(const DirEntryRefCountPtr& entry, const std::string& oldPath,
                                         const std::string& newName, const std::string& newPath,
                                         ItemIDListHolder* newIdList, bool notify, bool skipCatalogue)
{
    renames_.fetch_add(1);
    CDataManagerContext::RenameEntry(entry, oldPath, newName, newPath, newIdList, notify, skipCatalogue);
}

void TestDataManagerContext::ForgetCachedEntries(const std::string& path) { cache_.ForgetAtOrBelow(path); }

void TestDataManagerContext::MoveCachedEntries(const std::string& oldPath, const std::string& newPath)
{
    cache_.MoveAtOrBelow(oldPath, newPath);
}

bool TestDataManagerContext::IsCached(const std::string& path) { return cache_.Contains(path); }

int TestDataManagerContext::CachedEntryCount() { return cache_.Count(); }

// ---- Plug-ins

std::string TestPlugIns::Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

bool TestPlugIns::IsArchiveFile(const std::string& path)
{
    return archives_.count(Lower(PlugInManager::GetFileExtension(path.c_str()))) != 0;
}

DWORD TestPlugIns::GetDecoderFormatFlags(const std::string& name)
{
    decoderQuestions_.fetch_add(1);
    auto found = decoders_.find(Lower(PlugInManager::GetFileExtension(name.c_str())));
    return found == decoders_.end() ? 0 : found->second;
}

bool TestPlugIns::ListsDecoderExtension(const std::string& name)
{
    if (decoders_.count(Lower(PlugInManager::GetFileExtension(name.c_str()))))
        return true;
    return FolderModelPlugIns::ListsDecoderExtension(name);
}

COLORREF TestPlugIns::GetFormatColour(const std::string& name)
{
    auto found = colours_.find(Lower(PlugInManager::GetFileExtension(name.c_str())));
    return found == colours_.end() ? 0xFFFFFFFFu : found->second;
}

int TestPlugIns::ReplaceImageAudio(const std::string& path, const char* sound)
{
    return audioReplacer_ ? audioReplacer_(path, sound) : -9;
}

void SetHideExtensions(bool hide)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Qor Systems\\Lumvex\\70", KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    const DWORD value = hide ? 1 : 0;
    RegSetValueEx(key, "HideFileExt", REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

} // namespace modeltest

namespace modeltest {

bool TestDiscVolumes::GetVolume(const std::string& root, files::VolumeInfo* info)
{
    std::lock_guard<std::mutex> guard(mutex_);
    for (const files::VolumeInfo& drive : drives_)
        if (drive.root == root) {
            *info = drive;
            return true;
        }
    return false;
}

bool TestDiscVolumes::GetTotalBytes(const std::string& root, std::uint64_t* total)
{
    files::VolumeInfo volume;
    if (!GetVolume(root, &volume))
        return false;
    *total = 650u << 20;
    return true;
}

std::vector<std::string> TestDiscVolumes::ListDriveRoots()
{
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<std::string> roots;
    for (const files::VolumeInfo& drive : drives_)
        roots.push_back(drive.root);
    return roots;
}

void TestDiscVolumes::Insert(const std::string& root, DWORD serial, bool optical, const std::string& label)
{
    Eject(root);
    files::VolumeInfo volume;
    volume.root = root;
    volume.label = label;
    volume.serial = serial;
    volume.optical = optical;
    volume.removable = true;
    std::lock_guard<std::mutex> guard(mutex_);
    drives_.push_back(volume);
}

void TestDiscVolumes::Eject(const std::string& root)
{
    std::lock_guard<std::mutex> guard(mutex_);
    std::erase_if(drives_, [&root](const files::VolumeInfo& drive) { return drive.root == root; });
}

bool TestDataManagerContext::RunFileOperation(FileOperationRequest* request, bool showProgress, int* result)
{
    if (!transferAnswers || !showProgress)
        return CDataManagerContext::RunFileOperation(request, showProgress, result);
    request->progressCallback = [](TransferProgress* progress) {
        return static_cast<TestDataManagerContext*>(progress->context)->transferAnswers(*progress);
    };
    request->progressContext = this;
    const int code = request->target ? request->target->DoFileOperation(request, this) : FILEOP_FAILED;
    request->progressCallback = nullptr;
    request->progressContext = nullptr;
    if (result)
        *result = code;
    return code == FILEOP_DONE;
}

} // namespace modeltest
