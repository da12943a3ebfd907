#include "browser/viewfilter/ViewFilter.h"

#include "browser/viewfilter/ViewFilterCtrl.h"
#include "browser/viewfilter/ViewFilterResources.h"
#include "controls/TipDialog.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsPanes.h"
#include "model/FileFolder.h"
#include "model/VirtualFolder.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageResources.h"

#include <algorithm>
#include <cstdio>

namespace {

// The metadata field of the ratings.
constexpr int kRatingGroup = 2;
constexpr int kRatingTag = 21;

template <class Area, class Read>
auto ReadOption(COptions* options, LockedSharedPtr<Area> (COptions::*area)(), Read read,
                decltype(read(std::declval<Area&>())) fallback)
{
    if (!options)
        return fallback;
    LockHolder<Area> holder((options->*area)());
    return holder.Get() ? read(*holder.Get()) : fallback;
}

std::string LowDecimal(std::int64_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(static_cast<std::uint64_t>(value) & 0xFFFFFFFFu));
    return text;
}

bool TableHolds(const CDirRefTable& table, const DirEntryRefCountPtr& entry)
{
    for (std::int32_t i = 0; i < table.GetCount(); ++i)
        if (table.GetAtOrNull(i)->IsSame(entry))
            return true;
    return false;
}

// Drops the folders whose path (a shortcut's: its target's) is one of the paths, compared
// exactly; true when any went.
bool DropFoldersWithPaths(CDirRefTable& folders, const std::vector<std::string>& paths)
{
    bool removed = false;
    for (std::int32_t i = folders.GetCount() - 1; i >= 0; --i) {
        const std::string path = folders.GetAtOrNull(i)->GetPath(true);
        if (std::find(paths.begin(), paths.end(), path) != paths.end()) {
            folders.RemoveAt(i);
            removed = true;
        }
    }
    return removed;
}

} // namespace

struct TypeFilterOptions {
    int showAll = 1;
    int showHidden = 1;
    int showFolders = 1;
    int showArchives = 1;
    int showMedia = 1;
    int showImages = 1;
};

CriticalSection& ProgramWideLock()
{
    static CriticalSection* lock = new CriticalSection;
    return *lock;
}

CViewFilter::CViewFilter() = default;

CViewFilter::~CViewFilter()
{
    Shutdown();
}

void CViewFilter::LoadSettings(IViewFilterBrowser* browser, QWidget* parent, bool makeControl)
{
    browser_ = browser;
    parentWindow_ = browser ? browser->GetFrameWndFromIBrowser() : nullptr;
    context_ = browser ? browser->GetDataContext() : nullptr;
    LoadSavedMode();
    if (makeControl && !control_) {
        control_ = new CViewFilterCtrl(this, browser);
        control_->Create(parent, kViewFilterCtrlId);
    }
    LoadSavedSelection();
}

void CViewFilter::Shutdown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    if (IBrowseAndScanManager* manager = Manager())
        manager->StopAndWait();
    {
        CriticalSectionScope lock(ProgramWideLock());
        results_.RemoveAll();
    }
    delete control_.data();
    if (browser_)
        SaveSettings();
    // The selection and the history hold entries of the browser's data-manager context, which
    // goes once the window has closed (CBrowser::OnClosed shuts the filter down first) while
    // the filter itself lives until the frame is deleted: they let go of the entries now, while
    // their context is still there. An entry released after its context would ask the context
    // that is gone to drop it from its cache. From here on the filter takes no entries.
    active_ = 0;
    folders_.RemoveAll();
    back_.clear();
    forward_.clear();
}

COptions* CViewFilter::Options() const
{
    return browser_ ? browser_->GetOptions() : nullptr;
}

IBrowseAndScanManager* CViewFilter::Manager() const
{
    return browser_ ? browser_->GetBrowseAndScanManager() : nullptr;
}

bool CViewFilter::StartInLastDir() const
{
    return ReadOption(Options(), &COptions::GetBrowserOptions, [](CBrowserOptions& o) { return o.startInLastDir; },
                      0) != 0;
}

// ---- Selection

void CViewFilter::SetFolders(const CDirRefTable& folders, int value)
{
    if (!active_)
        return;
    if (!historySuppressed_)
        PushHistory();
    ApplyFolders(folders);
    NotifyFolders(value);
}

