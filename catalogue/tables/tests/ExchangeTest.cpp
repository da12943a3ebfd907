// The table dump (Base64 included), merging through the hooks, and restoring from a copy.

#include "catalogue/tables/tests/TableFixture.h"

#include "catalogue/tables/Base64.h"
#include "catalogue/tables/ProgressQueue.h"
#include "catalogue/tables/TableDump.h"
#include "platform/base/Errors.h"
#include "platform/base/Time.h"
#include "testsupport/Xmllint.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace tabletest {
namespace {

std::string Encode(const std::string& bytes)
{
    std::string out(Base64BufferSize(bytes.size()), '\x7f');
    EXPECT_EQ(Base64Encode(out.data(), out.size(), bytes.data(), bytes.size()), S_OK);
    EXPECT_EQ(out.back(), '\0');
    out.pop_back();
    return out;
}

TEST(Base64, StandardAlphabetAndPadding)
{
    struct Case {
        std::string bytes, text;
    } cases[] = {{"", ""},         {"a", "YQ=="},         {"ab", "YWI="},          {"abc", "YWJj"},
                 {"abcd", "YWJjZA=="}, {std::string("\xff\xfe\x00", 3), "//4A"}, {"\x3e\x3f", "Pj8="}};
    for (const Case& c : cases) {
        EXPECT_EQ(Encode(c.bytes), c.text) << c.text;
        std::string back;
        ASSERT_TRUE(Base64Decode(c.text.data(), c.text.size(), back)) << c.text;
        EXPECT_EQ(back, c.bytes) << c.text;
    }
    std::string bytes;
    for (int n = 0; n < 300; ++n) {
        std::string back;
        std::string text = Encode(bytes);
        EXPECT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
        ASSERT_TRUE(Base64Decode(text.data(), text.size(), back));
        EXPECT_EQ(back, bytes) << n;
        bytes += static_cast<char>(n * 37 + 11);
    }
}

TEST(Base64, RefusesWhatItCannotDo)
{
    char small[5] = "keep";
    EXPECT_EQ(Base64Encode(small, 4, "a", 1), E_INVALIDARG); // "YQ==" needs its terminator too
    EXPECT_STREQ(small, "keep");
    EXPECT_NE(Base64Encode(nullptr, 8, "a", 1), S_OK);
    EXPECT_NE(Base64Encode(small, 5, nullptr, 1), S_OK);
    std::string out;
    for (const char* bad : {"Y", "YQ=", "Y===", "YQ==YQ==", "Y!Q=", "=YQ="})
        EXPECT_FALSE(Base64Decode(bad, std::strlen(bad), out)) << bad;
    EXPECT_TRUE(Base64Decode("YW\nJj", 5, out));
    EXPECT_EQ(out, "abc");
}

// ---- the table dump

// A job's queue of texts as its client sees it.
class ProgressLog : public ProgressQueue {
public:
    ProgressLog() : ProgressQueue(4) {}

    // Ends the job's messages and receives everything posted before the end: the texts and
    // progress values of the messages with status 0.
    void Drain()
    {
        ASSERT_NE(Post(nullptr, DB_SERVICE_SUCCESS, 100), 0);
        void* payload = nullptr;
        int status = 0, progress = 0;
        while (Receive(payload, status, progress) && status == 0) {
            std::unique_ptr<std::string> text(static_cast<std::string*>(payload));
            posts.push_back(text ? *text : "");
            values.push_back(progress);
        }
    }

