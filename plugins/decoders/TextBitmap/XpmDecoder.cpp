#include "plugins/decoders/TextBitmap/XpmDecoder.h"

#include "plugins/decoders/TextBitmap/TextScan.h"
#include "plugins/decoders/TextBitmap/XpmColorNames.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr std::uint32_t kXpmFormatCode = LVX_FORMAT_CODE('X', 'P', 'M', 0);
// The longest string of a pixmap's header.
constexpr std::size_t kMaxString = 4095;
// A page's rows and header must fit a DIB's 32-bit size.
constexpr std::uint64_t kMaxXpmBitmapBytes = 0x7FFFFFFFu - 40;

bool IsSpaceAt(std::string_view text, std::size_t at)
{
    return at < text.size() && IsTextSpace(static_cast<std::uint8_t>(text[at]));
}

// A key of a colour description at a place: its length, or 0 when none stands there. A key is
// a letter with white space on both sides ("g4": the letter, '4' and white space).
std::size_t KeyAt(std::string_view text, std::size_t at, const char* key)
{
    const std::size_t length = std::strlen(key);
    if (at == 0 || !IsSpaceAt(text, at - 1) || text.substr(at, length) != key || !IsSpaceAt(text, at + length))
        return 0;
    return length;
}

// Whether a word would begin a key: c, m, b or s and a space, g and a space or '4'.
bool IsKeyWord(std::string_view text, std::size_t at)
{
    const char c = text[at];
    const char next = at + 1 < text.size() ? text[at + 1] : '\0';
    if (c == 'c' || c == 'm' || c == 'b' || c == 's')
        return next == ' ';
    return c == 'g' && (next == ' ' || next == '4');
}

