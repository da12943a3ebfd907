#include "creators/album/AlbumProject.h"

#include "core/Options.h"
#include "core/RegKey.h"
#include "model/testing/TestContext.h"
#include "platform/files/AtomicFile.h"
#include "testsupport/TempDir.h"
#include "testsupport/Xmllint.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <functional>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace {

std::string ReadText(const std::string& path)
{
    std::string text;
    files::ReadWholeFile(path, &text);
    return text;
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A project text with the given type, version, options and files.
std::string ProjectText(const std::string& type, const std::string& version, const std::string& options,
                        const std::string& files = "")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><MiniCorvantine><Type>" + type + "</Type><Version>" + version +
           "</Version><Options>" + options + "</Options><Files>" + files + "</Files></MiniCorvantine>";
}

LOGFONT SampleFont(char tag)
{
    LOGFONT font{};
    font.lfHeight = -13;
    font.lfWeight = 700;
    font.lfItalic = 1;
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "Face %c", tag);
    return font;
}

class AlbumProject : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        key.DeleteValue("CorvantineFlashEx");
    }

    // A picture file in the test folder, added to the album.
    CCorvantineFile* AddPicture(const std::string& name)
    {
        const std::string path = dir_.file(name);
        WriteText(path, "not really a picture");
        auto* file = new CCorvantineFile;
        file->entry = context_.GetEntry(path);
        project_.GetFiles().Add(file);
        return file;
    }

    // Values unlike the defaults in both groups; tag tells two such sets apart.
    void FillOptions(int tag)
    {
        CorvantineFlashSettings& flash = options_.GetFlashSettings();
        flash.transitionTime = 3 + tag;
        flash.displayTime = 4 + tag;
        flash.frameRate = 24 + tag;
        flash.stretch = 1;
        flash.loop = 0;
        flash.showButtons = 1;
        flash.generateHtml = 0;
        flash.manualAdvance = 1;
        flash.width = 640 + tag;
        flash.height = 480 + tag;
        flash.order = 2;
        flash.SetColor(0x102030 + tag);
        CorvantineShowSettings& show = options_.GetShowSettings();
        show.backgroundColor = 0xABCDEF + tag;
        show.delay = 7 + tag;
        show.autoAdvance = 0;
        show.exif = 1;
        show.stretchVideo = 1;
        show.cacheSize = 20 + tag;
        show.direction = 2;
        show.repeat = 0;
        show.audioFile = "/music/" + std::to_string(tag) + ".wav";
        show.audioMode = 3;
        show.outputSize = 2;
        show.header = {1, 2, "head " + std::to_string(tag), 0, 0x0000FF, static_cast<COLORREF>(0x00FF00 + tag), SampleFont('h')};
        show.footer = {1, 0, "foot", 1, 0x111111, 0x222222, SampleFont('f')};
        show.caption = {0, 2, "<#Title#>", 0, 0x333333, 0x444444, SampleFont('c')};
    }

    testsupport::TempDir dir_{"lumvex-album-project"};
    modeltest::TestPlugIns plugIns_;
    modeltest::FolderModelScope scope_{&plugIns_};
    modeltest::TestDataManagerContext context_;
    CCorvantineOptions options_;
    CCorvantineProject project_{&context_, &options_};
};

bool SameFlash(const CorvantineFlashSettings& a, const CorvantineFlashSettings& b)
{
    // Byte 17 (save a project with the movie) is the registry's, not the project's.
    CorvantineFlashSettings x = a, y = b;
    x.saveProject = y.saveProject = 0;
    return std::memcmp(&x, &y, sizeof x) == 0;
}

bool SameBand(const CorvantineTextBand& a, const CorvantineTextBand& b, bool withShow)
{
    return (!withShow || a.show == b.show) && a.align == b.align && a.text == b.text &&
           a.useBackground == b.useBackground && a.backgroundColor == b.backgroundColor &&
           a.fontColor == b.fontColor && std::memcmp(&a.font, &b.font, sizeof a.font) == 0;
}

