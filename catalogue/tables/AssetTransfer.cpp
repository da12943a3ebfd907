// The Asset table's part in moving rows between catalogues: the table-dump export of a
// selection with what hangs on it, the hooks of the generic import, merge and restore, and the
// merge of another catalogue's assets with their ids translated.

#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/FolderRootTable.h"
#include "catalogue/tables/FolderTable.h"
#include "catalogue/tables/JoinCategoryAssetTable.h"
#include "catalogue/tables/LookupValueTables.h"
#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/ProgressQueue.h"
#include "catalogue/tables/TableDump.h"
#include "catalogue/tables/TableResources.h"
#include "catalogue/tables/TempTable.h"
#include "catalogue/tables/ThumbDefnTable.h"
#include "catalogue/tables/ThumbTable.h"
#include "platform/base/Debug.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

// Every column of an asset row and its categories.
constexpr std::uint32_t kWholeAssetMask = 0x87FFFFFF;
// The same without FOLDER_ID and NAME, which an update of an existing asset keeps.
constexpr std::uint32_t kUpdateMask = 0x87FFFFF9;
// Merge flag: collect the merged assets on local roots that need a new scan.
constexpr int kMergeCollectReScan = 0x4;

// The Asset columns that an asset record carries as members; their values travel in the
// record, already translated, and not again as typed values.
bool IsRecordColumn(const CDBFieldSetFieldRec& field)
{
    static const std::set<std::string> kColumns = {
        "FOLDER_ID",  "FILE_TP_ID", "NAME",       "SIZE",       "WIDTH",      "HEIGHT",     "BPP",
        "IMAGE_TYPE", "NUM_PAGES",  "ISREADONLY", "ISHIDDEN",   "HASASAUDIO", "HASEMCPROF", "HASEXIFSCN",
        "SORT_ORDER", "CAPTION",    "RATING",     "NOTES",      "AUTHOR",     "FTMODIFIED", "FTCREATED",
        "FTACCESSED", "QORDATE",    "EXIFDATE",   "LMTSCNCMPL", "RECCREDATE", "CRC",        "ATTRS"};
    return field.fieldTableId == 0 && kColumns.count(field.columnName) > 0;
}

std::int64_t Remapped(CDBTableBase* table, std::int64_t id)
{
    if (!table)
        return 0;
    auto it = table->GetIdRemap().find(id);
    return it == table->GetIdRemap().end() ? 0 : it->second;
}

// Visits the live rows of table whose column holds one of the ids, in ID_ND_TAG order (none for
// no ids).
int ForEachListedRow(CDBTableBase& table, const char* column, const Int64IdList& ids,
                     const std::function<int()>& visit)
{
    if (ids.Count() == 0)
        return DB_STATUS_SUCCESS;
    CDBTempTable listed(table.GetConnection());
    const int status = ListIdsOrAll(listed, ids);
    return status == DB_STATUS_SUCCESS ? ForEachLiveRowListed(table, column, listed, visit) : status;
}

// The Table element of the live rows of table whose column holds one of the ids.
int ExportListedRows(CDBTableBase& table, const char* column, const Int64IdList& ids, xmlCatalog* document,
                     int progressStep, ProgressQueue* queue)
{
    int status = table.IsOpen() ? DB_STATUS_SUCCESS : DB_STATUS_TABLE_MISSING;
    if (status == DB_STATUS_SUCCESS && queue &&
        !queue->PostText(TableString(IDS_EXPORTING_TABLE_TEXT, table.GetAlias()), 0, progressStep)) {
        OutputDebugString("pQueryResultQueue->Insert fail\r\n");
        status = DB_STATUS_CANCELLED;
    }
    if (status != DB_STATUS_SUCCESS)
        return status;
    auto element = std::make_unique<xmlTable>();
    element->SetName(table.GetAlias().c_str());
    status = ForEachListedRow(table, column, ids, [&] { return table.RecordToXml(element.get(), nullptr, nullptr); });
    if (status == DB_STATUS_SUCCESS)
        document->AddTable(element.release());
    return status;
}

} // namespace

