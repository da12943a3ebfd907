#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
const StringResource kStrings[] = {
    {100, "Lumvex"},
    {101, "匯出 %s 表單至文字檔"},
};
}

TEST(Resources, LoadsByModuleAndId)
{
    HINSTANCE m = RegisterStringTable("ResTest", kStrings);
    EXPECT_EQ(FindModuleInstance("ResTest"), m);
    EXPECT_EQ(FindModuleInstance("Nobody"), nullptr);
    char buf[64];
    EXPECT_EQ(LoadString(m, 100, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "Lumvex");
    EXPECT_EQ(LoadString(m, 999, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(LoadString(nullptr, 100, buf, sizeof buf), 0);
}

TEST(Resources, CutsOnCharacterBoundaries)
{
    HINSTANCE m = RegisterStringTable("ResTest", kStrings);
    // "匯" is three bytes: a buffer of 6 holds "匯出" minus its last byte, so only "匯".
    const struct {
        int size;
        const char* expected;
    } cases[] = {{1, ""}, {3, ""}, {4, "匯"}, {6, "匯"}, {7, "匯出"}, {8, "匯出 "}};
    for (const auto& c : cases) {
        char buf[16];
        int n = LoadString(m, 101, buf, c.size);
        EXPECT_STREQ(buf, c.expected) << c.size;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
    }
}

TEST(Resources, AnIdGivenAnotherTextIsRecordedAsAClash)
{
    const StringResource first[] = {{200, "路徑太長"}, {201, "same"}};
    const StringResource second[] = {{200, "檔案清單工具列"}, {201, "same"}, {202, "new"}};
    const std::size_t before = StringTableClashes().size();
    RegisterStringTable("ClashTest", first);
    HINSTANCE m = RegisterStringTable("ClashTest", second);
    const std::vector<StringClash> clashes = StringTableClashes();
    ASSERT_EQ(clashes.size(), before + 1);
    EXPECT_EQ(clashes.back().module, "ClashTest");
    EXPECT_EQ(clashes.back().id, 200u);
    EXPECT_STREQ(clashes.back().earlier, "路徑太長");
    EXPECT_STREQ(clashes.back().later, "檔案清單工具列");
    EXPECT_STREQ(FindResourceString(m, 200), "檔案清單工具列");
}

TEST(Resources, BlobsAreFoundByTypeAndIdBesideTheStrings)
{
    static const unsigned char kPage[] = {'<', 'p', '>'};
    static const unsigned char kProgram[] = {'M', 'Z', 0, 1};
    static const unsigned char kNewer[] = {'M', 'Z', 2};
    const BinaryResource blobs[] = {{"#23", 565, kPage, sizeof kPage}, {"BINARY", 565, kProgram, sizeof kProgram}};
    HINSTANCE m = RegisterBinaryResources("BlobTest", blobs, 2);
    EXPECT_EQ(RegisterStringTable("BlobTest", kStrings), m);
    const BinaryResource* page = FindBinaryResource(m, "#23", 565);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->data, kPage);
    EXPECT_EQ(page->size, 3u);
    EXPECT_EQ(FindBinaryResource(m, "BINARY", 565)->data, kProgram);
    EXPECT_EQ(FindBinaryResource(m, "binary", 565), nullptr);
    EXPECT_EQ(FindBinaryResource(m, "#23", 566), nullptr);
    EXPECT_EQ(FindBinaryResource(nullptr, "#23", 565), nullptr);
    // Registered again, the later blob is found; the others stay.
    const BinaryResource again[] = {{"BINARY", 565, kNewer, sizeof kNewer}};
    RegisterBinaryResources("BlobTest", again, 1);
    EXPECT_EQ(FindBinaryResource(m, "BINARY", 565)->size, 3u);
    EXPECT_EQ(FindBinaryResource(m, "#23", 565)->data, kPage);
}
