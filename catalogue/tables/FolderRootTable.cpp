#include "catalogue/tables/FolderRootTable.h"

#include "catalogue/tables/FolderTable.h"
#include "catalogue/tables/ProgressQueue.h"
#include "catalogue/tables/RelationQuery.h"
#include "catalogue/tables/TableDump.h"
#include "catalogue/tables/TableResources.h"
#include "platform/base/Debug.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <strings.h>

namespace {

constexpr const char* kFolderRootTableName = "FolderRoot";
constexpr const char* kFolderRootIdColumn = "FOLD_RT_ID";
constexpr int kFolderRootNameWidth = 520;
// Temporary copies keep the ids and time stamps they are given, in small compressed memo blocks.
constexpr int kCopyFlags =
    DB_CREATE_ID_NOT_NUMBERED | DB_CREATE_TS_NOT_STAMPED | DB_CREATE_SMALL_MEMO_BLOCKS | DB_CREATE_COMPRESSED_MEMOS;

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool IsRemovableType(const std::string& type)
{
    return SameIgnoringCase(type, "Removable") || SameIgnoringCase(type, "Ambryx");
}

} // namespace

int CDBFolderRootTable::Create()
{
    return CreateTableAs(kFolderRootTableName, 0);
}

int CDBFolderRootTable::Open(int flag)
{
    return OpenTable(kFolderRootTableName, flag);
}

int CDBFolderRootTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{"NAME", r4str, kFolderRootNameWidth, 0, 0},
                       {"DISC_ID", r4str, 255, 0, 0},
                       {"ROOT_TYPE", r4str, 255, 0, 0},
                       {"SYS_PATH", r4str, 520, 0, 0},
                       {"DB_RT_PATH", r4str, 600, 0, 0}};
    DBTagList tags;
    return CreateTable(kFolderRootIdColumn, &fields, &tags, name, flags);
}

int CDBFolderRootTable::GetTagInfo(DBTagList&, std::string& idColumn, const char*)
{
    idColumn = kFolderRootIdColumn;
    return DB_STATUS_SUCCESS;
}

int CDBFolderRootTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopyCurrentRecordFrom(source, kFolderRootIdColumn, lastId);
}

// ---- rows

int CDBFolderRootTable::ReadRecord(CDBFolderRootRec& record)
{
    record.folderRootId = GetFieldInt64(FindColumn(kFolderRootIdColumn));
    GetFieldString(FindColumn("NAME"), record.name);
    GetFieldString(FindColumn("DISC_ID"), record.discId);
    GetFieldString(FindColumn("ROOT_TYPE"), record.rootType);
    GetFieldString(FindColumn("SYS_PATH"), record.systemPath);
    GetFieldString(FindColumn("DB_RT_PATH"), record.catalogueRootPath);
    record.TS = GetTimeStamp();
    return DB_STATUS_SUCCESS;
}