// ---- selections

int CDBAssetTable::ListFoldersOfRoots(const std::int64_t* rootIds, int count, CDBTempTable& folders)
{
    CDBTableBase* folderTable = GetConnection()->GetTable(DBTableKind::Folder);
    if (!folderTable || !folderTable->IsOpen())
        return DB_STATUS_TABLE_MISSING;
    CDBTempTable roots(GetConnection());
    int status = roots.Create();
    if (status == DB_STATUS_SUCCESS)
        status = roots.AddIDArray(rootIds, count);
    if (status == DB_STATUS_SUCCESS)
        status = folders.Create();
    if (status != DB_STATUS_SUCCESS)
        return status;
    FIELD4* idColumn = folderTable->FindColumn("FOLDER_ID");
    d4tagSelect(folderTable->GetDataHandle(), folderTable->FindTag("ID_ND_TAG"));
    RelationQuery relation(*folderTable);
    status = relation.AddSlave(roots, "FOLD_RT_ID", "TEMPID_TAG");
    if (status == DB_STATUS_SUCCESS)
        status = relation.SetQuery(".NOT. DELETED()");
    if (status == DB_STATUS_SUCCESS) {
        status = relation.ForEach([&] {
            const std::int64_t id = folderTable->GetFieldInt64(idColumn);
            return folders.AddIDArray(&id, 1);
        });
    }
    return status;
}

int CDBAssetTable::SelectAssets(int kind, const std::int64_t* ids, int count, CDBTempTable& listed,
                                const char*& expression)
{
    expression = "ASSET_ID";
    if (!ids || count <= 0)
        return DB_STATUS_SUCCESS;
    if (kind == 3) {
        expression = "FOLDER_ID";
        return ListFoldersOfRoots(ids, count, listed);
    }
    Int64IdList widened;
    int status = DB_STATUS_SUCCESS;
    if (kind == 2)
        expression = "FOLDER_ID";
    else if ((status = ExpandAssetIDArray(ids, count, widened)) != DB_STATUS_SUCCESS)
        return status;
    status = listed.Create();
    if (status == DB_STATUS_SUCCESS)
        status = kind == 2 ? listed.AddIDArray(ids, count) : listed.AddIDArray(widened.Data(), widened.Count());
    return status;
}

int CDBAssetTable::ForEachSelected(CDBTempTable& listed, const char* expression, Int64IdList& assetIds,
                                   Int64IdList& folderIds, const std::function<int()>& visit)
{
    std::set<std::int64_t> seenFolders;
    FIELD4* idColumn = FindColumn("ASSET_ID");
    FIELD4* folderColumn = FindColumn("FOLDER_ID");
    auto collect = [&] {
        assetIds.Add(GetFieldInt64(idColumn));
        if (seenFolders.insert(GetFieldInt64(folderColumn)).second)
            folderIds.Add(GetFieldInt64(folderColumn));
        return visit();
    };
    return listed.IsOpen() ? ForEachLiveListed(listed, expression, collect) : ForEachLiveRecord(collect);
}

// ---- the table-dump export of a selection

