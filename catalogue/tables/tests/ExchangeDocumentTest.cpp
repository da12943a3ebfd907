// The exchange and table-dump documents in their written form, and their readers' errors.

#include "catalogue/tables/ExchangeDocument.h"
#include "catalogue/tables/Base64.h"
#include "catalogue/tables/TableDump.h"
#include "platform/base/Errors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadFixture(const char* name)
{
    std::ifstream in(std::string(LUMVEX_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether xmllint accepts the text as a well-formed document.
bool XmllintAccepts(const std::string& text)
{
    char path[] = "/tmp/lumvex-exchange-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return false;
    std::FILE* out = fdopen(fd, "wb");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    const std::string command = std::string("xmllint --noout ") + path + " 2>/dev/null";
    const int status = std::system(command.c_str());
    std::remove(path);
    return status == 0;
}

xmlQORDB* SampleDocument()
{
    auto* document = new xmlQORDB;
    document->version = "7.0.0";
    xmlKeyword sea;
    sea.name = "sea & sky";
    sea.newName = "ocean";
    document->AddKeyword(sea);
    auto* family = new xmlCategory;
    family->name = "Family";
    family->iconId = 3;
    auto* kids = new xmlCategory;
    kids->name = "Kids";
    family->AppendChild(kids);
    document->AddCategory(family);
    auto* asset = new xmlAsset;
    asset->name = "a<1>.jpg";
    asset->folder = "%MyDocuments%/Trip/";
    asset->fileType = "JPEG";
    asset->crc = 0xF0000001u;
    asset->caption = "\"Tom's\" boat";
    asset->keywords = {"sea & sky", "boat"};
    asset->categories = {"Family\\Kids"};
    document->AddAsset(asset);
    auto* plain = new xmlAsset;
    plain->name = "b.jpg";
    plain->folder = "HOLIDAY/";
    plain->fileType = "JPEG";
    plain->rating = 4;
    document->AddAsset(plain);
    auto* root = new xmlRemovableRoot;
    root->name = "HOLIDAY";
    root->discId = "1A2B3C4D";
    root->rootType = "CD";
    root->systemPath = "/media/cd/";
    root->catalogueRootPath = "HOLIDAY/";
    document->AddRemovableRoot(root);
    return document;
}

} // namespace

TEST(ExchangeDocumentForm, IsWrittenByteForByteAndIsWellFormed)
{
    std::unique_ptr<xmlQORDB> document(SampleDocument());
    const std::string written = document->Write();
    EXPECT_EQ(written, ReadFixture("exchange.xml"));
    EXPECT_TRUE(XmllintAccepts(written));

    std::unique_ptr<xmlQORDB> read = xmlQORDB::Read(written.c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->version, "7.0.0");
    ASSERT_EQ(read->GetKeywordCount(), 1);
    EXPECT_EQ(read->GetKeyword(0)->name, "sea & sky");
    EXPECT_EQ(read->GetKeyword(0)->newName, "ocean");
    ASSERT_EQ(read->GetCategoryCount(), 1);
    EXPECT_EQ(read->GetCategory(0)->iconId, 3);
    ASSERT_EQ(read->GetCategory(0)->GetChildCount(), 1);
    EXPECT_EQ(read->GetCategory(0)->GetChild(0)->name, "Kids");
    EXPECT_EQ(read->GetCategory(0)->GetChild(0)->iconId, 0);
    ASSERT_EQ(read->GetAssetCount(), 2);
    const xmlAsset& asset = *read->GetAsset(0);
    EXPECT_EQ(asset.name, "a<1>.jpg");
    EXPECT_EQ(asset.crc, 0xF0000001u);
    EXPECT_EQ(asset.caption, "\"Tom's\" boat");
    EXPECT_EQ(asset.keywords, (std::vector<std::string>{"sea & sky", "boat"}));
    EXPECT_EQ(asset.categories, (std::vector<std::string>{"Family\\Kids"}));
    EXPECT_EQ(read->GetAsset(1)->rating, 4);
    EXPECT_EQ(read->GetAsset(1)->sortOrder, 0);
    ASSERT_EQ(read->GetRemovableRootCount(), 1);
    EXPECT_EQ(read->GetRemovableRoot(0)->catalogueRootPath, "HOLIDAY/");
    EXPECT_EQ(read->GetAsset(2), nullptr);
    EXPECT_EQ(read->GetAsset(-1), nullptr);
    // What is read writes again as it was.
    EXPECT_EQ(read->Write(), written);
}

TEST(ExchangeDocumentForm, ARootWithoutListsIsItsTagAndEndTag)
{
    xmlQORDB empty;
    empty.version = "7.0.0";
    EXPECT_EQ(empty.Write(), "<QORDB Version=\"7.0.0\">\n</QORDB>");
    std::unique_ptr<xmlQORDB> read = xmlQORDB::Read(empty.Write().c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetKeywordCount() + read->GetCategoryCount() + read->GetAssetCount(), 0);
}

TEST(ExchangeDocumentReader, AcceptsTheLenientForms)
{
    const struct {
        const char* text;
        int assets;
        const char* caption;
    } cases[] = {
        {"<QORDB Version='7.0.0'/>", 0, ""},
        {"<?xml version=\"1.0\"?>\n<!-- made by hand -->\n<QORDB Version=\"7.0.0\"><AssetList/>"
         "<RemovableRootList></RemovableRootList></QORDB>",
         0, ""},
        {"<QORDB Version=\"7.0.0\"><AssetList><!-- one --><Asset><Name>a</Name><Folder>f/</Folder><FileType>J"
         "</FileType><ImageType></ImageType><?pi here?><Caption>x&nbsp;y<![CDATA[<&>]]>z</Caption>"
         "<AssetKeywordList/><AssetCategoryList></AssetCategoryList></Asset></AssetList></QORDB>",
         1, "x y<&>z"},
    };
    for (const auto& c : cases) {
        xmlBStringContext ctx(c.text);
        std::unique_ptr<xmlQORDB> read(TheQORDBAcceptor().ReadDocument(ctx));
        ASSERT_NE(read, nullptr) << c.text << ": " << ctx.GetErrorText();
        EXPECT_EQ(read->version, "7.0.0");
        ASSERT_EQ(read->GetAssetCount(), c.assets) << c.text;
        if (c.assets) {
            EXPECT_EQ(read->GetAsset(0)->caption.value_or(""), c.caption);
        }
    }
}

TEST(ExchangeDocumentReader, MalformedDocumentsGiveNullWithTheFirstErrorAndItsPosition)
{
    const std::string asset = "<Asset><Name>a</Name><Folder>f</Folder><FileType>t</FileType><ImageType>i</ImageType>";
    const struct {
        std::string text;
        const char* error;
        int position;
    } cases[] = {
        {"<QORDB1 Version=\"1\"/>", "White space expected after TAG", 6},
        {"<QORDB/>", "Mandatory attribute missing: Version in QORDB", 6},
        {"<QORDB Version=\"1\" Version=\"2\"/>", "Duplicate attribute: Version", 27},
        {"<QORDB Version=\"1\"><KeywordList></KeywordList></QORDB>", "At least one element expected in repetition", 32},
        {"<QORDB Version=\"1\"><CategoryList></CategoryList></QORDB>", "At least one element expected in repetition",
         33},
        {"<QORDB Version=\"1\"><KeywordList><Keyword><Name>a&#65;</Name></Keyword></KeywordList></QORDB>",
         "Other character expected (146)", 49},
        {"<QORDB Version=\"1\"><KeywordList><Keyword><Name>a&ax;</Name></Keyword></KeywordList></QORDB>",
         "Other character expected (145)", 50},
        {"<QORDB Version=\"1\"><KeywordList><Keyword><Name1>a</Name1></Keyword></KeywordList></QORDB>",
         "White space expected after TAG", 46},
        {"<QORDB Version=\"1\"><KeywordList><Keyword><Name>a</Nam></Keyword></KeywordList></QORDB>",
         "String expected: </Name>\n", 48},
        // "<Asset" is not the start of "<AssetList": a lone Asset is no list, so the root ends there.
        {"<QORDB Version=\"1\">" + asset + "</Asset></QORDB>", "String expected: </QORDB>\n", 19},
        {"<QORDB Version=\"1\"><AssetList>" + asset + "</Assets></AssetList></QORDB>", "String expected: </Asset>\n",
         115},
        {"<QORDB Version=\"1\"><RemovableRootList><RemovableRoot><Name>a</Name></RemovableRoot></RemovableRootList>"
         "</QORDB>",
         "String expected: <DiscID\n", 67},
        {"<QORDB Version=\"1\">", "Unexpected end of file", 19},
    };
    for (const auto& c : cases) {
        xmlBStringContext ctx(c.text);
        EXPECT_EQ(TheQORDBAcceptor().ReadDocument(ctx), nullptr) << c.text;
        EXPECT_STREQ(ctx.GetErrorText(), c.error) << c.text;
        EXPECT_EQ(ctx.GetErrorPosition(), c.position) << c.text;
        EXPECT_EQ(xmlQORDB::Read(c.text.c_str()), nullptr) << c.text;
    }
}

// XML has no NUL character, and the text written could not carry one: a document holding one,
// in element text, in a value or after the root, is refused as a file's bytes and as a context.
TEST(ExchangeDocumentReader, ADocumentHoldingANulIsRefused)
{
    using namespace std::string_literals;
    const std::string exchange[] = {
        "<QORDB Version=\"1\"><KeywordList><Keyword><Name>a\0b</Name></Keyword></KeywordList></QORDB>"s,
        "<QORDB Version=\"1\0\"></QORDB>"s,
        "<QORDB Version=\"1\"></QORDB>\0"s,
    };
    for (const std::string& text : exchange) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(xmlQORDB::Read(text), nullptr);
        xmlBStringContext ctx(text);
        EXPECT_EQ(TheQORDBAcceptor().ReadDocument(ctx), nullptr);
        EXPECT_STREQ(ctx.GetErrorText(), "NUL character in the document");
    }
    const std::string dump = "<Catalog><Location></Location><Tables><Table><Name>T</Name><Records/></Table>"
                             "</Tables></Catalog>\0<"s;
    EXPECT_EQ(xmlCatalog::Read(dump), nullptr);
    EXPECT_NE(xmlCatalog::Read(dump.c_str()), nullptr) << "a C string ends at its NUL";
}

TEST(ExchangeDocumentReader, CategoriesNestOnlyToTheLimit)
{
    auto nested = [](int depth) {
        std::string text = "<QORDB Version=\"1\">";
        for (int i = 0; i < depth; ++i)
            text += "<CategoryList><Category><Name>c</Name><Attributes>0</Attributes>";
        for (int i = 0; i < depth; ++i)
            text += "</Category></CategoryList>";
        return text + "</QORDB>";
    };
    EXPECT_NE(xmlQORDB::Read(nested(kCategoryDepthLimit).c_str()), nullptr);
    xmlBStringContext ctx(nested(100000));
    EXPECT_EQ(TheQORDBAcceptor().ReadDocument(ctx), nullptr);
    EXPECT_STREQ(ctx.GetErrorText(), "Maximum nesting depth exceeded");
}

TEST(TableDumpForm, IsWrittenByteForByteAndReadsBack)
{
    xmlCatalog catalog;
    catalog.SetLocation("/home/u/Catalogue/");
    auto* table = new xmlTable;
    table->SetName("Asset");
    auto* record = new xmlRecord;
    auto* id = new xmlField;
    id->SetName("ASSET_ID");
    id->SetText("12");
    auto* name = new xmlField;
    name->SetName("NAME");
    name->SetText("it's <a> & \"b\"");
    auto* empty = new xmlField;
    empty->SetName("NOTES");
    record->AddField(id);
    record->AddField(name);
    record->AddField(empty);
    table->AddRecord(record);
    catalog.AddTable(table);
    auto* none = new xmlTable;
    none->SetName("Empty");
    catalog.AddTable(none);
    const std::string written = catalog.Write();
    EXPECT_EQ(written, ReadFixture("tabledump.xml"));
    EXPECT_TRUE(XmllintAccepts(written));

    std::unique_ptr<xmlCatalog> read = xmlCatalog::Read(written.c_str());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetTableCount(), 2);
    ASSERT_EQ(read->GetTable(0)->GetRecordCount(), 1);
    const xmlRecord& back = *read->GetTable(0)->GetRecord(0);
    ASSERT_EQ(back.GetFieldCount(), 3);
    EXPECT_STREQ(back.GetField(1)->GetText(), "it's <a> & \"b\"");
    EXPECT_EQ(back.GetField(2)->GetText(), nullptr);
    EXPECT_EQ(read->GetTable(1)->GetRecordCount(), 0);
    EXPECT_EQ(read->Write(), written);
}

