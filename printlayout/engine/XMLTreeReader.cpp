// Reading page XML. The text comes from template files, the page hand-over and the clipboard,
// so everything is checked: the characters first (UTF-8, characters XML allows), then the
// markup, element by element with a depth cap; a reference must name a character a document
// may hold. Anything else makes the whole reading fail.
#include "printlayout/engine/XMLTree.h"

#include <cstdint>
#include <optional>

namespace {

// Decodes the UTF-8 character at text[i]; none when the bytes are not one.
std::optional<char32_t> DecodeAt(std::string_view text, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || text.size() - i <= static_cast<std::size_t>(extra))
        return std::nullopt;
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = byte(i + static_cast<std::size_t>(k));
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[extra])
        return std::nullopt; // over-long forms
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}

bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsNameStart(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c)
{
    return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The code point of a reference body ("amp", "#38", "#x26"); none when it names none.
std::optional<char32_t> ReferenceValue(std::string_view body)
{
    static constexpr std::pair<std::string_view, char32_t> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [name, c] : kNamed)
        if (body == name)
            return c;
    if (body.size() < 2 || body[0] != '#')
        return std::nullopt;
    const bool hex = body[1] == 'x';
    std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char d : digits) {
        int v = d >= '0' && d <= '9' ? d - '0' : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10 : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10 : -1;
        if (v < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
    }
    if (!IsXmlChar(value))
        return std::nullopt;
    return static_cast<char32_t>(value);
}

// Replaces the references of raw text; none when one is malformed or a '<' stands in it.
std::optional<std::string> Decode(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        if (raw[i] == '<')
            return std::nullopt;
        if (raw[i] != '&') {
            out += raw[i++];
            continue;
        }
        const std::size_t end = raw.find(';', i);
        if (end == std::string_view::npos || end - i > 12)
            return std::nullopt;
        auto c = ReferenceValue(raw.substr(i + 1, end - i - 1));
        if (!c)
            return std::nullopt;
        AppendUtf8(out, *c);
        i = end + 1;
    }
    return out;
}

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::unique_ptr<CXMLTreeNode> Document()
    {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF")
            pos_ = 3;
        if (!SkipMisc() || !At('<'))
            return nullptr;
        auto root = Element(1);
        if (!root || !SkipMisc() || pos_ != text_.size())
            return nullptr;
        return root;
    }

