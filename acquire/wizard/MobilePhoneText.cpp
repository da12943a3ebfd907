#include "acquire/wizard/MobilePhoneText.h"

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <string_view>

namespace {

constexpr unsigned kCodePageAnsi = 0;
constexpr unsigned kCodePageUtf8 = 65001;

bool IsOwnCodePage(unsigned codePage)
{
    return codePage == kCodePageAnsi || codePage == kCodePageUtf8;
}

std::string IconvName(unsigned codePage)
{
    switch (codePage) {
    case 950: return "BIG5";
    case 936: return "GBK";
    case 1200: return "UTF-16LE";
    default: return "CP" + std::to_string(codePage);
    }
}

// Converts the whole input or answers false: a half conversion is no answer.
bool Iconv(const char* to, const char* from, std::string_view input, std::string* output)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string out(input.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    bool ok = true;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1))
            continue;
        if (errno != E2BIG) {
            ok = false;
            break;
        }
        const std::size_t used = out.size() - outLeft;
        out.resize(out.size() * 2);
        dst = out.data() + used;
        outLeft = out.size() - used;
    }
    if (ok && iconv(cd, nullptr, nullptr, &dst, &outLeft) == static_cast<std::size_t>(-1))
        ok = false;
    iconv_close(cd);
    if (!ok)
        return false;
    out.resize(out.size() - outLeft);
    *output = std::move(out);
    return true;
}

} // namespace

std::wstring MultiByteToWideString(const char* bytes, int length, unsigned codePage)
{
    if (!bytes)
        return {};
    const std::string_view input(bytes, length < 0 ? std::strlen(bytes) : static_cast<std::size_t>(length));
    if (input.empty())
        return {};
    if (IsOwnCodePage(codePage)) {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(QByteArrayView(input.data(), static_cast<qsizetype>(input.size())));
        return decoder.hasError() ? std::wstring() : text.toStdWString();
    }
    std::string utf32;
    if (!Iconv("UTF-32LE", IconvName(codePage).c_str(), input, &utf32))
        return {};
    std::wstring out(utf32.size() / 4, L'\0');
    std::memcpy(out.data(), utf32.data(), out.size() * 4);
    return out;
}

std::string WideToMultiByteString(const std::wstring& text, unsigned codePage)
{
    if (text.empty())
        return {};
    if (IsOwnCodePage(codePage)) {
        QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QByteArray bytes = encoder.encode(QString::fromStdWString(text));
        // A lone surrogate or a value past U+10FFFF has no UTF-8 form.
        for (wchar_t c : text)
            if ((c >= 0xD800 && c <= 0xDFFF) || static_cast<std::uint32_t>(c) > 0x10FFFF)
                return {};
        return encoder.hasError() ? std::string() : bytes.toStdString();
    }
    const std::string_view input(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    std::string out;
    if (!Iconv(IconvName(codePage).c_str(), "UTF-32LE", input, &out))
        return {};
    return out;
}
