// Print-layout projects opened as pictures: the scan of the project text, the pages the
// engine builds from it in order, and the page drawn at the size asked.

#include "plugins/decoders/LayoutDoc/LayoutDocDecoder.h"
#include "plugins/decoders/LayoutDoc/LayoutDocModule.h"
#include "plugins/decoders/LayoutDoc/ProjectQuery.h"

#include "printlayout/engine/Managers.h"
#include "printlayout/engine/PageFactory.h"
#include "printlayout/engine/XMLTree.h"

#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QThread>

#include <atomic>
#include <thread>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

// A page of the program's page type, width x height, red, with one text tool.
std::string PageXml(const char* width, const char* height)
{
    return std::string("<Template><Version>3.0</Version><Page><Name>Card</Name><Properties>"
                       "<String id=\"Author\">Ann</String><String id=\"Width\">") +
           width + "</String><String id=\"Height\">" + height +
           "</String><String id=\"Orientation\">Portrait</String><Bool id=\"UseBGColor\">true</Bool>"
           "<Int id=\"Color\">255</Int></Properties></Page><ToolList><Group><Text>"
           "<Float id=\"X\">0</Float><Float id=\"Y\">0</Float><Float id=\"Width\">1</Float>"
           "<Float id=\"Height\">1</Float></Text></Group></ToolList></Template>";
}

std::string Project(int pages, const char* version = "15")
{
    std::string text = std::string("<QORTessalineDocument") + version + ">\r\n";
    for (int i = 0; i < pages; ++i)
        text += "<PageDefinition>" + PageXml("2in", "1in") + "</PageDefinition>\r\n";
    return text + "</QORTessalineDocument" + version + ">\r\n";
}

class LayoutDoc : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        uitest::TestApplication();
        ASSERT_NE(LoadPageAndToolPlugins(nullptr), 0);
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = folder_.file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::unique_ptr<LayoutDocDecoder> Decoder(const std::string& path)
    {
        path_ = path;
        IdpOpenRecord record{};
        record.name = path_.c_str();
        return std::make_unique<LayoutDocDecoder>(record);
    }

    testsupport::TempDir folder_;
    std::string path_;
};

TEST(ProjectFileName, LastExtensionMustBePlpInAnyCase)
{
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {{"/a/b.plp", true}, {"/a/b.PLP", true}, {"/a/b.Plp", true}, {"/a/b.plp.bak", false},
                 {"/a/plp", false},  {"/a.plp/b", false}, {"/a/b.plpx", false}, {nullptr, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsProjectFileName(c.name), c.accepted) << (c.name ? c.name : "null");
}

TEST(ProjectScan, FindsDefinitionsAndTheRenderableRoot)
{
    ProjectScan scan;
    const std::string text = "x <QORTessalineDocument15><PageDefinition a><PageDefinition>";
    ASSERT_TRUE(ScanProjectText(text, &scan));
    EXPECT_TRUE(scan.renderable);
    ASSERT_EQ(scan.definitions.size(), 2u);
    EXPECT_EQ(text.substr(scan.definitions[0], 3), " a>");
    EXPECT_EQ(text.substr(scan.definitions[1], 1), ">");

    ASSERT_TRUE(ScanProjectText("<QORTessalineDocument14><PageDefinition>", &scan));
    EXPECT_FALSE(scan.renderable);
    EXPECT_EQ(scan.definitions.size(), 1u);
    EXPECT_FALSE(ScanProjectText("<PageDefinition>", &scan));
}

TEST(ProjectScan, TextModeFoldsLineEndsAndStopsAtCtrlZ)
{
    EXPECT_EQ(ProjectTextFromBytes("a\r\nb\rc\x1a<PageDefinition>"), "a\nb\rc");
}

TEST(ProjectDib, SizeIsComputedWideAndLimited)
{
    const struct {
        int32_t width, height;
        int32_t result;
        std::uint64_t bytes;
    } cases[] = {
        {100, 50, 0, 40 + 300 * 50},
        {1, 1, 0, 40 + 4},
        {kMaxProjectPageSide, 10, 0, 40 + 96000ull * 10},
        {kMaxProjectPageSide + 1, 1, -1, 0},
        {0, 10, -1, 0},
        {10, -5, -1, 0},
        // Allowed sides whose block would pass the limit (and overflow 32 bits).
        {30000, 30000, -1, 0},
    };
    for (const auto& c : cases) {
        std::uint64_t bytes = 0;
        EXPECT_EQ(ProjectDibSize(c.width, c.height, &bytes), c.result) << c.width << "x" << c.height;
        EXPECT_EQ(bytes, c.bytes) << c.width << "x" << c.height;
    }
}

TEST_F(LayoutDoc, PageCountAndFlagsFollowTheDefinitions)
{
    const struct {
        int pages;
        uint32_t flags;
    } cases[] = {{1, 0}, {3, 1}};
    for (const auto& c : cases) {
        auto decoder = Decoder(Write("p" + std::to_string(c.pages) + ".plp", Project(c.pages)));
        IdpImageInfo info{};
        ASSERT_EQ(decoder->GetImageInfo(&info), 0) << c.pages;
        EXPECT_EQ(info.flags, c.flags);
        EXPECT_EQ(info.pageCount, c.pages);
        EXPECT_EQ(info.width, 192);
        EXPECT_EQ(info.height, 96);
        EXPECT_EQ(info.bitsPerChannel, 8);
        EXPECT_EQ(info.channels, 3);
        EXPECT_EQ(std::memcmp(&info.formatCode, "PLP", 4), 0);
        IdpPageInfo page{};
        EXPECT_EQ(decoder->GetPageInfo(c.pages - 1, &page), 0);
        EXPECT_EQ(page.width, 192);
        EXPECT_EQ(decoder->GetPageInfo(c.pages, &page), -9);
        EXPECT_EQ(decoder->GetPageInfo(-1, &page), -9);
        EXPECT_EQ(decoder->BuiltPages(), 1);
    }
}

TEST_F(LayoutDoc, UnreadableProjectsFail)
{
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"root not followed by 15", Project(2, "14")},
        {"no root", "<PageDefinition>" + PageXml("2in", "1in") + "</PageDefinition>"},
        {"no page definition", "<QORTessalineDocument15></QORTessalineDocument15>"},
        {"definition that is no page", "<QORTessalineDocument15><PageDefinition><Nothing/></PageDefinition>"},
    };
    for (const auto& c : cases) {
        auto decoder = Decoder(Write("bad.plp", c.text));
        IdpImageInfo info{};
        EXPECT_EQ(decoder->GetImageInfo(&info), -1) << c.what;
    }
    auto missing = Decoder(folder_.file("missing.plp"));
    IdpImageInfo info{};
    EXPECT_EQ(missing->GetImageInfo(&info), -1);
}

