#include "platform/ui/SystemLook.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include <cstring>
#include <memory>

namespace {

TEST(SystemLook, WithoutAnApplicationClassicValuesAnswer)
{
    if (QCoreApplication::instance())
        GTEST_SKIP() << "another test of this run made the application object";
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
    EXPECT_EQ(GetSysColor(999), 0u);
    LOGFONT font;
    std::memset(&font, 0xAB, sizeof font);
    GetDefaultGuiFont(&font);
    EXPECT_LT(font.lfHeight, 0);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
    EXPECT_STREQ(font.lfFaceName, "Sans Serif");
    EXPECT_EQ(font.lfWidth, 0);
}

TEST(SystemLook, WithAnApplicationItsPaletteAndFontAnswer)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QGuiApplication> own;
    if (!QCoreApplication::instance())
        own = std::make_unique<QGuiApplication>(argc, argv);
    QFont savedFont = QGuiApplication::font();
    QPalette savedPalette = QGuiApplication::palette();

    QFont font("A Family Name That Is Longer Than Thirty-One Bytes 相片");
    font.setPixelSize(15);
    font.setBold(true);
    QGuiApplication::setFont(font);
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(1, 2, 3));
    QGuiApplication::setPalette(palette);

    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(1, 2, 3));
    LOGFONT record{};
    GetDefaultGuiFont(&record);
    EXPECT_EQ(record.lfHeight, -15);
    EXPECT_EQ(record.lfWeight, 700);
    EXPECT_LE(std::strlen(record.lfFaceName), 31u);
    EXPECT_EQ(std::strncmp(record.lfFaceName, "A Family Name", 13), 0);

    QGuiApplication::setFont(savedFont);
    QGuiApplication::setPalette(savedPalette);
}

}  // namespace

namespace {

TEST(SystemLook, LogFontsBecomeQtFonts)
{
    uitest::TestApplication();
    LOGFONT record{};
    record.lfHeight = -22;
    record.lfWeight = 700;
    record.lfItalic = 1;
    record.lfUnderline = 1;
    std::strcpy(record.lfFaceName, "Noto Serif");
    const QFont font = FontFromLogFont(record);
    EXPECT_EQ(font.pixelSize(), 22);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.underline());
    EXPECT_FALSE(font.strikeOut());
    EXPECT_EQ(font.family(), "Noto Serif");

    const QFont plain = FontFromLogFont(LOGFONT{});
    EXPECT_EQ(plain.family(), QGuiApplication::font().family()) << "no face: the interface font's";
    EXPECT_EQ(ToColorRef(ToQColor(RGB(1, 2, 3))), RGB(1, 2, 3));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), ToColorRef(QGuiApplication::palette().color(QPalette::Highlight)));
    EXPECT_NE(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}

}  // namespace
