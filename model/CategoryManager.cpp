#include "model/Category.h"

#include "core/ShellUtils.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/FolderIdentity.h"
#include "model/ModelResources.h"
#include "model/VirtualFolder.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"

namespace {

constexpr const char* kPlaceholderName = "DummyRootCategory";

struct DefaultRoot {
    UINT stringID;
    std::int32_t iconID;
    std::int32_t attributes;
};

constexpr DefaultRoot kDefaultRoots[] = {
    {IDS_CATEGORY_ALBUMS, IDI_CATEGORY_ALBUMS, kCategoryBuiltIn | kCategoryAlbums},
    {IDS_CATEGORY_PEOPLE, IDI_CATEGORY_PEOPLE, 0},
    {IDS_CATEGORY_PLACES, IDI_CATEGORY_PLACES, 0},
    {IDS_CATEGORY_OTHER, IDI_CATEGORY_OTHER, 0},
    {IDS_CATEGORY_BURNED_DISCS, IDI_CATEGORY_BURNED_DISCS, kCategoryBuiltIn | kCategoryBurnedDiscs},
};

CCategoryTree::CCategoryTreeNode* NodeOf(const CDBCategoryRec& record)
{
    return new CCategoryTree::CCategoryTreeNode(
        new CCategory(record.name, record.categoryRootId, record.categoryId, record.attributes));
}

bool IsQuitRequested(CThreadStore::CQuitThread* quit)
{
    return quit && quit->IsQuitRequested();
}

} // namespace

CCategoryManager::CCategoryManager(CDataManagerContext* context, std::string cataloguePath)
    : context(context), cataloguePath(std::move(cataloguePath))
{
}

CCategoryManager::~CCategoryManager()
{
    delete tree;
}

std::unique_ptr<CategoryDatabase> CCategoryManager::Open() const
{
    return context ? context->OpenCategoryDatabase(cataloguePath) : nullptr;
}

// ---- Loading

CCategoryTree* CCategoryManager::LoadCategoryTree(int fresh)
{
    if (!fresh && tree)
        return tree;
    auto* root = new CCategoryTree::CCategoryTreeNode(new CCategory(kPlaceholderName, 0, 0, kCategoryBuiltIn));
    auto* built = new CCategoryTree(root, context);
    if (!fresh)
        tree = built;
    FillTree(built);
    return built;
}

void CCategoryManager::FillTree(CCategoryTree* target)
{
    std::unique_ptr<CategoryDatabase> database = Open();
    if (!database)
        return;
    std::vector<CDBCategoryRootRec> roots;
    if (database->GetCategoryRootList(&roots) != kFacadeSuccess)
        return;
    if (roots.empty()) {
        CreateDefaultRoots(*database);
        if (database->GetCategoryRootList(&roots) != kFacadeSuccess)
            return;
    }
    for (const CDBCategoryRootRec& root : roots) {
        CollectionClass<CDBCategoryRec> categories;
        std::int64_t topID = 0;
        if (database->GetCategoryIDByRootID(root.categoryRootId, &topID) != kFacadeSuccess)
            continue;
        if (database->GetCategoryTree(root.categoryRootId, topID, -1, &categories) != kFacadeSuccess)
            continue;
        AddRootSubtree(categories, target, root.iconId);
    }
}

void CCategoryManager::AddRootSubtree(CollectionClass<CDBCategoryRec>& categories, CCategoryTree* target,
                                      std::int32_t iconID)
{
    CDBCategoryRec* record = categories.GetFirst();
    if (!record)
        return;
    target->SetRootIconEntry(record->categoryRootId, iconID);
    target->AddChildNode(nullptr, NodeOf(*record));
    while ((record = categories.GetNext())) {
        CTree::Node* parent = target->FindNodeByID(target->GetRoot(), record->parentId, true);
        target->AddChildNode(parent, NodeOf(*record));
    }
}

void CCategoryManager::AddCopiedSubtree(CollectionClass<CDBCategoryRec>& categories, CCategoryTree* target)
{
    for (CDBCategoryRec* record = categories.GetFirst(); record; record = categories.GetNext()) {
        CTree::Node* parent = target->FindNodeByID(target->GetRoot(), record->parentId, true);
        target->AddChildNode(parent, NodeOf(*record));
    }
}

// ---- Default roots

int CCategoryManager::CreateDefaultRoots(CategoryDatabase& database)
{
    int status = kFacadeSuccess;
    for (const DefaultRoot& root : kDefaultRoots) {
        std::int64_t id = 0;
        status = AddRootFromResource(database, root.stringID, root.iconID, &id, root.attributes);
        if (status != kFacadeSuccess)
            break;
    }
    return status;
}

