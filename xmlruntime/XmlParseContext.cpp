#include "xmlruntime/XmlRuntime.h"

#include "platform/base/Text.h"
#include "platform/base/XmlText.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kEndOfFile = "Unexpected end of file";

void AppendUtf8(std::string& out, unsigned long codePoint)
{
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(EncodeUtf8(codePoint, bytes)));
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

XmlParseContext::XmlParseContext()
{
    message_[0] = '\0';
}

bool XmlParseContext::Load(const char* text)
{
    return Load(text ? text : "", text ? std::strlen(text) : 0);
}

bool XmlParseContext::Load(const char* bytes, std::size_t length)
{
    char* block = StartText(length);
    if (block && length)
        std::memcpy(block, bytes, length);
    return block != nullptr;
}

char* XmlParseContext::StartText(std::size_t length)
{
    text_.Release();
    char* block = text_.AppendSpace(length);
    position_ = 0;
    errorPosition_ = -1;
    error_ = 0;
    message_[0] = '\0';
    depth_ = 0;
    return block;
}

void XmlParseContext::SetPosition(int position)
{
    position_ = position < 0 ? 0 : position > text_.GetLength() ? text_.GetLength() : position;
}

char XmlParseContext::At(long position) const
{
    return position >= 0 && position < text_.GetLength() ? text_.GetData()[position] : '\0';
}

void XmlParseContext::SetError(const char* text)
{
    if (error_)
        return;
    if (!text)
        text = "";
    std::size_t n = Utf8CutLength(text, std::strlen(text), kMessageLimit);
    std::memcpy(message_, text, n);
    message_[n] = '\0';
    errorPosition_ = position_;
    error_ = 1;
}

void XmlParseContext::Advance()
{
    if (position_ < text_.GetLength())
        ++position_;
    if (position_ >= text_.GetLength())
        SetError(kEndOfFile);
}

int XmlParseContext::MatchChar(char c)
{
    if (AtEnd() || Peek() != c)
        return 0;
    ++position_;
    return 1;
}

int XmlParseContext::MatchBytes(const char* bytes, std::size_t n)
{
    if (n > static_cast<std::size_t>(text_.GetLength() - position_))
        return 0;
    if (n && std::memcmp(text_.GetData() + position_, bytes, n) != 0)
        return 0;
    position_ += static_cast<int>(n);
    return 1;
}

int XmlParseContext::MatchString(const char* s)
{
    return s ? MatchBytes(s, std::strlen(s)) : 1;
}

int XmlParseContext::MatchKeyword(const char* s)
{
    const int start = position_;
    if (!MatchString(s))
        return 0;
    const char next = Peek();
    if (AtEnd() || XmlIsWhitespace(next) || next == '/' || next == '<' || next == '>')
        return 1;
    position_ = start;
    return 0;
}

int XmlParseContext::ExpectString(const char* s)
{
    if (MatchString(s))
        return 1;
    std::string message = "String expected: ";
    message += s;
    message += '\n';
    SetError(message.c_str());
    return 0;
}

int XmlParseContext::ExpectChars(char c1, char c2)
{
    const char bytes[] = {c1, c2};
    if (MatchBytes(bytes, sizeof bytes))
        return 1;
    char message[64];
    std::snprintf(message, sizeof message, "String expected: %c%c\n", c1, c2);
    SetError(message);
    return 0;
}

int XmlParseContext::ExpectChars(char c1, char c2, char c3)
{
    const char bytes[] = {c1, c2, c3};
    if (MatchBytes(bytes, sizeof bytes))
        return 1;
    char message[64];
    std::snprintf(message, sizeof message, "String expected: %c%c%c\n", c1, c2, c3);
    SetError(message);
    return 0;
}

int XmlParseContext::ExpectChar(char c)
{
    if (!AtEnd() && Peek() == c) {
        Advance();
        return 1;
    }
    char message[64];
    std::snprintf(message, sizeof message, "Char expected: %c\n", c);
    SetError(message);
    return 0;
}

char XmlParseContext::ReadQuote()
{
    const char c = Peek();
    if (!AtEnd() && (c == '"' || c == '\'')) {
        Advance();
        return c;
    }
    SetError("Quote expected");
    return ' ';
}

