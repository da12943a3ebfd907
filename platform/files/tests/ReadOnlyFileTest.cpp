// File blocks: a thread keeps the block it closed for its next open, so a block may have held
// another file's bytes; what the new file has not filled yet must read as zeros, and two
// blocks open at once never share memory.

#include "platform/files/ReadOnlyFile.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace read_only_file_test {

namespace {

std::string Filled(std::size_t size, char byte)
{
    return std::string(size, byte);
}

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Read(const FileBlock& block, std::uint64_t from, std::uint64_t count)
{
    return std::string(reinterpret_cast<const char*>(block.Data()) + from, count);
}

TEST(FileBlock, AReusedBlockShowsOnlyTheNewFileAndZerosWhereItIsNotRead)
{
    testsupport::TempDir dir;
    const std::uint64_t large = 3 * FileBlock::kReadPiece + 17;
    const std::uint64_t small = 2 * FileBlock::kReadPiece;
    Write(dir.file("large.bin"), Filled(large, 'L'));
    Write(dir.file("small.bin"), Filled(small, 'S'));
    Write(dir.file("other.bin"), Filled(small, 'O'));

    FileBlock first;
    ASSERT_EQ(first.Open(dir.file("large.bin"), 0, 0, large), ERROR_SUCCESS);
    ASSERT_TRUE(first.Ensure(large));
    first.Close();

    // The small file fits the block just closed: its first piece is read, the rest is zero.
    FileBlock second;
    ASSERT_EQ(second.Open(dir.file("small.bin"), 0, 0, large), ERROR_SUCCESS);
    ASSERT_TRUE(second.Ensure(1));
    ASSERT_EQ(second.Available(), FileBlock::kReadPiece);
    EXPECT_EQ(Read(second, 0, FileBlock::kReadPiece), Filled(FileBlock::kReadPiece, 'S'));
    EXPECT_EQ(Read(second, FileBlock::kReadPiece, small - FileBlock::kReadPiece),
              Filled(small - FileBlock::kReadPiece, '\0'));

    // Open beside it: its own memory, which the first stays unaffected by.
    FileBlock third;
    ASSERT_EQ(third.Open(dir.file("other.bin"), 0, 0, large), ERROR_SUCCESS);
    ASSERT_TRUE(third.Ensure(small));
    EXPECT_NE(third.Data(), second.Data());
    EXPECT_EQ(Read(third, 0, small), Filled(small, 'O'));
    EXPECT_EQ(Read(second, 0, FileBlock::kReadPiece), Filled(FileBlock::kReadPiece, 'S'));
    ASSERT_TRUE(second.Ensure(small));
    EXPECT_EQ(Read(second, 0, small), Filled(small, 'S'));
}

// A file that shrank after the block opened leaves the rest of the block as zeros, even where
// a larger file was read into the same memory before.
TEST(FileBlock, AFileCutShortAfterOpeningLeavesZerosInAReusedBlock)
{
    testsupport::TempDir dir;
    const std::uint64_t size = FileBlock::kReadPiece + 100;
    Write(dir.file("before.bin"), Filled(size, 'B'));
    const std::string cut = dir.file("cut.bin");
    Write(cut, Filled(size, 'C'));

    FileBlock block;
    ASSERT_EQ(block.Open(dir.file("before.bin"), 0, 0, size), ERROR_SUCCESS);
    ASSERT_TRUE(block.Ensure(size));
    block.Close();
    ASSERT_EQ(block.Open(cut, 0, 0, size), ERROR_SUCCESS);
    Write(cut, Filled(10, 'C'));
    EXPECT_FALSE(block.Ensure(size));
    EXPECT_EQ(block.Available(), 10u);
    EXPECT_EQ(Read(block, 0, size), Filled(10, 'C') + Filled(size - 10, '\0'));
}

} // namespace

} // namespace read_only_file_test
