#pragma once
// The category side of the catalogue in memory, for the category model's tests: category
// roots, categories and picture joins, with a log of every facade call. Facade objects opened
// on the store share it; any thread may use them.

#include "model/Category.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace modeltest {

class TestCategoryStore {
public:
    // A facade open on the store.
    std::unique_ptr<CategoryDatabase> Open();

    // ---- Set-up and inspection (not logged)
    // Adds a root with its top category; the top category's id.
    std::int64_t AddRoot(const std::string& name, std::int32_t iconID, std::int32_t attributes = 0);
    std::int64_t AddCategory(std::int64_t parentID, const std::string& name);
    std::int64_t RootIDOf(std::int64_t categoryID);
    bool HasCategory(std::int64_t categoryID);
    CDBCategoryRec Category(std::int64_t categoryID);
    std::vector<CDBCategoryRootRec> Roots();
    bool IsJoined(std::int64_t categoryID, std::int64_t assetID);
    void Join(std::int64_t categoryID, std::int64_t assetID);
    // The calls made so far ("GetCategoryInfo", ...), in order; the ids that the last asset
    // call was given.
    std::vector<std::string> Calls();
    int CallsOf(const std::string& operation);
    std::vector<std::int64_t> LastAssetIDs();
    void ClearCalls();
    // The operation answers this status (not success) from now on.
    void Refuse(const std::string& operation, int status = 1017);
    // Facade objects opened so far.
    int Opens();

private:
    friend class TestCategoryDatabase;

    // Under the mutex.
    bool Call(const std::string& operation, int* status);
    void Log(const std::vector<std::int64_t>& ids) { lastAssetIDs_ = ids; }
    std::vector<std::int64_t> SubtreeLocked(std::int64_t categoryID);
    std::int64_t NewID() { return nextID_++; }

    std::mutex mutex_;
    std::vector<CDBCategoryRootRec> roots_;
    std::map<std::int64_t, CDBCategoryRec> categories_;
    std::set<std::pair<std::int64_t, std::int64_t>> joins_; // category, asset
    std::vector<std::string> calls_;
    std::map<std::string, int> refusals_;
    std::vector<std::int64_t> lastAssetIDs_;
    std::int64_t nextID_ = 1;
    int opens_ = 0;
};

} // namespace modeltest
