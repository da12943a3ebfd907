#include "photoeditor/Utilities.h"

#include "imaging/Dib.h"
#include "platform/ui/Dialogs.h"

#include <cstring>
#include <new>
#include <vector>

#include <fstream>
#include <limits>
#include <sstream>

namespace {

const StringResource kStrings[] = {
    {IDS_PE_CONTACT_HELP, "\\program files\\common files\\qor systems\\en\\contactinfo.chm"},
    {IDS_PE_PROFILE_NAME, "QOR Photo Editor\\31"},
    {IDS_PE_CANNOT_OPEN, "%APPTITLE% 無法開啟:\n%s"},
    {IDS_PE_NO_MEMORY, "記憶體不足,無法完成這項操作。"},
    {IDS_PE_NO_STANDARD_PLUGIN,
     "無法載入標準圖片外掛程式 IDE_QORStd.zpm。缺少它,%APPTITLE% 的部分功能將無法正常運作。"},
    {IDS_PE_UNTITLED, "未命名"},
    {IDS_PE_VELTORA_FOLDER, "\\Qor Systems\\QORPhotoEditor\\3.1\\QORVeltora"},
    {IDS_PE_OPEN_REFUSED, "%APPTITLE% 無法開啟這麼長的路徑:\n%s"},
};

bool IsForbiddenInName(char c)
{
    switch (c) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return true;
    default:
        return false;
    }
}

std::uint64_t MemInfoKilobytes(const std::string& text, const char* field)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(field, 0) == 0)
            return std::strtoull(line.c_str() + std::char_traits<char>::length(field), nullptr, 10);
    }
    return 0;
}

} // namespace

HINSTANCE PhotoEditorInstance()
{
    static HINSTANCE instance = RegisterStringTable("QORPhotoEditor3", kStrings);
    return instance;
}

std::string ReplaceAll(const std::string& text, const std::string& token, const std::string& replacement,
                       std::size_t size)
{
    std::string result = text;
    if (!token.empty()) {
        for (std::size_t at = result.find(token); at != std::string::npos;
             at = result.find(token, at + replacement.size()))
            result.replace(at, token.size(), replacement);
    }
    if (size > 0 && result.size() > size - 1)
        result.resize(size - 1);
    return result;
}

std::string ReplaceAppTitle(const std::string& text)
{
    return ReplaceAll(text, kAppTitlePlaceholder, kPhotoEditorProductName);
}

std::string LoadTextWithTitle(HINSTANCE instance, UINT id, std::size_t size)
{
    const char* text = FindResourceString(instance, id);
    if (!text)
        return std::string();
    return ReplaceAll(text, kAppTitlePlaceholder, kPhotoEditorProductName, size);
}

std::uint64_t AvailableMemoryBytes()
{
    std::ifstream file("/proc/meminfo");
    if (!file)
        return std::numeric_limits<std::uint64_t>::max();
    std::stringstream text;
    text << file.rdbuf();
    const std::string all = text.str();
    return (MemInfoKilobytes(all, "MemAvailable:") + MemInfoKilobytes(all, "SwapFree:")) * 1024;
}

bool CheckMemory(std::uint64_t bytes, bool warn, const MemoryProbe& probe)
{
    const std::uint64_t available = probe ? probe() : AvailableMemoryBytes();
    if (bytes < available)
        return true;
    if (warn)
        MessageBox(nullptr, LoadTextWithTitle(PhotoEditorInstance(), IDS_PE_NO_MEMORY, 256).c_str(),
                   kPhotoEditorProductName, MB_OK | MB_ICONWARNING);
    return false;
}

bool ExpandColorTable(Dib& picture)
{
    if (picture.globalBlock) {
        // A packed picture keeps its table inside one block: it becomes a picture of its own.
        Dib copy;
        if (!picture.header || !copy.Assign(picture))
            return false;
        // The copy's table has the entries the picture used; say so, as the copy does not.
        copy.header->biClrUsed = picture.header->biClrUsed;
        picture.Free();
        picture = copy;
    }
    const BITMAPINFOHEADER* header = picture.header;
    if (!header || header->biBitCount > 8 || header->biSize < sizeof(BITMAPINFOHEADER))
        return false;
    const DWORD full = DWORD{1} << header->biBitCount;
    const DWORD used = header->biClrUsed;
    if (used == 0 || used >= full)
        return false;
    const std::size_t tableAt = header->biSize;
    // The header block is the library's plain byte array (Dib::Free deletes it as one).
    BYTE* block = new (std::nothrow) BYTE[tableAt + 4 * std::size_t{full}]();
    if (!block)
        return false;
    std::memcpy(block, header, tableAt + 4 * std::size_t{used});
    auto* expanded = reinterpret_cast<BITMAPINFOHEADER*>(block);
    expanded->biClrUsed = full;
    if (picture.ownsHeader)
        delete[] reinterpret_cast<BYTE*>(picture.header);
    picture.header = expanded;
    picture.ownsHeader = TRUE;
    return true;
}

std::string MakeFileNameSafe(const std::string& text)
{
    std::string result;
    std::string run;
    bool anyForbidden = false;
    for (char c : text) {
        if (!IsForbiddenInName(c)) {
            run += c;
            continue;
        }
        anyForbidden = true;
        if (!run.empty())
            result += (result.empty() ? "" : "-") + run;
        run.clear();
    }
    if (!anyForbidden)
        return text;
    if (!run.empty())
        result += (result.empty() ? "" : "-") + run;
    return result;
}

