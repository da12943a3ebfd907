#include "catalogue/tables/FolderTable.h"

#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/FolderRootTable.h"
#include "catalogue/tables/TreeWalk.h"
#include "platform/xbase/KeyWalk.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace {

constexpr const char* kFolderTableName = "Folder";
constexpr const char* kFolderIdColumn = "FOLDER_ID";
constexpr const char* kTopName = "\\";
using catalogue_tree::kDepthLimit;

// Held while missing folders are made, by every Folder table object of the process. Taken before
// the Asset table's add lock (a new folder's entry is an asset) and before the engine's locks,
// which are only tried a finite number of times under it (FiniteLockAttempts).
std::mutex& FolderCreationLock()
{
    static std::mutex lock;
    return lock;
}

// A POSIX name keeps its backslashes in the catalogue as '/': no POSIX name holds one and the
// catalogue's form never separates with it, so the names map both ways (older catalogues' names
// hold neither).
std::string CatalogueNameOf(std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::string PosixNameOf(std::string name)
{
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// The names of a path in the catalogue's form, without a drive or server part. A path in the
// catalogue's form starts with a backslash or a drive; a POSIX one with '/'.
int SplitFolderPath(const std::string& path, std::vector<std::string>& names)
{
    names.clear();
    const bool posix = (!path.empty() && path[0] == '/') || path.find('\\') == std::string::npos;
    const char separator = posix ? '/' : '\\';
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(separator, start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            names.push_back(CatalogueNameOf(path.substr(start, end - start)));
        start = end + 1;
    }
    const bool network = path.size() >= 2 && path[0] == separator && path[1] == separator;
    const bool drive = !posix && !names.empty() && names.front().find(':') != std::string::npos;
    if (!names.empty() && (network || drive))
        names.erase(names.begin());
    return DB_STATUS_SUCCESS;
}

// Whether the mount point (or "//server") is the path or a folder above it.
bool IsAbove(const std::string& mount, const std::string& path)
{
    if (mount.empty() || path.compare(0, mount.size(), mount) != 0)
        return false;
    return mount.back() == '/' || path.size() == mount.size() || path[mount.size()] == '/';
}

} // namespace

int CDBFolderTable::Create()
{
    return CreateTableAs(kFolderTableName, 0);
}

int CDBFolderTable::Open(int flag)
{
    return OpenTable(kFolderTableName, flag);
}

int CDBFolderTable::OpenTableAs(const char* name)
{
    return OpenTable(name, 0);
}

int CDBFolderTable::CreateTableAs(const char* name, int flags)
{
    DBFieldList fields{{"NAME", r4str, 520, 0, 0},     {"FOLD_RT_ID", r4double, 8, 0, 0},
                       {"PRNT_ID", r4double, 8, 0, 0}, {"FOLDR_TYPE", r4int, 10, 0, 0},
                       {"IS_EXCLUDE", r4int, 4, 0, 0}, {"LASTSCANDT", r4dateTime, 8, 0, 0},
                       {"ATTRS", r4int, 10, 0, 0},     {"SHDEFN_ID", r4double, 8, 0, 0}};
    DBTagList tags;
    std::string idColumn;
    GetTagInfo(tags, idColumn, nullptr);
    return CreateTable(idColumn.c_str(), &fields, &tags, name, flags);
}

int CDBFolderTable::GetTagInfo(DBTagList& tags, std::string& idColumn, const char*)
{
    tags.push_back({"FR_IT_TAG", "FOLD_RT_ID", "", 0, 0});
    tags.push_back({"PRID_TAG", "PRNT_ID", ".NOT. DELETED()", 0, 0});
    tags.push_back({"SHD_ND_TAG", "SHDEFN_ID", ".NOT. DELETED()", 0, 0});
    tags.push_back({"FR_PR_TAG", "STRZERO(FOLD_RT_ID, 10) + STRZERO(PRNT_ID, 10)", ".NOT. DELETED()", 0, 0});
    idColumn = kFolderIdColumn;
    return DB_STATUS_SUCCESS;
}

int CDBFolderTable::RestoreRecord(CDBTableBase* source, std::int64_t& lastId)
{
    return CopyCurrentRecordFrom(source, kFolderIdColumn, lastId);
}

// ---- paths in both forms

int CDBFolderTable::CataloguePathFromPosix(const std::string& posix, std::string& relative)
{
    relative.clear();
    std::vector<std::string> names;
    int status = SplitFolderPath(posix.empty() ? "/" : posix, names);
    if (status != DB_STATUS_SUCCESS)
        return status;
    relative = kTopName;
    for (const std::string& name : names)
        relative += name + kTopName;
    return DB_STATUS_SUCCESS;
}

std::string CDBFolderTable::PosixPathFromCatalogue(const std::string& relative)
{
    std::string posix = relative;
    for (char& c : posix)
        c = c == '\\' ? '/' : c == '/' ? '\\' : c;
    return posix;
}

// ---- reading

int CDBFolderTable::SeekLive(std::int64_t folderId)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    int found = 0;
    int status = FindByID(folderId, found, 1);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return found ? DB_STATUS_SUCCESS : DB_STATUS_NOT_FOUND;
}

