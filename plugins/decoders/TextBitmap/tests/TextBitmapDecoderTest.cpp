// The bitmap and pixmap decoder classes on their own: the text rules, the colour descriptions
// and names, their codes, and damaged files.

#include "plugins/decoders/TextBitmap/XbmDecoder.h"
#include "plugins/decoders/TextBitmap/XpmColorNames.h"
#include "plugins/decoders/TextBitmap/XpmDecoder.h"
#include "plugins/decoders/testing/DecoderMutations.h"
#include "plugins/decoders/testing/DecoderPlugInTest.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace pnmtest;
using namespace std::string_literals;

// The page decoded at once and band by band (fresh objects, header read first).
template <class Decoder> struct Decoded {
    int32_t header = -100;
    Page whole;
    Page byRows;
};

template <class Decoder> Decoded<Decoder> DecodeText(const std::string& text)
{
    Decoded<Decoder> decoded;
    MemoryPicture picture("", text);
    Decoder whole(picture.record);
    Decoder rows(picture.record);
    IdpImageInfo info{};
    decoded.header = whole.GetImageInfo(&info);
    if (decoded.header != 0)
        return decoded;
    decoded.whole = DecodeWhole(decodertest::CallsOf(whole));
    EXPECT_EQ(rows.GetImageInfo(&info), 0);
    decoded.byRows = DecodeByRows(decodertest::CallsOf(rows));
    return decoded;
}

std::string Xbm(const std::string& values, int width = 8, int height = 1)
{
    return "#define x_width " + std::to_string(width) + "\n#define x_height " + std::to_string(height) +
           "\nstatic char x_bits[] = {\n" + values + "};\n";
}

std::vector<std::uint8_t> Rgb(std::initializer_list<int> samples)
{
    return std::vector<std::uint8_t>(samples.begin(), samples.end());
}

TEST(XbmDecoder, TheLeftmostPixelIsTheLowestBit)
{
    const auto decoded = DecodeText<XbmDecoder>(Xbm("0x01"));
    ASSERT_EQ(decoded.header, 0);
    ASSERT_EQ(decoded.whole.result, 0);
    EXPECT_EQ(decoded.whole.Rgb(), Rgb({0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                        255, 255, 255, 255, 255, 255, 255}));
    EXPECT_EQ(decoded.whole.rows, decoded.byRows.rows);
    // The rest of each row's stride is 255.
    EXPECT_EQ(decoded.whole.rows, (std::vector<std::uint8_t>{0x80, 255, 255, 255}));
    EXPECT_EQ(decoded.whole.palette, (std::vector<std::uint8_t>{255, 255, 255, 0, 0, 0, 0, 0}));
}

TEST(XbmDecoder, ValuesAreReadFromTheTwoCharactersAfterEachX)
{
    struct Case {
        std::string values;
        std::vector<std::uint8_t> bytes; // the DIB's rows, bottom row first
    };
    const Case cases[] = {
        {"0x01, 0x80", {0x01, 255, 255, 255, 0x80, 255, 255, 255}},
        {"0x1,0xF", {0xF0, 255, 255, 255, 0x80, 255, 255, 255}}, // one digit is the whole value
        // 'X' is no 'x': the first value is the 'x' of the comment, whose characters are no digits.
        {"0XfF /* x */ 0x3c", {0x3C, 255, 255, 255, 0x00, 255, 255, 255}},
        {"0x\xFF\xFF, 0x\x80" "1", {0x00, 255, 255, 255, 0x00, 255, 255, 255}}, // bytes from 0x80 are no digits
    };
    for (const Case& c : cases) {
        const auto decoded = DecodeText<XbmDecoder>(Xbm(c.values, 8, 2));
        ASSERT_EQ(decoded.whole.result, 0) << c.values;
        EXPECT_EQ(decoded.whole.rows, c.bytes) << c.values;
        EXPECT_EQ(decoded.byRows.rows, c.bytes) << c.values;
    }
}

