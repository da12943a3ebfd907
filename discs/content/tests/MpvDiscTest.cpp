// MPV discs: the album manifest (well-formed, in order, naming only what it refers to), the
// thumbnails, the numbering across albums, and the disc the wizard builds with them.

#include "discs/content/DiscExtras.h"
#include "discs/content/MpvBuilder.h"
#include "discs/content/tests/BurnedImage.h"
#include "discs/wizard/tests/WizardFixture.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/Tools.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace mpv_disc_test {

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The attribute values of every match of the element's idRef or id, in document order.
std::vector<std::string> Matches(const std::string& text, const std::string& pattern)
{
    std::vector<std::string> found;
    const std::regex expression(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1]);
    return found;
}

std::string Between(const std::string& text, const std::string& start, const std::string& end)
{
    const std::size_t from = text.find(start);
    const std::size_t to = text.find(end, from);
    if (from == std::string::npos || to == std::string::npos)
        return "<missing>";
    return text.substr(from + start.size(), to - from - start.size());
}

std::string Id(std::int32_t number, const char* suffix = "")
{
    char text[32];
    std::snprintf(text, sizeof text, "ID%06X%s", static_cast<unsigned>(number), suffix);
    return text;
}

class MpvDiscTest : public wizardtest::WizardTest {
protected:
    void SetUp() override
    {
        manager_ = plugintest::StartPlugInManager(plugInFolder_.path(), journal_.path(), {LUMVEX_QORSTD_MODULE});
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        plugIns_.AddDecoderFormat("jpg", 0);
        plugIns_.AddDecoderFormat("png", 0);
        plugIns_.AddDecoderFormat("avi", 4);
        plugIns_.AddDecoderFormat("mov", 4);
        plugIns_.AddDecoderFormat("mp3", 8);
    }
    std::string Picture(const std::string& relative, int width, int height)
    {
        const std::string path = dir_.file("pics/" + relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const testsupport::ToolAnswer made = testsupport::RunToolAnswer(
            {"convert", "-size", std::to_string(width) + "x" + std::to_string(height), "gradient:red-blue", path});
        EXPECT_EQ(made.status, 0) << made.output;
        return path;
    }
    DirEntryRefCountPtr Entry(const std::string& path) { return sources_.GetEntry(path); }

    testsupport::TempDir plugInFolder_{"mpv-plugins"};
    testsupport::TempDir journal_{"mpv-journal"};
    std::unique_ptr<PlugInManager> manager_;
};

TEST_F(MpvDiscTest, ManifestIsWellFormedAndNamesOnlyWhatTheAlbumRefersTo)
{
    CMPVBuilder builder(manager_.get());
    builder.SetCreator("A & B <x>");
    builder.SetDescription("家庭相簿");
    builder.SetTitle("旅行 \"2026\"");
    ASSERT_EQ(std::filesystem::path(builder.GetFolder()).filename(), "MPV");
    builder.AddFile(Entry(Picture("one.jpg", 640, 480)), "one.jpg");
    builder.AddFile(Entry(Make("pics/song.mp3")), "music\\song.mp3");
    builder.AddFile(Entry(Make("pics/notes.txt")), "notes.txt");
    builder.AddFile(Entry(Make("pics/clip.avi")), "Sub\\clip.avi");
    builder.AddFile(Entry(Picture("two.png", 300, 200)), "Sub\\two & three.png");
    const auto& files = builder.Files();
    ASSERT_EQ(files.size(), 5u);
    EXPECT_EQ((std::vector<int>{files[0].kind, files[1].kind, files[2].kind, files[3].kind, files[4].kind}),
              (std::vector<int>{1, 2, 0, 3, 1}));
    for (std::size_t i = 1; i < files.size(); ++i)
        EXPECT_EQ(files[i].assetNumber, files[i - 1].assetNumber + 1);

    const std::string manifest = dir_.file("album.pvm");
    ASSERT_EQ(builder.WriteManifest(manifest), 1);
    const testsupport::ToolAnswer lint = testsupport::RunToolAnswer({"xmllint", "--noout", manifest});
    EXPECT_EQ(lint.status, 0) << lint.output;
    const std::string text = ReadAll(manifest);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<file:Manifest xmlns:file=\"", 0), 0u);
    for (const char* prefix : {"xmlns:file=", "xmlns:mpv=", "xmlns:mpvp=", "xmlns:nmf="})
        EXPECT_NE(text.find(prefix), std::string::npos) << prefix;
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_NE(text.find("<mpvp:Album mpv:id=\"ALB001\">"), std::string::npos);
    EXPECT_NE(text.find("<creator>A &amp; B &lt;x&gt;</creator>"), std::string::npos);
    EXPECT_NE(text.find("<title>旅行 \"2026\"</title>"), std::string::npos);
    EXPECT_TRUE(std::regex_search(text, std::regex("<created>\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ</created>")));

    const std::int32_t first = files[0].assetNumber;
    const std::string background = Between(text, "<mpvp:Background>", "</mpvp:Background>");
    EXPECT_EQ(Matches(background, "<mpv:(\\w+) "), (std::vector<std::string>{"AudioRef"}));
    EXPECT_EQ(Matches(background, "idRef=\"(\\w+)\""), (std::vector<std::string>{Id(first + 1)}));
    const std::string foreground = Between(text, "<mpvp:Foreground>", "</mpvp:Foreground>");
    EXPECT_EQ(Matches(foreground, "<mpv:(\\w+) "), (std::vector<std::string>{"StillRef", "VideoRef", "StillRef"}));
    EXPECT_EQ(Matches(foreground, "idRef=\"(\\w+)\""),
              (std::vector<std::string>{Id(first), Id(first + 3), Id(first + 4)}));

    // The text file is in no list; audio has no rendition nor thumbnail.
    const std::string assets = Between(text, "<mpv:AssetList>", "</mpv:AssetList>");
    EXPECT_EQ(Matches(assets, "mpv:id=\"(\\w+)\""),
              (std::vector<std::string>{Id(first), Id(first, "t"), Id(first + 1), Id(first + 3), Id(first + 3, "t"),
                                        Id(first + 4), Id(first + 4, "t")}));
    EXPECT_EQ(text.find("notes.txt"), std::string::npos);
    EXPECT_NE(assets.find("<mpv:LastURL>Sub\\two &amp; three.png</mpv:LastURL>"), std::string::npos);
    EXPECT_EQ(Matches(assets, "<mpv:LastURL>MPV\\\\(th\\w+\\.jpg)</mpv:LastURL>"),
              (std::vector<std::string>{"th" + Id(first).substr(2) + ".jpg", "th" + Id(first + 3).substr(2) + ".jpg",
                                        "th" + Id(first + 4).substr(2) + ".jpg"}));

    // Pictures get a 160 x 120 JPEG; the clip no decoder reads keeps its entry without one.
    for (std::int32_t number : {first, first + 4}) {
        const std::string thumbnail = builder.GetFolder() + "/th" + Id(number).substr(2) + ".jpg";
        const testsupport::ToolAnswer check = testsupport::RunToolAnswer({"jpeginfo", "-c", thumbnail});
        EXPECT_EQ(check.status, 0) << thumbnail << check.output;
        const testsupport::ToolAnswer size = testsupport::RunToolAnswer({"identify", "-format", "%wx%h", thumbnail});
        EXPECT_TRUE(size.output == "160x120" || size.output == "160x107") << size.output;
    }
    EXPECT_FALSE(std::filesystem::exists(builder.GetFolder() + "/th" + Id(first + 3).substr(2) + ".jpg"));
    EXPECT_FALSE(std::filesystem::exists(builder.GetFolder() + "/th" + Id(first + 1).substr(2) + ".jpg"));
}

