// The noise pages: the methods and their "Type" values, the add-noise options and pickers, its
// presets, and the seed that makes renders repeat.

#include "editing/pages/NoisePages.h"

#include "PageTesting.h"
#include "editing/widgets/ColorPicker.h"
#include "imaging/Effects.h"
#include "imaging/Operations.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QAbstractButton>

#include <fstream>

namespace noise_pages_test {

using namespace pagetest;

namespace {

class NoisePages : public PageTest {};

bool Checked(CTabFilterPage& page, int id)
{
    return IsDlgButtonChecked(&page, id) == BST_CHECKED;
}

bool PickerActive(CTabFilterPage& page, int id)
{
    auto* picker = dynamic_cast<ColorPicker*>(page.Item(id));
    return picker && picker->IsActive();
}

COLORREF PickerColour(CTabFilterPage& page, int id)
{
    auto* picker = dynamic_cast<ColorPicker*>(page.Item(id));
    return picker ? picker->GetColor() : 0xFFFFFFFF;
}

void Click(CTabFilterPage& page, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(page.Item(id));
    ASSERT_TRUE(button) << id;
    button->click();
}

TEST_F(NoisePages, SheetTakesTwentyFourBitPicturesOnly)
{
    for (const int format : {PF_RGB48, PF_GREY8, PF_GREY16})
        EXPECT_EQ(CNoiseDlg(format).GetPageCount(), 0) << format;
    CNoiseDlg sheet(PF_RGB24);
    EXPECT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(sheet.GetDefaultPreviewZoom(), 17);
}

TEST_F(NoisePages, RemoveMethodsTheirTypesAndRenders)
{
    CNoiseRemoveDlg page;
    Open(page);
    EXPECT_EQ(page.Method(), 0);
    EXPECT_EQ(Name(page, 1), "去除雜點");
    struct Case {
        int loaded, selected, written;
        int shape; // -1: despeckle
    };
    const Case cases[] = {
        {0, IDC_NOISE_DESPECKLE, 0, -1}, {1, IDC_NOISE_SQUARE, 1, kMedianSquare}, {2, IDC_NOISE_PLUS, 2, kMedianPlus},
        {3, IDC_NOISE_X, 3, kMedianX},   {7, IDC_NOISE_X, 3, kMedianX},           {-1, IDC_NOISE_X, 3, kMedianX},
    };
    const Picture source = Patterned();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loaded);
        Load(page, Document("NoiseRemove", {{"Type", c.loaded}}));
        for (const int id : {IDC_NOISE_DESPECKLE, IDC_NOISE_SQUARE, IDC_NOISE_PLUS, IDC_NOISE_X})
            EXPECT_EQ(Checked(page, id), id == c.selected) << id;
        const std::string written = Written(page);
        EXPECT_EQ(Parameter(written, "Type"), c.written);
        Load(page, written);
        EXPECT_TRUE(Checked(page, c.selected));
        const Picture rendered = Render(page, *source);
        const Picture expected(c.shape < 0 ? DespeckleDib(source.get(), nullptr, nullptr)
                                           : MedianFilterDib(source.get(), c.shape, nullptr, nullptr));
        ASSERT_TRUE(rendered && expected);
        EXPECT_TRUE(Same(*rendered, *expected));
    }
    EXPECT_EQ(Name(page, 1), "清除中央雜點");
    Click(page, IDC_NOISE_PLUS);
    EXPECT_EQ(Parameter(Written(page), "Type"), 2);
    EXPECT_EQ(Presets(page).names, std::vector<std::string>{"去除雜點"});
}

