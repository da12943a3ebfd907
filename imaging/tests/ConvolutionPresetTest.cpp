#include "imaging/Convolution.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

ConvolutionPreset Filled(BYTE pattern)
{
    ConvolutionPreset preset;
    std::memset(&preset, pattern, sizeof preset);
    return preset;
}

bool SameRecord(const ConvolutionPreset& a, const ConvolutionPreset& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string Format(const ConvolutionPreset& preset)
{
    char text[kConvolutionTextSize];
    EXPECT_EQ(FormatConvolutionPreset(text, sizeof text, preset), 1);
    return text;
}

ConvolutionPreset Parse(const std::string& text, ConvolutionPreset preset = ConvolutionPreset{})
{
    EXPECT_EQ(ParseConvolutionPreset(text.c_str(), &preset), 1) << text;
    return preset;
}

TEST(GetConvolutionPreset, RefusesIndicesOutsideTheTable)
{
    for (const int index : {33, -1, INT_MIN, 1000}) {
        ConvolutionPreset preset = Filled(0xAB);
        const ConvolutionPreset before = preset;
        EXPECT_EQ(GetConvolutionPreset(&preset, index), 0);
        EXPECT_TRUE(SameRecord(preset, before));
    }
    EXPECT_EQ(GetConvolutionPreset(nullptr, 0), 0);
}

TEST(GetConvolutionPreset, FillsTheWholeRecord)
{
    ConvolutionPreset preset = Filled(0xAB);
    ASSERT_EQ(GetConvolutionPreset(&preset, 0), 1);
    EXPECT_STREQ(preset.name, "3x3 模糊");
    EXPECT_EQ(preset.size, 3);
    for (int i = 0; i < 49; ++i)
        EXPECT_EQ(preset.kernel[i], i < 9 ? 1 : 0) << i;
    EXPECT_EQ(preset.scale, 1);
    EXPECT_EQ(preset.offset, 0);
    EXPECT_EQ(preset.index, 0);
    // The name field is zeroed past its text.
    for (std::size_t i = std::strlen(preset.name); i < sizeof preset.name; ++i)
        ASSERT_EQ(preset.name[i], 0) << i;
}

TEST(GetConvolutionPreset, EveryPresetHasItsNameSizeSumAndArithmetic)
{
    struct Row {
        const char* name;
        int size, scale, offset, sum;
    };
    const Row table[kConvolutionPresetCount] = {
        {"3x3 模糊", 3, 1, 0, 9},
        {"5x5 模糊", 5, 1, 0, 25},
        {"7x7 模糊", 7, 1, 0, 49},
        {"3x3 邊緣偵測", 3, 1, 0, 0},
        {"3x3 水平邊緣偵測", 3, 1, 0, 0},
        {"3x3 垂直邊緣偵測", 3, 1, 0, 0},
        {"3x3 左對角邊緣偵測", 3, 1, 0, 0},
        {"3x3 右對角邊緣偵測", 3, 1, 0, 0},
        {"3x3 Sobel 北", 3, 1, 0, 0},
        {"3x3 Sobel 西", 3, 1, 0, 0},
        {"3x3 Sobel 東", 3, 1, 0, 0},
        {"3x3 Sobel 南", 3, 1, 0, 0},
        {"3x3 Sobel 東北", 3, 1, 0, 0},
        {"3x3 Sobel 西南", 3, 1, 0, 0},
        {"3x3 Sobel 西北", 3, 1, 0, 0},
        {"3x3 Sobel 東南", 3, 1, 0, 0},
        {"Laplacian 3x3", 3, 1, 0, 0},
        {"Laplacian 5x5", 5, 1, 0, 0},
        {"3x3 平滑", 3, 1, 0, 16},
        {"5x5 平滑", 5, 1, 0, 60},
        {"High Pass 3x3", 3, 1, 0, 1},
        {"High Pass 5X5", 5, 1, 0, -7},
        {"3x3 高斯", 3, 1, 0, 16},
        {"5x5 高斯", 5, 1, 0, 577},
        {"7x7 高斯", 7, 1, 0, 140},
        {"3x3 弱外延", 3, 1, 0, 1},
        {"7x7 過度型外延", 7, 1, 0, 7},
        {"7x7 強外延", 7, 1, 0, 1},
        {"5x5 外延痕跡", 5, 1, 0, 2},
        {"5x5 交叉壓紋", 5, 1, 0, 5},
        {"3x3 浮雕", 3, 1, 128, 0},
        {"3x3 色澤", 3, 30, 0, 9},
        {"3x3 浮突", 3, 1, 0, -2},
    };
    for (int index = 0; index < kConvolutionPresetCount; ++index) {
        SCOPED_TRACE(index);
        ConvolutionPreset preset{};
        ASSERT_EQ(GetConvolutionPreset(&preset, index), 1);
        const Row& row = table[index];
        EXPECT_STREQ(preset.name, row.name);
        EXPECT_EQ(preset.size, row.size);
        EXPECT_EQ(preset.scale, row.scale);
        EXPECT_EQ(preset.offset, row.offset);
        EXPECT_EQ(preset.index, index);
        int sum = 0;
        for (int i = 0; i < 49; ++i) {
            sum += preset.kernel[i];
            if (i >= preset.size * preset.size) {
                EXPECT_EQ(preset.kernel[i], 0);
            }
        }
        EXPECT_EQ(sum, row.sum);
    }
    // The rows that break their neighbours' pattern stay as they are.
    ConvolutionPreset trace{}, shift{}, northEast{};
    GetConvolutionPreset(&trace, 28);
    GetConvolutionPreset(&shift, 26);
    GetConvolutionPreset(&northEast, 12);
    EXPECT_EQ(std::vector<int>(trace.kernel + 10, trace.kernel + 15), (std::vector<int>{1, -3, 10, 1, -3}));
    EXPECT_EQ(std::vector<int>(shift.kernel + 21, shift.kernel + 35),
              (std::vector<int>{0, 0, 0, -13, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(std::vector<int>(northEast.kernel, northEast.kernel + 9), (std::vector<int>{-1, -2, 1, 0, -1, 2, 1, 0, 0}));
}

TEST(FormatConvolutionPreset, WritesTheTextForm)
{
    ConvolutionPreset tint{};
    ASSERT_EQ(GetConvolutionPreset(&tint, 31), 1);
    EXPECT_EQ(Format(tint), std::string(tint.name) + ",3,1,1,1,1,1,1,1,1,1,30,0");
    ConvolutionPreset sobel{};
    ASSERT_EQ(GetConvolutionPreset(&sobel, 8), 1);
    std::strcpy(sobel.name, "Sobel North 3x3");
    EXPECT_EQ(Format(sobel), "Sobel North 3x3,3,-1,-2,-1,0,0,0,1,2,1,1,0");

    // The longest text: a 259-byte name, size 7 and every number at its widest.
    ConvolutionPreset widest{};
    std::memset(widest.name, 'n', kConvolutionNameSize - 1);
    widest.size = 7;
    for (int& v : widest.kernel)
        v = INT_MIN;
    widest.scale = widest.offset = INT_MIN;
    EXPECT_EQ(Format(widest).size(), 873u);
    char small[873];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(FormatConvolutionPreset(small, sizeof small, widest), 0);
    EXPECT_EQ(small[0], 'x');
}

TEST(FormatConvolutionPreset, RefusesRecordsBeyondTheDataModel)
{
    char text[kConvolutionTextSize] = "unchanged";
    ConvolutionPreset big{};
    big.size = 8;
    EXPECT_EQ(FormatConvolutionPreset(text, sizeof text, big), 0);
    ConvolutionPreset unterminated{};
    std::memset(unterminated.name, 'a', sizeof unterminated.name);
    unterminated.size = 3;
    EXPECT_EQ(FormatConvolutionPreset(text, sizeof text, unterminated), 0);
    EXPECT_STREQ(text, "unchanged");
    EXPECT_EQ(FormatConvolutionPreset(nullptr, 10, big), 0);
}

TEST(ParseConvolutionPreset, ReadsTheTextForm)
{
    // The editing page's default document, into a record whose index is 17.
    ConvolutionPreset record = ConvolutionPreset{};
    record.index = 17;
    record.kernel[9] = 99;
    const ConvolutionPreset sobel = Parse("Sobel North 3x3,3,-1,-2,-1,0,0,0,1,2,1,1,0", record);
    EXPECT_STREQ(sobel.name, "Sobel North 3x3");
    EXPECT_EQ(sobel.size, 3);
    EXPECT_EQ(std::vector<int>(sobel.kernel, sobel.kernel + 9), (std::vector<int>{-1, -2, -1, 0, 0, 0, 1, 2, 1}));
    EXPECT_EQ(sobel.scale, 1);
    EXPECT_EQ(sobel.offset, 0);
    EXPECT_EQ(sobel.index, 17);
    EXPECT_EQ(sobel.kernel[9], 99); // entries past size x size keep their values

    struct Case {
        const char* text;
        int size, first, scale, offset;
    };
    const Case cases[] = {
        {"Sobel North 3x3,,3,-1,-2,-1,0,0,0,1,2,1,1,0", 3, -1, 1, 0}, // doubled commas: one separator
        {",,Sobel North 3x3,3,-1,-2,-1,0,0,0,1,2,1,1,0,,", 3, -1, 1, 0}, // leading and trailing commas
        {"K,1,abc,2,3", 1, 0, 2, 3},                                    // letters read as 0
        {"K,1,12abc,2,3", 1, 12, 2, 3},                                 // digits up to the first letter
        {"K,1, -4,2,3", 1, -4, 2, 3},                                   // a space before the sign
        {"K,1,+7,\t9,-0", 1, 7, 9, 0},
        {"K,1,99999999999,2,3", 1, INT_MAX, 2, 3},                      // held to the int range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ConvolutionPreset p = Parse(c.text);
        EXPECT_EQ(p.size, c.size);
        EXPECT_EQ(p.kernel[0], c.first);
        EXPECT_EQ(p.scale, c.scale);
        EXPECT_EQ(p.offset, c.offset);
    }
    EXPECT_STREQ(Parse(",,Sobel North 3x3,3,-1,-2,-1,0,0,0,1,2,1,1,0").name, "Sobel North 3x3");

    // N,0,5,6: size 0, no entries, scale 5, offset 6.
    ConvolutionPreset kept{};
    kept.kernel[0] = 42;
    const ConvolutionPreset empty = Parse("N,0,5,6", kept);
    EXPECT_STREQ(empty.name, "N");
    EXPECT_EQ(empty.size, 0);
    EXPECT_EQ(empty.kernel[0], 42);
    EXPECT_EQ(empty.scale, 5);
    EXPECT_EQ(empty.offset, 6);
}

// "K,size," then count entries of 1, the divisor 1 and the offset 0.
std::string Kernel(int size, int count)
{
    std::string text = "K," + std::to_string(size) + ",";
    for (int i = 0; i < count; ++i)
        text += "1,";
    return text + "1,0";
}

TEST(ParseConvolutionPreset, RefusesTextBeyondTheDataModel)
{
    const std::string longName(kConvolutionNameSize, 'n');
    const std::string refused[] = {
        longName + ",1,1,1,0",                             // a name of 260 bytes
        "K,8," + std::string(64 * 2, ',') + "1,0",         // size above 7
        "K,3,1,1,1,1,1,1,1,1,1,0",                         // one field short of the offset
        "K,3,1,2,3",                                       // far too few
        "K,0,5",                                           // no offset
        "N,-3,5,6",                                        // a negative size
        "K,2,1,1,1,1,1,0",                                 // an even size
        Kernel(9, 81),                                     // size 9 with all its fields
        Kernel(7, 48),                                     // 7 x 7 a field short
        "K,1,1,1,0,9",                                     // a field too many
        "K,3,1,1,1,1,1,1,1,1,1,1,0,0",
        "",
        ",,,",
    };
    for (const std::string& text : refused) {
        SCOPED_TRACE(text.substr(0, 40));
        ConvolutionPreset record = Filled(0x5C);
        const ConvolutionPreset before = record;
        EXPECT_EQ(ParseConvolutionPreset(text.c_str(), &record), 0);
        EXPECT_TRUE(SameRecord(record, before));
    }
    EXPECT_EQ(Parse(Kernel(7, 49)).size, 7);
    // 259 bytes fit, with their terminator.
    const ConvolutionPreset longest = Parse(longName.substr(1) + ",1,1,1,0");
    EXPECT_EQ(std::strlen(longest.name), 259u);
    EXPECT_EQ(ParseConvolutionPreset(nullptr, nullptr), 0);
}

TEST(ConvolutionPresetText, FormatThenParseGivesTheRecordBack)
{
    for (int index = 0; index < kConvolutionPresetCount; ++index) {
        SCOPED_TRACE(index);
        ConvolutionPreset preset{};
        ASSERT_EQ(GetConvolutionPreset(&preset, index), 1);
        ConvolutionPreset read{};
        read.index = preset.index;
        read = Parse(Format(preset), read);
        EXPECT_TRUE(SameRecord(read, preset));
    }
    ConvolutionPreset odd{};
    std::strcpy(odd.name, " spaced  name ");
    odd.size = 5;
    for (int i = 0; i < 25; ++i)
        odd.kernel[i] = (i - 12) * 123457;
    odd.scale = -9;
    odd.offset = INT_MAX;
    ConvolutionPreset read{};
    read = Parse(Format(odd), read);
    EXPECT_TRUE(SameRecord(read, odd));
}

} // namespace
