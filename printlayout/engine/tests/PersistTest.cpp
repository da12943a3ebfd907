#include "printlayout/engine/Persist.h"

#include "platform/settings/Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr const char* kKey = "Software\\Qor Systems\\Tessaline\\30";

TEST(Persist, ValuesReadBackAndMissingOnesAnswerTheFallback)
{
    const CPersist persist(kKey);
    EXPECT_EQ(persist.GetInt("DropTextSizeWarning", 7), 7);
    EXPECT_EQ(persist.GetString("PageDir", "none"), "none");

    ASSERT_EQ(persist.SetInt("DropTextSizeWarning", -3), 1);
    ASSERT_EQ(persist.SetString("PageDir", "/srv/頁面/"), 1);
    EXPECT_EQ(persist.GetInt("DropTextSizeWarning", 7), -3);
    EXPECT_EQ(persist.GetString("PageDir", "none"), "/srv/頁面/");
    // The machine hive is another store.
    EXPECT_EQ(CPersist(kKey, CPersist::MACHINE).GetInt("DropTextSizeWarning", 7), 7);
}

TEST(Persist, ValuesOfAnotherTypeOrTooLongAreNotTaken)
{
    const CPersist persist(kKey, CPersist::MACHINE);
    ASSERT_EQ(persist.SetString("Number", "12"), 1);
    ASSERT_EQ(persist.SetInt("Text", 12), 1);
    EXPECT_EQ(persist.GetInt("Number", 5), 5);
    EXPECT_EQ(persist.GetString("Text", "x"), "x");

    const std::string longest(259, 'a'), tooLong(260, 'a');
    ASSERT_EQ(persist.SetString("Longest", longest), 1);
    ASSERT_EQ(persist.SetString("TooLong", tooLong), 1);
    EXPECT_EQ(persist.GetString("Longest", "", 260), longest);
    EXPECT_EQ(persist.GetString("TooLong", "", 260), "");

    // A string stored without its terminating zero still reads whole.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, KEY_WRITE, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "Bare", REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(persist.GetString("Bare", ""), "abc");
}

} // namespace
