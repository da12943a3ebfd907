#include "datamanager/DateManager.h"

#include "catalogue/service/CommunicationLayer.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "datamanager/DataManagerContext.h"

namespace DataManager {

namespace {

// The metadata field of the hidden attribute, by which the catalogue leaves hidden files out.
constexpr int kHiddenField = 14;

} // namespace

CDateManager::CDateManager(CDataManagerContext* context, const std::string& databaseName,
                           CDBProtocolInterface* protocols)
    : context_(context), databaseName_(databaseName), protocols_(protocols)
{
}

CDateManager::TypeFilter CDateManager::BuildTypeFilter(int allTypes, IBrowser* window)
{
    // The settings are copied out first: the catalogue's objects are not asked under the
    // options lock.
    struct {
        int showAllFiles = 1, showImageFiles = 1, showMediaFiles = 1, showArchiveFiles = 1, showFolders = 1,
            showHiddenFiles = 1;
    } settings;
    if (COptions* options = window ? window->GetOptions() : nullptr) {
        LockedSharedPtr<CFileListOptions> area = options->GetFileListOptions();
        LockHolder<CFileListOptions> list(area);
        if (CFileListOptions* current = list.Get()) {
            settings.showAllFiles = current->showAllFiles;
            settings.showImageFiles = current->showImageFiles;
            settings.showMediaFiles = current->showMediaFiles;
            settings.showArchiveFiles = current->showArchiveFiles;
            settings.showFolders = current->showFolders;
            settings.showHiddenFiles = current->showHiddenFiles;
        }
    }
    using Kind = CDBFSAccess::AssetKind;
    TypeFilter filter;
    CDBFSAccess* catalogue = context_->GetDBFSAccess();
    auto add = [&](Kind kind) { filter.assetTypes[filter.count++] = catalogue ? catalogue->GetAssetTypeID(kind) : 0; };
    if (allTypes) {
        add(Kind::Image);
        add(Kind::Media);
    } else if (settings.showAllFiles != 1) {
        if (settings.showImageFiles == 1)
            add(Kind::Image);
        if (settings.showFolders == 1)
            add(Kind::Folder);
        if (settings.showMediaFiles == 1)
            add(Kind::Media);
        if (settings.showArchiveFiles == 1)
            add(Kind::Archive);
        // A folder type alone selects no file.
        filter.nothingSelected =
            settings.showImageFiles != 1 && settings.showMediaFiles != 1 && settings.showArchiveFiles != 1;
    }
    if (settings.showHiddenFiles == 0)
        filter.hiddenFieldId = context_->GetDatabaseFieldID(kHiddenField);
    return filter;
}

template <class Call> int CDateManager::Ask(int allTypes, IBrowser* window, bool* nothingSelected, Call call)
{
    const TypeFilter filter = BuildTypeFilter(allTypes, window);
    *nothingSelected = filter.nothingSelected;
    if (filter.nothingSelected)
        return 1;
    const std::unique_ptr<CLocalDatabase> db = MakeCatalogueHandle(databaseName_, protocols_);
    return call(CDBCommunicationLayer::Instance(), db.get(), filter) == kCatalogueCallSuccess ? 1 : 0;
}

int CDateManager::GetDateCount(std::int64_t scopeId, int allTypes, IBrowser* window, FILETIME start, FILETIME end,
                               std::int32_t word, ResultArray<CDBDateCountRec>* counts)
{
    bool nothing = false;
    const int answer =
        Ask(allTypes, window, &nothing, [&](CDBCommunicationLayer& facade, CLocalDatabase* db, const TypeFilter& f) {
            return facade.GetDateCount(db, scopeId, f.hiddenFieldId, 1, start, end, word, f.assetTypes, f.count, counts,
                                       0, 0);
        });
    if (nothing)
        counts->Reset();
    return answer;
}

int CDateManager::GetDateRange(std::int64_t scopeId, int allTypes, IBrowser* window, FILETIME start, FILETIME end,
                               std::int32_t word, FILETIME* first, FILETIME* last)
{
    bool nothing = false;
    return Ask(allTypes, window, &nothing, [&](CDBCommunicationLayer& facade, CLocalDatabase* db, const TypeFilter& f) {
        return facade.GetDateRange(db, scopeId, f.hiddenFieldId, 1, start, end, f.assetTypes, f.count, first, last,
                                   word, 0);
    });
}

int CDateManager::GetNextDate(std::int64_t scopeId, int allTypes, IBrowser* window, FILETIME from, FILETIME* next)
{
    bool nothing = false;
    return Ask(allTypes, window, &nothing, [&](CDBCommunicationLayer& facade, CLocalDatabase* db, const TypeFilter& f) {
        return facade.GetNextDate(db, scopeId, f.hiddenFieldId, 1, f.assetTypes, f.count, from, next, 0, 0);
    });
}

int CDateManager::GetPreviousDate(std::int64_t scopeId, int allTypes, IBrowser* window, FILETIME from,
                                  FILETIME* previous)
{
    bool nothing = false;
    return Ask(allTypes, window, &nothing, [&](CDBCommunicationLayer& facade, CLocalDatabase* db, const TypeFilter& f) {
        return facade.GetPreviousDate(db, scopeId, f.hiddenFieldId, 1, f.assetTypes, f.count, from, previous, 0, 0);
    });
}

} // namespace DataManager
