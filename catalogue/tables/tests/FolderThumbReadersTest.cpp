// The files of the folder, share and thumbnail tables, with rows in each (some deleted), read by
// other readers of the format: the Perl XBase module's dbf_dump for the records and index_dump
// for every tag, which must list the records the engine's own walk of the tag lists, in its order.

#include "catalogue/tables/ThumbDefnTable.h"
#include "catalogue/tables/ThumbTable.h"
#include "catalogue/tables/testing/AssetCatalogueDouble.h"
#include "catalogue/tables/tests/FolderFixture.h"

#include "testsupport/Tools.h"

#include <algorithm>
#include <sstream>

namespace tabletest {

namespace folder_thumb_readers_test {

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The record numbers the engine visits through the tag.
std::vector<long> EngineOrder(CDBTableBase& table, const char* tag)
{
    std::vector<long> order;
    DATA4* d = table.GetDataHandle();
    d4tagSelect(d, table.FindTag(tag));
    for (int rc = d4top(d); rc == r4success; rc = d4skip(d, 1))
        order.push_back(d4recNo(d));
    return order;
}

TEST(FolderThumbReaders, EveryTableAndTagReads)
{
    TestConnection connection;
    FolderTables tables(connection);
    tables.CreateNew();
    IdTable assets(&connection, "Asset", "ASSET_ID");
    connection.SetTable(DBTableKind::Asset, &assets);
    ASSERT_EQ(assets.Create(), DB_STATUS_SUCCESS);
    ASSERT_EQ(assets.Open(0), DB_STATUS_SUCCESS);
    CDBThumbDefnTable definitions(&connection);
    ASSERT_EQ(definitions.Create(), DB_STATUS_SUCCESS);
    ASSERT_EQ(definitions.Open(0), DB_STATUS_SUCCESS);
    ASSERT_EQ(definitions.AddDefaultRecords(), DB_STATUS_SUCCESS);
    CDBThumbTable thumbs(&connection);
    ASSERT_EQ(thumbs.CreateForDefinition(1), DB_STATUS_SUCCESS);
    ASSERT_EQ(thumbs.OpenForDefinition(1, 0), DB_STATUS_SUCCESS);

    const std::int64_t root = tables.AddRoot("/", "Local", "1234ABCD");
    const std::int64_t card = tables.AddRoot("/media/card", "Removable", "0000BEEF");
    int created = 0;
    std::int64_t id = 0;
    for (const char* path : {"/home/me/Pictures/2024", "/home/me/相片", "/tmp"})
        ASSERT_EQ(tables.folders.ResolvePath(root, path, true, false, created, id, nullptr), DB_STATUS_SUCCESS);
    ASSERT_EQ(tables.folders.ResolvePath(card, "/DCIM/100", true, false, created, id, nullptr), DB_STATUS_SUCCESS);
    CDBShareDefinitionRec share;
    share.name = "Pictures";
    share.password = "s3cret";
    ASSERT_EQ(tables.shares.AddShareDefinition(share), DB_STATUS_SUCCESS);
    CDBFolderRec shared = tables.Folder(id);
    shared.shareDefinitionId = share.shareDefinitionId;
    ASSERT_EQ(tables.folders.EditFolderRecord(shared), DB_STATUS_SUCCESS);
    std::int64_t tmp = 0;
    ASSERT_EQ(tables.folders.ResolvePath(root, "/tmp", false, false, created, tmp, nullptr), DB_STATUS_SUCCESS);
    ASSERT_EQ(tables.folders.DeleteFolderTree(tmp, true), DB_STATUS_SUCCESS);
    for (int i = 0; i < 6; ++i) {
        CDBThumbRec thumb;
        thumb.assetId = assets.Append();
        thumb.width = 240;
        const BYTE bytes[3] = {1, 2, 3};
        thumb.SetData(bytes, 3);
        ASSERT_EQ(thumbs.AddRecord(thumb), DB_STATUS_SUCCESS);
    }
    ASSERT_EQ(thumbs.DeleteByAsset(2), DB_STATUS_SUCCESS);

    const struct {
        CDBTableBase* table;
        long records;       // the live ones: dbf_dump leaves deleted records out
        const char* column; // a column whose values dbf_dump must show
        const char* value;
    } files[] = {{&tables.roots, 2, "NAME", "/media/card"},
                 {&tables.folders, 9, "NAME", "相片"},
                 {&tables.shares, 1, "NAME", "Pictures"},
                 {&definitions, 2, "WIDTH", "240"},
                 {&thumbs, 5, "ASSET_ID", "6"}};
    testsupport::TempDir output("lumvex-folder-readers");
    for (const auto& f : files) {
        const std::string alias = f.table->GetAlias();
        SCOPED_TRACE(alias);
        ASSERT_EQ(f.table->Flush(), DB_STATUS_SUCCESS);
        const std::string base = connection.Path(alias);
        const std::vector<std::string> rows = Lines(testsupport::RunTool(
            {"/usr/bin/perl", "/usr/bin/dbf_dump", "--fs", "|", "--fields", f.column, base + ".dbf"}, "",
            output.file("dbf.txt")));
        EXPECT_EQ(static_cast<long>(rows.size()), f.records);
        EXPECT_NE(std::find(rows.begin(), rows.end(), f.value), rows.end()) << f.value;

        for (TAG4* tag = d4tagNext(f.table->GetDataHandle(), nullptr); tag;
             tag = d4tagNext(f.table->GetDataHandle(), tag)) {
            const std::string name = t4alias(tag);
            SCOPED_TRACE(name);
            const std::string type = name == "FR_PR_TAG" ? "char" : "num";
            std::vector<long> dumped;
            for (const std::string& line : Lines(testsupport::RunTool(
                     {"/usr/bin/index_dump", "--type=" + type, base + ".cdx", name}, "", output.file("cdx.txt"))))
                dumped.push_back(std::atol(line.c_str() + line.find_last_of(' ') + 1));
            EXPECT_EQ(dumped, EngineOrder(*f.table, name.c_str()));
        }
    }
}

} // namespace

} // namespace folder_thumb_readers_test
} // namespace tabletest