// The end of the value that begins at a place: the next white space, double quote or NUL.
std::size_t ValueEnd(std::string_view text, std::size_t at)
{
    while (at < text.size() && !IsTextSpace(static_cast<std::uint8_t>(text[at])) && text[at] != '"' && text[at] != '\0')
        ++at;
    return at;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Two hexadecimal digits (or one, times 17) at a place; -1 when they are not digits.
int HexByte(std::string_view text, std::size_t at, bool single)
{
    const int high = HexDigit(text[at]);
    if (single)
        return high < 0 ? -1 : high * 17;
    const int low = HexDigit(text[at + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

int32_t ParseHexColour(std::string_view value, std::uint8_t* rgb)
{
    std::size_t step;
    bool single = false;
    if (value.size() == 7) {
        step = 2;
    } else if (value.size() == 13) {
        step = 4;
    } else if (value.size() == 4) {
        step = 1;
        single = true;
    } else {
        return kIdpCorrupt;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const int byte = HexByte(value, 1 + i * step, single);
        if (byte < 0)
            return kIdpCorrupt;
        rgb[i] = static_cast<std::uint8_t>(byte);
    }
    // The digits of a 16-bit group past its high byte must be digits too.
    for (std::size_t i = 1; i < value.size(); ++i)
        if (HexDigit(value[i]) < 0)
            return kIdpCorrupt;
    return kIdpOk;
}

} // namespace

int32_t ParseXpmColour(std::string_view text, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue)
{
    // The first kind of key found anywhere wins: a colour value over grey ones, a grey one over
    // a mono one, and so on.
    std::size_t at = text.size();
    std::size_t keyLength = 0;
    for (const char* key : {"c", "g", "g4", "m", "b", "s"}) {
        for (std::size_t i = 0; i < text.size() && !keyLength; ++i) {
            keyLength = KeyAt(text, i, key);
            at = i;
        }
        if (keyLength)
            break;
    }
    if (!keyLength)
        return kIdpCorrupt;
    at += keyLength;
    while (IsSpaceAt(text, at))
        ++at;
    std::size_t end = ValueEnd(text, at);
    std::uint8_t rgb[3];
    if (at < text.size() && text[at] == '#') {
        if (const int32_t result = ParseHexColour(text.substr(at, end - at), rgb); result != kIdpOk)
            return result;
    } else {
        // A name may run over two further words, each after exactly one space, none a key.
        for (int word = 0; word < 2; ++word) {
            if (end + 1 >= text.size() || text[end] != ' ' || IsSpaceAt(text, end + 1) ||
                ValueEnd(text, end + 1) == end + 1 || IsKeyWord(text, end + 1))
                break;
            end = ValueEnd(text, end + 1);
        }
        const XpmColorName* name = FindXpmColorName(text.data() + at, end - at);
        if (!name)
            return kIdpCorrupt;
        rgb[0] = name->red;
        rgb[1] = name->green;
        rgb[2] = name->blue;
    }
    *red = rgb[0];
    *green = rgb[1];
    *blue = rgb[2];
    return kIdpOk;
}

XpmDecoder::XpmDecoder(const IdpOpenRecord& source) : TextDecoder(source, kXpmFormatCode, 8, 3) {}

bool XpmDecoder::ReadQuoted(std::string* text, std::size_t limit)
{
    text->clear();
    for (int c = Peek(); c > 0; c = Peek()) {
        ++position_;
        if (c == '"')
            return true;
        if (text->size() == limit)
            return false;
        text->push_back(static_cast<char>(c));
    }
    return false;
}

int32_t XpmDecoder::ReadColour(Colour* colour)
{
    if (!MoveTo('"'))
        return kIdpCorrupt;
    ++position_;
    // The pixel code is taken as it stands, quotes and all.
    colour->code.clear();
    for (std::uint32_t i = 0; i < charsPerPixel_; ++i, ++position_) {
        const int c = Peek();
        if (c < 0)
            return kIdpCorrupt;
        colour->code.push_back(static_cast<char>(c));
    }
    std::string description;
    if (!ReadQuoted(&description, kMaxString - charsPerPixel_) || description.empty())
        return kIdpCorrupt;
    // The key's white space before it may be the code's last character.
    const std::string text = colour->code + description;
    std::uint8_t red, green, blue;
    const int32_t result = ParseXpmColour(std::string_view(text).substr(charsPerPixel_ ? charsPerPixel_ - 1 : 0),
                                          &red, &green, &blue);
    colour->red = red;
    colour->green = green;
    colour->blue = blue;
    return result;
}

int32_t XpmDecoder::ReadHeader()
{
    position_ = source_.data;
    if (Peek() < 0 || !SkipSpace())
        return kIdpUnknownFormat;
    if (!RequestMoreData(6) || std::memcmp(position_, "/* XPM", 6) != 0)
        return kIdpUnknownFormat;
    if (!MoveTo('{') || !MoveTo('"'))
        return kIdpCorrupt;
    ++position_;
    std::string values;
    if (!ReadQuoted(&values, kMaxString) || values.empty())
        return kIdpCorrupt;
    const ScannedFields fields = ScanText(values, "%u %u %u %u");
    if (fields.count != 4)
        return kIdpCorrupt;
    width_ = fields.numbers[0];
    height_ = fields.numbers[1];
    const std::uint32_t count = fields.numbers[2];
    charsPerPixel_ = fields.numbers[3];
    // A pixmap without pixels, or one whose rows no DIB can hold, is not a picture to show; and
    // no string of a pixmap holds a longer pixel code.
    stride_ = static_cast<std::size_t>(DibStride(width_, 24));
    if (count > kMaxColours || width_ == 0 || height_ == 0 || width_ > 0x7FFFFFFFu || height_ > 0x7FFFFFFFu ||
        static_cast<std::uint64_t>(stride_) * height_ > kMaxXpmBitmapBytes || charsPerPixel_ > kMaxString)
        return kIdpCorrupt;
    colours_.assign(count, Colour{});
    for (Colour& colour : colours_)
        if (const int32_t result = ReadColour(&colour); result != kIdpOk)
            return result;
    IndexCodes();
    headerEnd_ = GetOffset();
    return kIdpOk;
}

void XpmDecoder::IndexCodes()
{
    shortCodes_.clear();
    longCodes_.clear();
    if (charsPerPixel_ <= 2) {
        shortCodes_.assign(std::size_t{1} << (8 * charsPerPixel_), -1);
        for (std::size_t i = colours_.size(); i-- > 0;) {
            std::size_t key = 0;
            for (char c : colours_[i].code)
                key = key << 8 | static_cast<std::uint8_t>(c);
            shortCodes_[key] = static_cast<std::int16_t>(i);
        }
        return;
    }
    for (const Colour& colour : colours_)
        longCodes_.emplace(colour.code, &colour);
}

const XpmDecoder::Colour* XpmDecoder::Find(const std::uint8_t* code) const
{
    if (charsPerPixel_ <= 2) {
        std::size_t key = 0;
        for (std::uint32_t i = 0; i < charsPerPixel_; ++i)
            key = key << 8 | code[i];
        const int index = shortCodes_[key];
        return index < 0 ? nullptr : &colours_[static_cast<std::size_t>(index)];
    }
    const auto found = longCodes_.find(std::string_view(reinterpret_cast<const char*>(code), charsPerPixel_));
    return found == longCodes_.end() ? nullptr : found->second;
}

int32_t XpmDecoder::PrepareRows()
{
    if (const int32_t result = EnsureHeader(); result != kIdpOk)
        return result;
    // Every decode starts after the colours, however far an earlier one got.
    position_ = source_.data + headerEnd_;
    if (headerEnd_ >= source_.size)
        return kIdpCorrupt;
    if (!MakeAllAvailable())
        return kIdpTruncated;
    rowsDone_ = 0;
    return kIdpOk;
}

int32_t XpmDecoder::DecodeRow(std::uint8_t* row)
{
    if (rowsDone_ >= height_)
        return kIdpInternal;
    if (ByteAt(position_) == '"')
        ++position_;
    while (ByteAt(position_) != '"') {
        if (ByteAt(position_) == 0)
            return kIdpCorrupt;
        ++position_;
    }
    ++position_;
    // Every pixel's code must lie inside the data; the codes' characters are taken as they
    // stand, quotes included.
    const std::uint64_t codes = static_cast<std::uint64_t>(width_) * charsPerPixel_;
    if (codes > static_cast<std::uint64_t>(end_ - position_))
        return kIdpCorrupt;
    std::uint8_t* out = row;
    for (std::uint32_t x = 0; x < width_; ++x, position_ += charsPerPixel_, out += 3) {
        const Colour* colour = Find(position_);
        if (!colour) {
            const std::string code(reinterpret_cast<const char*>(position_), charsPerPixel_);
            TextDiagnostic("DecodeNextRow", 372, "NO match found for : %s", code.c_str());
            return kIdpCorrupt;
        }
        out[0] = colour->blue;
        out[1] = colour->green;
        out[2] = colour->red;
    }
    std::memset(out, 0, stride_ - 3 * static_cast<std::size_t>(width_));
    ++rowsDone_;
    return kIdpOk;
}

int32_t XpmDecoder::PageDecodeStart(const IdpDecodeParams* params, IdpDecodeStartInfo* info)
{
    row_.reset();
    progress_.Keep(params);
    if (const int32_t result = EnsureHeader(); result != kIdpOk)
        return result;
    info->order = LVX_IDP_ORDER_TOP_DOWN;
    info->width = static_cast<int32_t>(width_);
    info->height = static_cast<int32_t>(height_);
    info->bitsPerPixel = 24;
    info->paletteCount = 0;
    if (const int32_t result = PrepareRows(); result != kIdpOk)
        return result;
    // One row is kept: the step delivers it before the next is decoded.
    row_.reset(new (std::nothrow) std::uint8_t[stride_]);
    return row_ ? kIdpOk : kIdpNoBitmap;
}

int32_t XpmDecoder::PageDecode(const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    output->dib = nullptr;
    output->metafile = nullptr;
    progress_.Keep(params);
    if (const int32_t result = PrepareRows(); result != kIdpOk)
        return result;
    auto* block = static_cast<std::uint8_t*>(std::malloc(stride_ * height_ + 40));
    if (!block)
        return kIdpNoBitmap;
    PreferHugePages(block, stride_ * height_ + 40);
    WriteDibHeader(block, static_cast<int32_t>(width_), static_cast<int32_t>(height_), 24);
    // The block is bottom-up: the first row decoded is its last.
    while (rowsDone_ < height_) {
        std::uint8_t* row = block + 40 + static_cast<std::size_t>(height_ - 1 - rowsDone_) * stride_;
        const int32_t result = DecodeRowWithProgress(row);
        if (result != kIdpOk) {
            std::free(block);
            return result;
        }
    }
    output->dib = block;
    return kIdpOk;
}
