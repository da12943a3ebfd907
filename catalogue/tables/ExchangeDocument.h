#pragma once
// The catalogue exchange document: the keywords, the category trees, the annotations of assets
// (by folder path and name) and the removable roots they lie on, carried between catalogues and
// machines, under the version text of the catalogue that wrote it. Written without a declaration
// (the text is UTF-8, XML's default):
//
//   <QORDB Version="7.0.0">
//   <KeywordList>
//   <Keyword>
//   <Name>sea</Name>
//   <NewName>ocean</NewName>
//   </Keyword></KeywordList>
//   <CategoryList>
//   <Category>
//   <Name>Family</Name>
//   <Attributes>0</Attributes>
//   <IconID>3</IconID>
//   <CategoryList>
//   ...</CategoryList>
//   </Category></CategoryList>
//   <AssetList>
//   <Asset>
//   <Name>a.jpg</Name>
//   <Folder>%MyDocuments%/Trip/</Folder>
//   ...
//   <AssetKeywordList>
//   <AssetKeyword>sea</AssetKeyword><AssetKeyword>sky</AssetKeyword></AssetKeywordList>
//   </Asset></AssetList>
//   <RemovableRootList>
//   ...</RemovableRootList>
//   </QORDB>
//
// Every line ends where an element's content begins or a field ends; an element's own end tag
// has no line end after it, so the keywords and categories of one asset share one line. Lists
// are written only when they hold something; SortOrder, CRC, Rating and IconID only when not 0.
//
// The element classes read and write themselves over the binding runtime (core/XmlBinding): the
// reader keeps the first error with its position and returns no document, deleting whatever it
// had built. Category trees nest at most kCategoryDepthLimit levels: a deeper document does not
// read. Used by one thread at a time.

#include "core/XmlBinding.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The deepest nesting of categories that documents carry and imports follow.
constexpr int kCategoryDepthLimit = 256;

// Each byte of text copied, with the five characters that XML reserves as entities.
std::string EscapeXmlText(const std::string& text);

// The operations every element of the document has beside xmlBBase's: its content read after
// its start tag's ">" and written between its tags.
class xmlQORDBElement : public xmlBBase {
public:
    using xmlBBase::xmlBBase;
    virtual void WriteContent(xmlBOutputBuffer& out) const = 0;
};

// One category with the categories below it. Tops carry their attributes and their root's icon;
// the exporter gives lower categories their name only.
class xmlCategory : public xmlQORDBElement {
public:
    static constexpr int kTypeId = 7803;
    xmlCategory() : xmlQORDBElement(kTypeId) {}

    std::string name;
    std::int32_t iconId = 0; // written only when not 0
    std::int32_t attributes = 0;
    std::optional<std::string> newName;

    void Write(xmlBOutputBuffer& out) const override;
    void Read(xmlBContext& ctx) override;
    void ReadContent(xmlBContext& ctx) override;
    void WriteContent(xmlBOutputBuffer& out) const override;

    void SetText(const char* text) { name = text ? text : ""; }
    // Takes ownership; null is ignored.
    void AppendChild(xmlCategory* child);
    std::int32_t GetChildCount() const { return static_cast<std::int32_t>(children_.size()); }
    // Null outside 0 .. count - 1.
    xmlCategory* GetChild(std::int32_t index) const;

private:
    void WriteAt(xmlBOutputBuffer& out, int depth) const;
    void WriteContentAt(xmlBOutputBuffer& out, int depth) const;

    std::vector<std::unique_ptr<xmlCategory>> children_;
};

// One keyword, and the value it is to become.
class xmlKeyword : public xmlQORDBElement {
public:
    static constexpr int kTypeId = 7802;
    xmlKeyword() : xmlQORDBElement(kTypeId) {}
    xmlKeyword(const xmlKeyword& other) : xmlQORDBElement(kTypeId), name(other.name), newName(other.newName) {}
    xmlKeyword& operator=(const xmlKeyword& other)
    {
        name = other.name;
        newName = other.newName;
        return *this;
    }

    std::string name;
    std::optional<std::string> newName;

    void Write(xmlBOutputBuffer& out) const override;
    void Read(xmlBContext& ctx) override;
    void ReadContent(xmlBContext& ctx) override;
    void WriteContent(xmlBOutputBuffer& out) const override;
};

class xmlAsset : public xmlQORDBElement {
public:
    static constexpr int kTypeId = 7804;
    xmlAsset() : xmlQORDBElement(kTypeId) {}

    std::string name;
    std::string folder; // ends with a separator; portable form (AssetExchange.h)
    std::string fileType;
    std::string imageType;
    std::int32_t sortOrder = 0;
    std::uint32_t crc = 0; // written as the signed 32-bit number of its bits
    std::int32_t rating = 0;
    std::optional<std::string> dbDate; // "%04d%02d%02d %02d:%02d:%02d.%03d"
    std::optional<std::string> caption;
    std::optional<std::string> author;
    std::optional<std::string> notes;
    std::vector<std::string> keywords;   // AssetKeywordList
    std::vector<std::string> categories; // AssetCategoryList: full paths joined by backslashes

