#include "onlineservices/VeltoraDocuments.h"

#include <string>

namespace veltora {

namespace {

void WriteLeaf(XmlTextBuffer& sink, const char* tag, const OptionalText& text)
{
    sink.AppendChar('<');
    sink.AppendString(tag);
    sink.AppendChar('>');
    if (text)
        WriteEscaped(sink, *text);
    sink.AppendString("</");
    sink.AppendString(tag);
    sink.AppendChar('>');
}

void WriteLeaf(XmlTextBuffer& sink, const char* tag, int value)
{
    WriteLeaf(sink, tag, OptionalText(std::to_string(value)));
}

void WriteContents(XmlTextBuffer& sink, int encode, const OptionalText& text)
{
    sink.AppendString(encode ? "<contents encode=\"TRUE\">" : "<contents encode=\"FALSE\">");
    if (text)
        WriteEscaped(sink, *text);
    sink.AppendString("</contents>\n");
}

// After an inner element's tag: whitespace, then ">".
void ExpectTagEnd(XmlParseContext& ctx)
{
    ctx.SkipMisc();
    ctx.ExpectChar('>');
}

// A required leaf "<tag>text</tag>" at the position (after whitespace).
OptionalText ReadTextLeaf(XmlParseContext& ctx, const char* tag)
{
    const std::string open = std::string("<") + tag;
    const std::string close = std::string("</") + tag + ">";
    ctx.SkipMisc();
    if (!ctx.ExpectString(open.c_str()))
        return std::nullopt;
    ExpectTagEnd(ctx);
    if (ctx.HasError())
        return std::nullopt;
    OptionalText text = ctx.ReadText();
    ctx.ExpectString(close.c_str());
    return text;
}

int ReadIntegerLeaf(XmlParseContext& ctx, const char* tag)
{
    const std::string open = std::string("<") + tag;
    const std::string close = std::string("</") + tag + ">";
    ctx.SkipMisc();
    if (!ctx.ExpectString(open.c_str()))
        return 0;
    ExpectTagEnd(ctx);
    const int value = ctx.ReadInteger();
    ctx.ExpectString(close.c_str());
    return value;
}

// The contents element after "<contents": its encode attribute, ">", whitespace, the text
// and the closing tag. owner names the class in the missing-attribute message.
void ReadContents(XmlParseContext& ctx, const char* owner, int& encode, OptionalText& text)
{
    bool haveEncode = false;
    for (;;) {
        ctx.SkipMisc();
        if (ctx.HasError() || !ctx.MatchString("encode="))
            break;
        if (haveEncode)
            return ctx.SetError("Duplicate attribute: encode");
        haveEncode = true;
        const char quote = ctx.ReadQuote();
        encode = ctx.ReadBoolean();
        ctx.ExpectChar(quote);
    }
    if (ctx.HasError())
        return;
    if (!haveEncode)
        return ctx.SetError((std::string("Mandatory attribute missing: encode in ") + owner).c_str());
    ExpectTagEnd(ctx);
    ctx.SkipMisc();
    if (ctx.HasError())
        return;
    text = ctx.ReadText();
    ctx.ExpectString("</contents>");
}

// The children that follow while the text begins with their tag; the first error ends the
// list. Then the root's closing tag.
template <class Child>
void ReadList(XmlParseContext& ctx, const char* childTag, const char* closeTag,
              std::vector<std::unique_ptr<Child>>& children)
{
    for (;;) {
        ctx.SkipMisc();
        if (ctx.HasError() || !ctx.MatchKeyword(childTag))
            break;
        std::unique_ptr<Child> child = XmlCreateAndRead<Child>(ctx, [] { return new Child; });
        if (!child)
            return;
        children.push_back(std::move(child));
    }
    ctx.ExpectString(closeTag);
}

// A root after its name: "/>" (empty) or ">", the list and the closing tag.
template <class Child>
void ReadRoot(XmlParseContext& ctx, const char* childTag, const char* closeTag,
              std::vector<std::unique_ptr<Child>>& children)
{
    ctx.SkipMisc();
    if (ctx.HasError() || ctx.MatchString("/>"))
        return;
    if (!ctx.ExpectChar('>'))
        return;
    ReadList(ctx, childTag, closeTag, children);
}

template <class Root> std::unique_ptr<Root> ReadDocument(XmlParseContext& ctx, const char* text, const char* rootTag)
{
    ctx.SetShortReferenceSet(true);
    if (!ctx.Load(text ? text : "")) {
        ctx.SetError("Document too long");
        return nullptr;
    }
    ctx.SkipMisc();
    if (ctx.HasError() || !ctx.ExpectString(rootTag))
        return nullptr;
    return XmlCreateAndRead<Root>(ctx, [] { return new Root; });
}

} // namespace

void FileContents::Read(XmlParseContext& ctx)
{
    ReadContents(ctx, "FileContents", encode, text);
}

void FileContents::Write(XmlTextBuffer& sink) const
{
    WriteContents(sink, encode, text);
}

void StaticPageFile::Read(XmlParseContext& ctx)
{
    ExpectTagEnd(ctx);
    filename = ReadTextLeaf(ctx, "filename");
    ctx.SkipMisc();
    if (ctx.HasError() || !ctx.ExpectString("<contents"))
        return;
    contents = XmlCreateAndRead<FileContents>(ctx, [] { return new FileContents; });
    ctx.SkipMisc();
    if (ctx.HasError())
        return;
    if (ctx.MatchKeyword("<default-for-status")) {
        ExpectTagEnd(ctx);
        if (ctx.HasError())
            return;
        defaultForStatus = ctx.ReadText();
        ctx.ExpectString("</default-for-status>");
        ctx.SkipMisc();
    }
    ctx.ExpectString("</file>");
}

void StaticPageFile::Write(XmlTextBuffer& sink) const
{
    sink.AppendString("<file>");
    WriteLeaf(sink, "filename", filename);
    if (contents)
        contents->Write(sink);
    if (defaultForStatus)
        WriteLeaf(sink, "default-for-status", defaultForStatus);
    sink.AppendString("</file>\n");
}

const StaticPageFile* StaticPages::GetFile(int index) const
{
    return index >= 0 && index < GetFileCount() ? files[static_cast<std::size_t>(index)].get() : nullptr;
}

void StaticPages::Read(XmlParseContext& ctx)
{
    ReadRoot(ctx, "<file", "</static-pages>", files);
}

void StaticPages::Write(XmlTextBuffer& sink) const
{
    sink.AppendString("<static-pages>");
    for (const auto& file : files)
        file->Write(sink);
    sink.AppendString("</static-pages>\n");
}

void BannerAdImage::Read(XmlParseContext& ctx)
{
    ReadContents(ctx, "BannerAdImage", encode, text);
}

void BannerAdImage::Write(XmlTextBuffer& sink) const
{
    WriteContents(sink, encode, text);
}

void BannerAd::Read(XmlParseContext& ctx)
{
    ExpectTagEnd(ctx);
    id = ReadIntegerLeaf(ctx, "id");
    description = ReadTextLeaf(ctx, "description");
    timestamp = ReadTextLeaf(ctx, "timestamp");
    start = ReadTextLeaf(ctx, "start");
    expiry = ReadTextLeaf(ctx, "expiry");
    defaultUrl = ReadTextLeaf(ctx, "default-url");
    ctx.SkipMisc();
    if (ctx.HasError() || !ctx.ExpectString("<contents"))
        return;
    contents = XmlCreateAndRead<BannerAdImage>(ctx, [] { return new BannerAdImage; });
    ctx.SkipMisc();
    ctx.ExpectString("</banner-ad>");
}

void BannerAd::Write(XmlTextBuffer& sink) const
{
    sink.AppendString("<banner-ad>");
    WriteLeaf(sink, "id", id);
    WriteLeaf(sink, "description", description);
    WriteLeaf(sink, "timestamp", timestamp);
    WriteLeaf(sink, "start", start);
    WriteLeaf(sink, "expiry", expiry);
    WriteLeaf(sink, "default-url", defaultUrl);
    if (contents)
        contents->Write(sink);
    sink.AppendString("</banner-ad>\n");
}

void BannerAds::Read(XmlParseContext& ctx)
{
    ReadRoot(ctx, "<banner-ad", "</banner-ads>", ads);
}

void BannerAds::Write(XmlTextBuffer& sink) const
{
    sink.AppendString("<banner-ads>");
    for (const auto& ad : ads)
        ad->Write(sink);
    sink.AppendString("</banner-ads>\n");
}

void Product::Write(XmlTextBuffer& sink) const
{
    sink.AppendString("<Product>");
    WriteLeaf(sink, "Name", name);
    WriteLeaf(sink, "Type", type);
    if (productId)
        WriteLeaf(sink, "ProductID", productId);
    if (parentProductId)
        WriteLeaf(sink, "ParentProductID", parentProductId);
    if (companyId)
        WriteLeaf(sink, "CompanyID", companyId);
    WriteLeaf(sink, "Version", version);
    if (appGuid)
        WriteLeaf(sink, "AppGUID", appGuid);
    if (language)
        WriteLeaf(sink, "Language", language);
    sink.AppendString("</Product>\n");
}

void ProductInfo::Write(XmlTextBuffer& sink) const
{
    sink.AppendString("<ProductInfo>");
    for (const Product& product : products)
        product.Write(sink);
    sink.AppendString("</ProductInfo>\n");
}

void BannerAdStat::Write(XmlTextBuffer& sink) const
{
    sink.AppendString("<banner-ad>");
    WriteLeaf(sink, "id", id);
    WriteLeaf(sink, "views", views);
    WriteLeaf(sink, "click-thrus", clickThrus);
    sink.AppendString("</banner-ad>\n");
}

void BannerAdStats::Write(XmlTextBuffer& sink) const
{
    sink.AppendString("<banner-ad-stats>");
    for (const BannerAdStat& stat : stats)
        stat.Write(sink);
    sink.AppendString("</banner-ad-stats>\n");
}

void Stats::Write(XmlTextBuffer& sink) const
{
    sink.AppendString("<stats>");
    if (adStats)
        adStats->Write(sink);
    sink.AppendString("</stats>\n");
}

std::unique_ptr<StaticPages> ReadStaticPages(XmlParseContext& ctx, const char* text)
{
    return ReadDocument<StaticPages>(ctx, text, "<static-pages");
}

std::unique_ptr<BannerAds> ReadBannerAds(XmlParseContext& ctx, const char* text)
{
    return ReadDocument<BannerAds>(ctx, text, "<banner-ads");
}

} // namespace veltora
