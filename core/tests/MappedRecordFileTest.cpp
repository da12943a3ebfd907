#include "core/MappedRecordFile.h"

#include "platform/base/Time.h"

#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace mapped_record_file_test {

namespace {

void Put32(std::string& bytes, std::size_t at, std::int32_t value)
{
    if (bytes.size() < at + 4)
        bytes.resize(at + 4, '\0');
    std::memcpy(bytes.data() + at, &value, 4);
}

std::int32_t Get32(const std::string& bytes, std::size_t at)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A record file with three records: 0 and 1 in a first index block of two entries, 2 in a
// second block that the first chains to. Record n's data is its text, of kind n + 1.
struct Chained {
    static constexpr std::size_t kFirstBlock = 260;
    static constexpr std::size_t kSecondBlock = 400;
    static constexpr std::size_t kRecords = 600;
    std::string bytes;
    std::size_t recordAt[3] = {};

    Chained()
    {
        bytes.assign(kRecords, '\0');
        const char signature[8] = {'\xB9', '\xEB', '\x9E', '\xB9', '\xEB', '\x9E', '\xB9', '\xD1'};
        bytes.replace(0, 8, signature, 8);
        Put32(bytes, 8, 3);
        Put32(bytes, 12, kFirstBlock);
        Put32(bytes, 16, -1);
        Put32(bytes, 20, -1);
        Put32(bytes, 32, 260);
        Block(kFirstBlock, 2, 0, 1, kSecondBlock);
        Block(kSecondBlock, 4, 2, 2, 0);
        const char* texts[3] = {"first", "second", "third"};
        std::size_t at = kRecords;
        for (int n = 0; n < 3; ++n) {
            recordAt[n] = at;
            const std::size_t block = n < 2 ? kFirstBlock : kSecondBlock;
            const std::size_t entry = block + 16 + 20 * (n < 2 ? n : 0);
            Put32(bytes, entry, static_cast<std::int32_t>(at));
            Put32(bytes, entry + 8, static_cast<std::int32_t>(std::strlen(texts[n])));
            Put32(bytes, at, n + 1);
            bytes.resize(at + 32, '\0');
            bytes += texts[n];
            at = bytes.size();
        }
        Put32(bytes, 24, static_cast<std::int32_t>(bytes.size()));
    }

    void Block(std::size_t at, int capacity, int first, int last, int next)
    {
        Put32(bytes, at, capacity);
        Put32(bytes, at + 4, first);
        Put32(bytes, at + 8, last);
        Put32(bytes, at + 12, next);
    }
};

std::string Record(MappedRecordFile& file, int index, int* result)
{
    const BYTE* data = nullptr;
    int kind = 0, size = 0;
    *result = file.GetRecord(index, &data, &kind, &size);
    if (*result != 0)
        return {};
    return std::to_string(kind) + ":" + std::string(reinterpret_cast<const char*>(data), size);
}

} // namespace

