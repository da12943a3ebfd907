// The brightness page: its values and documents, its renders against ImageMagick and the
// exposure warning (box, registry, previews only, E).

#include "editing/pages/ExposureBrightnessDlg.h"

#include "editing/manager/CommandDocument.h"
#include "editing/testing/RecordingFilterCB.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace exposure_brightness_test {

namespace {

struct FreeDib {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using Picture = std::unique_ptr<Dib, FreeDib>;

// A 24-bit picture whose pixels run through every level in each channel.
Picture Ramp(int width = 64, int height = 12)
{
    Picture picture(NewDib(width, height, 24));
    for (int y = 0; y < height; ++y) {
        BYTE* row = picture->Row(y);
        for (int x = 0; x < width; ++x) {
            const int i = y * width + x;
            row[3 * x] = static_cast<BYTE>(i * 7);
            row[3 * x + 1] = static_cast<BYTE>(i * 3 + 40);
            row[3 * x + 2] = static_cast<BYTE>(i);
        }
    }
    return picture;
}

Picture Flat(int width, int height, int bits, BYTE level)
{
    Picture picture(NewDib(width, height, static_cast<WORD>(bits)));
    std::memset(picture->bits, level, picture->GetImageSize());
    return picture;
}

// The picture as a binary PPM (rows in memory order; every use compares pixel by pixel).
void WritePpm(const Dib& picture, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << picture.GetWidth() << " " << picture.GetHeight() << "\n255\n";
    for (int y = 0; y < picture.GetHeight(); ++y) {
        const BYTE* row = picture.Row(y);
        for (int x = 0; x < picture.GetWidth(); ++x)
            out.put(static_cast<char>(row[3 * x + 2])).put(static_cast<char>(row[3 * x + 1])).put(
                static_cast<char>(row[3 * x]));
    }
}

// The RGB bytes of a binary PPM with a maximum of 255.
std::string ReadPpmPixels(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    std::string pixels(static_cast<std::size_t>(width) * height * 3, '\0');
    in.read(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    return pixels;
}

int CountRed(const Dib& picture)
{
    int red = 0;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const BYTE* p = picture.Row(y) + 3 * x;
            red += p[0] == 0 && p[1] == 0 && p[2] == 255;
        }
    return red;
}

class ExposureBrightnessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteExposureWarningValue(0);
        Open(picture_.get());
    }

    void Open(Dib* source)
    {
        host_.source = source;
        page_ = std::make_unique<CExposureBrightnessDlg>();
        FilterInfo info{};
        page_->GetPageInfo(&info, &host_);
        page_->CreatePage(&parent_);
    }

    Picture Render(Dib* source, int preview, int showWarning)
    {
        Dib* result = nullptr;
        const RenderOptions options{preview, showWarning};
        EXPECT_TRUE(page_->RenderFilter(source, &result, nullptr, 1, 1, nullptr, nullptr, &options));
        return Picture(result);
    }

    void Load(const std::string& document)
    {
        FilterSettings settings;
        settings.SetData(static_cast<int>(document.size() + 1), document.c_str());
        page_->LoadSettings(&settings);
    }

    QAbstractButton* WarningBox() { return qobject_cast<QAbstractButton*>(page_->Item(IDC_EXPOSURE_WARNING)); }

    bool application_ = (uitest::TestApplication(), true);
    QWidget parent_;
    RecordingFilterCB host_;
    Picture picture_ = Ramp();
    std::unique_ptr<CExposureBrightnessDlg> page_;
};

TEST_F(ExposureBrightnessTest, AFreshPageIsUnmodifiedAndTheBoxDoesNotCount)
{
    EXPECT_EQ(page_->Brightness(), 0);
    EXPECT_EQ(page_->Contrast(), 0);
    EXPECT_EQ(page_->Gamma(), 50);
    EXPECT_FALSE(page_->IsModified());
    EXPECT_GE(host_.Count("RequestPreview(0)"), 1) << "a preview is asked for when the page opens";
    for (SliderEditCtrl* slider : {&page_->BrightnessSlider(), &page_->ContrastSlider(), &page_->GammaSlider()}) {
        const int start = slider->GetPos();
        slider->SetPos(start + 7);
        EXPECT_TRUE(page_->IsModified());
        slider->SetPos(start);
        EXPECT_FALSE(page_->IsModified());
    }
    WarningBox()->click();
    EXPECT_FALSE(page_->IsModified());
    EXPECT_EQ(ReadExposureWarningValue(), 1u) << "the click is stored for every exposure page";
}

TEST_F(ExposureBrightnessTest, DocumentsSetTheSlidersWithMissingValuesAsZeroAndClamped)
{
    struct PresetList : IDefaultConfigListSet {
        void AddPreset(const char* name, int, const void* document) override
        {
            presets.emplace_back(name, static_cast<const char*>(document));
        }
        std::vector<std::pair<std::string, std::string>> presets;
    } list;
    page_->AddDefaultPresets(&list);
    ASSERT_EQ(list.presets.size(), 2u);
    EXPECT_EQ(list.presets[0].first, "加亮陰影");
    EXPECT_EQ(list.presets[1].first, "增加對比度");

    CommandDocument onlyBrightness;
    onlyBrightness.CreateCommandDocument("ExposureBrightness");
    onlyBrightness.SetIntParameter("Brightness", 12);
    std::string onlyBrightnessText;
    onlyBrightness.Write(onlyBrightnessText);
    struct Case {
        std::string document;
        int brightness, contrast, gamma;
    };
    const Case cases[] = {
        {list.presets[1].second, 0, 80, 50},
        {list.presets[0].second, 0, 0, 71},
        {onlyBrightnessText, 12, 0, 0},
        {CExposureBrightnessDlg::Document(250, -300, 400, 0), 100, -100, 100},
        {"not a document", 0, 0, 0},
    };
    for (const Case& c : cases) {
        Load(c.document);
        EXPECT_EQ(page_->Brightness(), c.brightness) << c.document;
        EXPECT_EQ(page_->Contrast(), c.contrast) << c.document;
        EXPECT_EQ(page_->Gamma(), c.gamma) << c.document;
    }
    // The page's own document in the stored order.
    page_->GammaSlider().SetPos(33);
    std::string written;
    page_->WriteSettingsDocument(&written);
    EXPECT_EQ(written, CExposureBrightnessDlg::Document(0, 0, 33, 0));
    EXPECT_LT(written.find("\"Brightness\""), written.find("\"Contrast\""));
    EXPECT_LT(written.find("\"Gamma\""), written.find("\"Warning\""));
}

