#pragma once
// The written form and the reading steps that the exchange and table-dump documents share:
// a field is "<Tag>text</Tag>" and a line end, a list's tags each end a line, an element's own
// end tag does not. Readers stop at once when the context holds an error.

#include "core/XmlBinding.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

std::string EscapeXmlText(const std::string& text);

namespace xmlexchange {

inline void WriteText(xmlBOutputBuffer& out, const char* tag, const std::string& text)
{
    out.Append("<");
    out.Append(tag);
    out.Append(">");
    out.Append(EscapeXmlText(text).c_str());
    out.Append("</");
    out.Append(tag);
    out.Append(">\n");
}

inline void WriteOptionalText(xmlBOutputBuffer& out, const char* tag, const std::optional<std::string>& text)
{
    if (text)
        WriteText(out, tag, *text);
}

inline void WriteNumber(xmlBOutputBuffer& out, const char* tag, std::int32_t value)
{
    WriteText(out, tag, std::to_string(value));
}

inline void OpenList(xmlBOutputBuffer& out, const char* name)
{
    out.Append("<");
    out.Append(name);
    out.Append(">\n");
}

inline void CloseList(xmlBOutputBuffer& out, const char* name)
{
    out.Append("</");
    out.Append(name);
    out.Append(">\n");
}

template <class T> void WriteElement(xmlBOutputBuffer& out, const char* tag, const T& element)
{
    OpenList(out, tag);
    element.WriteContent(out);
    out.Append("</");
    out.Append(tag);
    out.Append(">");
}

template <class T>
void WriteOwnedList(xmlBOutputBuffer& out, const char* name, const std::vector<std::unique_ptr<T>>& items)
{
    if (items.empty())
        return;
    OpenList(out, name);
    for (const auto& item : items)
        item->Write(out);
    CloseList(out, name);
}

// After a child's start-tag name: ">", its content, its end tag.
template <class T> void ReadChild(xmlBContext& ctx, T& element, const char* endTag)
{
    ctx.SkipWhitespace();
    ctx.ExpectChar('>');
    element.ReadContent(ctx);
    ctx.SkipWhitespace();
    ctx.ExpectString(endTag);
}

// The start tag's name, which a letter or digit must not continue, and its ">".
inline void ExpectStartTag(xmlBContext& ctx, const char* tag)
{
    ctx.SkipWhitespace();
    if (!ctx.ExpectString(tag))
        return;
    if (ctx.IsAlphaNumeric())
        ctx.SetError("White space expected after TAG");
    ctx.ExpectChar('>');
}

inline std::string ReadTextRest(xmlBContext& ctx, const char* endTag)
{
    std::string text = ctx.ReadElementText();
    ctx.SkipWhitespace();
    ctx.ExpectString(endTag);
    return text;
}

inline std::string ReadText(xmlBContext& ctx, const char* tag, const char* endTag)
{
    ExpectStartTag(ctx, tag);
    return ReadTextRest(ctx, endTag);
}

// An empty text is no text.
inline std::optional<std::string> ReadOptionalText(xmlBContext& ctx, const char* tag, const char* endTag)
{
    ctx.SkipWhitespace();
    if (ctx.HasError() || !ctx.TryTag(tag))
        return std::nullopt;
    ctx.SkipWhitespace();
    ctx.ExpectChar('>');
    std::string text = ReadTextRest(ctx, endTag);
    if (ctx.HasError() || text.empty())
        return std::nullopt;
    return text;
}

inline std::int32_t ReadNumberRest(xmlBContext& ctx, const char* endTag)
{
    ctx.SkipWhitespace();
    const int value = ctx.ReadInteger();
    ctx.SkipWhitespace();
    ctx.ExpectString(endTag);
    return value;
}

inline std::int32_t ReadNumber(xmlBContext& ctx, const char* tag, const char* endTag)
{
    ExpectStartTag(ctx, tag);
    return ReadNumberRest(ctx, endTag);
}

inline std::int32_t ReadOptionalNumber(xmlBContext& ctx, const char* tag, const char* endTag)
{
    ctx.SkipWhitespace();
    if (ctx.HasError() || !ctx.TryTag(tag))
        return 0;
    ctx.SkipWhitespace();
    ctx.ExpectChar('>');
    return ReadNumberRest(ctx, endTag);
}

// An attribute's quoted value. Values are written escaped, so entities are decoded: what is
// written reads back as it was.
inline std::string ReadAttributeValue(xmlBContext& ctx)
{
    const char quote = ctx.ReadQuote();
    std::string value;
    while (!ctx.HasError() && ctx.Check() && ctx.Peek() != quote) {
        const char c = ctx.Peek();
        ctx.Advance();
        if (c == '&')
            ctx.DecodeEntity(value);
        else
            value += c;
    }
    ctx.ExpectChar(quote);
    return value;
}

// The children while their tag follows, each read by readChild after its start-tag name; at
// least one where required. False when readChild answered false (it stops the reading).
inline bool ReadChildren(xmlBContext& ctx, const char* childTag, bool required, const std::function<bool()>& readChild)
{
    int count = 0;
    while (!ctx.HasError()) {
        ctx.SkipWhitespace();
        if (!ctx.TryTag(childTag))
            break;
        if (!readChild())
            return false;
        ++count;
    }
    if (required && count == 0)
        ctx.SetError("At least one element expected in repetition");
    return true;
}

// An element with one attribute it must have, once: the value after `name` and "=", then an
// empty element or ">", the content and the end tag; `elementName` is what the error names.
template <class T, class Slot>
void ReadAttributedElement(xmlBContext& ctx, T& element, const char* name, const char* elementName, Slot& value,
                           const char* endTag)
{
    const std::string attribute = std::string(name) + "=";
    bool seen = false;
    while (!ctx.HasError()) {
        ctx.SkipWhitespace();
        if (!ctx.MatchString(attribute.c_str()))
            break;
        if (seen) {
            ctx.SetError(("Duplicate attribute: " + std::string(name)).c_str());
            return;
        }
        seen = true;
        value = ReadAttributeValue(ctx);
    }
    if (!seen)
        ctx.SetError(("Mandatory attribute missing: " + std::string(name) + " in " + elementName).c_str());
    ctx.SkipWhitespace();
    if (ctx.TakeChar('/')) {
        ctx.ExpectChar('>');
        return;
    }
    ReadChild(ctx, element, endTag);
}

// A list when its tag is there: an empty element where allowEmpty, else ">", the children (at
// least one unless allowEmpty), and the end tag.
inline void ReadList(xmlBContext& ctx, const char* listTag, const char* childTag, const char* endTag, bool allowEmpty,
                     const std::function<bool()>& readChild)
{
    ctx.SkipWhitespace();
    if (ctx.HasError() || !ctx.TryTag(listTag))
        return;
    ctx.SkipWhitespace();
    if (allowEmpty && ctx.TakeChar('/')) {
        ctx.ExpectChar('>');
        return;
    }
    ctx.ExpectChar('>');
    if (!ReadChildren(ctx, childTag, !allowEmpty, readChild))
        return;
    ctx.SkipWhitespace();
    ctx.ExpectString(endTag);
}

// Reads the element just made (after its start-tag name); null, with the element deleted, when
// the context then holds an error or nothing could be made.
template <class T> T* CreateAndRead(xmlBContext& ctx, T* made)
{
    std::unique_ptr<T> element(made);
    if (!element) {
        ctx.SetError("Out of memory");
        return nullptr;
    }
    element->Read(ctx);
    return ctx.HasError() ? nullptr : element.release();
}

// The document: its root tag, which a letter or digit must not continue, then the root.
template <class Create> auto ReadRoot(xmlBContext& ctx, const char* tag, Create create) -> decltype(create())
{
    if (ctx.SkipWhitespace() || !ctx.ExpectString(tag))
        return nullptr;
    if (ctx.IsAlphaNumeric()) {
        ctx.SetError("White space expected after TAG");
        return nullptr;
    }
    return create();
}

} // namespace xmlexchange
