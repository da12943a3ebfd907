// Folders leaving and entering the catalogue. A folder is known by its root and its path, never
// by its id, so every way between catalogues carries the path (or resolves it anew) and keeps an
// old id -> new id remap for the tables that follow (the assets).

#include "catalogue/tables/FolderTable.h"

#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/FolderRootTable.h"
#include "catalogue/tables/ProgressQueue.h"
#include "catalogue/tables/TableDump.h"
#include "catalogue/tables/TableResources.h"
#include "catalogue/tables/TreeWalk.h"
#include "platform/files/Profile.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace {

constexpr const char* kExchangeFolderIdColumn = "FOLDER_ID";
constexpr const char* kExportInfo = "ExportInfo.ini";
// Copies keep the ids they are given.
constexpr int kKeepIdFlags =
    DB_CREATE_ID_NOT_NUMBERED | DB_CREATE_TS_NOT_STAMPED | DB_CREATE_SMALL_MEMO_BLOCKS | DB_CREATE_COMPRESSED_MEMOS;

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string FieldText(xmlRecord* record, const char* name)
{
    for (std::int32_t i = 0; record && i < record->GetFieldCount(); ++i) {
        xmlField* field = record->GetField(i);
        if (field->GetName() && std::string(field->GetName()) == name)
            return Trim(field->GetText() ? field->GetText() : "");
    }
    return std::string();
}

std::int64_t FieldId(xmlRecord* record, const char* name)
{
    return std::strtoll(FieldText(record, name).c_str(), nullptr, 10);
}

void MapFolderIdOnce(CDBTableBase::IdRemap& remap, std::int64_t oldId, std::int64_t newId)
{
    auto it = remap.find(oldId);
    if (it == remap.end() || it->second <= 0)
        remap[oldId] = newId;
}

std::string ProfileText(const std::string& file, const char* key)
{
    char buffer[4096] = {};
    GetPrivateProfileString("ExportInfo", key, "", buffer, sizeof buffer, file.c_str());
    return buffer;
}

// The folder of a full path in table, made when missing with create; id 0 for an empty path, a
// path below no root of the table, or (without create) a folder the table lacks.
int SpecialFolderId(CDBFolderTable& table, const std::string& path, bool create, CDBAssetTable* assets,
                    std::int64_t& folderId)
{
    folderId = 0;
    if (path.empty())
        return DB_STATUS_SUCCESS;
    int created = 0;
    int status = table.ResolveFullPath(path, create, false, created, folderId, assets);
    // A catalogue without a root above the folder has no such folder: nothing maps onto it.
    if (status == DB_STATUS_NOT_FOUND) {
        folderId = 0;
        return DB_STATUS_SUCCESS;
    }
    return status;
}

} // namespace

int CDBFolderTable::CheckImportedPath(const std::string& path)
{
    // "\\server" and "C:" parts would be passed over by the resolver, '/' would split a name.
    if (path.empty() || path[0] != '\\' || path.compare(0, 2, "\\\\") == 0 || path.find('/') != std::string::npos)
        return DB_STATUS_BAD_LOCATION;
    std::size_t start = 1;
    bool first = true;
    while (start < path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string name = path.substr(start, end - start);
        if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos ||
            (first && name.find(':') != std::string::npos))
            return DB_STATUS_BAD_LOCATION;
        first = false;
        start = end + 1;
    }
    return DB_STATUS_SUCCESS;
}

// ---- table dump

int CDBFolderTable::ExportFoldersToXml(xmlCatalog* catalog, const Int64IdList& ids, int progressNumber,
                                       ProgressQueue* queue)
{
    if (!catalog)
        return DB_STATUS_BAD_ARGUMENT;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    auto* roots = dynamic_cast<CDBFolderRootTable*>(GetConnection()->GetTable(DBTableKind::FolderRoot));
    if (!roots)
        return DB_STATUS_TABLE_MISSING;
    if (queue)
        queue->PostText(TableString(IDS_EXPORTING_TABLE_TEXT, GetAlias()), 0, progressNumber);
    if (ids.Count() == 0)
        return DB_STATUS_BAD_ARGUMENT;
    const std::set<std::int64_t> listed(ids.Data(), ids.Data() + ids.Count());
    auto element = std::make_unique<xmlTable>();
    element->SetName(GetAlias().c_str());
    Int64IdList rootIds;
    std::set<std::int64_t> seenRoots;
    for (std::int64_t id : listed) {
        std::string path;
        int status = GetRelativePath(id, path);
        int found = 0;
        // The path walk moves the record pointer: the folder is positioned again.
        if (status == DB_STATUS_SUCCESS)
            status = FindByID(id, found, 1);
        if (status == DB_STATUS_SUCCESS && !found)
            status = DB_STATUS_NOT_FOUND;
        if (status == DB_STATUS_SUCCESS)
            status = RecordToXml(element.get(), "PATH", path.c_str());
        if (status != DB_STATUS_SUCCESS)
            return status;
        const std::int64_t rootId = GetFieldInt64(FindColumn("FOLD_RT_ID"));
        if (seenRoots.insert(rootId).second)
            rootIds.Add(rootId);
    }
    catalog->AddTable(element.release());
    return roots->ExportRootsToXml(catalog, rootIds, progressNumber, queue);
}

