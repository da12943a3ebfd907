// Opening with automatic repair: a header whose count disagrees with the file, a header that
// gives no count, an index that cannot be used, and a table that another process keeps to
// itself.

#include "catalogue/tables/tests/TableFixture.h"

#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace tabletest {
namespace {

unsigned Le16(const std::string& s, std::size_t at)
{
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

void PutLe32(std::string& s, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
}

void PutLe16(std::string& s, std::size_t at, unsigned v)
{
    s[at] = static_cast<char>(v);
    s[at + 1] = static_cast<char>(v >> 8);
}

class RepairTest : public TableTest {
protected:
    // The table with count records, closed; its data file's bytes.
    std::string Closed(int count)
    {
        AppendRows(count);
        EXPECT_EQ(table.CloseTable(), DB_STATUS_SUCCESS);
        return testsupport::ReadFile(dbf);
    }

    std::string dbf = connection.Path("Sample.dbf");
};

TEST_F(RepairTest, AHeaderCountingTooManyRecordsIsCutToTheWholeRecords)
{
    std::string bytes = Closed(11);
    const unsigned header = Le16(bytes, 8), record = Le16(bytes, 10);
    bytes.resize(header + 10 * record + record / 2); // ten records and half of an eleventh
    PutLe32(bytes, 4, 12);
    WriteFile(dbf, bytes);

    ASSERT_EQ(table.Open(0), DB_STATUS_SUCCESS);
    EXPECT_EQ(d4recCount(table.GetDataHandle()), 10);
    EXPECT_EQ(std::filesystem::file_size(dbf), header + 10u * record);
    std::vector<SampleRow> rows = table.Rows();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[9], Row(10));
    for (const char* line : {"Fixing header for File ", "Number of Records: 12", "Computed # of Records: 10"})
        EXPECT_TRUE(connection.Traced(line)) << line;
    EXPECT_EQ(connection.trace.front().label, "CDBTableBase::FixDBFHeader");
    EXPECT_TRUE(connection.Traced("File Length:       " + std::to_string(header + 10 * record + record / 2)));
}

TEST_F(RepairTest, AHeaderThatAlreadyMatchesIsNotWritten)
{
    std::string bytes = Closed(3);
    EXPECT_EQ(table.FixDBFHeader(dbf.c_str()), DB_STATUS_SUCCESS);
    EXPECT_EQ(testsupport::ReadFile(dbf), bytes);
    EXPECT_TRUE(connection.Traced("Computed # of Records: 3"));
}

TEST_F(RepairTest, AHeaderThatGivesNoCountIsLeftAsItIs)
{
    std::string good = Closed(3);
    struct Case {
        const char* what;
        std::size_t at;
        unsigned value;
    } cases[] = {
        {"record length 0", 10, 0},
        {"header longer than the file", 8, 60000},
        {"header shorter than its prefix", 8, 16},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        PutLe16(bytes, c.at, c.value);
        PutLe32(bytes, 4, 5);
        WriteFile(dbf, bytes);
        EXPECT_EQ(table.FixDBFHeader(dbf.c_str()), DB_STATUS_REPAIR_FAILED) << c.what;
        EXPECT_EQ(testsupport::ReadFile(dbf), bytes) << c.what;
        // Opening repairs once and reports the second refusal as the engine's error.
        EXPECT_EQ(table.Open(0), DB_STATUS_ENGINE_ERROR) << c.what;
        EXPECT_EQ(connection.lastEngineError, e4data) << c.what;
        EXPECT_FALSE(table.IsOpen());
        EXPECT_EQ(testsupport::ReadFile(dbf), bytes) << c.what;
    }
    WriteFile(dbf, good.substr(0, 20));
    EXPECT_EQ(table.FixDBFHeader(dbf.c_str()), DB_STATUS_REPAIR_FAILED);
    EXPECT_EQ(testsupport::ReadFile(dbf), good.substr(0, 20));
}

TEST_F(RepairTest, AReadOnlyConnectionRepairsNothing)
{
    std::string bytes = Closed(3);
    PutLe32(bytes, 4, 9);
    WriteFile(dbf, bytes);
    TestConnection readOnly(DB_MODE_READ_ONLY);
    std::filesystem::copy_file(dbf, readOnly.Path("Sample.dbf"));
    std::filesystem::copy_file(connection.Path("Sample.fpt"), readOnly.Path("Sample.fpt"));
    std::filesystem::copy_file(connection.Path("Sample.cdx"), readOnly.Path("Sample.cdx"));
    SampleTable reader(&readOnly);
    EXPECT_EQ(reader.Open(0), DB_STATUS_ENGINE_ERROR);
    EXPECT_EQ(testsupport::ReadFile(readOnly.Path("Sample.dbf")), bytes);
    EXPECT_TRUE(readOnly.trace.empty());
}

TEST_F(RepairTest, AnIndexThatCannotBeUsedIsMadeAnew)
{
    Closed(5);
    const std::string cdx = connection.Path("Sample.cdx");
    for (const char* damage : {"missing", "garbage"}) {
        if (std::string(damage) == "missing")
            std::filesystem::remove(cdx);
        else
            WriteFile(cdx, std::string(1024, 'x'));
        connection.trace.clear();
        ASSERT_EQ(table.Open(0), DB_STATUS_SUCCESS) << damage;
        EXPECT_TRUE(connection.Traced("Fixing Index for file " + dbf)) << damage;
        EXPECT_TRUE(connection.Traced("Reindex complete for " + dbf)) << damage;
        for (const char* tag : {"NAME_TAG", "ID_TAG", "ID_ND_TAG"})
            EXPECT_NE(table.FindTag(tag), nullptr) << damage << " " << tag;
        d4tagSelect(table.GetDataHandle(), table.FindTag("NAME_TAG"));
        EXPECT_EQ(d4seek(table.GetDataHandle(), "row4"), r4success) << damage;
        int found = 0;
        EXPECT_EQ(table.FindByID(5, found, 0), DB_STATUS_SUCCESS);
        EXPECT_EQ(found, 1) << damage;
        EXPECT_EQ(connection.GetCodeBase()->autoOpen, 1);
        ASSERT_EQ(table.CloseTable(), DB_STATUS_SUCCESS);
    }
}

TEST_F(RepairTest, ATableAnotherProcessKeepsToItselfIsBusy)
{
    Closed(2);
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t child = fork();
    if (child == 0) {
        CODE4 c4;
        code4init(&c4);
        c4.accessMode = OPEN4DENY_RW;
        DATA4* d = d4open(&c4, dbf.c_str());
        char answer = d ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        char wait = 0;
        (void)!read(done[0], &wait, 1);
        _exit(d ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');

    EXPECT_EQ(table.Open(0), DB_STATUS_FILE_BUSY);
    EXPECT_FALSE(table.IsOpen());
    EXPECT_TRUE(connection.Traced("Inaccessible Table (likely busy): " + dbf));
    EXPECT_EQ(connection.trace.back().label, "CDBTableBase::FixDBFIsFileAccessible");
    EXPECT_EQ(table.FixDBFHeader(dbf.c_str()), DB_STATUS_FILE_BUSY);

    char go = 'g';
    ASSERT_EQ(write(done[1], &go, 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        close(fd);
    EXPECT_EQ(table.Open(0), DB_STATUS_SUCCESS);
}

} // namespace
} // namespace tabletest
