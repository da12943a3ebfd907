#include "core/AlphaBitmaps.h"

#include "platform/ui/ImageResources.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <array>
#include <cstring>
#include <vector>

namespace {

using Pixel = std::array<BYTE, 4>; // blue, green, red, alpha

// A 32-bit bottom-up section whose rows are given from the top.
HBITMAP Section(const std::vector<std::vector<Pixel>>& rows)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = LONG(rows[0].size());
    header.biHeight = LONG(rows.size());
    header.biPlanes = 1;
    header.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(&header, nullptr, &bits);
    for (std::size_t y = 0; y < rows.size(); ++y)
        std::memcpy(static_cast<BYTE*>(bits) + rows[0].size() * 4 * (rows.size() - 1 - y), rows[y].data(),
                    rows[0].size() * 4);
    return section;
}

// The section's pixel at (x, y) counted from the top.
Pixel At(HBITMAP section, int x, int y)
{
    DIBSECTION ds{};
    EXPECT_TRUE(GetDibSection(section, &ds));
    EXPECT_GT(ds.dsBmih.biHeight, 0);
    const auto* row = static_cast<const BYTE*>(ds.dsBits) + std::size_t(ds.dsBmih.biWidth) * 4 * (ds.dsBmih.biHeight - 1 - y);
    Pixel pixel;
    std::memcpy(pixel.data(), row + 4 * x, 4);
    return pixel;
}

constexpr Pixel kColour = {40, 100, 200, 128};
constexpr Pixel kOther = {0, 0, 255, 255};

TEST(AlphaBitmaps, PremultipliesPerModeKeepingAlphaAndOrientation)
{
    HBITMAP source = Section({{kOther, kColour}, {kOther, kOther}, {kOther, kColour}});
    struct Case {
        int mode;
        Pixel expected;
    };
    // Grey 255 x sqrt(0.587 G + 0.299 R + 0.114 B) / 255) is 177; dark 255 x (c / 255)^1.4.
    for (const Case& c : {Case{ALPHA_DRAW_NORMAL, {20, 50, 100, 128}}, Case{ALPHA_DRAW_GREY, {88, 88, 88, 128}},
                          Case{ALPHA_DRAW_DARK, {9, 34, 90, 128}}}) {
        HBITMAP column = ToPremultipliedBitmap(source, 1, 0, 1, 3, c.mode);
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(At(column, 0, 0), c.expected) << c.mode;
        EXPECT_EQ(At(column, 0, 2), c.expected) << c.mode;
        EXPECT_EQ(At(column, 0, 1)[3], 255) << c.mode;
        DeleteObject(column);
    }
    HBITMAP whole = ToPremultipliedBitmap(source, 0, 0, 0, 0, ALPHA_DRAW_NORMAL);
    DIBSECTION ds{};
    ASSERT_TRUE(GetDibSection(whole, &ds));
    EXPECT_EQ(ds.dsBmih.biWidth, 2);
    EXPECT_EQ(ds.dsBmih.biHeight, 3);
    DeleteObject(whole);
    // A rectangle reaching past the source reads nothing.
    for (auto [x, y, w, h] : {std::array{1, 0, 2, 1}, std::array{0, 1, 1, 3}, std::array{-1, 0, 1, 1}})
        EXPECT_EQ(ToPremultipliedBitmap(source, x, y, w, h, ALPHA_DRAW_NORMAL), nullptr);
    DeleteObject(source);
}