int CDBFolderTable::ReadRecord(CDBFolderRec& record)
{
    GetFieldString(FindColumn("NAME"), record.name);
    record.folderId = GetFieldInt64(FindColumn(kFolderIdColumn));
    record.folderRootId = GetFieldInt64(FindColumn("FOLD_RT_ID"));
    record.parentId = GetFieldInt64(FindColumn("PRNT_ID"));
    record.folderType = GetFieldInt(FindColumn("FOLDR_TYPE"));
    record.isExclude = static_cast<BYTE>(GetFieldInt(FindColumn("IS_EXCLUDE")) & 0xFF);
    FILETIME scanned{};
    GetDateTime(FindColumn("LASTSCANDT"), scanned);
    record.lastScan = DBFileTime(scanned);
    record.TS = GetTimeStamp();
    record.attributes = GetFieldInt(FindColumn("ATTRS"));
    record.shareDefinitionId = GetFieldInt64(FindColumn("SHDEFN_ID"));
    return DB_STATUS_SUCCESS;
}

int CDBFolderTable::GetFolderRecord(CDBFolderRec& record)
{
    int status = SeekLive(record.folderId);
    return status == DB_STATUS_SUCCESS ? ReadRecord(record) : status;
}

int CDBFolderTable::GetParentRecord(std::int64_t folderId, CDBFolderRec& record)
{
    int status = SeekLive(folderId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    const std::int64_t parentId = GetFieldInt64(FindColumn("PRNT_ID"));
    if (parentId == 0) {
        record.folderId = 0;
        return DB_STATUS_SUCCESS;
    }
    record.folderId = parentId;
    return GetFolderRecord(record);
}

int CDBFolderTable::FindRootFolder(std::int64_t rootId, std::int64_t& folderId)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag("FR_PR_TAG"));
    char key[48];
    std::snprintf(key, sizeof key, "%010lld%010d", static_cast<long long>(rootId), 0);
    const int rc = d4seek(data, key);
    if (rc < 0)
        return ToStatus(rc);
    if (rc != r4success)
        return DB_STATUS_NOT_FOUND;
    folderId = GetFieldInt64(FindColumn(kFolderIdColumn));
    return DB_STATUS_SUCCESS;
}

int CDBFolderTable::FindChildByName(std::int64_t parentId, const std::string& name, std::int64_t& folderId)
{
    folderId = 0;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    d4tagSelect(data, FindTag("PRID_TAG"));
    FIELD4* nameColumn = FindColumn("NAME");
    const std::string wanted = CatalogueNameOf(name);
    int rc = SeekNumber(parentId);
    for (; rc == r4success; rc = SeekNextNumber(parentId)) {
        std::string childName;
        GetFieldString(nameColumn, childName);
        if (childName == wanted) {
            folderId = GetFieldInt64(FindColumn(kFolderIdColumn));
            return DB_STATUS_SUCCESS;
        }
    }
    return rc < 0 ? ToStatus(rc) : DB_STATUS_SUCCESS;
}

int CDBFolderTable::HasChildren(std::int64_t folderId, int& has)
{
    has = 0;
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    d4tagSelect(GetDataHandle(), FindTag("PRID_TAG"));
    const int rc = SeekNumber(folderId);
    if (rc < 0)
        return ToStatus(rc);
    has = rc == r4success ? 1 : 0;
    return DB_STATUS_SUCCESS;
}

