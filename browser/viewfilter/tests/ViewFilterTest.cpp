#include "browser/viewfilter/tests/ViewFilterTestSupport.h"

#include "browser/viewfilter/ViewFilterResources.h"

namespace viewfiltertest {
namespace {

using Strings = std::vector<std::string>;

// ---- Browsing a folder through the manager

TEST_F(ViewFilterTest, StartPathIsBrowsedInBatchesIntoTheResultTable)
{
    const std::string folder = MakeFolder("pictures");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "notes.txt"})
        WriteFile(std::string("pictures/") + name);
    TestViewFilter& filter = ActiveFilter(folder);

    EXPECT_EQ(filter.GetMode(), kFilterFolders);
    EXPECT_EQ(manager_->RequestCount(), 1);
    EXPECT_EQ(manager_->LastRequest().kind, kBrowseFolders);
    EXPECT_EQ(Results().size(), 6u);
    EXPECT_EQ(browser_->CountMessages(WM_BROWSE_BATCH), 1);
    EXPECT_EQ(browser_->CountMessages(WM_BROWSE_LAST_BATCH), 1);
    EXPECT_EQ(browser_->CountMessages(WM_BROWSE_COMPLETED), 1);
    EXPECT_FALSE(filter.IsBusy());
    EXPECT_TRUE(filter.IsSinglePlainFolder());
    EXPECT_EQ(filter.GetBackCount(), 0) << "the start folder is not recorded";
    EXPECT_EQ(browser_->CountCode(18), 1);
}

TEST_F(ViewFilterTest, SelectionsAreIgnoredUntilTheFirstStartPath)
{
    const std::string folder = MakeFolder("a");
    TestViewFilter& filter = MakeFilter();
    filter.SetFolders(Table({folder}), 0);
    EXPECT_EQ(filter.GetFolderCount(), 0);
    EXPECT_EQ(manager_->RequestCount(), 0);
}

// ---- History

TEST_F(ViewFilterTest, BackAndForwardEachRecordTheStateTheyLeave)
{
    const std::string a = MakeFolder("a");
    const std::string b = MakeFolder("b");
    TestViewFilter& filter = ActiveFilter(a);

    filter.SetFolders(Table({a, b}), 0);
    ASSERT_EQ(filter.GetBackCount(), 1);
    EXPECT_EQ(Paths(filter.GetBackItem(0)), Strings({a}));

    filter.GoBack();
    EXPECT_EQ(Paths(filter.GetFolders()), Strings({a}));
    EXPECT_EQ(filter.GetBackCount(), 0);
    ASSERT_EQ(filter.GetForwardCount(), 1);
    EXPECT_EQ(Paths(filter.GetForwardItem(0)), Strings({a, b}));

    filter.GoForward();
    EXPECT_EQ(Paths(filter.GetFolders()), Strings({a, b}));
    EXPECT_EQ(filter.GetForwardCount(), 0);
    ASSERT_EQ(filter.GetBackCount(), 1);
    EXPECT_EQ(Paths(filter.GetBackItem(0)), Strings({a}));
    EXPECT_EQ(browser_->CountCode(21), 2);

    // A new selection empties the forward stack.
    filter.GoBack();
    filter.SetFolders(Table({b}), 0);
    EXPECT_EQ(filter.GetForwardCount(), 0);
}

