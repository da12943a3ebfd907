#include "catalogue/tables/ExchangeDocument.h"

#include "catalogue/tables/ExchangeDocumentIO.h"

#include <string>

using namespace xmlexchange;

namespace {

template <class T> T* ItemAt(const std::vector<std::unique_ptr<T>>& items, std::int32_t index)
{
    return index >= 0 && static_cast<std::size_t>(index) < items.size() ? items[static_cast<std::size_t>(index)].get()
                                                                        : nullptr;
}

// Nesting of the category being read on this thread; a document may come from anywhere, and
// each level costs stack.
thread_local int tCategoryDepth = 0;

struct DepthGuard {
    DepthGuard() { ++tCategoryDepth; }
    ~DepthGuard() { --tCategoryDepth; }
};

void ReadCategoryList(xmlBContext& ctx, const std::function<void(xmlCategory*)>& add)
{
    ReadList(ctx, "<CategoryList", "<Category", "</CategoryList>", false, [&] {
        xmlCategory* child = TheQORDBAcceptor().CreateAndReadCategory(ctx);
        add(child);
        return child != nullptr;
    });
}

void WriteNamedList(xmlBOutputBuffer& out, const char* list, const char* item, const std::vector<std::string>& texts)
{
    if (texts.empty())
        return;
    OpenList(out, list);
    for (const std::string& text : texts) {
        out.Append("<");
        out.Append(item);
        out.Append(">");
        out.Append(EscapeXmlText(text).c_str());
        out.Append("</");
        out.Append(item);
        out.Append(">");
    }
    CloseList(out, list);
}

void ReadNamedList(xmlBContext& ctx, const char* list, const char* item, std::vector<std::string>& texts)
{
    const std::string listTag = std::string("<") + list;
    const std::string itemTag = std::string("<") + item;
    const std::string endTag = std::string("</") + list + ">";
    const std::string itemEnd = std::string("</") + item + ">";
    ReadList(ctx, listTag.c_str(), itemTag.c_str(), endTag.c_str(), true, [&] {
        ctx.SkipWhitespace();
        ctx.ExpectChar('>');
        std::string text = ctx.ReadElementText();
        ctx.SkipWhitespace();
        ctx.ExpectString(itemEnd.c_str());
        if (ctx.HasError())
            return false;
        texts.push_back(std::move(text));
        return true;
    });
}

} // namespace

std::string EscapeXmlText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '"':
            out += "&quot;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

// ---- Keyword

void xmlKeyword::Write(xmlBOutputBuffer& out) const
{
    WriteElement(out, "Keyword", *this);
}

void xmlKeyword::WriteContent(xmlBOutputBuffer& out) const
{
    WriteText(out, "Name", name);
    WriteOptionalText(out, "NewName", newName);
}

void xmlKeyword::Read(xmlBContext& ctx)
{
    ReadChild(ctx, *this, "</Keyword>");
}

void xmlKeyword::ReadContent(xmlBContext& ctx)
{
    name = ReadText(ctx, "<Name", "</Name>");
    newName = ReadOptionalText(ctx, "<NewName", "</NewName>");
}

// ---- Category

void xmlCategory::AppendChild(xmlCategory* child)
{
    if (child)
        children_.emplace_back(child);
}

xmlCategory* xmlCategory::GetChild(std::int32_t index) const
{
    return ItemAt(children_, index);
}

void xmlCategory::Write(xmlBOutputBuffer& out) const
{
    WriteAt(out, 0);
}

void xmlCategory::WriteAt(xmlBOutputBuffer& out, int depth) const
{
    out.Append("<Category>\n");
    WriteContentAt(out, depth);
    out.Append("</Category>");
}

void xmlCategory::WriteContentAt(xmlBOutputBuffer& out, int depth) const
{
    WriteText(out, "Name", name);
    WriteNumber(out, "Attributes", attributes);
    if (iconId != 0)
        WriteNumber(out, "IconID", iconId);
    WriteOptionalText(out, "NewName", newName);
    // A deeper tree would not read back; the reader stops at the same depth.
    if (!children_.empty() && depth + 1 < kCategoryDepthLimit) {
        OpenList(out, "CategoryList");
        for (const auto& child : children_)
            child->WriteAt(out, depth + 1);
        CloseList(out, "CategoryList");
    }
}

void xmlCategory::WriteContent(xmlBOutputBuffer& out) const
{
    WriteContentAt(out, 0);
}

void xmlCategory::Read(xmlBContext& ctx)
{
    ReadChild(ctx, *this, "</Category>");
}

