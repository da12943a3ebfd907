#include "plugins/decoders/QuickDraw/PictDecoder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kFormatCode = LVX_FORMAT_CODE('P', 'I', 'C', 'T');
constexpr std::size_t kFileHeader = 512;
constexpr std::uint32_t kEndOfPicture = 0xFF;
constexpr std::uint32_t kCompressedQuickTime = 0x8200;

bool IsBitmapOpcode(std::uint32_t op)
{
    return op == 0x90 || op == 0x91 || op == 0x98 || op == 0x99;
}

bool IsDirectOpcode(std::uint32_t op)
{
    return op == 0x9A || op == 0x9B;
}

bool In(std::uint32_t op, std::uint32_t first, std::uint32_t last)
{
    return op >= first && op <= last;
}

// The bytes of an opcode's data whose size is fixed; -1 for the others.
int FixedDataBytes(std::uint32_t op)
{
    switch (op) {
    case 0x00: case 0x17: case 0x18: case 0x19: case 0x1C: case 0x1E:
        return 0;
    case 0x04: case 0x11:
        return 1;
    case 0x03: case 0x05: case 0x08: case 0x0D: case 0x15: case 0x16: case 0x23: case 0xA0:
        return 2;
    case 0x06: case 0x07: case 0x0B: case 0x0C: case 0x0E: case 0x0F: case 0x21:
        return 4;
    case 0x1A: case 0x1B: case 0x1D: case 0x1F: case 0x22:
        return 6;
    case 0x02: case 0x09: case 0x0A: case 0x10: case 0x20:
        return 8;
    case 0x0C00:
        return 24;
    default:
        break;
    }
    if (In(op, 0x30, 0x37) || In(op, 0x40, 0x47) || In(op, 0x50, 0x57))
        return 8;
    if (In(op, 0x38, 0x3F) || In(op, 0x48, 0x4F) || In(op, 0x58, 0x5F) || In(op, 0x78, 0x7F) || In(op, 0x88, 0x8F) ||
        In(op, 0xB0, 0xCF) || In(op, 0x8000, 0x80FF))
        return 0;
    if (In(op, 0x60, 0x67))
        return 12;
    if (In(op, 0x68, 0x6F))
        return 4;
    if (In(op, 0x0100, 0x7FFF))
        return static_cast<int>((op >> 7) & 0xFF);
    return -1;
}

} // namespace

PictDecoder::PictDecoder(const IdpOpenRecord& source) : IdpDecoder(source) {}

// ---- Input --------------------------------------------------------------------------------

int32_t PictDecoder::Skip(std::uint64_t count)
{
    const std::uint64_t offset = GetOffset();
    if (count > source_.size - offset)
        return kIdpCorrupt;
    position_ += count;
    return kIdpOk;
}

int32_t PictDecoder::ReadBytes(std::uint8_t* to, std::size_t count)
{
    return Read(to, count) ? kIdpOk : kIdpCorrupt;
}

int32_t PictDecoder::Read16(std::uint32_t* value)
{
    std::uint8_t bytes[2];
    if (const int32_t result = ReadBytes(bytes, 2); result != kIdpOk)
        return result;
    *value = static_cast<std::uint32_t>(bytes[0]) << 8 | bytes[1];
    return kIdpOk;
}

int32_t PictDecoder::Read32(std::uint32_t* value)
{
    std::uint8_t bytes[4];
    if (const int32_t result = ReadBytes(bytes, 4); result != kIdpOk)
        return result;
    *value = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
             static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
    return kIdpOk;
}

int32_t PictDecoder::ReadRect(Rect* rect)
{
    std::uint8_t bytes[8];
    if (const int32_t result = ReadBytes(bytes, 8); result != kIdpOk)
        return result;
    const auto signed16 = [&](int at) { return static_cast<int>(static_cast<std::int16_t>(bytes[at] << 8 | bytes[at + 1])); };
    rect->top = signed16(0);
    rect->left = signed16(2);
    rect->bottom = signed16(4);
    rect->right = signed16(6);
    return kIdpOk;
}

// ---- Header -------------------------------------------------------------------------------