void CViewFilter::NotifyFolders(int value)
{
    if (!browser_)
        return;
    CDirRefTable copy(folders_);
    BrowserNotification notification;
    notification.code = 18;
    notification.value = value;
    notification.entries = &copy;
    browser_->Notify(&notification);
}

void CViewFilter::SetCategories(const std::vector<CCategory>& categories, std::uint32_t type,
                                const std::vector<int>& ratings, int value)
{
    if (!active_)
        return;
    if (!historySuppressed_)
        PushHistory();
    ApplyCategories(&categories, type, &ratings);
    if (!browser_)
        return;
    CategoryNotification notification;
    notification.code = 41;
    notification.value = value;
    notification.type = categoryType_;
    AssignCategories(notification.categories, categories_);
    notification.ratings = ratings_;
    browser_->Notify(&notification);
}

void CViewFilter::SetDateRanges(const std::vector<CCalendarDateRange>& ranges)
{
    if (!active_)
        return;
    if (!historySuppressed_)
        PushHistory();
    ApplyDateRanges(&ranges);
    if (!browser_)
        return;
    DateRangeNotification notification;
    notification.dateRanges = dateRanges_;
    browser_->Notify(&notification);
}

void CViewFilter::ApplyFolders(const CDirRefTable& folders)
{
    if (&folders != &folders_) {
        WarnAboutDiscFolders(folders, folders_);
        folders_ = folders;
    }
    if (!(mode_ & kFilterSelective))
        mode_ = kFilterFolders;
    Browse();
}

void CViewFilter::ApplyCategories(const std::vector<CCategory>* categories, std::uint32_t type,
                                  const std::vector<int>* ratings)
{
    categoryType_ = type;
    if (!(mode_ & kFilterSelective))
        mode_ = kFilterCategories;
    if (categories)
        AssignCategories(categories_, *categories);
    if (ratings && ratings != &ratings_)
        ratings_ = *ratings;
    Browse();
}

void CViewFilter::ApplyDateRanges(const std::vector<CCalendarDateRange>* ranges)
{
    if (ranges && ranges != &dateRanges_)
        dateRanges_ = *ranges;
    if (!(mode_ & kFilterSelective))
        mode_ = kFilterCalendar;
    Browse();
}

void CViewFilter::ApplyState(const CHistoryItem& item)
{
    if (shutDown_)
        return;
    folders_ = item;
    categoryType_ = item.categoryType;
    std::vector<CCategory> categories;
    for (std::int64_t id : item.categoryIds) {
        CCategory* found = nullptr;
        if (FindCategoryByID(id, &found)) {
            categories.push_back(*found);
            delete found;
        }
    }
    categories_.swap(categories);
    ratings_ = item.ratings;
    dateRanges_ = item.dateRanges;
    const bool selectiveChanges = ((item.mode ^ mode_) & kFilterSelective) != 0;
    if (selectiveChanges)
        previousMode_ = mode_;
    mode_ = item.mode;
    if (selectiveChanges && browser_)
        browser_->LayOutFileListPane();
    Browse();
    if (!browser_)
        return;
    FilterStateNotification notification;
    notification.code = 21;
    notification.entries = const_cast<CHistoryItem*>(&item);
    notification.value = 0;
    notification.item = &item;
    browser_->Notify(&notification);
}

// ---- History

std::unique_ptr<CHistoryItem> CViewFilter::MakeHistoryItem() const
{
    auto item = std::make_unique<CHistoryItem>();
    static_cast<CDirRefTable&>(*item) = folders_;
    item->categoryType = categoryType_;
    for (const CCategory& category : categories_)
        item->categoryIds.push_back(category.GetID());
    item->ratings = ratings_;
    item->dateRanges = dateRanges_;
    item->mode = mode_;
    return item;
}

void CViewFilter::PushHistory()
{
    if (shutDown_)
        return;
    forward_.clear();
    if (searchCounter_.Get() == 0)
        back_.push_back(MakeHistoryItem());
}