    void Write(xmlBOutputBuffer& out) const override;
    void Read(xmlBContext& ctx) override;
    void ReadContent(xmlBContext& ctx) override;
    void WriteContent(xmlBOutputBuffer& out) const override;
};

class xmlRemovableRoot : public xmlQORDBElement {
public:
    static constexpr int kTypeId = 7807;
    xmlRemovableRoot() : xmlQORDBElement(kTypeId) {}

    std::string name;
    std::string discId;
    std::string rootType;
    std::string systemPath;
    std::string catalogueRootPath; // DBRootPath

    void Write(xmlBOutputBuffer& out) const override;
    void Read(xmlBContext& ctx) override;
    void ReadContent(xmlBContext& ctx) override;
    void WriteContent(xmlBOutputBuffer& out) const override;
};

class xmlQORDB : public xmlQORDBElement {
public:
    static constexpr int kTypeId = 7801;
    xmlQORDB() : xmlQORDBElement(kTypeId) {}

    // The version text of the catalogue that wrote the document ("" when none was written).
    std::string version;

    void Write(xmlBOutputBuffer& out) const override;
    void Read(xmlBContext& ctx) override;
    void ReadContent(xmlBContext& ctx) override;
    void WriteContent(xmlBOutputBuffer& out) const override;

    void AddKeyword(const xmlKeyword& keyword) { keywords_.push_back(keyword); }
    std::int32_t GetKeywordCount() const { return static_cast<std::int32_t>(keywords_.size()); }
    const xmlKeyword* GetKeyword(std::int32_t index) const;
    // The top categories; each takes ownership, null is ignored.
    void AddCategory(xmlCategory* category);
    std::int32_t GetCategoryCount() const { return static_cast<std::int32_t>(categories_.size()); }
    xmlCategory* GetCategory(std::int32_t index) const;
    // Each takes ownership; null is ignored.
    void AddAsset(xmlAsset* asset);
    void AddRemovableRoot(xmlRemovableRoot* root);
    std::int32_t GetAssetCount() const { return static_cast<std::int32_t>(assets_.size()); }
    std::int32_t GetRemovableRootCount() const { return static_cast<std::int32_t>(roots_.size()); }
    // Null outside 0 .. count - 1.
    xmlAsset* GetAsset(std::int32_t index) const;
    xmlRemovableRoot* GetRemovableRoot(std::int32_t index) const;
    const std::vector<std::unique_ptr<xmlAsset>>& Assets() const { return assets_; }

    // The document as text.
    std::string Write() const;
    // The document read back; null when the text is not a well-formed exchange document.
    static std::unique_ptr<xmlQORDB> Read(const char* text);
    // The whole text, a file's bytes as they are: one holding a NUL character is refused.
    static std::unique_ptr<xmlQORDB> Read(const std::string& text);

private:
    std::vector<xmlKeyword> keywords_;
    std::vector<std::unique_ptr<xmlCategory>> categories_;
    std::vector<std::unique_ptr<xmlAsset>> assets_;
    std::vector<std::unique_ptr<xmlRemovableRoot>> roots_;
};

// The whole catalogue's exchange document.
using CatalogExchangeDocument = xmlQORDB;

// Makes the elements; a caller may derive to make its own. Null when memory runs out.
class QORDBFactory {
public:
    virtual ~QORDBFactory() = default;
    virtual xmlQORDB* CreateQORDB();
    virtual xmlKeyword* CreateKeyword();
    virtual xmlCategory* CreateCategory();
    virtual xmlAsset* CreateAsset();
    virtual xmlRemovableRoot* CreateRemovableRoot();
};

// Reads exchange documents. Each element reader creates its element, reads it and answers it,
// or deletes it and answers null when the context then holds an error.
class QORDBAcceptor_ {
public:
    explicit QORDBAcceptor_(QORDBFactory& factory) : factory_(factory) {}
    QORDBAcceptor_(const QORDBAcceptor_&) = delete;
    QORDBAcceptor_& operator=(const QORDBAcceptor_&) = delete;
    virtual ~QORDBAcceptor_() = default;

    virtual xmlQORDB* CreateAndReadQORDB(xmlBContext& ctx);
    virtual xmlKeyword* CreateAndReadKeyword(xmlBContext& ctx);
    virtual xmlCategory* CreateAndReadCategory(xmlBContext& ctx);
    virtual xmlAsset* CreateAndReadAsset(xmlBContext& ctx);
    virtual xmlRemovableRoot* CreateAndReadRemovableRoot(xmlBContext& ctx);
    // The document's tree, owned by the caller, or null with the first error in the context.
    virtual xmlQORDB* ReadDocumentFromContext(xmlBContext& ctx);
    xmlQORDB* ReadDocument(xmlBContext& ctx) { return ReadDocumentFromContext(ctx); }

private:
    QORDBFactory& factory_;
};

// The process's one reader, over the process's one factory.
QORDBAcceptor_& TheQORDBAcceptor();
