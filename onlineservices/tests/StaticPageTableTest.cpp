// The static-page table's file: what Load keeps of it and how Save replaces it.

#include "onlineservices/StaticPageTable.h"

#include "platform/files/AtomicFile.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(StaticPageTable, SaveAfterLoadReproducesTheFileByteForByte)
{
    testsupport::TempDir dir("static-table");
    const std::string path = dir.file("StaticDefault.dat");
    const std::string text = "-00001/r/StaticPages/chose_not_to_connect.htm\n000000/r/StaticPages/cannot_connect.htm\n"
                             "000003/r/StaticPages/update page.htm\n999999/r/StaticPages/last.htm\n";
    ASSERT_EQ(files::AtomicWriteFile(path, text), ERROR_SUCCESS);
    veltora::StaticPageTable table;
    veltora::LoadStaticPageTable(path, table);
    EXPECT_EQ(table.size(), 4u);
    ASSERT_TRUE(veltora::SaveStaticPageTable(path, table));
    std::string saved;
    ASSERT_EQ(files::ReadWholeFile(path, &saved), ERROR_SUCCESS);
    EXPECT_EQ(saved, text);
}

TEST(StaticPageTable, SaveReplacesTheFileInsteadOfCuttingItInPlace)
{
    testsupport::TempDir dir("static-table");
    const std::string path = dir.file("StaticDefault.dat");
    ASSERT_EQ(files::AtomicWriteFile(path, "000000/old.htm\n"), ERROR_SUCCESS);
    // A reader that has the old file open still reads its contents: the old file was never
    // opened for writing.
    const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(veltora::SaveStaticPageTable(path, {{0, "/new.htm"}}));
    char before[64] = {};
    const ssize_t got = ::pread(reader, before, sizeof before - 1, 0);
    ::close(reader);
    std::string after;
    files::ReadWholeFile(path, &after);
    EXPECT_EQ(std::string(before, got > 0 ? static_cast<std::size_t>(got) : 0), "000000/old.htm\n");
    EXPECT_EQ(after, "000000/new.htm\n");
}

TEST(StaticPageTable, ALineLongerThanTheLimitEndsTheReading)
{
    testsupport::TempDir dir("static-table");
    const std::string path = dir.file("StaticDefault.dat");
    const std::string longLine = "000002/" + std::string(253, 'x');
    ASSERT_EQ(files::AtomicWriteFile(path, "000001/a.htm\n" + longLine + "\n000003/c.htm\n"), ERROR_SUCCESS);
    veltora::StaticPageTable table;
    veltora::LoadStaticPageTable(path, table);
    EXPECT_EQ(table, (veltora::StaticPageTable{{1, "/a.htm"}}));
}

TEST(StaticPageTable, OnlyStatusesOfSixCharactersFromMinusOneReadBack)
{
    testsupport::TempDir dir("static-table");
    const std::string path = dir.file("StaticDefault.dat");
    for (const int status : {-100000, -2, -1, 0, 999999, 1000000}) {
        SCOPED_TRACE(status);
        ASSERT_TRUE(veltora::SaveStaticPageTable(path, {{status, "/p.htm"}}));
        veltora::StaticPageTable table;
        veltora::LoadStaticPageTable(path, table);
        EXPECT_EQ(table.count(status) == 1, veltora::StatusReadsBack(status));
    }
}

} // namespace
