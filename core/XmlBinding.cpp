#include "core/XmlBinding.h"

#include "core/XmlDocument.h"
#include "platform/base/XmlText.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

// ---- output buffers ----

bool xmlBStringBuffer::Grow(std::size_t extra)
{
    if (extra > kXmlTextLimit)
        return false;
    int capacity = XmlTextCapacityFor(capacity_, static_cast<std::size_t>(length_) + extra);
    if (capacity < 0)
        return false;
    if (capacity == capacity_ && data_)
        return true;
    char* block = static_cast<char*>(std::realloc(data_, static_cast<std::size_t>(capacity) + 1));
    if (!block)
        return false;
    data_ = block;
    capacity_ = capacity;
    return true;
}

void xmlBStringBuffer::AppendBytes(const char* bytes, std::size_t n)
{
    if (!Grow(n))
        return;
    std::memcpy(data_ + length_, bytes, n);
    length_ += static_cast<int>(n);
    data_[length_] = '\0';
}

void xmlBStringBuffer::Append(const char* text)
{
    if (text)
        AppendBytes(text, std::strlen(text));
}

void xmlBStringBuffer::AppendChar(char c)
{
    AppendBytes(&c, 1);
}

void xmlBStringBuffer::DropLast()
{
    if (length_ < 1)
        return;
    data_[--length_] = '\0';
    if (length_ == 0)
        Clear();
}

void xmlBStringBuffer::Clear()
{
    std::free(data_);
    data_ = nullptr;
    capacity_ = 0;
    length_ = 0;
    spare_ = 0;
}

char* xmlBStringBuffer::Release()
{
    if (!Grow(0))
        return nullptr;
    char* block = data_;
    block[length_] = '\0';
    data_ = nullptr;
    capacity_ = 0;
    length_ = 0;
    spare_ = 0;
    return block;
}

void xmlBFileBuffer::Append(const char* text)
{
    if (stream_ && text)
        std::fprintf(stream_, "%s", text);
}

void xmlBFileBuffer::AppendChar(char c)
{
    if (stream_)
        std::fprintf(stream_, "%c", c);
}

// ---- parse operations ----

xmlBContext::xmlBContext()
{
    errorText_[0] = '\0';
}

void xmlBContext::ClearError()
{
    error_ = 0;
    errorPosition_ = -1;
    errorText_[0] = '\0';
}

void xmlBContext::RefuseNul(const char* data, std::size_t n)
{
    if (n > 0 && std::memchr(data, '\0', n))
        SetError("NUL character in the document");
}

int xmlBContext::Check()
{
    if (IsInside(GetPosition()))
        return 1;
    SetError("Unexpected end of file");
    return 0;
}

void xmlBContext::SetError(const char* text)
{
    if (error_)
        return;
    std::snprintf(errorText_, sizeof errorText_, "%s", text ? text : "");
    errorPosition_ = GetPosition();
    error_ = 1;
}

int xmlBContext::TakeChar(char c)
{
    if (error_ || Peek() != c || !IsInside(GetPosition()))
        return 0;
    Advance();
    return 1;
}

int xmlBContext::TakeKeyword(const char* text)
{
    if (error_)
        return 0;
    int start = GetPosition();
    if (!MatchString(text))
        return 0;
    unsigned char next = static_cast<unsigned char>(Peek());
    if (next < '!' || next == '/' || next == '<' || next == '>')
        return 1;
    SetPosition(start);
    return 0;
}

int xmlBContext::ExpectChar(char c)
{
    if (error_ || !Check())
        return 0;
    if (Peek() == c) {
        Advance();
        return 1;
    }
    char text[64];
    std::snprintf(text, sizeof text, "Char expected: %c\n", c);
    SetError(text);
    return 0;
}

int xmlBContext::ExpectString2(char c1, char c2)
{
    // A document that simply ends says so rather than naming what was expected.
    if (error_ || !Check())
        return 0;
    if (Match2(c1, c2))
        return 1;
    char text[64];
    std::snprintf(text, sizeof text, "String expected: %c%c\n", c1, c2);
    SetError(text);
    return 0;
}

