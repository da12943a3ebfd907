// The screen saver's picture list file: the exact bytes of two records, a round trip with
// header and footer texts, truncated and lying lengths that keep the records before them, and
// a failed write that leaves the old file whole.

#include "creators/album/QuivoData.h"

#include "platform/files/AtomicFile.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quivo_data_test {

namespace {

std::string U32(std::uint32_t value)
{
    std::string out;
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>(value >> shift);
    return out;
}

std::string ReadBytes(const std::string& path)
{
    std::string bytes;
    files::ReadWholeFile(path, &bytes);
    return bytes;
}

std::vector<std::string> Paths(const std::vector<QuivoRecord>& records)
{
    std::vector<std::string> paths;
    for (const QuivoRecord& record : records)
        paths.push_back(record.path);
    return paths;
}

class QuivoDataTest : public ::testing::Test {
protected:
    testsupport::TempDir dir_{"lumvex-quivo"};
    std::string file_ = dir_.path() + "/quivo.data";
};

TEST_F(QuivoDataTest, TwoPicturesWithoutHeaderAndFooterMake48Bytes)
{
    ASSERT_TRUE(WriteQuivoData(file_, {{"C:\\p\\a.jpg", "", ""}, {"C:\\p\\b.jpg", "", ""}}));
    const std::string expected = U32(100) + U32(10) + U32(0) + U32(0) + "C:\\p\\a.jpg" + U32(10) + U32(0) +
                                 U32(0) + "C:\\p\\b.jpg";
    EXPECT_EQ(ReadBytes(file_), expected);
    EXPECT_EQ(expected.size(), 48u);
    EXPECT_FALSE(std::filesystem::exists(file_ + ".new"));
}

TEST_F(QuivoDataTest, RecordsComeBackWithTheirTexts)
{
    const std::vector<QuivoRecord> records = {{"/p/a.jpg", "Head 2026", ""}, {"/p/b.png", "", "foot"}};
    ASSERT_TRUE(WriteQuivoData(file_, records));
    const std::vector<QuivoRecord> read = ReadQuivoData(file_);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].header, "Head 2026");
    EXPECT_EQ(read[1].footer, "foot");
    EXPECT_EQ(Paths(read), (std::vector<std::string>{"/p/a.jpg", "/p/b.png"}));
}

TEST_F(QuivoDataTest, DamagedFilesKeepTheRecordsBeforeTheDamage)
{
    const std::string good = U32(4) + U32(0) + U32(0) + "a.jp";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"another mark", U32(101) + good, {}},
        {"shorter than the mark", std::string("\x64\0", 2), {}},
        {"cut inside the lengths", U32(100) + good + U32(4) + U32(0), {"a.jp"}},
        {"cut inside the path", U32(100) + good + U32(8) + U32(0) + U32(0) + "b.j", {"a.jp"}},
        {"a negative length", U32(100) + good + U32(0xFFFFFFFF) + U32(0) + U32(0) + "xxxx", {"a.jp"}},
        {"lengths that together run past the end",
         U32(100) + good + U32(2) + U32(0x7FFFFFFF) + U32(0x7FFFFFFF) + "xx", {"a.jp"}},
        {"a whole file", U32(100) + good + good, {"a.jp", "a.jp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(Paths(ReadQuivoData(file_)), c.paths);
    }
    EXPECT_TRUE(ReadQuivoData(dir_.path() + "/missing.data").empty());
}

TEST_F(QuivoDataTest, AFailedWriteLeavesTheOldListWhole)
{
    ASSERT_TRUE(WriteQuivoData(file_, {{"/p/a.jpg", "", ""}, {"/p/b.jpg", "", ""}}));
    const std::string before = ReadBytes(file_);
    // The temporary file cannot be made: a folder stands in its place.
    std::filesystem::create_directory(file_ + ".new");
    std::filesystem::create_directory(file_ + ".new/x");
    EXPECT_FALSE(WriteQuivoData(file_, {{"/p/c.jpg", "", ""}}));
    EXPECT_EQ(ReadBytes(file_), before);
}

} // namespace

} // namespace quivo_data_test
