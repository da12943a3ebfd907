// A Susie import plug-in for the bridge's tests, built as ".spi" modules: TestSusie (two filters,
// with GetPreview), NoPreview (one filter, without it) and Archive (an archive plug-in's
// version, which the bridge refuses).
//
// Its pictures: "TSUS", width and height (16-bit), bits per pixel (8 or 24), a mode byte, then
// the pixels top row first, packed. Modes: 0 plain; 1 readable only from a file (every call on
// memory fails); 2 a bits block one row short; 3 a compressed bitmap; 4 a header whose colour
// table runs past its block.

#include "plugins/decoders/SpiBridge/SusiePlugin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    int bits = 0;
    int mode = 0;
    std::vector<unsigned char> pixels;
};

std::string g_lastFile;

#if defined(SUSIE_ARCHIVE)
const char* const kInfo[] = {"00AM", "Test archives", "*.tar", "Test archives"};
#elif defined(SUSIE_NO_PREVIEW)
const char* const kInfo[] = {"00IN", "Test pictures without previews", "*.tnp", "Pictures without previews"};
#else
const char* const kInfo[] = {"00IN", "Test pictures", "*.tsu;*.tsx", "Test pictures", "*.tsb", "Test banks"};
#endif

bool Parse(const unsigned char* data, std::size_t size, bool headerOnly, Picture* picture)
{
    if (size < 10 || std::memcmp(data, "TSUS", 4) != 0)
        return false;
    picture->width = data[4] | data[5] << 8;
    picture->height = data[6] | data[7] << 8;
    picture->bits = data[8];
    picture->mode = data[9];
    if (picture->width == 0 || picture->height == 0 || (picture->bits != 8 && picture->bits != 24))
        return false;
    if (headerOnly)
        return true;
    const std::size_t bytes = static_cast<std::size_t>(picture->width) * picture->height * (picture->bits / 8);
    if (size - 10 < bytes)
        return false;
    picture->pixels.assign(data + 10, data + 10 + bytes);
    return true;
}

// The picture from memory (flag 1) or from the file named by data (flag 0).
bool Load(const char* data, long length, unsigned flag, bool headerOnly, Picture* picture)
{
    if (flag & 1) {
        if (!Parse(reinterpret_cast<const unsigned char*>(data), static_cast<std::size_t>(length), headerOnly, picture))
            return false;
        return picture->mode != 1;
    }
    g_lastFile = data;
    std::FILE* file = std::fopen(data, "rb");
    if (!file)
        return false;
    std::vector<unsigned char> bytes;
    unsigned char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof(chunk), file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    return Parse(bytes.data(), bytes.size(), headerOnly, picture);
}

void Put32(unsigned char* p, unsigned v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The picture, every step-th pixel both ways, as a BITMAPINFO and a bottom-up bits block.
int MakeDib(const Picture& picture, int step, void** header, void** bits, SusieProgress progress, long user)
{
    const int width = (picture.width + step - 1) / step;
    const int height = (picture.height + step - 1) / step;
    const int bpp = picture.bits / 8;
    const std::size_t stride = (static_cast<std::size_t>(width) * picture.bits + 31) / 32 * 4;
    const int colours = picture.bits == 8 ? 256 : 0;
    const std::size_t headerSize = 40 + 4 * static_cast<std::size_t>(colours) - (picture.mode == 4 ? 8 : 0);
    auto* h = static_cast<unsigned char*>(std::calloc(1, headerSize));
    const std::size_t rowsKept = static_cast<std::size_t>(height) - (picture.mode == 2 ? 1 : 0);
    auto* b = static_cast<unsigned char*>(std::calloc(1, stride * rowsKept + (rowsKept ? 0 : 1)));
    Put32(h, 40);
    Put32(h + 4, static_cast<unsigned>(width));
    Put32(h + 8, static_cast<unsigned>(height));
    h[12] = 1;
    h[14] = static_cast<unsigned char>(picture.bits);
    Put32(h + 16, picture.mode == 3 ? 1 : 0);
    for (int i = 0; i < colours && 40 + 4 * static_cast<std::size_t>(i) + 4 <= headerSize; ++i)
        h[40 + 4 * i] = h[41 + 4 * i] = h[42 + 4 * i] = static_cast<unsigned char>(i);
    for (int y = 0; y < height; ++y) {
        if (progress && progress(y, height, user)) {
            std::free(h);
            std::free(b);
            return 1;
        }
        if (static_cast<std::size_t>(height - 1 - y) >= rowsKept)
            continue;
        unsigned char* row = b + stride * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const unsigned char* from =
                picture.pixels.data() +
                (static_cast<std::size_t>(y * step) * picture.width + static_cast<std::size_t>(x * step)) * bpp;
            for (int c = 0; c < bpp; ++c)
                row[x * bpp + c] = from[bpp - 1 - c]; // red, green, blue become blue, green, red
        }
    }
    *header = h;
    *bits = b;
    return 0;
}

} // namespace

TEST_EXPORT int GetPluginInfo(int index, char* buffer, int length)
{
    if (index < 0 || index >= static_cast<int>(sizeof(kInfo) / sizeof(kInfo[0])) || length <= 0)
        return 0;
    std::snprintf(buffer, static_cast<std::size_t>(length), "%s", kInfo[index]);
    return static_cast<int>(std::strlen(buffer));
}

TEST_EXPORT int IsSupported(const char*, void* firstBytes)
{
    return std::memcmp(firstBytes, "TSUS", 4) == 0;
}

TEST_EXPORT int GetPictureInfo(const char* data, long length, unsigned flag, SusiePictureInfo* info)
{
    Picture picture;
    if (!Load(data, length, flag, true, &picture))
        return 2;
    std::memset(info, 0, sizeof(*info));
    info->width = picture.width;
    info->height = picture.height;
    info->colourDepth = static_cast<short>(picture.bits);
    info->info = std::malloc(8);
    return 0;
}

TEST_EXPORT int GetPicture(const char* data, long length, unsigned flag, void** header, void** bits,
                           SusieProgress progress, long user)
{
    Picture picture;
    if (!Load(data, length, flag, false, &picture))
        return 2;
    return MakeDib(picture, 1, header, bits, progress, user);
}

#if !defined(SUSIE_NO_PREVIEW)
TEST_EXPORT int GetPreview(const char* data, long length, unsigned flag, void** header, void** bits,
                           SusieProgress progress, long user)
{
    Picture picture;
    if (!Load(data, length, flag, false, &picture))
        return 2;
    return MakeDib(picture, 2, header, bits, progress, user);
}
#endif

// What the tests ask of the module: the last file it was given.
TEST_EXPORT const char* TestSusieLastFile()
{
    return g_lastFile.c_str();
}
