// The scaled-copy cache: copies are reused by size, the least recently used one goes first, a
// 24-bit conversion of a deep picture is answered only where a conversion is allowed, and a copy
// that could not be made leaves the cache as it was.

#include "editing/manager/CachedScaledImageFactory.h"

#include "imaging/ZoomRender.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using DibPtr = std::unique_ptr<Dib, void (*)(Dib*)>;

DibPtr Gradient(int width, int height)
{
    DibPtr dib(NewDib(width, height, 24), DeleteDib);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dib->SetPixel24(x, y, (x * 16) | ((y * 20) << 8) | (((x + y) * 8) << 16));
    return dib;
}

using Sizes = std::vector<std::tuple<int, int, bool>>;

Sizes Held(const CCachedScaledImageFactory& factory)
{
    Sizes out;
    for (const auto& s : factory.CachedSizes())
        out.emplace_back(s.width, s.height, s.converted);
    return out;
}

bool SameBytes(const Dib& a, const Dib& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
           a.header->biBitCount == b.header->biBitCount && a.GetImageSize() == b.GetImageSize() &&
           std::memcmp(a.bits, b.bits, a.GetImageSize()) == 0;
}

TEST(CachedScaledImageFactory, TheSameSizeIsScaledOnce)
{
    DibPtr source = Gradient(16, 12);
    CCachedScaledImageFactory factory(source.get(), 2);
    Dib* first = factory.GetScaled(8, 6, FALSE);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(factory.GetScaled(8, 6, FALSE), first);
    EXPECT_EQ(factory.GetScaled(8, 6, TRUE), first);
    EXPECT_EQ(Held(factory), (Sizes{{8, 6, false}}));
    // The whole picture at that size, in colour.
    Dib expected;
    ASSERT_TRUE(ScaleDibForView(source.get(), &expected, 8, 6));
    EXPECT_TRUE(SameBytes(*first, expected));
    expected.Free();
}

TEST(CachedScaledImageFactory, TheLeastRecentlyUsedCopyGoes)
{
    DibPtr source = Gradient(16, 12);
    CCachedScaledImageFactory factory(source.get(), 2);
    Dib* a = factory.GetScaled(8, 6, FALSE);
    factory.GetScaled(4, 3, FALSE);
    EXPECT_EQ(factory.GetScaled(8, 6, FALSE), a);
    Dib* c = factory.GetScaled(2, 2, FALSE);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Held(factory), (Sizes{{2, 2, false}, {8, 6, false}}));
    EXPECT_EQ(factory.GetScaled(8, 6, FALSE), a);
    EXPECT_EQ(Held(factory), (Sizes{{8, 6, false}, {2, 2, false}}));
}

// Deep pictures: a conversion serves only requests that allow one; an unconverted copy of the
// same size is then made and kept beside it, and serves both kinds from then on.
TEST(CachedScaledImageFactory, ConvertedCopiesOnlyWhereAllowed)
{
    DibPtr colour = Gradient(16, 12);
    DibPtr deep(colour->Convert24To64(), DeleteDib);
    DibPtr grey16(colour->Convert24ToGrey16(), DeleteDib);
    const struct {
        const char* name;
        const Dib* source;
        PixelFormat unconverted;
    } cases[] = {{"64-bit", deep.get(), PF_RGB48}, {"16-bit grey", grey16.get(), PF_GREY16}};
    for (const auto& c : cases) {
        CCachedScaledImageFactory factory(c.source, 2);
        Dib* converted = factory.GetScaled(8, 6, TRUE);
        ASSERT_NE(converted, nullptr) << c.name;
        EXPECT_EQ(converted->GetPixelFormat(), PF_RGB24) << c.name;
        Dib* plain = factory.GetScaled(8, 6, FALSE);
        ASSERT_NE(plain, nullptr) << c.name;
        EXPECT_NE(plain, converted) << c.name;
        EXPECT_EQ(plain->GetPixelFormat(), c.unconverted) << c.name;
        EXPECT_EQ(Held(factory), (Sizes{{8, 6, false}, {8, 6, true}})) << c.name;
        EXPECT_EQ(factory.GetScaled(8, 6, TRUE), plain) << c.name;
    }
}

// A size that cannot be made answers null and keeps both good copies.
TEST(CachedScaledImageFactory, AFailedCopyIsNotCached)
{
    DibPtr source = Gradient(16, 12);
    CCachedScaledImageFactory factory(source.get(), 2);
    Dib* a = factory.GetScaled(8, 6, FALSE);
    Dib* b = factory.GetScaled(4, 3, FALSE);
    EXPECT_EQ(factory.GetScaled(70000, 70000, FALSE), nullptr);
    EXPECT_EQ(factory.GetScaled(0, 3, FALSE), nullptr);
    EXPECT_EQ(Held(factory), (Sizes{{4, 3, false}, {8, 6, false}}));
    EXPECT_EQ(factory.GetScaled(8, 6, FALSE), a);
    EXPECT_EQ(factory.GetScaled(4, 3, FALSE), b);

    CCachedScaledImageFactory empty(nullptr, 2);
    EXPECT_EQ(empty.GetScaled(8, 6, FALSE), nullptr);
    EXPECT_TRUE(empty.CachedSizes().empty());
}

// Sources other than 24-bit colour: the nearest pixel at their own depth, or the high-quality
// filter, which gives colour.
TEST(CachedScaledImageFactory, TheQualityFlagChoosesTheFilter)
{
    RGBQUAD colours[16] = {};
    for (int i = 0; i < 16; ++i)
        colours[i] = {BYTE(i * 16), BYTE(255 - i * 16), BYTE(i * 5), 0};
    DibPtr palette(NewDib(16, 12, 4, 16, colours), DeleteDib);
    for (int quality : {0, 1}) {
        CCachedScaledImageFactory factory(palette.get(), 2);
        factory.SetQuality(quality);
        Dib* copy = factory.GetScaled(8, 6, TRUE);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->header->biBitCount, quality ? 24 : 4) << quality;
        EXPECT_EQ(Held(factory), (Sizes{{8, 6, false}})) << quality;
    }
}

} // namespace
