#include "plugins/decoders/LayoutDoc/ProjectMetafile.h"

#include <libwmf/api.h>
#include <libwmf/gd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

constexpr std::size_t kPlaceableHeaderSize = 22;
constexpr std::size_t kMetafileHeaderSize = 18;
constexpr std::size_t kRecordHead = 6; // size (words) and function
const unsigned char kEndRecord[] = {3, 0, 0, 0, 0, 0};

unsigned Word(const std::vector<unsigned char>& bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8;
}

int SignedWord(const std::vector<unsigned char>& bytes, std::size_t at)
{
    return static_cast<std::int16_t>(Word(bytes, at));
}

std::uint32_t DoubleWord(const std::vector<unsigned char>& bytes, std::size_t at)
{
    return Word(bytes, at) | static_cast<std::uint32_t>(Word(bytes, at + 2)) << 16;
}

// How many leading parameters of a record are handle-table indices.
int HandleParameters(unsigned function)
{
    switch (function) {
    case 0x012D: // SelectObject
    case 0x01F0: // DeleteObject
    case 0x0234: // SelectPalette
    case 0x012C: // SelectClipRegion
    case 0x012A: // InvertRegion
    case 0x012B: // PaintRegion
        return 1;
    case 0x0228: // FillRegion: region, brush
    case 0x0429: // FrameRegion: region, brush, ...
        return 2;
    default:
        return 0;
    }
}

void PutDoubleWord(std::vector<unsigned char>& bytes, std::size_t at, std::size_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// The header's size of the metafile and of its largest record made those of the records kept:
// the player sets memory aside by them, however few bytes the file holds.
void SetMetafileSizes(std::vector<unsigned char>& played, std::size_t header)
{
    std::size_t largest = 0;
    for (std::size_t at = header + kMetafileHeaderSize; at + kRecordHead <= played.size();
         at += DoubleWord(played, at) * std::size_t(2))
        largest = std::max<std::size_t>(largest, DoubleWord(played, at));
    PutDoubleWord(played, header + 6, (played.size() - header) / 2);
    PutDoubleWord(played, header + 12, largest);
}

std::vector<unsigned char> ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Draws the metafile bytes through libwmf into a PNG, read back as a picture.
QImage Play(std::vector<unsigned char>& bytes, const wmfD_Rect* frame, int width, int height)
{
    wmfAPI* api = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_gd_function;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_DEBUG | WMF_OPT_NO_ERROR;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None)
        return {};
    QImage picture;
    char* png = nullptr;
    std::size_t pngSize = 0;
    FILE* out = nullptr;
    wmf_gd_t* device = WMF_GD_GetData(api);
    wmfD_Rect box{};
    float ownWidth = 0, ownHeight = 0;
    if ((device->flags & WMF_GD_SUPPORTS_PNG) && wmf_mem_open(api, bytes.data(), static_cast<long>(bytes.size())) == wmf_E_None &&
        wmf_scan(api, 0, &box) == wmf_E_None && wmf_size(api, &ownWidth, &ownHeight) == wmf_E_None) {
        if (frame)
            box = *frame;
        if (width <= 0 || height <= 0) {
            // Sizes from the file: kept finite and in range before they become pixels.
            const auto side = [](float value) {
                return std::isfinite(value) ? static_cast<int>(std::clamp(value, 0.0f, float(kMaxMetafileSide)) + 0.5f)
                                            : 0;
            };
            width = side(ownWidth);
            height = side(ownHeight);
        }
        out = open_memstream(&png, &pngSize);
        if (out && width > 0 && height > 0) {
            device->type = wmf_gd_png;
            device->flags |= WMF_GD_OUTPUT_FILE;
            device->file = out;
            device->width = static_cast<unsigned>(std::min(width, kMaxMetafileSide));
            device->height = static_cast<unsigned>(std::min(height, kMaxMetafileSide));
            device->bbox = box;
            if (wmf_play(api, 0, &box) != wmf_E_None)
                device->file = nullptr;
        }
    }
    const bool played = out && device->file;
    wmf_api_destroy(api);
    if (out) {
        std::fclose(out);
        if (played)
            picture = QImage::fromData(reinterpret_cast<const uchar*>(png), static_cast<int>(pngSize), "PNG");
        std::free(png);
    }
    return picture;
}

} // namespace