TEST(TableDumpReader, MalformedDumpsGiveTheirErrorTexts)
{
    const std::string head = "<Catalog><Location>x</Location><Tables><Table><Name>T</Name><Records><Record>";
    const std::string tail = "</Record></Records></Table></Tables></Catalog>";
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"<Catalogue>", "White space expected after TAG"},
        {"<Catalog><Location>x</Location><Tables></Tables></Catalog>", "At least one element expected in repetition"},
        {head + tail, "At least one element expected in repetition"},
        {head + "<Field>v</Field>" + tail, "Mandatory attribute missing: Name in Field"},
        {head + "<Field Name=\"a\" Name=\"b\">v</Field>" + tail, "Duplicate attribute: Name"},
        {"<Catalog><Location>x</Location><Tables><Table><Name>T</Name><Records1/></Table></Tables></Catalog>",
         "White space expected after TAG"},
    };
    for (const auto& c : cases) {
        xmlBStringContext ctx(c.text);
        EXPECT_EQ(TheCatalogAcceptor().ReadDocument(ctx), nullptr) << c.text;
        EXPECT_STREQ(ctx.GetErrorText(), c.error) << c.text;
    }
    // A field written as an empty element has no text.
    std::unique_ptr<xmlCatalog> read = xmlCatalog::Read((head + "<Field Name='a'/>" + tail).c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetTable(0)->GetRecord(0)->GetField(0)->GetText(), nullptr);
}

TEST(Base64, MatchesCoreutilsForShortInputs)
{
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {{"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="}};
    for (const auto& c : cases) {
        const std::size_t n = std::string(c.bytes).size();
        std::string out(Base64BufferSize(n), '\x7f');
        ASSERT_EQ(Base64Encode(out.data(), out.size(), c.bytes, n), S_OK);
        EXPECT_STREQ(out.c_str(), c.text);
    }
    char tail[4];
    EXPECT_EQ(Base64EncodeTail(tail, "ab", 2), S_OK);
    EXPECT_EQ(std::string(tail, 4), "YWI=");
    EXPECT_EQ(Base64EncodeTail(tail, "abcd", 4), E_INVALIDARG);
    EXPECT_EQ(Base64EncodeTail(tail, "abcd", 0), E_INVALIDARG);
    EXPECT_NE(Base64EncodeTail(nullptr, "a", 1), S_OK);
}
