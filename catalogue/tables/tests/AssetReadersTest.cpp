// Every file of a new catalogue's Asset family, with rows in each, read by two independent readers
// of the format: Python's dbfread and the Perl XBase module's dbf_dump. Memo entries are
// compressed in these tables, so the readers are asked for the other columns.

#include "catalogue/tables/tests/AssetFixture.h"

#include <algorithm>
#include <sstream>

namespace tabletest {
namespace {

// The column names as dbfread sees them, then one line per record of the columns asked for.
const char* kPython = R"(
import sys, datetime, dbfread
def text(v):
    if v is None: return ''
    if isinstance(v, datetime.datetime):
        return '%04d%02d%02d%02d:%02d:%02d' % (v.year, v.month, v.day, v.hour, v.minute, v.second)
    if isinstance(v, float): return repr(v)
    return str(v)
table = dbfread.DBF(sys.argv[1], encoding='utf-8')
sys.stdout.write(','.join(table.field_names) + '\n')
for r in table:
    sys.stdout.write('|'.join(text(r[f]) for f in sys.argv[2].split(',')) + '\n')
)";

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class AssetReadersTest : public AssetTest {
protected:
    std::string Run(const std::vector<std::string>& command)
    {
        return testsupport::RunTool(command, "", output.file("out.txt"));
    }

    testsupport::TempDir output{"lumvex-asset-readers"};
};

TEST_F(AssetReadersTest, EveryFileOfTheFamilyReads)
{
    // Three assets; the first has a value in every side table.
    CDBAssetRec r = Picture("IMG_0001.JPG");
    r.size = 5.0e9;
    ASSERT_EQ(asset().AddRecord(r), DB_STATUS_SUCCESS);
    Add("IMG_0002.JPG");
    Add("相片.jpg", 2);
    for (const CDBFieldSetTableRec& side : neighbours.tables.Rows()) {
        for (const CDBFieldSetFieldRec& field : neighbours.fields.Rows()) {
            if (field.fieldTableId != side.tableId)
                continue;
            DBTypedValue& value = ValueOf(r, field);
            value.SetString(("text of " + side.name).c_str());
            value.SetQwordParts(1, 3);
            break;
        }
    }
    ValueOf(r, Field(kClientXResolution, "AssetExif")).SetQwordParts(1, 3);
    ValueOf(r, Field(kClientIsoSpeed, "ExifImage")).SetInt32(800);
    ValueOf(r, Field(kClientCreationDate, "ExifImage")).SetQword(FileTimeToU64(TimeOf(2019, 7, 4, 10, 11, 12)));
    r.modifiedMask = 0;
    ASSERT_EQ(asset().UpdateRecord(r), DB_STATUS_SUCCESS);

    std::vector<std::pair<std::string, CDBTableBase*>> files = {{"Asset", &asset()}};
    for (const auto& [id, side] : asset().GetSideTables())
        files.push_back({side->GetName(), side.get()});
    ASSERT_EQ(files.size(), 10u);
    for (const auto& [name, table] : files) {
        SCOPED_TRACE(name);
        ASSERT_EQ(table->Flush(), DB_STATUS_SUCCESS);
        std::vector<std::string> all, plain;
        for (const std::string& column : ColumnNames(*table)) {
            all.push_back(column);
            if (table->FindColumn(column.c_str()))
                plain.push_back(column);
        }
        std::string fields;
        for (const std::string& column : plain)
            fields += (fields.empty() ? "" : ",") + column;
        const std::string path = connection.Path(name + ".dbf");

        const std::vector<std::string> python = Lines(Run({"/usr/bin/python3", "-c", kPython, path, fields}));
        ASSERT_FALSE(python.empty());
        std::string names;
        for (const std::string& column : all)
            names += (names.empty() ? "" : ",") + column;
        EXPECT_EQ(python[0], names);
        const std::string perl = Run({"/usr/bin/perl", "/usr/bin/dbf_dump", "--fs", "|", "--fields", fields, path});
        const std::vector<std::string> perlLines = Lines(perl);

        if (name == "Asset") {
            ASSERT_EQ(python.size(), 4u);
            EXPECT_EQ(python[1].substr(0, 13), "IMG_0001.JPG|");
            EXPECT_NE(python[1].find("|5000000000.0|"), std::string::npos);
            EXPECT_EQ(python[3].find("相片.jpg|2.0"), 0u);
            ASSERT_EQ(perlLines.size(), 3u);
            EXPECT_EQ(perlLines[0].find("IMG_0001.JPG"), 0u);
            EXPECT_NE(perl.find("相片.jpg"), std::string::npos);
        } else {
            ASSERT_EQ(python.size(), 2u);
            ASSERT_EQ(perlLines.size(), 1u);
            // ASSET_ID is the last but one plain column: the first asset's.
            EXPECT_NE(("|" + python[1]).find("|1.0|"), std::string::npos) << python[1];
        }
        if (name == "ExifImage") {
            EXPECT_NE(python[1].find("|800|"), std::string::npos) << python[1];
            EXPECT_NE(python[1].find("2019070410:11:12"), std::string::npos) << python[1];
            EXPECT_NE(perl.find("|800|"), std::string::npos) << perl;
        }
        if (name == "AssetExif") {
            // X resolution, after the orientation, and its parts.
            EXPECT_NE(python[1].find("|0.333333"), std::string::npos) << python[1];
            EXPECT_NE(python[1].find("|1|3|"), std::string::npos) << python[1];
            EXPECT_NE(perl.find("|1|3|"), std::string::npos) << perl;
        }
    }
}

TEST_F(AssetReadersTest, CopiesOfASideTableHoldTheListedAssetsUnderTheirNewIds)
{
    const CDBFieldSetFieldRec& iso = Field(kClientIsoSpeed, "ExifImage");
    std::vector<std::int64_t> ids;
    for (std::int32_t speed : {100, 200, 400}) {
        CDBAssetRec r = Picture("IMG_" + std::to_string(speed) + ".JPG");
        ASSERT_EQ(asset().AddRecord(r), DB_STATUS_SUCCESS);
        ValueOf(r, iso).SetInt32(speed);
        r.modifiedMask = 0;
        ASSERT_EQ(asset().UpdateRecord(r), DB_STATUS_SUCCESS);
        ids.push_back(r.assetId);
    }
    CDBAssetSideTable& side = *asset().GetSideTable(iso.fieldTableId);
    ASSERT_EQ(side.DeleteByID(ids[2]), DB_STATUS_SUCCESS);
    const std::string folder = output.path() + "/";
    const std::string fields = "ASSET_ID," + AssetColumnName(iso.columnName);
    auto rows = [&] {
        std::vector<std::string> lines =
            Lines(Run({"/usr/bin/perl", "/usr/bin/dbf_dump", "--fs", "|", "--fields", fields, folder + "ExifImage.dbf"}));
        std::sort(lines.begin(), lines.end());
        return lines;
    };

    Int64IdList listed;
    listed.Add(ids[1]);
    listed.Add(ids[2]);
    const CDBTableBase::IdRemap renumbered{{ids[1], 50}};
    ASSERT_EQ(side.CopyAssetsToFolder(folder.c_str(), listed, &renumbered, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(rows(), (std::vector<std::string>{"50|200"}));
    ASSERT_EQ(side.CopyAssetsToFolder(folder.c_str(), Int64IdList(), nullptr, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(rows(), (std::vector<std::string>{std::to_string(ids[0]) + "|100", std::to_string(ids[1]) + "|200"}));

    // The copy has the table's indexes, and its ids are the writer's, not the engine's.
    DATA4* copy = d4open(connection.GetCodeBase(), (folder + "ExifImage").c_str());
    ASSERT_NE(copy, nullptr);
    std::vector<std::string> tags;
    for (TAG4* tag = d4tagNext(copy, nullptr); tag; tag = d4tagNext(copy, tag))
        tags.push_back(t4alias(tag));
    for (const FIELD4INFO& f : d4fieldInfo(copy))
        EXPECT_EQ(f.attribute, 0u) << (f.name ? f.name : "");
    d4close(copy);
    EXPECT_EQ(tags, TagNames(side));
}

} // namespace
} // namespace tabletest