int CDBAssetTable::ExportAssetsToXml(xmlCatalog* document, int kind, const std::int64_t* ids, int count,
                                     int progressStep, ProgressQueue* queue)
{
    if (!document)
        return DB_STATUS_BAD_ARGUMENT;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int status = PostExportStart(progressStep, queue);
    if (status != DB_STATUS_SUCCESS)
        return status;
    CDBTempTable listed(GetConnection());
    const char* expression = "ASSET_ID";
    // Kinds other than assets, folders and roots export every row.
    status = kind >= 1 && kind <= 3 ? SelectAssets(kind, ids, count, listed, expression) : DB_STATUS_SUCCESS;
    if (status != DB_STATUS_SUCCESS)
        return status;
    CDBTableBase* folders = GetConnection()->GetTable(DBTableKind::Folder);
    auto* keywords = dynamic_cast<CDBLookupValueItemTable*>(GetConnection()->GetTable(DBTableKind::LookupValueItem));
    auto* joins = dynamic_cast<CDBJoinCategoryAssetTable*>(GetConnection()->GetTable(DBTableKind::JoinCategoryAsset));
    CDBTableBase* sync = GetConnection()->GetTable(DBTableKind::JoinSyncDeviceAsset);
    if (!folders || !keywords || !joins || !sync)
        return DB_STATUS_TABLE_MISSING;

    auto element = std::make_unique<xmlTable>();
    element->SetName(GetAlias().c_str());
    Int64IdList assetIds, folderIds;
    status = ForEachSelected(listed, expression, assetIds, folderIds,
                             [&] { return RecordToXml(element.get(), nullptr, nullptr); });
    if (status != DB_STATUS_SUCCESS)
        return status;
    document->AddTable(element.release());
    if (assetIds.Count() == 0)
        return DB_STATUS_SUCCESS;
    status = keywords->ExportAssetsToXml(document, assetIds, progressStep + 1, queue);
    if (status == DB_STATUS_SUCCESS)
        status = joins->ExportAssetLinksToXml(document, assetIds, progressStep + 2, queue);
    if (status == DB_STATUS_SUCCESS)
        status = ExportListedRows(*folders, "FOLDER_ID", folderIds, document, progressStep + 3, queue);
    return status;
}

// ---- hooks of the generic import and restore

int CDBAssetTable::ImportTableFromXml(const char* path, xmlTable* table, int progressNumber, ProgressQueue* queue)
{
    if (!path || !table)
        return DB_STATUS_BAD_ARGUMENT;
    const std::string text = path;
    const std::size_t slash = text.rfind('/');
    const std::string folderName = (slash == std::string::npos ? std::string() : text.substr(0, slash + 1)) + "Folder";
    // The imported catalogue's folders, beside the imported table, while the import runs.
    importFolders_ = std::make_unique<CDBFolderTable>(GetConnection());
    int status = importFolders_->OpenTableAs(folderName.c_str());
    if (status == DB_STATUS_SUCCESS)
        status = CDBTableBase::ImportTableFromXml(path, table, progressNumber, queue);
    importFolders_.reset();
    return status;
}

int CDBAssetTable::SetFieldFromText(xmlField* field, DATA4* data)
{
    if (!field || !field->GetName() || std::strcmp(field->GetName(), "FOLDER_ID") != 0)
        return CDBTableBase::SetFieldFromText(field, data);
    // The row's folder becomes this catalogue's.
    const double stored = std::strtod(field->GetText() ? field->GetText() : "0", nullptr);
    const auto oldId = static_cast<std::int64_t>(stored + (stored < 0 ? -0.5 : 0.5));
    xmlField mapped;
    mapped.SetName("FOLDER_ID");
    mapped.SetText(std::to_string(MappedFolder(GetConnection()->GetTable(DBTableKind::Folder), oldId)));
    return CDBTableBase::SetFieldFromText(&mapped, data);
}

std::int64_t CDBAssetTable::MappedFolder(CDBTableBase* folders, std::int64_t folderId)
{
    // A catalogue whose Folder table took no merge keeps its folder ids.
    if (folders && folders->GetIdRemap().empty())
        return folderId;
    return Remapped(folders, folderId);
}

int CDBAssetTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopyCurrentRecordFrom(source, "ASSET_ID", lastId);
}

// ---- merging another catalogue's assets