int CCategoryManager::AddRootFromResource(CategoryDatabase& database, UINT stringID, std::int32_t iconID,
                                          std::int64_t* out, std::int32_t attributes)
{
    return AddRoot(database, ModelString(stringID), iconID, out, attributes);
}

int CCategoryManager::AddRoot(CategoryDatabase& database, const std::string& name, std::int32_t iconID,
                              std::int64_t* out, std::int32_t attributes)
{
    CDBCategoryRootRec root;
    root.name = name;
    root.iconId = iconID;
    std::int64_t topID = 0;
    int status = database.AddCategoryRoot(&root, &topID, true);
    if (status != kFacadeSuccess)
        return status;
    if (attributes == 0) {
        *out = topID;
        return status;
    }
    CDBCategoryRec record;
    status = database.GetCategoryInfo(topID, &record);
    if (status != kFacadeSuccess)
        return status;
    *out = topID;
    record.attributes = attributes;
    return database.EditCategory(record);
}

int CCategoryManager::AddOtherRoot(const std::string& path, std::int64_t* out)
{
    std::unique_ptr<CategoryDatabase> database = context ? context->OpenCategoryDatabase(path) : nullptr;
    if (!database)
        return kFacadeNoConnection;
    return AddRootFromResource(*database, IDS_CATEGORY_OTHER, IDI_CATEGORY_OTHER, out, 0);
}

int CCategoryManager::GetOtherCategoryID(const std::string& path, std::int64_t* out)
{
    *out = 0;
    std::unique_ptr<CategoryDatabase> database = context ? context->OpenCategoryDatabase(path) : nullptr;
    if (!database)
        return kFacadeNoConnection;
    const std::string name = ModelString(IDS_CATEGORY_OTHER);
    std::vector<CDBCategoryRootRec> roots;
    // An empty catalogue may answer its list with a failure; the root is then made.
    database->GetCategoryRootList(&roots);
    for (const CDBCategoryRootRec& root : roots)
        if (root.name == name)
            return database->GetCategoryIDByRootID(root.categoryRootId, out);
    return AddRootFromResource(*database, IDS_CATEGORY_OTHER, IDI_CATEGORY_OTHER, out, 0);
}

// ---- Creating and changing

int CCategoryManager::CreateCategory(CCategoryTree::Node* parent, const std::string& name, CCategoryTree::Node** out,
                                     std::int32_t iconID)
{
    std::unique_ptr<CategoryDatabase> database = Open();
    if (!database)
        return kFacadeNoConnection;
    std::int64_t id = 0;
    int status = kFacadeSuccess;
    if (CCategory* parentCategory = CCategoryTree::GetNodeCategory(parent))
        AddCategoryRecord(*database, parentCategory->GetRootID(), parentCategory->GetID(), name, &id);
    else
        status = AddRoot(*database, name, iconID, &id, 0);
    if (status != kFacadeSuccess)
        return status;
    CDBCategoryRec record;
    status = database->GetCategoryInfo(id, &record);
    if (status == kFacadeSuccess)
        *out = new CCategoryTree::CCategoryTreeNode(new CCategory(name, record.categoryRootId, id, record.attributes));
    return status;
}

int CCategoryManager::AddCategoryRecord(CategoryDatabase& database, std::int64_t rootID, std::int64_t parentID,
                                        const std::string& name, std::int64_t* out)
{
    *out = 0;
    CDBCategoryRec record;
    record.name = name;
    record.categoryRootId = rootID;
    int status = database.AddCategory(parentID, -1, &record);
    if (status == kFacadeSuccess)
        *out = record.categoryId;
    return status;
}

namespace {

// What the manager answers when the catalogue has no such root: nothing was stored.
constexpr int kRootNotFound = 1017;

// The first root of the list with the id, changed by change and written back.
template <class Change>
int EditRoot(CategoryDatabase& database, std::int64_t rootID, Change change)
{
    std::vector<CDBCategoryRootRec> roots;
    int status = database.GetCategoryRootList(&roots);
    if (status != kFacadeSuccess)
        return status;
    for (CDBCategoryRootRec& root : roots) {
        if (root.categoryRootId == rootID) {
            change(root);
            return database.EditCategoryRoot(root);
        }
    }
    return kRootNotFound;
}

} // namespace

int CCategoryManager::RenameCategory(std::int64_t id, const std::string& name, int root)
{
    std::unique_ptr<CategoryDatabase> database = Open();
    if (!database)
        return kFacadeNoConnection;
    if (root)
        return EditRoot(*database, id, [&](CDBCategoryRootRec& record) { record.name = name; });
    CDBCategoryRec record;
    int status = database->GetCategoryInfo(id, &record);
    if (status != kFacadeSuccess)
        return status;
    record.name = name;
    return database->EditCategory(record);
}

