// The album build over real pictures (PNG, a three-page TIFF) opened through the standard picture
// plug-in: the program's package read back item by item, the display-time rule, the refusals,
// a failed or cancelled build that keeps the user's file, the Flash movie checked by ffprobe,
// and a built program played on the shared X server.
#include "creators/album/AlbumBuild.h"

#include "browser/testing/ScriptedProducer.h"
#include "core/ThreadLib.h"
#include "creators/album/AudioExport.h"
#include "creators/album/PackageFile.h"
#include "creators/album/PathAnalyzer.h"
#include "creators/album/player/ReelShow.h"
#include "model/testing/TestContext.h"
#include "platform/files/AtomicFile.h"
#include "platform/resources/Resources.h"
#include "platform/transcode/tests/MediaFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"
#include "testsupport/Wait.h"
#include "testsupport/XServer.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Puts the picture's name in front of every text, so the test sees that each slide's texts
// were filled for that picture.
class NamingContext : public browsertest::ProducerContext {
public:
    std::string GetFieldText(const DirEntryRefCountPtr& entry, const std::string& text) override
    {
        return entry->GetName() + ":" + text;
    }
};

class RecordingHost : public ICorvantineBuildHost {
public:
    void StorePages(int kind) override { stored.push_back(kind); }
    void ShowCancel(bool show) override { cancelShown.push_back(show); }
    bool IsCancelled() override { return cancelAfter >= 0 && pumps >= cancelAfter; }
    void SetProgressRange(int low, int high) override { range = {low, high}; }
    void SetProgressPos(int pos) override { positions.push_back(pos); }
    void SetProgressText(const std::string& text) override { texts.push_back(text); }
    void Pump() override { ++pumps; }
    int MessageBox(const std::string& text, UINT type) override
    {
        messages.push_back(text);
        return (type & MB_YESNO) == MB_YESNO ? answer : IDOK;
    }
    void ReportPathError(int code) override { pathErrors.push_back(code); }

    std::vector<int> stored;
    std::vector<bool> cancelShown;
    std::pair<int, int> range{-1, -1};
    std::vector<int> positions;
    std::vector<std::string> texts;
    std::vector<std::string> messages;
    std::vector<int> pathErrors;
    int pumps = 0;
    int cancelAfter = -1;
    int answer = IDYES;
};

std::int32_t IntAt(const std::string& bytes, std::size_t offset)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

struct Item {
    std::string name;
    std::string data;
};

std::vector<Item> ReadPackage(const std::string& path)
{
    std::vector<Item> items;
    PackageFile package;
    EXPECT_TRUE(package.Open(path.c_str(), 0));
    for (std::int32_t i = 0; i < package.GetItemCount(); ++i) {
        Item item;
        item.name.resize(package.GetItemName(i, nullptr, 0));
        package.GetItemName(i, item.name.data(), static_cast<std::int32_t>(item.name.size()));
        item.data.resize(package.ReadItem(i, nullptr, 0));
        package.ReadItem(i, item.data.data(), static_cast<std::int32_t>(item.data.size()));
        items.push_back(item);
    }
    return items;
}