// A picture may come after a 512-byte file header and, from some writers, 128 more zero bytes.
int32_t PictDecoder::FindPictureStart()
{
    position_ = source_.data;
    if (!RequestMoreData(kFileHeader) || source_.size <= kFileHeader)
        return kIdpCorrupt;
    position_ = source_.data + kFileHeader;
    for (int i = 0; i < 128; ++i, ++position_) {
        if (!RequestMoreData(1) || *position_ != 0) {
            position_ = source_.data + kFileHeader;
            return kIdpOk;
        }
    }
    return kIdpOk;
}

int32_t PictDecoder::ReadHeader()
{
    if (const int32_t result = FindPictureStart(); result != kIdpOk)
        return result;
    // The picture's size and frame are not used.
    if (!RequestMoreData(10))
        return kIdpCorrupt;
    position_ += 10;
    std::uint8_t byte = 0;
    do {
        if (const int32_t result = ReadBytes(&byte, 1); result != kIdpOk)
            return result;
    } while (byte == 0);
    if (byte != 0x11)
        return kIdpUnknownFormat;
    if (const int32_t result = ReadBytes(&byte, 1); result != kIdpOk)
        return result;
    if (byte == 2) {
        std::uint8_t marker = 0;
        if (const int32_t result = ReadBytes(&marker, 1); result != kIdpOk)
            return result;
        if (marker != 0xFF)
            return kIdpUnknownFormat;
    } else if (byte != 1) {
        return kIdpUnknownFormat;
    }
    version_ = byte;
    firstOpcode_ = GetOffset();
    Bitmap bitmap;
    if (const int32_t result = ScanToBitmap(&bitmap); result != kIdpOk)
        return result;
    return TakeGeometry(bitmap);
}

int32_t PictDecoder::TakeGeometry(const Bitmap& bitmap)
{
    const int width = bitmap.bounds.right - bitmap.bounds.left;
    int height = bitmap.bounds.bottom - bitmap.bounds.top;
    if (bitmap.opcode != 0x9B && bitmap.bounds.top != 0)
        --height;
    if (width <= 0 || height <= 0)
        return kIdpCorrupt;
    width_ = width;
    height_ = height;
    depth_ = bitmap.pixelMap ? bitmap.pixelSize : 1;
    switch (depth_) {
    case 1: case 2: case 4: case 8:
        bitsPerChannel_ = static_cast<int32_t>(depth_);
        channels_ = 1;
        break;
    case 16:
        bitsPerChannel_ = 8;
        channels_ = 3;
        break;
    case 32:
        bitsPerChannel_ = 8;
        channels_ = 4;
        break;
    default:
        depth_ = 0;
        bitsPerChannel_ = channels_ = 0;
        return kIdpOk;
    }
    // The page's rows must fit a DIB's 32-bit size.
    if (DibStride(width_, depth_ <= 8 ? 8 : 24) * static_cast<std::uint64_t>(height_) > kMaxPageBytes)
        return kIdpCorrupt;
    return kIdpOk;
}

int32_t PictDecoder::EnsureHeader()
{
    if (!scanned_) {
        headerResult_ = ReadHeader();
        scanned_ = true;
    }
    return headerResult_;
}

int32_t PictDecoder::GetImageInfo(IdpImageInfo* info)
{
    if (const int32_t result = EnsureHeader(); result != kIdpOk)
        return result;
    info->flags = 0;
    info->formatCode = kFormatCode;
    info->width = width_;
    info->height = height_;
    info->bitsPerChannel = bitsPerChannel_;
    info->channels = channels_;
    info->pageCount = 1;
    return kIdpOk;
}

int32_t PictDecoder::GetPageInfo(int32_t page, IdpPageInfo* info)
{
    if (page != 0)
        return kIdpNoSuchPage;
    if (const int32_t result = EnsureHeader(); result != kIdpOk)
        return result;
    info->flags = 0;
    info->width = width_;
    info->height = height_;
    info->bitsPerChannel = bitsPerChannel_;
    info->channels = channels_;
    return kIdpOk;
}

// ---- Opcodes ------------------------------------------------------------------------------

