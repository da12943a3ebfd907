#include "printlayout/papersheet/formdata/PffContentLexer.h"
#include "printlayout/papersheet/formdata/PffDocument.h"

#include "xmlruntime/XmlRuntime.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>
#include <strings.h>

namespace {

constexpr std::size_t kGuidLength = 36;

// Content names compare without regard to case.
bool NameIs(std::string_view name, const char* kind)
{
    return name.size() == std::strlen(kind) && strncasecmp(name.data(), kind, name.size()) == 0;
}

// The quoted value behind "id=", references replaced; false when there is none.
bool FindId(std::string_view attributes, std::string* id)
{
    const std::size_t at = attributes.find("id=");
    if (at == std::string_view::npos || at + 3 >= attributes.size())
        return false;
    const char quote = attributes[at + 3];
    const std::size_t start = at + 4;
    const std::size_t end = attributes.find(quote, start);
    if (end == std::string_view::npos)
        return false;
    *id = XmlDecodeReferences(attributes.substr(start, end - start));
    return true;
}

// The id behind name= and one quote character; none when the name is not there.
const PffGuid* FindGuid(std::string_view attributes, std::string_view name, PffGuid* id)
{
    const std::size_t at = attributes.find(name);
    if (at == std::string_view::npos)
        return nullptr;
    const std::size_t start = std::min(attributes.size(), at + name.size() + 1);
    *id = PffGuidFromString(attributes.substr(start, kGuidLength));
    return id;
}

std::string_view SkipSpace(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    return text;
}

// The number at the start of the text as the C library reads it, whatever the locale; 0 when
// none is there.
double ReadReal(std::string_view text)
{
    text = SkipSpace(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The same for an integer, held at the ends of the 32-bit range.
std::int32_t ReadInt(std::string_view text)
{
    text = SkipSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = std::min(value * 10 + (c - '0'), static_cast<long long>(INT_MAX) + 1);
    }
    value = negative ? -value : std::min(value, static_cast<long long>(INT_MAX));
    return static_cast<std::int32_t>(value);
}

} // namespace

int CPffDocument::ParseContent(const char* text, std::size_t length, CPffTreeNode* after)
{
    const Level start = CurrentLevel();
    const std::string_view content(text ? text : "", text ? length : 0);
    std::size_t at = 0;
    while (at < content.size()) {
        // Only nodes that land where the parse began go behind after; deeper ones are appended.
        CPffTreeNode* here = after && CurrentLevel() == start ? after : nullptr;
        CPffTreeNode* followed = here ? here->GetNextSibling() : nullptr;
        if (int code = ParseItem(content.data(), content.size(), at, here))
            return code;
        if (referenceDepth_ + insertDepth_ + tagDepth_ > XmlParseContext::kMaxNesting)
            return Result(PFF_BAD_DATA);
        if (here && here->GetNextSibling() != followed)
            after = here->GetNextSibling();
    }
    return PFF_OK;
}

int CPffDocument::ParseItem(const char* text, std::size_t length, std::size_t& at, CPffTreeNode* after)
{
    PffContentItem item;
    if (int code = PffNextContentItem(std::string_view(text, length), at, item))
        return Result(code);
    if (item.kind == PffContentItem::kData)
        return WriteData(item.data.data(), static_cast<std::int32_t>(item.data.size()), after);
    std::string id;
    const bool reference = NameIs(item.name, pffname::kReference);
    const bool insert = NameIs(item.name, pffname::kInsert);
    if (item.kind == PffContentItem::kClose) {
        if (PffIsValueName(item.name))
            return Result(PFF_BAD_INSERT);
        return reference ? CloseReference() : insert ? CloseInsert() : CloseTag();
    }
    if (item.kind == PffContentItem::kValue) {
        if (!FindId(item.attributes, &id))
            return Result(PFF_BAD_INSERT);
        return WriteValue(item.name, id, XmlDecodeReferences(item.data), after);
    }
    int opened = PFF_OK;
    if (reference) {
        PffGuid block;
        PffGuid section;
        if (!FindGuid(item.attributes, "BlockID=", &block))
            return Result(PFF_BAD_REFERENCE);
        opened = OpenReference(&block, FindGuid(item.attributes, "SectionID=", &section), after);
    } else if (insert) {
        if (!FindId(item.attributes, &id))
            return Result(PFF_BAD_INSERT);
        opened = OpenInsert(id, after);
    } else {
        opened = OpenTag(std::string(item.name), XmlDecodeReferences(item.attributes), after);
    }
    if (opened || !item.selfClosing)
        return opened;
    return reference ? CloseReference() : insert ? CloseInsert() : CloseTag();
}

int CPffDocument::WriteValue(std::string_view name, const std::string& id, const std::string& value,
                             CPffTreeNode* after)
{
    auto is = [name](const char* kind) { return NameIs(name, kind); };
    if (is(pffname::kReal))
        return WriteReal(id, ReadReal(value), after);
    if (is(pffname::kInteger))
        return WriteInteger(id, ReadInt(value), after);
    if (is(pffname::kTransform))
        return WriteTransform(id, ReadInt(value), after);
    if (is(pffname::kText))
        return WriteText(id, value, after);
    if (strcasecmp(value.c_str(), "TRUE") == 0)
        return WriteBoolean(id, 1, after);
    if (strcasecmp(value.c_str(), "FALSE") == 0)
        return WriteBoolean(id, 0, after);
    return Result(PFF_INVALID_ARGUMENT);
}
