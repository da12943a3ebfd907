// The program and the plug-ins carry the suite's version information.
#include "core/FileVersionInfo.h"
#include "platform/locale/Locale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

TEST(VersionNotes, TheProgramAndThePlugInsCarryTheSuitesVersion)
{
    SetUserLocaleForTesting("zh_TW");
    struct Case {
        const char* path;
        const char* fileName;
    };
    for (const Case& c : {Case{LUMVEX7_PROGRAM, "Lumvex7"}, Case{LUMVEX_NETPBM_PLUGIN, "ID_Netpbm.zpm"}}) {
        FileVersionInfo info{std::string(c.path)};
        int v[4] = {};
        EXPECT_EQ(info.GetFileVersion(&v[0], &v[1], &v[2], &v[3]), 0) << c.path;
        EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{7, 0, 0, 0})) << c.path;
        char text[128] = {};
        ASSERT_GT(info.GetProductName(text, sizeof(text) - 1), 0) << c.path;
        EXPECT_EQ(std::string(text), "Lumvex");
        EXPECT_EQ(info.GetLanguage(), 0x0404);
        std::fill(std::begin(text), std::end(text), 0);
        ASSERT_GT(info.GetString(text, sizeof(text) - 1, "OriginalFilename"), 0) << c.path;
        EXPECT_EQ(std::string(text), c.fileName);
        std::fill(std::begin(text), std::end(text), 0);
        EXPECT_GT(info.GetFileDescription(text, sizeof(text) - 1), 0) << c.path;
    }
}
