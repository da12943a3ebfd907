// The automatic exposure page: its strength scale, its documents and its renders beside the
// imaging library's automatic levels with the same clipping share.

#include "editing/pages/ExposureAutoDlg.h"

#include "editing/manager/CommandDocument.h"
#include "editing/testing/RecordingFilterCB.h"
#include "imaging/Operations.h"
#include "imaging/Quantize.h"
#include "platform/ui/TestHarness.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace exposure_auto_test {

namespace {

struct FreeDib {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using Picture = std::unique_ptr<Dib, FreeDib>;

// Pixels spread unevenly over the levels, so that clipping moves the points.
Picture Scatter(int bits)
{
    const int width = 40, height = 25;
    RGBQUAD greys[256];
    for (int i = 0; i < 256; ++i)
        greys[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    Picture picture(NewDib(width, height, static_cast<WORD>(bits), bits == 8 ? 256 : 0, bits == 8 ? greys : nullptr));
    const int bytes = bits / 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < bytes; ++c)
                picture->Row(y)[bytes * x + c] = static_cast<BYTE>(30 + (x * x * (c + 1) + y * 3) % 190);
    return picture;
}

std::vector<BYTE> Pixels(const Dib* picture)
{
    return std::vector<BYTE>(picture->bits, picture->bits + picture->GetImageSize());
}

struct HistogramHost : RecordingFilterCB {
    Histogram* GetHistogram(Dib* dib) override
    {
        if (!withHistogram || !dib)
            return nullptr;
        histogram.Compute(dib, nullptr, nullptr);
        return &histogram;
    }
    bool withHistogram = true;
    Histogram histogram;
};

class ExposureAutoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteExposureWarningValue(0);
        Open(picture_.get());
    }

    void Open(Dib* source)
    {
        host_.source = source;
        page_ = std::make_unique<CExposureAutoDlg>();
        FilterInfo info{};
        page_->GetPageInfo(&info, &host_);
        page_->CreatePage(&parent_);
        page_->SetSourceImage(source);
    }

    Picture Render(Dib* source, int preview = 0)
    {
        Dib* result = nullptr;
        const RenderOptions options{preview, 0};
        if (!page_->RenderFilter(source, &result, nullptr, 1, 1, nullptr, nullptr, &options))
            return nullptr;
        return Picture(result);
    }

    void Load(const std::string& document)
    {
        FilterSettings settings;
        settings.SetData(static_cast<int>(document.size() + 1), document.c_str());
        page_->LoadSettings(&settings);
    }

    QAbstractButton* Button(int id) { return qobject_cast<QAbstractButton*>(page_->Item(id)); }

    bool application_ = (uitest::TestApplication(), true);
    QWidget parent_;
    HistogramHost host_;
    Picture picture_ = Scatter(24);
    std::unique_ptr<CExposureAutoDlg> page_;
};