int CDBFolderTable::ExportTableToXml(xmlCatalog* catalog, int progressNumber, ProgressQueue* queue)
{
    return ExportFoldersToXml(catalog, Int64IdList(), progressNumber, queue);
}

int CDBFolderTable::ImportTableFromXml(const char* path, xmlTable* table, int progressNumber, ProgressQueue* queue)
{
    if (!path || !table)
        return DB_STATUS_BAD_ARGUMENT;
    CDBTableBase* roots = GetConnection()->GetTable(DBTableKind::FolderRoot);
    CDBFolderTable target(GetConnection());
    int status = target.OpenTableAs(path);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (queue)
        queue->PostText(TableString(IDS_IMPORTING_TABLE_TEXT, target.GetAlias()), 0, progressNumber);
    idRemap_.clear();
    for (std::int32_t i = 0; status == DB_STATUS_SUCCESS && i < table->GetRecordCount(); ++i) {
        xmlRecord* element = table->GetRecord(i);
        const std::int64_t rootId = MergedId(roots, FieldId(element, "FOLD_RT_ID"));
        const std::string relative = FieldText(element, "PATH");
        if (rootId <= 0) {
            status = DB_STATUS_NOT_FOUND;
            break;
        }
        if ((status = CheckImportedPath(relative)) != DB_STATUS_SUCCESS)
            break;
        int created = 0;
        std::int64_t folderId = 0;
        status = target.ResolvePath(rootId, relative, true, false, created, folderId, nullptr);
        if (status == DB_STATUS_SUCCESS)
            MapFolderIdOnce(idRemap_, FieldId(element, kExchangeFolderIdColumn), folderId);
    }
    const int closed = target.CloseTable();
    return status != DB_STATUS_SUCCESS ? status : closed;
}

// ---- merge

int CDBFolderTable::MergeFolders(CDBFolderTable* source, const char* myDocuments, const char* desktop,
                                 MaintenanceProgress* progress)
{
    if (!source)
        return DB_STATUS_BAD_ARGUMENT;
    if (!IsOpen() || !source->IsOpen())
        return DB_STATUS_TABLE_MISSING;
    if (progress)
        progress->AddMessage(TableString(IDS_IMPORTING_TABLE_DATABASE, GetAlias()).c_str(), 1);
    idRemap_.clear();
    auto* assets = dynamic_cast<CDBAssetTable*>(GetConnection()->GetTable(DBTableKind::Asset));
    std::int64_t ourDocuments = 0, ourDesktop = 0, theirDocuments = 0, theirDesktop = 0;
    int status = SpecialFolderId(*this, myDocuments ? myDocuments : "", true, assets, ourDocuments);
    if (status == DB_STATUS_SUCCESS)
        status = SpecialFolderId(*this, desktop ? desktop : "", true, assets, ourDesktop);
    const std::string info = source->GetConnection()->GetDBPath() + kExportInfo;
    if (status == DB_STATUS_SUCCESS)
        status = SpecialFolderId(*source, ProfileText(info, "MyDocuments"), false, nullptr, theirDocuments);
    if (status == DB_STATUS_SUCCESS)
        status = SpecialFolderId(*source, ProfileText(info, "Desktop"), false, nullptr, theirDesktop);
    if (status != DB_STATUS_SUCCESS)
        return status;

    CDBTableBase* roots = GetConnection()->GetTable(DBTableKind::FolderRoot);
    const IdRemap rootMap = roots ? roots->GetIdRemap() : IdRemap();
    for (const auto& [sourceRoot, targetRoot] : rootMap) {
        if (targetRoot <= 0)
            continue;
        std::int64_t sourceTop = 0;
        if ((status = source->FindRootFolder(sourceRoot, sourceTop)) != DB_STATUS_SUCCESS)
            return status;
        Int64IdList tree;
        if ((status = source->CollectSubtreeIDs(sourceTop, tree)) != DB_STATUS_SUCCESS)
            return status;
        for (std::int32_t i = 0; i < tree.Count(); ++i) {
            CDBFolderRec record;
            record.folderId = tree.Data()[i];
            if ((status = source->GetFolderRecord(record)) != DB_STATUS_SUCCESS)
                return status;
            const std::int64_t oldId = record.folderId;
            const std::int64_t parent = record.parentId != 0 ? MergedId(this, record.parentId) : 0;
            std::int64_t target = 0;
            if (parent > 0)
                status = FindChildByName(parent, record.name, target);
            else
                status = FindRootFolder(targetRoot, target);
            if (status == DB_STATUS_NOT_FOUND && parent <= 0)
                status = DB_STATUS_SUCCESS;
            if (status != DB_STATUS_SUCCESS)
                return status;
            if (oldId == theirDocuments && ourDocuments != 0)
                target = ourDocuments;
            else if (oldId == theirDesktop && ourDesktop != 0)
                target = ourDesktop;
            if (target == 0) {
                record.folderRootId = targetRoot;
                record.folderId = 0;
                // The source's share definitions are not this catalogue's.
                record.shareDefinitionId = 0;
                status = parent > 0 ? AddFolderRecord(parent, record) : AddRootFolder(targetRoot, record.folderId);
                target = record.folderId;
            }
            if (status != DB_STATUS_SUCCESS)
                return status;
            MapFolderIdOnce(idRemap_, oldId, target);
        }
    }
    return DB_STATUS_SUCCESS;
}

