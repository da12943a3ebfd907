#include "discs/wizard/DiscLayout.h"

#include "discs/wizard/BurnChoices.h"
#include "platform/disc/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

constexpr char kDataFolderName[] = "Data";

std::unique_ptr<DiscNode> MakeNode(int kind, const std::string& name, bool folder, const DirEntryRefCountPtr& entry,
                                   const std::string& path)
{
    auto node = std::make_unique<DiscNode>();
    node->kind = kind;
    node->discName = name;
    node->sourceName = name;
    node->folder = folder;
    node->sourceEntry = entry;
    node->source = path;
    return node;
}

std::string FileNamePart(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == path.size())
        return path;
    return path.substr(slash + 1);
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

bool NameTakenByOther(const DiscNodeList& list, const DiscNode* node, const std::string& name)
{
    return std::any_of(list.begin(), list.end(), [&](const std::unique_ptr<DiscNode>& other) {
        return other.get() != node && SameNameIgnoringCase(other->discName, name);
    });
}

// The earlier of two equal names is the one that changes: the search covers the whole list. The
// number stays whole when the name is at the disc's limit: the base gives way, so the burner keeps
// the name as it is made here.
void ResolveCollision(const DiscNodeList& list, DiscNode& node)
{
    if (!NameTakenByOther(list, &node, node.discName))
        return;
    const std::size_t dot = node.discName.find_last_of('.');
    const std::string base = dot == std::string::npos ? node.discName : node.discName.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : node.discName.substr(dot);
    for (int n = 1;; ++n) {
        std::string candidate = disc::FitDiscName(base, "_" + std::to_string(n) + extension);
        if (!NameTakenByOther(list, &node, candidate)) {
            node.discName = std::move(candidate);
            return;
        }
    }
}

// A folder that a walk meets as a symbolic link is not entered: a link may lead back up the
// tree or out to anywhere.
bool IsLinkedFolder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
}

} // namespace

std::string CutDiscName(const std::string& name)
{
    return disc::FitDiscName(name);
}

DiscLayout::DiscLayout(LayoutSources& sources, const BurnChoices& choices) : sources_(sources), choices_(choices) {}

void DiscLayout::SetBurnCategory(CCategoryTree* tree, CCategoryTree::Node* category)
{
    tree_ = tree;
    burnCategory_ = category;
}

DiscNode* DiscLayout::Append(DiscNode* parent, std::unique_ptr<DiscNode> node)
{
    node->parent = parent;
    parent->children.push_back(std::move(node));
    return parent->children.back().get();
}

bool DiscLayout::BuildContentTree(bool flat)
{
    flat_ = flat;
    FreeContentTree();
    if (!AddSourceContent(flat))
        return false;
    if (flat) {
        flatRoot_.children.clear();
        if (!CollectFlatFiles(contentRoot_))
            return false;
    }
    if (choices_.HasExtras())
        MoveContentIntoDataFolder();
    return true;
}

bool DiscLayout::AddSourceContent(bool flat)
{
    contentRoot_.discName.clear();
    contentRoot_.sourceName.clear();
    if (choices_.fromBurnCategory)
        return burnCategory_ && AddCategoryContent(burnCategory_, &contentRoot_, flat, true);
    if (choices_.fromFileList)
        return AddSelection(0, &contentRoot_);
    if (choices_.fromBasket)
        return AddSelection(1, &contentRoot_);
    return false;
}

bool DiscLayout::AddSelection(int kind, DiscNode* parent)
{
    CDirRefTable entries;
    sources_.GetEntries(kind, entries);
    if (entries.GetCount() == 0) {
        errorCode = kBuildErrorNoEntries;
        return false;
    }
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        if (!AddEntryToTree(entries[i], parent, kDiscNodeContent))
            return false;
    return true;
}

bool DiscLayout::AddCategoryContent(CCategoryTree::Node* category, DiscNode* parent, bool flat, bool isRoot)
{
    if (!tree_ || !category)
        return false;
    DiscNode* folder = parent;
    if (!isRoot)
        folder = Append(parent, MakeNode(kDiscNodeContent, tree_->GetNodeName(category), true, {}, {}));
    if (!AddCategoryEntries(category, folder, flat))
        return false;
    if (flat)
        return true;
    for (CCategoryTree::Node* child = tree_->GetFirstChild(category); child; child = tree_->GetNextSibling(child))
        if (!AddCategoryContent(child, folder, false, false))
            return false;
    return true;
}

bool DiscLayout::AddCategoryEntries(CCategoryTree::Node* category, DiscNode* folder, bool flat)
{
    const CCategory* record = CCategoryTree::GetNodeCategory(category);
    CDirRefTable entries;
    if (!record || !sources_.GetEntriesInCategory(record->GetID(), flat, entries))
        return false;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        if (choices_.Cancelled() || !entries[i])
            return false;
        std::string path;
        if (!CheckSource(entries[i], &path))
            return false;
        Append(folder, MakeNode(kDiscNodeContent, FileNamePart(path), false, entries[i], path));
    }
    return true;
}

