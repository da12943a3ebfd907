#pragma once
// The table-dump document: whole tables, record by record, every column a named text value.
// Written without a declaration, all fields of a record on one line:
//
//   <Catalog>
//   <Location>...</Location>
//   <Tables>
//   <Table>
//   <Name>Asset</Name>
//   <Records>
//   <Record>
//   <Field Name="ASSET_ID">12</Field><Field Name="NAME">a.jpg</Field></Record><Record>
//   ...</Record></Records>
//   </Table></Tables>
//   </Catalog>
//
// The element classes read and write themselves over the binding runtime (core/XmlBinding), as
// the exchange document's do. Each element owns its texts and its children; adding a null child
// does nothing. Used by one thread at a time.

#include "catalogue/tables/ExchangeDocument.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class xmlField : public xmlQORDBElement {
public:
    static constexpr int kTypeId = 7804;
    xmlField() : xmlQORDBElement(kTypeId) {}

    void Write(xmlBOutputBuffer& out) const override;
    void Read(xmlBContext& ctx) override;
    void ReadContent(xmlBContext& ctx) override;
    void WriteContent(xmlBOutputBuffer& out) const override;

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

class xmlRecord : public xmlQORDBElement {
public:
    static constexpr int kTypeId = 7803;
    xmlRecord() : xmlQORDBElement(kTypeId) {}

    void Write(xmlBOutputBuffer& out) const override;
    void Read(xmlBContext& ctx) override;
    void ReadContent(xmlBContext& ctx) override;
    void WriteContent(xmlBOutputBuffer& out) const override;

    void AddField(xmlField* field);
    std::int32_t GetFieldCount() const { return static_cast<std::int32_t>(fields_.size()); }
    // Null outside 0 .. count - 1.
    xmlField* GetField(std::int32_t index) const;

private:
    std::vector<std::unique_ptr<xmlField>> fields_;
};

class xmlTable : public xmlQORDBElement {
public:
    static constexpr int kTypeId = 7802;
    xmlTable() : xmlQORDBElement(kTypeId) {}

    void Write(xmlBOutputBuffer& out) const override;
    void Read(xmlBContext& ctx) override;
    void ReadContent(xmlBContext& ctx) override;
    void WriteContent(xmlBOutputBuffer& out) const override;

    const char* GetName() const { return name_ ? name_->c_str() : nullptr; }
    void SetName(const char* name);
    void AddRecord(xmlRecord* record);
    std::int32_t GetRecordCount() const { return static_cast<std::int32_t>(records_.size()); }
    xmlRecord* GetRecord(std::int32_t index) const;

private:
    std::optional<std::string> name_;
    std::vector<std::unique_ptr<xmlRecord>> records_;
};

class xmlCatalog : public xmlQORDBElement {
public:
    static constexpr int kTypeId = 7801;
    xmlCatalog() : xmlQORDBElement(kTypeId) {}

    void Write(xmlBOutputBuffer& out) const override;
    void Read(xmlBContext& ctx) override;
    void ReadContent(xmlBContext& ctx) override;
    void WriteContent(xmlBOutputBuffer& out) const override;

    const char* GetLocation() const { return location_ ? location_->c_str() : nullptr; }
    void SetLocation(const char* location);
    void AddTable(xmlTable* table);
    std::int32_t GetTableCount() const { return static_cast<std::int32_t>(tables_.size()); }
    xmlTable* GetTable(std::int32_t index) const;

    // The document as text.
    std::string Write() const;
    // The document read back; null when the text is not a well-formed table dump (a field
    // without its Name attribute included).
    static std::unique_ptr<xmlCatalog> Read(const char* text);
    // The whole text, a file's bytes as they are: one holding a NUL character is refused.
    static std::unique_ptr<xmlCatalog> Read(const std::string& text);

private:
    std::optional<std::string> location_;
    std::vector<std::unique_ptr<xmlTable>> tables_;
};

class CatalogFactory {
public:
    virtual ~CatalogFactory() = default;
    virtual xmlCatalog* CreateCatalog();
    virtual xmlTable* CreateTable();
    virtual xmlRecord* CreateRecord();
    virtual xmlField* CreateField();
};

// Reads table dumps; each element reader answers its element, or null (the element deleted)
// when the context then holds an error.
class CatalogAcceptor_ {
public:
    explicit CatalogAcceptor_(CatalogFactory& factory) : factory_(factory) {}
    CatalogAcceptor_(const CatalogAcceptor_&) = delete;
    CatalogAcceptor_& operator=(const CatalogAcceptor_&) = delete;
    virtual ~CatalogAcceptor_() = default;

    virtual xmlCatalog* CreateAndReadCatalog(xmlBContext& ctx);
    virtual xmlTable* CreateAndReadTable(xmlBContext& ctx);
    virtual xmlRecord* CreateAndReadRecord(xmlBContext& ctx);
    virtual xmlField* CreateAndReadField(xmlBContext& ctx);
    // The document's tree, owned by the caller, or null with the first error in the context.
    virtual xmlCatalog* ReadDocumentFromContext(xmlBContext& ctx);
    xmlCatalog* ReadDocument(xmlBContext& ctx) { return ReadDocumentFromContext(ctx); }

private:
    CatalogFactory& factory_;
};

// The process's one reader, over the process's one factory.
CatalogAcceptor_& TheCatalogAcceptor();
