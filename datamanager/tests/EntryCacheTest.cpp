// The context's entry cache: keys, the path check, dropping, renames and removals, entries
// shared by many threads, and the comparison of a folder with a list.

#include "datamanager/DataManagerContext.h"

#include "core/DBRecords.h"
#include "datamanager/tests/DataManagerTestSupport.h"
#include "model/FolderTree.h"
#include "model/VirtualFolder.h"
#include "model/testing/TestContext.h"
#include "platform/files/Paths.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <thread>

namespace {

class EntryCacheTest : public ::testing::Test {
protected:
    EntryCacheTest() : volumesScope(&volumes), modelScope(&plugIns) {}
    ~EntryCacheTest() override { context.Shutdown(); }

    void Touch(const std::string& name)
    {
        const std::size_t slash = name.rfind('/');
        if (slash != std::string::npos)
            files::CreateFolders(temp.file(name.substr(0, slash)));
        std::ofstream(temp.file(name)) << "x";
    }

    modeltest::TestVolumes volumes;
    modeltest::VolumesScope volumesScope;
    modeltest::TestPlugIns plugIns;
    modeltest::FolderModelScope modelScope;
    dmtest::RecordingProtocols protocols;
    testsupport::TempDir temp;
    DataManager::CDataManagerContext context{"/catalogues/Main", "", &protocols};
};

TEST_F(EntryCacheTest, KeysAreExactPathsWithoutTrailingSlash)
{
    struct Case {
        const char* first;
        const char* second;
        bool same;
    } cases[] = {
        {"/a", "/a/", true},
        {"/", "/", true},
        {"/Photos", "/photos", false},
        {"/x/A.jpg", "/x/a.jpg", false},
    };
    for (const Case& c : cases) {
        DirEntryRefCountPtr first = context.GetEntry(c.first);
        DirEntryRefCountPtr second = context.GetEntry(c.second);
        ASSERT_TRUE(first && second) << c.first;
        EXPECT_EQ(first == second, c.same) << c.first << " " << c.second;
    }
    EXPECT_EQ(context.GetEntry("/a/")->GetPath(), "/a");
}

TEST_F(EntryCacheTest, PathsOfPathMaxBytesOrMoreGetNoEntry)
{
    const std::string longest = "/" + std::string(PATH_MAX - 2, 'n');
    EXPECT_TRUE(context.GetEntry(longest));
    EXPECT_FALSE(context.GetEntry(longest + "n"));
}

TEST_F(EntryCacheTest, ThePathCheckRefusesMissingLocalPathsButNeverTouchesNetworkMounts)
{
    files::VolumeInfo network;
    network.root = "/net/server";
    network.fsType = "nfs";
    network.network = true;
    volumes.AddVolume(network);
    Touch("present.jpg");

    EXPECT_FALSE(context.GetOrCreateEntry(temp.file("missing.jpg"), nullptr, {}, true, nullptr));
    EXPECT_FALSE(context.HasCachedEntry(temp.file("missing.jpg")));
    EXPECT_TRUE(context.GetOrCreateEntry(temp.file("present.jpg"), nullptr, {}, true, nullptr));
    EXPECT_TRUE(context.GetOrCreateEntry("/net/server/missing.jpg", nullptr, {}, true, nullptr));
    // Without the check any path gets its entry.
    EXPECT_TRUE(context.GetOrCreateEntry(temp.file("missing.jpg"), nullptr, {}, false, nullptr));
}

TEST_F(EntryCacheTest, TheLastOutsideReleaseDropsTheEntryAndTheNextAskMakesANewOne)
{
    DirEntryRefCountPtr first = context.GetEntry("/d/a.jpg");
    DirEntryRefCountPtr copy = first;
    const LONG serial = first->GetSerial();
    EXPECT_TRUE(context.HasCachedEntry("/d/a.jpg"));
    first = {};
    EXPECT_TRUE(context.HasCachedEntry("/d/a.jpg")) << "a copy still holds it";
    copy = {};
    EXPECT_FALSE(context.HasCachedEntry("/d/a.jpg"));
    DirEntryRefCountPtr again = context.GetEntry("/d/a.jpg");
    EXPECT_NE(again->GetSerial(), serial);
    EXPECT_EQ(context.CachedEntryCount(), 1);
}

TEST_F(EntryCacheTest, RenamingAFolderRekeysEverythingBelowItAndLeavesItsNamesakesAlone)
{
    Touch("t/a/x.jpg");
    Touch("t/a/sub/y.jpg");
    Touch("t/ab/z.jpg");
    dmtest::RecordingWindow window;
    context.SetWindow(&window);
    DirEntryRefCountPtr folder = context.GetEntry(temp.file("t/a"));
    DirEntryRefCountPtr inside = context.GetEntry(temp.file("t/a/sub/y.jpg"));
    DirEntryRefCountPtr namesake = context.GetEntry(temp.file("t/ab/z.jpg"));
    ASSERT_TRUE(folder->IsContainer());
    ASSERT_EQ(files::RenameNoReplace(temp.file("t/a"), temp.file("t/b")), ERROR_SUCCESS);

    context.RenameEntry(folder, temp.file("t/a"), "b", temp.file("t/b"), nullptr, true, true);

    EXPECT_EQ(folder->GetPath(), temp.file("t/b"));
    EXPECT_EQ(inside->GetPath(), temp.file("t/b/sub/y.jpg"));
    EXPECT_EQ(context.GetEntry(temp.file("t/b/sub/y.jpg")), inside);
    EXPECT_FALSE(context.HasCachedEntry(temp.file("t/a/sub/y.jpg")));
    EXPECT_EQ(namesake->GetPath(), temp.file("t/ab/z.jpg"));
    EXPECT_EQ(context.GetEntry(temp.file("t/ab/z.jpg")), namesake);
    ASSERT_EQ(window.modified.size(), 1u);
    EXPECT_EQ(window.modified[0], (std::vector<std::string>{temp.file("t/b"), temp.file("t/b/sub/y.jpg")}));
    context.SetWindow(nullptr);
}

TEST_F(EntryCacheTest, RemovingAFolderDropsItsEntriesOnlyAndTellsTheWindow)
{
    Touch("r/a/x.jpg");
    Touch("r/ab/y.jpg");
    dmtest::RecordingWindow window;
    context.SetWindow(&window);
    DirEntryRefCountPtr folder = context.GetEntry(temp.file("r/a"));
    DirEntryRefCountPtr inside = context.GetEntry(temp.file("r/a/x.jpg"));
    DirEntryRefCountPtr namesake = context.GetEntry(temp.file("r/ab/y.jpg"));

    context.RemoveEntryFromCatalogue(folder, false, true);

    EXPECT_FALSE(context.HasCachedEntry(temp.file("r/a")));
    EXPECT_FALSE(context.HasCachedEntry(temp.file("r/a/x.jpg")));
    EXPECT_TRUE(context.HasCachedEntry(temp.file("r/ab/y.jpg")));
    ASSERT_EQ(window.browsed.size(), 1u);
    std::vector<std::string> removed = window.browsed[0];
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{temp.file("r/a"), temp.file("r/a/x.jpg")}));
    context.SetWindow(nullptr);
}

