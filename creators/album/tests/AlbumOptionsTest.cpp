#include "creators/album/AlbumOptions.h"

#include "core/Options.h"
#include "core/RegKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class AlbumOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        key_.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        for (const char* name : {"RecentFiles", "SaveProject", "CorvantineFlashEx"})
            key_.DeleteValue(name);
    }

    std::vector<std::string> Recent(const CCorvantineOptions& options)
    {
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < options.GetRecentFiles().GetCount(); ++i)
            out.emplace_back(options.GetRecentFiles()[i]);
        return out;
    }

    RegKey key_;
};

TEST_F(AlbumOptions, FirstRunHasTheDefaults)
{
    CCorvantineOptions options;
    EXPECT_EQ(options.GetRecentFiles().GetCount(), 0);
    EXPECT_EQ(options.GetSaveProject(), 1);
    const CorvantineFlashSettings defaults;
    EXPECT_EQ(std::memcmp(&options.GetFlashSettings(), &defaults, sizeof defaults), 0);
    EXPECT_EQ(options.GetFlashSettings().width, 400);
    EXPECT_EQ(options.GetFlashSettings().frameRate, 30);
    EXPECT_EQ(options.GetFlashSettings().saveProject, 1);
}

// Only byte 17 of the stored record is remembered; a value too short to hold it is ignored.
TEST_F(AlbumOptions, OnlyTheSaveProjectByteOfTheStoredRecordIsTaken)
{
    struct Case {
        DWORD size;
        BYTE byte17;
        BYTE expected;
    };
    for (const Case& c : {Case{36, 0, 0}, Case{18, 0, 0}, Case{17, 0, 1}, Case{10, 0, 1}, Case{36, 1, 1}}) {
        CorvantineFlashSettings stored;
        stored.width = 640;
        stored.height = 480;
        stored.frameRate = 12;
        stored.saveProject = c.byte17;
        ASSERT_EQ(key_.WriteBinary("CorvantineFlashEx", &stored, c.size), 0);
        CorvantineFlashSettings loaded;
        {
            CCorvantineOptions options;
            loaded = options.GetFlashSettings();
        }
        EXPECT_EQ(loaded.saveProject, c.expected) << "size " << c.size;
        EXPECT_EQ(loaded.width, 400) << "size " << c.size;
        EXPECT_EQ(loaded.height, 400);
        EXPECT_EQ(loaded.frameRate, 30);
    }
}

TEST_F(AlbumOptions, SavedSettingsComeBackInTheNextRun)
{
    {
        CCorvantineOptions options;
        options.SetSaveProject(0);
        options.AddRecentFile("/home/u/one.vrk");
        options.AddRecentFile("/home/u/two.vrk");
        options.GetFlashSettings().saveProject = 0;
        options.GetFlashSettings().width = 800;
    }
    DWORD size = 0;
    BYTE* stored = key_.ReadValueAlloc("CorvantineFlashEx", &size);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(size, 36u);
    EXPECT_EQ(stored[20] | (stored[21] << 8), 800);
    delete[] stored;

    CCorvantineOptions options;
    EXPECT_EQ(options.GetSaveProject(), 0);
    EXPECT_EQ(Recent(options), (std::vector<std::string>{"/home/u/two.vrk", "/home/u/one.vrk"}));
    EXPECT_EQ(options.GetFlashSettings().saveProject, 0);
    EXPECT_EQ(options.GetFlashSettings().width, 400);
}

TEST_F(AlbumOptions, RecentFilesFoldCaseAndKeepTen)
{
    CCorvantineOptions options;
    options.AddRecentFile("/x/first.vrk");
    options.AddRecentFile("/x/second.vrk");
    options.AddRecentFile("/c/a/SHOW.vrk");
    options.AddRecentFile("/x/fourth.vrk");
    options.AddRecentFile("/x/fifth.vrk");
    ASSERT_EQ(Recent(options)[2], "/c/a/SHOW.vrk");
    options.AddRecentFile("/C/A/show.vrk");
    EXPECT_EQ(Recent(options), (std::vector<std::string>{"/C/A/show.vrk", "/x/fifth.vrk", "/x/fourth.vrk",
                                                         "/x/second.vrk", "/x/first.vrk"}));

    for (int i = 0; i < 5; ++i)
        options.AddRecentFile(("/y/" + std::to_string(i) + ".vrk").c_str());
    ASSERT_EQ(options.GetRecentFiles().GetCount(), 10);
    options.AddRecentFile("/y/new.vrk");
    std::vector<std::string> recent = Recent(options);
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front(), "/y/new.vrk");
    EXPECT_EQ(recent.back(), "/x/second.vrk"); // the oldest, /x/first.vrk, went
}

TEST_F(AlbumOptions, ResetShowSettingsGivesCentreAndWhiteAndKeepsTheRest)
{
    CCorvantineOptions options;
    options.AddRecentFile("/x/kept.vrk");
    options.SetSaveProject(0);
    options.GetFlashSettings().width = 123;
    CorvantineShowSettings& show = options.GetShowSettings();
    show.header.align = 2;
    show.header.fontColor = 0x123456;
    show.outputSize = 1;
    show.delay = 9;
    std::memset(&show.caption.font, 0, sizeof show.caption.font);

    options.ResetShowSettings();
    EXPECT_EQ(show.header.align, 1);
    EXPECT_EQ(show.header.fontColor, 0xFFFFFFu);
    EXPECT_EQ(show.header.useBackground, 1);
    EXPECT_EQ(show.outputSize, 5);
    EXPECT_EQ(show.delay, 3);
    LOGFONT gui{};
    GetDefaultGuiFont(&gui);
    EXPECT_EQ(std::memcmp(&show.caption.font, &gui, sizeof gui), 0);
    EXPECT_EQ(options.GetRecentFiles().GetCount(), 1);
    EXPECT_EQ(options.GetSaveProject(), 0);
    EXPECT_EQ(options.GetFlashSettings().width, 123);
}

} // namespace
