#include "platform/disc/FileSystem.h"

#include <algorithm>

namespace disc {

namespace {

// Bytes of the UTF-8 character that starts with `lead` (1 for a stray byte).
std::size_t CharBytes(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Bytes of the longest prefix of `text` within `units` UCS-2 characters (past the basic plane a
// character takes two) and `bytes` bytes, never inside a UTF-8 character.
std::size_t PrefixWithin(std::string_view text, std::size_t units, std::size_t bytes)
{
    std::size_t at = 0, used = 0;
    while (at < text.size()) {
        const std::size_t size = std::min(CharBytes(static_cast<unsigned char>(text[at])), text.size() - at);
        const std::size_t need = size == 4 ? 2 : 1;
        if (used + need > units || at + size > bytes)
            break;
        used += need;
        at += size;
    }
    return at;
}

std::size_t Units(std::string_view text)
{
    std::size_t at = 0, units = 0;
    while (at < text.size()) {
        const std::size_t size = std::min(CharBytes(static_cast<unsigned char>(text[at])), text.size() - at);
        units += size == 4 ? 2 : 1;
        at += size;
    }
    return units;
}

} // namespace

std::string CutUtf8(std::string_view text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return std::string(text);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t next = at + CharBytes(static_cast<unsigned char>(text[at]));
        if (next > bytes)
            break;
        at = next;
    }
    return std::string(text.substr(0, at));
}

bool FitsDisc(std::string_view name)
{
    return name.size() <= kRockRidgeNameBytes && Units(name) <= kJolietNameUnits;
}

std::string FitDiscName(std::string_view base, std::string_view tail)
{
    std::string whole = std::string(base) + std::string(tail);
    if (FitsDisc(whole))
        return whole;
    const std::size_t tailUnits = Units(tail);
    if (tailUnits >= kJolietNameUnits || tail.size() >= kRockRidgeNameBytes)
        return whole.substr(0, PrefixWithin(whole, kJolietNameUnits, kRockRidgeNameBytes));
    const std::size_t kept = PrefixWithin(base, kJolietNameUnits - tailUnits, kRockRidgeNameBytes - tail.size());
    return std::string(base.substr(0, kept)) + std::string(tail);
}

std::string FitDiscName(std::string_view name)
{
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos)
        return FitDiscName(name, {});
    return FitDiscName(name.substr(0, dot), name.substr(dot));
}

std::string PlainDiscName(std::string_view raw)
{
    const std::size_t slash = raw.find_last_of("/\\");
    if (slash != std::string_view::npos)
        raw.remove_prefix(slash + 1);
    std::string name;
    for (char c : raw)
        if (c != '\0')
            name.push_back(c);
    if (name.empty() || name == "." || name == "..")
        return "_";
    return FitDiscName(name);
}

CCdpFileSysNode::CCdpFileSysNode(std::string source, std::string_view name, bool folder)
    : source_(std::move(source)), name_(PlainDiscName(name)), folder_(folder)
{
}

CCdpFileSysNode::~CCdpFileSysNode() = default;

std::unique_ptr<CCdpFileSysNode> CCdpFileSysNode::MakeRoot()
{
    auto root = std::make_unique<CCdpFileSysNode>(std::string(), "_", true);
    root->name_ = "\\";
    return root;
}

CCdpFileSysNode* CCdpFileSysNode::Add(std::unique_ptr<CCdpFileSysNode> node, CCdpFileSysNode* parent)
{
    if (!node || !parent || !parent->folder_ || parent->Child(node->name_))
        return nullptr;
    node->parent_ = parent;
    parent->children_.push_back(std::move(node));
    return parent->children_.back().get();
}

std::unique_ptr<CCdpFileSysNode> CCdpFileSysNode::Remove()
{
    if (!parent_)
        return nullptr;
    auto& siblings = parent_->children_;
    auto found = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; });
    std::unique_ptr<CCdpFileSysNode> self = std::move(*found);
    siblings.erase(found);
    parent_ = nullptr;
    return self;
}

CCdpFileSysNode* CCdpFileSysNode::Child(std::string_view name) const
{
    for (const auto& child : children_)
        if (child->name_ == name)
            return child.get();
    return nullptr;
}

CCdpFileSysNode* CCdpFileSysNode::SearchFileSystem(std::string_view path)
{
    CCdpFileSysNode* node = this;
    while (node && !path.empty()) {
        if (path.front() == '\\') {
            path.remove_prefix(1);
            continue;
        }
        const std::size_t end = std::min(path.find('\\'), path.size());
        node = node->Child(path.substr(0, end));
        path.remove_prefix(end);
    }
    return node;
}

} // namespace disc
