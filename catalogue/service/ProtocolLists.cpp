// The list operations of the protocol: the business layer fills a temporary container on the
// request's connection; the connection goes back; then the results are copied into an array
// that the caller owns (615 when it cannot be allocated, nothing when there are no results).

#include "catalogue/service/ProtocolRequests.h"

#include <atomic>
#include <memory>

namespace {

std::atomic<int> g_failAllocations{0};

// ---- What each list copies of its records -----------------------------------------------------

void CopyFieldValues(CDBAssetRec& to, const CDBAssetRec& from)
{
    if (!from.fieldValues)
        return;
    // Through the serialised form, as the values would travel between processes.
    const std::int64_t size = from.fieldValues->SerializedSize();
    std::unique_ptr<BYTE[]> buffer(new BYTE[static_cast<std::size_t>(size > 0 ? size : 1)]);
    auto copy = std::make_unique<DBTypedValueSet>();
    if (from.fieldValues->Serialize(buffer.get(), size))
        copy->Deserialize(buffer.get(), size);
    to.fieldValues = std::move(copy);
}

void CopyAssetRecord(CDBAssetRec& to, const CDBAssetRec& from)
{
    to.assetId = from.assetId;
    to.fileTypeId = from.fileTypeId;
    to.folderId = from.folderId;
    to.name = from.name;
    to.crc = from.crc;
    to.sortOrder = from.sortOrder;
    to.TS = from.TS;
    CopyFieldValues(to, from);
}

void CopyBasicInfo(CDBAssetBasicInfoRec& to, const CDBAssetBasicInfoRec& from)
{
    to.assetId = from.assetId;
    to.folderId = from.folderId;
    to.name = from.name;
    to.sortOrder = from.sortOrder;
    to.TS = from.TS;
    to.folderPath = from.folderPath;
    to.extraNumber = from.extraNumber;
    to.extraTimes[0] = from.extraTimes[0];
    to.extraTimes[1] = from.extraTimes[1];
    to.extraFlags[0] = from.extraFlags[0];
    to.extraFlags[1] = from.extraFlags[1];
    to.extraText = from.extraText;
    for (int i = 0; i < 7; ++i)
        to.extraValues[i] = from.extraValues[i];
}

void CopyCategoryRoot(CDBCategoryRootRec& to, const CDBCategoryRootRec& from)
{
    to.categoryRootId = from.categoryRootId;
    to.name = from.name;
    to.iconId = from.iconId;
    to.TS = from.TS;
}

void CopyFileTypeWithoutTime(CDBFileTypeRec& to, const CDBFileTypeRec& from)
{
    to.fileTypeId = from.fileTypeId;
    to.name = from.name;
    to.extensionList = from.extensionList;
}

void CopyFileType(CDBFileTypeRec& to, const CDBFileTypeRec& from)
{
    CopyFileTypeWithoutTime(to, from);
    to.TS = from.TS;
}

void CopyAssetType(CDBAssetTypeRec& to, const CDBAssetTypeRec& from)
{
    to.assetTypeId = from.assetTypeId;
    to.name = from.name;
    to.description = from.description;
    to.TS = from.TS;
}

void CopyLookupItem(CDBLookupListItemRec& to, const CDBLookupListItemRec& from)
{
    to.itemId = from.itemId;
    to.listId = from.listId;
    to.TS = from.TS;
    to.key = from.key;
    to.value = from.value;
}

void CopyFieldSetField(CDBFieldSetFieldRec& to, const CDBFieldSetFieldRec& from)
{
    to.fieldId = from.fieldId;
    to.lookupListId = from.lookupListId;
    to.relatedFieldId = from.relatedFieldId;
    to.columnName = from.columnName;
    to.displayName = from.displayName;
    to.TS = from.TS;
    to.dataType = from.dataType;
    to.clientId = from.clientId;
    to.size = from.size;
    to.decimals = from.decimals;
    to.attributes = from.attributes;
    to.isIndexed = from.isIndexed;
}

void CopyFieldSetDefn(CDBFieldSetDefnRec& to, const CDBFieldSetDefnRec& from)
{
    to.definitionId = from.definitionId;
    to.TS = from.TS;
    to.name = from.name;
    to.clientId = from.clientId;
}

void CopyDateCount(CDBDateCountRec& to, const CDBDateCountRec& from)
{
    to.periodStart = from.periodStart;
    to.count = from.count;
}

} // namespace

