// The trees of compound index files over their decoded nodes: seeks and walks through cursors,
// inserts that split pages, removals that free them, whole builds and releases.

#include "platform/xbase/Cdx.h"

#include "platform/xbase/Format.h"
#include "platform/xbase/XBase.h"

#include <algorithm>
#include <functional>

namespace xbase {

namespace {

constexpr std::uint16_t kAttrRoot = 1;
constexpr std::uint16_t kAttrLeaf = 2;
constexpr int kMaxDepth = 64;

enum class Fill { Front, Back, Even };

// The ranges of an overfull node's entries that go to pages of their own, in order. A node that
// grew at its end keeps its first pages full and one that grew at its front its last ones: keys
// added in order would otherwise leave a page with a single child on every level, and a tree as
// deep as it is long.
std::vector<std::pair<std::size_t, std::size_t>> Partition(const CdxNode& n, Fill fill)
{
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    const std::size_t count = n.count();
    if (fill == Fill::Even && count >= 2 && n.fitsRange(0, count / 2) && n.fitsRange(count / 2, count))
        return {{0, count / 2}, {count / 2, count}};
    if (fill == Fill::Back) {
        for (std::size_t to = count; to > 0;) {
            std::size_t from = n.fitTo(to);
            ranges.emplace_back(from, to);
            to = from;
        }
        std::reverse(ranges.begin(), ranges.end());
        return ranges;
    }
    for (std::size_t from = 0; from < count;) {
        std::size_t to = n.fitFrom(from);
        ranges.emplace_back(from, to);
        from = to;
    }
    return ranges;
}

} // namespace

int CdxTree::root(std::uint32_t& out)
{
    if (rootEpoch_ == file_->epoch()) {
        out = root_;
        return r4success;
    }
    char p[kPageSize];
    int rc = file_->readPage(header_, p);
    if (rc != r4success)
        return rc;
    out = GetLE32(p);
    if (GetLE16(p + 12) != keyLength_ || out == 0 || out % kPageSize != 0 ||
        std::uint64_t(out) + kPageSize > file_->size())
        return e4index;
    root_ = out;
    rootEpoch_ = file_->epoch();
    return r4success;
}

int CdxTree::setRoot(std::uint32_t page)
{
    int rc = file_->setRoot(header_, page);
    rootEpoch_ = rc == r4success ? file_->epoch() : 0;
    root_ = page;
    return rc;
}

// ---- changes

// Puts a node that may have grown past its page into pages: this one keeps the first part, new
// pages to its right take the rest; out lists the last entry of each with its page.
int CdxTree::spread(std::uint32_t page, std::shared_ptr<const CdxNode> held, CdxNode& n, std::size_t grewFrom,
                    std::size_t grewTo, std::vector<Part>& out)
{
    out.clear();
    if (n.fits()) {
        out.push_back({page, std::move(held)});
        return r4success;
    }
    held.reset();
    Fill fill = grewTo + 1 == n.count() ? Fill::Front : grewFrom == 0 ? Fill::Back : Fill::Even;
    auto ranges = Partition(n, fill);
    if (ranges.size() < 2)
        return e4index;
    std::vector<std::uint32_t> pages{page};
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        std::uint32_t p = 0;
        if (int rc = file_->allocPage(p); rc != r4success)
            return rc;
        pages.push_back(p);
    }
    const std::uint32_t after = n.right;
    if (after != kNoPage) {
        CdxNode* next = nullptr;
        if (int rc = file_->changeNode(after, keyLength_, pad_, next); rc != r4success)
            return rc;
        next->left = pages.back();
    }
    const std::uint16_t attr = static_cast<std::uint16_t>(n.attr & ~kAttrRoot);
    for (std::size_t i = ranges.size(); i-- > 0;) {
        CdxNode& part = i == 0 ? n : file_->newNode(pages[i], keyLength_, pad_);
        if (i > 0)
            part.copyRange(n, ranges[i].first, ranges[i].second);
        else
            part.truncate(ranges[0].second);
        part.attr = attr;
        part.left = i ? pages[i - 1] : n.left;
        part.right = i + 1 < ranges.size() ? pages[i + 1] : after;
    }
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        std::shared_ptr<const CdxNode> part;
        if (int rc = node(pages[i], part); rc != r4success)
            return rc;
        out.push_back({pages[i], std::move(part)});
    }
    return r4success;
}

// A page on the way down to (key, rec), and the first of its entries not below it.
int CdxTree::visit(std::uint32_t page, int depth, std::string_view key, std::uint32_t rec,
                   std::shared_ptr<const CdxNode>& out, std::size_t& at)
{
    if (depth > kMaxDepth)
        return e4index;
    int rc = node(page, out);
    if (rc == r4success)
        at = out->lowerBound(key, rec);
    return rc;
}