int32_t PictDecoder::ReadOpcode(std::uint32_t* opcode)
{
    if (version_ == 1) {
        std::uint8_t byte = 0;
        const int32_t result = ReadBytes(&byte, 1);
        *opcode = byte;
        return result;
    }
    // A version 2 opcode starts at an even offset.
    if (GetOffset() % 2 != 0 && GetOffset() < source_.size)
        ++position_;
    return Read16(opcode);
}

int32_t PictDecoder::SkipRegion()
{
    std::uint32_t size = 0;
    if (const int32_t result = Read16(&size); result != kIdpOk)
        return result;
    // The size counts its own two bytes.
    if (size < 2)
        return kIdpCorrupt;
    return Skip(size - 2);
}

int32_t PictDecoder::SkipOpcode(std::uint32_t op)
{
    if (const int bytes = FixedDataBytes(op); bytes >= 0)
        return Skip(static_cast<std::uint64_t>(bytes));
    std::uint32_t length = 0;
    int32_t result = kIdpOk;
    if (op == 0x01 || In(op, 0x70, 0x77) || In(op, 0x80, 0x87))
        return SkipRegion();
    if (In(op, 0x12, 0x14))
        return SkipPattern();
    if (In(op, 0x28, 0x2B)) {
        // Text: a place (a point, or one or two offsets of a byte), a count and the characters.
        const std::uint64_t place = op == 0x28 ? 4 : op == 0x2B ? 2 : 1;
        std::uint8_t count = 0;
        if ((result = Skip(place)) != kIdpOk || (result = ReadBytes(&count, 1)) != kIdpOk)
            return result;
        return Skip(count);
    }
    if (In(op, 0x24, 0x27) || In(op, 0x2C, 0x2F) || In(op, 0x92, 0x97) || In(op, 0x9C, 0x9F) || In(op, 0xA2, 0xAF)) {
        if ((result = Read16(&length)) != kIdpOk)
            return result;
        return Skip(length);
    }
    if (op == 0xA1) {
        if ((result = Skip(2)) != kIdpOk || (result = Read16(&length)) != kIdpOk)
            return result;
        return Skip(length);
    }
    if (op == kEndOfPicture || op == 0xFFFF)
        return kIdpTruncated;
    if (op == kCompressedQuickTime)
        return kIdpNotNow;
    // 0xD0-0xFE and 0x8100-0xFFFE: a 32-bit length and that many bytes.
    if ((result = Read32(&length)) != kIdpOk)
        return result;
    return Skip(length);
}

int32_t PictDecoder::ReadPixelMap(Bitmap* bitmap)
{
    std::uint8_t map[36];
    if (const int32_t result = ReadBytes(map, sizeof(map)); result != kIdpOk)
        return result;
    bitmap->pixelSize = static_cast<std::uint32_t>(map[18]) << 8 | map[19];
    bitmap->componentCount = static_cast<std::uint32_t>(map[20]) << 8 | map[21];
    return kIdpOk;
}

int32_t PictDecoder::ReadColourTable(bool keep)
{
    std::uint32_t seed = 0, flags = 0, size = 0;
    int32_t result = kIdpOk;
    if ((result = Read32(&seed)) != kIdpOk || (result = Read16(&flags)) != kIdpOk || (result = Read16(&size)) != kIdpOk)
        return result;
    if (keep)
        std::memset(palette_, 0, sizeof(palette_));
    for (std::uint32_t i = 0; i <= size; ++i) {
        std::uint8_t entry[8];
        if ((result = ReadBytes(entry, sizeof(entry))) != kIdpOk)
            return result;
        // A value is the pixel value the colour stands for; a device's table goes by place.
        const std::uint32_t value = flags & 0x8000 ? i : static_cast<std::uint32_t>(entry[0]) << 8 | entry[1];
        if (!keep || value > 255)
            continue;
        std::uint8_t* slot = palette_ + 4 * value;
        slot[0] = entry[6];
        slot[1] = entry[4];
        slot[2] = entry[2];
        slot[3] = 0;
    }
    return kIdpOk;
}

