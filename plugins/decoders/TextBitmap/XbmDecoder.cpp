#include "plugins/decoders/TextBitmap/XbmDecoder.h"

#include "plugins/decoders/TextBitmap/TextScan.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

constexpr std::uint32_t kFormatCode = LVX_FORMAT_CODE('X', 'B', 'M', 0);
constexpr std::size_t kMaxHeaderLine = 4095;
constexpr std::size_t kMaxDeclarationLine = 100;
// A page's rows, header and palette must fit a DIB's 32-bit size.
constexpr std::uint64_t kMaxRowBytes = 0x7FFFFFFFu - 48;
// Entry 0 white, entry 1 black: a set bit is a black pixel.
constexpr std::uint8_t kPalette[8] = {255, 255, 255, 0, 0, 0, 0, 0};
// The bits of a 4-bit value in reverse order.
constexpr std::uint8_t kReversed[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};

// A hexadecimal digit's value; 'x' counts as 0 and everything else is no digit (-1).
int Digit(std::uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c == 'x' ? 0 : -1;
}

} // namespace

XbmDecoder::XbmDecoder(const IdpOpenRecord& source) : TextDecoder(source, kFormatCode, 1, 1) {}

// A "#define name value" line whose text holds the suffix.
int32_t XbmDecoder::ReadDefine(const char* suffix, std::uint32_t* value)
{
    std::string line;
    if (!SkipSpace() || !ReadLine(&line, kMaxHeaderLine) || line.empty())
        return kIdpUnknownFormat;
    const ScannedFields fields = ScanText(line, "#define %s %u");
    if (line.find(suffix) == std::string::npos || fields.count != 2)
        return kIdpUnknownFormat;
    *value = fields.numbers[0];
    return kIdpOk;
}

int32_t XbmDecoder::ReadHeader()
{
    position_ = source_.data;
    const int first = Peek();
    if (first < 0)
        return kIdpInternal;
    if (first == 0 || !SkipSpace())
        return kIdpUnknownFormat;
    if (Peek() == '/') {
        ++position_;
        if (Peek() != '*')
            return kIdpUnknownFormat;
        ++position_;
        for (int previous = 0;;) {
            const int c = Peek();
            if (c <= 0)
                return kIdpUnknownFormat;
            ++position_;
            if (previous == '*' && c == '/')
                break;
            previous = c;
        }
    }
    if (const int32_t result = ReadDefine("_width", &width_); result != kIdpOk)
        return result;
    if (const int32_t result = ReadDefine("_height", &height_); result != kIdpOk)
        return result;
    // A bitmap without pixels, or one whose rows no DIB can hold, is not a picture to show.
    stride_ = static_cast<std::size_t>(DibStride(width_, 1));
    if (width_ == 0 || height_ == 0 || width_ > 0x7FFFFFFFu || height_ > 0x7FFFFFFFu ||
        static_cast<std::uint64_t>(stride_) * height_ > kMaxRowBytes)
        return kIdpUnknownFormat;
    headerEnd_ = GetOffset();
    return kIdpOk;
}

// The next value: the two characters after the next 'x', read as hexadecimal digits with their
// bits reversed; a single digit is the whole value. The position stays on the second digit.
std::uint8_t XbmDecoder::NextValue(int32_t* result)
{
    do {
        if (position_ >= end_ || ByteAt(++position_) == 0) {
            *result = kIdpCorrupt;
            return 0;
        }
    } while (*position_ != 'x');
    const int high = Digit(ByteAt(position_ + 1));
    const int low = Digit(ByteAt(position_ + 2));
    position_ = position_ + 2 < end_ ? position_ + 2 : end_;
    const int value = high < 0 ? 0 : low < 0 ? high : high * 16 + low;
    return static_cast<std::uint8_t>(kReversed[value >> 4] | kReversed[value & 15] << 4);
}

int32_t XbmDecoder::DecodeRow(std::uint8_t* row)
{
    if (rowsDone_ >= height_)
        return kIdpInternal;
    const std::size_t bytes = (static_cast<std::size_t>(width_) + 7) / 8;
    int32_t result = kIdpOk;
    for (std::size_t i = 0; i < bytes && result == kIdpOk; ++i)
        row[i] = NextValue(&result);
    if (result != kIdpOk)
        return result;
    std::memset(row + bytes, 255, stride_ - bytes);
    ++rowsDone_;
    return kIdpOk;
}

int32_t XbmDecoder::PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* info)
{
    row_.reset();
    progress_.Keep(params);
    if (const int32_t result = EnsureHeader(); result != kIdpOk)
        return result;
    info->order = LVX_IDP_ORDER_TOP_DOWN;
    info->width = static_cast<int32_t>(width_);
    info->height = static_cast<int32_t>(height_);
    info->bitsPerPixel = 1;
    info->paletteCount = 2;
    std::memcpy(info->palette, kPalette, sizeof(kPalette));
    // Every decode starts after the header, however far an earlier one got.
    position_ = source_.data + headerEnd_;
    if (!MakeAllAvailable()) {
        TextDiagnostic("XBM PageDecodeStart", 458, "ERROR using FillBuffer");
        return kIdpInternal;
    }
    std::string line;
    if (!SkipSpace() || !ReadLine(&line, kMaxDeclarationLine) || line.empty())
        return kIdpUnknownFormat;
    if (ScanText(line, "static short %s = {").count != 1 && ScanText(line, "static unsigned char %s = {").count != 1 &&
        ScanText(line, "static char %s = {").count != 1)
        return kIdpCorrupt;
    // One row is kept: the step delivers it before the next is decoded.
    row_.reset(new (std::nothrow) std::uint8_t[stride_]);
    rowsDone_ = 0;
    return row_ ? kIdpOk : kIdpNoBitmap;
}

int32_t XbmDecoder::PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    output->dib = nullptr;
    output->metafile = nullptr;
    progress_.Keep(params);
    if (const int32_t result = EnsureHeader(); result != kIdpOk)
        return result;
    position_ = source_.data + headerEnd_;
    if (!SkipSpace() || Peek() == 0 || !MoveTo('{'))
        return kIdpUnknownFormat;
    if (!MakeAllAvailable())
        return kIdpInternal;
    auto* block = static_cast<std::uint8_t*>(std::malloc(stride_ * height_ + 48));
    if (!block)
        return kIdpNoBitmap;
    WriteDibHeader(block, static_cast<int32_t>(width_), static_cast<int32_t>(height_), 1);
    std::memcpy(block + 40, kPalette, sizeof(kPalette));
    // The block is bottom-up: the first row decoded is its last.
    for (rowsDone_ = 0; rowsDone_ < height_;) {
        std::uint8_t* row = block + 48 + static_cast<std::size_t>(height_ - 1 - rowsDone_) * stride_;
        if (const int32_t result = DecodeRowWithProgress(row); result != kIdpOk) {
            TextDiagnostic("XBM Decode", 353, "ERROR %i ON line %i", static_cast<int>(result),
                           static_cast<int>(rowsDone_));
            std::free(block);
            return result;
        }
    }
    output->dib = block;
    return kIdpOk;
}
