#include "creators/album/PackageFile.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "testsupport/Allocations.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace package_file_test {

namespace {

using Bytes = std::string;

Bytes ReadBytes(const std::string& path)
{
    Bytes bytes;
    files::ReadWholeFile(path, &bytes);
    return bytes;
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

Bytes U32(std::uint32_t value)
{
    Bytes out;
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>(value >> shift);
    return out;
}

const Bytes kSignature("\x27\x3D\x26\x29\x31\x25\x3C\x36", 8);

struct Item {
    Bytes name;
    Bytes data;
};

// The package file as the format describes it, built by hand: the leading content, the items'
// data, the directory, its offset and the signature.
Bytes PackageBytes(const Bytes& leading, const std::vector<Item>& items)
{
    Bytes out = leading;
    Bytes directory = U32(static_cast<std::uint32_t>(items.size()));
    for (const Item& item : items) {
        directory += U32(static_cast<std::uint32_t>(item.name.size())) + item.name +
                     U32(static_cast<std::uint32_t>(out.size())) + U32(static_cast<std::uint32_t>(item.data.size()));
        out += item.data;
    }
    const auto offset = static_cast<std::uint32_t>(out.size());
    return out + directory + U32(offset) + kSignature;
}

class Package : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_ = Bytes(5000, '\0');
        for (std::size_t i = 0; i < program_.size(); ++i)
            program_[i] = static_cast<char>(i * 7 + 1);
        WriteBytes(path_, program_);
    }

    std::vector<Item> ReadBack()
    {
        PackageFile reader;
        EXPECT_EQ(reader.Open(path_.c_str(), 0), 1);
        std::vector<Item> items;
        for (std::int32_t i = 0; i < reader.GetItemCount(); ++i) {
            Item item;
            item.name.resize(static_cast<std::size_t>(reader.GetItemName(i, nullptr, 0)));
            reader.GetItemName(i, item.name.data(), static_cast<std::int32_t>(item.name.size()));
            item.data.resize(static_cast<std::size_t>(reader.ReadItem(i, nullptr, 0)));
            if (!item.data.empty()) {
                EXPECT_EQ(reader.ReadItem(i, item.data.data(), static_cast<std::int32_t>(item.data.size())),
                          static_cast<std::int32_t>(item.data.size()));
            }
            items.push_back(item);
        }
        EXPECT_EQ(reader.GetError(), 0);
        return items;
    }

    static int Add(PackageFile& package, std::int32_t index, const Item& item)
    {
        return package.AddItem(index, item.name.data(), static_cast<std::int32_t>(item.name.size()),
                               item.data.data(), static_cast<std::int32_t>(item.data.size()));
    }

    testsupport::TempDir dir_{"lumvex-package"};
    std::string path_ = dir_.file("player");
    Bytes program_;
};

TEST_F(Package, ABareProgramTakesItsFirstItemBehindItsLastByte)
{
    PackageFile package;
    ASSERT_EQ(package.Open(path_.c_str(), 1), 1);
    EXPECT_EQ(package.GetItemCount(), 0);
    EXPECT_EQ(package.GetDataStart(), program_.size());
    const Item item{Bytes("Global Properties\0", 18), "some data"};
    ASSERT_EQ(Add(package, -1, item), 1);
    package.Close();
    EXPECT_EQ(ReadBytes(path_), PackageBytes(program_, {item}));
}

// Appends and insertions at either end and in the middle: the file is always the package the
// format describes, and the data that moved is unchanged.
TEST_F(Package, InsertionsMoveTheDataBehindThem)
{
    const Item a{"a", Bytes(3000, 'A')}, b{"bb", "B data"}, c{"ccc", Bytes(70000, 'C')}, d{"d", "D"};
    const Item empty{"empty", ""}, unnamed{"", "no name"};
    PackageFile package;
    ASSERT_EQ(package.Open(path_.c_str(), 1), 1);
    ASSERT_EQ(Add(package, -1, a), 1);
    ASSERT_EQ(Add(package, 1, b), 1); // index equal to the count appends
    ASSERT_EQ(Add(package, 0, c), 1); // before the first item
    ASSERT_EQ(Add(package, 2, d), 1); // in the middle
    ASSERT_EQ(Add(package, 7, empty), 1);
    ASSERT_EQ(Add(package, 1, unnamed), 1);
    const std::vector<Item> expected{c, unnamed, a, d, b, empty};
    EXPECT_EQ(ReadBytes(path_), PackageBytes(program_, expected));
    // An item of size 0 shares its offset with what follows it: here the directory.
    EXPECT_EQ(package.GetEntries().back().offset, package.GetDirectoryOffset());
    package.Close();

    const std::vector<Item> read = ReadBack();
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, expected[i].name) << i;
        EXPECT_TRUE(read[i].data == expected[i].data) << i;
    }

    // A package opened again for writing goes on from where it was.
    ASSERT_EQ(package.Open(path_.c_str(), 1), 1);
    EXPECT_EQ(package.GetDataStart(), program_.size());
    ASSERT_EQ(Add(package, 0, d), 1);
    package.Close();
    std::vector<Item> again{d};
    again.insert(again.end(), expected.begin(), expected.end());
    EXPECT_EQ(ReadBytes(path_), PackageBytes(program_, again));
}

