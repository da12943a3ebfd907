// The levels page's values: its document, the checks on reading stored documents, what counts
// as modified, and the render beside the imaging library's tone maps.

#include "editing/pages/ExposureLevelsSettings.h"

#include "editing/manager/CommandDocument.h"
#include "imaging/Color.h"
#include "imaging/Operations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace exposure_levels_settings_test {

namespace {

struct FreeDib {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using Picture = std::unique_ptr<Dib, FreeDib>;

Picture Ramp(WORD bits)
{
    Picture picture(NewDib(32, 8, bits));
    const std::size_t size = picture->GetImageSize();
    for (std::size_t i = 0; i < size; ++i)
        picture->bits[i] = static_cast<BYTE>(i * 37 + i / 7);
    return picture;
}

std::vector<BYTE> Pixels(const Dib* picture)
{
    return std::vector<BYTE>(picture->bits, picture->bits + picture->GetImageSize());
}

ExposureLevelsSettings ReadBack(const std::string& text)
{
    CommandDocument document;
    FilterSettings settings;
    settings.SetData(static_cast<int>(text.size() + 1), text.c_str());
    document.ReadSettings(settings);
    ExposureLevelsSettings values;
    values.Read(document);
    return values;
}

std::string Document(double lumGamma, int lumBlack, int lumWhite)
{
    CommandDocument document;
    document.CreateCommandDocument("ExposureLevels");
    document.SetIntParameter("Luminance", 1);
    document.SetIntParameter("LuminanceBlack", lumBlack);
    document.SetFloatParameter("LuminanceGamma", lumGamma);
    document.SetIntParameter("LuminanceWhite", lumWhite);
    std::string text;
    document.Write(text);
    return text;
}

TEST(ExposureLevelsSettings, DocumentRoundTripsEveryChannel)
{
    ExposureLevelsSettings values;
    values.luminanceMode = false;
    values.black[0] = 12;
    values.white[1] = 200;
    values.gamma[2] = 2.5;
    values.gamma[3] = 0.44;
    const std::string text = values.Document(1);
    EXPECT_LT(text.find("\"RedBlack\""), text.find("\"GreenBlack\""));
    EXPECT_LT(text.find("\"GreenBlack\""), text.find("\"BlueBlack\""));
    const ExposureLevelsSettings back = ReadBack(text);
    EXPECT_FALSE(back.luminanceMode);
    EXPECT_EQ(back.black[0], 12);
    EXPECT_EQ(back.white[1], 200);
    EXPECT_DOUBLE_EQ(back.gamma[2], 2.5);
    EXPECT_DOUBLE_EQ(back.gamma[3], 0.44);
}

TEST(ExposureLevelsSettings, StoredValuesOutOfRangeAreBroughtIn)
{
    const struct {
        double gamma;
        int black, white;
        double wantGamma;
        int wantBlack, wantWhite;
    } cases[] = {
        {0.0, 0, 255, 0.1, 0, 255}, // a gamma of 0 never reaches the tone map
        {-3.0, 0, 255, 0.1, 0, 255}, {50.0, 0, 255, 10.0, 0, 255},
        {1.0, -5, 300, 1.0, 0, 255}, {1.0, 100, 101, 1.0, 99, 101}, // black at most white - 2
        {1.0, 250, 1, 1.0, 0, 2},
    };
    for (const auto& c : cases) {
        const ExposureLevelsSettings v = ReadBack(Document(c.gamma, c.black, c.white));
        EXPECT_DOUBLE_EQ(v.gamma[3], c.wantGamma) << c.gamma;
        EXPECT_EQ(v.black[3], c.wantBlack) << c.black << " " << c.white;
        EXPECT_EQ(v.white[3], c.wantWhite) << c.black << " " << c.white;
    }
    const ExposureLevelsSettings missing = ReadBack("not a document");
    EXPECT_TRUE(missing.luminanceMode);
    EXPECT_FALSE(missing.IsModified());
}

TEST(ExposureLevelsSettings, ModifiedByAnyValueTheRenderUses)
{
    ExposureLevelsSettings v;
    v.luminanceMode = false;
    v.white[0] = 240; // red changed while another channel is shown
    EXPECT_TRUE(v.IsModified());
    v.luminanceMode = true;
    EXPECT_FALSE(v.IsModified()) << "luminance mode renders without the red values";
    v.gamma[3] = 1.2;
    EXPECT_TRUE(v.IsModified());
}

TEST(ExposureLevelsSettings, RendersAsTheToneMaps)
{
    Picture picture = Ramp(24);
    ExposureLevelsSettings v;
    v.black[3] = 20;
    v.gamma[3] = 1.5;
    v.black[0] = 100; // not used in luminance mode
    ToneMapParams params;
    params.black = 20;
    params.gamma = 1.5;
    Picture expected(ApplyToneMapDib(picture.get(), params, false, nullptr, nullptr));
    Picture result(v.Render(picture.get(), false, nullptr, nullptr));
    ASSERT_TRUE(result && expected);
    EXPECT_EQ(Pixels(result.get()), Pixels(expected.get()));

    v.luminanceMode = false;
    v.white[1] = 180; // blue
    v.gamma[2] = 0.5; // green
    Picture channels(v.Render(picture.get(), false, nullptr, nullptr));
    Picture expectedChannels(ApplyChannelLevelsDib(picture.get(), ChannelLevels{100, 255, 1.0},
                                                   ChannelLevels{0, 255, 0.5}, ChannelLevels{0, 180, 1.0}, false,
                                                   nullptr, nullptr));
    ASSERT_TRUE(channels && expectedChannels);
    EXPECT_EQ(Pixels(channels.get()), Pixels(expectedChannels.get()));
}

TEST(ExposureLevelsSettings, DeepPicturesGetSixteenBitLevels)
{
    Picture picture = Ramp(64);
    ExposureLevelsSettings v;
    v.black[3] = 10;
    ToneMapParams params;
    params.black = 2570;
    params.white = 65535;
    Picture expected(ApplyToneMapDib(picture.get(), params, false, nullptr, nullptr));
    Picture result(v.Render(picture.get(), false, nullptr, nullptr));
    ASSERT_TRUE(result && expected);
    EXPECT_EQ(Pixels(result.get()), Pixels(expected.get()));
}

} // namespace

} // namespace exposure_levels_settings_test