bool SameShow(const CorvantineShowSettings& a, const CorvantineShowSettings& b)
{
    return a.backgroundColor == b.backgroundColor && a.delay == b.delay && a.autoAdvance == b.autoAdvance &&
           a.exif == b.exif && a.stretchImages == b.stretchImages && a.stretchVideo == b.stretchVideo &&
           a.cacheSize == b.cacheSize && a.autoHide == b.autoHide && a.direction == b.direction &&
           a.repeat == b.repeat && a.audioFile == b.audioFile && a.audioMode == b.audioMode &&
           a.outputSize == b.outputSize && SameBand(a.header, b.header, true) && SameBand(a.footer, b.footer, true) &&
           SameBand(a.caption, b.caption, false);
}

// Each output kind writes only its own group of options; reading it back restores that group
// and leaves the other as it was.
TEST_F(AlbumProject, EachOutputKindKeepsItsOwnOptionsGroup)
{
    for (int kind : {kCorvantineProgram, kCorvantineScreenSaver, kCorvantineFlash}) {
        SCOPED_TRACE(kind);
        const std::string path = dir_.file("kind" + std::to_string(kind) + ".vrk");
        FillOptions(1);
        const CorvantineFlashSettings savedFlash = options_.GetFlashSettings();
        const CorvantineShowSettings savedShow = options_.GetShowSettings();
        ASSERT_EQ(project_.SaveProject(path.c_str(), kind), 1);
        if (xmltest::HaveXmllint()) {
            EXPECT_TRUE(xmltest::XmllintAccepts(ReadText(path)));
        }

        FillOptions(2);
        const CorvantineFlashSettings otherFlash = options_.GetFlashSettings();
        const CorvantineShowSettings otherShow = options_.GetShowSettings();
        int loadedKind = -1, missing = -1;
        ASSERT_EQ(project_.LoadProject(path.c_str(), &loadedKind, &missing), 1);
        EXPECT_EQ(loadedKind, kind);
        EXPECT_EQ(missing, 0);
        const bool flash = kind == kCorvantineFlash;
        EXPECT_TRUE(SameFlash(options_.GetFlashSettings(), flash ? savedFlash : otherFlash));
        EXPECT_TRUE(SameShow(options_.GetShowSettings(), flash ? otherShow : savedShow));
    }
}

TEST_F(AlbumProject, ThePicturesComeBackInOrderWithTheirSettings)
{
    for (int kind : {kCorvantineProgram, kCorvantineFlash}) {
        SCOPED_TRACE(kind);
        project_.GetFiles().RemoveAll();
        CCorvantineFile* first = AddPicture("first.jpg");
        first->caption = "a < b & \"c\" 'd' > e";
        first->transition = -2;
        first->transitionName = "Random";
        first->audioFile = dir_.file("first.wav");
        first->audioMode = 1;
        WriteText(first->audioFile, "RIFF");
        AddPicture("second.jpg");
        const std::string path = dir_.file("pictures.vrk");
        ASSERT_EQ(project_.SaveProject(path.c_str(), kind), 1);
        if (xmltest::HaveXmllint()) {
            EXPECT_TRUE(xmltest::XmllintAccepts(ReadText(path)));
        }
        EXPECT_NE(ReadText(path).find("a &lt; b &amp; \"c\" 'd' &gt; e"), std::string::npos);

        project_.GetFiles().RemoveAll();
        int loadedKind = -1, missing = -1;
        ASSERT_EQ(project_.LoadProject(path.c_str(), &loadedKind, &missing), 1);
        ASSERT_EQ(project_.GetFiles().GetCount(), 2);
        const CCorvantineFile* read = project_.GetFiles()[0];
        EXPECT_EQ(read->entry->GetPath(), dir_.file("first.jpg"));
        EXPECT_EQ(read->caption, "a < b & \"c\" 'd' > e");
        EXPECT_EQ(read->transition, -2);
        EXPECT_EQ(read->transitionName, "Random");
        // A Flash project carries no sounds.
        EXPECT_EQ(read->audioMode, kind == kCorvantineFlash ? 0 : 1);
        EXPECT_EQ(read->audioFile, kind == kCorvantineFlash ? "" : dir_.file("first.wav"));
        const CCorvantineFile* second = project_.GetFiles()[1];
        EXPECT_EQ(second->entry->GetPath(), dir_.file("second.jpg"));
        EXPECT_EQ(second->transition, -1);
        EXPECT_EQ(second->caption, "");
    }
}