int CdxTree::insertAt(std::uint32_t page, std::string_view key, std::uint32_t rec, int depth, std::vector<Part>& out)
{
    std::shared_ptr<const CdxNode> cur;
    std::size_t at = 0;
    int rc = visit(page, depth, key, rec, cur, at);
    if (rc != r4success)
        return rc;
    CdxNode* n = nullptr;
    if (cur->leaf()) {
        if (cur->matches(at, key, rec)) {
            out.clear();
            out.push_back({page, std::move(cur)});
            return r4success; // already there
        }
        if ((rc = file_->changeNode(page, keyLength_, pad_, n, cur)) != r4success)
            return rc;
        n->insert(at, key, rec);
        return spread(page, std::move(cur), *n, at, at, out);
    }
    if (cur->count() == 0)
        return e4index;
    if (at == cur->count())
        at = cur->count() - 1;
    std::vector<Part>& sub = levels_[static_cast<std::size_t>(depth) + 1];
    if ((rc = insertAt(cur->children[at], key, rec, depth + 1, sub)) != r4success)
        return rc;
    if (sub.size() == 1 && sub[0].page == cur->children[at] && cur->matches(at, sub[0].key(), sub[0].rec())) {
        out.clear();
        out.push_back({page, std::move(cur)});
        return r4success;
    }
    if ((rc = file_->changeNode(page, keyLength_, pad_, n, cur)) != r4success)
        return rc;
    n->setEntry(at, sub[0].key(), sub[0].rec());
    n->children[at] = sub[0].page;
    for (std::size_t i = 1; i < sub.size(); ++i)
        n->insert(at + i, sub[i].key(), sub[i].rec(), sub[i].page);
    return spread(page, std::move(cur), *n, at, at + sub.size() - 1, out);
}

int CdxTree::insert(std::string_view key, std::uint32_t rec)
{
    if (key.size() != keyLength_)
        return e4parm;
    int rc = grow(key, rec);
    // The nodes the levels named are let go: a node held here would be copied before its next
    // change.
    for (auto& level : levels_) {
        if (level.empty())
            break; // the levels below the last one used were not reached
        level.clear();
    }
    return rc;
}

int CdxTree::grow(std::string_view key, std::uint32_t rec)
{
    std::uint32_t top = 0;
    int rc = root(top);
    if (rc != r4success)
        return rc;
    levels_.resize(kMaxDepth + 2);
    std::vector<Part>& out = levels_[0];
    if ((rc = insertAt(top, key, rec, 0, out)) != r4success)
        return rc;
    if (out.size() == 1)
        return out[0].page == top ? r4success : setRoot(out[0].page);
    // The root split: new levels above it until one page holds them all.
    for (int depth = 0; out.size() > 1; ++depth) {
        if (depth > kMaxDepth)
            return e4index;
        CdxNode level;
        level.attr = 0;
        level.keyLength = keyLength_;
        level.pad = pad_;
        for (const auto& s : out)
            level.insert(level.count(), s.key(), s.rec(), s.page);
        auto ranges = level.fits() ? std::vector<std::pair<std::size_t, std::size_t>>{{0, level.count()}}
                                   : Partition(level, Fill::Front);
        std::vector<std::uint32_t> pages(ranges.size());
        for (auto& p : pages)
            if ((rc = file_->allocPage(p)) != r4success)
                return rc;
        out.clear();
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            CdxNode& part = file_->newNode(pages[i], keyLength_, pad_);
            part.copyRange(level, ranges[i].first, ranges[i].second);
            part.attr = ranges.size() == 1 ? kAttrRoot : 0;
            part.left = i ? pages[i - 1] : kNoPage;
            part.right = i + 1 < ranges.size() ? pages[i + 1] : kNoPage;
        }
        for (auto p : pages) {
            std::shared_ptr<const CdxNode> made;
            if ((rc = node(p, made)) != r4success)
                return rc;
            out.push_back({p, std::move(made)});
        }
    }
    return out.empty() ? e4index : setRoot(out[0].page);
}

// The page leaves its level: its neighbours point past it.
int CdxTree::unlink(const CdxNode& n)
{
    CdxNode* side = nullptr;
    if (n.left != kNoPage) {
        if (int rc = file_->changeNode(n.left, keyLength_, pad_, side); rc != r4success)
            return rc;
        side->right = n.right;
    }
    if (n.right != kNoPage) {
        if (int rc = file_->changeNode(n.right, keyLength_, pad_, side); rc != r4success)
            return rc;
        side->left = n.left;
    }
    return r4success;
}

