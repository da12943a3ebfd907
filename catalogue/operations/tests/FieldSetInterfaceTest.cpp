// The field-set interface over a real catalogue: field sets and their file types, and user
// fields that become columns of the Asset table.

#include "catalogue/operations/FieldSetInterface.h"
#include "catalogue/operations/tests/CatalogueFixture.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/FieldSetJoinTables.h"
#include "catalogue/tables/FolderRootTable.h"
#include "catalogue/tables/FolderTable.h"
#include "catalogue/tables/LookupListTables.h"
#include "catalogue/tables/LookupValueTables.h"

#include "testsupport/Tools.h"

#include <algorithm>

namespace cataloguetest {
namespace {

constexpr std::int64_t kUnknownFileType = 2;

CDBFieldSetFieldRec Field(const std::string& name, std::int32_t type, std::int32_t size = 0, BYTE indexed = 0)
{
    CDBFieldSetFieldRec field;
    field.displayName = name;
    field.dataType = type;
    field.size = size;
    field.isIndexed = indexed;
    return field;
}

bool Has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

class FieldSetTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        connection = Connect(DB_MODE_EXCLUSIVE);
        ASSERT_NE(connection->GetFieldSetInterface(), nullptr);
    }

    CDBFieldSetInterface& fieldSets() { return *connection->GetFieldSetInterface(); }
    CDBCatalog& catalog() { return *connection->GetCore().GetCatalog(); }

    std::int64_t AddOne(CDBFieldSetFieldRec field)
    {
        EXPECT_EQ(fieldSets().AddFieldSetFields(&field, 1, nullptr, 0), DB_STATUS_SUCCESS) << field.displayName;
        return field.fieldId;
    }

    bool FieldExists(const std::string& name)
    {
        CDBFieldSetFieldRec found;
        return fieldSets().GetFieldSetFieldInfo(name.c_str(), &found) == DB_STATUS_SUCCESS;
    }

    // A list field with two values on one asset, and its field in a new set.
    void ListFieldWithValues()
    {
        CDBLookupListRec list;
        list.name = "Moods";
        ASSERT_EQ(static_cast<CDBLookupListTable*>(catalog().GetTable(DBTableKind::LookupList))->AddRecord(list),
                  DB_STATUS_SUCCESS);
        CDBFieldSetFieldRec mood = Field("Mood", 9);
        mood.lookupListId = list.listId;
        listField = AddOne(mood);

        CDBFolderRootRec root;
        root.name = "/media/photos";
        std::int64_t top = 0;
        ASSERT_EQ(catalog().FolderRoot().AddFolderRoot(&catalog().Folder(), &root, top), DB_STATUS_SUCCESS);
        CDBAssetRec asset;
        asset.name = "a.jpg";
        asset.folderId = top;
        asset.fileTypeId = kUnknownFileType;
        asset.modifiedMask = ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME;
        ASSERT_EQ(catalog().Asset().AddRecord(asset), DB_STATUS_SUCCESS);
        auto* items = static_cast<CDBLookupListItemTable*>(catalog().GetTable(DBTableKind::LookupListItem));
        for (const char* key : {"calm", "bright"}) {
            CDBLookupListItemRec item;
            item.listId = list.listId;
            item.key = key;
            item.value = key;
            ASSERT_EQ(items->AddRecord(0, item), DB_STATUS_SUCCESS);
            ASSERT_EQ(catalog().LookupValueItem().AddRecord(asset.assetId, listField, item.itemId), DB_STATUS_SUCCESS);
        }
        CDBFieldSetDefnRec set;
        set.name = "Feelings";
        ASSERT_EQ(fieldSets().AddFieldSetDefn(&set), DB_STATUS_SUCCESS);
        ASSERT_EQ(fieldSets().AddFieldToFieldDefn(listField, set.definitionId, nullptr), DB_STATUS_SUCCESS);
    }

    int ValueRows(std::int64_t fieldId)
    {
        CDBIDVector ids;
        EXPECT_EQ(catalog().LookupValueItem().GetIDsByField(fieldId, ids), DB_STATUS_SUCCESS);
        return ids.Count();
    }