void xmlCategory::ReadContent(xmlBContext& ctx)
{
    name = ReadText(ctx, "<Name", "</Name>");
    attributes = ReadNumber(ctx, "<Attributes", "</Attributes>");
    iconId = ReadOptionalNumber(ctx, "<IconID", "</IconID>");
    newName = ReadOptionalText(ctx, "<NewName", "</NewName>");
    if (ctx.HasError())
        return;
    ctx.SkipWhitespace();
    DepthGuard level;
    if (tCategoryDepth >= kCategoryDepthLimit) {
        if (ctx.TryTag("<CategoryList"))
            ctx.SetError("Maximum nesting depth exceeded");
        return;
    }
    ReadCategoryList(ctx, [this](xmlCategory* child) { AppendChild(child); });
}

// ---- Asset

void xmlAsset::Write(xmlBOutputBuffer& out) const
{
    WriteElement(out, "Asset", *this);
}

void xmlAsset::WriteContent(xmlBOutputBuffer& out) const
{
    WriteText(out, "Name", name);
    WriteText(out, "Folder", folder);
    WriteText(out, "FileType", fileType);
    WriteText(out, "ImageType", imageType);
    if (sortOrder != 0)
        WriteNumber(out, "SortOrder", sortOrder);
    if (crc != 0)
        WriteNumber(out, "CRC", static_cast<std::int32_t>(crc));
    WriteOptionalText(out, "DBDate", dbDate);
    WriteOptionalText(out, "Caption", caption);
    WriteOptionalText(out, "Author", author);
    WriteOptionalText(out, "Notes", notes);
    if (rating != 0)
        WriteNumber(out, "Rating", rating);
    WriteNamedList(out, "AssetKeywordList", "AssetKeyword", keywords);
    WriteNamedList(out, "AssetCategoryList", "AssetCategory", categories);
}

void xmlAsset::Read(xmlBContext& ctx)
{
    ReadChild(ctx, *this, "</Asset>");
}

void xmlAsset::ReadContent(xmlBContext& ctx)
{
    name = ReadText(ctx, "<Name", "</Name>");
    folder = ReadText(ctx, "<Folder", "</Folder>");
    fileType = ReadText(ctx, "<FileType", "</FileType>");
    imageType = ReadText(ctx, "<ImageType", "</ImageType>");
    sortOrder = ReadOptionalNumber(ctx, "<SortOrder", "</SortOrder>");
    crc = static_cast<std::uint32_t>(ReadOptionalNumber(ctx, "<CRC", "</CRC>"));
    dbDate = ReadOptionalText(ctx, "<DBDate", "</DBDate>");
    caption = ReadOptionalText(ctx, "<Caption", "</Caption>");
    author = ReadOptionalText(ctx, "<Author", "</Author>");
    notes = ReadOptionalText(ctx, "<Notes", "</Notes>");
    rating = ReadOptionalNumber(ctx, "<Rating", "</Rating>");
    ReadNamedList(ctx, "AssetKeywordList", "AssetKeyword", keywords);
    ReadNamedList(ctx, "AssetCategoryList", "AssetCategory", categories);
}

// ---- RemovableRoot

void xmlRemovableRoot::Write(xmlBOutputBuffer& out) const
{
    WriteElement(out, "RemovableRoot", *this);
}

void xmlRemovableRoot::WriteContent(xmlBOutputBuffer& out) const
{
    WriteText(out, "Name", name);
    WriteText(out, "DiscID", discId);
    WriteText(out, "RootType", rootType);
    WriteText(out, "SysPath", systemPath);
    WriteText(out, "DBRootPath", catalogueRootPath);
}

void xmlRemovableRoot::Read(xmlBContext& ctx)
{
    ReadChild(ctx, *this, "</RemovableRoot>");
}

void xmlRemovableRoot::ReadContent(xmlBContext& ctx)
{
    name = ReadText(ctx, "<Name", "</Name>");
    discId = ReadText(ctx, "<DiscID", "</DiscID>");
    rootType = ReadText(ctx, "<RootType", "</RootType>");
    systemPath = ReadText(ctx, "<SysPath", "</SysPath>");
    catalogueRootPath = ReadText(ctx, "<DBRootPath", "</DBRootPath>");
}

// ---- QORDB

const xmlKeyword* xmlQORDB::GetKeyword(std::int32_t index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < keywords_.size()
               ? &keywords_[static_cast<std::size_t>(index)]
               : nullptr;
}

void xmlQORDB::AddCategory(xmlCategory* category)
{
    if (category)
        categories_.emplace_back(category);
}

xmlCategory* xmlQORDB::GetCategory(std::int32_t index) const
{
    return ItemAt(categories_, index);
}

void xmlQORDB::AddAsset(xmlAsset* asset)
{
    if (asset)
        assets_.emplace_back(asset);
}

void xmlQORDB::AddRemovableRoot(xmlRemovableRoot* root)
{
    if (root)
        roots_.emplace_back(root);
}