bool CDBFolderTable::IsExcluded(std::int64_t folderId)
{
    if (!IsOpen())
        return false;
    d4tagSelect(GetDataHandle(), FindTag("ID_TAG"));
    if (SeekNumber(folderId) != r4success)
        return false;
    return (GetFieldInt(FindColumn("IS_EXCLUDE")) & 0xFF) == DB_FOLDER_EXCLUDED;
}

bool CDBFolderTable::IsOnLocalRoot(std::int64_t folderId)
{
    if (!IsOpen())
        return false;
    d4tagSelect(GetDataHandle(), FindTag("ID_TAG"));
    if (SeekNumber(folderId) != r4success)
        return false;
    auto* roots = dynamic_cast<CDBFolderRootTable*>(GetConnection()->GetTable(DBTableKind::FolderRoot));
    return roots && roots->IsLocalRoot(GetFieldInt64(FindColumn("FOLD_RT_ID")));
}

// ---- adding and changing

int CDBFolderTable::WriteColumns(const CDBFolderRec& r, std::int64_t parentId, bool withShare)
{
    int status = SetFieldString(FindColumn("NAME"), r.name.c_str());
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt64(FindColumn("FOLD_RT_ID"), r.folderRootId);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldLong(FindColumn("FOLDR_TYPE"), r.folderType);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt(FindColumn("IS_EXCLUDE"), static_cast<signed char>(r.isExclude));
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt64(FindColumn("PRNT_ID"), parentId);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldLong(FindColumn("ATTRS"), withShare ? r.attributes : 0);
    if (status == DB_STATUS_SUCCESS && withShare)
        status = SetFieldInt64(FindColumn("SHDEFN_ID"), r.shareDefinitionId);
    FIELD4* id = FindColumn(kFolderIdColumn);
    if (status == DB_STATUS_SUCCESS)
        status = SetFieldInt64(id, r.folderId);
    FILETIME scanned = r.lastScan.ToFileTime();
    if (status == DB_STATUS_SUCCESS)
        status = SetDateTime(FindColumn("LASTSCANDT"), scanned, false);
    return status;
}