int CCategoryManager::DeleteCategory(std::int64_t id, int force)
{
    std::unique_ptr<CategoryDatabase> database = Open();
    return database ? database->DeleteCategory(id, force != 0) : kFacadeNoConnection;
}

int CCategoryManager::DeleteCategoryRoot(std::int64_t rootID)
{
    std::unique_ptr<CategoryDatabase> database = Open();
    return database ? database->DeleteCategoryRoot(rootID) : kFacadeNoConnection;
}

int CCategoryManager::MergeCategories(std::int64_t id, std::int64_t intoID)
{
    std::unique_ptr<CategoryDatabase> database = Open();
    return database ? database->MergeCategories(id, intoID) : kFacadeNoConnection;
}

int CCategoryManager::SetRootIcon(std::int64_t rootID, std::int32_t iconID)
{
    std::unique_ptr<CategoryDatabase> database = Open();
    if (!database)
        return kFacadeNoConnection;
    return EditRoot(*database, rootID, [&](CDBCategoryRootRec& record) { record.iconId = iconID; });
}

std::int32_t CCategoryManager::GetRootIcon(std::int64_t rootID)
{
    std::unique_ptr<CategoryDatabase> database = Open();
    std::vector<CDBCategoryRootRec> roots;
    if (!database || database->GetCategoryRootList(&roots) != kFacadeSuccess)
        return 0;
    for (const CDBCategoryRootRec& root : roots) {
        if (root.categoryRootId == rootID)
            return root.iconId;
    }
    return 0;
}

int CCategoryManager::AddRootForCategory(CategoryDatabase& database, std::int64_t id, std::int32_t iconID,
                                         std::int64_t* targetRoot, std::int64_t* topCategory)
{
    CDBCategoryRec record;
    int status = database.GetCategoryInfo(id, &record);
    if (status != kFacadeSuccess)
        return status;
    CDBCategoryRootRec root;
    root.name = record.name;
    root.iconId = iconID;
    status = database.AddCategoryRoot(&root, topCategory, false);
    if (status != kFacadeSuccess)
        return status;
    LoadCategoryTree(0)->SetRootIconEntry(root.categoryRootId, iconID);
    *targetRoot = root.categoryRootId;
    return status;
}

int CCategoryManager::MoveCategory(std::int64_t id, std::int64_t* targetRoot, std::int64_t targetCategory,
                                   std::int32_t iconID)
{
    std::unique_ptr<CategoryDatabase> database = Open();
    if (!database)
        return kFacadeNoConnection;
    if (*targetRoot != 0)
        return database->MoveCategoryTree(id, *targetRoot, targetCategory, 0);
    std::int64_t newRoot = 0;
    std::int64_t topCategory = 0;
    int status = AddRootForCategory(*database, id, iconID, &newRoot, &topCategory);
    if (status != kFacadeSuccess)
        return status;
    status = database->MoveCategoryTree(id, newRoot, targetCategory, topCategory);
    *targetRoot = newRoot;
    return status;
}

int CCategoryManager::CopyCategory(std::int64_t id, std::int64_t* targetRoot, std::int64_t targetCategory,
                                   std::int32_t iconID, std::int64_t* newID)
{
    std::unique_ptr<CategoryDatabase> database = Open();
    if (!database)
        return kFacadeNoConnection;
    std::int64_t topCategory = 0;
    if (*targetRoot == 0) {
        int status = AddRootForCategory(*database, id, iconID, targetRoot, &topCategory);
        if (status != kFacadeSuccess)
            return status;
    }
    int status = database->CopyCategoryTree(id, *targetRoot, targetCategory, topCategory, newID);
    if (status != kFacadeSuccess)
        return status;
    // A copy is never one of the special categories.
    CDBCategoryRec record;
    status = database->GetCategoryInfo(*newID, &record);
    if (status != kFacadeSuccess)
        return status;
    record.attributes = 0;
    status = database->EditCategory(record);
    if (status != kFacadeSuccess)
        return status;
    CollectionClass<CDBCategoryRec> categories;
    status = database->GetCategoryTree(*targetRoot, *newID, -1, &categories);
    if (status == kFacadeSuccess)
        AddCopiedSubtree(categories, LoadCategoryTree(0));
    return status;
}

// ---- Pictures in categories

void CCategoryManager::SetCategorized(CategoryDatabase& database, CDirRefTable& entries,
                                      const std::vector<std::int64_t>& ids, CThreadStore::CQuitThread* quit)
{
    std::vector<std::int32_t> statuses(ids.size(), 0);
    const auto count = static_cast<std::int32_t>(ids.size());
    if (database.IsAssetCategorized(ids.data(), statuses.data(), count) != kFacadeSuccess)
        return;
    for (std::int32_t i = 0; i < count && !IsQuitRequested(quit); ++i)
        entries[i]->SetInCategory(statuses[static_cast<std::size_t>(i)]);
}

