// The show read back from a package: the record and items checked before use, the command
// line of a screen saver, and the sounds written into their private folder only.
#include "creators/album/player/ReelShow.h"
#include "creators/album/player/ReelSounds.h"
#include "creators/album/player/tests/ShowPackage.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace reeltest;

namespace {

class ReelShowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream(program_, std::ios::binary) << std::string(1000, 'P');
        red_ = MakeJpeg(folder_.file("red.jpg"), Qt::red);
        green_ = MakeJpeg(folder_.file("green.jpg"), Qt::green);
    }
    std::vector<Picture> TwoPicturesOneSound() const
    {
        return {{red_, "Header one", "", "Caption", 2, "", ""},
                {green_, "", "Footer", "", -2, "green.jpg_1_0.wma", "SOUND"}};
    }
    ReelLoadError Load(ReelShow* show)
    {
        PackageFile package;
        if (!package.Open(show_.c_str(), 0))
            return kReelNoPackage;
        return LoadReelShow(package, show);
    }
    testsupport::TempDir folder_{"lumvex-reel"};
    std::string program_ = folder_.file("program");
    std::string show_ = folder_.file("show");
    std::string red_, green_;
};

TEST_F(ReelShowTest, ReadsTheItemsByPosition)
{
    ReelGlobalProperties properties = DefaultProperties();
    properties.order = 2;
    properties.backgroundAudio = kReelAudioOnce;
    WriteShow(program_, show_, properties, TwoPicturesOneSound(), "music.mp3.wma", "MUSIC");
    ReelShow show;
    ASSERT_EQ(Load(&show), kReelLoaded);
    EXPECT_EQ(show.properties.order, 2);
    EXPECT_EQ(show.properties.displayTime, 3000);
    EXPECT_EQ(show.properties.header.backgroundColour, 0xC80000u);
    EXPECT_EQ(show.properties.header.font.lfHeight, -24);
    EXPECT_EQ(show.backgroundItem, 1);
    EXPECT_EQ(show.backgroundName, "music.mp3.wma");
    ASSERT_EQ(show.slides.size(), 2u);
    EXPECT_EQ(show.slides[0].pictureItem, 2);
    EXPECT_EQ(show.slides[0].transition, 2);
    EXPECT_EQ(show.slides[0].header, "Header one");
    EXPECT_EQ(show.slides[0].caption, "Caption");
    EXPECT_EQ(show.slides[0].soundItem, -1);
    EXPECT_EQ(show.slides[1].pictureItem, 4);
    EXPECT_EQ(show.slides[1].transition, -2);
    EXPECT_EQ(show.slides[1].footer, "Footer");
    EXPECT_EQ(show.slides[1].soundItem, 6);
    EXPECT_EQ(show.slides[1].soundName, "green.jpg_1_0.wma");
}

// Each case damages one part of a good show; the show must be refused as a whole.
TEST_F(ReelShowTest, RefusesAShowThatDoesNotHoldTogether)
{
    using Edit = std::function<void(PackageFile&)>;
    const auto add = [](PackageFile& p, const std::string& name, const std::string& data) { AddItem(p, name, data); };
    struct Case {
        const char* name;
        std::function<void(ReelGlobalProperties&)> properties;
        Edit items;  // written instead of the pictures when set
        ReelLoadError expected;
    } cases[] = {
        {"order out of range", [](auto& p) { p.order = 3; }, nullptr, kReelBadProperties},
        {"display time 0", [](auto& p) { p.displayTime = 0; }, nullptr, kReelBadProperties},
        {"quality 26", [](auto& p) { p.transitionQuality = 26; }, nullptr, kReelBadProperties},
        {"alignment 3", [](auto& p) { p.caption.alignment = 3; }, nullptr, kReelBadProperties},
        {"background sound missing", [](auto& p) { p.backgroundAudio = 2; }, Edit([](PackageFile&) {}),
         kReelBadItem},
        {"picture name without its zero bytes", nullptr,
         [&](PackageFile& p) {
             add(p, std::string("\xFF\xFF\xFF\xFFHeader\0Footer", 17), "JPEG");
             add(p, std::string("Audio", 6), std::string(4, '\0'));
         },
         kReelBadItem},
        {"transition 12", nullptr,
         [&](PackageFile& p) {
             add(p, FormatPictureName(12, "", "", ""), "JPEG");
             add(p, std::string("Audio", 6), std::string(4, '\0'));
         },
         kReelBadItem},
        {"audio item of 5 bytes", nullptr,
         [&](PackageFile& p) {
             add(p, FormatPictureName(0, "", "", ""), "JPEG");
             add(p, std::string("Audio", 6), std::string(5, '\0'));
         },
         kReelBadItem},
        {"audio flagged without a sound", nullptr,
         [&](PackageFile& p) {
             add(p, FormatPictureName(0, "", "", ""), "JPEG");
             add(p, std::string("Audio", 6), std::string("\1\0\0\0", 4));
         },
         kReelBadItem},
        {"audio flag 2", nullptr,
         [&](PackageFile& p) {
             add(p, FormatPictureName(0, "", "", ""), "JPEG");
             add(p, std::string("Audio", 6), std::string("\2\0\0\0", 4));
             add(p, "x.wma", "SOUND");
         },
         kReelBadItem},
        {"no pictures", nullptr, Edit([](PackageFile&) {}), kReelNoSlides},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReelGlobalProperties properties = DefaultProperties();
        if (c.properties)
            c.properties(properties);
        if (c.items) {
            std::filesystem::copy_file(program_, show_, std::filesystem::copy_options::overwrite_existing);
            PackageFile package;
            ASSERT_EQ(package.Open(show_.c_str(), 1), 1);
            AddItem(package, std::string("Global Properties", 18), FormatGlobalProperties(properties));
            c.items(package);
        } else {
            WriteShow(program_, show_, properties, TwoPicturesOneSound());
        }
        ReelShow show;
        EXPECT_EQ(Load(&show), c.expected);
    }
}

