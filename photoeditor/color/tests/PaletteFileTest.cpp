#include "photoeditor/color/PaletteFile.h"

#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <fstream>

namespace palette_file_test {

namespace {

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<RGBQUAD> Ramp(int count)
{
    std::vector<RGBQUAD> colors;
    for (int i = 0; i < count; ++i)
        colors.push_back(RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i * 3), 0});
    return colors;
}

bool Same(const RGBQUAD& a, const RGBQUAD& b)
{
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

} // namespace

TEST(PaletteFile, TextReaderCases)
{
    testsupport::TempDir folder;
    std::string many = "JASC-PAL\n0100\n300\n";
    for (int i = 0; i < 300; ++i)
        many += std::to_string(i % 256) + " 1 2\n";
    struct Case {
        const char* name;
        std::string text;
        int result;
        int count;
        RGBQUAD first; // blue, green, red
        RGBQUAD last;
    };
    const Case cases[] = {
        {"LF", "JASC-PAL\n0100\n2\n10 20 30\n40 50 60\n", 0, 2, {30, 20, 10, 0}, {60, 50, 40, 0}},
        {"CR LF", "JASC-PAL\r\n0100\r\n2\r\n10 20 30\r\n40 50 60\r\n", 0, 2, {30, 20, 10, 0}, {60, 50, 40, 0}},
        {"no final line end", "JASC-PAL\n0100\n2\n10 20 30\n40 50 60", 0, 2, {30, 20, 10, 0}, {60, 50, 40, 0}},
        {"fewer lines than declared", "JASC-PAL\n0100\n3\n10 20 30\n", 0, 3, {30, 20, 10, 0}, {0, 0, 0, 0}},
        {"300 colours", many, 0, 300, {2, 1, 0, 0}, {2, 1, 43, 0}},
        {"above 1024", "JASC-PAL\n0100\n5000\n1 2 3\n", 0, 1024, {3, 2, 1, 0}, {0, 0, 0, 0}},
        {"no third line", "JASC-PAL\n0100\n", -1, 0, {}, {}},
        {"neither format", "GIMP Palette\n", -5, 0, {}, {}},
        {"empty", "", -1, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file("case.pal");
        WriteFile(path, c.text);
        PaletteFile file;
        EXPECT_EQ(file.Load(path), c.result);
        EXPECT_EQ(file.colorCount, c.count);
        ASSERT_EQ(file.colors.size(), static_cast<std::size_t>(c.count));
        if (c.count > 0) {
            EXPECT_EQ(file.format, PaletteFile::kText);
            EXPECT_TRUE(Same(file.colors.front(), c.first));
            EXPECT_TRUE(Same(file.colors.back(), c.last));
        }
    }
}

TEST(PaletteFile, RiffRoundTripAndShortFiles)
{
    testsupport::TempDir folder;
    const std::vector<RGBQUAD> colors = Ramp(16);
    const std::string path = folder.file("round.pal");
    PaletteFile writer;
    ASSERT_EQ(writer.Save(path, colors.data(), 16, PaletteFile::kRiff), 0);
    const std::string bytes = testsupport::ReadFile(path);
    ASSERT_EQ(bytes.size(), 24u + 64u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(static_cast<BYTE>(bytes[4]), 16 + 64);
    EXPECT_EQ(bytes.substr(8, 8), "PAL data");
    EXPECT_EQ(static_cast<BYTE>(bytes[21]), 3);
    EXPECT_EQ(static_cast<BYTE>(bytes[24]), colors[0].rgbBlue);

    PaletteFile reader;
    ASSERT_EQ(reader.Load(path), 0);
    EXPECT_EQ(reader.format, PaletteFile::kRiff);
    ASSERT_EQ(reader.colorCount, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(Same(reader.colors[i], colors[i])) << i;

    // A file cut short of its count: the missing colours are black.
    WriteFile(path, bytes.substr(0, 24 + 8 + 2));
    ASSERT_EQ(reader.Load(path), 0);
    ASSERT_EQ(reader.colorCount, 16);
    EXPECT_TRUE(Same(reader.colors[1], colors[1]));
    EXPECT_TRUE(Same(reader.colors[2], RGBQUAD{0, 0, 0, 0}));
    EXPECT_TRUE(Same(reader.colors[15], RGBQUAD{0, 0, 0, 0}));

    // A palette of no colours, whole or with its colours cut off, reads as an empty palette.
    for (const std::string& empty :
         {bytes.substr(0, 22) + std::string(2, '\0'), bytes.substr(0, 22) + std::string(2, '\0') + bytes.substr(24)}) {
        WriteFile(path, empty);
        PaletteFile fresh;
        ASSERT_EQ(fresh.Load(path), 0);
        EXPECT_EQ(fresh.colorCount, 0);
        EXPECT_TRUE(fresh.colors.empty());
    }

    WriteFile(path, std::string("RIFF\0\0\0\0PAL plth", 16));
    ASSERT_EQ(reader.Load(path), 0);
    EXPECT_EQ(reader.format, PaletteFile::kRiffPlth);
    EXPECT_EQ(reader.colorCount, 0);

    WriteFile(path, std::string(PaletteFile::kMaxFileSize + 1, 'J'));
    EXPECT_EQ(reader.Load(path), -2);
    EXPECT_EQ(reader.Load(""), -2);
    EXPECT_EQ(reader.Load(folder.file("missing.pal")), -1);
}

TEST(PaletteFile, SaveRules)
{
    testsupport::TempDir folder;
    const std::vector<RGBQUAD> colors = Ramp(2000 % 256);
    PaletteFile file;
    EXPECT_EQ(file.Save(folder.file("one.pal"), colors.data(), 1, PaletteFile::kRiff), -1);
    EXPECT_EQ(file.Save("", colors.data(), 4, PaletteFile::kRiff), -1);
    EXPECT_EQ(file.Save(folder.file("none/x.pal"), colors.data(), 4, PaletteFile::kRiff), -1);
    // An unknown format writes RIFF; format 2 writes an empty file.
    ASSERT_EQ(file.Save(folder.file("odd.pal"), colors.data(), 4, 9), 0);
    EXPECT_EQ(testsupport::ReadFile(folder.file("odd.pal")).substr(0, 4), "RIFF");
    ASSERT_EQ(file.Save(folder.file("plth.pal"), colors.data(), 4, PaletteFile::kRiffPlth), 0);
    EXPECT_EQ(testsupport::ReadFile(folder.file("plth.pal")), "");
}

// A text palette we save is read by GIMP's JASC reader: the header lines it checks and one
// "r g b" line per colour.
TEST(PaletteFile, TextPaletteMeetsGimpsReader)
{
    testsupport::TempDir folder;
    const std::vector<RGBQUAD> colors = Ramp(5);
    const std::string path = folder.file("gimp.pal");
    PaletteFile file;
    ASSERT_EQ(file.Save(path, colors.data(), 5, PaletteFile::kText), 0);
    EXPECT_EQ(testsupport::ReadFile(path).substr(0, 22), "JASC-PAL\r\n0100\r\n5\r\n0 2");
    const char* script = R"(import sys
lines = open(sys.argv[1], 'rb').read().decode('ascii').splitlines()
assert lines[0] == 'JASC-PAL', lines[0]
assert lines[1] == '0100', lines[1]
n = int(lines[2])
cols = [tuple(int(v) for v in l.split()) for l in lines[3:3 + n]]
assert len(cols) == n and all(len(c) == 3 and all(0 <= v <= 255 for v in c) for c in cols)
print(' '.join('%d,%d,%d' % c for c in cols))
)";
    const std::string out = testsupport::RunTool({"python3", "-c", script, path}, "", folder.file("out.txt"));
    EXPECT_EQ(out, "0,255,0 3,254,1 6,253,2 9,252,3 12,251,4\n");
}

} // namespace palette_file_test