int CDBFolderRootTable::WriteColumns(const CDBFolderRootRec& r)
{
    const std::pair<const char*, const std::string*> texts[] = {{"NAME", &r.name},
                                                                {"DISC_ID", &r.discId},
                                                                {"ROOT_TYPE", &r.rootType},
                                                                {"SYS_PATH", &r.systemPath},
                                                                {"DB_RT_PATH", &r.catalogueRootPath}};
    for (const auto& [column, text] : texts) {
        int status = SetFieldString(FindColumn(column), text->c_str());
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    return DB_STATUS_SUCCESS;
}

int CDBFolderRootTable::FindRootByName(const std::string& name, std::int64_t& rootId)
{
    // Padded to the column, the literal compares the whole name, not a prefix of it.
    std::string literal;
    QuoteForExpression(name, literal);
    const std::string query =
        "(NAME = PADR(" + literal + "," + std::to_string(kFolderRootNameWidth) + ")) .AND. .NOT. DELETED()";
    RelationQuery relation(*this);
    int found = 0;
    if (relation.SetQuery(query.c_str()) != DB_STATUS_SUCCESS || relation.First(found) != DB_STATUS_SUCCESS || !found)
        return DB_STATUS_NOT_FOUND;
    rootId = GetFieldInt64(FindColumn(kFolderRootIdColumn));
    return DB_STATUS_SUCCESS;
}

int CDBFolderRootTable::GetRootRecord(CDBFolderRootRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int found = 0;
    int status = FindByID(record.folderRootId, found, 1);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return found ? ReadRecord(record) : DB_STATUS_NOT_FOUND;
}

int CDBFolderRootTable::AppendRoot(CDBFolderRootRec& record, bool readBack)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    int status = ToStatus(d4appendStart(data, 0));
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    status = WriteColumns(record);
    // The record's id, which the engine numbers over unless the table is a copy without
    // numbering or its numbering is off (KeepGivenRecordIds).
    FIELD4* id = FindColumn(kFolderRootIdColumn);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt64(id, record.folderRootId);
    if (status == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    if (status == DB_STATUS_SUCCESS && readBack) {
        record.folderRootId = GetFieldInt64(id);
        record.TS = GetTimeStamp();
    }
    return UnlockRecord(status);
}

int CDBFolderRootTable::AddRootRecord(CDBFolderRootRec& record)
{
    std::int64_t existing = 0;
    if (FindRootByName(record.name, existing) == DB_STATUS_SUCCESS)
        return DB_STATUS_ALREADY_EXISTS;
    return AppendRoot(record, true);
}

int CDBFolderRootTable::AddRootRecordDirect(CDBFolderRootRec& record)
{
    return AppendRoot(record, false);
}

int CDBFolderRootTable::EditRootRecord(CDBFolderRootRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int found = 0;
    int status = FindByID(record.folderRootId, found, 1);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (!found)
        return DB_STATUS_NOT_FOUND;
    if ((status = LockRecord(d4recNo(GetDataHandle()))) != DB_STATUS_SUCCESS)
        return status;
    return WriteStampedRow(record.TS, [&] { return WriteColumns(record); });
}

int CDBFolderRootTable::AddFolderRoot(CDBFolderTable* folders, CDBFolderRootRec* record, std::int64_t& topFolderId)
{
    if (!folders || !record)
        return DB_STATUS_BAD_ARGUMENT;
    int status = AddRootRecord(*record);
    if (status == DB_STATUS_SUCCESS)
        status = folders->AddRootFolder(record->folderRootId, topFolderId);
    return status;
}

int CDBFolderRootTable::GetRootList(FolderRootRecCollection* list, bool removableOnly)
{
    if (!list)
        return DB_STATUS_BAD_ARGUMENT;
    return ForEachLiveRecord([&] {
        auto record = std::make_unique<CDBFolderRootRec>();
        ReadRecord(*record);
        if ((!removableOnly || IsRemovableType(record->rootType)) && list->Add(record->folderRootId, record.get()) &&
            list->IsOwning())
            record.release();
        return DB_STATUS_SUCCESS;
    });
}

bool CDBFolderRootTable::IsLocalRoot(std::int64_t rootId)
{
    if (!IsOpen())
        return false;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag("ID_TAG"));
    if (SeekNumber(rootId) != r4success)
        return false;
    std::string type;
    GetFieldString(FindColumn("ROOT_TYPE"), type);
    return type == "Local";
}

int CDBFolderRootTable::FindRootByDisc(const std::string& name, const std::string& discId, const std::string& rootType,
                                       int& found, int& nameTaken, std::int64_t& rootId)
{
    found = 0;
    nameTaken = 0;
    if (!IsOpen())
        return DB_STATUS_SUCCESS;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, nullptr);
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1)) {
        if (d4deleted(data))
            continue;
        CDBFolderRootRec record;
        ReadRecord(record);
        if (!discId.empty() && !rootType.empty() && SameIgnoringCase(record.discId, discId) &&
            SameIgnoringCase(record.rootType, rootType)) {
            found = 1;
            rootId = record.folderRootId;
            return DB_STATUS_SUCCESS;
        }
        if (record.name == name)
            nameTaken = 1;
    }
    return DB_STATUS_SUCCESS;
}

std::string CDBFolderRootTable::FreeName(const std::string& name)
{
    std::int64_t id = 0;
    for (int n = 1; n <= 999; ++n) {
        std::string candidate = name + " (" + std::to_string(n) + ")";
        if (FindRootByName(candidate, id) == DB_STATUS_NOT_FOUND)
            return candidate;
    }
    return {};
}

