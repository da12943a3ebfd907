#include "catalogue/tables/TableDump.h"

#include "catalogue/tables/ExchangeDocumentIO.h"

using namespace xmlexchange;

namespace {

template <class T> T* DumpItemAt(const std::vector<std::unique_ptr<T>>& items, std::int32_t index)
{
    return index >= 0 && static_cast<std::size_t>(index) < items.size() ? items[static_cast<std::size_t>(index)].get()
                                                                        : nullptr;
}

void Assign(std::optional<std::string>& slot, const char* text)
{
    if (text)
        slot = text;
    else
        slot.reset();
}

} // namespace

void xmlField::SetName(const char* name)
{
    Assign(name_, name);
}

void xmlField::SetText(const char* text)
{
    Assign(text_, text);
}

void xmlRecord::AddField(xmlField* field)
{
    if (field)
        fields_.emplace_back(field);
}

xmlField* xmlRecord::GetField(std::int32_t index) const
{
    return DumpItemAt(fields_, index);
}

void xmlTable::SetName(const char* name)
{
    Assign(name_, name);
}

void xmlTable::AddRecord(xmlRecord* record)
{
    if (record)
        records_.emplace_back(record);
}

xmlRecord* xmlTable::GetRecord(std::int32_t index) const
{
    return DumpItemAt(records_, index);
}

void xmlCatalog::SetLocation(const char* location)
{
    Assign(location_, location);
}

void xmlCatalog::AddTable(xmlTable* table)
{
    if (table)
        tables_.emplace_back(table);
}

xmlTable* xmlCatalog::GetTable(std::int32_t index) const
{
    return DumpItemAt(tables_, index);
}

// ---- writing

void xmlField::Write(xmlBOutputBuffer& out) const
{
    // Column names are identifiers, so escaping leaves every written name as it was; a name
    // that is not one cannot break the document.
    out.Append("<Field Name=\"");
    out.Append(EscapeXmlText(name_.value_or("")).c_str());
    out.Append("\">");
    WriteContent(out);
    out.Append("</Field>");
}

void xmlField::WriteContent(xmlBOutputBuffer& out) const
{
    if (text_)
        out.Append(EscapeXmlText(*text_).c_str());
}

void xmlRecord::Write(xmlBOutputBuffer& out) const
{
    WriteElement(out, "Record", *this);
}

void xmlRecord::WriteContent(xmlBOutputBuffer& out) const
{
    for (const auto& field : fields_)
        field->Write(out);
}

void xmlTable::Write(xmlBOutputBuffer& out) const
{
    WriteElement(out, "Table", *this);
}

void xmlTable::WriteContent(xmlBOutputBuffer& out) const
{
    WriteText(out, "Name", name_.value_or(""));
    OpenList(out, "Records");
    for (const auto& record : records_)
        record->Write(out);
    CloseList(out, "Records");
}

void xmlCatalog::Write(xmlBOutputBuffer& out) const
{
    out.Append("<Catalog>\n");
    WriteContent(out);
    out.Append("</Catalog>");
}

void xmlCatalog::WriteContent(xmlBOutputBuffer& out) const
{
    WriteText(out, "Location", location_.value_or(""));
    OpenList(out, "Tables");
    for (const auto& table : tables_)
        table->Write(out);
    CloseList(out, "Tables");
}

std::string xmlCatalog::Write() const
{
    xmlBStringBuffer buffer;
    Write(buffer);
    return buffer.GetData();
}

// ---- reading

namespace {

std::optional<std::string> Present(std::string text)
{
    if (text.empty())
        return std::nullopt;
    return text;
}

} // namespace

void xmlField::Read(xmlBContext& ctx)
{
    ReadAttributedElement(ctx, *this, "Name", "Field", name_, "</Field>");
}

void xmlField::ReadContent(xmlBContext& ctx)
{
    text_ = Present(ctx.ReadElementText());
}

void xmlRecord::Read(xmlBContext& ctx)
{
    ReadChild(ctx, *this, "</Record>");
}

