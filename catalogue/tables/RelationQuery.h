#pragma once
// RelationQuery: the one way the catalogue's tables run a relation query over the engine. It
// makes a relation set with a table as its top master, relates slave tables to it (most often a
// CDBTempTable through TEMPID_TAG, keeping only the master records whose id is listed), sets a
// query and a sort, walks the composite records and frees the set on every path, when the
// object goes.
//
// In test builds every walk is recorded with whether the engine answers the query from an index
// (relate4optimizeable), so that tests can show that each FIELD = n query of a table has a tag.
//
// Threads: used by the thread that holds the tables' connection; the tables stay open while the
// query lives. The record of walks has its own lock.

#include "catalogue/tables/DBTableBase.h"

#include <functional>
#include <string>
#include <vector>

class RelationQuery {
public:
    // A relation set over the open master; an empty query with every later call answering
    // DB_STATUS_TABLE_MISSING when the master is not open.
    explicit RelationQuery(CDBTableBase& master);
    ~RelationQuery();
    RelationQuery(const RelationQuery&) = delete;
    RelationQuery& operator=(const RelationQuery&) = delete;

    // Relates slave through its tag to the expression on the master; errorAction says what a
    // master record without a slave record gets (relate4skipRec: it is left out), type how the
    // slave records are found (relate4exact, relate4scan).
    // under names a slave made before as the master instead of the top master; made receives
    // the new slave's relation.
    int AddSlave(CDBTableBase& slave, const char* masterExpression, const char* tagName,
                 int errorAction = relate4skipRec, int type = relate4exact, RELATE4* under = nullptr,
                 RELATE4** made = nullptr);
    // An xBase filter over the tables of the set ("" or null: every record).
    int SetQuery(const char* query);
    int SetSort(const char* sort);

    // Visits every composite record from the top, the tables positioned on it; a visit that
    // answers anything but success stops the walk with that status. Success at the end.
    int ForEach(const std::function<int()>& visit);
    // The same for a visit that changes no table of the set: the records come read ahead.
    int ForEachRead(const std::function<int()>& visit);
    // The same, with between run now and then while no index of the set is held (where the walk
    // may wait on other threads), and after a visit that answers kPause; a status but success
    // from either ends the walk with it.
    static constexpr int kPause = -1;
    int ForEachRead(const std::function<int()>& visit, const std::function<int()>& between);
    // Positions the tables on the first composite record: found 1, or 0 when there is none.
    int First(int& found);
    // The number of composite records.
    int Count(long& count);

    // For walks that move through the set themselves: the set (null when the master is not
    // open), and the note of a walk that test builds keep.
    RELATE4* Handle() const { return relation_; }
    void NoteWalk() { Record(); }

private:
    int MoveStatus(int rc);
    void Record();

    CDBTableBase& master_;
    RELATE4* relation_ = nullptr;
    std::string query_;
};

// The first record of table that the query finds: found 1 and its idColumn, or found 0.
int FindFirstId(CDBTableBase& table, const std::string& query, const char* idColumn, int& found, std::int64_t& id);

#ifdef LUMVEX_RECORD_QUERIES
// One walk of a relation query as test builds record it.
struct RecordedQuery {
    std::string table; // the master's alias
    std::string query;
    int optimizeable = 0;
};
// The walks recorded since the last call.
std::vector<RecordedQuery> TakeRecordedQueries();
#endif
