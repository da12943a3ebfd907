#include "platform/disc/FileSystem.h"

#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace disc;
using testsupport::RunTool;
using testsupport::RunToolAnswer;

namespace {

void WriteFile(const std::string& path, std::size_t bytes, char fill)
{
    std::ofstream out(path, std::ios::binary);
    for (std::size_t i = 0; i < bytes; ++i)
        out.put(static_cast<char>(fill + i % 7));
}

// Streams the session image into a file, block count checked.
bool WriteImage(const CCdpImageData& data, const std::string& path)
{
    std::unique_ptr<BlockSource> source = OpenImageSource(data);
    if (!source)
        return false;
    std::ofstream out(path, std::ios::binary);
    std::vector<char> buffer(16 * kBlockBytes);
    DWORD total = 0;
    for (DWORD got; (got = source->Read(buffer.data(), 16)) > 0; total += got)
        out.write(buffer.data(), std::streamsize(got) * kBlockBytes);
    return total == source->Blocks();
}

CCdpFileSysNode* AddFile(CCdpFileSysNode* parent, const std::string& source, const std::string& name)
{
    return CCdpFileSysNode::Add(std::make_unique<CCdpFileSysNode>(source, name, false), parent);
}

CCdpFileSysNode* AddFolder(CCdpFileSysNode* parent, const std::string& name)
{
    return CCdpFileSysNode::Add(std::make_unique<CCdpFileSysNode>(std::string(), name, true), parent);
}

// isoinfo prints Joliet names in a single-byte character set only.
std::string Latin1(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0xC0 && i + 1 < utf8.size())
            out.push_back(static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F)));
        else
            out.push_back(static_cast<char>(c));
    }
    return out;
}

} // namespace

TEST(DiscNames, AreOnePlainComponentThatFitsJolietAndRockRidge)
{
    const std::string a102(102, 'a');
    const std::string sun = "\xE6\x97\xA5"; // one character, three bytes
    std::string suns;
    for (int i = 0; i < 90; ++i)
        suns += sun;
    const struct {
        std::string raw;
        std::string plain;
    } cases[] = {
        {"photo.jpg", "photo.jpg"},
        {"../../etc/passwd", "passwd"},
        {"..\\..\\boot.ini", "boot.ini"},
        {"..", "_"},
        {".", "_"},
        {"", "_"},
        {"dir/", "_"},
        {std::string("a\0b", 3), "ab"},
        {std::string(103, 'x'), std::string(103, 'x')},
        {std::string(110, 'x'), std::string(103, 'x')},
        // The extension stays whole: the base makes room for it.
        {std::string(120, 'n') + ".jpg", std::string(99, 'n') + ".jpg"},
        {a102 + "\xC3\xA9"
                "b",
         a102 + "\xC3\xA9"},               // a two-byte character is one unit: kept whole
        {a102 + "\xF0\x9F\x98\x80", a102}, // past the basic plane: two units, cut
        {std::string(30, 'x') + sun + std::string(80, 'y'), std::string(30, 'x') + sun + std::string(72, 'y')},
        // Rock Ridge keeps 255 bytes: 90 three-byte characters are too many.
        {suns, suns.substr(0, 85 * 3)},
        {suns + ".jpg", suns.substr(0, 83 * 3) + ".jpg"},
        // An extension that leaves no room for a base is cut with the rest.
        {"a." + std::string(110, 'e'), "a." + std::string(101, 'e')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlainDiscName(c.raw), c.plain) << c.raw;
        EXPECT_TRUE(FitsDisc(PlainDiscName(c.raw))) << c.raw;
    }
    // A suffix that makes a name unique is kept, the base gives way.
    EXPECT_EQ(FitDiscName(std::string(103, 'b'), "_1.jpg"), std::string(97, 'b') + "_1.jpg");
    EXPECT_EQ(CutUtf8("a\xC3\xA9", 2), "a");
    EXPECT_EQ(CutUtf8("abc", 3), "abc");
}

TEST(DiscTree, RefusesDuplicatesAndFindsBackslashPaths)
{
    auto root = CCdpFileSysNode::MakeRoot();
    CCdpFileSysNode* pictures = AddFolder(root.get(), "Pictures");
    ASSERT_TRUE(pictures);
    ASSERT_TRUE(AddFile(pictures, "/x/a.jpg", "a.jpg"));
    EXPECT_FALSE(AddFile(pictures, "/x/b.jpg", "a.jpg"));
    EXPECT_TRUE(AddFile(pictures, "/x/A.jpg", "A.jpg")) << "names differing in case are two names";
    EXPECT_FALSE(AddFile(pictures->SearchFileSystem("\\a.jpg"), "/x/c.jpg", "c.jpg")) << "a file holds nothing";
    EXPECT_EQ(root->SearchFileSystem("\\Pictures\\a.jpg"), pictures->Child("a.jpg"));
    EXPECT_EQ(root->SearchFileSystem("Pictures\\a.jpg"), pictures->Child("a.jpg"));
    EXPECT_EQ(root->SearchFileSystem("\\"), root.get());
    EXPECT_EQ(root->SearchFileSystem("\\Pictures\\..\\Pictures"), nullptr);
    std::unique_ptr<CCdpFileSysNode> taken = pictures->Child("a.jpg")->Remove();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->Parent(), nullptr);
    EXPECT_EQ(root->SearchFileSystem("\\Pictures\\a.jpg"), nullptr);
}

