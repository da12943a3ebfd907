// The slider effect page: its document (ids from captions, parts present only when configured,
// missing sliders back to their defaults), the centre-point clicks, the colour check box, and
// renders that follow the settings.

#include "editing/pages/SliderTabFilterPage.h"

#include "editing/manager/CommandDocument.h"
#include "editing/testing/RecordingFilterCB.h"
#include "editing/widgets/ColorPicker.h"
#include "platform/ui/TestHarness.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace slider_tab_filter_page_test {

namespace {

struct FreeDib {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using Picture = std::unique_ptr<Dib, FreeDib>;

Picture Ramp(int width = 48, int height = 32)
{
    Picture picture(NewDib(width, height, 24));
    for (int y = 0; y < height; ++y) {
        BYTE* row = picture->Row(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<BYTE>(x * 5);
            row[3 * x + 1] = static_cast<BYTE>(y * 7);
            row[3 * x + 2] = static_cast<BYTE>((x + y) * 3);
        }
    }
    return picture;
}

bool Same(const Dib& a, const Dib& b)
{
    return a.GetImageSize() == b.GetImageSize() && std::memcmp(a.bits, b.bits, a.GetImageSize()) == 0;
}

class SliderPage : public ::testing::Test {
protected:
    void Open()
    {
        FilterInfo info{};
        page.GetPageInfo(&info, &host);
        page.CreatePage(&parent);
    }

    std::string Document()
    {
        std::string text;
        page.WriteSettingsDocument(&text);
        return text;
    }

    bool Has(const std::string& document, const char* id)
    {
        FilterSettings settings;
        settings.SetData(static_cast<int>(document.size() + 1), document.c_str());
        CommandDocument read;
        int value = 0;
        return read.ReadSettings(settings) && read.GetIntParameter(id, &value);
    }

    void Load(const std::string& document)
    {
        FilterSettings settings;
        settings.SetData(static_cast<int>(document.size() + 1), document.c_str());
        page.LoadSettings(&settings);
    }

    Picture Render(const Dib& source)
    {
        Dib* result = nullptr;
        EXPECT_TRUE(page.RenderFilter(const_cast<Dib*>(&source), &result, nullptr, 1, 1, nullptr, nullptr, nullptr));
        return Picture(result);
    }

