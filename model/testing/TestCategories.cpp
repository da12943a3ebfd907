#include "model/testing/TestCategories.h"

#include <algorithm>

namespace modeltest {

class TestCategoryDatabase : public CategoryDatabase {
public:
    explicit TestCategoryDatabase(TestCategoryStore& store) : store_(store) {}

    int GetCategoryRootList(std::vector<CDBCategoryRootRec>* roots) override
    {
        return Run("GetCategoryRootList", [&] { *roots = store_.roots_; });
    }

    int AddCategoryRoot(CDBCategoryRootRec* root, std::int64_t* topCategoryId, bool createTop) override
    {
        return Run("AddCategoryRoot", [&] {
            root->categoryRootId = store_.NewID();
            store_.roots_.push_back(*root);
            *topCategoryId = 0;
            if (createTop) {
                CDBCategoryRec top;
                top.categoryId = store_.NewID();
                top.categoryRootId = root->categoryRootId;
                top.name = root->name;
                store_.categories_[top.categoryId] = top;
                *topCategoryId = top.categoryId;
            }
        });
    }

    int EditCategoryRoot(const CDBCategoryRootRec& root) override
    {
        return Run("EditCategoryRoot", [&] {
            for (CDBCategoryRootRec& stored : store_.roots_) {
                if (stored.categoryRootId == root.categoryRootId)
                    stored = root;
            }
        });
    }

    int DeleteCategoryRoot(std::int64_t rootId) override
    {
        return Run("DeleteCategoryRoot", [&] {
            std::erase_if(store_.roots_, [&](const CDBCategoryRootRec& r) { return r.categoryRootId == rootId; });
            std::erase_if(store_.categories_, [&](const auto& c) { return c.second.categoryRootId == rootId; });
        });
    }

    int GetCategoryIDByRootID(std::int64_t rootId, std::int64_t* categoryId) override
    {
        std::lock_guard<std::mutex> hold(store_.mutex_);
        int status = 0;
        if (!store_.Call("GetCategoryIDByRootID", &status))
            return status;
        for (const auto& [id, record] : store_.categories_) {
            if (record.categoryRootId == rootId && record.parentId == 0) {
                *categoryId = id;
                return kFacadeSuccess;
            }
        }
        return 1017;
    }

    int GetCategoryTree(std::int64_t rootId, std::int64_t categoryId, std::int32_t unused,
                        CollectionClass<CDBCategoryRec>* categories) override
    {
        return Run("GetCategoryTree", [&] {
            for (std::int64_t id : store_.SubtreeLocked(categoryId))
                categories->Add(id, new CDBCategoryRec(store_.categories_[id]));
        });
    }

    int GetCategoryInfo(std::int64_t categoryId, CDBCategoryRec* record) override
    {
        std::lock_guard<std::mutex> hold(store_.mutex_);
        int status = 0;
        if (!store_.Call("GetCategoryInfo", &status))
            return status;
        auto it = store_.categories_.find(categoryId);
        if (it == store_.categories_.end())
            return 1017;
        *record = it->second;
        return kFacadeSuccess;
    }

    int AddCategory(std::int64_t parentId, std::int64_t unused, CDBCategoryRec* record) override
    {
        return Run("AddCategory", [&] {
            record->categoryId = store_.NewID();
            record->parentId = parentId;
            store_.categories_[record->categoryId] = *record;
        });
    }

    int EditCategory(const CDBCategoryRec& record) override
    {
        return Run("EditCategory", [&] { store_.categories_[record.categoryId] = record; });
    }

    int DeleteCategory(std::int64_t categoryId, bool force) override
    {
        return Run("DeleteCategory", [&] {
            for (std::int64_t id : store_.SubtreeLocked(categoryId))
                store_.categories_.erase(id);
        });
    }

    int MergeCategories(std::int64_t categoryId, std::int64_t intoCategoryId) override
    {
        return Run("MergeCategories", [&] { store_.Log({categoryId, intoCategoryId}); });
    }