TEST_F(MpvDiscTest, AlbumWithoutFilesAndTheNumberingOfASecondAlbum)
{
    std::int32_t last = 0;
    std::string firstFolder;
    {
        CMPVBuilder builder(manager_.get());
        builder.AddFile(Entry(Make("pics/a.mp3")), "a.mp3");
        last = builder.Files().back().assetNumber;
        firstFolder = builder.GetFolder();
    }
    CMPVBuilder empty(manager_.get());
    EXPECT_NE(empty.GetFolder(), firstFolder) << "each album has a private folder of its own";
    const std::string manifest = dir_.file("empty.pvm");
    ASSERT_EQ(empty.WriteManifest(manifest), 1);
    const std::string text = ReadAll(manifest);
    EXPECT_NE(text.find("<mpvp:Background>\n</mpvp:Background>\n<mpvp:Foreground>\n</mpvp:Foreground>"),
              std::string::npos);
    EXPECT_NE(text.find("<mpv:AssetList>\n</mpv:AssetList>"), std::string::npos);
    EXPECT_NE(text.find("<mpvp:Album mpv:id=\"ALB001\">"), std::string::npos);
    empty.AddFile(Entry(Make("pics/b.mp3")), "b.mp3");
    EXPECT_EQ(empty.Files().back().assetNumber, last + 1);
    EXPECT_EQ(empty.WriteManifest(dir_.file("missing/x.pvm")), 0);
}

