// The curves page: four curves captured from the control, kept across channel changes, reset,
// written and read as documents (refusing what the point lists cannot hold), and rendered with
// the tables of the picture given, also for the 24-bit previews of deep pictures.

#include "editing/pages/CurvesDlg.h"

#include "controls/tests/ControlsTestSupport.h"
#include "editing/manager/CommandDocument.h"
#include "editing/pages/ExposureBrightnessDlg.h"
#include "editing/pages/GradientWindow.h"
#include "editing/testing/RecordingFilterCB.h"
#include "editing/widgets/CurveControl.h"
#include "imaging/Operations.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"

#include <QAbstractButton>
#include <QComboBox>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace curves_test {

namespace {

struct FreeDib {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using Picture = std::unique_ptr<Dib, FreeDib>;
using Points = CurvesSettings::Points;

Picture Ramp(WORD bits)
{
    const int width = 64, height = 4;
    Picture picture(NewDib(width, height, bits));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int level = (x * 4 + c * 50 + y) % 256;
                if (bits == 24)
                    picture->Row(y)[3 * x + c] = static_cast<BYTE>(level);
                else
                    reinterpret_cast<WORD*>(picture->Row(y))[4 * x + c] = static_cast<WORD>(level * 257);
            }
    return picture;
}

std::vector<BYTE> Pixels(const Dib* picture)
{
    return std::vector<BYTE>(picture->bits, picture->bits + picture->GetImageSize());
}

Points ShownPoints(CCurvesDlg& page)
{
    Points points;
    for (const CurvePoint& p : page.Curve()->Points())
        points.emplace_back(p.x, p.y);
    return points;
}

class CurvesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteExposureWarningValue(0);
        Open(picture_.get());
    }

    void Open(Dib* source)
    {
        host_.source = source;
        page_ = std::make_unique<CCurvesDlg>();
        FilterInfo info{};
        page_->GetPageInfo(&info, &host_);
        page_->CreatePage(&parent_);
        page_->SetSourceImage(source);
    }

    void Load(const std::string& document)
    {
        FilterSettings settings;
        settings.SetData(static_cast<int>(document.size() + 1), document.c_str());
        page_->LoadSettings(&settings);
    }

    std::string Written()
    {
        std::string text;
        page_->WriteSettingsDocument(&text);
        return text;
    }

    void Choose(int entry)
    {
        qobject_cast<QComboBox*>(page_->Item(IDC_CURVES_CHANNEL))->setCurrentIndex(entry);
        page_->OnControlNotify(IDC_CURVES_CHANNEL, CBN_SELCHANGE);
    }

    // A press inside the span adds a point there and drags it.
    void Drag(QPoint from, QPoint to)
    {
        controlstest::Press(page_->Curve(), from);
        controlstest::Move(page_->Curve(), to);
        controlstest::Release(page_->Curve(), to);
    }

    Picture Render(Dib* source)
    {
        Dib* result = nullptr;
        const RenderOptions options{0, 0};
        if (!page_->RenderFilter(source, &result, nullptr, 1, 1, nullptr, nullptr, &options))
            return nullptr;
        return Picture(result);
    }

    bool application_ = (uitest::TestApplication(), true);
    QWidget parent_;
    RecordingFilterCB host_;
    Picture picture_ = Ramp(24);
    std::unique_ptr<CCurvesDlg> page_;
};

TEST_F(CurvesTest, AFreshPageHoldsFourIdentityCurvesOverTheHistogram)
{
    EXPECT_FALSE(page_->IsModified());
    EXPECT_EQ(page_->Channel(), 3);
    EXPECT_EQ(page_->Curve()->size(), QSize(CCurvesDlg::kCurveWidth, CCurvesDlg::kCurveHeight));
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(page_->Values().points[c], CurvesSettings::Identity()) << c;
        for (int i : {0, 100, 255})
            EXPECT_EQ(page_->Table(c, false)[i], i) << c;
        EXPECT_EQ(page_->Table(c, true)[40000], 40000) << c;
    }
    EXPECT_EQ(page_->CountedHistogram().valid, 1);
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(page_->Item(IDC_CURVES_HISTOGRAM))->isChecked());
    Picture same = Render(picture_.get());
    ASSERT_TRUE(same);
    EXPECT_EQ(Pixels(same.get()), Pixels(picture_.get()));
}

TEST_F(CurvesTest, EditsAreCapturedPerChannelAndResetMakesAllFourIdentity)
{
    Drag({95, 98}, {95, 40});
    EXPECT_EQ(page_->Values().points[3].size(), 3u) << "the master curve got a point";
    EXPECT_GT(page_->Table(3, false)[128], 170) << "and its table follows";
    EXPECT_TRUE(page_->IsModified());
    EXPECT_GT(host_.Count("RequestPreview(0)"), 0);

    Choose(1); // red
    EXPECT_EQ(page_->Channel(), 0);
    for (int id : {IDC_CURVES_INPUT_RAMP, IDC_CURVES_OUTPUT_RAMP}) {
        auto* ramp = dynamic_cast<CGradientWindow*>(page_->Item(id));
        ASSERT_NE(ramp, nullptr) << id;
        EXPECT_EQ(ramp->Channel(), 0) << "the ramps follow the channel";
    }
    EXPECT_EQ(ShownPoints(*page_), CurvesSettings::Identity());
    Drag({50, 150}, {50, 180});
    Choose(0); // back to the master curve, unchanged
    EXPECT_EQ(ShownPoints(*page_), page_->Values().points[3]);
    EXPECT_EQ(page_->Values().points[0].size(), 3u);

    page_->OnCommand(IDC_CURVES_RESET);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(page_->Values().points[c], CurvesSettings::Identity()) << c;
        EXPECT_EQ(page_->Table(c, false)[128], 128) << c;
    }
    EXPECT_FALSE(page_->IsModified());
}