TEST_F(ViewFilterTest, AfterASearchOnlyForwardRecords)
{
    const std::string a = MakeFolder("a");
    const std::string b = MakeFolder("b");
    TestViewFilter& filter = ActiveFilter(a);
    filter.SetFolders(Table({b}), 0);
    ASSERT_EQ(filter.GetBackCount(), 1);

    SearchRequestNotification search;
    search.searchText = "sunset";
    browser_->Notify(&search);
    EXPECT_EQ(filter.GetMode(), kFilterSearch);
    EXPECT_EQ(filter.GetPreviousMode(), kFilterFolders);
    EXPECT_TRUE(filter.QueryHasCriteria());
    EXPECT_EQ(manager_->LastRequest().kind, kBrowseSearch);
    EXPECT_EQ(manager_->LastRequest().searchText, "sunset");
    EXPECT_EQ(filter.GetBackCount(), 2) << "the state before the search is recorded";

    filter.SetFolders(Table({a}), 0);
    EXPECT_EQ(filter.GetBackCount(), 2) << "PushHistory records nothing";
    filter.GoBack();
    EXPECT_EQ(filter.GetForwardCount(), 0) << "GoBack records nothing";
    filter.GoForward(); // nothing to go to
    filter.GoBack();
    EXPECT_EQ(filter.GetBackCount(), 0);
    filter.SetFolders(Table({b}), 0);
    EXPECT_EQ(filter.GetBackCount(), 0);
}

TEST_F(ViewFilterTest, GoForwardRecordsEvenAfterASearch)
{
    const std::string a = MakeFolder("a");
    const std::string b = MakeFolder("b");
    TestViewFilter& filter = ActiveFilter(a);
    filter.SetFolders(Table({b}), 0);
    filter.GoBack();
    ASSERT_EQ(filter.GetForwardCount(), 1);
    SearchRequestNotification search;
    browser_->Notify(&search); // empties the forward stack too
    EXPECT_EQ(filter.GetForwardCount(), 0);
    EXPECT_EQ(filter.GetBackCount(), 1);
}

TEST_F(ViewFilterTest, SetModeBitRecordsOnlyAChange)
{
    const std::string a = MakeFolder("a");
    TestViewFilter& filter = ActiveFilter(a);
    const int requests = manager_->RequestCount();

    filter.SetModeBit(kFilterFolders, true);
    EXPECT_EQ(filter.GetBackCount(), 0) << "a set bit records nothing";
    EXPECT_EQ(manager_->RequestCount(), requests + 1) << "but browses again";
    EXPECT_EQ(browser_->resetReloads, 1);

    filter.SetModeBit(kFilterCategories, true);
    EXPECT_EQ(filter.GetMode(), kFilterFolders | kFilterCategories);
    EXPECT_EQ(filter.GetBackCount(), 1);
    filter.SetModeBit(kFilterCategories, true);
    EXPECT_EQ(filter.GetBackCount(), 1);
    EXPECT_EQ(browser_->resetReloads, 3);
    filter.SetModeBit(kFilterCategories, false);
    EXPECT_EQ(filter.GetMode(), kFilterFolders);
    EXPECT_EQ(filter.GetBackCount(), 2);
}

TEST_F(ViewFilterTest, SelectiveBrowsingIsEnteredWithAllKindsAndLeftToTheVisiblePane)
{
    const std::string a = MakeFolder("a");
    TestViewFilter& filter = ActiveFilter(a);
    const std::vector<CCalendarDateRange> ranges{{Time(2004, 2, 1, 0), Time(2004, 2, 29, 23)}};
    browser_->panes.folders = Table({a});
    browser_->panes.dateRanges = ranges;

    filter.ToggleSelectiveBrowsing(true);
    EXPECT_EQ(filter.GetMode(), 0x17u);
    EXPECT_EQ(filter.GetPreviousMode(), kFilterFolders);
    EXPECT_EQ(filter.GetDateRangeCount(), 1);
    EXPECT_EQ(manager_->LastRequest().kind, kBrowseCatalogueQuery) << "the calendar range makes a query";
    EXPECT_EQ(Paths(manager_->LastRequest().scopeFolders), Strings({a}));

    browser_->visiblePanes = {kCalendarPaneId};
    filter.ToggleSelectiveBrowsing(true);
    EXPECT_EQ(filter.GetMode(), kFilterCalendar);
    EXPECT_EQ(filter.GetPreviousMode(), 0x17u);
    EXPECT_EQ(filter.GetFolderCount(), 0);
    ASSERT_EQ(filter.GetDateRangeCount(), 1);
    EXPECT_EQ(filter.GetDateRanges()[0].start.dwLowDateTime, ranges[0].start.dwLowDateTime);
    EXPECT_EQ(browser_->CountCode(26), 1);

    browser_->visiblePanes = {kCategoriesPaneId, kFoldersPaneId};
    filter.ToggleSelectiveBrowsing(true);
    filter.ToggleSelectiveBrowsing(true);
    EXPECT_EQ(filter.GetMode(), kFilterFolders) << "the folders pane comes first";
}

