#include "plugins/IDE_QORStd/Orientation.h"

#include "platform/settings/Registry.h"

#include <atomic>
#include <mutex>
#include <cstdlib>
#include <cstring>

namespace qorstd {

namespace {

constexpr const char* kPlugInKey = "Software\\Qor Systems\\PlugIns\\IDE_QORStd";

// -1 until the switch is first read.
std::atomic<int> exifRotate{-1};

int ReadExifRotateFromStore()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kPlugInKey, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return 1;
    DWORD type = 0;
    DWORD value = 1;
    DWORD size = sizeof(value);
    const LONG result = RegQueryValueEx(key, "ExifRotate", &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value))
        return 1;
    return value != 0 ? 1 : 0;
}

// The module keeps no connection to the settings store between reads: the host may unload it
// at any time, and the switch is read seldom.
int ReadExifRotate()
{
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    const int value = ReadExifRotateFromStore();
    RegCloseStores();
    return value;
}

std::uint32_t Get32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void Put32(std::uint8_t* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t Stride(std::uint64_t width, unsigned bits)
{
    return (width * bits + 31) / 32 * 4;
}

// Copies the pixel at x of a source row to x of a destination row.
void CopyPixel(const std::uint8_t* from, std::uint64_t fromX, std::uint8_t* to, std::uint64_t toX, unsigned bits)
{
    if (bits >= 8) {
        const unsigned bytes = bits / 8;
        std::memcpy(to + toX * bytes, from + fromX * bytes, bytes);
        return;
    }
    const unsigned perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    const unsigned fromShift = 8 - bits * (1 + static_cast<unsigned>(fromX % perByte));
    const unsigned toShift = 8 - bits * (1 + static_cast<unsigned>(toX % perByte));
    const unsigned value = (from[fromX / perByte] >> fromShift) & mask;
    std::uint8_t& target = to[toX / perByte];
    target = static_cast<std::uint8_t>((target & ~(mask << toShift)) | (value << toShift));
}

// The source position of destination pixel (X, Y) of a picture w x h stored with orientation.
void SourceOf(int orientation, std::int64_t X, std::int64_t Y, std::int64_t w, std::int64_t h, std::int64_t* x,
              std::int64_t* y)
{
    switch (orientation) {
    case 2: *x = w - 1 - X; *y = Y; break;
    case 3: *x = w - 1 - X; *y = h - 1 - Y; break;
    case 4: *x = X; *y = h - 1 - Y; break;
    case 5: *x = Y; *y = X; break;
    case 6: *x = Y; *y = h - 1 - X; break;
    case 7: *x = w - 1 - Y; *y = h - 1 - X; break;
    case 8: *x = w - 1 - Y; *y = X; break;
    default: *x = X; *y = Y; break;
    }
}

// Transforms as 2 x 2 matrices acting on centred coordinates (y downwards), by code.
struct Matrix {
    int a, b, c, d; // (x, y) -> (a x + b y, c x + d y)
};
constexpr Matrix kMatrices[8] = {
    {1, 0, 0, 1},   // none
    {-1, 0, 0, 1},  // mirror left to right
    {1, 0, 0, -1},  // mirror top to bottom
    {0, 1, 1, 0},   // transpose
    {0, -1, -1, 0}, // transverse
    {0, -1, 1, 0},  // 90 degrees clockwise
    {-1, 0, 0, -1}, // 180 degrees
    {0, 1, -1, 0},  // 270 degrees clockwise
};

} // namespace

bool ExifRotateOn()
{
    int value = exifRotate.load();
    if (value < 0) {
        value = ReadExifRotate();
        exifRotate.store(value);
    }
    return value != 0;
}

void ReloadExifRotateSetting()
{
    exifRotate.store(ReadExifRotate());
}

