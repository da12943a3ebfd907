// HighMAT discs: what the media become (sizes by the players' limits), the layout written by
// the module loaded by name, cancelling, and the disc the wizard builds.

#include "discs/content/DiscExtras.h"
#include "discs/content/HighMatBuilder.h"
#include "discs/content/tests/BurnedImage.h"
#include "discs/media/TranscodingProgressDlg.h"
#include "discs/wizard/tests/WizardFixture.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/Tools.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace high_mat_disc_test {

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(HighMatRules, VideoSizeIsRaisedToAMultipleOfFourThenLimited)
{
    struct Case {
        int width, height, expectedWidth, expectedHeight;
    };
    for (const Case& c : {Case{642, 362, 640, 364}, Case{640, 480, 640, 480}, Case{321, 241, 324, 244},
                          Case{1920, 1080, 640, 480}, Case{0, 0, 640, 480}, Case{0, 200, 640, 200}}) {
        int width = -1;
        int height = -1;
        HighMatVideoSize(c.width, c.height, &width, &height);
        EXPECT_EQ(width, c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.expectedHeight) << c.width << "x" << c.height;
    }
    for (auto [rate, expected] : {std::pair{0.0, 25.0}, {0.5, 25.0}, {24.0, 24.0}, {29.97, 29.97}, {60.0, 30.0}})
        EXPECT_DOUBLE_EQ(HighMatFrameRate(rate), expected) << rate;
}

class HighMatDiscTest : public wizardtest::WizardTest {
protected:
    void SetUp() override
    {
        manager_ = plugintest::StartPlugInManager(plugInFolder_.path(), journal_.path(), {LUMVEX_QORSTD_MODULE});
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        plugIns_.AddDecoderFormat("jpg", 0);
        plugIns_.AddDecoderFormat("png", 0);
        choices_.standardDisc = 1;
        choices_.highMat = 1;
        choices_.fromFileList = 1;
        choices_.keepStructure = 1;
        choices_.tempFolder = Folder("work");
        sources_.selections[0] = {Folder("pics")};
    }
    std::string Picture(const std::string& relative, int width, int height)
    {
        const std::string path = dir_.file("pics/" + relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const testsupport::ToolAnswer made = testsupport::RunToolAnswer(
            {"convert", "-size", std::to_string(width) + "x" + std::to_string(height), "xc:gray", path});
        EXPECT_EQ(made.status, 0) << made.output;
        return path;
    }
    static std::string SizeOf(const std::string& path)
    {
        return testsupport::RunToolAnswer({"identify", "-format", "%wx%h", path}).output;
    }
    // The content's file nodes, depth first.
    static void Files(const DiscNodeList& list, std::vector<const DiscNode*>& out)
    {
        for (const auto& node : list) {
            if (node->folder)
                Files(node->children, out);
            else if (node->kind == kDiscNodeContent)
                out.push_back(node.get());
        }
    }

    testsupport::TempDir plugInFolder_{"highmat-plugins"};
    testsupport::TempDir journal_{"highmat-journal"};
    std::unique_ptr<PlugInManager> manager_;
};

TEST_F(HighMatDiscTest, PicturesFitThePlayersLimitsAndTheLayoutGoesToTheRoot)
{
    const std::string big = Picture("big.jpg", 3000, 2000);
    const std::string fits = Picture("fits.jpg", 1600, 1200);
    const std::string other = Picture("Sub/other.png", 100, 50);
    DiscExtras extras(manager_.get(), nullptr);
    std::string highmat;
    {
        DiscBuild build(layout_, choices_, extras, false);
        ASSERT_TRUE(build.Run()) << layout_.errorCode;
        EXPECT_EQ(Names(layout_.ActiveRootList()), (std::vector<std::string>{"Data", "HIGHMAT"}));
        std::vector<const DiscNode*> nodes;
        Files(layout_.ActiveRootList(), nodes);
        ASSERT_EQ(nodes.size(), 3u);
        std::map<std::string, const DiscNode*> byName;
        for (const DiscNode* node : nodes)
            byName[node->discName] = node;
        ASSERT_TRUE(byName.count("big.jpg") && byName.count("fits.jpg") && byName.count("other.jpg"))
            << nodes[0]->discName << nodes[1]->discName << nodes[2]->discName;
        EXPECT_NE(byName["big.jpg"]->source, big);
        EXPECT_EQ(SizeOf(byName["big.jpg"]->source), "2560x1707");
        EXPECT_EQ(byName["fits.jpg"]->source, fits) << "a JPEG inside the limits stays";
        EXPECT_EQ(SizeOf(byName["other.jpg"]->source), "100x50");
        EXPECT_EQ(testsupport::RunToolAnswer({"identify", "-format", "%m", byName["other.jpg"]->source}).output,
                  "JPEG");

        highmat = layout_.ActiveRootList().back()->source;
        EXPECT_EQ(std::filesystem::path(highmat).filename(), "HIGHMAT");
        const std::string index = ReadAll(highmat + "/INDEX.XML");
        EXPECT_EQ(testsupport::RunToolAnswer({"xmllint", "--noout", highmat + "/INDEX.XML"}).status, 0);
        EXPECT_NE(index.find("path=\"\\Data\\pics\\Sub\\other.jpg\""), std::string::npos) << index;
        EXPECT_NE(index.find("kind=\"picture\""), std::string::npos) << index;
        build.Cleanup();
    }
    EXPECT_FALSE(std::filesystem::exists(highmat)) << "the layout's folder goes with the build's temporary paths";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(highmat).parent_path()));
}