// ---- Catalogue queries

struct QueryCase {
    const char* name;
    std::uint32_t type;
    std::vector<int> ratings;
    std::uint16_t flags;
    std::size_t categories;
    std::vector<std::pair<std::string, std::string>> phrases; // field, value
};

TEST_F(ViewFilterTest, CategoryQueriesCarryTheRightFlagsAndPhrases)
{
    browser_->fieldIds[{2, 21}] = 0x700000021;
    browser_->imageWellId = 0x500000042;
    const std::string ratingField = std::to_string(0x21);
    const QueryCase cases[] = {
        {"categories", 0, {}, kBrowseIncludeSubcategories | kBrowseHasCriteria, 2, {}},
        {"uncategorized", kCategoryTypeUncategorized, {}, kBrowseUncategorized, 0, {}},
        {"image well", kCategoryTypeImageWell, {}, kBrowseImageWell | kBrowseHasCriteria, 2, {{"AssetTypeID", "66"}}},
        {"ratings",
         kCategoryTypeRatings,
         {2, 4, 5},
         kBrowseIncludeSubcategories | kBrowseHasCriteria,
         2,
         {{ratingField, "2\x04"
                        "4\x04"
                        "5"}}},
    };
    const std::string a = MakeFolder("a");
    TestViewFilter& filter = ActiveFilter(a);
    const std::vector<CCategory> categories{MakeCategory("Cats"), MakeCategory("Dogs")};
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        filter.SetCategories(categories, c.type, c.ratings, 0);
        WaitIdle();
        const CBrowseParam request = manager_->LastRequest();
        EXPECT_EQ(filter.GetMode(), kFilterCategories);
        EXPECT_EQ(request.kind, kBrowseCatalogueQuery);
        EXPECT_EQ(request.flags, c.flags);
        EXPECT_EQ(request.categories.size(), c.categories);
        EXPECT_EQ(request.dateFieldId, 0x100000011);
        ASSERT_EQ(request.phrases.size(), c.phrases.size());
        for (std::size_t i = 0; i < c.phrases.size(); ++i) {
            EXPECT_EQ(request.phrases[i].fieldName, c.phrases[i].first);
            EXPECT_EQ(request.phrases[i].valueText, c.phrases[i].second);
            EXPECT_EQ(request.phrases[i].operatorCode, c.type == kCategoryTypeRatings ? 8 : 1);
        }
        EXPECT_TRUE(filter.QueryHasCriteria());
        EXPECT_FALSE(filter.IsSinglePlainFolder());
    }
    EXPECT_EQ(browser_->CountCode(41), 4);
}

TEST_F(ViewFilterTest, MatchAllAndNoSubcategoriesComeFromTheTreeOptions)
{
    SetOption(&COptions::GetCategoryTreeOptions, [](CCategoryTreeOptions& o) {
        o.matchAll = 1;
        o.includeSubCategories = 0;
    });
    TestViewFilter& filter = ActiveFilter(MakeFolder("a"));
    filter.SetCategories({MakeCategory("Cats")}, 0, {}, 0);
    EXPECT_EQ(manager_->LastRequest().flags, kBrowseMatchAll | kBrowseHasCriteria);
}

