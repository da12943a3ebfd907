// The contact sheet's page geometry, the spread of pictures over pages on the preview and in
// the generated document, and its kept settings.

#include "printlayout/generators/ProofSheet/ContactSheetLayout.h"
#include "printlayout/engine/TextObject.h"
#include "printlayout/engine/XMLTree.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/papersheet/tests/PaperSheetFixture.h"
#include "printlayout/testing/HarnessGeneratorHost.h"

#include "printlayout/engine/Persist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ContactSheetSettings NoMargins()
{
    ContactSheetSettings s;
    s.margins = CMarginDim(0, 0, 0, 0, 0);
    return s;
}

TEST(ContactSheetGeometry, BandsAndCaptionsTakeTheirHeightsFromTheCells)
{
    ContactSheetSettings s = NoMargins();
    s.header = s.footer = 1;
    const ContactSheetGeometry banded = ComputeGeometry(s, 20000, 25000);
    EXPECT_DOUBLE_EQ(banded.bandHeight, 22460);
    EXPECT_EQ(banded.header, CToolDim(0, 0, 20000, 1270, 0));
    EXPECT_EQ(banded.footer, CToolDim(0, 25000 - 1270, 20000, 1270, 0));
    // The first row starts under the header, half a gap in.
    EXPECT_DOUBLE_EQ(banded.cells.front().picture.GetYPos(), 1270 + 635 / 2.0);

    s = NoMargins();
    s.rows = s.columns = 1;
    s.verticalSpace = s.horizontalSpace = 0;
    s.caption = 1;
    const ContactSheetCell cell = ComputeGeometry(s, 3000, 4000).cells.at(0);
    EXPECT_EQ(cell.picture, CToolDim(0, 0, 3000, 3365, 0));
    EXPECT_EQ(cell.caption, CToolDim(0, 3365, 3000, 635, 0));
}

TEST(ContactSheetGeometry, CellsKeepTheGapsBetweenThemAndInsideTheMargins)
{
    ContactSheetSettings s;
    s.margins = CMarginDim(1000, 500, 1000, 500, 0);
    s.rows = 2;
    s.columns = 4;
    const ContactSheetGeometry g = ComputeGeometry(s, 10000, 11000);
    ASSERT_EQ(g.cells.size(), 8u);
    const CToolDim& first = g.cells[0].picture;
    const CToolDim& second = g.cells[1].picture;
    const CToolDim& below = g.cells[4].picture;
    EXPECT_DOUBLE_EQ(first.GetXPos(), 1000 + 317.5);
    EXPECT_DOUBLE_EQ(first.GetWidth(), 2000 - 635);
    EXPECT_DOUBLE_EQ(second.GetXPos() - first.GetRealRight(), 635);
    EXPECT_DOUBLE_EQ(below.GetYPos() - first.GetRealBottom(), 635);
    EXPECT_DOUBLE_EQ(g.cells.back().picture.GetRealRight(), 9000 - 317.5);
}

TEST(ContactSheetPager, PageCountsAndPlaces)
{
    struct Case {
        int images;
        int perPage;
        int pages;
    };
    for (const Case c : {Case{26, 25, 2}, Case{25, 25, 1}, Case{0, 25, 1}, Case{100, 100, 1}, Case{1, 1, 1}}) {
        SCOPED_TRACE(c.images);
        ContactSheetPager pager;
        pager.Paginate(c.images, c.perPage);
        EXPECT_EQ(pager.GetPageCount(), c.pages);
        EXPECT_EQ(pager.GetCurrentPage(), 1);
    }
}

TEST(ContactSheetPager, SteppingBackAfterTheArrayShrankStaysInsideIt)
{
    ContactSheetPager pager;
    pager.Paginate(26, 25);
    for (int i = 0; i < 25; ++i)
        pager.TakeNext(26);
    ASSERT_TRUE(pager.Next());
    pager.TakeNext(26);
    // The host took pictures away; the previous page is built again from what is left.
    ASSERT_TRUE(pager.Previous());
    pager.Rewind(3);
    EXPECT_LE(pager.GetCursor(), 3);
    EXPECT_GE(pager.GetCursor(), 0);
    std::vector<int> placed;
    for (int index; (index = pager.TakeNext(3)) >= 0;)
        placed.push_back(index);
    EXPECT_EQ(placed, (std::vector<int>{0, 1, 2}));
}

// Real pages of the page type with the engine's Image and Text tools.
class ContactSheetPages : public papersheettest::PaperSheetCase {
protected:
    void SetUp() override
    {
        PaperSheetCase::SetUp();
        ASSERT_EQ(SavePaperTypes(*MakePage()), 1);
        for (int i = 1; i <= 26; ++i) {
            CImageSignature signature;
            signature.SetFile("/pictures/" + std::to_string(i) + ".jpg");
            images.push_back(signature);
        }
        settings.margins = CMarginDim(0, 0, 0, 0, 0);
        page = GetGlobalPageManager()->New(0, 0, nullptr);
        ASSERT_NE(page, nullptr);
    }

