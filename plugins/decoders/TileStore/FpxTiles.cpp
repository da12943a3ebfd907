#include "plugins/decoders/TileStore/FpxTiles.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace fpx {

namespace {

constexpr std::size_t kPixels = kTileSide * kTileSide;

// The integer parts of i x k for every byte i, one table per factor.
struct YccTables {
    std::array<int, 256> luma{};       // 1.35638 (red, green, blue)
    std::array<int, 256> c1Green{};    // -0.43018
    std::array<int, 256> c1Blue{};     // 2.21802
    std::array<int, 256> c2Red{};      // 1.82153
    std::array<int, 256> c2Green{};    // -0.92725
    std::array<int, 256> aRed{};       // -0.97787
    std::array<int, 256> aGreen{};     // 0.76133
    std::array<int, 256> aBlue{};      // -1.35638

    YccTables()
    {
        for (int i = 0; i < 256; ++i) {
            const double v = i;
            luma[i] = static_cast<int>(v * 1.35638);
            c1Green[i] = static_cast<int>(v * -0.43018);
            c1Blue[i] = static_cast<int>(v * 2.21802);
            c2Red[i] = static_cast<int>(v * 1.82153);
            c2Green[i] = static_cast<int>(v * -0.92725);
            aRed[i] = static_cast<int>(v * -0.97787);
            aGreen[i] = static_cast<int>(v * 0.76133);
            aBlue[i] = static_cast<int>(v * -1.35638);
        }
    }
};

const YccTables& Tables()
{
    static const YccTables tables;
    return tables;
}

std::uint8_t Clamp(int v)
{
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

} // namespace

void YccToBgr(int y, int c1, int c2, int opacity, std::uint8_t* bgr)
{
    const YccTables& t = Tables();
    bgr[2] = Clamp(t.luma[y] + t.c2Red[c2] + t.aRed[opacity]);
    bgr[1] = Clamp(t.luma[y] + t.c1Green[c1] + t.c2Green[c2] + t.aGreen[opacity]);
    bgr[0] = Clamp(t.luma[y] + t.c1Blue[c1] + t.aBlue[opacity]);
}

bool ConvertSamples(const TileFormat& format, const std::uint8_t* samples, std::uint8_t* pixels)
{
    const int n = format.channels;
    switch (format.colourSpace) {
    case kMonochrome:
        if (n > 2)
            return false;
        for (std::size_t i = 0; i < kPixels; ++i)
            pixels[i] = samples[i * static_cast<std::size_t>(n)];
        return true;
    case kPhotoYcc:
        if (n < 3)
            return false;
        for (std::size_t i = 0; i < kPixels; ++i) {
            const std::uint8_t* s = samples + i * static_cast<std::size_t>(n);
            YccToBgr(s[0], s[1], s[2], n == 4 ? s[3] : 255, pixels + 3 * i);
        }
        return true;
    case kRgb:
        if (n < 3)
            return false;
        for (std::size_t i = 0; i < kPixels; ++i) {
            const std::uint8_t* s = samples + i * static_cast<std::size_t>(n);
            pixels[3 * i] = s[2];
            pixels[3 * i + 1] = s[1];
            pixels[3 * i + 2] = s[0];
        }
        return true;
    default:
        return false;
    }
}

bool FillOneColour(const TileFormat& format, std::uint32_t subtype, std::uint8_t* pixels)
{
    const std::uint8_t b0 = static_cast<std::uint8_t>(subtype);
    const std::uint8_t b1 = static_cast<std::uint8_t>(subtype >> 8);
    const std::uint8_t b2 = static_cast<std::uint8_t>(subtype >> 16);
    std::uint8_t bgr[3] = {b2, b1, b0};
    switch (format.colourSpace) {
    case kMonochrome:
        if (format.BytesPerPixel() != 1)
            return false;
        std::memset(pixels, b0, kPixels);
        return true;
    case kPhotoYcc:
        YccToBgr(b0, b1, b2, 255, bgr);
        [[fallthrough]];
    case kRgb:
        if (format.BytesPerPixel() != 3)
            return false;
        for (std::size_t i = 0; i < kPixels; ++i)
            std::memcpy(pixels + 3 * i, bgr, 3);
        return true;
    default:
        return false;
    }
}

// ---- JPEG tiles ------------------------------------------------------------------------

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void ExitOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void Quiet(j_common_ptr, int) {}

// How a tile's JPEG stream is read: with the library's own colour conversion (the subtype's
// byte 2 is 1) or its components as they are.
enum class Reading { Grey, Bgr, YccOpacity, Raw };

Reading ReadingFor(const TileFormat& format, int converted)
{
    if (format.channels == 1 || (converted == 1 && format.channels == 2))
        return Reading::Grey;
    if (converted == 1)
        return format.channels == 3 ? Reading::Bgr : Reading::YccOpacity;
    return Reading::Raw;
}

// The libjpeg calls of one tile behind the error jump; nothing of this frame changes after
// setjmp. The decoded rows go to out, components a pixel.
bool ReadJpeg(jpeg_decompress_struct* info, ErrorManager* error, const std::uint8_t* tables, std::size_t tablesSize,
              const std::uint8_t* data, std::size_t size, Reading reading, int components, std::uint8_t* out)
{
    if (setjmp(error->jump))
        return false;
    if (tables) {
        jpeg_mem_src(info, tables, static_cast<unsigned long>(tablesSize));
        if (jpeg_read_header(info, FALSE) != JPEG_HEADER_TABLES_ONLY)
            return false;
    }
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (info->image_width != kTileSide || info->image_height != kTileSide || info->num_components != components)
        return false;
    switch (reading) {
    case Reading::Grey:
        info->out_color_space = components == 1 ? JCS_GRAYSCALE : JCS_UNKNOWN;
        if (components != 1)
            info->jpeg_color_space = JCS_UNKNOWN;
        break;
    case Reading::Bgr:
        info->jpeg_color_space = JCS_YCbCr;
        info->out_color_space = JCS_EXT_BGR;
        break;
    case Reading::YccOpacity:
        // YCC with a fourth channel goes through the library's YCCK path: red, green and
        // blue come inverted, the fourth channel as it is.
        info->jpeg_color_space = JCS_YCCK;
        info->out_color_space = JCS_CMYK;
        break;
    case Reading::Raw:
        info->jpeg_color_space = JCS_UNKNOWN;
        info->out_color_space = JCS_UNKNOWN;
        break;
    }
    info->dct_method = JDCT_ISLOW;
    jpeg_start_decompress(info);
    if (info->output_width != kTileSide || info->output_height != kTileSide)
        return false;
    const std::size_t rowBytes = kTileSide * static_cast<std::size_t>(info->output_components);
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = out + rowBytes * info->output_scanline;
        if (jpeg_read_scanlines(info, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(info);
    return true;
}

} // namespace

bool DecodeJpegTile(const TileFormat& format, std::uint32_t subtype, const std::uint8_t* tables, std::size_t tablesSize,
                    const std::uint8_t* data, std::size_t size, std::uint8_t* pixels)
{
    if (format.channels < 1 || format.channels > 4 || size == 0)
        return false;
    const int converted = static_cast<int>(subtype >> 16 & 0xFF);
    const Reading reading = ReadingFor(format, converted);
    // Samples without the library's conversion are the colour space's own: only 0 says so.
    if (reading == Reading::Raw && converted != 0)
        return false;
    std::vector<std::uint8_t> decoded(kPixels * 4);
    jpeg_decompress_struct info{};
    ErrorManager error{};
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = ExitOnError;
    error.base.emit_message = Quiet;
    jpeg_create_decompress(&info);
    const bool read =
        ReadJpeg(&info, &error, tables, tablesSize, data, size, reading, format.channels, decoded.data());
    jpeg_destroy_decompress(&info);
    if (!read)
        return false;
    switch (reading) {
    case Reading::Grey:
        for (std::size_t i = 0; i < kPixels; ++i)
            pixels[i] = decoded[i * static_cast<std::size_t>(format.channels)];
        return true;
    case Reading::Bgr:
        std::memcpy(pixels, decoded.data(), kPixels * 3);
        return true;
    case Reading::YccOpacity:
        // The opacity goes; red, green and blue come back from their inversion.
        for (std::size_t i = 0; i < kPixels; ++i) {
            pixels[3 * i] = static_cast<std::uint8_t>(255 - decoded[4 * i + 2]);
            pixels[3 * i + 1] = static_cast<std::uint8_t>(255 - decoded[4 * i + 1]);
            pixels[3 * i + 2] = static_cast<std::uint8_t>(255 - decoded[4 * i]);
        }
        return true;
    case Reading::Raw:
        return ConvertSamples(format, decoded.data(), pixels);
    }
    return false;
}

// ---- Turning ---------------------------------------------------------------------------

void TurnPixels(const std::uint8_t* source, std::int32_t width, std::int32_t height, int bytesPerPixel, int angle,
                std::uint8_t* dibRows, std::uint64_t dibStride)
{
    const bool sideways = angle == 90 || angle == 270;
    const std::int64_t outHeight = sideways ? width : height;
    const std::size_t bpp = static_cast<std::size_t>(bytesPerPixel);
    const std::size_t sourceStride = static_cast<std::size_t>(width) * bpp;
    for (std::int64_t y = 0; y < height; ++y) {
        const std::uint8_t* row = source + static_cast<std::size_t>(y) * sourceStride;
        for (std::int64_t x = 0; x < width; ++x) {
            // The picture position (X, Y from the top) of source pixel (x, y).
            std::int64_t X = x, Y = y;
            switch (angle) {
            case 90: X = height - 1 - y; Y = x; break;
            case 180: X = width - 1 - x; Y = height - 1 - y; break;
            case 270: X = y; Y = width - 1 - x; break;
            default: break;
            }
            std::uint8_t* to = dibRows + static_cast<std::uint64_t>(outHeight - 1 - Y) * dibStride +
                               static_cast<std::uint64_t>(X) * bpp;
            std::memcpy(to, row + static_cast<std::size_t>(x) * bpp, bpp);
        }
    }
}

} // namespace fpx