void* OrientDib(const void* dib, std::size_t blockSize, int orientation)
{
    const auto* block = static_cast<const std::uint8_t*>(dib);
    if (!block || blockSize < 40 || Get32(block) != 40)
        return nullptr;
    const auto width = static_cast<std::int32_t>(Get32(block + 4));
    const auto storedHeight = static_cast<std::int32_t>(Get32(block + 8));
    const unsigned bits = static_cast<unsigned>(block[14] | block[15] << 8);
    const bool bottomUp = storedHeight > 0;
    const std::int64_t height = bottomUp ? storedHeight : -static_cast<std::int64_t>(storedHeight);
    if (width <= 0 || height <= 0 || Get32(block + 16) != 0 ||
        (bits != 1 && bits != 2 && bits != 4 && bits % 8 != 0) || bits == 0 || bits > 64)
        return nullptr;
    // The colour table as the host reads it: biClrUsed entries when it is smaller than full.
    const std::uint64_t full = bits <= 8 ? 1u << bits : 0;
    const std::uint32_t used = Get32(block + 32);
    const std::uint64_t entries = full && used != 0 && used < full ? used : full;
    const std::uint64_t head = 40 + 4 * entries;
    const std::uint64_t stride = Stride(static_cast<std::uint64_t>(width), bits);
    if (head > blockSize || stride * static_cast<std::uint64_t>(height) > blockSize - head)
        return nullptr;
    const bool swap = SwapsSides(orientation);
    const std::int64_t outWidth = swap ? height : width;
    const std::int64_t outHeight = swap ? width : height;
    const std::uint64_t outStride = Stride(static_cast<std::uint64_t>(outWidth), bits);
    const std::uint64_t outSize = head + outStride * static_cast<std::uint64_t>(outHeight);
    if (outSize > 0x7FFFFFFFu)
        return nullptr;
    auto* out = static_cast<std::uint8_t*>(std::calloc(1, outSize));
    if (!out)
        return nullptr;
    std::memcpy(out, block, head);
    Put32(out + 4, static_cast<std::uint32_t>(outWidth));
    Put32(out + 8, static_cast<std::uint32_t>(outHeight));
    Put32(out + 20, static_cast<std::uint32_t>(outStride * static_cast<std::uint64_t>(outHeight)));
    const std::uint8_t* rows = block + head;
    std::uint8_t* outRows = out + head;
    for (std::int64_t Y = 0; Y < outHeight; ++Y) {
        std::uint8_t* to = outRows + static_cast<std::uint64_t>(outHeight - 1 - Y) * outStride;
        for (std::int64_t X = 0; X < outWidth; ++X) {
            std::int64_t x = 0;
            std::int64_t y = 0;
            SourceOf(orientation, X, Y, width, height, &x, &y);
            const std::int64_t row = bottomUp ? height - 1 - y : y;
            CopyPixel(rows + static_cast<std::uint64_t>(row) * stride, static_cast<std::uint64_t>(x), to,
                      static_cast<std::uint64_t>(X), bits);
        }
    }
    return out;
}

int TransformForOrientation(int orientation)
{
    static const int kCodes[9] = {kTransformNone,      kTransformNone,       kTransformFlipHorizontal,
                                  kTransformRotate180, kTransformFlipVertical, kTransformTranspose,
                                  kTransformRotate90,  kTransformTransverse, kTransformRotate270};
    return orientation >= 1 && orientation <= 8 ? kCodes[orientation] : kTransformNone;
}

int CombineTransforms(int first, int second)
{
    if (first < 0 || first > 7 || second < 0 || second > 7)
        return kTransformNone;
    const Matrix& f = kMatrices[first];
    const Matrix& s = kMatrices[second];
    const Matrix m = {s.a * f.a + s.b * f.c, s.a * f.b + s.b * f.d, s.c * f.a + s.d * f.c, s.c * f.b + s.d * f.d};
    for (int code = 0; code < 8; ++code) {
        const Matrix& k = kMatrices[code];
        if (k.a == m.a && k.b == m.b && k.c == m.c && k.d == m.d)
            return code;
    }
    return kTransformNone;
}

} // namespace qorstd
