// Excluding folders from the catalogue and taking them back over the real folder model and an
// in-memory catalogue: the checks that stop a whole table, the question and its
// do-not-ask-again box, and the change made by the worker behind the progress box.

#include "browser/trees/ExcludedFolders.h"

#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/RegKey.h"
#include "core/ThreadLib.h"
#include "model/testing/TestContext.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QCheckBox>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kKeyPath[] = "Software\\Qor Systems\\Lumvex\\ExclusionTests";

class ExclusionBrowser : public IBrowser {
public:
    HWND GetFrameWndFromIBrowser() override { return nullptr; }
    CDataManagerContext* GetDataContext() override { return context; }
    COptions* GetOptions() override { return &options; }
    COptions options{kKeyPath};
    CDataManagerContext* context = nullptr;
};

std::string Text(UINT id)
{
    const char* text = FindResourceString(FindModuleInstance("Lumvex7"), id);
    return text ? text : "";
}

class ExcludedFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        openedThreads_ = ThreadLib::Initialize() != 0;
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kKeyPath);
        volumesScope_ = std::make_unique<modeltest::VolumesScope>(&volumes_);
        modelScope_ = std::make_unique<modeltest::FolderModelScope>(&plugIns_);
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
        browser_ = std::make_unique<ExclusionBrowser>();
        browser_->context = context_.get();
        for (const char* folder : {"a", "b/sub"})
            std::filesystem::create_directories(dir_.file(folder));
        std::ofstream(dir_.file("picture.jpg")) << "data";
        SetMessageBoxHook([this](QMessageBox& box) -> int {
            messages_.push_back(box.text().toStdString());
            if (!box.checkBox())
                return IDOK;
            box.checkBox()->setChecked(tickDontAsk_);
            return answer_;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        browser_.reset();
        context_.reset();
        modelScope_.reset();
        volumesScope_.reset();
        if (openedThreads_)
            ThreadLib::Shutdown();
    }

    CDirRefTable Entries(const std::vector<std::string>& names)
    {
        CDirRefTable table;
        for (const std::string& name : names)
            table.Add(context_->GetEntry(dir_.file(name)));
        return table;
    }
    bool Excluded(const std::string& name)
    {
        RefCountPtr<CVirtualFolder> folder;
        context_->GetEntry(dir_.file(name))->OpenAsFolder(folder);
        return folder && folder->IsExcludedRecursive(context_.get(), 0);
    }
    int Run(int exclude, const std::vector<std::string>& names, int interactive = 1)
    {
        return SetEntriesExcluded(nullptr, exclude, Entries(names), browser_.get(), interactive);
    }
    int InformOption()
    {
        LockedSharedPtr<CBrowserOptions> area = browser_->options.GetBrowserOptions();
        LockHolder<CBrowserOptions> options(area);
        return options->informAboutFolderExclusion;
    }

    testsupport::TempDir dir_{"lumvex-exclusion"};
    modeltest::TestPlugIns plugIns_;
    modeltest::TestVolumes volumes_;
    std::unique_ptr<modeltest::VolumesScope> volumesScope_;
    std::unique_ptr<modeltest::FolderModelScope> modelScope_;
    std::unique_ptr<modeltest::TestDataManagerContext> context_;
    std::unique_ptr<ExclusionBrowser> browser_;
    std::vector<std::string> messages_;
    int answer_ = IDOK;
    bool tickDontAsk_ = false;
    bool openedThreads_ = false;
};

TEST_F(ExcludedFolders, ExcludingAsksOnceAndChangesEveryFolderThenIncludingTakesThemBack)
{
    EXPECT_EQ(Run(1, {"a", "b"}), 1);
    EXPECT_EQ(messages_, std::vector<std::string>{Text(IDS_EXCLUDE_CONFIRM)});
    EXPECT_TRUE(Excluded("a"));
    EXPECT_TRUE(Excluded("b"));

    messages_.clear();
    EXPECT_EQ(Run(0, {"a", "b"}), 1);
    EXPECT_TRUE(messages_.empty()) << "including never asks";
    EXPECT_FALSE(Excluded("a"));
    EXPECT_FALSE(Excluded("b"));
}