int XmlParseContext::ReadInteger()
{
    if (error_)
        return 0;
    bool negative = false;
    if (Peek() == '-' || Peek() == '+') {
        negative = Peek() == '-';
        Advance();
    }
    long long value = 0;
    while (!AtEnd() && Peek() >= '0' && Peek() <= '9') {
        if (value <= INT_MAX)
            value = value * 10 + (Peek() - '0');
        Advance();
    }
    if (negative)
        return value > -static_cast<long long>(INT_MIN) ? INT_MIN : static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

int XmlParseContext::ReadBoolean()
{
    if (error_)
        return 0;
    const char first = Peek();
    switch (first) {
    case '1':
    case '0':
        Advance();
        return first == '1';
    case 't':
        Advance();
        return ExpectChars('r', 'u', 'e');
    case 'T':
        Advance();
        if (MatchChar('R'))
            return ExpectChars('U', 'E');
        if (MatchChar('r'))
            return ExpectChars('u', 'e');
        SetError("Other character expected (121)");
        return 0;
    case 'f':
        Advance();
        ExpectString("alse");
        return 0;
    case 'F':
        Advance();
        if (MatchChar('A'))
            ExpectChars('L', 'S', 'E');
        else if (MatchChar('a'))
            ExpectChars('l', 's', 'e');
        else
            SetError("Other character expected (133)");
        return 0;
    case 'y':
    case 'Y':
        Advance();
        if (MatchChar(first == 'y' ? 'e' : 'E'))
            MatchChar(first == 'y' ? 's' : 'S');
        return 1;
    case 'n':
    case 'N':
        Advance();
        MatchChar(first == 'n' ? 'o' : 'O');
        return 0;
    case 'o':
        Advance();
        if (MatchChar('n'))
            return 1;
        if (MatchChar('f'))
            ExpectChar('f');
        else
            SetError("Other character expected (112)");
        return 0;
    case 'O':
        Advance();
        if (MatchChar('N') || MatchChar('n'))
            return 1;
        if (MatchChar('F'))
            ExpectChar('F');
        else if (MatchChar('f'))
            ExpectChar('f');
        else
            SetError("Other character expected (127)");
        return 0;
    default:
        SetError("Other character expected (136)");
        return 0;
    }
}

namespace {

// The length of the reference (without its ampersand) at the start of the bytes, with its
// code point, or 0 when none starts there. The short set (a server's documents) has neither the
// apostrophe nor numeric references.
int MatchReferenceAt(const char* at, std::size_t available, unsigned long* codePoint, bool shortSet = false)
{
    static const struct {
        const char* name;
        char c;
    } kNamed[] = {{"amp;", '&'}, {"apos;", '\''}, {"gt;", '>'}, {"lt;", '<'}, {"nbsp;", ' '}, {"quot;", '"'}};
    for (const auto& named : kNamed) {
        if (shortSet && named.c == '\'')
            continue;
        const std::size_t n = std::strlen(named.name);
        if (n <= available && std::memcmp(at, named.name, n) == 0) {
            *codePoint = static_cast<unsigned char>(named.c);
            return static_cast<int>(n);
        }
    }
    auto byte = [&](std::size_t i) { return i < available ? at[i] : '\0'; };
    if (shortSet || byte(0) != '#')
        return 0;
    std::size_t p = 1;
    const bool hex = byte(p) == 'x';
    if (hex)
        ++p;
    const std::size_t firstDigit = p;
    unsigned long value = 0;
    for (;; ++p) {
        const char c = byte(p);
        const int digit = hex ? HexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0)
            break;
        // Anything past the last code point stays past it without overflowing.
        if (value <= 0x10FFFF)
            value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
    }
    if (p == firstDigit || byte(p) != ';' || !IsXmlChar(value))
        return 0;
    *codePoint = value;
    return static_cast<int>(p + 1);
}

} // namespace

int XmlParseContext::MatchReference(int position, unsigned long* codePoint) const
{
    if (position < 0 || position > text_.GetLength())
        return 0;
    return MatchReferenceAt(text_.GetData() + position, static_cast<std::size_t>(text_.GetLength() - position),
                            codePoint, shortReferences_);
}

void XmlParseContext::SetReferenceError()
{
    if (shortReferences_)
        return SetError("Other character expected (142)");
    const char first = Peek();
    const char* rest = first == 'a'                   ? "mp;"
                       : first == 'g' || first == 'l' ? "t;"
                       : first == 'n'                 ? "bsp;"
                       : first == 'q'                 ? "uot;"
                                                      : nullptr;
    if (rest) {
        Advance();
        std::string message = "String expected: ";
        message += rest;
        message += '\n';
        SetError(message.c_str());
        return;
    }
    if (first == '#') {
        Advance();
        MatchChar('x');
        bool digits = false;
        while (!AtEnd() && HexValue(Peek()) >= 0) {
            digits = true;
            Advance();
        }
        if (digits && Peek() != ';') {
            SetError("Char expected: ;\n");
            return;
        }
    }
    SetError("Other character expected (142)");
}