    std::vector<std::string> posts;
    std::vector<int> values;
};

std::map<std::string, const char*> FieldsOf(const xmlRecord& record)
{
    std::map<std::string, const char*> fields;
    for (std::int32_t i = 0; i < record.GetFieldCount(); ++i)
        fields[record.GetField(i)->GetName()] = record.GetField(i)->GetText();
    return fields;
}

// The time stamp of each live record by id.
std::map<std::int64_t, std::uint64_t> Stamps(SampleTable& table)
{
    std::map<std::int64_t, std::uint64_t> stamps;
    for (std::int64_t id : table.Ids()) {
        int found = 0;
        table.FindByID(id, found, 1);
        FILETIME ts{};
        table.GetDateTime(nullptr, ts);
        stamps[id] = FileTimeToU64(ts);
    }
    return stamps;
}

class DumpTest : public TableTest {};

TEST_F(DumpTest, RecordsLeaveOutEmptyTextsAndDates)
{
    SampleRow row;
    row.name = "   ";
    row.amount = 12.25;
    row.count = -5;
    table.Append(row);
    xmlTable element;
    ASSERT_EQ(table.RecordToXml(&element, "PATH", "\\a\\b\\"), DB_STATUS_SUCCESS);
    ASSERT_EQ(element.GetRecordCount(), 1);
    auto fields = FieldsOf(*element.GetRecord(0));
    EXPECT_EQ(fields.count("NAME"), 0u);
    EXPECT_EQ(fields.count("WHEN"), 0u);
    EXPECT_EQ(fields.count("NOTE"), 0u);
    ASSERT_EQ(fields.count("BLOB"), 1u); // a binary memo is written even when empty
    EXPECT_STREQ(fields["BLOB"], "");
    EXPECT_STREQ(fields["AMOUNT"], "12.25");
    EXPECT_STREQ(fields["COUNT"], "-5");
    EXPECT_STREQ(fields["ID"], " 1");
    EXPECT_STREQ(fields["PATH"], "\\a\\b\\");
    EXPECT_EQ(element.GetRecord(0)->GetField(element.GetRecord(0)->GetFieldCount() - 1)->GetName(),
              std::string("PATH"));
}

TEST_F(DumpTest, ValuesAreWrittenInTheEnginesForms)
{
    struct Case {
        double amount;
        const char* when;
        const char* amountText;
        const char* whenText;
    } cases[] = {
        {0.5, "2024022912:34:56.789", ".50", "2024022912:34:56.789"},
        {-0.5, "2024022912:34:56.000", "-.50", "2024022912:34:56"},
        {-1234.567, "0001010100:00:00.000", "-1234.57", nullptr}, // before any FILETIME: no date
        {0, "2000010100:00:00.001", ".00", "2000010100:00:00.001"},
    };
    for (const Case& c : cases) {
        SampleRow row;
        row.name = "x";
        row.amount = c.amount;
        row.when = c.when;
        table.Append(row);
        xmlTable element;
        ASSERT_EQ(table.RecordToXml(&element, nullptr, nullptr), DB_STATUS_SUCCESS);
        auto fields = FieldsOf(*element.GetRecord(0));
        EXPECT_STREQ(fields["AMOUNT"], c.amountText) << c.amount;
        if (c.whenText) {
            EXPECT_STREQ(fields["WHEN"], c.whenText) << c.when;
        } else {
            EXPECT_EQ(fields.count("WHEN"), 0u) << c.when;
        }
    }
}

TEST_F(DumpTest, ExportThenImportGivesTheSameRecordsWithNewStamps)
{
    std::vector<SampleRow> rows;
    for (int size : {0, 1, 2, 300}) {
        SampleRow row;
        row.name = "blob " + std::to_string(size) + " <&>\"'";
        row.amount = size / 4.0;
        row.count = size;
        row.when = "2023123123:59:59.999";
        row.note = size % 2 ? "a note\nwith lines & <marks>" : "";
        for (int i = 0; i < size; ++i)
            row.blob += static_cast<char>(i * 7);
        rows.push_back(row);
        table.Append(row);
    }
    table.Append(Row(9));
    ASSERT_EQ(table.DeleteByID(5), DB_STATUS_SUCCESS); // deleted records stay out
    std::map<std::int64_t, std::uint64_t> stamps = Stamps(table);

    xmlCatalog catalog;
    catalog.SetLocation("here");
    ProgressLog queue;
    ASSERT_EQ(table.ExportTableToXml(&catalog, 4, &queue), DB_STATUS_SUCCESS);
    queue.Drain();
    EXPECT_EQ(queue.posts, (std::vector<std::string>{"匯出 Sample 表單至文字檔"}));
    EXPECT_EQ(queue.values, (std::vector<int>{4}));
    ASSERT_EQ(catalog.GetTableCount(), 1);
    EXPECT_STREQ(catalog.GetTable(0)->GetName(), "Sample");
    EXPECT_EQ(catalog.GetTable(0)->GetRecordCount(), 4);

    const std::string text = catalog.Write();
    ASSERT_TRUE(xmltest::HaveXmllint()) << "libxml2-utils must be installed (scripts/setup)";
    EXPECT_TRUE(xmltest::XmllintAccepts(text)) << text;
    std::unique_ptr<xmlCatalog> read = xmlCatalog::Read(text.c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetLocation(), "here");
    ASSERT_EQ(read->GetTableCount(), 1);

    FILETIME start{};
    GetSystemTimeAsFileTime(&start);
    const std::string path = connection.Path("Imported");
    ProgressLog importing;
    ASSERT_EQ(table.ImportTableFromXml(path.c_str(), read->GetTable(0), 2, &importing), DB_STATUS_SUCCESS);
    importing.Drain();
    EXPECT_EQ(importing.posts.back(), "從文字檔匯入至 Sample 表單");
    EXPECT_TRUE(table.IsOpen()); // this table object stays as it was
    SampleTable imported(&connection, path);
    ASSERT_EQ(imported.Open(0), DB_STATUS_SUCCESS);
    EXPECT_EQ(imported.Ids(), table.Ids());
    std::vector<SampleRow> got = imported.Rows();
    ASSERT_EQ(got.size(), 4u);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(got[i], rows[i]) << i;
    for (const auto& [id, stamp] : Stamps(imported)) {
        EXPECT_GE(stamp / 10000, FileTimeToU64(start) / 10000) << id;
        EXPECT_NE(stamp, stamps[id]) << id;
    }
}

TEST_F(DumpTest, ImportedFieldsWithoutValuesAndMissingColumnsAreBlank)
{
    const char* text = "<Catalog><Location></Location><Tables><Table><Name>Sample</Name><Records>"
                       "<Record><Field Name=\"ID\"> 7</Field><Field Name=\"NAME\"/><Field Name=\"COUNT\">x</Field>"
                       "</Record></Records></Table></Tables></Catalog>";
    std::unique_ptr<xmlCatalog> read = xmlCatalog::Read(text);
    ASSERT_NE(read, nullptr);
    const std::string path = connection.Path("Blank");
    ASSERT_EQ(table.ImportTableFromXml(path.c_str(), read->GetTable(0), 0, nullptr), DB_STATUS_SUCCESS);
    SampleTable imported(&connection, path);
    ASSERT_EQ(imported.Open(0), DB_STATUS_SUCCESS);
    EXPECT_EQ(imported.Ids(), (std::vector<std::int64_t>{7}));
    EXPECT_EQ(imported.Rows(), (std::vector<SampleRow>{SampleRow{}}));
}

TEST_F(DumpTest, AnUnknownColumnStopsTheImportKeepingTheRecordsBefore)
{
    const char* text = "<Catalog><Location></Location><Tables><Table><Name>Sample</Name><Records>"
                       "<Record><Field Name=\"ID\">1</Field><Field Name=\"NAME\">first</Field></Record>"
                       "<Record><Field Name=\"ID\">2</Field><Field Name=\"NOSUCH\">x</Field></Record>"
                       "<Record><Field Name=\"ID\">3</Field></Record>"
                       "</Records></Table></Tables></Catalog>";
    std::unique_ptr<xmlCatalog> read = xmlCatalog::Read(text);
    ASSERT_NE(read, nullptr);
    const std::string path = connection.Path("Partial");
    EXPECT_EQ(table.ImportTableFromXml(path.c_str(), read->GetTable(0), 0, nullptr), DB_STATUS_ENGINE_ERROR);
    EXPECT_EQ(connection.lastEngineError, -1);
    SampleTable imported(&connection, path);
    ASSERT_EQ(imported.Open(0), DB_STATUS_SUCCESS);
    EXPECT_EQ(imported.Ids(), (std::vector<std::int64_t>{1}));
}

TEST_F(DumpTest, ARefusedMessageExportsNothing)
{
    AppendRows(2);
    xmlCatalog catalog;
    ProgressLog queue;
    queue.Close(); // the client cancelled
    EXPECT_EQ(table.ExportTableToXml(&catalog, 0, &queue), DB_STATUS_CANCELLED);
    EXPECT_EQ(catalog.GetTableCount(), 0);
    // An empty table gives an empty Table element, which reads back without records.
    ASSERT_EQ(table.DeleteAllRecords(), DB_STATUS_SUCCESS);
    ASSERT_EQ(table.ExportTableToXml(&catalog, 0, nullptr), DB_STATUS_SUCCESS);
    ASSERT_EQ(catalog.GetTableCount(), 1);
    EXPECT_EQ(catalog.GetTable(0)->GetRecordCount(), 0);
    std::unique_ptr<xmlCatalog> read = xmlCatalog::Read(catalog.Write().c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetTable(0)->GetRecordCount(), 0);
}

TEST(TableDumpDocument, ReadsOnlyWellFormedDumps)
{
    EXPECT_EQ(xmlCatalog::Read("<Catalog><Location></Location><Tables><Table><Name>T</Name><Records><Record>"
                               "<Field>no name</Field></Record></Records></Table></Tables></Catalog>"),
              nullptr);
    EXPECT_EQ(xmlCatalog::Read("<Other/>"), nullptr);
    EXPECT_EQ(xmlCatalog::Read("<Catalog><Location></Location></Catalog>"), nullptr);
    // A dump needs at least one table; a declaration before the root is passed over.
    EXPECT_EQ(xmlCatalog::Read("<Catalog><Location></Location><Tables></Tables></Catalog>"), nullptr);
    EXPECT_NE(xmlCatalog::Read("<?xml version=\"1.0\"?><Catalog><Location></Location><Tables><Table><Name>T"
                               "</Name><Records/></Table></Tables></Catalog>"),
              nullptr);
}

// ---- merge

// Takes records by name: "skip…" is not this table's, "drop…" refers to something left out,
// "ignored…" is not imported, "fail…" stops the merge; a name present here is the same record.
class MergeTable : public SampleTable {
public:
    using SampleTable::SampleTable;

