#include "printlayout/engine/Frame.h"
#include "printlayout/engine/LayoutDoc.h"
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/PageFactory.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/Units.h"
#include "printlayout/engine/XMLTree.h"

#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class RecordingQuery : public CQuery {
public:
    int Query(int code, void* data) override
    {
        calls.emplace_back(code, data ? static_cast<const char*>(data) : "");
        return 1;
    }
    std::vector<std::pair<int, std::string>> calls;
};

RecordingQuery& Recorded()
{
    static RecordingQuery query;
    return query;
}

// Libraries load once per process: the suite loads them first, from the test folder with the
// test page library and the Image and Text tools.
class Managers : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        uitest::TestApplication();
        loaded_ = LoadPageAndToolPluginsFrom({TEST_LAYOUT_DIR}, &Recorded());
    }

    std::string LibName(int lib) const
    {
        char name[64] = {};
        return GetGlobalPageManager()->GetLibName(lib, name, sizeof name) ? name : "";
    }

    static int loaded_;
};

int Managers::loaded_ = 0;

const char* kTwoToolPage = R"(<?xml version="1.0" encoding="UTF-8"?>
<Page>
  <ToolList>
    <Group>
      <Image><Float id="X">2540</Float><Float id="Y">2540</Float><Float id="Width">5080</Float><Float id="Height">2540</Float>
        <String id="ImageFile">/pictures/貓.jpg</String></Image>
      <Text><Float id="X">2540</Float><Float id="Y">7620</Float><Float id="Width">7620</Float><Float id="Height">2540</Float>
        <String id="Text">Hello &amp; 你好</String><Float id="Size">36</Float></Text>
    </Group>
    <Group>
      <Calendar><Float id="X">0</Float><Float id="Y">0</Float><Float id="Width">1</Float><Float id="Height">1</Float></Calendar>
      <Text><Float id="X">0</Float><Float id="Y">0</Float><Float id="Width">-1</Float><Float id="Height">1</Float></Text>
    </Group>
  </ToolList>
</Page>
)";

TEST_F(Managers, LibrariesLoadOnceThroughTheHostQuery)
{
    ASSERT_EQ(loaded_, 1);
    const auto& calls = Recorded().calls;
    auto recorded = [&](int code, const std::string& file) {
        return std::any_of(calls.begin(), calls.end(), [&](const auto& call) {
            return call.first == code && call.second.size() >= file.size() &&
                   call.second.compare(call.second.size() - file.size(), file.size(), file) == 0;
        });
    };
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], std::make_pair(int(QUERY_LOAD_LIBRARIES), std::string(TEST_LAYOUT_DIR)));
    EXPECT_TRUE(recorded(QUERY_LIBRARY_LOADED, "/TestPage.so"));
    EXPECT_TRUE(recorded(QUERY_LIBRARY_LOADED, "/ImageTool.so"));
    EXPECT_TRUE(recorded(QUERY_LIBRARY_LOADED, "/TextTool.so"));
    // Half of the page family: it could not destroy its pages.
    EXPECT_TRUE(recorded(QUERY_LIBRARY_REFUSED, "/HalfPage.so"));
    const std::size_t before = calls.size();
    EXPECT_EQ(LoadPageAndToolPlugins(&Recorded()), 1);
    EXPECT_EQ(Recorded().calls.size(), before);
}