// The data behind an insertion is kept in a private file of the package's own folder, never
// in the shared temporary folder, and nothing is left behind.
TEST_F(Package, TheMovedDataStaysInThePackagesFolder)
{
    const char* saved = std::getenv("TMPDIR");
    const std::string previous = saved ? saved : "";
    setenv("TMPDIR", dir_.file("no-such-folder").c_str(), 1);
    PackageFile package;
    ASSERT_EQ(package.Open(path_.c_str(), 1), 1);
    EXPECT_EQ(Add(package, -1, {"x", "xxxx"}), 1);
    EXPECT_EQ(Add(package, 0, {"y", "yy"}), 1);
    package.Close();
    saved ? setenv("TMPDIR", previous.c_str(), 1) : unsetenv("TMPDIR");
    EXPECT_EQ(ReadBytes(path_), PackageBytes(program_, {{"y", "yy"}, {"x", "xxxx"}}));
    std::vector<std::string> names;
    files::ListFolder(dir_.path(), &names);
    EXPECT_EQ(names, std::vector<std::string>{"player"});
}

TEST_F(Package, ItemsAddedFromFilesAndMapped)
{
    const std::string source = dir_.file("picture.jpg");
    Bytes picture(9000, '\0');
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>(i % 251);
    WriteBytes(source, picture);
    PackageFile package;
    ASSERT_EQ(package.Open(path_.c_str(), 1), 1);
    ASSERT_EQ(Add(package, -1, {"first", "1234567"}), 1);
    ASSERT_EQ(package.AddItemFromFile(-1, "pic", 3, source.c_str()), 1);
    package.Close();

    ASSERT_EQ(package.Open(path_.c_str(), 0), 1);
    for (std::int32_t index : {0, 1}) {
        const Bytes& expected = index == 0 ? Bytes("1234567") : picture;
        const std::uint8_t* data = nullptr;
        std::unique_ptr<PackageMapping> mapping = package.MapItem(index, &data);
        ASSERT_TRUE(mapping) << index;
        EXPECT_EQ(Bytes(reinterpret_cast<const char*>(data), expected.size()), expected) << index;
    }
    EXPECT_FALSE(package.MapItem(0, nullptr));
    EXPECT_EQ(package.GetError(), PackageFile::kErrorNoResult);
}

TEST_F(Package, ReadersAnswerWithinTheirBuffers)
{
    WriteBytes(path_, PackageBytes(program_, {{"name", "0123456789"}, {"", "x"}}));
    PackageFile package;
    EXPECT_EQ(package.GetItemCount(), 0);
    EXPECT_EQ(package.GetError(), PackageFile::kErrorNotOpen);
    ASSERT_EQ(package.Open(path_.c_str(), 0), 1);
    char buffer[16] = {};
    EXPECT_EQ(package.ReadItem(0, nullptr, 0), 10);
    EXPECT_EQ(package.ReadItem(0, buffer, 0), 0);
    EXPECT_EQ(package.ReadItem(0, buffer, 4), 4);
    EXPECT_EQ(Bytes(buffer, 5), Bytes("0123\0", 5));
    EXPECT_EQ(package.GetItemName(0, nullptr, 0), 4);
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(package.GetItemName(0, buffer, 2), 2);
    EXPECT_EQ(Bytes(buffer, 3), "na#");
    EXPECT_EQ(package.GetItemName(1, buffer, 16), 0);
    EXPECT_EQ(package.GetError(), 0);
    EXPECT_EQ(package.ReadItem(2, buffer, 16), 0);
    EXPECT_EQ(package.GetError(), PackageFile::kErrorIndex);
}

