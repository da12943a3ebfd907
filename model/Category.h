#pragma once
// The category model: CCategory, one user-made grouping of pictures; CCategoryTree, the
// categories of the catalogue as a tree below a placeholder root; CCategoryManager, which
// builds trees from the catalogue and carries every change to it; and CategoryDatabase, the
// category operations of the catalogue's client facade that the manager opens for each call.
//
// Shape of a tree: the root node holds "DummyRootCategory" (ids 0, attributes 1); each child
// of the root is the top category of one category root, with the categories of that root
// below it in their parent-child order.
//
// Threads: a tree has no lock and is used on the user-interface thread. The manager has no
// lock either; AssignEntries may run on a worker while the user-interface thread uses the
// manager's tree, since it touches only the catalogue and the entries.

#include "core/Collection.h"
#include "core/DBRecords.h"
#include "core/Handles.h"
#include "core/Observer.h"
#include "model/Tree.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CCategoryManager;
class CDataManagerContext;
class CDirRefTable;

// Attribute bits of a category.
enum : std::int32_t {
    kCategoryBuiltIn = 1,     // cannot be edited
    kCategoryAlbums = 2,      // the albums category
    kCategoryBurnedDiscs = 4, // the burned-discs category
};

// What the facade answers for success, and without a connection.
enum : int { kFacadeSuccess = 513, kFacadeNoConnection = 512 };

// One entry of a category status list: 2 when every asset asked about lies in the category,
// 1 when some do.
struct CategoryStatus {
    std::int64_t categoryId = 0;
    std::int32_t status = 0;
    std::int32_t spare = 0;
};

// The category operations of the catalogue facade, open on one catalogue for the length of a
// call. Every operation answers kFacadeSuccess on success.
class CategoryDatabase {
public:
    virtual ~CategoryDatabase() = default;

    virtual int GetCategoryRootList(std::vector<CDBCategoryRootRec>* roots) = 0;
    // Fills in the record's CAT_ROOTID; with createTop also adds the root's top category (the
    // root's name, no parent) and gives its id, else *topCategoryId is 0.
    virtual int AddCategoryRoot(CDBCategoryRootRec* root, std::int64_t* topCategoryId, bool createTop) = 0;
    virtual int EditCategoryRoot(const CDBCategoryRootRec& root) = 0;
    virtual int DeleteCategoryRoot(std::int64_t rootId) = 0;
    virtual int GetCategoryIDByRootID(std::int64_t rootId, std::int64_t* categoryId) = 0;
    // The category and every category below it, each parent before its children.
    virtual int GetCategoryTree(std::int64_t rootId, std::int64_t categoryId, std::int32_t unused,
                                CollectionClass<CDBCategoryRec>* categories) = 0;
    virtual int GetCategoryInfo(std::int64_t categoryId, CDBCategoryRec* record) = 0;
    // Adds the record below the parent and fills in its CAT_ID.
    virtual int AddCategory(std::int64_t parentId, std::int64_t unused, CDBCategoryRec* record) = 0;
    virtual int EditCategory(const CDBCategoryRec& record) = 0;
    // Without force a category still in use is refused.
    virtual int DeleteCategory(std::int64_t categoryId, bool force) = 0;
    virtual int MergeCategories(std::int64_t categoryId, std::int64_t intoCategoryId) = 0;
    virtual int MoveCategoryTree(std::int64_t categoryId, std::int64_t targetRootId, std::int64_t targetParentId,
                                 std::int64_t topCategoryId) = 0;
    virtual int CopyCategoryTree(std::int64_t categoryId, std::int64_t targetRootId, std::int64_t targetParentId,
                                 std::int64_t topCategoryId, std::int64_t* newCategoryId) = 0;
    virtual int AddAssetsToCategory(std::int64_t categoryId, const std::int64_t* assetIds, std::int32_t count) = 0;
    virtual int RemoveAssetsFromCategory(std::int64_t categoryId, const std::int64_t* assetIds,
                                         std::int32_t count) = 0;
    // For each asset, whether it lies in any category.
    virtual int IsAssetCategorized(const std::int64_t* assetIds, std::int32_t* statuses, std::int32_t count) = 0;
    virtual int GetCategoryStatusList(std::int64_t unused, const std::int64_t* assetIds, std::int32_t count,
                                      std::vector<CategoryStatus>* statuses) = 0;
    virtual int UncategorizeAssets(const std::int64_t* assetIds, std::int32_t count) = 0;
    // The ids of the assets that lie in the category itself (not below it), in id order.
    virtual int GetCategoryAssetIDs(std::int64_t categoryId, std::vector<std::int64_t>* assetIds) = 0;
};

