// Whole-table maintenance: pack and memo compression under the table lock, reindex, copies of
// the files and of the structure, emptying a table and reading it into the cache.

#include "catalogue/tables/tests/TableFixture.h"

#include <filesystem>

namespace tabletest {
namespace {

// Keeps every message, and refuses them when told to.
class Progress : public MaintenanceProgress {
public:
    int AddMessage(const char* text, int count) override
    {
        messages.push_back(text);
        counts.push_back(count);
        return refuse ? 0 : 1;
    }
    int Step(int) override { return 1; }

    bool refuse = false;
    std::vector<std::string> messages;
    std::vector<int> counts;
};

unsigned MemoBlockSize(const std::string& fpt)
{
    std::string bytes = testsupport::ReadFile(fpt);
    return bytes.size() < 8 ? 0 : (static_cast<unsigned char>(bytes[6]) << 8) | static_cast<unsigned char>(bytes[7]);
}

bool MemoCompressed(const std::string& fpt)
{
    std::string bytes = testsupport::ReadFile(fpt);
    return bytes.size() > 8 && bytes[8] == 'Z';
}

class MaintenanceTest : public TableTest {};

TEST_F(MaintenanceTest, PackRemovesDeletedRecordsAndSaysSo)
{
    AppendRows(5);
    ASSERT_EQ(table.DeleteByID(2), DB_STATUS_SUCCESS);
    ASSERT_EQ(table.DeleteByID(4), DB_STATUS_SUCCESS);
    Progress progress;
    progress.refuse = true; // the answer does not stop maintenance
    ASSERT_EQ(table.PackTable(7, &progress), DB_STATUS_SUCCESS);
    EXPECT_EQ(d4recCount(table.GetDataHandle()), 3);
    EXPECT_EQ(table.Ids(), (std::vector<std::int64_t>{1, 3, 5}));
    EXPECT_EQ(progress.messages, (std::vector<std::string>{"7, Sample 表單打包中"}));
    EXPECT_EQ(progress.counts, (std::vector<int>{1}));
    // The sets were made anew with the table's tags.
    d4tagSelect(table.GetDataHandle(), table.FindTag("NAME_TAG"));
    EXPECT_EQ(d4seek(table.GetDataHandle(), "row5"), r4success);
}

TEST_F(MaintenanceTest, PackAndMemoCompressionAnswerLockedWhileAnotherOpenerHoldsTheTable)
{
    AppendRows(3);
    ASSERT_EQ(table.DeleteByID(1), DB_STATUS_SUCCESS);
    const std::string dbf = connection.Path("Sample.dbf");
    {
        // A record lock keeps the table lock away.
        OtherOpener other(dbf);
        ASSERT_EQ(d4lock(other.data, 2), r4success);
        EXPECT_EQ(table.PackTable(1, nullptr), DB_STATUS_LOCKED);
        EXPECT_EQ(table.CompressMemos(1, nullptr), DB_STATUS_LOCKED);
        EXPECT_EQ(d4recCount(table.GetDataHandle()), 3);
    }
    {
        // An opener without locks: the rewrite itself refuses, and that is the answer.
        OtherOpener other(dbf);
        ASSERT_NE(other.data, nullptr);
        EXPECT_EQ(table.PackTable(1, nullptr), DB_STATUS_LOCKED);
        EXPECT_EQ(table.CompressMemos(1, nullptr), DB_STATUS_LOCKED);
        EXPECT_EQ(d4recCount(table.GetDataHandle()), 3);
    }
    EXPECT_EQ(table.PackTable(1, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(d4recCount(table.GetDataHandle()), 2);
    // Nothing stays locked after maintenance.
    OtherOpener after(dbf);
    EXPECT_EQ(d4lock(after.data, 1), r4success);
}

TEST_F(MaintenanceTest, MemoCompressionDropsUnusedBlocks)
{
    SampleRow big = Row(1);
    big.note = std::string(20000, 'n');
    table.Append(big);
    table.Append(Row(3));
    ASSERT_EQ(table.DeleteByID(1), DB_STATUS_SUCCESS);
    ASSERT_EQ(table.PackTable(0, nullptr), DB_STATUS_SUCCESS);
    const std::string fpt = connection.Path("Sample.fpt");
    auto before = std::filesystem::file_size(fpt);
    Progress progress;
    ASSERT_EQ(table.CompressMemos(3, &progress), DB_STATUS_SUCCESS);
    EXPECT_LT(std::filesystem::file_size(fpt), before - 19000);
    EXPECT_EQ(table.Rows(), (std::vector<SampleRow>{Row(3)}));
    EXPECT_EQ(progress.messages, (std::vector<std::string>{"3,打包 Sample 表單的備忘錄"}));
}

TEST_F(MaintenanceTest, ReindexAndFlush)
{
    AppendRows(4);
    Progress progress;
    ASSERT_EQ(table.Reindex(2, &progress), DB_STATUS_SUCCESS);
    EXPECT_EQ(progress.messages, (std::vector<std::string>{"2,重新索引 Sample 表單"}));
    int found = 0;
    EXPECT_EQ(table.FindByID(4, found, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(table.Flush(), DB_STATUS_SUCCESS);
}

TEST_F(MaintenanceTest, CopyOfAnEmptyTableIsItsStructureWithSmallCompressedMemoBlocks)
{
    testsupport::TempDir target("lumvex-copy");
    const std::string folder = target.path() + "/";
    Progress progress;
    ASSERT_EQ(table.CopyTable(folder.c_str(), nullptr, &progress, 0), DB_STATUS_SUCCESS);
    EXPECT_EQ(progress.messages, (std::vector<std::string>{"匯出 Sample 表單至壓縮的資料庫檔"}));
    EXPECT_EQ(MemoBlockSize(folder + "Sample.fpt"), 64u);
    EXPECT_TRUE(MemoCompressed(folder + "Sample.fpt"));
    TestConnection other;
    SampleTable copy(&other);
    ASSERT_EQ(copy.OpenTable((folder + "Sample").c_str(), 0), DB_STATUS_SUCCESS);
    EXPECT_EQ(d4recCount(copy.GetDataHandle()), 0);
    for (const char* tag : {"NAME_TAG", "ID_TAG", "ID_ND_TAG"})
        EXPECT_NE(copy.FindTag(tag), nullptr) << tag;
    // The copy numbers and stamps nothing by itself.
    for (const FIELD4INFO& f : d4fieldInfo(copy.GetDataHandle()))
        EXPECT_EQ(f.attribute, 0u) << (f.name ? f.name : "");
    EXPECT_EQ(copy.Append(Row(1), 0), 0);
}

TEST_F(MaintenanceTest, CopyWithRecordsHoldsThemAndARefusedMessageWritesNothing)
{
    AppendRows(6);
    ASSERT_EQ(table.DeleteByID(3), DB_STATUS_SUCCESS);
    testsupport::TempDir target("lumvex-copy");
    const std::string folder = target.path() + "/";
    Progress refusing;
    refusing.refuse = true;
    EXPECT_EQ(table.CopyTable(folder.c_str(), "Named", &refusing, 0), DB_STATUS_CANCELLED);
    EXPECT_FALSE(std::filesystem::exists(folder + "Named.dbf"));

    ASSERT_EQ(table.CopyTableTo(folder.c_str(), nullptr, "Named", nullptr, 0), DB_STATUS_SUCCESS);
    TestConnection other;
    SampleTable copy(&other, folder + "Named");
    ASSERT_EQ(copy.Open(0), DB_STATUS_SUCCESS);
    EXPECT_EQ(copy.Rows(), table.Rows());
    EXPECT_EQ(copy.Ids(), table.Ids());
    // Deleted records travel with the copy; the structure-only form leaves them all out.
    EXPECT_EQ(d4recCount(copy.GetDataHandle()), 6);
    ASSERT_EQ(table.CopyTable(folder.c_str(), "Shape", nullptr, 1), DB_STATUS_SUCCESS);
    SampleTable shape(&other, folder + "Shape");
    ASSERT_EQ(shape.Open(0), DB_STATUS_SUCCESS);
    EXPECT_EQ(d4recCount(shape.GetDataHandle()), 0);
}

TEST_F(MaintenanceTest, DeleteAllRecordsEmptiesTheTable)
{
    AppendRows(4);
    ASSERT_EQ(table.DeleteAllRecords(), DB_STATUS_SUCCESS);
    EXPECT_EQ(d4recCount(table.GetDataHandle()), 0);
    EXPECT_EQ(table.Append(Row(1)), 5); // numbering goes on
}

TEST_F(MaintenanceTest, PoundTableReadsAThousandRecordsAStep)
{
    ASSERT_EQ(table.PoundTable(nullptr), DB_STATUS_SUCCESS);
    ASSERT_EQ(connection.trace.size(), 2u);
    EXPECT_EQ(connection.trace[0].message, "Caching Table Sample by file");
    EXPECT_EQ(connection.trace[1].message, "Finished Caching Table Sample");
    EXPECT_EQ(connection.trace[0].label, "CDBTableBase::PoundTable");

    ASSERT_EQ(table.StartOptimization(1), DB_STATUS_SUCCESS);
    AppendRows(2500);
    ASSERT_EQ(table.EndOptimization(), DB_STATUS_SUCCESS);
    ASSERT_EQ(code4unlock(table.GetEngine()), r4success);
    connection.trace.clear();
    ASSERT_EQ(table.PoundTable("ID_TAG"), DB_STATUS_SUCCESS);
    std::vector<std::string> lines;
    for (const TraceLine& line : connection.trace)
        lines.push_back(line.message);
    EXPECT_EQ(lines, (std::vector<std::string>{"Caching Table Sample by file", "loop count 1", "loop count 2",
                                               "loop count 3", "Finished Caching Table Sample"}));
}

} // namespace
} // namespace tabletest