// Everything in the folder, by name.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class AlbumBuildTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        uitest::TestApplication();
        ThreadLib::Initialize();
    }
    void SetUp() override
    {
        manager_ = plugintest::StartPlugInManager(plugInDir_.path(), journalDir_.path(), {LUMVEX_QORSTD_MODULE});
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        plugIns_ = std::make_unique<modeltest::TestPlugIns>(manager_.get());
        for (const char* extension : {"png", "tif", "jpg"})
            plugIns_->AddDecoderFormat(extension, 0);
        plugIns_->AddDecoderFormat("wav", 8);
        plugIns_->AddDecoderFormat("avi", 4);
        model_ = std::make_unique<modeltest::FolderModelScope>(plugIns_.get());
        context_ = std::make_unique<NamingContext>();
        project_ = std::make_unique<CCorvantineProject>(context_.get(), &options_);
        options_.ResetShowSettings();
        UsePlayer(kFakePlayer);
        fs::create_directories(out_);
    }
    void TearDown() override
    {
        project_.reset();
        context_.reset();
        model_.reset();
        plugIns_.reset();
        manager_.reset();
    }

    // What the program carries as its player; the build copies it in front of the package.
    static void UsePlayer(const std::string& bytes)
    {
        static std::string held;
        held = bytes;
        static BinaryResource player{"#10", 3341, nullptr, 0};
        player.data = reinterpret_cast<const unsigned char*>(held.data());
        player.size = held.size();
        RegisterBinaryResources("Lumvex7", &player, 1);
    }

    std::string Picture(const std::string& name, QColor colour = Qt::darkCyan, QSize size = QSize(48, 36))
    {
        const std::string path = dir_.file(name);
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(QString::fromStdString(path)));
        return path;
    }
    std::string ThreePageTiff()
    {
        const std::string page = Picture("page.png", Qt::yellow);
        const std::string tiff = dir_.file("three.tif");
        testsupport::RunTool({"convert", page, page, page, tiff}, "", dir_.file("convert.out"));
        return tiff;
    }
    std::string Other(const std::string& name)
    {
        const std::string path = dir_.file(name);
        std::ofstream(path) << "RIFF not really";
        return path;
    }
    CCorvantineFile& Add(const std::string& path, int transition = -1, const std::string& caption = "")
    {
        auto* file = new CCorvantineFile;
        file->entry = context_->GetEntry(path);
        file->transition = transition;
        file->caption = caption;
        project_->GetFiles().Add(file);
        return *file;
    }
    CorvantineShowSettings& Show() { return options_.GetShowSettings(); }
    int Build(int kind, const std::string& output)
    {
        CCorvantineBuild build(*project_, context_.get(), kind, output, &host_);
        return build.RunBuild();
    }

    static inline const std::string kFakePlayer = std::string("\x7f" "ELF fake player bytes", 22);

    testsupport::TempDir dir_{"lumvex-album-build"};
    testsupport::TempDir plugInDir_{"lumvex-album-build-plugins"};
    testsupport::TempDir journalDir_{"lumvex-album-build-journal"};
    std::string out_ = dir_.file("out");
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<modeltest::TestPlugIns> plugIns_;
    std::unique_ptr<modeltest::FolderModelScope> model_;
    std::unique_ptr<NamingContext> context_;
    CCorvantineOptions options_;
    std::unique_ptr<CCorvantineProject> project_;
    RecordingHost host_;
};

// ---- The program's package