TEST_F(ExposureBrightnessTest, TheDefaultsLeaveThePictureAsItWas)
{
    Picture result = Render(picture_.get(), 0, 0);
    testsupport::TempDir dir("lumvex-brightness");
    WritePpm(*picture_, dir.file("before.ppm"));
    WritePpm(*result, dir.file("after.ppm"));
    const testsupport::ToolAnswer answer =
        testsupport::RunToolAnswer({"compare", "-metric", "AE", dir.file("before.ppm"), dir.file("after.ppm"),
                                    dir.file("diff.ppm")});
    EXPECT_EQ(answer.status, 0) << answer.output;
    EXPECT_EQ(answer.output, "0");

    // A deep picture's white point is 65535: the defaults leave it too.
    Picture deep = Flat(8, 4, 64, 0);
    auto* words = reinterpret_cast<std::uint16_t*>(deep->bits);
    for (std::size_t i = 0; i < deep->GetImageSize() / 2; ++i)
        words[i] = static_cast<std::uint16_t>(i * 977);
    Picture deepResult = Render(deep.get(), 0, 0);
    ASSERT_TRUE(deepResult);
    EXPECT_EQ(std::memcmp(deep->bits, deepResult->bits, deep->GetImageSize()), 0);
}

TEST_F(ExposureBrightnessTest, RendersMatchTheToneFormulaInImageMagick)
{
    struct Setting {
        int brightness, contrast, gamma;
    };
    testsupport::TempDir dir("lumvex-brightness");
    WritePpm(*picture_, dir.file("in.ppm"));
    for (const Setting& s : {Setting{30, 0, 50}, Setting{-20, 60, 50}, Setting{10, -40, 71}, Setting{0, 0, 20}}) {
        page_->BrightnessSlider().SetPos(s.brightness);
        page_->ContrastSlider().SetPos(s.contrast);
        page_->GammaSlider().SetPos(s.gamma);
        Picture result = Render(picture_.get(), 0, 0);
        std::ostringstream fx;
        fx.precision(12);
        fx << "pow(max(((sin((u-0.5)*pi)+1)/2-u)*0.02*" << s.contrast << "+u+0.01*" << s.brightness << ",0),1/"
           << CExposureBrightnessDlg::GammaExponent(s.gamma) << ")";
        testsupport::RunTool({"convert", dir.file("in.ppm"), "-fx", fx.str(), "-depth", "8", dir.file("fx.ppm")}, "",
                             dir.file("log.txt"));
        WritePpm(*result, dir.file("ours.ppm"));
        const std::string expected = ReadPpmPixels(dir.file("fx.ppm"));
        const std::string ours = ReadPpmPixels(dir.file("ours.ppm"));
        ASSERT_EQ(expected.size(), ours.size());
        int worst = 0;
        for (std::size_t i = 0; i < ours.size(); ++i)
            worst = std::max(worst, std::abs(int(BYTE(ours[i])) - int(BYTE(expected[i]))));
        EXPECT_LE(worst, 1) << s.brightness << "/" << s.contrast << "/" << s.gamma;
    }
}

TEST_F(ExposureBrightnessTest, TheWarningShowsInPreviewsOnlyAndEInvertsIt)
{
    Picture bright = Flat(16, 8, 24, 200);
    page_->BrightnessSlider().SetPos(100);
    struct Case {
        bool ticked;
        int preview;
        int showWarning;
        bool red;
    };
    for (const Case& c : {Case{true, 1, 0, true}, Case{true, 0, 0, false}, Case{true, 1, 1, false},
                          Case{false, 1, 1, true}, Case{false, 1, 0, false}, Case{false, 0, 1, false}}) {
        WarningBox()->setChecked(c.ticked);
        Picture result = Render(bright.get(), c.preview, c.showWarning);
        EXPECT_EQ(CountRed(*result) > 0, c.red) << c.ticked << c.preview << c.showWarning;
    }
}

TEST_F(ExposureBrightnessTest, TheBoxFollowsTheRegistryAndHidesOnGreyPictures)
{
    WriteExposureWarningValue(1);
    page_->OnPageActivated();
    EXPECT_TRUE(WarningBox()->isChecked()) << "ticked on another exposure page";
    EXPECT_FALSE(WarningBox()->isHidden());
    for (int bits : {8, 16}) {
        RGBQUAD grey[256];
        for (int i = 0; i < 256; ++i)
            grey[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
        Picture picture(bits == 8 ? NewDib(8, 8, 8, 256, grey) : NewDib(8, 8, 16, 0, nullptr, nullptr, true));
        ASSERT_TRUE(picture->IsGrey()) << bits;
        Open(picture.get());
        EXPECT_TRUE(WarningBox()->isHidden()) << bits;
        EXPECT_TRUE(page_->Item(IDC_EXPOSURE_WARNING_LABEL)->isHidden()) << bits;
    }
}

} // namespace

} // namespace exposure_brightness_test
