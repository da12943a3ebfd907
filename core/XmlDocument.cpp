#include "core/XmlDocument.h"

#include "platform/base/Text.h"
#include "platform/base/XmlText.h"

#include <cstdlib>
#include <cstring>

// ---- entities ----

namespace {

// Control characters cannot stand in an XML 1.0 document, not even as references, so each is
// written as a reference to its own private-use stand-in, U+E000 plus its code: other readers
// accept the document, and this reader gives the character back. A stand-in written as itself
// (raw UTF-8) stays a stand-in. Tab, line feed and carriage return are legal but written as
// references too, so that neither trimming nor line-end or attribute normalisation changes them.
bool IsControl(unsigned char c)
{
    return c >= 0x01 && c < 0x20;
}

bool IsLegalControl(unsigned char c)
{
    return c == '\t' || c == '\n' || c == '\r';
}

void AppendControl(std::string& out, unsigned char c)
{
    static const char kHex[] = "0123456789ABCDEF";
    if (IsLegalControl(c)) {
        out += "&#";
        out += std::to_string(static_cast<unsigned>(c));
        out += ';';
        return;
    }
    out += "&#xE0";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
    out += ';';
}

std::string Escape(const std::string& text, bool attribute)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (const char* entity = XmlEntityFor(c, attribute))
            out += entity;
        else if (IsControl(static_cast<unsigned char>(c)))
            AppendControl(out, static_cast<unsigned char>(c));
        else
            out += c;
    }
    return out;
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

// The control character that the reference at text[i] stands for, and its length; 0 when the
// text there is no reference the writer makes.
std::size_t ReadControlReference(const std::string& text, std::size_t i, char& c)
{
    for (const char* form : {"&#9;", "&#10;", "&#13;"}) {
        const std::size_t n = std::strlen(form);
        if (text.compare(i, n, form) == 0) {
            c = static_cast<char>(std::atoi(form + 2));
            return n;
        }
    }
    if (text.compare(i, 5, "&#xE0") != 0 || i + 8 > text.size() || text[i + 7] != ';')
        return 0;
    const int high = HexDigit(text[i + 5]), low = HexDigit(text[i + 6]);
    if (high < 0 || low < 0)
        return 0;
    const auto code = static_cast<unsigned char>(high * 16 + low);
    if (!IsControl(code) || IsLegalControl(code))
        return 0;
    c = static_cast<char>(code);
    return 8;
}

} // namespace

std::string XmlEscapeText(const std::string& text)
{
    return Escape(text, false);
}

std::string XmlEscapeAttribute(const std::string& text)
{
    return Escape(text, true);
}

std::string XmlDecodeEntities(const std::string& text)
{
    static const struct {
        const char* entity;
        char c;
    } entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& e : entities) {
                std::size_t n = std::strlen(e.entity);
                if (text.compare(i, n, e.entity) == 0) {
                    out += e.c;
                    i += n;
                    replaced = true;
                    break;
                }
            }
            char control = 0;
            if (!replaced)
                if (const std::size_t n = ReadControlReference(text, i, control)) {
                    out += control;
                    i += n;
                    replaced = true;
                }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

// ---- XmlNode ----

XmlNode::XmlNode(const char* name) : name_(name ? name : "") {}

XmlNode::~XmlNode()
{
    // Deep trees from outside documents are taken down without recursion.
    std::vector<std::unique_ptr<XmlNode>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<XmlNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children_)
            pending.push_back(std::move(child));
        node->children_.clear();
    }
}

void XmlNode::SetText(const char* text)
{
    hasText_ = text != nullptr;
    text_ = text ? text : "";
}

void XmlNode::AppendChild(XmlNode* child)
{
    if (child && child != this)
        children_.emplace_back(child);
}

void XmlNode::AddAttribute(const char* name, const char* value)
{
    auto pair = std::make_unique<XmlAttribute>();
    pair->name = name ? name : "";
    pair->value = value ? value : "";
    attributes_.push_back(std::move(pair));
}

XmlNode* XmlNode::GetChild(std::int32_t index) const
{
    return index >= 0 && index < GetChildCount() ? children_[static_cast<std::size_t>(index)].get() : nullptr;
}

const XmlAttribute* XmlNode::GetAttributeAt(std::int32_t index) const
{
    return index >= 0 && index < GetAttributeCount() ? attributes_[static_cast<std::size_t>(index)].get() : nullptr;
}

