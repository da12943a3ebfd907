// The header and footer settings: their fourteen values, the drawing and the dialog.

#include "core/Options.h"
#include "core/ProgramHelp.h"
#include "core/RegKey.h"
#include "imageview/ImageView.h"
#include "platform/ui/SystemLook.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/TestKeys.h"
#include "viewer/TextOverlays.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

constexpr char kRoot[] = "Software\\Qor Systems\\Lumvex\\70";

TextOverlayPart SomePart(const char* text, int seed)
{
    TextOverlayPart part;
    part.text = text;
    part.font = QFont("DejaVu Sans", 9 + seed, QFont::Bold, true);
    part.textColor = RGB(10 + seed, 20, 30);
    part.showBackground = seed % 2;
    part.backColor = RGB(40, 50 + seed, 60);
    part.horzPos = seed % 3;
    part.enabled = 1;
    return part;
}

void ExpectSame(const TextOverlayPart& a, const TextOverlayPart& b)
{
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.font, b.font);
    EXPECT_EQ(a.textColor, b.textColor);
    EXPECT_EQ(a.showBackground, b.showBackground);
    EXPECT_EQ(a.backColor, b.backColor);
    EXPECT_EQ(a.horzPos, b.horzPos);
    EXPECT_EQ(a.enabled, b.enabled);
}

class TextOverlaysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        // The settings store lives as long as the test program: each case starts without the
        // values an earlier case saved.
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kRoot);
    }

    // The settings drawn into a w x h picture of grey; the boxes come back.
    QImage Drawn(const TextOverlaySettings& settings, int w, int h, RECT* header, RECT* footer)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(128, 128, 128));
        QPainter painter(&image);
        settings.Draw(painter, RECT{0, 0, w, h}, header, footer);
        return image;
    }
};

TEST_F(TextOverlaysTest, TheFourteenValuesOfEachKindRoundTrip)
{
    for (int kind : {kViewerCaption, kSlideShowCaption}) {
        TextOverlaySettings saved;
        saved.header = SomePart("<Header> 頁首", kind + 1);
        saved.footer = SomePart("footer\nline two", kind + 4);
        ASSERT_EQ(saved.Save(kRoot, kind), 1);
        TextOverlaySettings loaded;
        ASSERT_EQ(loaded.Load(kRoot, kind), 1);
        ExpectSame(loaded.header, saved.header);
        ExpectSame(loaded.footer, saved.footer);
    }
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kRoot);
    EXPECT_EQ(key.ReadDword("ViewerCaptionHeaderHorzPos", 99), 1u);
    EXPECT_EQ(key.ReadDword("SlideShowCaptionFooterEnabled", 99), 1u);
    char* text = key.ReadString("SlideShowCaptionFooterText");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "footer\nline two");
    delete[] text;

    TextOverlaySettings other;
    EXPECT_EQ(other.Load(kRoot, 2), 0);
    EXPECT_EQ(other.Save(kRoot, -1), 0);
}

TEST_F(TextOverlaysTest, MissingValuesAreDisabledCentredOnTheTooltipColoursInTheMenuFont)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kRoot);
    key.WriteString("ViewerCaptionFooterFont", "garbage");
    TextOverlaySettings settings;
    ASSERT_EQ(settings.Load(kRoot, kViewerCaption), 1);
    for (const TextOverlayPart* part : {&settings.header, &settings.footer}) {
        EXPECT_EQ(part->enabled, 0);
        EXPECT_EQ(part->horzPos, 1);
        EXPECT_EQ(part->showBackground, 1);
        EXPECT_EQ(part->textColor, GetSysColor(COLOR_INFOTEXT));
        EXPECT_EQ(part->backColor, GetSysColor(COLOR_INFOBK));
        EXPECT_EQ(part->font, TextOverlaySettings::MenuFont());
        EXPECT_TRUE(part->text.empty());
    }
}

TEST_F(TextOverlaysTest, AFooterOnTheRightSitsInTheBottomRightCorner)
{
    TextOverlaySettings settings;
    settings.footer.text = "Footer";
    settings.footer.enabled = 1;
    settings.footer.horzPos = 2;
    settings.footer.backColor = RGB(0, 200, 0);
    settings.footer.textColor = RGB(200, 0, 0);
    RECT header{1, 2, 3, 4};
    RECT footer{};
    const QImage image = Drawn(settings, 400, 300, &header, &footer);
    EXPECT_TRUE(RectIsEmpty(header)) << "a disabled header is not drawn";
    EXPECT_EQ(footer.right, 400);
    EXPECT_EQ(footer.bottom, 300);
    EXPECT_GT(footer.left, 200);
    EXPECT_EQ(image.pixelColor(footer.left + 2, footer.top + 2), QColor(0, 200, 0)) << "the box";
    EXPECT_EQ(image.pixelColor(footer.left, footer.top), QColor(200, 0, 0)) << "its frame in the text colour";
    EXPECT_EQ(image.pixelColor(10, 10), QColor(128, 128, 128));
}