    void TearDown() override
    {
        DiscardPendingPage(page);
        PaperSheetCase::TearDown();
    }

    // The picture files of the page's frames in page order ("" for an empty frame).
    static std::vector<std::string> Pictures(CPage* on)
    {
        std::vector<std::string> files;
        for (int i = 0; i < on->GetNumTools(); ++i)
            if (CFrame* frame = on->GetToolAt(i)->GetFrame())
                files.push_back(frame->GetSignature().GetFile());
        return files;
    }

    std::vector<std::string> Build()
    {
        BuildContactSheetPage(*page, settings, pager, images, {});
        return Pictures(page);
    }

    ContactSheetSettings settings;
    ContactSheetPager pager;
    std::vector<CImageSignature> images;
    CPage* page = nullptr;
};

TEST_F(ContactSheetPages, PreviewSteppingForwardAndBackShowsTheSamePictures)
{
    pager.Paginate(26, settings.perPage);
    const std::vector<std::string> first = Build();
    ASSERT_EQ(first.size(), 25u);
    EXPECT_EQ(first.front(), "/pictures/1.jpg");
    EXPECT_EQ(first.back(), "/pictures/25.jpg");

    ASSERT_TRUE(pager.Next());
    const std::vector<std::string> second = Build();
    EXPECT_EQ(second.front(), "/pictures/26.jpg");
    EXPECT_EQ(std::count(second.begin(), second.end(), ""), 24);
    EXPECT_FALSE(pager.Next());

    ASSERT_TRUE(pager.Previous());
    pager.Rewind(static_cast<int>(images.size()));
    EXPECT_EQ(Build(), first);
    ASSERT_TRUE(pager.Next());
    EXPECT_EQ(Build(), second);
}

TEST_F(ContactSheetPages, BandTextsAndCaptionsAreCopiedFromTheTemplatesAndCaptionsFollowTheirPictures)
{
    CTool* header = GetGlobalToolManager()->New("Text");
    CTool* caption = GetGlobalToolManager()->New("Text");
    ASSERT_TRUE(header && caption);
    static_cast<CTextObject*>(header->GetData("TextObject"))->SetText("Summer");
    static_cast<CTextObject*>(caption->GetData("TextObject"))->SetText("name");
    settings.header = settings.caption = 1;
    settings.rows = settings.columns = 1;
    settings.RecomputePerPage();
    pager.Paginate(1, settings.perPage);

    BuildContactSheetPage(*page, settings, pager, images, {header, nullptr, caption});

    ASSERT_EQ(page->GetNumTools(), 3);
    auto text = [](CTool* tool) { return static_cast<CTextObject*>(tool->GetData("TextObject"))->GetText(); };
    EXPECT_EQ(text(page->GetToolAt(0)), "Summer");
    EXPECT_EQ(text(page->GetToolAt(2)), "name");
    EXPECT_TRUE(page->GetToolAt(2)->IsInGroupOf(page->GetToolAt(1)));
    GetGlobalToolManager()->Delete(header);
    GetGlobalToolManager()->Delete(caption);
}

TEST_F(ContactSheetPages, GenerateAppendsAPagePerGridfulWithTheRestEmptyFrames)
{
    struct Case {
        int pictures;
        std::vector<std::array<int, 3>> announced;
    };
    for (const Case& c : {Case{26, {{0, -1, 0}, {0, -1, 1}}}, Case{25, {{0, -1, 0}}}, Case{0, {{0, -1, 0}}}}) {
        SCOPED_TRACE(c.pictures);
        images.resize(c.pictures);
        HarnessGeneratorHost host;
        pager.Paginate(c.pictures, settings.perPage);
        Build();
        std::vector<CPage*> pending{page};
        GenerateSteps steps;
        steps.layout = [&](CLayoutDoc* document) {
            ContactSheetContext context(&host, document, page, settings, images);
            return context.Run();
        };
        RunGenerate(&host, pending, steps);
        page = nullptr;

        EXPECT_EQ(host.pagesAdded, c.announced);
        ASSERT_EQ(host.document.GetNumPages(), static_cast<int>(c.announced.size()));
        for (int k = 0; k < host.document.GetNumPages(); ++k) {
            const std::vector<std::string> files = Pictures(host.document.GetPageAt(k));
            ASSERT_EQ(files.size(), 25u);
            for (int cell = 0; cell < 25; ++cell) {
                const int picture = k * 25 + cell + 1;
                EXPECT_EQ(files[cell], picture <= c.pictures ? "/pictures/" + std::to_string(picture) + ".jpg" : "")
                    << "page " << k << " cell " << cell;
            }
        }
        page = GetGlobalPageManager()->New(0, 0, nullptr);
        ASSERT_NE(page, nullptr);
    }
}