int xmlBContext::ExpectString3(char c1, char c2, char c3)
{
    // A document that simply ends says so rather than naming what was expected.
    if (error_ || !Check())
        return 0;
    if (Match3(c1, c2, c3))
        return 1;
    char text[64];
    std::snprintf(text, sizeof text, "String expected: %c%c%c\n", c1, c2, c3);
    SetError(text);
    return 0;
}

int xmlBContext::ExpectString(const char* text)
{
    // A document that simply ends says so rather than naming what was expected.
    if (error_ || !Check())
        return 0;
    if (MatchString(text))
        return 1;
    char message[kErrorTextSize + 1];
    std::snprintf(message, sizeof message, "String expected: %s\n", text);
    SetError(message);
    return 0;
}

int xmlBContext::IsAlphaNumeric()
{
    if (error_)
        return 0;
    char c = Peek();
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char xmlBContext::ReadQuote()
{
    if (error_)
        return ' ';
    char c = Peek();
    if (c == '\'' || c == '"') {
        Advance();
        return c;
    }
    SetError("Quote expected");
    return ' ';
}

int xmlBContext::ReadInteger()
{
    if (error_)
        return 0;
    bool negative = false;
    if (Peek() == '-' || Peek() == '+') {
        negative = Peek() == '-';
        Advance();
    }
    long long value = 0;
    while (Peek() >= '0' && Peek() <= '9') {
        if (value <= INT_MAX)
            value = value * 10 + (Peek() - '0');
        Advance();
    }
    if (value > INT_MAX)
        value = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    return static_cast<int>(negative ? -value : value);
}

double xmlBContext::ReadDouble()
{
    if (error_)
        return 0.0;
    std::string text;
    auto takeDigits = [&] {
        while (Peek() >= '0' && Peek() <= '9') {
            text += Peek();
            Advance();
        }
    };
    auto takeSign = [&] {
        if (Peek() == '-' || Peek() == '+') {
            if (Peek() == '-')
                text += '-';
            Advance();
        }
    };
    takeSign();
    takeDigits();
    if (Peek() == '.') {
        text += '.';
        Advance();
        takeDigits();
    }
    if (Peek() == 'e' || Peek() == 'E') {
        text += 'e';
        Advance();
        takeSign();
        takeDigits();
    }
    // Locale-independent: the program runs under the user's locale.
    double value = 0.0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0.0;
}

int xmlBContext::ReadBool()
{
    if (error_)
        return 0;
    auto take = [this](char c) { return TakeChar(c); };
    auto expect = [this](const char* rest) {
        while (*rest && ExpectChar(*rest))
            ++rest;
    };
    char c = Peek();
    switch (c) {
    case '1':
        Advance();
        return 1;
    case '0':
        Advance();
        return 0;
    case 't':
        Advance();
        expect("rue");
        return 1;
    case 'T':
        Advance();
        if (take('R'))
            expect("UE");
        else if (take('r'))
            expect("ue");
        else
            SetError("Other character expected (122)");
        return 1;
    case 'f':
        Advance();
        expect("alse");
        return 0;
    case 'F':
        Advance();
        if (take('A'))
            expect("LSE");
        else if (take('a'))
            expect("lse");
        else
            SetError("Other character expected (134)");
        return 0;
    case 'o':
        Advance();
        if (take('f')) {
            ExpectChar('f');
            return 0;
        }
        if (take('n'))
            return 1;
        SetError("Other character expected (113)");
        return 0;
    case 'O':
        Advance();
        if (take('F')) {
            ExpectChar('F');
            return 0;
        }
        if (take('f')) {
            ExpectChar('f');
            return 0;
        }
        if (take('N') || take('n'))
            return 1;
        SetError("Other character expected (128)");
        return 0;
    case 'y':
        Advance();
        if (take('e'))
            take('s');
        return 1;
    case 'Y':
        Advance();
        if (take('E'))
            take('S');
        return 1;
    case 'n':
        Advance();
        take('o');
        return 0;
    case 'N':
        Advance();
        take('O');
        return 0;
    default:
        SetError("Other character expected (137)");
        return 0;
    }
}

std::string xmlBContext::ReadUntilChar(int maximum, char c)
{
    std::string text;
    while (!error_ && Check() && Peek() != c) {
        text += Peek();
        Advance();
    }
    if (!error_ && maximum > 0 && text.size() > static_cast<std::size_t>(maximum)) {
        char message[128];
        std::snprintf(message, sizeof message, "Maximum attribute length exceeded:  %d > %d\n",
                      static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX)), maximum);
        SetError(message);
    }
    return text;
}

