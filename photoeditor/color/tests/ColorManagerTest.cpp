#include "photoeditor/color/ColorManager.h"

#include "platform/files/Paths.h"
#include "platform/icm/Profiles.h"
#include "platform/settings/Registry.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>

namespace color_manager_test {

namespace {

constexpr char kSettingsPath[] = "Software\\Qor Systems\\QOR Photo Editor\\31";

std::string ReadValue(const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Qor Systems\\QOR Photo Editor\\31\\ColorMgmt", KEY_READ, &key) !=
        ERROR_SUCCESS)
        return "<no key>";
    char text[300] = {};
    DWORD size = sizeof text;
    DWORD type = 0;
    const LONG result = RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? text : "<none>";
}

void WriteValue(const char* name, const char* text)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Qor Systems\\QOR Photo Editor\\31\\ColorMgmt", KEY_WRITE,
                             &key),
              ERROR_SUCCESS);
    RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text) + 1));
    RegCloseKey(key);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class ColorManagerTest : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteTree(HKEY_CURRENT_USER, "Software\\Qor Systems\\QOR Photo Editor\\31\\ColorMgmt"); }
    void TearDown() override
    {
        RegDeleteTree(HKEY_CURRENT_USER, "Software\\Qor Systems\\QOR Photo Editor\\31\\ColorMgmt");
    }

    // A JPEG carrying the built-in sRGB profile, made by ImageMagick.
    std::string JpegWithProfile(const std::string& name)
    {
        const std::string icc = pictures_.file("source.icc");
        icm::Profile::SRGB().SaveToFile(icc);
        const std::string picture = pictures_.file(name);
        testsupport::RunTool({"convert", "-size", "8x8", "xc:red", "-profile", icc, picture}, "", pictures_.file("convert.log"));
        std::remove(icc.c_str());
        return picture;
    }

    testsupport::TempDir cache_;
    testsupport::TempDir pictures_;
};

} // namespace

TEST_F(ColorManagerTest, SettingsAreStoredInTheirTextForms)
{
    {
        CMSColorManager manager;
        manager.Init(kSettingsPath, cache_.path(), "help");
        EXPECT_EQ(manager.KeyPath(), std::string(kSettingsPath) + "\\ColorMgmt");
        ColorMgmtSettings& s = manager.Settings();
        s.enabled = 1;
        s.proofing = 1;
        s.useEmbedded = 1;
        s.basicIntent = 2;
        s.proofIntent = 3;
        s.inputProfile = "/p/in.icc";
        s.monitorProfile = "/p/mon.icc";
        s.printerProfile = "/p/prn.icc";
        s.proofProfile = "/p/proof.icc";
        manager.SaveSettings();
    }
    EXPECT_EQ(ReadValue("Enable"), "1");
    EXPECT_EQ(ReadValue("Type"), "Proof");
    EXPECT_EQ(ReadValue("UseEmbedded"), "TRUE");
    EXPECT_EQ(ReadValue("BasicIntent"), "2");
    EXPECT_EQ(ReadValue("ProofProfile"), "/p/proof.icc");

    CMSColorManager again;
    again.Init(kSettingsPath, cache_.path(), "help");
    const ColorMgmtSettings& s = again.Settings();
    EXPECT_EQ(s.enabled, 1);
    EXPECT_EQ(s.proofing, 1);
    EXPECT_EQ(s.useEmbedded, 1);
    EXPECT_EQ(s.basicIntent, 2);
    EXPECT_EQ(s.proofIntent, 3);
    EXPECT_EQ(s.inputProfile, "/p/in.icc");
    EXPECT_EQ(s.printerProfile, "/p/prn.icc");
}

TEST_F(ColorManagerTest, EmptyOrUnknownValuesKeepTheDefaults)
{
    WriteValue("Enable", "yes");
    WriteValue("Type", "");
    WriteValue("ProofIntent", "");
    WriteValue("InputProfile", "");
    CMSColorManager manager;
    manager.Init(kSettingsPath, cache_.path(), "help");
    EXPECT_EQ(manager.Settings().enabled, 0);
    EXPECT_EQ(manager.Settings().proofing, 0);
    EXPECT_EQ(manager.Settings().proofIntent, 1);
    EXPECT_EQ(manager.Settings().inputProfile, "");
}

TEST_F(ColorManagerTest, SettingsDialogOutcomes)
{
    CMSColorManager manager;
    manager.Init(kSettingsPath, cache_.path(), "help");
    ColorMgmtSettings answer;
    bool ok = false;
    manager.SetSettingsDialogRunner([&](QWidget*, ColorMgmtSettings& settings, const std::string&, const std::string&) {
        settings = answer;
        return ok;
    });
    // Cancel changes nothing and writes nothing, whatever the dialog held.
    answer.enabled = 1;
    EXPECT_EQ(manager.ShowSettingsDialog("/x.jpg"), 0);
    EXPECT_EQ(manager.Settings().enabled, 0);
    EXPECT_EQ(ReadValue("Enable"), "<no key>");
    // OK without a change answers 0 but still saves with the box on.
    ok = true;
    answer = manager.Settings();
    EXPECT_EQ(manager.ShowSettingsDialog("/x.jpg"), 0);
    EXPECT_EQ(ReadValue("Enable"), "0");
    // A change with the box off is taken but not stored.
    answer.enabled = 1;
    answer.saveAsDefault = 0;
    EXPECT_EQ(manager.ShowSettingsDialog("/x.jpg"), 1);
    EXPECT_EQ(manager.Settings().enabled, 1);
    EXPECT_EQ(manager.Settings().saveAsDefault, 0);
    EXPECT_EQ(ReadValue("Enable"), "0");
}