TEST_F(LayoutDoc, DecodingALaterPageBuildsTheOnesBefore)
{
    auto decoder = Decoder(Write("three.plp", Project(3)));
    IdpImageInfo info{};
    ASSERT_EQ(decoder->GetImageInfo(&info), 0);
    IdpDecodeParams params{};
    params.page = 2;
    params.showWidth = 100;
    params.showHeight = 50;
    IdpDecodeOutput output{};
    ASSERT_EQ(decoder->PageDecode(&params, &output), 0);
    EXPECT_EQ(decoder->BuiltPages(), 3);
    auto* block = static_cast<std::uint8_t*>(output.dib);
    ASSERT_NE(block, nullptr);
    std::int32_t header[5];
    std::memcpy(header, block, sizeof header);
    EXPECT_EQ(header[0], 40);
    EXPECT_EQ(header[1], 100);
    EXPECT_EQ(header[2], 50);
    std::uint32_t imageSize = 0;
    std::memcpy(&imageSize, block + 20, 4);
    EXPECT_EQ(imageSize, 300u * 50u);
    std::free(block);
}

TEST_F(LayoutDoc, DecodedPageMatchesTheEnginesDrawing)
{
    const std::string path = Write("one.plp", Project(1));
    auto decoder = Decoder(path);
    IdpImageInfo info{};
    ASSERT_EQ(decoder->GetImageInfo(&info), 0);
    IdpDecodeParams params{};
    params.showWidth = 61; // rows padded to 184 bytes
    params.showHeight = 31;
    IdpDecodeOutput output{};
    ASSERT_EQ(decoder->PageDecode(&params, &output), 0);
    auto* block = static_cast<std::uint8_t*>(output.dib);

    std::unique_ptr<CXMLTreeNode> tree(CPageFactory().CreateXMLTreeNodeFromBuffer(PageXml("2in", "1in").c_str()));
    CPage* page = GetGlobalPageManager()->New(tree.get(), nullptr);
    ASSERT_NE(page, nullptr);
    page->SetPagePrintRect(QRect(0, 0, 61, 31));
    QImage expected(61, 31, QImage::Format_RGB888);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        page->Draw(7, painter);
    }
    GetGlobalPageManager()->Delete(page);
    int differences = 0;
    for (int y = 0; y < 31; ++y) {
        const std::uint8_t* row = block + 40 + static_cast<std::size_t>(30 - y) * 184;
        for (int x = 0; x < 61; ++x) {
            const QRgb want = expected.pixel(x, y);
            differences += row[3 * x] != qBlue(want) || row[3 * x + 1] != qGreen(want) || row[3 * x + 2] != qRed(want);
        }
    }
    EXPECT_EQ(differences, 0);
    // The page's red, in the DIB's blue-green-red order.
    const std::uint8_t* middle = block + 40 + 15 * 184 + 3 * 30;
    EXPECT_EQ(middle[0], 0);
    EXPECT_EQ(middle[2], 255);
    std::free(block);
}

