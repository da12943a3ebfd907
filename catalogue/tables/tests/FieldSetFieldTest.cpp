// The fields: adding with and without a generated column name, the unique live display name,
// look-ups by id and by name, the related field, the lookup-list check, the kept records that
// follow writes of other processes, and the merge that only maps fields by display name.

#include "catalogue/tables/FieldSetTables.h"
#include "catalogue/tables/testing/TestConnection.h"
#include "platform/xbase/Data.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tabletest {

namespace field_set_field_test {

namespace {

class FieldSetFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(table.Create(), DB_STATUS_SUCCESS);
        ASSERT_EQ(table.Open(0), DB_STATUS_SUCCESS);
    }

    CDBFieldSetFieldRec Field(const std::string& displayName, std::int64_t listId = 0)
    {
        CDBFieldSetFieldRec field;
        field.displayName = displayName;
        field.dataType = 5;
        field.size = 40;
        field.lookupListId = listId;
        field.clientId = 7;
        return field;
    }

    std::int32_t Count()
    {
        FieldSetFieldRecCollection fields(true);
        EXPECT_EQ(table.GetFieldSetFieldList(fields), DB_STATUS_SUCCESS);
        return fields.GetCount();
    }

    TestConnection connection;
    CDBFieldSetFieldTable table{&connection};
};