TEST(MappedRecordFile, AFileCreatedWithoutDataIsOneEmptyIndexBlock)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("disc.dtf");
    MappedRecordFile file;
    int result = 0;
    EXPECT_EQ(Record(file, 0, &result), "");
    EXPECT_EQ(result, -2) << "nothing open";
    ASSERT_EQ(file.Create(path, 0), 0);
    EXPECT_EQ(Record(file, 0, &result), "");
    EXPECT_EQ(result, -5);
    file.Close();

    const std::string bytes = testsupport::ReadFile(path);
    ASSERT_EQ(bytes.size(), 4276u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\xB9\xEB\x9E\xB9\xEB\x9E\xB9\xD1", 8));
    const std::int32_t header[] = {0, 260, -1, -1, 4276, 0, 260};
    for (std::size_t i = 0; i < std::size(header); ++i)
        EXPECT_EQ(Get32(bytes, 8 + 4 * i), header[i]) << "header word " << i;
    EXPECT_EQ(bytes.find_first_not_of('\0', 36), 260u) << "zeros up to the index block";
    EXPECT_EQ(Get32(bytes, 260), 200);
    EXPECT_EQ(Get32(bytes, 264), 0);
    EXPECT_EQ(Get32(bytes, 268), -1);
    EXPECT_EQ(Get32(bytes, 272), 0);
    EXPECT_EQ(bytes.find_first_not_of('\0', 276), std::string::npos);

    // A reader written from the layout alone, in another language, agrees.
    const char* reader =
        "import struct, sys\n"
        "b = open(sys.argv[1], 'rb').read()\n"
        "sig = struct.unpack_from('<2I', b, 0)\n"
        "count, first, m1, m2, size, data, start = struct.unpack_from('<7i', b, 8)\n"
        "assert sig == (0xB99EEBB9, 0xD1B99EEB), sig\n"
        "assert (count, m1, m2, data, start) == (0, -1, -1, 0, 260)\n"
        "assert size == len(b) and first == start + data\n"
        "n, lo, hi, nxt = struct.unpack_from('<4i', b, first)\n"
        "assert first + 16 + 20 * n == len(b) and (lo, hi, nxt) == (0, -1, 0)\n"
        "print('ok')\n";
    const testsupport::ToolAnswer python = testsupport::RunToolAnswer({"python3", "-c", reader, path});
    EXPECT_EQ(python.status, 0) << python.output;
    EXPECT_EQ(python.output, "ok\n");

    // A data area moves the block; a signature set before creating is the one written.
    file.SetSignature(0x01020304u, 0x05060708u);
    ASSERT_EQ(file.Create(path, 100), 0);
    file.Close();
    const std::string reserved = testsupport::ReadFile(path);
    EXPECT_EQ(reserved.size(), 4376u);
    EXPECT_EQ(reserved.substr(0, 8), std::string("\x04\x03\x02\x01\x08\x07\x06\x05", 8));
    EXPECT_EQ(Get32(reserved, 12), 360);
    EXPECT_EQ(Get32(reserved, 28), 100);
    EXPECT_EQ(Get32(reserved, 360), 200);
    EXPECT_EQ(file.Create(dir.path(), 0), -3) << "a folder is no record file";
    EXPECT_FALSE(file.IsOpen());
}

TEST(MappedRecordFile, RecordsAreFoundAlongTheBlockChainAndOnlyAWriterStampsThem)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("disc.dtf");
    Chained store;
    WriteBytes(path, store.bytes);

    MappedRecordFile file;
    ASSERT_EQ(file.Open(path, MappedRecordFile::kOpenReadOnly | MappedRecordFile::kOpenCheckSignature), 0);
    int result = 0;
    EXPECT_EQ(Record(file, 2, &result), "3:third") << "in the second block";
    EXPECT_EQ(Record(file, 0, &result), "1:first");
    EXPECT_EQ(Record(file, 1, &result), "2:second");
    EXPECT_EQ(Record(file, 3, &result), "");
    EXPECT_EQ(result, -5) << "beyond the record count";
    EXPECT_EQ(Record(file, -1, &result), "");
    EXPECT_EQ(result, -5);
    file.Close();
    EXPECT_EQ(testsupport::ReadFile(path), store.bytes) << "a reader writes nothing";

    FILETIME before;
    GetSystemTimeAsFileTime(&before);
    ASSERT_EQ(file.Open(path, MappedRecordFile::kOpenCheckSignature), 0);
    EXPECT_EQ(Record(file, 1, &result), "2:second");
    file.Close();
    std::string stamped = testsupport::ReadFile(path);
    FILETIME access;
    std::memcpy(&access, stamped.data() + store.recordAt[1] + 4, 8);
    EXPECT_GE(FileTimeToU64(access), FileTimeToU64(before));
    EXPECT_LT(FileTimeToU64(access) - FileTimeToU64(before), 600 * kFileTimeTicksPerSecond);
    stamped.replace(store.recordAt[1] + 4, 8, 8, '\0');
    EXPECT_EQ(stamped, store.bytes) << "nothing but the access time";
}

