// The Thumbnail proportions page: the ratio labels, the presets, the preview's shape, and that
// only a real change of the aspect is written.

#include "options/tests/OptionsFixture.h"

#include "options/OptionsPages.h"
#include "options/OptionsResources.h"

#include <QAbstractButton>
#include <QSlider>

namespace {

using optionstest::OptionsFixture;

TEST(ThumbnailAspect, SliderPositionsGiveTheirRatioLabels)
{
    struct Case {
        int position;
        const char* label;
    };
    for (const Case c : {Case{50, "2:1"}, Case{67, "3:2"}, Case{75, "4:3"}, Case{99, "101:100"}, Case{100, "1:1"},
                         Case{125, "3:4"}, Case{133, "2:3"}, Case{150, "1:2"}, Case{40, "5:2"}}) {
        EXPECT_EQ(COptionsThumbnailAppearance::RatioText(static_cast<float>(c.position * 0.01)), c.label)
            << c.position;
    }
}

TEST(ThumbnailAspect, ThePreviewHasTheCellsProportionsCentredInItsArea)
{
    const QRect area(10, 20, 100, 100);
    struct Case {
        float aspect;
        QRect shape;
    };
    for (const Case& c : {Case{0.75f, QRect(11, 34, 100, 75)}, Case{1.25f, QRect(24, 21, 75, 100)},
                          Case{1.0f, QRect(11, 21, 100, 100)}}) {
        EXPECT_EQ(COptionsThumbnailAppearance::PreviewRect(area, c.aspect), c.shape) << c.aspect;
    }
}

class ThumbAppearance : public OptionsFixture {
protected:
    COptionsThumbnailAppearance* Page()
    {
        return static_cast<COptionsThumbnailAppearance*>(dialog_->FindPage(IDD_OPTIONS_THUMBAPPEARANCE));
    }
    QSlider* Slider() { return qobject_cast<QSlider*>(Page()->Item(3468)); }
    std::string Label() { return GetDlgItemText(Page(), 3477); }
    void SetAspect(float aspect)
    {
        WithArea(options_->GetThumbnailOptions(), [aspect](CThumbnailOptions& t) { t.thumbAspect = aspect; });
    }
};

TEST_F(ThumbAppearance, APresetIsSelectedOnlyForItsExactAspect)
{
    struct Case {
        float aspect;
        int radio;
        const char* label;
    };
    for (const Case c : {Case{1.0f, 3475, "1:1"}, Case{0.75f, 3474, "4:3"}, Case{1.25f, 3476, "3:4"}}) {
        SetAspect(c.aspect);
        Open(IDD_OPTIONS_THUMBAPPEARANCE);
        EXPECT_EQ(IsDlgButtonChecked(Page(), c.radio), BST_CHECKED) << c.aspect;
        EXPECT_EQ(Label(), c.label);
    }
}

TEST_F(ThumbAppearance, AnAspectBelowTheRangeKeepsItsShapeUntilTheSliderMoves)
{
    SetAspect(0.40f);
    Open(IDD_OPTIONS_THUMBAPPEARANCE);
    EXPECT_EQ(Slider()->value(), 50);
    EXPECT_EQ(Label(), "5:2");
    EXPECT_FLOAT_EQ(Page()->CurrentAspect(), 0.40f);
    dialog_->OnOK();
    EXPECT_EQ(dialog_->result(), IDCANCEL);
    Open(IDD_OPTIONS_THUMBAPPEARANCE);
    Slider()->setValue(51);
    EXPECT_EQ(Label(), "49:25");
    dialog_->OnOK();
    EXPECT_EQ(dialog_->ChangeFlags(), 0x1000);
    WithArea(options_->GetThumbnailOptions(), [](CThumbnailOptions& t) { EXPECT_FLOAT_EQ(t.thumbAspect, 0.51f); });
}

TEST_F(ThumbAppearance, MovingBackToTheStartWritesNothing)
{
    Open(IDD_OPTIONS_THUMBAPPEARANCE);
    Slider()->setValue(120);
    EXPECT_EQ(IsDlgButtonChecked(Page(), 3475), BST_CHECKED);
    Slider()->setValue(75);
    EXPECT_EQ(IsDlgButtonChecked(Page(), 3474), BST_CHECKED);
    dialog_->OnOK();
    EXPECT_EQ(dialog_->result(), IDCANCEL);
    EXPECT_EQ(Page()->IsModified(), 0);
}

TEST_F(ThumbAppearance, PresetsMoveTheSliderAndResetShowsLandscapeAtOnce)
{
    Open(IDD_OPTIONS_THUMBAPPEARANCE);
    qobject_cast<QAbstractButton*>(Page()->Item(3476))->click();
    EXPECT_EQ(Slider()->value(), 125);
    EXPECT_EQ(Label(), "3:4");
    answer_ = IDYES;
    dialog_->ResetAllPages();
    EXPECT_EQ(Label(), "4:3");
    EXPECT_EQ(Slider()->value(), 75);
    EXPECT_EQ(IsDlgButtonChecked(Page(), 3474), BST_CHECKED);
    const QImage shot = Page()->grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

} // namespace
