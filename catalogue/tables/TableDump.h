#pragma once
// The table-dump document: whole tables, record by record, every column a named text value.
//
//   <Catalog><Location>...</Location><Tables>
//     <Table><Name>Asset</Name><Records><Record><Field Name="ASSET_ID"> 12</Field>...</Record>...
//     </Records></Table>...
//   </Tables></Catalog>
//
// Only the element classes that the table layer fills and reads, written and parsed through
// core/XmlDocument. Each element owns its texts and its children; adding a null child does
// nothing. Used by one thread at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class xmlField {
public:
    // Null when absent.
    const char* GetName() const { return name_ ? name_->c_str() : nullptr; }
    const char* GetText() const { return text_ ? text_->c_str() : nullptr; }
    // Null makes the text absent.
    void SetName(const char* name);
    void SetText(const char* text);
    void SetText(std::string text) { text_ = std::move(text); }

private:
    std::optional<std::string> name_;
    std::optional<std::string> text_;
};

class xmlRecord {
public:
    void AddField(xmlField* field);
    std::int32_t GetFieldCount() const { return static_cast<std::int32_t>(fields_.size()); }
    // Null outside 0 .. count - 1.
    xmlField* GetField(std::int32_t index) const;

private:
    std::vector<std::unique_ptr<xmlField>> fields_;
};

class xmlTable {
public:
    const char* GetName() const { return name_ ? name_->c_str() : nullptr; }
    void SetName(const char* name);
    void AddRecord(xmlRecord* record);
    std::int32_t GetRecordCount() const { return static_cast<std::int32_t>(records_.size()); }
    xmlRecord* GetRecord(std::int32_t index) const;

private:
    std::optional<std::string> name_;
    std::vector<std::unique_ptr<xmlRecord>> records_;
};

class xmlCatalog {
public:
    const char* GetLocation() const { return location_ ? location_->c_str() : nullptr; }
    void SetLocation(const char* location);
    void AddTable(xmlTable* table);
    std::int32_t GetTableCount() const { return static_cast<std::int32_t>(tables_.size()); }
    xmlTable* GetTable(std::int32_t index) const;

    // The document as text (UTF-8, no declaration).
    std::string Write() const;
    // The document read back; null when the text is not a well-formed table dump (a field
    // without its Name attribute included).
    static std::unique_ptr<xmlCatalog> Read(const char* text);

private:
    std::optional<std::string> location_;
    std::vector<std::unique_ptr<xmlTable>> tables_;
};
