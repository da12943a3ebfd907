// Damaged data and memo files give error codes, never reads outside the file; failed rewrites
// leave the table as it was.

#include "platform/xbase/tests/Fixture.h"

#include "platform/xbase/Format.h"

#include <filesystem>
#include <functional>
#include <random>

namespace {

class Damage : public XBaseTest {
protected:
    void SetUp() override
    {
        XBaseTest::SetUp();
        cb.memSizeMemo = 64;
        FIELD4INFO fields[] = {{"NAME", r4str, 10, 0, 0}, {"NOTE", r4memo, 0, 0, 0}, {nullptr, 0, 0, 0, 0}};
        DATA4* d = Create("t", fields);
        ASSERT_NE(d, nullptr);
        for (int i = 0; i < 10; ++i) {
            ASSERT_EQ(d4appendStart(d), r4success);
            f4assign(d4field(d, "NAME"), "row");
            f4memoAssign(d4field(d, "NOTE"), std::string(100 + i, 'm').c_str());
            ASSERT_EQ(d4append(d), r4success);
        }
        ASSERT_EQ(d4close(d), r4success);
        data = ReadFile(Path("t.dbf"));
        memo = ReadFile(Path("t.fpt"));
        headerLength = xbase::GetLE16(&data[8]);
        recordLength = xbase::GetLE16(&data[10]);
    }

    int OpenResult()
    {
        error4set(&cb, 0);
        DATA4* d = d4open(&cb, Path("t").c_str());
        int rc = error4code(&cb);
        if (d)
            d4close(d);
        return d ? r4success : rc;
    }

    // Opens the table and reads every memo; the first error code met.
    int ReadAll()
    {
        error4set(&cb, 0);
        DATA4* d = d4open(&cb, Path("t").c_str());
        if (!d)
            return error4code(&cb);
        for (int rc = d4top(d); rc == r4success; rc = d4skip(d, 1)) {
            for (int j = 1; j <= d4numFields(d); ++j)
                f4memoLen(d4fieldJ(d, j));
            if (error4code(&cb) != 0)
                break;
        }
        int rc = error4code(&cb);
        d4close(d);
        return rc;
    }

    void SetMemoPointer(long recNo, std::uint32_t block)
    {
        std::string bytes = data;
        xbase::PutLE32(&bytes[headerLength + (recNo - 1) * recordLength + 11], block);
        WriteFile(Path("t.dbf"), bytes);
    }

    std::string data, memo;
    unsigned headerLength = 0, recordLength = 0;
};

TEST_F(Damage, DataFilesThatDoNotMatchTheirHeaderAreNotDataFiles)
{
    struct Case {
        const char* what;
        std::function<void(std::string&)> change;
    } cases[] = {
        {"cut in the middle of a record", [&](std::string& s) { s.resize(headerLength + recordLength * 5 / 2); }},
        {"count larger than the file", [&](std::string& s) { xbase::PutLE32(&s[4], 12); }},
        {"count near 2^32", [&](std::string& s) { xbase::PutLE32(&s[4], 0xFFFFFFFFu); }},
        {"shorter than a header", [&](std::string& s) { s.resize(20); }},
        {"empty", [&](std::string& s) { s.clear(); }},
        {"header length past the end", [&](std::string& s) { xbase::PutLE16(&s[8], 0xFFF0); }},
        {"header length inside the descriptors", [&](std::string& s) { xbase::PutLE16(&s[8], 40); }},
        {"record length zero", [&](std::string& s) { xbase::PutLE16(&s[10], 0); }},
        {"unknown version", [&](std::string& s) { s[0] = 0x7F; }},
        {"no descriptor terminator", [&](std::string& s) { s[32 + 2 * 32] = 'X'; }},
        {"column wider than the record", [&](std::string& s) { s[32 + 16] = static_cast<char>(200); }},
        {"column offset that disagrees", [&](std::string& s) { xbase::PutLE32(&s[32 + 32 + 12], 3); }},
        {"memo column of odd width", [&](std::string& s) { s[32 + 32 + 16] = 5; }},
        {"column without a name", [&](std::string& s) { s[32] = '\0'; }},
    };
    for (const auto& c : cases) {
        std::string bytes = data;
        c.change(bytes);
        WriteFile(Path("t.dbf"), bytes);
        EXPECT_EQ(OpenResult(), e4data) << c.what;
    }
    WriteFile(Path("t.dbf"), data);
    EXPECT_EQ(OpenResult(), r4success);
}

TEST_F(Damage, RepairedHeaderCountOpensTheWholeRecords)
{
    // An append killed before it wrote the count leaves a record past it, whole or not: not part
    // of the table.
    for (std::size_t extra : {recordLength / 2, recordLength + 1}) {
        WriteFile(Path("t.dbf"), data.substr(0, headerLength + recordLength * 10) + std::string(extra, 'x'));
        DATA4* d = Open("t");
        ASSERT_NE(d, nullptr) << extra;
        EXPECT_EQ(d4recCount(d), 10);
        ASSERT_EQ(d4close(d), r4success);
    }
    // More than that is damage: the count says 10, the file holds 11 records and half of another.
    std::string bytes = data.substr(0, headerLength + recordLength * 10) + std::string(recordLength * 3 / 2, 'x');
    WriteFile(Path("t.dbf"), bytes);
    EXPECT_EQ(OpenResult(), e4data);
    // The repair's rule: the count of whole records, the rest cut off.
    std::uint64_t whole = (bytes.size() - headerLength) / recordLength;
    xbase::PutLE32(&bytes[4], static_cast<std::uint32_t>(whole));
    bytes.resize(headerLength + whole * recordLength);
    WriteFile(Path("t.dbf"), bytes);
    DATA4* d = Open("t");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d4recCount(d), 11);
    ASSERT_EQ(d4go(d, 10), r4success);
    EXPECT_EQ(f4memoLen(d4field(d, "NOTE")), 109u);
}

