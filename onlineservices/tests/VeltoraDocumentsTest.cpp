// The online-services documents: what the server's static-pages answers read as, and the
// exact bytes of the product-information and statistics uploads.

#include "onlineservices/VeltoraDocuments.h"
#include "testsupport/Xmllint.h"

#include <gtest/gtest.h>

namespace {

using namespace veltora;

const char kFileStart[] = "<file><filename>a.htm</filename><contents encode=\"FALSE\">x</contents>";

std::unique_ptr<StaticPages> Read(const std::string& text, XmlParseContext& ctx)
{
    return ReadStaticPages(ctx, text.c_str());
}

TEST(StaticPagesDocument, EmptyDocumentsDeclarationsAndCommentsReadWithoutFiles)
{
    const char* const cases[] = {
        "<static-pages/>",
        "<static-pages></static-pages>",
        "<?xml version=\"1.0\"?>\n<!-- cache -->\n<static-pages >\n<!-- none -->\n</static-pages>",
    };
    for (const char* text : cases) {
        XmlParseContext ctx;
        std::unique_ptr<StaticPages> pages = Read(text, ctx);
        ASSERT_TRUE(pages) << text << ": " << ctx.GetErrorMessage();
        EXPECT_EQ(pages->GetFileCount(), 0) << text;
        EXPECT_EQ(pages->GetFile(0), nullptr);
    }
}

TEST(StaticPagesDocument, ReadsFilesWithTheirContentsAndStatuses)
{
    XmlParseContext ctx;
    std::unique_ptr<StaticPages> pages =
        Read("<!-- a --><static-pages>\n <file>\n  <filename>cannot.htm</filename>\n"
             "  <contents encode='TRUE'>\n PGI+</contents>\n  <default-for-status>0,-1</default-for-status>\n"
             " </file>\n <!-- b -->\n" +
                 std::string(kFileStart) + "</file></static-pages>",
             ctx);
    ASSERT_TRUE(pages) << ctx.GetErrorMessage();
    ASSERT_EQ(pages->GetFileCount(), 2);
    const StaticPageFile* first = pages->GetFile(0);
    EXPECT_EQ(first->filename, "cannot.htm");
    ASSERT_TRUE(first->contents);
    EXPECT_EQ(first->contents->encode, 1);
    EXPECT_EQ(first->contents->text, "PGI+"); // whitespace before a contents text is skipped
    EXPECT_EQ(first->defaultForStatus, "0,-1");
    const StaticPageFile* second = pages->GetFile(1);
    EXPECT_EQ(second->contents->encode, 0);
    EXPECT_EQ(second->contents->text, "x");
    EXPECT_FALSE(second->defaultForStatus);
}

TEST(StaticPagesDocument, AnOptionalTagIsTakenOnlyWhenItEndsThere)
{
    XmlParseContext ctx;
    EXPECT_FALSE(Read("<static-pages>" + std::string(kFileStart) + "<default-for-statusX>1</default-for-statusX></file>"
                      "</static-pages>",
                      ctx));
    EXPECT_STREQ(ctx.GetErrorMessage(), "String expected: </file>\n");
}

TEST(StaticPagesDocument, TextsDecodeTheServersReferencesAndCdata)
{
    struct Case {
        const char* filename;
        const char* expected; // null: an error
        const char* error;
    } const cases[] = {
        {"a&nbsp;b", "a b", ""},
        {"&amp;&lt;&gt;&quot;", "&<>\"", ""},
        {"a<![CDATA[<]]>b", "a<b", ""},
        {"  lead", "  lead", ""},
        {"it&apos;s", nullptr, "Other character expected (142)"},
        {"&#65;", nullptr, "Other character expected (142)"},
    };
    for (const Case& c : cases) {
        XmlParseContext ctx;
        std::string text = std::string("<static-pages><file><filename>") + c.filename +
                           "</filename><contents encode=\"0\"/></file></static-pages>";
        // A contents element has no empty form: replace it with a full one.
        text.replace(text.find("<contents encode=\"0\"/>"), 22, "<contents encode=\"0\">p</contents>");
        std::unique_ptr<StaticPages> pages = Read(text, ctx);
        if (!c.expected) {
            EXPECT_FALSE(pages) << c.filename;
            EXPECT_STREQ(ctx.GetErrorMessage(), c.error) << c.filename;
            continue;
        }
        ASSERT_TRUE(pages) << c.filename << ": " << ctx.GetErrorMessage();
        EXPECT_EQ(pages->GetFile(0)->filename, c.expected);
    }
}

TEST(StaticPagesDocument, MalformedDocumentsGiveNoDocumentAndTheFirstError)
{
    struct Case {
        const char* text;
        const char* error;
    } const cases[] = {
        {"", "Unexpected end of file"},
        {"<banner-ads/>", "String expected: <static-pages\n"},
        {"<static-pages><file><contents encode=\"1\">x</contents></file></static-pages>",
         "String expected: <filename\n"},
        {"<static-pages><file><filename>a</filename><contents>x</contents></file></static-pages>",
         "Mandatory attribute missing: encode in FileContents"},
        {"<static-pages><file><filename>a</filename><contents encode=\"1\" encode=\"0\">x</contents></file>"
         "</static-pages>",
         "Duplicate attribute: encode"},
        {"<static-pages><file><filename>a</filename><contents encode=\"maybe\">x</contents></file></static-pages>",
         "Other character expected (136)"},
        {"<static-pages><file><filename>a</filename><contents encode=\"1'>x</contents></file></static-pages>",
         "Char expected: \"\n"},
        {"<static-pages><file><filename>a</filename><contents encode=\"1\">x</contents></file>",
         "Unexpected end of file"},
        {"<static-pages><file><filename>a</filename><contents encode=\"1\">x</contents></file><other/>"
         "</static-pages>",
         "String expected: </static-pages>\n"},
    };
    for (const Case& c : cases) {
        XmlParseContext ctx;
        EXPECT_FALSE(Read(c.text, ctx)) << c.text;
        EXPECT_STREQ(ctx.GetErrorMessage(), c.error) << c.text;
    }
}

TEST(BannerAdsDocument, ReadsItsAdsInTheFixedOrder)
{
    XmlParseContext ctx;
    std::unique_ptr<BannerAds> ads = ReadBannerAds(
        ctx, "<banner-ads>\n<banner-ad><id>-4</id><description>d</description><timestamp></timestamp><start>s</start>"
             "<expiry>e</expiry><default-url>http://a/?x=1&amp;y=2</default-url><contents encode=\"yes\">QQ==</contents>"
             "</banner-ad>\n</banner-ads>\n");
    ASSERT_TRUE(ads) << ctx.GetErrorMessage();
    ASSERT_EQ(ads->ads.size(), 1u);
    const BannerAd& ad = *ads->ads[0];
    EXPECT_EQ(ad.id, -4);
    EXPECT_FALSE(ad.timestamp);
    EXPECT_EQ(ad.defaultUrl, "http://a/?x=1&y=2");
    EXPECT_EQ(ad.contents->encode, 1);
    EXPECT_EQ(WriteDocument(*ads), "<banner-ads><banner-ad><id>-4</id><description>d</description><timestamp></timestamp>"
                                   "<start>s</start><expiry>e</expiry><default-url>http://a/?x=1&amp;y=2</default-url>"
                                   "<contents encode=\"TRUE\">QQ==</contents>\n</banner-ad>\n</banner-ads>\n");

    EXPECT_FALSE(ReadBannerAds(ctx, "<banner-ads><banner-ad><id>1</id><description/></banner-ad></banner-ads>"));
    EXPECT_STREQ(ctx.GetErrorMessage(), "Char expected: >\n");
    EXPECT_FALSE(ReadBannerAds(ctx, "<banner-ads><banner-ad><id>1</id><description>d</description><timestamp>t"
                                    "</timestamp><start>s</start><expiry>e</expiry><default-url>u</default-url>"
                                    "<contents>x</contents></banner-ad></banner-ads>"));
    EXPECT_STREQ(ctx.GetErrorMessage(), "Mandatory attribute missing: encode in BannerAdImage");
}

TEST(ProductInfoDocument, WritesOneLinePerProductWithOnlyTheSetIds)
{
    ProductInfo info;
    Product& first = info.products.emplace_back();
    first.name = "Tom & \"Jerry\" <x>";
    first.type = "0";
    first.productId = 0;
    first.parentProductId = 42;
    first.companyId = -3;
    first.version = "7.0.00.0001";
    first.appGuid = "";
    Product& second = info.products.emplace_back();
    second.language = "EN";
    const std::string text = WriteDocument(info);
    EXPECT_EQ(text, "<ProductInfo><Product><Name>Tom &amp; \"Jerry\" &lt;x&gt;</Name><Type>0</Type>"
                    "<ParentProductID>42</ParentProductID><CompanyID>-3</CompanyID><Version>7.0.00.0001</Version>"
                    "<AppGUID></AppGUID></Product>\n"
                    "<Product><Name></Name><Type></Type><Version></Version><Language>EN</Language></Product>\n"
                    "</ProductInfo>\n");
    if (xmltest::HaveXmllint()) {
        EXPECT_TRUE(xmltest::XmllintAccepts(text));
        EXPECT_TRUE(xmltest::XmllintAccepts(WriteDocument(ProductInfo())));
    }
}

TEST(StatsDocument, IsAnEmptyRootUnlessStatsAreAdded)
{
    Stats stats;
    EXPECT_EQ(WriteDocument(stats), "<stats></stats>\n");
    stats.adStats = std::make_unique<BannerAdStats>();
    stats.adStats->stats.push_back({7, 3, 1});
    EXPECT_EQ(WriteDocument(stats), "<stats><banner-ad-stats><banner-ad><id>7</id><views>3</views>"
                                    "<click-thrus>1</click-thrus></banner-ad>\n</banner-ad-stats>\n</stats>\n");
}

TEST(StaticPagesDocument, AWrittenDocumentReadsBack)
{
    StaticPages pages;
    auto file = std::make_unique<StaticPageFile>();
    file->filename = "a&b.htm";
    file->contents = std::make_unique<FileContents>();
    file->contents->text = "<p>x</p>";
    file->defaultForStatus = "3,4";
    pages.files.push_back(std::move(file));
    const std::string text = WriteDocument(pages);
    XmlParseContext ctx;
    std::unique_ptr<StaticPages> back = ReadStaticPages(ctx, text.c_str());
    ASSERT_TRUE(back) << ctx.GetErrorMessage();
    EXPECT_EQ(back->GetFile(0)->filename, "a&b.htm");
    EXPECT_EQ(back->GetFile(0)->contents->text, "<p>x</p>");
    EXPECT_EQ(back->GetFile(0)->defaultForStatus, "3,4");
}

} // namespace
