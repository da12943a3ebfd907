// The search run on a real catalogue: each stage, the batches through the progress queue, the
// engine left clean, and the word search.

#include "catalogue/operations/tests/SearchFixture.h"

#include <iterator>
#include <thread>

namespace cataloguetest {

namespace search_test {

namespace {

using Ids = std::set<std::int64_t>;
const std::string kSep(1, CDBQueryPhraseRec::kValueSeparator);

class SearchTest : public SearchTestBase {};

TEST_F(SearchTest, FoldersNarrowWithOrWithoutTheirSubfolders)
{
    const std::int64_t a = Folder(rootId, "/A"), b = Folder(rootId, "/A/B"), c = Folder(rootId, "/C");
    const std::int64_t x = AddFile(a, "x.jpg"), y = AddFile(b, "y.jpg");
    AddFile(c, "z.jpg");
    Criteria only;
    only.folders = {a};
    EXPECT_EQ(Found(only), (Ids{x}));
    only.flags = SEARCH_FOLDER_SUBTREE;
    EXPECT_EQ(Found(only), (Ids{x, y}));
    only.mask = "*.JPG";
    EXPECT_EQ(Found(only), (Ids{x, y}));
    only.mask = "y";
    EXPECT_EQ(Found(only), (Ids{y}));
    CollectionClass<CDBAssetRec> listed(true);
    EXPECT_EQ(catalog().Asset().GetAssetsInFolder(a, &listed), DB_STATUS_SUCCESS);
    EXPECT_EQ(listed.GetCount(), 2);
}

TEST_F(SearchTest, AMaskAloneWalksTheCatalogueAndNothingAtAllIsRefused)
{
    const std::int64_t a = Folder(rootId, "/A");
    const std::int64_t x = AddFile(a, "IMG_1.JPG");
    AddFile(a, "notes.txt");
    Criteria mask;
    mask.mask = "*.jpg";
    EXPECT_EQ(Found(mask), (Ids{x}));
    Criteria nothing;
    Ids ids;
    EXPECT_EQ(Search(nothing, ids), DB_STATUS_BAD_ARGUMENT);
    nothing.mask = "";
    EXPECT_EQ(Search(nothing, ids), DB_STATUS_SUCCESS);
    EXPECT_TRUE(ids.empty());
}

// A mask whose patterns have fixed starts reads only the names from them on: any case, patterns
// whose starts overlap, the rest of each pattern still tested, deleted assets left out.
TEST_F(SearchTest, MasksWithFixedStartsFindWhatTheWholeWalkFinds)
{
    const std::int64_t a = Folder(rootId, "/A");
    const std::int64_t upper = AddFile(a, "IMG_005.JPG"), lower = AddFile(a, "img_015.jpg");
    const std::int64_t mixed = AddFile(a, "Img_105.png"), other = AddFile(a, "ximg_005.jpg");
    const std::int64_t gone = AddFile(a, "img_025.jpg");
    AddFile(a, "IMG_006.JPG");
    AddFile(a, "img_0");
    ASSERT_EQ(assets().DeleteAsset(gone), DB_STATUS_SUCCESS);
    const struct {
        const char* mask;
        Ids found;
    } cases[] = {
        {"img_0*5.*", {upper, lower}},
        {"IMG_*5.*;img_1*", {upper, lower, mixed}},
        {"img_0*5.*;x*", {upper, lower, other}},
        {"*5.jpg", {upper, lower, other}},
        {"img_9*", {}},
    };
    for (const auto& c : cases) {
        Criteria mask;
        mask.mask = c.mask;
        EXPECT_EQ(Found(mask), c.found) << c.mask;
    }
}

TEST_F(SearchTest, CategoriesAnyAllSubtreesAndNone)
{
    const std::int64_t f = Folder(rootId, "/A");
    const std::int64_t top = AddCategoryRoot("People");
    const std::int64_t catA = AddCategory(top, "A"), childA = AddCategory(catA, "A1"), catB = AddCategory(top, "B");
    const std::int64_t inChildAndB = AddFile(f, "1.jpg"), inAOnly = AddFile(f, "2.jpg"), inB = AddFile(f, "3.jpg");
    const std::int64_t none = AddFile(f, "4.jpg");
    Categorise(childA, {inChildAndB});
    Categorise(catA, {inAOnly});
    Categorise(catB, {inChildAndB, inB});

    Criteria c;
    c.categories = {catA};
    EXPECT_EQ(Found(c), (Ids{inAOnly}));
    c.flags = SEARCH_CATEGORY_SUBTREE;
    EXPECT_EQ(Found(c), (Ids{inAOnly, inChildAndB}));
    c.categories = {catA, catB};
    c.flags = SEARCH_CATEGORY_SUBTREE | SEARCH_ALL_CATEGORIES;
    EXPECT_EQ(Found(c), (Ids{inChildAndB}));
    c.flags = SEARCH_ALL_CATEGORIES;
    EXPECT_EQ(Found(c), (Ids{}));
    c.flags = 0;
    EXPECT_EQ(Found(c), (Ids{inAOnly, inB, inChildAndB}));

    Criteria uncategorised;
    uncategorised.flags = SEARCH_UNCATEGORIZED;
    EXPECT_EQ(Found(uncategorised), (Ids{none}));
    uncategorised.folders = {f};
    uncategorised.phrases = {Phrase("NAME", QP_CONTAINS, "1")};
    EXPECT_EQ(Found(uncategorised), (Ids{}));

    Criteria missing;
    missing.categories = {999};
    missing.flags = SEARCH_CATEGORY_SUBTREE;
    Ids ids;
    EXPECT_EQ(Search(missing, ids), DB_STATUS_NOT_FOUND);

    std::vector<std::int32_t> flags(3, -1);
    Int64IdList assetIds, categoryIds;
    assetIds.AddRange(std::vector<std::int64_t>{inAOnly, inB, none}.data(), 3);
    categoryIds.Add(catA);
    EXPECT_EQ(queries().AreAssetsInCategories(assetIds, &flags, categoryIds, SEARCH_CATEGORY_SUBTREE),
              DB_STATUS_SUCCESS);
    EXPECT_EQ(flags, (std::vector<std::int32_t>{1, 0, 0}));
}

// Links whose asset is gone, links that were removed and folder entries: the category stages
// read links and assets from their tags alone, which must leave out what a walk of the rows would.
TEST_F(SearchTest, CategoryStagesPassOverRemovedLinksGoneAssetsAndFolderEntries)
{
    const std::int64_t f = Folder(rootId, "/A");
    const std::int64_t top = AddCategoryRoot("People");
    const std::int64_t catA = AddCategory(top, "A"), catB = AddCategory(catA, "B");
    const std::int64_t first = AddFile(f, "1.jpg"), unlinked = AddFile(f, "2.jpg"), gone = AddFile(f, "3.jpg");
    const std::int64_t last = AddFile(f, "4.jpg"), entry = AddFile(f, "sub", "", {}, 1);
    Categorise(catB, {last, gone, first});
    Categorise(catA, {unlinked, last});
    ASSERT_EQ(categories().RemoveAssetsFromCategory(catA, &unlinked, 1), DB_STATUS_SUCCESS);
    // The asset row goes while its link stays.
    ASSERT_EQ(catalog().Asset().DeleteByID(gone), DB_STATUS_SUCCESS);

    Criteria c;
    c.categories = {catA};
    c.flags = SEARCH_CATEGORY_SUBTREE;
    CollectionClass<CDBAssetRec> result(true);
    ASSERT_EQ(queries().GetAssetList(nullptr, nullptr, 0, c.categories.data(), 1, nullptr, 0, 0, nullptr, 0, nullptr,
                                     0, nullptr, 0, 0, c.flags, nullptr, 0, nullptr, &result, nullptr),
              DB_STATUS_SUCCESS);
    // In ascending asset id, each once.
    std::vector<std::int64_t> listed;
    for (std::int32_t i = 0; i < result.GetCount(); ++i)
        listed.push_back(result.GetAt(i)->assetId);
    EXPECT_EQ(listed, (std::vector<std::int64_t>{first, last}));
    c.flags |= SEARCH_ALL_CATEGORIES;
    c.categories = {catB, catA};
    EXPECT_EQ(Found(c), (Ids{first, last}));
    c.flags = SEARCH_ALL_CATEGORIES;
    EXPECT_EQ(Found(c), (Ids{last}));
    // Behind an earlier stage the ids go through the category result.
    c.folders = {f};
    c.flags = SEARCH_CATEGORY_SUBTREE;
    c.categories = {catA};
    EXPECT_EQ(Found(c), (Ids{first, last}));

    Criteria uncategorised;
    uncategorised.flags = SEARCH_UNCATEGORIZED;
    EXPECT_EQ(Found(uncategorised), (Ids{unlinked}));
    uncategorised.folders = {f};
    uncategorised.mask = "*.jpg";
    EXPECT_EQ(Found(uncategorised), (Ids{unlinked}));
    (void)entry;
}

TEST_F(SearchTest, PhrasesMatchWholeValuesAndRefuseValuesThatAreNotNumbers)
{
    const std::int64_t f = Folder(rootId, "/A"), g = Folder(rootId, "/G");
    const std::int64_t abc = AddFile(f, "abc", "red\x04" "car\x04");
    const std::int64_t abcdef = AddFile(f, "abcdef", "blue car\x04red\x04");
    const std::int64_t other = AddFile(g, "x.jpg", "dark red\x04");
    Criteria c;
    c.phrases = {Phrase("NAME", QP_EXACT, "ABC")};
    EXPECT_EQ(Found(c), (Ids{abc}));
    c.phrases = {Phrase("NAME", QP_EQUAL, "abc")};
    EXPECT_EQ(Found(c), (Ids{abc}));
    c.phrases = {Phrase("NAME", QP_CONTAINS, "ABC"), Phrase("FolderID", QP_EQUAL, std::to_string(f))};
    EXPECT_EQ(Found(c), (Ids{abc, abcdef}));
    c.phrases = {Phrase("FolderID", QP_NOT_EQUAL, std::to_string(f))};
    EXPECT_EQ(Found(c), (Ids{other}));

    // Memo entries match whole, wherever they stand in the list.
    const std::string caption = std::to_string(FieldOf("CAPTION").fieldId);
    c.phrases = {Phrase(caption, QP_EQUAL, "red")};
    EXPECT_EQ(Found(c), (Ids{abc, abcdef}));
    c.phrases = {Phrase(caption, QP_ANY, "car" + kSep + "dark red")};
    EXPECT_EQ(Found(c), (Ids{abc, other}));
    c.phrases = {Phrase(caption, QP_NOT_EQUAL, "red")};
    EXPECT_EQ(Found(c), (Ids{other}));
    // Exactly is the whole value, with or without a closing mark, never a value it begins with.
    const std::int64_t h = Folder(rootId, "/H");
    const std::int64_t plain = AddFile(h, "p.jpg", "Red"), marked = AddFile(h, "q.jpg", "red\x04");
    const std::int64_t car = AddFile(h, "r.jpg", "red car");
    c.phrases = {Phrase(caption, QP_EXACT, "red")};
    EXPECT_EQ(Found(c), (Ids{plain, marked}));
    c.phrases = {Phrase(caption, QP_EXACT, "red car" + kSep + "dark red")};
    EXPECT_EQ(Found(c), (Ids{other, car}));

    Ids ids;
    c.phrases = {Phrase("FolderID", QP_EQUAL, "1) .OR. (.T.")};
    EXPECT_EQ(Search(c, ids), DB_STATUS_BAD_CRITERION);
    EXPECT_TRUE(ids.empty());
}

TEST_F(SearchTest, IdPhrasesAreAnsweredFromTags)
{
    const std::int64_t f = Folder(rootId, "/A"), g = Folder(rootId, "/G");
    const std::int64_t x = AddFile(f, "x.jpg"), y = AddFile(g, "y.jpg");
    TakeRecordedQueries();
    Criteria c;
    c.phrases = {Phrase("FolderID", QP_EQUAL, std::to_string(f) + kSep + std::to_string(g))};
    EXPECT_EQ(Found(c), (Ids{x, y}));
    c.phrases = {Phrase("AssetID", QP_EQUAL, std::to_string(y))};
    EXPECT_EQ(Found(c), (Ids{y}));
    c.phrases = {Phrase("FileTypeID", QP_EQUAL, std::to_string(kUnknownType))};
    EXPECT_EQ(Found(c), (Ids{x, y}));
    EXPECT_EQ(ExpectQueriesFromTags(), 3);
}

TEST_F(SearchTest, DateRangesAndLookupItemsNarrowTheFilterQuery)
{
    const std::int64_t f = Folder(rootId, "/A");
    const std::int64_t march = AddFile(f, "m.jpg", "", MakeTime(2004, 3, 10));
    const std::int64_t may = AddFile(f, "y.jpg", "", MakeTime(2004, 5, 1));
    const std::int64_t blank = AddFile(f, "b.jpg");
    Criteria dates;
    dates.dateFieldId = FieldOf("FTCREATED").fieldId;
    dates.ranges = {{MakeTime(2004, 3, 1), MakeTime(2004, 3, 31, 23, 59, 59, 999)}};
    EXPECT_EQ(Found(dates), (Ids{march}));
    dates.ranges.push_back({{}, MakeTime(2004, 6, 1)});
    EXPECT_EQ(Found(dates), (Ids{march, may}));
    // The calculation is gone after the search.
    EXPECT_EQ(expr4parse(catalog().Asset().GetDataHandle(), "DateExpr()"), nullptr);

    const std::int64_t x = Keyword("x"), y = Keyword("y"), u = Keyword("u");
    Tag(march, x);
    Tag(march, u);
    Tag(may, y);
    Tag(blank, u);
    const std::string keywords = std::to_string(FieldOf("KEYWORDS").fieldId);
    Criteria lookup;
    lookup.phrases = {Phrase(keywords, QP_ANY, std::to_string(x) + kSep + std::to_string(y))};
    EXPECT_EQ(Found(lookup), (Ids{march, may}));
    lookup.phrases.push_back(Phrase(keywords, QP_ALL, std::to_string(u)));
    EXPECT_EQ(Found(lookup), (Ids{march}));
    lookup.phrases = {Phrase(keywords, QP_ALL, std::to_string(x) + kSep + std::to_string(u))};
    EXPECT_EQ(Found(lookup), (Ids{march}));
    lookup.phrases = {Phrase(keywords, QP_ANY, "0")};
    Ids ids;
    EXPECT_EQ(Search(lookup, ids), DB_STATUS_BAD_CRITERION);
}

// Ranges alone are read from the date column's tag; with a folder they are tested on each record.
// Both ways find the same assets: bounds to the millisecond, missing dates, overlaps, deletions.
TEST_F(SearchTest, DateRangesFindTheSameAloneAndWithOtherCriteria)
{
    ASSERT_NE(catalog().Asset().FindTag("FTCREATED"), nullptr);
    const std::int64_t f = Folder(rootId, "/A");
    const std::int64_t lastMs = AddFile(f, "a.jpg", "", MakeTime(2004, 3, 31, 23, 59, 59, 999));
    const std::int64_t april = AddFile(f, "b.jpg", "", MakeTime(2004, 4, 1));
    const std::int64_t later = AddFile(f, "c.jpg", "", MakeTime(2006, 7, 9, 12));
    AddFile(f, "d.jpg"); // no date: within no range, even one with an upper bound alone
    const std::int64_t gone = AddFile(f, "e.jpg", "", MakeTime(2004, 3, 15));
    ASSERT_EQ(assets().DeleteAsset(gone), DB_STATUS_SUCCESS);
    const FILETIME none{};
    const struct {
        std::vector<CCalendarDateRange> ranges;
        Ids found;
    } cases[] = {
        {{{MakeTime(2004, 3, 1), MakeTime(2004, 3, 31, 23, 59, 59, 999)}}, {lastMs}},
        {{{MakeTime(2004, 3, 1), MakeTime(2004, 3, 31, 23, 59, 59, 998)}}, {}},
        {{{MakeTime(2004, 4, 1), none}}, {april, later}},
        {{{none, MakeTime(2004, 4, 1)}}, {lastMs, april}},
        {{{MakeTime(2004, 1, 1), MakeTime(2005, 1, 1)}, {MakeTime(2004, 4, 1), MakeTime(2007, 1, 1)}},
         {lastMs, april, later}},
        {{{none, none}, {MakeTime(2006, 7, 9, 12), MakeTime(2006, 7, 9, 12)}}, {later}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Criteria dates;
        dates.dateFieldId = FieldOf("FTCREATED").fieldId;
        dates.ranges = cases[i].ranges;
        EXPECT_EQ(Found(dates), cases[i].found) << i;
        dates.folders = {f};
        EXPECT_EQ(Found(dates), cases[i].found) << i << " with the folder";
    }
}

// Lookup items found from their value rows still narrow with folders, dates and each other, and
// leave out deleted assets and deleted values.
TEST_F(SearchTest, LookupItemsNarrowWithFoldersDatesAndOneAnother)
{
    const std::int64_t a = Folder(rootId, "/A"), b = Folder(rootId, "/B");
    const FILETIME march = MakeTime(2004, 3, 10), may = MakeTime(2004, 5, 1);
    const std::int64_t a1 = AddFile(a, "a1.jpg", "", march), a2 = AddFile(a, "a2.jpg", "", may);
    const std::int64_t b1 = AddFile(b, "b1.jpg", "", march), b2 = AddFile(b, "b2.jpg", "", may);
    const std::int64_t gone = AddFile(a, "gone.jpg", "", march), cleared = AddFile(a, "cleared.jpg", "", march);
    const std::int64_t x = Keyword("x"), y = Keyword("y"), u = Keyword("u");
    for (std::int64_t id : {a1, b1, b2, gone, cleared})
        Tag(id, x);
    Tag(a1, u);
    Tag(b1, u);
    Tag(a2, y);
    Tag(gone, u);
    const std::int64_t keywords = FieldOf("KEYWORDS").fieldId;
    // The asset record alone goes: its value rows stay behind.
    ASSERT_EQ(catalog().Asset().DeleteByID(gone), DB_STATUS_SUCCESS);
    int has = 0;
    ASSERT_EQ(catalog().LookupValueItem().HasValue(gone, keywords, has), DB_STATUS_SUCCESS);
    ASSERT_EQ(has, 1);
    ASSERT_EQ(catalog().LookupValueItem().DeleteByAssetAndField(cleared, keywords), DB_STATUS_SUCCESS);

    const std::string field = std::to_string(keywords);
    auto any = [&](std::vector<std::int64_t> items) {
        std::string values;
        for (std::int64_t item : items)
            values += (values.empty() ? "" : kSep) + std::to_string(item);
        return Phrase(field, QP_ANY, values);
    };
    auto all = [&](std::vector<std::int64_t> items) {
        CDBQueryPhraseRec phrase = any(items);
        phrase.operatorCode = QP_ALL;
        return phrase;
    };
    const CCalendarDateRange inMarch{MakeTime(2004, 3, 1), MakeTime(2004, 3, 31, 23, 59, 59, 999)};
    const struct {
        const char* label;
        std::vector<std::int64_t> folders;
        std::vector<CCalendarDateRange> ranges;
        std::vector<CDBQueryPhraseRec> phrases;
        Ids found;
    } cases[] = {
        {"x alone", {}, {}, {any({x})}, {a1, b1, b2}},
        {"folder A, any x y", {a}, {}, {any({x, y})}, {a1, a2}},
        {"folder A, all x u", {a}, {}, {all({x, u})}, {a1}},
        {"march, any x", {}, {inMarch}, {any({x})}, {a1, b1}},
        {"folder B, march, all x u", {b}, {inMarch}, {all({x, u})}, {b1}},
        {"any x y and all u", {}, {}, {any({x, y}), all({u})}, {a1, b1}},
        {"any x y and all x", {}, {}, {any({x, y}), all({x})}, {a1, b1, b2}},
        {"folder B, any y", {b}, {}, {any({y})}, {}},
    };
    for (const auto& c : cases) {
        Criteria criteria;
        criteria.folders = c.folders;
        criteria.ranges = c.ranges;
        criteria.dateFieldId = c.ranges.empty() ? 0 : FieldOf("FTCREATED").fieldId;
        criteria.phrases = c.phrases;
        EXPECT_EQ(Found(criteria), c.found) << c.label;
    }
}

// Drains the queue on this thread while the search runs on another.
struct Drained {
    std::vector<int> sizes, statuses, progress;
    int result = 0;
};

Drained RunThroughQueue(SearchTestBase::Criteria criteria, std::function<int(SearchTestBase::Criteria&,
                                                                             ProgressQueue*)> search,
                        int closeAfter)
{
    ProgressQueue queue(0);
    Drained d;
    std::thread worker([&] { d.result = search(criteria, &queue); });
    void* payload = nullptr;
    int status = 0, progress = 0;
    while (queue.Receive(payload, status, progress)) {
        std::unique_ptr<AssetListBatch> batch(static_cast<AssetListBatch*>(static_cast<ProgressPayload*>(payload)));
        d.sizes.push_back(batch ? batch->records.GetCount() : -1);
        d.statuses.push_back(status);
        d.progress.push_back(progress);
        if (static_cast<int>(d.sizes.size()) == closeAfter) {
            queue.Close();
            break;
        }
        if (status != 0)
            break;
    }
    worker.join();
    return d;
}

// Lookup matches pass on to the category, uncategorised and word stages as the main result;
// alone they are the result, read out at once and posted once.
TEST_F(SearchTest, LookupMatchesFeedLaterStagesOrAreTheWholeResult)
{
    const std::int64_t f = Folder(rootId, "/A");
    const std::int64_t a1 = AddFile(f, "a1.jpg"), a2 = AddFile(f, "a2.jpg", "red"), a3 = AddFile(f, "a3.jpg");
    const std::int64_t untagged = AddFile(f, "u.jpg", "red"), gone = AddFile(f, "gone.jpg", "red");
    const std::int64_t x = Keyword("x");
    for (std::int64_t id : {a1, a2, a3, gone})
        Tag(id, x);
    const std::int64_t category = AddCategory(AddCategoryRoot("Themes"), "c");
    Categorise(category, {a1, untagged, gone});
    ASSERT_EQ(catalog().Asset().DeleteByID(gone), DB_STATUS_SUCCESS);
    Criteria alone;
    alone.phrases = {Phrase(std::to_string(FieldOf("KEYWORDS").fieldId), QP_ANY, std::to_string(x))};
    Criteria inCategory = alone, uncategorised = alone, words = alone;
    inCategory.categories = {category};
    uncategorised.flags = SEARCH_UNCATEGORIZED;
    words.flags = SEARCH_WORDS | SEARCH_WORDS_EVERYWHERE;
    words.words = {"red"};
    words.wordFields = {FieldOf("CAPTION").fieldId};
    const struct {
        const char* label;
        const Criteria& criteria;
        Ids found;
    } cases[] = {
        {"alone", alone, {a1, a2, a3}},
        {"in the category", inCategory, {a1}},
        {"uncategorised", uncategorised, {a2, a3}},
        {"with a word", words, {a2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Found(c.criteria), c.found) << c.label;

    Drained posted = RunThroughQueue(
        alone, [this](Criteria& criteria, ProgressQueue* queue) {
            Ids ids;
            return Search(criteria, ids, queue);
        },
        0);
    EXPECT_EQ(posted.result, DB_STATUS_SUCCESS);
    EXPECT_EQ(posted.sizes, (std::vector<int>{3}));
    EXPECT_EQ(posted.statuses, (std::vector<int>{DB_SERVICE_SUCCESS}));
    EXPECT_EQ(posted.progress, (std::vector<int>{100}));
}

TEST_F(SearchTest, ResultsComeInBatchesOfFiveHundredAndAClosedQueueStopsTheSearch)
{
    const std::int64_t f = Folder(rootId, "/A");
    ASSERT_EQ(connection->StartOptimization(DB_BATCH_ASSETS), DB_STATUS_SUCCESS);
    std::vector<std::int64_t> files;
    for (int i = 0; i < 1200; ++i)
        files.push_back(AddFile(f, "f" + std::to_string(i) + ".jpg"));
    files.push_back(AddFile(f, "other.png"));
    ASSERT_EQ(connection->EndOptimization(), DB_STATUS_SUCCESS);
    Criteria c;
    c.folders = {f};
    c.mask = "*.jpg";
    auto run = [this](Criteria& criteria, ProgressQueue* queue) {
        Ids ids;
        return Search(criteria, ids, queue);
    };
    Drained all = RunThroughQueue(c, run, 0);
    EXPECT_EQ(all.result, DB_STATUS_SUCCESS);
    EXPECT_EQ(all.sizes, (std::vector<int>{500, 500, 200}));
    EXPECT_EQ(all.statuses, (std::vector<int>{0, 0, DB_SERVICE_SUCCESS}));
    EXPECT_EQ(all.progress.back(), 100);

    Drained closed = RunThroughQueue(c, run, 1);
    EXPECT_EQ(closed.result, DB_STATUS_CANCELLED);
    EXPECT_EQ(closed.sizes, (std::vector<int>{500}));

    c.folders.clear(); // the mask alone walks the Asset table
    Drained masked = RunThroughQueue(c, run, 0);
    EXPECT_EQ(masked.sizes, (std::vector<int>{500, 500, 200}));

    // The uncategorised stage hands its assets' records to the fill in the same stretches.
    Criteria uncategorised;
    uncategorised.flags = SEARCH_UNCATEGORIZED;
    Drained loose = RunThroughQueue(uncategorised, run, 0);
    EXPECT_EQ(loose.result, DB_STATUS_SUCCESS);
    EXPECT_EQ(loose.sizes, (std::vector<int>{500, 500, 201}));
    EXPECT_EQ(loose.progress, (std::vector<int>{100 * 500 / 1201, 100 * 1000 / 1201, 100}));

    // A category alone reads its assets' records in stretches that pause before each post.
    const std::int64_t category = AddCategory(AddCategoryRoot("All"), "every file");
    Categorise(category, files);
    Criteria byCategory;
    byCategory.categories = {category};
    Drained categorised = RunThroughQueue(byCategory, run, 0);
    EXPECT_EQ(categorised.result, DB_STATUS_SUCCESS);
    EXPECT_EQ(categorised.sizes, (std::vector<int>{500, 500, 201}));
    EXPECT_EQ(categorised.progress, (std::vector<int>{100 * 500 / 1201, 100 * 1000 / 1201, 100}));
    Drained stopped = RunThroughQueue(byCategory, run, 1);
    EXPECT_EQ(stopped.result, DB_STATUS_CANCELLED);
    EXPECT_EQ(stopped.sizes, (std::vector<int>{500}));
}

// The fill posts its batches only where its walk holds no index of the catalogue: a consumer
// that writes to the catalogue before taking the next batch is not kept waiting by the search.
TEST_F(SearchTest, AConsumerThatWritesBetweenBatchesIsNotKeptWaitingByTheSearch)
{
    const std::int64_t f = Folder(rootId, "/A");
    ASSERT_EQ(connection->StartOptimization(DB_BATCH_ASSETS), DB_STATUS_SUCCESS);
    for (int i = 0; i < 3000; ++i)
        AddFile(f, "f" + std::to_string(i) + ".jpg");
    ASSERT_EQ(connection->EndOptimization(), DB_STATUS_SUCCESS);
    std::unique_ptr<CDBConnection> writer = Connect(DB_MODE_SHARED);
    Criteria c;
    c.folders = {f};
    ProgressQueue queue(0);
    int result = -1, added = -1, found = 0;
    std::thread worker([&] {
        Ids ids;
        result = Search(c, ids, &queue);
    });
    void* payload = nullptr;
    int status = 0, progress = 0;
    for (int batches = 1; queue.Receive(payload, status, progress); ++batches) {
        std::unique_ptr<AssetListBatch> batch(static_cast<AssetListBatch*>(static_cast<ProgressPayload*>(payload)));
        found += batch ? batch->records.GetCount() : 0;
        if (batches == 1) {
            CDBAssetRec record;
            record.folderId = f;
            record.name = "added.jpg";
            record.fileTypeId = kUnknownType;
            record.modifiedMask = ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME;
            added = writer->GetAssetInterface()->AddAsset(&record);
        }
        if (status != 0)
            break;
    }
    worker.join();
    EXPECT_EQ(added, DB_STATUS_SUCCESS);
    EXPECT_EQ(result, DB_STATUS_SUCCESS);
    EXPECT_EQ(found, 3000);
}

TEST_F(SearchTest, WordsInCaptionsFoldersAndCategories)
{
    const std::int64_t show = Folder(rootId, "/Car show"), cartoons = Folder(rootId, "/Cartoons");
    const std::int64_t a = AddFile(show, "a.jpg", "a red car");
    const std::int64_t b = AddFile(cartoons, "b.jpg", "redcar");
    const std::int64_t c12 = AddFile(cartoons, "c.jpg", "w11 w12");
    const std::int64_t caption = FieldOf("CAPTION").fieldId;

    Criteria w;
    w.mask = ""; // words alone need a (possibly empty) mask to search at all
    w.flags = SEARCH_WORDS | SEARCH_WORDS_EVERYWHERE | SEARCH_ALL_WORDS;
    w.words = {"red", "car"};
    w.wordFields = {caption};
    EXPECT_EQ(Found(w), (Ids{a, b}));
    w.flags |= SEARCH_WHOLE_WORDS;
    EXPECT_EQ(Found(w), (Ids{a}));

    // No earlier stage and no 0x200: nothing.
    w.flags = SEARCH_WORDS;
    EXPECT_EQ(Found(w), (Ids{}));
    // An earlier stage restricts.
    w.folders = {cartoons};
    EXPECT_EQ(Found(w), (Ids{b}));
    w.folders.clear();

    // Every one of twelve words is tested.
    w.flags = SEARCH_WORDS | SEARCH_WORDS_EVERYWHERE;
    w.words.clear();
    for (int i = 1; i <= 12; ++i)
        w.words.push_back("w" + std::to_string(i));
    EXPECT_EQ(Found(w), (Ids{c12}));
    w.flags |= SEARCH_ALL_WORDS;
    EXPECT_EQ(Found(w), (Ids{}));

    Criteria folders;
    folders.mask = "";
    folders.flags = SEARCH_WORDS | SEARCH_WORDS_EVERYWHERE | SEARCH_WORDS_IN_FOLDERS;
    folders.words = {"car"};
    EXPECT_EQ(Found(folders), (Ids{a, b, c12}));
    folders.flags |= SEARCH_WHOLE_WORDS;
    EXPECT_EQ(Found(folders), (Ids{a}));

    const std::int64_t top = AddCategoryRoot("Themes");
    Categorise(AddCategory(top, "Vintage cars"), {c12});
    Criteria both = folders;
    both.flags = SEARCH_WORDS | SEARCH_WORDS_EVERYWHERE | SEARCH_WORDS_IN_FOLDERS | SEARCH_WORDS_IN_CATEGORIES;
    both.words = {"show", "vintage"};
    EXPECT_EQ(Found(both), (Ids{a, c12}));
}

// Letters of ASCII match in any case, every other character (accented, Chinese) only as written;
// an asset deleted since is never found, whichever of the words its text held.
TEST_F(SearchTest, WordsFoldAsciiCaseOnlyAndPassOverDeletedAssets)
{
    const std::int64_t f = Folder(rootId, "/A");
    const std::int64_t cafe = AddFile(f, "a.jpg", "Caf\xC3\xA9 Paris");
    const std::int64_t upperCafe = AddFile(f, "b.jpg", "CAF\xC3\x89");
    const std::int64_t beach = AddFile(f, "c.jpg", "\xE6\xB5\xB7\xE9\x82\x8A\xE7\x9A\x84 sunset");
    const std::int64_t gone = AddFile(f, "d.jpg", "caf\xC3\xA9 sunset");
    ASSERT_EQ(assets().DeleteAsset(gone), DB_STATUS_SUCCESS);
    const std::string cafeWord = "caf\xC3\xA9", beachWord = "\xE6\xB5\xB7\xE9\x82\x8A";
    const struct {
        std::vector<std::string> words;
        std::uint16_t flags;
        Ids found;
    } cases[] = {
        {{cafeWord}, 0, {cafe}},
        {{"CAF\xC3\x89"}, 0, {upperCafe}},
        {{cafeWord, "SUNSET"}, 0, {cafe, beach}},
        {{beachWord}, 0, {beach}},
        {{beachWord}, SEARCH_WHOLE_WORDS, {}},
        {{"PARIS", cafeWord}, SEARCH_WHOLE_WORDS, {cafe}},
        {{"sunset", beachWord}, SEARCH_ALL_WORDS, {beach}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Criteria w;
        w.mask = "";
        w.flags = SEARCH_WORDS | SEARCH_WORDS_EVERYWHERE | cases[i].flags;
        w.words = cases[i].words;
        w.wordFields = {FieldOf("CAPTION").fieldId};
        EXPECT_EQ(Found(w), cases[i].found) << i;
    }
}

TEST_F(SearchTest, WholeLookupItemsPassOnlyWhenTheirWordsStandAlone)
{
    const std::int64_t f = Folder(rootId, "/A");
    const std::int64_t a = AddFile(f, "a.jpg"), b = AddFile(f, "b.jpg");
    Tag(a, Keyword("red car"));
    Tag(b, Keyword("redcar"));
    Criteria w;
    w.mask = "";
    w.flags = SEARCH_WORDS | SEARCH_WORDS_EVERYWHERE | SEARCH_ALL_WORDS | SEARCH_WHOLE_WORDS;
    w.words = {"red", "car"};
    w.lookupField = FieldOf("KEYWORDS").fieldId;
    EXPECT_EQ(Found(w), (Ids{a}));
    w.flags &= ~SEARCH_WHOLE_WORDS;
    EXPECT_EQ(Found(w), (Ids{a, b}));
}

TEST(WordSearchTextTest, QueriesTestEveryWordAndTokensCompareWithoutCase)
{
    EXPECT_TRUE(CDBSearch::ContainsWord("a Car\tshow", "car"));
    EXPECT_FALSE(CDBSearch::ContainsWord("Cartoons", "car"));
    EXPECT_FALSE(CDBSearch::ContainsWord("", "car"));
}

TEST_F(SearchTest, TheWordQueryOfAPassNamesEveryWord)
{
    CDBSearch search(connection->GetCore());
    CollectionClass<CDBAssetRec> result(true);
    ASSERT_EQ(search.Init("", nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, SEARCH_WORDS | SEARCH_ALL_WORDS,
                          &result, nullptr),
              DB_STATUS_SUCCESS);
    const std::string words[] = {"red", "car"};
    ASSERT_EQ(search.InitStringORSearch(words, 2, nullptr, 0, 0), DB_STATUS_SUCCESS);
    EXPECT_EQ(search.WordQuery("C"), "UPPER(\"red\") $ UPPER(C) .AND. UPPER(\"car\") $ UPPER(C) .AND. .NOT. DELETED()");
}

} // namespace

} // namespace search_test
} // namespace cataloguetest