int CDBFolderTable::AddFolderRecord(std::int64_t parentId, CDBFolderRec& record)
{
    if (parentId <= 0 || record.folderRootId <= 0)
        return DB_STATUS_BAD_ARGUMENT;
    std::int64_t existing = 0;
    int status = FindChildByName(parentId, record.name, existing);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (existing != 0)
        return DB_STATUS_ALREADY_EXISTS;
    DATA4* data = GetDataHandle();
    if ((status = ToStatus(d4appendStart(data, 0))) != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    if ((status = WriteColumns(record, parentId, true)) == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    if (status == DB_STATUS_SUCCESS) {
        record.parentId = parentId;
        record.folderId = GetFieldInt64(FindColumn(kFolderIdColumn));
        record.TS = GetTimeStamp();
    }
    return UnlockRecord(status);
}

int CDBFolderTable::AddFolderRecordDirect(CDBFolderRec& record)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    DATA4* data = GetDataHandle();
    int status = ToStatus(d4appendStart(data, 0));
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    if ((status = WriteColumns(record, record.parentId, false)) == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    return UnlockRecord(status);
}

int CDBFolderTable::AddFolderWithAsset(CDBAssetTable* assets, std::int64_t parentId, CDBFolderRec& record)
{
    std::int64_t assetId = 0;
    if (assets) {
        CDBAssetRec asset;
        asset.folderId = parentId;
        asset.name = PosixNameOf(record.name);
        asset.fileTypeId = 1;
        asset.modifiedMask = ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME;
        int status = assets->AddRecord(asset);
        if (status != DB_STATUS_SUCCESS)
            return status;
        assetId = asset.assetId;
    }
    int status = AddFolderRecord(parentId, record);
    if (status != DB_STATUS_SUCCESS && assetId != 0)
        assets->DeleteByID(assetId);
    return status;
}

int CDBFolderTable::AddRootFolder(std::int64_t rootId, std::int64_t& folderId)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    CDBFolderRec top;
    top.name = kTopName;
    top.folderRootId = rootId;
    top.isExclude = DB_FOLDER_NOT_EXCLUDED;
    DATA4* data = GetDataHandle();
    int status = ToStatus(d4appendStart(data, 0));
    if (status != DB_STATUS_SUCCESS)
        return status;
    d4blank(data);
    if ((status = WriteColumns(top, 0, true)) == DB_STATUS_SUCCESS)
        status = ToStatus(d4append(data));
    if (status == DB_STATUS_SUCCESS)
        folderId = GetFieldInt64(FindColumn(kFolderIdColumn));
    return UnlockRecord(status);
}

int CDBFolderTable::EditFolderRecord(CDBFolderRec& record)
{
    int status = SeekLive(record.folderId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if ((status = LockRecord(d4recNo(GetDataHandle()))) != DB_STATUS_SUCCESS)
        return status;
    if (CompareDateTime(record.TS.ToFileTime()) != 0)
        return UnlockRecord(DB_STATUS_ROW_CHANGED);
    // Root and parent change only through a move.
    CDBFolderRec stored;
    ReadRecord(stored);
    CDBFolderRec changed = record;
    changed.folderRootId = stored.folderRootId;
    changed.folderId = stored.folderId;
    status = WriteColumns(changed, stored.parentId, true);
    if (status == DB_STATUS_SUCCESS)
        status = WriteRecord();
    if (status == DB_STATUS_SUCCESS)
        record.TS = GetTimeStamp();
    return UnlockRecord(status);
}

// ---- resolving paths

int CDBFolderTable::AddChild(std::int64_t rootId, std::int64_t parentId, const std::string& name, bool excluded,
                             CDBAssetTable* assets, std::int64_t& folderId)
{
    CDBFolderRec record;
    record.folderRootId = rootId;
    record.parentId = parentId;
    record.isExclude = excluded ? DB_FOLDER_EXCLUDED : DB_FOLDER_NOT_EXCLUDED;
    record.name = CatalogueNameOf(name);
    int status = assets ? AddFolderWithAsset(assets, parentId, record) : AddFolderRecord(parentId, record);
    if (status == DB_STATUS_SUCCESS)
        folderId = record.folderId;
    return status;
}

int CDBFolderTable::ResolvePath(std::int64_t rootId, const std::string& path, bool create, bool excluded, int& created,
                                std::int64_t& folderId, CDBAssetTable* assets)
{
    created = 0;
    folderId = 0;
    std::vector<std::string> names;
    int status = SplitFolderPath(path, names);
    if (status != DB_STATUS_SUCCESS)
        return status;
    std::int64_t current = 0;
    if ((status = FindRootFolder(rootId, current)) != DB_STATUS_SUCCESS)
        return status;
    std::unique_lock<std::mutex> creating(FolderCreationLock(), std::defer_lock);
    FiniteLockAttempts finite(GetEngine());
    for (const std::string& name : names) {
        std::int64_t child = 0;
        if ((status = FindChildByName(current, name, child)) != DB_STATUS_SUCCESS)
            return status;
        if (child == 0 && !create) {
            created = 0;
            return DB_STATUS_NOT_FOUND;
        }
        if (child == 0 && !creating.owns_lock()) {
            // Another connection may have made it while we looked.
            creating.lock();
            if ((status = FindChildByName(current, name, child)) != DB_STATUS_SUCCESS)
                return status;
            if (child != 0)
                creating.unlock();
        }
        if (child != 0) {
            excluded = excluded || IsExcluded(child);
            created = 0;
        } else {
            if ((status = AddChild(rootId, current, name, excluded, assets, child)) != DB_STATUS_SUCCESS)
                return status;
            created = 1;
        }
        current = child;
    }
    folderId = current;
    return DB_STATUS_SUCCESS;
}

int CDBFolderTable::ResolveChild(std::int64_t rootId, std::int64_t parentId, const std::string& name, bool create,
                                 bool excluded, int& created, std::int64_t& folderId)
{
    created = 0;
    folderId = 0;
    std::int64_t child = 0;
    int status = FindChildByName(parentId, name, child);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (child == 0 && !create)
        return DB_STATUS_NOT_FOUND;
    if (child == 0) {
        std::lock_guard<std::mutex> creating(FolderCreationLock());
        FiniteLockAttempts finite(GetEngine());
        if ((status = FindChildByName(parentId, name, child)) != DB_STATUS_SUCCESS)
            return status;
        if (child == 0) {
            if ((status = AddChild(rootId, parentId, name, excluded, nullptr, child)) != DB_STATUS_SUCCESS)
                return status;
            created = 1;
        }
    }
    folderId = child;
    return DB_STATUS_SUCCESS;
}

int CDBFolderTable::ResolveFullPath(const std::string& fullPath, bool create, bool excluded, int& created,
                                    std::int64_t& folderId, CDBAssetTable* assets)
{
    created = 0;
    folderId = 0;
    if (fullPath.empty())
        return DB_STATUS_BAD_ARGUMENT;
    std::int64_t rootId = 0;
    std::string below;
    int status = FindRootAbove(fullPath, rootId, below);
    if (status != DB_STATUS_SUCCESS)
        return status;
    return ResolvePath(rootId, below, create, excluded, created, folderId, assets);
}

int CDBFolderTable::FindRootAbove(const std::string& fullPath, std::int64_t& rootId, std::string& below)
{
    auto* roots = dynamic_cast<CDBFolderRootTable*>(GetConnection()->GetTable(DBTableKind::FolderRoot));
    if (!roots)
        return DB_STATUS_TABLE_MISSING;
    FolderRootRecCollection list;
    int status = roots->GetRootList(&list, false);
    if (status != DB_STATUS_SUCCESS)
        return status;
    const CDBFolderRootRec* best = nullptr;
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        const CDBFolderRootRec* root = list.GetAt(i);
        if (IsAbove(root->name, fullPath) && (!best || root->name.size() > best->name.size()))
            best = root;
    }
    if (!best)
        return DB_STATUS_NOT_FOUND;
    rootId = best->folderRootId;
    below = fullPath.substr(best->name.size());
    if (below.empty() || below[0] != '/')
        below.insert(0, "/");
    return DB_STATUS_SUCCESS;
}

// ---- the folders of moved assets

int CDBFolderTable::WriteMoveTarget(CDBTableBase& moves, Int64IdList& rootIds, std::set<std::int64_t>& seenRoots)
{
    std::string target;
    moves.GetFieldString(moves.FindColumn("TARGET_LOC"), target);
    // A target is a file's absolute path; its folder is everything before the last '/'.
    if (target.empty() || target[0] != '/')
        return DB_STATUS_BAD_LOCATION;
    const std::string directory = target.substr(0, target.rfind('/') + 1);
    std::int64_t rootId = 0, folderId = 0;
    std::string below;
    int created = 0;
    int status = FindRootAbove(directory, rootId, below);
    if (status == DB_STATUS_SUCCESS && FindRootFolder(rootId, folderId) == DB_STATUS_NOT_FOUND)
        status = AddRootFolder(rootId, folderId);
    if (status == DB_STATUS_SUCCESS)
        status = ResolvePath(rootId, below, true, false, created, folderId, nullptr);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (seenRoots.insert(rootId).second)
        rootIds.Add(rootId);
    status = moves.LockRecord(d4recNo(moves.GetDataHandle()));
    if (status == DB_STATUS_SUCCESS)
        status = moves.SetFieldInt64(moves.FindColumn("FOLD_RT_ID"), rootId);
    if (status == DB_STATUS_SUCCESS)
        status = moves.SetFieldInt64(moves.FindColumn("FOLDER_ID"), folderId);
    if (status == DB_STATUS_SUCCESS)
        status = moves.WriteRecord();
    return moves.UnlockRecord(status);
}

bool CDBFolderTable::MoveTargetsNameTheirRoots(CDBTableBase& moves)
{
    DATA4* data = moves.GetDataHandle();
    d4tagSelect(data, nullptr);
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1)) {
        if (d4deleted(data))
            continue;
        std::string target;
        moves.GetFieldString(moves.FindColumn("TARGET_LOC"), target);
        const std::size_t start = target.find_first_not_of(' ');
        return start != std::string::npos && target[start] == '<';
    }
    return false;
}

