#include "datamanager/testing/InMemoryCatalogue.h"

#include <algorithm>
#include <cctype>

namespace dmtest {

namespace {

constexpr int kSuccess = 513;
constexpr int kNotFound = 1017;

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

template <class T> int Fill(ResultArray<T>* out, const std::vector<T>& records)
{
    out->Allocate(static_cast<std::int32_t>(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i)
        (*out)[static_cast<std::int32_t>(i)] = records[i];
    return kSuccess;
}

} // namespace

int InMemoryCatalogue::Count(const std::string& name)
{
    ++calls_[name];
    return kSuccess;
}

InMemoryCatalogue::FileType* InMemoryCatalogue::FindType(std::int64_t id)
{
    for (FileType& type : fileTypes_)
        if (type.id == id)
            return &type;
    return nullptr;
}

// ---- Filling and reading

void InMemoryCatalogue::AddAssetTypeRecord(const std::string& name, std::int64_t id)
{
    std::lock_guard<std::mutex> hold(lock_);
    CDBAssetTypeRec type;
    type.assetTypeId = id;
    type.name = name;
    assetTypes_.push_back(type);
}

std::int64_t InMemoryCatalogue::AddFileTypeRecord(const std::string& name, const std::string& extensions,
                                                  std::vector<std::int64_t> fieldSets, std::int64_t id)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (id == 0)
        id = nextId_++;
    fileTypes_.push_back({id, name, extensions, {}, std::move(fieldSets)});
    return id;
}

void InMemoryCatalogue::SetGroup(std::int32_t group, std::int64_t definitionId)
{
    std::lock_guard<std::mutex> hold(lock_);
    groups_[group] = definitionId;
}

void InMemoryCatalogue::SetField(std::int32_t tag, std::int64_t fieldId, std::int32_t type, std::int64_t lookupList)
{
    std::lock_guard<std::mutex> hold(lock_);
    fields_[tag] = {fieldId, type, lookupList};
}

void InMemoryCatalogue::AddLookupItem(std::int64_t listId, const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> hold(lock_);
    CDBLookupListItemRec item;
    item.itemId = nextId_++;
    item.listId = listId;
    item.key = key;
    item.value = value;
    items_.push_back(item);
}

std::vector<InMemoryCatalogue::FileType> InMemoryCatalogue::FileTypes()
{
    std::lock_guard<std::mutex> hold(lock_);
    return fileTypes_;
}

const InMemoryCatalogue::FileType* InMemoryCatalogue::FindFileType(const std::string& name)
{
    std::lock_guard<std::mutex> hold(lock_);
    for (const FileType& type : fileTypes_)
        if (type.name == name)
            return &type;
    return nullptr;
}

std::vector<CDBAssetTypeRec> InMemoryCatalogue::AssetTypes()
{
    std::lock_guard<std::mutex> hold(lock_);
    return assetTypes_;
}

std::vector<CDBLookupListItemRec> InMemoryCatalogue::LookupItems(std::int64_t listId)
{
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<CDBLookupListItemRec> out;
    for (const CDBLookupListItemRec& item : items_)
        if (item.listId == listId)
            out.push_back(item);
    return out;
}

std::vector<CDBUpdateFileAndImageTypeRec> InMemoryCatalogue::Updates()
{
    std::lock_guard<std::mutex> hold(lock_);
    return updates_;
}

int InMemoryCatalogue::Calls(const std::string& name)
{
    std::lock_guard<std::mutex> hold(lock_);
    auto found = calls_.find(name);
    return found == calls_.end() ? 0 : found->second;
}

// ---- Asset and file types

int InMemoryCatalogue::GetAssetTypeList(CLocalDatabase*, ResultArray<CDBAssetTypeRec>* types)
{
    std::lock_guard<std::mutex> hold(lock_);
    Count("GetAssetTypeList");
    return Fill(types, assetTypes_);
}

int InMemoryCatalogue::AddAssetType(CLocalDatabase*, CDBAssetTypeRec* type)
{
    std::lock_guard<std::mutex> hold(lock_);
    type->assetTypeId = nextId_++;
    assetTypes_.push_back(*type);
    return Count("AddAssetType");
}

int InMemoryCatalogue::GetFileTypeList(CLocalDatabase*, const char* filter, ResultArray<CDBFileTypeRec>* types)
{
    std::lock_guard<std::mutex> hold(lock_);
    Count("GetFileTypeList");
    std::string wanted = Upper(filter ? filter : "");
    wanted.erase(std::remove(wanted.begin(), wanted.end(), '*'), wanted.end());
    std::vector<CDBFileTypeRec> records;
    for (const FileType& type : fileTypes_) {
        if (!wanted.empty() && Upper(type.extensions).find(wanted) == std::string::npos)
            continue;
        CDBFileTypeRec record;
        record.fileTypeId = type.id;
        record.name = type.name;
        record.extensionList = type.extensions;
        records.push_back(record);
    }
    return Fill(types, records);
}

int InMemoryCatalogue::AddFileType(CLocalDatabase*, CDBFileTypeRec* type)
{
    std::lock_guard<std::mutex> hold(lock_);
    type->fileTypeId = nextId_++;
    fileTypes_.push_back({type->fileTypeId, type->name, type->extensionList, {}, {}});
    return Count("AddFileType");
}

int InMemoryCatalogue::EditFileType(CLocalDatabase*, CDBFileTypeRec* type)
{
    std::lock_guard<std::mutex> hold(lock_);
    FileType* stored = FindType(type->fileTypeId);
    if (!stored)
        return kNotFound;
    stored->name = type->name;
    stored->extensions = type->extensionList;
    return Count("EditFileType");
}

int InMemoryCatalogue::DeleteFileType(CLocalDatabase*, std::int64_t fileTypeId)
{
    std::lock_guard<std::mutex> hold(lock_);
    fileTypes_.erase(std::remove_if(fileTypes_.begin(), fileTypes_.end(),
                                    [fileTypeId](const FileType& type) { return type.id == fileTypeId; }),
                     fileTypes_.end());
    return Count("DeleteFileType");
}

int InMemoryCatalogue::AddFileTypeToAssetType(CLocalDatabase*, std::int64_t fileTypeId, std::int64_t assetTypeId)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (FileType* type = FindType(fileTypeId))
        type->assetTypes.insert(assetTypeId);
    return Count("AddFileTypeToAssetType");
}

