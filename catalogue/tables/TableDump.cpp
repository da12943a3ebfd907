#include "catalogue/tables/TableDump.h"

#include "core/XmlDocument.h"


namespace {

template <class T> T* ItemAt(const std::vector<std::unique_ptr<T>>& items, std::int32_t index)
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

XmlNode* TextNode(const char* name, const char* text)
{
    auto* node = new XmlNode(name);
    node->SetText(text ? text : "");
    return node;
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
    return ItemAt(fields_, index);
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
    return ItemAt(records_, index);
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
    return ItemAt(tables_, index);
}

// ---- writing

std::string xmlCatalog::Write() const
{
    XmlNode root("Catalog");
    root.AppendChild(TextNode("Location", GetLocation()));
    auto* tables = new XmlNode("Tables");
    root.AppendChild(tables);
    for (const auto& table : tables_) {
        auto* t = new XmlNode("Table");
        tables->AppendChild(t);
        t->AppendChild(TextNode("Name", table->GetName()));
        auto* records = new XmlNode("Records");
        t->AppendChild(records);
        for (std::int32_t r = 0; r < table->GetRecordCount(); ++r) {
            const xmlRecord* record = table->GetRecord(r);
            auto* rec = new XmlNode("Record");
            records->AppendChild(rec);
            for (std::int32_t f = 0; f < record->GetFieldCount(); ++f) {
                const xmlField* field = record->GetField(f);
                auto* node = new XmlNode("Field");
                node->AddAttribute("Name", field->GetName() ? field->GetName() : "");
                if (field->GetText())
                    node->SetText(field->GetText());
                rec->AppendChild(node);
            }
        }
    }
    XmlDocument document;
    std::string out;
    document.Write(out, &root);
    return out;
}

// ---- reading

namespace {

const char* TextOf(XmlNode* parent, const char* name)
{
    XmlNode* node = parent ? parent->FirstChildNamed(name) : nullptr;
    return node ? node->GetText() : nullptr;
}

bool ReadRecord(XmlNode& node, xmlRecord& record)
{
    XmlSelection<XmlNode>& fields = node.FindChild("Field");
    for (std::int32_t i = 0; i < fields.GetCount(); ++i) {
        XmlNode* f = fields.GetAt(i);
        const char* name = f->GetAttributeValue("Name");
        if (!name)
            return false;
        auto field = std::make_unique<xmlField>();
        field->SetName(name);
        field->SetText(f->GetText());
        record.AddField(field.release());
    }
    return true;
}

bool ReadTable(XmlNode& node, xmlTable& table)
{
    table.SetName(TextOf(&node, "Name"));
    XmlNode* records = node.FirstChildNamed("Records");
    if (!records)
        return false;
    XmlSelection<XmlNode>& list = records->FindChild("Record");
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        auto record = std::make_unique<xmlRecord>();
        if (!ReadRecord(*list.GetAt(i), *record))
            return false;
        table.AddRecord(record.release());
    }
    return true;
}

} // namespace

std::unique_ptr<xmlCatalog> xmlCatalog::Read(const char* text)
{
    XmlDocument document;
    if (!text || !document.Parse(text))
        return nullptr;
    XmlNode* root = document.GetRoot();
    if (root && root->IsDeclaration())
        root = root->FirstChildNamed("Catalog");
    if (!root || root->GetName() != "Catalog")
        return nullptr;
    auto catalog = std::make_unique<xmlCatalog>();
    catalog->SetLocation(TextOf(root, "Location"));
    XmlNode* tables = root->FirstChildNamed("Tables");
    if (!tables)
        return nullptr;
    XmlSelection<XmlNode>& list = tables->FindChild("Table");
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        auto table = std::make_unique<xmlTable>();
        if (!ReadTable(*list.GetAt(i), *table))
            return nullptr;
        catalog->AddTable(table.release());
    }
    return catalog;
}