xmlAsset* xmlQORDB::GetAsset(std::int32_t index) const
{
    return ItemAt(assets_, index);
}

xmlRemovableRoot* xmlQORDB::GetRemovableRoot(std::int32_t index) const
{
    return ItemAt(roots_, index);
}

void xmlQORDB::Write(xmlBOutputBuffer& out) const
{
    out.Append("<QORDB Version=\"");
    out.Append(EscapeXmlText(version).c_str());
    out.Append("\">\n");
    WriteContent(out);
    out.Append("</QORDB>");
}

void xmlQORDB::WriteContent(xmlBOutputBuffer& out) const
{
    if (!keywords_.empty()) {
        OpenList(out, "KeywordList");
        for (const xmlKeyword& keyword : keywords_)
            keyword.Write(out);
        CloseList(out, "KeywordList");
    }
    WriteOwnedList(out, "CategoryList", categories_);
    WriteOwnedList(out, "AssetList", assets_);
    WriteOwnedList(out, "RemovableRootList", roots_);
}

void xmlQORDB::Read(xmlBContext& ctx)
{
    ReadAttributedElement(ctx, *this, "Version", "QORDB", version, "</QORDB>");
}

void xmlQORDB::ReadContent(xmlBContext& ctx)
{
    QORDBAcceptor_& acceptor = TheQORDBAcceptor();
    ReadList(ctx, "<KeywordList", "<Keyword", "</KeywordList>", false, [&] {
        std::unique_ptr<xmlKeyword> keyword(acceptor.CreateAndReadKeyword(ctx));
        if (keyword)
            AddKeyword(*keyword);
        return keyword != nullptr;
    });
    ReadCategoryList(ctx, [this](xmlCategory* category) { AddCategory(category); });
    ReadList(ctx, "<AssetList", "<Asset", "</AssetList>", true, [&] {
        xmlAsset* asset = acceptor.CreateAndReadAsset(ctx);
        AddAsset(asset);
        return asset != nullptr;
    });
    ReadList(ctx, "<RemovableRootList", "<RemovableRoot", "</RemovableRootList>", true, [&] {
        xmlRemovableRoot* root = acceptor.CreateAndReadRemovableRoot(ctx);
        AddRemovableRoot(root);
        return root != nullptr;
    });
}

std::string xmlQORDB::Write() const
{
    xmlBStringBuffer buffer;
    Write(buffer);
    return buffer.GetData();
}

std::unique_ptr<xmlQORDB> xmlQORDB::Read(const char* text)
{
    return text ? Read(std::string(text)) : nullptr;
}

std::unique_ptr<xmlQORDB> xmlQORDB::Read(const std::string& text)
{
    xmlBStringContext ctx(text);
    return std::unique_ptr<xmlQORDB>(TheQORDBAcceptor().ReadDocument(ctx));
}

// ---- factory and reader

xmlQORDB* QORDBFactory::CreateQORDB()
{
    return new (std::nothrow) xmlQORDB;
}

xmlKeyword* QORDBFactory::CreateKeyword()
{
    return new (std::nothrow) xmlKeyword;
}

xmlCategory* QORDBFactory::CreateCategory()
{
    return new (std::nothrow) xmlCategory;
}

xmlAsset* QORDBFactory::CreateAsset()
{
    return new (std::nothrow) xmlAsset;
}

xmlRemovableRoot* QORDBFactory::CreateRemovableRoot()
{
    return new (std::nothrow) xmlRemovableRoot;
}

xmlQORDB* QORDBAcceptor_::CreateAndReadQORDB(xmlBContext& ctx)
{
    return CreateAndRead(ctx, factory_.CreateQORDB());
}

xmlKeyword* QORDBAcceptor_::CreateAndReadKeyword(xmlBContext& ctx)
{
    return CreateAndRead(ctx, factory_.CreateKeyword());
}

xmlCategory* QORDBAcceptor_::CreateAndReadCategory(xmlBContext& ctx)
{
    return CreateAndRead(ctx, factory_.CreateCategory());
}

xmlAsset* QORDBAcceptor_::CreateAndReadAsset(xmlBContext& ctx)
{
    return CreateAndRead(ctx, factory_.CreateAsset());
}

xmlRemovableRoot* QORDBAcceptor_::CreateAndReadRemovableRoot(xmlBContext& ctx)
{
    return CreateAndRead(ctx, factory_.CreateRemovableRoot());
}

xmlQORDB* QORDBAcceptor_::ReadDocumentFromContext(xmlBContext& ctx)
{
    return ReadRoot(ctx, "<QORDB", [this, &ctx] { return CreateAndReadQORDB(ctx); });
}

QORDBAcceptor_& TheQORDBAcceptor()
{
    static QORDBFactory factory;
    static QORDBAcceptor_ acceptor(factory);
    return acceptor;
}