TEST_F(ViewFilterTest, AQueryWithoutADateFieldEndsTheBrowseEmpty)
{
    browser_->fieldIds.clear();
    TestViewFilter& filter = ActiveFilter(MakeFolder("a"));
    const int requests = manager_->RequestCount();
    const int completions = browser_->CountMessages(WM_BROWSE_COMPLETED);

    filter.SetCategories({MakeCategory("Cats")}, 0, {}, 0);
    uitest::RunPending();
    EXPECT_EQ(manager_->RequestCount(), requests);
    EXPECT_EQ(browser_->CountMessages(WM_BROWSE_COMPLETED), completions + 1);
    EXPECT_TRUE(Results().empty());

    SearchRequestNotification search;
    browser_->Notify(&search);
    uitest::RunPending();
    EXPECT_EQ(manager_->RequestCount(), requests);
    EXPECT_EQ(browser_->CountMessages(WM_BROWSE_COMPLETED), completions + 2);
    filter.SetFolders(Table({MakeFolder("b")}), 0);
    EXPECT_EQ(filter.GetBackCount(), 3) << "a search that could not start leaves history recording";
}

TEST_F(ViewFilterTest, ACategoryModeWithoutCriteriaEndsTheBrowseEmpty)
{
    TestViewFilter& filter = ActiveFilter(MakeFolder("a"));
    const int requests = manager_->RequestCount();
    filter.SetCategories({}, 0, {}, 0);
    uitest::RunPending();
    EXPECT_EQ(manager_->RequestCount(), requests);
    EXPECT_EQ(browser_->CountMessages(WM_BROWSE_COMPLETED), 2);
}

// ---- The file-type filter

TEST_F(ViewFilterTest, TheCalendarListsOnlyPicturesThatAreNoArchives)
{
    const std::vector<std::string> files{WriteFile("p.jpg"), WriteFile("m.avi"), WriteFile("z.zip"),
                                         WriteFile("t.txt"), MakeFolder("sub")};
    TestViewFilter& filter = ActiveFilter(dir_.path());
    CDirRefTable out;

    filter.FilterEntries(Table(files), out, true);
    EXPECT_EQ(Paths(out), files) << "every file while \"ShowAllFiles\" is set";

    filter.SetDateRanges({{Time(2004, 1, 1, 0), Time(2004, 12, 31, 23)}});
    filter.FilterEntries(Table(files), out, true);
    // What a decoder opens is a picture to the folder model, video included.
    EXPECT_EQ(Paths(out), Strings({files[0], files[1]}));

    SetOption(&COptions::GetCalendarViewOptions, [](CCalendarViewOptions& o) { o.useFileListFilters = 1; });
    SetOption(&COptions::GetFileListOptions, [](CFileListOptions& o) {
        o.showAllFiles = 0;
        o.showImageFiles = 0;
    });
    filter.FilterEntries(Table(files), out, true);
    EXPECT_EQ(Paths(out), Strings({files[1], files[2], files[4]})) << "media, archives and folders";

    filter.FilterEntries(Table({files[0]}), out, false);
    EXPECT_EQ(out.GetCount(), 3) << "appended only without clear, and only what passes";
}

// ---- Entry changes

TEST_F(ViewFilterTest, ADeletedSelectedFolderLeavesSelectionHistoryAndResults)
{
    const std::string a = MakeFolder("a");
    const std::string b = MakeFolder("b");
    const std::string upper = MakeFolder("B");
    TestViewFilter& filter = ActiveFilter(a);
    filter.SetFolders(Table({a, b, upper}), 0);
    filter.SetFolders(Table({b}), 0);
    filter.GoBack();
    WaitIdle();
    ASSERT_EQ(filter.GetBackCount(), 1);
    ASSERT_EQ(filter.GetForwardCount(), 1);
    const int requests = manager_->RequestCount();

    filter.RemovePaths({b});
    EXPECT_EQ(Paths(filter.GetFolders()), Strings({a, upper})) << "exact comparison keeps \"B\"";
    EXPECT_EQ(filter.GetForwardItem(0).GetCount(), 0);
    EXPECT_EQ(Paths(filter.GetBackItem(0)), Strings({a}));
    EXPECT_EQ(manager_->RequestCount(), requests + 1);
    EXPECT_EQ(browser_->CountCode(15), 1);
}

// ---- The entries go with the filter's shutdown, before their context

