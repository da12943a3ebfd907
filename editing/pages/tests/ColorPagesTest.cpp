// The colour pages: which pages the sheet offers for a pixel format, their documents and presets,
// the hue strips, and their renders (half-way hue shifts either way, a zero-strength cast removal
// that copies, automatic colour only on 24-bit pictures).

#include "editing/pages/ColorPages.h"

#include "editing/manager/CommandDocument.h"
#include "editing/testing/RecordingFilterCB.h"
#include "imaging/Quantize.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace color_pages_test {

namespace {

struct FreeDib {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using Picture = std::unique_ptr<Dib, FreeDib>;

Picture Colourful(int bits = 24, int width = 40, int height = 20)
{
    Picture picture(NewDib(width, height, static_cast<WORD>(bits)));
    const int bytes = bits / 8;
    for (int y = 0; y < height; ++y) {
        BYTE* row = picture->Row(y);
        for (int i = 0; i < width * bytes; ++i)
            row[i] = static_cast<BYTE>((i * 37 + y * 11) & 0xFF);
    }
    return picture;
}

bool Same(const Dib& a, const Dib& b)
{
    return a.GetImageSize() == b.GetImageSize() && std::memcmp(a.bits, b.bits, a.GetImageSize()) == 0;
}

std::string Written(CTabFilterPage& page)
{
    std::string text;
    page.WriteSettingsDocument(&text);
    return text;
}

void Load(CTabFilterPage& page, const std::string& document)
{
    FilterSettings settings;
    settings.SetData(static_cast<int>(document.size() + 1), document.c_str());
    page.LoadSettings(&settings);
}

Picture Render(CTabFilterPage& page, const Dib& source)
{
    Dib* result = nullptr;
    if (!page.RenderFilter(const_cast<Dib*>(&source), &result, nullptr, 1, 1, nullptr, nullptr, nullptr))
        return nullptr;
    return Picture(result);
}

// A host that has the histogram of whatever it is asked about.
class HistogramHost : public RecordingFilterCB {
public:
    Histogram* GetHistogram(Dib* dib) override
    {
        histogram.Clear();
        return histogram.Compute(dib, nullptr, nullptr) ? &histogram : nullptr;
    }
    Histogram histogram;
};

class ColorPages : public ::testing::Test {
protected:
    void Open(CTabFilterPage& page)
    {
        FilterInfo info{};
        page.GetPageInfo(&info, &host);
        page.CreatePage(&parent);
    }

    bool application_ = (uitest::TestApplication(), true);
    QWidget parent;
    HistogramHost host;
};

TEST_F(ColorPages, SheetOffersThePagesThatTakeThePicture)
{
    struct Case {
        int format;
        int pages;
    };
    for (const Case c : {Case{PF_GREY8, 0}, Case{PF_GREY16, 0}, Case{PF_RGB48, 3}, Case{PF_RGB24, 4}}) {
        SCOPED_TRACE(c.format);
        CColorDlg sheet(c.format);
        EXPECT_EQ(sheet.GetPageCount(), c.pages);
    }
}

TEST_F(ColorPages, HueShiftsHalfWayEitherWayAlike)
{
    CColorHSLDlg page;
    Open(page);
    const Picture source = Colourful();
    page.Slider(0).SetPos(50);
    const Picture plus = Render(page, *source);
    page.Slider(0).SetPos(-50);
    const Picture minus = Render(page, *source);
    ASSERT_TRUE(plus && minus);
    EXPECT_TRUE(Same(*plus, *minus));
    EXPECT_FALSE(Same(*plus, *source));
}

TEST_F(ColorPages, StripPagesAtZeroAreUnmodifiedAndTheirStripsFollowTheSliders)
{
    CColorRGBDlg rgb;
    CColorHSLDlg hsl;
    for (CColorStripPage* page : {static_cast<CColorStripPage*>(&rgb), static_cast<CColorStripPage*>(&hsl)}) {
        Open(*page);
        EXPECT_FALSE(page->IsModified());
        ASSERT_NE(page->HueStrip(), nullptr);
        ASSERT_NE(page->AfterStrip(), nullptr);
        EXPECT_TRUE(Same(*page->HueStrip(), *page->AfterStrip()));
        page->Slider(0).SetPos(30);
        EXPECT_TRUE(page->IsModified());
        EXPECT_FALSE(Same(*page->HueStrip(), *page->AfterStrip()));
        page->ResetSettings();
        EXPECT_FALSE(page->IsModified());
    }
}

TEST_F(ColorPages, DocumentsRoundTripAndMissingValuesReadAsZero)
{
    CColorRGBDlg rgb;
    Open(rgb);
    rgb.Slider(0).SetPos(-20);
    rgb.Slider(2).SetPos(70);
    const std::string document = Written(rgb);
    EXPECT_NE(document.find("ColorRGB"), std::string::npos);
    rgb.ResetSettings();
    Load(rgb, document);
    EXPECT_EQ(rgb.Value(0), -20);
    EXPECT_EQ(rgb.Value(1), 0);
    EXPECT_EQ(rgb.Value(2), 70);

    CColorCastDlg cast;
    Open(cast);
    EXPECT_EQ(cast.PickedColor(), RGB(255, 255, 255));
    CommandDocument noColour;
    noColour.CreateCommandDocument("ColorCast");
    noColour.SetIntParameter("Strength", 40);
    std::string text;
    noColour.Write(text);
    Load(cast, text);
    EXPECT_EQ(cast.PickedColor(), RGB(0, 0, 0));
    EXPECT_EQ(cast.Strength(), 40);
}

TEST_F(ColorPages, PickedColourIsKeptAsBlueGreenRed)
{
    CColorCastDlg cast;
    Open(cast);
    const BYTE bgr[3] = {10, 200, 30};
    cast.OnSubjectChanged(0, bgr);
    EXPECT_EQ(cast.PickedColor(), RGB(30, 200, 10));
    const BYTE other[3] = {1, 2, 3};
    cast.OnSubjectChanged(1, other);  // not a pick
    EXPECT_EQ(cast.PickedColor(), RGB(30, 200, 10));
    const std::string document = Written(cast);
    cast.OnSubjectChanged(0, other);
    Load(cast, document);
    EXPECT_EQ(cast.PickedColor(), RGB(30, 200, 10));
}

TEST_F(ColorPages, CastRemovalAtZeroStrengthCopies)
{
    CColorCastDlg cast;
    Open(cast);
    const BYTE bgr[3] = {0, 255, 0};
    cast.OnSubjectChanged(0, bgr);
    cast.StrengthSlider().SetPos(0);
    const Picture source = Colourful();
    const Picture copy = Render(cast, *source);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), source.get());
    EXPECT_TRUE(Same(*copy, *source));
    EXPECT_TRUE(cast.IsModified());
}

TEST_F(ColorPages, AutomaticColourOnlyOnTwentyFourBits)
{
    CColorAutoDlg page;
    Open(page);
    EXPECT_EQ(page.Strength(), 20);
    EXPECT_TRUE(Render(page, *Colourful(24)));
    EXPECT_FALSE(Render(page, *Colourful(48)));

    CColorAutoDlg hostless;
    hostless.CreatePage(&parent);
    EXPECT_FALSE(Render(hostless, *Colourful(24)));
}

} // namespace

} // namespace color_pages_test
