// Labels paint their gradient in bands, flash on a timer, and open only web and mail
// addresses (a mail address percent-encoded) or tell their parent; hyperlinks change colour
// under the pointer; 32-bit icons are drawn with their alpha.

#include "controls/AlphaIcons.h"
#include "controls/Labels.h"

#include "controls/tests/ControlsTestSupport.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageResources.h"

#include <QDialog>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using controlstest::PixelOf;

TEST(LabelGradient, UsesOneBandPerPixelUpToAHundred)
{
    uitest::TestApplication();
    const struct {
        int width;
        int bands;
    } cases[] = {{50, 50}, {300, 100}, {1, 1}};
    for (const auto& c : cases) {
        CLabel label;
        label.resize(c.width, 12);
        label.SetBackground(RGB(0, 0, 0), RGB(250, 100, 50), true);
        const QImage image = uitest::Grab(&label);
        QSet<QRgb> colours;
        for (int x = 0; x < c.width; ++x)
            colours.insert(PixelOf(image, x, 6));
        EXPECT_EQ(colours.size(), c.bands) << c.width;
        if (c.width == 50) {
            for (int i = 0; i < 50; ++i)
                EXPECT_EQ(PixelOf(image, i, 6), qRgb(5 * i, 2 * i, i) & 0xFFFFFFu) << i;
        }
        if (c.width == 300) {  // three pixels a band; the last one reaches the edge
            EXPECT_EQ(PixelOf(image, 299, 6), PixelOf(image, 297, 6));
        }
    }
    EXPECT_EQ(CLabel::GradientBand(RGB(200, 0, 10), RGB(0, 200, 10), 1, 2), RGB(100, 100, 10));
}

TEST(LabelPainting, DrawsTextColourOnItsBackgroundAndFlashesItAway)
{
    uitest::TestApplication();
    CLabel label;
    label.resize(120, 30);
    label.SetText("█████").SetTextColor(RGB(255, 0, 0)).SetBackground(RGB(0, 0, 255)).SetFontSize(14);
    auto countRed = [&] {
        const QImage image = uitest::Grab(&label);
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                red += PixelOf(image, x, y) == 0xFF0000u;
        return red;
    };
    EXPECT_GT(countRed(), 20);
    EXPECT_EQ(PixelOf(uitest::Grab(&label), 119, 29), 0x0000FFu);

    label.FlashText(true);
    EXPECT_EQ(countRed(), 0) << "phase 0 draws the text in the background's colour";
    Message tick{WM_TIMER, 1, 0, nullptr};
    SendMessage(WindowHandle(&label), tick);
    EXPECT_GT(countRed(), 20);
    label.FlashText(false);
    EXPECT_FALSE(KillTimer(WindowHandle(&label), 1)) << "switching the flash off stops its timer";
    EXPECT_GT(countRed(), 20);
}

TEST(LabelPainting, FlashingRunsOnATimerOfHalfASecond)
{
    uitest::TestApplication();
    CLabel label;
    label.FlashBackground(true);
    EXPECT_TRUE(KillTimer(WindowHandle(&label), 1));
    label.FlashText(true);
    label.FlashText(false);
    EXPECT_FALSE(KillTimer(WindowHandle(&label), 1));
}

class LabelLinks : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }
    controlstest::OpenerStub opener_;
};

TEST_F(LabelLinks, OpenOnlyWebAndMailAddresses)
{
    const struct {
        const char* text;
        const char* target;
        int kind;  // 1 link, 2 mail
        const char* opens;
    } cases[] = {
        {"http://www.example.com/", "", 1, "http://www.example.com/"},
        {"Our site", "https://example.com/a?b=c", 1, "https://example.com/a?b=c"},
        {"/usr/bin/xterm", "", 1, nullptr},
        {"Manual", "file:///etc/passwd", 1, nullptr},
        {"--help", "", 1, nullptr},
        {"someone@example.com", "", 2, "mailto:someone@example.com"},
        {"a b@example.com?cc=x&bcc=y", "", 2, "mailto:a%20b@example.com%3Fcc%3Dx%26bcc%3Dy"},
        {"", "", 2, nullptr},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        controlstest::NotingParent parent;
        auto* label = new CLabel(&parent);
        label->SetText(c.text).SetLinkTarget(c.target);
        if (c.kind == 1)
            label->SetLink(true, false);
        else
            label->SetMailLink(true, false);
        const auto target = label->ClickTarget();
        EXPECT_EQ(target.has_value(), c.opens != nullptr) << c.text;
        if (c.opens) {
            EXPECT_EQ(*target, c.opens);
            expected.push_back(c.opens);
        }
        controlstest::Press(label, QPoint(2, 2));
        EXPECT_TRUE(parent.noted.empty());
    }
    ASSERT_TRUE(uitest::RunUntil([&] { return opener_.Opened().size() >= expected.size(); }));
    uitest::RunUntil([] { return false; }, 200);  // the interval under test: anything more would show within it
    EXPECT_EQ(opener_.Opened(), expected);
}