std::int64_t ModifiedNs(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// The file system stamps writes with a coarse clock: a write in the same tick as the last one
// seen leaves the last-write time as it was. Waits (up to a second) until a new write would show.
void WaitForNewerWriteTime(const std::string& folder, const std::string& written)
{
    const std::string probe = folder + "clock.probe";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    do
        std::ofstream(probe, std::ios::trunc) << 'x';
    while (ModifiedNs(probe) <= ModifiedNs(written) && std::chrono::steady_clock::now() < deadline);
}

class Messages : public MaintenanceProgress {
public:
    int AddMessage(const char* text, int) override
    {
        messages.push_back(text);
        return refuse ? 0 : 1;
    }
    int Step(int) override { return 1; }
    bool refuse = false;
    std::vector<std::string> messages;
};

TEST_F(FieldSetFieldTest, AddedFieldsReadBackWholeAndNamedFromTheirIds)
{
    CDBFieldSetFieldRec named = Field("Caption");
    named.columnName = "CAPTION";
    named.fieldTableId = 3;
    named.attributes = 0x40;
    ASSERT_EQ(table.AddRecord(named, 0), DB_STATUS_SUCCESS);
    CDBFieldSetFieldRec generated = Field("Lens 'wide'");
    generated.isIndexed = 1;
    ASSERT_EQ(table.AddRecord(generated, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(generated.columnName, "COL0000" + std::to_string(generated.fieldId));

    CDBFieldSetFieldRec read;
    ASSERT_EQ(table.GetFieldInfoByID(named.fieldId, read), DB_STATUS_SUCCESS);
    EXPECT_EQ(read.columnName, "CAPTION");
    EXPECT_EQ(read.fieldTableId, 3);
    EXPECT_EQ(read.attributes, 0x40);
    EXPECT_EQ(read.size, 40);
    EXPECT_EQ(read.isIndexed, kDBByteNotSet); // stored as -1
    EXPECT_EQ(read.TS.value, named.TS.value);

    ASSERT_EQ(table.GetFieldInfoByName("Lens 'wide'", read), DB_STATUS_SUCCESS);
    EXPECT_EQ(read.fieldId, generated.fieldId);
    EXPECT_EQ(read.columnName, generated.columnName);
    EXPECT_EQ(read.isIndexed, 1);
    // Names are compared whole.
    EXPECT_EQ(table.GetFieldInfoByName("Lens", read), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(table.GetFieldInfoByID(99, read), DB_STATUS_NOT_FOUND);

    ASSERT_EQ(table.SetRelatedField(generated, named.fieldId), DB_STATUS_SUCCESS);
    ASSERT_EQ(table.GetFieldInfoByID(generated.fieldId, read), DB_STATUS_SUCCESS);
    EXPECT_EQ(read.relatedFieldId, named.fieldId);
    CDBFieldSetFieldRec missing;
    missing.fieldId = 99;
    EXPECT_EQ(table.SetRelatedField(missing, 1), DB_STATUS_NOT_FOUND);
}

TEST_F(FieldSetFieldTest, ASecondLiveDisplayNameIsRefusedAndLeavesNoRow)
{
    CDBFieldSetFieldRec first = Field("Caption");
    ASSERT_EQ(table.AddRecord(first, 1), DB_STATUS_SUCCESS);
    CDBFieldSetFieldRec second = Field("Caption");
    EXPECT_EQ(table.AddRecord(second, 1), DB_STATUS_DUPLICATE_KEY);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(d4recCount(table.GetDataHandle()), 1);

    // Once the first is deleted the name is free again.
    ASSERT_EQ(table.DeleteByID(first.fieldId), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.AddRecord(second, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(Count(), 1);
}

TEST_F(FieldSetFieldTest, ALookupListInUseByALiveFieldIsReported)
{
    CDBFieldSetFieldRec keywords = Field("Keywords", 12);
    ASSERT_EQ(table.AddRecord(keywords, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.CheckLookupListUnused(12), DB_STATUS_IN_USE);
    EXPECT_EQ(table.CheckLookupListUnused(1), DB_STATUS_SUCCESS);
    ASSERT_EQ(table.DeleteByID(keywords.fieldId), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.CheckLookupListUnused(12), DB_STATUS_SUCCESS);
}

TEST_F(FieldSetFieldTest, ClientIdsMapToTheFirstFieldAndListEveryLookupList)
{
    CDBFieldSetFieldRec first = Field("First", 12);
    ASSERT_EQ(table.AddRecord(first, 1), DB_STATUS_SUCCESS);
    CDBFieldSetFieldRec plain = Field("Plain");
    plain.dataType = 0;
    ASSERT_EQ(table.AddRecord(plain, 1), DB_STATUS_SUCCESS); // client 7 too, no list
    CDBFieldSetFieldRec second = Field("Second", 13);
    ASSERT_EQ(table.AddRecord(second, 1), DB_STATUS_SUCCESS);
    CDBFieldSetFieldRec unnumbered = Field("Unnumbered", 14);
    unnumbered.clientId = 0;
    ASSERT_EQ(table.AddRecord(unnumbered, 1), DB_STATUS_SUCCESS);
    CDBFieldSetFieldRec other = Field("Other");
    other.clientId = 3;
    other.dataType = 10;
    ASSERT_EQ(table.AddRecord(other, 1), DB_STATUS_SUCCESS);

    ClientID2DBFSFMap fields;
    vClientID2LookupListID lists;
    ASSERT_EQ(table.GetFieldSetFieldIDsOrderByClientID(fields, lists), DB_STATUS_SUCCESS);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields.at(7).fieldId, first.fieldId);
    EXPECT_EQ(fields.at(7).dataType, 5);
    EXPECT_EQ(fields.at(3).fieldId, other.fieldId);
    EXPECT_EQ(fields.at(3).dataType, 10);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].clientId, 7);
    EXPECT_EQ(lists[0].lookupListId, 12);
    EXPECT_EQ(lists[1].lookupListId, 13);
}

TEST_F(FieldSetFieldTest, AnIdThatGivesNoColumnNameLeavesNoLiveRow)
{
    ASSERT_EQ(d4autoIncrementSet(table.GetDataHandle(), 2176782336LL), r4success); // 36^6
    CDBFieldSetFieldRec huge = Field("Huge");
    EXPECT_EQ(table.AddRecord(huge, 1), DB_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(Count(), 0);
    CDBFieldSetFieldRec read;
    EXPECT_EQ(table.GetFieldInfoByName("Huge", read), DB_STATUS_NOT_FOUND);
    // Its display name is free: the caller's own column name is taken.
    huge.columnName = "HUGE";
    EXPECT_EQ(table.AddRecord(huge, 0), DB_STATUS_SUCCESS);
    EXPECT_EQ(Count(), 1);
}

TEST_F(FieldSetFieldTest, KeptFieldsAreReadAgainOnlyAfterAWriteOfAnyProcess)
{
    CDBFieldSetFieldRec caption = Field("Caption");
    ASSERT_EQ(table.AddRecord(caption, 1), DB_STATUS_SUCCESS);
    CDBFieldSetFieldRec read;
    ASSERT_EQ(table.GetFieldInfoByID(caption.fieldId, read), DB_STATUS_SUCCESS);
    const std::uint64_t reads = table.GetDataHandle()->recordReads();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table.GetFieldInfoByID(caption.fieldId, read), DB_STATUS_SUCCESS);
        EXPECT_EQ(table.GetFieldInfoByName("Caption", read), DB_STATUS_SUCCESS);
        EXPECT_EQ(Count(), 1);
    }
    EXPECT_EQ(table.GetDataHandle()->recordReads(), reads) << "nothing changed, nothing read";

    // Another connection of this process.
    TestConnection second(DB_MODE_SHARED, connection.GetDBPath());
    CDBFieldSetFieldTable theirs(&second);
    ASSERT_EQ(theirs.Open(0), DB_STATUS_SUCCESS);
    CDBFieldSetFieldRec lens = Field("Lens");
    ASSERT_EQ(theirs.AddRecord(lens, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.GetFieldInfoByID(lens.fieldId, read), DB_STATUS_SUCCESS);
    ASSERT_EQ(theirs.DeleteByID(lens.fieldId), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.GetFieldInfoByName("Lens", read), DB_STATUS_NOT_FOUND);

    // Another process.
    const std::string dbf = connection.Path("FieldSetField.dbf");
    pid_t child = fork();
    if (child == 0) {
        WaitForNewerWriteTime(connection.GetDBPath(), dbf);
        TestConnection other(DB_MODE_SHARED, connection.GetDBPath());
        CDBFieldSetFieldTable outside(&other);
        CDBFieldSetFieldRec added = Field("Aperture");
        bool done = outside.Open(0) == DB_STATUS_SUCCESS && outside.AddRecord(added, 1) == DB_STATUS_SUCCESS;
        _exit(done && added.fieldId == lens.fieldId + 1 ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(table.GetFieldInfoByID(lens.fieldId + 1, read), DB_STATUS_SUCCESS);
    EXPECT_EQ(read.displayName, "Aperture");
    EXPECT_EQ(Count(), 2);
}

TEST_F(FieldSetFieldTest, AMergeAddsNoFieldAndMapsTheirFieldsByDisplayName)
{
    CDBFieldSetFieldRec lens = Field("Lens"), caption = Field("Caption");
    ASSERT_EQ(table.AddRecord(lens, 1), DB_STATUS_SUCCESS);
    ASSERT_EQ(table.AddRecord(caption, 1), DB_STATUS_SUCCESS);

    TestConnection otherCatalogue;
    CDBFieldSetFieldTable theirs(&otherCatalogue);
    ASSERT_EQ(theirs.Create(), DB_STATUS_SUCCESS);
    ASSERT_EQ(theirs.Open(0), DB_STATUS_SUCCESS);
    CDBFieldSetFieldRec onlyThere = Field("Only there"), theirCaption = Field("Caption"), gone = Field("Lens"),
                        theirLens = Field("Lens"), lower = Field("lens");
    for (CDBFieldSetFieldRec* f : {&onlyThere, &theirCaption, &gone})
        ASSERT_EQ(theirs.AddRecord(*f, 1), DB_STATUS_SUCCESS);
    ASSERT_EQ(theirs.DeleteByID(gone.fieldId), DB_STATUS_SUCCESS);
    ASSERT_EQ(theirs.AddRecord(theirLens, 1), DB_STATUS_SUCCESS);
    ASSERT_EQ(theirs.AddRecord(lower, 1), DB_STATUS_SUCCESS);

    Messages messages;
    ASSERT_EQ(table.MergeFromTable(&theirs, 0, &messages), DB_STATUS_SUCCESS);
    EXPECT_EQ(messages.messages, (std::vector<std::string>{"從資料庫匯入至 FieldSetField表單"}));
    CDBTableBase::IdRemap expected{{theirCaption.fieldId, caption.fieldId}, {theirLens.fieldId, lens.fieldId}};
    EXPECT_EQ(table.GetIdRemap(), expected);
    EXPECT_EQ(Count(), 2);

    messages.refuse = true;
    EXPECT_EQ(table.MergeFromTable(&theirs, 0, &messages), DB_STATUS_CANCELLED);
    EXPECT_EQ(table.MergeFromTable(&theirs, 0, nullptr), DB_STATUS_SUCCESS);
}

TEST_F(FieldSetFieldTest, ARestoredFieldKeepsItsIdAndIsSeenAtOnce)
{
    CDBFieldSetFieldRec lens = Field("Lens");
    ASSERT_EQ(table.AddRecord(lens, 1), DB_STATUS_SUCCESS);
    CDBFieldSetFieldRec read;
    ASSERT_EQ(table.GetFieldInfoByName("Lens", read), DB_STATUS_SUCCESS);
    ASSERT_EQ(table.DeleteByID(lens.fieldId), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.GetFieldInfoByName("Lens", read), DB_STATUS_NOT_FOUND);

    TestConnection backup;
    CDBFieldSetFieldTable copy(&backup);
    ASSERT_EQ(copy.Create(), DB_STATUS_SUCCESS);
    ASSERT_EQ(copy.Open(0), DB_STATUS_SUCCESS);
    CDBFieldSetFieldRec old = Field("Old");
    ASSERT_EQ(copy.AddRecord(old, 1), DB_STATUS_SUCCESS);
    ASSERT_EQ(table.RestoreFromTable(&copy, 0, nullptr), DB_STATUS_SUCCESS);
    ASSERT_EQ(table.GetFieldInfoByID(old.fieldId, read), DB_STATUS_SUCCESS);
    EXPECT_EQ(read.displayName, "Old");
    EXPECT_EQ(read.columnName, old.columnName);
    EXPECT_EQ(Count(), 1);
}

} // namespace

} // namespace field_set_field_test
} // namespace tabletest