int CDBFolderTable::WriteMoveTargets(const char* folder, MaintenanceProgress* progress)
{
    if (!folder)
        return DB_STATUS_BAD_ARGUMENT;
    CDBTableBase* moves = GetConnection()->GetTable(DBTableKind::AssetMoveWork);
    auto* roots = dynamic_cast<CDBFolderRootTable*>(GetConnection()->GetTable(DBTableKind::FolderRoot));
    if (!moves || !moves->IsOpen())
        return DB_STATUS_NO_MOVE_TABLE;
    if (!IsOpen() || !roots || !roots->IsOpen())
        return DB_STATUS_TABLE_MISSING;
    // Targets written with a root of their own ("<name,disc id,type,root path>:\...", a disc's
    // files) make their roots and folders anew.
    if (MoveTargetsNameTheirRoots(*moves))
        return ResolveMoveTargets(folder, nullptr, progress);
    const std::string path = std::string(folder) + GetAlias();
    CDBFolderTable targets(GetConnection());
    int status = targets.CreateTableAs(path.c_str(), 0);
    if (status == DB_STATUS_SUCCESS)
        status = targets.OpenTableAs(path.c_str());
    Int64IdList rootIds;
    std::set<std::int64_t> seenRoots;
    DATA4* data = moves->GetDataHandle();
    d4tagSelect(data, nullptr);
    for (int rc = status == DB_STATUS_SUCCESS ? d4top(data) : r4eof; rc != r4eof; rc = d4skip(data, 1)) {
        if (rc != r4success) {
            status = moves->ToStatus(rc);
            break;
        }
        if (d4deleted(data))
            continue;
        if ((status = targets.WriteMoveTarget(*moves, rootIds, seenRoots)) != DB_STATUS_SUCCESS)
            break;
    }
    const int closed = targets.IsOpen() ? targets.CloseTable() : DB_STATUS_SUCCESS;
    if (status == DB_STATUS_SUCCESS)
        status = closed;
    if (status == DB_STATUS_SUCCESS && rootIds.Count() > 0)
        status = roots->CopyRootsToFolder(folder, rootIds, progress);
    return status;
}

