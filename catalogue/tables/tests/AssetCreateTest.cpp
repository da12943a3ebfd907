// A new catalogue's Asset family: the Asset columns and tags, the side tables and their columns,
// the field rows, lookup lists and property groups, opening, and the index rebuild from the
// field rows.

#include "catalogue/tables/tests/AssetFixture.h"

#include <filesystem>

namespace tabletest {
namespace {

const char* const kSideTables[] = {"AssetExif",  "ExifImage",  "ExifGPS",      "AssetMedia", "MakerCanon",
                                   "MakerCasio", "MakerNikon", "MakerOlympus", "MakerFuji"};

TEST_F(AssetTest, TheAssetFileHasItsColumnsInOrderThenTheIdAndStamp)
{
    const std::vector<std::string> expected = {
        "NAME",       "FOLDER_ID",  "FILE_TP_ID", "SIZE",       "WIDTH",      "HEIGHT",     "BPP",        "IMAGE_TYPE",
        "NUM_PAGES",  "ISREADONLY", "ISHIDDEN",   "HASASAUDIO", "HASEMCPROF", "HASEXIFSCN", "SORT_ORDER", "CAPTION",
        "RATING",     "NOTES",      "AUTHOR",     "FTMODIFIED", "FTCREATED",  "FTACCESSED", "QORDATE",    "EXIFDATE",
        "LMTSCNCMPL", "RECCREDATE", "CRC",        "ATTRS",      "ASSET_ID",   "TS"};
    EXPECT_EQ(ColumnNames(asset()), expected);

    struct Shape {
        const char* column;
        int type;
        unsigned width;
    };
    for (Shape s : {Shape{"NAME", r4str, 261}, Shape{"FOLDER_ID", r4double, 8}, Shape{"SIZE", r4double, 8},
                    Shape{"WIDTH", r4int, 4}, Shape{"ISREADONLY", r4int, 4}, Shape{"CAPTION", r4memo, 4},
                    Shape{"FTMODIFIED", r4dateTime, 8}, Shape{"ASSET_ID", r4double, 8}, Shape{"TS", r4dateTime, 8}}) {
        FIELD4* f = d4field(asset().GetDataHandle(), s.column);
        ASSERT_NE(f, nullptr) << s.column;
        EXPECT_EQ(f4type(f), s.type) << s.column;
        EXPECT_EQ(f4len(f), s.width) << s.column;
    }
    const std::vector<FIELD4INFO> info = d4fieldInfo(asset().GetDataHandle());
    EXPECT_EQ(info[28].attribute, static_cast<unsigned>(r4autoIncrement)); // ASSET_ID
    EXPECT_EQ(info[29].attribute, static_cast<unsigned>(r4autoTimestamp)); // TS

    EXPECT_EQ(TagNames(asset()),
              (std::vector<std::string>{"NAME_TAG", "F_ID_TAG", "FTYPID_TAG", "IMAGE_TYPE", "SORT_ORDER", "RATING",
                                        "FTMODIFIED", "FTCREATED", "FTACCESSED", "QORDATE", "EXIFDATE", "RECCREDATE",
                                        "ID_TAG", "ID_ND_TAG"}));
    EXPECT_STREQ(t4expr(asset().FindTag("NAME_TAG")), "UPPER(LEFT(NAME, 240))");
    EXPECT_STREQ(t4filter(asset().FindTag("ID_ND_TAG")), ".NOT. DELETED()");
}

TEST_F(AssetTest, TheAssetFieldRowsDescribeTheColumnsAndTheKeywords)
{
    std::vector<std::string> columns;
    for (const CDBFieldSetFieldRec& row : neighbours.fields.Rows())
        if (row.fieldTableId == 0)
            columns.push_back(row.columnName);
    ASSERT_EQ(columns.size(), 28u);
    EXPECT_EQ(columns.front(), "FOLDER_ID");
    EXPECT_EQ(columns[26], "ATTRS");
    EXPECT_EQ(columns.back(), "KEYWORDS");

    const CDBFieldSetFieldRec& folder = Field(0);
    EXPECT_EQ(folder.columnName, "FOLDER_ID");
    EXPECT_EQ(folder.size, 8);
    EXPECT_EQ(folder.isIndexed, kDBByteNotSet); // its tag is made apart
    const CDBFieldSetFieldRec& imageType = Field(28);
    EXPECT_EQ(imageType.dataType, DBTV_INT64);
    EXPECT_EQ(imageType.isIndexed, 1);
    EXPECT_EQ(neighbours.lists.lists.at(static_cast<std::size_t>(imageType.lookupListId - 1)).name, "ImageType");
    EXPECT_EQ(neighbours.lists.lists.front().name, "ImageType"); // the first list of the catalogue
    const CDBFieldSetFieldRec& rating = Field(21);
    EXPECT_EQ(neighbours.lists.lists.at(static_cast<std::size_t>(rating.lookupListId - 1)).name, "Rating");
    const CDBFieldSetFieldRec& keywords = Field(kClientKeywords);
    EXPECT_EQ(keywords.dataType, DBTV_ID_LIST);
    EXPECT_EQ(keywords.displayName, "關鍵字"); // the program's word, which imports look the field up by
    EXPECT_EQ(neighbours.lists.lists.at(static_cast<std::size_t>(keywords.lookupListId - 1)).name, "Keyword");
    // Rating items "Unrated" and "Rating 1" to "Rating 5", keys 0 to 5.
    std::int64_t item = 0;
    EXPECT_EQ(neighbours.listItems.FindItemByKey(rating.lookupListId, "5", item), DB_STATUS_SUCCESS);
    EXPECT_EQ(neighbours.lists.items.at(static_cast<std::size_t>(item - 1)).value, "Rating 5");
}

TEST_F(AssetTest, TheNineSideTablesHaveColumnsInFieldOrder)
{
    ASSERT_EQ(neighbours.tables.Rows().size(), 9u);
    std::size_t fieldCount = 0;
    for (const CDBFieldSetTableRec& row : neighbours.tables.Rows()) {
        CDBAssetSideTable* side = asset().GetSideTable(row.tableId);
        ASSERT_NE(side, nullptr) << row.name;
        ASSERT_TRUE(side->IsOpen()) << row.name;
        std::vector<std::string> expected;
        for (const CDBFieldSetFieldRec& field : neighbours.fields.Rows()) {
            if (field.fieldTableId != row.tableId)
                continue;
            ++fieldCount;
            char name[16];
            std::snprintf(name, sizeof name, "COL%05lld", static_cast<long long>(field.fieldId));
            EXPECT_EQ(field.columnName, name);
            expected.push_back(name);
            if (field.dataType == DBTV_RATIONAL) {
                expected.push_back(std::string(name) + "-N");
                expected.push_back(std::string(name) + "-D");
            }
        }
        expected.push_back("ASSET_ID");
        expected.push_back("TS");
        EXPECT_EQ(ColumnNames(*side), expected) << row.name;
        // The writer gives the id.
        EXPECT_EQ(d4fieldInfo(side->GetDataHandle())[expected.size() - 2].attribute, 0u) << row.name;
    }
    EXPECT_EQ(fieldCount, 201u);

    std::vector<std::string> names;
    for (const CDBFieldSetTableRec& row : neighbours.tables.Rows())
        names.push_back(row.name);
    EXPECT_EQ(names, (std::vector<std::string>{"AssetExif", "ExifImage", "ExifGPS", "AssetMedia", "MakerCanon",
                                               "MakerCasio", "MakerOlympus", "MakerNikon", "MakerFuji"}));
    // ExifImage's two indexed dates have tags of their column names; its short text is 'C' 10.
    std::int64_t exifImage = 0;
    neighbours.tables.FindByName("ExifImage", exifImage);
    CDBAssetSideTable* side = asset().GetSideTable(exifImage);
    const std::string creation = Field(kClientCreationDate, "ExifImage").columnName;
    EXPECT_EQ(TagNames(*side),
              (std::vector<std::string>{creation, Field(62, "ExifImage").columnName, "ID_TAG", "ID_ND_TAG"}));
    EXPECT_EQ(f4len(side->FindColumn(Field(kClientComponents, "ExifImage").columnName.c_str())), 10u);
}

TEST_F(AssetTest, LookupListsForItemFields)
{
    // An item field gets a list named by its text, the string by which the camera-field lists are
    // filled; the media type uses "MediaType".
    const CDBFieldSetFieldRec& orientation = Field(kClientOrientation, "AssetExif");
    EXPECT_EQ(orientation.displayName, "方向");
    EXPECT_EQ(neighbours.lists.lists.at(static_cast<std::size_t>(orientation.lookupListId - 1)).name, "方向");
    const CDBFieldSetFieldRec& media = Field(142, "AssetMedia");
    EXPECT_EQ(neighbours.lists.lists.at(static_cast<std::size_t>(media.lookupListId - 1)).name, "MediaType");
    EXPECT_EQ(Field(113, "ExifGPS").displayName.rfind("GPS", 0), 0u);
    EXPECT_EQ(Field(166, "MakerCanon").displayName.rfind("Canon", 0), 0u);
    EXPECT_EQ(Field(235, "MakerFuji").displayName.rfind("Fuji", 0), 0u);
}

TEST_F(AssetTest, SeventeenGroupsWithTheirMembers)
{
    const std::vector<CDBFieldSetDefnRec> groups = neighbours.groups.Rows();
    ASSERT_EQ(groups.size(), 17u);
    for (std::size_t i = 0; i < 17; ++i)
        EXPECT_EQ(groups[i].clientId, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(groups[0].name, "File Properties");
    EXPECT_EQ(groups[1].name, "QOR Database Info");
    EXPECT_EQ(groups[16].name, "Exif Fuji Maker Notes");

    auto members = [&](int client) {
        std::vector<std::string> columns;
        for (std::int64_t id :
             neighbours.joins.Members(groups[static_cast<std::size_t>(client - 1)].definitionId))
            columns.push_back(neighbours.fields.Find(id)->columnName);
        return columns;
    };
    EXPECT_EQ(members(1), (std::vector<std::string>{"SIZE", "ISREADONLY", "ISHIDDEN", "HASASAUDIO", "HASEMCPROF",
                                                    "FTMODIFIED", "FTCREATED", "FTACCESSED"}));
    EXPECT_EQ(members(2), (std::vector<std::string>{"SORT_ORDER", "CAPTION", "RATING", "NOTES", "AUTHOR", "QORDATE",
                                                    "CRC", "KEYWORDS"}));
    EXPECT_EQ(members(3), (std::vector<std::string>{"WIDTH", "HEIGHT", "BPP", "IMAGE_TYPE", "NUM_PAGES", "ATTRS"}));
    for (int empty : {4, 10, 11})
        EXPECT_TRUE(members(empty).empty()) << empty;
    const std::vector<std::string> image = members(8);
    ASSERT_EQ(image.size(), 58u);
    EXPECT_EQ(image.front(), "EXIFDATE");
    EXPECT_EQ(image[1], Field(38, "ExifImage").columnName);
    const std::size_t counts[] = {8, 8, 6, 0, 24, 4, 11, 58, 31, 0, 0, 4, 21, 12, 6, 16, 15};
    for (int client = 1; client <= 17; ++client)
        EXPECT_EQ(members(client).size(), counts[client - 1]) << client;
}

TEST(AssetCreate, AGroupThatCannotBeMadeLeavesItsFieldsInNoGroup)
{
    TestConnection connection;
    AssetCatalogueDouble neighbours{&connection};
    neighbours.groups.refusedClientId = 8;
    CatalogueTables tables(connection, neighbours);
    tables.CreateNew();
    const std::vector<CDBFieldSetDefnRec> groups = neighbours.groups.Rows();
    ASSERT_EQ(groups.size(), 16u);
    // Group 7 ("Exif Camera Info", made just before) keeps its own eleven members.
    EXPECT_EQ(neighbours.joins.Members(groups[6].definitionId).size(), 11u);
    const CDBFieldSetFieldRec* exifDate = neighbours.fields.FindByClient(61, 0);
    ASSERT_NE(exifDate, nullptr);
    for (std::int64_t fieldId : neighbours.joins.Members(0))
        EXPECT_NE(fieldId, exifDate->fieldId);
}

TEST(AssetCreate, ASideTableThatCannotBeMadeStillLeavesTheAssetFile)
{
    TestConnection connection;
    AssetCatalogueDouble neighbours{&connection};
    ASSERT_EQ(MakeNeighbours(connection, neighbours), DB_STATUS_SUCCESS);
    neighbours.tables.refusedName = "ExifGPS";
    CDBAssetTable asset(&connection, &neighbours);
    ASSERT_EQ(asset.Create(), DB_STATUS_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(connection.Path("Asset.dbf")));
    EXPECT_TRUE(std::filesystem::exists(connection.Path("ExifImage.dbf")));
    EXPECT_FALSE(std::filesystem::exists(connection.Path("ExifGPS.dbf")));
    EXPECT_FALSE(std::filesystem::exists(connection.Path("MakerFuji.dbf")));
    // The side tables that were not made stay closed in the map; the Asset table opens.
    ASSERT_EQ(asset.Open(0), DB_STATUS_SUCCESS);
    EXPECT_EQ(asset.GetSideTables().size(), 9u);
    EXPECT_FALSE(asset.GetSideTable(3)->IsOpen());
}

TEST(AssetCreate, AFailedAssetColumnMakesNoFile)
{
    TestConnection connection;
    AssetCatalogueDouble neighbours{&connection};
    ASSERT_EQ(MakeNeighbours(connection, neighbours), DB_STATUS_SUCCESS);
    neighbours.fieldSetField = nullptr;
    CDBAssetTable asset(&connection, &neighbours);
    EXPECT_EQ(asset.Create(), DB_STATUS_TABLE_MISSING);
    EXPECT_FALSE(std::filesystem::exists(connection.Path("Asset.dbf")));
}

TEST(AssetCreate, RegisteringTheSideTablesTwiceLeavesNineRows)
{
    TestConnection connection;
    AssetCatalogueDouble neighbours{&connection};
    ASSERT_EQ(MakeNeighbours(connection, neighbours), DB_STATUS_SUCCESS);
    CDBAssetTable asset(&connection, &neighbours);
    ASSERT_EQ(asset.RegisterSideTables(), DB_STATUS_SUCCESS);
    ASSERT_EQ(asset.RegisterSideTables(), DB_STATUS_SUCCESS);
    EXPECT_EQ(neighbours.tables.Rows().size(), 9u);
    // And the groups, made again, are seventeen more of the same names.
    CDBAssetTable::PropertyGroupIds first{}, second{};
    asset.CreatePropertyGroups(first);
    asset.CreatePropertyGroups(second);
    const std::vector<CDBFieldSetDefnRec> groups = neighbours.groups.Rows();
    ASSERT_EQ(groups.size(), 34u);
    EXPECT_EQ(groups[17].name, groups[0].name);
    EXPECT_NE(first[0], second[0]);
}

TEST_F(AssetTest, OpeningAgainKeepsTheSideTables)
{
    CDBAssetSideTable* before = asset().GetSideTable(1);
    ASSERT_EQ(asset().CloseTable(), DB_STATUS_SUCCESS);
    ASSERT_EQ(asset().Open(0), DB_STATUS_SUCCESS);
    EXPECT_EQ(asset().GetSideTable(1), before);

    // A fresh object on the same catalogue finds the nine through FieldSetTable.
    CDBAssetTable other(&connection, &neighbours);
    ASSERT_EQ(other.Open(0), DB_STATUS_SUCCESS);
    EXPECT_EQ(other.GetSideTables().size(), 9u);
    for (const auto& [id, side] : other.GetSideTables())
        EXPECT_TRUE(side->IsOpen()) << side->GetName();
}

TEST_F(AssetTest, AnIndexThatCannotBeUsedIsMadeAgainFromTheFieldRows)
{
    Add("a.jpg");
    const std::vector<std::string> tags = TagNames(asset());
    std::int64_t exifImage = 0;
    neighbours.tables.FindByName("ExifImage", exifImage);
    const std::vector<std::string> sideTags = TagNames(*asset().GetSideTable(exifImage));

    CDBAssetTable reopened(&connection, &neighbours);
    ASSERT_EQ(asset().CloseTable(), DB_STATUS_SUCCESS);
    asset().GetSideTable(exifImage)->CloseTable();
    WriteFile(connection.Path("Asset.cdx"), std::string(1024, 'x'));
    WriteFile(connection.Path("ExifImage.cdx"), std::string(1024, 'x'));
    ASSERT_EQ(reopened.Open(0), DB_STATUS_SUCCESS);
    EXPECT_EQ(TagNames(reopened), tags);
    EXPECT_EQ(TagNames(*reopened.GetSideTable(exifImage)), sideTags);
    std::int64_t id = 0;
    EXPECT_EQ(reopened.FindAssetByName(1, "a.jpg", id), DB_STATUS_SUCCESS);
}

TEST_F(AssetTest, MaintenanceRunsOverTheWholeFamily)
{
    const std::int64_t id = Add("a.jpg");
    CDBAssetRec r = Picture("a.jpg");
    r.assetId = id;
    ValueOf(r, Field(kClientMake, "AssetExif")).SetString("Maker");
    r.modifiedMask = 0;
    ASSERT_EQ(asset().UpdateRecord(r), DB_STATUS_SUCCESS);
    ASSERT_EQ(asset().DeleteByID(id), DB_STATUS_SUCCESS);
    EXPECT_EQ(connection.changes.back(), 255u);
    ASSERT_EQ(asset().PackTable(1, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(d4recCount(asset().GetDataHandle()), 0);
    EXPECT_EQ(d4recCount(asset().GetSideTable(1)->GetDataHandle()), 0);
    EXPECT_EQ(asset().CompressMemos(1, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(asset().Reindex(1, nullptr), DB_STATUS_SUCCESS);

    // A side table that another opener keeps stops the pack after the Asset table.
    OtherOpener other(connection.Path("MakerFuji.dbf"));
    ASSERT_NE(other.data, nullptr);
    EXPECT_EQ(asset().PackTable(1, nullptr), DB_STATUS_LOCKED);
}

TEST_F(AssetTest, CopiesOfTheFamily)
{
    const std::int64_t id = Add("a.jpg");
    CDBAssetRec r = Picture("a.jpg");
    r.assetId = id;
    r.modifiedMask = 0;
    ValueOf(r, Field(kClientIsoSpeed, "ExifImage")).SetInt32(400);
    ASSERT_EQ(asset().UpdateRecord(r), DB_STATUS_SUCCESS);
    testsupport::TempDir target("lumvex-asset-copy");
    const std::string folder = target.path() + "/";
    ASSERT_EQ(asset().CopyTableWithSideTables(folder.c_str(), nullptr, nullptr), DB_STATUS_SUCCESS);
    for (const char* name : kSideTables)
        EXPECT_TRUE(std::filesystem::exists(folder + name + ".dbf")) << name;
    OtherOpener copy(folder + "ExifImage.dbf");
    ASSERT_NE(copy.data, nullptr);
    EXPECT_EQ(d4recCount(copy.data), 1);

    // The empty copy numbers and stamps as the table does.
    const std::string path = folder + "Empty";
    ASSERT_EQ(asset().CreateEmptyCopy(path.c_str(), 1), DB_STATUS_SUCCESS);
    OtherOpener empty(path + ".dbf");
    ASSERT_NE(empty.data, nullptr);
    EXPECT_EQ(d4recCount(empty.data), 0);
    const std::vector<FIELD4INFO> info = d4fieldInfo(empty.data);
    EXPECT_EQ(info[28].attribute, static_cast<unsigned>(r4autoIncrement));
    EXPECT_EQ(info[29].attribute, static_cast<unsigned>(r4autoTimestamp));
    EXPECT_EQ(TagNames(asset()).size(), i4tagInfo(d4index(empty.data, nullptr)).size() - 1);
}

} // namespace
} // namespace tabletest