int CDBAssetTable::FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId)
{
    found = 0;
    if (!source || !source->IsOpen())
        return DB_STATUS_BAD_ARGUMENT;
    auto* folders = dynamic_cast<CDBFolderTable*>(GetConnection()->GetTable(DBTableKind::Folder));
    if (!folders || !folders->IsOpen())
        return DB_STATUS_TABLE_MISSING;
    oldId = source->GetFieldInt64(source->FindColumn("ASSET_ID"));
    const std::int64_t folderId = Remapped(folders, source->GetFieldInt64(source->FindColumn("FOLDER_ID")));
    std::string name;
    source->GetFieldString(source->FindColumn("NAME"), name);
    std::int64_t existing = 0;
    int status = FindAssetByName(folderId, name.c_str(), existing);
    if (status == DB_STATUS_SUCCESS) {
        found = 1;
        newId = existing;
        return DB_STATUS_SUCCESS;
    }
    if (status != DB_STATUS_NOT_FOUND)
        return status;
    return folders->IsExcluded(folderId) ? DB_STATUS_RECORD_DROPPED : DB_STATUS_SUCCESS;
}

// The field here that a field of the other catalogue was merged onto; 0 for none. A catalogue
// whose FieldSetField table took no merge keeps its field ids.
std::int64_t CDBAssetTable::MergedField(const FieldSetFieldRecCollection& here, const CDBFieldSetFieldRec& theirs)
{
    CDBTableBase* fields = GetConnection()->GetTable(DBTableKind::FieldSetField);
    if (fields && !fields->GetIdRemap().empty())
        return std::max<std::int64_t>(MergedId(fields, theirs.fieldId), 0);
    const CDBFieldSetFieldRec* same = here.Find(theirs.fieldId);
    return same && same->dataType == theirs.dataType ? same->fieldId : 0;
}

// The source's current asset with its values: each of the other catalogue's fields that was
// merged onto a field here is read by its own id and kept under the id of the field here.
int CDBAssetTable::ReadSourceAsset(CDBTableBase* source, CDBAssetRec& record)
{
    auto* assets = dynamic_cast<CDBAssetTable*>(source);
    if (!assets || !assets->IsOpen())
        return DB_STATUS_BAD_ARGUMENT;
    IFieldSetFieldTable* ourRows = catalogue_ ? catalogue_->GetFieldSetFieldTable() : nullptr;
    IFieldSetFieldTable* theirRows = assets->catalogue_ ? assets->catalogue_->GetFieldSetFieldTable() : nullptr;
    if (!ourRows || !theirRows)
        return DB_STATUS_TABLE_MISSING;
    FieldSetFieldRecCollection here, theirs;
    int status = ourRows->ListAllFields(here);
    if (status == DB_STATUS_SUCCESS)
        status = theirRows->ListAllFields(theirs);
    const std::int64_t sourceId = assets->GetFieldInt64(assets->FindColumn("ASSET_ID"));
    if (status == DB_STATUS_SUCCESS)
        status = assets->IsAssetPresent(sourceId);
    if (status == DB_STATUS_SUCCESS)
        status = assets->ReadAssetRecord(record, kWholeAssetMask, 1);
    for (std::int32_t i = 0; status == DB_STATUS_SUCCESS && i < theirs.GetCount(); ++i) {
        const CDBFieldSetFieldRec& field = *theirs.GetAt(i);
        const std::int64_t mergedOnto = IsRecordColumn(field) ? 0 : MergedField(here, field);
        if (mergedOnto == 0)
            continue;
        std::unique_ptr<DBTypedValue> value(DBTypedValue::MakeOfType(field.dataType, mergedOnto));
        if (!value)
            continue;
        status = assets->ReadFieldValue(*value, field, sourceId);
        // A list that cannot be read does not keep the other values from being read.
        if (field.dataType == DBTV_ID_LIST && status != DB_STATUS_SUCCESS) {
            status = DB_STATUS_SUCCESS;
            continue;
        }
        record.GetOrCreateFieldValues()->AddValue(value.release());
    }
    if (status == DB_STATUS_SUCCESS)
        status = TranslateIds(record, here);
    return status;
}

