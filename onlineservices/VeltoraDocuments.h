#pragma once
// The four small XML documents the online-services library exchanges with its server: the
// product-information and statistics documents it writes and uploads, the static-pages
// document it reads back into cached pages, and the banner-ads document of the banner request.
//
// Writing is byte for byte: no declaration, no indentation, no character-set conversion; an
// element with children or attributes ends with a line feed, a leaf is its tags and value with
// nothing around them. Texts are escaped for "&", "<" and ">" only.
//
// Reading follows the server's documents: whitespace and comments between elements are
// skipped, inner elements take no attributes, order is fixed, and the first error (kept by the
// parse context) gives no document at all.
//
// Threads: a document is used by one thread at a time.

#include "xmlruntime/XmlRuntime.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltora {

using OptionalText = std::optional<std::string>;

// Element kinds: in every document the root is 7801, its child 7802, the grandchild 7803.
enum ElementKind : int { kRootKind = 7801, kChildKind = 7802, kGrandchildKind = 7803 };

struct FileContents {
    static constexpr int kKind = kGrandchildKind;
    int encode = 0; // 1: the text is the page file's bytes in Base64
    OptionalText text;
    void Read(XmlParseContext& ctx);
    void Write(XmlTextBuffer& sink) const;
};

struct StaticPageFile {
    static constexpr int kKind = kChildKind;
    OptionalText filename;
    std::unique_ptr<FileContents> contents;
    OptionalText defaultForStatus; // decimal statuses separated by commas
    void Read(XmlParseContext& ctx);
    void Write(XmlTextBuffer& sink) const;
};

struct StaticPages {
    static constexpr int kKind = kRootKind;
    std::vector<std::unique_ptr<StaticPageFile>> files;
    int GetFileCount() const { return static_cast<int>(files.size()); }
    // Null past the end.
    const StaticPageFile* GetFile(int index) const;
    void Read(XmlParseContext& ctx);
    void Write(XmlTextBuffer& sink) const;
};

struct BannerAdImage {
    static constexpr int kKind = kGrandchildKind;
    int encode = 0;
    OptionalText text;
    void Read(XmlParseContext& ctx);
    void Write(XmlTextBuffer& sink) const;
};

struct BannerAd {
    static constexpr int kKind = kChildKind;
    int id = 0;
    OptionalText description;
    OptionalText timestamp;
    OptionalText start;
    OptionalText expiry;
    OptionalText defaultUrl;
    std::unique_ptr<BannerAdImage> contents;
    void Read(XmlParseContext& ctx);
    void Write(XmlTextBuffer& sink) const;
};

struct BannerAds {
    static constexpr int kKind = kRootKind;
    std::vector<std::unique_ptr<BannerAd>> ads;
    void Read(XmlParseContext& ctx);
    void Write(XmlTextBuffer& sink) const;
};

struct Product {
    static constexpr int kKind = kChildKind;
    OptionalText name;
    OptionalText type;
    int productId = 0; // 0 leaves the element out, as do the two ids below
    int parentProductId = 0;
    int companyId = 0;
    OptionalText version;
    OptionalText appGuid;
    OptionalText language;
    void Write(XmlTextBuffer& sink) const;
};

struct ProductInfo {
    static constexpr int kKind = kRootKind;
    std::vector<Product> products;
    void Write(XmlTextBuffer& sink) const;
};

struct BannerAdStat {
    static constexpr int kKind = kGrandchildKind;
    int id = 0;
    int views = 0;
    int clickThrus = 0;
    void Write(XmlTextBuffer& sink) const;
};

struct BannerAdStats {
    static constexpr int kKind = kChildKind;
    std::vector<BannerAdStat> stats;
    void Write(XmlTextBuffer& sink) const;
};

struct Stats {
    static constexpr int kKind = kRootKind;
    std::unique_ptr<BannerAdStats> adStats;
    void Write(XmlTextBuffer& sink) const;
};

// None when the text is not such a document; ctx then holds the first error.
std::unique_ptr<StaticPages> ReadStaticPages(XmlParseContext& ctx, const char* text);
std::unique_ptr<BannerAds> ReadBannerAds(XmlParseContext& ctx, const char* text);

// The document's text.
template <class Document> std::string WriteDocument(const Document& document)
{
    XmlTextBuffer sink;
    document.Write(sink);
    return std::string(sink.GetData(), static_cast<std::size_t>(sink.GetLength()));
}

} // namespace veltora