TEST_F(ColorManagerTest, CacheFileNames)
{
    CMSColorManager manager;
    manager.Init(kSettingsPath, cache_.path(), "help");
    const std::string picture = pictures_.file("photo.jpg");
    WriteFile(picture, "x");
    struct stat info {};
    ASSERT_EQ(::stat(picture.c_str(), &info), 0);
    std::tm local{};
    const std::time_t when = info.st_mtime;
    localtime_r(&when, &local);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%d-%d%d%d", local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    EXPECT_EQ(manager.MakeCacheFileName(picture), cache_.path() + "/photo.jpg[" + stamp + "].icm");
    EXPECT_EQ(manager.MakeCacheFileName("/no/such/dir/../../etc/x.jpg"), cache_.path() + "/x.jpg[].icm");
    const std::string longName = manager.MakeCacheFileName("/gone/" + std::string(300, 'a') + ".jpg");
    EXPECT_EQ(longName.rfind(cache_.path() + "/", 0), 0u);
    EXPECT_LE(longName.size() - cache_.path().size() - 1, 255u);
    EXPECT_NE(longName.find("[].icm"), std::string::npos);
}

TEST_F(ColorManagerTest, ExtractsIntoTheCacheWithoutFollowingALink)
{
    CMSColorManager manager;
    manager.Init(kSettingsPath, cache_.path(), "help");
    const std::string picture = JpegWithProfile("linked.jpg");
    const std::string victim = pictures_.file("victim.txt");
    WriteFile(victim, "keep me");
    const std::string cacheName = manager.MakeCacheFileName(picture);
    ASSERT_EQ(::symlink(victim.c_str(), cacheName.c_str()), 0);

    EXPECT_EQ(manager.ExtractEmbeddedProfile(picture), cacheName);
    EXPECT_EQ(testsupport::ReadFile(victim), "keep me");
    EXPECT_FALSE(files::IsSymlink(cacheName));
    EXPECT_TRUE(icm::Profile::FromFile(cacheName).IsValid());

    EXPECT_TRUE(manager.DeleteCachedProfile("/elsewhere/" + cacheName.substr(cacheName.rfind('/') + 1)));
    EXPECT_FALSE(files::Exists(cacheName));
}

TEST_F(ColorManagerTest, ColourSpaceTakesTheEmbeddedProfileOnlyWhenAsked)
{
    CMSColorManager manager;
    manager.Init(kSettingsPath, cache_.path(), "help");
    const std::string picture = JpegWithProfile("space.jpg");
    manager.Settings().inputProfile = "/p/input.icc";
    manager.Settings().basicIntent = 2;
    ASSERT_NE(manager.CreateColorSpace(picture), nullptr);
    EXPECT_STREQ(manager.GetColorSpaceRecord().lcsFilename, "/p/input.icc");
    EXPECT_EQ(manager.GetColorSpaceRecord().lcsIntent, icm::LCS_GM_BUSINESS);

    manager.Settings().useEmbedded = 1;
    manager.Settings().proofing = 1;
    manager.Settings().proofIntent = 7;
    manager.CreateColorSpace(picture);
    EXPECT_EQ(std::string(manager.GetColorSpaceRecord().lcsFilename), manager.MakeCacheFileName(picture));
    EXPECT_EQ(manager.GetColorSpaceRecord().lcsIntent, 0);

    // A picture without a profile falls back to the input profile.
    const std::string plain = pictures_.file("plain.jpg");
    testsupport::RunTool({"convert", "-size", "8x8", "xc:blue", "-strip", plain}, "", pictures_.file("convert.log"));
    manager.CreateColorSpace(plain);
    EXPECT_STREQ(manager.GetColorSpaceRecord().lcsFilename, "/p/input.icc");
}

TEST_F(ColorManagerTest, CacheIsClearedAtTenFilesAndKeptAtNine)
{
    for (int files : {9, 10}) {
        SCOPED_TRACE(files);
        testsupport::TempDir cache;
        {
            CMSColorManager manager;
            manager.Init(kSettingsPath, cache.path(), "help");
            for (int i = 0; i < files; ++i)
                WriteFile(cache.file("p" + std::to_string(i) + ".jpg[].icm"), "icc");
            // The work folder also holds the windows' page copies: those stay.
            WriteFile(cache.file("QOR0000abcd.tmp"), "page");
        }
        EXPECT_EQ(files::Exists(cache.file("p0.jpg[].icm")), files == 9);
        EXPECT_TRUE(files::Exists(cache.file("QOR0000abcd.tmp")));
    }
}

TEST_F(ColorManagerTest, DisplayTransformFollowsTheSettings)
{
    CMSColorManager manager;
    manager.Init(kSettingsPath, cache_.path(), "help");
    EXPECT_FALSE(manager.CreateDisplayTransform(icm::PixelLayout::Bgr8).IsValid());
    const double white[2] = {0.3127, 0.3290}, red[2] = {0.64, 0.33}, green[2] = {0.21, 0.71}, blue[2] = {0.15, 0.06};
    const std::string wide = pictures_.file("wide.icc");
    ASSERT_TRUE(icm::Profile::MakeRGB(white, red, green, blue, 2.2).SaveToFile(wide));
    manager.Settings().enabled = 1;
    manager.Settings().monitorProfile = wide;
    manager.CreateColorSpace({});
    const icm::Transform transform = manager.CreateDisplayTransform(icm::PixelLayout::Bgr8);
    ASSERT_TRUE(transform.IsValid());
    BYTE pixel[3] = {0, 0, 255}; // pure sRGB red is less than full red on the wider display
    transform.Apply(pixel, 1);
    EXPECT_LT(pixel[2], 255);
    EXPECT_EQ(manager.DisplayColorState().monitorProfile, wide);
}

} // namespace color_manager_test
