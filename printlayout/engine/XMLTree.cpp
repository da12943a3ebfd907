#include "printlayout/engine/XMLTree.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

enum class EscapeMode { Content, ContentWithChildren, Attribute };

const char* Reference(char c, EscapeMode mode)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '\r':
        return "&#13;";
    case '"':
        return mode == EscapeMode::Attribute ? "&quot;" : nullptr;
    case '\t':
        return mode == EscapeMode::Content ? nullptr : "&#9;";
    case '\n':
        return mode == EscapeMode::Content ? nullptr : "&#10;";
    case ' ':
        return mode == EscapeMode::ContentWithChildren ? "&#32;" : nullptr;
    default:
        return nullptr;
    }
}

void AppendEscaped(std::string& out, std::string_view text, EscapeMode mode)
{
    for (char c : text) {
        if (const char* reference = Reference(c, mode))
            out += reference;
        else
            out += c;
    }
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Reads `name="value"` pairs; false when the text does not read so.
bool ParseAttributeText(std::string_view text, std::vector<CXMLTreeNode::Attribute>& out)
{
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
    };
    for (skipSpace(); i < text.size(); skipSpace()) {
        const std::size_t start = i;
        while (i < text.size() && text[i] != '=' && !IsSpace(text[i]))
            ++i;
        std::string name(text.substr(start, i - start));
        skipSpace();
        if (i >= text.size() || text[i] != '=')
            return false;
        ++i;
        skipSpace();
        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
            return false;
        const char quote = text[i++];
        const std::size_t end = text.find(quote, i);
        if (end == std::string_view::npos)
            return false;
        out.emplace_back(std::move(name), std::string(text.substr(i, end - i)));
        i = end + 1;
        if (i < text.size() && !IsSpace(text[i]))
            return false;
    }
    return true;
}

bool AttributesAreValid(const std::vector<CXMLTreeNode::Attribute>& attributes)
{
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const auto& [name, value] = attributes[i];
        if (!engine::xml::IsName(name) || !engine::xml::IsDocumentText(value))
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (attributes[j].first == name)
                return false;
    }
    return true;
}

CXMLTreeNode* Attach(std::unique_ptr<CXMLTreeNode> node, CXMLTreeNode* parent)
{
    CXMLTreeNode* made = node.get();
    if (parent)
        parent->AddChild(std::move(node));
    else
        node.release(); // the caller owns a node made without a parent
    return made;
}

CXMLTreeNode* MakeNode(std::string_view name, std::vector<CXMLTreeNode::Attribute> attributes,
                       std::string_view content, CXMLTreeNode* parent)
{
    if (!engine::xml::IsName(name) || !AttributesAreValid(attributes) || !engine::xml::IsDocumentText(content))
        return nullptr;
    return Attach(std::make_unique<CXMLTreeNode>(std::string(name), std::move(attributes), std::string(content)),
                  parent);
}

CXMLTreeNode* MakeValueNode(const char* type, std::string_view id, std::string_view value, CXMLTreeNode* parent)
{
    return MakeNode(type, {{"id", std::string(id)}}, value, parent);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

} // namespace

CXMLTreeNode::CXMLTreeNode(std::string name, std::vector<Attribute> attributes, std::string content)
    : name_(std::move(name)), attributes_(std::move(attributes)), content_(std::move(content))
{
}

CXMLTreeNode::~CXMLTreeNode() = default;

bool CXMLTreeNode::SetContent(std::string content)
{
    if (!engine::xml::IsDocumentText(content))
        return false;
    content_ = std::move(content);
    return true;
}

std::string CXMLTreeNode::GetAttributes() const
{
    std::string text;
    for (const auto& [name, value] : attributes_) {
        if (!text.empty())
            text += ' ';
        text += name + "=\"" + value + '"';
    }
    return text;
}

std::string CXMLTreeNode::GetAttribute(std::string_view name) const
{
    for (const auto& [key, value] : attributes_)
        if (key == name)
            return value;
    return {};
}

CXMLTreeNode* CXMLTreeNode::GetChild(int index) const
{
    if (index < 0 || index >= GetNumChildren())
        return nullptr;
    return children_[static_cast<std::size_t>(index)].get();
}

void CXMLTreeNode::AddChild(std::unique_ptr<CXMLTreeNode> child)
{
    if (!child)
        return;
    child->parent_ = this;
    children_.push_back(std::move(child));
}

std::unique_ptr<CXMLTreeNode> CXMLTreeNode::RemoveChild(CXMLTreeNode* child)
{
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
    if (it == children_.end())
        return nullptr;
    std::unique_ptr<CXMLTreeNode> taken = std::move(*it);
    children_.erase(it);
    taken->parent_ = nullptr;
    return taken;
}