TEST_F(AlbumBuildTest, TheProgramCarriesThePlayerAndTheShowItemsInOrder)
{
    Show().delay = 4;
    Show().cacheSize = 7;
    Show().direction = 2;
    Show().repeat = 0;
    Show().autoHide = 1;
    Show().stretchImages = 1;
    Show().backgroundColor = 0x123456;
    Show().header.show = 1;
    Show().header.text = "top";
    Show().header.fontColor = 0x00FF00;
    Show().header.align = 2;
    Show().footer.show = 0;
    Show().footer.text = "hidden";
    Show().caption.useBackground = 0;
    Add(Picture("a.png"), 3, "first");
    Add(Other("noise.wav"));
    Add(ThreePageTiff(), -2, "");
    const std::string output = out_ + "/Slide Show.exe";
    ASSERT_EQ(Build(kCorvantineProgram, output), 1);

    const std::string bytes = testsupport::ReadFile(output);
    EXPECT_EQ(bytes.substr(0, kFakePlayer.size()), kFakePlayer);
    EXPECT_TRUE(fs::status(output).permissions() != fs::perms::none &&
                (fs::status(output).permissions() & fs::perms::owner_exec) != fs::perms::none);

    const std::vector<Item> items = ReadPackage(output);
    // The record, then per slide its picture and "Audio"; the sound file made no slide.
    ASSERT_EQ(items.size(), 1u + 4 * 2);
    EXPECT_EQ(items[0].name, std::string("Global Properties", 18));
    const std::string& record = items[0].data;
    ASSERT_EQ(record.size(), 272u);
    EXPECT_EQ(IntAt(record, 0), 1);
    EXPECT_EQ(IntAt(record, 4), 0);
    EXPECT_EQ(IntAt(record, 8), 1);
    EXPECT_EQ(IntAt(record, 12), 0);
    EXPECT_EQ(IntAt(record, 16), 2);
    EXPECT_EQ(IntAt(record, 20), 4000);
    EXPECT_EQ(IntAt(record, 24), 0x123456);
    EXPECT_EQ(IntAt(record, 28), 7);
    EXPECT_EQ(IntAt(record, 32), 0);
    EXPECT_EQ(IntAt(record, 36), 0);
    EXPECT_EQ(IntAt(record, 40), 0x00FF00);  // header text colour
    EXPECT_EQ(IntAt(record, 40 + 12), 2);     // header alignment
    EXPECT_EQ(IntAt(record, 192 + 4), 0);     // caption background not shown
    EXPECT_EQ(IntAt(record, 268), 0);

    const std::string one = std::string("\x03\0\0\0", 4) + "a.png:top" + '\0' + '\0' + "a.png:first" + '\0';
    EXPECT_EQ(items[1].name, one);
    const std::string tiffName = std::string("\xfe\xff\xff\xff", 4) + "three.tif:top" + '\0' + '\0' + '\0';
    for (int slide = 0; slide < 4; ++slide) {
        const Item& picture = items[1 + 2 * slide];
        const Item& audio = items[2 + 2 * slide];
        if (slide > 0) {
            EXPECT_EQ(picture.name, tiffName) << slide;
        }
        EXPECT_EQ(picture.data.substr(0, 3), "\xff\xd8\xff") << "a JPEG file, slide " << slide;
        EXPECT_EQ(audio.name, std::string("Audio", 6));
        EXPECT_EQ(audio.data, std::string(4, '\0'));
    }
    // The player reads the same show.
    PackageFile package;
    ASSERT_TRUE(package.Open(output.c_str(), 0));
    ReelShow show;
    EXPECT_EQ(LoadReelShow(package, &show), kReelLoaded);
    EXPECT_EQ(show.slides.size(), 4u);
    EXPECT_EQ(host_.stored, std::vector<int>{kCorvantineProgram});
    EXPECT_EQ(host_.cancelShown, (std::vector<bool>{true, false}));
    EXPECT_EQ(host_.range, std::make_pair(0, 4));
    EXPECT_EQ(host_.positions, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Names(out_), std::vector<std::string>{"Slide Show.exe"});
}

TEST_F(AlbumBuildTest, AProgramAndAScreenSaverDifferOnlyInTheSaverFlag)
{
    Add(Picture("a.png"), 1, "one");
    Add(Picture("b.png", Qt::red), 0, "two");
    ASSERT_EQ(Build(kCorvantineProgram, out_ + "/show.exe"), 1);
    ASSERT_EQ(Build(kCorvantineScreenSaver, out_ + "/show.scr"), 1);
    const std::string program = testsupport::ReadFile(out_ + "/show.exe");
    const std::string saver = testsupport::ReadFile(out_ + "/show.scr");
    ASSERT_EQ(program.size(), saver.size());
    std::vector<std::size_t> differ;
    for (std::size_t i = 0; i < program.size(); ++i)
        if (program[i] != saver[i])
            differ.push_back(i);
    const std::size_t record = kFakePlayer.size();
    EXPECT_EQ(differ, std::vector<std::size_t>{record + 36});
    EXPECT_EQ(IntAt(saver, record + 36), 1);
}

