// The pictures of a project's image tools as the engine asks for them: decoded through the
// plug-in's own manager at the signature's size, then turned and cut.

#include "plugins/decoders/LayoutDoc/ProjectQuery.h"

#include "plugins/decoders/LayoutDoc/LayoutDocDecoder.h"
#include "printlayout/engine/Managers.h"

#include "plugins/host/PlugInManager.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <vector>

namespace {

class ProjectPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::TestApplication(); }

    void SetUp() override
    {
        std::filesystem::copy_file(LUMVEX_QORSTD_MODULE, plugIns_.file("IDE_QORStd.zpm"));
        PlugInHostRecord host;
        host.companyName = "Qor Systems";
        host.productName = "Tessaline";
        host.flag = 1;
        ASSERT_TRUE(manager_.Init(host));
        manager_.BeginUnattended();
        manager_.ScanFolder(LVX_FAMILY_DECODER, plugIns_.path());
        SetProjectPlugIns(&manager_);
        QImage wide(400, 300, QImage::Format_RGB32);
        wide.fill(Qt::white);
        wide.setPixel(0, 0, qRgb(255, 0, 0));
        picture_ = folder_.file("wide.png");
        ASSERT_TRUE(wide.save(QString::fromStdString(picture_)));
    }

    void TearDown() override
    {
        SetProjectPlugIns(nullptr);
        manager_.Shutdown();
    }

    testsupport::TempDir plugIns_;
    testsupport::TempDir folder_;
    PlugInManager manager_;
    std::string picture_;
};

TEST_F(ProjectPictures, PictureIsDecodedThenTurnedThenCut)
{
    PictureSignature signature;
    signature.file = picture_;
    signature.width = 400;
    signature.height = 300;
    signature.rotate = 90;
    signature.hasCrop = true;
    signature.cropWidth = 0.5;
    signature.cropHeight = 1;
    const QImage picture = ProjectPicture(signature);
    // 300 x 400 after the turn; the cut runs from column 0 to column 150 of it, both kept. The
    // red corner turned to the top right, which the cut leaves out.
    EXPECT_EQ(picture.size(), QSize(151, 400));
    EXPECT_EQ(signature.actualWidth, 151);
    EXPECT_EQ(signature.actualHeight, 400);
    EXPECT_EQ(picture.pixel(150, 0), qRgb(255, 255, 255));
}

// The engine's own records, as its image tools ask them.
TEST_F(ProjectPictures, EngineSignaturesAreAnsweredTurned)
{
    CImageSignature signature;
    signature.SetFile(picture_);
    signature.SetActualImageSize(400, 300);
    signature.SetRotateValue(90);
    QImage picture;
    CachedImageQuery query{0, &signature, &picture};
    EXPECT_EQ(CProjectQuery().Query(QUERY_CACHED_IMAGE, &query), 1);
    ASSERT_EQ(picture.size(), QSize(300, 400));
    EXPECT_EQ(picture.pixel(299, 0), qRgb(255, 0, 0));
    // The engine's signature keeps the file's size for its next request.
    EXPECT_EQ(signature.GetActualWidth(), 400);

    // The image editor's cut, of the turned picture: its right half keeps the red corner.
    signature.SetCrop({0.5, 0, 0.5, 1});
    EXPECT_EQ(CProjectQuery().Query(QUERY_CACHED_IMAGE, &query), 1);
    ASSERT_EQ(picture.size(), QSize(150, 400));
    EXPECT_EQ(picture.pixel(149, 0), qRgb(255, 0, 0));
}

TEST_F(ProjectPictures, QueriesAreAnsweredWithoutAPicture)
{
    CImageSignature missing;
    missing.SetFile(folder_.file("missing.png"));
    QImage picture(1, 1, QImage::Format_RGB32);
    CachedImageQuery query{0, &missing, &picture};
    EXPECT_EQ(CProjectQuery().Query(QUERY_CACHED_IMAGE, &query), 1);
    EXPECT_TRUE(picture.isNull());
    EXPECT_EQ(CProjectQuery().Query(QUERY_CACHED_IMAGE, nullptr), 1);

    // A placeable metafile: no drawing, and no raster picture either.
    const std::string wmf = folder_.file("drawing.wmf");
    {
        std::ofstream out(wmf, std::ios::binary);
        const unsigned char key[] = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0};
        out.write(reinterpret_cast<const char*>(key), sizeof key);
    }
    CImageSignature metafile;
    metafile.SetFile(wmf);
    QImage first, drawing(1, 1, QImage::Format_RGB32);
    CachedFramesQuery pair{0, &metafile, nullptr, &first, nullptr, &drawing};
    EXPECT_EQ(CProjectQuery().Query(QUERY_CACHED_FRAMES, &pair), 1);
    EXPECT_TRUE(drawing.isNull());
    EXPECT_TRUE(first.isNull());

    CImageSignature raster;
    raster.SetFile(picture_);
    QImage second;
    CachedFramesQuery both{0, &raster, &raster, &first, &second, nullptr};
    EXPECT_EQ(CProjectQuery().Query(QUERY_CACHED_FRAMES, &both), 1);
    EXPECT_EQ(first.size(), QSize(400, 300));
    EXPECT_EQ(second.size(), QSize(400, 300));
}

