#include "comparator/ExposureThresholdDlg.h"
#include "comparator/tests/ComparatorFixture.h"
#include "platform/ui/TestKeys.h"

namespace comparatortest {
namespace {

TEST_F(ComparatorTest, ThresholdSlidersReachTheViewsAtOnce)
{
    CImageComparator& c = Open(2);
    CExposureWarningThresholdDlg dialog(&c);
    dialog.SetUnderThreshold(5);
    dialog.SetOverThreshold(250);
    dialog.OnInitDialog();

    dialog.UnderSlider().SetPos(20);
    EXPECT_EQ(dialog.GetUnderThreshold(), 20);
    EXPECT_EQ(dialog.SwatchColour(IDC_UE_SWATCH), QColor(20, 20, 20));
    EXPECT_EQ(c.Bar().GetUnderexposureThreshold(), 20) << "the views follow the slider";

    struct Case {
        SliderEditCtrl* slider;
        int asked, kept;
    } const cases[] = {
        {&dialog.UnderSlider(), 0, 1},
        {&dialog.UnderSlider(), 200, 128},
        {&dialog.OverSlider(), 100, 128},
        {&dialog.OverSlider(), 300, 254},
    };
    for (const Case& k : cases) {
        k.slider->SetPos(k.asked);
        EXPECT_EQ(k.slider->GetPos(), k.kept) << k.asked;
    }
    EXPECT_EQ(c.Bar().GetOverexposureThreshold(), 254);
}

class AnsweringComparator : public CImageComparator {
public:
    using CImageComparator::CImageComparator;
    int RunThresholdDialog(CExposureWarningThresholdDlg& dialog) override
    {
        dialog.OnInitDialog();
        dialog.UnderSlider().SetPos(30);
        return answer;
    }
    int answer = IDCANCEL;
};

TEST_F(ComparatorTest, CancelKeepsTheStoredThresholdsButNotTheShownOnes)
{
    CDirRefTable entries;
    entries.Add(context_.GetEntry(Picture("a.lvs")));
    auto* c = new AnsweringComparator(&entries, &context_, &browser_, options_.get());
    comparator_ = c;
    c->Create(*manager_);
    c->LoadEntries();
    const auto stored = [&] {
        LockedSharedPtr<CCompareOptions> shared = options_->GetCompareOptions();
        LockHolder<CCompareOptions> o(shared);
        return o.Get()->ueThreshold;
    };
    c->RouteCommand(ID_COMPARE_UE_THRESHOLD);
    EXPECT_EQ(stored(), 5);
    EXPECT_EQ(c->Bar().GetUnderexposureThreshold(), 30);
    c->answer = IDOK;
    c->RouteCommand(ID_COMPARE_OE_THRESHOLD);
    EXPECT_EQ(stored(), 30);
}

TEST_F(ComparatorTest, DrawingModeCyclesOnlyWithoutWarnings)
{
    CImageComparator& c = Open(2);
    std::vector<int> modes;
    for (int i = 0; i < 3; ++i) {
        c.RouteCommand(ID_COMPARE_DRAWING_MODE);
        modes.push_back(c.Bar().View(1)->GetLayoutOption());
    }
    EXPECT_EQ(modes, (std::vector<int>{2, 1, 0}));
    c.RouteCommand(ID_COMPARE_UE_WARNING);
    c.RouteCommand(ID_COMPARE_DRAWING_MODE);
    EXPECT_EQ(c.GetDrawingMode(), 0);
}

TEST_F(ComparatorTest, HistogramChannelIsSavedAtOnce)
{
    CImageComparator& c = Open(2);
    c.RouteCommand(ID_COMPARE_HISTOGRAM);
    c.RouteCommand(ID_COMPARE_HIST_RED);
    EXPECT_TRUE(c.Bar().AreHistogramsShown());
    EXPECT_FALSE(c.Bar().Histogram(0).isHidden());
    EXPECT_TRUE(c.Bar().Histogram(0).IsChannelShown(0)) << "red";
    COptions fresh(kOptionsKeyPath);
    LockedSharedPtr<CCompareOptions> shared = fresh.GetCompareOptions();
    LockHolder<CCompareOptions> o(shared);
    EXPECT_EQ(o.Get()->histogram, 1);
    EXPECT_EQ(o.Get()->histRed, 1);
}

} // namespace
} // namespace comparatortest

#include "core/ProgramHelp.h"

namespace comparatortest {
namespace {

TEST_F(ComparatorTest, F1OpensTheComparatorsHelpPage)
{
    CImageComparator& c = Open(1);
    std::vector<int> topics;
    const ProgramHelpOpener previous = SetProgramHelpOpener([&](int topic) {
        topics.push_back(topic);
        return LONG{0};
    });
    uitest::PressKey(&c.Bar().ViewWindow(0), Qt::Key_F1);
    SetProgramHelpOpener(previous);
    EXPECT_EQ(topics, std::vector<int>{9000});
}

} // namespace
} // namespace comparatortest
