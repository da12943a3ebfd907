// The sharpness pages: the strength that follows the preview scale, the names by sign and type,
// the blur page's remembered strengths, its controls per type and its presets, and the centre
// picked on the picture.

#include "editing/pages/SharpnessPages.h"

#include "PageTesting.h"
#include "editing/tools/PickingTools.h"
#include "imaging/Operations.h"

#include <QComboBox>
#include <QLineEdit>

namespace sharpness_pages_test {

using namespace pagetest;

namespace {

class SharpnessPages : public PageTest {};

// The user's choice in the type list, as the list reports it.
void Choose(CSharpnessBlurDlg& page, int type)
{
    auto* types = qobject_cast<QComboBox*>(page.Item(IDC_BLUR_TYPE));
    ASSERT_TRUE(types);
    types->setCurrentIndex(type);
    Q_EMIT types->activated(type);
}

bool Shown(CTabFilterPage& page, int id)
{
    QWidget* control = page.Item(id);
    return control && !control->isHidden();
}

TEST_F(SharpnessPages, SheetOffersThePagesThatTakeThePicture)
{
    struct Case {
        int format, pages;
    };
    for (const Case c : {Case{PF_RGB24, 3}, Case{PF_RGB48, 2}, Case{PF_GREY16, 1}, Case{PF_GREY8, 0}}) {
        CSharpnessDlg sheet(c.format);
        EXPECT_EQ(sheet.GetPageCount(), c.pages) << c.format;
        EXPECT_EQ(sheet.GetDefaultPreviewZoom(), 17);
    }
}

TEST_F(SharpnessPages, SimpleStrengthFollowsThePreviewScaleWithHalvesUp)
{
    struct Case {
        int strength, numerator, denominator, amount;
        bool soften;
    };
    const Case cases[] = {
        {-80, 1, 4, 20, true}, {-80, 1, 1, 80, true}, {80, 1, 1, 80, false}, {10, 1, 4, 3, false}, {-10, 1, 4, 3, true},
    };
    CSharpnessSimpleDlg page;
    Open(page);
    const Picture source = Patterned();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        page.StrengthSlider().SetPos(c.strength);
        const Picture rendered = Render(page, *source, c.numerator, c.denominator);
        const Picture expected(c.soften ? SoftenDib(source.get(), c.amount, nullptr, nullptr)
                                        : SharpenDib(source.get(), c.amount, nullptr, nullptr));
        ASSERT_TRUE(rendered && expected);
        EXPECT_TRUE(Same(*rendered, *expected));
    }
    EXPECT_EQ(ScaleToPreview(5, 1, 2), 3);
    EXPECT_EQ(ScaleToPreview(7, 1, 4), 2);
}

TEST_F(SharpnessPages, SimpleNamesByTheSignAndIsUnmodifiedAtZero)
{
    CSharpnessSimpleDlg page;
    Open(page);
    EXPECT_FALSE(page.IsModified());
    EXPECT_EQ(Name(page, 1), "清晰化");
    page.StrengthSlider().SetPos(-1);
    EXPECT_EQ(Name(page, 1), "模糊");
    EXPECT_EQ(Name(page, 0), "清晰");
    EXPECT_TRUE(page.IsModified());
    page.ResetSettings();
    EXPECT_EQ(page.Strength(), 0);

    const PresetList presets = Presets(page);
    EXPECT_EQ(presets.names, (std::vector<std::string>{"清晰", "模糊"}));
    Load(page, presets.documents[1]);
    EXPECT_EQ(page.Strength(), -80);
    EXPECT_EQ(Parameter(Written(page), "Strength"), -80);
}

TEST_F(SharpnessPages, UnsharpRadiusFollowsTheScaleAmountAndThresholdDoNot)
{
    CSharpnessUnsharpMaskDlg page;
    Open(page);
    Load(page, Document("Unsharp", {{"Amount", 150}, {"Radius", 10}, {"Threshold", 5}}));
    const Picture source = Patterned();
    const Picture rendered = Render(page, *source, 1, 2);
    CUnsharpMask reference;
    const Picture expected(reference.Apply(source.get(), 150, 5, 5, nullptr, nullptr));
    ASSERT_TRUE(rendered && expected);
    EXPECT_TRUE(Same(*rendered, *expected));
    const Picture unscaled(reference.Apply(source.get(), 150, 10, 5, nullptr, nullptr));
    EXPECT_FALSE(Same(*rendered, *unscaled));

    const PresetList presets = Presets(page);
    EXPECT_EQ(presets.names, (std::vector<std::string>{"極端", "增強"}));
    Load(page, presets.documents[0]);
    EXPECT_EQ(Written(page), Document("Unsharp", {{"Amount", 275}, {"Radius", 20}, {"Threshold", 1}}));
}

TEST_F(SharpnessPages, BlurTypeChangeRestoresItsStrengthAndShowsOnlyItsControls)
{
    CSharpnessBlurDlg page;
    Open(page);
    EXPECT_EQ(page.Type(), CSharpnessBlurDlg::kGaussian);
    page.StrengthSlider().SetPos(25);
    struct Case {
        int type, strength;
        bool centre, spin, zoom, angle;
    };
    const Case cases[] = {
        {CSharpnessBlurDlg::kZoom, 150, true, false, true, false},
        {CSharpnessBlurDlg::kGaussian, 25, false, false, false, false},
        {CSharpnessBlurDlg::kLinear, 30, false, false, false, true},
        {CSharpnessBlurDlg::kRadial, 10, true, true, false, false},
        {CSharpnessBlurDlg::kScatter, 300, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Choose(page, c.type);
        EXPECT_EQ(page.StrengthSlider().GetPos(), c.strength);
        EXPECT_EQ(Shown(page, IDC_BLUR_HORIZONTAL), c.centre);
        EXPECT_EQ(Shown(page, IDC_BLUR_VERTICAL), c.centre);
        EXPECT_EQ(Shown(page, IDC_BLUR_HINT), c.centre);
        EXPECT_EQ(Shown(page, IDC_BLUR_CLOCKWISE), c.spin);
        EXPECT_EQ(Shown(page, IDC_BLUR_COUNTER_CLOCKWISE), c.spin);
        EXPECT_EQ(Shown(page, IDC_BLUR_ZOOM_IN), c.zoom);
        EXPECT_EQ(Shown(page, IDC_BLUR_ZOOM_OUT), c.zoom);
        EXPECT_EQ(!page.AngleWrapper().Dial()->isHidden(), c.angle);
        ASSERT_FALSE(host.infos.empty());
        EXPECT_EQ(host.infos.back().PreviewFlags, c.centre ? 5 : 7);
    }
}

TEST_F(SharpnessPages, BlurPresetsLoadTheirTypes)
{
    CSharpnessBlurDlg page;
    Open(page);
    const PresetList presets = Presets(page);
    ASSERT_EQ(presets.names, (std::vector<std::string>{"側面", "高斯", "旋轉", "放大", "霜化"}));
    const int types[] = {1, 0, 2, 4, 3};
    const int strengths[] = {50, 10, 70, 100, 200};
    const char* names[] = {"線性模糊", "高斯模糊", "圓弧狀模糊", "聚焦模糊", "散佈"};
    for (std::size_t i = 0; i < presets.documents.size(); ++i) {
        SCOPED_TRACE(presets.names[i]);
        Load(page, presets.documents[i]);
        EXPECT_EQ(page.Type(), types[i]);
        EXPECT_EQ(page.StrengthSlider().GetPos(), strengths[i]);
        EXPECT_EQ(page.RememberedStrength(types[i]), strengths[i]);
        EXPECT_EQ(Name(page, 1), names[i]);
        EXPECT_EQ(Written(page), presets.documents[i]);
    }
    EXPECT_EQ(page.AngleWrapper().GetAngle(TRUE), 0);
    EXPECT_EQ(page.AngleWrapper().Edit()->text(), "0");
    EXPECT_EQ(page.ZoomIn(), 0);
    char key[CTabFilterPage::kFilterNameSize] = {};
    page.GetPresetKey(key);
    EXPECT_STREQ(key, "模糊 2");
}

TEST_F(SharpnessPages, BlurDocumentsWithStrengthsOrTypesOutsideTheirRanges)
{
    CSharpnessBlurDlg page;
    Open(page);
    Load(page, Document("SharpBlur", {{"Type", 4}, {"Strength", 700}}));
    EXPECT_EQ(page.StrengthSlider().GetPos(), 700);
    EXPECT_TRUE(Shown(page, IDC_BLUR_ZOOM_IN));
    Load(page, Document("SharpBlur", {{"Type", 0}, {"Strength", 700}}));
    EXPECT_EQ(page.StrengthSlider().GetPos(), 50);

    const Picture source = Patterned();
    for (const int type : {-1, 5}) {
        SCOPED_TRACE(type);
        Load(page, Document("SharpBlur", {{"Type", type}, {"Strength", 20}}));
        EXPECT_EQ(page.Type(), -1);
        for (const int id : {IDC_BLUR_HORIZONTAL, IDC_BLUR_HINT, IDC_BLUR_CLOCKWISE, IDC_BLUR_ZOOM_OUT})
            EXPECT_FALSE(Shown(page, id)) << id;
        EXPECT_EQ(Name(page, 1), "");
        EXPECT_FALSE(Render(page, *source));
    }
}

TEST_F(SharpnessPages, BlurCentreComesFromThePictureOnlyForRadialAndZoom)
{
    CPointSelectTool tool;
    host.tool = &tool;
    CSharpnessBlurDlg page;
    Open(page);
    page.OnPageActivated();
    EXPECT_EQ(host.Count("SelectTool"), 1);
    EXPECT_FALSE(tool.IsPicking());
    const double point[2] = {0.25, 0.8};
    page.OnSubjectChanged(0, point);
    EXPECT_EQ(page.HorizontalSlider().GetPos(), 500) << "Gaussian blur has no centre";
    Choose(page, CSharpnessBlurDlg::kZoom);
    EXPECT_TRUE(tool.IsPicking());
    page.OnSubjectChanged(0, point);
    EXPECT_EQ(page.HorizontalSlider().GetPos(), 250);
    EXPECT_EQ(page.VerticalSlider().GetPos(), 800);
    page.OnPageActivated();
    EXPECT_TRUE(tool.IsPicking()) << "shown again with a centre to pick";
    host.tool = nullptr;
}

TEST_F(SharpnessPages, BlurRendersEachTypeOnTwentyFourBits)
{
    CSharpnessBlurDlg page;
    Open(page);
    // Large enough that scatter and zoom move pixels by whole steps.
    const Picture source = Patterned(24, 160, 120);
    for (int type = 0; type < CSharpnessBlurDlg::kBlurTypes; ++type) {
        SCOPED_TRACE(type);
        Choose(page, type);
        const Picture rendered = Render(page, *source);
        ASSERT_TRUE(rendered);
        EXPECT_FALSE(Same(*rendered, *source));
    }
    Choose(page, CSharpnessBlurDlg::kGaussian);
    page.StrengthSlider().SetPos(8);
    const Picture quarter = Render(page, *source, 1, 4);
    const Picture expected(GaussianBlurDib(source.get(), 2, nullptr, nullptr));
    ASSERT_TRUE(quarter && expected);
    EXPECT_TRUE(Same(*quarter, *expected));
}

} // namespace

} // namespace sharpness_pages_test
