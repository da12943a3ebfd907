#include "imaging/Convolution.h"

#include "platform/resources/Resources.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Display names of the presets, by their string ids.
const StringResource kPresetNames[] = {
    {8101, "7x7 模糊"},
    {8102, "3x3 模糊"},
    {8103, "5x5 模糊"},
    {8104, "3x3 邊緣偵測"},
    {8105, "3x3 水平邊緣偵測"},
    {8106, "3x3 垂直邊緣偵測"},
    {8107, "3x3 左對角邊緣偵測"},
    {8108, "3x3 右對角邊緣偵測"},
    {8109, "3x3 Sobel 北"},
    {8110, "3x3 Sobel 西"},
    {8111, "3x3 Sobel 東"},
    {8112, "3x3 Sobel 南"},
    {8113, "3x3 Sobel 東北"},
    {8114, "3x3 Sobel 西南"},
    {8115, "3x3 Sobel 西北"},
    {8116, "3x3 Sobel 東南"},
    {8117, "Laplacian 3x3"},
    {8118, "Laplacian 5x5"},
    {8119, "3x3 平滑"},
    {8120, "3x3 高斯"},
    {8121, "5x5 平滑"},
    {8122, "High Pass 3x3"},
    {8123, "High Pass 5X5"},
    {8124, "5x5 高斯"},
    {8125, "7x7 高斯"},
    {8126, "3x3 弱外延"},
    {8127, "7x7 過度型外延"},
    {8128, "7x7 強外延"},
    {8129, "5x5 外延痕跡"},
    {8130, "5x5 交叉壓紋"},
    {8131, "3x3 浮雕"},
    {8132, "3x3 色澤"},
    {8133, "3x3 浮突"},
};

HINSTANCE PresetNameModule()
{
    static HINSTANCE module = RegisterStringTable("imaging", kPresetNames);
    return module;
}

struct PresetData {
    const char* name; // the name in the text form's vocabulary
    UINT nameId;
    int size;
    int scale;
    int offset;
    std::vector<int> kernel; // empty: every entry 1
};

std::vector<int> Ring7(int ring, int centre)
{
    std::vector<int> k(49, 0);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            if (r == 0 || r == 6 || c == 0 || c == 6)
                k[r * 7 + c] = ring;
    k[24] = centre;
    return k;
}

std::vector<int> Laplacian5()
{
    std::vector<int> k(25, -1);
    k[12] = 24;
    return k;
}