// The browser shuts its filter down when its window closes, then its data-manager context goes,
// and the filter itself is deleted later with the frame. Everything the filter holds of the
// context's entries (the results, the selected folders, the history) must be let go of at the
// shutdown: a history item released after the context asked the context that was gone to drop
// the entry from its cache (a crash at exit after a category view).
TEST_F(ViewFilterTest, ShutdownLetsGoOfEveryEntryItHolds)
{
    const std::string a = MakeFolder("a");
    const std::string b = MakeFolder("b");
    const std::string picture = WriteFile("a/x.jpg");
    TestViewFilter& filter = ActiveFilter(a);
    filter.SetCategories({MakeCategory("People")}, 0, {}, 0);
    WaitIdle();
    filter.SetFolders(Table({a}), 0);
    WaitIdle();
    filter.GoBack();
    WaitIdle();
    ASSERT_EQ(filter.GetMode(), kFilterCategories);
    ASSERT_EQ(filter.GetBackCount(), 1);
    ASSERT_EQ(filter.GetForwardCount(), 1);
    ASSERT_EQ(Paths(filter.GetBackItem(0)), Strings({a}));
    ASSERT_EQ(Paths(filter.GetForwardItem(0)), Strings({a}));
    filter.AddEntries(Table({picture}));
    manager_->StopAndWait();
    const DirEntryRefCountPtr folder = Entry(a);
    const DirEntryRefCountPtr file = Entry(picture);
    const LONG folderCount = folder.GetCount();
    const LONG fileCount = file.GetCount();

    filter.Shutdown();
    EXPECT_TRUE(filter.IsShutDown());
    EXPECT_EQ(filter.GetFolderCount(), 0);
    EXPECT_EQ(filter.GetBackCount(), 0);
    EXPECT_EQ(filter.GetForwardCount(), 0);
    EXPECT_TRUE(Results().empty());
    EXPECT_EQ(folder.GetCount(), folderCount - 3) << "the selection and both history items let go";
    EXPECT_EQ(file.GetCount(), fileCount - 1) << "the result table lets go";

    // A closing window's late calls give the filter no entry to keep.
    const int requests = manager_->RequestCount();
    filter.SetFolders(Table({a, b}), 0);
    filter.BrowseToPath(b);
    {
        CHistoryItem state;
        state.Add(folder);
        state.mode = kFilterFolders;
        filter.ApplyState(state);
    }
    filter.SetEntries(Table({picture}));
    filter.AddEntries(Table({picture}));
    filter.UpdateEntry(folder, Table({picture}), 1);
    filter.SetModeBit(kFilterCalendar, true);
    filter.ToggleSelectiveBrowsing(true);
    SearchRequestNotification search;
    browser_->Notify(&search);
    filter.GoBack();
    filter.GoForward();
    filter.Refresh(false);
    EXPECT_EQ(filter.GetFolderCount(), 0);
    EXPECT_EQ(filter.GetBackCount(), 0);
    EXPECT_EQ(filter.GetForwardCount(), 0);
    EXPECT_TRUE(Results().empty());
    EXPECT_EQ(manager_->RequestCount(), requests) << "and starts no browse";
    EXPECT_EQ(folder.GetCount(), folderCount - 3);
}

// As the browser closes: the filter is shut down, the context goes, then the filter is deleted.
// Under AddressSanitizer a history entry released after its context is a use after free.
TEST_F(ViewFilterTest, TheFilterOutlivesItsContextAfterItsShutdown)
{
    const std::string a = MakeFolder("a");
    WriteFile("a/x.jpg");
    TestViewFilter& filter = ActiveFilter(a);
    filter.SetCategories({MakeCategory("People")}, 0, {}, 0);
    WaitIdle();
    ASSERT_EQ(filter.GetBackCount(), 1);
    browser_->Detach(&filter);
    filter.Shutdown();
    manager_->StopAndWait();
    browser_.reset();
    manager_.reset();
    context_.reset();
    filter_.reset();
}