CXMLTreeNode* CXMLTreeNode::FindChild(std::string_view name) const
{
    for (const auto& child : children_)
        if (child->name_ == name)
            return child.get();
    return nullptr;
}

CXMLTreeNode* CXMLTreeNode::FindChildByAttributes(std::string_view attributes) const
{
    for (const auto& child : children_)
        if (child->GetAttributes() == attributes)
            return child.get();
    return nullptr;
}

CXMLTreeNode* CXMLTreeNode::FindValue(std::string_view id) const
{
    return FindChildByAttributes(ValueAttributes(id));
}

bool CXMLTreeNode::GetBoolValue(bool fallback) const
{
    const int truth = ParseTruthWord(content_);
    return truth < 0 ? fallback : truth == 1;
}

int CXMLTreeNode::GetIntValue(int fallback) const
{
    int value = 0;
    const char* end = content_.data() + content_.size();
    auto [ptr, ec] = std::from_chars(content_.data(), end, value);
    return ec == std::errc() && ptr == end && !content_.empty() ? value : fallback;
}

double CXMLTreeNode::GetFloatValue(double fallback) const
{
    double value = 0;
    const char* end = content_.data() + content_.size();
    auto [ptr, ec] = std::from_chars(content_.data(), end, value);
    return ec == std::errc() && ptr == end && !content_.empty() ? value : fallback;
}

void CXMLTreeNode::Write(std::string& out, int depth) const
{
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += '<';
    out += name_;
    for (const auto& [name, value] : attributes_) {
        out += ' ';
        out += name;
        out += "=\"";
        AppendEscaped(out, value, EscapeMode::Attribute);
        out += '"';
    }
    if (content_.empty() && children_.empty()) {
        out += "/>\n";
        return;
    }
    out += '>';
    AppendEscaped(out, content_, children_.empty() ? EscapeMode::Content : EscapeMode::ContentWithChildren);
    if (!children_.empty()) {
        out += '\n';
        for (const auto& child : children_)
            child->Write(out, depth + 1);
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
    }
    out += "</";
    out += name_;
    out += ">\n";
}

std::string CXMLTreeNode::ToXML() const
{
    std::string out;
    Write(out, 0);
    return out;
}

std::size_t CXMLTreeNode::GetNeededFileSize() const
{
    return ToXML().size();
}

bool CXMLTreeNode::GetXML(char* buffer, std::size_t size) const
{
    const std::string text = ToXML();
    if (!buffer || size <= text.size())
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

std::string CXMLTree::ToXML() const
{
    if (!root_)
        return {};
    std::string out = topTag_;
    if (!out.empty())
        out += '\n';
    root_->Write(out, 0);
    return out;
}

std::unique_ptr<char[]> CXMLTree::GetXML() const
{
    if (!root_)
        return nullptr;
    const std::string text = ToXML();
    auto block = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(block.get(), text.c_str(), text.size() + 1);
    return block;
}

CXMLTreeNode* NewNode(std::string_view name, std::string_view attributes, std::string_view content,
                      CXMLTreeNode* parent)
{
    std::vector<CXMLTreeNode::Attribute> pairs;
    if (!ParseAttributeText(attributes, pairs))
        return nullptr;
    return MakeNode(name, std::move(pairs), content, parent);
}

CXMLTreeNode* NewStringNode(std::string_view id, std::string_view value, CXMLTreeNode* parent)
{
    return MakeValueNode("String", id, value, parent);
}

CXMLTreeNode* NewBoolNode(std::string_view id, bool value, CXMLTreeNode* parent)
{
    return MakeValueNode("Bool", id, value ? "TRUE" : "FALSE", parent);
}

CXMLTreeNode* NewIntNode(std::string_view id, int value, CXMLTreeNode* parent)
{
    return MakeValueNode("Int", id, std::to_string(value), parent);
}

CXMLTreeNode* NewFloatNode(std::string_view id, double value, CXMLTreeNode* parent)
{
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    if (ec != std::errc())
        return nullptr;
    return MakeValueNode("Float", id, std::string_view(text, static_cast<std::size_t>(end - text)), parent);
}

std::string ValueAttributes(std::string_view id)
{
    return "id=\"" + std::string(id) + '"';
}

int ParseTruthWord(std::string_view text)
{
    for (const char* word : {"Y", "T", "YES", "TRUE", "1"})
        if (EqualsIgnoringCase(text, word))
            return 1;
    for (const char* word : {"N", "F", "NO", "FALSE", "0"})
        if (EqualsIgnoringCase(text, word))
            return 0;
    return -1;
}
