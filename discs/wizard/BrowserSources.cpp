#include "discs/wizard/BrowserSources.h"

#include "core/DBNotificationHandlers.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "model/ItemIDListHolder.h"
#include "model/VirtualFolder.h"

namespace {

// The catalogue's request flag for the whole branch below a category.
constexpr std::uint16_t kWholeBranch = 0x2;

class BrowserSources final : public LayoutSources {
public:
    BrowserSources(IBrowser* browser, ::CDataManagerContext* context) : browser_(browser), context_(context) {}

    void GetEntries(int kind, CDirRefTable& entries) override
    {
        if (browser_)
            browser_->GetEntries(kind, entries, kind == 0 ? 1 : 0);
    }
    int GetEntryCount(int kind) override
    {
        int count = 0;
        if (browser_)
            browser_->GetEntryCount(kind, &count);
        return count;
    }
    int BrowseFolder(const DirEntryRefCountPtr& folder, CDirRefTable& entries) override
    {
        if (!context_ || !folder)
            return -1;
        ItemIDListHolder idList;
        folder->GetIDList(idList);
        return context_->BrowseFolder(folder->GetPath(), idList.Get(), entries, BrowseSwitches());
    }
    bool GetEntriesInCategory(std::int64_t categoryId, bool branch, CDirRefTable& entries) override
    {
        DataManager::CDBFSAccess* access = Access();
        return access && access->GetEntriesInCategories(Query(categoryId, branch), &entries);
    }
    bool CountAssetsInCategory(std::int64_t categoryId, std::int32_t* count) override
    {
        DataManager::CDBFSAccess* access = Access();
        return access && access->CountAssets(Query(categoryId, true), count);
    }
    DirEntryRefCountPtr GetEntry(const std::string& path) override
    {
        return context_ ? context_->GetEntry(path) : DirEntryRefCountPtr();
    }

private:
    DataManager::CDBFSAccess* Access()
    {
        auto* context = dynamic_cast<DataManager::CDataManagerContext*>(context_);
        return context ? context->GetDBFSAccess() : nullptr;
    }
    static DataManager::AssetListQuery Query(std::int64_t categoryId, bool branch)
    {
        DataManager::AssetListQuery query;
        query.categoryIds = {categoryId};
        query.queryFlags = branch ? kWholeBranch : 0;
        return query;
    }

    IBrowser* browser_;
    ::CDataManagerContext* context_;
};

} // namespace

std::unique_ptr<LayoutSources> MakeBrowserSources(IBrowser* browser, ::CDataManagerContext* context)
{
    return std::make_unique<BrowserSources>(browser, context);
}
