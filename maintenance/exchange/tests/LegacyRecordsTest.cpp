// Folder roots and keywords as the import hands them to the catalogue.
#include "maintenance/exchange/LegacyRecords.h"

#include <gtest/gtest.h>

TEST(LegacyRecords, RootOfEachVolumeKind)
{
    LegacyTextDecoder decoder;
    struct Case {
        std::int32_t kind;
        std::string name, systemPath;
        LegacyRootFields expected;
    } cases[] = {
        {20, "C:", "C:\\", {"C:", "C:", "Local", "Local\\C:", "0000ABCD"}},
        {21, "server", "", {"\\\\server", "\\\\server", "Remote", "Remote\\server", "0000ABCD"}},
        {22, "CD", "E:\\", {"E:", "E:", "Removable", "Removable\\CD", "0000ABCD"}},
        {0, "odd", "X:\\", {"", "", "Local", "Local\\odd", "0000ABCD"}},
        // names from the file: decoded, and a "/" cannot add a path component
        {20, "\xA4\xA4/..", "\xA4\xA4\\dir\\", {"中\\dir", "中\\dir", "Local", "Local\\中_..", "0000ABCD"}},
    };
    for (const Case& c : cases) {
        CImageDBNode node;
        node.kind = c.kind, node.name = c.name, node.systemPath = c.systemPath, node.serial = 0xABCD;
        const LegacyRootFields got = RootFieldsFor(node, decoder);
        EXPECT_EQ(got.name, c.expected.name) << c.kind << c.name;
        EXPECT_EQ(got.systemPath, c.expected.systemPath) << c.name;
        EXPECT_EQ(got.rootType, c.expected.rootType) << c.name;
        EXPECT_EQ(got.dbRootPath, c.expected.dbRootPath) << c.name;
        EXPECT_EQ(got.discId, c.expected.discId) << c.name;
    }
    const LegacyRootFields disc = DiscRootFields("D-1", "Holiday");
    EXPECT_EQ(disc.name, "Holiday");
    EXPECT_EQ(disc.rootType, "Ambryx");
    EXPECT_EQ(disc.dbRootPath, "Ambryx\\Holiday");
    EXPECT_EQ(disc.discId, "D-1");
    EXPECT_LE(DiscRootFields("x", std::string(700, 'a')).dbRootPath.size(), 600u);
}

TEST(LegacyRecords, KeywordPieces)
{
    EXPECT_EQ(SplitLegacyKeywords("a;b c,d_"), (std::vector<std::string>{"a_b", "c_d"}));
    EXPECT_EQ(SplitLegacyKeywords(" x\tx\r\ny__ ;; "), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(SplitLegacyKeywords("").empty());
}
