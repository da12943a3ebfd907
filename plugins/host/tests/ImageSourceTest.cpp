// Image sources: the file source's ranges, 64-bit offsets, shortcuts, reopening and refusals;
// the memory source and the read callback.

#include "plugins/host/ImageSource.h"
#include "platform/shell/Shell.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

std::string Bytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(FileImageSource, OpensTheRangeAskedForAndReopensAfterClose)
{
    TempDir dir;
    const std::string path = dir.file("picture.bin");
    const std::string bytes = Bytes(5000);
    Write(path, bytes);
    FileImageSource source(path.c_str(), 1000, 0);
    ASSERT_EQ(source.Open(), 1);
    EXPECT_EQ(source.GetSize(), 4000u);
    EXPECT_EQ(source.GetAvailable(), 0u);
    EXPECT_EQ(source.EnsureAvailable(4000), 1);
    EXPECT_EQ(source.GetAvailable(), 4000u);
    EXPECT_EQ(source.EnsureAvailable(4001), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(source.GetData()), 4000), bytes.substr(1000));
    source.Close();
    EXPECT_EQ(source.GetData(), nullptr);
    EXPECT_EQ(source.GetSize(), 0u);
    int nameOnly = -1;
    EXPECT_EQ(std::string(source.GetName(&nameOnly)), path);
    EXPECT_EQ(nameOnly, 0);
    ASSERT_EQ(source.Open(), 1);
    EXPECT_EQ(source.GetSize(), 4000u);

    FileImageSource part(path.c_str(), 10, 20);
    ASSERT_EQ(part.Open(), 1);
    EXPECT_EQ(ImageSourceReadCallback(&part, 20, nullptr), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(part.GetData()), 20), bytes.substr(10, 20));
}

TEST(FileImageSource, RefusesMissingEmptyAndFolderSourcesHoldingNothing)
{
    TempDir dir;
    Write(dir.file("empty.bin"), "");
    struct Case {
        std::string path;
        LONG error;
    } cases[] = {{dir.file("missing.bin"), ERROR_FILE_NOT_FOUND},
                 {dir.file("empty.bin"), ERROR_READ_FAULT},
                 {dir.path(), ERROR_DIRECTORY}};
    for (const Case& c : cases) {
        FileImageSource source(c.path.c_str(), 0, 0);
        EXPECT_EQ(source.Open(), 0) << c.path;
        EXPECT_EQ(source.GetOpenError(), c.error) << c.path;
        EXPECT_EQ(source.GetData(), nullptr);
        EXPECT_EQ(source.GetSize(), 0u);
    }
}

// Offsets and sizes past 4 GiB are not cut to their low 32 bits (a sparse file costs no disc).
TEST(FileImageSource, ReadsPastFourGibibytesAndRefusesWhatIsTooLarge)
{
    TempDir dir;
    const std::string path = dir.file("large.bin");
    const std::uint64_t fourGiB = std::uint64_t{1} << 32;
    Write(path, "");
    fs::resize_file(path, fourGiB + 5000);
    {
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(static_cast<std::streamoff>(fourGiB + 1000));
        file << "tail";
    }
    FileImageSource tail(path.c_str(), fourGiB + 1000, 0);
    ASSERT_EQ(tail.Open(), 1);
    EXPECT_EQ(tail.GetSize(), 4000u);
    ASSERT_EQ(tail.EnsureAvailable(4), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tail.GetData()), 4), "tail");

    fs::resize_file(path, kMaxImageSourceBytes + 1);
    FileImageSource whole(path.c_str(), 0, 0);
    EXPECT_EQ(whole.Open(), 0);
    EXPECT_EQ(whole.GetOpenError(), ERROR_FILE_TOO_LARGE);
}

