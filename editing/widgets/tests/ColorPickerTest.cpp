// The colour picker: which changes tell the parent and which do not, the palette's preview, keep
// and revert, the colour dialog through a click and through the space bar, the inactive look,
// and the palette's colours.

#include "editing/widgets/ColorPicker.h"

#include "controls/tests/ControlsTestSupport.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SystemLook.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using controlstest::NotingParent;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class Picker : public ::testing::Test {
protected:
    Picker()
    {
        uitest::TestApplication();
        parent = std::make_unique<NotingParent>();
        picker = new ColorPicker(parent.get());
        picker->setGeometry(10, 10, 60, 24);
        parent->show();
        uitest::RunPending();
        handle = WindowHandle(picker);
    }
    ~Picker() override { SetColorDialogRunner(nullptr); }

    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) { return SendMessage(handle, message, wParam, lParam); }
    std::vector<controlstest::Noted> Changes() const { return parent->Of(CPK_COLORCHANGED); }
    void DialogAnswers(COLORREF colour)
    {
        SetColorDialogRunner([colour](QWidget*, COLORREF, COLORREF& chosen) {
            chosen = colour;
            return true;
        });
    }
    void ClickSwatch()
    {
        controlstest::Press(picker, {5, 5});
        controlstest::Release(picker, {5, 5});
    }
    void ClickArrow()
    {
        controlstest::Press(picker, {picker->width() - 4, 5});
        controlstest::Release(picker, {picker->width() - 4, 5});
    }

    std::unique_ptr<NotingParent> parent;
    ColorPicker* picker = nullptr;
    HWND handle = nullptr;
};

TEST_F(Picker, SettingWithoutKeepingTellsNoOneAndKeepingTellsOnce)
{
    Send(CPK_SETCOLOR, 0, kRed);
    EXPECT_TRUE(Changes().empty());
    EXPECT_EQ(Send(CPK_GETCOLOR, 0, 0), LRESULT(kRed));

    Send(CPK_SETCOLOR, 1, kBlue);
    ASSERT_EQ(Changes().size(), 1u);
    EXPECT_EQ(Changes()[0].lParam, LPARAM(kBlue));
    EXPECT_EQ(Changes()[0].wParam, 0u);
    uitest::RunPending();
    EXPECT_EQ(Changes().size(), 1u);  // painting again does not repeat it
}

TEST_F(Picker, PaletteHoverPreviewsAndEscReturnsToTheOpeningColour)
{
    Send(CPK_SETCOLOR, 0, kRed);
    ClickArrow();
    ColorPalette* palette = picker->OpenPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->size(), QSize(kColorPaletteWidth, kColorPaletteHeight));

    controlstest::Move(palette, {200, 10}, Qt::NoButton);
    controlstest::Move(palette, {100, 40}, Qt::NoButton);
    EXPECT_EQ(picker->GetColor(), PaletteColorAt(100, 40, kColorPaletteWidth, kColorPaletteHeight));
    ASSERT_EQ(Changes().size(), 2u);
    EXPECT_EQ(Changes()[0].lParam, LPARAM(PaletteColorAt(200, 10, kColorPaletteWidth, kColorPaletteHeight)));

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(palette, &escape);
    EXPECT_EQ(picker->GetColor(), kRed);
    ASSERT_EQ(Changes().size(), 3u);
    EXPECT_EQ(Changes()[2].lParam, LPARAM(kRed));
    uitest::RunPending();
    EXPECT_EQ(picker->OpenPalette(), nullptr);
}

TEST_F(Picker, PaletteClickKeepsThePreviewAndRightClickReverts)
{
    Send(CPK_SETCOLOR, 0, kRed);
    ClickArrow();
    ColorPalette* palette = picker->OpenPalette();
    ASSERT_NE(palette, nullptr);
    controlstest::Move(palette, {60, 20}, Qt::NoButton);
    controlstest::Release(palette, {60, 20});
    uitest::RunPending();
    const COLORREF kept = PaletteColorAt(60, 20, kColorPaletteWidth, kColorPaletteHeight);
    EXPECT_EQ(picker->GetColor(), kept);
    EXPECT_EQ(picker->OpenPalette(), nullptr);

    ClickArrow();
    palette = picker->OpenPalette();
    ASSERT_NE(palette, nullptr);
    controlstest::Move(palette, {10, 50}, Qt::NoButton);
    controlstest::Release(palette, {10, 50}, Qt::RightButton);
    EXPECT_EQ(picker->GetColor(), kept);
}