TEST_F(NoisePages, AddOptionsDrivePickersAndTheDocument)
{
    CNoiseAddDlg page;
    Open(page);
    EXPECT_TRUE(Checked(page, IDC_NOISE_MONOCHROME));
    EXPECT_GE(page.Seed(), 0);
    EXPECT_LE(page.Seed(), 999);
    EXPECT_FALSE(PickerActive(page, IDC_NOISE_COLOUR_PICKER));
    EXPECT_FALSE(PickerActive(page, IDC_NOISE_AREA_PICKER));
    Click(page, IDC_NOISE_ADJUST_COLOUR);
    EXPECT_TRUE(page.AdjustColor());
    EXPECT_FALSE(page.Monochrome());
    EXPECT_TRUE(PickerActive(page, IDC_NOISE_COLOUR_PICKER));
    Click(page, IDC_NOISE_ADJUST_AREA);
    EXPECT_TRUE(PickerActive(page, IDC_NOISE_AREA_PICKER));
    Click(page, IDC_NOISE_RANDOM_COLOUR);
    EXPECT_FALSE(page.AdjustColor());
    EXPECT_FALSE(page.Monochrome());
    EXPECT_FALSE(PickerActive(page, IDC_NOISE_COLOUR_PICKER));

    SetDlgItemText(&page, IDC_NOISE_SEED, "42");
    EXPECT_EQ(page.Seed(), 42);
    const std::string written = Written(page);
    EXPECT_EQ(Parameter(written, "RandomSeed"), 42);
    EXPECT_EQ(Parameter(written, "AdjustArea"), 1);
    EXPECT_EQ(Parameter(written, "Monochrome"), 0);
    const int before = host.Count("RequestPreview(0)");
    Click(page, IDC_NOISE_NEW_SEED);
    EXPECT_GT(host.Count("RequestPreview(0)"), before);
    EXPECT_EQ(GetDlgItemText(&page, IDC_NOISE_SEED), std::to_string(page.Seed()));
}

TEST_F(NoisePages, RedInWhitePresetSetsPickersAndOptions)
{
    CNoiseAddDlg page;
    Open(page);
    const PresetList presets = Presets(page);
    ASSERT_EQ(presets.names, (std::vector<std::string>{"黑白", "白色區域中的紅顏色"}));
    Load(page, presets.Named("白色區域中的紅顏色"));
    EXPECT_TRUE(Checked(page, IDC_NOISE_ADJUST_COLOUR));
    EXPECT_TRUE(Checked(page, IDC_NOISE_ADJUST_AREA));
    EXPECT_FALSE(Checked(page, IDC_NOISE_RANDOM_COLOUR));
    EXPECT_FALSE(Checked(page, IDC_NOISE_MONOCHROME));
    EXPECT_EQ(PickerColour(page, IDC_NOISE_COLOUR_PICKER), RGB(255, 0, 0));
    EXPECT_EQ(PickerColour(page, IDC_NOISE_AREA_PICKER), RGB(255, 255, 255));
    EXPECT_TRUE(PickerActive(page, IDC_NOISE_COLOUR_PICKER));
    EXPECT_TRUE(PickerActive(page, IDC_NOISE_AREA_PICKER));
    EXPECT_EQ(page.IntensitySlider().GetPos(), 700);
    EXPECT_EQ(page.ProximitySlider().GetPos(), 100);
    EXPECT_EQ(page.Seed(), 1);
    EXPECT_EQ(Written(page), presets.Named("白色區域中的紅顏色"));

    Load(page, Document("NoiseAdd", {{"RandomSeed", 1234}}));
    EXPECT_EQ(page.Seed(), 1234) << "a stored seed is kept whole";
    // A document without a seed keeps the one shown.
    SetDlgItemText(&page, IDC_NOISE_SEED, "77");
    Load(page, Document("NoiseAdd", {{"Intensity", 300}}));
    EXPECT_EQ(page.Seed(), 77);
}

// The picture's bytes in a file of the folder.
std::string Saved(const testsupport::TempDir& folder, const char* name, const Dib& dib)
{
    const std::string path = folder.file(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(dib.bits), static_cast<std::streamsize>(dib.GetImageSize()));
    return path;
}

TEST_F(NoisePages, OneSeedGivesOneNoiseAndSeedZeroRendersAsOne)
{
    CNoiseAddDlg page;
    Open(page);
    const Picture source = Patterned();
    SetDlgItemText(&page, IDC_NOISE_SEED, "5");
    const Picture first = Render(page, *source);
    const Picture second = Render(page, *source);
    ASSERT_TRUE(first && second);
    testsupport::TempDir folder("lumvex-noise");
    const auto same =
        testsupport::RunToolAnswer({"cmp", Saved(folder, "first", *first), Saved(folder, "second", *second)});
    EXPECT_EQ(same.status, 0) << same.output;
    EXPECT_FALSE(Same(*first, *source));

    SetDlgItemText(&page, IDC_NOISE_SEED, "0");
    const Picture zero = Render(page, *source);
    SetDlgItemText(&page, IDC_NOISE_SEED, "1");
    const Picture one = Render(page, *source);
    ASSERT_TRUE(zero && one);
    EXPECT_TRUE(Same(*zero, *one));
    EXPECT_FALSE(Same(*one, *first));
    EXPECT_FALSE(Render(page, *Patterned(32)));
}

} // namespace

} // namespace noise_pages_test
