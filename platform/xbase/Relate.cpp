#include "platform/xbase/Relate.h"
#include "platform/xbase/Walk.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <numeric>
#include <strings.h>

namespace xbase {

namespace {

std::string Normalised(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t')
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

int Report(Data& d, int rc, const ExprError* error = nullptr)
{
    if (rc < 0) {
        d.code().errorCode = rc;
        if (error)
            d.code().state()->exprError = *error;
    }
    return rc;
}

} // namespace

// The indexes of every table of a set, held against writers for a stretch of a walk: each index's
// header is looked at once per stretch instead of once per step, and a writer waits at most one
// stretch (the guards are let go and taken again between stretches).
class HeldIndexes {
public:
    explicit HeldIndexes(const std::vector<Relate*>& relates) : relates_(relates) { take(); }
    // After each master record: a new stretch every kStretch records.
    void step()
    {
        if (++steps_ % kStretch != 0)
            return;
        guards_.clear();
        take();
    }
    // The same, with between run at the end of a stretch (or at once when asked) while nothing is
    // held: its answer, and nothing taken again unless it is r4success.
    int step(const std::function<int()>& between, bool now)
    {
        if (!between || (!now && (steps_ + 1) % kStretch != 0)) {
            step();
            return r4success;
        }
        ++steps_;
        guards_.clear();
        const int rc = between();
        if (rc == r4success)
            take();
        return rc;
    }

private:
    static constexpr unsigned kStretch = 2048;
    void take()
    {
        for (Relate* r : relates_)
            if (r->data && r->data->index())
                guards_.push_back(std::make_unique<Index::ReadGuard>(r->data->index(), true));
    }
    const std::vector<Relate*>& relates_;
    std::vector<std::unique_ptr<Index::ReadGuard>> guards_;
    unsigned steps_ = 0;
};

struct RelationSet::Range {
    Tag* tag = nullptr;
    int compare = '=';
    std::string key;
    std::size_t partial = 0;
};

RelationSet::RelationSet(Data& master) : code_(&master.code())
{
    top_.set = this;
    top_.data = &master;
    relates_.push_back(&top_);
    code_->state()->relations.push_back(this);
}

RelationSet::~RelationSet()
{
    auto& list = code_->state()->relations;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

int RelationSet::addSlave(Relate& master, Data& slave, const char* masterExpr, Tag* tag, Relate*& out)
{
    if (!masterExpr || !tag || &tag->index().data() != &slave)
        return Report(slave, e4parm);
    for (Relate* r : relates_)
        if (r->data == &slave)
            return Report(slave, e4relate); // a table appears once in a set
    auto r = std::make_unique<Relate>();
    ExprError error;
    int rc = Expr::parse(masterExpr, *master.data, r->masterExpr, &error);
    if (rc != r4success)
        return Report(slave, rc, &error);
    bool charKey = tag->keyType() == ValueType::Char;
    if (charKey != (r->masterExpr->type() == ValueType::Char) || r->masterExpr->type() == ValueType::Logical)
        return Report(slave, e4relate);
    r->masterText = masterExpr;
    r->set = this;
    r->master = &master;
    r->data = &slave;
    r->tag = tag;
    out = r.get();
    master.slaves.push_back(std::move(r));
    // Depth-first order: a slave comes after its master and before its master's later slaves.
    relates_.clear();
    std::vector<Relate*> stack{&top_};
    while (!stack.empty()) {
        Relate* x = stack.back();
        stack.pop_back();
        relates_.push_back(x);
        for (auto it = x->slaves.rbegin(); it != x->slaves.rend(); ++it)
            stack.push_back(it->get());
    }
    for (std::size_t i = 0; i < relates_.size(); ++i)
        relates_[i]->slot = i;
    built_ = false;
    return r4success;
}

void RelationSet::setQuery(const char* text)
{
    query_ = text ? text : "";
    built_ = false;
}

void RelationSet::setSort(const char* text)
{
    sort_ = text ? text : "";
    built_ = false;
}

// Parses the query and sort order now, so that they call the calculations registered by now.
int RelationSet::prepare()
{
    ExprError error;
    queryExpr_.reset();
    sortExpr_.reset();
    Data& master = *top_.data;
    if (!query_.empty()) {
        int rc = Expr::parse(query_, master, queryExpr_, &error);
        if (rc != r4success)
            return Report(master, rc, &error);
        if (queryExpr_->type() != ValueType::Logical) {
            error = {e4typeSub, "a query must be a logical expression"};
            return Report(master, e4typeSub, &error);
        }
    }
    if (!sort_.empty()) {
        int rc = Expr::parse(sort_, master, sortExpr_, &error);
        if (rc != r4success)
            return Report(master, rc, &error);
    }
    return r4success;
}

// The key range of one constant in a tag; false when the tag cannot answer the comparison.
static bool KeyRange(Tag& tag, int compare, const Value& constant, std::string& key, std::size_t& partial)
{
    if (tag.keyType() == ValueType::Char && constant.type == ValueType::Char && compare == '=')
        return constant.text.size() <= tag.keyLength() &&
               tag.seekKey(constant.text.data(), constant.text.size(), key, partial) == r4success;
    if (tag.keyType() == ValueType::Number && constant.type == ValueType::Number && compare != '#') {
        partial = tag.keyLength();
        return tag.seekKeyDouble(constant.number, key) == r4success;
    }
    return false;
}

bool RelationSet::findRanges(std::vector<Range>& ranges)
{
    Data& master = *top_.data;
    if (!queryExpr_ || !master.index())
        return false;
    std::vector<Expr::ColumnTerm> terms;
    bool notDeleted = false;
    queryExpr_->columnTerms(terms, notDeleted);
    for (const auto& term : terms) {
        for (auto& tag : master.index()->tags()) {
            const TagSpec& spec = tag->spec();
            if (Normalised(spec.expression) != Normalised(term.column))
                continue;
            // A unique tag that left a duplicate key out would miss that record.
            bool complete = false;
            if (spec.unique != 0 && (master.index()->complete(*tag, complete) != r4success || !complete))
                continue;
            if (spec.descending && term.compare != '=' && term.compare != 'o')
                continue; // ranges are read in ascending key order
            if (!spec.filter.empty() && !(notDeleted && Normalised(spec.filter) == ".NOT.DELETED()"))
                continue; // the tag would leave out records the query takes
            ranges.clear();
            bool any = term.compare == 'o';
            for (const Value& constant : any ? term.anyOf : std::vector<Value>{term.constant}) {
                Range range;
                range.tag = tag.get();
                range.compare = any ? '=' : term.compare;
                if (!KeyRange(*tag, range.compare, constant, range.key, range.partial))
                    break;
                ranges.push_back(std::move(range));
            }
            if (ranges.size() == (any ? term.anyOf.size() : 1))
                return true;
        }
    }
    ranges.clear();
    return false;
}

int RelationSet::readRange(Range& range, std::vector<long>& out)
{
    Tag& tag = *range.tag;
    Index::ReadGuard guard(&tag.index());
    int rc = tag.index().refresh();
    if (rc != r4success)
        return rc;
    Cursor c;
    bool below = range.compare == '<' || range.compare == 'l';
    rc = below ? tag.edge(c, false) : tag.find(range.key, range.partial, c);
    if (rc < 0)
        return rc;
    for (; c.valid(); rc = tag.step(c, true)) {
        if (rc < 0)
            return rc;
        int order = c.key().compare(0, range.partial, std::string_view(range.key).substr(0, range.partial));
        if ((range.compare == '=' && order != 0) || (range.compare == '<' && order >= 0) ||
            (range.compare == 'l' && order > 0))
            break;
        if (range.compare == '>' && order == 0)
            continue;
        out.push_back(static_cast<long>(c.rec()));
    }
    return rc < 0 ? rc : r4success;
}

// Records found through another tag come in the order of the selected one (keys, then record
// numbers; read backwards for a descending tag), without those its filter leaves out.
int RelationSet::orderBySelected(std::vector<long>& recs)
{
    Data& master = *top_.data;
    Tag* selected = master.selected();
    if (!selected) {
        std::sort(recs.begin(), recs.end());
        return r4success;
    }
    std::vector<std::pair<std::string, long>> keyed;
    for (long rec : recs) {
        int rc = master.go(rec);
        if (rc != r4success)
            return rc;
        if (!selected->includes(master.record()))
            continue;
        std::string key;
        selected->key(master.record(), key);
        keyed.emplace_back(std::move(key), rec);
    }
    std::sort(keyed.begin(), keyed.end());
    if (selected->descending())
        std::reverse(keyed.begin(), keyed.end());
    recs.clear();
    for (auto& k : keyed)
        recs.push_back(k.second);
    return r4success;
}

int RelationSet::optimizeable()
{
    if (prepare() != r4success)
        return 0;
    std::vector<Range> ranges;
    return findRanges(ranges) ? 1 : 0;
}

int RelationSet::matches(Relate& slave, bool all, std::vector<long>& out)
{
    Value v;
    slave.masterExpr->evaluate(v);
    Tag& tag = *slave.tag;
    std::string key;
    std::size_t partial = 0;
    int rc = v.type == ValueType::Char ? tag.seekKey(v.text.data(), v.text.size(), key, partial)
                                       : tag.seekKeyDouble(v.number, key);
    if (v.type != ValueType::Char)
        partial = key.size();
    Index::ReadGuard guard(&tag.index());
    if (rc == r4success)
        rc = tag.index().refresh();
    if (rc != r4success)
        return rc;
    key.resize(partial);
    // The refresh above counted any change made since (here or by another opener).
    Relate::Found& last = slave.found;
    if (last.valid && last.all == all && last.version == tag.index().version() && last.key == key) {
        out.insert(out.end(), last.recs.begin(), last.recs.end());
        return r4success;
    }
    last.valid = false;
    const std::size_t first = out.size();
    Cursor c;
    rc = tag.find(key, partial, c);
    while (rc == r4success && c.valid() && c.keyStarts(key, partial)) {
        out.push_back(static_cast<long>(c.rec()));
        if (!all)
            break;
        rc = tag.step(c, true);
    }
    if (rc < 0)
        return rc;
    last.recs.assign(out.begin() + static_cast<long>(first), out.end());
    last.key = std::move(key);
    last.all = all;
    last.version = tag.index().version();
    last.valid = true;
    return r4success;
}

// Positions slave i (depth-first order) and those after it for every combination, then keeps the
// composite records that the query takes.
int RelationSet::expand(std::size_t i, std::vector<long>& current)
{
    if (i == relates_.size()) {
        if (queryExpr_) {
            Value v;
            queryExpr_->evaluate(v);
            if (!v.logical)
                return r4success;
        }
        rows_.insert(rows_.end(), current.begin(), current.end());
        noteRow();
        return r4success;
    }
    Relate& slave = *relates_[i];
    // Deeper slaves use lists of their own, so this one stays as it is while they expand.
    std::vector<long>& recs = matchesAt_[i];
    recs.clear();
    if (current[slave.master->slot] != 0) {
        int rc = matches(slave, slave.type == relate4scan, recs);
        if (rc != r4success)
            return rc;
        if (recs.empty() && slave.errorAction == relate4skipRec)
            return r4success;
        if (recs.empty() && slave.errorAction == relate4terminate)
            return r4terminate;
    }
    if (recs.empty())
        recs.push_back(0); // a blank record, as for the slaves of a blank master
    // Only the query and the slave's own slaves read its record here: the walk shows it later.
    const bool read = queryExpr_ || !slave.slaves.empty();
    for (long rec : recs) {
        int rc = !read ? r4success : rec ? slave.data->go(rec) : slave.data->showBlank();
        if (rc != r4success)
            return rc;
        current[i] = rec;
        if ((rc = expand(i + 1, current)) != r4success)
            return rc;
    }
    return r4success;
}

int RelationSet::visitMaster()
{
    rowAtVisit_.assign(relates_.size(), 0);
    matchesAt_.resize(relates_.size());
    rowAtVisit_[0] = top_.data->recNo();
    if (top_.data->deleted())
        deletedMasters_.push_back(rowAtVisit_[0]);
    return expand(1, rowAtVisit_);
}

// At a row just found, every table the query reads stands on the row's record (and the master
// always does): its sort key is taken now rather than by showing the row again later.
void RelationSet::noteRow()
{
    if (keyAtRow_) {
        sortKeys_.emplace_back();
        sortExpr_->evaluate(sortKeys_.back());
    }
}

bool RelationSet::sortsByMasterColumn() const
{
    if (!sortExpr_)
        return false;
    std::string name = Normalised(sort_);
    Field* f = top_.data->field(name.c_str());
    return f && !f->memo();
}

int RelationSet::candidates(std::vector<long>& out, bool& used)
{
    std::vector<Range> ranges;
    used = findRanges(ranges);
    if (!used)
        return r4success;
    for (Range& range : ranges) {
        int rc = readRange(range, out);
        if (rc != r4success)
            return rc;
    }
    if (ranges.size() > 1) {
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    return orderBySelected(out);
}

// A tag of data that holds every record under the value of the expression text.
static Tag* TagOver(Data& data, const std::string& text)
{
    if (!data.index())
        return nullptr;
    for (auto& tag : data.index()->tags()) {
        const TagSpec& spec = tag->spec();
        if (!spec.filter.empty() || Normalised(spec.expression) != Normalised(text))
            continue;
        bool complete = false;
        if (spec.unique != 0 && (data.index()->complete(*tag, complete) != r4success || !complete))
            continue;
        return tag.get();
    }
    return nullptr;
}

// Whether the master records of a slave that skips unmatched masters can be read from a tag of
// the master (over), given the keys of the slave's tag: partial is the number of leading bytes
// that a match compares. A character value is compared on the width of its column, so only a
// column (not an expression of varying width) qualifies.
static bool Drivable(Relate& slave, Tag*& over, std::size_t& partial)
{
    if (slave.errorAction != relate4skipRec || !slave.master)
        return false;
    Data& master = *slave.master->data;
    over = TagOver(master, slave.masterText);
    if (!over)
        return false;
    if (slave.masterExpr->type() != ValueType::Char) {
        partial = over->keyLength();
        return over->keyType() != ValueType::Char && over->keyLength() == slave.tag->keyLength();
    }
    std::string name = slave.masterText;
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\t'; }), name.end());
    if (!master.field(name.c_str()))
        return false;
    partial = std::min<std::size_t>(slave.masterExpr->width(), slave.tag->keyLength());
    return over->keyType() == ValueType::Char && over->keyLength() >= partial;
}

// The slave of r through which the fewest records lead to r's (estimate: the smallest table at
// the end of a chain of such slaves), or null.
Relate* RelationSet::driver(Relate& r, long& estimate)
{
    Relate* best = nullptr;
    for (auto& s : r.slaves) {
        Tag* over = nullptr;
        std::size_t partial = 0;
        if (!Drivable(*s, over, partial))
            continue;
        long below = s->data->recCount();
        long deeper = 0;
        if (driver(*s, deeper))
            below = std::min(below, deeper);
        if (!best || below < estimate) {
            best = s.get();
            estimate = below;
        }
    }
    return best;
}

// The records whose key in over starts with one of keys' first partial bytes (sorted by number);
// used is false when there would be more than limit.
int RelationSet::readKeys(Tag& over, std::size_t partial, const std::vector<std::string>& keys, long limit,
                          std::vector<long>& out, bool& used)
{
    used = false;
    for (const std::string& key : keys) {
        Range range;
        range.tag = &over;
        range.key = key.substr(0, partial);
        range.partial = partial;
        int rc = readRange(range, out);
        if (rc != r4success)
            return rc;
        if (static_cast<long>(out.size()) > limit)
            return r4success;
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    used = true;
    return r4success;
}

// The keys (in r's tag) of r's records that can stand in a composite record: found through the
// slave chain that leads to the fewest records, or else every key of r's tag. used is false
// when there are more than limit records on the way.
int RelationSet::driveKeys(Relate& r, long limit, std::vector<std::string>& keys, bool& used)
{
    used = false;
    long estimate = 0;
    Relate* below = driver(r, estimate);
    if (below && estimate < r.data->recCount()) {
        std::vector<std::string> lower;
        int rc = driveKeys(*below, limit, lower, used);
        if (rc != r4success || !used)
            return rc;
        Tag* over = nullptr;
        std::size_t partial = 0;
        Drivable(*below, over, partial);
        std::vector<long> recs;
        if ((rc = readKeys(*over, partial, lower, limit, recs, used)) != r4success || !used)
            return rc;
        for (long rec : recs) {
            if ((rc = r.data->go(rec)) != r4success)
                return rc;
            if (!r.tag->includes(r.data->record()))
                continue;
            keys.emplace_back();
            r.tag->key(r.data->record(), keys.back());
        }
    } else {
        Tag& tag = *r.tag;
        Index::ReadGuard guard(&tag.index());
        int rc = tag.index().refresh();
        if (rc != r4success)
            return rc;
        Cursor c;
        for (rc = tag.edge(c, false); c.valid(); rc = tag.step(c, true)) {
            if (rc < 0)
                return rc;
            if (keys.empty() || c.key() != keys.back())
                keys.emplace_back(c.key());
            if (static_cast<long>(keys.size()) > limit)
                return r4success;
        }
        if (rc < 0)
            return rc;
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    used = true;
    return r4success;
}

// Without a query that an index answers: when a slave that skips unmatched masters leads, through
// its tag (or a chain of such slaves), to far fewer records than the master has, only the master
// records under those keys are visited. An error action that ends the walk needs every master
// visited in order, so such a set walks them all.
int RelationSet::drive(std::vector<long>& out, bool& used)
{
    used = false;
    Data& master = *top_.data;
    for (Relate* r : relates_)
        if (r->errorAction == relate4terminate)
            return r4success;
    long estimate = 0;
    Relate* below = driver(top_, estimate);
    if (!below || estimate > master.recCount() / 4)
        return r4success;
    // The master's tag must hold the record still in its buffer, as a walk from the top would.
    int rc = master.writePending();
    if (rc != r4success)
        return rc;
    const long limit = std::max<long>(master.recCount() / 2, 1);
    std::vector<std::string> keys;
    rc = driveKeys(*below, limit, keys, used);
    if (rc != r4success || !used)
        return rc;
    Tag* over = nullptr;
    std::size_t partial = 0;
    Drivable(*below, over, partial);
    return readKeys(*over, partial, keys, limit, out, used);
}

// Visits the master records (sorted by number, so that they are read in file order), then puts
// their composite records in the order of the selected tag, as a walk through it would give them.
int RelationSet::visitInRecordOrder(const std::vector<long>& recs, HeldIndexes& held)
{
    Data& master = *top_.data;
    Tag* selected = master.selected();
    struct Group {
        std::string key;
        long rec = 0;
        std::size_t first = 0, end = 0;
    };
    std::vector<Group> groups;
    struct Expecting {
        Data& data;
        ~Expecting() { data.expectRecords(nullptr, 0); }
    } expecting{master};
    master.expectRecords(recs.data(), recs.size());
    for (long rec : recs) {
        int rc = master.go(rec);
        if (rc != r4success)
            return rc;
        Group g;
        g.rec = rec;
        g.first = rows_.size();
        if (selected) {
            if (!selected->includes(master.record()))
                continue;
            selected->key(master.record(), g.key);
        }
        if ((rc = visitMaster()) != r4success)
            return rc;
        held.step();
        g.end = rows_.size();
        if (g.end > g.first)
            groups.push_back(std::move(g));
    }
    std::sort(groups.begin(), groups.end(),
              [](const Group& a, const Group& b) { return a.key != b.key ? a.key < b.key : a.rec < b.rec; });
    if (selected && selected->descending())
        std::reverse(groups.begin(), groups.end());
    std::vector<long> ordered;
    ordered.reserve(rows_.size());
    for (const Group& g : groups)
        ordered.insert(ordered.end(), rows_.begin() + static_cast<long>(g.first), rows_.begin() + static_cast<long>(g.end));
    rows_ = std::move(ordered);
    if (!sortKeys_.empty()) {
        const std::size_t width = relates_.size();
        std::vector<Value> keys;
        keys.reserve(sortKeys_.size());
        for (const Group& g : groups)
            for (std::size_t r = g.first / width; r < g.end / width; ++r)
                keys.push_back(std::move(sortKeys_[r]));
        sortKeys_ = std::move(keys);
    }
    return r4success;
}

// Without slaves, a tag or memos, the query reads only the record's bytes: the file is read in
// large blocks and each record tested where it lies.
bool RelationSet::scannable() const
{
    return relates_.size() == 1 && !top_.data->selected() && queryExpr_ && !queryExpr_->readsMemo();
}

int RelationSet::scanMaster()
{
    Data& master = *top_.data;
    int rc = master.writePending();
    if (rc != r4success)
        return rc;
    Value v;
    const bool keyed = sortsByMasterColumn();
    return master.scan([&](long recNo, const char* record) {
        queryExpr_->evaluate(record, v);
        if (!v.logical)
            return r4success;
        rows_.push_back(recNo);
        if (record[0] == '*')
            deletedMasters_.push_back(recNo);
        if (keyed) {
            sortKeys_.emplace_back();
            sortExpr_->evaluate(record, sortKeys_.back());
        }
        return r4success;
    });
}

int RelationSet::build()
{
    rows_.clear();
    sortKeys_.clear();
    deletedMasters_.clear();
    built_ = false;
    terminated_ = false;
    current_ = -1;
    int rc = prepare();
    if (rc != r4success)
        return rc;
    // With a query every table stands on the row's record when the row is found.
    keyAtRow_ = sortExpr_ && (queryExpr_ || sortsByMasterColumn());
    Data& master = *top_.data;
    // A change still in a table's buffer is written before its index is held, not by the first
    // move under the hold: a write there would have to turn the shared side into the exclusive
    // one, which another holder could refuse.
    for (Relate* r : relates_)
        if ((rc = r->data->writePending()) != r4success)
            return Report(*r->data, rc);
    std::vector<long> recs;
    HeldIndexes held(relates_);
    rc = candidates(recs, optimized_);
    bool driven = false;
    if (rc == r4success && !optimized_)
        rc = drive(recs, driven);
    if (rc != r4success)
        return Report(master, rc);
    if (driven) {
        rc = visitInRecordOrder(recs, held);
    } else if (optimized_) {
        for (long rec : recs) {
            if ((rc = master.go(rec)) != r4success || (rc = visitMaster()) != r4success)
                break;
            held.step();
        }
    } else if (scannable()) {
        rc = scanMaster();
    } else {
        for (rc = master.top(); rc == r4success; rc = master.skip(1)) {
            if ((rc = visitMaster()) != r4success)
                break;
            held.step();
        }
        if (rc == r4eof)
            rc = r4success;
    }
    if (rc == r4terminate) {
        terminated_ = true;
        rc = r4success;
    }
    if (rc != r4success)
        return Report(master, rc);
    if (sortExpr_ && (rc = sortRows()) != r4success)
        return Report(master, rc);
    sortKeys_.clear();
    std::sort(deletedMasters_.begin(), deletedMasters_.end());
    built_ = true;
    return r4success;
}

int RelationSet::sortRows()
{
    std::size_t width = relates_.size();
    std::size_t n = rows_.size() / width;
    std::vector<Value> keys;
    if (sortKeys_.size() == n) {
        keys = std::move(sortKeys_);
    } else {
        keys.resize(n);
        for (std::size_t r = 0; r < n; ++r) {
            int rc = show(static_cast<long>(r));
            if (rc != r4success)
                return rc;
            sortExpr_->evaluate(keys[r]);
        }
    }
    auto before = [&](const Value& x, const Value& y) {
        if (x.type == ValueType::Char)
            return x.text < y.text;
        if (x.type == ValueType::Logical)
            return x.logical < y.logical;
        return x.number < y.number;
    };
    // Rows found in key order already (ids read in the order they were written) stay as they are,
    // as a stable sort would leave them.
    if (std::is_sorted(keys.begin(), keys.end(), before))
        return r4success;
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return before(keys[a], keys[b]); });
    std::vector<long> sorted;
    sorted.reserve(rows_.size());
    for (std::size_t r : order)
        sorted.insert(sorted.end(), rows_.begin() + static_cast<long>(r * width),
                      rows_.begin() + static_cast<long>((r + 1) * width));
    rows_ = std::move(sorted);
    return r4success;
}

int RelationSet::show(long row)
{
    std::size_t width = relates_.size();
    for (std::size_t i = 0; i < width; ++i) {
        long rec = rows_[static_cast<std::size_t>(row) * width + i];
        int rc = rec ? relates_[i]->data->go(rec) : relates_[i]->data->showBlank();
        if (rc != r4success)
            return rc;
    }
    current_ = row;
    return r4success;
}

long RelationSet::count()
{
    if (!built_ || !retain_) {
        int rc = build();
        if (rc != r4success)
            return rc;
        fresh_ = true;
    }
    return static_cast<long>(rows_.size() / relates_.size());
}

int RelationSet::masterRecords(std::vector<long>& out)
{
    if (!(built_ && (retain_ || fresh_))) {
        int rc = build();
        if (rc != r4success)
            return rc;
    }
    fresh_ = false;
    const std::size_t width = relates_.size();
    long last = 0;
    for (std::size_t r = 0; r < rows_.size(); r += width) {
        const long rec = rows_[r];
        if (rec != last && !std::binary_search(deletedMasters_.begin(), deletedMasters_.end(), rec))
            out.push_back(rec);
        last = rec;
    }
    // Left past the last row, as a walk ends.
    current_ = static_cast<long>(rows_.size() / width);
    top_.data->showBlank();
    return terminated_ ? r4terminate : r4success;
}

int RelationSet::first(bool atEnd)
{
    if (!(built_ && (retain_ || fresh_))) {
        int rc = build();
        if (rc != r4success)
            return rc;
    }
    fresh_ = false;
    long n = static_cast<long>(rows_.size() / relates_.size());
    if (n == 0) {
        current_ = atEnd ? -1 : 0;
        top_.data->showBlank();
        return terminated_ ? r4terminate : r4eof;
    }
    return show(atEnd ? n - 1 : 0);
}

int RelationSet::skip(long n)
{
    if (!built_)
        return Report(*top_.data, e4info);
    long rows = static_cast<long>(rows_.size() / relates_.size());
    // Clamped rather than added, so that no distance overflows.
    long to = n > rows - current_ ? rows : n < -1 - current_ ? -1 : current_ + n;
    if (to >= rows) {
        current_ = rows;
        top_.data->showBlank();
        return terminated_ ? r4terminate : r4eof;
    }
    if (to < 0) {
        current_ = -1;
        top_.data->showBlank();
        return r4bof;
    }
    return show(to);
}

int RelationSet::skipMaster(long n)
{
    if (!built_)
        return Report(*top_.data, e4info);
    std::size_t width = relates_.size();
    long rows = static_cast<long>(rows_.size() / width);
    long at = current_;
    const long direction = n > 0 ? 1 : -1;
    // The walk stops at either end, so that a count of any size takes at most a step per row.
    for (long step = 0; step != n; step += direction) {
        if ((direction > 0 && at >= rows) || (direction < 0 && at < 0))
            break;
        long masterRec = at >= 0 && at < rows ? rows_[static_cast<std::size_t>(at) * width] : 0;
        do
            at += direction;
        while (at >= 0 && at < rows && rows_[static_cast<std::size_t>(at) * width] == masterRec);
    }
    return skip(at - current_);
}

int RelationSet::walk(const std::function<int()>& visit, const std::function<int()>& between)
{
    int rc = first(false);
    // Taken once the rows are found, so that the build keeps its own stretches.
    HeldIndexes held(relates_);
    for (; rc == r4success; rc = skip(1)) {
        rc = visit();
        const bool pause = rc == r4pause && between;
        if ((rc != r4success && !pause) || (rc = held.step(between, pause)) != r4success)
            return rc;
    }
    return rc == r4eof ? r4success : rc;
}

int RelationSet::positionSlaves(Relate& relate)
{
    for (auto& s : relate.slaves) {
        std::vector<long> recs;
        int rc = relate.data->eof() ? r4success : matches(*s, false, recs);
        if (rc != r4success)
            return Report(*s->data, rc);
        if (recs.empty() && s->errorAction == relate4terminate && !relate.data->eof()) {
            s->data->showBlank();
            return r4terminate;
        }
        rc = recs.empty() ? s->data->showBlank() : s->data->go(recs[0]);
        if (rc == r4success)
            rc = positionSlaves(*s);
        if (rc != r4success)
            return rc;
    }
    return r4success;
}

int RelationSet::close(bool closeFiles)
{
    int result = r4success;
    if (closeFiles) {
        for (auto it = relates_.rbegin(); it != relates_.rend(); ++it) {
            int rc = (*it)->data->close();
            if (rc < 0 && result == r4success)
                result = rc;
        }
    }
    return result;
}

} // namespace xbase

// ---- the calls

using xbase::Data;
using xbase::Expr;
using xbase::ExprHandle;
using xbase::RelationSet;
using xbase::Value;
using xbase::ValueType;

namespace {

template <typename Fn> int Guarded(RELATE4* relate, Fn&& fn)
{
    return xbase::NoThrow(&relate->data->code(), e4memory, fn);
}

const char* ExprText(ExprHandle& h);

} // namespace

EXPR4* expr4parse(DATA4* d4, const char* text)
{
    if (!d4 || !text) {
        if (d4)
            d4->code().errorCode = e4parm;
        return nullptr;
    }
    return xbase::NoThrow(&d4->code(), static_cast<EXPR4*>(nullptr), [&]() -> EXPR4* {
        auto h = std::make_unique<ExprHandle>();
        auto& error = d4->code().state()->exprError;
        error = {};
        int rc = Expr::parse(text, *d4, h->expr, &error);
        if (rc != r4success) {
            d4->code().errorCode = rc;
            return nullptr;
        }
        return h.release();
    });
}

void expr4free(EXPR4* expr)
{
    delete expr;
}

const char* expr4errorText(CODE4* c4)
{
    return c4 && c4->state() ? c4->state()->exprError.text.c_str() : "";
}

int expr4type(EXPR4* expr)
{
    if (!expr)
        return e4parm;
    switch (expr->expr->type()) {
    case ValueType::Char:
        return r4str;
    case ValueType::Number:
        return r4num;
    case ValueType::Date:
        return r4date;
    case ValueType::DateTime:
        return r4dateTime;
    default:
        return r4log;
    }
}

int expr4len(EXPR4* expr)
{
    return expr ? static_cast<int>(expr->expr->width()) : e4parm;
}

int expr4true(EXPR4* expr)
{
    if (!expr)
        return e4parm;
    if (expr->expr->type() != ValueType::Logical)
        return e4typeSub;
    Value v;
    expr->expr->evaluate(v);
    return v.logical ? 1 : 0;
}

double expr4double(EXPR4* expr)
{
    if (!expr)
        return 0;
    Value v;
    expr->expr->evaluate(v);
    return v.type == ValueType::Char ? 0 : v.number;
}

const char* expr4str(EXPR4* expr)
{
    if (!expr)
        return "";
    CODE4* c4 = expr->expr->table() ? &expr->expr->table()->code() : nullptr;
    return xbase::NoThrow(c4, "", [&] { return ExprText(*expr); });
}

namespace {

const char* ExprText(ExprHandle& h)
{
    ExprHandle* expr = &h;
    Value v;
    expr->expr->evaluate(v);
    switch (v.type) {
    case ValueType::Char:
        expr->text.swap(v.text);
        break;
    case ValueType::Logical:
        expr->text.assign(1, v.logical ? 'T' : 'F');
        break;
    default: {
        char buffer[64];
        int n = std::snprintf(buffer, sizeof buffer, "%.10g", v.number);
        expr->text.assign(buffer, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
        break;
    }
    }
    return expr->text.c_str();
}

} // namespace

int expr4calcCreate(CODE4* c4, EXPR4* expr, const char* name)
{
    std::unique_ptr<ExprHandle> owned(expr);
    if (!c4 || !c4->state() || !expr || !name || !*name)
        return c4 ? (c4->errorCode = e4parm) : e4parm;
    for (const char* p = name; *p; ++p)
        if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '_')
            return c4->errorCode = e4parm;
    static const char* const kBuiltIn[] = {"DELETED", "UPPER",    "TRIM", "LEFT",   "PADR", "STR",
                                           "STRZERO", "DATETIME", "DTOS", "SUBSTR", "IIF"};
    for (const char* b : kBuiltIn)
        if (strcasecmp(b, name) == 0)
            return c4->errorCode = e4parm;
    return xbase::NoThrow(c4, e4memory, [&] {
        auto calc = std::make_shared<xbase::Calculation>();
        calc->name = name;
        calc->expr = std::move(owned->expr);
        auto& calcs = c4->state()->calcs;
        calcs.erase(std::remove_if(calcs.begin(), calcs.end(),
                                   [&](const auto& c) { return strcasecmp(c->name.c_str(), name) == 0; }),
                    calcs.end());
        calcs.push_back(std::move(calc));
        return r4success;
    });
}

void expr4calcReset(CODE4* c4)
{
    if (c4 && c4->state())
        c4->state()->calcs.clear();
}

RELATE4* relate4init(DATA4* master)
{
    if (!master)
        return nullptr;
    return xbase::NoThrow(&master->code(), static_cast<RELATE4*>(nullptr), [&] {
        auto* set = new RelationSet(*master);
        return &set->top();
    });
}

RELATE4* relate4createSlave(RELATE4* master, DATA4* slave, const char* masterExpr, TAG4* slaveTag)
{
    if (!master || !slave)
        return nullptr;
    return xbase::NoThrow(&slave->code(), static_cast<RELATE4*>(nullptr), [&] {
        RELATE4* out = nullptr;
        return master->set->addSlave(*master, *slave, masterExpr, slaveTag, out) == r4success ? out : nullptr;
    });
}

int relate4type(RELATE4* relate, int type)
{
    if (!relate || (type != relate4exact && type != relate4scan))
        return e4parm;
    int was = relate->type;
    relate->type = type;
    return was;
}

int relate4errorAction(RELATE4* relate, int action)
{
    if (!relate || action < relate4blank || action > relate4terminate)
        return e4parm;
    int was = relate->errorAction;
    relate->errorAction = action;
    return was;
}

int relate4querySet(RELATE4* relate, const char* query)
{
    if (!relate)
        return e4parm;
    return Guarded(relate, [&] {
        relate->set->setQuery(query);
        return r4success;
    });
}

int relate4sortSet(RELATE4* relate, const char* sort)
{
    if (!relate)
        return e4parm;
    return Guarded(relate, [&] {
        relate->set->setSort(sort);
        return r4success;
    });
}

int relate4retain(RELATE4* relate, int retain)
{
    if (!relate)
        return e4parm;
    relate->set->setRetain(retain != 0);
    return r4success;
}

int relate4optimizeable(RELATE4* relate)
{
    return relate ? xbase::NoThrow(&relate->data->code(), 0, [&] { return relate->set->optimizeable(); }) : 0;
}

int relate4top(RELATE4* relate)
{
    return relate ? Guarded(relate, [&] { return relate->set->first(false); }) : e4parm;
}

int relate4bottom(RELATE4* relate)
{
    return relate ? Guarded(relate, [&] { return relate->set->first(true); }) : e4parm;
}

int relate4skip(RELATE4* relate, long n)
{
    return relate ? Guarded(relate, [&] { return relate->set->skip(n); }) : e4parm;
}

int relate4skipMaster(RELATE4* relate, long n)
{
    return relate ? Guarded(relate, [&] { return relate->set->skipMaster(n); }) : e4parm;
}

int relate4walk(RELATE4* relate, const std::function<int()>& visit)
{
    return relate && visit ? Guarded(relate, [&] { return relate->set->walk(visit, nullptr); }) : e4parm;
}

int relate4walk(RELATE4* relate, const std::function<int()>& visit, const std::function<int()>& between)
{
    return relate && visit ? Guarded(relate, [&] { return relate->set->walk(visit, between); }) : e4parm;
}

void d4expectRecords(DATA4* d4, const long* recNos, std::size_t count)
{
    if (d4)
        d4->expectRecords(recNos, count);
}

int relate4masterRecords(RELATE4* relate, std::vector<long>& recNos)
{
    return relate ? Guarded(relate, [&] { return relate->set->masterRecords(recNos); }) : e4parm;
}

long relate4count(RELATE4* relate)
{
    return relate ? xbase::NoThrow(&relate->data->code(), static_cast<long>(e4memory), [&] { return relate->set->count(); })
                  : e4parm;
}

int relate4doOne(RELATE4* relate)
{
    return relate ? Guarded(relate, [&] { return relate->set->positionSlaves(*relate); }) : e4parm;
}

int relate4free(RELATE4* relate, int closeFiles)
{
    if (!relate)
        return e4parm;
    if (relate->master)
        return e4parm; // the set is freed through its top
    RelationSet* set = relate->set;
    CODE4* c4 = &relate->data->code();
    int rc = xbase::NoThrow(c4, e4memory, [&] { return set->close(closeFiles != 0); });
    delete set;
    return rc;
}
