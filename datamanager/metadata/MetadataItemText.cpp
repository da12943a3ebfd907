// The display texts of metadata items: EXIF 2.2 value meanings, units, character sets of the
// user comment; and the key texts of enumerated fields' lookup items.

#include "core/Formatting.h"
#include "datamanager/metadata/ExifMetadata.h"
#include "datamanager/metadata/MetadataTables.h"
#include "platform/base/Text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace DataManager {

namespace {

template <class... Args> std::string Printf(const char* format, Args... args)
{
    char buffer[256];
    const int written = std::snprintf(buffer, sizeof buffer, format, args...);
    return written > 0 ? std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(written), sizeof buffer - 1))
                       : std::string();
}

// The text pieces of one item: each must fit in what is left of the capacity with the closing
// zero, or the text stops before it.
class TextPieces {
public:
    TextPieces(std::size_t capacity, HINSTANCE module) : capacity_(capacity), module_(module) {}
    bool Add(const std::string& piece)
    {
        if (piece.size() >= capacity_ - text_.size())
            return false;
        text_ += piece;
        return true;
    }
    bool AddString(UINT id) { return Add(String(id)); }
    // As much of the text as fits, cut on a character boundary.
    void AddCut(const std::string& piece)
    {
        const std::size_t room = capacity_ - text_.size() - 1;
        text_.append(piece, 0, Utf8CutLength(piece.data(), piece.size(), room));
    }
    std::string String(UINT id) const
    {
        const char* text = FindResourceString(module_, id);
        return text ? text : "";
    }
    const std::string& Text() const { return text_; }

private:
    std::size_t capacity_;
    HINSTANCE module_;
    std::string text_;
};

bool Is(const MetadataItem& item, std::uint16_t type, std::uint32_t count)
{
    return item.type == type && item.count == count;
}

std::optional<std::uint32_t> FirstShort(const MetadataItem& item)
{
    std::uint32_t value = 0;
    if (!Is(item, MetadataItem::kShort, 1) || !item.ReadUnsigned(0, 2, &value))
        return std::nullopt;
    return value;
}

// The string of value in [first, last] counted from firstId.
std::optional<UINT> Range(std::uint32_t value, std::uint32_t first, std::uint32_t last, UINT firstId)
{
    if (value < first || value > last)
        return std::nullopt;
    return firstId + (value - first);
}

struct ItemValueString {
    std::uint32_t value;
    UINT id;
};

template <std::size_t N> std::optional<UINT> Pick(std::uint32_t value, const ItemValueString (&table)[N])
{
    for (const ItemValueString& row : table)
        if (row.value == value)
            return row.id;
    return std::nullopt;
}

// The first rational as a real number (signed for SRATIONAL); none for a zero denominator.
std::optional<double> RationalValue(const MetadataItem& item, std::uint32_t index = 0)
{
    std::uint32_t numerator = 0, denominator = 0;
    if (!item.ReadRational(index, &numerator, &denominator) || denominator == 0)
        return std::nullopt;
    if (item.type == MetadataItem::kSRational)
        return static_cast<double>(static_cast<std::int32_t>(numerator)) / static_cast<std::int32_t>(denominator);
    return static_cast<double>(numerator) / denominator;
}

std::string ItemText(const MetadataItem& item)
{
    return std::string(item.value.begin(), std::find(item.value.begin(), item.value.end(), 0));
}

// ---- The user comment's character sets

std::string ShiftJisToUtf8(const std::string& text)
{
    iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return text;
    std::string out(text.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* next = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0 && iconv(converter, &in, &inLeft, &next, &outLeft) == static_cast<std::size_t>(-1)) {
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // A byte that is no character is skipped.
        ++in;
        --inLeft;
    }
    iconv_close(converter);
    out.resize(out.size() - outLeft);
    return out;
}