TEST_F(HighMatDiscTest, MissingModuleLeavesAnEmptyFolderAndAnEmptyLayoutIsStillWritten)
{
    {
        CHighMATBuilder builder;
        ASSERT_FALSE(builder.GetFolder().empty());
        builder.Build(dir_.file("none/HighMAT.so"));
        EXPECT_TRUE(std::filesystem::is_empty(builder.GetFolder()));
        std::filesystem::remove_all(builder.PrivateFolder());
    }
    CHighMATBuilder builder;
    builder.Build();
    EXPECT_EQ(ReadAll(builder.GetFolder() + "/INDEX.XML"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HighMAT>\n</HighMAT>\n");
    std::filesystem::remove_all(builder.PrivateFolder());
}

// Cancels as soon as the first file's conversion starts.
class CancellingDialog : public CTranscodingProgressDlg {
public:
    LRESULT WindowProc(Message& message) override
    {
        const LRESULT answer = CTranscodingProgressDlg::WindowProc(message);
        if (message.message == kTranscodeSetOverallPos)
            OnCancel();
        return answer;
    }
};

TEST_F(HighMatDiscTest, CancelBetweenTwoFilesFailsTheStep)
{
    uitest::TestApplication();
    Picture("a.png", 40, 30);
    Picture("b.png", 40, 30);
    ASSERT_TRUE(layout_.BuildContentTree(false));
    DiscExtras extras(manager_.get(), nullptr);
    DiscBuild build(layout_, choices_, extras, false);
    CancellingDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_FALSE(extras.PrepareHighMatMedia(build, &dialog));
    std::vector<const DiscNode*> nodes;
    Files(layout_.ActiveRootList(), nodes);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->discName, "a.jpg") << "the first file was converted";
    EXPECT_EQ(nodes[1]->discName, "b.png") << "the second was not started";
    build.Cleanup();
}

} // namespace

namespace {

std::string Probe(const std::string& path, const char* entries)
{
    return testsupport::RunToolAnswer(
               {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", entries, "-of", "csv=p=0", path})
        .output;
}

TEST_F(HighMatDiscTest, VideoSizeOfTheConvertedClip)
{
    const std::string clip = dir_.file("pics/clip.avi");
    const testsupport::ToolAnswer made =
        testsupport::RunToolAnswer({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=642x362:rate=10", "-t",
                                    "1", "-c:v", "mpeg4", clip});
    ASSERT_EQ(made.status, 0) << made.output;
    plugIns_.AddDecoderFormat("avi", 4);
    DiscExtras extras(manager_.get(), nullptr);
    DiscBuild build(layout_, choices_, extras, false);
    ASSERT_TRUE(build.Run()) << layout_.errorCode;
    std::vector<const DiscNode*> nodes;
    Files(layout_.ActiveRootList(), nodes);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->discName, "clip.wmv");
    EXPECT_EQ(Probe(nodes[0]->source, "stream=width,height"), "640,364\n");
    build.Cleanup();
}

} // namespace

namespace {

TEST_F(HighMatDiscTest, TheBurnedImageHoldsTheLayoutAfterTheContent)
{
    Picture("a.jpg", 40, 30);
    DiscExtras extras(manager_.get(), nullptr);
    DiscBuild build(layout_, choices_, extras, false);
    ASSERT_TRUE(build.Run()) << layout_.errorCode;
    const std::string listed =
        discimage::BurnedImageListing(layout_.ActiveRootList(), dir_.file("Image.iso"), dir_.file("l"));
    EXPECT_NE(listed.find("'/Data'"), std::string::npos) << listed;
    EXPECT_NE(listed.find("'/HIGHMAT'"), std::string::npos) << listed;
    build.Cleanup();
}

} // namespace

} // namespace high_mat_disc_test