TEST_F(ViewFilterTest, ADeletedFileRemovesOnlyItsFirstResultEntry)
{
    const std::string a = MakeFolder("a");
    const std::string file = WriteFile("a/x.jpg");
    WriteFile("a/y.jpg");
    TestViewFilter& filter = ActiveFilter(a);
    filter.AddEntries(Table({file}));
    ASSERT_EQ(Results().size(), 3u);
    const int requests = manager_->RequestCount();

    filter.RemovePaths({file, dir_.file("a/X.jpg")});
    EXPECT_EQ(Results().size(), 2u);
    const Strings results = Results();
    EXPECT_EQ(std::count(results.begin(), results.end(), file), 1);
    EXPECT_EQ(manager_->RequestCount(), requests) << "the selection stays";
    EXPECT_EQ(manager_->ForgottenPaths(), Strings({file}));
}

TEST_F(ViewFilterTest, NewEntriesOfABrowsedFolderJoinTheResults)
{
    const std::string a = MakeFolder("a");
    TestViewFilter& filter = ActiveFilter(a);
    const std::string added = WriteFile("a/new.jpg");
    const std::string sub = MakeFolder("a/sub");
    const std::string elsewhere = WriteFile("other/o.jpg");

    filter.UpdateEntry(Entry(a), Table({added, sub, elsewhere}), 7);
    EXPECT_EQ(Results(), Strings({added, sub}));
    EXPECT_EQ(manager_->AddedPaths(), Strings({added, sub}));
    EXPECT_EQ(browser_->CountCode(14), 1);

    filter.UpdateEntry(Entry(dir_.file("other")), Table({elsewhere}), 7);
    EXPECT_EQ(Results().size(), 2u) << "a folder that is not browsed adds nothing";
    EXPECT_EQ(browser_->CountCode(14), 2);

    // An entry renamed in place is reported again under its new name: it stays listed once.
    filter.UpdateEntry(Entry(a), Table({added}), 7);
    EXPECT_EQ(Results(), Strings({added, sub}));
    EXPECT_EQ(manager_->AddedPaths(), Strings({added, sub}));
}

TEST_F(ViewFilterTest, DeletedCategoriesLeaveTheSelection)
{
    TestViewFilter& filter = ActiveFilter(MakeFolder("a"));
    const CCategory cats = MakeCategory("Cats");
    const CCategory dogs = MakeCategory("Dogs");
    filter.SetCategories({cats, dogs}, 0, {}, 0);
    filter.RemoveCategories({dogs});
    ASSERT_EQ(filter.GetCategories().size(), 1u);
    EXPECT_EQ(filter.GetCategories()[0].GetID(), cats.GetID());
    EXPECT_EQ(manager_->LastRequest().categories.size(), 1u);
    EXPECT_EQ(browser_->CountCode(40), 1);
}

// Keeps the categories of every code-40 notice.
class ReleasedCategories : public Observer {
public:
    bool Update(Observable*, void* hint) override
    {
        if (*static_cast<std::int32_t*>(hint) != 40)
            return false;
        const auto* notice = static_cast<CategoryNotification*>(hint);
        values.push_back(notice->value);
        names.emplace_back();
        for (const CCategory& category : notice->categories)
            names.back().push_back(category.GetName());
        return false;
    }
    std::vector<int> values;
    std::vector<Strings> names;
};

TEST_F(ViewFilterTest, ReleasedCategoriesAreIgnoredUntilTheFirstStartPath)
{
    const CCategory cats = MakeCategory("Cats");
    const CCategory dogs = MakeCategory("Dogs");
    TestViewFilter& filter = MakeFilter();
    CHistoryItem state;
    state.categoryIds = {cats.GetID(), dogs.GetID()};
    state.mode = kFilterCategories;
    filter.ApplyState(state);
    WaitIdle();
    ASSERT_EQ(filter.GetCategories().size(), 2u);
    const int requests = manager_->RequestCount();

    filter.SetCategoryFilter({dogs});
    EXPECT_EQ(filter.GetCategories().size(), 2u);
    EXPECT_EQ(manager_->RequestCount(), requests);
    EXPECT_EQ(filter.GetBackCount(), 0);
    EXPECT_EQ(browser_->CountCode(40), 0);
}