class ContactSheetKept : public ::testing::Test {
protected:
    CPersist key{ContactSheetKey()};
};

TEST_F(ContactSheetKept, SavedValuesComeBackAndStoredNonsenseIsBroughtIntoRange)
{
    ContactSheetSettings saved;
    saved.rows = 10;
    saved.columns = 10;
    saved.horizontalSpace = 700.4;
    saved.borderWidth = 3;
    saved.header = 1;
    saved.metric = 1;
    saved.Save();
    ContactSheetSettings loaded;
    loaded.Load(21590, 27940);
    EXPECT_EQ(loaded.perPage, 100);
    EXPECT_DOUBLE_EQ(loaded.horizontalSpace, 700);
    EXPECT_DOUBLE_EQ(loaded.borderWidth, 3);
    EXPECT_EQ(loaded.header, 1);
    EXPECT_EQ(loaded.metric, 1);

    key.SetInt("Number ofRows", 0);
    key.SetInt("Number of Columns", 4000);
    key.SetInt("Vertical Space", -50);
    key.SetInt("Header Height", 900000);
    ContactSheetSettings bad;
    bad.Load(21590, 27940);
    EXPECT_EQ(bad.rows, 1);
    EXPECT_EQ(bad.columns, 10);
    EXPECT_EQ(bad.perPage, 10);
    EXPECT_DOUBLE_EQ(bad.verticalSpace, 0);
    EXPECT_DOUBLE_EQ(bad.headerHeight, 27940);
}

TEST_F(ContactSheetKept, DefaultsKeepAutoRotate)
{
    ContactSheetSettings s;
    s.autoRotate = 1;
    s.rows = 3;
    s.SetDefaults();
    EXPECT_EQ(s.autoRotate, 1);
    EXPECT_EQ(s.rows, 5);
}

TEST_F(ContactSheetKept, BandTextsAreCutToTheirLengthOnCharacterBoundaries)
{
    ContactSheetSettings::SaveText("Header Content", std::string(3000, 'h'));
    EXPECT_EQ(ContactSheetSettings::LoadText("Header Content"), std::string(2048, 'h'));

    // Three-byte characters: 2,048 of them, none cut in half.
    std::string wide;
    for (int i = 0; i < 2100; ++i)
        wide += "\xe6\x9c\x88";
    ContactSheetSettings::SaveText("Footer Content", wide);
    EXPECT_EQ(ContactSheetSettings::LoadText("Footer Content"), wide.substr(0, 3 * 2048));
    EXPECT_EQ(CutToCharacters("a\xe6\x9c\x88"
                              "b",
                              2),
              "a\xe6\x9c\x88");
    EXPECT_EQ(ContactSheetSettings::LoadText("Image Text Content"), "");
}

} // namespace

namespace {

TEST_F(ContactSheetPages, FrameStyleRoundTripsThroughTheTemplateAndReachesEveryCell)
{
    CTool* style = GetGlobalToolManager()->New("Image");
    ASSERT_NE(style, nullptr);
    settings.border = 1;
    settings.borderWidth = 2.5;
    settings.borderColor = 0x123456;
    GiveFrameStyle(*style, settings);

    ContactSheetSettings back;
    TakeFrameStyle(*style, back);
    EXPECT_EQ(back.border, 1);
    EXPECT_DOUBLE_EQ(back.borderWidth, 2.5);
    EXPECT_EQ(back.borderColor, 0x123456u);

    settings.rows = settings.columns = 2;
    settings.RecomputePerPage();
    pager.Paginate(4, settings.perPage);
    BuildContactSheetPage(*page, settings, pager, images, {nullptr, nullptr, nullptr, style});
    ASSERT_EQ(page->GetNumTools(), 4);
    for (int i = 0; i < 4; ++i) {
        const auto* width = static_cast<const double*>(page->GetToolAt(i)->GetData("BorderWidth"));
        ASSERT_NE(width, nullptr);
        EXPECT_DOUBLE_EQ(*width, 2.5);
    }
    // The style survives the page's XML, as generated pages are copies through it.
    std::unique_ptr<CXMLTreeNode> tree(page->BuildXMLTreeNode(2));
    CPage* copy = GetGlobalPageManager()->New(0, 0, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->LoadFromXMLTreeNode(tree.get(), nullptr));
    ContactSheetSettings copied;
    TakeFrameStyle(*copy->GetToolAt(0), copied);
    EXPECT_DOUBLE_EQ(copied.borderWidth, 2.5);
    EXPECT_EQ(copied.border, 1);
    DiscardPendingPage(copy);
    GetGlobalToolManager()->Delete(style);
}

} // namespace