TEST_F(AlbumBuildTest, PicturesAreDecodedIntoTheOutputSizeBox)
{
    struct Case {
        int code;
        int width, height;
    } cases[] = {{0, 640, 480}, {2, 1024, 768}, {5, 1200, 900}};
    Add(Picture("big.png", Qt::blue, QSize(1200, 900)));
    Add(Picture("wide.png", Qt::blue, QSize(1200, 300)));
    for (const Case& c : cases) {
        Show().outputSize = c.code;
        const std::string output = out_ + "/sized.exe";
        ASSERT_EQ(Build(kCorvantineProgram, output), 1) << c.code;
        const std::vector<Item> items = ReadPackage(output);
        ASSERT_EQ(items.size(), 5u);
        const QImage first = QImage::fromData(reinterpret_cast<const uchar*>(items[1].data.data()),
                                              int(items[1].data.size()));
        EXPECT_EQ(first.size(), QSize(c.width, c.height)) << "code " << c.code;
        const QImage wide = QImage::fromData(reinterpret_cast<const uchar*>(items[3].data.data()),
                                             int(items[3].data.size()));
        EXPECT_EQ(wide.width(), c.width) << "code " << c.code;
    }
}

// ---- Refusals, failures and cancel

TEST_F(AlbumBuildTest, OneSinglePagePictureIsRefusedByEveryBuildAndTheOutputStays)
{
    Add(Picture("only.png"));
    for (int kind : {kCorvantineProgram, kCorvantineScreenSaver, kCorvantineFlash}) {
        const std::string output = out_ + "/kept";
        std::ofstream(output) << "the user's file";
        EXPECT_EQ(Build(kind, output), 0) << kind;
        EXPECT_EQ(testsupport::ReadFile(output), "the user's file") << kind;
        EXPECT_EQ(Names(out_), std::vector<std::string>{"kept"}) << kind;
    }
    EXPECT_TRUE(host_.messages.empty());
}

TEST_F(AlbumBuildTest, OnePictureOfThreePagesMakesThreeSlides)
{
    Add(ThreePageTiff(), -1, "c");
    const std::string output = out_ + "/pages.exe";
    ASSERT_EQ(Build(kCorvantineProgram, output), 1);
    PackageFile package;
    ASSERT_TRUE(package.Open(output.c_str(), 0));
    ReelShow show;
    ASSERT_EQ(LoadReelShow(package, &show), kReelLoaded);
    EXPECT_EQ(show.slides.size(), 3u);
}

TEST_F(AlbumBuildTest, CancelEndsTheBuildAndKeepsTheUsersFile)
{
    Add(Picture("a.png"));
    Add(Picture("b.png"));
    Add(Picture("c.png"));
    const std::string output = out_ + "/show.exe";
    std::ofstream(output) << "old show";
    host_.cancelAfter = 2;  // seen before the second picture
    EXPECT_EQ(Build(kCorvantineProgram, output), 0);
    EXPECT_EQ(testsupport::ReadFile(output), "old show");
    EXPECT_EQ(Names(out_), std::vector<std::string>{"show.exe"});
    EXPECT_EQ(host_.cancelShown, (std::vector<bool>{true, false}));
}

TEST_F(AlbumBuildTest, AnOutputThatCannotBeCreatedIsReportedAndNothingIsLeft)
{
    Add(Picture("a.png"));
    Add(Picture("b.png"));
    std::ofstream(dir_.file("file")) << "x";
    EXPECT_EQ(Build(kCorvantineProgram, dir_.file("file") + "/show.exe"), 0);
    ASSERT_EQ(host_.messages.size(), 1u);
    // A program without its player is no program.
    UsePlayer("");
    host_.messages.clear();
    const std::string output = out_ + "/show.exe";
    EXPECT_EQ(Build(kCorvantineProgram, output), 0);
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_TRUE(Names(out_).empty());
}

