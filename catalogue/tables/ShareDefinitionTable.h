#pragma once
// CDBShareDefinitionTable: the table "ShareDefinition", one row per folder or category that the
// photo-sharing server publishes (its share name, access password, kind, two flags of the
// sharing client and the title of its page). A shared folder or category points to its row
// through its SHDEFN_ID column; deleting a row leaves those pointers for the caller to clear.
//
// The access password is a secret: the column holds only its salted hash (SharePassword.h), which
// the writes make from a typed password and hand back in the record; the table dump writes the
// column blank, and nothing of it reaches a trace.
//
// Threads: as every table, used by the thread that holds its connection.

#include "catalogue/tables/DBTableBase.h"
#include "catalogue/tables/TableRecords.h"

#include <cstdint>
#include <string>

class CDBShareDefinitionTable : public CDBTableBase {
public:
    explicit CDBShareDefinitionTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    // The rows with their passwords blank.
    int ExportTableToXml(xmlCatalog* catalog, int progressNumber, ProgressQueue* queue) override;
    // Says that the table is being merged and merges no row: the shares of another catalogue
    // are not taken over.
    int MergeFromTable(CDBTableBase* source, int flags, MaintenanceProgress* callback) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);

    // The current row.
    int ReadRecord(CDBShareDefinitionRec& record);
    // DB_STATUS_NOT_FOUND when no live row has the id.
    int GetShareDefinition(std::int64_t id, CDBShareDefinitionRec& record);
    // Appends a row (texts cut to their columns) and fills the record's id, TS and stored
    // password; names are not checked.
    int AddShareDefinition(CDBShareDefinitionRec& record);
    // Rewrites the six columns (the record then holds the stored password); DB_STATUS_ROW_CHANGED,
    // writing nothing and keeping no lock, when the row's TS is not the record's.
    int EditShareDefinition(CDBShareDefinitionRec& record);
    // Adds every live row in id order to an owning collection; DB_STATUS_DUPLICATE_KEY, stopping there, for an id the
    // collection holds already.
    int GetShareDefinitionList(ShareDefinitionRecCollection& list);

private:
    int WriteColumns(const CDBShareDefinitionRec& record, const std::string& password);
};