void resultarrays::FailNextAllocations(int n)
{
    g_failAllocations.store(n);
}

bool resultarrays::TakeInjectedFailure()
{
    int left = g_failAllocations.load();
    while (left > 0)
        if (g_failAllocations.compare_exchange_weak(left, left - 1))
            return true;
    return false;
}

namespace {

using protocoldetail::CopyWhole;
using protocoldetail::FillResultArray;
using protocoldetail::ListResults;
using protocoldetail::Walk;

// The basic information of assets, which a business call puts into a vector.
template <class Call>
int BasicInfoResults(ResultArray<CDBAssetBasicInfoRec>* records, const char* overflowTrace, Call call)
{
    AssetBasicInfoVector results;
    return ListResults(records, [&] { return call(&results); }, [&] {
        return FillResultArray<CDBAssetBasicInfoRec>(static_cast<std::int32_t>(results.size()), Walk(results),
                                                     CopyBasicInfo, records, overflowTrace);
    });
}

} // namespace

// One list operation over a CollectionClass filled by call(calls, &collection).
#define LUMVEX_COLLECTION_LIST(area, Source, Out, out, copy, trace, call)                                              \
    NoticeFlushGuard guard(sink_, &queue_);                                                                            \
    CollectionClass<Source> results(true);                                                                             \
    return ListResults(                                                                                                \
        out,                                                                                                           \
        [&] {                                                                                                          \
            return Request(db, &ServiceConnection::Get##area##Interface,                                               \
                           [&](area##Calls * calls) { return calls->call; });                                          \
        },                                                                                                             \
        [&] { return FillResultArray<Out>(results.GetCount(), Walk(results), copy, out, trace); })

int CLocalProtocols::GetAssetInfoArray(CLocalDatabase* db, const std::int64_t* assetIds, std::int32_t assetCount,
                                       const std::int64_t* fieldIds, std::int32_t fieldCount, std::uint32_t mask,
                                       ResultArray<CDBAssetRec>* records)
{
    LUMVEX_COLLECTION_LIST(Asset, CDBAssetRec, CDBAssetRec, records, CopyAssetRecord, "GetAssetListByFolder=internal error",
                           GetAssetInfo(assetIds, assetCount, fieldIds, fieldCount, &mask, &results));
}

int CLocalProtocols::GetAssetListByFolder(CLocalDatabase* db, const std::int64_t* assetIds, std::int32_t assetCount,
                                          const std::int64_t* fieldIds, std::int32_t fieldCount,
                                          ResultArray<CDBAssetRec>* records, std::int32_t unused)
{
    const std::uint32_t mask = 0x87FFFFFF;
    LUMVEX_COLLECTION_LIST(Asset, CDBAssetRec, CDBAssetRec, records, CopyAssetRecord, "GetAssetListByFolder=internal error",
                           GetAssetInfo(assetIds, assetCount, fieldIds, fieldCount, &mask, &results));
}

int CLocalProtocols::GetDateCount(CLocalDatabase* db, std::int64_t scopeId, std::int64_t hiddenFieldId, int flag,
                                  FILETIME start, FILETIME end, std::int32_t word, const std::int64_t* assetTypeIds,
                                  std::int32_t typeCount, ResultArray<CDBDateCountRec>* counts, std::int32_t extra1,
                                  std::int32_t extra2)
{
    LUMVEX_COLLECTION_LIST(Query, CDBDateCountRec, CDBDateCountRec, counts, CopyDateCount,
                           "GetDateCount=internal error",
                           GetDateCount(scopeId, hiddenFieldId, flag, start, end, word, assetTypeIds, typeCount,
                                        &results, extra1, extra2));
}

int CLocalProtocols::GetFieldSetDefnList(CLocalDatabase* db, ResultArray<CDBFieldSetDefnRec>* definitions)
{
    LUMVEX_COLLECTION_LIST(FieldSet, CDBFieldSetDefnRec, CDBFieldSetDefnRec, definitions, CopyFieldSetDefn,
                           "GetAssetListByFolder=internal error", GetFieldSetDefnList(&results));
}

int CLocalProtocols::GetFieldSetFieldList(CLocalDatabase* db, std::int64_t definitionId,
                                          ResultArray<CDBFieldSetFieldRec>* fields)
{
    LUMVEX_COLLECTION_LIST(FieldSet, CDBFieldSetFieldRec, CDBFieldSetFieldRec, fields, CopyFieldSetField,
                           "GetFieldSetFieldList=internal error", GetFieldSetFieldList(definitionId, &results));
}

int CLocalProtocols::GetThumbDefnList(CLocalDatabase* db, ResultArray<CDBThumbDefnRec>* definitions)
{
    LUMVEX_COLLECTION_LIST(Thumbnail, CDBThumbDefnRec, CDBThumbDefnRec, definitions, CopyWhole<CDBThumbDefnRec>,
                           "GetThumbDefnList=internal error", GetThumbDefnList(&results));
}

int CLocalProtocols::GetFileTypeList(CLocalDatabase* db, const char* filter, ResultArray<CDBFileTypeRec>* types)
{
    LUMVEX_COLLECTION_LIST(FileType, CDBFileTypeRec, CDBFileTypeRec, types, CopyFileType,
                           "GetFileTypeList=internal error", GetFileTypeList(filter, &results));
}

int CLocalProtocols::GetAssetTypeList(CLocalDatabase* db, ResultArray<CDBAssetTypeRec>* types)
{
    LUMVEX_COLLECTION_LIST(FileType, CDBAssetTypeRec, CDBAssetTypeRec, types, CopyAssetType,
                           "GetAssetTypeList=internal error", GetAssetTypeList(&results));
}

int CLocalProtocols::GetFileTypeListForAssetType(CLocalDatabase* db, std::int64_t assetTypeId,
                                                 ResultArray<CDBFileTypeRec>* types)
{
    LUMVEX_COLLECTION_LIST(FileType, CDBFileTypeRec, CDBFileTypeRec, types, CopyFileTypeWithoutTime,
                           "GetFileTypeList=internal error", GetFileTypeListForAssetType(assetTypeId, &results));
}

int CLocalProtocols::GetCategoryRootList(CLocalDatabase* db, ResultArray<CDBCategoryRootRec>* roots)
{
    LUMVEX_COLLECTION_LIST(Category, CDBCategoryRootRec, CDBCategoryRootRec, roots, CopyCategoryRoot,
                           "GetAssetListByFolder=internal error", GetCategoryRootList(&results));
}

int CLocalProtocols::GetLookupListList(CLocalDatabase* db, ResultArray<CDBLookupListRec>* lists)
{
    LUMVEX_COLLECTION_LIST(LookupList, CDBLookupListRec, CDBLookupListRec, lists, CopyWhole<CDBLookupListRec>,
                           nullptr, GetLookupListList(&results));
}

int CLocalProtocols::GetLookupListItemArray(CLocalDatabase* db, std::int64_t listId,
                                            ResultArray<CDBLookupListItemRec>* items)
{
    LUMVEX_COLLECTION_LIST(LookupList, CDBLookupListItemRec, CDBLookupListItemRec, items, CopyLookupItem, nullptr,
                           GetLookupListItemList(listId, &results));
}

#undef LUMVEX_COLLECTION_LIST

int CLocalProtocols::GetAssetBasicInfo(CLocalDatabase* db, const std::int64_t* assetIds, std::int32_t count,
                                       ResultArray<CDBAssetBasicInfoRec>* records)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return BasicInfoResults(records, "GetAssetBasicInfo=internal error", [&](AssetBasicInfoVector* results) {
        return Request(db, &ServiceConnection::GetAssetInterface,
                       [&](AssetCalls* calls) { return calls->GetAssetBasicInfo(assetIds, count, results); });
    });
}

int CLocalProtocols::GetBrowseInfo(CLocalDatabase* db, std::int64_t folderId, std::uint32_t mask,
                                   ResultArray<CDBAssetBasicInfoRec>* records)
{
    NoticeFlushGuard guard(sink_, &queue_);
    return BasicInfoResults(records, "GetBrowseInfo=internal error", [&](AssetBasicInfoVector* results) {
        return Request(db, &ServiceConnection::GetQueryInterface,
                       [&](QueryCalls* calls) { return calls->GetBrowseInfo(folderId, mask, results); });
    });
}

int CLocalProtocols::GetFieldSetDefnListForFileType(CLocalDatabase* db, std::int64_t fileTypeId,
                                                    ResultArray<std::int64_t>* definitionIds)
{
    NoticeFlushGuard guard(sink_, &queue_);
    Int64IdList results;
    const auto call = [&] {
        return Request(db, &ServiceConnection::GetFieldSetInterface, [&](FieldSetCalls* calls) {
            return calls->GetFieldSetDefnListForFileType(fileTypeId, &results);
        });
    };
    return ListResults(definitionIds, call, [&] {
        std::int64_t id = 0;
        bool first = true;
        auto next = [&]() -> const std::int64_t* {
            const bool more = first ? results.First(&id) : results.Next(&id);
            first = false;
            return more ? &id : nullptr;
        };
        return FillResultArray<std::int64_t>(results.Count(), next, CopyWhole<std::int64_t>, definitionIds,
                                             "GetAssetListByFolder=internal error");
    });
}

int CLocalProtocols::GetCategoryStatusList(CLocalDatabase* db, std::int32_t unused1, std::int32_t unused2,
                                           const std::int64_t* assetIds, std::int32_t count,
                                           ResultArray<CategoryStatusEntry>* statuses)
{
    NoticeFlushGuard guard(sink_, &queue_);
    Int64Map<std::int32_t> results;
    const auto call = [&] {
        return Request(db, &ServiceConnection::GetCategoryInterface, [&](CategoryCalls* calls) {
            return calls->GetCategoryStatusList(unused1, unused2, count, assetIds, &results);
        });
    };
    return ListResults(statuses, call, [&] {
        auto it = results.begin();
        CategoryStatusEntry entry;
        auto next = [&]() -> const CategoryStatusEntry* {
            if (it == results.end())
                return nullptr;
            entry.categoryId = it->first;
            entry.status = it->second;
            ++it;
            return &entry;
        };
        const auto copy = [](CategoryStatusEntry& to, const CategoryStatusEntry& from) {
            to.categoryId = from.categoryId;
            to.status = from.status;
        };
        return FillResultArray<CategoryStatusEntry>(static_cast<std::int32_t>(results.size()), next, copy, statuses,
                                                    nullptr);
    });
}

int CLocalProtocols::GetFolderRootList(CLocalDatabase* db, ResultArray<CDBFolderRootRec>* roots)
{
    NoticeFlushGuard guard(sink_, &queue_);
    if (!roots)
        return DB_STATUS_BAD_ARGUMENT;
    roots->Reset();
    CollectionClass<CDBFolderRootRec> results(true);
    const int status = Request(db, &ServiceConnection::GetFolderInterface,
                               [&](FolderCalls* calls) { return calls->GetFolderRootList(&results); });
    // A failing call still hands over the roots it found.
    const int copied = FillResultArray<CDBFolderRootRec>(results.GetCount(), Walk(results),
                                                         CopyWhole<CDBFolderRootRec>, roots, nullptr);
    return copied == 615 ? copied : status;
}
