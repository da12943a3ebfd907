#include "discs/wizard/BurnWizardSheet.h"

#include "core/ThreadLib.h"
#include "discs/media/TranscodingProgressDlg.h"
#include "discs/wizard/BurnWizardResources.h"
#include "discs/wizard/tests/WizardFixture.h"
#include "platform/ui/TestHarness.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

using uitest::RunUntil;
using wizardtest::TableSources;
using wizardtest::WizardTest;

namespace {

// Steps of the later work, as far as the build's order and flags show them: each adds its
// folder from the work folder and counts its runs.
class FakeSteps : public DiscBuildSteps {
public:
    bool BuildHtmlSlideshow(DiscBuild& build) override
    {
        ++slideshowBuilds;
        if (cancelInSlideshow)
            const_cast<BurnChoices&>(build.Choices()).cancel = 1;
        return MakeFile(build.WorkPath("Slide show/index.htm"));
    }
    bool AddSlideshowToTree(DiscBuild& build) override
    {
        return build.Layout().AddPathToTree(build.WorkPath("Slide show"), kDiscNodeSlideshow);
    }
    bool ExportDiscCatalogue(DiscBuild& build, int* files) override
    {
        ++catalogueExports;
        *files = 1;
        return MakeFile(build.WorkPath("Catalog/70/catalog.dbf"));
    }
    bool AddCatalogueToTree(DiscBuild& build) override
    {
        return build.Layout().AddPathToTree(build.WorkPath("Catalog"), kDiscNodeCatalogue);
    }
    bool PrepareMpvMedia(DiscBuild&, QWidget* dialog) override
    {
        gotDialog = dialog != nullptr;
        ++mpvPrepared;
        return true;
    }
    bool BuildMpvDisc(DiscBuild&) override { return true; }

    static bool MakeFile(const std::string& path)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        return static_cast<bool>(std::ofstream(path) << "x");
    }

    std::atomic<int> slideshowBuilds{0};
    std::atomic<int> catalogueExports{0};
    std::atomic<int> mpvPrepared{0};
    std::atomic<bool> gotDialog{false};
    bool cancelInSlideshow = false;
};

// Keeps the messages the sheet's workers send it.
class RecordingSheet : public CBurnWizardSheet {
public:
    using CBurnWizardSheet::CBurnWizardSheet;
    LRESULT WindowProc(Message& message) override
    {
        if (message.message >= kBuildSlideshowMessage && message.message <= kImageStartMessage)
            seen.push_back(message.message);
        return CBurnWizardSheet::WindowProc(message);
    }
    std::vector<UINT> seen;
};

class DiscBuildTest : public WizardTest {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        openedThreads_ = ThreadLib::Initialize() != 0;
        BurnWizardLinks links;
        auto sources = std::make_unique<TableSources>(context_);
        auto steps = std::make_unique<FakeSteps>();
        sheetSources_ = sources.get();
        steps_ = steps.get();
        links.sources = std::move(sources);
        links.steps = std::move(steps);
        sheet_ = std::make_unique<RecordingSheet>("Create Disc Wizard", nullptr, std::move(links), true, false, 0);
        BurnChoices& choices = sheet_->Choices();
        choices.fromFileList = 1;
        choices.standardDisc = 1;
        choices.keepStructure = 1;
        choices.tempFolder = Folder("work");
        Make("pics/A/x.jpg");
        Make("pics/B/x.jpg");
        sheetSources_->selections[0] = {dir_.file("pics")};
    }
    void TearDown() override
    {
        sheet_.reset();
        if (openedThreads_)
            ThreadLib::Shutdown();
    }

    // Runs one build to its end; its result.
    bool RunBuild()
    {
        sheet_->seen.clear();
        sheet_->MediaPage().buildResult = -1;
        sheet_->StartBuildThread();
        EXPECT_TRUE(RunUntil([this] { return sheet_->MediaPage().buildResult != -1; }));
        return sheet_->MediaPage().buildResult == 1;
    }
    std::vector<std::string> RootNames() { return Names(sheet_->Layout().ActiveRootList()); }
    std::string WorkFolder() { return dir_.file("work/Create Disc"); }

    TableSources* sheetSources_ = nullptr;
    FakeSteps* steps_ = nullptr;
    std::unique_ptr<RecordingSheet> sheet_;
    bool openedThreads_ = false;
};

} // namespace

TEST_F(DiscBuildTest, GoingBackAndForwardWithoutChangesOnlyCountsTheSizeAgain)
{
    ASSERT_TRUE(RunBuild());
    EXPECT_EQ(sheet_->seen,
              (std::vector<UINT>{kBuildTreeMessage, kBuildResolveMessage, kBuildSizeMessage, kBuildEndMessage}));
    EXPECT_EQ(sheet_->MediaPage().builtSize, 8u);
    struct stat st;
    ASSERT_EQ(lstat(WorkFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the work folder is private";

    ASSERT_TRUE(RunBuild());
    EXPECT_EQ(sheet_->seen, (std::vector<UINT>{kBuildSizeMessage, kBuildEndMessage}));
    EXPECT_EQ(sheet_->MediaPage().builtSize, 8u);
}

TEST_F(DiscBuildTest, SwitchingToTheFlatLayoutBuildsTheTreeAgain)
{
    ASSERT_TRUE(RunBuild());
    EXPECT_EQ(RootNames(), std::vector<std::string>{"pics"});
    sheet_->Choices().keepStructure = 0;
    ASSERT_TRUE(RunBuild());
    EXPECT_EQ(sheet_->seen.front(), kBuildTreeMessage);
    EXPECT_EQ(sheet_->MediaPage().status, BurnWizardString(IDS_BURN_TOTAL_SIZE));
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"x_1.jpg", "x.jpg"}));
}