void xmlRecord::ReadContent(xmlBContext& ctx)
{
    ReadChildren(ctx, "<Field", true, [&] {
        xmlField* field = TheCatalogAcceptor().CreateAndReadField(ctx);
        AddField(field);
        return field != nullptr;
    });
}

void xmlTable::Read(xmlBContext& ctx)
{
    ReadChild(ctx, *this, "</Table>");
}

void xmlTable::ReadContent(xmlBContext& ctx)
{
    name_ = Present(ReadText(ctx, "<Name", "</Name>"));
    ctx.SkipWhitespace();
    if (!ctx.ExpectString("<Records"))
        return;
    if (ctx.IsAlphaNumeric()) {
        ctx.SetError("White space expected after TAG");
        return;
    }
    ctx.SkipWhitespace();
    if (ctx.TakeChar('/')) {
        ctx.ExpectChar('>');
        return;
    }
    ctx.ExpectChar('>');
    const bool read = ReadChildren(ctx, "<Record", false, [&] {
        xmlRecord* record = TheCatalogAcceptor().CreateAndReadRecord(ctx);
        AddRecord(record);
        return record != nullptr;
    });
    if (!read)
        return;
    ctx.SkipWhitespace();
    ctx.ExpectString("</Records>");
}

void xmlCatalog::Read(xmlBContext& ctx)
{
    ReadChild(ctx, *this, "</Catalog>");
}

void xmlCatalog::ReadContent(xmlBContext& ctx)
{
    location_ = Present(ReadText(ctx, "<Location", "</Location>"));
    ExpectStartTag(ctx, "<Tables");
    const bool read = ReadChildren(ctx, "<Table", true, [&] {
        xmlTable* table = TheCatalogAcceptor().CreateAndReadTable(ctx);
        AddTable(table);
        return table != nullptr;
    });
    if (!read)
        return;
    ctx.SkipWhitespace();
    ctx.ExpectString("</Tables>");
}

std::unique_ptr<xmlCatalog> xmlCatalog::Read(const char* text)
{
    return text ? Read(std::string(text)) : nullptr;
}

std::unique_ptr<xmlCatalog> xmlCatalog::Read(const std::string& text)
{
    xmlBStringContext ctx(text);
    return std::unique_ptr<xmlCatalog>(TheCatalogAcceptor().ReadDocument(ctx));
}

// ---- factory and reader

xmlCatalog* CatalogFactory::CreateCatalog()
{
    return new (std::nothrow) xmlCatalog;
}

xmlTable* CatalogFactory::CreateTable()
{
    return new (std::nothrow) xmlTable;
}

xmlRecord* CatalogFactory::CreateRecord()
{
    return new (std::nothrow) xmlRecord;
}

xmlField* CatalogFactory::CreateField()
{
    return new (std::nothrow) xmlField;
}

xmlCatalog* CatalogAcceptor_::CreateAndReadCatalog(xmlBContext& ctx)
{
    return CreateAndRead(ctx, factory_.CreateCatalog());
}

xmlTable* CatalogAcceptor_::CreateAndReadTable(xmlBContext& ctx)
{
    return CreateAndRead(ctx, factory_.CreateTable());
}

xmlRecord* CatalogAcceptor_::CreateAndReadRecord(xmlBContext& ctx)
{
    return CreateAndRead(ctx, factory_.CreateRecord());
}

xmlField* CatalogAcceptor_::CreateAndReadField(xmlBContext& ctx)
{
    return CreateAndRead(ctx, factory_.CreateField());
}

xmlCatalog* CatalogAcceptor_::ReadDocumentFromContext(xmlBContext& ctx)
{
    return ReadRoot(ctx, "<Catalog", [this, &ctx] { return CreateAndReadCatalog(ctx); });
}

CatalogAcceptor_& TheCatalogAcceptor()
{
    static CatalogFactory factory;
    static CatalogAcceptor_ acceptor(factory);
    return acceptor;
}
