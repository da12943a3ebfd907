// The auto-play options dialog: its delay scale and texts, and what it reads and stores.

#include "core/Options.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"
#include "viewer/ImageFlipperDlg.h"

#include <QLineEdit>
#include <QSlider>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(DelayScale, NearestStepsAndTexts)
{
    ASSERT_EQ(GetDelayStepCount(), 37);
    EXPECT_EQ(GetDelayStep(36), 864000000);
    const struct {
        long long delay;
        int index;
    } nearest[] = {{0, 0}, {2500, 6}, {2499, 5}, {2000, 5}, {65, 2}, {64, 1}, {1LL << 40, 36}, {90000, 19}};
    for (const auto& c : nearest)
        EXPECT_EQ(NearestDelayIndex(c.delay), c.index) << c.delay;
    const struct {
        long long delay;
        const char* text;
    } texts[] = {{0, "(不延時)"},      {500, ""},           {999, ""},          {1000, "(1 秒)"},
                 {2500, "(3 秒)"},     {90000, "(2 分鐘)"}, {3600000, "(1 小時)"}, {86400000, "(1 天)"},
                 {129600000, "(2 天)"}};
    for (const auto& c : texts)
        EXPECT_EQ(FormatDelay(c.delay), c.text) << c.delay;
}

TEST(DelayScale, ATypedDelayIsDigitsAndAtMostTheLargestStep)
{
    const struct {
        const char* text;
        bool valid;
        int delay;
    } cases[] = {{"2500", true, 2500},         {"0", true, 0},           {"4294967295", true, 864000000},
                 {"99999999999", true, 864000000}, {"", false, 0},      {"-5", false, 0},
                 {"12a", false, 0},             {"9999999999999999999999", false, 0}};
    for (const auto& c : cases) {
        int delay = -1;
        EXPECT_EQ(ParseDelay(c.text, &delay), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(delay, c.delay) << c.text;
        }
    }
}

class FlipperDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        options_ = std::make_unique<COptions>("Software\\Qor Systems\\Lumvex\\70");
    }

    void Set(int sequence, int wrap, int delay, int audio)
    {
        LockedSharedPtr<CViewerOptions> area = options_->GetViewerOptions();
        LockHolder<CViewerOptions> o(area);
        o->ssSequenceMode = sequence;
        o->ssWrap = wrap;
        o->ssFlipDelay = delay;
        o->ssPlayAudio = audio;
    }

    std::tuple<int, int, int, int> Stored()
    {
        LockedSharedPtr<CViewerOptions> area = options_->GetViewerOptions();
        LockHolder<CViewerOptions> o(area);
        return {o->ssSequenceMode, o->ssWrap, o->ssFlipDelay, o->ssPlayAudio};
    }

    static QSlider* Slider(CImageFlipperDlg& dialog)
    {
        return qobject_cast<QSlider*>(dialog.Item(IDC_FLIP_DELAY_SLIDER));
    }

    std::unique_ptr<COptions> options_;
};

TEST_F(FlipperDialog, AStoredModeThreeOpensAsRandomAndIsStoredAsTwo)
{
    Set(3, 0, 2000, 0);
    CImageFlipperDlg dialog(options_->GetViewerOptions(), nullptr);
    dialog.OnInitDialog();
    EXPECT_EQ(IsDlgButtonChecked(&dialog, IDC_FLIP_RANDOM), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(&dialog, IDC_FLIP_FORWARD), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(&dialog, IDC_FLIP_REPEAT), BST_UNCHECKED);
    EXPECT_EQ(Slider(dialog)->value(), 5);
    EXPECT_EQ(GetDlgItemText(&dialog, IDC_FLIP_DELAY_EDIT), "2000");
    EXPECT_EQ(GetDlgItemText(&dialog, IDC_FLIP_DELAY_TEXT), "(2 秒)");
    dialog.OnOK();
    EXPECT_EQ(Stored(), std::make_tuple(2, 0, 2000, 0));
}

TEST_F(FlipperDialog, ATypedDelayMovesTheSliderAndIsStoredAsTyped)
{
    Set(0, 1, 2000, 1);
    CImageFlipperDlg dialog(options_->GetViewerOptions(), nullptr);
    dialog.OnInitDialog();
    SetDlgItemText(&dialog, IDC_FLIP_DELAY_EDIT, "2500");
    dialog.OnControlNotify(IDC_FLIP_DELAY_EDIT, EN_CHANGE);
    EXPECT_EQ(Slider(dialog)->value(), 6);
    EXPECT_EQ(GetDlgItemText(&dialog, IDC_FLIP_DELAY_EDIT), "2500");
    EXPECT_EQ(GetDlgItemText(&dialog, IDC_FLIP_DELAY_TEXT), "(3 秒)");
    // A number beyond the scale is the largest step, never a negative delay.
    SetDlgItemText(&dialog, IDC_FLIP_DELAY_EDIT, "4294967295");
    dialog.OnControlNotify(IDC_FLIP_DELAY_EDIT, EN_CHANGE);
    EXPECT_EQ(dialog.delay, 864000000);
    SetDlgItemText(&dialog, IDC_FLIP_DELAY_EDIT, "2500");
    dialog.OnControlNotify(IDC_FLIP_DELAY_EDIT, EN_CHANGE);
    dialog.OnOK();
    EXPECT_EQ(std::get<2>(Stored()), 2500);
}

TEST_F(FlipperDialog, MovingTheSliderShowsItsStepAndCancelStoresNothing)
{
    Set(1, 1, 5000, 1);
    CImageFlipperDlg dialog(options_->GetViewerOptions(), nullptr);
    dialog.OnInitDialog();
    Slider(dialog)->setValue(18);
    EXPECT_EQ(GetDlgItemText(&dialog, IDC_FLIP_DELAY_EDIT), "60000");
    EXPECT_EQ(GetDlgItemText(&dialog, IDC_FLIP_DELAY_TEXT), "(1 分鐘)");
    dialog.OnCommand(IDC_FLIP_FORWARD);
    dialog.OnCancel();
    EXPECT_EQ(Stored(), std::make_tuple(1, 1, 5000, 1));
}

} // namespace