TEST_F(DiscBuildTest, ANewSlideshowSizeRebuildsOnlyTheSlideshowAtTheEnd)
{
    BurnChoices& choices = sheet_->Choices();
    choices.addSlideshow = 1;
    choices.addCatalogue = 1;
    ASSERT_TRUE(RunBuild());
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Data", "Slide show", "Catalog"}));

    choices.reduceSize = 1;
    choices.width = 800;
    choices.height = 600;
    ASSERT_TRUE(RunBuild());
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Data", "Catalog", "Slide show"}));
    EXPECT_EQ(steps_->slideshowBuilds, 2);
    EXPECT_EQ(steps_->catalogueExports, 1);
    EXPECT_EQ(sheet_->seen, (std::vector<UINT>{kBuildSlideshowMessage, kBuildSizeMessage, kBuildEndMessage}));

    ASSERT_TRUE(RunBuild());
    EXPECT_EQ(steps_->slideshowBuilds, 2) << "the same size again changes nothing";
}

// Dropping converted media builds the tree from the sources again; the extras that went with
// the old tree go on the new one.
TEST_F(DiscBuildTest, ARebuildForDroppedMediaAddsTheExtrasAgain)
{
    BurnChoices& choices = sheet_->Choices();
    choices.addSlideshow = 1;
    choices.mpv = 1;
    ASSERT_TRUE(RunBuild());
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Data", "Slide show"}));
    choices.mpv = 0;
    ASSERT_TRUE(RunBuild());
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Data", "Slide show"}));
    EXPECT_EQ(steps_->slideshowBuilds, 1) << "the slide show's files were kept";
}

TEST_F(DiscBuildTest, FailuresCarryTheirCodes)
{
    const struct {
        const char* what;
        std::function<void(BurnChoices&, FakeSteps&)> arrange;
        int code;
    } cases[] = {
        {"a missing work folder", [&](BurnChoices& c, FakeSteps&) { c.tempFolder = dir_.file("gone"); }, 0},
        {"a cancel between steps",
         [](BurnChoices& c, FakeSteps& s) {
             c.addSlideshow = 1;
             s.cancelInSlideshow = true;
         },
         kBuildErrorCancelled},
        {"no source", [](BurnChoices& c, FakeSteps&) { c.fromFileList = 0; }, 0},
    };
    TearDown();
    for (const auto& c : cases) {
        SetUp();
        c.arrange(sheet_->Choices(), *steps_);
        EXPECT_FALSE(RunBuild()) << c.what;
        EXPECT_EQ(sheet_->MediaPage().buildError, c.code) << c.what;
        TearDown();
    }
    SetUp();
}

TEST_F(DiscBuildTest, AWorkFolderThatIsALinkIsRefusedAndLeftAlone)
{
    const std::string elsewhere = Folder("elsewhere");
    const std::string kept = Make("elsewhere/keep.jpg");
    ASSERT_EQ(symlink(elsewhere.c_str(), WorkFolder().c_str()), 0);
    EXPECT_FALSE(RunBuild());
    EXPECT_EQ(sheet_->MediaPage().buildError, 0);
    sheet_->StartCleanupThread();
    sheet_->WaitForWorkers();
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_TRUE(std::filesystem::is_symlink(WorkFolder()));
}

// The build sends for the transcoding dialog; the sheet answers while it waits for the build.
TEST_F(DiscBuildTest, TheSheetAnswersTheBuildsSentMessagesWhileItWaits)
{
    sheet_->Choices().standardDisc = 0;
    sheet_->Choices().mpv = 1;
    sheet_->StartBuildThread();
    sheet_->WaitForWorkers();
    EXPECT_EQ(steps_->mpvPrepared, 1);
    EXPECT_EQ(std::count(sheet_->seen.begin(), sheet_->seen.end(), kBuildTranscodeDialogMessage), 2);
    EXPECT_TRUE(steps_->gotDialog);
    EXPECT_TRUE(sheet_->findChildren<CTranscodingProgressDlg*>().isEmpty());
    EXPECT_TRUE(RunUntil([this] { return sheet_->MediaPage().buildResult == 1; }));
    EXPECT_EQ(RootNames(), std::vector<std::string>{"Data"});
}

TEST_F(DiscBuildTest, TheCleanupRemovesEverythingItMadeAndTheSheetWaitsForIt)
{
    BurnChoices& choices = sheet_->Choices();
    choices.addSlideshow = 1;
    choices.addCatalogue = 1;
    ASSERT_TRUE(RunBuild());
    const std::string temporaryFolder = Make("temp/Transcode/a.mpg");
    const std::string temporaryFile = Make("temp/album.pvm");
    sheet_->Build().AddTemporaryPath(dir_.file("temp/Transcode"));
    sheet_->Build().AddTemporaryPath(temporaryFile);
    const std::string kept = Make("outside/keep.jpg");
    ASSERT_EQ(symlink(dir_.file("outside").c_str(), (WorkFolder() + "/Slide show/link").c_str()), 0);
    ASSERT_EQ(symlink(dir_.file("outside").c_str(), (WorkFolder() + "/stray").c_str()), 0);

    sheet_->StartCleanupThread();
    sheet_.reset();
    EXPECT_FALSE(std::filesystem::exists(WorkFolder()));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("temp/Transcode")));
    EXPECT_FALSE(std::filesystem::exists(temporaryFile));
    EXPECT_TRUE(std::filesystem::exists(kept)) << "a link's target is untouched";
    EXPECT_TRUE(std::filesystem::is_empty(dir_.file("work")));
}