int CDBAssetTable::TranslateIds(CDBAssetRec& record, const FieldSetFieldRecCollection& fields)
{
    ITableConnection* c = GetConnection();
    CDBTableBase* items = c->GetTable(DBTableKind::LookupListItem);
    record.folderId = Remapped(c->GetTable(DBTableKind::Folder), record.folderId);
    record.fileTypeId = Remapped(c->GetTable(DBTableKind::FileType), record.fileTypeId);
    int status = DB_STATUS_SUCCESS;
    if (record.imageType != 0)
        record.imageType = Remapped(items, record.imageType);
    else
        status = GetImageTypeIDForFile(record.name.c_str(), record.imageType);
    auto item = [&](std::int64_t id) { return id > 0 ? Remapped(items, id) : 0; };
    DBTypedValueSet* values = record.fieldValues.get();
    for (std::int32_t i = 0; status == DB_STATUS_SUCCESS && values && i < values->GetCount(); ++i) {
        DBTypedValue* value = values->GetAt(i);
        value->SetMarkModified();
        const CDBFieldSetFieldRec* field = fields.Find(value->GetFieldId());
        if (value->GetTypeCode() == DBTV_ID_LIST) {
            Int64IdList translated;
            const Int64IdList& ids = value->GetIdList();
            for (std::int32_t j = 0; j < ids.Count(); ++j)
                translated.Add(item(ids.Data()[j]));
            status = value->CopyIdListFrom(translated);
        } else if (field && field->lookupListId != 0) {
            status = value->SetQword(static_cast<ULONGLONG>(item(value->GetInt64())));
        }
    }
    return status;
}

void CDBAssetTable::NoteReScan(std::int64_t assetId, const CDBAssetRec& record, int flags)
{
    auto* folders = dynamic_cast<CDBFolderTable*>(GetConnection()->GetTable(DBTableKind::Folder));
    if (!(flags & kMergeCollectReScan) || record.imageType <= 0 || !folders || !folders->IsOnLocalRoot(record.folderId))
        return;
    if (!reScanList_)
        reScanList_ = std::make_unique<Int64IdList>();
    reScanList_->Add(assetId);
}

int CDBAssetTable::UpdateExisting(CDBTableBase* source, std::int64_t newId, int flags)
{
    auto* joins = dynamic_cast<CDBJoinCategoryAssetTable*>(GetConnection()->GetTable(DBTableKind::JoinCategoryAsset));
    int status = joins ? joins->RemoveAsset(newId) : DB_STATUS_TABLE_MISSING;
    if (status != DB_STATUS_SUCCESS && status != DB_STATUS_NOT_FOUND)
        return status;
    CDBAssetRec record;
    status = ReadSourceAsset(source, record);
    if (status != DB_STATUS_SUCCESS)
        return status;
    record.assetId = newId;
    record.modifiedMask = kUpdateMask;
    status = UpdateRecord(record);
    if (status != DB_STATUS_SUCCESS)
        return status;
    status = SetAssetFolder(newId, record.folderId);
    NoteReScan(newId, record, flags);
    return status;
}

int CDBAssetTable::AppendNew(CDBTableBase* source, std::int64_t& newId, int flags)
{
    CDBAssetRec record;
    int status = ReadSourceAsset(source, record);
    if (status != DB_STATUS_SUCCESS)
        return status;
    record.assetId = 0;
    record.modifiedMask = kWholeAssetMask;
    status = AddRecord(record);
    if (status != DB_STATUS_SUCCESS)
        return status;
    newId = record.assetId;
    NoteReScan(newId, record, flags);
    return DB_STATUS_SUCCESS;
}

// ---- partial catalogues