int32_t PictDecoder::SkipPattern()
{
    std::uint32_t type = 0;
    int32_t result = kIdpOk;
    if ((result = Read16(&type)) != kIdpOk)
        return result;
    if (type == 2)
        return Skip(8 + 5);
    if (type != 1)
        return kIdpOk;
    Bitmap pattern;
    std::uint32_t rowBytes = 0;
    if ((result = Skip(8)) != kIdpOk || (result = Read16(&rowBytes)) != kIdpOk ||
        (result = ReadRect(&pattern.bounds)) != kIdpOk || (result = ReadPixelMap(&pattern)) != kIdpOk ||
        (result = ReadColourTable(false)) != kIdpOk)
        return result;
    if (pattern.pixelSize <= 8)
        rowBytes &= 0x7FFF;
    const int width = pattern.bounds.right - pattern.bounds.left;
    const int rows = pattern.bounds.bottom - pattern.bounds.top;
    if (rows < 0 || width < 0)
        return kIdpCorrupt;
    if (rowBytes == 0)
        rowBytes = static_cast<std::uint32_t>(width) * (pattern.pixelSize == 16 ? 2 : 1);
    if (rowBytes < 8)
        return Skip(static_cast<std::uint64_t>(rowBytes) * static_cast<std::uint64_t>(rows));
    for (int row = 0; row < rows; ++row) {
        std::uint32_t count = 0;
        if (rowBytes > 250) {
            result = Read16(&count);
        } else {
            std::uint8_t byte = 0;
            result = ReadBytes(&byte, 1);
            count = byte;
        }
        if (result != kIdpOk || (result = Skip(count)) != kIdpOk)
            return result;
    }
    return kIdpOk;
}

int32_t PictDecoder::ReadBitmapHeader(std::uint32_t opcode, Bitmap* bitmap)
{
    int32_t result = kIdpOk;
    if ((result = Read16(&bitmap->rowBytesWord)) != kIdpOk || (result = ReadRect(&bitmap->bounds)) != kIdpOk)
        return result;
    bitmap->pixelMap = (bitmap->rowBytesWord & 0x8000) != 0;
    if (bitmap->pixelMap) {
        if ((result = ReadPixelMap(bitmap)) != kIdpOk || (result = ReadColourTable(true)) != kIdpOk)
            return result;
    } else {
        // A bitmap's bits: 0 white, 1 black.
        std::memset(palette_, 0, sizeof(palette_));
        std::memset(palette_, 255, 3);
    }
    // The source and destination rectangles and the transfer mode.
    if ((result = Skip(8 + 8 + 2)) != kIdpOk)
        return result;
    return opcode == 0x91 || opcode == 0x99 ? SkipRegion() : kIdpOk;
}

int32_t PictDecoder::ReadDirectHeader(std::uint32_t opcode, Bitmap* bitmap)
{
    int32_t result = kIdpOk;
    // The base address and the row bytes are not used.
    if ((result = Skip(4 + 2)) != kIdpOk || (result = ReadRect(&bitmap->bounds)) != kIdpOk ||
        (result = ReadPixelMap(bitmap)) != kIdpOk || (result = Skip(8 + 8 + 2)) != kIdpOk)
        return result;
    bitmap->pixelMap = true;
    return opcode == 0x9B ? SkipRegion() : kIdpOk;
}

int32_t PictDecoder::ScanToBitmap(Bitmap* bitmap)
{
    position_ = source_.data + firstOpcode_;
    for (;;) {
        std::uint32_t op = 0;
        if (const int32_t result = ReadOpcode(&op); result != kIdpOk)
            return result;
        bitmap->opcode = op;
        if (IsBitmapOpcode(op))
            return ReadBitmapHeader(op, bitmap);
        if (IsDirectOpcode(op))
            return ReadDirectHeader(op, bitmap);
        if (const int32_t result = SkipOpcode(op); result != kIdpOk)
            return result;
    }
}

// ---- Rows ---------------------------------------------------------------------------------

