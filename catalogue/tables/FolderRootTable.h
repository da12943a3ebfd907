#pragma once
// CDBFolderRootTable: the table "FolderRoot", one row per top of a tree of catalogued folders:
// a local or removable volume (NAME and SYS_PATH its mount point, DISC_ID the volume's serial
// number as "%08X"), a network server (NAME "//server") or an offline catalogued disc
// ("Ambryx"). The folders below a root are in the Folder table (FolderTable.h), the first of
// them the root's top folder. DB_RT_PATH, the root's identity inside the catalogue, is the root
// type, a backslash and the disc ID or server name, as catalogues have always stored it.
//
// Root names are compared with exact case (two mount points may differ only in case); root
// types ("Local", "Remote", "Removable", "Ambryx") without regard to case when lists are
// filtered and exactly when a root is tested for being local. No two live roots share a name.
//
// Threads: as every table, used by the thread that holds its connection.

#include "catalogue/tables/DBTableBase.h"
#include "catalogue/tables/TableRecords.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CDBFolderTable;

class CDBFolderRootTable : public CDBTableBase {
public:
    explicit CDBFolderRootTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);

    // Creates a FolderRoot table at path (without extension) and a Folder table beside it, and
    // adds each root of the Table element with its top folder; the id remap gets old id -> new
    // id. This table object stays as it was.
    int ImportTableFromXml(const char* path, xmlTable* table, int progressNumber, ProgressQueue* queue) override;

    // ---- merging another catalogue's roots

    // A source root takes part only when the source catalogue's Folder table has its top folder.
    int ShouldImport(CDBTableBase* source, int& yes) override;
    // The live root with the source root's name and type.
    int FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId) override;
    // The merge root when one is set (MergeWithRoot), else a copy of the source root.
    int AppendNew(CDBTableBase* source, std::int64_t& newId, int flags) override;
    // Merges the source's roots with the Folder table's remap emptied first; a source root
    // that this catalogue lacks is added as root (a copy of it) rather than as itself.
    int MergeWithRoot(CDBTableBase* source, int flags, CDBFolderRootRec* root, MaintenanceProgress* callback);

    // ---- rows

    // The first live root of exactly that name; DB_STATUS_NOT_FOUND when none (also when the
    // query cannot be run).
    int FindRootByName(const std::string& name, std::int64_t& rootId);
    // The live row with the record's id; DB_STATUS_NOT_FOUND when absent.
    int GetRootRecord(CDBFolderRootRec& record);
    // DB_STATUS_ALREADY_EXISTS when a live root has the name; fills the record's id and TS.
    int AddRootRecord(CDBFolderRootRec& record);
    // Appends without the name check and without reading the id back.
    int AddRootRecordDirect(CDBFolderRootRec& record);
    // Rewrites the five columns; DB_STATUS_NOT_FOUND, or DB_STATUS_ROW_CHANGED (no lock kept)
    // when the row's TS is not the record's.
    int EditRootRecord(CDBFolderRootRec& record);
    // The root with its name checked, then its top folder in folders. A root whose top folder
    // fails stays. DB_STATUS_BAD_ARGUMENT for a null argument.
    int AddFolderRoot(CDBFolderTable* folders, CDBFolderRootRec* record, std::int64_t& topFolderId);
    // Adds every live root (with removableOnly those of type "Removable" and "Ambryx") that the
    // collection does not hold yet.
    int GetRootList(FolderRootRecCollection* list, bool removableOnly);
    // A row with the id exists (deleted ones too) and its type is exactly "Local".
    bool IsLocalRoot(std::int64_t rootId);
    // Walks every live root: the first whose disc ID and type equal the given ones (any case)
    // is found; a root with the name, met before, sets nameTaken. Always success.
    int FindRootByDisc(const std::string& name, const std::string& discId, const std::string& rootType, int& found,
                       int& nameTaken, std::int64_t& rootId);
    // Maps each imported removable root to a root of this catalogue by its name: the root of the
    // same disc, or a new one (with its top folder in the connection's Folder table) under its
    // own name or, when that is taken, the first free "name (n)" up to 999 (an entry with none
    // free is passed over). progress is asked once per entry (DB_STATUS_CANCELLED).
    int ImportRemovableRoots(MaintenanceProgress* progress, const std::vector<RemovableRootEntry>& entries,
                             std::map<std::string, std::int64_t>& nameToId);
    // A Table element with the listed roots (each once, in list order) for the catalog;
    // DB_STATUS_BAD_ARGUMENT for an empty list, DB_STATUS_TERMINATED for an id without a root.
    int ExportRootsToXml(xmlCatalog* catalog, const Int64IdList& ids, int progressNumber, ProgressQueue* queue);
    // A FolderRoot table in folder holding the listed roots with their ids; ids without a root
    // are passed over.
    int CopyRootsToFolder(const char* folder, const Int64IdList& ids, MaintenanceProgress* callback);

private:
    int ReadRecord(CDBFolderRootRec& record);
    int WriteColumns(const CDBFolderRootRec& record);
    int AppendRoot(CDBFolderRootRec& record, bool readBack);
    // A name no live root has: name, or "name (n)"; empty when all are taken.
    std::string FreeName(const std::string& name);

    CDBFolderRootRec* mergeRoot_ = nullptr; // borrowed while MergeWithRoot runs
};