TEST(XbmDecoder, AHotSpotLineAndValuesOnTheDeclarationLineOnlySuitTheWholePage)
{
    const auto hotSpot =
        DecodeText<XbmDecoder>("#define c_width 8\n#define c_height 1\n#define c_x_hot 3\nstatic char c_bits[] = {\n"
                               " 0x01 };\n");
    EXPECT_EQ(hotSpot.whole.result, 0);
    EXPECT_EQ(hotSpot.byRows.result, -7);

    const auto sameLine =
        DecodeText<XbmDecoder>("#define c_width 8\n#define c_height 2\nstatic char c_bits[] = { 0x01,\n 0x02 };\n");
    ASSERT_EQ(sameLine.whole.result, 0);
    EXPECT_EQ(sameLine.whole.rows, (std::vector<std::uint8_t>{0x40, 255, 255, 255, 0x80, 255, 255, 255}));
    EXPECT_EQ(sameLine.byRows.result, -7) << "the first value is lost, the second row finds none";
}

TEST(XbmDecoder, HeadersAndRowsAnswerTheirCodes)
{
    const std::string longName(300, 'n');
    struct Case {
        std::string text;
        int32_t header;
        int32_t whole;
        int32_t byRows;
    };
    const Case cases[] = {
        {"", -1, 0, 0},
        {"\0#define"s, -6, 0, 0},
        {"/x", -6, 0, 0},
        {"/* made */\n" + Xbm("0x01"), 0, 0, 0},
        {"/* a /* b */\n/* two */\n" + Xbm("0x01"), -6, 0, 0}, // one comment only
        {"  \n", -6, 0, 0},
        {"#define x_height 1\n#define x_width 8\n", -6, 0, 0},
        {"#define x_width 8\n", -6, 0, 0},
        {"#define " + longName + "_width 8\n#define " + longName + "_height 1\nstatic char a[] = {\n0x01};", 0, 0, 0},
        {Xbm("0x01", 0, 1), -6, 0, 0},
        {Xbm("0x01", 8, 0), -6, 0, 0},
        {"#define x_width -8\n#define x_height 1\n", -6, 0, 0},
        {"#define x_width 70000\n#define x_height 300000\n", -6, 0, 0},
        {Xbm("0x01, 0x02", 8, 3), 0, -7, -7},       // the values run out
        {Xbm("0x01", 8, 1).substr(0, 55), 0, -6, -7}, // no brace; a declaration without its brace and values
        {"#define x_width 8\n#define x_height 1\nstatic int x[] = {\n0x01};", 0, 0, -7},
        {"#define x_width 8\n#define x_height 1\nstatic char " + longName + " = {\n0x01};", 0, 0, -6},
        {"#define x_width 8\n#define x_height 1\nstatic unsigned char x[] = {\n0x01};", 0, 0, 0},
        {"#define x_width 8\n#define x_height 1\nstatic short x[] = {\n0x01};", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto decoded = DecodeText<XbmDecoder>(c.text);
        EXPECT_EQ(decoded.header, c.header) << c.text;
        if (decoded.header != 0)
            continue;
        EXPECT_EQ(decoded.whole.result, c.whole) << c.text;
        EXPECT_EQ(decoded.byRows.result, c.byRows) << c.text;
    }
}

TEST(XpmColour, DescriptionsGiveTheirColours)
{
    struct Case {
        const char* text;
        int32_t result;
        std::vector<std::uint8_t> rgb;
    };
    const Case cases[] = {
        {" c #FF0000", 0, {255, 0, 0}},
        {" c #F00", 0, {255, 0, 0}},
        {" c #FFFF00000000", 0, {255, 0, 0}},
        {" c red", 0, {255, 0, 0}},
        {" c light goldenrod yellow", 0, {250, 250, 210}},
        {" c LightGoldenrodYellow", 0, {250, 250, 210}},
        {" m white c blue", 0, {0, 0, 255}},
        {" s background m black g4 grey50 g white", 0, {255, 255, 255}},
        {" s background m black g4 grey50", 0, {127, 127, 127}},
        {" b red", 0, {255, 0, 0}},
        {" c none", 0, {0, 0, 0}},
        {" c None", 0, {0, 0, 0}},
        {"\tc\tNONE", 0, {0, 0, 0}},
        {" c dark slate gray m black", 0, {47, 79, 79}},
        {" c Crimson", 0, {220, 20, 60}},
        {" c gray", 0, {190, 190, 190}},
        {" c #12345", -7, {}},
        {" c #GG0000", -7, {}},
        {" c #FFFF0000000G", -7, {}},
        {" c", -7, {}},
        {" x red", -7, {}},
        {"c red", -7, {}}, // a key needs white space before it
        {" c no such colour", -7, {}},
        {" c red  green", 0, {255, 0, 0}}, // two spaces end the name
    };
    for (const Case& c : cases) {
        std::uint8_t rgb[3] = {1, 2, 3};
        EXPECT_EQ(ParseXpmColour(c.text, &rgb[0], &rgb[1], &rgb[2]), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(std::vector<std::uint8_t>(rgb, rgb + 3), c.rgb) << c.text;
        }
    }
}

TEST(XpmColour, TheNamesAreTheXDatabasesAndThreeMore)
{
    std::ifstream database("/usr/share/X11/rgb.txt");
    ASSERT_TRUE(database) << "x11-common's colour database";
    std::set<std::string> names;
    int count = 0;
    for (std::string line; std::getline(database, line);) {
        if (line.empty() || line[0] == '!')
            continue;
        std::istringstream fields(line);
        int red, green, blue;
        fields >> red >> green >> blue;
        std::string name;
        std::getline(fields >> std::ws, name);
        const XpmColorName* entry = FindXpmColorName(name.data(), name.size());
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(std::vector<int>({entry->red, entry->green, entry->blue}), std::vector<int>({red, green, blue}))
            << name;
        ++count;
    }
    int entries = 0;
    for (const XpmColorName* entry = XpmColorNames; entry->name[0]; ++entry, ++entries) {
        std::string lower(entry->name);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(names.insert(lower).second) << entry->name << " twice";
    }
    EXPECT_EQ(entries, count + 3);
    EXPECT_EQ(entries + 1, 757);
    for (const char* own : {"Crimson", "Indigo", "none"})
        EXPECT_NE(FindXpmColorName(own, std::strlen(own)), nullptr) << own;
    const XpmColorName* maroon = FindXpmColorName("MAROON", 6);
    ASSERT_NE(maroon, nullptr);
    EXPECT_EQ(maroon->red, 176);
    EXPECT_EQ(FindXpmColorName("red2", 3)->green, 0) << "a name is compared whole";
}

std::string Xpm(const std::string& values, const std::vector<std::string>& colours, const std::vector<std::string>& rows)
{
    std::string text = "/* XPM */\nstatic char *x[] = {\n\"" + values + "\",\n";
    for (const std::string& colour : colours)
        text += "\"" + colour + "\",\n";
    for (const std::string& row : rows)
        text += "\"" + row + "\",\n";
    return text + "};\n";
}

TEST(XpmDecoder, RowsGiveTheColoursOfTheirCodes)
{
    const auto decoded =
        DecodeText<XpmDecoder>(Xpm("3 2 4 2", {"a  c red", "b  c #00FF00", "a  c blue", ".. c None"}, {"a b ..", "..b a "}));
    ASSERT_EQ(decoded.header, 0);
    ASSERT_EQ(decoded.whole.result, 0);
    EXPECT_EQ(decoded.whole.Rgb(), Rgb({255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0}))
        << "the first of two entries with one code counts";
    EXPECT_EQ(decoded.whole.rows, decoded.byRows.rows);
    // Rows of 3 pixels have 9 bytes and 3 zero bytes to the stride.
    EXPECT_EQ(decoded.whole.stride, 12u);
    EXPECT_EQ(decoded.whole.rows[9], 0);

    // Codes of three characters.
    const auto wide = DecodeText<XpmDecoder>(Xpm("2 1 2 3", {"abc c #010203", "abd c #040506"}, {"abdabc"}));
    ASSERT_EQ(wide.whole.result, 0);
    EXPECT_EQ(wide.whole.Rgb(), Rgb({4, 5, 6, 1, 2, 3}));
}

TEST(XpmDecoder, HeadersAndRowsAnswerTheirCodes)
{
    std::vector<std::string> colours511;
    for (int i = 0; i < 511; ++i)
        colours511.push_back(std::string{char('A' + i / 26), char('A' + i % 26)} + " c #" + std::to_string(100000 + i));
    const std::string longString(5000, '1');
    struct Case {
        std::string text;
        int32_t header;
        int32_t decode;
    };
    const Case cases[] = {
        {Xpm("1 1 511 2", colours511, {"AA"}), 0, 0},
        {Xpm("1 1 512 2", colours511, {"AA"}), -7, 0},
        {Xpm("2 1 1 1", {"a c red"}, {"ab"}), 0, -7}, // a code that is not in the table
        {Xpm("2 1 1 1", {"a c red"}, {"a"}).substr(0, 57), 0, -7}, // the codes run into the end
        {"/* XPM */ static char *x[] = { \"1 1 1 1\", \"a c red\" };", 0, -7}, // no row
        {"/* XPM */ static char *x[] = { \"1 1 1 1\", \"a c red\"", 0, -7},     // nothing after the colours
        {"/* XPN */ {\"1 1 1 1\", \"a c red\", \"a\"}", -6, 0},
        {"/* XPM */ \"1 1 1 1\", \"a c red\", \"a\"", -7, 0}, // no brace
        {Xpm("1 1 1", {"a c red"}, {"a"}), -7, 0},
        {Xpm("", {"a c red"}, {"a"}), -7, 0},
        {Xpm(longString, {"a c red"}, {"a"}), -7, 0},
        {Xpm("1 1 1 1", {"a"}, {"a"}), -7, 0}, // an empty description
        {Xpm("1 1 1 1", {"a " + longString}, {"a"}), -7, 0},
        {Xpm("1 1 1 1", {"a q red"}, {"a"}), -7, 0},
        {Xpm("1 1 1 5000", {"a c red"}, {"a"}), -7, 0},
        {Xpm("0 1 1 1", {"a c red"}, {""}), -7, 0},
        {Xpm("1 0 1 1", {"a c red"}, {}), -7, 0},
        {Xpm("40000 40000 1 1", {"a c red"}, {}), -7, 0},
        {Xpm("1 1 1 1 3 4 XPMEXT", {"a c red"}, {"a"}), 0, 0}, // a hot spot and extensions
    };
    for (const Case& c : cases) {
        const auto decoded = DecodeText<XpmDecoder>(c.text);
        EXPECT_EQ(decoded.header, c.header) << c.text.substr(0, 200);
        if (decoded.header != 0)
            continue;
        EXPECT_EQ(decoded.whole.result, c.decode) << c.text.substr(0, 200);
        EXPECT_EQ(decoded.byRows.result, c.decode) << c.text.substr(0, 200);
    }
}

TEST(TextBitmap, DamagedFilesNeverCrashTheDecoders)
{
    const std::vector<std::string> bitmaps = {
        Xbm("0x01, 0x80, 0xff, 0x3c, 0x00, 0x7e", 12, 3),
        "/* c */\n#define a_width 3\n#define a_height 2\n#define a_x_hot 1\nstatic unsigned char a_bits[] = {\n 0x1,0x2};",
    };
    decodertest::RunMutations(bitmaps, 40, [](const std::string& bytes) {
        const int32_t result = decodertest::DecodeDirectly<XbmDecoder>(bytes);
        // A bitmap cut to nothing has no first byte, which the header read answers with -1.
        return bytes.empty() && result == -1 ? -7 : result;
    });
    const std::vector<std::string> pixmaps = {
        Xpm("3 2 3 2", {"a  c red", "b  c #00FF00", ".. s none c None"}, {"a b ..", "..b a "}),
        Xpm("2 2 2 1", {"x c light goldenrod yellow", "y m white c #FFFF00000000"}, {"xy", "yx"}),
    };
    decodertest::RunMutations(pixmaps, 30, decodertest::DecodeDirectly<XpmDecoder>);
}

} // namespace