// ---- copies

int CDBFolderTable::CopyFoldersToFolder(const char* folder, const Int64IdList& ids, MaintenanceProgress* progress)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    auto* roots = dynamic_cast<CDBFolderRootTable*>(GetConnection()->GetTable(DBTableKind::FolderRoot));
    if (!roots)
        return DB_STATUS_TABLE_MISSING;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    // The listed folders and every folder above them, each once, in id order.
    std::set<std::int64_t> wanted;
    int status = DB_STATUS_SUCCESS;
    for (std::int32_t i = 0; status == DB_STATUS_SUCCESS && i < ids.Count(); ++i) {
        CDBFolderRec record;
        record.folderId = ids.Data()[i];
        for (int depth = 0; status == DB_STATUS_SUCCESS && record.folderId > 0; ++depth) {
            if (depth > catalogue_tree::kDepthLimit || !wanted.insert(record.folderId).second)
                break;
            if ((status = GetFolderRecord(record)) == DB_STATUS_SUCCESS)
                record.folderId = record.parentId;
        }
    }
    CDBFolderTable copy(GetConnection());
    if (status == DB_STATUS_SUCCESS)
        status = copy.CreateTableAs(nullptr, kKeepIdFlags);
    Int64IdList rootIds;
    std::set<std::int64_t> seenRoots;
    for (auto it = wanted.begin(); status == DB_STATUS_SUCCESS && it != wanted.end(); ++it) {
        int found = 0;
        if ((status = FindByID(*it, found, 1)) != DB_STATUS_SUCCESS)
            break;
        if (!found) {
            status = DB_STATUS_NOT_FOUND;
            break;
        }
        const std::int64_t rootId = GetFieldInt64(FindColumn("FOLD_RT_ID"));
        if (seenRoots.insert(rootId).second)
            rootIds.Add(rootId);
        status = copy.CopyCurrentRecordFrom(this);
    }
    if (status == DB_STATUS_SUCCESS)
        status = copy.CopyTable(folder, GetAlias().c_str(), progress, 0);
    const int closed = copy.IsOpen() ? copy.CloseTable() : DB_STATUS_SUCCESS;
    if (status == DB_STATUS_SUCCESS)
        status = closed;
    if (status == DB_STATUS_SUCCESS)
        status = roots->CopyRootsToFolder(folder, rootIds, progress);
    return status;
}

// ---- move targets

