// The query interface: browse rows and id look-ups with adds, the calendar's counts and bounds,
// the re-scan list, disc versions, and the shared file utilities.

#include "catalogue/operations/tests/SearchFixture.h"

#include <filesystem>
#include <fstream>
#include <thread>

namespace cataloguetest {
namespace {

class QueryInterfaceTest : public SearchTestBase {};

TEST_F(QueryInterfaceTest, IdListsFindAndAddFiles)
{
    const std::int64_t f = Folder(rootId, "/A");
    const std::int64_t known = AddFile(f, "known.jpg");
    AssetLookupEntry entries[2];
    entries[0].folderId = f;
    entries[0].name = "known.jpg";
    entries[1].folderId = f;
    entries[1].name = "new.jpg";
    entries[1].fileTypeId = kUnknownType;
    EXPECT_EQ(queries().GetAssetIDList(entries, 2, 0), DB_STATUS_SUCCESS);
    EXPECT_EQ(entries[0].assetId, known);
    EXPECT_EQ(entries[1].assetId, 0);
    EXPECT_EQ(queries().GetAssetIDList(entries, 2, 1), DB_STATUS_SUCCESS);
    EXPECT_NE(entries[1].assetId, 0);
    EXPECT_EQ(entries[1].added, 1);
    std::int64_t again = 0;
    EXPECT_EQ(queries().GetAssetID(f, "new.jpg", &again), DB_STATUS_SUCCESS);
    EXPECT_EQ(again, entries[1].assetId);
    CDBAssetRec added;
    ASSERT_EQ(assets().GetAssetInfo(again, kAllAssetColumns, nullptr, &added), DB_STATUS_SUCCESS);
    EXPECT_EQ(added.fileTypeId, kUnknownType);
    EXPECT_EQ(added.folderId, f);
}

TEST_F(QueryInterfaceTest, BrowseTakesElevenColumnsAndTheRestAsExtraFields)
{
    const std::int64_t f = Folder(rootId, "/A");
    AddFile(f, "a.jpg", "caption");
    const std::int64_t keywords = FieldOf("KEYWORDS").fieldId, caption = FieldOf("CAPTION").fieldId;
    std::vector<std::int64_t> ids(13, 0);
    ids[3] = caption;
    ids[11] = keywords; // an id list is taken as an extra field, never as a column
    ids[12] = caption;
    AssetLookupEntry entries[2];
    entries[0].folderId = f;
    entries[0].name = "a.jpg";
    entries[1].folderId = f;
    entries[1].name = "b.jpg";
    entries[1].fileTypeId = kUnknownType;
    std::vector<std::unique_ptr<CDBAssetBasicInfoRec>> rows;
    EXPECT_EQ(queries().GetBrowseInfo(entries, 2, ids.data(), 13, 0, &rows), DB_STATUS_SUCCESS);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->name, "a.jpg");
    EXPECT_EQ(rows[0]->extraText, "caption");
    EXPECT_EQ(entries[1].assetId, 0);

    ids[10] = keywords;
    EXPECT_EQ(queries().GetBrowseInfo(entries, 2, ids.data(), 13, 0, &rows), DB_STATUS_BAD_ARGUMENT);