    int MoveCategoryTree(std::int64_t categoryId, std::int64_t targetRootId, std::int64_t targetParentId,
                         std::int64_t topCategoryId) override
    {
        return Run("MoveCategoryTree", [&] {
            store_.categories_[categoryId].parentId = targetParentId;
            for (std::int64_t id : store_.SubtreeLocked(categoryId))
                store_.categories_[id].categoryRootId = targetRootId;
        });
    }

    int CopyCategoryTree(std::int64_t categoryId, std::int64_t targetRootId, std::int64_t targetParentId,
                         std::int64_t topCategoryId, std::int64_t* newCategoryId) override
    {
        return Run("CopyCategoryTree", [&] {
            std::map<std::int64_t, std::int64_t> newIDs{{store_.categories_[categoryId].parentId, targetParentId}};
            for (std::int64_t id : store_.SubtreeLocked(categoryId)) {
                CDBCategoryRec copy = store_.categories_[id];
                copy.categoryId = newIDs[id] = store_.NewID();
                copy.parentId = id == categoryId ? targetParentId : newIDs[copy.parentId];
                copy.categoryRootId = targetRootId;
                store_.categories_[copy.categoryId] = copy;
            }
            *newCategoryId = newIDs[categoryId];
        });
    }

    int AddAssetsToCategory(std::int64_t categoryId, const std::int64_t* assetIds, std::int32_t count) override
    {
        return Run("AddAssetsToCategory", [&] {
            store_.Log({assetIds, assetIds + count});
            for (std::int32_t i = 0; i < count; ++i)
                store_.joins_.insert({categoryId, assetIds[i]});
        });
    }

    int RemoveAssetsFromCategory(std::int64_t categoryId, const std::int64_t* assetIds, std::int32_t count) override
    {
        return Run("RemoveAssetsFromCategory", [&] {
            store_.Log({assetIds, assetIds + count});
            for (std::int32_t i = 0; i < count; ++i)
                store_.joins_.erase({categoryId, assetIds[i]});
        });
    }

    int IsAssetCategorized(const std::int64_t* assetIds, std::int32_t* statuses, std::int32_t count) override
    {
        return Run("IsAssetCategorized", [&] {
            for (std::int32_t i = 0; i < count; ++i) {
                statuses[i] = std::any_of(store_.joins_.begin(), store_.joins_.end(),
                                          [&](const auto& join) { return join.second == assetIds[i]; });
            }
        });
    }

    int GetCategoryStatusList(std::int64_t unused, const std::int64_t* assetIds, std::int32_t count,
                              std::vector<CategoryStatus>* statuses) override
    {
        return Run("GetCategoryStatusList", [&] {
            store_.Log({assetIds, assetIds + count});
            std::map<std::int64_t, std::int32_t> found;
            for (const auto& [category, asset] : store_.joins_) {
                if (std::find(assetIds, assetIds + count, asset) != assetIds + count)
                    ++found[category];
            }
            for (const auto& [category, n] : found)
                statuses->push_back({category, n == count ? 2 : 1, 0});
        });
    }

    int UncategorizeAssets(const std::int64_t* assetIds, std::int32_t count) override
    {
        return Run("UncategorizeAssets", [&] {
            store_.Log({assetIds, assetIds + count});
            std::erase_if(store_.joins_, [&](const auto& join) {
                return std::find(assetIds, assetIds + count, join.second) != assetIds + count;
            });
        });
    }

    int GetCategoryAssetIDs(std::int64_t categoryId, std::vector<std::int64_t>* assetIds) override
    {
        return Run("GetCategoryAssetIDs", [&] {
            for (const auto& [category, asset] : store_.joins_) {
                if (category == categoryId)
                    assetIds->push_back(asset);
            }
        });
    }

private:
    template <class Body> int Run(const char* operation, Body body)
    {
        std::lock_guard<std::mutex> hold(store_.mutex_);
        int status = 0;
        if (store_.Call(operation, &status))
            body();
        return status;
    }