bool IsMetafileData(const unsigned char* bytes, std::size_t size)
{
    if (size < 4)
        return false;
    const std::uint32_t key = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    const unsigned type = bytes[0] | bytes[1] << 8, words = bytes[2] | bytes[3] << 8;
    return key == kPlaceableMetafileKey || ((type == 1 || type == 2) && words == 9);
}

std::size_t PlayableMetafileRecords(const std::vector<unsigned char>& file, std::size_t recordsAt, int objects,
                                    std::size_t largestRecord)
{
    std::size_t at = recordsAt;
    while (at <= file.size() && file.size() - at >= 8) {
        const std::uint64_t size = static_cast<std::uint64_t>(DoubleWord(file, at)) * 2;
        if (size < kRecordHead || size > file.size() - at || size > largestRecord)
            break;
        const unsigned function = Word(file, at + 4);
        const int handles = HandleParameters(function);
        if (kRecordHead + 2u * handles > size)
            break;
        bool known = true;
        for (int i = 0; i < handles; ++i)
            known = known && static_cast<int>(Word(file, at + kRecordHead + 2 * i)) < objects;
        if (!known)
            break;
        at += size;
        if (function == 0)
            break;
    }
    return at - recordsAt;
}

std::vector<unsigned char> MetafileToPlay(const std::vector<unsigned char>& file)
{
    if (!IsMetafileData(file.data(), file.size()))
        return {};
    const bool placeable = file.size() >= 4 && DoubleWord(file, 0) == kPlaceableMetafileKey;
    const std::size_t header = placeable ? kPlaceableHeaderSize : 0;
    if (file.size() < header + kMetafileHeaderSize)
        return {};
    const int objects = static_cast<int>(Word(file, header + 10));
    const std::size_t largest = static_cast<std::size_t>(DoubleWord(file, header + 12)) * 2;
    const std::size_t records = header + kMetafileHeaderSize;
    std::vector<unsigned char> played(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(records));
    const std::size_t playable = PlayableMetafileRecords(file, records, objects, largest);
    played.insert(played.end(), file.begin() + static_cast<std::ptrdiff_t>(records),
                  file.begin() + static_cast<std::ptrdiff_t>(records + playable));
    // The player wants its end record; a refused record ends the drawing there.
    if (playable < kRecordHead || Word(played, played.size() - 2) != 0 || DoubleWord(played, played.size() - kRecordHead) != 3)
        played.insert(played.end(), std::begin(kEndRecord), std::end(kEndRecord));
    SetMetafileSizes(played, header);
    return played;
}

QImage ProjectMetafile(const std::string& path, int width, int height)
{
    const std::vector<unsigned char> file = ReadAll(path);
    std::vector<unsigned char> played = MetafileToPlay(file);
    if (played.empty())
        return {};
    const bool placeable = DoubleWord(file, 0) == kPlaceableMetafileKey;
    wmfD_Rect frame{};
    if (placeable) {
        const int left = SignedWord(file, 6), top = SignedWord(file, 8);
        const int right = SignedWord(file, 10), bottom = SignedWord(file, 12);
        const int inch = static_cast<int>(Word(file, 14));
        if (right <= left || bottom <= top || inch <= 0)
            return {};
        // libwmf's frame is in points.
        const float points = 72.0f / static_cast<float>(inch);
        frame.TL.x = left * points;
        frame.TL.y = top * points;
        frame.BR.x = right * points;
        frame.BR.y = bottom * points;
        if (width <= 0 || height <= 0) {
            width = (right - left) * 96 / inch;
            height = (bottom - top) * 96 / inch;
        }
    }
    return Play(played, placeable ? &frame : nullptr, width, height);
}