TEST(MappedRecordFile, TheSignatureIsCheckedOnlyWhenAsked)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("disc.dtf");
    Chained store;
    store.bytes[7] = '\xD2';
    WriteBytes(path, store.bytes);
    MappedRecordFile file;
    EXPECT_EQ(file.Open(path, MappedRecordFile::kOpenReadOnly | MappedRecordFile::kOpenCheckSignature), -1);
    EXPECT_FALSE(file.IsOpen());
    ASSERT_EQ(file.Open(path, MappedRecordFile::kOpenReadOnly), 0);
    int result = 0;
    EXPECT_EQ(Record(file, 0, &result), "1:first");
    file.Close();
    EXPECT_EQ(file.Open(dir.file("none.dtf"), MappedRecordFile::kOpenReadOnly), -1);
    WriteBytes(dir.file("empty.dtf"), "");
    EXPECT_EQ(file.Open(dir.file("empty.dtf"), MappedRecordFile::kOpenReadOnly), -1);

    // A writer opened without the check takes the signature set afterwards into the file.
    ASSERT_EQ(file.Open(path, 0), 0);
    file.SetSignature(0xB99EEBB9u, 0xD1B99EEBu);
    file.Close();
    EXPECT_EQ(testsupport::ReadFile(path)[7], '\xD1');
}

TEST(MappedRecordFile, OffsetsAndChainsThatLeadOutsideTheFileFindNothing)
{
    struct Case {
        const char* what;
        void (*damage)(Chained&);
        int index;
    };
    const Case cases[] = {
        {"a record beyond the end", [](Chained& s) { Put32(s.bytes, Chained::kSecondBlock + 16, 1 << 30); }, 2},
        {"a record ending beyond the end", [](Chained& s) { Put32(s.bytes, Chained::kSecondBlock + 24, 0x7FFFFFF0); }, 2},
        {"a negative record size", [](Chained& s) { Put32(s.bytes, Chained::kFirstBlock + 24, -4); }, 0},
        {"a negative record offset", [](Chained& s) { Put32(s.bytes, Chained::kFirstBlock + 16, -32); }, 0},
        {"a block chained to itself", [](Chained& s) { Put32(s.bytes, Chained::kFirstBlock + 12, Chained::kFirstBlock); }, 2},
        {"a first block beyond the end", [](Chained& s) { Put32(s.bytes, 12, 0x7FFFFFFF); }, 0},
        {"a block head cut by the end", [](Chained& s) { Put32(s.bytes, 12, static_cast<int>(s.bytes.size()) - 6); }, 0},
        {"an entry beyond the block's entries", [](Chained& s) { Put32(s.bytes, Chained::kSecondBlock, 0); }, 2},
        {"a block that starts after the record", [](Chained& s) { Put32(s.bytes, Chained::kSecondBlock + 4, 3); }, 2},
        {"a count above what the blocks hold", [](Chained& s) { Put32(s.bytes, 8, 1000); }, 3},
        {"a count that makes the index wrap", [](Chained& s) { Put32(s.bytes, Chained::kFirstBlock + 4, INT32_MIN); }, 1},
    };
    testsupport::TempDir dir;
    const std::string path = dir.file("disc.dtf");
    for (const Case& c : cases) {
        Chained store;
        c.damage(store);
        WriteBytes(path, store.bytes);
        MappedRecordFile file;
        ASSERT_EQ(file.Open(path, MappedRecordFile::kOpenReadOnly), 0) << c.what;
        int result = 0;
        EXPECT_EQ(Record(file, c.index, &result), "") << c.what;
        EXPECT_EQ(result, -5) << c.what;
    }

    // A file cut short while it is open gives what is no longer there as missing.
    Chained store;
    WriteBytes(path, store.bytes);
    MappedRecordFile file;
    ASSERT_EQ(file.Open(path, MappedRecordFile::kOpenReadOnly), 0);
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(store.recordAt[2] + 10)), 0);
    int result = 0;
    EXPECT_EQ(Record(file, 2, &result), "");
    EXPECT_EQ(result, -5);
}

} // namespace mapped_record_file_test
