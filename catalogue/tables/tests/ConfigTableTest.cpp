// The status mapping of engine results and the Config table with its version check.

#include "catalogue/tables/ConfigTable.h"
#include "catalogue/tables/testing/TestConnection.h"

#include "platform/base/Time.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tabletest {
namespace {

TEST(StatusMapping, EngineResultsBecomeStatuses)
{
    TestConnection connection;
    CDBConfigTable table(&connection);
    struct Case {
        int engineResult;
        int status;
    } cases[] = {{r4locked, DB_STATUS_LOCKED},  {r4unique, DB_STATUS_DUPLICATE_KEY}, {r4terminate, DB_STATUS_TERMINATED},
                 {e4data, DB_STATUS_ENGINE_ERROR}, {r4after, DB_STATUS_SUCCESS},     {r4eof, DB_STATUS_SUCCESS},
                 {r4success, DB_STATUS_SUCCESS}};
    for (const Case& c : cases) {
        connection.lastEngineError = 0;
        EXPECT_EQ(table.ToStatus(c.engineResult), c.status) << c.engineResult;
        EXPECT_EQ(connection.lastEngineError, c.engineResult < 0 ? c.engineResult : 0) << c.engineResult;
    }
}

class ConfigTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(table.Create(), DB_STATUS_SUCCESS);
        ASSERT_EQ(table.Open(0), DB_STATUS_SUCCESS);
    }

    std::int64_t Append(int major, int minor, int patch)
    {
        CDBConfigRec record;
        record.major = major;
        record.minor = minor;
        record.patch = patch;
        EXPECT_EQ(table.AddConfigRecord(record), DB_STATUS_SUCCESS);
        return record.configId;
    }

    TestConnection connection;
    CDBConfigTable table{&connection};
};

TEST_F(ConfigTableTest, HasTheColumnsAndOnlyTheIdTags)
{
    EXPECT_TRUE(std::filesystem::exists(connection.Path("Config.dbf")));
    std::vector<std::string> names;
    for (FIELD4* f : table.GetColumns().InOrder())
        names.push_back(std::string(f4name(f)) + ":" + static_cast<char>(f4type(f)));
    EXPECT_EQ(names, (std::vector<std::string>{"MAJOR_VER:I", "MINOR_VER:I", "PATCH_VER:I", "ATTRS:I", "BKUP_N_DT:7",
                                               "BKUP_N_DYS:I", "BKUP_I_CNT:I", "CONF_ID:B", "TS:7"}));
    std::vector<std::string> tags;
    for (TAG4* tag = d4tagNext(table.GetDataHandle(), nullptr); tag; tag = d4tagNext(table.GetDataHandle(), tag))
        tags.push_back(t4alias(tag));
    EXPECT_EQ(tags, (std::vector<std::string>{"ID_TAG", "ID_ND_TAG"}));
    DBTagList own;
    std::string idColumn;
    EXPECT_EQ(table.GetTagInfo(own, idColumn, "Config"), DB_STATUS_SUCCESS);
    EXPECT_TRUE(own.empty());
    EXPECT_EQ(idColumn, "CONF_ID");
}

