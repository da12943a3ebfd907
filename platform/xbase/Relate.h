#pragma once
// Relation sets (RELATE4) and expression handles (EXPR4) behind the calls of XBase.h.
//
// A relation set is a tree: the top master table and its slaves, each slave related to its master
// through a tag of its own and an expression on the master. A walk is worked out as a whole when
// it starts (relate4top, relate4bottom, relate4count): the master's records in order, each with
// every combination of its slaves' records, kept when the query holds, then sorted. The moves then
// position every table of the set on the composite record. A query whose top-level .AND. holds a
// comparison of an indexed master column with a constant, or (C = a).OR.(C = b)... on one, reads
// only the records in those key ranges. A set without slaves, tag or memos in its query tests the
// records where they lie in large blocks of the file.
// Used by the one thread that holds the engine instance; the tables must stay open while the set
// lives. Sets that were not freed end when the instance closes all its tables.

#include "platform/xbase/Data.h"
#include "platform/xbase/Expr.h"
#include "platform/xbase/Index.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace xbase {

struct ExprHandle {
    std::unique_ptr<Expr> expr;
    std::string text; // expr4str's answer
};

class RelationSet;
class HeldIndexes;

struct Relate {
    RelationSet* set = nullptr;
    Relate* master = nullptr;
    Data* data = nullptr;
    std::unique_ptr<Expr> masterExpr; // on the master's table
    std::string masterText;           // as written
    Tag* tag = nullptr;
    int type = relate4exact;
    int errorAction = relate4blank;
    std::size_t slot = 0; // in the set's composite records
    std::vector<std::unique_ptr<Relate>> slaves;
    // The last look-up in the tag: master records in a row often share a key (the assets of one
    // folder), and its answer holds while the index version stays.
    struct Found {
        bool valid = false;
        bool all = false;
        std::uint64_t version = 0;
        std::string key;
        std::vector<long> recs;
    } found;
};

class RelationSet {
public:
    explicit RelationSet(Data& master);
    ~RelationSet();
    RelationSet(const RelationSet&) = delete;
    RelationSet& operator=(const RelationSet&) = delete;

    Relate& top() { return top_; }
    int addSlave(Relate& master, Data& slave, const char* masterExpr, Tag* tag, Relate*& out);
    void setQuery(const char* text);
    void setSort(const char* text);
    void setRetain(bool on) { retain_ = on; }
    int optimizeable();

    int first(bool atEnd);
    int skip(long n);
    int skipMaster(long n);
    // Every composite record from the first, each shown to visit; between (if any) runs between
    // stretches (see relate4walk).
    int walk(const std::function<int()>& visit, const std::function<int()>& between);
    long count();
    // The master record of every composite record, in order (once for rows of one master that
    // follow one another); those marked deleted when the set was worked out are left out. No row
    // is shown.
    int masterRecords(std::vector<long>& out);
    // Positions the slaves of one relate for its table's current record (first match of a scan).
    int positionSlaves(Relate& relate);
    int close(bool closeFiles);

private:
    struct Range; // the key range of an indexed query term
    int prepare();
    int build();
    int candidates(std::vector<long>& out, bool& used);
    bool findRanges(std::vector<Range>& ranges);
    int readRange(Range& range, std::vector<long>& out);
    int orderBySelected(std::vector<long>& recs);
    Relate* driver(Relate& r, long& estimate);
    int driveKeys(Relate& r, long limit, std::vector<std::string>& keys, bool& used);
    int readKeys(Tag& over, std::size_t partial, const std::vector<std::string>& keys, long limit,
                 std::vector<long>& out, bool& used);
    int drive(std::vector<long>& out, bool& used);
    int visitInRecordOrder(const std::vector<long>& recs, HeldIndexes& held);
    bool scannable() const;
    int scanMaster();
    int visitMaster();
    int expand(std::size_t i, std::vector<long>& current);
    int matches(Relate& slave, bool all, std::vector<long>& out);
    int sortRows();
    // Whether the sort order is one column of the master's record (its key can be taken from the
    // record alone, wherever the other tables stand).
    bool sortsByMasterColumn() const;
    void noteRow();
    int show(long row);

    CODE4* code_; // outlives the set
    Relate top_;
    std::vector<Relate*> relates_; // top first, then the slaves depth-first
    std::string query_, sort_;
    std::unique_ptr<Expr> queryExpr_, sortExpr_;
    bool retain_ = false;
    bool built_ = false;
    bool fresh_ = false;      // built by relate4count and not walked yet
    bool terminated_ = false; // the walk ends with r4terminate after its rows
    bool optimized_ = false;
    std::vector<long> rows_; // relates_.size() record numbers per composite record (0: blank)
    // The sort key of each row, taken while the build had its records at hand (empty when it
    // could not: sortRows then shows each row).
    std::vector<Value> sortKeys_;
    bool keyAtRow_ = false;
    std::vector<long> deletedMasters_; // master records found marked deleted during the build
    // Kept from one master record to the next: the record numbers of the row being made, and the
    // matches of each slave (one list per depth of the expansion).
    std::vector<long> rowAtVisit_;
    std::vector<std::vector<long>> matchesAt_;
    long current_ = -1;
};

} // namespace xbase
