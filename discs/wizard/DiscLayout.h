#pragma once
// DiscLayout: the create-disc wizard's picture of the future disc as a tree of DiscNodes - the
// user's content from the burn category, the file-list selection or the image basket, flat or
// with its folders and categories, under "Data" when extras share the disc, with names that
// fit and do not collide - and the walks the later build steps use.
//
// Two roots: the content root holds the structured tree; the flat root holds the file nodes
// of a flat layout, which CollectFlatFiles moves over from the content tree (each node has
// exactly one owner, so freeing either root never frees a node twice). The active root is the
// flat root while the layout is flat; nodes added later go to the active root.
//
// Threads: built and read on the wizard's build thread while a build runs, on the
// user-interface thread otherwise; never by both at once.

#include "discs/burner/DiscNode.h"
#include "model/Category.h"

#include <cstdint>
#include <string>
#include <vector>

struct BurnChoices;
class CDirRefTable;

// Why the last build failed (the media page shows its text).
enum : int {
    kBuildErrorNone = 0,
    kBuildErrorFile = 1,
    kBuildErrorFileNotFound = 2,
    kBuildErrorPathNotFound = 3,
    kBuildErrorNotReady = 4,
    kBuildErrorCancelled = 5,
    kBuildErrorNoEntries = 6,
    kBuildErrorInvalidName = 7,
};

// What the layout asks of the browser window and the catalogue.
class LayoutSources {
public:
    virtual ~LayoutSources() = default;
    // The file list's selection (kind 0) or the image basket's entries (kind 1), in order.
    virtual void GetEntries(int kind, CDirRefTable& entries) = 0;
    virtual int GetEntryCount(int kind) = 0;
    // Lists a folder's entries into the table: 0 when listed, -1 on failure.
    virtual int BrowseFolder(const DirEntryRefCountPtr& folder, CDirRefTable& entries) = 0;
    // The entries of the category's assets (with branch, of every category below it too);
    // false when the catalogue query failed.
    virtual bool GetEntriesInCategory(std::int64_t categoryId, bool branch, CDirRefTable& entries) = 0;
    virtual bool CountAssetsInCategory(std::int64_t categoryId, std::int32_t* count) = 0;
    // The entry of a path; empty when there is none.
    virtual DirEntryRefCountPtr GetEntry(const std::string& path) = 0;
};

class DiscLayout {
public:
    // One file of a collected list: its node and its disc path (folders joined by "\").
    struct CNode {
        DiscNode* node;
        std::string path;
    };

    DiscLayout(LayoutSources& sources, const BurnChoices& choices);

    void SetBurnCategory(CCategoryTree* tree, CCategoryTree::Node* category);
    CCategoryTree::Node* BurnCategory() const { return burnCategory_; }

    // The whole content build from the chosen source; false with the error code set.
    bool BuildContentTree(bool flat);
    bool AddSourceContent(bool flat);
    bool AddCategoryContent(CCategoryTree::Node* category, DiscNode* parent, bool flat, bool isRoot);
    bool AddEntryToTree(const DirEntryRefCountPtr& entry, DiscNode* parent, int kind);
    // The entry of the path, added under the active root.
    bool AddPathToTree(const std::string& path, int kind);
    // The entry of a path (empty when there is none), from the layout's sources.
    DirEntryRefCountPtr GetEntry(const std::string& path) { return sources_.GetEntry(path); }
    bool CollectFlatFiles(DiscNode& node);
    void MoveContentIntoDataFolder();
    // Cuts long names and renames colliding ones in the list and below it; false when
    // cancelled.
    bool ResolveNameConflicts(DiscNodeList& list);
    bool ResolveNames() { return ResolveNameConflicts(ActiveRootList()); }
    // Frees the direct children of both roots that are of the kind.
    void RemoveNodesOfKind(int kind);
    void FreeContentTree();
    void CollectFiles(std::vector<CNode>& table, const DiscNodeList& list, bool contentOnly,
                      const std::string& prefix) const;
    // The bytes of every source file in the list and below it.
    std::uint64_t SumSourceSizes(const DiscNodeList& list) const;

    bool IsFlat() const { return flat_; }
    DiscNode& ActiveRoot() { return flat_ ? flatRoot_ : contentRoot_; }
    DiscNodeList& ActiveRootList() { return ActiveRoot().children; }
    const DiscNodeList& ActiveRootList() const { return (flat_ ? flatRoot_ : contentRoot_).children; }
    DiscNode& ContentRoot() { return contentRoot_; }
    DiscNode& FlatRoot() { return flatRoot_; }

    int errorCode = kBuildErrorNone;
    std::string errorPath;

private:
    bool AddSelection(int kind, DiscNode* parent);
    bool AddCategoryEntries(CCategoryTree::Node* category, DiscNode* folder, bool flat);
    // False, with the error set, for a volume root or a path that cannot be reached.
    bool CheckSource(const DirEntryRefCountPtr& entry, std::string* path);
    void RecordFileError(const std::string& path, int error);
    DiscNode* Append(DiscNode* parent, std::unique_ptr<DiscNode> node);

    LayoutSources& sources_;
    const BurnChoices& choices_;
    CCategoryTree* tree_ = nullptr;
    CCategoryTree::Node* burnCategory_ = nullptr;
    bool flat_ = false;
    DiscNode contentRoot_;
    DiscNode flatRoot_;
};

// The disc name a source name gets: cut to what the disc keeps whole (the burner's rule,
// disc::FitDiscName), the extension kept when the name has one that leaves room for a base.
std::string CutDiscName(const std::string& name);