// A table file written by a copy: opened by its full path, its rows appended by the copy.
class RowFile : public CDBTableBase {
public:
    explicit RowFile(ITableConnection* connection) : CDBTableBase(connection) {}
    int Create() override { return DB_STATUS_NOT_SUPPORTED; }
    int Open(int) override { return DB_STATUS_NOT_SUPPORTED; }
    int GetTagInfo(DBTagList&, std::string&, const char*) override { return DB_STATUS_NOT_SUPPORTED; }
    // Changes the current record under its lock and writes it.
    int Rewrite(const std::function<int()>& change)
    {
        int status = LockRecord(d4recNo(GetDataHandle()));
        if (status == DB_STATUS_SUCCESS)
            status = change();
        if (status == DB_STATUS_SUCCESS)
            status = WriteRecord();
        return UnlockRecord(status);
    }
};

namespace {

// A file "<folder><alias>" with source's structure and ids, holding the live rows of source
// whose column holds one of the ids.
int CopyListedRows(CDBTableBase& source, const char* column, const Int64IdList& ids, const std::string& folder)
{
    if (!source.IsOpen())
        return DB_STATUS_TABLE_MISSING;
    const std::string path = folder + source.GetAlias();
    int status = source.CreateStructureCopy(path.c_str(), 1);
    RowFile copy(source.GetConnection());
    if (status == DB_STATUS_SUCCESS)
        status = copy.OpenTable(path.c_str(), 0);
    if (status != DB_STATUS_SUCCESS)
        return status;
    status = ForEachListedRow(source, column, ids, [&] { return copy.CopyCurrentRecordFrom(&source); });
    const int closed = copy.CloseTable();
    return status != DB_STATUS_SUCCESS ? status : closed;
}

} // namespace

int CDBAssetTable::CollectFolderTree(const Int64IdList& folderIds, Int64IdList& withAncestors, Int64IdList& roots)
{
    auto* folders = dynamic_cast<CDBFolderTable*>(GetConnection()->GetTable(DBTableKind::Folder));
    if (!folders || !folders->IsOpen())
        return DB_STATUS_TABLE_MISSING;
    std::set<std::int64_t> seen, seenRoots;
    for (std::int32_t i = 0; i < folderIds.Count(); ++i) {
        for (std::int64_t id = folderIds.Data()[i]; id > 0 && seen.insert(id).second;) {
            CDBFolderRec folder;
            folder.folderId = id;
            int status = folders->GetFolderRecord(folder);
            if (status == DB_STATUS_NOT_FOUND)
                break; // an asset whose folder is gone takes no folder along
            if (status != DB_STATUS_SUCCESS)
                return status;
            withAncestors.Add(id);
            if (seenRoots.insert(folder.folderRootId).second)
                roots.Add(folder.folderRootId);
            id = folder.parentId;
        }
    }
    return DB_STATUS_SUCCESS;
}