void CCategoryManager::AssignEntries(std::int64_t id, CDirRefTable* entries,
                                     RefCountPtr<CThreadStore::CQuitThread> quit)
{
    std::unique_ptr<CategoryDatabase> database = Open();
    if (!database || !entries)
        return;
    CDirRefTable work;
    for (std::int32_t i = 0; i < entries->GetCount(); ++i) {
        DirEntryRefCountPtr entry = (*entries)[i];
        if (entry->IsShortcut())
            entry = entry->GetShortcutTarget();
        if (entry)
            work.Add(entry);
    }
    std::vector<std::int64_t> ids;
    for (std::int32_t i = 0; i < work.GetCount(); ++i) {
        if (IsQuitRequested(quit.Get()))
            return;
        ids.push_back(work[i]->GetAssetID(2));
    }
    if (database->AddAssetsToCategory(id, ids.data(), static_cast<std::int32_t>(ids.size())) == kFacadeSuccess)
        SetCategorized(*database, work, ids, quit.Get());
}

void CCategoryManager::RemoveEntriesFromCategory(std::int64_t id, CDirRefTable* entries)
{
    std::unique_ptr<CategoryDatabase> database = Open();
    if (!database || !entries)
        return;
    std::vector<std::int64_t> ids;
    for (std::int32_t i = 0; i < entries->GetCount(); ++i)
        ids.push_back((*entries)[i]->GetAssetID(1));
    if (database->RemoveAssetsFromCategory(id, ids.data(), static_cast<std::int32_t>(ids.size())) == kFacadeSuccess)
        SetCategorized(*database, *entries, ids, nullptr);
}

void CCategoryManager::SelectCatalogued(CDirRefTable* entries, std::vector<std::int64_t>* ids,
                                        CDirRefTable* selected)
{
    for (std::int32_t i = 0; entries && i < entries->GetCount(); ++i) {
        DirEntryRefCountPtr entry = (*entries)[i];
        if (!entry || entry->IsExcluded())
            continue;
        std::int64_t assetID = entry->GetAssetID(1);
        if (assetID <= 0)
            continue;
        ids->push_back(assetID);
        if (selected)
            selected->Add(entry);
    }
}

void CCategoryManager::GetCategoryStatus(CDirRefTable* entries, std::vector<CategoryStatus>* statuses)
{
    statuses->clear();
    std::vector<std::int64_t> ids;
    SelectCatalogued(entries, &ids, nullptr);
    if (ids.empty())
        return;
    std::unique_ptr<CategoryDatabase> database = Open();
    if (database)
        database->GetCategoryStatusList(0, ids.data(), static_cast<std::int32_t>(ids.size()), statuses);
}

void CCategoryManager::UncategorizeEntries(CDirRefTable* entries)
{
    std::vector<std::int64_t> ids;
    CDirRefTable selected;
    SelectCatalogued(entries, &ids, &selected);
    if (ids.empty())
        return;
    std::unique_ptr<CategoryDatabase> database = Open();
    if (!database || database->UncategorizeAssets(ids.data(), static_cast<std::int32_t>(ids.size())) != kFacadeSuccess)
        return;
    for (std::int32_t i = 0; i < selected.GetCount(); ++i)
        selected[i]->SetInCategory(0);
}

bool CCategoryManager::GetCategoryAssetIDs(std::int64_t id, std::vector<std::int64_t>* assetIDs)
{
    assetIDs->clear();
    std::unique_ptr<CategoryDatabase> database = Open();
    return database && database->GetCategoryAssetIDs(id, assetIDs) == kFacadeSuccess;
}

CCategoryTree::Node* LoadFileListText(CDataManagerContext* context, const std::string& listPath, CCategoryTree* tree)
{
    ReloadFolderRootMap(context);
    std::string text;
    if (files::ReadWholeFile(listPath, &text) != ERROR_SUCCESS)
        return nullptr;
    CDirRefTable entries;
    for (const std::string& path : ParseFileListText(text))
        if (path.front() == '/' && files::Exists(path))
            if (DirEntryRefCountPtr entry = context->GetEntry(path))
                entries.Add(entry);
    if (!tree)
        tree = context->GetCategoryManager()->LoadCategoryTree(0);
    CCategoryTree::Node* albums = tree ? tree->FindTopLevelWithFlag2() : nullptr;
    if (!albums)
        return nullptr;
    std::string name(files::FileName(listPath));
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    tree->MakeUniqueChildName(albums, name);
    CCategoryTree::Node* node = tree->AddCategory(albums, name, 0);
    if (node && entries.GetCount() > 0)
        tree->AssignEntries(node, &entries, {});
    return node;
}
