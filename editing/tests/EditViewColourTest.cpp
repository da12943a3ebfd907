// The edit views paint through the colour state their manager hands them: the picture's profile
// shown through the monitor profile when colour management is on, then the display gamma.

#include "editing/EditMgr.h"
#include "editing/panel/EditPreviewBar.h"

#include "platform/icm/Profiles.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

struct Bgr {
    BYTE b, g, r;
};

constexpr Bgr kPixels[] = {{40, 120, 200}, {128, 128, 128}, {255, 0, 0}};
constexpr int kCount = static_cast<int>(std::size(kPixels));

using DibPtr = std::unique_ptr<Dib, void (*)(Dib*)>;

DibPtr MakePicture()
{
    DibPtr dib(NewDib(kCount, 1, 24), DeleteDib);
    BYTE* row = dib->Row(0);
    for (int i = 0; i < kCount; ++i) {
        row[3 * i] = kPixels[i].b;
        row[3 * i + 1] = kPixels[i].g;
        row[3 * i + 2] = kPixels[i].r;
    }
    return dib;
}

Bgr Painted(const QImage& image, int x)
{
    const QRgb rgb = image.pixel(x, 0);
    return Bgr{static_cast<BYTE>(qBlue(rgb)), static_cast<BYTE>(qGreen(rgb)), static_cast<BYTE>(qRed(rgb))};
}

bool Near(const Bgr& a, const Bgr& b, int tolerance)
{
    return std::abs(a.b - b.b) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.r - b.r) <= tolerance;
}

// The source pixels converted by a transform of their own, blue first as the picture keeps them.
Bgr Converted(const std::string& input, Bgr pixel)
{
    const icm::Transform transform = icm::Transform::Create(icm::Profile::FromFile(input), icm::Profile::SRGB(),
                                                            icm::PixelLayout::Bgr8, icm::kPerceptual);
    EXPECT_TRUE(transform.IsValid());
    transform.Apply(&pixel, 1);
    return pixel;
}

class EditViewColourTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        const double d65[2] = {0.3127, 0.3290}, r[2] = {0.64, 0.33}, g[2] = {0.21, 0.71}, b[2] = {0.15, 0.06};
        wide_ = dir_.file("wide.icc");
        ASSERT_TRUE(icm::Profile::MakeRGB(d65, r, g, b, 2.2).SaveToFile(wide_));
    }

    // The picture's row as the view paints it.
    QImage Render(const EditColorState& state)
    {
        CEditDIBView view(nullptr);
        view.resize(40, 20);
        view.show();
        EXPECT_TRUE(uitest::RunUntil([&] { return view.ClientWidth() > kCount; }));
        view.SetDib(picture_.get(), TRUE);
        ApplyColorState(view, state);
        const QImage shown = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const POINT scroll = view.GetScrollPosition();
        return shown.copy(-scroll.x, -scroll.y, kCount, 1);
    }

    testsupport::TempDir dir_;
    std::string wide_;
    DibPtr picture_ = MakePicture();
};

} // namespace

TEST_F(EditViewColourTest, OffAndWithoutGammaThePixelsPaintAsTheyAre)
{
    const QImage image = Render(EditColorState{});
    for (int i = 0; i < kCount; ++i)
        EXPECT_TRUE(Near(Painted(image, i), kPixels[i], 0)) << i;
}

TEST_F(EditViewColourTest, ThePicturesProfileIsShownThroughTheMonitorsInEveryChannel)
{
    EditColorState state;
    state.on = true;
    state.inputProfile = wide_;
    const QImage image = Render(state);
    for (int i = 0; i < kCount; ++i)
        EXPECT_TRUE(Near(Painted(image, i), Converted(wide_, kPixels[i]), 1)) << i;
    EXPECT_FALSE(Near(Painted(image, 0), kPixels[0], 3)) << "a wide-gamut colour moves on an sRGB monitor";
    EXPECT_TRUE(Near(Painted(image, 1), kPixels[1], 2)) << "grey stays grey";
}

TEST_F(EditViewColourTest, ProfilesThatCannotBeReadLeaveThePixelsAndGammaStillApplies)
{
    EditColorState state;
    state.on = true;
    state.inputProfile = dir_.file("missing.icc");
    state.gamma = 2.2;
    const QImage image = Render(state);
    const GammaTable gamma(2.2);
    for (int i = 0; i < kCount; ++i) {
        const Bgr expected{gamma.Bytes()[kPixels[i].b], gamma.Bytes()[kPixels[i].g], gamma.Bytes()[kPixels[i].r]};
        EXPECT_TRUE(Near(Painted(image, i), expected, 0)) << i;
    }
}

TEST_F(EditViewColourTest, TheManagerHandsTheStateToEveryView)
{
    CEditDIBView edit;
    CEditPreviewBar bar;
    bar.Create(nullptr);
    CEditMgr manager;
    EditColorState state;
    state.on = true;
    state.monitorProfile = "monitor.icc";
    state.gamma = 1.8;
    manager.SetColorState(state); // not attached: nothing to hand it to
    EXPECT_FALSE(edit.IsColorManagementOn());
    ASSERT_TRUE(manager.Attach(&edit, nullptr, &bar, nullptr, 0));
    manager.SetColorState(state);
    for (CEditDIBView* view : {&edit, bar.BeforeView(), bar.AfterView()}) {
        EXPECT_TRUE(view->IsColorManagementOn());
        EXPECT_EQ(view->GetDisplayProfile(), "monitor.icc");
        ViewState state;
        view->GetViewState(&state);
        EXPECT_DOUBLE_EQ(state.gamma, 1.8);
    }
}