int32_t PictDecoder::SetUpRows(const Bitmap& bitmap)
{
    const std::uint32_t size = bitmap.pixelMap ? bitmap.pixelSize : 1;
    const std::size_t width = static_cast<std::size_t>(width_);
    pixelSize_ = size;
    componentCount_ = bitmap.componentCount;
    unitBytes_ = size == 16 ? 2 : 1;
    if (IsDirectOpcode(bitmap.opcode)) {
        mode_ = size == 8 ? kBytes : size == 32 ? kPlanes : kPacked;
        rowBytes_ = size == 32 ? 0 : static_cast<std::uint32_t>(width) * (size == 16 ? 2 : 1);
    } else if (bitmap.pixelMap && size == 8) {
        mode_ = kBytes;
        rowBytes_ = bitmap.rowBytesWord & 0x7FFF;
    } else if (bitmap.pixelMap && size == 32) {
        mode_ = kPlanes;
        rowBytes_ = bitmap.rowBytesWord;
    } else {
        mode_ = kPacked;
        rowBytes_ = size == 16 ? bitmap.rowBytesWord : bitmap.rowBytesWord & 0x7FFF;
    }
    if (rowBytes_ == 0 && mode_ != kPlanes)
        rowBytes_ = static_cast<std::uint32_t>(width) * (size == 16 ? 2 : 1);
    // The bytes a row's pixels take, and the most a packed row may unpack to.
    std::size_t needed = 0;
    switch (mode_) {
    case kPlanes:
        if (componentCount_ != 3 && componentCount_ != 4)
            return kIdpCorrupt;
        unpackedLength_ = componentCount_ * width;
        needed = capacity_ = unpackedLength_;
        break;
    case kBytes:
        needed = width;
        capacity_ = 4 * static_cast<std::size_t>(rowBytes_);
        break;
    case kPacked:
        needed = size == 16 ? 2 * width : (width * size + 7) / 8;
        capacity_ = 4 * static_cast<std::size_t>(rowBytes_) + 4;
        break;
    }
    unpacked_.assign(std::max(needed, capacity_), 0);
    // A delivered row is padded to 4 bytes, as a DIB row is.
    row_.assign(static_cast<std::size_t>(DibStride(width_, depth_ <= 8 ? 8 : 24)), 0);
    return kIdpOk;
}

int32_t PictDecoder::UnpackRow()
{
    std::fill(unpacked_.begin(), unpacked_.end(), 0);
    if (mode_ != kPlanes && rowBytes_ < 8)
        return ReadBytes(unpacked_.data(), rowBytes_);
    const std::size_t countWidth = rowBytes_ != 0 ? rowBytes_ : unpackedLength_;
    std::uint32_t count = 0;
    int32_t result = kIdpOk;
    if (countWidth > 250) {
        result = Read16(&count);
    } else {
        std::uint8_t byte = 0;
        result = ReadBytes(&byte, 1);
        count = byte;
    }
    if (result != kIdpOk || !RequestMoreData(count))
        return kIdpCorrupt;
    const std::uint8_t* in = position_;
    const std::uint8_t* end = position_ + count;
    position_ = end;
    std::uint8_t* out = unpacked_.data();
    std::size_t done = 0;
    const std::size_t unit = unitBytes_;
    while (in < end) {
        const std::uint8_t flag = *in++;
        if (flag < 128) {
            const std::size_t bytes = (static_cast<std::size_t>(flag) + 1) * unit;
            if (bytes > static_cast<std::size_t>(end - in) || bytes > capacity_ - done)
                return kIdpCorrupt;
            std::memcpy(out + done, in, bytes);
            in += bytes;
            done += bytes;
        } else if (flag > 128) {
            const std::size_t times = 257 - static_cast<std::size_t>(flag);
            if (unit > static_cast<std::size_t>(end - in) || times * unit > capacity_ - done)
                return kIdpCorrupt;
            if (unit == 1) {
                std::memset(out + done, *in, times);
            } else {
                for (std::size_t i = 0; i < times; ++i)
                    std::memcpy(out + done + i * unit, in, unit);
            }
            in += unit;
            done += times * unit;
        }
    }
    return kIdpOk;
}