    int FieldJoins(std::int64_t fieldId)
    {
        CDBIDVector ids;
        EXPECT_EQ(catalog().JoinFieldDefn().GetJoinIDsForField(fieldId, ids), DB_STATUS_SUCCESS);
        return ids.Count();
    }

    std::unique_ptr<CDBConnection> connection;
    std::int64_t listField = 0;
};

TEST_F(FieldSetTest, ASetInUseGoesOnlyWithForceAndTakesItsJoinsWithIt)
{
    CDBFieldSetDefnRec set;
    set.name = "Travel";
    ASSERT_EQ(fieldSets().AddFieldSetDefn(&set), DB_STATUS_SUCCESS);
    std::int64_t fileTypeJoin = 0;
    ASSERT_EQ(fieldSets().AddFieldSetDefnToFileType(set.definitionId, kUnknownFileType, &fileTypeJoin),
              DB_STATUS_SUCCESS);
    const std::int64_t field = AddOne(Field("Country", 5, 40));
    ASSERT_EQ(fieldSets().AddFieldToFieldDefn(field, set.definitionId, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(fieldSets().AddFieldToFieldDefn(field, set.definitionId, nullptr), DB_STATUS_ALREADY_EXISTS);
    EXPECT_EQ(fieldSets().AddFieldToFieldDefn(field + 1000, set.definitionId, nullptr), DB_STATUS_NOT_FOUND);
    FieldSetFieldRecCollection members, all;
    ASSERT_EQ(fieldSets().GetFieldSetFieldList(set.definitionId, &members), DB_STATUS_SUCCESS);
    ASSERT_EQ(members.GetCount(), 1);
    EXPECT_EQ(members.GetAt(0)->displayName, "Country");
    ASSERT_EQ(fieldSets().GetFieldSetFieldList(0, &all), DB_STATUS_SUCCESS);
    EXPECT_GT(all.GetCount(), 1) << "every field of the catalogue";
    EXPECT_NE(all.Find(field), nullptr);

    EXPECT_EQ(fieldSets().DeleteFieldSetDefn(set.definitionId, 0), DB_STATUS_IN_USE);
    CDBIDVector sets;
    ASSERT_EQ(fieldSets().GetFieldSetDefnListForFileType(kUnknownFileType, &sets), DB_STATUS_SUCCESS);
    EXPECT_EQ(sets.Count(), 1);

    EXPECT_EQ(fieldSets().DeleteFieldSetDefn(set.definitionId, 1), DB_STATUS_SUCCESS);
    sets.Clear();
    ASSERT_EQ(fieldSets().GetFieldSetDefnListForFileType(kUnknownFileType, &sets), DB_STATUS_SUCCESS);
    EXPECT_EQ(sets.Count(), 0);
    EXPECT_EQ(FieldJoins(field), 0);
    int found = 1;
    ASSERT_EQ(catalog().FieldSetDefn().FindByID(set.definitionId, found, 0), DB_STATUS_SUCCESS);
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(FieldExists("Country")) << "the fields stay";
}

TEST_F(FieldSetTest, EveryWriteOnAReadOnlyConnectionIsRefused)
{
    connection.reset();
    connection = Connect(DB_MODE_READ_ONLY);
    CDBFieldSetDefnRec set;
    set.name = "x";
    CDBFieldSetFieldRec field = Field("y", 0, 4);
    EXPECT_EQ(fieldSets().AddFieldSetDefn(&set), DB_STATUS_READ_ONLY);
    EXPECT_EQ(fieldSets().EditFieldSetDefn(&set), DB_STATUS_READ_ONLY);
    EXPECT_EQ(fieldSets().DeleteFieldSetDefn(1, 1), DB_STATUS_READ_ONLY);
    EXPECT_EQ(fieldSets().AddFieldSetDefnToFileType(1, 1, nullptr), DB_STATUS_READ_ONLY);
    EXPECT_EQ(fieldSets().RemoveFieldSetDefnFromFileType(1), DB_STATUS_READ_ONLY);
    EXPECT_EQ(fieldSets().AddFieldToFieldDefn(1, 1, nullptr), DB_STATUS_READ_ONLY);
    EXPECT_EQ(fieldSets().RemoveFieldFromDefn(1), DB_STATUS_READ_ONLY);
    EXPECT_EQ(fieldSets().AddFieldSetDefnToFileTypeDirect(1, 1), DB_STATUS_READ_ONLY);
    EXPECT_EQ(fieldSets().DeleteFSDefnFTJoinRecs(), DB_STATUS_READ_ONLY);
    EXPECT_EQ(fieldSets().AddFieldSetFields(&field, 1, nullptr, 0), DB_STATUS_NEEDS_EXCLUSIVE);
    // The one write that does not look at the mode (it finds nothing to delete here).
    EXPECT_EQ(fieldSets().RemoveAllFieldSetDefnForFileType(kUnknownFileType), DB_STATUS_SUCCESS);
    // Reads still answer.
    FieldSetFieldRecCollection all;
    EXPECT_EQ(fieldSets().GetFieldSetFieldList(0, &all), DB_STATUS_SUCCESS);
    EXPECT_GT(all.GetCount(), 0);
    EXPECT_EQ(fieldSets().GetFieldSetFieldList(0, nullptr), DB_STATUS_BAD_ARGUMENT);
}

TEST_F(FieldSetTest, StructuralChangesNeedTheExclusiveConnection)
{
    connection.reset();
    connection = Connect(DB_MODE_SHARED);
    CDBFieldSetFieldRec field = Field("Shared", 0, 4);
    EXPECT_EQ(fieldSets().AddFieldSetFields(&field, 1, nullptr, 0), DB_STATUS_NEEDS_EXCLUSIVE);
    EXPECT_FALSE(FieldExists("Shared"));
    const std::int64_t ids[] = {1};
    EXPECT_EQ(fieldSets().DeleteFieldSetFields(ids, 1), DB_STATUS_NEEDS_EXCLUSIVE);
}

TEST_F(FieldSetTest, TextFieldsAreLimitedByTheirIndex)
{
    struct Case {
        std::int32_t size;
        BYTE indexed;
        int expected;
    } cases[] = {{121, 1, DB_STATUS_FIELD_TOO_LARGE},
                 {120, 1, DB_STATUS_SUCCESS},
                 {121, 0, DB_STATUS_SUCCESS},
                 {400, 0, DB_STATUS_SUCCESS},
                 {128, kDBByteNotSet, DB_STATUS_FIELD_TOO_LARGE},
                 {127, kDBByteNotSet, DB_STATUS_SUCCESS}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "Text " + std::to_string(++n);
        // A field ahead of it in the same call goes when it is refused.
        CDBFieldSetFieldRec fields[] = {Field(name + " before", 0, 4), Field(name, 5, c.size, c.indexed)};
        EXPECT_EQ(fieldSets().AddFieldSetFields(fields, 2, nullptr, 0), c.expected) << name;
        const bool added = c.expected == DB_STATUS_SUCCESS;
        EXPECT_EQ(FieldExists(name), added) << name;
        EXPECT_EQ(FieldExists(name + " before"), added) << name;
        if (added) {
            EXPECT_TRUE(Has(ColumnNames(catalog().Asset()), fields[1].columnName)) << name;
            EXPECT_EQ(Has(TagNames(catalog().Asset()), fields[1].columnName), c.indexed == 1) << name;
        }
    }
}

TEST_F(FieldSetTest, APairIsAddedWholeOrNotAtAll)
{
    AddOne(Field("Taken", 0, 4));
    CDBFieldSetFieldRec date = Field("Shot", 4);
    CDBFieldSetFieldRec clash = Field("Taken", 0, 4);
    CDBFieldPairEntry failing{&date, &clash};
    EXPECT_NE(fieldSets().AddFieldSetFields(nullptr, 0, &failing, 1), DB_STATUS_SUCCESS);
    EXPECT_FALSE(FieldExists("Shot"));

    CDBFieldSetFieldRec when = Field("When", 4);
    CDBFieldSetFieldRec offset = Field("When offset", 0, 4);
    CDBFieldPairEntry pair{&when, &offset};
    ASSERT_EQ(fieldSets().AddFieldSetFields(nullptr, 0, &pair, 1), DB_STATUS_SUCCESS);
    CDBFieldSetFieldRec stored;
    ASSERT_EQ(fieldSets().GetFieldSetFieldInfo(when.fieldId, &stored), DB_STATUS_SUCCESS);
    EXPECT_EQ(stored.relatedFieldId, offset.fieldId);
    ASSERT_EQ(fieldSets().GetFieldSetFieldInfo(offset.fieldId, &stored), DB_STATUS_SUCCESS);
    EXPECT_EQ(stored.relatedFieldId, when.fieldId);
    EXPECT_TRUE(Has(ColumnNames(catalog().Asset()), offset.columnName));

    // The date member takes its partner with it.
    ASSERT_EQ(fieldSets().DeleteFieldSetFields(&when.fieldId, 1), DB_STATUS_SUCCESS);
    EXPECT_FALSE(FieldExists("When"));
    EXPECT_FALSE(FieldExists("When offset"));
    EXPECT_FALSE(Has(ColumnNames(catalog().Asset()), when.columnName));
}

TEST_F(FieldSetTest, DeletingAListFieldTakesItsValuesAndNoColumn)
{
    ListFieldWithValues();
    ASSERT_EQ(ValueRows(listField), 2);
    const std::vector<std::string> columns = ColumnNames(catalog().Asset());
    ASSERT_EQ(fieldSets().DeleteFieldSetFields(&listField, 1), DB_STATUS_SUCCESS);
    EXPECT_EQ(ValueRows(listField), 0);
    EXPECT_EQ(FieldJoins(listField), 0);
    EXPECT_FALSE(FieldExists("Mood"));
    EXPECT_EQ(ColumnNames(catalog().Asset()), columns);
}

TEST_F(FieldSetTest, AFailingDeleteLeavesEveryJoinAndValue)
{
    ListFieldWithValues();
    const std::int64_t other = AddOne(Field("Other", 0, 4));
    const std::vector<std::string> columns = ColumnNames(catalog().Asset());
    const std::int64_t ids[] = {listField, other, 99999};
    EXPECT_EQ(fieldSets().DeleteFieldSetFields(ids, 3), DB_STATUS_NOT_FOUND);
    EXPECT_EQ(ValueRows(listField), 2);
    EXPECT_EQ(FieldJoins(listField), 1);
    EXPECT_TRUE(FieldExists("Mood"));
    EXPECT_TRUE(FieldExists("Other"));
    EXPECT_EQ(ColumnNames(catalog().Asset()), columns);
}

TEST_F(FieldSetTest, NewColumnsAndTagsReachTheFileAndOtherReaders)
{
    CDBFieldSetFieldRec fields[] = {Field("Frames", 0, 4, 1), Field("Lens", 5, 30, 1), Field("Ratio", 10)};
    ASSERT_EQ(fieldSets().AddFieldSetFields(fields, 3, nullptr, 0), DB_STATUS_SUCCESS);
    connection.reset();
    auto reopened = Connect(DB_MODE_SHARED);
    CDBAssetTable& asset = reopened->GetCore().GetCatalog()->Asset();
    const std::vector<std::string> columns = ColumnNames(asset);
    for (const CDBFieldSetFieldRec& field : fields)
        EXPECT_TRUE(Has(columns, field.columnName)) << field.displayName;
    EXPECT_TRUE(Has(columns, fields[2].columnName + "-N"));
    EXPECT_TRUE(Has(columns, fields[2].columnName + "-D"));
    EXPECT_TRUE(Has(TagNames(asset), fields[0].columnName));
    EXPECT_TRUE(Has(TagNames(asset), fields[1].columnName));
    reopened.reset();

    const std::string names = fields[0].columnName + "," + fields[1].columnName + "," + fields[2].columnName + "-N";
    testsupport::ToolAnswer dump =
        testsupport::RunToolAnswer({"/usr/bin/perl", "/usr/bin/dbf_dump", "--fields", names, File("Asset.dbf")});
    EXPECT_EQ(dump.status, 0) << dump.output;
}

} // namespace
} // namespace cataloguetest