TEST_F(ConfigTableTest, AnEmptyTableHasNoVersion)
{
    CDBConfigRec record;
    EXPECT_EQ(table.GetConfigRecord(record), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(table.CheckVersion(), DB_VERSION_UNREADABLE);
    std::string text = "unchanged";
    EXPECT_EQ(table.GetVersionString(text), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(text, "unchanged");
}

TEST_F(ConfigTableTest, TheDefaultRecordIsVersion100WithTheEnginesFirstId)
{
    FILETIME before{};
    GetSystemTimeAsFileTime(&before);
    ASSERT_EQ(table.AddDefaultRecords(), DB_STATUS_SUCCESS);
    std::string text;
    ASSERT_EQ(table.GetVersionString(text), DB_STATUS_SUCCESS);
    EXPECT_EQ(text, "1.0.0");
    CDBConfigRec record;
    ASSERT_EQ(table.GetConfigRecord(record), DB_STATUS_SUCCESS);
    EXPECT_EQ(record.configId, 1);
    EXPECT_EQ(record.attributes, 0);
    EXPECT_EQ(record.backupDays, 120);
    EXPECT_EQ(record.backupCount, 0);
    // The backup date is now, to the engine's millisecond.
    EXPECT_GE(record.backupDate.value / 10000, FileTimeToU64(before) / 10000);
    EXPECT_LT(record.backupDate.value / 10000 - FileTimeToU64(before) / 10000, 60000u);
    EXPECT_EQ(table.CheckVersion(), DB_VERSION_SAME);
}

TEST_F(ConfigTableTest, TheLastRecordDecidesTheVersion)
{
    struct Case {
        int major, minor, patch;
        int check;
    } cases[] = {{1, 0, 7, DB_VERSION_SAME}, {1, 2, 0, DB_VERSION_NEWER}, {2, 0, 0, DB_VERSION_NEWER},
                 {0, 9, 0, DB_VERSION_OLDER}, {1, -1, 0, DB_VERSION_OLDER}, {2, -3, 0, DB_VERSION_OLDER},
                 {-1, 5, 0, DB_VERSION_OLDER}};
    std::int64_t lastId = 0;
    for (const Case& c : cases) {
        const std::int64_t id = Append(c.major, c.minor, c.patch);
        EXPECT_EQ(id, lastId + 1);
        lastId = id;
        EXPECT_EQ(table.CheckVersion(), c.check) << c.major << "." << c.minor << "." << c.patch;
    }
    // An index in use changes nothing: the record written last is in force.
    d4tagSelect(table.GetDataHandle(), table.FindTag("ID_TAG"));
    Append(1, 0, 3);
    Append(0, 8, 0);
    std::string text;
    ASSERT_EQ(table.GetVersionString(text), DB_STATUS_SUCCESS);
    EXPECT_EQ(text, "0.8.0");
}

TEST_F(ConfigTableTest, ARecordReadsBackAsWritten)
{
    CDBConfigRec written;
    written.major = 3;
    written.minor = 4;
    written.patch = 5;
    written.backupDate = DBFileTime(FileTimeToU64(FILETIME{0x12345670u, 0x01d9aaaa}) / 10000 * 10000);
    written.backupDays = 30;
    written.backupCount = 9;
    ASSERT_EQ(table.AddConfigRecord(written), DB_STATUS_SUCCESS);
    CDBConfigRec read;
    ASSERT_EQ(table.GetConfigRecord(read), DB_STATUS_SUCCESS);
    EXPECT_EQ(read.configId, written.configId);
    EXPECT_EQ(read.major, 3);
    EXPECT_EQ(read.minor, 4);
    EXPECT_EQ(read.patch, 5);
    EXPECT_EQ(read.backupDate.value, written.backupDate.value);
    EXPECT_EQ(read.backupDays, 30);
    EXPECT_EQ(read.backupCount, 9);
    // A date the column cannot hold appends nothing.
    CDBConfigRec late;
    SYSTEMTIME st{};
    st.wYear = 3001;
    st.wMonth = 1;
    st.wDay = 1;
    late.backupDate.FileTimeFromSystemTime(st);
    EXPECT_EQ(table.AddConfigRecord(late), DB_STATUS_DATE_OUT_OF_RANGE);
    EXPECT_EQ(d4recCount(table.GetDataHandle()), 1);
}

TEST_F(ConfigTableTest, ARestoredCopyKeepsItsRecordsAndIds)
{
    Append(1, 0, 0);
    Append(1, 0, 1);
    ASSERT_EQ(table.CopyTable(connection.GetDBPath().c_str(), "ConfigCopy", nullptr, 0), DB_STATUS_SUCCESS);
    Append(2, 0, 0);
    CDBConfigTable copy(&connection);
    ASSERT_EQ(copy.OpenTable("ConfigCopy", 0), DB_STATUS_SUCCESS);
    ASSERT_EQ(table.RestoreFromTable(&copy, 0, nullptr), DB_STATUS_SUCCESS);
    CDBConfigRec record;
    ASSERT_EQ(table.GetConfigRecord(record), DB_STATUS_SUCCESS);
    EXPECT_EQ(record.configId, 2);
    EXPECT_EQ(record.patch, 1);
    EXPECT_EQ(table.CheckVersion(), DB_VERSION_SAME);
}

} // namespace
} // namespace tabletest