// Opening reads nothing; the bytes a decoder asks for are read a piece at a time, so that a
// question about a large picture reads its start, and a file that shrank gives what is left.
TEST(FileImageSource, ReadsOnlyWhatIsAskedFor)
{
    TempDir dir;
    const std::string path = dir.file("large.bin");
    const std::string bytes = Bytes(5 * 1024 * 1024);
    Write(path, bytes);
    FileImageSource source(path.c_str(), 0, 0);
    ASSERT_EQ(source.Open(), 1);
    EXPECT_EQ(source.GetSize(), bytes.size());
    EXPECT_EQ(source.GetAvailable(), 0u);
    size_t available = 0;
    EXPECT_EQ(ImageSourceReadCallback(&source, 100, &available), 1);
    EXPECT_EQ(available, FileBlock::kReadPiece);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(source.GetData()), 100), bytes.substr(0, 100));
    EXPECT_EQ(source.EnsureAvailable(3 * 1024 * 1024 + 1), 1);
    EXPECT_EQ(source.GetAvailable(), 3u * 1024 * 1024 + 1);
    EXPECT_EQ(std::memcmp(source.GetData(), bytes.data(), source.GetAvailable()), 0);

    // Cut short while open: the bytes that are gone cannot be had, nothing faults.
    fs::resize_file(path, 4 * 1024 * 1024);
    EXPECT_EQ(source.EnsureAvailable(bytes.size()), 0);
    EXPECT_EQ(source.GetAvailable(), 4u * 1024 * 1024);
    source.Close();

    // Opening a file far larger than memory costs nothing until it is read.
    const std::string huge = dir.file("huge.bin");
    Write(huge, "head");
    fs::resize_file(huge, std::uint64_t{40} << 30);
    FileImageSource sparse(huge.c_str(), 0, 0);
    ASSERT_EQ(sparse.Open(), 1);
    EXPECT_EQ(sparse.GetSize(), std::uint64_t{40} << 30);
    ASSERT_EQ(sparse.EnsureAvailable(4), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sparse.GetData()), 4), "head");
}

TEST(FileImageSource, FollowsDesktopLinksAndReadsUnreadableLinksThemselves)
{
    TempDir dir;
    const std::string target = dir.file("target.bin");
    Write(target, "target bytes");
    const std::string link = dir.file("Link.DESKTOP");
    ASSERT_EQ(shell::CreateShortcutFile(target, dir.file("link.desktop"), "picture"), ERROR_SUCCESS);
    fs::rename(dir.file("link.desktop"), link);
    FileImageSource linked(link.c_str(), 0, 0);
    ASSERT_EQ(linked.Open(), 1);
    ASSERT_EQ(linked.EnsureAvailable(linked.GetSize()), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(linked.GetData()), linked.GetSize()), "target bytes");
    EXPECT_EQ(std::string(linked.GetName(nullptr)), target);

    const std::string broken = dir.file("broken.desktop");
    Write(broken, "not a link");
    FileImageSource plain(broken.c_str(), 0, 0);
    ASSERT_EQ(plain.Open(), 1);
    EXPECT_EQ(plain.GetSize(), 10u);
    EXPECT_EQ(std::string(plain.GetName(nullptr)), broken);
}

TEST(MemoryImageSource, AnswersItsLabelAndItsAvailableBytes)
{
    const std::string bytes = Bytes(100);
    MemoryImageSource source("clipboard", bytes.data(), bytes.size());
    int nameOnly = 0;
    EXPECT_STREQ(source.GetName(&nameOnly), "clipboard");
    EXPECT_EQ(nameOnly, 1);
    EXPECT_EQ(source.EnsureAvailable(100), 1);
    EXPECT_EQ(source.EnsureAvailable(101), 0);
    EXPECT_EQ(source.GetAvailable(), 100u);
    size_t available = 0;
    EXPECT_EQ(ImageSourceReadCallback(&source, 50, &available), 1);
    EXPECT_EQ(available, 100u);
    EXPECT_EQ(ImageSourceReadCallback(&source, 101, nullptr), 0);
}

} // namespace