TEST_F(Damage, MemoPointersAndEntriesOutsideTheFileAreErrors)
{
    const std::uint32_t blocks = static_cast<std::uint32_t>(memo.size() / 64);
    for (std::uint32_t block : {blocks, blocks + 1, 0xFFFFFFFFu, 1u, 7u}) {
        SetMemoPointer(3, block);
        EXPECT_EQ(ReadAll(), e4memo) << block;
    }
    WriteFile(Path("t.dbf"), data);

    std::uint32_t first = xbase::GetLE32(&data[headerLength + 11]);
    std::string bytes = memo;
    xbase::PutBE32(&bytes[first * 64 + 4], 0x7FFFFFFF);  // length past the end
    WriteFile(Path("t.fpt"), bytes);
    EXPECT_EQ(ReadAll(), e4memo);

    for (auto change : std::vector<std::function<void(std::string&)>>{
             [](std::string& s) { s[6] = s[7] = 0; },  // block size 0
             [](std::string& s) { s.resize(100); },   // shorter than its header
         }) {
        bytes = memo;
        change(bytes);
        WriteFile(Path("t.fpt"), bytes);
        EXPECT_EQ(OpenResult(), e4memo);
    }
}

TEST_F(Damage, CompressedEntriesThatDoNotInflateAreErrors)
{
    std::uint32_t first = xbase::GetLE32(&data[headerLength + 11]);
    std::string bytes = memo;
    std::size_t at = first * 64;
    // A compressed text entry: original length, then something that is not a zlib stream.
    xbase::PutBE32(&bytes[at], 0x80000001u);
    xbase::PutBE32(&bytes[at + 4], 20);
    xbase::PutBE32(&bytes[at + 8], 100);
    WriteFile(Path("t.fpt"), bytes);
    EXPECT_EQ(ReadAll(), e4memo);
    // A stated length far beyond what zlib can produce is refused before anything is allocated.
    xbase::PutBE32(&bytes[at + 8], 0xFFFFFFF0u);
    WriteFile(Path("t.fpt"), bytes);
    EXPECT_EQ(ReadAll(), e4memo);
}

TEST_F(Damage, FailedMemoCompactionLeavesTheTableAsItWas)
{
    SetMemoPointer(4, 0xFFFFFF00u);
    std::string damaged = ReadFile(Path("t.dbf"));
    DATA4* d = Open("t");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d4memoCompress(d), e4memo);
    ASSERT_EQ(d4close(d), r4success);
    EXPECT_EQ(ReadFile(Path("t.dbf")), damaged);
    EXPECT_EQ(ReadFile(Path("t.fpt")), memo);
    auto entries = std::filesystem::directory_iterator(dir.path());
    EXPECT_EQ(std::distance(begin(entries), end(entries)), 2);
}

TEST_F(Damage, RandomDamageNeverReadsOutsideTheFiles)
{
    std::mt19937 rng(77);
    for (int round = 0; round < 400; ++round) {
        std::string bytes = round % 2 ? data : memo;
        int changes = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < changes; ++i) {
            std::size_t limit = round % 2 ? headerLength + 2 * recordLength : 700;
            std::size_t at = rng() % std::min(bytes.size(), limit);
            bytes[at] = static_cast<char>(rng());
        }
        if (rng() % 5 == 0)
            bytes.resize(rng() % bytes.size());
        WriteFile(Path(round % 2 ? "t.dbf" : "t.fpt"), bytes);
        int rc = ReadAll();
        EXPECT_TRUE(rc == r4success || rc == e4data || rc == e4memo) << "round " << round << ": " << rc;
        WriteFile(Path(round % 2 ? "t.dbf" : "t.fpt"), round % 2 ? data : memo);
    }
}

}  // namespace
