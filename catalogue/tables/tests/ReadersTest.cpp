// Tables made with each set of creation flags the catalogue uses, and their copies, read by two
// independent readers of the format: Python's dbfread and the Perl XBase module's dbf_dump.
// Memos are compared where their entries are not compressed (the readers do not inflate them).

#include "catalogue/tables/tests/TableFixture.h"

#include <filesystem>

namespace tabletest {

namespace readers_test {

namespace {

const char* kPython = R"(
import sys, datetime, dbfread
def text(v):
    if v is None: return ''
    if isinstance(v, datetime.datetime):
        return '%04d%02d%02d%02d:%02d:%02d.%03d' % (v.year, v.month, v.day, v.hour, v.minute, v.second, v.microsecond // 1000)
    if isinstance(v, (bytes, bytearray)): return v.hex()
    if isinstance(v, float): return repr(v)
    return str(v)
for r in dbfread.DBF(sys.argv[1], encoding='utf-8'):
    sys.stdout.write('\x1f'.join(text(r[f]) for f in sys.argv[2].split(',')) + '\x1e')
)";

struct FlagCase {
    int flags;
    bool explicitBookkeeping; // the field list holds ID and TS itself
};

class ReadersTest : public ::testing::TestWithParam<FlagCase> {
protected:
    std::string Dump(const std::vector<std::string>& command)
    {
        return testsupport::RunTool(command, "", output.file("out.txt"));
    }

    // What both readers print of the table at path (without ".dbf"), fields by name.
    std::vector<std::string> Read(const std::string& path, const std::string& fields)
    {
        return {Dump({"/usr/bin/python3", "-c", kPython, path + ".dbf", fields}),
                Dump({"/usr/bin/perl", "/usr/bin/dbf_dump", "--fs", "\x1f", "--rs", "\x1e", "--fields", fields,
                      path + ".dbf"})};
    }

    testsupport::TempDir output{"lumvex-readers"};
};

TEST_P(ReadersTest, TablesAndTheirCopiesReadTheSame)
{
    const FlagCase c = GetParam();
    TestConnection connection;
    SampleTable table(&connection);
    DBFieldList fields = SampleColumns();
    if (c.explicitBookkeeping) {
        fields.push_back({"ID", r4double, 8, 0, 0});
        fields.push_back({"TS", r4dateTime, 8, 0, 0});
    }
    DBTagList tags = SampleTags();
    ASSERT_EQ(table.CreateTable("ID", &fields, &tags, "Sample", c.flags), DB_STATUS_SUCCESS);
    ASSERT_EQ(table.Open(0), DB_STATUS_SUCCESS);
    const bool numbered = !(c.flags & (DB_CREATE_NO_ID | DB_CREATE_ID_NOT_NUMBERED));
    for (int i = 1; i <= 12; ++i) {
        SampleRow row;
        row.name = "row " + std::to_string(i);
        row.amount = i * 2.5;
        row.count = -i;
        row.when = "2024022912:34:56.789";
        row.note = i % 2 ? std::string(static_cast<std::size_t>(i * 40), 'n') : "";
        row.blob = std::string(static_cast<std::size_t>(i), static_cast<char>('a' + i));
        table.Append(row, numbered ? 0 : 100 + i);
        if (c.flags & DB_CREATE_TS_NOT_STAMPED) {
            // A stamp the engine does not make: written by hand.
            ASSERT_EQ(table.LockRecord(d4recNo(table.GetDataHandle())), DB_STATUS_SUCCESS);
            f4assign(table.FindColumn("TS"), "2020010203:04:05.006");
            ASSERT_EQ(table.UnlockRecord(DB_STATUS_SUCCESS), DB_STATUS_SUCCESS);
        }
    }
    DATA4* d = table.GetDataHandle();
    ASSERT_EQ(d4go(d, 3), r4success);
    ASSERT_EQ(table.LockRecord(3), DB_STATUS_SUCCESS);
    d4delete(d);
    ASSERT_EQ(table.UnlockRecord(DB_STATUS_SUCCESS), DB_STATUS_SUCCESS);
    ASSERT_EQ(table.Flush(), DB_STATUS_SUCCESS);

    testsupport::TempDir target("lumvex-readers-copy");
    code4memoCompress(table.GetEngine(), c.flags & DB_CREATE_COMPRESSED_MEMOS ? 1 : 0);
    ASSERT_EQ(table.CopyTable((target.path() + "/").c_str(), nullptr, nullptr, 0), DB_STATUS_SUCCESS);

    const bool memos = !(c.flags & DB_CREATE_COMPRESSED_MEMOS);
    const std::string columns = std::string("ID,NAME,AMOUNT,COUNT,WHEN,TS") + (memos ? ",NOTE,BLOB" : "");
    std::vector<std::string> original = Read(connection.Path("Sample"), columns);
    std::vector<std::string> copied = Read(target.path() + "/Sample", columns);
    EXPECT_EQ(original, copied);

    // dbfread's view, field by field.
    std::vector<std::string> rows;
    std::size_t start = 0;
    const std::string& python = original[0];
    for (std::size_t end; (end = python.find('\x1e', start)) != std::string::npos; start = end + 1)
        rows.push_back(python.substr(start, end - start));
    ASSERT_EQ(rows.size(), 11u);
    const std::string firstId = numbered ? "1.0" : "101.0";
    std::string expected = firstId + "\x1frow 1\x1f" + "2.5\x1f-1\x1f" + "2024022912:34:56.789\x1f";
    EXPECT_EQ(rows[0].substr(0, expected.size()), expected);
    if (memos) {
        EXPECT_EQ(rows[0].substr(rows[0].size() - 2 - 40 - 1), std::string(40, 'n') + "\x1f" + "62");
    }
    // dbf_dump prints the same names in the same order.
    EXPECT_NE(original[1].find("row 12"), std::string::npos);
    EXPECT_EQ(original[1].find("row 3\x1f"), std::string::npos); // deleted
}

INSTANTIATE_TEST_SUITE_P(CreationFlags, ReadersTest,
                         ::testing::Values(FlagCase{0, false}, FlagCase{0x30, false}, FlagCase{0x32, false},
                                           FlagCase{0x3F, true}),
                         [](const ::testing::TestParamInfo<FlagCase>& info) {
                             return "Flags" + std::to_string(info.param.flags);
                         });

} // namespace

} // namespace readers_test
} // namespace tabletest
