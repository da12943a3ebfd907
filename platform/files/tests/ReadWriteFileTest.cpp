#include "platform/files/ReadWriteFile.h"

#include "platform/files/AtomicFile.h"

#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <string>

TEST(ReadWriteFile, WritesInPlaceAndGrowsWithZeros)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("records.bin");
    ReadWriteFile file;
    EXPECT_EQ(file.Open(path, false), ERROR_FILE_NOT_FOUND) << "nothing is made without create";
    EXPECT_EQ(file.Open(dir.path(), false), ERROR_DIRECTORY);
    ASSERT_EQ(file.Open(path, true), ERROR_SUCCESS);
    ASSERT_EQ(file.GrowTo(8), ERROR_SUCCESS);
    ASSERT_EQ(file.WriteAt(2, "ab", 2), ERROR_SUCCESS);
    ASSERT_EQ(file.WriteAt(10, "z", 1), ERROR_SUCCESS) << "past the end the gap reads as zeros";
    EXPECT_EQ(file.GrowTo(4), ERROR_SUCCESS) << "a longer file is never cut";
    std::uint64_t size = 0;
    ASSERT_TRUE(file.GetSize(&size));
    EXPECT_EQ(size, 11u);
    file.Close();
    EXPECT_EQ(testsupport::ReadFile(path), std::string("\0\0ab\0\0\0\0\0\0z", 11));

    // An existing file is opened as it is: nothing is cut or made anew.
    ASSERT_EQ(file.Open(path, true), ERROR_SUCCESS);
    ASSERT_EQ(file.WriteAt(0, "X", 1), ERROR_SUCCESS);
    file.Close();
    EXPECT_EQ(testsupport::ReadFile(path), std::string("X\0ab\0\0\0\0\0\0z", 11));
}
