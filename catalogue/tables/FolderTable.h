#pragma once
// CDBFolderTable: the table "Folder", the catalogued folders as one tree per folder root
// (FolderRootTable.h). Each row names its root and its parent; a root's top folder is the row
// named "\" without a parent. A folder's path is never stored: below its root it is the names
// from the top folder down, each after a backslash, and a final backslash ("\A\B\"), the form
// catalogues have always kept. CataloguePathFromPosix and PosixPathFromCatalogue turn such
// paths into POSIX paths and back; a POSIX name's backslashes are kept as '/' (which neither
// form uses inside a name), so such folders are catalogued and come back under their names.
//
// Folder names compare with exact case: "photos" beside "Photos" is a second folder, as it is
// on the disc. Paths resolve to folder ids (missing folders made on request), ids turn back into
// paths, and trees are walked, moved and deleted with their share definitions.
//
// Threads: a table object belongs to one connection and is used by the thread that holds it.
// Making missing folders is serialised across every Folder table object of the process by one
// lock, taken only on a miss: the lookup is repeated under it, so two connections resolving the
// same new path make each folder once. Once ResolvePath has had to make a folder it keeps the
// lock until the whole path is resolved.

#include "catalogue/tables/DBTableBase.h"
#include "catalogue/tables/TableRecords.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CDBAssetTable;
class CDBFolderRootTable;

// IS_EXCLUDE values (only the low byte counts).
enum : BYTE {
    DB_FOLDER_EXCLUDED = 1,
    DB_FOLDER_NOT_EXCLUDED = 255,
};

class CDBFolderTable : public CDBTableBase {
public:
    explicit CDBFolderTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;
    // FR_IT_TAG, PRID_TAG, SHD_ND_TAG and FR_PR_TAG.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);
    int OpenTableAs(const char* name);
    void ClearIdRemap() { idRemap_.clear(); }

    // ---- paths in both forms

    // "/A/B" (or "/A/B/") gives "\A\B\", "/" gives "\".
    static int CataloguePathFromPosix(const std::string& posix, std::string& relative);
    // "\A\B\" gives "/A/B/".
    static std::string PosixPathFromCatalogue(const std::string& relative);

    // ---- reading

    int ReadRecord(CDBFolderRec& record);
    // The live row with the record's id; DB_STATUS_NOT_FOUND when absent.
    int GetFolderRecord(CDBFolderRec& record);
    // The parent's row; for a top folder the record's id becomes 0 (success).
    int GetParentRecord(std::int64_t folderId, CDBFolderRec& record);
    // The root's top folder; DB_STATUS_NOT_FOUND when it has none.
    int FindRootFolder(std::int64_t rootId, std::int64_t& folderId);
    // The live child of exactly that (trimmed) name; id 0 and success when there is none.
    int FindChildByName(std::int64_t parentId, const std::string& name, std::int64_t& folderId);
    int HasChildren(std::int64_t folderId, int& has);
    // A row with the id exists (deleted ones too) and is excluded.
    bool IsExcluded(std::int64_t folderId);
    // The folder exists and its root is local.
    bool IsOnLocalRoot(std::int64_t folderId);

    // ---- adding and changing

    // Under parentId (not the record's parent); DB_STATUS_BAD_ARGUMENT for a parent or root id
    // below 1, DB_STATUS_ALREADY_EXISTS when the parent has a child of that name. Fills the
    // record's id, parent and TS.
    int AddFolderRecord(std::int64_t parentId, CDBFolderRec& record);
    // Appends the record as it is, without checks and without reading anything back.
    int AddFolderRecordDirect(CDBFolderRec& record);
    // With an Asset table, an Asset row for the folder first (removed again when the folder
    // cannot be added).
    int AddFolderWithAsset(CDBAssetTable* assets, std::int64_t parentId, CDBFolderRec& record);
    int AddRootFolder(std::int64_t rootId, std::int64_t& folderId);
    // Rewrites name, type, exclusion, attributes, last scan and share definition;
    // DB_STATUS_ROW_CHANGED (no lock kept) when the row's TS is not the record's.
    int EditFolderRecord(CDBFolderRec& record);