    bool application_ = (uitest::TestApplication(), true);
    QWidget parent;
    RecordingFilterCB host;
    CSliderTabFilterPage page;
};

TEST_F(SliderPage, NoSeedBoxWritesNoSeedAndRendersWithZero)
{
    page.SetCaption("像素爆炸");
    page.effectType = kEffectPixelExplosion;
    page.AddSlider("Horizontal position", 0, 1000, 500);
    page.AddSlider("Vertical position", 0, 1000, 500);
    page.AddSlider("Strength", 0, 100, 40);
    Open();
    const std::string document = Document();
    EXPECT_FALSE(Has(document, "RandomSeed"));
    EXPECT_TRUE(Has(document, "Horizontalposition"));  // the caption without its spaces
    EXPECT_FALSE(Has(document, "Angle"));
    EXPECT_FALSE(Has(document, "Color"));
    EXPECT_EQ(page.Values().seed, 0);

    const Picture source = Ramp();
    CContours contours;
    SliderEffectValues v = page.Values();
    Picture expected(RenderSliderEffect(kEffectPixelExplosion, contours, source.get(), v, nullptr, nullptr));
    ASSERT_TRUE(expected);
    const Picture rendered = Render(*source);
    ASSERT_TRUE(rendered);
    EXPECT_TRUE(Same(*rendered, *expected));
}

TEST_F(SliderPage, SeedBoxIsWrittenAndRead)
{
    page.SetCaption("Smear");
    page.AddSlider("Strength", 0, 100, 10);
    page.EnableRandomSeed();
    Open();
    auto* box = qobject_cast<QLineEdit*>(page.Item(IDC_SLIDER_SEED));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "1");
    EXPECT_TRUE(Has(Document(), "RandomSeed"));
    box->setText("321");
    const std::string document = Document();
    box->setText("5");
    Load(document);
    EXPECT_EQ(page.Values().seed, 321);
}

TEST_F(SliderPage, CentreClickSetsThousandthsWithYFromTheBottom)
{
    page.SetCaption("Sun flare");
    page.effectType = kEffectSunFlare;
    page.AddSlider("Horizontal", 0, 1000, 500);
    page.AddSlider("Vertical", 0, 1000, 500);
    page.AddSlider("Brightness", 0, 100, 50);
    page.EnableCenterPointTool(0, 1);
    Open();
    EXPECT_TRUE(page.Item(IDC_SLIDER_CENTRE_HINT)->isVisibleTo(&parent));
    const int before = host.Count("RequestPreview(0)");
    const double point[2] = {0.25, 0.8};
    page.OnSubjectChanged(0, point);
    EXPECT_EQ(page.Slider(0).GetPos(), 250);
    EXPECT_EQ(page.Slider(1).GetPos(), 800);
    EXPECT_EQ(page.Slider(2).GetPos(), 50);
    const int after = host.Count("RequestPreview(0)");
    EXPECT_GT(after, before);
    page.OnSubjectChanged(1, point);  // other codes are not clicks
    EXPECT_EQ(host.Count("RequestPreview(0)"), after);
}

TEST_F(SliderPage, MirrorWithoutHorizontalTakesTheAxisFromY)
{
    const std::string horizontal = "水平";
    page.SetCaption("Mirror");
    page.effectType = kEffectMirror;
    page.AddSlider("Axis", 0, 1000, 500);
    page.SetCheckBoxes(nullptr, &horizontal, nullptr, 0, 0, 0);
    page.EnableCenterPointTool(0, -1);
    Open();
    const double point[2] = {0.1, 0.7};
    page.OnSubjectChanged(0, point);
    EXPECT_EQ(page.Slider(0).GetPos(), 700);
    page.GroupWrapper().SetFirstChecked(TRUE);
    page.OnSubjectChanged(0, point);
    EXPECT_EQ(page.Slider(0).GetPos(), 100);
}

TEST_F(SliderPage, MissingSliderParameterTakesTheSlidersOwnDefault)
{
    page.SetCaption("Ripple");
    page.AddSlider("Amplitude", 0, 100, 30);
    page.AddSlider("Wavelength", 0, 100, 60);
    Open();
    CommandDocument document;
    document.CreateCommandDocument("Ripple");
    document.SetIntParameter("Amplitude", 90);
    std::string text;
    document.Write(text);
    page.Slider(1).SetPos(5);
    Load(text);
    EXPECT_EQ(page.Slider(0).GetPos(), 90);
    EXPECT_EQ(page.Slider(1).GetPos(), 60);  // not the 90 read for the slider before it
}

TEST_F(SliderPage, UseImageBoxGreysThePickerAndPartsRoundTrip)
{
    const std::string group = "方向", first = "水平", second = "垂直", angle = "角度";
    page.SetCaption("Bulge");
    page.effectType = kEffectBulge;
    page.AddSlider("Strength", -100, 100, 20);
    page.SetColorButton("背景", "圖像", 1, 0);
    page.SetCheckBoxes(&group, &first, &second, 1, 1, 0);
    page.SetAngleControl(&angle, 30);
    Open();
    QAbstractButton* check = page.ColourWrapper().CheckBox();
    ASSERT_NE(check, nullptr);
    check->click();
    EXPECT_FALSE(page.ColourWrapper().Picker()->IsActive());
    check->click();
    EXPECT_TRUE(page.ColourWrapper().Picker()->IsActive());

    page.ColourWrapper().SetColor(RGB(10, 20, 30));
    page.GroupWrapper().SetSecondChecked(TRUE);
    page.AngleWrapper().SetAngle(400, TRUE, TRUE);
    const std::string document = Document();
    for (const char* id : {"Strength", "Angle", "Button1", "Button2", "Color", "ColorButton"})
        EXPECT_TRUE(Has(document, id)) << id;

    page.ColourWrapper().SetColor(0);
    page.GroupWrapper().SetFirstChecked(TRUE);
    page.AngleWrapper().SetAngle(5, TRUE, TRUE);
    Load(document);
    const SliderEffectValues v = page.Values();
    EXPECT_EQ(v.colour, RGB(10, 20, 30));
    EXPECT_EQ(v.button1, 0);
    EXPECT_EQ(v.button2, 1);
    EXPECT_EQ(v.angle, 40);
}

TEST_F(SliderPage, EqualSettingsRenderEqualPictures)
{
    page.SetCaption("Smear");
    page.effectType = kEffectSmear;
    page.AddSlider("Strength", 0, 100, 60);
    page.AddSlider("Frequency", 0, 100, 60);
    page.EnableRandomSeed();
    Open();
    const Picture source = Ramp();
    const Picture a = Render(*source);
    const Picture b = Render(*source);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(Same(*a, *b));
    EXPECT_FALSE(Same(*a, *source));
}

TEST(SliderEffects, EveryTypeRendersAndUnknownTypesDoNot)
{
    const Picture source = Ramp();
    SliderEffectValues v;
    v.sliders = {20, 10, 30, 40, 20, 10};
    v.angle = 45;
    CContours contours;
    for (int type = kEffectMirror; type <= kEffectTopography; ++type) {
        SCOPED_TRACE(type);
        Picture made(RenderSliderEffect(type, contours, source.get(), v, nullptr, nullptr));
        ASSERT_TRUE(made);
        EXPECT_EQ(made->GetWidth(), source->GetWidth());
    }
    EXPECT_EQ(RenderSliderEffect(0, contours, source.get(), v, nullptr, nullptr), nullptr);
    EXPECT_EQ(RenderSliderEffect(20, contours, source.get(), v, nullptr, nullptr), nullptr);
}

} // namespace

} // namespace slider_tab_filter_page_test