// The user's list rearranged: kept pictures keep their settings in the new order, a new one is
// made by the caller, a dropped one leaves the album.
TEST_F(AlbumProject, SyncFollowsTheListAndKeepsEachPicturesSettings)
{
    CCorvantineFile* a = AddPicture("a.jpg");
    a->caption = "first";
    AddPicture("b.jpg");
    CCorvantineFile* c = AddPicture("c.jpg");
    c->transition = 7;
    WriteText(dir_.file("d.jpg"), "new");
    CDirRefTable entries;
    for (const char* name : {"c.jpg", "d.jpg", "a.jpg"})
        entries.Add(context_.GetEntry(dir_.file(name)));
    int made = 0;
    SyncCorvantineFiles(project_.GetFiles(), entries, [&](const DirEntryRefCountPtr& entry) {
        ++made;
        auto* file = new CCorvantineFile;
        file->entry = entry;
        file->audioMode = 5;
        return file;
    });
    CorvantineFileTable& files = project_.GetFiles();
    ASSERT_EQ(files.GetCount(), 3);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(files[0], c);
    EXPECT_EQ(files[0]->transition, 7);
    EXPECT_EQ(files[1]->entry->GetPath(), dir_.file("d.jpg"));
    EXPECT_EQ(files[1]->audioMode, 5);
    EXPECT_EQ(files[2], a);
    EXPECT_EQ(files[2]->caption, "first");
    EXPECT_EQ(FindCorvantineFile(files, context_.GetEntry(dir_.file("b.jpg"))), -1);
}

TEST_F(AlbumProject, TheWrittenDocumentHasTheFixedForm)
{
    FillOptions(0);
    options_.GetShowSettings().header.text.clear();
    options_.GetShowSettings().backgroundColor = 0;
    options_.GetShowSettings().footer.fontColor = 0xFFFFFF;
    const std::string path = dir_.file("form.vrk");
    ASSERT_EQ(project_.SaveProject(path.c_str(), kCorvantineScreenSaver), 1);
    const std::string text = ReadText(path);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?><MiniCorvantine><Type>Screensaver</Type>"
                         "<Version>1.0.0</Version><Options><Delay>7</Delay>",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("<HeaderString />"), std::string::npos);
    EXPECT_NE(text.find("<BGClr>0</BGClr>"), std::string::npos);
    EXPECT_NE(text.find("<FooterFontClr>FFFFFF</FooterFontClr>"), std::string::npos);
    EXPECT_NE(text.find("<HeaderAligh>2</HeaderAligh>"), std::string::npos);
    EXPECT_NE(text.find("<HeaderFont>F3FFFFFF00000000"), std::string::npos);
    EXPECT_EQ(text.find("FlashWidth"), std::string::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);

    int kind = -1, missing = -1;
    options_.GetShowSettings().header.text = "something";
    ASSERT_EQ(project_.LoadProject(path.c_str(), &kind, &missing), 1);
    EXPECT_EQ(options_.GetShowSettings().header.text, "");
}

