// The fields: adding with and without a generated column name, the unique live display name,
// look-ups by id and by name, the related field, and the lookup-list check.

#include "catalogue/tables/FieldSetTables.h"
#include "catalogue/tables/testing/TestConnection.h"

#include <gtest/gtest.h>

namespace tabletest {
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

} // namespace
} // namespace tabletest
