// The user-defined convolution page: the kernel read from the grid, the built-in kernels, the
// kernel text it stores and the texts it refuses, and its renders (against ImageMagick, on a
// grey picture, and with an empty grid).

#include "editing/pages/ConvolutionPage.h"

#include "PageTesting.h"
#include "imaging/Convert.h"
#include "imaging/Operations.h"
#include "imaging/tests/EffectTesting.h"

#include <QComboBox>

namespace convolution_page_test {

using namespace pagetest;

namespace {

class ConvolutionPage : public PageTest {
protected:
    void SetUp() override { Open(page); }

    void Type(int row, int column, const char* text)
    {
        SetDlgItemText(&page, IDC_CONVOLUTION_FIRST_CELL + 7 * row + column, text);
    }
    std::string Shown(int id) { return GetDlgItemText(&page, id); }
    std::vector<int> Coefficients()
    {
        const ConvolutionPreset& k = page.Current();
        return std::vector<int>(k.kernel, k.kernel + k.size * k.size);
    }

    CUserDefinedConvolutionDlg page;
};

TEST_F(ConvolutionPage, SheetTakesColourAndGreyPictures)
{
    for (const int format : {PF_RGB24, PF_GREY8})
        EXPECT_EQ(CUserDefinedDlg(format).GetPageCount(), 1) << format;
    for (const int format : {PF_RGB48, PF_GREY16})
        EXPECT_EQ(CUserDefinedDlg(format).GetPageCount(), 0) << format;
}

TEST_F(ConvolutionPage, TheGridDecidesTheKernelSize)
{
    EXPECT_EQ(Shown(IDC_CONVOLUTION_SIZE), "0x0");
    EXPECT_EQ(page.ListSelection(), -1);
    Type(0, 0, "1");
    EXPECT_EQ(page.Current().size, 7);
    EXPECT_EQ(Shown(IDC_CONVOLUTION_SIZE), "7x7");
    std::vector<int> first(49, 0);
    first[0] = 1;
    EXPECT_EQ(Coefficients(), first);

    Type(0, 0, "0");
    Type(3, 3, "5");
    EXPECT_EQ(page.Current().size, 1);
    EXPECT_EQ(Coefficients(), std::vector<int>{5});
    Type(2, 4, "x"); // not a number: 0
    EXPECT_EQ(page.Current().size, 1);
    Type(5, 2, "-2");
    EXPECT_EQ(page.Current().size, 5);
    EXPECT_EQ(Coefficients()[12], 5);
    EXPECT_EQ(Coefficients()[21], -2);
    SetDlgItemText(&page, IDC_CONVOLUTION_DIVISOR, "4");
    SetDlgItemText(&page, IDC_CONVOLUTION_BIAS, "-7");
    EXPECT_EQ(page.Current().scale, 4);
    EXPECT_EQ(page.Current().offset, -7);

    page.OnCommand(IDC_CONVOLUTION_CLEAR);
    EXPECT_EQ(page.Current().size, 0);
    EXPECT_EQ(Shown(IDC_CONVOLUTION_DIVISOR), "1");
    EXPECT_EQ(Shown(IDC_CONVOLUTION_BIAS), "0");
    EXPECT_EQ(Shown(IDC_CONVOLUTION_SIZE), "0x0");
}

TEST_F(ConvolutionPage, BuiltInKernelsFillTheGridInListOrder)
{
    auto* list = qobject_cast<QComboBox*>(page.Item(IDC_CONVOLUTION_BUILT_IN));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), kConvolutionPresetCount);
    for (int position = 0; position < kConvolutionPresetCount; ++position) {
        ConvolutionPreset expected{};
        GetConvolutionPreset(&expected, kConvolutionListOrder[static_cast<std::size_t>(position)]);
        EXPECT_EQ(list->itemText(position).toStdString(), expected.name);
    }
    struct Case {
        int id;
        const char* divisor;
        const char* bias;
        const char* size;
    };
    for (const Case c : {Case{31, "30", "0", "3x3"}, Case{30, "1", "128", "3x3"}, Case{24, "1", "0", "7x7"}}) {
        SCOPED_TRACE(c.id);
        const auto at = std::find(kConvolutionListOrder.begin(), kConvolutionListOrder.end(), c.id);
        const int position = static_cast<int>(at - kConvolutionListOrder.begin());
        list->setCurrentIndex(position);
        Q_EMIT list->activated(position);
        EXPECT_EQ(page.ListSelection(), position);
        EXPECT_EQ(Shown(IDC_CONVOLUTION_DIVISOR), c.divisor);
        EXPECT_EQ(Shown(IDC_CONVOLUTION_BIAS), c.bias);
        EXPECT_EQ(Shown(IDC_CONVOLUTION_SIZE), c.size);
    }
    // Editing a cell keeps the list's selection.
    Type(3, 3, "99");
    EXPECT_NE(page.ListSelection(), -1);
}