// Values read from a project's options, each against the value it had before.
TEST_F(AlbumProject, OptionValuesAreCheckedAsTheyAreRead)
{
    const std::string font120 = FontToHex(SampleFont('x'));
    std::string lower = font120;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Case {
        const char* name;
        std::string options;
        std::function<bool(CCorvantineOptions&)> check;
    };
    const Case cases[] = {
        {"width 0 ignored", "<FlashWidth>0</FlashWidth>", [](auto& o) { return o.GetFlashSettings().width == 400; }},
        {"width 1 ignored", "<FlashWidth>1</FlashWidth>", [](auto& o) { return o.GetFlashSettings().width == 400; }},
        {"width 2 taken", "<FlashWidth>2</FlashWidth>", [](auto& o) { return o.GetFlashSettings().width == 2; }},
        {"FPS 0 ignored", "<FPS>0</FPS>", [](auto& o) { return o.GetFlashSettings().frameRate == 30; }},
        {"flag any non-zero", "<Stretch>7</Stretch>", [](auto& o) { return o.GetFlashSettings().stretch == 1; }},
        {"R and G without B", "<BGColorR>255</BGColorR><BGColorG>128</BGColorG>",
         [](auto& o) { return o.GetFlashSettings().GetColor() == 0u; }},
        {"R, G and B cut to bytes", "<BGColorR>257</BGColorR><BGColorG>128</BGColorG><BGColorB>3</BGColorB>",
         [](auto& o) { return o.GetFlashSettings().GetColor() == 0x018003u; }},
        {"font of 119", "<HeaderFont>" + font120.substr(1) + "</HeaderFont>",
         [](auto& o) { return o.GetShowSettings().header.font.lfHeight == 0 && !o.GetShowSettings().header.font.lfFaceName[0]; }},
        {"font of 121", "<HeaderFont>" + font120 + "0</HeaderFont>",
         [](auto& o) { return o.GetShowSettings().header.font.lfWeight == 0; }},
        {"font of 120", "<HeaderFont>" + font120 + "</HeaderFont>",
         [](auto& o) {
             LOGFONT f = SampleFont('x');
             return std::memcmp(&o.GetShowSettings().header.font, &f, sizeof f) == 0;
         }},
        // -13 is F3FFFFFF: in lower case its letters read as 0, so 0x03 0x00 0x00 0x00.
        {"lower-case hex", "<HeaderFont>" + lower + "</HeaderFont>",
         [](auto& o) { return o.GetShowSettings().header.font.lfHeight == 3; }},
        {"colour in hex", "<BGClr>ff00a</BGClr>", [](auto& o) { return o.GetShowSettings().backgroundColor == 0xFF00Au; }},
        {"decimals unchecked", "<Direction>-5</Direction>", [](auto& o) { return o.GetShowSettings().direction == -5; }},
        {"empty string", "<AudioFile /><Delay>x</Delay>",
         [](auto& o) { return o.GetShowSettings().audioFile.empty() && o.GetShowSettings().delay == 0; }},
    };
    for (const Case& c : cases) {
        options_.ResetShowSettings();
        options_.GetFlashSettings() = CorvantineFlashSettings{};
        options_.GetShowSettings().audioFile = "/before.wav";
        const std::string path = dir_.file("options.vrk");
        WriteText(path, ProjectText("Flash", "1.0.0", c.options));
        int kind = -1, missing = -1;
        ASSERT_EQ(project_.LoadProject(path.c_str(), &kind, &missing), 1) << c.name;
        EXPECT_TRUE(c.check(options_)) << c.name;
    }
}