// After a failure every add and every reader answers 0 without touching the file, until the
// package is closed.
TEST_F(Package, AnErrorStaysUntilTheNextOpen)
{
    PackageFile package;
    ASSERT_EQ(package.Open(path_.c_str(), 1), 1);
    ASSERT_EQ(Add(package, -1, {"a", "aaa"}), 1);
    const Bytes before = ReadBytes(path_);
    EXPECT_EQ(package.AddItemFromFile(-1, "gone", 4, dir_.file("gone.jpg").c_str()), 0);
    EXPECT_EQ(package.GetError(), PackageFile::kErrorOpen);
    EXPECT_EQ(Add(package, -1, {"b", "bbb"}), 0);
    char buffer[8];
    EXPECT_EQ(package.ReadItem(0, buffer, 8), 0);
    EXPECT_EQ(package.GetItemCount(), 0);
    EXPECT_EQ(package.GetError(), PackageFile::kErrorOpen);
    EXPECT_EQ(ReadBytes(path_), before);
    package.Close();
    EXPECT_EQ(package.GetError(), 0);
    ASSERT_EQ(package.Open(path_.c_str(), 1), 1);
    EXPECT_EQ(Add(package, -1, {"b", "bbb"}), 1);

    EXPECT_EQ(package.Open(dir_.file("absent").c_str(), 0), 0);
    EXPECT_EQ(package.GetError(), PackageFile::kErrorOpen);
}

// A directory that does not fit the file opens as error 200 and an empty package, and nothing
// is allocated for what the directory claims.
TEST_F(Package, ADamagedDirectoryOpensAsAnEmptyPackage)
{
    const Bytes good = PackageBytes(program_, {{"a", "aaaa"}, {"b", "bb"}});
    const std::size_t end = good.size() - 12; // where the directory offset is
    const std::size_t directory = program_.size() + 6;
    auto patched = [&](std::size_t at, std::uint32_t value) {
        Bytes bytes = good;
        bytes.replace(at, 4, U32(value));
        return bytes;
    };
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"huge count", patched(directory, 0xFFFFFFF0u)},
        {"one entry too many", patched(directory, 3)},
        {"one entry too few", patched(directory, 1)},
        {"directory past the end", patched(end, 0xFFFFFF00u)},
        {"directory in the trailer", patched(end, static_cast<std::uint32_t>(end - 2))},
        {"huge name length", patched(directory + 4, 0x7FFFFFFFu)},
        {"item past the directory", patched(directory + 4 + 4 + 1, static_cast<std::uint32_t>(directory - 3))},
        {"huge item size", patched(directory + 4 + 4 + 1 + 4, 0xFFFFFFFFu)},
        {"signature alone", kSignature},
        {"offset and signature alone", U32(0) + kSignature},
    };
    for (const Case& c : cases) {
        WriteBytes(path_, c.bytes);
        PackageFile package;
        int opened = -1;
        const testsupport::AllocationRecord record =
            testsupport::RecordAllocations([&] { opened = package.Open(path_.c_str(), 0); });
        EXPECT_EQ(opened, 0) << c.name;
        EXPECT_EQ(package.GetError(), PackageFile::kErrorIo) << c.name;
        EXPECT_TRUE(package.GetEntries().empty()) << c.name;
        if (testsupport::AllocationsAvailable()) {
            EXPECT_LT(record.largest, 64u * 1024) << c.name;
        }
    }
    WriteBytes(path_, good);
    PackageFile package;
    EXPECT_EQ(package.Open(path_.c_str(), 0), 1);
    EXPECT_EQ(package.GetItemCount(), 2);
}

TEST_F(Package, ShortFilesHaveNoSignature)
{
    for (const Bytes& bytes : {Bytes(), Bytes("\x27\x3D\x26\x29\x31\x25\x3C", 7)}) {
        WriteBytes(path_, bytes);
        PackageFile package;
        ASSERT_EQ(package.Open(path_.c_str(), 1), 1);
        EXPECT_EQ(package.GetItemCount(), 0);
        EXPECT_EQ(package.GetDataStart(), bytes.size());
        ASSERT_EQ(Add(package, -1, {"n", "d"}), 1);
        package.Close();
        EXPECT_EQ(ReadBytes(path_), PackageBytes(bytes, {{"n", "d"}}));
    }
}

} // namespace

} // namespace package_file_test
