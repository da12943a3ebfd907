#pragma once
// A small document type bound the way generated element classes bind theirs, so that the
// runtime is exercised as its users call it:
//
//   <List Version="2" Title="...">            Version mandatory, Title optional
//     <Item Name="..." Count="3" Visible="yes">text<Item .../>...</Item>   one or more
//   </List>
//
// Items nest to any depth and hold text before their child items.

#include "xmlruntime/XmlRuntime.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sample {

struct Item {
    std::string name;
    std::optional<int> count;
    std::optional<int> visible;
    std::optional<std::string> text;
    std::vector<std::unique_ptr<Item>> children;

    void Read(XmlParseContext& ctx);
    void Write(XmlTextBuffer& sink) const;
    bool operator==(const Item& other) const;
};

struct List {
    int version = 0;
    std::optional<std::string> title;
    std::vector<std::unique_ptr<Item>> items;

    void Read(XmlParseContext& ctx);
    void Write(XmlTextBuffer& sink) const;
    bool operator==(const List& other) const;
};

inline bool SameItems(const std::vector<std::unique_ptr<Item>>& a, const std::vector<std::unique_ptr<Item>>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(*a[i] == *b[i]))
            return false;
    return true;
}

inline bool Item::operator==(const Item& other) const
{
    return name == other.name && count == other.count && visible == other.visible && text == other.text &&
           SameItems(children, other.children);
}

inline bool List::operator==(const List& other) const
{
    return version == other.version && title == other.title && SameItems(items, other.items);
}

// A value between its quotes, read as an integer or a boolean.
template <class ReadValue> int ReadQuoted(XmlParseContext& ctx, ReadValue read)
{
    char quote = ctx.ReadQuote();
    int value = read();
    ctx.ExpectChar(quote);
    return value;
}

// Reads the items that follow, up to the closing tag.
inline void ReadItems(XmlParseContext& ctx, std::vector<std::unique_ptr<Item>>& items)
{
    for (;;) {
        ctx.SkipMisc();
        if (ctx.HasError() || !ctx.MatchKeyword("<Item"))
            return;
        std::unique_ptr<Item> item = XmlCreateAndRead<Item>(ctx, [] { return new Item; });
        if (!item)
            return;
        items.push_back(std::move(item));
    }
}

inline void Item::Read(XmlParseContext& ctx)
{
    bool haveName = false;
    for (;;) {
        ctx.SkipMisc();
        if (ctx.HasError())
            return;
        if (ctx.MatchString("Name=")) {
            if (haveName)
                return ctx.SetError("Duplicate attribute: Name");
            haveName = true;
            name = ctx.ReadQuotedValue();
        } else if (ctx.MatchString("Count=")) {
            if (count)
                return ctx.SetError("Duplicate attribute: Count");
            count = ReadQuoted(ctx, [&] { return ctx.ReadInteger(); });
        } else if (ctx.MatchString("Visible=")) {
            if (visible)
                return ctx.SetError("Duplicate attribute: Visible");
            visible = ReadQuoted(ctx, [&] { return ctx.ReadBoolean(); });
        } else {
            break;
        }
    }
    if (!haveName)
        return ctx.SetError("Mandatory attribute missing: Name in Item");
    if (ctx.MatchString("/>") || !ctx.ExpectChar('>'))
        return;
    text = ctx.ReadText();
    ReadItems(ctx, children);
    ctx.ExpectString("</Item>");
}

inline void Item::Write(XmlTextBuffer& sink) const
{
    sink.AppendString("<Item Name=\"");
    WriteEscapedAttribute(sink, name);
    sink.AppendChar('"');
    if (count)
        sink.AppendString((" Count=\"" + std::to_string(*count) + "\"").c_str());
    if (visible)
        sink.AppendString(*visible ? " Visible=\"yes\"" : " Visible=\"no\"");
    if (!text && children.empty()) {
        sink.AppendString("/>");
        return;
    }
    sink.AppendChar('>');
    if (text)
        WriteEscaped(sink, *text);
    for (const auto& child : children)
        child->Write(sink);
    sink.AppendString("</Item>");
}

inline void List::Read(XmlParseContext& ctx)
{
    bool haveVersion = false;
    for (;;) {
        ctx.SkipMisc();
        if (ctx.HasError())
            return;
        if (ctx.MatchString("Version=")) {
            if (haveVersion)
                return ctx.SetError("Duplicate attribute: Version");
            haveVersion = true;
            version = ReadQuoted(ctx, [&] { return ctx.ReadInteger(); });
        } else if (ctx.MatchString("Title=")) {
            if (title)
                return ctx.SetError("Duplicate attribute: Title");
            title = ctx.ReadQuotedValue();
        } else {
            break;
        }
    }
    if (!haveVersion)
        return ctx.SetError("Mandatory attribute missing: Version in List");
    if (!ctx.ExpectChar('>'))
        return;
    ReadItems(ctx, items);
    if (!ctx.HasError() && items.empty())
        return ctx.SetError("At least one element expected in repetition");
    ctx.ExpectString("</List>");
}

inline void List::Write(XmlTextBuffer& sink) const
{
    sink.AppendString(("<List Version=\"" + std::to_string(version) + "\"").c_str());
    if (title) {
        sink.AppendString(" Title=\"");
        WriteEscapedAttribute(sink, *title);
        sink.AppendChar('"');
    }
    sink.AppendString(">\n");
    for (const auto& item : items) {
        item->Write(sink);
        sink.AppendChar('\n');
    }
    sink.AppendString("</List>\n");
}

// Reads a document held in a string: none when it is malformed (the context tells why).
inline std::unique_ptr<List> ReadDocument(XmlParseContext& ctx, const std::string& text)
{
    ctx.Load(text.c_str());
    ctx.SkipMisc();
    if (!ctx.ExpectChar('<') || !ctx.MatchKeyword("List")) {
        ctx.SetError("String expected: List\n");
        return nullptr;
    }
    return XmlCreateAndRead<List>(ctx, [] { return new List; });
}

inline std::string WriteDocument(const List& list)
{
    XmlTextBuffer buffer;
    list.Write(buffer);
    return buffer.GetData();
}

} // namespace sample