TEST_F(Picker, DialogChoiceEqualToPreviousTellsOnlyThroughTheSpaceBar)
{
    Send(CPK_SETCOLOR, 0, kRed);
    Send(CPK_SETCOLOR, 1, kBlue);  // previous red, current blue
    parent->noted.clear();
    DialogAnswers(kRed);
    ClickSwatch();
    EXPECT_EQ(picker->GetColor(), kRed);
    EXPECT_TRUE(Changes().empty());

    Send(CPK_SETCOLOR, 1, kBlue);
    parent->noted.clear();
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(picker, &space);
    EXPECT_EQ(picker->GetColor(), kRed);
    ASSERT_EQ(Changes().size(), 1u);
    EXPECT_EQ(Changes()[0].lParam, LPARAM(kRed));
}

TEST_F(Picker, CancelledDialogChangesNothing)
{
    Send(CPK_SETCOLOR, 0, kRed);
    SetColorDialogRunner([](QWidget*, COLORREF, COLORREF& chosen) {
        chosen = kBlue;
        return false;
    });
    ClickSwatch();
    EXPECT_EQ(picker->GetColor(), kRed);
    EXPECT_TRUE(Changes().empty());
}

TEST_F(Picker, InactivePickerIgnoresClicksAndHasNoSwatchNorTabStop)
{
    Send(CPK_SETCOLOR, 0, kRed);
    const QImage activeLook = picker->grab().toImage();
    EXPECT_EQ(controlstest::PixelOf(activeLook, 10, 12), 0xFF0000u);
    EXPECT_NE(GetWindowStyle(handle) & WS_TABSTOP, 0u);

    Send(CPK_SETENABLED, 0, 0);
    bool asked = false;
    SetColorDialogRunner([&asked](QWidget*, COLORREF, COLORREF&) { return asked = true; });
    ClickSwatch();
    ClickArrow();
    EXPECT_FALSE(asked);
    EXPECT_EQ(picker->OpenPalette(), nullptr);
    EXPECT_EQ(GetWindowStyle(handle) & WS_TABSTOP, 0u);
    EXPECT_EQ(picker->focusPolicy(), Qt::NoFocus);
    const QImage inactiveLook = picker->grab().toImage();
    EXPECT_NE(controlstest::PixelOf(inactiveLook, 10, 12), 0xFF0000u);

    Send(CPK_SETCOLOR, 1, kBlue);  // an inactive picker tells nobody
    EXPECT_TRUE(Changes().empty());
}

TEST(ColorPalette, RowsRunFromBlackToNearlyWhite)
{
    uitest::TestApplication();
    NotingParent parent;
    auto* picker = new ColorPicker(&parent);
    picker->setGeometry(0, 0, 60, 24);
    parent.show();
    controlstest::Press(picker, {56, 5});
    controlstest::Release(picker, {56, 5});
    ColorPalette* palette = picker->OpenPalette();
    ASSERT_NE(palette, nullptr);
    const QImage image = palette->grab().toImage();
    ASSERT_EQ(image.size(), QSize(kColorPaletteWidth, kColorPaletteHeight));
    for (int y = 0; y < image.height(); ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(controlstest::PixelOf(image, 0, y), 0u);
        const QRgb right = image.pixel(kColorPaletteWidth - 1, y);
        EXPECT_GE(qRed(right), 250);
        EXPECT_GE(qGreen(right), 250);
        EXPECT_GE(qBlue(right), 250);
    }
    // The middle column holds the pure hues: red at the top.
    EXPECT_EQ(controlstest::PixelOf(image, kColorPaletteWidth / 2, 0), 0xFF0000u);
}

TEST(ColorPalette, TemplatesBuildPickers)
{
    uitest::TestApplication();
    RegisterColorPickerClasses();
    RegisterColorPickerClasses();  // again: harmless
    QWidget dialog;
    DialogTemplate t;
    t.items.push_back({"ColorPicker", "", 1200, 0, 0, 30, 12, DWORD(WS_VISIBLE) | DWORD(WS_TABSTOP)});
    BuildDialogControls(&dialog, t);
    EXPECT_NE(dynamic_cast<ColorPicker*>(GetDlgItem(&dialog, 1200)), nullptr);
}

} // namespace
