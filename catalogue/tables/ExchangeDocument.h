#pragma once
// The catalogue exchange document: the keywords, the category trees, the annotations of assets
// (by folder path and name) and the removable roots they lie on, carried between catalogues and
// machines, under the version text of the catalogue that wrote it.
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <QORDB>
//     <Version>1.0.0</Version>
//     <KeywordList><Keyword><Name>sea</Name><NewName>ocean</NewName></Keyword>...</KeywordList>
//     <CategoryList><Category><Name>Family</Name><Attributes>0</Attributes><IconID>3</IconID>
//       <CategoryList><Category><Name>Kids</Name><Attributes>0</Attributes></Category>...
//     </Category>...</CategoryList>
//     <AssetList><Asset><Name>a.jpg</Name><Folder>%MyDocuments%/Trip/</Folder>...
//       <AssetKeywordList><AssetKeyword><Name>sea</Name></AssetKeyword></AssetKeywordList>
//       <AssetCategoryList><AssetCategory><Name>Family\Kids</Name></AssetCategory>...
//     </Asset>...</AssetList>
//     <RemovableRootList><RemovableRoot><Name>HOLIDAY</Name><DiscID>...</DiscID>...
//   </QORDB>
//
// Only the element classes that the table layer fills and reads, written and parsed through
// core/XmlDocument (whose element texts are trimmed). An optional child is absent when its
// member is empty (std::nullopt); every other child is written, empty or not. Version,
// KeywordList and CategoryList are written only when they hold something. Category trees nest at
// most kCategoryDepthLimit levels: a deeper document does not read. Used by one thread at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The deepest nesting of categories that documents carry and imports follow.
constexpr int kCategoryDepthLimit = 256;

// One category with the categories below it. Tops carry their attributes and their root's icon;
// the exporter gives lower categories their name only.
class xmlBCategory {
public:
    std::string name;
    std::int32_t iconId = 0; // written only when not 0
    std::int32_t attributes = 0;
    std::optional<std::string> newName;

    void SetText(const char* text) { name = text ? text : ""; }
    // Takes ownership; null is ignored.
    void AppendChild(xmlBCategory* child);
    std::int32_t GetChildCount() const { return static_cast<std::int32_t>(children_.size()); }
    // Null outside 0 .. count - 1.
    xmlBCategory* GetChild(std::int32_t index) const;

private:
    std::vector<std::unique_ptr<xmlBCategory>> children_;
};

// One keyword, and the value it is to become.
class xmlKeyword {
public:
    std::string name;
    std::optional<std::string> newName;
};

class xmlAsset {
public:
    std::string name;
    std::string folder; // ends with a separator; portable form (AssetExchange.h)
    std::string fileType;
    std::string imageType;
    std::int32_t sortOrder = 0;
    std::uint32_t crc = 0;
    std::int32_t rating = 0;
    std::optional<std::string> dbDate; // "%04d%02d%02d %02d:%02d:%02d.%03d"
    std::optional<std::string> caption;
    std::optional<std::string> author;
    std::optional<std::string> notes;
    std::vector<std::string> keywords;   // AssetKeywordList
    std::vector<std::string> categories; // AssetCategoryList: full paths joined by backslashes
};

class xmlRemovableRoot {
public:
    std::string name;
    std::string discId;
    std::string rootType;
    std::string systemPath;
    std::string catalogueRootPath; // DBRootPath
};

class xmlExchangeDocument {
public:
    // The version text of the catalogue that wrote the document ("" when none was written).
    std::string version;

    void AddKeyword(const xmlKeyword& keyword) { keywords_.push_back(keyword); }
    std::int32_t GetKeywordCount() const { return static_cast<std::int32_t>(keywords_.size()); }
    const xmlKeyword* GetKeyword(std::int32_t index) const;
    // The top categories; each takes ownership, null is ignored.
    void AddCategory(xmlBCategory* category);
    std::int32_t GetCategoryCount() const { return static_cast<std::int32_t>(categories_.size()); }
    xmlBCategory* GetCategory(std::int32_t index) const;
    // Each takes ownership; null is ignored.
    void AddAsset(xmlAsset* asset);
    void AddRemovableRoot(xmlRemovableRoot* root);
    std::int32_t GetAssetCount() const { return static_cast<std::int32_t>(assets_.size()); }
    std::int32_t GetRemovableRootCount() const { return static_cast<std::int32_t>(roots_.size()); }
    // Null outside 0 .. count - 1.
    xmlAsset* GetAsset(std::int32_t index) const;
    xmlRemovableRoot* GetRemovableRoot(std::int32_t index) const;
    const std::vector<std::unique_ptr<xmlAsset>>& Assets() const { return assets_; }

    // The document as text (UTF-8, with its declaration).
    std::string Write() const;
    // The document read back; null when the text is not well formed or its root is not QORDB. A
    // number that does not read as one is 0.
    static std::unique_ptr<xmlExchangeDocument> Read(const char* text);

private:
    std::vector<xmlKeyword> keywords_;
    std::vector<std::unique_ptr<xmlBCategory>> categories_;
    std::vector<std::unique_ptr<xmlAsset>> assets_;
    std::vector<std::unique_ptr<xmlRemovableRoot>> roots_;
};

// The whole catalogue's exchange document.
using CatalogExchangeDocument = xmlExchangeDocument;