    rows.clear();
    EXPECT_EQ(queries().GetBrowseInfo(entries, 2, nullptr, 0, BROWSE_ADD_MISSING, &rows), DB_STATUS_SUCCESS);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(entries[1].added, 1);
    EXPECT_EQ(rows[1]->assetId, entries[1].assetId);
}

TEST_F(QueryInterfaceTest, AReadOnlyCatalogueBrowsesAndRefusesAdds)
{
    const std::int64_t f = Folder(rootId, "/A");
    const std::int64_t known = AddFile(f, "a.jpg");
    connection.reset();
    auto reader = Connect(DB_MODE_READ_ONLY);
    CDBQueryInterface& q = *reader->GetQueryInterface();
    AssetLookupEntry entries[2];
    entries[0].folderId = f;
    entries[0].name = "a.jpg";
    entries[1].folderId = f;
    entries[1].name = "b.jpg";
    std::vector<std::unique_ptr<CDBAssetBasicInfoRec>> rows;
    EXPECT_EQ(q.GetBrowseInfo(entries, 2, nullptr, 0, 0, &rows), DB_STATUS_SUCCESS);
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(entries[0].assetId, known);
    EXPECT_EQ(q.GetBrowseInfo(entries, 2, nullptr, 0, BROWSE_ADD_MISSING, &rows), DB_STATUS_READ_ONLY);
    EXPECT_EQ(q.GetAssetIDList(entries, 2, 1), DB_STATUS_READ_ONLY);
    EXPECT_EQ(entries[1].assetId, 0);
    EXPECT_EQ(q.GetAssetIDList(entries, 1, 1), DB_STATUS_SUCCESS);
}

TEST_F(QueryInterfaceTest, DateCountsBoundsAndSteps)
{
    const std::int64_t f = Folder(rootId, "/A");
    AddFile(f, "1.jpg", "", MakeTime(2003, 12, 31, 10));
    AddFile(f, "2.jpg", "", MakeTime(2004, 2, 3, 10));
    AddFile(f, "3.jpg", "", MakeTime(2004, 2, 3, 11));
    AddFile(f, "4.jpg", "", MakeTime(2004, 4, 1));
    AddFile(f, "5.jpg");
    const std::int64_t created = FieldOf("FTCREATED").fieldId;
    CollectionClass<CDBDateCountRec> counts(true);
    ASSERT_EQ(queries().GetDateCount(created, 0, 0, {}, {}, 1, nullptr, 0, &counts), DB_STATUS_SUCCESS);
    std::vector<int> perMonth;
    for (std::int32_t i = 0; i < counts.GetCount(); ++i)
        perMonth.push_back(counts.GetAt(i)->count);
    EXPECT_EQ(perMonth, (std::vector<int>{1, 2, 1}));

    EXPECT_EQ(queries().GetDateCount(0, 0, 0, {}, {}, 1, nullptr, 0, &counts), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(queries().GetDateCount(created, 0, 0, MakeTime(2005, 1, 1), MakeTime(2004, 1, 1), 1, nullptr, 0,
                                     &counts),
              DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(queries().GetDateCount(FieldOf("CAPTION").fieldId, 0, 0, {}, {}, 1, nullptr, 0, &counts),
              DB_STATUS_BAD_ARGUMENT);

    FILETIME first{}, last{};
    ASSERT_EQ(queries().GetDateRange(created, 0, 0, {}, {}, nullptr, 0, &first, &last), DB_STATUS_SUCCESS);
    EXPECT_EQ(DBFileTime(first), DBFileTime(MakeTime(2003, 12, 31, 10)));
    EXPECT_EQ(DBFileTime(last), DBFileTime(MakeTime(2004, 4, 1)));

    FILETIME next{};
    EXPECT_EQ(queries().GetNextDate(created, 0, 0, nullptr, 0, MakeTime(2004, 2, 3, 10), &next), DB_STATUS_SUCCESS);
    EXPECT_EQ(DBFileTime(next), DBFileTime(MakeTime(2004, 2, 3, 11)));
    EXPECT_EQ(queries().GetPreviousDate(created, 0, 0, nullptr, 0, MakeTime(2004, 2, 3, 10), &next),
              DB_STATUS_SUCCESS);
    EXPECT_EQ(DBFileTime(next), DBFileTime(MakeTime(2003, 12, 31, 10)));
    EXPECT_EQ(queries().GetNextDate(created, 0, 0, nullptr, 0, MakeTime(2004, 4, 1), &next), DB_STATUS_NOT_FOUND);
}

TEST_F(QueryInterfaceTest, WithoutPicturesTheBoundsAreTodayIn1995And2004EvenOnALeapDay)
{
    queries().SetClock([](SYSTEMTIME* st) {
        *st = SYSTEMTIME{};
        st->wYear = 2028;
        st->wMonth = 2;
        st->wDay = 29;
        st->wHour = 12;
    });
    FILETIME first{}, last{};
    ASSERT_EQ(queries().GetDateRange(FieldOf("FTCREATED").fieldId, 0, 0, {}, {}, nullptr, 0, &first, &last),
              DB_STATUS_SUCCESS);
    EXPECT_EQ(DBFileTime(first), DBFileTime(MakeTime(1995, 2, 28, 12)));
    EXPECT_EQ(DBFileTime(last), DBFileTime(MakeTime(2004, 2, 29, 12)));
}

TEST_F(QueryInterfaceTest, ReScanListAndDiscVersion)
{
    std::unique_ptr<Int64IdList> list;
    EXPECT_EQ(queries().GetReScanVector(list), DB_STATUS_SUCCESS);
    EXPECT_EQ(list, nullptr);
    int version = -1;
    EXPECT_EQ(queries().GetAmbryxVersion(&version, folder.c_str()), DB_STATUS_SUCCESS);
    EXPECT_EQ(version, 4);
    EXPECT_EQ(queries().GetAmbryxVersion(&version, (folder + "none").c_str()), DB_STATUS_SUCCESS);
    EXPECT_EQ(version, 0);
}

TEST(QueryUtilitiesTest, CopiesPostWholePercentsAndAZeroTotalIsDone)
{
    testsupport::TempDir dir{"lumvex-copy"};
    const std::string source = dir.path() + "/source.bin", target = dir.path() + "/target.bin";
    std::ofstream(source, std::ios::binary) << std::string(100000, 'x');

    auto copy = [&](double total, double running, std::vector<int>& percents) {
        ProgressQueue queue(3);
        bool copied = false;
        std::thread worker([&] {
            copied = CopyFileWithProgress(source, target, total, &queue, running);
            queue.Post(nullptr, DB_SERVICE_SUCCESS, 100);
        });
        void* payload = nullptr;
        int status = 0, progress = 0;
        while (queue.Receive(payload, status, progress) && status == 0)
            percents.push_back(progress);
        worker.join();
        return copied;
    };
    std::vector<int> percents;
    ASSERT_TRUE(copy(100000, 0, percents));
    EXPECT_EQ(std::filesystem::file_size(target), 100000u);
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));

    percents.clear();
    std::filesystem::remove(target);
    EXPECT_TRUE(copy(100000, 100000, percents));
    EXPECT_TRUE(percents.empty());
    EXPECT_EQ(std::filesystem::file_size(target), 100000u);

    percents.clear();
    EXPECT_TRUE(copy(0, 0, percents));
    EXPECT_TRUE(percents.empty()); // a zero total is done from the start

    double running = 0;
    EXPECT_FALSE(CopyFileWithProgress(dir.path() + "/missing", target, 10, nullptr, running));
}

TEST(QueryUtilitiesTest, LocalPathsHaveNoNetworkFormAndTagsAreChosenByName)
{
    std::string out = "untouched";
    EXPECT_FALSE(MappedDriveToUNCPath(out, "relative/path"));
    EXPECT_FALSE(MappedDriveToUNCPath(out, "/proc/self"));
    EXPECT_EQ(out, "untouched");
    std::string path = "/";
    StripDriveFromPath(path);
    EXPECT_EQ(path, "/");
    path = "relative";
    StripDriveFromPath(path);
    EXPECT_EQ(path, "relative");
}

} // namespace
} // namespace cataloguetest
