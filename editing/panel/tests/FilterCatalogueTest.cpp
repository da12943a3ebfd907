// The filter catalogue: its categories and entries as the tables give them, the lookups by key
// and name, the page index an entry gets with and without the photo editor, and rebuilding.

#include "editing/panel/FilterCatalogue.h"

#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

FilterCatalogue& Built()
{
    static FilterCatalogue catalogue = [] {
        FilterCatalogue c;
        c.Build();
        return c;
    }();
    return catalogue;
}

TEST(FilterCatalogue, CategoriesByTypeKeyAndName)
{
    const struct {
        const char* key;
        const char* name;
        int count;
    } rows[] = {
        {"COLOR", "色彩", 4},
        {"EXPOSURE", "曝光", 3},
        {"SHARPNESS", "清晰", 3},
        {"NOISE", "雜點", 2},
        {"EFFECTS", "效果", 1},
        {"ROTATE", "旋轉", 2},
        {"RESIZE", "調整大小", 1},
        {"REDEYE", "紅眼", 1},
        {"CROP", "裁切", 1},
        {"BUBBLETEXT", "添加文字", 1},
        {"DISTORT", "變形", 7},
        {"ARTISTIC", "藝術效果", 14},
        {"EDGES", "邊緣", 1},
        {"USER_DEFINED", "使用者自訂", 1},
        {"EFFECTS_COLOR", "色彩效果", 4},
        {"LIGHT", "光源", 1},
    };
    ASSERT_EQ(std::size(rows), std::size_t{kFilterCategoryCount});
    for (int type = 0; type < kFilterCategoryCount; ++type) {
        const auto& row = rows[type];
        EXPECT_STREQ(CategoryKey(type), row.key);
        FilterCategory* category = Built().GetCategory(type);
        ASSERT_NE(category, nullptr);
        EXPECT_EQ(category->type, type);
        EXPECT_EQ(category->name, row.name) << row.key;
        EXPECT_EQ(category->Count(), row.count) << row.key;
        EXPECT_EQ(Built().FindCategoryByName(row.name), category) << row.key;
        for (int i = 0; i < category->Count(); ++i) {
            const FilterEntry& entry = category->entries[static_cast<std::size_t>(i)];
            EXPECT_EQ(entry.id, i) << row.key;
            EXPECT_EQ(entry.categoryName, row.name) << row.key;
            EXPECT_EQ(entry.name.empty(), type == 4) << row.key << " " << i;
        }
    }
    for (int outside : {-1, 16})
        EXPECT_EQ(CategoryKey(outside), nullptr);
    EXPECT_EQ(Built().GetCategory(16), nullptr);
    EXPECT_EQ(Built().GetCategory(-1), nullptr);
    EXPECT_EQ(Built().FindCategoryByName("COLOR"), nullptr); // keys are not display names
}

TEST(FilterCatalogue, EntriesCarryTheirFlagsIconsAndFormats)
{
    const struct {
        const char* name;
        int type, id, iconId;
        std::vector<int> formats;
        int opensSheet, photoEditorOnly;
    } rows[] = {
        {"HSL", 0, 0, 0, {40}, 1, 0},           {"亮度", 1, 1, 0, {40, 72}, 1, 0},
        {"鏡像", 10, 0, 26135, {40}, 1, 1},     {"漩渦狀", 10, 6, 26134, {40}, 1, 1},
        {"浮雕", 11, 4, 26153, {40}, 1, 0},     {"油畫", 11, 6, 26147, {40}, 1, 0},
        {"素描", 11, 13, 26152, {40}, 0, 0},    {"邊緣偵測", 12, 0, 26156, {40}, 0, 0},
        {"底片", 14, 2, 26158, {40}, 0, 0},     {"日光效果", 14, 1, 26160, {40}, 1, 1},
        {"太陽亮斑", 15, 0, 26161, {40}, 1, 1},
    };
    for (const auto& row : rows) {
        FilterEntry* entry = Built().FindEntry(row.name);
        ASSERT_NE(entry, nullptr) << row.name;
        EXPECT_EQ(entry, &Built().GetCategory(row.type)->entries[static_cast<std::size_t>(row.id)]) << row.name;
        EXPECT_EQ(entry->iconId, row.iconId) << row.name;
        EXPECT_EQ(entry->formats, row.formats) << row.name;
        EXPECT_EQ(entry->FormatCount(), static_cast<int>(row.formats.size())) << row.name;
        EXPECT_EQ(entry->opensSheet, row.opensSheet) << row.name;
        EXPECT_EQ(entry->photoEditorOnly, row.photoEditorOnly) << row.name;
    }
}