int32_t PictDecoder::DecodeRow()
{
    if (const int32_t result = UnpackRow(); result != kIdpOk)
        return result;
    const std::size_t width = static_cast<std::size_t>(width_);
    const std::uint8_t* in = unpacked_.data();
    std::uint8_t* out = row_.data();
    if (mode_ == kPlanes) {
        // Red, green and blue planes, after an alpha plane when there are four.
        const std::uint8_t* red = in + (componentCount_ == 4 ? width : 0);
        const std::uint8_t* green = red + width;
        const std::uint8_t* blue = green + width;
        for (std::size_t x = 0; x < width; ++x, out += 3) {
            out[0] = blue[x];
            out[1] = green[x];
            out[2] = red[x];
        }
    } else if (mode_ == kBytes || pixelSize_ == 8) {
        std::memcpy(out, in, width);
    } else if (pixelSize_ == 16) {
        // Five bits a component, each shifted into the high bits of a byte.
        for (std::size_t x = 0; x < width; ++x, out += 3) {
            const std::uint32_t a = in[2 * x];
            const std::uint32_t b = in[2 * x + 1];
            out[0] = static_cast<std::uint8_t>((b & 0x1F) << 3);
            out[1] = static_cast<std::uint8_t>((((a & 3) << 3) | (b >> 5)) << 3);
            out[2] = static_cast<std::uint8_t>(((a >> 2) & 0x1F) << 3);
        }
    } else {
        // Indices of 1, 2 or 4 bits, the most significant first.
        const std::uint32_t bits = pixelSize_ == 2 || pixelSize_ == 4 ? pixelSize_ : 1;
        const std::uint32_t perByte = 8 / bits;
        const std::uint32_t mask = (1u << bits) - 1;
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t shift = 8 - bits * (static_cast<std::uint32_t>(x % perByte) + 1);
            out[x] = static_cast<std::uint8_t>((in[x / perByte] >> shift) & mask);
        }
    }
    return kIdpOk;
}

// ---- Decoding -----------------------------------------------------------------------------

int32_t PictDecoder::PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* info)
{
    decoding_ = false;
    if (const int32_t result = EnsureHeader(); result != kIdpOk)
        return result;
    progress_ = params ? params->progress : nullptr;
    progressUserData_ = params ? params->progressUserData : nullptr;
    info->order = LVX_IDP_ORDER_TOP_DOWN;
    info->width = width_;
    info->height = height_;
    if (depth_ == 0)
        return kIdpCorrupt;
    info->bitsPerPixel = depth_ <= 8 ? 8 : 24;
    info->paletteCount = depth_ <= 8 ? 1 << depth_ : 0;
    Bitmap bitmap;
    if (ScanToBitmap(&bitmap) != kIdpOk || SetUpRows(bitmap) != kIdpOk)
        return kIdpCorrupt;
    if (depth_ <= 8)
        std::memcpy(info->palette, palette_, sizeof(palette_));
    rowsDone_ = 0;
    decoding_ = true;
    return kIdpOk;
}

int32_t PictDecoder::PageDecodeStep(IdpDecodeStep* step)
{
    if (!decoding_ || rowsDone_ >= height_)
        return kIdpInternal;
    const int32_t y = rowsDone_;
    const int32_t result = DecodeRow();
    ++rowsDone_;
    FillRowStep(step, result == kIdpOk ? row_.data() : nullptr, y, width_, rowsDone_, height_);
    step->unitsDone = rowsDone_;
    step->unitsInAll = height_;
    if (result != kIdpOk) {
        step->band = IdpRect{0, 0, 0, 0};
        return kIdpCorrupt;
    }
    if (progress_ && progress_(progressUserData_, rowsDone_, height_) == 0)
        return kIdpCancelled;
    return kIdpOk;
}

int32_t PictDecoder::PageDecodeStop()
{
    decoding_ = false;
    unpacked_ = {};
    row_ = {};
    rowsDone_ = 0;
    progress_ = nullptr;
    progressUserData_ = nullptr;
    scanned_ = false;
    headerResult_ = kIdpInternal;
    return kIdpOk;
}

int32_t PictDecoder::PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    return DecodeWholePage(params, output);
}