void CViewFilter::GoBack()
{
    if (shutDown_)
        return;
    if (back_.empty())
        return;
    if (searchCounter_.Get() == 0)
        forward_.push_back(MakeHistoryItem());
    std::unique_ptr<CHistoryItem> item = std::move(back_.back());
    back_.pop_back();
    if (browser_)
        browser_->ApplyFilterState(*item);
    else
        ApplyState(*item);
}

void CViewFilter::GoForward()
{
    if (shutDown_)
        return;
    if (forward_.empty())
        return;
    back_.push_back(MakeHistoryItem());
    std::unique_ptr<CHistoryItem> item = std::move(forward_.back());
    forward_.pop_back();
    if (browser_)
        browser_->ApplyFilterState(*item);
    else
        ApplyState(*item);
}

// ---- Mode commands

void CViewFilter::SetModeBit(std::uint32_t bit, bool on)
{
    if (shutDown_)
        return;
    const bool allSet = (mode_ & bit) == bit;
    if (on && !allSet) {
        PushHistory();
        mode_ |= bit;
    } else if (!on && allSet) {
        PushHistory();
        mode_ &= ~bit;
    }
    Browse();
    if (browser_)
        browser_->ResetListAndReload();
}

void CViewFilter::ToggleSelectiveBrowsing(bool apply)
{
    if (shutDown_)
        return;
    const std::uint32_t oldMode = mode_;
    PushHistory();
    const bool entering = !(oldMode & kFilterSelective);
    std::uint32_t newMode = kFilterFolders;
    if (entering)
        newMode = previousMode_ | kFilterSelective;
    else if (browser_ && browser_->IsPaneVisible(kFoldersPaneId))
        newMode = kFilterFolders;
    else if (browser_ && browser_->IsPaneVisible(kCategoriesPaneId))
        newMode = kFilterCategories;
    else if (browser_ && browser_->IsPaneVisible(kCalendarPaneId))
        newMode = kFilterCalendar;
    mode_ = newMode;
    previousMode_ = oldMode;
    folders_.RemoveAll();
    categories_.clear();
    ratings_.clear();
    dateRanges_.clear();

    PaneSelections collected;
    if (browser_)
        browser_->CollectPaneSelections(collected);
    folders_ = collected.folders;
    categories_.swap(collected.categories);
    ratings_ = collected.ratings;
    categoryType_ = collected.categoryType;

    if (entering) {
        dateRanges_ = collected.dateRanges;
        Browse();
    } else {
        historySuppressed_ = 1;
        if (newMode == kFilterFolders) {
            categories_.clear();
            ratings_.clear();
            dateRanges_.clear();
            if (apply)
                SetFolders(folders_, 1);
        } else if (newMode == kFilterCategories) {
            folders_.RemoveAll();
            dateRanges_.clear();
            if (apply)
                SetCategories(categories_, categoryType_, ratings_, 1);
        } else if (apply) {
            folders_.RemoveAll();
            categories_.clear();
            ratings_.clear();
            SetDateRanges(collected.dateRanges);
        } else {
            dateRanges_ = collected.dateRanges;
        }
    }
    UpdateControlText();
}

void CViewFilter::GoUp()
{
    if (shutDown_)
        return;
    if (folders_.GetCount() < 1 || !context_ || !browser_)
        return;
    RefCountPtr<CVirtualFolder> owner = folders_.GetAtOrNull(0)->GetFolder();
    if (!owner)
        return;
    ItemIDListHolder idList;
    owner->GetIDList(idList);
    DirEntryRefCountPtr entry = context_->GetEntry(owner->GetPath(), idList.Get());
    if (!entry)
        return;
    CDirRefTable folders;
    folders.Add(entry);
    browser_->BrowseFolders(folders, 0);
}

bool CViewFilter::CanGoUp()
{
    if (folders_.GetCount() != 1)
        return false;
    RefCountPtr<CVirtualFolder> owner = folders_.GetAtOrNull(0)->GetFolder();
    return owner && owner->GetKind() != CVirtualFolder::kRoot;
}

void CViewFilter::Refresh(bool plainOrder)
{
    if (mode_ == kFilterSearch)
        PostToFrame(WM_BROWSE_COMPLETED, 0, 0);
    else
        Browse(plainOrder, true);
}

// ---- Browsing