private:
    struct Segment {
        std::string_view raw;
        bool cdata;
    };

    bool At(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool Starts(std::string_view s) const { return text_.substr(pos_, s.size()) == s; }
    void SkipSpace()
    {
        while (pos_ < text_.size() && IsXmlSpace(text_[pos_]))
            ++pos_;
    }
    // Moves past the next s; false when there is none.
    bool SkipPast(std::string_view s)
    {
        const std::size_t end = text_.find(s, pos_);
        if (end == std::string_view::npos)
            return false;
        pos_ = end + s.size();
        return true;
    }

    // White space, comments and processing instructions (the declaration among them).
    bool SkipMisc()
    {
        for (SkipSpace(); Starts("<!--") || Starts("<?"); SkipSpace())
            if (!SkipPast(Starts("<?") ? "?>" : "-->"))
                return false;
        return true;
    }

    std::optional<std::string> Name()
    {
        const std::size_t start = pos_;
        std::size_t i = pos_;
        while (i < text_.size()) {
            std::size_t next = i;
            auto c = DecodeAt(text_, next);
            if (!c || !(i == start ? IsNameStart(*c) : IsNameChar(*c)))
                break;
            i = next;
        }
        if (i == start)
            return std::nullopt;
        pos_ = i;
        return std::string(text_.substr(start, i - start));
    }

    bool Attributes(std::vector<CXMLTreeNode::Attribute>& out)
    {
        for (;;) {
            const std::size_t before = pos_;
            SkipSpace();
            if (At('>') || At('/'))
                return true;
            if (pos_ == before)
                return false; // attributes are separated by white space
            auto name = Name();
            SkipSpace();
            if (!name || !At('='))
                return false;
            ++pos_;
            SkipSpace();
            if (!At('"') && !At('\''))
                return false;
            const char quote = text_[pos_++];
            const std::size_t end = text_.find(quote, pos_);
            if (end == std::string_view::npos)
                return false;
            // As every XML reader does, literal white space in a value reads as spaces.
            std::string raw(text_.substr(pos_, end - pos_));
            for (char& c : raw)
                if (IsXmlSpace(c))
                    c = ' ';
            auto value = Decode(raw);
            pos_ = end + 1;
            for (const auto& attribute : out)
                if (attribute.first == *name)
                    return false;
            if (!value)
                return false;
            out.emplace_back(std::move(*name), std::move(*value));
        }
    }

    std::unique_ptr<CXMLTreeNode> Element(int depth)
    {
        if (depth > kMaxXMLTreeDepth)
            return nullptr;
        ++pos_; // '<'
        auto name = Name();
        std::vector<CXMLTreeNode::Attribute> attributes;
        if (!name || !Attributes(attributes))
            return nullptr;
        auto node = std::make_unique<CXMLTreeNode>(*name, std::move(attributes), std::string());
        if (Starts("/>")) {
            pos_ += 2;
            return node;
        }
        ++pos_; // '>'
        std::vector<Segment> segments;
        if (!Content(*node, depth, segments) || !EndTag(*name))
            return nullptr;
        auto content = Join(segments, node->GetNumChildren() > 0);
        if (!content)
            return nullptr;
        node->SetContent(std::move(*content));
        return node;
    }

    bool Content(CXMLTreeNode& node, int depth, std::vector<Segment>& segments)
    {
        while (pos_ < text_.size() && !Starts("</")) {
            if (Starts("<!--") || Starts("<?")) {
                if (!SkipPast(Starts("<?") ? "?>" : "-->"))
                    return false;
            } else if (Starts("<![CDATA[")) {
                pos_ += 9;
                const std::size_t end = text_.find("]]>", pos_);
                if (end == std::string_view::npos)
                    return false;
                segments.push_back({text_.substr(pos_, end - pos_), true});
                pos_ = end + 3;
            } else if (At('<')) {
                auto child = Element(depth + 1);
                if (!child)
                    return false;
                node.AddChild(std::move(child));
            } else {
                const std::size_t end = std::min(text_.find('<', pos_), text_.size());
                segments.push_back({text_.substr(pos_, end - pos_), false});
                pos_ = end;
            }
        }
        return pos_ < text_.size();
    }

    bool EndTag(const std::string& name)
    {
        pos_ += 2;
        auto closing = Name();
        SkipSpace();
        if (!closing || *closing != name || !At('>'))
            return false;
        ++pos_;
        return true;
    }

    // The content; beside child elements, literal white space at the ends of each run of
    // text is layout.
    static std::optional<std::string> Join(const std::vector<Segment>& segments, bool hasChildren)
    {
        std::string content;
        for (const Segment& segment : segments) {
            std::string_view raw = segment.raw;
            if (segment.cdata) {
                content += raw;
                continue;
            }
            while (hasChildren && !raw.empty() && IsXmlSpace(raw.front()))
                raw.remove_prefix(1);
            while (hasChildren && !raw.empty() && IsXmlSpace(raw.back()))
                raw.remove_suffix(1);
            auto decoded = Decode(raw);
            if (!decoded)
                return std::nullopt;
            content += *decoded;
        }
        return content;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

bool engine::xml::IsDocumentText(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        auto c = DecodeAt(text, i);
        if (!c || !IsXmlChar(*c))
            return false;
    }
    return true;
}

bool engine::xml::IsName(std::string_view name)
{
    std::size_t i = 0;
    for (bool first = true; i < name.size(); first = false) {
        auto c = DecodeAt(name, i);
        if (!c || !(first ? IsNameStart(*c) : IsNameChar(*c)))
            return false;
    }
    return !name.empty();
}

std::unique_ptr<CXMLTreeNode> ParseXMLTreeNode(std::string_view text)
{
    if (!engine::xml::IsDocumentText(text))
        return nullptr;
    return Reader(text).Document();
}