TEST_F(LabelLinks, ANotifyingLabelOnlyTellsItsParent)
{
    controlstest::NotingParent parent;
    auto* label = new CLabel(&parent);
    SetDlgCtrlID(label, 1404);
    label->SetText("http://www.example.com/").SetLink(true, true);
    EXPECT_TRUE(GetWindowStyle(WindowHandle(label)) & SS_NOTIFY);
    controlstest::Press(label, QPoint(2, 2));
    const auto notices = parent.Of(WM_NOTIFY);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].wParam, 1404u);
    EXPECT_EQ(notices[0].notifyCode, kLabelClickNotify);
    uitest::RunUntil([] { return false; }, 200);  // the interval under test: an opened link would show within it
    EXPECT_TRUE(opener_.Opened().empty());
}

TEST_F(LabelLinks, HyperLinksTurnRedUnderThePointerAndOpenOrNotify)
{
    controlstest::NotingParent parent;
    auto* link = new CMyHyperLink(&parent);
    link->setText("█████");
    link->resize(100, 24);
    link->SetLinkTarget("/bin/sh");
    auto colours = [&] {
        QSet<QRgb> seen;
        const QImage image = uitest::Grab(link);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                seen.insert(PixelOf(image, x, y));
        return seen;
    };
    EXPECT_TRUE(colours().contains(0x0000FFu));
    controlstest::Move(link, QPoint(5, 5));
    EXPECT_TRUE(link->IsHovered());
    EXPECT_TRUE(colours().contains(0xFF0000u));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_FALSE(link->IsHovered());

    controlstest::Press(link, QPoint(5, 5));  // a program is no link
    link->SetLinkTarget("https://example.com/");
    controlstest::Press(link, QPoint(5, 5));
    ASSERT_TRUE(uitest::RunUntil([&] { return !opener_.Opened().empty(); }));
    EXPECT_EQ(opener_.Opened(), std::vector<std::string>{"https://example.com/"});

    SetDlgCtrlID(link, 77);
    link->SetNotifyParent(true);
    controlstest::Press(link, QPoint(5, 5));
    const auto clicks = parent.Of(kHyperLinkClicked);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].wParam, 77u);

    link->SetToolTipText("not yet");
    EXPECT_TRUE(link->toolTip().isEmpty()) << "only an enabled tooltip takes a text";
    link->EnableToolTip(true);
    link->SetToolTipText("Visit");
    EXPECT_EQ(link->toolTip(), "Visit");
}

TEST(LabelInDialogs, TakesTheStaticsTextAndStyle)
{
    uitest::TestApplication();
    DialogTemplate t;
    t.cx = 200;
    t.cy = 60;
    t.items.push_back({"Static", "Centred", 1300, 10, 10, 150, 20, DWORD{WS_VISIBLE} | SS_CENTER});
    QDialog dialog;
    BuildDialogControls(&dialog, t);
    auto* label = new CLabel;
    ASSERT_TRUE(label->SubclassDlgItem(1300, &dialog));
    EXPECT_EQ(GetDlgItemText(&dialog, 1300), "Centred");
    EXPECT_EQ(GetWindowStyle(WindowHandle(label)) & SS_TYPEMASK, DWORD{SS_CENTER});
    label->SetBold(true);
    EXPECT_EQ(label->GetLogFont().lfWeight, 700);
    EXPECT_EQ(label->font().weight(), QFont::Bold);
}

// ---- 32-bit icons --------------------------------------------------------------------------

QImage Picture(int size, QRgb fill)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