// ---- paths and trees

int CDBFolderTable::GetRelativePath(std::int64_t folderId, std::string& path)
{
    CDBFolderRec record;
    record.folderId = folderId;
    int status = GetFolderRecord(record);
    std::string text;
    if (status == DB_STATUS_SUCCESS)
        text = record.name == kTopName ? std::string(kTopName) : kTopName + record.name + kTopName;
    for (int depth = 0; status == DB_STATUS_SUCCESS && record.parentId != 0; ++depth) {
        if (depth > kDepthLimit) {
            status = DB_STATUS_BAD_ARGUMENT;
            break;
        }
        record.folderId = record.parentId;
        if ((status = GetFolderRecord(record)) == DB_STATUS_SUCCESS && record.name != kTopName)
            text = kTopName + record.name + text;
    }
    if (status != DB_STATUS_SUCCESS) {
        path.clear();
        return status;
    }
    path += text;
    return DB_STATUS_SUCCESS;
}

namespace {

// The ids of a folder's live children in PRID_TAG order.
int ChildIds(CDBFolderTable& table, std::int64_t parentId, std::vector<std::int64_t>& ids)
{
    DATA4* data = table.GetDataHandle();
    d4tagSelect(data, table.FindTag("PRID_TAG"));
    FIELD4* id = table.FindColumn(kFolderIdColumn);
    int rc = table.SeekNumber(parentId);
    for (; rc == r4success; rc = table.SeekNextNumber(parentId))
        ids.push_back(table.GetFieldInt64(id));
    return rc < 0 ? table.ToStatus(rc) : DB_STATUS_SUCCESS;
}

// The children of each folder of a tree level, in PRID_TAG order, added to children and to next
// in the level's order: the tag's entries of the whole level are read under one hold of the index
// and the children's ids from their records in file order, where a look-up per folder would lock
// the index and read each record alone.
int ChildLevel(CDBFolderTable& table, const std::vector<std::int64_t>& parents,
               std::map<std::int64_t, std::vector<std::int64_t>>& children, std::vector<std::int64_t>& next)
{
    const std::vector<double> keys(parents.begin(), parents.end());
    std::vector<std::pair<std::size_t, long>> found;
    int rc = t4walkKeysDoubles(table.FindTag("PRID_TAG"), keys.data(), keys.size(), [&](std::size_t which, long recNo) {
        found.emplace_back(which, recNo);
        return 0;
    });
    if (rc != r4success)
        return table.ToStatus(rc);
    std::vector<long> recNos;
    recNos.reserve(found.size());
    for (const auto& entry : found)
        recNos.push_back(entry.second);
    std::sort(recNos.begin(), recNos.end());
    recNos.erase(std::unique(recNos.begin(), recNos.end()), recNos.end());
    std::vector<std::int64_t> idOf;
    idOf.reserve(recNos.size());
    FIELD4* id = table.FindColumn(kFolderIdColumn);
    rc = d4walkRecords(table.GetDataHandle(), recNos.data(), recNos.size(), [&] {
        idOf.push_back(table.GetFieldInt64(id));
        return static_cast<int>(r4success);
    });
    if (rc != r4success)
        return table.ToStatus(rc);
    for (const auto& [which, recNo] : found) {
        const auto at = std::lower_bound(recNos.begin(), recNos.end(), recNo) - recNos.begin();
        const std::int64_t child = idOf[static_cast<std::size_t>(at)];
        children[parents[which]].push_back(child);
        next.push_back(child);
    }
    return DB_STATUS_SUCCESS;
}

} // namespace