const std::vector<PresetData>& Presets()
{
    static const std::vector<PresetData> presets = {
        {"Blur 3X3", 8102, 3, 1, 0, {}},
        {"Blur 5x5", 8103, 5, 1, 0, {}},
        {"Blur 7x7", 8101, 7, 1, 0, {}},
        {"Edge Detect 3x3", 8104, 3, 1, 0, {-1, -1, -1, -1, 8, -1, -1, -1, -1}},
        {"Edge Detect Horizontal 3x3", 8105, 3, 1, 0, {-1, -1, -1, 2, 2, 2, -1, -1, -1}},
        {"Edge Detect Vertical 3x3", 8106, 3, 1, 0, {-1, 2, -1, -1, 2, -1, -1, 2, -1}},
        {"Edge Detect Left Diagonal 3x3", 8107, 3, 1, 0, {2, -1, -1, -1, 2, -1, -1, -1, 2}},
        {"Edge Detect Right Diagonal 3x3", 8108, 3, 1, 0, {-1, -1, 2, -1, 2, -1, 2, -1, -1}},
        {"Sobel North 3x3", 8109, 3, 1, 0, {-1, -2, -1, 0, 0, 0, 1, 2, 1}},
        {"Sobel West 3x3", 8110, 3, 1, 0, {-1, 0, 1, -2, 0, 2, -1, 0, 1}},
        {"Sobel East 3x3", 8111, 3, 1, 0, {1, 0, -1, 2, 0, -2, 1, 0, -1}},
        {"Sobel South 3x3", 8112, 3, 1, 0, {1, 2, 1, 0, 0, 0, -1, -2, -1}},
        {"Sobel NorthEast 3x3", 8113, 3, 1, 0, {-1, -2, 1, 0, -1, 2, 1, 0, 0}},
        {"Sobel SouthWest 3x3", 8114, 3, 1, 0, {0, 1, 2, -1, 0, 1, -2, -1, 0}},
        {"Sobel NorthWest 3x3", 8115, 3, 1, 0, {-2, -1, 0, -1, 0, 1, 0, 1, 2}},
        {"Sobel SouthEast 3x3", 8116, 3, 1, 0, {2, 1, 0, 1, 0, -1, 0, -1, -2}},
        {"Laplacian 3x3", 8117, 3, 1, 0, {0, -1, 0, -1, 4, -1, 0, -1, 0}},
        {"Laplacian 5x5", 8118, 5, 1, 0, Laplacian5()},
        {"Smooth 3x3", 8119, 3, 1, 0, {1, 2, 1, 2, 4, 2, 1, 2, 1}},
        {"Smooth 5x5", 8121, 5, 1, 0, {1, 1, 1, 1, 1, 1, 4, 4, 4, 1, 1, 4, 12, 4, 1, 1, 4, 4, 4, 1, 1, 1, 1, 1, 1}},
        {"High Pass 3x3", 8122, 3, 1, 0, {-1, -1, -1, -1, 9, -1, -1, -1, -1}},
        {"High Pass 5X5", 8123, 5, 1, 0,
         {0, -1, -1, -1, 0, -1, 2, -4, 2, -1, -1, -4, 13, -4, -1, -1, 2, -4, 2, -1, 0, -1, -1, -1, 0}},
        {"Gauss 3x3", 8120, 3, 1, 0, {1, 2, 1, 2, 4, 2, 1, 2, 1}},
        {"Gauss 5x5", 8124, 5, 1, 0,
         {2, 7, 12, 7, 2, 7, 31, 52, 31, 7, 15, 52, 127, 52, 15, 7, 31, 52, 31, 7, 2, 7, 12, 7, 2}},
        {"Gauss 7x7", 8125, 7, 1, 0,
         {1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 4, 2, 2, 1, 2, 2, 4, 8, 4, 2, 2, 2, 4, 8, 16, 8, 4, 2, 2, 2, 4, 8, 4,
          2, 2, 1, 2, 2, 4, 2, 2, 1, 1, 1, 2, 2, 2, 1, 1}},
        {"Outline Weak 3x3", 8126, 3, 1, 0, {1, 1, 1, 1, -7, 1, 1, 1, 1}},
        {"Outline Shift 7x7", 8127, 7, 1, 0,
         {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, -13, 0, 0, 0, 1, 0, 0, 0, 0,
          0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
        {"Outline Strong 7x7", 8128, 7, 1, 0, Ring7(1, -23)},
        {"OutlineTrace 5x5", 8129, 5, 1, 0,
         {1, 1, 1, 1, 1, 1, -3, -3, -3, 1, 1, -3, 10, 1, -3, 1, -3, -3, -3, 1, 1, 1, 1, 1, 1}},
        {"Crosshatch 5x5", 8130, 5, 1, 0,
         {1, 0, -1, 0, 1, 0, 0, 1, 0, 0, -1, 1, 1, 1, -1, 0, 0, 1, 0, 0, 1, 0, -1, 0, 1}},
        {"Emboss 3x3", 8131, 3, 1, 128, {-1, 0, 1, -1, 0, 1, -1, 0, 1}},
        {"Tint 3x3", 8132, 3, 30, 0, {}},
        {"Relief 3x3", 8133, 3, 1, 0, {-1, 0, 0, 0, 0, 0, 0, 0, -1}},
    };
    return presets;
}

// A decimal number as the text form reads it: white space, an optional sign, then digits up to
// the first other character; 0 without digits. Values beyond the int range stop at its ends.
int ReadNumber(std::string_view field)
{
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        negative = field[i++] == '-';
    long long value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        if (value <= INT_MAX)
            value = value * 10 + (field[i] - '0');
    value = negative ? -value : value;
    return static_cast<int>(value < INT_MIN ? INT_MIN : (value > INT_MAX ? INT_MAX : value));
}

} // namespace

int GetConvolutionPreset(ConvolutionPreset* preset, int index)
{
    if (!preset || static_cast<unsigned>(index) >= static_cast<unsigned>(kConvolutionPresetCount))
        return 0;
    const PresetData& data = Presets()[static_cast<std::size_t>(index)];
    ConvolutionPreset built{};
    std::strncpy(built.name, data.name, kConvolutionNameSize - 1);
    for (int i = 0; i < data.size * data.size; ++i)
        built.kernel[i] = data.kernel.empty() ? 1 : data.kernel[static_cast<std::size_t>(i)];
    built.size = data.size;
    built.scale = data.scale;
    built.offset = data.offset;
    built.index = index;
    // The English name stays where the string table lacks the display name.
    char display[kConvolutionNameSize] = {};
    if (LoadString(PresetNameModule(), data.nameId, display, kConvolutionNameSize) > 0)
        std::memcpy(built.name, display, sizeof display);
    *preset = built;
    return 1;
}

int FormatConvolutionPreset(char* text, std::size_t capacity, ConvolutionPreset preset)
{
    if (!text || preset.size > kConvolutionMaxSize || !std::memchr(preset.name, 0, sizeof preset.name))
        return 0;
    std::string out = preset.name;
    auto add = [&out](int v) {
        out += ',';
        out += std::to_string(v);
    };
    add(preset.size);
    for (int i = 0; i < preset.size * preset.size; ++i)
        add(preset.kernel[i]);
    add(preset.scale);
    add(preset.offset);
    if (out.size() >= capacity)
        return 0;
    std::memcpy(text, out.c_str(), out.size() + 1);
    return 1;
}

int ParseConvolutionPreset(const char* text, ConvolutionPreset* preset)
{
    if (!text || !preset)
        return 0;
    // Runs of commas count as one separator, and leading commas are skipped.
    std::vector<std::string_view> fields;
    const std::string_view all(text);
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = std::min(all.find(',', at), all.size());
        if (end > at)
            fields.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    if (fields.size() < 4 || fields[0].size() >= kConvolutionNameSize)
        return 0;
    // Only the sizes a kernel can have, and exactly their number of fields: a stored text is
    // outside input and must not steer the copy past the record.
    const int size = ReadNumber(fields[1]);
    if (size != 0 && size != 1 && size != 3 && size != 5 && size != kConvolutionMaxSize)
        return 0;
    const std::size_t entries = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    if (fields.size() != 4 + entries)
        return 0;
    std::memset(preset->name, 0, sizeof preset->name);
    std::memcpy(preset->name, fields[0].data(), fields[0].size());
    preset->size = size;
    for (std::size_t i = 0; i < entries; ++i)
        preset->kernel[i] = ReadNumber(fields[2 + i]);
    preset->scale = ReadNumber(fields[2 + entries]);
    preset->offset = ReadNumber(fields[3 + entries]);
    return 1;
}
