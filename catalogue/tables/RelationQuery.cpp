#include "catalogue/tables/RelationQuery.h"

#include "platform/xbase/Walk.h"

#ifdef LUMVEX_RECORD_QUERIES
#include <mutex>
#include <utility>

namespace {

std::mutex& RecordLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<RecordedQuery>& Recorded()
{
    static std::vector<RecordedQuery> walks;
    return walks;
}

} // namespace

std::vector<RecordedQuery> TakeRecordedQueries()
{
    std::lock_guard<std::mutex> hold(RecordLock());
    return std::exchange(Recorded(), {});
}
#endif

RelationQuery::RelationQuery(CDBTableBase& master) : master_(master)
{
    if (master.IsOpen())
        relation_ = relate4init(master.GetDataHandle());
}

RelationQuery::~RelationQuery()
{
    if (relation_)
        relate4free(relation_);
}

int RelationQuery::AddSlave(CDBTableBase& slave, const char* masterExpression, const char* tagName, int errorAction,
                            int type, RELATE4* under, RELATE4** made)
{
    if (!relation_ || !slave.IsOpen())
        return DB_STATUS_TABLE_MISSING;
    RELATE4* related = relate4createSlave(under ? under : relation_, slave.GetDataHandle(), masterExpression,
                                          slave.FindTag(tagName));
    if (made)
        *made = related;
    if (!related)
        return master_.ToStatus(error4code(master_.GetEngine()) < 0 ? error4code(master_.GetEngine()) : e4relate);
    int rc = relate4errorAction(related, errorAction);
    if (rc >= 0)
        rc = relate4type(related, type);
    return master_.ToStatus(rc < 0 ? rc : r4success);
}

int RelationQuery::SetQuery(const char* query)
{
    if (!relation_)
        return DB_STATUS_TABLE_MISSING;
    query_ = query ? query : "";
    return master_.ToStatus(relate4querySet(relation_, query));
}

int RelationQuery::SetSort(const char* sort)
{
    if (!relation_)
        return DB_STATUS_TABLE_MISSING;
    return master_.ToStatus(relate4sortSet(relation_, sort));
}

void RelationQuery::Record()
{
#ifdef LUMVEX_RECORD_QUERIES
    RecordedQuery walk{master_.GetAlias(), query_, relate4optimizeable(relation_)};
    std::lock_guard<std::mutex> hold(RecordLock());
    Recorded().push_back(std::move(walk));
#endif
}

// A move's answer: success for a record, DB_STATUS_NOT_FOUND at the end, else its status.
int RelationQuery::MoveStatus(int rc)
{
    if (rc == r4success)
        return DB_STATUS_SUCCESS;
    if (rc == r4eof || rc == r4bof)
        return DB_STATUS_NOT_FOUND;
    int status = master_.ToStatus(rc);
    return status == DB_STATUS_SUCCESS ? DB_STATUS_NOT_FOUND : status;
}

int RelationQuery::ForEach(const std::function<int()>& visit)
{
    if (!relation_)
        return DB_STATUS_TABLE_MISSING;
    Record();
    int status = MoveStatus(relate4top(relation_));
    while (status == DB_STATUS_SUCCESS) {
        if ((status = visit()) != DB_STATUS_SUCCESS)
            return status;
        status = MoveStatus(relate4skip(relation_, 1));
    }
    return status == DB_STATUS_NOT_FOUND ? DB_STATUS_SUCCESS : status;
}

int RelationQuery::ForEachRead(const std::function<int()>& visit) { return ForEachRead(visit, nullptr); }

int RelationQuery::ForEachRead(const std::function<int()>& visit, const std::function<int()>& between)
{
    if (!relation_)
        return DB_STATUS_TABLE_MISSING;
    Record();
    // The caller's own statuses are kept apart from the engine's answers.
    int visited = DB_STATUS_SUCCESS;
    auto own = [&](const std::function<int()>& call) {
        visited = call();
        return visited == DB_STATUS_SUCCESS ? r4success : r4terminate;
    };
    auto step = [&] {
        if (const int answer = own(visit); !between || visited != kPause)
            return answer;
        visited = DB_STATUS_SUCCESS;
        return r4pause;
    };
    const int rc = between ? relate4walk(relation_, step, [&] { return own(between); })
                           : relate4walk(relation_, [&] { return own(visit); });
    if (visited != DB_STATUS_SUCCESS)
        return visited;
    if (rc == r4success)
        return DB_STATUS_SUCCESS;
    const int status = MoveStatus(rc);
    return status == DB_STATUS_NOT_FOUND ? DB_STATUS_SUCCESS : status;
}

int RelationQuery::First(int& found)
{
    found = 0;
    if (!relation_)
        return DB_STATUS_TABLE_MISSING;
    Record();
    int status = MoveStatus(relate4top(relation_));
    if (status == DB_STATUS_NOT_FOUND)
        return DB_STATUS_SUCCESS;
    found = status == DB_STATUS_SUCCESS ? 1 : 0;
    return status;
}

int RelationQuery::Count(long& count)
{
    count = 0;
    if (!relation_)
        return DB_STATUS_TABLE_MISSING;
    Record();
    long n = relate4count(relation_);
    if (n < 0)
        return master_.ToStatus(static_cast<int>(n));
    count = n;
    return DB_STATUS_SUCCESS;
}

int FindFirstId(CDBTableBase& table, const std::string& query, const char* idColumn, int& found, std::int64_t& id)
{
    RelationQuery relation(table);
    int status = relation.SetQuery(query.c_str());
    if (status == DB_STATUS_SUCCESS)
        status = relation.First(found);
    if (status == DB_STATUS_SUCCESS && found)
        id = table.GetFieldInt64(table.FindColumn(idColumn));
    return status;
}