TEST(DiscImage, MissingSourceFileGivesNoImage)
{
    auto root = CCdpFileSysNode::MakeRoot();
    AddFile(root.get(), "/nonexistent/lumvex/a.jpg", "a.jpg");
    CCdpDBFSysInterface fs(root.get());
    CCdpImageData data;
    data.fileSystem = &fs;
    EXPECT_FALSE(OpenImageSource(data));
    EXPECT_EQ(fs.Size(), 0u);
}

// Whether a line of a listing ends with `end` and shows the size `bytes`.
bool ListsWithSize(const std::string& listing, const std::string& end, std::size_t bytes)
{
    std::istringstream lines(listing);
    const std::string size = " " + std::to_string(bytes) + " ";
    for (std::string line; std::getline(lines, line);)
        if (line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0 &&
            line.find(size) != std::string::npos)
            return true;
    return false;
}

// A tree with nested folders, a name past the Joliet length, names that collide in the
// ISO 9660 8.3-like forms and in case, and an empty file, read back by three other readers.
TEST(DiscImage, IsReadBackWithTheSameNamesSizesAndLabel)
{
    testsupport::TempDir dir;
    const std::string src = dir.file("src");
    std::filesystem::create_directories(src);
    const std::string longName = std::string(100, 'L') + "-long.jpg"; // 109 characters: cut to 103
    const std::string longCut = PlainDiscName(longName);
    const struct {
        std::string folder; // disc folder, "/" separated
        std::string name;
        std::size_t bytes;
    } files[] = {
        {"", "top.jpg", 5000},
        {"Holiday 2024/Beach/Evening", "Beach at sunset number 1.jpg", 70000},
        {"Holiday 2024/Beach/Evening", "Beach at sunset number 2.jpg", 4096},
        {"Holiday 2024/Beach", "Beach.JPG", 3000},
        {"Holiday 2024/Beach", "beach.jpg", 2049},
        {"Holiday 2024", longName, 1234},
        {"Holiday 2024", "empty.txt", 0},
        {"", "Sch\xC3\xB6n.png", 777},
    };
    auto root = CCdpFileSysNode::MakeRoot();
    int n = 0;
    for (const auto& f : files) {
        CCdpFileSysNode* folder = root.get();
        for (const auto& part : std::filesystem::path(f.folder)) {
            CCdpFileSysNode* next = folder->Child(part.string());
            folder = next ? next : AddFolder(folder, part.string());
        }
        const std::string source = src + "/" + std::to_string(n++);
        WriteFile(source, f.bytes, char('A' + n));
        ASSERT_TRUE(AddFile(folder, source, f.name));
    }
    CCdpDBFSysInterface fs(root.get());
    CCdpImageData data;
    data.SetVolumeName("LUMVEX_TEST_DISC");
    data.fileSystem = &fs;
    const std::string iso = dir.file("image.iso");
    ASSERT_TRUE(WriteImage(data, iso));
    EXPECT_EQ(fs.Size("LUMVEX_TEST_DISC"), std::filesystem::file_size(iso) / kBlockBytes);

    const std::string listed = RunTool({"xorriso", "-indev", iso, "-find", "/", "-exec", "lsdl"}, "", dir.file("lsdl"));
    const std::string joliet = RunTool({"isoinfo", "-i", iso, "-J", "-j", "iso8859-1", "-l"}, "", dir.file("joliet"));
    const std::string info = RunTool({"iso-info", "-d", "-i", iso}, "", dir.file("info"));
    const std::string infoList = RunTool({"iso-info", "-l", "-i", iso}, "", dir.file("infolist"));
    const std::string pvd = RunTool({"isoinfo", "-d", "-i", iso}, "", dir.file("pvd"));
    EXPECT_NE(pvd.find("Volume id: LUMVEX_TEST_DISC"), std::string::npos) << pvd;
    EXPECT_NE(pvd.find("Joliet"), std::string::npos) << pvd;
    EXPECT_NE(info.find("LUMVEX_TEST_DISC"), std::string::npos) << info;
    EXPECT_NE(listed.find("/Holiday 2024/" + longCut + "'"), std::string::npos) << listed;

    const std::string out = dir.file("out");
    std::filesystem::create_directories(out);
    RunTool({"bsdtar", "-x", "-f", iso, "-C", out}, "", dir.file("tar"));
    n = 0;
    for (const auto& f : files) {
        const std::string source = src + "/" + std::to_string(n++);
        const std::string name = PlainDiscName(f.name);
        const std::string disc = (f.folder.empty() ? "" : f.folder + "/") + name;
        EXPECT_TRUE(ListsWithSize(listed, "'/" + disc + "'", f.bytes)) << disc << "\n" << listed;
        EXPECT_TRUE(ListsWithSize(infoList, "  " + name, f.bytes)) << disc << "\n" << infoList;
        // Joliet gives a file without an extension a bare ".".
        const std::string jolietName = Latin1(name) + (name.find('.') == std::string::npos ? "." : "") + ";1";
        EXPECT_NE(joliet.find("  " + jolietName), std::string::npos) << name << "\n" << joliet;
        EXPECT_EQ(RunToolAnswer({"cmp", source, out + "/" + disc}).status, 0) << disc;
    }
}