TEST_F(Managers, LibrariesStylesAndToolTypesAnswerWithCheckedIndexes)
{
    CPageManager* pages = GetGlobalPageManager();
    ASSERT_EQ(pages->GetNumLibs(), 1);
    EXPECT_EQ(LibName(0), "TestPage");
    EXPECT_EQ(pages->GetPageNumStyles(0), 2);
    char style[16] = {};
    ASSERT_EQ(pages->GetPageStyleName(0, 1, style, sizeof style), 1);
    EXPECT_STREQ(style, "A4");
    char tiny[2] = {};
    EXPECT_EQ(pages->GetLibName(0, tiny, sizeof tiny), 0);
    for (int bad : {-1, 1, 1000}) {
        EXPECT_EQ(LibName(bad), "") << bad;
        EXPECT_EQ(pages->GetPageNumStyles(bad), -1) << bad;
        EXPECT_EQ(pages->New(bad, 0, nullptr), nullptr) << bad;
        EXPECT_EQ(pages->New(0, bad == 1 ? 2 : bad, nullptr), nullptr) << bad;
    }
    EXPECT_EQ(pages->GetPageStyleName(0, 2, style, sizeof style), 0);

    CToolManager* tools = GetGlobalToolManager();
    EXPECT_EQ(tools->GetNumLibs(), 2);
    ASSERT_EQ(tools->GetNumToolTypes(), 2);
    EXPECT_EQ(tools->GetToolTypeName(0), "Image");
    EXPECT_EQ(tools->GetToolTypeName(1), "Text");
    EXPECT_EQ(tools->GetToolTypeName(2), "");
    EXPECT_EQ(tools->New(2), nullptr);
    EXPECT_EQ(tools->New(-1), nullptr);
    EXPECT_EQ(tools->New("Calendar"), nullptr);
    EXPECT_EQ(tools->New(static_cast<const char*>(nullptr)), nullptr);
    CTool* image = tools->New("Image");
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->GetFrame(), nullptr);
    // "ImageSignature" is the frame's own picture: set copies in, get answers the frame's.
    CImageSignature given;
    given.SetFile("/pictures/a.jpg");
    given.SetPages(3);
    EXPECT_EQ(image->SetData("ImageSignature", &given), 1);
    EXPECT_EQ(image->GetFrame()->GetSignature().GetFile(), "/pictures/a.jpg");
    EXPECT_EQ(image->GetData("ImageSignature"), &image->GetFrame()->GetSignature());
    EXPECT_EQ(static_cast<CImageSignature*>(image->GetData("ImageSignature"))->GetPages(), 3);
    EXPECT_EQ(tools->Delete(image), 1);
}

TEST_F(Managers, PageByStyleName)
{
    CPageManager* pages = GetGlobalPageManager();
    CPage* page = pages->New("A4", nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetCurrentStyle(), 1);
    EXPECT_EQ(page->GetPageDim(), CPageDim(210, 297, engine::UNIT_MILLIMETRE));
    EXPECT_EQ(page->GetPageManager(), pages);
    EXPECT_EQ(page->GetQueryObject(), &Recorded());
    EXPECT_EQ(pages->GetNumPages(), 1);
    EXPECT_EQ(pages->GetPageAt(0), page);
    EXPECT_EQ(pages->New("B5", nullptr), nullptr);
    EXPECT_EQ(pages->Delete(page), 1);
    EXPECT_EQ(pages->Delete(page), 0);
    EXPECT_EQ(pages->GetNumPages(), 0);
}

TEST_F(Managers, PageByXMLTreeMakesTheToolsItCanAsRings)
{
    std::unique_ptr<CXMLTreeNode> tree(CPageFactory().CreateXMLTreeNodeFromBuffer(kTwoToolPage));
    ASSERT_NE(tree, nullptr);
    CPageManager* pages = GetGlobalPageManager();
    CPage* page = pages->New(tree.get(), nullptr);
    ASSERT_NE(page, nullptr);
    // The calendar has no library here and the second text has a negative width: both left out.
    ASSERT_EQ(page->GetNumTools(), 2);
    CTool* image = page->GetToolAt(0);
    CTool* text = page->GetToolAt(1);
    EXPECT_EQ(image->GetNextInGroup(), text);
    EXPECT_EQ(text->GetNextInGroup(), image);
    EXPECT_EQ(image->GetFrame()->GetSignature().GetFile(), "/pictures/貓.jpg");
    std::unique_ptr<CXMLTreeNode> written(page->BuildXMLTreeNode(2));
    ASSERT_NE(written, nullptr);
    const CXMLTreeNode* group = written->FindChild("ToolList")->GetChild(0);
    ASSERT_EQ(group->GetNumChildren(), 2);
    EXPECT_EQ(group->GetChild(1)->FindValue("Text")->GetContent(), "Hello & 你好");
    EXPECT_EQ(pages->Delete(page), 1);

    std::unique_ptr<CXMLTreeNode> other(NewNode("Template", "", "", nullptr));
    EXPECT_EQ(pages->New(other.get(), nullptr), nullptr);
    EXPECT_EQ(pages->New(static_cast<const CXMLTreeNode*>(nullptr), nullptr), nullptr);
}