TEST_F(ReelShowTest, RefusesAShortRecordABareProgramAndADamagedDirectory)
{
    std::filesystem::copy_file(program_, show_);
    {
        PackageFile package;
        ASSERT_EQ(package.Open(show_.c_str(), 1), 1);
        AddItem(package, std::string("Global Properties", 18), FormatGlobalProperties(DefaultProperties()).substr(0, 271));
    }
    ReelShow show;
    EXPECT_EQ(Load(&show), kReelBadProperties);

    std::filesystem::copy_file(program_, show_, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(Load(&show), kReelNoPackage) << "the bare program";

    WriteShow(program_, show_, DefaultProperties(), TwoPicturesOneSound());
    std::string bytes = FileBytes(show_);
    // The directory offset (before the signature) pointed past the file.
    bytes[bytes.size() - 12] = '\x7F';
    std::ofstream(show_, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_EQ(Load(&show), kReelNoPackage);
}

TEST(ReelCommandLine, ScreenSaversFollowTheirConventions)
{
    struct Case {
        std::vector<std::string> arguments;
        bool screenSaver;
        ReelMode mode;
        unsigned long window;
    } cases[] = {
        {{}, false, ReelMode::Play, 0},
        {{"/c"}, false, ReelMode::Play, 0},
        {{"s"}, true, ReelMode::Play, 0},
        {{"-S"}, true, ReelMode::Play, 0},
        {{"/s"}, true, ReelMode::Play, 0},
        {{"-root"}, true, ReelMode::Play, 0},
        {{"p", "4660"}, true, ReelMode::Preview, 4660},
        {{"/p:0x1234"}, true, ReelMode::Preview, 0x1234},
        {{"-window-id", "0x2a00007"}, true, ReelMode::Preview, 0x2a00007},
        {{"p", "window"}, true, ReelMode::Settings, 0},
        {{"p"}, true, ReelMode::Settings, 0},
        {{}, true, ReelMode::Settings, 0},
        {{"c"}, true, ReelMode::Settings, 0},
    };
    for (const Case& c : cases) {
        const ReelCommand command = ParseReelCommandLine(c.arguments, c.screenSaver);
        EXPECT_EQ(command.mode, c.mode) << (c.arguments.empty() ? "" : c.arguments[0]);
        EXPECT_EQ(command.window, c.window);
    }
}

TEST(ReelSoundNames, OutsideNamesBecomePlainNames)
{
    const std::pair<std::string, std::string> cases[] = {
        {"song.mp3_0_0.wma", "song.mp3_0_0.wma"}, {"../../x.wma", "x.wma"}, {"..\\..\\x.wma", "x.wma"},
        {"/etc/passwd", "passwd"}, {"..", "sound.wma"}, {"dir/", "sound.wma"}, {"", "sound.wma"},
        {"a\nb.wma", "ab.wma"},
    };
    for (const auto& [name, plain] : cases)
        EXPECT_EQ(ReelSounds::PlainName(name), plain) << name;
}

TEST_F(ReelShowTest, SoundsStayInTheirPrivateFolderAndGoWithIt)
{
    std::vector<Picture> pictures = TwoPicturesOneSound();
    pictures[1].soundName = "../../x.wma";
    WriteShow(program_, show_, DefaultProperties(), pictures);
    PackageFile package;
    ASSERT_EQ(package.Open(show_.c_str(), 0), 1);
    ReelShow show;
    ASSERT_EQ(LoadReelShow(package, &show), kReelLoaded);
    std::string folder;
    {
        ReelSounds sounds;
        const ReelSlide& slide = show.slides[1];
        const std::string first = sounds.Write(package, slide.soundItem, slide.soundName);
        const std::string second = sounds.Write(package, slide.soundItem, slide.soundName);
        folder = sounds.Folder();
        EXPECT_EQ(first, folder + "/x.wma");
        EXPECT_EQ(second, folder + "/1-x.wma") << "a taken name is not written over";
        EXPECT_EQ(FileBytes(first), "SOUND");
        EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder).parent_path().parent_path() / "x.wma"));
    }
    EXPECT_FALSE(std::filesystem::exists(folder)) << "the folder goes with the show";
}

} // namespace