int CDBFolderTable::CollectSubtreeIDs(std::int64_t folderId, Int64IdList& ids)
{
    int status = SeekLive(folderId);
    // Found level by level, then handed out depth first as the other tree walks go.
    std::map<std::int64_t, std::vector<std::int64_t>> children;
    std::vector<std::int64_t> level{folderId};
    for (int depth = 1; status == DB_STATUS_SUCCESS && !level.empty(); ++depth) {
        // Only a parent cycle in a damaged file goes this deep.
        if (depth > kDepthLimit) {
            status = DB_STATUS_BAD_ARGUMENT;
            break;
        }
        std::vector<std::int64_t> next;
        status = ChildLevel(*this, level, children, next);
        level = std::move(next);
    }
    auto visit = [&](std::int64_t id) {
        ids.Add(id);
        return static_cast<int>(DB_STATUS_SUCCESS);
    };
    auto childIds = [&](std::int64_t id, std::vector<std::int64_t>& out) {
        const auto found = children.find(id);
        if (found != children.end())
            out = found->second;
        return static_cast<int>(DB_STATUS_SUCCESS);
    };
    if (status == DB_STATUS_SUCCESS)
        status = catalogue_tree::WalkSubtree(folderId, visit, childIds);
    if (status != DB_STATUS_SUCCESS)
        ids.Clear();
    return status;
}

int CDBFolderTable::GetFolderTree(std::int64_t folderId, FolderRecCollection& folders)
{
    auto visit = [&](std::int64_t id) {
        auto record = std::make_unique<CDBFolderRec>();
        record->folderId = id;
        int status = GetFolderRecord(*record);
        if (status == DB_STATUS_SUCCESS && folders.Add(id, record.get()) && folders.IsOwning())
            record.release();
        return status;
    };
    auto childIds = [&](std::int64_t id, std::vector<std::int64_t>& children) { return ChildIds(*this, id, children); };
    int status = catalogue_tree::WalkSubtree(folderId, visit, childIds);
    if (status != DB_STATUS_SUCCESS)
        folders.RemoveAll();
    return status;
}

int CDBFolderTable::GetChildList(std::int64_t parentId, FolderRecCollection& folders)
{
    if (!IsOpen())
        return DB_STATUS_TABLE_MISSING;
    std::vector<std::int64_t> children;
    int status = ChildIds(*this, parentId, children);
    for (std::int64_t child : children) {
        auto record = std::make_unique<CDBFolderRec>();
        record->folderId = child;
        if (status == DB_STATUS_SUCCESS && (status = GetFolderRecord(*record)) == DB_STATUS_SUCCESS &&
            folders.Add(child, record.get()) && folders.IsOwning())
            record.release();
    }
    return status;
}

