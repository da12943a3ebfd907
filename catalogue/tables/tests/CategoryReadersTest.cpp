// The category tables and their copies read back by Python's dbfread: every live row with the
// values the engine holds.

#include "catalogue/tables/FileTypeTables.h"
#include "catalogue/tables/tests/CategoryFixture.h"

#include "testsupport/Tools.h"

namespace tabletest {

namespace category_readers_test {

namespace {

// One line per live record: the columns asked for, separated by "|".
const char* kPython = R"(
import sys, dbfread
def text(v):
    if v is None: return ''
    if isinstance(v, float): return '%d' % v
    return str(v)
for r in dbfread.DBF(sys.argv[1], encoding='utf-8', ignore_missing_memofile=True):
    sys.stdout.write('|'.join(text(r[f]) for f in sys.argv[2].split(',')) + '\n')
)";

class CategoryReadersTest : public CategoryTest {
protected:
    std::string Read(const std::string& file, const std::string& columns)
    {
        return testsupport::RunTool({"/usr/bin/python3", "-c", kPython, file, columns}, "", output.file("out.txt"));
    }
    // The same through the engine, live rows in record order.
    static std::string Engine(CDBTableBase& table, const std::vector<const char*>& columns)
    {
        std::string text;
        DATA4* d = table.GetDataHandle();
        d4tagSelect(d, nullptr);
        for (int rc = d4top(d); rc == r4success; rc = d4skip(d, 1)) {
            if (d4deleted(d))
                continue;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                FIELD4* f = table.FindColumn(columns[i]);
                std::string v;
                if (f4type(f) == r4double)
                    v = std::to_string(table.GetFieldInt64(f));
                else if (f4type(f) == r4int)
                    v = std::to_string(table.GetFieldInt(f));
                else
                    table.GetFieldString(f, v);
                text += (i ? "|" : "") + v;
            }
            text += "\n";
        }
        return text;
    }

    testsupport::TempDir output{"lumvex-category-readers"};
};

TEST_F(CategoryReadersTest, TablesAndCopiesRead)
{
    const std::int64_t kids = Make("Family\\Kids");
    Make("相片\\2024");
    const std::int64_t gone = Make("Family\\Gone");
    ASSERT_EQ(categories.DeleteByID(gone), DB_STATUS_SUCCESS);
    const std::int64_t a = Add("a.jpg"), b = Add("b.jpg");
    ASSERT_EQ(joins.AddAssets(kids, Ids({a, b})), DB_STATUS_SUCCESS);
    ASSERT_EQ(joins.SetSortOrder(kids, b, 3), DB_STATUS_SUCCESS);
    CDBFileTypeTable fileTypes(&connection);
    ASSERT_EQ(fileTypes.Create(), DB_STATUS_SUCCESS);
    ASSERT_EQ(fileTypes.Open(0), DB_STATUS_SUCCESS);
    CDBFileTypeRec jpeg;
    jpeg.name = "JPEG \"photo\"";
    jpeg.extensionList = "JPG,JPEG";
    ASSERT_EQ(fileTypes.AddRecord(jpeg), DB_STATUS_SUCCESS);

    const std::string folder = output.path() + "/";
    ASSERT_EQ(roots.CopyTableWithoutRoot(folder.c_str(), 0, 0, "RootCopy", nullptr), DB_STATUS_SUCCESS);
    ASSERT_EQ(joins.CopyTableForAssets(folder.c_str(), Int64IdList(), nullptr), DB_STATUS_SUCCESS);
    struct Case {
        CDBTableBase* table;
        std::string file;
        std::vector<const char*> columns;
        std::string copy; // a copy that must read the same, or ""
    } cases[] = {
        {&roots, connection.Path("CategoryRoot.dbf"), {"CAT_ROOTID", "NAME", "ICON_ID"}, folder + "RootCopy.dbf"},
        {&categories, connection.Path("Category.dbf"), {"CAT_ID", "NAME", "CAT_ROOTID", "PRNT_ID", "ATTRIBS"}, ""},
        {&joins,
         connection.Path("JoinCategoryAsset.dbf"),
         {"ID", "CAT_ID", "ASSET_ID", "SORT_ORDER"},
         folder + "JoinCategoryAsset.dbf"},
        {&fileTypes, connection.Path("FileType.dbf"), {"FILE_TP_ID", "NAME", "EXT_LIST"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(c.table->Flush(), DB_STATUS_SUCCESS);
        std::string names;
        for (const char* column : c.columns)
            names += (names.empty() ? "" : ",") + std::string(column);
        const std::string expected = Engine(*c.table, c.columns);
        EXPECT_FALSE(expected.empty());
        // dbfread passes over deleted records as the engine's live walk does.
        EXPECT_EQ(Read(c.file, names), expected);
        if (!c.copy.empty()) {
            EXPECT_EQ(Read(c.copy, names), expected);
        }
    }
}

} // namespace

} // namespace category_readers_test
} // namespace tabletest