TEST_F(TextOverlaysTest, ABoxOverATenthOfTheAreaIsNotDrawn)
{
    TextOverlaySettings settings;
    settings.header.text = "a rather long header that needs a lot of room";
    settings.header.enabled = 1;
    RECT header{};
    const QImage small = Drawn(settings, 120, 40, &header, nullptr);
    EXPECT_TRUE(RectIsEmpty(header));
    EXPECT_EQ(small.pixelColor(60, 5), QColor(128, 128, 128));
    Drawn(settings, 1200, 800, &header, nullptr);
    EXPECT_FALSE(RectIsEmpty(header)) << "on a large picture it fits";
    EXPECT_EQ(header.top, 0);
}

TEST_F(TextOverlaysTest, AnEmptyEntryExpandsToNothing)
{
    TextOverlaySettings settings;
    settings.header.text = "<File:Name>";
    settings.header.enabled = 1;
    settings.footer.text = "kept while off";
    ASSERT_EQ(settings.Expand(nullptr, DirEntryRefCountPtr()), 1);
    EXPECT_TRUE(settings.header.text.empty());
    EXPECT_EQ(settings.footer.text, "kept while off");
    RECT header{};
    Drawn(settings, 400, 300, &header, nullptr);
    EXPECT_TRUE(RectIsEmpty(header));
}

class QuietDialog : public CTextOverlaysDlg {
public:
    using CTextOverlaysDlg::CTextOverlaysDlg;

protected:
    bool ChooseFont(QFont* font, COLORREF* color) override
    {
        *font = QFont("DejaVu Serif", 31);
        *color = RGB(1, 2, 3);
        return true;
    }
    bool ChooseColor(COLORREF* color) override
    {
        *color = RGB(4, 5, 6);
        return true;
    }
};

TEST_F(TextOverlaysTest, TheDialogSavesOnOkOnlyAndFollowsItsSwitches)
{
    TextOverlaySettings stored;
    stored.header = SomePart("stored header", 2);
    stored.footer = SomePart("stored footer", 3);
    stored.footer.enabled = 0;
    ASSERT_EQ(stored.Save(kRoot, kViewerCaption), 1);

    {
        QuietDialog dialog(kViewerCaption, nullptr, nullptr);
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("檢視視窗之頁首/頁尾"));
        EXPECT_FALSE(dialog.Item(CTextOverlaysDlg::kFooterText)->isEnabled()) << "the footer is off";
        EXPECT_TRUE(dialog.Item(CTextOverlaysDlg::kHeaderText)->isEnabled());
        static_cast<QPushButton*>(dialog.Item(CTextOverlaysDlg::kHeaderFont))->click();
        static_cast<QPushButton*>(dialog.Item(CTextOverlaysDlg::kHeaderColor))->click();
        static_cast<QPlainTextEdit*>(dialog.Item(CTextOverlaysDlg::kHeaderText))->setPlainText("changed");
        dialog.OnCancel();
    }
    TextOverlaySettings afterCancel;
    afterCancel.Load(kRoot, kViewerCaption);
    ExpectSame(afterCancel.header, stored.header);

    QuietDialog dialog(kViewerCaption, nullptr, nullptr);
    dialog.OnInitDialog();
    static_cast<QCheckBox*>(dialog.Item(CTextOverlaysDlg::kFooterEnabled))->click();
    EXPECT_TRUE(dialog.Item(CTextOverlaysDlg::kFooterText)->isEnabled());
    static_cast<QComboBox*>(dialog.Item(CTextOverlaysDlg::kFooterAlign))->setCurrentIndex(2);
    static_cast<QPushButton*>(dialog.Item(CTextOverlaysDlg::kFooterFont))->click();
    {
        ProgramHelpRecorder help;
        static_cast<QPushButton*>(dialog.Item(CTextOverlaysDlg::kHelpButton))->click();
        // F1 on the footer's template names the same topic as the header's.
        QWidget* footerText = dialog.Item(CTextOverlaysDlg::kFooterText);
        footerText->setFocus();
        uitest::PressKey(footerText, Qt::Key_F1);
        EXPECT_EQ(help.Topics(), (std::vector<int>{11200, 11204}));
    }
    dialog.OnOK();
    TextOverlaySettings afterOk;
    afterOk.Load(kRoot, kViewerCaption);
    EXPECT_EQ(afterOk.footer.enabled, 1);
    EXPECT_EQ(afterOk.footer.horzPos, 2);
    EXPECT_EQ(afterOk.footer.font, QFont("DejaVu Serif", 31));
    EXPECT_EQ(afterOk.footer.textColor, RGB(1, 2, 3));
    ExpectSame(afterOk.header, stored.header);

    QuietDialog slides(kSlideShowCaption, nullptr, nullptr);
    slides.OnInitDialog();
    EXPECT_EQ(slides.windowTitle(), QStringLiteral("投影片標題"));
}

} // namespace