XmlNode* XmlNode::FirstChildNamed(const char* name) const
{
    for (const auto& child : children_) {
        if (name && child->name_ == name)
            return child.get();
    }
    return nullptr;
}

XmlSelection<XmlNode>& XmlNode::FindChild(const char* name)
{
    std::vector<XmlNode*> found;
    for (const auto& child : children_) {
        if (name && child->name_ == name)
            found.push_back(child.get());
    }
    childSelection_.Fill(std::move(found));
    return childSelection_;
}

XmlSelection<XmlNode>& XmlNode::GetAllChildren()
{
    std::vector<XmlNode*> all;
    for (const auto& child : children_)
        all.push_back(child.get());
    childSelection_.Fill(std::move(all));
    return childSelection_;
}

XmlSelection<XmlAttribute>& XmlNode::GetAttribute(const char* name)
{
    std::vector<XmlAttribute*> found;
    for (const auto& pair : attributes_) {
        if (name && pair->name == name)
            found.push_back(pair.get());
    }
    attributeSelection_.Fill(std::move(found));
    return attributeSelection_;
}

const char* XmlNode::GetAttributeValue(const char* name) const
{
    for (const auto& pair : attributes_) {
        if (name && pair->name == name)
            return pair->value.c_str();
    }
    return nullptr;
}

// ---- writing ----

namespace {

bool HasContent(const XmlNode& node)
{
    return node.GetChildCount() > 0 || (node.GetText() && *node.GetText());
}

void WriteStartTag(std::string& out, const XmlNode& node)
{
    out += '<';
    if (node.IsDeclaration())
        out += '?';
    out += node.GetName();
    for (std::int32_t i = 0; i < node.GetAttributeCount(); ++i) {
        const XmlAttribute* a = node.GetAttributeAt(i);
        out += ' ';
        out += a->name;
        out += "=\"";
        out += XmlEscapeAttribute(a->value);
        out += '"';
    }
    if (node.IsDeclaration())
        out += '?';
    if (!HasContent(node))
        out += " /";
    out += '>';
    if (node.GetText() && *node.GetText())
        out += XmlEscapeText(node.GetText());
}

void WriteEndTag(std::string& out, const XmlNode& node)
{
    if (node.IsDeclaration() || !HasContent(node))
        return;
    out += "</";
    out += node.GetName();
    out += '>';
}

} // namespace

void XmlDocument::CreateRoot(int utf8)
{
    utf8_ = utf8;
    root_ = std::make_unique<XmlNode>("xml");
    root_->SetDeclaration(true);
    root_->AddAttribute("version", "1.0");
    if (utf8)
        root_->AddAttribute("encoding", "utf-8");
}

void XmlDocument::Write(std::string& out, const XmlNode* node) const
{
    out.clear();
    if (!node)
        node = root_.get();
    if (!node)
        return;
    // Depth-first without recursion: each frame is a node and its next child to write.
    std::vector<std::pair<const XmlNode*, std::int32_t>> stack;
    WriteStartTag(out, *node);
    stack.emplace_back(node, 0);
    while (!stack.empty()) {
        auto& [current, next] = stack.back();
        if (next < current->GetChildCount()) {
            const XmlNode* child = current->GetChild(next++);
            WriteStartTag(out, *child);
            stack.emplace_back(child, 0);
        } else {
            WriteEndTag(out, *current);
            stack.pop_back();
        }
    }
}

// ---- parsing ----