TEST_F(CurvesTest, ARedCurveRoundTripsThroughADocumentWithTheBluePointsFirst)
{
    CurvesSettings values;
    values.points[0] = {{0, 197}, {80, 60}, {191, 0}};
    values.currentChannel = 0;
    values.currentSelection = 1;
    Load(values.Document(1));
    EXPECT_EQ(page_->Channel(), 0);
    EXPECT_EQ(ShownPoints(*page_), values.points[0]);
    EXPECT_GT(page_->Table(0, false)[100], 140);
    EXPECT_EQ(page_->Table(3, false)[100], 100);
    EXPECT_TRUE(page_->IsWarningTicked());
    const std::string text = Written();
    EXPECT_EQ(text, values.Document(1));
    EXPECT_LT(text.find("\"BlueNodesX0\""), text.find("\"RedNodesX0\""));

    // Channel and list entry are kept apart: blue edited while the list shows RGB.
    values.currentChannel = 1;
    values.currentSelection = 0;
    values.points[1] = {{0, 150}, {191, 20}};
    Load(values.Document(0));
    EXPECT_EQ(ShownPoints(*page_), values.points[1]);
    EXPECT_EQ(qobject_cast<QComboBox*>(page_->Item(IDC_CURVES_CHANNEL))->currentText().toStdString(), "RGB");
}

TEST_F(CurvesTest, DocumentsThePointListsCannotHoldAreRefused)
{
    CurvesSettings kept;
    kept.points[0] = {{0, 197}, {80, 60}, {191, 0}};
    Load(kept.Document(0));
    const auto refused = [](int count, bool unordered) {
        CommandDocument document;
        document.CreateCommandDocument("Curves");
        for (const char* id : {"NumBlueNodes", "NumRedNodes", "NumGreenNodes", "NumRGBNodes"})
            document.SetIntParameter(id, id[3] == 'R' && id[4] == 'e' ? count : 2);
        for (const char* prefix : {"Blue", "Green", "RGB"})
            for (int i = 0; i < 2; ++i) {
                document.SetIntParameter((std::string(prefix) + "NodesX" + std::to_string(i)).c_str(), i * 191);
                document.SetIntParameter((std::string(prefix) + "NodesY" + std::to_string(i)).c_str(), 197 - i * 197);
            }
        for (int i = 0; i < count; ++i) {
            const int x = unordered && i == 1 ? 0 : i;
            document.SetIntParameter(("RedNodesX" + std::to_string(i)).c_str(), x);
            document.SetIntParameter(("RedNodesY" + std::to_string(i)).c_str(), 100);
        }
        std::string text;
        document.Write(text);
        return text;
    };
    for (const auto& [count, unordered] : {std::pair{300, false}, std::pair{1, false}, std::pair{3, true}}) {
        Load(refused(count, unordered));
        EXPECT_EQ(page_->Values().points[0], kept.points[0]) << count;
        EXPECT_EQ(page_->Values().points[1], CurvesSettings::Identity()) << count;
    }
}

TEST_F(CurvesTest, TheDefaultPresetPutsTheSamePointsOnEveryCurve)
{
    struct Presets : IDefaultConfigListSet {
        void AddPreset(const char* name, int, const void* text) override
        {
            added.emplace_back(name, static_cast<const char*>(text));
        }
        std::vector<std::pair<std::string, std::string>> added;
    } presets;
    page_->AddDefaultPresets(&presets);
    ASSERT_EQ(presets.added.size(), 1u);
    EXPECT_EQ(presets.added[0].first, "色彩轉換");
    Load(presets.added[0].second);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(page_->Values().points[c], (Points{{30, 10}, {60, 80}})) << c;
    EXPECT_EQ(page_->Channel(), 3);
    EXPECT_EQ(page_->Values().showHistogram, 1);
}

TEST_F(CurvesTest, DeepPicturesAndTheir24BitPreviewsTakeTheirOwnTables)
{
    CurvesSettings values;
    values.points[3] = {{0, 197}, {95, 60}, {191, 0}};
    const std::string document = values.Document(0);
    Load(document);
    Picture preview = Render(picture_.get());
    ASSERT_TRUE(preview);

    Picture deep = Ramp(64);
    Open(deep.get());
    Load(document);
    Picture made = Render(deep.get());
    ASSERT_TRUE(made);
    Picture expected(ApplyCurvesDib(deep.get(), page_->Table(3, true).data(), page_->Table(0, true).data(),
                                    page_->Table(2, true).data(), page_->Table(1, true).data(), nullptr, nullptr,
                                    false));
    EXPECT_EQ(Pixels(made.get()), Pixels(expected.get()));
    // The page of a deep picture previews a 24-bit copy as the page of a 24-bit picture renders it.
    Picture copy = Render(picture_.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(Pixels(copy.get()), Pixels(preview.get()));
    EXPECT_NE(Pixels(copy.get()), Pixels(picture_.get()));
}

} // namespace

} // namespace curves_test