bool xmlBContext::ReadUntilString(const char* text, bool want, std::string* skipped)
{
    std::string seen;
    while (!error_) {
        if (MatchString(text))
            break;
        if (!Check())
            break;
        if (want)
            seen += Peek();
        Advance();
    }
    if (error_ || !want || seen.empty())
        return false;
    if (skipped)
        *skipped = std::move(seen);
    return true;
}

void xmlBContext::SkipBracketedConstruct()
{
    int depth = 0;
    while (Check()) {
        char c = Peek();
        Advance();
        if (c == '<') {
            ++depth;
        } else if (c == '>' && --depth == 0) {
            return;
        }
    }
}

int xmlBContext::SkipWhitespace()
{
    for (;;) {
        if (error_)
            return error_;
        int position = GetPosition();
        if (!IsInside(position))
            return error_;
        unsigned char c = static_cast<unsigned char>(Peek());
        if (c < '!') {
            Advance();
            continue;
        }
        if (c != '<')
            return error_;
        if (MatchString("<!--")) {
            ReadUntilString("-->", false);
            continue;
        }
        char next = CharAt(position + 1);
        if (next != '?' && next != '!')
            return error_;
        SkipBracketedConstruct();
    }
}

std::string xmlBContext::ReadElementText()
{
    std::string text;
    while (!error_ && IsInside(GetPosition())) {
        char c = Peek();
        if (c == '&') {
            Advance();
            DecodeEntity(text);
            continue;
        }
        if (c != '<') {
            text += c;
            Advance();
            continue;
        }
        if (!MatchString("<![CDATA["))
            break;
        std::string section;
        ReadUntilString("]]>", true, &section);
        text += section;
    }
    return text;
}

void xmlBContext::DecodeEntity(std::string& text)
{
    static const struct {
        const char* name;
        char value;
    } kEntities[] = {{"amp;", '&'}, {"apos;", '\''}, {"gt;", '>'}, {"lt;", '<'}, {"quot;", '"'}, {"nbsp;", ' '}};
    if (error_)
        return;
    char first = Peek();
    if (first == 'a') {
        if (CharAt(GetPosition() + 1) != 'm' && CharAt(GetPosition() + 1) != 'p') {
            Advance();
            SetError("Other character expected (145)");
            return;
        }
    }
    const char second = CharAt(GetPosition() + 1);
    for (const auto& entity : kEntities) {
        if (entity.name[0] != first || (first == 'a' && entity.name[1] != second))
            continue;
        if (ExpectString(entity.name))
            text += entity.value;
        return;
    }
    SetError("Other character expected (146)");
}

