#include "printlayout/papersheet/formdata/PffNodes.h"

#include "platform/base/XmlText.h"

#include <charconv>
#include <cstring>

CPffTreeNode::~CPffTreeNode()
{
    for (CPffTreeNode* child = firstChild_; child;) {
        CPffTreeNode* next = child->next_;
        delete child;
        child = next;
    }
}

int CPffTreeNode::AppendChild(CPffTreeNode* node)
{
    if (!node || node->parent_ || node == this)
        return 0;
    node->parent_ = this;
    node->previous_ = lastChild_;
    node->next_ = nullptr;
    if (lastChild_)
        lastChild_->next_ = node;
    else
        firstChild_ = node;
    lastChild_ = node;
    ++childCount_;
    return 1;
}

int CPffTreeNode::InsertChildAfter(CPffTreeNode* node, CPffTreeNode* after)
{
    if (!firstChild_ || !node || !after || node->parent_ || node == this || after->parent_ != this)
        return 0;
    node->parent_ = this;
    node->previous_ = after;
    node->next_ = after->next_;
    if (after->next_)
        after->next_->previous_ = node;
    else
        lastChild_ = node;
    after->next_ = node;
    ++childCount_;
    return 1;
}

int CPffTreeNode::RemoveChild(CPffTreeNode* node)
{
    if (!node || node->parent_ != this)
        return 0;
    if (node->previous_)
        node->previous_->next_ = node->next_;
    else
        firstChild_ = node->next_;
    if (node->next_)
        node->next_->previous_ = node->previous_;
    else
        lastChild_ = node->previous_;
    node->parent_ = node->previous_ = node->next_ = nullptr;
    --childCount_;
    return 1;
}

const char* PffElementName(const CPffTreeNode* node)
{
    const auto* named = dynamic_cast<const CPffNode*>(node);
    return named ? named->GetElementName() : "";
}

namespace {

void Put(char* buffer, std::int64_t& length, std::string_view text)
{
    if (buffer && !text.empty())
        std::memcpy(buffer + length, text.data(), text.size());
    length += static_cast<std::int64_t>(text.size());
}

void PutEscaped(char* buffer, std::int64_t& length, std::string_view text, bool attribute)
{
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const char* entity = XmlEntityFor(text[i], attribute)) {
            Put(buffer, length, text.substr(plain, i - plain));
            Put(buffer, length, entity);
            plain = i + 1;
        }
    }
    Put(buffer, length, text.substr(plain));
}

// A blank, the name, "=" and the value in double quotes.
void PutAttribute(char* buffer, std::int64_t& length, std::string_view name, std::string_view value)
{
    Put(buffer, length, " ");
    Put(buffer, length, name);
    Put(buffer, length, "=\"");
    PutEscaped(buffer, length, value, true);
    Put(buffer, length, "\"");
}

void PutOpening(char* buffer, std::int64_t& length, std::string_view name)
{
    Put(buffer, length, "<");
    Put(buffer, length, name);
}

template <class Number> void PutNumber(char* buffer, std::int64_t& length, Number value)
{
    // Room for the largest double in fixed notation: 309 digits, sign, point and six decimals.
    char digits[400];
    std::to_chars_result result;
    if constexpr (std::is_floating_point_v<Number>)
        result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
    else
        result = std::to_chars(digits, digits + sizeof digits, value);
    Put(buffer, length, std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

} // namespace

void CPffNode::SerializeContent(char* buffer, std::int64_t& length) const
{
    for (const CPffTreeNode* child = GetFirstChild(); child; child = child->GetNextSibling())
        child->Serialize(buffer, length);
    WriteEnd(buffer, length, GetFirstChild() ? 1 : 0);
}

void CPffNode::WriteEnd(char* buffer, std::int64_t& length, int hasChildren) const
{
    if (hasChildren) {
        Put(buffer, length, "</");
        Put(buffer, length, EndName());
        Put(buffer, length, ">");
        return;
    }
    if (buffer)
        buffer[length - 1] = '/';
    Put(buffer, length, ">");
}

void CPffNode::Serialize(char* buffer, std::int64_t& length) const
{
    PutOpening(buffer, length, elementName_);
    Put(buffer, length, ">");
    SerializeContent(buffer, length);
}

void CPffRootNode::Serialize(char* buffer, std::int64_t& length) const
{
    PutOpening(buffer, length, GetElementName());
    PutAttribute(buffer, length, "Transformed", transformed == 1 ? "TRUE" : "FALSE");
    Put(buffer, length, ">");
    SerializeContent(buffer, length);
}

void CPffIdNode::Serialize(char* buffer, std::int64_t& length) const
{
    PutOpening(buffer, length, GetElementName());
    PutAttribute(buffer, length, "id", PffGuidToString(id));
    Put(buffer, length, ">");
    SerializeContent(buffer, length);
}

void CPffReferenceNode::Serialize(char* buffer, std::int64_t& length) const
{
    PutOpening(buffer, length, GetElementName());
    if (section)
        PutAttribute(buffer, length, "SectionID", PffGuidToString(section->id));
    PutAttribute(buffer, length, "BlockID", block ? PffGuidToString(block->id) : PffGuidToString(PffGuid()));
    Put(buffer, length, ">");
    SerializeContent(buffer, length);
}

void CPffInsertNode::Serialize(char* buffer, std::int64_t& length) const
{
    PutOpening(buffer, length, GetElementName());
    PutAttribute(buffer, length, "id", id);
    Put(buffer, length, ">");
    SerializeContent(buffer, length);
}

void CPffTagNode::Serialize(char* buffer, std::int64_t& length) const
{
    PutOpening(buffer, length, name);
    if (!attributes.empty()) {
        Put(buffer, length, " ");
        // The attribute text brings its own quotes; a "/" at its end would read as the end of
        // an empty-element tag, so it goes as a character reference.
        const bool slashAtEnd = attributes.back() == '/';
        PutEscaped(buffer, length, std::string_view(attributes).substr(0, attributes.size() - slashAtEnd), false);
        if (slashAtEnd)
            Put(buffer, length, "&#47;");
    }
    Put(buffer, length, ">");
    SerializeContent(buffer, length);
}

void CPffValueNode::Serialize(char* buffer, std::int64_t& length) const
{
    PutOpening(buffer, length, GetElementName());
    PutAttribute(buffer, length, "id", id);
    Put(buffer, length, ">");
    if (Is(pffname::kReal))
        PutNumber(buffer, length, real);
    else if (Is(pffname::kBoolean))
        Put(buffer, length, integer ? "TRUE" : "FALSE");
    else if (Is(pffname::kText))
        PutEscaped(buffer, length, text, false);
    else
        PutNumber(buffer, length, integer);
    WriteEnd(buffer, length, 1);
}

CPffDataNode::CPffDataNode(const void* bytes, std::int32_t length)
    : CPffNode(pffname::kData), bytes_(new char[static_cast<std::size_t>(length) + 4]), length_(length)
{
    std::memcpy(bytes_.get(), bytes, static_cast<std::size_t>(length));
    std::memset(bytes_.get() + length, 0, 4);
}

void CPffDataNode::Serialize(char* buffer, std::int64_t& length) const
{
    PutNumber(buffer, length, length_);
    Put(buffer, length, ":");
    Put(buffer, length, std::string_view(bytes_.get(), static_cast<std::size_t>(length_)));
}