int CDBFolderRootTable::ImportRemovableRoots(MaintenanceProgress* progress,
                                             const std::vector<RemovableRootEntry>& entries,
                                             std::map<std::string, std::int64_t>& nameToId)
{
    auto* folders = dynamic_cast<CDBFolderTable*>(GetConnection()->GetTable(DBTableKind::Folder));
    for (const RemovableRootEntry& entry : entries) {
        if (progress && !progress->Step(1))
            return DB_STATUS_CANCELLED;
        int found = 0, nameTaken = 0;
        std::int64_t rootId = 0;
        FindRootByDisc(entry.name, entry.discId, entry.rootType, found, nameTaken, rootId);
        if (found) {
            nameToId[entry.name] = rootId;
            continue;
        }
        CDBFolderRootRec record;
        record.name = nameTaken ? FreeName(entry.name) : entry.name;
        if (record.name.empty())
            continue;
        record.discId = entry.discId;
        record.rootType = entry.rootType;
        record.systemPath = entry.systemPath;
        record.catalogueRootPath = entry.catalogueRootPath;
        std::int64_t topFolderId = 0;
        int status = AddFolderRoot(folders, &record, topFolderId);
        if (status != DB_STATUS_SUCCESS)
            return status;
        nameToId[entry.name] = record.folderRootId;
    }
    return DB_STATUS_SUCCESS;
}

int CDBFolderRootTable::ExportRootsToXml(xmlCatalog* catalog, const Int64IdList& ids, int progressNumber,
                                         ProgressQueue* queue)
{
    if (!catalog)
        return DB_STATUS_BAD_ARGUMENT;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    const std::string alias = GetAlias();
    int posted = PostExportStart(progressNumber, queue);
    if (posted != DB_STATUS_SUCCESS)
        return posted;
    if (ids.Count() == 0)
        return DB_STATUS_BAD_ARGUMENT;
    auto table = std::make_unique<xmlTable>();
    table->SetName(alias.c_str());
    DATA4* data = GetDataHandle();
    std::set<std::int64_t> written;
    for (std::int32_t i = 0; i < ids.Count(); ++i) {
        const std::int64_t id = ids.Data()[i];
        if (!written.insert(id).second)
            continue;
        d4tagSelect(data, FindTag("ID_TAG"));
        const int rc = SeekNumber(id);
        if (rc < 0)
            return ToStatus(rc);
        if (rc != r4success)
            return DB_STATUS_TERMINATED;
        int status = RecordToXml(table.get(), nullptr, nullptr);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    catalog->AddTable(table.release());
    return DB_STATUS_SUCCESS;
}

int CDBFolderRootTable::CopyRootsToFolder(const char* folder, const Int64IdList& ids, MaintenanceProgress* callback)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    CDBFolderRootTable copy(GetConnection());
    int status = copy.CreateTableAs(nullptr, kCopyFlags);
    std::set<std::int64_t> copied;
    for (std::int32_t i = 0; status == DB_STATUS_SUCCESS && i < ids.Count(); ++i) {
        const std::int64_t id = ids.Data()[i];
        int found = 0;
        if (!copied.insert(id).second || (status = FindByID(id, found, 1)) != DB_STATUS_SUCCESS || !found)
            continue;
        status = copy.CopyCurrentRecordFrom(this);
    }
    if (status == DB_STATUS_SUCCESS)
        status = copy.CopyTable(folder, GetAlias().c_str(), callback, 0);
    int closed = copy.CloseTable();
    return status != DB_STATUS_SUCCESS ? status : closed;
}

namespace {

std::string FolderRootFieldText(xmlRecord* record, const char* name)
{
    for (std::int32_t i = 0; i < record->GetFieldCount(); ++i) {
        xmlField* field = record->GetField(i);
        if (field->GetName() && std::string(field->GetName()) == name) {
            std::string text = field->GetText() ? field->GetText() : "";
            const char* blanks = " \t\r\n";
            const std::size_t start = text.find_first_not_of(blanks);
            return start == std::string::npos ? std::string()
                                              : text.substr(start, text.find_last_not_of(blanks) - start + 1);
        }
    }
    return {};
}

} // namespace