TEST_F(ViewFilterTest, ReleasedCategoriesLeaveTheSelectionAndTheQuery)
{
    const CCategory cats = MakeCategory("Cats");
    const CCategory dogs = MakeCategory("Dogs");
    const CCategory kids = MakeCategory("Kids");
    struct Case {
        const char* what;
        std::vector<CCategory> selected;
        std::vector<CCategory> released;
        Strings kept;
    };
    const Case cases[] = {
        {"one of two", {cats, dogs}, {dogs}, {"Cats"}},
        {"one not selected", {cats}, {dogs}, {"Cats"}},
        {"the last with another", {cats}, {kids, cats}, {}},
    };
    TestViewFilter& filter = ActiveFilter(MakeFolder("a"));
    ReleasedCategories released;
    browser_->Attach(&released);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        released.values.clear();
        released.names.clear();
        filter.SetCategories(c.selected, 0, {}, 0);
        WaitIdle();
        const int requests = manager_->RequestCount();
        const int completions = browser_->CountMessages(WM_BROWSE_COMPLETED);

        filter.SetCategoryFilter(c.released);
        WaitIdle();
        Strings kept;
        for (const CCategory& category : filter.GetCategories())
            kept.push_back(category.GetName());
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(filter.GetMode(), kFilterCategories);
        if (c.kept.empty()) {
            // Nothing is left to ask the catalogue: the list ends empty.
            EXPECT_EQ(manager_->RequestCount(), requests);
            EXPECT_EQ(browser_->CountMessages(WM_BROWSE_COMPLETED), completions + 1);
        } else {
            ASSERT_EQ(manager_->RequestCount(), requests + 1);
            Strings queried;
            for (const CCategory& category : manager_->LastRequest().categories)
                queried.push_back(category.GetName());
            EXPECT_EQ(queried, c.kept);
        }
        // The trees drop the released categories' items whether the selection held them or not.
        Strings names;
        for (const CCategory& category : c.released)
            names.push_back(category.GetName());
        EXPECT_EQ(released.names, std::vector<Strings>{names});
        EXPECT_EQ(released.values, std::vector<int>{1});
    }
    browser_->Detach(&released);
}

TEST_F(ViewFilterTest, ReleasingCategoriesRecordsTheStateBefore)
{
    const CCategory cats = MakeCategory("Cats");
    const CCategory dogs = MakeCategory("Dogs");
    TestViewFilter& filter = ActiveFilter(MakeFolder("a"));
    filter.SetCategories({cats, dogs}, kCategoryTypeRatings, {4}, 0);
    WaitIdle();
    ASSERT_EQ(filter.GetBackCount(), 1);

    filter.SetCategoryFilter({dogs});
    WaitIdle();
    ASSERT_EQ(filter.GetBackCount(), 2);
    const CHistoryItem& before = filter.GetBackItem(1);
    EXPECT_EQ(before.categoryIds, (std::vector<std::int64_t>{cats.GetID(), dogs.GetID()}));
    EXPECT_EQ(before.ratings, std::vector<int>{4});
    EXPECT_EQ(before.mode, kFilterCategories);
    EXPECT_EQ(filter.GetForwardCount(), 0);

    filter.GoBack();
    WaitIdle();
    EXPECT_EQ(filter.GetCategories().size(), 2u) << "a category still in the tree comes back";
    EXPECT_EQ(filter.GetRatings(), std::vector<int>{4});
}

TEST_F(ViewFilterTest, HistoryItemsLookCategoriesUpAgain)
{
    TestViewFilter& filter = ActiveFilter(MakeFolder("a"));
    const CCategory cats = MakeCategory("Cats");
    filter.SetCategories({cats, CCategory("Gone", 1, 9999, 0)}, 0, {}, 0);
    filter.SetFolders(Table({MakeFolder("b")}), 0);
    filter.GoBack();
    ASSERT_EQ(filter.GetCategories().size(), 1u) << "an id no longer in the tree is skipped";
    EXPECT_EQ(filter.GetCategories()[0].GetName(), "Cats");
    EXPECT_EQ(filter.GetMode(), kFilterCategories);
}

