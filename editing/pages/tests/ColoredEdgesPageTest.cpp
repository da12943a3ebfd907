// The coloured-edges page: its fresh state and default render, the blur switch, its preset, a
// document whose edge position is outside the list, and grey pictures.

#include "editing/pages/ColoredEdgesPage.h"

#include "PageTesting.h"
#include "editing/widgets/ColorPicker.h"
#include "imaging/Operations.h"

#include <QAbstractButton>
#include <QComboBox>

namespace colored_edges_page_test {

using namespace pagetest;

namespace {

class ColoredEdgesPage : public PageTest {
protected:
    void SetUp() override { Open(page); }

    std::string Chosen(int id)
    {
        auto* list = qobject_cast<QComboBox*>(page.Item(id));
        return list ? list->currentText().toStdString() : "?";
    }
    Picture Expected(const Dib& source, int intensity, COLORREF colour, int edge, int blur, bool useBlur)
    {
        ConvolutionPreset e{}, b{};
        GetConvolutionPreset(&e, edge);
        GetConvolutionPreset(&b, blur);
        return Picture(ColoredEdgesDib(&source, intensity, colour, e, b, useBlur, nullptr, nullptr));
    }

    CColoredEdgesDlg page;
};

TEST_F(ColoredEdgesPage, FreshPageRendersSobelNorthBlurredInBlack)
{
    EXPECT_EQ(page.IntensitySlider().GetPos(), 20);
    EXPECT_EQ(page.EdgeColour(), 0u);
    EXPECT_EQ(page.EdgeSelection(), 5);
    EXPECT_EQ(Chosen(IDC_EDGES_EDGE_LIST), "3x3 Sobel 北");
    EXPECT_EQ(page.BlurSelection(), 0);
    EXPECT_EQ(Chosen(IDC_EDGES_BLUR_LIST), "3x3 模糊");
    EXPECT_EQ(IsDlgButtonChecked(&page, IDC_EDGES_USE_BLUR), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(Written(page),
              Document("ColoredEdges",
                       {{"Intensity", 20}, {"Color", 0}, {"Use_Blur", 1}, {"Blur_Filters", 0}, {"Edge_Filters", 5}}));

    const Picture source = Patterned(24, 60, 40);
    const Picture blurred = Render(page, *source);
    const Picture expected = Expected(*source, 20, 0, 8, 0, true);
    ASSERT_TRUE(blurred && expected);
    EXPECT_TRUE(Same(*blurred, *expected));
    EXPECT_FALSE(Same(*blurred, *source));

    qobject_cast<QAbstractButton*>(page.Item(IDC_EDGES_USE_BLUR))->click();
    EXPECT_EQ(page.UseBlur(), 0);
    const Picture sharp = Render(page, *source);
    ASSERT_TRUE(sharp);
    EXPECT_FALSE(Same(*sharp, *blurred));
    EXPECT_EQ(Parameter(Written(page), "Use_Blur"), 0);
}

TEST_F(ColoredEdgesPage, PresetAndDocumentsOutsideTheLists)
{
    const PresetList presets = Presets(page);
    ASSERT_EQ(presets.names, std::vector<std::string>{"暗灰色輪廓"});
    qobject_cast<QAbstractButton*>(page.Item(IDC_EDGES_USE_BLUR))->click();
    Load(page, presets.documents[0]);
    EXPECT_EQ(page.EdgeSelection(), 8);
    EXPECT_EQ(Chosen(IDC_EDGES_EDGE_LIST), "3x3 Sobel 南");
    EXPECT_EQ(page.UseBlur(), 1);
    EXPECT_EQ(page.BlurSelection(), 0);
    EXPECT_EQ(Written(page), presets.documents[0]);

    // A position outside the edge list leaves it empty; the render keeps the last kernel.
    CColoredEdgesDlg fresh;
    Open(fresh);
    Load(fresh, Document("ColoredEdges", {{"Intensity", 60}, {"Color", 255}, {"Edge_Filters", 19}}));
    EXPECT_EQ(fresh.EdgeSelection(), -1);
    EXPECT_EQ(fresh.UseBlur(), 1) << "kept when missing";
    EXPECT_EQ(fresh.EdgeColour(), RGB(255, 0, 0));
    EXPECT_EQ(dynamic_cast<ColorPicker*>(fresh.Item(IDC_EDGES_COLOUR))->GetColor(), RGB(255, 0, 0));
    const Picture source = Patterned(24, 60, 40);
    const Picture rendered = Render(fresh, *source);
    const Picture expected = Expected(*source, 60, RGB(255, 0, 0), 8, 0, true);
    ASSERT_TRUE(rendered && expected);
    EXPECT_TRUE(Same(*rendered, *expected));
}

TEST_F(ColoredEdgesPage, GreyPicturesRenderAndDeepOnesAreNotTaken)
{
    EXPECT_TRUE(page.SupportsPixelFormat(PF_GREY8));
    EXPECT_FALSE(page.SupportsPixelFormat(PF_RGB48));
    const Picture grey = Grey(60, 40);
    const Picture rendered = Render(page, *grey);
    ASSERT_TRUE(rendered);
    EXPECT_EQ(rendered->GetPixelFormat(), PF_GREY8);
    EXPECT_FALSE(Same(*rendered, *grey));
}

} // namespace

} // namespace colored_edges_page_test