std::string xmlBContext::MakeString(char* text)
{
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

// ---- paged file input ----

xmlBFileContext::xmlBFileContext()
{
    path_[0] = '\0';
    for (xmlBPage& page : pages_)
        page.data[0] = '\0';
}

xmlBFileContext::~xmlBFileContext()
{
    CloseStream();
}

void xmlBFileContext::CloseStream()
{
    if (stream_)
        std::fclose(stream_);
    stream_ = nullptr;
}

void xmlBFileContext::LoadPage(xmlBPage& page)
{
    page.count = 0;
    page.eof = 1;
    page.data[0] = '\0';
    if (!stream_)
        return;
    while (page.count < xmlBPage::kSize) {
        std::size_t n =
            std::fread(page.data + page.count, 1, static_cast<std::size_t>(xmlBPage::kSize - page.count), stream_);
        if (n == 0)
            break;
        page.count += static_cast<int>(n);
    }
    page.data[page.count] = '\0';
    RefuseNul(page.data, static_cast<std::size_t>(page.count));
    if (std::ferror(stream_)) {
        // The caller is told through the context and carries on without the document.
        SetError("Unexpected error\n");
        CloseStream();
        return;
    }
    if (std::feof(stream_)) {
        CloseStream();
        return;
    }
    page.eof = 0;
}

void xmlBFileContext::Reach(int position)
{
    constexpr int kWindow = 3 * xmlBPage::kSize;
    while (position >= windowStart_ + kWindow && !Page(2).eof && windowStart_ <= INT_MAX - 2 * kWindow) {
        xmlBPage& oldest = Page(0);
        first_ = (first_ + 1) % 3;
        LoadPage(oldest);
        windowStart_ += xmlBPage::kSize;
    }
}

int xmlBFileContext::IsInside(int position)
{
    Reach(position);
    if (position < windowStart_)
        return 0;
    int offset = position - windowStart_;
    int k = offset / xmlBPage::kSize;
    return k < 3 && offset % xmlBPage::kSize < Page(k).count;
}

char xmlBFileContext::CharAt(int position)
{
    if (!IsInside(position))
        return '\0';
    int offset = position - windowStart_;
    return Page(offset / xmlBPage::kSize).data[offset % xmlBPage::kSize];
}

void xmlBFileContext::MoveBack(int n)
{
    position_ = n > position_ ? 0 : position_ - n;
}

int xmlBFileContext::SkipTo(char c)
{
    while (!HasError() && Check() && Peek() != c)
        Advance();
    return Check();
}

int xmlBFileContext::Match2(char c1, char c2)
{
    if (CharAt(position_) != c1 || CharAt(position_ + 1) != c2 || !IsInside(position_ + 1))
        return 0;
    position_ += 2;
    return 1;
}

int xmlBFileContext::Match3(char c1, char c2, char c3)
{
    if (CharAt(position_) != c1 || CharAt(position_ + 1) != c2 || CharAt(position_ + 2) != c3 ||
        !IsInside(position_ + 2))
        return 0;
    position_ += 3;
    return 1;
}

int xmlBFileContext::MatchString(const char* text)
{
    if (!text)
        return 0;
    int start = position_;
    for (const char* p = text; *p; ++p) {
        if (!IsInside(position_) || CharAt(position_) != *p) {
            position_ = start;
            return 0;
        }
        ++position_;
    }
    return 1;
}

void xmlBFileContext::Reset()
{
    position_ = 0;
    if (windowStart_ != 0) {
        // The pages no longer begin at offset 0: read nothing rather than the wrong bytes.
        for (xmlBPage& page : pages_) {
            page.count = 0;
            page.eof = 1;
        }
        CloseStream();
    }
    windowStart_ = 0;
    ClearError();
    for (xmlBPage& page : pages_)
        RefuseNul(page.data, static_cast<std::size_t>(page.count));
}

int xmlBFileContext::Open(const char* path)
{
    CloseStream();
    windowStart_ = 0;
    first_ = 0;
    for (xmlBPage& page : pages_) {
        page.count = 0;
        page.eof = 1;
    }
    Reset();
    if (!path)
        return 0;
    stream_ = std::fopen(path, "r");
    if (!stream_)
        return 0;
    for (int k = 0; k < 3; ++k)
        LoadPage(Page(k));
    std::snprintf(path_, sizeof path_, "%s", path);
    return HasError() ? 0 : 1;
}

char* xmlBFileContext::Substring(int position, int n)
{
    if (n < 0)
        return nullptr;
    xmlBStringBuffer gathered;
    for (int i = 0; i < n; ++i) {
        if (!IsInside(position + i))
            return nullptr;
        gathered.AppendChar(CharAt(position + i));
    }
    return gathered.Release();
}

int xmlBFileContext::WriteString(const char* text)
{
    if (stream_ && text)
        std::fprintf(stream_, "%s", text);
    return 1;
}

// ---- text in memory ----

int xmlBStringContext::SkipTo(char c)
{
    while (!HasError() && Check() && Peek() != c)
        Advance();
    return Check();
}

int xmlBStringContext::Match2(char c1, char c2)
{
    if (!IsInside(position_ + 1) || CharAt(position_) != c1 || CharAt(position_ + 1) != c2)
        return 0;
    position_ += 2;
    return 1;
}

int xmlBStringContext::Match3(char c1, char c2, char c3)
{
    if (!IsInside(position_ + 2) || CharAt(position_) != c1 || CharAt(position_ + 1) != c2 ||
        CharAt(position_ + 2) != c3)
        return 0;
    position_ += 3;
    return 1;
}

int xmlBStringContext::MatchString(const char* text)
{
    if (!text)
        return 0;
    const std::size_t n = std::strlen(text);
    if (position_ < 0 || text_.size() < n || static_cast<std::size_t>(position_) > text_.size() - n ||
        text_.compare(static_cast<std::size_t>(position_), n, text) != 0)
        return 0;
    position_ += static_cast<int>(n);
    return 1;
}

void xmlBStringContext::Reset()
{
    position_ = 0;
    ClearError();
    RefuseNul(text_.data(), text_.size());
}

int xmlBStringContext::Open(const char* path)
{
    text_.clear();
    Reset();
    std::FILE* stream = path ? std::fopen(path, "rb") : nullptr;
    if (!stream)
        return 0;
    char block[16384];
    std::size_t n = 0;
    bool fits = true;
    while ((n = std::fread(block, 1, sizeof block, stream)) > 0) {
        // Positions are ints: a larger file is not a document this reader can hold.
        if (text_.size() + n > static_cast<std::size_t>(INT_MAX)) {
            fits = false;
            break;
        }
        text_.append(block, n);
    }
    const bool failed = std::ferror(stream) != 0;
    std::fclose(stream);
    if (!fits || failed) {
        text_.clear();
        return 0;
    }
    RefuseNul(text_.data(), text_.size());
    return HasError() ? 0 : 1;
}

char* xmlBStringContext::Substring(int position, int n)
{
    if (n < 0 || position < 0 || !IsInside(position) || (n > 0 && !IsInside(position + n - 1)))
        return nullptr;
    char* copy = static_cast<char*>(std::malloc(static_cast<std::size_t>(n) + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text_.data() + position, static_cast<std::size_t>(n));
    copy[n] = '\0';
    return copy;
}

// ---- elements ----

void xmlBBase::WriteChildren(xmlBOutputBuffer& out) const
{
    for (const auto& child : children_)
        child->Write(out);
}

void xmlBBase::AddChild(xmlBBase* child)
{
    if (!child || child == this)
        return;
    child->parent_ = this;
    child->next_ = childHead_;
    childHead_ = child;
    children_.emplace_back(child);
}

xmlBBase* xmlBBase::GetChild(int index) const
{
    return index >= 0 && index < GetChildCount() ? children_[static_cast<std::size_t>(index)].get() : nullptr;
}

namespace {

// "%20.20f" without leading blanks and with trailing zeros removed down to one digit after
// the point, without the user's locale.
std::string FormatVersion(double v)
{
    char text[512];
    auto result = std::to_chars(text, text + sizeof text - 1, v, std::chars_format::fixed, 20);
    if (result.ec != std::errc())
        return "0.0";
    std::string s(text, result.ptr);
    std::size_t point = s.find('.');
    if (point != std::string::npos) {
        while (s.size() > point + 2 && s.back() == '0')
            s.pop_back();
    }
    return s;
}

void AppendAttribute(xmlBOutputBuffer& out, const char* name, const std::string* value)
{
    out.Append(" ");
    out.Append(name);
    out.Append("=\"");
    out.Append(value ? XmlEscapeAttribute(*value).c_str() : "");
    out.AppendChar('"');
}

// Quote, text up to the same quote, quote; entities replaced.
std::unique_ptr<std::string> ReadQuotedText(xmlBContext& ctx)
{
    char quote = ctx.ReadQuote();
    std::string text = ctx.ReadUntilChar(0, quote);
    ctx.ExpectChar(quote);
    return std::make_unique<std::string>(XmlDecodeEntities(text));
}

} // namespace

void xmlStateCollection::Write(xmlBOutputBuffer& out) const
{
    out.Append("<StateCollection");
    out.Append(" Version=\"");
    out.Append(FormatVersion(Version).c_str());
    out.Append("\">\n");
    WriteChildren(out);
    out.Append("</StateCollection>");
}

void xmlStateCollection::Read(xmlBContext& ctx)
{
    bool haveVersion = false;
    for (;;) {
        if (ctx.SkipWhitespace() || !ctx.MatchString("Version="))
            break;
        if (haveVersion) {
            ctx.SetError("Duplicate attribute: Version");
            return;
        }
        haveVersion = true;
        char quote = ctx.ReadQuote();
        Version = ctx.ReadDouble();
        ctx.ExpectChar(quote);
    }
    if (ctx.HasError())
        return;
    if (!haveVersion) {
        ctx.SetError("Mandatory attribute missing: Version in xmlStateCollection");
        return;
    }
    ctx.SkipWhitespace();
    if (ctx.Match2('/', '>') || !ctx.ExpectChar('>'))
        return;
    ReadContent(ctx);
    ctx.SkipWhitespace();
    ctx.ExpectString("</StateCollection>");
}

void xmlStateCollection::ReadContent(xmlBContext& ctx)
{
    while (acceptor_ && !ctx.SkipWhitespace() && ctx.TakeKeyword("<LumvexState")) {
        xmlState* state = acceptor_->CreateAndReadState(ctx);
        if (!state)
            return;
        AddChild(state);
    }
}

xmlState* xmlStateCollection::GetState(int index) const
{
    return static_cast<xmlState*>(GetChild(index));
}

void xmlState::Write(xmlBOutputBuffer& out) const
{
    out.Append("<LumvexState");
    AppendAttribute(out, "Name", Name.get());
    if (Dialog)
        AppendAttribute(out, "Dialog", Dialog.get());
    out.Append(">\n");
    out.Append("<Commands>\n");
    WriteChildren(out);
    out.Append("</Commands>\n");
    out.Append("</LumvexState>\n");
}

void xmlState::Read(xmlBContext& ctx)
{
    for (;;) {
        if (ctx.SkipWhitespace())
            return;
        if (ctx.MatchString("Name=")) {
            if (Name) {
                ctx.SetError("Duplicate attribute: Name");
                return;
            }
            Name = ReadQuotedText(ctx);
        } else if (ctx.MatchString("Dialog=")) {
            if (Dialog) {
                ctx.SetError("Duplicate attribute: Dialog");
                return;
            }
            Dialog = ReadQuotedText(ctx);
        } else {
            break;
        }
    }
    if (!Name) {
        ctx.SetError("Mandatory attribute missing: Name in xmlState");
        return;
    }
    if (!ctx.ExpectChar('>'))
        return;
    ReadContent(ctx);
    ctx.SkipWhitespace();
    ctx.ExpectString("</LumvexState>");
}

void xmlState::ReadContent(xmlBContext& ctx)
{
    ctx.SkipWhitespace();
    if (!ctx.ExpectString("<Commands"))
        return;
    if (ctx.IsAlphaNumeric()) {
        ctx.SetError("White space expected after TAG");
        return;
    }
    ctx.SkipWhitespace();
    if (ctx.Match2('/', '>') || !ctx.ExpectChar('>'))
        return;
    while (acceptor_ && !ctx.SkipWhitespace() && ctx.TakeKeyword("<Command")) {
        xmlCommand* command = acceptor_->CreateAndReadCommand(ctx);
        if (!command)
            return;
        AddChild(command);
    }
    ctx.SkipWhitespace();
    ctx.ExpectString("</Commands>");
}

xmlCommand* xmlState::GetCommand(int index) const
{
    return static_cast<xmlCommand*>(GetChild(index));
}

void xmlCommand::Write(xmlBOutputBuffer& out) const
{
    out.Append("<Command");
    AppendAttribute(out, "Name", Name.get());
    out.Append(" Visible=\"");
    out.Append(Visible ? "TRUE" : "FALSE");
    out.AppendChar('"');
    out.Append("/>\n");
}

void xmlCommand::Read(xmlBContext& ctx)
{
    bool haveVisible = false;
    for (;;) {
        if (ctx.SkipWhitespace())
            return;
        if (ctx.MatchString("Name=")) {
            if (Name) {
                ctx.SetError("Duplicate attribute: Name");
                return;
            }
            Name = ReadQuotedText(ctx);
        } else if (ctx.MatchString("Visible=")) {
            if (haveVisible) {
                ctx.SetError("Duplicate attribute: Visible");
                return;
            }
            haveVisible = true;
            char quote = ctx.ReadQuote();
            Visible = ctx.ReadBool();
            ctx.ExpectChar(quote);
        } else {
            break;
        }
    }
    if (!Name) {
        ctx.SetError("Mandatory attribute missing: Name in xmlCommand");
        return;
    }
    if (!haveVisible) {
        ctx.SetError("Mandatory attribute missing: Visible in xmlCommand");
        return;
    }
    if (ctx.Match2('/', '>') || !ctx.ExpectChar('>'))
        return;
    ctx.SkipWhitespace();
    ctx.ExpectString("</Command>");
}

// ---- the reader ----

LumvexStatesAcceptor_::LumvexStatesAcceptor_(LumvexStatesFactory* factory)
    : factory_(factory ? factory : new LumvexStatesFactory)
{
}

xmlStateCollection* LumvexStatesAcceptor_::ReadDocumentFromContext(xmlBContext& ctx)
{
    if (ctx.SkipWhitespace() || !ctx.ExpectString("<StateCollection"))
        return nullptr;
    if (ctx.IsAlphaNumeric()) {
        ctx.SetError("White space expected after TAG");
        return nullptr;
    }
    xmlStateCollection* collection = CreateAndReadStateCollection(ctx);
    if (collection && ctx.HasError()) {
        delete collection;
        return nullptr;
    }
    return collection;
}

xmlStateCollection* LumvexStatesAcceptor_::CreateAndReadStateCollection(xmlBContext& ctx)
{
    std::unique_ptr<xmlStateCollection> element(factory_->CreateStateCollection());
    if (!element)
        return nullptr;
    element->SetAcceptor(this);
    element->Read(ctx);
    return ctx.HasError() ? nullptr : element.release();
}

xmlState* LumvexStatesAcceptor_::CreateAndReadState(xmlBContext& ctx)
{
    std::unique_ptr<xmlState> element(factory_->CreateState());
    if (!element)
        return nullptr;
    element->SetAcceptor(this);
    element->Read(ctx);
    return ctx.HasError() ? nullptr : element.release();
}

xmlCommand* LumvexStatesAcceptor_::CreateAndReadCommand(xmlBContext& ctx)
{
    std::unique_ptr<xmlCommand> element(factory_->CreateCommand());
    if (!element)
        return nullptr;
    element->Read(ctx);
    return ctx.HasError() ? nullptr : element.release();
}

LumvexStatesAcceptor_& TheLumvexStatesAcceptor()
{
    static LumvexStatesAcceptor_ acceptor;
    return acceptor;
}

xmlStateCollection* ReadLumvexStatesFile(const char* path, xmlBFileContext& ctx)
{
    if (!ctx.Open(path))
        return nullptr;
    return TheLumvexStatesAcceptor().ReadDocument(ctx);
}

std::string WriteLumvexStates(const xmlStateCollection& collection)
{
    xmlBStringBuffer buffer;
    collection.Write(buffer);
    return buffer.GetData();
}
