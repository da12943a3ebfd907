#include "printlayout/engine/Dimensions.h"
#include "printlayout/engine/Units.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Units, RealUnitsPerUnitRoundTrip)
{
    EXPECT_DOUBLE_EQ(ConvertUnits(1.0, engine::UNIT_INCH, engine::UNIT_REAL), 2540.0);
    EXPECT_DOUBLE_EQ(ConvertUnits(25.4, engine::UNIT_MILLIMETRE, engine::UNIT_REAL), 2540.0);
    EXPECT_DOUBLE_EQ(ConvertUnits(1.0, engine::UNIT_INCH, engine::UNIT_MILLIMETRE), 25.4);
    for (int from = 0; from < engine::kUnitTypeCount; ++from)
        for (int to = 0; to < engine::kUnitTypeCount; ++to)
            EXPECT_NEAR(ConvertUnits(ConvertUnits(8.5, from, to), to, from), 8.5, 1e-12) << from << "->" << to;
}

TEST(Units, NamesAreTwoLettersAndDistinct)
{
    // The page XML finds a value's unit by the last two characters of its text.
    EXPECT_STREQ(GetUnitName(engine::UNIT_INCH), "in");
    EXPECT_STREQ(GetUnitName(engine::UNIT_MILLIMETRE), "mm");
    for (int u = 0; u < engine::kUnitTypeCount; ++u) {
        EXPECT_EQ(std::strlen(GetUnitName(u)), 2u);
        for (int v = u + 1; v < engine::kUnitTypeCount; ++v)
            EXPECT_STRNE(GetUnitName(u), GetUnitName(v));
    }
}

TEST(Units, UnknownUnitTypeIsReadAsRealUnits)
{
    for (int bad : {-1, 3, 1000}) {
        EXPECT_DOUBLE_EQ(GetUnitConversion(bad), 1.0);
        EXPECT_STREQ(GetUnitName(bad), GetUnitName(engine::UNIT_REAL));
        EXPECT_EQ(GetUnitRulerSteps(bad).minor, GetUnitRulerSteps(engine::UNIT_REAL).minor);
    }
}

TEST(PageDim, SetUnitTypeKeepsTheLength)
{
    CPageDim letter(8.5, 11.0, engine::UNIT_INCH);
    EXPECT_DOUBLE_EQ(letter.GetRealWidth(), 21590.0);
    letter.SetUnitType(engine::UNIT_MILLIMETRE);
    EXPECT_EQ(letter.GetUnitType(), engine::UNIT_MILLIMETRE);
    EXPECT_DOUBLE_EQ(letter.GetWidth(), 215.9);
    EXPECT_DOUBLE_EQ(letter.GetHeight(), 279.4);
    EXPECT_DOUBLE_EQ(letter.GetRealHeight(), 27940.0);
    letter.SetUnitType(engine::UNIT_REAL);
    EXPECT_DOUBLE_EQ(letter.GetWidth(), 21590.0);
    letter.SetUnitType(7);
    EXPECT_EQ(letter.GetUnitType(), engine::UNIT_REAL);
    EXPECT_DOUBLE_EQ(letter.GetWidth(), 21590.0);
}

TEST(PageDim, IsAPlainRecordOfWidthHeightAndUnit)
{
    CPageDim grid(0.25, 0.5, engine::UNIT_INCH);
    unsigned char bytes[sizeof grid];
    std::memcpy(bytes, &grid, sizeof grid);
    CPageDim back;
    std::memcpy(&back, bytes, sizeof back);
    EXPECT_EQ(back, grid);
}

TEST(MarginDim, RealValuesFollowTheUnit)
{
    CMarginDim half(0.5, 0.5, 0.5, 0.5, engine::UNIT_INCH);
    EXPECT_DOUBLE_EQ(half.GetRealLeft(), 1270.0);
    half.SetRealLeft(2540.0);
    EXPECT_DOUBLE_EQ(half.GetLeft(), 1.0);
    half.SetUnitType(engine::UNIT_MILLIMETRE);
    EXPECT_DOUBLE_EQ(half.GetLeft(), 25.4);
    EXPECT_DOUBLE_EQ(half.GetRealBottom(), 1270.0);
}

TEST(ToolDim, InflateAndMoveAsTheGeneratorsInset)
{
    // Inset by d: inflate by -2d, then move to x + d, y + d.
    CToolDim r(1000, 2000, 3000, 4000, engine::UNIT_REAL);
    const double d = 100;
    r.Inflate(-2 * d, -2 * d);
    r.Move(r.GetXPos() + d, r.GetYPos() + d);
    EXPECT_EQ(r, CToolDim(1100, 2100, 2800, 3800, engine::UNIT_REAL));
    r.Inflate(-10000, 0);
    EXPECT_DOUBLE_EQ(r.GetWidth(), 0.0);
    CToolDim inches(1, 1, 2, 2, engine::UNIT_INCH);
    EXPECT_DOUBLE_EQ(inches.GetRealRight(), 7620.0);
    inches.SetRealXPos(1270);
    EXPECT_DOUBLE_EQ(inches.GetXPos(), 0.5);
}

} // namespace