bool CViewFilter::HasCategoryCriteria() const
{
    if (categoryType_ & (kCategoryTypeImageWell | kCategoryTypeUncategorized))
        return true;
    std::size_t count = categories_.size();
    if (categoryType_ & kCategoryTypeRatings)
        count += ratings_.size();
    return count > 0;
}

int CViewFilter::GetCategoryCriteriaCount() const
{
    if (categoryType_ & (kCategoryTypeImageWell | kCategoryTypeUncategorized))
        return 1;
    std::size_t count = categories_.size();
    if (categoryType_ & kCategoryTypeRatings)
        count += ratings_.size();
    return static_cast<int>(count);
}

bool CViewFilter::HasCategoryQuery() const
{
    return HasCategoryCriteria() && (mode_ & kFilterCategories);
}

bool CViewFilter::HasDateQuery() const
{
    return !dateRanges_.empty() && (mode_ & kFilterCalendar);
}

void CViewFilter::Browse(bool plainOrder, bool refresh)
{
    if (shutDown_)
        return;
    calendarSelection_.store(HasDateQuery() ? 1 : 0);
    UpdateControlText();
    ClearResults();
    if (HasCategoryQuery() || HasDateQuery()) {
        singlePlainFolder_ = 0;
        SetFileListCustomSort(false);
        StartCatalogueQuery();
        return;
    }
    UpdateSinglePlainFolder();
    if (mode_ & kFilterFolders)
        StartFolderBrowse(plainOrder, refresh);
    else
        PostToParent(WM_BROWSE_COMPLETED, 0, 0);
}

void CViewFilter::UpdateSinglePlainFolder()
{
    singlePlainFolder_ = 0;
    if (folders_.GetCount() != 1)
        return;
    CDirEntry* entry = folders_.GetAtOrNull(0).Get();
    RefCountPtr<CVirtualFolder> folder;
    entry->OpenAsFolder(folder);
    if (!folder)
        return;
    const int kind = folder->GetKind();
    if (kind == CVirtualFolder::kCataloguedDisc || folder->IsOfflineMedia() || folder->IsArchiveFolder() ||
        entry->IsArchive() || (context_ && folder->IsExcluded(context_)))
        return;
    singlePlainFolder_ = 1;
}

void CViewFilter::ClearResults()
{
    CriticalSectionScope lock(ProgramWideLock());
    results_.RemoveAll();
}

void CViewFilter::StartFolderBrowse(bool plainOrder, bool refresh)
{
    CBrowseParam request;
    request.folders = folders_;
    request.plainOrder = plainOrder ? 1 : 0;
    request.kind = kBrowseFolders;
    request.requester = this;
    request.refresh = refresh ? 1 : 0;
    // An archive the user opens (from the list, the tree or the address bar) shows its members.
    request.archivesAsFolders = 1;
    queryHasCriteria_ = 0;
    if (IBrowseAndScanManager* manager = Manager())
        manager->Browse(request, parentWindow_);
    historySuppressed_ = 0;
}

bool CViewFilter::GetDateFieldID(std::int64_t* id)
{
    int group = 1;
    int tag = 11;
    if (COptions* options = Options()) {
        LockHolder<CCalendarViewOptions> calendar(options->GetCalendarViewOptions());
        if (calendar.Get()) {
            group = calendar->groupName;
            tag = calendar->tagName;
        }
    }
    return browser_ && browser_->GetDatabaseFieldID(group, tag, id);
}

