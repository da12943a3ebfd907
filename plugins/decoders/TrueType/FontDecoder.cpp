#include "plugins/decoders/TrueType/FontDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include FT_OUTLINE_H

namespace {

constexpr std::uint32_t kFormatCode = LVX_FORMAT_CODE('T', 'T', 'F', 0);
constexpr std::uint32_t kReplacement = 0xFFFD;
// The largest sample drawn: a DIB's sizes are 32-bit, and no sample of 100 characters comes
// near this.
constexpr std::int64_t kMaxSide = 1 << 15;
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// Mac Roman's characters from 0x80 on.
constexpr std::uint16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7,
    0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5,
    0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9,
    0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248,
    0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7,
    0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD,
    0x02DB, 0x02C7,
};

void AppendUtf8(std::string* out, std::uint32_t c)
{
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | c >> 6));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | c >> 12));
        out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | c >> 18));
        out->push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The characters of a UTF-8 text; a byte that begins no character is one replacement character.
std::vector<std::uint32_t> DecodeUtf8(const char* text)
{
    std::vector<std::uint32_t> characters;
    const auto* p = reinterpret_cast<const std::uint8_t*>(text);
    while (*p) {
        const std::uint8_t lead = *p;
        const int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
        std::uint32_t c = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
        int i = 1;
        for (; extra > 0 && i <= extra && (p[i] & 0xC0) == 0x80; ++i)
            c = c << 6 | (p[i] & 0x3F);
        if (extra < 0 || i <= extra) {
            characters.push_back(kReplacement);
            ++p;
            continue;
        }
        characters.push_back(c);
        p += i;
    }
    return characters;
}

std::int64_t Pixels(FT_Pos value)
{
    return (static_cast<std::int64_t>(value) + 32) >> 6;
}

} // namespace