// UTF-16 after the 8-byte code: a byte-order mark decides, else little-endian, as decoders
// hand every item.
std::string Utf16ToUtf8(const std::uint8_t* bytes, std::size_t size)
{
    bool bigEndian = false;
    if (size >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE))) {
        bigEndian = bytes[0] == 0xFE;
        bytes += 2;
        size -= 2;
    }
    std::u16string wide;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const auto unit = static_cast<char16_t>(bigEndian ? bytes[i] << 8 | bytes[i + 1] : bytes[i + 1] << 8 | bytes[i]);
        if (unit == 0)
            break;
        wide.push_back(unit);
    }
    std::unique_ptr<char[]> utf8(WideToUtf8New(wide.c_str()));
    return utf8 ? utf8.get() : "";
}

// False for fewer than 8 bytes; an unknown code gives the empty text.
bool UserCommentText(const MetadataItem& item, std::string* text)
{
    const std::size_t size = std::min<std::size_t>(item.value.size(), item.count);
    if (item.type != MetadataItem::kUndefined || size < 8)
        return false;
    const std::uint8_t* bytes = item.value.data();
    const std::string rest(bytes + 8, std::find(bytes + 8, bytes + size, 0));
    if (std::memcmp(bytes, "ASCII\0\0\0", 8) == 0 || std::memcmp(bytes, "\0\0\0\0\0\0\0\0", 8) == 0)
        *text = rest;
    else if (std::memcmp(bytes, "JIS\0\0\0\0\0", 8) == 0)
        *text = ShiftJisToUtf8(rest);
    else if (std::memcmp(bytes, "UNICODE\0", 8) == 0)
        *text = Utf16ToUtf8(bytes + 8, size - 8);
    else
        text->clear();
    return true;
}

// ---- Special forms

// The flash word: fired or not, the return light when detected at all, the mode, red-eye.
std::string FlashText(std::uint32_t flash, const TextPieces& strings)
{
    std::string text = strings.String(flash & 1 ? 35214 : 35215);
    if (flash & 4)
        text += ", " + strings.String(flash & 2 ? 35216 : 35217);
    text += " ";
    constexpr UINT kModes[] = {0, 35219, 35218, 35220};
    if (const UINT mode = kModes[(flash >> 3) & 3])
        text += strings.String(mode);
    if (flash & 0x40)
        text += strings.String(35221);
    return text;
}