    int ShouldImport(CDBTableBase* source, int& yes) override
    {
        yes = Name(source).rfind("ignored", 0) == 0 ? 0 : 1;
        return DB_STATUS_SUCCESS;
    }
    int FindExisting(CDBTableBase* source, int& found, std::int64_t& oldId, std::int64_t& newId) override
    {
        const std::string name = Name(source);
        oldId = source->GetFieldInt64(source->FindColumn("ID"));
        if (name.rfind("skip", 0) == 0)
            return DB_STATUS_NOT_SUPPORTED;
        if (name.rfind("drop", 0) == 0)
            return DB_STATUS_RECORD_DROPPED;
        if (name.rfind("fail", 0) == 0)
            return DB_STATUS_LOCKED;
        d4tagSelect(GetDataHandle(), FindTag("NAME_TAG"));
        found = d4seek(GetDataHandle(), name.c_str()) == r4success ? 1 : 0;
        newId = found ? GetFieldInt64(FindColumn("ID")) : 0;
        return DB_STATUS_SUCCESS;
    }
    int UpdateExisting(CDBTableBase* source, std::int64_t newId, int) override
    {
        int found = 0;
        FindByID(newId, found, 1);
        LockRecord(d4recNo(GetDataHandle()));
        SetFieldLong(FindColumn("COUNT"), source->GetFieldInt(source->FindColumn("COUNT")));
        return UnlockRecord(DB_STATUS_SUCCESS);
    }
    int AppendNew(CDBTableBase* source, std::int64_t& newId, int) override
    {
        int status = CopyCurrentRecordFrom(source);
        newId = GetFieldInt64(FindColumn("ID"));
        return status;
    }

private:
    static std::string Name(CDBTableBase* source)
    {
        std::string name;
        source->GetFieldString(source->FindColumn("NAME"), name);
        return name;
    }
};

SampleRow Named(const char* name, int count)
{
    SampleRow row;
    row.name = name;
    row.count = count;
    return row;
}

class MergeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(target.Create(), DB_STATUS_SUCCESS);
        ASSERT_EQ(target.Open(0), DB_STATUS_SUCCESS);
        ASSERT_EQ(source.Create(), DB_STATUS_SUCCESS);
        ASSERT_EQ(source.Open(0), DB_STATUS_SUCCESS);
        for (const char* name : {"a", "b", "c"})
            target.Append(Named(name, 1));
        // Source ids 1 .. 8 in this order.
        for (const char* name : {"b", "new1", "skip", "drop", "ignored", "c", "new2", "dropped2"})
            source.Append(Named(name, 50));
    }

    int CountOf(const char* name)
    {
        d4tagSelect(target.GetDataHandle(), target.FindTag("NAME_TAG"));
        EXPECT_EQ(d4seek(target.GetDataHandle(), name), r4success) << name;
        return target.GetFieldInt(target.FindColumn("COUNT"));
    }

    TestConnection targetConnection, sourceConnection;
    MergeTable target{&targetConnection};
    MergeTable source{&sourceConnection};
};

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

