#include "photoeditor/color/PaletteFile.h"

#include "platform/files/AtomicFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void PutU32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutU16(std::string& out, std::uint16_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

} // namespace

int PaletteFile::Load(const std::string& path)
{
    colorCount = 0;
    colors.clear();
    if (path.empty())
        return result = -2;
    std::string bytes;
    const LONG read = files::ReadWholeFile(path, &bytes, kMaxFileSize);
    if (read == ERROR_INSUFFICIENT_BUFFER)
        return result = -2;
    if (read == ERROR_FILE_NOT_FOUND || read == ERROR_PATH_NOT_FOUND || read == ERROR_ACCESS_DENIED)
        return result = -1;
    if (read != ERROR_SUCCESS)
        return result = -4;
    if (bytes.empty())
        return result = -1;
    if (bytes.compare(0, 4, "JASC") == 0) {
        format = kText;
        return result = ReadText(bytes);
    }
    if (bytes.compare(0, 4, "RIFF") == 0 && bytes.size() >= 16) {
        if (bytes.compare(8, 8, "PAL data") == 0) {
            format = kRiff;
            ReadRiff(bytes);
            return result = 0;
        }
        if (bytes.compare(8, 8, "PAL plth") == 0) {
            format = kRiffPlth;
            return result = 0;
        }
    }
    return result = -5;
}

int PaletteFile::ReadText(const std::string& bytes)
{
    const std::vector<std::string> lines = SplitLines(bytes);
    if (lines.size() < 3)
        return -1;
    colorCount = std::clamp(std::atoi(lines[2].c_str()), 0, kMaxColors);
    colors.assign(static_cast<std::size_t>(colorCount), RGBQUAD{0, 0, 0, 0});
    for (int i = 0; i < colorCount && static_cast<std::size_t>(i) + 3 < lines.size(); ++i) {
        int red = 0, green = 0, blue = 0;
        std::sscanf(lines[static_cast<std::size_t>(i) + 3].c_str(), "%d %d %d", &red, &green, &blue);
        colors[static_cast<std::size_t>(i)] =
            RGBQUAD{static_cast<BYTE>(blue), static_cast<BYTE>(green), static_cast<BYTE>(red), 0};
    }
    return 0;
}

void PaletteFile::ReadRiff(const std::string& bytes)
{
    if (bytes.size() < 24)
        return;
    const int declared = static_cast<BYTE>(bytes[22]) | static_cast<BYTE>(bytes[23]) << 8;
    colorCount = std::min(declared, kMaxColors);
    colors.assign(static_cast<std::size_t>(colorCount), RGBQUAD{0, 0, 0, 0});
    const std::size_t present = std::min<std::size_t>(colorCount, (bytes.size() - 24) / 4);
    if (present > 0)  // an empty palette has no storage to copy into
        std::memcpy(colors.data(), bytes.data() + 24, present * 4);
}

int PaletteFile::Save(const std::string& path, const RGBQUAD* source, int count, int fileFormat)
{
    if (path.empty() || !source || count < 2)
        return result = -1;
    count = std::min(count, kMaxColors);
    if (fileFormat < kRiff || fileFormat > kRiffPlth)
        fileFormat = kRiff;
    colors.assign(source, source + count);
    colorCount = count;
    format = fileFormat;
    std::string out;
    if (fileFormat == kRiff) {
        out += "RIFF";
        PutU32(out, 16 + 4 * static_cast<std::uint32_t>(count));
        out += "PAL data";
        PutU32(out, 4 + 4 * static_cast<std::uint32_t>(count));
        PutU16(out, 0x0300);
        PutU16(out, static_cast<std::uint16_t>(count));
        out.append(reinterpret_cast<const char*>(colors.data()), colors.size() * 4);
    } else if (fileFormat == kText) {
        char line[64];
        std::snprintf(line, sizeof line, "JASC-PAL\r\n%04d\r\n%d\r\n", 100, count);
        out += line;
        for (const RGBQUAD& color : colors) {
            std::snprintf(line, sizeof line, "%d %d %d\r\n", color.rgbRed, color.rgbGreen, color.rgbBlue);
            out += line;
        }
    }
    return result = files::AtomicWriteFile(path, out) == ERROR_SUCCESS ? 0 : -1;
}