// Every entry is checked before any folder changes: one unfit entry stops the whole table
// with its message, and the folders before it stay as they were.
TEST_F(ExcludedFolders, AnUnfitEntryStopsTheWholeTableWithItsMessage)
{
    ASSERT_EQ(Run(1, {"b"}, 0), 1);
    const struct {
        const char* name;
        int exclude;
        std::vector<std::string> entries;
        UINT message;
    } cases[] = {
        {"a file", 1, {"a", "picture.jpg"}, IDS_EXCLUDE_NOT_A_FOLDER},
        {"a folder already excluded", 1, {"a", "b"}, IDS_EXCLUDE_ALREADY_EXCLUDED},
        {"a folder inside an excluded one", 1, {"a", "b/sub"}, IDS_EXCLUDE_ALREADY_EXCLUDED},
        {"including a folder not excluded", 0, {"b", "a"}, IDS_EXCLUDE_ALREADY_INCLUDED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        EXPECT_EQ(Run(c.exclude, c.entries), 0);
        EXPECT_EQ(messages_, std::vector<std::string>{Text(c.message)});
        EXPECT_FALSE(Excluded("a"));
        EXPECT_TRUE(Excluded("b"));
    }
    messages_.clear();
    EXPECT_EQ(Run(1, {"a", "picture.jpg"}, 0), 0);
    EXPECT_TRUE(messages_.empty()) << "nothing is shown without interaction";
}

TEST_F(ExcludedFolders, ACatalogueThatRefusesIsNoSuccess)
{
    context_->Catalogue().SetRefusing(true);
    EXPECT_EQ(Run(1, {"a"}, 0), 0);
    context_->Catalogue().SetRefusing(false);
    EXPECT_FALSE(Excluded("a"));
}

TEST_F(ExcludedFolders, CancelChangesNothingAndTheTickedBoxStopsTheQuestion)
{
    answer_ = IDCANCEL;
    EXPECT_EQ(Run(1, {"a"}), 0);
    EXPECT_FALSE(Excluded("a"));
    EXPECT_EQ(InformOption(), 1);

    answer_ = IDOK;
    tickDontAsk_ = true;
    EXPECT_EQ(Run(1, {"a"}), 1);
    EXPECT_TRUE(Excluded("a"));
    EXPECT_EQ(InformOption(), 0);

    messages_.clear();
    EXPECT_EQ(Run(1, {"b"}), 1);
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(Excluded("b"));
}

} // namespace

namespace {

// The default list over the test's own cache and temporary folders: the browser caches that
// exist and the temporary folder follow the system folders, and a new catalogue excludes them
// all; including one again catalogues it again.
TEST_F(ExcludedFolders, DefaultFoldersThatExistAreExcludedAndCanBeIncludedAgain)
{
    const std::string cache = dir_.file("cache");
    std::filesystem::create_directories(cache + "/mozilla");
    std::filesystem::create_directories(dir_.file("tmp"));
    const char* oldCache = std::getenv("XDG_CACHE_HOME");
    const std::string savedCache = oldCache ? oldCache : "";
    const char* oldTemp = std::getenv("TMPDIR");
    const std::string savedTemp = oldTemp ? oldTemp : "";
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    setenv("TMPDIR", dir_.file("tmp").c_str(), 1);

    const std::vector<std::string> paths = DefaultExclusionPaths();
    ASSERT_GE(paths.size(), 3u);
    EXPECT_EQ(paths.front(), "/usr");
    EXPECT_EQ(paths[paths.size() - 2], cache + "/mozilla") << "google-chrome and the others do not exist";
    EXPECT_EQ(paths.back(), dir_.file("tmp"));

    // Only the test's own folders: the system folders are not the test's to change.
    EXPECT_TRUE(ExcludeFolderPath(cache + "/mozilla/", context_.get()));
    EXPECT_TRUE(ExcludeFolderPath(dir_.file("tmp"), context_.get()));
    EXPECT_TRUE(Excluded("cache/mozilla"));
    EXPECT_TRUE(Excluded("tmp"));
    EXPECT_FALSE(ExcludeFolderPath(dir_.file("picture.jpg"), context_.get()));

    EXPECT_EQ(Run(0, {"tmp"}, 0), 1);
    EXPECT_FALSE(Excluded("tmp"));

    setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
    if (savedTemp.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", savedTemp.c_str(), 1);
}

} // namespace
