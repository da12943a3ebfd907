#pragma once
// CDBConfigTable: the table "Config" of every catalogue. Its last record in file order carries
// the catalogue's version (major, minor, patch), an attribute word (0 in every record written)
// and three backup settings; records are only ever appended, so the version in force is the
// one written last. Connecting reads it to accept or refuse a catalogue (CheckVersion), the
// upgrade to decide on an upgrade, and the catalogue export writes its version text.
//
// Threads: as every table, used by the thread that holds its connection.

#include "catalogue/tables/DBTableBase.h"
#include "catalogue/tables/TableRecords.h"

#include <cstdint>
#include <string>

// CheckVersion's answers.
enum : int {
    DB_VERSION_UNREADABLE = 0,
    DB_VERSION_OLDER = 1,
    DB_VERSION_SAME = 2,
    DB_VERSION_NEWER = 3,
};

class CDBConfigTable : public CDBTableBase {
public:
    explicit CDBConfigTable(ITableConnection* connection) : CDBTableBase(connection) {}

    int Create() override;
    int Open(int flag) override;
    // Appends the record of version 1.0.0, as a new catalogue has it.
    int AddDefaultRecords() override;
    // Appends a copy of the source's current record and gives its new CONF_ID.
    int RestoreRecord(CDBTableBase* source, std::int64_t& lastId) override;
    // Names the id column; the table has no index of its own.
    int GetTagInfo(DBTagList& tags, std::string& idColumn, const char* alias) override;
    int CreateTableAs(const char* name, int flags);

    // Appends the record (its id and TS are the engine's) and reads the new id back into it.
    int AddConfigRecord(CDBConfigRec& record);
    // The last record in file order; DB_STATUS_NOT_FOUND for an empty table.
    int GetConfigRecord(CDBConfigRec& record);
    // The last record's version against 1.0 (the patch level does not count): older (major
    // below 1, or a negative minor), the same (1.0), newer, or unreadable.
    int CheckVersion();
    // "major.minor.patch" of the last record.
    int GetVersionString(std::string& text);
};
