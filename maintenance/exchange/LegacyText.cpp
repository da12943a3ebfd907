#include "maintenance/exchange/LegacyText.h"

#include <cstdio>

#include <iconv.h>

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

}  // namespace

LegacyTextDecoder::LegacyTextDecoder(const char* codePage)
{
    iconv_t converter = iconv_open("UTF-8", codePage);
    if (converter != reinterpret_cast<iconv_t>(-1))
        converter_ = converter;
}

LegacyTextDecoder::~LegacyTextDecoder()
{
    if (converter_)
        iconv_close(static_cast<iconv_t>(converter_));
}

// A byte the code page cannot convert is replaced and passed over; conversion resumes after it.
std::string LegacyTextDecoder::ToUtf8(const std::string& text) const
{
    std::string out;
    out.reserve(text.size() * 2);
    if (!converter_) {
        for (char c : text)
            out.append(static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : std::string(kReplacement));
        return out;
    }
    auto* converter = static_cast<iconv_t>(converter_);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    std::string in = text;
    char* from = in.data();
    std::size_t fromLeft = in.size();
    char buffer[256];
    while (fromLeft > 0) {
        char* to = buffer;
        std::size_t toLeft = sizeof buffer;
        const std::size_t done = iconv(converter, &from, &fromLeft, &to, &toLeft);
        out.append(buffer, std::size_t(to - buffer));
        if (done == static_cast<std::size_t>(-1) && to == buffer && fromLeft > 0) {
            out.append(kReplacement);
            ++from, --fromLeft;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

std::string PathComponent(const std::string& utf8)
{
    std::string out = utf8;
    for (char& c : out)
        if (c == '/' || c == '\0')
            c = '_';
    return out;
}

std::string CutUtf8(const std::string& utf8, std::size_t maxBytes)
{
    if (utf8.size() <= maxBytes)
        return utf8;
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return utf8.substr(0, end);
}

std::string SerialText(std::uint32_t serial)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08X", serial);
    return text;
}
