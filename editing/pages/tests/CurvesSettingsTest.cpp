// The curves page's values: the "Curves" document in its stored order and the refusal of
// stored documents that would overrun or disorder the point lists.

#include "editing/pages/CurvesSettings.h"

#include "editing/manager/CommandDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool ReadInto(CurvesSettings& values, const std::string& text)
{
    CommandDocument document;
    FilterSettings settings;
    settings.SetData(static_cast<int>(text.size() + 1), text.c_str());
    document.ReadSettings(settings);
    return values.Read(document);
}

TEST(CurvesSettings, FreshAndResetCurvesAreTheIdentity)
{
    CurvesSettings values;
    EXPECT_FALSE(values.IsModified());
    values.points[CurvesSettings::kMaster] = {{0, 197}, {90, 60}, {191, 0}};
    values.points[0] = {{0, 190}, {191, 0}};
    EXPECT_TRUE(values.IsModified());
    values.ResetCurves();
    EXPECT_FALSE(values.IsModified());
    for (const auto& p : values.points)
        EXPECT_EQ(p, CurvesSettings::Identity());
}

TEST(CurvesSettings, RedCurveRoundTripsWithBluePointsFirst)
{
    CurvesSettings values;
    values.points[0] = {{0, 197}, {50, 120}, {140, 30}, {191, 0}};
    values.points[1] = {{10, 197}, {191, 5}};
    values.currentChannel = 1;
    values.currentSelection = 0;
    values.showHistogram = 0;
    const std::string text = values.Document(1);
    EXPECT_LT(text.find("\"BlueNodesX0\""), text.find("\"RedNodesX0\""));
    EXPECT_LT(text.find("\"NumBlueNodes\""), text.find("\"NumRedNodes\""));
    EXPECT_NE(text.find("\"RedNodesY3\""), std::string::npos);

    CurvesSettings back;
    ASSERT_TRUE(ReadInto(back, text));
    EXPECT_EQ(back.points[0], values.points[0]);
    EXPECT_EQ(back.points[1], values.points[1]);
    EXPECT_EQ(back.points[2], CurvesSettings::Identity());
    EXPECT_EQ(back.currentChannel, 1) << "the blue curve is edited";
    EXPECT_EQ(back.currentSelection, 0) << "while the list shows RGB";
    EXPECT_EQ(back.showHistogram, 0);
}

TEST(CurvesSettings, DocumentsThatBreakAPointListAreRefused)
{
    CurvesSettings edited;
    edited.points[0] = {{0, 197}, {80, 40}, {191, 0}};
    const CurvesSettings::Points kept = edited.points[0];

    auto withRed = [](CurvesSettings::Points red) {
        CurvesSettings source;
        source.points[0] = std::move(red);
        return source.Document(0);
    };
    CurvesSettings::Points many;
    for (int i = 0; i < 300; ++i)
        many.emplace_back(i, 197 - i % 197);
    const std::string refused[] = {
        withRed(many),                                      // 300 points
        withRed({{0, 197}}),                                // one point
        withRed({{0, 197}, {90, 50}, {90, 10}, {191, 0}}),  // a repeated x
        withRed({{0, 197}, {120, 50}, {60, 10}, {191, 0}}), // out of order
        "not a document",
    };
    for (const std::string& text : refused) {
        CurvesSettings values = edited;
        EXPECT_FALSE(ReadInto(values, text));
        EXPECT_EQ(values.points[0], kept);
    }
}

} // namespace
