// The wind and furry-edges pages: start values, presets, the picture-colour boxes and their
// pickers, documents with values missing or outside the edge list, the seed, the direction the
// furry edges take from the dial, the reuse of the edge analysis, grey pictures, and the three
// edge pages in one sheet.

#include "editing/pages/EdgeStrokePages.h"

#include "PageTesting.h"
#include "editing/pages/ColoredEdgesPage.h"
#include "editing/pages/TabFilterSheet.h"
#include "editing/widgets/ColorPicker.h"
#include "imaging/Operations.h"

#include <QAbstractButton>

namespace edge_stroke_pages_test {

using namespace pagetest;

namespace {

class EdgeStrokePages : public PageTest {};

struct Ids {
    int strokeBox, strokePicker, backgroundBox, backgroundPicker, seed;
};
constexpr Ids kWindIds{26506, 26505, 26300, 26302, 26478};
constexpr Ids kFurryIds{26487, 26484, 26488, 26483, 26486};

ColorPicker* Picker(CTabFilterPage& page, int id)
{
    return dynamic_cast<ColorPicker*>(page.Item(id));
}

bool Checked(CTabFilterPage& page, int id)
{
    return IsDlgButtonChecked(&page, id) == BST_CHECKED;
}

TEST_F(EdgeStrokePages, StartValuesAndTheirDocuments)
{
    CWindDlg wind;
    Open(wind);
    EXPECT_EQ(wind.ListSelection(), 0);
    EXPECT_EQ(wind.EdgeKernel().index, 3);
    EXPECT_EQ(Written(wind), Document("Wind", {{"Angle", 160},
                                               {"Strength", 20},
                                               {"Threshold", 60},
                                               {"WindColor", 16777215},
                                               {"ChanceOfWind", 50},
                                               {"UseOriginalWindColor", 0},
                                               {"UseOriginalBGColor", 1},
                                               {"BGColor", 0},
                                               {"EdgeDetectFilter", 3},
                                               {"RandomSeed", 0}}));
    EXPECT_TRUE(Picker(wind, kWindIds.strokePicker)->IsActive());
    EXPECT_FALSE(Picker(wind, kWindIds.backgroundPicker)->IsActive());

    CFurryEdgesDlg furry;
    Open(furry);
    EXPECT_EQ(furry.ListSelection(), 5);
    EXPECT_EQ(Written(furry), Document("FurryEdges", {{"Frequency", 200},
                                                      {"Threshold", 60},
                                                      {"FurryEdgesColor", 0},
                                                      {"FurLength", 150},
                                                      {"Variance", 30},
                                                      {"Angle", 90},
                                                      {"UseOriginalFurryEdgesColor", 0},
                                                      {"UseOriginalBGColor", 1},
                                                      {"BGColor", 16777215},
                                                      {"EdgeDetectFilter", 8},
                                                      {"RandomSeed", 1}}));
    EXPECT_EQ(Name(wind, 0), "風吹狀");
    EXPECT_EQ(Name(furry, 1), "輪廓毛髮效果");
}

TEST_F(EdgeStrokePages, FirePresetSelectsSobelNorthAndTakesItsOwnColours)
{
    CWindDlg wind;
    Open(wind);
    const PresetList presets = Presets(wind);
    EXPECT_EQ(presets.names, (std::vector<std::string>{"移動", "火", "條紋", "運動模糊", "黑中帶白", "白中帶黑",
                                                       "過度曝光", "顆粒狀"}));
    Load(wind, presets.Named("火"));
    EXPECT_EQ(wind.EdgeKernel().index, 8);
    EXPECT_EQ(wind.ListSelection(), 5);
    EXPECT_FALSE(Checked(wind, kWindIds.strokeBox));
    EXPECT_FALSE(Checked(wind, kWindIds.backgroundBox));
    EXPECT_EQ(wind.StrokeColour(), RGB(225, 106, 34));
    EXPECT_EQ(Picker(wind, kWindIds.strokePicker)->GetColor(), RGB(225, 106, 34));
    EXPECT_TRUE(Picker(wind, kWindIds.backgroundPicker)->IsActive());
    EXPECT_EQ(wind.AngleWrapper().GetAngle(TRUE), 108);
    EXPECT_EQ(Written(wind), presets.Named("火"));

    CFurryEdgesDlg furry;
    Open(furry);
    const PresetList fur = Presets(furry);
    ASSERT_EQ(fur.names, std::vector<std::string>{"黑毛髮"});
    Load(furry, fur.documents[0]);
    EXPECT_EQ(Written(furry), fur.documents[0]);
}

TEST_F(EdgeStrokePages, PictureBoxesDisableTheirPickersAndKeepTheColour)
{
    CFurryEdgesDlg page;
    Open(page);
    auto* box = qobject_cast<QAbstractButton*>(page.Item(kFurryIds.strokeBox));
    ASSERT_TRUE(box);
    SendMessage(WindowHandle(Picker(page, kFurryIds.strokePicker)), CPK_SETCOLOR, 0, RGB(1, 2, 3));
    box->click();
    EXPECT_EQ(page.UseOriginalStroke(), 1);
    EXPECT_FALSE(Picker(page, kFurryIds.strokePicker)->IsActive());
    box->click();
    EXPECT_EQ(page.UseOriginalStroke(), 0);
    EXPECT_TRUE(Picker(page, kFurryIds.strokePicker)->IsActive());
    EXPECT_EQ(Picker(page, kFurryIds.strokePicker)->GetColor(), page.StrokeColour());
}

TEST_F(EdgeStrokePages, DocumentsWithMissingValuesAndKernelsOutsideTheList)
{
    CWindDlg wind;
    Open(wind);
    SetDlgItemText(&wind, kWindIds.seed, "321");
    EXPECT_EQ(wind.Seed(), 321);
    Load(wind, Document("Wind", {{"Strength", 40}, {"EdgeDetectFilter", 0}}));
    EXPECT_EQ(wind.Seed(), 321) << "a document without a seed keeps it";
    EXPECT_EQ(GetDlgItemText(&wind, kWindIds.seed), "321");
    EXPECT_EQ(wind.UseOriginalBackground(), 1) << "and its flags";
    EXPECT_EQ(wind.EdgeKernel().index, 0) << "any built-in kernel loads";
    EXPECT_EQ(wind.ListSelection(), -1);
    EXPECT_EQ(Parameter(Written(wind), "EdgeDetectFilter"), 0);
    EXPECT_EQ(Parameter(Written(wind), "Threshold"), 1) << "a missing slider value reads as 0";
    Load(wind, Document("Wind", {{"EdgeDetectFilter", 40}, {"RandomSeed", 5000}}));
    EXPECT_EQ(wind.EdgeKernel().index, 0) << "no built-in kernel: kept";
    EXPECT_EQ(Parameter(Written(wind), "RandomSeed"), 5000) << "a stored seed is kept whole";
}

TEST_F(EdgeStrokePages, SeedsZeroAndOneRenderAlikeAndGreyPicturesRender)
{
    CWindDlg wind;
    Open(wind);
    const Picture source = Patterned(24, 60, 40);
    SetDlgItemText(&wind, kWindIds.seed, "0");
    const Picture zero = Render(wind, *source);
    SetDlgItemText(&wind, kWindIds.seed, "1");
    const Picture one = Render(wind, *source);
    ASSERT_TRUE(zero && one);
    EXPECT_TRUE(Same(*zero, *one));
    EXPECT_FALSE(Same(*one, *source));

    CFurryEdgesDlg furry;
    Open(furry);
    const Picture grey = Grey(60, 40);
    for (CTabFilterPage* page : {static_cast<CTabFilterPage*>(&wind), static_cast<CTabFilterPage*>(&furry)}) {
        const Picture rendered = Render(*page, *grey);
        ASSERT_TRUE(rendered) << Name(*page, 0);
        EXPECT_EQ(rendered->GetPixelFormat(), PF_GREY8);
        EXPECT_FALSE(Same(*rendered, *grey));
    }
}

TEST_F(EdgeStrokePages, FurryAngleZeroRendersDirection270)
{
    CFurryEdgesDlg page;
    Open(page);
    Load(page, Document("FurryEdges", {{"Frequency", 500},
                                       {"Threshold", 20},
                                       {"FurLength", 300},
                                       {"Variance", 1},
                                       {"Angle", 0},
                                       {"UseOriginalBGColor", 1},
                                       {"EdgeDetectFilter", 8},
                                       {"RandomSeed", 7}}));
    const Picture source = Patterned(24, 60, 40);
    const Picture rendered = Render(page, *source);
    ConvolutionPreset sobel{};
    GetConvolutionPreset(&sobel, 8);
    CFurryEdges reference;
    const Picture expected(
        reference.Apply(source.get(), 500, 20, 300, sobel, false, 0, true, 0, 270, 1, 7, nullptr, nullptr));
    const Picture other(
        reference.Apply(source.get(), 500, 20, 300, sobel, false, 0, true, 0, 0, 1, 7, nullptr, nullptr));
    ASSERT_TRUE(rendered && expected && other);
    EXPECT_TRUE(Same(*rendered, *expected));
    EXPECT_FALSE(Same(*rendered, *other));
}

TEST_F(EdgeStrokePages, FurryReusesTheEdgeAnalysisOfTheSameArea)
{
    CFurryEdgesDlg page;
    Open(page);
    const Picture source = Patterned(24, 60, 40);
    const RECT area{0, 0, 60, 40};
    ASSERT_TRUE(Render(page, *source, 1, 1, &area));
    EXPECT_EQ(page.Filter().EdgeAnalysisCount(), 1);
    page.Slider(0).SetPos(600);
    ASSERT_TRUE(Render(page, *source, 1, 1, &area));
    EXPECT_EQ(page.Filter().EdgeAnalysisCount(), 1) << "the same area at the same scale";
    ASSERT_TRUE(Render(page, *source, 1, 2, &area));
    EXPECT_EQ(page.Filter().EdgeAnalysisCount(), 2) << "another zoom";
    const Picture grey = Grey(60, 40);
    ASSERT_TRUE(Render(page, *grey, 1, 2, &area));
    EXPECT_EQ(page.Filter().EdgeAnalysisCount(), 3) << "another pixel format";
    ASSERT_TRUE(Render(page, *grey, 1, 2, &area));
    EXPECT_EQ(page.Filter().EdgeAnalysisCount(), 3);
}

// Until the artistic sheet exists, the three edge pages sit in a sheet of their own, in the
// artistic sheet's order.
class EdgePagesSheet : public CTabFilterSheet {
public:
    explicit EdgePagesSheet(int format) : CTabFilterSheet("Artistic")
    {
        for (CTabFilterPage* page : std::initializer_list<CTabFilterPage*>{&colored, &furry, &wind})
            if (page->SupportsPixelFormat(format))
                AddPage(page);
    }
    CColoredEdgesDlg colored;
    CFurryEdgesDlg furry;
    CWindDlg wind;
};

TEST_F(EdgeStrokePages, InASheetOnAGreyPicture)
{
    EXPECT_EQ(EdgePagesSheet(PF_RGB48).GetPageCount(), 0);
    EdgePagesSheet sheet(PF_GREY8);
    ASSERT_EQ(sheet.GetPageCount(), 3);
    FilterInfo info{};
    ASSERT_TRUE(sheet.Attach(&info, &host));
    host.sheet = &sheet;
    QWidget* window = nullptr;
    ASSERT_TRUE(sheet.CreateSheet(&parent, &window));
    const Picture grey = Grey(60, 40);
    const char* names[] = {"突顯邊緣", "輪廓毛髮效果", "風吹狀"};
    for (int tab = 0; tab < 3; ++tab) {
        SCOPED_TRACE(tab);
        sheet.SelectPage(tab);
        char name[CTabFilterPage::kFilterNameSize] = {};
        sheet.GetFilterName(name, 0);
        EXPECT_STREQ(name, names[tab]);
        Dib* result = nullptr;
        ASSERT_TRUE(sheet.Render(grey.get(), &result, nullptr, 1, 1, nullptr, nullptr, nullptr));
        const Picture rendered(result);
        EXPECT_EQ(rendered->GetPixelFormat(), PF_GREY8);
    }
    host.sheet = nullptr;
}

} // namespace

} // namespace edge_stroke_pages_test