void CViewFilter::StartCatalogueQuery()
{
    CBrowseParam request;
    request.kind = kBrowseCatalogueQuery;
    request.requester = this;
    int includeSub = 1;
    int matchAll = 0;
    if (COptions* options = Options()) {
        LockHolder<CCategoryTreeOptions> tree(options->GetCategoryTreeOptions());
        if (tree.Get()) {
            includeSub = tree->includeSubCategories;
            matchAll = tree->matchAll;
        }
    }
    if (!GetDateFieldID(&request.dateFieldId)) {
        // No query can be made: the browse ends empty, so that the list leaves its busy state.
        PostToParent(WM_BROWSE_COMPLETED, 0, 0);
        return;
    }
    queryHasCriteria_ = 0;
    if (mode_ & kFilterCategories) {
        if (categoryType_ & kCategoryTypeUncategorized) {
            request.flags |= kBrowseUncategorized;
        } else if (categoryType_ & kCategoryTypeImageWell) {
            request.flags |= kBrowseImageWell;
            CDBQueryPhraseRec phrase;
            phrase.Set("AssetTypeID", 1, LowDecimal(browser_->GetImageWellAssetTypeID()).c_str());
            request.phrases.push_back(phrase);
        } else {
            if (matchAll)
                request.flags |= kBrowseMatchAll;
            if (includeSub)
                request.flags |= kBrowseIncludeSubcategories;
        }
    }
    if (folders_.GetCount() > 0 && (mode_ & kFilterFolders))
        request.scopeFolders = folders_;
    if (!(categoryType_ & kCategoryTypeUncategorized) && (mode_ & kFilterCategories) &&
        ((categoryType_ & kCategoryTypeImageWell) || GetCategoryCriteriaCount() >= 1)) {
        request.flags |= kBrowseHasCriteria;
        AssignCategories(request.categories, categories_);
    }
    if (HasDateQuery()) {
        request.flags |= kBrowseHasCriteria;
        request.dateRanges = dateRanges_;
    }
    std::int64_t ratingField = 0;
    if ((categoryType_ & kCategoryTypeRatings) && (mode_ & kFilterCategories) && !ratings_.empty() &&
        browser_->GetDatabaseFieldID(kRatingGroup, kRatingTag, &ratingField)) {
        CDBQueryPhraseRec phrase;
        phrase.Set(LowDecimal(ratingField).c_str(), 8, std::to_string(ratings_[0]).c_str());
        for (std::size_t i = 1; i < ratings_.size(); ++i)
            phrase.AppendValue(std::to_string(ratings_[i]).c_str());
        request.phrases.push_back(phrase);
    }
    queryHasCriteria_ = (!request.categories.empty() || !request.dateRanges.empty() || !request.phrases.empty() ||
                         request.flags != 0)
                            ? 1
                            : 0;
    if (IBrowseAndScanManager* manager = Manager())
        manager->Browse(request, parentWindow_);
    historySuppressed_ = 0;
}

void CViewFilter::StartSearch(const SearchRequestNotification& record)
{
    if (shutDown_)
        return;
    searchCounter_.Set(1);
    previousMode_ = mode_;
    mode_ = kFilterSearch;
    calendarSelection_.store(0);
    if (browser_)
        browser_->LayOutFileListPane();
    singlePlainFolder_ = 0;
    UpdateControlText();
    ClearResults();
    CBrowseParam request;
    request.kind = kBrowseSearch;
    request.requester = this;
    if (!GetDateFieldID(&request.dateFieldId)) {
        searchCounter_.Set(0);
        PostToParent(WM_BROWSE_COMPLETED, 0, 0);
        return;
    }
    request.searchText = record.searchText;
    request.scopeFolders = record.scope;
    AssignCategories(request.categories, record.categories);
    request.dateRanges = record.dateRanges;
    request.phrases = record.phrases;
    request.strings = record.strings;
    request.ids = record.ids;
    request.value1 = record.value1;
    request.value2 = record.value2;
    request.flags = record.flags;
    if (IBrowseAndScanManager* manager = Manager())
        manager->Browse(request, parentWindow_);
}

// ---- Sorting

void CViewFilter::SetFileListCustomSort(bool on)
{
    if (COptions* options = Options()) {
        LockHolder<CFileListOptions> list(options->GetFileListOptions());
        if (list.Get())
            list->noSortColumnLookup = on ? 1 : 0;
    }
}

void CViewFilter::SetCustomSort(bool on)
{
    SetFileListCustomSort(on);
}

void CViewFilter::SortEntries(bool allowCustomOrder, bool postCompleted, WPARAM completion)
{
    SetFileListCustomSort(customOrder_.load() != 0 && allowCustomOrder);
    int group = -1, tag = -1, reverse = 0, groupArchives = 0;
    if (COptions* options = Options()) {
        LockHolder<CFileListOptions> list(options->GetFileListOptions());
        if (list.Get()) {
            list->GetSortColumn(&group, &tag);
            reverse = list->sortReverse;
            groupArchives = list->groupArchives;
        }
    }
    {
        CriticalSectionScope lock(ProgramWideLock());
        results_.SortByField(context_, group, tag, reverse, groupArchives, 1, allowCustomOrder ? 1 : 0);
    }
    if (postCompleted)
        PostToFrame(WM_BROWSE_COMPLETED, completion, 0);
}