int CDBFolderTable::ResolveRootSpec(const std::string& spec, std::int64_t& rootId, CDBFolderTable& folders,
                                    CDBFolderRootTable& roots)
{
    rootId = 0;
    const std::string text = Trim(spec);
    if (text.size() < 2 || text.front() != '<' || text.back() != '>')
        return DB_STATUS_BAD_LOCATION;
    // Empty parts vanish, the parts after them moving up.
    std::vector<std::string> parts;
    const std::string inner = text.substr(1, text.size() - 2);
    std::size_t start = 0;
    while (start <= inner.size()) {
        std::size_t end = inner.find(',', start);
        if (end == std::string::npos)
            end = inner.size();
        if (end > start)
            parts.push_back(inner.substr(start, end - start));
        start = end + 1;
    }
    parts.resize(std::max<std::size_t>(parts.size(), 4));
    CDBFolderRootRec root;
    root.name = root.systemPath = parts[0];
    root.discId = parts[1];
    root.rootType = parts[2];
    root.catalogueRootPath = parts[3];
    std::int64_t topFolderId = 0;
    int status = roots.AddFolderRoot(&folders, &root, topFolderId);
    if (status == DB_STATUS_SUCCESS)
        rootId = root.folderRootId;
    return status;
}

int CDBFolderTable::ResolveTargetFolder(const std::string& location, std::int64_t rootId, bool excluded,
                                        std::int64_t& folderId, CDBFolderTable& folders, CDBAssetTable* assets)
{
    folderId = 0;
    const std::string text = Trim(location);
    const std::size_t mark = text.rfind(":\\");
    if (mark == std::string::npos)
        return DB_STATUS_BAD_LOCATION;
    const std::string path = text.substr(mark + 1);
    int status = CheckImportedPath(path);
    if (status != DB_STATUS_SUCCESS)
        return status;
    int created = 0;
    return folders.ResolvePath(rootId, path, true, excluded, created, folderId, assets);
}

int CDBFolderTable::ResolveMoveTargets(const char* folder, CDBAssetTable* assets, MaintenanceProgress* progress)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    CDBTableBase* moves = GetConnection()->GetTable(DBTableKind::AssetMoveWork);
    if (!moves || !moves->IsOpen())
        return DB_STATUS_TABLE_MISSING;
    CDBFolderRootTable newRoots(GetConnection());
    CDBFolderTable newFolders(GetConnection());
    int status = newRoots.CreateTableAs(nullptr, 0);
    if (status == DB_STATUS_SUCCESS)
        status = newFolders.CreateTableAs(nullptr, 0);
    std::map<std::string, std::int64_t> rootCache, folderCache;
    DATA4* data = moves->GetDataHandle();
    d4tagSelect(data, moves->FindTag("ASS_ID_TAG"));
    FIELD4* target = moves->FindColumn("TARGET_LOC");
    for (int rc = status == DB_STATUS_SUCCESS ? d4top(data) : r4eof; rc != r4eof; rc = d4skip(data, 1)) {
        if (rc != r4success) {
            status = moves->ToStatus(rc);
            break;
        }
        if (d4deleted(data))
            continue;
        std::string location;
        moves->GetFieldString(target, location);
        const std::size_t mark = location.rfind(":\\");
        const std::size_t slash = location.rfind('\\');
        if (mark == std::string::npos || slash == std::string::npos) {
            status = DB_STATUS_BAD_LOCATION;
            break;
        }
        const std::string spec = location.substr(0, mark);
        auto root = rootCache.find(spec);
        if (root == rootCache.end()) {
            // A root that cannot be added is kept as 0 and the walk goes on.
            std::int64_t rootId = 0;
            ResolveRootSpec(spec, rootId, newFolders, newRoots);
            root = rootCache.emplace(spec, rootId).first;
        }
        const std::string place = location.substr(0, slash + 1);
        auto found = folderCache.find(place);
        if (found == folderCache.end()) {
            std::int64_t folderId = 0;
            status = ResolveTargetFolder(place, root->second, false, folderId, newFolders, assets);
            if (status != DB_STATUS_SUCCESS)
                break;
            found = folderCache.emplace(place, folderId).first;
        }
        status = moves->LockRecord(d4recNo(data));
        if (status == DB_STATUS_SUCCESS)
            status = moves->SetFieldInt64(moves->FindColumn("FOLD_RT_ID"), root->second);
        if (status == DB_STATUS_SUCCESS)
            status = moves->SetFieldInt64(moves->FindColumn("FOLDER_ID"), found->second);
        if (status == DB_STATUS_SUCCESS)
            status = moves->WriteRecord();
        if ((status = moves->UnlockRecord(status)) != DB_STATUS_SUCCESS)
            break;
    }
    if (status == DB_STATUS_SUCCESS)
        status = newRoots.CopyTable(folder, "FolderRoot", progress, 0);
    if (status == DB_STATUS_SUCCESS)
        status = newFolders.CopyTable(folder, "Folder", progress, 0);
    if (newRoots.IsOpen())
        newRoots.CloseTable();
    if (newFolders.IsOpen())
        newFolders.CloseTable();
    return status;
}