    // ---- resolving paths

    // The folder of a path below the root: a POSIX path ("/A/B", "//server/share/x") or one in
    // the catalogue's form ("\A\B\", "C:\A\B", "\\server\share\x"); a drive or server part is
    // passed over (the root stands for it). Missing folders are made with create (with an Asset
    // row each when assets is given), excluded when excluded is set or a folder above them is
    // excluded; DB_STATUS_NOT_FOUND and id 0 without. created says whether this call made the
    // last folder.
    int ResolvePath(std::int64_t rootId, const std::string& path, bool create, bool excluded, int& created,
                    std::int64_t& folderId, CDBAssetTable* assets);
    int ResolveChild(std::int64_t rootId, std::int64_t parentId, const std::string& name, bool create, bool excluded,
                     int& created, std::int64_t& folderId);
    // The root is the one whose NAME is the longest mount point (or "//server") above the
    // absolute path; DB_STATUS_NOT_FOUND when none is, DB_STATUS_BAD_ARGUMENT for an empty path.
    int ResolveFullPath(const std::string& fullPath, bool create, bool excluded, int& created, std::int64_t& folderId,
                        CDBAssetTable* assets);
    // The root whose NAME is the longest mount point above the absolute path, and the path below
    // it ("/" at least); DB_STATUS_NOT_FOUND when none is.
    int FindRootAbove(const std::string& fullPath, std::int64_t& rootId, std::string& below);

    // ---- moved assets

    // Whether the first live row of the move table names a root of its own ("<...>:\..."): the
    // targets of a disc's files, not of folders on this machine.
    static bool MoveTargetsNameTheirRoots(CDBTableBase& moves);

    // A Folder table in folder (ending with '/') holding, under the same roots as here, the
    // folders of the target locations of the connection's move work table, and a FolderRoot
    // table with those roots; each move row gets its target's FOLD_RT_ID and FOLDER_ID (of the
    // written table). A target that is not an absolute path gives DB_STATUS_BAD_LOCATION, the
    // rows before it keeping their folders; DB_STATUS_NO_MOVE_TABLE without the move table.
    // Targets that name their own roots ("<...>:\...") are written by ResolveMoveTargets.
    int WriteMoveTargets(const char* folder, MaintenanceProgress* progress);

    // ---- moving folders between catalogues (FolderExchange.cpp)
    //
    // Imported paths are in the catalogue's form below a root ("\A\B\"); a path whose names
    // would lead elsewhere (".", "..", a name holding '/', a drive or server part) is refused
    // with DB_STATUS_BAD_LOCATION and makes nothing.