int CdxTree::removeAt(std::uint32_t page, std::string_view key, std::uint32_t rec, int depth, bool& empty,
                      bool& changed)
{
    std::shared_ptr<const CdxNode> cur;
    std::size_t at = 0;
    int rc = visit(page, depth, key, rec, cur, at);
    if (rc != r4success)
        return rc;
    if (at == cur->count())
        return r4entry;
    const bool wasLast = at + 1 == cur->count();
    empty = changed = false;
    CdxNode* n = nullptr;
    if (cur->leaf()) {
        if (!cur->matches(at, key, rec))
            return r4entry;
        cur.reset();
        if ((rc = file_->changeNode(page, keyLength_, pad_, n)) != r4success)
            return rc;
        n->erase(at);
    } else {
        const std::uint32_t child = cur->children[at];
        bool childEmpty = false, childChanged = false;
        if ((rc = removeAt(child, key, rec, depth + 1, childEmpty, childChanged)) != r4success)
            return rc;
        if (!childEmpty && !childChanged)
            return r4success;
        std::shared_ptr<const CdxNode> below;
        if (!childEmpty && (rc = node(child, below)) != r4success)
            return rc;
        cur.reset();
        if ((rc = file_->changeNode(page, keyLength_, pad_, n)) != r4success)
            return rc;
        if (childEmpty)
            n->erase(at);
        else
            n->setEntry(at, below->key(below->count() - 1), below->recs.back());
    }
    changed = wasLast;
    if (n->count() > 0)
        return r4success;
    if (depth == 0) {
        n->attr = kAttrRoot | kAttrLeaf; // an empty tree is one empty leaf
        n->children.clear();
        n->recount();
        return r4success;
    }
    if ((rc = unlink(*n)) != r4success)
        return rc;
    empty = true;
    return file_->freePage(page);
}

int CdxTree::remove(std::string_view key, std::uint32_t rec)
{
    std::uint32_t top = 0;
    int rc = root(top);
    if (rc != r4success)
        return rc;
    bool empty = false, changed = false;
    return removeAt(top, key, rec, 0, empty, changed);
}

int CdxTree::releaseAt(std::uint32_t page, int depth)
{
    if (depth > kMaxDepth)
        return e4index;
    std::shared_ptr<const CdxNode> n;
    int rc = node(page, n);
    if (rc != r4success)
        return rc;
    const std::vector<std::uint32_t> children = n->children;
    n.reset();
    for (std::uint32_t child : children)
        if ((rc = releaseAt(child, depth + 1)) != r4success)
            return rc;
    return file_->freePage(page);
}

int CdxTree::release()
{
    std::uint32_t top = 0;
    int rc = file_->trim();
    if (rc == r4success)
        rc = root(top);
    return rc == r4success ? releaseAt(top, 0) : rc;
}

int CdxTree::init(std::uint32_t page)
{
    CdxNode& n = file_->newNode(page, keyLength_, pad_);
    n.attr = kAttrRoot | kAttrLeaf;
    return r4success;
}

int CdxTree::build(const std::vector<KeyEntry>& sorted)
{
    // The old pages go first, so that the new tree takes them again.
    int rc = release();
    if (rc != r4success)
        return rc;
    // Each level filled in order, each page as full as it allows; the level above lists the
    // last entry of each page.
    std::vector<Split> level;
    CdxNode all;
    all.attr = kAttrLeaf;
    all.keyLength = keyLength_;
    all.pad = pad_;
    for (const auto& e : sorted)
        if (e.key.size() != keyLength_)
            return e4parm;
    for (bool leaves = true;; leaves = false) {
        std::size_t count = leaves ? sorted.size() : level.size();
        std::vector<Split> pages;
        std::uint32_t previous = kNoPage;
        for (std::size_t from = 0; from < count || (count == 0 && pages.empty());) {
            if ((rc = file_->trim()) != r4success) // no node is held here
                return rc;
            // One page's worth of entries, as many as fit.
            CdxNode part;
            part.attr = leaves ? kAttrLeaf : 0;
            part.keyLength = keyLength_;
            part.pad = pad_;
            std::size_t to = from;
            for (; to < count; ++to) {
                std::string_view key = leaves ? std::string_view(sorted[to].key) : std::string_view(level[to].key);
                std::uint32_t rec = leaves ? sorted[to].rec : level[to].rec;
                part.insert(part.count(), key, rec, leaves ? 0 : level[to].page);
                if (!part.fits() && part.count() > 1) {
                    part.erase(part.count() - 1);
                    break;
                }
            }
            std::uint32_t p = 0;
            if ((rc = file_->allocPage(p)) != r4success)
                return rc;
            CdxNode& stored = file_->newNode(p, keyLength_, pad_);
            stored = std::move(part);
            stored.left = previous;
            if (previous != kNoPage) {
                CdxNode* before = nullptr;
                if ((rc = file_->changeNode(previous, keyLength_, pad_, before)) != r4success)
                    return rc;
                before->right = p;
            }
            pages.push_back({stored.count() ? std::string(stored.key(stored.count() - 1)) : std::string(),
                             stored.count() ? stored.recs.back() : 0, p});
            previous = p;
            from = to;
        }
        if (pages.size() == 1) {
            CdxNode* top = nullptr;
            if ((rc = file_->changeNode(pages[0].page, keyLength_, pad_, top)) != r4success)
                return rc;
            top->attr |= kAttrRoot;
            return setRoot(pages[0].page);
        }
        level = std::move(pages);
    }
}