TEST(ExposureAutoScale, StrengthToClipPercent)
{
    const struct {
        int strength;
        double percent;
    } cases[] = {{-50, 0.0}, {-25, 0.25}, {0, 0.5}, {40, 5.4928}, {50, 10.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(CExposureAutoDlg::StrengthToClipPercent(c.strength), c.percent, 1e-4) << c.strength;
}

TEST_F(ExposureAutoTest, AFreshPageStretchesEachChannelAtHalfAPercent)
{
    EXPECT_EQ(page_->Strength(), 0);
    EXPECT_TRUE(page_->IsPerChannel());
    EXPECT_TRUE(page_->IsModified());
    Picture result = Render(picture_.get());
    ASSERT_TRUE(result);
    Picture expected(AutoLevelsFromHistogramDib(picture_.get(), 0.5, 0.5, &host_.histogram, false, nullptr, nullptr));
    ASSERT_TRUE(expected);
    EXPECT_EQ(Pixels(result.get()), Pixels(expected.get()));
    EXPECT_NE(Pixels(result.get()), Pixels(picture_.get()));
}

TEST_F(ExposureAutoTest, TheDefaultPresetStretchesAllChannelsTogether)
{
    struct PresetList : IDefaultConfigListSet {
        void AddPreset(const char* name, int, const void* document) override
        {
            presets.emplace_back(name, static_cast<const char*>(document));
        }
        std::vector<std::pair<std::string, std::string>> presets;
    } list;
    page_->AddDefaultPresets(&list);
    ASSERT_EQ(list.presets.size(), 1u);
    EXPECT_EQ(list.presets[0].first, "增加對比度");
    Load(list.presets[0].second);
    EXPECT_EQ(page_->Strength(), 40);
    EXPECT_FALSE(page_->IsPerChannel());
    EXPECT_TRUE(Button(IDC_AUTO_COMMON)->isChecked());
    Picture result = Render(picture_.get());
    ASSERT_TRUE(result);
    const double percent = CExposureAutoDlg::StrengthToClipPercent(40);
    Picture expected(
        AutoLevelsGreyFromHistogramDib(picture_.get(), percent, percent, &host_.histogram, false, nullptr, nullptr));
    EXPECT_EQ(Pixels(result.get()), Pixels(expected.get()));
}

TEST_F(ExposureAutoTest, DocumentsReadAnyLevelsButZeroAsPerChannel)
{
    struct Case {
        std::string document;
        int strength;
        bool perChannel;
        std::string written;
    };
    const Case cases[] = {
        {CExposureAutoDlg::Document(12, 7, 0), 12, true, CExposureAutoDlg::Document(12, 1, 0)},
        {CExposureAutoDlg::Document(-80, 0, 0), -50, false, CExposureAutoDlg::Document(-50, 0, 0)},
        {"not a document", 0, false, CExposureAutoDlg::Document(0, 0, 0)},
    };
    for (const Case& c : cases) {
        Load(c.document);
        EXPECT_EQ(page_->Strength(), c.strength) << c.document;
        EXPECT_EQ(page_->IsPerChannel(), c.perChannel) << c.document;
        std::string written;
        page_->WriteSettingsDocument(&written);
        EXPECT_EQ(written, c.written);
    }
    page_->ResetSettings();
    EXPECT_EQ(page_->Strength(), 0) << "reset leaves the page as it is";
    EXPECT_TRUE(page_->IsModified());
}

TEST_F(ExposureAutoTest, RadioButtonsAndTheSharedWarning)
{
    Button(IDC_AUTO_COMMON)->click();
    EXPECT_FALSE(page_->IsPerChannel());
    Button(IDC_AUTO_PER_CHANNEL)->click();
    EXPECT_TRUE(page_->IsPerChannel());
    Button(IDC_EXPOSURE_WARNING)->click();
    EXPECT_EQ(ReadExposureWarningValue(), 1u);
    WriteExposureWarningValue(0);
    page_->OnPageActivated();
    EXPECT_FALSE(page_->IsWarningTicked()) << "re-read when shown";
    EXPECT_GE(host_.Count("RequestPreview(0)"), 3);
}

TEST_F(ExposureAutoTest, NoHistogramNoRender)
{
    host_.withHistogram = false;
    EXPECT_FALSE(Render(picture_.get()));
}

TEST_F(ExposureAutoTest, GreyPicturesCountThemselvesAndNeverShowTheOverlay)
{
    Picture grey = Scatter(8);
    WriteExposureWarningValue(1);
    Open(grey.get());
    EXPECT_TRUE(page_->Item(IDC_EXPOSURE_WARNING)->isHidden());
    EXPECT_TRUE(page_->IsWarningTicked());
    Picture result = Render(grey.get(), 1);
    ASSERT_TRUE(result);
    Picture expected(AutoLevelsDib(grey.get(), 0.5, 0.5, nullptr, nullptr));
    EXPECT_EQ(Pixels(result.get()), Pixels(expected.get()));
}

} // namespace

} // namespace exposure_auto_test
