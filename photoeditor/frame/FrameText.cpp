#include "photoeditor/frame/FrameText.h"

#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorResources.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

std::array<ZoomLevel, kZoomLevels> MakeZoomTable()
{
    static const char* const kLabels[kZoomLevels] = {
        "1:17", "1:16", "1:15", "1:14", "1:13", "1:12", "1:11", "1:10", "1:9",  "1:8", "1:7", "1:6",
        "1:5",  "1:4",  "1:3",  "1:2",  "2:3",  "1:1",  "2:1",  "3:1",  "4:1",  "5:1", "6:1", "7:1",
        "8:1",  "9:1",  "10:1", "11:1", "12:1", "13:1", "14:1", "15:1", "16:1", "17:1"};
    std::array<ZoomLevel, kZoomLevels> table{};
    for (int i = 0; i < kZoomLevels; ++i) {
        int numerator = 1;
        int denominator = 1;
        std::sscanf(kLabels[i], "%d:%d", &numerator, &denominator);
        table[i] = {numerator, denominator, kLabels[i]};
    }
    return table;
}

// Formats one int into the string's text (its "%d" the only conversion it may hold).
std::string FormatInts(const std::string& format, std::initializer_list<int> values)
{
    std::string out;
    auto value = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd') {
            if (value != values.end())
                out += std::to_string(*value++);
            ++i;
        } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::string FrameTitleText(UINT id)
{
    return LoadTextWithTitle(EditorFrameResources(), id, 1024);
}

std::string FileTitle(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

const ZoomLevel& ZoomTableEntry(int index)
{
    static const std::array<ZoomLevel, kZoomLevels> table = MakeZoomTable();
    return table[std::clamp(index, 0, kZoomLevels - 1)];
}

std::string EditorTitle(const TitleState& state)
{
    std::string title;
    if (state.hasPicture) {
        title = state.path.empty() ? FrameTitleText(IDS_PE_UNTITLED) + std::to_string(state.untitledNumber)
                                   : FileTitle(state.path);
        if (state.modified)
            title += '*';
        title += " [" + std::to_string(state.zoomNumerator) + ':' + std::to_string(state.zoomDenominator) + "] : ";
    }
    return title + FrameTitleText(IDS_PE_PROGRAM_TITLE) + " v" + kPhotoEditorVersionText;
}

std::string EscapeMnemonics(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '&')
            out += '&';
    }
    return out;
}

std::string WindowMenuItemText(int index, bool hasPicture, const std::string& path, int untitledNumber)
{
    std::string text = index < 10 ? "&" + std::to_string((index + 1) % 10) + " " : std::string();
    if (path.empty())
        text += hasPicture ? FrameTitleText(IDS_PE_UNTITLED) + std::to_string(untitledNumber)
                           : FrameTitleText(IDS_PE_PROGRAM_TITLE);
    else
        text += EscapeMnemonics(CompactPathForMenu(path, 50, true));
    return text;
}

std::string PointerInfoText(int x, int y, int width, int height, int selectionWidth, int selectionHeight,
                            bool eyedropper, COLORREF colour)
{
    const bool inside = x >= 0 && x < width && y >= 0 && y < height;
    if (!inside)
        return std::string();
    std::string text = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    if (selectionWidth > 0 && selectionHeight > 0)
        text += " : (" + std::to_string(selectionWidth) + "," + std::to_string(selectionHeight) + ")";
    if (eyedropper)
        text += " - " + FormatInts(FrameTitleText(IDS_PE_PIXEL_COLOUR),
                                   {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                                    static_cast<int>((colour >> 16) & 0xFF)});
    return text;
}

std::string PictureSizeText(int width, int height, int bitCount)
{
    return FormatInts(FrameTitleText(IDS_PE_PICTURE_SIZE), {width, height, bitCount == 64 ? 48 : bitCount});
}

int ProgressPosition(long long done, long long total)
{
    if (total <= 0)
        return 0;
    return static_cast<int>(std::clamp(done, 0LL, total) * 10000 / total);
}

bool ProgressReportMoves(int shown, long long done, long long total)
{
    if (total <= 0 || done >= total)
        return false;
    return std::abs(ProgressPosition(done, total) - shown) >= 100;
}
