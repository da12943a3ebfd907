#include "maintenance/exchange/ImageDB.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

namespace {

constexpr std::uint8_t kSignature[8] = {0xB9, 0xE7, 0x00, 0x00, 0x00, 0x01, 0xDF, 0x06};
constexpr std::uint32_t kNodeSize = 120;
constexpr std::uint32_t kNodeTableHead = 12;
constexpr std::uint32_t kEntryFixed = 72;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// A zero-terminated text in a fixed field; one without its terminator ends with the field.
std::string FixedText(const std::uint8_t* p, std::size_t width)
{
    const auto* end = std::find(p, p + width, 0);
    return std::string(reinterpret_cast<const char*>(p), std::size_t(end - p));
}

std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = path.rfind("\\\\", 0) == 0 ? 2 : 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

bool CImageDB::Open(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    Close();
    error_.clear();
    damaged_ = false;
    std::string name = path;
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        name.erase(dot);
    name += ".ddf";
    file_.SetSignature(kSignature);
    const int result =
        file_.Open(name, CImageDBBlockFile::kModeReadOnly | CImageDBBlockFile::kModeVerifySignature);
    if (result != CImageDBBlockFile::kOk) {
        damaged_ = result != CImageDBBlockFile::kBadSignature && result != CImageDBBlockFile::kCannotOpen;
        error_ = result == CImageDBBlockFile::kBadSignature ? "not an image database" : file_.LastError();
        if (error_.empty())
            error_ = "the image database cannot be opened";
        return false;
    }
    if (!LoadNodes() || !CheckTree()) {
        damaged_ = true;
        file_.Close();
        nodes_.clear();
        return false;
    }
    open_ = true;
    return true;
}

bool CImageDB::Close()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!open_)
        return false;
    CloseFolders();
    file_.Close();
    nodes_.clear();
    nodeCount_ = 0;
    root_ = -1;
    open_ = false;
    return true;
}

// The node table is copied out of its block, so the block need not stay pinned.
bool CImageDB::LoadNodes()
{
    const std::uint8_t* user = nullptr;
    std::int32_t userLength = 0;
    file_.GetUserArea(user, userLength);
    const std::int32_t block = userLength == 256 ? ReadI32(user) : 0;
    const std::uint8_t* data = nullptr;
    std::int32_t tag = 0, length = 0;
    if (file_.GetBlock(block, data, tag, length) != CImageDBBlockFile::kOk) {
        error_ = file_.LastError().empty() ? "the node table is missing" : file_.LastError();
        return false;
    }
    bool good = tag == 1 && length >= std::int32_t(kNodeTableHead);
    std::int64_t count = 0, capacity = 0;
    if (good) {
        count = ReadI32(data), capacity = ReadI32(data + 4), root_ = ReadI32(data + 8);
        good = count >= 0 && capacity >= 0 && count <= capacity &&
               kNodeTableHead + std::uint64_t(capacity) * kNodeSize <= std::uint64_t(length);
    }
    if (good) {
        nodeCount_ = std::int32_t(count);
        nodes_.resize(std::size_t(capacity));
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            const std::uint8_t* p = data + kNodeTableHead + i * kNodeSize;
            CImageDBNode& node = nodes_[i];
            node.flags = ReadU32(p);
            node.block = ReadI32(p + 4), node.firstChild = ReadI32(p + 8), node.nextSibling = ReadI32(p + 12);
            node.parent = ReadI32(p + 16);
            node.name = FixedText(p + 20, 40), node.systemPath = FixedText(p + 60, 32);
            node.discKey = FixedText(p + 92, 20);
            node.kind = ReadI32(p + 112), node.serial = ReadU32(p + 116);
        }
    } else {
        error_ = "the node table is damaged";
    }
    file_.ReleaseBlock(block);
    return good;
}