bool DiscLayout::AddEntryToTree(const DirEntryRefCountPtr& entry, DiscNode* parent, int kind)
{
    std::string path;
    if (!entry || !CheckSource(entry, &path))
        return false;
    const std::string name = FileNamePart(path);
    if (entry->IsContainer()) {
        CDirRefTable children;
        if (sources_.BrowseFolder(entry, children) == -1)
            return false;
        DiscNode* folder = Append(parent, MakeNode(kind, name, true, entry, path));
        for (std::int32_t i = 0; i < children.GetCount(); ++i) {
            if (children[i] && children[i]->IsContainer() && IsLinkedFolder(children[i]->GetPath()))
                continue;
            if (!AddEntryToTree(children[i], folder, kind))
                return false;
        }
        return true;
    }
    if (choices_.Cancelled())
        return false;
    Append(parent, MakeNode(kind, name, false, entry, path));
    return true;
}

bool DiscLayout::AddPathToTree(const std::string& path, int kind)
{
    return AddEntryToTree(sources_.GetEntry(path), &ActiveRoot(), kind);
}

bool DiscLayout::CheckSource(const DirEntryRefCountPtr& entry, std::string* path)
{
    *path = entry->GetPath();
    if (entry->IsVolumeRoot()) {
        errorCode = kBuildErrorInvalidName;
        errorPath = *path;
        return false;
    }
    std::error_code error;
    if (std::filesystem::exists(*path, error))
        return true;
    RecordFileError(*path, error ? error.value() : ENOENT);
    return false;
}

void DiscLayout::RecordFileError(const std::string& path, int error)
{
    errorPath = path;
    switch (error) {
    case ENOENT: {
        std::error_code parentError;
        const bool parentThere = std::filesystem::is_directory(std::filesystem::path(path).parent_path(), parentError);
        errorCode = parentThere ? kBuildErrorFileNotFound : kBuildErrorPathNotFound;
        return;
    }
    case ENOTDIR:
        errorCode = kBuildErrorPathNotFound;
        return;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        errorCode = kBuildErrorInvalidName;
        return;
    case ENOMEDIUM:
        errorCode = kBuildErrorNotReady;
        return;
    default:
        errorCode = kBuildErrorFile;
        errorPath.clear();
        return;
    }
}

bool DiscLayout::CollectFlatFiles(DiscNode& node)
{
    for (std::unique_ptr<DiscNode>& child : node.children) {
        if (!child->children.empty()) {
            if (!CollectFlatFiles(*child))
                return false;
        } else if (!child->folder && child->sourceEntry) {
            if (choices_.Cancelled())
                return false;
            Append(&flatRoot_, std::move(child));
        }
    }
    std::erase(node.children, nullptr);
    return true;
}

void DiscLayout::MoveContentIntoDataFolder()
{
    DiscNode& root = ActiveRoot();
    auto data = MakeNode(kDiscNodeContent, kDataFolderName, true, {}, {});
    for (std::unique_ptr<DiscNode>& child : root.children) {
        child->parent = data.get();
        data->children.push_back(std::move(child));
    }
    root.children.clear();
    Append(&root, std::move(data));
}

// A folder's own name is resolved too, after its contents: two folders whose names differ only
// in case, or a folder name over the limit, would otherwise meet on the disc.
bool DiscLayout::ResolveNameConflicts(DiscNodeList& list)
{
    for (std::unique_ptr<DiscNode>& node : list) {
        if (!node->children.empty() && !ResolveNameConflicts(node->children))
            return false;
        if (choices_.Cancelled())
            return false;
        if (!disc::FitsDisc(node->sourceName))
            node->discName = CutDiscName(node->sourceName);
        if (!disc::FitsDisc(node->discName))
            node->discName = CutDiscName(node->discName);
        ResolveCollision(list, *node);
    }
    return true;
}

void DiscLayout::RemoveNodesOfKind(int kind)
{
    const auto ofKind = [kind](const std::unique_ptr<DiscNode>& node) { return node->kind == kind; };
    std::erase_if(contentRoot_.children, ofKind);
    std::erase_if(flatRoot_.children, ofKind);
}

void DiscLayout::FreeContentTree()
{
    contentRoot_.children.clear();
    flatRoot_.children.clear();
}

void DiscLayout::CollectFiles(std::vector<CNode>& table, const DiscNodeList& list, bool contentOnly,
                              const std::string& prefix) const
{
    for (const std::unique_ptr<DiscNode>& node : list) {
        if (node->folder)
            CollectFiles(table, node->children, contentOnly, prefix + node->discName + "\\");
        else if (node->kind == kDiscNodeContent || !contentOnly)
            table.push_back({node.get(), prefix + node->discName});
    }
}

std::uint64_t DiscLayout::SumSourceSizes(const DiscNodeList& list) const
{
    std::uint64_t total = 0;
    for (const std::unique_ptr<DiscNode>& node : list) {
        double size = 0;
        if (!node->folder && node->sourceEntry && node->sourceEntry->GetSize(&size, kLoadSourceOnly) && size > 0)
            total += static_cast<std::uint64_t>(size);
        total += SumSourceSizes(node->children);
    }
    return total;
}