// ---- Display time and background audio

TEST_F(AlbumBuildTest, TheDisplayTimeKeepsClearOfTheTransition)
{
    struct Case {
        int quality, delay;
        std::int32_t expected;
    } cases[] = {
        {5, 0, 800},    // threshold 300: 0 s becomes threshold + 500
        {5, 1, 1000},   // above the threshold: kept
        {25, 1, 1800},  // threshold 1300
        {0, 0, 550},
    };
    Add(Picture("a.png"));
    Add(Picture("b.png"));
    for (const Case& c : cases) {
        Show().cacheSize = c.quality;
        Show().delay = c.delay;
        CCorvantineBuild build(*project_, context_.get(), kCorvantineProgram, out_ + "/x.exe", &host_);
        std::int32_t time = -1, code = -1;
        ASSERT_TRUE(build.ComputeDisplayTime(&time, &code));
        EXPECT_EQ(time, c.expected) << c.quality << " " << c.delay;
        EXPECT_EQ(code, 0);
    }
}

class AlbumBuildAudioTest : public AlbumBuildTest {
protected:
    void SetUp() override
    {
        static const bool have = mediatest::HaveFfmpeg();
        if (!have)
            GTEST_SKIP() << "ffmpeg is missing";
        AlbumBuildTest::SetUp();
    }
    std::string Sine(const std::string& name, double seconds)
    {
        return mediatest::MakeMedia(media_, name, {"sine=frequency=440:sample_rate=22050:duration=" + std::to_string(seconds)},
                                    {"-ac", "1", "-c:a", "libmp3lame", "-b:a", "64k"});
    }
    testsupport::TempDir media_{"lumvex-album-build-media"};
};

TEST_F(AlbumBuildAudioTest, AShowAsLongAsTheAudioSharesItsLengthAmongTheSlides)
{
    for (int i = 0; i < 10; ++i)
        Add(Picture("p" + std::to_string(i) + ".png"));
    Show().cacheSize = 5;
    Show().audioMode = 2;  // code 3
    Show().audioFile = Sine("long.mp3", 30);
    std::int32_t time = 0, code = 0;
    CCorvantineBuild build(*project_, context_.get(), kCorvantineProgram, out_ + "/x.exe", &host_);
    ASSERT_TRUE(build.ComputeDisplayTime(&time, &code));
    EXPECT_NEAR(time, 3000, 30);
    EXPECT_EQ(code, 3);
    EXPECT_TRUE(host_.messages.empty());

    // Too short: the user is asked; Yes goes on at threshold + 500, No ends the build.
    Show().audioFile = Sine("short.mp3", 2);
    host_.answer = IDYES;
    ASSERT_TRUE(build.ComputeDisplayTime(&time, &code));
    EXPECT_EQ(time, 800);
    EXPECT_EQ(host_.messages.size(), 1u);
    host_.answer = IDNO;
    EXPECT_FALSE(build.ComputeDisplayTime(&time, &code));

    // Manual advance: no background audio whatever the file.
    Show().autoAdvance = 0;
    ASSERT_TRUE(build.ComputeDisplayTime(&time, &code));
    EXPECT_EQ(code, 0);
}