TEST_F(AlbumProject, AFileThatIsNoProjectFailsBeforeAnythingChanges)
{
    AddPicture("kept.jpg");
    options_.GetShowSettings().delay = 42;
    struct Case {
        const char* name;
        std::string text;
        int kindAfter;
    };
    const Case cases[] = {
        {"version 1.0", ProjectText("Flash", "1.0", "<Delay>1</Delay>"), kCorvantineFlash},
        {"other type, bad version", ProjectText("Other", "2", "<Delay>1</Delay>"), -1},
        {"no Files", "<MiniCorvantine><Type>Screensaver</Type><Version>1.0.0</Version><Options /></MiniCorvantine>",
         kCorvantineScreenSaver},
        {"no Type", "<MiniCorvantine><Version>1.0.0</Version><Options /><Files /></MiniCorvantine>", -1},
        {"other root", "<Album><Type>Flash</Type><Version>1.0.0</Version><Options /><Files /></Album>", -1},
        {"not XML", "this is no project", -1},
    };
    for (const Case& c : cases) {
        const std::string path = dir_.file("bad.vrk");
        WriteText(path, c.text);
        int kind = -1, missing = -1;
        EXPECT_EQ(project_.LoadProject(path.c_str(), &kind, &missing), 0) << c.name;
        EXPECT_EQ(kind, c.kindAfter) << c.name;
        EXPECT_EQ(project_.GetFiles().GetCount(), 1) << c.name;
        EXPECT_EQ(options_.GetShowSettings().delay, 42) << c.name;
    }
    int kind = -1, missing = -1;
    EXPECT_EQ(project_.LoadProject(dir_.file("absent.vrk").c_str(), &kind, &missing), 0);
}

TEST_F(AlbumProject, MissingPicturesAndSoundsAreEachCountedOnce)
{
    const std::string here = dir_.file("here.jpg"), sound = dir_.file("here.wav");
    WriteText(here, "x");
    WriteText(sound, "RIFF");
    const std::string files =
        "<File><Filename>" + dir_.file("gone.jpg") + "</Filename><AudioFile>" + dir_.file("gone.wav") +
        "</AudioFile></File>"                                                         // picture gone: 1
        "<File><Transition>3</Transition></File>"                                     // no Filename: 1
        "<File><Filename>" + here + "</Filename><AudioMode>0</AudioMode><AudioFile>" + dir_.file("gone.wav") +
        "</AudioFile></File>"                                                         // sound gone: 1
        "<Other><Filename>" + here + "</Filename><AudioMode>1</AudioMode><AudioFile>" + sound +
        "</AudioFile></Other>"; // any element name counts as a picture
    const std::string path = dir_.file("missing.vrk");
    WriteText(path, ProjectText("Slideshow", "1.0.0", "", files));
    int kind = -1, missing = -1;
    ASSERT_EQ(project_.LoadProject(path.c_str(), &kind, &missing), 1);
    EXPECT_EQ(kind, kCorvantineProgram);
    EXPECT_EQ(missing, 3);
    ASSERT_EQ(project_.GetFiles().GetCount(), 2);
    EXPECT_EQ(project_.GetFiles()[0]->audioFile, "");
    EXPECT_EQ(project_.GetFiles()[0]->audioMode, 0);
    EXPECT_EQ(project_.GetFiles()[1]->audioFile, sound);
    EXPECT_EQ(project_.GetFiles()[1]->audioMode, 1);
}

// A save that cannot be written says so, and the project saved before stays whole.
TEST_F(AlbumProject, AFailedSaveIsReportedAndKeepsTheOldProject)
{
    EXPECT_EQ(project_.SaveProject(dir_.file("no-such-folder/a.vrk").c_str(), kCorvantineFlash), 0);

    const std::string path = dir_.file("old.vrk");
    FillOptions(0);
    for (int i = 0; i < 20; ++i)
        AddPicture("p" + std::to_string(i) + ".jpg");
    ASSERT_EQ(project_.SaveProject(path.c_str(), kCorvantineProgram), 1);
    const std::string old = ReadText(path);
    ASSERT_GT(old.size(), 4096u);

    // Writing stops at 4 KB: the new project cannot be written whole.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    AddPicture("more.jpg");
    const int result = project_.SaveProject(path.c_str(), kCorvantineProgram);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(ReadText(path) == old) << "the old project changed";
}

} // namespace