// A project page whose image tool covers it, drawn as a host asks for the page: the tool asks the
// plug-in for its picture while the engine draws it.
class ProjectPages : public ProjectPictures {
protected:
    void SetUp() override
    {
        ProjectPictures::SetUp();
        ASSERT_NE(LoadPageAndToolPlugins(&query_), 0);
        QImage halves(200, 100, QImage::Format_RGB32);
        halves.fill(Qt::blue);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                halves.setPixel(x, y, qRgb(255, 0, 0));
        halves_ = folder_.file("halves.png");
        ASSERT_TRUE(halves.save(QString::fromStdString(halves_)));
        // Cuts the left half away.
        QImage mask(200, 100, QImage::Format_RGB32);
        mask.fill(Qt::white);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                mask.setPixel(x, y, qRgb(0, 0, 0));
        mask_ = folder_.file("mask.png");
        ASSERT_TRUE(mask.save(QString::fromStdString(mask_)));
    }

    void TearDown() override
    {
        GetGlobalPageManager()->SetQueryObject(nullptr);
        ProjectPictures::TearDown();
    }

    // The page drawn 60 x 30, as rows of blue-green-red pixels; empty when it failed.
    std::vector<QRgb> DrawnPage(const std::string& imageValues)
    {
        const std::string path = folder_.file("picture.plp");
        std::ofstream(path, std::ios::binary)
            << "<QORTessalineDocument15>\n<PageDefinition><Template><Version>3.0</Version><Page><Name>Card</Name>"
               "<Properties><String id=\"Width\">2in</String><String id=\"Height\">1in</String>"
               "<String id=\"Orientation\">Portrait</String></Properties></Page><ToolList><Group><Image>"
               "<Float id=\"X\">0</Float><Float id=\"Y\">0</Float><Float id=\"Width\">5080</Float>"
               "<Float id=\"Height\">2540</Float>"
            << imageValues << "</Image></Group></ToolList></Template></PageDefinition>\n</QORTessalineDocument15>\n";
        IdpOpenRecord record{};
        record.name = path.c_str();
        LayoutDocDecoder decoder(record);
        IdpImageInfo info{};
        IdpDecodeParams params{};
        params.showWidth = 60;
        params.showHeight = 30;
        IdpDecodeOutput output{};
        if (decoder.GetImageInfo(&info) != 0 || decoder.PageDecode(&params, &output) != 0)
            return {};
        const auto* block = static_cast<const std::uint8_t*>(output.dib);
        std::vector<QRgb> pixels;
        for (int y = 29; y >= 0; --y)
            for (int x = 0; x < 60; ++x) {
                const std::uint8_t* p = block + 40 + static_cast<std::size_t>(y) * 180 + 3 * x;
                pixels.push_back(qRgb(p[2], p[1], p[0]));
            }
        std::free(output.dib);
        return pixels;
    }

    CProjectQuery query_;
    std::string halves_;
    std::string mask_;
};

TEST_F(ProjectPages, ImageToolsShowTheirPicturesTurnedAndMasked)
{
    const std::string file = "<String id=\"ImageFile\">" + halves_ + "</String>";
    const struct {
        const char* name;
        std::string values;
        QRgb left, right;
    } cases[] = {
        {"as stored", file, qRgb(255, 0, 0), qRgb(0, 0, 255)},
        {"half a turn", file + "<Int id=\"ImageRotate\">180</Int>", qRgb(0, 0, 255), qRgb(255, 0, 0)},
        {"masked", file + "<String id=\"MaskFile\">" + mask_ + "</String>", qRgb(255, 255, 255), qRgb(0, 0, 255)},
        // A mask no decoder reads: neither is drawn.
        {"unreadable mask", file + "<String id=\"MaskFile\">" + folder_.file("none.png") + "</String>",
         qRgb(255, 255, 255), qRgb(255, 255, 255)},
        // A picture no decoder reads leaves the page white: nothing is drawn for it in print.
        {"unreadable", "<String id=\"ImageFile\">" + folder_.file("none.png") + "</String>", qRgb(255, 255, 255),
         qRgb(255, 255, 255)},
    };
    for (const auto& c : cases) {
        const std::vector<QRgb> pixels = DrawnPage(c.values);
        ASSERT_EQ(pixels.size(), 60u * 30u) << c.name;
        EXPECT_EQ(pixels[15 * 60 + 10], c.left) << c.name;
        EXPECT_EQ(pixels[15 * 60 + 50], c.right) << c.name;
    }
}

} // namespace