    TestCategoryStore& store_;
};

std::unique_ptr<CategoryDatabase> TestCategoryStore::Open()
{
    std::lock_guard<std::mutex> hold(mutex_);
    ++opens_;
    return std::make_unique<TestCategoryDatabase>(*this);
}

// The facade's calls run one at a time; the store is locked for the length of each.
bool TestCategoryStore::Call(const std::string& operation, int* status)
{
    calls_.push_back(operation);
    auto refusal = refusals_.find(operation);
    *status = refusal == refusals_.end() ? kFacadeSuccess : refusal->second;
    return *status == kFacadeSuccess;
}

std::vector<std::int64_t> TestCategoryStore::SubtreeLocked(std::int64_t categoryID)
{
    std::vector<std::int64_t> ids;
    if (!categories_.count(categoryID))
        return ids;
    ids.push_back(categoryID);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        for (const auto& [id, record] : categories_) {
            if (record.parentId == ids[i])
                ids.push_back(id);
        }
    }
    return ids;
}

std::int64_t TestCategoryStore::AddRoot(const std::string& name, std::int32_t iconID, std::int32_t attributes)
{
    std::lock_guard<std::mutex> hold(mutex_);
    CDBCategoryRootRec root;
    root.categoryRootId = NewID();
    root.name = name;
    root.iconId = iconID;
    roots_.push_back(root);
    CDBCategoryRec top;
    top.categoryId = NewID();
    top.categoryRootId = root.categoryRootId;
    top.name = name;
    top.attributes = attributes;
    categories_[top.categoryId] = top;
    return top.categoryId;
}

std::int64_t TestCategoryStore::AddCategory(std::int64_t parentID, const std::string& name)
{
    std::lock_guard<std::mutex> hold(mutex_);
    CDBCategoryRec record;
    record.categoryId = NewID();
    record.parentId = parentID;
    record.categoryRootId = categories_[parentID].categoryRootId;
    record.name = name;
    categories_[record.categoryId] = record;
    return record.categoryId;
}

std::int64_t TestCategoryStore::RootIDOf(std::int64_t categoryID)
{
    return Category(categoryID).categoryRootId;
}

bool TestCategoryStore::HasCategory(std::int64_t categoryID)
{
    std::lock_guard<std::mutex> hold(mutex_);
    return categories_.count(categoryID) != 0;
}

CDBCategoryRec TestCategoryStore::Category(std::int64_t categoryID)
{
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = categories_.find(categoryID);
    return it == categories_.end() ? CDBCategoryRec() : it->second;
}

std::vector<CDBCategoryRootRec> TestCategoryStore::Roots()
{
    std::lock_guard<std::mutex> hold(mutex_);
    return roots_;
}

void TestCategoryStore::Join(std::int64_t categoryID, std::int64_t assetID)
{
    std::lock_guard<std::mutex> hold(mutex_);
    joins_.insert({categoryID, assetID});
}

bool TestCategoryStore::IsJoined(std::int64_t categoryID, std::int64_t assetID)
{
    std::lock_guard<std::mutex> hold(mutex_);
    return joins_.count({categoryID, assetID}) != 0;
}

std::vector<std::string> TestCategoryStore::Calls()
{
    std::lock_guard<std::mutex> hold(mutex_);
    return calls_;
}

int TestCategoryStore::CallsOf(const std::string& operation)
{
    std::lock_guard<std::mutex> hold(mutex_);
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), operation));
}

std::vector<std::int64_t> TestCategoryStore::LastAssetIDs()
{
    std::lock_guard<std::mutex> hold(mutex_);
    return lastAssetIDs_;
}

void TestCategoryStore::ClearCalls()
{
    std::lock_guard<std::mutex> hold(mutex_);
    calls_.clear();
    lastAssetIDs_.clear();
}

void TestCategoryStore::Refuse(const std::string& operation, int status)
{
    std::lock_guard<std::mutex> hold(mutex_);
    refusals_[operation] = status;
}

int TestCategoryStore::Opens()
{
    std::lock_guard<std::mutex> hold(mutex_);
    return opens_;
}

} // namespace modeltest