int CViewFilter::GetSortTag() const
{
    return ReadOption(Options(), &COptions::GetFileListOptions,
                      [](CFileListOptions& o) {
                          int group = -1, tag = -1;
                          o.GetSortColumn(&group, &tag);
                          return o.noSortColumnLookup ? 2 : tag;
                      },
                      -1);
}

void CViewFilter::RemoveCustomSort()
{
    customOrder_.store(0);
    CriticalSectionScope lock(ProgramWideLock());
    if (results_.GetCount() == 0 || !context_)
        return;
    if (RefCountPtr<CVirtualFolder> folder = results_.GetAtOrNull(0)->GetFolder())
        folder->SetCustomSortOrder(0, context_);
}

// ---- The result table

void CViewFilter::SetEntries(const CDirRefTable& entries)
{
    if (shutDown_)
        return;
    {
        CriticalSectionScope lock(ProgramWideLock());
        results_ = entries;
    }
    if (browser_)
        browser_->DropThumbnailRequests();
}

void CViewFilter::AddEntries(const CDirRefTable& entries)
{
    if (shutDown_)
        return;
    {
        CriticalSectionScope lock(ProgramWideLock());
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            results_.Add(entries.GetAtOrNull(i));
    }
    if (browser_)
        browser_->DropThumbnailRequests();
}

void CViewFilter::CopyFilterEntries(CDirRefTable& out)
{
    CriticalSectionScope lock(ProgramWideLock());
    out = results_;
}

bool CViewFilter::PassesTypeFilter(CDirEntry& entry, bool calendarRule, const TypeFilterOptions& o)
{
    if (calendarRule)
        return entry.IsImage() && !entry.IsArchive();
    if (o.showAll)
        return o.showHidden || !entry.IsHidden();
    if (entry.IsHidden() && !o.showHidden)
        return false;
    if (o.showFolders && entry.IsContainer())
        return true;
    if (o.showArchives && entry.IsArchive())
        return true;
    // A media format: a decoder that lists the extension as audio or video.
    const bool media = entry.HasDecoderFlag8();
    if (o.showMedia && media)
        return true;
    return o.showImages && entry.IsImage() && !media && !entry.IsArchive();
}

void CViewFilter::FilterEntries(const CDirRefTable& source, CDirRefTable& destination, bool clear)
{
    if (clear)
        destination.RemoveAll();
    TypeFilterOptions options;
    int useListFilters = 0;
    if (COptions* set = Options()) {
        {
            LockHolder<CFileListOptions> list(set->GetFileListOptions());
            if (list.Get())
                options = {list->showAllFiles,     list->showHiddenFiles, list->showFolders,
                           list->showArchiveFiles, list->showMediaFiles,  list->showImageFiles};
        }
        LockHolder<CCalendarViewOptions> calendar(set->GetCalendarViewOptions());
        if (calendar.Get())
            useListFilters = calendar->useFileListFilters;
    }
    const bool calendarRule = calendarSelection_.load() != 0 && useListFilters == 0;
    for (std::int32_t i = 0; i < source.GetCount(); ++i) {
        const DirEntryRefCountPtr& entry = source.GetAtOrNull(i);
        if (PassesTypeFilter(*entry.Get(), calendarRule, options))
            destination.Add(entry);
    }
}

// ---- Entry changes

static bool HoldsEntry(const CDirRefTable& table, const DirEntryRefCountPtr& entry)
{
    for (std::int32_t i = 0; i < table.GetCount(); ++i)
        if (table.GetAtOrNull(i).Get() == entry.Get())
            return true;
    return false;
}