class AlphaIcons : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        module_ = RegisterStringTable("AlphaIconsTest", nullptr, 0);
        QImage big = Picture(32, qRgba(0, 0, 255, 255));
        QImage small = Picture(16, qRgba(255, 0, 0, 128));
        small.setPixel(0, 0, qRgba(255, 255, 255, 255));
        small.setPixel(1, 0, qRgba(0, 0, 0, 0));
        small.setPixel(2, 0, qRgba(255, 128, 0, 255));
        RegisterIconGroup(module_, 200, {big.convertToFormat(QImage::Format_Indexed8), big, small});
    }

    // The section drawn onto a canvas of one colour.
    static QImage Drawn(HBITMAP bitmap, int mode, bool blackForClear, QRgb canvasColour)
    {
        QImage canvas(16, 16, QImage::Format_RGB32);
        canvas.fill(canvasColour);
        QPainter painter(&canvas);
        DeviceContext dc(painter);
        EXPECT_TRUE(DrawAlphaBitmap(&dc, 0, 0, 0, 0, 0, 0, bitmap, mode, blackForClear));
        painter.end();
        return canvas;
    }

    HINSTANCE module_ = nullptr;
};

TEST_F(AlphaIcons, TakeTheFirst32BitPictureOfThatSize)
{
    EXPECT_EQ(LoadIconBitmap32(module_, 200, 24, 24), nullptr) << "no picture of that size";
    EXPECT_EQ(LoadIconBitmap32(module_, 999, 16, 16), nullptr) << "no such group";
    HBITMAP mask = nullptr;
    HBITMAP bitmap = LoadIconBitmap32(module_, 200, 32, 32, &mask);
    ASSERT_NE(bitmap, nullptr) << "the 8-bit picture is passed over";
    DIBSECTION ds{};
    ASSERT_TRUE(GetDibSection(bitmap, &ds));
    EXPECT_EQ(ds.dsBmih.biBitCount, 32);
    EXPECT_EQ(ds.dsBmih.biHeight, 32);
    ASSERT_NE(mask, nullptr);
    DeleteObject(bitmap);
    DeleteObject(mask);

    bitmap = LoadIconBitmap32(module_, 200, 16, 16, &mask);
    ASSERT_TRUE(GetDibSection(mask, &ds));
    const auto* topRow = static_cast<const BYTE*>(ds.dsBits) + DibRowBytes(16, 1) * 15;
    EXPECT_EQ(topRow[0], 0x40) << "only the fully transparent pixel is in the mask";
    DeleteObject(bitmap);
    DeleteObject(mask);
}

TEST_F(AlphaIcons, DrawInGreyAsTheyAreOrDarkenedWithTheirAlpha)
{
    HBITMAP bitmap = LoadIconBitmap32(module_, 200, 16, 16);
    ASSERT_NE(bitmap, nullptr);
    QImage grey = Drawn(bitmap, ALPHA_DRAW_GREY, false, qRgb(0, 0, 0));
    EXPECT_EQ(PixelOf(grey, 0, 0), 0xFFFFFFu) << "opaque white stays 255 in every channel";
    QImage normal = Drawn(bitmap, ALPHA_DRAW_NORMAL, false, qRgb(0, 0, 0));
    EXPECT_EQ(PixelOf(normal, 5, 5), 0x800000u) << "red 255 at alpha 128 gives 128";
    EXPECT_EQ(PixelOf(normal, 1, 0), 0x000000u);
    QImage dark = Drawn(bitmap, ALPHA_DRAW_DARK, false, qRgb(0, 0, 0));
    EXPECT_EQ(PixelOf(dark, 2, 0), qRgb(255, 97, 0) & 0xFFFFFFu);
    QImage onWhite = Drawn(bitmap, ALPHA_DRAW_NORMAL, false, qRgb(255, 255, 255));
    EXPECT_EQ(PixelOf(onWhite, 1, 0), 0xFFFFFFu) << "a clear pixel leaves the canvas";
    QImage blackened = Drawn(bitmap, ALPHA_DRAW_NORMAL, true, qRgb(255, 255, 255));
    EXPECT_EQ(PixelOf(blackened, 1, 0), 0x000000u);
    DeleteObject(bitmap);

    QImage canvas(4, 4, QImage::Format_RGB32);
    QPainter painter(&canvas);
    DeviceContext dc(painter);
    EXPECT_FALSE(DrawAlphaBitmap(&dc, 0, 0, 0, 0, 0, 0, nullptr, ALPHA_DRAW_NORMAL, false));
}

TEST_F(AlphaIcons, IconsOnABackgroundBlendTheirEdges)
{
    const QIcon icon = MakeIconOnBackground(module_, 200, 16, 16, QBrush(QColor(0, 0, 255)));
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.pixel(5, 5), qRgba(128, 0, 127, 255)) << "half red over blue";
    EXPECT_EQ(qAlpha(image.pixel(1, 0)), 0) << "the mask keeps the clear pixel clear";
    EXPECT_TRUE(MakeIconOnBackground(module_, 200, 20, 20, QBrush(Qt::white)).isNull());
}

}  // namespace