unsigned long XmlParseContext::ReadEntity()
{
    unsigned long codePoint = 0;
    const int n = MatchReference(position_, &codePoint);
    if (n == 0) {
        SetReferenceError();
        return 0;
    }
    position_ += n;
    if (AtEnd())
        SetError(kEndOfFile);
    return codePoint;
}

std::string XmlParseContext::ReadQuotedValue()
{
    std::string value;
    const char quote = ReadQuote();
    while (!error_) {
        if (AtEnd()) {
            SetError(kEndOfFile);
            break;
        }
        const char c = Peek();
        if (c == quote) {
            Advance();
            break;
        }
        unsigned long codePoint = 0;
        const int n = c == '&' ? MatchReference(position_ + 1, &codePoint) : 0;
        if (n > 0) {
            AppendUtf8(value, codePoint);
            position_ += 1 + n;
        } else {
            value += c;
            ++position_;
        }
    }
    return value;
}

void XmlParseContext::SkipUntil(char c)
{
    while (!AtEnd() && Peek() != c)
        ++position_;
    if (AtEnd())
        SetError(kEndOfFile);
}

std::string XmlParseContext::ReadUntil(char c)
{
    const int start = position_;
    SkipUntil(c);
    return std::string(text_.GetData() + start, static_cast<std::size_t>(position_ - start));
}

std::optional<std::string> XmlParseContext::ReadUntilString(const char* s, bool keep)
{
    const int start = position_;
    if (s && *s) {
        for (;;) {
            SkipUntil(s[0]);
            if (error_)
                return std::nullopt;
            const int at = position_;
            if (MatchString(s)) {
                if (!keep)
                    return std::nullopt;
                return std::string(text_.GetData() + start, static_cast<std::size_t>(at - start));
            }
            Advance();
        }
    }
    return keep ? std::optional<std::string>(std::string()) : std::nullopt;
}

void XmlParseContext::SkipMisc()
{
    while (!error_) {
        const char c = Peek();
        if (XmlIsWhitespace(c)) {
            Advance();
        } else if (c != '<') {
            return;
        } else if (MatchString("<!--")) {
            ReadUntilString("-->", false);
        } else if (At(position_ + 1L) == '?' || At(position_ + 1L) == '!') {
            SkipUntil('>');
            Advance();
        } else {
            return;
        }
    }
}

std::optional<std::string> XmlParseContext::ReadText()
{
    std::string text;
    while (!error_) {
        if (AtEnd()) {
            SetError(kEndOfFile);
            break;
        }
        const char c = Peek();
        if (c == '&') {
            Advance();
            const unsigned long codePoint = ReadEntity();
            if (!error_)
                AppendUtf8(text, codePoint);
        } else if (c != '<') {
            text += c;
            Advance();
        } else if (MatchString("<![CDATA[")) {
            if (std::optional<std::string> section = ReadUntilString("]]>", true))
                text += *section;
        } else {
            if (text.empty())
                return std::nullopt;
            return text;
        }
    }
    return std::nullopt;
}

int XmlParseContext::EnterElement()
{
    if (depth_ >= kMaxNesting) {
        SetError("Elements nested too deeply");
        return 0;
    }
    ++depth_;
    return 1;
}

void XmlParseContext::LeaveElement()
{
    if (depth_ > 0)
        --depth_;
}

std::string XmlParseContext::ErrorReport() const
{
    std::string report = message_;
    report += '\n';
    const long from = errorPosition_ > 40 ? errorPosition_ - 40L : 0L;
    const long to = errorPosition_ + 40L;
    for (long p = from; p < to; ++p) {
        if (p == errorPosition_)
            report += '^';
        report += At(p);
    }
    report += '\n';
    return report;
}

void XmlParseContext::PrintErrorReport() const
{
    const std::string report = ErrorReport();
    std::fwrite(report.data(), 1, report.size(), stdout);
    std::fflush(stdout);
}

std::string XmlDecodeReferences(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned long codePoint = 0;
        const int n = text[i] == '&' ? MatchReferenceAt(text.data() + i + 1, text.size() - i - 1, &codePoint) : 0;
        if (n > 0) {
            AppendUtf8(decoded, codePoint);
            i += 1 + static_cast<std::size_t>(n);
        } else {
            decoded += text[i++];
        }
    }
    return decoded;
}