void CViewFilter::UpdateEntry(const DirEntryRefCountPtr& folder, const CDirRefTable& entries, std::intptr_t source)
{
    if (shutDown_)
        return;
    if (IsBrowsedFolder(folder)) {
        const bool pureFolderMode = mode_ == 0 || mode_ == kFilterFolders;
        CDirRefTable kept;
        for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
            const DirEntryRefCountPtr& entry = entries.GetAtOrNull(i);
            DirEntryRefCountPtr parent;
            if (!entry->GetParentEntry(parent) || !parent || !IsBrowsedFolder(parent))
                continue;
            if (!pureFolderMode && entry->IsContainer())
                continue;
            kept.Add(entry);
        }
        // An entry that is listed already (renamed in place, say) is not listed twice.
        CDirRefTable added;
        {
            CriticalSectionScope lock(ProgramWideLock());
            for (std::int32_t i = 0; i < kept.GetCount(); ++i)
                if (!HoldsEntry(results_, kept.GetAtOrNull(i))) {
                    results_.Add(kept.GetAtOrNull(i));
                    added.Add(kept.GetAtOrNull(i));
                }
        }
        if (IBrowseAndScanManager* manager = Manager())
            for (std::int32_t i = 0; i < added.GetCount(); ++i)
                manager->AddEntry(added.GetAtOrNull(i));
    }
    if (!browser_)
        return;
    CDirRefTable copy(entries);
    BrowserNotification notification;
    notification.code = 14;
    notification.value = source;
    notification.entry2 = folder;
    notification.entries = &copy;
    browser_->Notify(&notification);
}

void CViewFilter::RemovePaths(const std::vector<std::string>& paths)
{
    const bool selectionChanged = DropFoldersWithPaths(folders_, paths);
    for (auto& item : back_)
        DropFoldersWithPaths(*item, paths);
    for (auto& item : forward_)
        DropFoldersWithPaths(*item, paths);
    if (selectionChanged)
        Browse();
    IBrowseAndScanManager* manager = Manager();
    {
        CriticalSectionScope lock(ProgramWideLock());
        for (const std::string& path : paths) {
            for (std::int32_t i = results_.GetCount() - 1; i >= 0; --i) {
                if (results_.GetAtOrNull(i)->GetPath() != path)
                    continue;
                results_.RemoveAt(i);
                if (manager)
                    manager->RemoveEntryByPath(path);
                break;
            }
        }
    }
    if (!browser_)
        return;
    StringTable list;
    list.SetOwnsItems(true);
    for (const std::string& path : paths)
        list.Add(NewStringCopy(path.c_str()));
    CDirRefTable empty;
    BrowserNotification notification;
    notification.code = 15;
    notification.value = reinterpret_cast<std::intptr_t>(&list);
    notification.entries = &empty;
    browser_->Notify(&notification);
}

void CViewFilter::SetCategoryFilter(const std::vector<CCategory>& categories)
{
    if (!active_)
        return;
    if (!historySuppressed_)
        PushHistory();
    RemoveCategories(categories);
}

void CViewFilter::RemoveCategories(const std::vector<CCategory>& categories)
{
    std::vector<CCategory> kept;
    for (const CCategory& category : categories_) {
        const bool removed = std::any_of(categories.begin(), categories.end(),
                                         [&](const CCategory& gone) { return gone.GetID() == category.GetID(); });
        if (!removed)
            kept.push_back(category);
    }
    categories_.swap(kept);
    Browse();
    if (!browser_)
        return;
    CategoryNotification notification;
    notification.code = 40;
    notification.value = 1;
    AssignCategories(notification.categories, categories);
    browser_->Notify(&notification);
}

// ---- Queries

bool CViewFilter::IsSingleFolderView() const
{
    return (mode_ & kFilterFolders) && !(mode_ & (kFilterCategories | kFilterCalendar)) && folders_.GetCount() == 1;
}

bool CViewFilter::IsBrowsedFolder(const DirEntryRefCountPtr& entry) const
{
    return entry && TableHolds(folders_, entry);
}

bool CViewFilter::FindCategoryByID(std::int64_t id, CCategory** out)
{
    *out = nullptr;
    if (!context_)
        return false;
    CCategoryManager* manager = context_->GetCategoryManager();
    CCategoryTree* tree = manager ? manager->LoadCategoryTree(0) : nullptr;
    if (!tree)
        return false;
    CCategoryTree::Node* node = tree->FindNodeByID(tree->GetRoot(), id, true);
    CCategory* category = node ? CCategoryTree::GetNodeCategory(node) : nullptr;
    if (!category)
        return false;
    *out = new CCategory(*category);
    return true;
}