// Every link must name a node, and walking children and siblings from the root must reach no
// node twice; parent chains must end.
bool CImageDB::CheckTree()
{
    auto bad = [&](std::int32_t link) { return link != -1 && !GetNode(link); };
    for (const CImageDBNode& node : nodes_)
        if (bad(node.firstChild) || bad(node.nextSibling) || bad(node.parent)) {
            error_ = "a node links outside the node table";
            return false;
        }
    // Before the root is looked at: a file whose root names no node is still read for its nodes'
    // paths, which follow the parent links.
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        std::int32_t at = std::int32_t(i);
        for (std::size_t steps = 0; at != -1; ++steps, at = nodes_[std::size_t(at)].parent)
            if (steps > nodes_.size()) {
                error_ = "the node tree's parent links form a cycle";
                return false;
            }
    }
    if (!GetNode(root_))
        return true; // an empty database: no kind roots, nothing to convert
    std::unordered_set<std::int32_t> seen;
    std::vector<std::int32_t> pending{root_};
    while (!pending.empty()) {
        const std::int32_t index = pending.back();
        pending.pop_back();
        if (index == -1)
            continue;
        if (!seen.insert(index).second) {
            error_ = "the node tree forms a cycle";
            return false;
        }
        pending.push_back(nodes_[std::size_t(index)].nextSibling);
        pending.push_back(nodes_[std::size_t(index)].firstChild);
    }
    return true;
}

const CImageDBNode* CImageDB::GetNode(std::int32_t index) const
{
    if (index < 0 || index >= nodeCount_ || std::size_t(index) >= nodes_.size())
        return nullptr;
    return &nodes_[std::size_t(index)];
}

std::int32_t CImageDB::GetTypeRoot(std::int32_t kind) const
{
    const CImageDBNode* root = GetNode(root_);
    if (!root)
        return -1;
    if (kind == kRoot)
        return root_;
    for (std::int32_t child = root->firstChild; const CImageDBNode* node = GetNode(child); child = node->nextSibling)
        if ((node->flags & 2) && node->kind == kind)
            return child;
    return -1;
}

std::string CImageDB::GetNodePath(std::int32_t index) const
{
    std::string path;
    for (const CImageDBNode* node = GetNode(index); node && node->parent != -1; node = GetNode(node->parent))
        path = node->name.empty() || path.empty() ? node->name + path : node->name + "\\" + path;
    return path;
}

std::int32_t CImageDB::FindNodeByPath(const std::string& path) const
{
    std::int32_t at = root_;
    for (const std::string& part : SplitPath(path)) {
        const CImageDBNode* node = GetNode(at);
        if (!node)
            return -1;
        std::int32_t child = node->firstChild;
        while (const CImageDBNode* candidate = GetNode(child)) {
            if (EqualNoCase(candidate->name, part))
                break;
            child = candidate->nextSibling;
        }
        if (!GetNode(child))
            return -1;
        at = child;
    }
    return at;
}

std::int32_t CImageDB::FindDiscNode(const std::string& key) const
{
    const CImageDBNode* removable = GetNode(GetTypeRoot(kRemovable));
    for (std::int32_t child = removable ? removable->firstChild : -1; const CImageDBNode* node = GetNode(child);
         child = node->nextSibling)
        if (EqualNoCase(node->discKey, key))
            return child;
    return -1;
}

CImageDBFolder* CImageDB::OpenFolder(std::int32_t index)
{
    const CImageDBNode* node = GetNode(index);
    if (!node)
        return nullptr;
    const std::string path = GetNodePath(index);
    auto hit = std::find_if(folders_.begin(), folders_.end(),
                            [&](const auto& folder) { return EqualNoCase(folder->Path(), path); });
    if (hit != folders_.end()) {
        std::rotate(folders_.begin(), hit, hit + 1);
        return folders_.front().get();
    }
    auto folder = std::make_unique<CImageDBFolder>(*this, path, node->block);
    if (!folder->Load())
        return nullptr;
    folders_.insert(folders_.begin(), std::move(folder));
    return folders_.front().get();
}

void CImageDB::CloseFolders()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    folders_.clear();
}

CImageDBFolder::CImageDBFolder(CImageDB& database, std::string path, std::int32_t block)
    : database_(database), path_(std::move(path)), block_(block), buckets_(kBuckets)
{
}

std::uint32_t CImageDBFolder::Bucket(const std::string& name, bool hasName)
{
    if (!hasName)
        return 0;
    std::uint32_t h = 0;
    for (char c : name) {
        const std::int32_t u = static_cast<signed char>(Upper(c));
        h = (h + 1) * static_cast<std::uint32_t>(u);
    }
    return h % kBuckets;
}