// ---- Field sets

int InMemoryCatalogue::AddFieldSetDefnToFileType(CLocalDatabase*, std::int64_t definitionId, std::int64_t fileTypeId,
                                                 std::int64_t* joinId)
{
    std::lock_guard<std::mutex> hold(lock_);
    FileType* type = FindType(fileTypeId);
    if (!type)
        return kNotFound;
    type->fieldSets.push_back(definitionId);
    *joinId = nextId_++;
    return Count("AddFieldSetDefnToFileType");
}

int InMemoryCatalogue::RemoveAllFieldSetDefnForFileType(CLocalDatabase*, std::int64_t fileTypeId)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (FileType* type = FindType(fileTypeId))
        type->fieldSets.clear();
    return Count("RemoveAllFieldSetDefnForFileType");
}

int InMemoryCatalogue::GetFieldSetDefnListForFileType(CLocalDatabase*, std::int64_t fileTypeId,
                                                      ResultArray<std::int64_t>* definitionIds)
{
    std::lock_guard<std::mutex> hold(lock_);
    Count("GetFieldSetDefnListForFileType");
    FileType* type = FindType(fileTypeId);
    return type ? Fill(definitionIds, type->fieldSets) : kNotFound;
}

int InMemoryCatalogue::GetFieldSetDefnList(CLocalDatabase*, ResultArray<CDBFieldSetDefnRec>* definitions)
{
    std::lock_guard<std::mutex> hold(lock_);
    Count("GetFieldSetDefnList");
    std::vector<CDBFieldSetDefnRec> records;
    for (const auto& [group, id] : groups_) {
        CDBFieldSetDefnRec record;
        record.clientId = group;
        record.definitionId = id;
        records.push_back(record);
    }
    return Fill(definitions, records);
}

int InMemoryCatalogue::GetFieldSetFieldIDsOrderByClientID(CLocalDatabase*, ClientID2DBFSFMap* fields,
                                                          vClientID2LookupListID* lookupLists)
{
    std::lock_guard<std::mutex> hold(lock_);
    for (const auto& [tag, field] : fields_) {
        (*fields)[tag] = {field.id, field.type};
        if (field.lookupList != 0 && lookupLists)
            lookupLists->push_back({tag, field.lookupList});
    }
    return Count("GetFieldSetFieldIDsOrderByClientID");
}

// ---- Lookup lists

int InMemoryCatalogue::GetLookupListItemArray(CLocalDatabase*, std::int64_t listId,
                                              ResultArray<CDBLookupListItemRec>* items)
{
    std::vector<CDBLookupListItemRec> found = LookupItems(listId);
    std::lock_guard<std::mutex> hold(lock_);
    Count("GetLookupListItemArray");
    return Fill(items, found);
}

int InMemoryCatalogue::GetLookupListItemCollection(CLocalDatabase*, std::int64_t listId,
                                                   CollectionClass<CDBLookupListItemRec>* items)
{
    for (const CDBLookupListItemRec& item : LookupItems(listId))
        items->Add(item.itemId, new CDBLookupListItemRec(item));
    std::lock_guard<std::mutex> hold(lock_);
    return Count("GetLookupListItemCollection");
}

int InMemoryCatalogue::GetLookupListItemInfo(CLocalDatabase*, std::int64_t itemId, CDBLookupListItemRec* item)
{
    std::lock_guard<std::mutex> hold(lock_);
    for (const CDBLookupListItemRec& stored : items_) {
        if (stored.itemId == itemId) {
            *item = stored;
            return Count("GetLookupListItemInfo");
        }
    }
    return kNotFound;
}

int InMemoryCatalogue::AddLookupListItem(CLocalDatabase*, CDBLookupListItemRec* item)
{
    std::lock_guard<std::mutex> hold(lock_);
    item->itemId = nextId_++;
    items_.push_back(*item);
    return Count("AddLookupListItem");
}

int InMemoryCatalogue::EditLookupListItem(CLocalDatabase*, CDBLookupListItemRec* item)
{
    std::lock_guard<std::mutex> hold(lock_);
    for (CDBLookupListItemRec& stored : items_) {
        if (stored.itemId == item->itemId) {
            stored = *item;
            return Count("EditLookupListItem");
        }
    }
    return kNotFound;
}

int InMemoryCatalogue::DeleteLookupListItem(CLocalDatabase*, std::int64_t itemId)
{
    std::lock_guard<std::mutex> hold(lock_);
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [itemId](const CDBLookupListItemRec& item) { return item.itemId == itemId; }),
                 items_.end());
    return Count("DeleteLookupListItem");
}

int InMemoryCatalogue::UpdateFileAndImageTypes(CLocalDatabase*, CollectionClass<CDBUpdateFileAndImageTypeRec>* changes)
{
    std::lock_guard<std::mutex> hold(lock_);
    for (std::int32_t i = 0; i < changes->GetCount(); ++i)
        updates_.push_back(*changes->GetAt(i));
    return Count("UpdateFileAndImageTypes");
}

} // namespace dmtest
