// The pictures of a project's image tools as the engine asks for them: decoded through the
// plug-in's own manager at the signature's size, then turned and cut.

#include "plugins/decoders/LayoutDoc/ProjectQuery.h"

#include "plugins/host/PlugInManager.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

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
    QImage picture;
    ProjectPictureQuery query{0, &signature, &picture};
    EXPECT_EQ(CProjectQuery().Query(PROJECT_QUERY_PICTURE, &query), 1);
    // 300 x 400 after the turn; the cut runs from column 0 to column 150 of it, both kept. The
    // red corner turned to the top right, which the cut leaves out.
    EXPECT_EQ(picture.size(), QSize(151, 400));
    EXPECT_EQ(signature.actualWidth, 151);
    EXPECT_EQ(signature.actualHeight, 400);
    EXPECT_EQ(picture.pixel(150, 0), qRgb(255, 255, 255));
}

TEST_F(ProjectPictures, QueriesAreAnsweredWithoutAPicture)
{
    PictureSignature missing;
    missing.file = folder_.file("missing.png");
    QImage picture(1, 1, QImage::Format_RGB32);
    ProjectPictureQuery query{0, &missing, &picture};
    EXPECT_EQ(CProjectQuery().Query(PROJECT_QUERY_PICTURE, &query), 1);
    EXPECT_TRUE(picture.isNull());
    EXPECT_EQ(CProjectQuery().Query(PROJECT_QUERY_PICTURE, nullptr), 1);

    PictureSignature metafile;
    metafile.file = picture_;
    metafile.kind = PICTURE_METAFILE;
    void* handle = &metafile;
    QImage first;
    ProjectPicturePairQuery pair{0, &metafile, nullptr, &first, nullptr, &handle};
    EXPECT_EQ(CProjectQuery().Query(PROJECT_QUERY_PICTURE_PAIR, &pair), 1);
    EXPECT_EQ(handle, nullptr);
    EXPECT_TRUE(first.isNull());

    PictureSignature raster;
    raster.file = picture_;
    QImage second;
    ProjectPicturePairQuery both{0, &raster, &raster, &first, &second, nullptr};
    EXPECT_EQ(CProjectQuery().Query(PROJECT_QUERY_PICTURE_PAIR, &both), 1);
    EXPECT_EQ(first.size(), QSize(400, 300));
    EXPECT_EQ(second.size(), QSize(400, 300));
}

} // namespace