bool CImageDBFolder::Load()
{
    std::lock_guard<std::recursive_mutex> hold(database_.Lock());
    if (block_ == -1)
        if (const CImageDBNode* node = database_.GetNode(database_.FindNodeByPath(path_)))
            block_ = node->block;
    if (block_ == -1) {
        database_.SetError("the folder " + path_ + " has no entry list");
        return false;
    }
    CImageDBBlockFile& file = database_.BlockFile();
    const std::uint8_t* data = nullptr;
    std::int32_t tag = 0, length = 0;
    if (file.GetBlock(block_, data, tag, length) != CImageDBBlockFile::kOk) {
        database_.SetError(file.LastError().empty() ? "the entry list of " + path_ + " is missing" : file.LastError());
        return false;
    }
    const bool good = tag == 2 && length >= 8 && Parse(data, std::uint32_t(length));
    if (!good)
        database_.SetError("the entry list of " + path_ + " is damaged");
    file.ReleaseBlock(block_);
    return good;
}

bool CImageDBFolder::Parse(const std::uint8_t* data, std::uint32_t length)
{
    folderValue_ = ReadI32(data);
    const std::int64_t count = ReadI32(data + 4);
    if (count < 0 || std::uint64_t(count) * kEntryFixed > length - 8)
        return false;
    std::uint64_t at = 8;
    entries_.reserve(std::size_t(count));
    for (std::int64_t i = 0; i < count; ++i) {
        if (length - at < kEntryFixed)
            return false;
        const std::uint8_t* p = data + at;
        const std::uint32_t size = ReadU32(p);
        if (size < kEntryFixed || size > length - at)
            return false;
        CImageDBEntry entry;
        entry.flags = ReadU32(p + 4);
        entry.fileSize = ReadU64(p + 8);
        entry.unused16[0] = ReadU32(p + 16), entry.unused16[1] = ReadU32(p + 20);
        entry.imageType = ReadI32(p + 24);
        entry.width = ReadU16(p + 28), entry.height = ReadU16(p + 30);
        entry.bitsPerPixel = p[32], entry.unused33 = p[33];
        entry.pages = ReadU16(p + 34);
        entry.unused36[0] = ReadU32(p + 36), entry.unused36[1] = ReadU32(p + 40);
        entry.databaseDate = ReadU64(p + 44);
        entry.folderValue = folderValue_;
        std::uint64_t offset = 56;
        for (std::size_t s = 0; s < entry.strings.size(); ++s) {
            if (size - offset < 4)
                return false;
            const std::uint32_t textLength = ReadU32(p + offset);
            offset += 4;
            if (textLength > size - offset)
                return false;
            entry.has[s] = textLength != 0;
            entry.strings[s].assign(reinterpret_cast<const char*>(p + offset), textLength);
            offset += textLength;
        }
        // Optional values are read only while they lie inside the entry.
        auto fits = [&](std::uint64_t width) { return size - offset >= width; };
        if ((entry.flags & 2) && fits(4))
            entry.attributes = ReadU32(p + offset), offset += 4;
        if ((entry.flags & 4) && fits(2))
            entry.sortOrder = ReadU16(p + offset), offset += 2;
        for (std::size_t bit = 0; bit < 3; ++bit)
            if ((entry.flags & (8u << bit)) && fits(4))
                entry.unusedOptional[bit] = ReadU32(p + offset), offset += 4;
        buckets_[Bucket(entry.name(), entry.has[0])].push_back(entries_.size());
        entries_.push_back(std::move(entry));
        at += size;
    }
    return true;
}

bool CImageDBFolder::GetEntry(const std::string& name, CImageDBEntry& out) const
{
    std::lock_guard<std::recursive_mutex> hold(database_.Lock());
    const bool hasName = !name.empty();
    const auto& bucket = buckets_[Bucket(name, hasName)];
    for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) {
        const CImageDBEntry& entry = entries_[*it];
        if (entry.has[0] == hasName && EqualNoCase(entry.name(), name)) {
            out = entry;
            return true;
        }
    }
    out = CImageDBEntry();
    out.strings[0] = name;
    out.has[0] = hasName;
    out.folderValue = folderValue_;
    return false;
}