TEST(AlphaBitmaps, DrawsBlendedByPixelAndConstantAlpha)
{
    constexpr Pixel kPremultiplied = {20, 50, 100, 128};
    struct Case {
        Pixel pixel;
        BYTE constantAlpha;
        bool premultiplied;
        QColor expected;
    };
    // Over white: 100 + 255 x (1 - 128 / 255) = 227 (red channel of the premultiplied 100); a
    // premultiplied pixel is drawn as it is.
    for (const Case& c : {Case{kColour, 255, false, QColor(227, 177, 147)}, Case{kColour, 0, false, QColor(Qt::white)},
                          Case{kPremultiplied, 255, true, QColor(227, 177, 147)}}) {
        HBITMAP source = Section({{c.pixel, kOther}});
        QImage canvas(4, 4, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            DeviceContext dc(painter);
            EXPECT_TRUE(DrawBitmapAlpha(&dc, 0, 0, 1, 1, 2, 3, source, ALPHA_DRAW_NORMAL, c.premultiplied,
                                        c.constantAlpha));
        }
        const QColor drawn = canvas.pixelColor(2, 3);
        EXPECT_NEAR(drawn.red(), c.expected.red(), 1) << int(c.constantAlpha) << c.premultiplied;
        EXPECT_NEAR(drawn.green(), c.expected.green(), 1);
        EXPECT_NEAR(drawn.blue(), c.expected.blue(), 1);
        EXPECT_EQ(canvas.pixelColor(3, 3), QColor(Qt::white));
        DeleteObject(source);
    }
    HBITMAP source = Section({{kColour, kOther}});
    QImage canvas(1, 1, QImage::Format_RGB32);
    QPainter painter(&canvas);
    DeviceContext dc(painter);
    EXPECT_FALSE(DrawBitmapAlpha(&dc, 1, 0, 2, 1, 0, 0, source, ALPHA_DRAW_GREY, false, 255));
    DeleteObject(source);
}

TEST(AlphaBitmaps, IconPictureOfExactlyThatSizeWith32Bits)
{
    HINSTANCE module = RegisterStringTable("AlphaBitmapsTest", nullptr, 0);
    QImage palette(16, 16, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(1, 2, 3)});
    palette.fill(0);
    QImage colour(32, 32, QImage::Format_ARGB32);
    colour.fill(qRgba(200, 100, 40, 128));
    colour.setPixel(0, 0, qRgba(10, 20, 30, 255));
    RegisterIconGroup(module, 7, {palette, colour});

    EXPECT_EQ(LoadIconAsAlphaBitmap(module, 7, 16, 16, false), nullptr);
    EXPECT_EQ(LoadIconAsAlphaBitmap(module, 8, 32, 32, false), nullptr);
    HBITMAP plain = LoadIconAsAlphaBitmap(module, 7, 32, 32, false);
    HBITMAP premultiplied = LoadIconAsAlphaBitmap(module, 7, 32, 32, true);
    ASSERT_TRUE(plain && premultiplied);
    EXPECT_EQ(At(plain, 0, 0), (Pixel{30, 20, 10, 255}));
    EXPECT_EQ(At(plain, 5, 31), kColour);
    EXPECT_EQ(At(premultiplied, 5, 31), (Pixel{20, 50, 100, 128}));
    DeleteObject(plain);
    DeleteObject(premultiplied);
}

TEST(AlphaBitmaps, GradientRunsFromTheFirstColourToTheSecond)
{
    for (bool horizontal : {true, false}) {
        QImage canvas(101, 101, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        {
            QPainter painter(&canvas);
            DeviceContext dc(painter);
            EXPECT_TRUE(DrawGradientRect(&dc, RECT{0, 0, 101, 101}, RGB(255, 0, 0), RGB(0, 0, 255), horizontal));
            EXPECT_FALSE(DrawGradientRect(&dc, RECT{5, 5, 5, 9}, RGB(0, 0, 0), RGB(0, 0, 0), horizontal));
        }
        const auto along = [&](int t) { return horizontal ? canvas.pixelColor(t, 50) : canvas.pixelColor(50, t); };
        const auto across = [&](int t) { return horizontal ? canvas.pixelColor(50, t) : canvas.pixelColor(t, 50); };
        EXPECT_GE(along(0).red(), 250) << horizontal;
        EXPECT_GE(along(100).blue(), 250) << horizontal;
        EXPECT_NEAR(along(50).red(), 128, 4) << horizontal;
        EXPECT_EQ(across(0), across(100)) << horizontal;
    }
}

} // namespace