std::optional<std::string> VersionText(const MetadataItem& item)
{
    if (!Is(item, MetadataItem::kUndefined, 4) || item.value.size() < 4)
        return std::nullopt;
    const std::uint8_t* digits = item.value.data();
    if (!std::all_of(digits, digits + 4, [](std::uint8_t c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::string text;
    if (digits[0] != '0')
        text += static_cast<char>(digits[0]);
    text += static_cast<char>(digits[1]);
    text += '.';
    text += static_cast<char>(digits[2]);
    if (digits[3] != '0')
        text += static_cast<char>(digits[3]);
    return text;
}

std::optional<std::string> ComponentsText(const MetadataItem& item)
{
    if (!Is(item, MetadataItem::kUndefined, 4) || item.value.size() < 4)
        return std::nullopt;
    constexpr const char* kNames[] = {"", "Y", "Cb", "Cr", "R", "G", "B"};
    std::string text;
    for (int i = 0; i < 4; ++i) {
        if (item.value[static_cast<std::size_t>(i)] > 6)
            return std::nullopt;
        text += kNames[item.value[static_cast<std::size_t>(i)]];
    }
    return text;
}

std::optional<std::string> SubjectAreaText(const MetadataItem& item, const TextPieces& strings)
{
    if (item.type != MetadataItem::kShort || item.count < 2 || item.count > 4)
        return std::nullopt;
    int v[4] = {};
    for (std::uint32_t i = 0; i < item.count; ++i) {
        std::uint32_t bits = 0;
        if (!item.ReadUnsigned(i, 2, &bits))
            return std::nullopt;
        v[i] = static_cast<std::int16_t>(bits);
    }
    if (item.count == 2)
        return strings.String(35241) + Printf(" x= %d, y= %d", v[0], v[1]);
    if (item.count == 3)
        return strings.String(35242) + Printf(" x= %d, y= %d, d= %d", v[0], v[1], v[2]);
    return strings.String(35243) + Printf(" x= %d, y= %d, w= %d, h= %d", v[0], v[1], v[2], v[3]);
}

// Three unsigned ratios (GPS positions and time).
std::optional<std::string> ThreeRatios(const MetadataItem& item, const char* format)
{
    if (!Is(item, MetadataItem::kRational, 3))
        return std::nullopt;
    double v[3] = {};
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::optional<double> ratio = RationalValue(item, i);
        if (!ratio)
            return std::nullopt;
        v[i] = *ratio;
    }
    return Printf(format, v[0], v[1], v[2]);
}

std::optional<std::string> ApexText(const MetadataItem& item, const TextPieces& strings)
{
    std::uint32_t numerator = 0, denominator = 0;
    if (item.count != 1 || !item.ReadRational(0, &numerator, &denominator) || denominator == 0)
        return std::nullopt;
    const std::optional<double> v = RationalValue(item);
    switch (item.tag) {
    case 37377: {
        if (item.type != MetadataItem::kSRational)
            return std::nullopt;
        const bool sameSign = (static_cast<std::int32_t>(numerator) < 0) == (static_cast<std::int32_t>(denominator) < 0);
        return sameSign ? Printf("1/%.0f s", std::pow(2.0, *v)) : Printf("%f s", std::pow(2.0, -*v));
    }
    case 37378:
    case 37381: {
        if (item.type != MetadataItem::kRational)
            return std::nullopt;
        std::string text = Printf("f/%.1f", std::pow(std::sqrt(2.0), *v));
        if (text.size() >= 2 && text.back() == '0')
            text.resize(text.size() - 2);
        return text;
    }
    case 37379:
        if (item.type != MetadataItem::kSRational)
            return std::nullopt;
        if (static_cast<std::int32_t>(numerator) == -1)
            return strings.String(35174);
        return Printf("%f foot-Lamberts", std::pow(2.0, *v));
    default:
        return std::nullopt;
    }
}

// The value of the "any type" media tags.
std::optional<std::uint32_t> AnyValue(const MetadataItem& item)
{
    std::int32_t value = 0;
    if (!item.GetInteger(&value))
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<std::string> MediaText(const MetadataItem& item, const TextPieces& strings)
{
    const std::optional<std::uint32_t> v = AnyValue(item);
    if (!v)
        return std::nullopt;
    std::optional<UINT> id;
    switch (item.tag) {
    case 61440:
        id = *v & 2 ? 35288 : *v & 4 ? 35289 : *v & 1 ? 35287 : 35286;
        break;
    case 61441: {
        double seconds = 0;
        if (!item.GetDouble(&seconds) || !(seconds >= 0 && seconds < 2147483648.0))
            return std::nullopt;
        const int whole = static_cast<int>(seconds);
        return Printf("%d:%2.2d", whole / 60, whole % 60);
    }
    case 61443:
        id = Range(*v, 1, 2, 35290);
        break;
    case 61444: {
        char buffer[64] = {};
        FormatIntGrouped(static_cast<int>(*v), buffer, sizeof buffer);
        return std::string(buffer);
    }
    case 61704:
        return Printf("%u:%2.2u", *v / 60, *v % 60);
    case 61705:
        id = Range(*v, 0, 3, 35292);
        break;
    case 61710:
        id = *v == 0 ? std::optional<UINT>(35291) : Range(*v, 1, 3, 35296);
        break;
    case 61711:
        id = Range(*v, 0, 3, 35299);
        break;
    default:
        return std::nullopt;
    }
    if (!id)
        return std::nullopt;
    return strings.String(*id);
}

// The string of an enumerated SHORT, BYTE or UNDEFINED tag's value.
std::optional<UINT> EnumeratedString(const MetadataItem& item)
{
    if (const std::optional<std::uint32_t> v = FirstShort(item)) {
        constexpr ItemValueString kLightSource[] = {{0, 35174}, {1, 35182}, {2, 35183},
                                                    {3, 35184}, {4, 35222}, {255, 35181}};
        switch (item.tag) {
        case 274: return Range(*v, 1, 8, 35204);
        case 296:
        case 41488: return Range(*v, 2, 3, 35495);
        case 531: return Range(*v, 1, 2, 35212);
        case 34850: return Range(*v, 0, 8, 35185);
        case 37383: return *v == 0 ? 35174 : *v == 255 ? std::optional<UINT>(35181) : Range(*v, 1, 6, 35175);
        case 37384:
            if (const std::optional<UINT> id = Pick(*v, kLightSource))
                return id;
            if (const std::optional<UINT> id = Range(*v, 9, 15, 35223))
                return id;
            return Range(*v, 17, 24, 35230);
        case 40961: return *v == 1 ? 35202 : *v == 0xFFFF ? std::optional<UINT>(35203) : std::nullopt;
        case 41495: return *v == 7 ? 35200 : *v == 8 ? std::optional<UINT>(35201) : Range(*v, 1, 5, 35195);
        case 41985: return Range(*v, 0, 1, 35284);
        case 41986: return Range(*v, 0, 2, 35263);
        case 41987: return *v == 0 ? 35266 : *v == 1 ? std::optional<UINT>(35268) : std::nullopt;
        case 41989: return *v == 0 ? std::optional<UINT>(35174) : std::nullopt;
        case 41990: return Range(*v, 0, 3, 35259);
        case 41991: return Range(*v, 0, 4, 35269);
        case 41992: return Range(*v, 0, 2, 35274);
        case 41993: return Range(*v, 0, 2, 35277);
        case 41994: return Range(*v, 0, 2, 35238);
        case 41996: return Range(*v, 0, 3, 35280);
        case 45086: return Range(*v, 0, 1, 35255);
        default: return std::nullopt;
        }
    }
    std::uint32_t v = 0;
    if (Is(item, MetadataItem::kUndefined, 1) && item.ReadUnsigned(0, 1, &v)) {
        if (item.tag == 41728 && v == 3)
            return 35257;
        if (item.tag == 41729 && v == 1)
            return 35258;
    }
    if (item.tag == 45061 && Is(item, MetadataItem::kByte, 1) && item.ReadUnsigned(0, 1, &v))
        return Range(v, 0, 1, 35244);
    if (item.type == MetadataItem::kText) {
        const std::string text = ItemText(item);
        const char first = text.empty() ? '\0' : text[0];
        switch (item.tag) {
        case 45065: return first == 'A' ? 35246 : first == 'V' ? std::optional<UINT>(35247) : std::nullopt;
        case 45066: return first == '2' ? 35248 : first == '3' ? std::optional<UINT>(35249) : std::nullopt;
        case 45068: return first == 'K' ? 35250 : first == 'M' ? 35251 : first == 'N' ? std::optional<UINT>(35252) : std::nullopt;
        case 45070:
        case 45072:
        case 45079: return first == 'M' ? 35254 : first == 'T' ? std::optional<UINT>(35253) : std::nullopt;
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

// The whole text of a tag with a special form, or the prefix and suffix of the general form.
// False when the item has no text at all.
bool SpecialText(const MetadataItem& item, TextPieces& pieces, std::optional<std::string>* whole, std::string* prefix,
                 std::string* suffix)
{
    if (const std::optional<UINT> id = EnumeratedString(item)) {
        *whole = pieces.String(*id);
        return true;
    }
    switch (item.tag) {
    case 33434:
        if (Is(item, MetadataItem::kRational, 1))
            *suffix = " s";
        break;
    case 33437:
        if (Is(item, MetadataItem::kRational, 1))
            *prefix = "f/";
        break;
    case 36864:
    case 40960:
        *whole = VersionText(item);
        break;
    case 37121:
        *whole = ComponentsText(item);
        break;
    case 37377:
    case 37378:
    case 37379:
    case 37381:
        *whole = ApexText(item, pieces);
        break;
    case 37382: {
        std::uint32_t numerator = 0, denominator = 0;
        if (Is(item, MetadataItem::kRational, 1) && item.ReadRational(0, &numerator, &denominator)) {
            if (numerator == 0)
                *whole = pieces.String(35174);
            else if (numerator == 0xFFFFFFFF)
                *whole = pieces.String(35407);
            else
                *suffix = " m";
        }
        break;
    }
    case 37385:
        if (const std::optional<std::uint32_t> v = FirstShort(item))
            *whole = FlashText(*v, pieces);
        break;
    case 37386:
        if (Is(item, MetadataItem::kRational, 1))
            *suffix = " mm";
        break;
    case 37396:
        *whole = SubjectAreaText(item, pieces);
        break;
    case MetadataItem::kUserCommentTag: {
        std::string text;
        if (!UserCommentText(item, &text))
            return false;
        *whole = text;
        break;
    }
    case 40962:
    case 40963:
        *suffix = " pixels";
        break;
    case 41989:
        if (FirstShort(item))
            *suffix = " mm";
        break;
    case 45058:
    case 45060:
    case 45076:
    case 45078:
        // Degrees, minutes and seconds: marked, so that the three numbers do not run together.
        *whole = ThreeRatios(item, "%g\xC2\xB0 %g' %g\"");
        break;
    case 45062:
        if (Is(item, MetadataItem::kRational, 1))
            *suffix = " m";
        break;
    case 45063:
        *whole = ThreeRatios(item, "%2.2g:%2.2g:%2.2g");
        break;
    case 61440:
    case 61441:
    case 61443:
    case 61444:
    case 61704:
    case 61705:
    case 61710:
    case 61711:
        *whole = MediaText(item, pieces);
        break;
    default:
        break;
    }
    return true;
}

// One element of the general form; none for a type without one.
std::optional<std::string> ElementText(const MetadataItem& item, std::uint32_t index, const TextPieces& pieces)
{
    const std::uint32_t size = MetadataItem::ElementSize(item.type);
    std::uint32_t bits = 0;
    if (item.type == MetadataItem::kRational || item.type == MetadataItem::kSRational) {
        std::uint32_t numerator = 0, denominator = 0;
        if (!item.ReadRational(index, &numerator, &denominator))
            return std::nullopt;
        if (denominator == 0)
            return pieces.String(35407);
        if (item.type == MetadataItem::kRational)
            return numerator == 1 && denominator != 1 ? Printf("1/%u", denominator)
                                                      : Printf("%g", static_cast<double>(numerator) / denominator);
        const auto n = static_cast<std::int32_t>(numerator), d = static_cast<std::int32_t>(denominator);
        if (n == 1 || (n == -1 && d != 1 && d != -1))
            return Printf("%d/%d", n, d);
        return Printf("%g", static_cast<double>(n) / d);
    }
    if (item.type == MetadataItem::kDouble) {
        if (std::uint64_t{index} * 8 + 8 > item.value.size())
            return std::nullopt;
        double number = 0;
        std::memcpy(&number, item.value.data() + std::size_t{index} * 8, sizeof number);
        return Printf("%g", number);
    }
    if (!item.ReadUnsigned(index, size, &bits))
        return std::nullopt;
    switch (item.type) {
    case MetadataItem::kByte: return Printf("%d", static_cast<int>(bits));
    case MetadataItem::kShort:
    case MetadataItem::kLong: return Printf("%u", bits);
    case MetadataItem::kSByte: return Printf("%d", static_cast<int>(static_cast<std::int8_t>(bits)));
    case MetadataItem::kSLong: return Printf("%d", static_cast<std::int32_t>(bits));
    case MetadataItem::kUndefined: return Printf("%02x", bits);
    case MetadataItem::kSShort: return Printf("%hd", static_cast<short>(bits));
    case MetadataItem::kFloat: {
        float number = 0;
        std::memcpy(&number, &bits, sizeof number);
        return Printf("%g", static_cast<double>(number));
    }
    default: return std::nullopt;
    }
}

bool GeneralText(const MetadataItem& item, TextPieces& pieces, const std::string& prefix, const std::string& suffix)
{
    if (item.type == MetadataItem::kText) {
        pieces.AddCut(ItemText(item));
        return true;
    }
    const std::uint32_t size = MetadataItem::ElementSize(item.type);
    if (size == 0 || (!prefix.empty() && !pieces.Add(prefix)))
        return false;
    const bool list = item.count > 1;
    if (list && !pieces.Add("("))
        return false;
    // Only the elements whose bytes are really there.
    const std::uint64_t held = std::min<std::uint64_t>(item.count, item.value.size() / size);
    for (std::uint32_t i = 0; i < held; ++i) {
        const std::optional<std::string> element = ElementText(item, i, pieces);
        if (!element || (i > 0 && !pieces.Add(",")) || !pieces.Add(*element))
            return false;
    }
    if (list && !pieces.Add(")"))
        return false;
    return suffix.empty() || pieces.Add(suffix);
}

void CopyOut(const std::string& text, char* out, int capacity)
{
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

} // namespace

bool ToText(const MetadataItem& item, char* out, int capacity, HINSTANCE module)
{
    if (!out || capacity <= 0)
        return false;
    *out = '\0';
    TextPieces pieces(static_cast<std::size_t>(capacity), module ? module : MetadataStrings());
    std::optional<std::string> whole;
    std::string prefix, suffix;
    bool answer = SpecialText(item, pieces, &whole, &prefix, &suffix);
    if (answer && whole) {
        if (item.tag == MetadataItem::kUserCommentTag)
            pieces.AddCut(*whole);
        else
            answer = pieces.Add(*whole);
    } else if (answer) {
        answer = GeneralText(item, pieces, prefix, suffix);
    }
    CopyOut(pieces.Text(), out, capacity);
    return answer;
}

std::string ToText(const MetadataItem& item, HINSTANCE module, int capacity)
{
    std::string text(static_cast<std::size_t>(std::max(capacity, 1)), '\0');
    if (!ToText(item, text.data(), capacity, module))
        return {};
    text.resize(std::strlen(text.c_str()));
    return text;
}

bool GetLookupKey(const MetadataItem& item, char* out, int capacity)
{
    if (!out || capacity <= 0)
        return false;
    std::string key;
    std::uint32_t value = 0;
    switch (item.tag) {
    case 274: case 296: case 531: case 34850: case 37383: case 37384: case 37385: case 40961: case 41488:
    case 41495: case 41985: case 41986: case 41987: case 41990: case 41991: case 41992: case 41993:
    case 41994: case 41996:
        if (const std::optional<std::uint32_t> v = FirstShort(item))
            key = std::to_string(*v);
        break;
    case 41728:
    case 41729:
    case 61440:
        // The inline data as a 32-bit number: the value's bytes, the rest zero.
        if ((item.tag == 61440 || Is(item, MetadataItem::kUndefined, 1)) && !item.value.empty()) {
            for (std::size_t i = 0; i < std::min<std::size_t>(item.value.size(), 4); ++i)
                value |= static_cast<std::uint32_t>(item.value[i]) << (8 * i);
            key = std::to_string(value);
        }
        break;
    case 45057: case 45059: case 45075: case 45077: case 45081:
        if (item.type == MetadataItem::kText)
            key = ItemText(item).substr(0, std::size_t{item.count} + 1);
        break;
    case 45061:
        if (Is(item, MetadataItem::kByte, 1) && item.ReadUnsigned(0, 1, &value))
            key = std::to_string(value);
        break;
    case 45065: case 45066: case 45068: case 45070: case 45072: case 45079:
        if (item.type == MetadataItem::kText)
            key = ItemText(item).substr(0, 1);
        break;
    default:
        return false;
    }
    CopyOut(key, out, capacity);
    return true;
}

} // namespace DataManager