TEST_F(MpvDiscTest, TheWizardPutsTheAlbumAtTheRootAndCleansUp)
{
    choices_.standardDisc = 1;
    choices_.mpv = 1;
    choices_.fromFileList = 1;
    choices_.keepStructure = 1;
    choices_.discLabel = "假期";
    choices_.tempFolder = Folder("work");
    sources_.selections[0] = {Folder("pics")};
    Picture("one.jpg", 320, 240);
    Make("pics/movie.mov");
    DiscExtras extras(manager_.get(), nullptr);
    std::string album;
    {
        DiscBuild build(layout_, choices_, extras, false);
        ASSERT_TRUE(build.Run()) << layout_.errorCode;
        EXPECT_EQ(Names(layout_.ActiveRootList()),
                  (std::vector<std::string>{"Data", "album.pvm", "player.htm", "MPV"}));
        const DiscNode& folder = *layout_.ActiveRootList().back();
        album = folder.source;
        EXPECT_TRUE(std::filesystem::is_directory(album));
        const std::string manifest = layout_.ActiveRootList()[1]->source;
        EXPECT_EQ(manifest, build.WorkPath("album.pvm"));
        EXPECT_NE(ReadAll(manifest).find("<title>假期</title>"), std::string::npos);
        EXPECT_NE(ReadAll(layout_.ActiveRootList()[2]->source).find("album.pvm"), std::string::npos);
        EXPECT_NE(ReadAll(manifest).find("movie.mov"), std::string::npos) << "a QuickTime movie stays as it is";
        const std::string listed =
            discimage::BurnedImageListing(layout_.ActiveRootList(), dir_.file("Image.iso"), dir_.file("listed"));
        for (const char* name : {"'/Data'", "'/album.pvm'", "'/player.htm'", "'/MPV'"})
            EXPECT_NE(listed.find(name), std::string::npos) << name << listed;
        build.Cleanup();
    }
    EXPECT_FALSE(std::filesystem::exists(album));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(album).parent_path()));
}

} // namespace

namespace {

TEST(MpvRules, WhatIsConvertedForMpvPlayers)
{
    auto code = [](const char* text) { return LVX_FORMAT_CODE(text[0], text[1], text[2], 0); };
    struct Case {
        bool video, audio, picture;
        const char* format;
        const char* expected;
    };
    for (const Case& c : {Case{true, false, false, "AVS", "wmv"}, Case{true, false, false, "MOV", nullptr},
                          Case{true, false, false, "AVI", nullptr}, Case{true, false, true, "MPG", nullptr},
                          Case{false, true, false, "OGG", "wma"}, Case{false, true, false, "MP3", nullptr},
                          Case{true, true, false, "OGG", "wmv"}, Case{false, false, true, "TIF", "jpg"},
                          Case{false, false, true, "PNG", nullptr}, Case{false, false, false, "TXT", nullptr}}) {
        const char* got = MpvConversion(c.video, c.audio, c.picture, code(c.format));
        EXPECT_EQ(std::string(got ? got : "-"), std::string(c.expected ? c.expected : "-")) << c.format;
    }
}

} // namespace

} // namespace mpv_disc_test