TEST_F(AlbumBuildAudioTest, SoundsGoInAsWmaItemsNamedAfterTheirSource)
{
    AudioTimeline probe;
    if (probe.CreateTimeline() != 0 || probe.LoadWmaProfile() != 0)
        GTEST_SKIP() << "no WMA encoder on this system";
    probe.Release();
    const std::string song = Sine("song.mp3", 1);
    for (int i = 0; i < 4; ++i)
        Add(Picture("p" + std::to_string(i) + ".png"));
    CCorvantineFile& third = *project_->GetFiles()[3];
    third.audioMode = 0;
    third.audioFile = song;
    Show().audioMode = 0;  // code 1, loop
    Show().audioFile = Sine("music.mp3", 1);
    const std::string output = out_ + "/sound.exe";
    ASSERT_EQ(Build(kCorvantineProgram, output), 1);
    const std::vector<Item> items = ReadPackage(output);
    ASSERT_EQ(items.size(), 1u + 1 + 4 * 2 + 1);
    EXPECT_EQ(IntAt(items[0].data, 268), 1);
    EXPECT_EQ(items[1].name, std::string("music.mp3.wma", 14));
    EXPECT_EQ(items[9].name, std::string("Audio", 6));
    EXPECT_EQ(IntAt(items[9].data, 0), 1);
    EXPECT_EQ(items[10].name, std::string("song.mp3_3_0.wma", 17));
    EXPECT_EQ(items[10].data.substr(0, 4), std::string("\x30\x26\xb2\x75", 4)) << "an ASF file";

    // Manual advance: background audio 0 even with the file set.
    Show().autoAdvance = 0;
    ASSERT_EQ(Build(kCorvantineProgram, output), 1);
    const std::vector<Item> manual = ReadPackage(output);
    EXPECT_EQ(IntAt(manual[0].data, 268), 0);
    EXPECT_EQ(IntAt(manual[0].data, 32), 1);
    EXPECT_NE(manual[1].name, std::string("music.mp3.wma", 14));
}

// ---- Flash movies