// Display names: a category is found whatever the case of its letters, an entry only as written.
// A module whose names have Latin letters shows the difference.
TEST(FilterCatalogue, CategoryLookupIgnoresCaseEntryLookupDoesNot)
{
    FilterEntry* hsl = Built().FindEntry("HSL");
    ASSERT_NE(hsl, nullptr);
    EXPECT_EQ(hsl, &Built().GetCategory(0)->entries[0]);
    EXPECT_EQ(Built().FindEntry("hsl"), nullptr);
    EXPECT_EQ(Built().GetCategory(0)->FindEntry("Hsl"), nullptr);

    static const StringResource kLatin[] = {{26625, "Colour"}, {26794, "Artistic"}, {26635, "HSL"}};
    FilterCatalogue latin(RegisterStringTable("FilterCatalogueTest", kLatin));
    latin.Build();
    EXPECT_EQ(latin.FindCategoryByName("COLOUR"), latin.GetCategory(0));
    EXPECT_EQ(latin.FindCategoryByName("aRTISTIC"), latin.GetCategory(11));
    EXPECT_EQ(latin.FindCategoryByName("Artistic "), nullptr);
    EXPECT_NE(latin.FindEntry("HSL"), nullptr);
    EXPECT_EQ(latin.FindEntry("hsl"), nullptr);
    EXPECT_EQ(latin.GetCategory(0)->entries[0].categoryName, "Colour");
}

// The effects browser's entry has no name: no lookup by a name finds it.
TEST(FilterCatalogue, TheEffectsEntryHasNoName)
{
    const FilterEntry& browser = Built().GetCategory(4)->entries[0];
    EXPECT_TRUE(browser.name.empty());
    for (const char* name : {"效果", "EFFECTS", " "})
        EXPECT_EQ(Built().FindEntry(name), nullptr) << name;
}

// Oil paint is entry 6 of the artistic sheet: only emboss precedes it among the pages offered
// without the photo editor.
TEST(FilterCatalogue, PageIndexWithAndWithoutThePhotoEditor)
{
    const FilterCategory& artistic = *Built().GetCategory(11);
    ASSERT_EQ(artistic.entries[6].name, "油畫");
    const struct {
        int type, n;
        BOOL installed;
        int offered;
    } rows[] = {
        {11, 6, FALSE, 1},  {11, 6, TRUE, 6},   {11, 4, FALSE, 0}, {11, 14, FALSE, 4},
        {10, 7, FALSE, 0},  {10, 7, TRUE, 7},   {0, 3, FALSE, 3},  {11, 0, TRUE, 0},
        {11, 99, TRUE, 14}, {14, 99, FALSE, 2}, {11, -1, TRUE, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Built().GetCategory(row.type)->CountOffered(row.n, row.installed), row.offered)
            << row.type << " " << row.n << " " << row.installed;
}

TEST(FilterCatalogue, InitialisingAgainLeavesOneSetOfEntries)
{
    FilterCatalogue catalogue;
    EXPECT_EQ(catalogue.GetCategory(11)->Count(), 0);
    catalogue.Build();
    catalogue.Build();
    FilterCategory& artistic = *catalogue.GetCategory(11);
    artistic.Init(11);
    EXPECT_EQ(artistic.Count(), 14);
    EXPECT_EQ(artistic.entries.back().name, "素描");
    artistic.Init(5);
    EXPECT_EQ(artistic.type, 5);
    EXPECT_EQ(artistic.Count(), 2);
    artistic.Init(16);
    EXPECT_EQ(artistic.Count(), 0);
    EXPECT_TRUE(artistic.name.empty());
}

TEST(FilterCatalogue, IconsLoadOnFirstUse)
{
    uitest::TestApplication();
    FilterCatalogue catalogue;
    catalogue.Build();
    FilterEntry& oil = catalogue.GetCategory(11)->entries[6];
    EXPECT_TRUE(oil.icon.isNull());
    const QIcon icon = oil.GetIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_FALSE(oil.icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
    EXPECT_TRUE(catalogue.GetCategory(0)->entries[0].GetIcon().isNull());
    // Every effect's icon group is there.
    for (FilterCategory* category : {catalogue.GetCategory(10), catalogue.GetCategory(11), catalogue.GetCategory(15)})
        for (FilterEntry& entry : category->entries)
            EXPECT_FALSE(entry.GetIcon().isNull()) << entry.name;
}

} // namespace