int CDBAssetTable::CopyAssetSubset(const char* folder, int kind, const std::int64_t* ids, int count,
                                   MaintenanceProgress* progress)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    ITableConnection* c = GetConnection();
    auto* folders = dynamic_cast<CDBFolderTable*>(c->GetTable(DBTableKind::Folder));
    auto* roots = dynamic_cast<CDBFolderRootTable*>(c->GetTable(DBTableKind::FolderRoot));
    auto* keywords = dynamic_cast<CDBLookupValueItemTable*>(c->GetTable(DBTableKind::LookupValueItem));
    auto* joins = dynamic_cast<CDBJoinCategoryAssetTable*>(c->GetTable(DBTableKind::JoinCategoryAsset));
    if (!folders || !roots || !keywords || !joins)
        return DB_STATUS_TABLE_MISSING;
    CDBTempTable listed(c);
    const char* expression = "ASSET_ID";
    int status = SelectAssets(kind == 0 ? 1 : kind, ids, count, listed, expression);
    if (status != DB_STATUS_SUCCESS)
        return status;

    // The selected rows with their ids and time stamps, in ID_ND_TAG order.
    const std::string target = folder;
    const std::string path = target + GetAlias();
    Int64IdList assetIds, folderIds;
    status = CreateStructureCopy(path.c_str(), 1);
    RowFile copy(c);
    if (status == DB_STATUS_SUCCESS)
        status = copy.OpenTable(path.c_str(), 0);
    if (status == DB_STATUS_SUCCESS) {
        status = ForEachSelected(listed, expression, assetIds, folderIds,
                                 [&] { return copy.CopyCurrentRecordFrom(this); });
        const int closed = copy.CloseTable();
        if (status == DB_STATUS_SUCCESS)
            status = closed;
    }
    // The copies of the tables below take an empty list for every row: no asset, no rows.
    const bool none = assetIds.Count() == 0;
    for (auto it = sideTables_.begin(); status == DB_STATUS_SUCCESS && it != sideTables_.end(); ++it)
        status = none ? it->second->CopyTable(folder, nullptr, progress, 1)
                      : it->second->CopyAssetsToFolder(folder, assetIds, nullptr, progress);
    if (status == DB_STATUS_SUCCESS)
        status = none ? keywords->CopyTable(folder, nullptr, progress, 1)
                      : keywords->CopyAssetsToFolder(folder, assetIds, progress);
    if (status == DB_STATUS_SUCCESS)
        status = none ? joins->CopyTable(folder, nullptr, progress, 1)
                      : joins->CopyTableForAssets(folder, assetIds, progress);
    if (status == DB_STATUS_SUCCESS && assetIds.Count() > 0) {
        status = ForEachThumbTable(
            [&](CDBThumbTable& thumbs) { return thumbs.ExportThumbnailsOfAssets(folder, assetIds, progress); });
    }
    Int64IdList tree, rootIds;
    if (status == DB_STATUS_SUCCESS)
        status = CollectFolderTree(folderIds, tree, rootIds);
    if (status == DB_STATUS_SUCCESS)
        status = CopyListedRows(*folders, "FOLDER_ID", tree, target);
    if (status == DB_STATUS_SUCCESS && rootIds.Count() > 0)
        status = roots->CopyRootsToFolder(folder, rootIds, progress);
    return status;
}

int CDBAssetTable::ForEachThumbTable(const std::function<int(CDBThumbTable&)>& visit)
{
    auto* definitions = dynamic_cast<CDBThumbDefnTable*>(GetConnection()->GetTable(DBTableKind::ThumbDefn));
    ThumbDefnRecCollection list;
    if (!definitions || !definitions->IsOpen())
        return DB_STATUS_SUCCESS; // a catalogue without thumbnail sizes has no thumbnails
    int status = definitions->GetThumbDefnList(list);
    for (std::int32_t i = 0; status == DB_STATUS_SUCCESS && i < list.GetCount(); ++i) {
        auto* thumbs = dynamic_cast<CDBThumbTable*>(GetConnection()->GetThumbTable(list.GetAt(i)->definitionId));
        if (thumbs && thumbs->IsOpen())
            status = visit(*thumbs);
    }
    return status;
}

// ---- the catalogue of moved assets