TEST_F(LayoutDoc, OversizedRequestIsRefusedWithoutAllocating)
{
    auto decoder = Decoder(Write("one.plp", Project(1)));
    IdpImageInfo info{};
    ASSERT_EQ(decoder->GetImageInfo(&info), 0);
    IdpDecodeParams params{};
    params.showWidth = 0x7FFFFFFF;
    params.showHeight = 0x7FFFFFFF;
    IdpDecodeOutput output{};
    EXPECT_EQ(decoder->PageDecode(&params, &output), -1);
    EXPECT_EQ(output.dib, nullptr);
}

TEST(ProjectQuery, AnswersOnlyItsCodes)
{
    CProjectQuery query;
    const struct {
        char letter;
        int answered;
        const char* text;
    } cases[] = {{'n', 1, ""}, {'p', 1, ""}, {'t', 0, "kept"}};
    for (const auto& c : cases) {
        std::string text = "kept";
        ProjectTextQuery record{c.letter, &text};
        EXPECT_EQ(query.Query(PROJECT_QUERY_TEXT, &record), c.answered) << c.letter;
        EXPECT_EQ(text, c.text) << c.letter;
    }
    std::int32_t flag = 7;
    EXPECT_EQ(query.Query(PROJECT_QUERY_FLAG, &flag), 1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(query.Query(11, &flag), 0);
}

TEST(ProjectPicture, TurnsBeforeCuttingWhenItStandsAlone)
{
    QImage wide(400, 300, QImage::Format_RGB32);
    wide.fill(Qt::red);
    PictureSignature turned;
    turned.rotate = 90;
    const QImage upright = TransformProjectPicture(wide, turned);
    EXPECT_EQ(upright.size(), QSize(300, 400));
    EXPECT_EQ(turned.actualWidth, 300);
    EXPECT_EQ(turned.actualHeight, 400);

    QImage square(100, 100, QImage::Format_RGB32);
    square.fill(Qt::white);
    square.setPixel(50, 50, qRgb(0, 0, 255));
    square.setPixel(99, 99, qRgb(0, 255, 0));
    PictureSignature cut;
    cut.hasCrop = true;
    cut.cropLeft = cut.cropTop = 0.5;
    cut.cropWidth = cut.cropHeight = 0.75;
    const QImage part = TransformProjectPicture(square, cut);
    ASSERT_EQ(part.size(), QSize(50, 50)); // 50,50 to 99,99
    EXPECT_EQ(part.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(part.pixel(49, 49), qRgb(0, 255, 0));
    EXPECT_EQ(cut.actualWidth, 50);

    PictureSignature indexed = cut;
    indexed.index = 0;
    EXPECT_EQ(TransformProjectPicture(square, indexed).size(), QSize(100, 100));

    // Turned first, so the cut is taken of the turned picture.
    PictureSignature both = cut;
    both.rotate = 90;
    EXPECT_EQ(TransformProjectPicture(wide, both).size(), QSize(150, 200));
}

} // namespace

namespace {

TEST_F(LayoutDoc, DecodeFromAnotherThreadDrawsOnTheWidgetThread)
{
    auto decoder = Decoder(Write("one.plp", Project(1)));
    IdpImageInfo info{};
    ASSERT_EQ(decoder->GetImageInfo(&info), 0);
    IdpDecodeParams params{};
    params.showWidth = 20;
    params.showHeight = 10;
    IdpDecodeOutput output{};
    std::atomic<int32_t> result{99};
    std::atomic<bool> onWidgetThread{false};
    std::thread worker([&] {
        result = OnWidgetThread([&] {
            onWidgetThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            return decoder->PageDecode(&params, &output);
        });
    });
    // The worker's call runs here, as the host's event loop would run it.
    while (result == 99)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(onWidgetThread);
    std::free(output.dib);
}

} // namespace