TEST_F(MergeTest, HooksFillTheRemap)
{
    Messages messages;
    ASSERT_EQ(target.MergeFromTable(&source, 0, &messages), DB_STATUS_SUCCESS);
    EXPECT_EQ(messages.messages, (std::vector<std::string>{"從資料庫匯入至 Sample表單"}));
    // b -> 2 and c -> 3 exist; new1 and new2 are appended as 4 and 5; drop and dropped2 map to
    // -1; skip and ignored are not mapped.
    CDBTableBase::IdRemap expected{{1, 2}, {2, 4}, {4, -1}, {6, 3}, {7, 5}, {8, -1}};
    EXPECT_EQ(target.GetIdRemap(), expected);
    EXPECT_EQ(CountOf("b"), 50); // updated
    EXPECT_EQ(CountOf("a"), 1);
    EXPECT_EQ(target.Ids(), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
}

TEST_F(MergeTest, KeepingExistingRecordsStillMapsThem)
{
    ASSERT_EQ(target.MergeFromTable(&source, DB_MERGE_KEEP_EXISTING, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(target.GetIdRemap().at(1), 2);
    EXPECT_EQ(target.GetIdRemap().at(6), 3);
    EXPECT_EQ(CountOf("b"), 1); // left as it was
    EXPECT_EQ(CountOf("c"), 1);
}

TEST_F(MergeTest, AnyOtherHookAnswerStopsTheMerge)
{
    source.Append(Named("fail", 0));
    source.Append(Named("new3", 0));
    EXPECT_EQ(target.MergeFromTable(&source, 0, nullptr), DB_STATUS_LOCKED);
    EXPECT_EQ(target.GetIdRemap().count(10), 0u); // new3 was never reached
    EXPECT_EQ(target.GetIdRemap().at(7), 5);
}

TEST_F(MergeTest, ARefusedMessageMergesNothingAndLargeTablesSaySo)
{
    Messages messages;
    messages.refuse = true;
    EXPECT_EQ(target.MergeFromTable(&source, 0, &messages), DB_STATUS_CANCELLED);
    EXPECT_EQ(target.Ids(), (std::vector<std::int64_t>{1, 2, 3}));
    for (const char* name : {"Asset", "Thumb12", "Folder", "LookupValueItem"}) {
        TestConnection connection;
        SampleTable big(&connection, name);
        ASSERT_EQ(big.Create(), DB_STATUS_SUCCESS);
        ASSERT_EQ(big.Open(0), DB_STATUS_SUCCESS);
        Messages seen;
        ASSERT_EQ(big.MergeFromTable(&source, 0, &seen), DB_STATUS_SUCCESS);
        EXPECT_EQ(seen.messages, (std::vector<std::string>{std::string("匯入 ") + name + " 表單中，這可能要花幾分鐘時間。"}));
        EXPECT_TRUE(big.GetIdRemap().empty()); // the base's hooks take nothing
    }
}

// ---- restore

class RestoreTest : public TableTest {
protected:
    // A copy of the table as it is now, open on its own connection.
    void TakeCopy()
    {
        ASSERT_EQ(table.CopyTable(copyFolder.c_str(), nullptr, nullptr, 0), DB_STATUS_SUCCESS);
        ASSERT_EQ(copy.Open(0), DB_STATUS_SUCCESS);
    }

    testsupport::TempDir copyDir{"lumvex-restore"};
    std::string copyFolder = copyDir.path() + "/";
    TestConnection copyConnection;
    SampleTable copy{&copyConnection, copyFolder + "Sample"};
};

TEST_F(RestoreTest, RestoresLiveRecordsWithTheirIdsAndStamps)
{
    AppendRows(5);
    ASSERT_EQ(table.DeleteByID(2), DB_STATUS_SUCCESS);
    TakeCopy();
    const std::vector<SampleRow> rows = table.Rows();
    const std::map<std::int64_t, std::uint64_t> stamps = Stamps(copy);
    // The live table moves on, and the copy takes it back.
    ASSERT_EQ(table.DeleteByID(1), DB_STATUS_SUCCESS);
    table.Append(Row(6));
    table.Append(Row(7));
    ProgressLog queue;
    ASSERT_EQ(table.RestoreFromTable(&copy, 3, &queue), DB_STATUS_SUCCESS);
    queue.Drain();
    EXPECT_EQ(queue.posts, (std::vector<std::string>{"還原 Sample 表單"}));
    EXPECT_EQ(table.Ids(), (std::vector<std::int64_t>{1, 3, 4, 5}));
    EXPECT_EQ(table.Rows(), rows);
    EXPECT_EQ(d4recCount(table.GetDataHandle()), 4); // the deleted record is not restored
    EXPECT_EQ(Stamps(table), stamps);
    EXPECT_EQ(table.Append(Row(8)), 6); // numbering goes on after the last restored id
    EXPECT_FALSE(std::filesystem::exists(connection.Path("Sample~restore.dbf")));
    EXPECT_FALSE(std::filesystem::exists(connection.Path("Sample~restore.fpt")));
    // The table's own name and files are what they were.
    ASSERT_EQ(table.CloseTable(), DB_STATUS_SUCCESS);
    ASSERT_EQ(table.Open(0), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.Ids(), (std::vector<std::int64_t>{1, 3, 4, 5, 6}));
}

TEST_F(RestoreTest, AnEmptyCopyLeavesAnEmptyTableNumberingFromOne)
{
    TakeCopy();
    AppendRows(3);
    ASSERT_EQ(table.RestoreFromTable(&copy, 0, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(d4recCount(table.GetDataHandle()), 0);
    EXPECT_EQ(table.Append(Row(1)), 1);
}

TEST_F(RestoreTest, MemoBlocksAndCompressionOfTheTableStay)
{
    ASSERT_EQ(table.CloseTable(), DB_STATUS_SUCCESS);
    ASSERT_EQ(table.CreateAs("Sample", DB_CREATE_SMALL_MEMO_BLOCKS | DB_CREATE_COMPRESSED_MEMOS), DB_STATUS_SUCCESS);
    ASSERT_EQ(table.Open(0), DB_STATUS_SUCCESS);
    AppendRows(4);
    code4memoCompress(table.GetEngine(), 0);
    table.GetEngine()->memSizeMemo = 512;
    TakeCopy();
    ASSERT_EQ(table.RestoreFromTable(&copy, 0, nullptr), DB_STATUS_SUCCESS);
    std::string fpt = testsupport::ReadFile(connection.Path("Sample.fpt"));
    ASSERT_GT(fpt.size(), 9u);
    EXPECT_EQ((static_cast<unsigned char>(fpt[6]) << 8) | static_cast<unsigned char>(fpt[7]), 64);
    EXPECT_EQ(fpt[8], 'Z');
    EXPECT_EQ(table.Rows(), copy.Rows());
    EXPECT_EQ(code4memoCompress(table.GetEngine(), 0), 0); // the engine's settings are as they were
    EXPECT_EQ(table.GetEngine()->memSizeMemo, 512);
}

// The offset of a column in each record, from the data file's column descriptors.
std::size_t ColumnOffset(const std::string& dbf, const char* name)
{
    for (std::size_t at = 32; at + 32 <= dbf.size() && dbf[at] != '\r'; at += 32) {
        if (std::strncmp(dbf.data() + at, name, 11) == 0)
            return static_cast<unsigned char>(dbf[at + 12]) | (static_cast<unsigned char>(dbf[at + 13]) << 8);
    }
    return 0;
}

TEST_F(RestoreTest, ADamagedCopyLeavesTheTableAsItWas)
{
    AppendRows(4);
    TakeCopy();
    ASSERT_EQ(copy.CloseTable(), DB_STATUS_SUCCESS);
    // The third record's note points far past the end of the memo file.
    const std::string path = copyFolder + "Sample.dbf";
    std::string bytes = testsupport::ReadFile(path);
    const std::size_t header = static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8);
    const std::size_t record = static_cast<unsigned char>(bytes[10]) | (static_cast<unsigned char>(bytes[11]) << 8);
    const std::size_t note = ColumnOffset(bytes, "NOTE");
    ASSERT_GT(note, 0u);
    for (int i = 0; i < 4; ++i)
        bytes[header + 2 * record + note + i] = '\x7f';
    WriteFile(path, bytes);
    ASSERT_EQ(copy.Open(0), DB_STATUS_SUCCESS);

    table.Append(Row(9));
    const std::vector<SampleRow> before = table.Rows();
    const std::string dbf = testsupport::ReadFile(connection.Path("Sample.dbf"));
    EXPECT_EQ(table.RestoreFromTable(&copy, 0, nullptr), DB_STATUS_ENGINE_ERROR);
    EXPECT_EQ(table.Rows(), before);
    EXPECT_EQ(testsupport::ReadFile(connection.Path("Sample.dbf")), dbf);
    EXPECT_FALSE(std::filesystem::exists(connection.Path("Sample~restore.dbf")));
    EXPECT_EQ(table.Append(Row(10)), 6);
}

TEST_F(RestoreTest, ATableThatOthersHaveOpenIsNotReplaced)
{
    AppendRows(2);
    TakeCopy();
    table.Append(Row(3));
    CODE4 other;
    code4init(&other);
    other.errOpen = 0;
    DATA4* held = d4open(&other, connection.Path("Sample.dbf").c_str());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(table.RestoreFromTable(&copy, 0, nullptr), DB_STATUS_FILE_BUSY);
    EXPECT_EQ(table.Ids(), (std::vector<std::int64_t>{1, 2, 3}));
    code4initUndo(&other);
    ASSERT_EQ(table.RestoreFromTable(&copy, 0, nullptr), DB_STATUS_SUCCESS);
    EXPECT_EQ(table.Ids(), (std::vector<std::int64_t>{1, 2}));
}

} // namespace
} // namespace tabletest