TEST_F(EntryCacheTest, ManyThreadsSharingHandlesKeepOneEntryPerPath)
{
    constexpr int kThreads = 16, kPaths = 100, kRounds = 200;
    const LONG blocksBefore = DirEntryRefCountPtr::LiveBlockCount();
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                const std::string path = "/shared/p" + std::to_string((round * 7 + t) % kPaths);
                DirEntryRefCountPtr held = context.GetEntry(path);
                DirEntryRefCountPtr copy = held;
                // While a handle is held the path has exactly that entry.
                if (!(context.GetEntry(path) == held) || copy->GetPath() != path)
                    mismatches.fetch_add(1);
                copy = {};
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(context.CachedEntryCount(), 0);
    EXPECT_EQ(DirEntryRefCountPtr::LiveBlockCount(), blocksBefore);
}

TEST_F(EntryCacheTest, ComparingAFolderWithAListReportsExactlyTheCreatedAndTheDeletedFiles)
{
    for (const char* name : {"a10", "a9", "É", "e", "A9"})
        Touch(std::string("c/") + name);
    DirEntryRefCountPtr folder = context.GetEntry(temp.file("c"));
    CDirRefTable list;
    for (const char* name : {"a10", "a9", "É", "gone", "E"})
        list.Add(context.GetEntry(temp.file(std::string("c/") + name)));

    CDirRefTable added;
    std::vector<std::string> removed;
    ASSERT_EQ(context.CompareFolderWithList(folder, list, added, removed, false), 0);

    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{temp.file("c/E"), temp.file("c/gone")}));
    std::vector<std::string> addedPaths;
    for (std::int32_t i = 0; i < added.GetCount(); ++i)
        addedPaths.push_back(added[i]->GetPath());
    std::sort(addedPaths.begin(), addedPaths.end());
    EXPECT_EQ(addedPaths, (std::vector<std::string>{temp.file("c/A9"), temp.file("c/e")}));

    CDirRefTable none;
    removed.clear();
    ASSERT_EQ(context.CompareFolderWithList(folder, list, none, removed, true), 0);
    EXPECT_EQ(none.GetCount(), 0) << "same-folder mode reports no new files";
    EXPECT_EQ(removed.size(), 2u);
}

