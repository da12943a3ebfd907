// A picture tool on a template window's page: its drawing asks the composer for the picture,
// which the image factory's worker decodes; when it arrives the page shows it.

#include "ComposerFixture.h"

#include "printlayout/engine/Frame.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/PageFactory.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/Units.h"

#include <QImage>

using composertest::ComposerCase;
using composertest::PageText;
using composertest::PumpUntil;

namespace {

int PicturePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == qRgb(0, 200, 100);
    return count;
}

class PictureTool : public ComposerCase {};

TEST_F(PictureTool, PageShowsThePictureOnceTheFactoryHasIt)
{
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(qRgb(0, 200, 100));
    const std::string file = folder.file("green.png");
    ASSERT_TRUE(picture.save(QString::fromStdString(file)));

    ASSERT_TRUE(Start(""));
    std::unique_ptr<CXMLTreeNode> root(CPageFactory().CreateXMLTreeNodeFromBuffer(PageText().c_str()));
    ASSERT_TRUE(root);
    ASSERT_TRUE(app->OpenTemplateWindow(CXMLTree(std::move(root)), folder.file("picture.xml")));
    CPage* page = WaitForPageWindow()->View()->GetPage();
    ASSERT_NE(page, nullptr);
    CTool* tool = GetGlobalPageManager()->GetToolManager()->New("Image");
    ASSERT_NE(tool, nullptr);
    const CToolDim dim(2540, 2540, 5080, 5080, engine::UNIT_REAL);
    ASSERT_EQ(tool->PlaceOnPage(&dim, page), 1);
    CImageSignature signature;
    signature.SetFile(file);

    EXPECT_EQ(PicturePixels(page->grab().toImage()), 0);
    ASSERT_EQ(tool->SetData("ImageSignature", &signature), 1);
    EXPECT_TRUE(PumpUntil([page] { return PicturePixels(page->grab().toImage()) > 100; }));
}

} // namespace
