#include "PaperSheetFixture.h"

#include "printlayout/engine/PageFactory.h"
#include "printlayout/engine/XMLTree.h"
#include "printlayout/papersheet/PaperSheetStrings.h"

#include "testsupport/Xmllint.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace papersheettest {
namespace {

using PageXML = PaperSheetCase;

std::string TextOf(CXMLTreeNode* tree)
{
    std::unique_ptr<CXMLTreeNode> owned(tree);
    return owned ? CXMLTree(std::move(owned)).ToXML() : std::string();
}

std::unique_ptr<CXMLTreeNode> Template(const char* width, const char* height, const char* orientation,
                                       const char* name = "Card", const char* extra = "")
{
    const std::string text =
        std::string("<Template><Version>3.0</Version><Page><Name>") + name +
        "</Name><Properties><String id=\"Author\">Ann</String><String id=\"Width\">" + width +
        "</String><String id=\"Height\">" + height + "</String><String id=\"Orientation\">" + orientation +
        "</String>" + extra +
        "</Properties></Page><ToolList><Group><Text><Float id=\"X\">0</Float><Float id=\"Y\">0</Float>"
        "<Float id=\"Width\">100</Float><Float id=\"Height\">100</Float></Text></Group></ToolList></Template>";
    return ParseXMLTreeNode(text);
}

TEST_F(PageXML, KindsWriteTheirElementSets)
{
    if (!xmltest::HaveXmllint())
        GTEST_SKIP() << "xmllint is missing";
    auto page = MakePage();
    CTool* a = AddTool(*page, "Image", 0, 0, 100, 100);
    AddTool(*page, "Text", 0, 0, 100, 100)->LinkToGroup(a);
    AddTool(*page, "Text", 200, 0, 100, 100);
    struct Case {
        int kind;
        const char* root;
        const char* properties;
        const char* content;
    };
    const Case cases[] = {{0, "Template", "1", "0"}, {1, "PageContent", "0", "1"}, {2, "Template", "1", "1"}};
    for (const Case& c : cases) {
        const std::string text = TextOf(page->BuildXMLTreeNode(c.kind));
        const std::string root = std::string("/") + c.root;
        auto xpath = [&](const std::string& e) { return xmltest::XmllintXPath(text, e); };
        EXPECT_EQ(xpath("string(" + root + "/Version)"), "3.0") << c.kind;
        EXPECT_EQ(xpath("string(" + root + "/Page/Name)"), "Letter") << c.kind;
        EXPECT_EQ(xpath("count(" + root + "/Page/Properties)"), c.properties) << c.kind;
        EXPECT_EQ(xpath("count(" + root + "/Page/Content)"), c.content) << c.kind;
        EXPECT_EQ(xpath("count(" + root + "/ToolList/Group)"), "2") << c.kind;
        EXPECT_EQ(xpath("count(" + root + "/ToolList/Group[1]/*)"), "2") << c.kind;
        EXPECT_EQ(xpath("count(/*/*)"), "3") << "Version, Page, ToolList";
    }
    const std::string full = TextOf(page->BuildXMLTreeNode(2));
    EXPECT_EQ(xmltest::XmllintXPath(full, "string(/Template/Page/Properties/String[@id='Width'])"), "8.500000in");
    EXPECT_EQ(xmltest::XmllintXPath(full, "string(/Template/Page/Properties/String[@id='Orientation'])"), "Portrait");
    EXPECT_EQ(xmltest::XmllintXPath(full, "string(/Template/Page/Content/Int[@id='BGColor'])"), "16777215");
}

TEST_F(PageXML, AuthorIsReadButNeverWritten)
{
    auto page = MakePage();
    // The snapshot a load records is a full tree, which empties the author again.
    ASSERT_EQ(page->LoadFromXMLTreeNode(Template("8.5in", "11in", "Portrait", "Letter").get(), nullptr), 1);
    EXPECT_EQ(page->GetAuthor(), "");
    page->DisableUndo(1);
    ASSERT_EQ(page->LoadFromXMLTreeNode(Template("8.5in", "11in", "Portrait", "Letter").get(), nullptr), 1);
    EXPECT_EQ(page->GetAuthor(), "Ann");
    EXPECT_EQ(page->GetNumTools(), 1);
    std::unique_ptr<CXMLTreeNode> tree(page->BuildXMLTreeNode(0));
    const CXMLTreeNode* author = tree->FindChild("Page")->FindChild("Properties")->FindValue("Author");
    ASSERT_NE(author, nullptr);
    EXPECT_EQ(author->GetContent(), "");
    EXPECT_EQ(page->GetAuthor(), "");
}

TEST_F(PageXML, TemplatesMatchOrAddTheirPaperType)
{
    auto page = MakePage();
    // Landscape A4 finds the portrait entry.
    ASSERT_EQ(page->LoadFromXMLTreeNode(Template("297.00mm", "210.00MM", "Landscape").get(), nullptr), 1);
    EXPECT_EQ(page->GetCurrentStyle(), 1);
    EXPECT_EQ(page->IsPortrait(), 0);
    EXPECT_EQ(page->GetNumPaperTypes(), 3);

    // An unknown size is added under its name, then name_1, name_2, and the catalogue written.
    for (const char* expected : {"Card", "Card_1", "Card_2"}) {
        const double height = 7.0 + page->GetNumPaperTypes();
        const std::string h = std::to_string(height) + "in";
        ASSERT_EQ(page->LoadFromXMLTreeNode(Template("5in", h.c_str(), "Portrait").get(), nullptr), 1);
        EXPECT_EQ(page->GetPaperTypeName(page->GetCurrentStyle()), expected);
        EXPECT_EQ(page->GetPageDim(), CPageDim(5.0, height, 1));
    }
    auto fromCatalogue = MakePage();
    LoadPaperTypes(*fromCatalogue);
    EXPECT_EQ(fromCatalogue->GetNumPaperTypes(), 6);
    EXPECT_EQ(fromCatalogue->GetPaperTypeName(5), "Card_2");

    // A landscape size that is not listed is stored portrait.
    ASSERT_EQ(page->LoadFromXMLTreeNode(Template("9in", "3in", "Landscape", "Strip").get(), nullptr), 1);
    const int strip = page->GetCurrentStyle();
    EXPECT_EQ(page->GetPaperTypeName(strip), "Strip");
    EXPECT_EQ(page->GetPaperTypeWidth(strip), 3.0);
    EXPECT_EQ(page->GetPageDim(), CPageDim(9.0, 3.0, 1));
}

// The starter templates an installation gives open as their pages, on paper types of the
// shipped catalogue, with every tool they hold; opening them never changes the catalogue.
TEST_F(PageXML, TheStarterTemplatesOpenOnTheShippedPaperTypes)
{
    namespace fs = std::filesystem;
    fs::copy_file(LUMVEX_PAPER_CATALOGUE, CataloguePath());
    std::ifstream shipped(LUMVEX_PAPER_CATALOGUE, std::ios::binary);
    const std::string catalogue((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    std::map<std::string, int> perFolder;
    for (const auto& entry : fs::recursive_directory_iterator(LUMVEX_STARTER_TEMPLATES)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml")
            continue;
        SCOPED_TRACE(entry.path().string());
        ++perFolder[entry.path().parent_path().filename().string()];
        std::unique_ptr<CXMLTreeNode> root(CPageFactory().CreateXMLTreeNode(entry.path().c_str()));
        ASSERT_NE(root, nullptr);
        const CXMLTreeNode* page = root->FindChild("Page");
        ASSERT_NE(page, nullptr);
        const CXMLTreeNode* name = page->FindChild("Name");
        ASSERT_NE(name, nullptr);
        int tools = 0;
        if (const CXMLTreeNode* list = root->FindChild("ToolList"))
            for (int g = 0; g < list->GetNumChildren(); ++g)
                tools += list->GetChild(g)->GetNumChildren();
        auto opened = std::make_unique<CPaperSheetPage>();
        opened->SetPageManager(GetGlobalPageManager(), &GetGlobalPageManager()->GetSettings());
        LoadPaperTypes(*opened);
        const int types = opened->GetNumPaperTypes();
        ASSERT_GT(types, 0);
        ASSERT_EQ(opened->LoadFromXMLTreeNode(root.get(), nullptr), 1);
        EXPECT_EQ(opened->GetPaperTypeName(opened->GetCurrentStyle()), name->GetContent());
        EXPECT_EQ(opened->GetNumPaperTypes(), types) << "no paper type was added";
        EXPECT_GT(tools, 0);
        EXPECT_EQ(opened->GetNumTools(), tools);
    }
    EXPECT_GE(perFolder.size(), 3u);
    for (const auto& [folder, count] : perFolder)
        EXPECT_GE(count, 2) << folder;
    std::ifstream after(CataloguePath(), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), catalogue);
    EXPECT_TRUE(messages.empty());
}

TEST_F(PageXML, ATemplateWhoseNameCannotBeAddedIsRefused)
{
    auto page = MakePage();
    page->AddPaperType(1, 1, 1, "Card");
    for (int n = 1; n <= 97; ++n)
        page->AddPaperType(1, 1, 1 + n, "Card_" + std::to_string(n));
    const int before = page->GetNumPaperTypes();
    EXPECT_EQ(page->LoadFromXMLTreeNode(Template("5in", "99in", "Portrait").get(), nullptr), 0);
    EXPECT_EQ(page->GetNumPaperTypes(), before);
    EXPECT_EQ(page->GetCurrentStyle(), 0) << "no other paper type was chosen";
    EXPECT_EQ(page->GetNumTools(), 0);
}

TEST_F(PageXML, TemplatesWithoutOneUnitAreRefused)
{
    const char* sizes[][2] = {{"5", "7"}, {"5in", "7mm"}, {"5ru", "7ru"}, {"5in", "7"}};
    for (const auto& size : sizes) {
        auto page = MakePage();
        AddTool(*page, "Text", 0, 0, 10, 10);
        EXPECT_EQ(page->LoadFromXMLTreeNode(Template(size[0], size[1], "Portrait").get(), nullptr), 0) << size[0];
        EXPECT_EQ(page->GetNumTools(), 0);
    }
    auto page = MakePage();
    auto other = ParseXMLTreeNode("<Page><ToolList/></Page>");
    EXPECT_EQ(page->LoadFromXMLTreeNode(other.get(), nullptr), 0);
    EXPECT_EQ(page->LoadFromXMLTreeNode(nullptr, nullptr), 0);
}

TEST_F(PageXML, TruthWordsSetOnlyOnAnswer)
{
    struct Case {
        const char* word;
        int autoFill;
    };
    const Case cases[] = {{"TRUE", 1}, {"yes", 1}, {"1", 1}, {"t", 1}, {"No", 0}, {"f", 0}, {"maybe", 7}, {"", 7}};
    for (const Case& c : cases) {
        auto page = MakePage();
        int seven = 7;
        page->SetData("AutoFill", &seven);
        const std::string extra = std::string("<Bool id=\"AutoFill\">") + c.word + "</Bool>";
        ASSERT_EQ(
            page->LoadFromXMLTreeNode(Template("8.5in", "11in", "Portrait", "Letter", extra.c_str()).get(), nullptr),
            1);
        EXPECT_EQ(page->GetAutoFill(), c.autoFill) << c.word;
    }
}

TEST_F(PageXML, FullPageReadsBackAndPageContentTakesTheBackground)
{
    auto page = MakePage();
    int landscape = 0, colour = 0x00336699, rotate = 1;
    page->SetData("Portrait", &landscape);
    page->SetData("AutoRotate", &rotate);
    page->SetCurrentStyle(1);
    page->SetData("BGColor", &colour);
    AddTool(*page, "Image", 10, 20, 300, 400);
    std::unique_ptr<CXMLTreeNode> tree(page->BuildXMLTreeNode(2));
    auto copy = MakePage();
    ASSERT_EQ(copy->LoadFromXMLTreeNode(tree.get(), nullptr), 1);
    EXPECT_EQ(copy->GetCurrentStyle(), 1);
    EXPECT_EQ(copy->IsPortrait(), 0);
    EXPECT_EQ(copy->GetAutoRotate(), 1);
    EXPECT_EQ(copy->GetUseBGColor(), 1);
    EXPECT_EQ(copy->GetBGColor(), 0x00336699u);
    ASSERT_EQ(copy->GetNumTools(), 1);
    EXPECT_EQ(copy->GetToolAt(0)->GetDim(), page->GetToolAt(0)->GetDim());

    auto background = ParseXMLTreeNode("<PageContent><BackgroundSet><Bool id=\"UseBGColor\">FALSE</Bool><Int "
                                       "id=\"BGColor\">255</Int></BackgroundSet></PageContent>");
    ASSERT_EQ(copy->LoadFromXMLTreeNode(background.get(), nullptr), 1);
    EXPECT_EQ(copy->GetUseBGColor(), 0);
    EXPECT_EQ(copy->GetBGColor(), 255u);
    EXPECT_EQ(copy->LoadFromXMLTreeNode(ParseXMLTreeNode("<PageContent><BackgroundSet/></PageContent>").get(), nullptr),
              0);
    EXPECT_EQ(copy->LoadFromXMLTreeNode(ParseXMLTreeNode("<PageContent/>").get(), nullptr), 1);
}

class Clipboard : public PaperSheetCase {
protected:
    void SetUp() override
    {
        PaperSheetCase::SetUp();
        page_ = MakePage();
        // 0.1 pixel per real unit, so that pasted positions survive the trip through pixels.
        page_->ViewHasSized(21590 / 10 + 20, 27940 / 10 + 20);
        tool_ = AddTool(*page_, "Image", 2540, 5080, 1000, 1000);
        AddTool(*page_, "Text", 2540, 7000, 1000, 1000)->LinkToGroup(tool_);
        AddTool(*page_, "Text", 9000, 9000, 1000, 1000);
    }

    double X(int index) const { return page_->GetToolAt(index)->GetDim().GetRealXPos(); }
    double Y(int index) const { return page_->GetToolAt(index)->GetDim().GetRealYPos(); }

    static void PutText(const std::string& text)
    {
        auto* data = new QMimeData;
        data->setData(CPageManager::kClipboardFormat, QByteArray::fromStdString(text));
        QGuiApplication::clipboard()->setMimeData(data);
    }

    std::unique_ptr<CPaperSheetPage> page_;
    CTool* tool_ = nullptr;
};

TEST_F(Clipboard, OwnPastesMoveFurtherEachTime)
{
    tool_->Select(0, 1);
    page_->CopySelection();
    const std::string text = GetGlobalPageManager()->GetClipboardText();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), text);
    auto tree = ParseXMLTreeNode(text);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetName(), "Clipboard");
    EXPECT_EQ(tree->FindChildByAttributes(ValueAttributes("Width"))->GetFloatValue(0), 3540.0);
    EXPECT_EQ(tree->FindChildByAttributes(ValueAttributes("Height"))->GetFloatValue(0), 6080.0);
    EXPECT_EQ(tree->GetAttributes(), "id=\"" + std::to_string(page_->GetClipboardId()) + "\"");

    for (int n = 1; n <= 3; ++n) {
        page_->PasteSelection();
        ASSERT_EQ(page_->GetNumTools(), 3 + n);
        EXPECT_NEAR(X(2 + n), 2540 + 300.0 * n, 10) << n;
        EXPECT_NEAR(Y(2 + n), 5080 + 300.0 * n, 10) << n;
        EXPECT_TRUE(page_->GetToolAt(2 + n)->IsSelected());
    }
    EXPECT_EQ(page_->GetPasteCounter(), 3);
}

