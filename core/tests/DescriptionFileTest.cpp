#include "core/DescriptionFile.h"

#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(DescriptionFile, LinesLoadQuotedOrPlainAndBadLinesAreIgnored)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("descript.ion");
    WriteText(path,
              "\"my photo.jpg\" A day at the sea\r\n"
              "b.jpg second one\n"
              "noblank\r\n"
              "\"open quote.jpg text\r\n"
              "empty.jpg \r\n"
              "\"\" no name\r\n"
              "\"tight.jpg\"text\r"
              "A.JPG Upper case\r\n");
    DescriptionFile list(path, false, false, true);
    EXPECT_TRUE(list.IsLoaded());
    ASSERT_EQ(list.GetCount(), 4);
    ASSERT_NE(list.GetDescription("MY PHOTO.JPG"), nullptr);
    EXPECT_STREQ(list.GetDescription("my photo.jpg"), "A day at the sea");
    EXPECT_STREQ(list.GetDescription("b.jpg"), "second one");
    EXPECT_STREQ(list.GetDescription("tight.jpg"), "text");
    EXPECT_STREQ(list.GetDescription("a.jpg"), "Upper case");
    EXPECT_EQ(list.GetDescription("noblank"), nullptr);
    EXPECT_EQ(list.GetDescription("empty.jpg"), nullptr);
    const char* order[] = {"tight.jpg", "my photo.jpg", "b.jpg", "A.JPG"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list[i]->name, order[i]) << "descending without regard to case";
}

TEST(DescriptionFile, ChangesAreWrittenBackInDescendingOrderAndOnlyWhenMade)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("descript.ion");
    {
        DescriptionFile list(path, false, false, true);
        EXPECT_FALSE(list.IsLoaded()) << "no file yet";
        EXPECT_EQ(list.SetDescription("a.jpg", "first"), 0);
        EXPECT_EQ(list.SetDescription("c.jpg", "third"), 0);
        EXPECT_EQ(list.SetDescription("b.jpg", "second"), 1);
        list.SetDescription("my photo.jpg", "quoted");
        list.SetDescription("B.JPG", "replaced");
        EXPECT_EQ(list.GetCount(), 4) << "another case replaces";
    }
    const std::string written = "\"my photo.jpg\" quoted\r\nc.jpg third\r\nB.JPG replaced\r\na.jpg first\r\n";
    EXPECT_EQ(testsupport::ReadFile(path), written);

    // An unchanged object leaves the file alone, even its time and mode.
    ASSERT_EQ(chmod(path.c_str(), 0400), 0);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    {
        DescriptionFile list(path, true, false, true);
        EXPECT_STREQ(list.GetDescription("my photo.jpg"), "quoted");
    }
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);

    // A rewrite replaces the file whole: the old file stays intact until the new one is complete.
    {
        DescriptionFile list(path, false, false, true);
        list.SetDescription("d.jpg", nullptr);
    }
    EXPECT_EQ(testsupport::ReadFile(path), "\"my photo.jpg\" quoted\r\nd.jpg \r\nc.jpg third\r\nB.JPG replaced\r\na.jpg first\r\n");
}

TEST(DescriptionFile, LinesInTheLegacyCodePageAreReadAsUtf8)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("descript.ion");
    // "港口" in code page 950, a UTF-8 line, and a line that is neither.
    WriteText(path, "a.jpg \xB4\xE4\xA4\x66\r\n"
                    "b.jpg \xE6\xB8\xAF\xE5\x8F\xA3\r\n"
                    "c.jpg \xFF\xFF\r\n");
    DescriptionFile list(path, false, false, true);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_STREQ(list.GetDescription("a.jpg"), "\xE6\xB8\xAF\xE5\x8F\xA3");
    EXPECT_STREQ(list.GetDescription("b.jpg"), "\xE6\xB8\xAF\xE5\x8F\xA3");
    EXPECT_STREQ(list.GetDescription("c.jpg"), "\xFF\xFF") << "kept as it is";
}
