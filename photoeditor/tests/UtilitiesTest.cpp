#include "photoeditor/Utilities.h"

#include "imaging/Dib.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"

#include <QMessageBox>
#include <gtest/gtest.h>

namespace {

TEST(AppTitle, EveryPlaceholderIsReplaced)
{
    EXPECT_EQ(ReplaceAppTitle("%APPTITLE% and %APPTITLE%"), "QOR Photo Editor and QOR Photo Editor");
    EXPECT_EQ(ReplaceAppTitle("plain text"), "plain text");
    EXPECT_EQ(ReplaceAll("aXa", "a", "aa"), "aaXaa"); // a replacement holding the token ends
    EXPECT_EQ(ReplaceAll("%APPTITLE%!", "%APPTITLE%", "QOR", 3), "QO");
    EXPECT_EQ(LoadTextWithTitle(PhotoEditorInstance(), IDS_PE_PROFILE_NAME, 256), "QOR Photo Editor\\31");
    EXPECT_EQ(LoadTextWithTitle(PhotoEditorInstance(), 1, 256), "");
}

TEST(FileNames, MakeFileNameSafe)
{
    struct Case {
        const char* text;
        const char* safe;
    } cases[] = {
        {"a/b:c", "a-b-c"}, {"abc", "abc"}, {"a//b", "a-b"}, {"/a|", "a"}, {"", ""}, {"<>", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeFileNameSafe(c.text), c.safe) << c.text;
}

TEST(FileNames, CompactPathForMenu)
{
    struct Case {
        const char* path;
        std::size_t maximum;
        bool keepName;
        const char* compact;
    } cases[] = {
        {"C:\\Folder1\\Folder2\\Folder3\\file.jpg", 30, false, "C:\\Folder1\\...\\file.jpg"},
        {"C:\\Folder1\\Folder2\\Folder3\\file.jpg", 20, false, "file.jpg"},
        {"C:\\Folder1\\Folder2\\Folder3\\file.jpg", 35, false, "C:\\Folder1\\Folder2\\Folder3\\file.jpg"},
        {"C:\\Folder1\\averyveryverylongname.jpg", 10, false, ""},
        {"C:\\Folder1\\averyveryverylongname.jpg", 10, true, "averyveryverylongname.jpg"},
        {"/home/user/Pictures/2024/summer/beach.jpg", 30, false, "/home/.../summer/beach.jpg"},
        {"\\\\server\\share\\a\\b\\c\\file.jpg", 27, false, "\\\\server\\share\\...\\file.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompactPathForMenu(c.path, c.maximum, c.keepName), c.compact) << c.path << " " << c.maximum;
}

TEST(Memory, CheckMemoryWarnsOnlyWhenAsked)
{
    uitest::TestApplication();
    int shown = 0;
    SetMessageBoxHook([&](QMessageBox&) {
        ++shown;
        return IDOK;
    });
    auto probe = [] { return std::uint64_t{1000}; };
    EXPECT_TRUE(CheckMemory(999, true, probe));
    EXPECT_FALSE(CheckMemory(1000, false, probe));
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(CheckMemory(5000, true, probe));
    EXPECT_EQ(shown, 1);
    SetMessageBoxHook(nullptr);
    EXPECT_GT(AvailableMemoryBytes(), 0u);
}

} // namespace

namespace {

TEST(ColorTable, ShortTablesAreFilledUpDeeperAndFullOnesLeftAlone)
{
    struct Case {
        WORD bits;
        DWORD used;
        bool expanded;
        DWORD after;
    } cases[] = {
        {8, 2, true, 256}, {4, 15, true, 16}, {1, 1, true, 2}, {8, 256, false, 256}, {4, 0, false, 0},
        {24, 0, false, 0},
    };
    RGBQUAD colours[256] = {};
    for (int i = 0; i < 256; ++i)
        colours[i].rgbRed = static_cast<BYTE>(i + 1);
    for (const Case& c : cases) {
        Dib picture;
        ASSERT_TRUE(picture.Create(3, 2, c.bits, c.used, c.used ? colours : nullptr)) << c.bits;
        picture.header->biClrUsed = c.used;
        EXPECT_EQ(ExpandColorTable(picture), c.expanded) << c.bits << " " << c.used;
        EXPECT_EQ(picture.header->biClrUsed, c.after) << c.bits << " " << c.used;
        if (c.expanded) {
            const auto* table = reinterpret_cast<const RGBQUAD*>(picture.header + 1);
            EXPECT_EQ(table[c.used - 1].rgbRed, c.used); // the entries it had
            for (DWORD i = c.used; i < c.after; ++i)
                EXPECT_EQ(table[i].rgbRed, 0) << i; // then black
            EXPECT_EQ(GetDibColorCount(picture.header), c.after);
        }
        picture.Free();
    }
}

} // namespace