// One category. A copy starts with its shared state unknown.
class CCategory {
public:
    CCategory(std::string name, std::int64_t rootID, std::int64_t id, std::int32_t attributes)
        : name(std::move(name)), rootID(rootID), id(id), attributes(attributes)
    {
    }
    CCategory(const CCategory& other)
        : name(other.name), rootID(other.rootID), id(other.id), attributes(other.attributes)
    {
    }
    CCategory& operator=(const CCategory&) = delete;
    virtual ~CCategory() = default;

    const std::string& GetName() const { return name; }
    void SetName(const std::string& text) { name = text; }
    std::int32_t GetAttributes() const { return attributes; }
    std::int64_t GetID() const { return id; }
    std::int64_t GetRootID() const { return rootID; }
    void SetRootID(std::int64_t value) { rootID = value; }
    // 0 not yet known, 1 shared through the photo-sharing server, 255 not shared.
    BYTE GetSharedState() const { return sharedState; }
    void SetShared(int shared) { sharedState = shared ? 1 : 255; }

private:
    std::string name;
    std::int64_t rootID;
    std::int64_t id;
    std::int32_t attributes;
    BYTE sharedState = 0;
};

class CCategoryTree : public CTree, public Observable {
public:
    class CCategoryTreeNode : public CTree::Node {
    public:
        explicit CCategoryTreeNode(CCategory* category) : category(category) {}
        ~CCategoryTreeNode() override { delete category; }
        CCategory* category;
    };
    using Node = CTree::Node;

    // Takes the root over; the manager is the context's.
    CCategoryTree(CCategoryTreeNode* root, CDataManagerContext* context);

    Node* GetRoot() const { return CTree::GetRoot(); }
    Node* GetFirstChild(Node* node) const { return node ? node->GetFirstChild() : nullptr; }
    Node* GetNextSibling(Node* node) const { return node ? node->GetNextSibling() : nullptr; }
    Node* GetPrevSibling(Node* node) const { return node ? node->GetPrevSibling() : nullptr; }
    static CCategory* GetNodeCategory(Node* node);
    std::string GetNodeName(Node* node) const;

    // Not recursive: the first direct child of start with the id. Recursive: start itself,
    // then each child's subtree in order.
    Node* FindNodeByID(Node* start, std::int64_t id, bool recursive) const;
    // The first child (of the root for null) whose name equals name, ignoring case.
    Node* FindChildByName(Node* parent, const std::string& name) const;
    // Makes name free among the parent's children: name, "name (2)", "name (3)"...
    void MakeUniqueChildName(Node* parent, std::string& name) const;
    // The first top category with every bit of mask.
    Node* FindTopLevelWithFlags(std::int32_t mask) const;
    Node* FindTopLevelWithFlag2() const { return FindTopLevelWithFlags(kCategoryAlbums); }
    Node* FindTopLevelWithFlag4() const { return FindTopLevelWithFlags(kCategoryBurnedDiscs); }
    static bool CanEdit(Node* node);

    void AddChildNode(Node* parent, Node* node);
    // Creates the category in the catalogue (a new category root for a null parent) and
    // appends its node; null when the catalogue refused.
    Node* AddCategory(Node* parent, const std::string& name, std::int32_t iconID);
    // These change the tree only as far as the catalogue stored the change. RenameNode and
    // DeleteNode answer whether it did; with write 0 DeleteNode only drops the node.
    int RenameNode(Node* node, const std::string& name);
    int DeleteNode(Node* node, int write);
    // Moves onto target (the root: a new category root with the icon of the old one).
    bool MoveNode(Node* target, Node* node);
    // The copy's top node goes to out.
    bool CopyNode(Node* target, Node* node, Node** out);
    bool MergeNodes(Node* node, Node* into);
    void AssignEntries(Node* node, CDirRefTable* entries, RefCountPtr<CThreadStore::CQuitThread> quit);
    void RemoveEntries(Node* node, CDirRefTable* entries);

    void SetRootIcon(Node* node, std::int32_t iconID, int write);
    std::int32_t GetRootIconFromCatalogue(Node* node) const;
    bool LookupNodeRootIcon(Node* node, std::int32_t* iconID) const;
    bool LookupRootIcon(std::int64_t rootID, std::int32_t* iconID) const;
    void SetRootIconEntry(std::int64_t rootID, std::int32_t iconID);
    void SetRootIDRecursive(Node* node, std::int64_t rootID);

private:
    bool IsTopLevel(Node* node) const { return node && node->GetParent() == GetRoot(); }

    // Keyed by the low 32 bits of the root id.
    std::map<std::uint32_t, std::int32_t> rootIcons;
    CCategoryManager* manager;
};