std::string FontNameText(std::uint32_t platform, std::uint32_t encoding, const std::uint8_t* bytes, std::size_t length)
{
    std::string text;
    if (platform == 0 || platform == 3 || (platform == 2 && encoding == 1)) {
        for (std::size_t i = 0; i + 1 < length; i += 2) {
            std::uint32_t c = static_cast<std::uint32_t>(bytes[i]) << 8 | bytes[i + 1];
            if (c >= 0xD800 && c < 0xDC00 && i + 3 < length) {
                const std::uint32_t low = static_cast<std::uint32_t>(bytes[i + 2]) << 8 | bytes[i + 3];
                if (low >= 0xDC00 && low < 0xE000) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
            AppendUtf8(&text, c >= 0xD800 && c < 0xE000 ? kReplacement : c);
        }
        return text;
    }
    for (std::size_t i = 0; i < length; ++i)
        AppendUtf8(&text, platform == 1 && bytes[i] >= 0x80 ? kMacRoman[bytes[i] - 0x80] : bytes[i]);
    return text;
}

FontDecoder::FontDecoder(const IdpOpenRecord& source) : IdpDecoder(source) {}

FontDecoder::~FontDecoder()
{
    if (face_)
        FT_Done_Face(face_);
    if (library_)
        FT_Done_FreeType(library_);
}

// ---- The font's name ----------------------------------------------------------------------

int32_t FontDecoder::ReadAt(std::uint64_t offset, void* to, std::size_t count)
{
    if (offset >= source_.size || count > source_.size - offset)
        return kIdpInternal;
    position_ = source_.data + offset;
    return Read(to, count) ? kIdpOk : kIdpInternal;
}

int32_t FontDecoder::Read16At(std::uint64_t offset, std::uint32_t* value)
{
    std::uint8_t bytes[2];
    const int32_t result = ReadAt(offset, bytes, 2);
    *value = static_cast<std::uint32_t>(bytes[0]) << 8 | bytes[1];
    return result;
}

int32_t FontDecoder::Read32At(std::uint64_t offset, std::uint32_t* value)
{
    std::uint8_t bytes[4];
    const int32_t result = ReadAt(offset, bytes, 4);
    *value = static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
             static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
    return result;
}

int32_t FontDecoder::FindNameTable(std::uint32_t* offset)
{
    char tag[4];
    int32_t result = ReadAt(0, tag, 4);
    std::uint32_t directory = 0;
    // A collection's header is no table directory: its first font's is.
    if (result == kIdpOk && std::memcmp(tag, "ttcf", 4) == 0)
        result = Read32At(12, &directory);
    std::uint32_t tables = 0;
    if (result != kIdpOk || (result = Read16At(std::uint64_t{directory} + 4, &tables)) != kIdpOk)
        return result;
    for (std::uint32_t i = 0; i < tables; ++i) {
        const std::uint64_t record = std::uint64_t{directory} + 12 + 16 * std::uint64_t{i};
        if ((result = ReadAt(record, tag, 4)) != kIdpOk)
            return result;
        if (std::memcmp(tag, "name", 4) == 0)
            return Read32At(record + 8, offset);
    }
    return kIdpInternal;
}

int32_t FontDecoder::ReadFaceName()
{
    if (!source_.name)
        return kIdpInternal;
    position_ = source_.data;
    if (!RequestMoreData(kMinimumFile))
        return kIdpCorrupt;
    std::uint32_t table = 0, count = 0, storage = 0;
    int32_t result = FindNameTable(&table);
    if (result != kIdpOk || (result = Read16At(std::uint64_t{table} + 2, &count)) != kIdpOk ||
        (result = Read16At(std::uint64_t{table} + 4, &storage)) != kIdpOk)
        return result;
    // Records: platform, encoding, language, name, length, offset. With few records the full
    // name; with more, the family name of the first US English record from the first Windows
    // one on.
    const auto field = [&](std::uint32_t i, int at, std::uint32_t* value) {
        return Read16At(std::uint64_t{table} + 6 + 12 * std::uint64_t{i} + 2 * static_cast<std::uint64_t>(at), value);
    };
    std::uint32_t chosen = count;
    std::uint32_t first = 0;
    if (count > 8) {
        for (std::uint32_t platform = 0; first < count; ++first)
            if ((result = field(first, 0, &platform)) != kIdpOk || platform == 3)
                break;
    }
    for (std::uint32_t i = first, language = 0, name = 0; i < count && result == kIdpOk; ++i) {
        if ((result = field(i, 3, &name)) != kIdpOk)
            break;
        if (count <= 8 ? name == 4 : (name == 1 && (result = field(i, 2, &language)) == kIdpOk && language == 1033)) {
            chosen = i;
            break;
        }
    }
    if (result != kIdpOk || chosen == count)
        return kIdpInternal;
    std::uint32_t platform = 0, encoding = 0, length = 0, offset = 0;
    if ((result = field(chosen, 0, &platform)) != kIdpOk || (result = field(chosen, 1, &encoding)) != kIdpOk ||
        (result = field(chosen, 4, &length)) != kIdpOk || (result = field(chosen, 5, &offset)) != kIdpOk)
        return result;
    std::vector<std::uint8_t> bytes(length);
    if (length && (result = ReadAt(std::uint64_t{table} + storage + offset, bytes.data(), length)) != kIdpOk)
        return result;
    faceName_ = FontNameText(platform, encoding, bytes.data(), bytes.size());
    return kIdpOk;
}

// ---- The sample ---------------------------------------------------------------------------

int32_t FontDecoder::OpenFace()
{
    if (!MakeAvailable(source_.size) || FT_Init_FreeType(&library_) != 0)
        return kIdpInternal;
    if (FT_New_Memory_Face(library_, source_.data, static_cast<FT_Long>(source_.size), 0, &face_) != 0) {
        face_ = nullptr;
        return kIdpInternal;
    }
    return kIdpOk;
}

int32_t FontDecoder::LayOut()
{
    // Tenths of a point at the reference screen's pixels per inch, rounded.
    const FT_UInt pixels = static_cast<FT_UInt>(((settings_.size * 10 + 40) * kPixelsPerInch + 360) / 720);
    if (FT_Set_Pixel_Sizes(face_, 0, pixels) != 0)
        return kIdpInternal;
    FT_Pos pen = 0, xMax = 0, yMin = 0;
    FT_UInt previous = 0;
    glyphs_.clear();
    for (const std::uint32_t character : DecodeUtf8(settings_.text)) {
        Glyph glyph;
        glyph.index = FT_Get_Char_Index(face_, character);
        FT_Vector kerning{};
        if (FT_HAS_KERNING(face_) && previous && glyph.index &&
            FT_Get_Kerning(face_, previous, glyph.index, FT_KERNING_UNFITTED, &kerning) == 0)
            pen += kerning.x;
        glyph.x = pen;
        if (FT_Load_Glyph(face_, glyph.index, kLoadFlags) == 0) {
            if (face_->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
                FT_BBox box;
                FT_Outline_Get_CBox(&face_->glyph->outline, &box);
                xMax = std::max(xMax, pen + box.xMax);
                yMin = std::min(yMin, box.yMin);
            }
            pen += face_->glyph->advance.x;
        }
        pen += static_cast<FT_Pos>(settings_.spacing) * 64;
        previous = glyph.index;
        glyphs_.push_back(glyph);
    }
    // The extent: from the ascender line to the lowest ink, and to the last ink or advance.
    ascender_ = static_cast<int>(Pixels(face_->size->metrics.ascender));
    const std::int64_t width = Pixels(std::max(xMax, pen));
    const std::int64_t height = ascender_ + Pixels(-yMin);
    if (width > kMaxSide || height > kMaxSide || ascender_ < 0)
        return kIdpInternal;
    width_ = static_cast<int32_t>(std::max<std::int64_t>(width, 1));
    height_ = static_cast<int32_t>(std::max<std::int64_t>(height, 1));
    return kIdpOk;
}

int32_t FontDecoder::GetImageInfo(IdpImageInfo* info)
{
    if (!headerRead_) {
        settings_ = CurrentFontSampleSettings();
        int32_t result = ReadFaceName();
        if (result == kIdpOk && !face_)
            result = OpenFace();
        if (result == kIdpOk)
            result = LayOut();
        if (result != kIdpOk)
            return result;
        headerRead_ = true;
    }
    info->flags = 0;
    info->formatCode = kFormatCode;
    info->width = width_;
    info->height = height_;
    info->bitsPerChannel = 8;
    info->channels = 3;
    info->pageCount = 1;
    return kIdpOk;
}

int32_t FontDecoder::GetPageInfo(int32_t page, IdpPageInfo* info)
{
    if (page != 0)
        return kIdpNoSuchPage;
    if (!headerRead_) {
        IdpImageInfo image{};
        if (const int32_t result = GetImageInfo(&image); result != kIdpOk)
            return result;
    }
    info->flags = 0;
    info->width = width_;
    info->height = height_;
    info->bitsPerChannel = 8;
    info->channels = 3;
    return kIdpOk;
}

void FontDecoder::DrawGlyph(const Glyph& glyph, std::uint8_t* rows, std::size_t stride) const
{
    FT_GlyphSlot slot = face_->glyph;
    if (FT_Load_Glyph(face_, glyph.index, kLoadFlags) != 0 || slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return;
    FT_Outline_Translate(&slot->outline, glyph.x & 63, 0);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 || slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return;
    const FT_Bitmap& bitmap = slot->bitmap;
    const std::uint32_t text = kFontSampleColours[settings_.textColour];
    const int colour[3] = {static_cast<int>(text >> 16 & 0xFF), static_cast<int>(text >> 8 & 0xFF),
                           static_cast<int>(text & 0xFF)};
    const std::int64_t left = (glyph.x >> 6) + slot->bitmap_left;
    const std::int64_t top = ascender_ - slot->bitmap_top;
    for (unsigned r = 0; r < bitmap.rows; ++r) {
        const std::int64_t y = top + r;
        if (y < 0 || y >= height_)
            continue;
        const std::uint8_t* coverage =
            bitmap.pitch >= 0 ? bitmap.buffer + r * static_cast<std::size_t>(bitmap.pitch)
                              : bitmap.buffer + (bitmap.rows - 1 - r) * static_cast<std::size_t>(-bitmap.pitch);
        // The page is bottom-up.
        std::uint8_t* row = rows + static_cast<std::size_t>(height_ - 1 - y) * stride;
        for (unsigned c = 0; c < bitmap.width; ++c) {
            const std::int64_t x = left + c;
            if (x < 0 || x >= width_ || coverage[c] == 0)
                continue;
            std::uint8_t* pixel = row + 3 * static_cast<std::size_t>(x);
            const int ink = coverage[c];
            for (int i = 0; i < 3; ++i)
                pixel[i] = static_cast<std::uint8_t>((pixel[i] * (255 - ink) + colour[i] * ink + 127) / 255);
        }
    }
}

int32_t FontDecoder::PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    output->dib = nullptr;
    output->metafile = nullptr;
    IdpImageInfo info{};
    if (const int32_t result = GetImageInfo(&info); result != kIdpOk)
        return result;
    const std::size_t stride = static_cast<std::size_t>(DibStride(width_, 24));
    auto* block = static_cast<std::uint8_t*>(std::calloc(1, 40 + stride * static_cast<std::size_t>(height_)));
    if (!block)
        return kIdpNoBitmap;
    WriteDibHeader(block, width_, height_, 24);
    std::uint8_t* rows = block + 40;
    const std::uint32_t background = kFontSampleColours[settings_.backgroundColour];
    for (int32_t y = 0; y < height_; ++y) {
        std::uint8_t* pixel = rows + static_cast<std::size_t>(y) * stride;
        for (int32_t x = 0; x < width_; ++x, pixel += 3) {
            pixel[0] = static_cast<std::uint8_t>(background >> 16);
            pixel[1] = static_cast<std::uint8_t>(background >> 8);
            pixel[2] = static_cast<std::uint8_t>(background);
        }
    }
    for (const Glyph& glyph : glyphs_)
        DrawGlyph(glyph, rows, stride);
    // The sample is drawn glyph by glyph, not row by row: the callback hears of every row at
    // once, and may still refuse the page.
    RowProgress progress;
    progress.Keep(params);
    if (!progress.Continue(height_, height_)) {
        std::free(block);
        return kIdpCancelled;
    }
    output->dib = block;
    return kIdpOk;
}
