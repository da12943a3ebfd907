// The HTML slide show: picture copies and thumbnails through the standard picture plug-in,
// "data.js" as a script that any name leaves whole, and the pages that read it.

#include "discs/content/DiscExtras.h"
#include "discs/wizard/tests/WizardFixture.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/Tools.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace slideshow_test {

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SlideshowTest : public wizardtest::WizardTest {
protected:
    void SetUp() override
    {
        manager_ = plugintest::StartPlugInManager(plugInFolder_.path(), journal_.path(), {LUMVEX_QORSTD_MODULE});
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        plugIns_.AddDecoderFormat("jpg", 0);
        choices_.standardDisc = 1;
        choices_.addSlideshow = 1;
        choices_.fromFileList = 1;
        choices_.keepStructure = 1;
        choices_.tempFolder = Folder("work");
        sources_.selections[0] = {Folder("pics")};
    }
    // A grey JPEG of the size.
    std::string Picture(const std::string& relative, int width, int height)
    {
        const std::string path = dir_.file("pics/" + relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const testsupport::ToolAnswer made = testsupport::RunToolAnswer(
            {"convert", "-size", std::to_string(width) + "x" + std::to_string(height), "xc:gray", path});
        EXPECT_EQ(made.status, 0) << made.output;
        return path;
    }
    bool Build()
    {
        DiscExtras extras(manager_.get(), nullptr);
        DiscBuild build(layout_, choices_, extras, false);
        return build.Run();
    }
    std::string Show(const std::string& name) { return dir_.file("work/Create Disc/Slide show/" + name); }
    static std::string SizeOf(const std::string& path)
    {
        return testsupport::RunToolAnswer({"identify", "-format", "%wx%h", path}).output;
    }
    // The arrays of data.js as node reads them, paths decoded: one JSON line each.
    std::string Arrays(const char* expression)
    {
        const std::string script = "eval(require('fs').readFileSync(process.argv[1], 'utf8'));"
                                   "console.log(JSON.stringify(" +
                                   std::string(expression) + "));";
        const testsupport::ToolAnswer answer = testsupport::RunToolAnswer({"node", "-e", script, Show("Data/data.js")});
        EXPECT_EQ(answer.status, 0) << answer.output;
        return answer.output;
    }

    testsupport::TempDir plugInFolder_{"slideshow-plugins"};
    testsupport::TempDir journal_{"slideshow-journal"};
    std::unique_ptr<PlugInManager> manager_;
};

TEST_F(SlideshowTest, CopiesFitTheBoxAndThumbnailsTakeFreeNames)
{
    Picture("wide.jpg", 3000, 2000);
    Picture("tall.jpg", 2000, 3000);
    Picture("A/IMG.jpg", 800, 600);
    Picture("B/IMG.jpg", 800, 600);
    Picture("small.jpg", 80, 60);
    Make("pics/broken.jpg", 100); // no decoder reads it: it is left out of the show
    choices_.reduceSize = 1;
    choices_.sizeIndex = 0; // 640 x 480
    ASSERT_TRUE(Build()) << layout_.errorCode;

    EXPECT_EQ(SizeOf(Show("wide.jpg")), "640x426") << "the width limits";
    EXPECT_EQ(SizeOf(Show("tall.jpg")), "320x480") << "the height limits";
    EXPECT_EQ(SizeOf(Show("IMG.jpg")), "640x480");
    EXPECT_EQ(SizeOf(Show("IMG_01.jpg")), "640x480");
    EXPECT_EQ(SizeOf(Show("Thumb_IMG.jpg")), "100x75");
    EXPECT_EQ(SizeOf(Show("Thumb_IMG_01.jpg")), "100x75");
    EXPECT_EQ(SizeOf(Show("Thumb_wide.jpg")), "100x66");
    EXPECT_FALSE(std::filesystem::exists(Show("small.jpg"))) << "a JPEG inside the box serves itself";
    EXPECT_FALSE(std::filesystem::exists(Show("Thumb_small.jpg")));

    // Depth-first order of the disc's tree (folders and files by name), paths as the pages
    // load them from the Data folder.
    EXPECT_EQ(Arrays("[rows, columns, thumbDB.map(decodeURIComponent), imageDB.map(decodeURIComponent)]"),
              "[\"5\",\"1\","
              "[\"../Thumb_IMG.jpg\",\"../Thumb_IMG_01.jpg\",\"../../Data/pics/small.jpg\",\"../Thumb_tall.jpg\","
              "\"../Thumb_wide.jpg\"],"
              "[\"../IMG.jpg\",\"../IMG_01.jpg\",\"../../Data/pics/small.jpg\",\"../tall.jpg\",\"../wide.jpg\"]]\n");
    EXPECT_EQ(Arrays("[thumbMetadataDB.length, imageMetadataDB.length, imageMetadataDB.join('')]"), "[30,30,\"\"]\n");
    for (const char* name : {"index.htm", "Data/thumbs.htm", "Data/page.htm", "Data/theme.js", "Data/common.js",
                             "Data/thumbs.css", "Data/page.css", "Data/bg-tile.jpg", "Data/masthead.jpg",
                             "Data/home-button.gif", "Data/next-button.gif", "Data/play-button.gif",
                             "Data/previous-button.gif", "Data/stop-button.gif"})
        EXPECT_TRUE(std::filesystem::exists(Show(name))) << name;
    EXPECT_EQ(Names(layout_.ActiveRootList()),
              (std::vector<std::string>{"Data", "Autorun.inf", "ShellExe.exe", "Slide show"}));
}

TEST_F(SlideshowTest, ADiscWithoutPicturesHasEmptyLists)
{
    Make("pics/notes.txt");
    ASSERT_TRUE(Build()) << layout_.errorCode;
    const std::string text = ReadAll(Show("Data/data.js"));
    EXPECT_EQ(text.rfind("var title = \"\"\r\nvar subTitle = \"由 Lumvex 建立的投影片\"\r\n", 0), 0u) << text;
    const std::size_t rows = text.find("var rows");
    ASSERT_NE(rows, std::string::npos);
    EXPECT_EQ(text.substr(rows), "var rows = \"0\"\r\n"
                                 "var columns = \"1\"\r\n"
                                 "var thumbDB = new Array(\r\n)\r\n\r\n"
                                 "var imageDB = new Array(\r\n)\r\n"
                                 "var thumbMetadataDB = new Array(\r\n)\r\n"
                                 "var imageMetadataDB = new Array(\r\n)\r\n");
}

TEST_F(SlideshowTest, AnyNameLeavesTheScriptWholeAndItsPathLoadable)
{
    const std::vector<std::string> names = {"say \"hi\".jpg", "back\\slash.jpg", "#1.jpg",  "100%.jpg",
                                            "a'b.jpg",        "中文.jpg",        "😀.jpg", "x&y<z>.jpg"};
    for (const std::string& name : names)
        Picture(name, 8, 6);
    ASSERT_TRUE(Build()) << layout_.errorCode;
    const testsupport::ToolAnswer check = testsupport::RunToolAnswer({"node", "--check", Show("Data/data.js")});
    EXPECT_EQ(check.status, 0) << check.output;

    // Decoded, every listed path names its picture's disc file: nothing was cut at a "#" or
    // read as an escape.
    std::vector<DiscLayout::CNode> files;
    layout_.CollectFiles(files, layout_.ActiveRootList(), true, "");
    ASSERT_EQ(files.size(), names.size());
    std::string expected = "[";
    for (const DiscLayout::CNode& file : files) {
        expected += expected.size() > 1 ? ",\"" : "\"";
        for (const char c : file.node->discName)
            expected += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        expected += "\"";
    }
    expected += "]\n";
    EXPECT_EQ(Arrays("imageDB.map(function (p) { return decodeURIComponent(p).split('/').pop(); })"), expected);
    EXPECT_EQ(Arrays("imageDB.filter(function (p) { return /[#%\"\\\\' ]/.test(p.replace(/%[0-9A-F]{2}/g, '')); })"),
              "[]\n")
        << "characters with a meaning in a URL or a script stay encoded";
}

// The fixed pages: the frameset is valid HTML, and the picture page shows the first picture and
// moves to the next one 3 s into a running show (its timer run by hand, with a stand-in page).
TEST_F(SlideshowTest, ThePagesShowThePicturesAndTheShowMovesOn)
{
    Picture("one.jpg", 8, 6);
    Picture("two.jpg", 8, 6);
    ASSERT_TRUE(Build()) << layout_.errorCode;
    for (const char* page : {"index.htm", "Data/thumbs.htm", "Data/page.htm"}) {
        const testsupport::ToolAnswer tidy = testsupport::RunToolAnswer({"tidy", "-e", "-q", Show(page)});
        EXPECT_LT(tidy.status, 2) << page << ": " << tidy.output;
    }
    const std::string index = ReadAll(Show("index.htm"));
    EXPECT_NE(index.find("name=\"Left Frame\" src=\"Data/thumbs.htm\""), std::string::npos);
    EXPECT_NE(index.find("name=\"Right Frame\" src=\"Data/page.htm\""), std::string::npos);

    const char* kPage = R"js(
var fs = require('fs'), folder = process.argv[1];
var timers = [];
var content = { innerHTML: '' };
var window = { location: { search: '?0,1', href: '' },
               setInterval: function (f, ms) { timers.push({ f: f, ms: ms }); return 1; } };
var document = { body: { style: { cssText: '' } }, getElementById: function () { return content; } };
['theme.js', 'data.js', 'common.js'].forEach(function (name) {
    eval.call(null, fs.readFileSync(folder + '/' + name, 'utf8'));
});
global.window = window; global.document = document;
lvxPicturePage();
console.log(/<img id="picture" src="([^"]*)"/.exec(content.innerHTML)[1]);
console.log(timers.length + ' ' + timers[0].ms);
timers[0].f();
console.log(window.location.href);
)js";
    const testsupport::ToolAnswer run = testsupport::RunToolAnswer({"node", "-e", kPage, Show("Data")});
    EXPECT_EQ(run.output, "../../Data/pics/one.jpg\n1 3000\npage.htm?1,1\n");
}

} // namespace

} // namespace slideshow_test