TEST_F(EntryCacheTest, ListedMembersRefreshTheirCachedEntry)
{
    Touch("f/a.jpg");
    RefCountPtr<CVirtualFolder> folder;
    context.CreateFolder(folder, temp.file("f"));
    ASSERT_TRUE(folder);
    files::FileFacts facts;
    facts.size = 10;
    EXPECT_FALSE(context.GetOrCreateEntryFromFindData("a.jpg", nullptr, nullptr, folder));
    DirEntryRefCountPtr entry = context.GetOrCreateEntryFromFindData("a.jpg", &facts, nullptr, folder);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetPath(), temp.file("f/a.jpg"));
    facts.size = 20;
    EXPECT_EQ(context.GetOrCreateEntryFromFindData("a.jpg", &facts, nullptr, folder), entry);
    double size = 0;
    ASSERT_TRUE(entry->GetSize(&size, kLoadCacheOnly));
    EXPECT_EQ(size, 20);
}

TEST_F(EntryCacheTest, CatalogueRecordsBecomeTheCachedEntryOrFillWhatItLacks)
{
    auto record = std::make_unique<CDBAssetRec>();
    record->path = "/u/a.jpg/";
    record->name = "a.jpg";
    DirEntryRefCountPtr entry = context.UpdateCachedEntryPath(std::move(record), nullptr, {});
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetPath(), "/u/a.jpg");

    auto again = std::make_unique<CDBAssetRec>();
    again->path = "/u/a.jpg";
    again->caption = "harbour";
    again->loadedMask = ASSET_FIELD_CAPTION;
    EXPECT_EQ(context.UpdateCachedEntryPath(std::move(again), nullptr, {}), entry);
    EXPECT_EQ(entry->GetCaption(kLoadCacheOnly), "harbour");

    auto tooLong = std::make_unique<CDBAssetRec>();
    tooLong->path = "/" + std::string(PATH_MAX, 'n');
    EXPECT_FALSE(context.UpdateCachedEntryPath(std::move(tooLong), nullptr, {}));
    EXPECT_FALSE(context.UpdateCachedEntryPath(nullptr, nullptr, {}));
}

TEST_F(EntryCacheTest, TheFolderTreeIsMadeOnceForTheTopFolder)
{
    dmtest::RecordingWindow window;
    context.SetWindow(&window);
    DataManager::CFolderTree* tree = context.GetFolderTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(context.GetFolderTree(), tree);
    EXPECT_TRUE(context.HasCachedEntry(kRootFolderPath));
    EXPECT_EQ(context.GetRootEntry()->GetPath(), kRootFolderPath);
    context.Shutdown();
    context.SetWindow(nullptr);
}

} // namespace