class CCategoryManager {
public:
    CCategoryManager(CDataManagerContext* context, std::string cataloguePath);
    virtual ~CCategoryManager();
    CCategoryManager(const CCategoryManager&) = delete;
    CCategoryManager& operator=(const CCategoryManager&) = delete;

    // With fresh a new tree that the caller owns; else the manager's own, built once.
    CCategoryTree* LoadCategoryTree(int fresh);
    // A new node (not inserted) for a category made below parent, or for a new category
    // root with parent null; *out stays as it was on failure.
    int CreateCategory(CCategoryTree::Node* parent, const std::string& name, CCategoryTree::Node** out,
                       std::int32_t iconID);
    // These answer the facade's status of their last call.
    int RenameCategory(std::int64_t id, const std::string& name, int root);
    int DeleteCategory(std::int64_t id, int force);
    int DeleteCategoryRoot(std::int64_t rootID);
    int MergeCategories(std::int64_t id, std::int64_t intoID);
    int MoveCategory(std::int64_t id, std::int64_t* targetRoot, std::int64_t targetCategory, std::int32_t iconID);
    int CopyCategory(std::int64_t id, std::int64_t* targetRoot, std::int64_t targetCategory, std::int32_t iconID,
                     std::int64_t* newID);
    int SetRootIcon(std::int64_t rootID, std::int32_t iconID);
    std::int32_t GetRootIcon(std::int64_t rootID);
    void AssignEntries(std::int64_t id, CDirRefTable* entries, RefCountPtr<CThreadStore::CQuitThread> quit);
    void RemoveEntriesFromCategory(std::int64_t id, CDirRefTable* entries);
    // The status list of the catalogued entries (empty when there are none).
    void GetCategoryStatus(CDirRefTable* entries, std::vector<CategoryStatus>* statuses);
    void UncategorizeEntries(CDirRefTable* entries);
    // The ids of the assets in the category (empty when there are none or the catalogue
    // cannot say); false when the catalogue could not be asked.
    bool GetCategoryAssetIDs(std::int64_t id, std::vector<std::int64_t>* assetIDs);
    // Adds the "Other" root to the catalogue at path; its top category's id goes to out.
    int AddOtherRoot(const std::string& path, std::int64_t* out);
    // The top category of the "Other" root of the catalogue at path, the root made (with its
    // icon) when the catalogue has none; *out is 0 on failure.
    int GetOtherCategoryID(const std::string& path, std::int64_t* out);

private:
    std::unique_ptr<CategoryDatabase> Open() const;
    void FillTree(CCategoryTree* tree);
    void AddRootSubtree(CollectionClass<CDBCategoryRec>& categories, CCategoryTree* tree, std::int32_t iconID);
    void AddCopiedSubtree(CollectionClass<CDBCategoryRec>& categories, CCategoryTree* tree);
    int CreateDefaultRoots(CategoryDatabase& database);
    int AddRootFromResource(CategoryDatabase& database, UINT stringID, std::int32_t iconID, std::int64_t* out,
                            std::int32_t attributes);
    int AddRoot(CategoryDatabase& database, const std::string& name, std::int32_t iconID, std::int64_t* out,
                std::int32_t attributes);
    int AddCategoryRecord(CategoryDatabase& database, std::int64_t rootID, std::int64_t parentID,
                          const std::string& name, std::int64_t* out);
    // A new root named like the category, for a move or copy to the top level; its top
    // category id (none is made) goes to topCategory.
    int AddRootForCategory(CategoryDatabase& database, std::int64_t id, std::int32_t iconID, std::int64_t* targetRoot,
                           std::int64_t* topCategory);
    // The asset ids of the selected entries (catalogued, not excluded) and the entries.
    void SelectCatalogued(CDirRefTable* entries, std::vector<std::int64_t>* ids, CDirRefTable* selected);
    static void SetCategorized(CategoryDatabase& database, CDirRefTable& entries, const std::vector<std::int64_t>& ids,
                               CThreadStore::CQuitThread* quit);

    CDataManagerContext* context;
    CCategoryTree* tree = nullptr;
    std::string cataloguePath;
};

// Files a text list of pictures as a new album: every listed path (absolute, existing; see
// ParseFileListText) becomes an entry of the context, and a category named after the list
// file (without folder and extension, made unique as MakeUniqueChildName does) is created
// below the first top category with the albums bit in the context's own tree, the entries
// assigned to it. The new node; null when the list cannot be read, there is no albums
// category or the catalogue refused. The album goes into tree, or the manager's own tree when
// none is given; a worker thread, which may not touch that one, gives a fresh tree of its own.
CCategoryTree::Node* LoadFileListText(CDataManagerContext* context, const std::string& listPath,
                                      CCategoryTree* tree = nullptr);