// ---- Commands

TEST_F(ViewFilterTest, GoUpBrowsesTheOwningFolder)
{
    const std::string sub = MakeFolder("a/sub");
    TestViewFilter& filter = ActiveFilter(sub);
    ASSERT_TRUE(filter.CanGoUp());
    filter.GoUp();
    ASSERT_EQ(browser_->browsedFolders.size(), 1u);
    EXPECT_EQ(browser_->browsedFolders[0], Strings({dir_.file("a")}));
    EXPECT_EQ(Paths(filter.GetFolders()), Strings({dir_.file("a")}));
    filter.SetFolders(Table({sub, dir_.file("a")}), 0);
    EXPECT_FALSE(filter.CanGoUp());
}

TEST_F(ViewFilterTest, RefreshInSearchModeOnlyCompletes)
{
    TestViewFilter& filter = ActiveFilter(MakeFolder("a"));
    SearchRequestNotification search;
    browser_->Notify(&search);
    WaitIdle();
    const int requests = manager_->RequestCount();
    const int completions = browser_->CountMessages(WM_BROWSE_COMPLETED);
    filter.Refresh(false);
    uitest::RunPending();
    EXPECT_EQ(manager_->RequestCount(), requests);
    EXPECT_EQ(browser_->CountMessages(WM_BROWSE_COMPLETED), completions + 1);

    std::int32_t ended = 29;
    filter.SetBusy(true);
    browser_->Notify(&ended);
    EXPECT_FALSE(filter.IsBusy());
}

TEST_F(ViewFilterTest, TheCdNoticeIsShownOnceAndCanBeSwitchedOff)
{
    const std::string disc = MakeFolder("disc");
    files::VolumeInfo volume;
    volume.root = disc;
    volume.fsType = "iso9660";
    volume.optical = true;
    volumes_.AddVolume(volume);
    const std::string inside = MakeFolder("disc/photos");
    TestViewFilter& filter = ActiveFilter(MakeFolder("a"));
    EXPECT_EQ(filter.discNotices, 0);

    filter.SetFolders(Table({inside, disc}), 0);
    EXPECT_EQ(filter.discNotices, 1);
    filter.SetFolders(Table({inside}), 0);
    EXPECT_EQ(filter.discNotices, 1) << "a folder already selected is not told again";

    filter.tickDiscNotice = true;
    filter.SetFolders(Table({MakeFolder("a")}), 0);
    filter.SetFolders(Table({inside}), 0);
    EXPECT_EQ(filter.discNotices, 2);
    filter.SetFolders(Table({MakeFolder("a")}), 0);
    filter.SetFolders(Table({disc}), 0);
    EXPECT_EQ(filter.discNotices, 2) << "switched off for good";
}

TEST_F(ViewFilterTest, SortingFollowsTheListOptionsAndTellsTheFrame)
{
    const std::string a = MakeFolder("a");
    for (const char* name : {"c.jpg", "a.jpg", "b.jpg"})
        WriteFile(std::string("a/") + name);
    TestViewFilter& filter = ActiveFilter(a);
    filter.SetCustomOrder(true);
    filter.SortEntries(true, true, 1);
    uitest::RunPending();
    EXPECT_EQ(Results(), Strings({dir_.file("a/a.jpg"), dir_.file("a/b.jpg"), dir_.file("a/c.jpg")}));
    EXPECT_EQ(filter.GetSortTag(), 2) << "the custom sort is on";
    EXPECT_EQ(browser_->Messages().back(), std::make_pair(UINT(WM_BROWSE_COMPLETED), WPARAM(1)));
    filter.SortEntries(false, false, 0);
    EXPECT_NE(filter.GetSortTag(), 2);
}

} // namespace
} // namespace viewfiltertest