TEST_F(Managers, ClipboardFormatCarriesThePageText)
{
    CPageManager* pages = GetGlobalPageManager();
    EXPECT_STREQ(pages->GetClipboardFormat(), "application/x-lumvex-page-tools");
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(pages->IsDataAvailable());
    EXPECT_EQ(CPageFactory().CreateXMLTreeNodeFromClipboard(), nullptr);
    pages->PutOnClipboard(kTwoToolPage);
    EXPECT_TRUE(pages->IsDataAvailable());
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), kTwoToolPage);
    std::unique_ptr<CXMLTreeNode> tree(CPageFactory().CreateXMLTreeNodeFromClipboard());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetName(), "Page");
    pages->PutOnClipboard("<Page><ToolList>"); // damaged text on the clipboard reads as none
    EXPECT_EQ(CPageFactory().CreateXMLTreeNodeFromClipboard(), nullptr);
}

TEST_F(Managers, TemplateFilesAreReadOrRefused)
{
    testsupport::TempDir dir("lumvex-page-files");
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(dir.file(name), std::ios::binary) << text;
        return dir.file(name);
    };
    CPageFactory factory;
    std::unique_ptr<CXMLTreeNode> good(factory.CreateXMLTreeNode(write("good.xml", kTwoToolPage).c_str()));
    EXPECT_NE(good, nullptr);
    std::string cut = kTwoToolPage;
    cut.resize(cut.size() / 2);
    EXPECT_EQ(factory.CreateXMLTreeNode(write("cut.xml", cut).c_str()), nullptr);
    EXPECT_EQ(factory.CreateXMLTreeNode(dir.file("missing.xml").c_str()), nullptr);
    EXPECT_EQ(factory.CreateXMLTreeNode(dir.path().c_str()), nullptr);
    EXPECT_EQ(factory.CreateXMLTreeNode(nullptr), nullptr);
}

// A Letter page at 20 pixels per inch (170 x 220 at (10, 10) in a 190 x 240 view) with one
// picture frame at (1 in, 1 in), 2 x 1 in: (30, 30, 40, 20) in pixels.
class PageDrawing : public Managers {
protected:
    void SetUp() override
    {
        page_ = GetGlobalPageManager()->New("Letter", nullptr);
        ASSERT_NE(page_, nullptr);
        page_->ViewHasSized(190, 240);
        ASSERT_EQ(page_->GetPageDrawRect(), QRect(10, 10, 170, 220));
        CTool* frame = GetGlobalToolManager()->New("Image");
        CToolDim dim(1, 1, 2, 1, engine::UNIT_INCH);
        ASSERT_EQ(frame->PlaceOnPage(&dim, page_), 1);
    }
    void TearDown() override
    {
        GetGlobalPageManager()->GetSettings() = CLayoutSettings();
        GetGlobalPageManager()->Delete(page_);
    }