    // A Table element of the listed folders (each once, in id order) with the extra field PATH
    // (GetRelativePath), then one of their roots; DB_STATUS_BAD_ARGUMENT for an empty list,
    // DB_STATUS_TABLE_MISSING without the connection's FolderRoot table.
    int ExportFoldersToXml(xmlCatalog* catalog, const Int64IdList& ids, int progressNumber, ProgressQueue* queue);
    // The export with no list: the start is posted, then DB_STATUS_BAD_ARGUMENT.
    int ExportTableToXml(xmlCatalog* catalog, int progressNumber, ProgressQueue* queue) override;
    // Re-creates each folder of the element by its PATH in the Folder table beside path (made by
    // the FolderRoot section's import) under the root that the connection's FolderRoot table
    // mapped its FOLD_RT_ID to (DB_STATUS_NOT_FOUND for a root it did not map); the id remap
    // gets old FOLDER_ID -> new id.
    int ImportTableFromXml(const char* path, xmlTable* table, int progressNumber, ProgressQueue* queue) override;
    // Merges the source catalogue's folders root by root along the FolderRoot table's remap (its
    // merge runs first): a folder whose name its mapped parent holds maps to that folder, others
    // are added. The source's My Documents and Desktop folders ("ExportInfo.ini" of its folder)
    // map, with what lies below them, onto this user's (myDocuments, desktop: full paths, made
    // here when missing; null for none).
    int MergeFolders(CDBFolderTable* source, const char* myDocuments, const char* desktop,
                     MaintenanceProgress* progress);
    // Tables "Folder" and "FolderRoot" in folder (ending with '/') holding the listed folders
    // with all their ancestors, and their roots, with the ids they have here.
    int CopyFoldersToFolder(const char* folder, const Int64IdList& ids, MaintenanceProgress* progress);
    // Each move-work row's TARGET_LOC ("<name,disc id,type,catalogue root path>:\A\B\file")
    // gives its FOLD_RT_ID and FOLDER_ID in new tables "FolderRoot" and "Folder" written into
    // folder (ending with '/'); a location without ":\" or a folder part ends the walk with
    // DB_STATUS_BAD_LOCATION. DB_STATUS_TABLE_MISSING without the move-work table.
    int ResolveMoveTargets(const char* folder, CDBAssetTable* assets, MaintenanceProgress* progress);
    // Adds the root that "<name,disc id,type,catalogue root path>" describes, with its top folder;
    // DB_STATUS_BAD_LOCATION when the text is not in angle brackets.
    static int ResolveRootSpec(const std::string& spec, std::int64_t& rootId, CDBFolderTable& folders,
                               CDBFolderRootTable& roots);
    // The folder of the location's part after its last ":" (it begins with a backslash) in the
    // root, made when missing; DB_STATUS_BAD_LOCATION without ":\".
    static int ResolveTargetFolder(const std::string& location, std::int64_t rootId, bool excluded,
                                   std::int64_t& folderId, CDBFolderTable& folders, CDBAssetTable* assets);
    // DB_STATUS_BAD_LOCATION unless path is "\" followed by plain names, each with a backslash.
    static int CheckImportedPath(const std::string& path);

    // ---- paths and trees

    // Appends the folder's path below its root ("\" for a top folder, "\A\B\" for B in A); on a
    // failure the text is emptied.
    int GetRelativePath(std::int64_t folderId, std::string& path);
    // The folder's id and those of its live descendants, parents first; emptied on a failure.
    int CollectSubtreeIDs(std::int64_t folderId, Int64IdList& ids);
    int GetFolderTree(std::int64_t folderId, FolderRecCollection& folders);
    int GetChildList(std::int64_t parentId, FolderRecCollection& folders);
    // Moves the folder under newParentId, with its sub-tree when the root changes;
    // DB_STATUS_BAD_ARGUMENT, changing nothing, when the new parent lies in the moved tree.
    int MoveFolderTree(std::int64_t folderId, std::int64_t newRootId, std::int64_t newParentId);
    // The folder and its descendants with their share definitions (one already gone counts as
    // deleted); DB_STATUS_IN_USE, deleting nothing, when it has children and recursive is off.
    int DeleteFolderTree(std::int64_t folderId, bool recursive);
    // The POSIX paths (rootPath followed by the relative path) of the topmost excluded folders
    // of the sub-tree.
    int CollectExclusionPaths(std::int64_t folderId, const std::string& rootPath, std::vector<std::string>& paths);

private:
    int SeekLive(std::int64_t folderId);
    int WriteColumns(const CDBFolderRec& record, std::int64_t parentId, bool withShare);
    int AddChild(std::int64_t rootId, std::int64_t parentId, const std::string& name, bool excluded,
                 CDBAssetTable* assets, std::int64_t& folderId);
    int WriteMoveTarget(CDBTableBase& moves, Int64IdList& rootIds, std::set<std::int64_t>& seenRoots);
};