namespace {

constexpr const char* kLineBlanks = " \r\n";

bool IsLineBlank(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

bool IsAttributeGap(char c)
{
    return IsLineBlank(c) || c == '\t';
}

std::string Trim(const std::string& s, bool (*blank)(char))
{
    std::size_t b = 0, e = s.size();
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Reads the attributes of a tag from offset start. A value in double quotes runs to its
// closing quote (blanks included) and has its entities replaced; anything else is read the
// way documents were always read: up to the next blank, with quotes removed at both ends.
void ReadAttributes(const std::string& tag, std::size_t start, XmlNode& node, bool declaration, int& utf8)
{
    std::size_t p = start;
    while (p < tag.size()) {
        std::size_t eq = tag.find('=', p);
        if (eq == std::string::npos)
            break;
        std::string name = Trim(tag.substr(p, eq - p), IsAttributeGap);
        std::size_t v = eq + 1;
        std::string value;
        std::size_t close = v < tag.size() && tag[v] == '"' ? tag.find('"', v + 1) : std::string::npos;
        if (close != std::string::npos && (close + 1 == tag.size() || IsAttributeGap(tag[close + 1]))) {
            value = XmlDecodeEntities(tag.substr(v + 1, close - v - 1));
            p = close + 1;
        } else {
            std::size_t end = tag.find_first_of(kLineBlanks, v);
            if (end == std::string::npos)
                end = tag.size();
            value = tag.substr(v, end - v);
            std::size_t b = value.find_first_not_of('"');
            std::size_t e = value.find_last_not_of('"');
            value = b == std::string::npos ? std::string() : value.substr(b, e - b + 1);
            p = end;
        }
        node.AddAttribute(name.c_str(), value.c_str());
        if (declaration && AsciiEqualsNoCase(name, "encoding") && AsciiEqualsNoCase(value, "utf-8"))
            utf8 = 1;
    }
}

// Makes the node of one start tag; null when the tag has no element name.
std::unique_ptr<XmlNode> NodeFromTag(std::string tag, bool& empty, int& utf8)
{
    bool declaration = tag[0] == '?';
    if (declaration) {
        std::size_t b = tag.find_first_not_of('?');
        std::size_t e = tag.find_last_not_of('?');
        tag = b == std::string::npos ? std::string() : tag.substr(b, e - b + 1);
    }
    empty = !tag.empty() && tag.back() == '/';
    if (empty)
        tag.pop_back();

    std::unique_ptr<XmlNode> node;
    std::size_t eq = tag.find('=');
    if (eq == std::string::npos) {
        node = std::make_unique<XmlNode>(Trim(tag, IsLineBlank).c_str());
    } else {
        std::size_t gap = tag.find_first_of(kLineBlanks);
        if (gap == std::string::npos || gap > eq)
            return nullptr;
        node = std::make_unique<XmlNode>(tag.substr(0, gap).c_str());
        ReadAttributes(tag, gap, *node, declaration, utf8);
    }
    node->SetDeclaration(declaration);
    return node;
}

} // namespace

bool XmlDocument::TextHook(const std::string&, std::string&)
{
    return false;
}

int XmlDocument::Parse(const char* text)
{
    return text ? ParseText(text) : 0;
}

int XmlDocument::Parse(const char* text, std::size_t size)
{
    if (!text)
        return 0;
    const void* zero = std::memchr(text, 0, size);
    return ParseText(std::string(text, zero ? static_cast<const char*>(zero) - text : size));
}

int XmlDocument::ParseText(const std::string& s)
{
    int utf8 = utf8_;
    std::unique_ptr<XmlNode> top;
    std::vector<XmlNode*> open;
    std::size_t pos = 0;
    for (;;) {
        std::size_t lt = s.find('<', pos);
        if (lt == std::string::npos)
            break;
        // The tree keeps the system code page, UTF-8 here: the flag needs no conversion.
        std::string chunk = Trim(s.substr(pos, lt - pos), IsLineBlank);
        if (!chunk.empty()) {
            if (open.empty())
                return 0;
            std::string decoded = XmlDecodeEntities(chunk), hooked;
            open.back()->SetText(TextHook(decoded, hooked) ? hooked.c_str() : decoded.c_str());
        }
        std::size_t gt = s.find('>', lt + 1);
        if (gt == std::string::npos || gt == lt + 1)
            return 0;
        std::string tag = s.substr(lt + 1, gt - lt - 1);
        pos = gt + 1;
        if (tag[0] == '/') {
            if (open.empty())
                return 0;
            open.pop_back();
            continue;
        }
        bool empty = false;
        std::unique_ptr<XmlNode> node = NodeFromTag(tag, empty, utf8);
        if (!node)
            return 0;
        XmlNode* made = node.get();
        if (!top) {
            top = std::move(node);
        } else if (!open.empty()) {
            open.back()->AppendChild(node.release());
        } else {
            return 0; // a second element outside the first one
        }
        if (!empty)
            open.push_back(made);
    }
    root_ = std::move(top);
    utf8_ = utf8;
    return 1;
}