    QImage Drawn(int quality)
    {
        QImage image(190, 240, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QPainter painter(&image);
        page_->Draw(quality, painter);
        return image;
    }

    static QImage Background()
    {
        QImage image(190, 240, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    }

    static void EditingPage(QPainter& p)
    {
        p.fillRect(QRect(10, 10, 170, 220), Qt::white);
        p.setPen(QPen(Qt::black));
        p.drawRect(QRect(10, 10, 169, 219));
    }

    static void Frame(QPainter& p)
    {
        p.fillRect(QRectF(30, 30, 40, 20), QColor(224, 224, 224));
        QPen pen(QColor(128, 128, 128));
        pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.drawRect(QRectF(30, 30, 40, 20));
    }

    CPage* page_ = nullptr;
};

TEST_F(PageDrawing, QualityOneIsTheOutlinedPageWithItsTools)
{
    QImage expected = Background();
    {
        QPainter p(&expected);
        EditingPage(p);
        Frame(p);
    }
    EXPECT_EQ(Drawn(1), expected);
}

TEST_F(PageDrawing, QualityTwoAddsTheGrid)
{
    GetGlobalPageManager()->GetSettings().showGrid = 1; // a quarter inch: 5 pixels
    QImage expected = Background();
    {
        QPainter p(&expected);
        EditingPage(p);
        p.setPen(QPen(QColor(192, 192, 192), 0));
        for (int x = 15; x < 179; x += 5)
            p.drawLine(x, 10, x, 229);
        for (int y = 15; y < 229; y += 5)
            p.drawLine(10, y, 179, y);
        Frame(p);
    }
    EXPECT_EQ(Drawn(2), expected);
    EXPECT_NE(Drawn(1), expected); // the editing view without the grid
}

TEST_F(PageDrawing, QualitySevenIsThePrintedPageAtTheOrigin)
{
    // No outline, no placeholder: an empty frame prints nothing.
    QImage expected = Background();
    {
        QPainter p(&expected);
        p.fillRect(QRect(0, 0, 170, 220), Qt::white);
    }
    EXPECT_EQ(Drawn(7), expected);

    std::unique_ptr<CXMLTreeNode> text(CPageFactory().CreateXMLTreeNodeFromBuffer(
        "<Text><Float id='X'>2540</Float><Float id='Y'>7620</Float><Float id='Width'>7620</Float>"
        "<Float id='Height'>2540</Float><String id='Text'>WWW</String><Float id='Size'>36</Float></Text>"));
    CTool* tool = GetGlobalToolManager()->New(text.get());
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->PlaceOnPage(nullptr, page_), 1);
    const QImage printed = Drawn(7);
    int inside = 0, outside = 0;
    for (int y = 0; y < 220; ++y)
        for (int x = 0; x < 170; ++x)
            if (printed.pixel(x, y) != expected.pixel(x, y))
                ++(QRect(20, 60, 60, 20).contains(x, y) ? inside : outside);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

} // namespace

namespace {

TEST_F(Managers, LayoutDocumentOwnsItsPagesAndTemplates)
{
    CPageManager* pages = GetGlobalPageManager();
    const int before = pages->GetNumPages();
    {
        CLayoutDoc doc;
        CPage* page = pages->New("Letter", nullptr);
        CPage* templ = pages->New("A4", nullptr);
        EXPECT_EQ(doc.AddPage(page), 1);
        EXPECT_EQ(doc.AddTemplate(templ), 1);
        EXPECT_EQ(doc.AddPage(page), 0);
        EXPECT_EQ(doc.AddTemplate(page), 0);
        EXPECT_EQ(doc.AddPage(nullptr), 0);
        EXPECT_EQ(doc.GetNumPages(), 1);
        EXPECT_EQ(doc.GetPageAt(0), page);
        EXPECT_EQ(doc.GetTemplateAt(0), templ);
        for (int bad : {-1, 1})
            EXPECT_EQ(doc.GetPageAt(bad), nullptr);
        doc.SetTitle("Calendar");
        doc.EmptyTitle();
        EXPECT_EQ(doc.GetTitle(), "");
        EXPECT_EQ(pages->GetNumPages(), before + 2);
        doc.DeleteContents();
        EXPECT_EQ(doc.GetNumPages(), 0);
        EXPECT_EQ(pages->GetNumPages(), before);
        doc.AddPage(pages->New("A4", nullptr));
    }
    EXPECT_EQ(pages->GetNumPages(), before); // the destructor deletes what is left
}

} // namespace
