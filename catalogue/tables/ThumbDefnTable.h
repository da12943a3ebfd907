#pragma once
// CDBThumbDefnTable: the table "ThumbDefn", the thumbnail sizes a catalogue keeps. Each row has
// a thumbnail table of its own ("Thumb<id>", ThumbTable.h). A catalogue holds the two standard
// sizes from its first opening on: 240 x 240 and 120 x 120, quality 70, in that id order. Rows
// are never added, changed or removed afterwards; the table takes no part in the table dump or
// in merges.
//
// Threads: as every table, used by the thread that holds its connection.

#include "catalogue/tables/DBTableBase.h"
#include "catalogue/tables/TableRecords.h"

#include <cstdint>

class CDBThumbDefnTable : public CDBTableBase {
public:
    explicit CDBThumbDefnTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    // The two standard definitions, stopping at the first failure.
    int AddDefaultRecords() override;
    // Writes nothing.
    int ExportTableToXml(xmlCatalog* catalog, int progressNumber, ProgressQueue* queue) override;
    // Says that the table is being merged and merges no row.
    int MergeFromTable(CDBTableBase* source, int flags, MaintenanceProgress* callback) override;
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);

    int ReadRecord(CDBThumbDefnRec& record);
    // Appends a row and fills the record's id and TS.
    int AddRecord(CDBThumbDefnRec& record);
    // Every live row in id order into an owning collection; DB_STATUS_DUPLICATE_KEY, stopping
    // there, for an id the collection holds already.
    int GetThumbDefnList(ThumbDefnRecCollection& list);
};