std::string CompactPathForMenu(const std::string& path, std::size_t maximum, bool keepName)
{
    const std::size_t nameAt = path.find_last_of("\\/:");
    const std::string name = nameAt == std::string::npos ? path : path.substr(nameAt + 1);
    if (path.size() <= maximum)
        return path;
    if (name.size() > maximum)
        return keepName ? name : std::string();
    // The head is the server of a network path, then the first folder when more than a drive
    // precedes the name.
    std::size_t headEnd = 0;
    if (path.rfind("\\\\", 0) == 0) {
        const std::size_t next = path.find('\\', 2);
        headEnd = next == std::string::npos ? path.size() : next;
    }
    const std::size_t folderStart = nameAt == std::string::npos ? 0 : nameAt + 1;
    if (folderStart > 3) {
        const std::size_t first = path.find_first_of("\\/", headEnd);
        const std::size_t next = first == std::string::npos ? first : path.find_first_of("\\/", first + 1);
        if (next != std::string::npos && next < folderStart)
            headEnd = next;
    }
    const std::string head = path.substr(0, headEnd);
    if (head.size() + name.size() + 5 > maximum)
        return name;
    std::string rest = path.substr(headEnd);
    if (rest.empty())
        return name;
    // Folders go from the left of the rest until head, "\..." and the rest fit.
    while (head.size() + 4 + rest.size() > maximum) {
        const std::size_t next = rest.find_first_of("\\/", 1);
        if (next == std::string::npos)
            break;
        rest = rest.substr(next);
    }
    // The ellipsis takes the separator the path itself uses.
    return head + rest[0] + "..." + rest;
}

namespace {

std::vector<RGBQUAD> StandardPalette(WORD bitCount)
{
    auto entry = [](int r, int g, int b) {
        return RGBQUAD{static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r), 0};
    };
    if (bitCount == 1)
        return {entry(0, 0, 0), entry(255, 255, 255)};
    if (bitCount == 4) {
        static const int vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                       {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                       {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                       {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        std::vector<RGBQUAD> palette;
        for (const auto& c : vga)
            palette.push_back(entry(c[0], c[1], c[2]));
        return palette;
    }
    std::vector<RGBQUAD> palette;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette.push_back(entry(r * 51, g * 51, b * 51));
    while (palette.size() < 256) {
        const int grey = static_cast<int>((palette.size() - 216) * 255 / 39);
        palette.push_back(entry(grey, grey, grey));
    }
    return palette;
}

DWORD NearestEntry(const RGBQUAD* palette, DWORD count, COLORREF color)
{
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    DWORD best = 0;
    long bestDistance = -1;
    for (DWORD i = 0; i < count; ++i) {
        const long dr = palette[i].rgbRed - r, dg = palette[i].rgbGreen - g, db = palette[i].rgbBlue - b;
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// One row's bytes for the colour, or empty for a depth that is left as made.
std::vector<BYTE> FillRow(WORD bitCount, LONG width, DWORD stride, DWORD entry, COLORREF color)
{
    std::vector<BYTE> row(stride, 0);
    const BYTE r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    switch (bitCount) {
    case 1: std::memset(row.data(), entry ? 0xFF : 0x00, stride); break;
    case 4: std::memset(row.data(), static_cast<int>((entry << 4) | entry), stride); break;
    case 8: std::memset(row.data(), static_cast<int>(entry), stride); break;
    case 16: {
        const WORD v = static_cast<WORD>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        for (LONG x = 0; x < width; ++x) {
            row[2 * x] = static_cast<BYTE>(v);
            row[2 * x + 1] = static_cast<BYTE>(v >> 8);
        }
        break;
    }
    case 24:
        for (LONG x = 0; x < width; ++x) {
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
        break;
    default: return {};
    }
    return row;
}

} // namespace

Dib* CreateFilledDib(LONG width, LONG height, WORD bitCount, COLORREF color, DWORD colorCount,
                     const RGBQUAD* palette)
{
    std::vector<RGBQUAD> colours;
    if (bitCount <= 8) {
        if (colorCount == 0 || colorCount > (1u << bitCount))
            colorCount = 1u << bitCount;
        colours = palette ? std::vector<RGBQUAD>(palette, palette + colorCount) : StandardPalette(bitCount);
        colours.resize(colorCount);
    }
    Dib* dib = NewDib(width, height, bitCount, static_cast<DWORD>(colours.size()),
                      colours.empty() ? nullptr : colours.data());
    if (!dib)
        return nullptr;
    DWORD entry = 0;
    if (!colours.empty()) {
        RGBQUAD* table = dib->GetColorTable();
        entry = NearestEntry(table, static_cast<DWORD>(colours.size()), color);
        table[entry] = RGBQUAD{GetBValue(color), GetGValue(color), GetRValue(color), 0};
    }
    const std::vector<BYTE> row = FillRow(bitCount, width, dib->GetStride(), entry, color);
    for (LONG y = 0; !row.empty() && y < height; ++y)
        std::memcpy(dib->Row(y), row.data(), row.size());
    return dib;
}

COLORREF GetPixelColor(const Dib& picture, LONG x, LONG y)
{
    const DWORD bgr = picture.GetPixel(x, y);
    return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
}