int CDBAssetTable::CopyMovedRow(CDBTableBase& moves, RowFile& copy, IdRemap& newIds)
{
    std::int64_t newId = 0;
    int status = copy.CopyCurrentRecordFrom(this, "ASSET_ID", newId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    const std::int64_t oldId = moves.GetFieldInt64(moves.FindColumn("ASSET_ID"));
    if (auto it = newIds.find(oldId); it == newIds.end() || it->second <= 0)
        newIds[oldId] = newId;
    status = moves.LockRecord(d4recNo(moves.GetDataHandle()));
    if (status == DB_STATUS_SUCCESS)
        status = moves.SetFieldInt64(moves.FindColumn("NWASSET_ID"), newId);
    if (status == DB_STATUS_SUCCESS)
        status = moves.WriteRecord();
    if ((status = moves.UnlockRecord(status)) != DB_STATUS_SUCCESS)
        return status;
    // The copy lies in the target's folder under the target's file name.
    std::string target;
    moves.GetFieldString(moves.FindColumn("TARGET_LOC"), target);
    // A target with a root of its own ("<...>:\A\file") separates its names with backslashes.
    const std::size_t start = target.find_first_not_of(' ');
    const bool ownRoot = start != std::string::npos && target[start] == '<';
    const std::size_t slash = target.rfind(ownRoot ? '\\' : '/');
    return copy.Rewrite([&] {
        int set = copy.SetFieldInt64(copy.FindColumn("FOLDER_ID"), moves.GetFieldInt64(moves.FindColumn("FOLDER_ID")));
        if (set == DB_STATUS_SUCCESS)
            set = copy.SetFieldText(copy.FindColumn("NAME"), slash == std::string::npos ? target : target.substr(slash + 1));
        return set;
    });
}

int CDBAssetTable::WriteMovedAssets(const char* folder, int first, std::int32_t second, std::int32_t third,
                                    const char* tableName, MaintenanceProgress* progress)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    ITableConnection* c = GetConnection();
    CDBTableBase* moves = c->GetTable(DBTableKind::AssetMoveWork);
    if (!moves || !moves->IsOpen())
        return DB_STATUS_NO_MOVE_TABLE;
    auto* keywords = dynamic_cast<CDBLookupValueItemTable*>(c->GetTable(DBTableKind::LookupValueItem));
    auto* joins = dynamic_cast<CDBJoinCategoryAssetTable*>(c->GetTable(DBTableKind::JoinCategoryAsset));
    auto* folders = dynamic_cast<CDBFolderTable*>(c->GetTable(DBTableKind::Folder));
    if (!IsOpen() || !keywords || !joins || !c->GetTable(DBTableKind::JoinSyncDeviceAsset) || !folders ||
        !c->GetTable(DBTableKind::FolderRoot))
        return DB_STATUS_TABLE_MISSING;

    const std::string target = folder;
    const std::string path = target + (tableName && *tableName ? tableName : GetAlias());
    int status = CreateEmptyCopy(path.c_str(), 1);
    if (status == DB_STATUS_SUCCESS)
        status = folders->WriteMoveTargets(folder, progress);
    RowFile copy(c);
    if (status == DB_STATUS_SUCCESS)
        status = copy.OpenTable(path.c_str(), 0);
    if (status != DB_STATUS_SUCCESS)
        return status;
    IdRemap newIds;
    d4tagSelect(GetDataHandle(), FindTag("ID_ND_TAG"));
    {
        RelationQuery relation(*this);
        status = relation.AddSlave(*moves, "ASSET_ID", "ASS_ID_TAG");
        if (status == DB_STATUS_SUCCESS)
            status = relation.SetQuery(".NOT. DELETED()");
        if (status == DB_STATUS_SUCCESS)
            status = relation.ForEach([&] { return CopyMovedRow(*moves, copy, newIds); });
    }
    const int closed = copy.CloseTable();
    if (status == DB_STATUS_SUCCESS)
        status = closed;
    Int64IdList moved;
    for (const auto& [oldId, newId] : newIds)
        moved.Add(oldId);
    for (auto it = sideTables_.begin(); status == DB_STATUS_SUCCESS && it != sideTables_.end(); ++it)
        status = moved.Count() == 0 ? it->second->CopyTable(folder, nullptr, progress, 1)
                                    : it->second->CopyAssetsToFolder(folder, moved, &newIds, progress);
    if (status == DB_STATUS_SUCCESS)
        status = keywords->CopyToFolderWithNewAssetIDs(folder, first, nullptr, progress);
    const std::int64_t categoryRoot =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(third)) << 32) |
                                  static_cast<std::uint32_t>(second));
    if (status == DB_STATUS_SUCCESS)
        status = joins->CopyTableRenumbered(folder, first, categoryRoot, nullptr, progress);
    if (status == DB_STATUS_SUCCESS) {
        status = ForEachThumbTable(
            [&](CDBThumbTable& thumbs) { return thumbs.ExportMovedThumbnails(folder, nullptr, progress); });
    }
    return status;
}