int CDBFolderTable::MoveFolderTree(std::int64_t folderId, std::int64_t newRootId, std::int64_t newParentId)
{
    CDBFolderRec folder;
    folder.folderId = folderId;
    int status = GetFolderRecord(folder);
    if (status != DB_STATUS_SUCCESS)
        return status;
    // A folder moved under itself or one of its descendants would hang its tree in a loop.
    Int64IdList subtree;
    if ((status = CollectSubtreeIDs(folderId, subtree)) != DB_STATUS_SUCCESS)
        return status;
    for (std::int32_t i = 0; i < subtree.Count(); ++i)
        if (subtree.Data()[i] == newParentId)
            return DB_STATUS_BAD_ARGUMENT;
    const std::int32_t count = newRootId == folder.folderRootId ? 1 : subtree.Count();
    DATA4* data = GetDataHandle();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int64_t id = subtree.Data()[i];
        if ((status = SeekLive(id)) != DB_STATUS_SUCCESS)
            return status;
        if ((status = LockRecord(d4recNo(data))) != DB_STATUS_SUCCESS)
            return status;
        status = SetFieldInt64(FindColumn("FOLD_RT_ID"), newRootId);
        if (status == DB_STATUS_SUCCESS && id == folderId)
            status = SetFieldInt64(FindColumn("PRNT_ID"), newParentId);
        if (status == DB_STATUS_SUCCESS)
            status = WriteRecord();
        if ((status = UnlockRecord(status)) != DB_STATUS_SUCCESS)
            return status;
    }
    return DB_STATUS_SUCCESS;
}

int CDBFolderTable::DeleteFolderTree(std::int64_t folderId, bool recursive)
{
    int status = SeekLive(folderId);
    if (status != DB_STATUS_SUCCESS)
        return status;
    int has = 0;
    if ((status = HasChildren(folderId, has)) != DB_STATUS_SUCCESS)
        return status;
    if (has && !recursive)
        return DB_STATUS_IN_USE;
    Int64IdList ids;
    if ((status = CollectSubtreeIDs(folderId, ids)) != DB_STATUS_SUCCESS)
        return status;
    CDBTableBase* shares = GetConnection()->GetTable(DBTableKind::ShareDefinition);
    DATA4* data = GetDataHandle();
    for (std::int32_t i = 0; i < ids.Count(); ++i) {
        if ((status = SeekLive(ids.Data()[i])) != DB_STATUS_SUCCESS)
            return status;
        const std::int64_t shareId = GetFieldInt64(FindColumn("SHDEFN_ID"));
        if (shareId != 0) {
            if (!shares)
                return DB_STATUS_TABLE_MISSING;
            // A share already gone is as good as deleted: the folder must still go.
            status = shares->DeleteByID(shareId);
            if (status != DB_STATUS_SUCCESS && status != DB_STATUS_NOT_FOUND)
                return status;
            if ((status = SeekLive(ids.Data()[i])) != DB_STATUS_SUCCESS)
                return status;
        }
        if ((status = LockRecord(d4recNo(data))) != DB_STATUS_SUCCESS)
            return status;
        d4delete(data);
        if ((status = UnlockRecord(DB_STATUS_SUCCESS)) != DB_STATUS_SUCCESS)
            return status;
    }
    return DB_STATUS_SUCCESS;
}

int CDBFolderTable::CollectExclusionPaths(std::int64_t folderId, const std::string& rootPath,
                                          std::vector<std::string>& paths)
{
    CDBFolderRec folder;
    folder.folderId = folderId;
    int status = GetFolderRecord(folder);
    if (status != DB_STATUS_SUCCESS)
        return status;
    if (folder.isExclude == DB_FOLDER_EXCLUDED) {
        std::string relative;
        if ((status = GetRelativePath(folderId, relative)) != DB_STATUS_SUCCESS)
            return status;
        std::string base = rootPath;
        while (!base.empty() && base.back() == '/')
            base.pop_back();
        paths.push_back(base + PosixPathFromCatalogue(relative));
        return DB_STATUS_SUCCESS;
    }
    FolderRecCollection children;
    if ((status = GetChildList(folderId, children)) != DB_STATUS_SUCCESS)
        return status;
    for (std::int32_t i = 0; i < children.GetCount(); ++i) {
        if ((status = CollectExclusionPaths(children.GetAt(i)->folderId, rootPath, paths)) != DB_STATUS_SUCCESS)
            return status;
    }
    return DB_STATUS_SUCCESS;
}