TEST_F(AlbumBuildTest, AFlashMovieIsAMovieThatFfprobeReads)
{
    static const bool have = mediatest::HaveFfmpeg();
    if (!have)
        GTEST_SKIP() << "ffmpeg is missing";
    CorvantineFlashSettings& flash = options_.GetFlashSettings();
    flash.width = 320;
    flash.height = 240;
    Add(Picture("a.png", Qt::red, QSize(640, 480)), 2);
    Add(ThreePageTiff(), 0);
    const std::string movie = out_ + "/FlashSlideShow.swf";
    std::ofstream(movie) << "old movie";
    ASSERT_EQ(Build(kCorvantineFlash, movie), 1);
    EXPECT_EQ(testsupport::ReadFile(movie).substr(0, 3), "FWS");
    const testsupport::ToolAnswer probe = testsupport::RunToolAnswer(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_type,width,height", "-of", "csv=p=0", movie});
    EXPECT_EQ(probe.status, 0) << probe.output;
    EXPECT_NE(probe.output.find("video"), std::string::npos) << probe.output;
    EXPECT_EQ(Names(out_), std::vector<std::string>{"FlashSlideShow.swf"});
    // The slides' JPEG files are gone with the build.
    for (const auto& entry : fs::directory_iterator(files::TempFolder()))
        EXPECT_FALSE(entry.path().filename().string().rfind("PDF", 0) == 0 && entry.path().extension() == ".jpg" &&
                     fs::last_write_time(entry) > fs::file_time_type::clock::now() - std::chrono::minutes(1))
            << entry.path();
}

TEST_F(AlbumBuildTest, ASoundOrVideoEntryStopsAFlashBuildButNotAProgram)
{
    for (const char* name : {"clip.avi", "noise.wav"}) {
        project_->GetFiles().RemoveAll();
        Add(Picture("a.png"));
        const std::string other = Other(name);
        Add(other);
        Add(Picture("b.png"));
        host_.messages.clear();
        const std::string movie = out_ + "/movie.swf";
        EXPECT_EQ(Build(kCorvantineFlash, movie), 0) << name;
        ASSERT_EQ(host_.messages.size(), 1u);
        EXPECT_EQ(host_.messages[0], "Flash Build Error: " + other + " is invalid.");
        EXPECT_TRUE(Names(out_).empty()) << name;

        EXPECT_EQ(Build(kCorvantineProgram, out_ + "/show.exe"), 1) << name;
        fs::remove(out_ + "/show.exe");
    }
}

TEST_F(AlbumBuildTest, AMovieTheWriterCouldNotFinishFailsTheBuild)
{
    Add(Picture("a.png", Qt::red, QSize(300, 300)));
    Add(Picture("b.png", Qt::blue, QSize(300, 300)));
    const std::string movie = out_ + "/movie.swf";
    std::ofstream(movie) << "old movie";
    // Writing stops at 3 KB: each slide's JPEG fits, the movie that holds both does not.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 3 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = Build(kCorvantineFlash, movie);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(testsupport::ReadFile(movie), "old movie");
    EXPECT_EQ(Names(out_), std::vector<std::string>{"movie.swf"});
}

TEST_F(AlbumBuildTest, AnUnusableMovieFolderIsReportedByTheProbe)
{
    Add(Picture("a.png"));
    Add(Picture("b.png"));
    std::ofstream(dir_.file("file")) << "x";
    EXPECT_EQ(Build(kCorvantineFlash, dir_.file("file") + "/movie.swf"), 0);
    EXPECT_EQ(host_.pathErrors, std::vector<int>{CPathAnalyzer::kNoFolder});
    EXPECT_TRUE(host_.messages.empty());
}

// ---- Counting and estimating

TEST_F(AlbumBuildTest, SlidesAndTheSizeEstimateFollowThePages)
{
    Add(Picture("a.png", Qt::red, QSize(800, 600)));
    Add(ThreePageTiff());
    Add(Other("noise.wav"));
    CCorvantineBuild build(*project_, context_.get(), kCorvantineProgram, out_ + "/x.exe", &host_);
    EXPECT_EQ(build.CountSlides(), 4);
    struct Case {
        int code;
        std::uint64_t pictures;
    } cases[] = {
        {5, 800 * 600 / 6 + 3 * (48 * 36 / 6)},
        {0, 640 * 480 / 6 + 3 * (48 * 36 / 6)},
    };
    for (const Case& c : cases) {
        Show().outputSize = c.code;
        EXPECT_EQ(build.EstimateOutputSize(), kFakePlayer.size() + c.pictures) << c.code;
    }
    EXPECT_EQ(build.EstimateAudioSize(), 0u);
}

// ---- The built program on a display

TEST_F(AlbumBuildTest, TheBuiltProgramShowsItsFirstSlide)
{
    for (const char* tool : {"Xvfb", "import"})
        if (!testsupport::Installed(tool))
            GTEST_SKIP() << tool << " is needed (scripts/setup installs it)";
    const std::string display = testsupport::SharedXServerDisplay(800, 600);
    ASSERT_FALSE(display.empty());
    UsePlayer(testsupport::ReadFile(LUMVEX_REELPLAYER));
    Show().backgroundColor = RGB(16, 16, 16);
    Show().delay = 30;
    Add(Picture("red.png", Qt::red, QSize(400, 300)));
    Add(Picture("green.png", Qt::green, QSize(400, 300)));
    const std::string output = out_ + "/Slide Show.exe";
    ASSERT_EQ(Build(kCorvantineProgram, output), 1);

    const std::string temp = dir_.file("tmp");
    fs::create_directories(temp);
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions = std::string(asan ? asan : "") + ":detect_leaks=0";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("TMPDIR", temp.c_str(), 1);
        setenv("ASAN_OPTIONS", asanOptions.c_str(), 1);
        execl(output.c_str(), output.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    QImage shot;
    const std::string file = dir_.file("screen.png");
    const bool red = testsupport::WaitUntil(
        [&] {
            testsupport::RunToolAnswer({"import", "-display", display, "-window", "root", file});
            shot = QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
            if (shot.isNull())
                return false;
            const QColor centre = shot.pixelColor(shot.width() / 2, shot.height() / 2);
            return centre.red() > 200 && centre.green() < 60 && centre.blue() < 60;
        },
        std::chrono::seconds(30));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(red) << "the first slide (red) never filled the screen's centre";
}

} // namespace