TEST_F(ConvolutionPage, KernelTextRoundTripsWithoutTheIdAndBadTextsAreRefused)
{
    page.ChooseBuiltIn(20); // Sobel north
    const std::string written = Written(page);
    EXPECT_EQ(written.find(",3,-1,-2,-1,0,0,0,1,2,1,1,0<") != std::string::npos, true) << written;
    page.OnCommand(IDC_CONVOLUTION_CLEAR);
    Load(page, written);
    EXPECT_EQ(page.ListSelection(), 20);
    EXPECT_EQ(Coefficients(), (std::vector<int>{-1, -2, -1, 0, 0, 0, 1, 2, 1}));
    EXPECT_EQ(Written(page), written);

    const std::string longName(kConvolutionNameSize, 'n');
    const std::string refused[] = {
        "K,9,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,"
        "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1",
        "K,3,1,2,3",
        longName + ",1,1,1,0",
        "K,4,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0",
        "K,1,2,1,0,7",
    };
    for (const std::string& text : refused) {
        SCOPED_TRACE(text.substr(0, 20));
        CommandDocument document;
        document.CreateCommandDocument("UserDefinedConvolution");
        document.SetStringParameter("Filter", text.c_str());
        std::string stored;
        document.Write(stored);
        Load(page, stored);
        EXPECT_EQ(Written(page), written) << "the kernel is kept";
    }
    Load(page, Document("UserDefinedConvolution", {}));
    EXPECT_EQ(Written(page), written);
}

TEST_F(ConvolutionPage, AKernelTypedIntoAnEmptyGridReadsBack)
{
    Type(3, 3, "2");
    Type(3, 4, "1");
    const std::string written = Written(page);
    page.OnCommand(IDC_CONVOLUTION_CLEAR);
    Load(page, written);
    EXPECT_EQ(page.Current().size, 3);
    EXPECT_EQ(Coefficients(), (std::vector<int>{0, 0, 0, 0, 2, 1, 0, 0, 0}));
}

TEST_F(ConvolutionPage, DefaultPresetLoadsSobelNorthWithoutAListEntry)
{
    const PresetList presets = Presets(page);
    ASSERT_EQ(presets.names, std::vector<std::string>{"預設"});
    Load(page, presets.documents[0]);
    EXPECT_STREQ(page.Current().name, "Sobel North 3x3");
    EXPECT_EQ(Coefficients(), (std::vector<int>{-1, -2, -1, 0, 0, 0, 1, 2, 1}));
    EXPECT_EQ(page.ListSelection(), -1) << "the list's names are not English";
}

TEST_F(ConvolutionPage, BlurMatchesImageMagickInsideTheEdgeBand)
{
    // Samples that are multiples of 9 make every 3 x 3 mean whole, so both sides divide exactly.
    const int width = 23, height = 17;
    std::vector<int> values;
    for (int i = 0; i < width * height * 3; ++i)
        values.push_back(9 * ((i * 7 + i / 5) % 29));
    const effecttest::DibPtr source = effecttest::FromValues(width, height, values);
    page.ChooseBuiltIn(0);
    ASSERT_EQ(page.Current().size, 3);
    const Picture rendered = Render(page, *source);
    ASSERT_TRUE(rendered);
    const std::vector<int> magick = effecttest::Convert(
        *source, {"-define", "convolve:scale=!", "-morphology", "Convolve", "3x3:1,1,1,1,1,1,1,1,1"});
    std::vector<int> ours;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                ours.push_back(rendered->Row(y)[3 * x + c]);
    EXPECT_EQ(effecttest::Interior(ours, width, height, 1), effecttest::Interior(magick, width, height, 1));
}

TEST_F(ConvolutionPage, RendersGreyPicturesEmptyGridsAndRefusesKernelsLargerThanThePicture)
{
    const Picture grey = Grey();
    const Picture copy = Render(page, *grey);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), grey.get());
    EXPECT_TRUE(Same(*copy, *grey));

    page.ChooseBuiltIn(0);
    const Picture blurred = Render(page, *grey);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred->GetPixelFormat(), PF_GREY8);
    EXPECT_FALSE(Same(*blurred, *grey));
    // The same as blurring its 24-bit copy.
    const Picture colour(ConvertDibToFormat(grey.get(), PF_RGB24, nullptr, nullptr, nullptr, 0));
    const Picture colourBlur = Render(page, *colour);
    ASSERT_TRUE(colour && colourBlur);
    for (int x = 0; x < grey->GetWidth(); ++x)
        EXPECT_EQ(blurred->Row(5)[x], colourBlur->Row(5)[3 * x]) << x;

    page.ChooseBuiltIn(2); // 7 x 7
    EXPECT_FALSE(Render(page, *Patterned(24, 5, 5)));
}

} // namespace

} // namespace convolution_page_test