TEST_F(Clipboard, CutThenPasteComesBackMoved)
{
    page_->GetToolAt(1)->Select(0, 1);
    page_->GetToolAt(2)->Select(0, 1);
    page_->CutSelection();
    ASSERT_EQ(page_->GetNumTools(), 1);
    page_->PasteSelection();
    ASSERT_EQ(page_->GetNumTools(), 3);
    // Front-most first: the lone text tool, then the linked one.
    EXPECT_NEAR(X(1), 9300, 10);
    EXPECT_NEAR(X(2), 2840, 10);
    EXPECT_NEAR(Y(2), 7300, 10);
    EXPECT_EQ(page_->GetToolAt(2)->GroupSize(), 1) << "only the selected member of the ring was cut";
}

TEST_F(Clipboard, ForeignPastesAreNotMovedAndBadOnesIgnored)
{
    const std::string tools =
        "<ToolList><Group><Text><Float id=\"X\">100</Float><Float id=\"Y\">200</Float><Float id=\"Width\">50</Float>"
        "<Float id=\"Height\">50</Float></Text><Image><Float id=\"X\">400</Float><Float id=\"Y\">200</Float>"
        "<Float id=\"Width\">50</Float><Float id=\"Height\">50</Float></Image></Group></ToolList>";
    const std::string sizes = "<Float id=\"Width\">450</Float><Float id=\"Height\">250</Float>";
    // Attribute texts too short to hold an id are foreign content, never this page's own; a
    // foreign id pasted again counts as a repeat.
    struct Case {
        const char* attributes;
        double second;
    };
    for (const Case& c : {Case{"", 100}, Case{" a=\"\"", 100}, Case{" id=\"77\"", 400}}) {
        SetUp();
        PutText(std::string("<Clipboard") + c.attributes + ">" + sizes + tools + "</Clipboard>");
        page_->PasteSelection();
        page_->PasteSelection();
        ASSERT_EQ(page_->GetNumTools(), 7) << c.attributes;
        EXPECT_NEAR(X(3), 100, 10) << c.attributes;
        EXPECT_NEAR(X(5), c.second, 10) << c.attributes;
        EXPECT_EQ(page_->GetToolAt(3)->GetNextInGroup(), page_->GetToolAt(4)) << "the group is one ring";
    }

    SetUp();
    PutText("<Clipboard id=\"5\">" + tools + "</Clipboard>");
    page_->PasteSelection();
    PutText("not xml <");
    page_->PasteSelection();
    EXPECT_EQ(page_->GetNumTools(), 3);
    EXPECT_TRUE(messages.empty());

    PutText("<Clipboard id=\"5\"><Float id=\"Width\">99999</Float><Float id=\"Height\">1</Float>" + tools +
            "</Clipboard>");
    page_->PasteSelection();
    EXPECT_EQ(page_->GetNumTools(), 3);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], papersheet::Text(papersheet::IDS_SELECTION_TOO_LARGE));
}

} // namespace
} // namespace papersheettest
