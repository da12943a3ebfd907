#include "photoeditor/Settings.h"

#include "core/RegKey.h"

#include <gtest/gtest.h>

namespace {

std::string Section(const char* name)
{
    return std::string(kPhotoEditorSettingsPath) + "\\" + name;
}

void WriteInt(const char* section, const char* name, int value)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, Section(section).c_str());
    key.WriteDword(name, static_cast<DWORD>(value));
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath); }
    void TearDown() override { DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath); }

    bool Load()
    {
        options = ProgramOptions();
        current = ToolSettings();
        shared = SharedToolSettings();
        return LoadSettings(options, current, shared);
    }

    ProgramOptions options;
    ToolSettings current;
    SharedToolSettings shared;
};

TEST_F(SettingsTest, OnlyVersionTwentyIsRead)
{
    struct Case {
        int version;
        bool loaded;
    } cases[] = {{19, false}, {21, false}, {20, true}};
    for (const Case& c : cases) {
        WriteInt("Version", "VersionInfo", c.version);
        WriteInt("ProgramOptions", "UndoActive", 0);
        WriteInt("DrawingTools", "LineWidth", 9);
        WriteInt("DrawingTools3", "Opacity", 40);
        EXPECT_EQ(Load(), c.loaded) << c.version;
        EXPECT_EQ(options.UndoActive, c.loaded ? 0 : 1) << c.version;
        EXPECT_EQ(current.LineWidth, c.loaded ? 9 : 5) << c.version;
        EXPECT_EQ(shared.table[3].Opacity, c.loaded ? 40 : 100) << c.version;
    }
}

TEST_F(SettingsTest, FirstStartUsesDefaultsAndSaveRoundTrips)
{
    EXPECT_FALSE(Load());
    EXPECT_EQ(options.UndoBufferSize, 62914560);
    options.NewImageSizeCX = 1234;
    options.GammaValue = 2.2;
    current.TextContent = "hello";
    current.ForegroundColor = 0x123456;
    shared.table[24].LineWidth = 77;
    shared.customColors[15] = 0xABCDEF;
    SaveSettings(options, current, shared);

    EXPECT_TRUE(Load());
    EXPECT_EQ(options.NewImageSizeCX, 1234);
    EXPECT_DOUBLE_EQ(options.GammaValue, 2.2);
    EXPECT_EQ(current.TextContent, "hello");
    EXPECT_EQ(current.ForegroundColor, 0x123456);
    EXPECT_EQ(shared.table[24].LineWidth, 77);
    EXPECT_EQ(shared.customColors[15], 0xABCDEFu);
}

TEST_F(SettingsTest, StylesAreReadButNeverWritten)
{
    WriteInt("Version", "VersionInfo", 20);
    WriteInt("ProgramOptions", "MainToolBarStyle", 7);
    EXPECT_TRUE(Load());
    EXPECT_EQ(options.MainToolBarStyle, 7);
    DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
    SaveSettings(options, current, shared);
    RegKey key;
    key.Open(HKEY_CURRENT_USER, Section("ProgramOptions").c_str());
    EXPECT_EQ(key.ReadDword("MainToolBarStyle", 99), 99u);
}

TEST_F(SettingsTest, OddSizedBlocksAndMissingTextsAreIgnored)
{
    SaveSettings(options, current, shared);
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, Section("ProgramOptions").c_str());
        const float shortGamma = 3.0f;
        key.WriteBinary("GammaValue", &shortGamma, sizeof shortGamma);
        key.Open(HKEY_CURRENT_USER, Section("DrawingTools").c_str());
        key.WriteBinary("CustomColors", "abc", 3);
        key.DeleteValue("TextFaceName");
        key.WriteDword("FeatherRadius", 33);
    }
    shared.customColors[0] = 5;
    EXPECT_TRUE(Load());
    EXPECT_DOUBLE_EQ(options.GammaValue, 1.0);
    EXPECT_EQ(shared.customColors[0], 0u);
    EXPECT_EQ(current.TextFaceName, "");
    EXPECT_EQ(shared.table[kFeatherOptionsRecord].FeatherRadius, 33);
}

TEST_F(SettingsTest, EveryRecordReadIsClamped)
{
    WriteInt("Version", "VersionInfo", 20);
    struct Case {
        const char* name;
        int stored;
        int ToolSettings::*member;
        int clamped;
    } cases[] = {
        {"LineWidth", 0, &ToolSettings::LineWidth, 1},
        {"LineWidth", 250, &ToolSettings::LineWidth, 100},
        {"Opacity", -5, &ToolSettings::Opacity, 0},
        {"MagicWandThreshold", 300, &ToolSettings::MagicWandThreshold, 255},
        {"RoundedCorners", 60, &ToolSettings::RoundedCorners, 50},
    };
    for (const Case& c : cases) {
        WriteInt("DrawingTools", c.name, c.stored);
        WriteInt("DrawingTools5", c.name, c.stored);
        EXPECT_TRUE(Load());
        EXPECT_EQ(current.*c.member, c.clamped) << c.name << " " << c.stored;
        EXPECT_EQ(shared.table[5].*c.member, c.clamped) << c.name << " " << c.stored;
    }
}

TEST(ProgramOptionsDefaults, SmallButtonsOnANarrowWorkArea)
{
    EXPECT_EQ(ProgramOptions(800).MainToolBarSize, 0);
    EXPECT_EQ(ProgramOptions(801).MainToolBarSize, 1);
}

} // namespace