// ---- reading in order

int CdxTree::loadLeaf(std::uint32_t page, Cursor& c)
{
    if (++c.hops > file_->size() / kPageSize)
        return e4index; // round a loop of sibling links
    std::shared_ptr<const CdxNode> n;
    int rc = node(page, n);
    if (rc != r4success)
        return rc;
    if (!n->leaf())
        return e4index;
    c.node = std::move(n);
    c.leaf = page;
    return r4success;
}

// From the root down to a leaf: choose gives the entry of each page to go on from (on a leaf, the
// cursor's; the count of an interior page: past every key). On a leaf, past its last entry means
// on to the next leaf.
int CdxTree::descend(const std::function<std::size_t(const CdxNode&)>& choose, Cursor& c)
{
    c.hops = 0;
    std::uint32_t page = 0;
    int rc = file_->trim();
    if (rc == r4success)
        rc = root(page);
    if (rc != r4success)
        return rc;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth)
            return e4index;
        std::shared_ptr<const CdxNode> n;
        if ((rc = node(page, n)) != r4success)
            return rc;
        std::size_t at = choose(*n);
        if (n->leaf()) {
            c.leaf = page;
            c.node = std::move(n);
            c.index = static_cast<int>(at) - (at == c.node->count() ? 1 : 0);
            return at == c.node->count() ? next(c) : r4success;
        }
        if (at >= n->count()) {
            c.clear(); // past the last key
            return n->count() ? r4success : e4index;
        }
        page = n->children[at];
    }
}

int CdxTree::seek(std::string_view key, std::uint32_t rec, Cursor& c)
{
    return descend([&](const CdxNode& n) { return n.lowerBound(key, rec); }, c);
}

int CdxTree::edge(bool atEnd, Cursor& c)
{
    return descend([&](const CdxNode& n) { return atEnd && n.count() ? n.count() - 1 : 0; }, c);
}

int CdxTree::first(Cursor& c)
{
    return edge(false, c);
}

int CdxTree::last(Cursor& c)
{
    return edge(true, c);
}

// Moving to a sibling leaf: its keys must lie beyond those left behind, or the sibling links go
// round in a loop (or are otherwise damaged), which no number of moves would leave.
int CdxTree::next(Cursor& c)
{
    ++c.index;
    std::string behind;
    std::uint32_t behindRec = 0;
    bool passed = false;
    for (int hops = 0; static_cast<std::size_t>(c.index) >= c.node->count(); ++hops) {
        if (c.node->right == kNoPage || hops > kMaxDepth) {
            c.clear();
            return hops > kMaxDepth ? e4index : r4success;
        }
        if (c.node->count() > 0) {
            behind.assign(c.node->key(c.node->count() - 1));
            behindRec = c.node->recs.back();
            passed = true;
        }
        int rc = loadLeaf(c.node->right, c);
        if (rc != r4success)
            return rc;
        if (passed && c.node->count() > 0 && c.node->compare(0, behind, behindRec) <= 0)
            return e4index;
        c.index = 0;
    }
    return r4success;
}

int CdxTree::prev(Cursor& c)
{
    --c.index;
    std::string behind;
    std::uint32_t behindRec = 0;
    bool passed = false;
    for (int hops = 0; c.index < 0; ++hops) {
        if (c.node->left == kNoPage || hops > kMaxDepth) {
            c.clear();
            return hops > kMaxDepth ? e4index : r4success;
        }
        if (c.node->count() > 0) {
            behind.assign(c.node->key(0));
            behindRec = c.node->recs.front();
            passed = true;
        }
        int rc = loadLeaf(c.node->left, c);
        if (rc != r4success)
            return rc;
        if (passed && c.node->count() > 0 && c.node->compare(c.node->count() - 1, behind, behindRec) >= 0)
            return e4index;
        c.index = static_cast<int>(c.node->count()) - 1;
    }
    return r4success;
}

int CdxTree::all(std::vector<KeyEntry>& out)
{
    out.clear();
    Cursor c;
    int rc = first(c);
    while (rc == r4success && c.valid()) {
        if (!out.empty() && CompareEntry(out.back(), std::string(c.key()), c.rec()) >= 0)
            return e4index;
        out.push_back({std::string(c.key()), c.rec()});
        rc = next(c);
    }
    return rc;
}

} // namespace xbase