int CDBFolderRootTable::ImportTableFromXml(const char* path, xmlTable* table, int progressNumber, ProgressQueue* queue)
{
    if (!path || !table)
        return DB_STATUS_BAD_ARGUMENT;
    CDBFolderRootTable target(GetConnection());
    int status = target.CreateTableAs(path, 0);
    if (status == DB_STATUS_SUCCESS)
        status = target.OpenTable(path, 0);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (queue)
        queue->PostText(TableString(IDS_IMPORTING_TABLE_TEXT, target.GetAlias()), 0, progressNumber);
    // The Folder table of the same catalogue, whose top folders the roots get.
    std::string folderPath = path;
    folderPath.erase(folderPath.find_last_of('/') + 1);
    folderPath += "Folder";
    CDBFolderTable folders(GetConnection());
    if ((status = folders.CreateTableAs(folderPath.c_str(), 0)) == DB_STATUS_SUCCESS)
        status = folders.OpenTableAs(folderPath.c_str());
    for (std::int32_t i = 0; status == DB_STATUS_SUCCESS && i < table->GetRecordCount(); ++i) {
        xmlRecord* element = table->GetRecord(i);
        CDBFolderRootRec record;
        record.name = FolderRootFieldText(element, "NAME");
        record.discId = FolderRootFieldText(element, "DISC_ID");
        record.rootType = FolderRootFieldText(element, "ROOT_TYPE");
        record.systemPath = FolderRootFieldText(element, "SYS_PATH");
        record.catalogueRootPath = FolderRootFieldText(element, "DB_RT_PATH");
        const std::int64_t oldId = std::strtoll(FolderRootFieldText(element, kFolderRootIdColumn).c_str(), nullptr, 10);
        std::int64_t topFolderId = 0;
        if ((status = target.AddFolderRoot(&folders, &record, topFolderId)) != DB_STATUS_SUCCESS)
            break;
        auto it = idRemap_.find(oldId);
        if (it == idRemap_.end() || it->second <= 0)
            idRemap_[oldId] = record.folderRootId;
    }
    return status;
}

// ---- merge

int CDBFolderRootTable::ShouldImport(CDBTableBase* source, int& yes)
{
    yes = 0;
    auto* sourceFolders = dynamic_cast<CDBFolderTable*>(source->GetConnection()->GetTable(DBTableKind::Folder));
    if (!sourceFolders)
        return DB_STATUS_TABLE_MISSING;
    std::int64_t topFolderId = 0;
    const std::int64_t rootId = source->GetFieldInt64(source->FindColumn(kFolderRootIdColumn));
    yes = sourceFolders->FindRootFolder(rootId, topFolderId) == DB_STATUS_SUCCESS ? 1 : 0;
    return DB_STATUS_SUCCESS;
}

int CDBFolderRootTable::FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId)
{
    found = 0;
    oldId = source->GetFieldInt64(source->FindColumn(kFolderRootIdColumn));
    std::string name, type, nameLiteral, typeLiteral;
    source->GetFieldString(source->FindColumn("NAME"), name);
    source->GetFieldString(source->FindColumn("ROOT_TYPE"), type);
    QuoteForExpression(name, nameLiteral);
    QuoteForExpression(type, typeLiteral);
    const std::string query = "(NAME = PADR(" + nameLiteral + "," + std::to_string(kFolderRootNameWidth) +
                              ")) .AND. (ROOT_TYPE = PADR(" + typeLiteral + ",255)) .AND. .NOT. DELETED()";
    RelationQuery relation(*this);
    int status = relation.SetQuery(query.c_str());
    if (status == DB_STATUS_SUCCESS)
        status = relation.First(found);
    if (status == DB_STATUS_SUCCESS && found)
        newId = GetFieldInt64(FindColumn(kFolderRootIdColumn));
    return status;
}

int CDBFolderRootTable::AppendNew(CDBTableBase* source, std::int64_t& newId, int)
{
    if (mergeRoot_) {
        int status = AddRootRecord(*mergeRoot_);
        if (status == DB_STATUS_SUCCESS)
            newId = mergeRoot_->folderRootId;
        return status;
    }
    return CopyCurrentRecordFrom(source, kFolderRootIdColumn, newId);
}

int CDBFolderRootTable::MergeWithRoot(CDBTableBase* source, int flags, CDBFolderRootRec* root,
                                      MaintenanceProgress* callback)
{
    if (auto* folders = dynamic_cast<CDBFolderTable*>(GetConnection()->GetTable(DBTableKind::Folder)))
        folders->ClearIdRemap();
    mergeRoot_ = root;
    int status = MergeFromTable(source, flags, callback);
    mergeRoot_ = nullptr;
    return status;
}