void CViewFilter::CopySelectedFolders(CDirRefTable& out, bool force) const
{
    if ((mode_ & (kFilterFolders | kFilterSelective)) || force)
        for (std::int32_t i = 0; i < folders_.GetCount(); ++i)
            out.Add(folders_.GetAtOrNull(i));
}

void CViewFilter::CopyCategories(std::vector<CCategory>& out) const
{
    if (mode_ & (kFilterCategories | kFilterSelective))
        for (const CCategory& category : categories_)
            out.push_back(category);
}

void CViewFilter::CopyDateRanges(std::vector<CCalendarDateRange>& out) const
{
    if (mode_ & (kFilterCalendar | kFilterSelective))
        out.insert(out.end(), dateRanges_.begin(), dateRanges_.end());
}

bool CViewFilter::PathBoxHasFocus() const
{
    return control_ && control_->PathBoxHasFocus();
}

// ---- Observer

bool CViewFilter::Update(Observable* observable, void* hint)
{
    if (shutDown_)
        return false;
    if (!hint)
        return false;
    const std::int32_t code = *static_cast<std::int32_t*>(hint);
    switch (code) {
    case 16: {
        auto* notification = static_cast<BrowserNotification*>(hint);
        const bool hideHidden = ReadOption(Options(), &COptions::GetFileListOptions,
                                           [](CFileListOptions& o) { return o.showHiddenFiles == 0; }, false);
        if (!hideHidden || !notification->entries)
            break;
        bool anyHidden = false;
        for (std::int32_t i = 0; i < notification->entries->GetCount() && !anyHidden; ++i)
            anyHidden = notification->entries->GetAtOrNull(i)->IsHidden();
        if (!anyHidden)
            break;
        if (IBrowseAndScanManager* manager = Manager())
            manager->Refilter(this);
        if (browser_)
            browser_->ReloadFileList();
        break;
    }
    case 19:
    case 42:
        UpdateControlText();
        break;
    case 28:
        PushHistory();
        StartSearch(*static_cast<SearchRequestNotification*>(hint));
        queryHasCriteria_ = 1;
        break;
    case 29:
        busy_.store(0);
        if (IBrowseAndScanManager* manager = Manager())
            manager->CancelAllJobs();
        break;
    default:
        break;
    }
    return false;
}

// ---- Windows and messages

void CViewFilter::UpdateControlText()
{
    if (control_)
        control_->UpdateText();
}

void CViewFilter::PostToParent(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (parentWindow_)
        PostMessage(parentWindow_, message, wParam, lParam);
}

void CViewFilter::PostToFrame(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (browser_)
        PostMessage(browser_->GetFrameWndFromIBrowser(), message, wParam, lParam);
}

void CViewFilter::WarnAboutDiscFolders(const CDirRefTable& incoming, const CDirRefTable& current)
{
    COptions* options = Options();
    if (!options)
        return;
    {
        LockHolder<CBrowserOptions> browser(options->GetBrowserOptions());
        if (!browser.Get() || !browser->informAboutAmbryxs)
            return;
    }
    for (std::int32_t i = 0; i < incoming.GetCount(); ++i) {
        const DirEntryRefCountPtr& entry = incoming.GetAtOrNull(i);
        if (TableHolds(current, entry))
            continue;
        RefCountPtr<CVirtualFolder> folder;
        entry->OpenAsFolder(folder);
        if (!folder || folder->GetDriveType() != DRIVE_CDROM)
            continue;
        if (RunDiscNotice()) {
            LockHolder<CBrowserOptions> browser(options->GetBrowserOptions());
            if (browser.Get())
                browser->informAboutAmbryxs = 0;
        }
        return;
    }
}

bool CViewFilter::RunDiscNotice()
{
    CNoShowMessageBox box(nullptr, ViewFilterModule(), IDS_DISC_FOLDER_NOTICE, IDS_PRODUCT_NAME, IDI_EXCLAMATION);
    box.Show();
    return box.IsDontShowChecked();
}

int CViewFilter::ShowMessage(const std::string& text, UINT type)
{
    return MessageBox(parentWindow_, text.c_str(), ViewFilterString(IDS_PRODUCT_NAME), type);
}
