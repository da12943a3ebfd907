#pragma once
// The catalogue exchange document: the annotations of assets (by folder path and name) and the
// removable roots they lie on, carried between catalogues and machines.
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <QORDB>
//     <AssetList><Asset><Name>a.jpg</Name><Folder>%MyDocuments%/Trip/</Folder>...
//       <AssetKeywordList><AssetKeyword><Name>sea</Name></AssetKeyword></AssetKeywordList>
//       <AssetCategoryList><AssetCategory><Name>Family\Kids</Name></AssetCategory>...
//     </Asset>...</AssetList>
//     <RemovableRootList><RemovableRoot><Name>HOLIDAY</Name><DiscID>...</DiscID>...
//   </QORDB>
//
// Only the element classes that the table layer fills and reads, written and parsed through
// core/XmlDocument (whose element texts are trimmed). An optional child is absent when its
// member is empty (std::nullopt); every other child is written, empty or not. Used by one
// thread at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    std::vector<std::unique_ptr<xmlAsset>> assets_;
    std::vector<std::unique_ptr<xmlRemovableRoot>> roots_;
};
