#include "ModelTestSupport.h"

#include "model/RootFolders.h"
#include "platform/shell/Shell.h"

#include <cstdio>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// An archive folder kind for the factory's tests.
class TestArchiveFolder : public CVirtualFolder {
public:
    TestArchiveFolder(RefCountPtr<CVirtualFolder> parent, const std::string& path)
        : CVirtualFolder(std::move(parent), path, std::string(files::FileName(path)), kArchive)
    {
    }
    int EnumerateChildren(AssetRecordTable&, ItemIDListTable&, CDataManagerContext*, int) override { return 1; }
    int IsArchiveFolder() override { return 1; }
};

CVirtualFolder* MakeTestArchiveFolder(RefCountPtr<CVirtualFolder> parent, const std::string& path)
{
    return new TestArchiveFolder(std::move(parent), path);
}

} // namespace

class FolderFactory : public ModelTest {
protected:
    void MakeFolder(const std::string& name) { ASSERT_EQ(mkdir(Path(name).c_str(), 0755), 0); }
    void TearDown() override
    {
        SetArchiveFolderMaker(nullptr);
        ModelTest::TearDown();
    }
};

TEST_F(FolderFactory, APathWithOrWithoutItsFinalSlashGivesOneCachedFolder)
{
    MakeFolder("a");
    RefCountPtr<CVirtualFolder> plain = Folder(Path("a"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain.Get(), Folder(Path("a") + "/").Get());
    EXPECT_EQ(plain->GetKind(), CVirtualFolder::kFileSystem);
    EXPECT_EQ(plain->GetPath(), Path("a"));
    EXPECT_EQ(plain->GetName(), "a");
    EXPECT_EQ(plain->GetStatusText(), "No Error");
}

TEST_F(FolderFactory, PathsThatDifferOnlyInCaseAreTwoFolders)
{
    MakeFolder("Photos");
    MakeFolder("photos");
    RefCountPtr<CVirtualFolder> upper = Folder(Path("Photos")), lower = Folder(Path("photos"));
    ASSERT_TRUE(upper && lower);
    EXPECT_NE(upper.Get(), lower.Get());
    EXPECT_EQ(lower->GetPath(), Path("photos"));
}

TEST_F(FolderFactory, EveryFolderLeadsUpThroughTheDesktopToTheRoot)
{
    MakeFolder("deep");
    RefCountPtr<CVirtualFolder> folder = Folder(Path("deep"));
    std::vector<std::string> chain;
    for (RefCountPtr<CVirtualFolder> at = folder; at; at = at->GetParentFolder())
        chain.push_back(at->GetPath());
    ASSERT_GE(chain.size(), 4u);
    EXPECT_EQ(chain[chain.size() - 1], kRootFolderPath);
    EXPECT_EQ(chain[chain.size() - 2], shell::GetSpecialFolder(shell::SpecialFolder::Desktop))
        << "the Desktop goes by its folder's path";
    EXPECT_EQ(chain[chain.size() - 3], "/");
    EXPECT_EQ(chain[1], dir_.path());
    EXPECT_EQ(Folder(kRootFolderPath).Get(), Folder(kRootFolderPath).Get());
    RefCountPtr<CVirtualFolder> offline = Folder(kOfflineMediaPath);
    EXPECT_EQ(offline.Get(), Folder(kOfflineMediaPath).Get());
    EXPECT_EQ(offline->GetParentFolder().Get(), Folder(kRootFolderPath).Get());
}

TEST_F(FolderFactory, PathsNoKindClaimsGetFreshPlaceholders)
{
    const struct {
        std::string path;
        std::string name;
    } cases[] = {{"nameonly", "?"}, {Path("no/such/x"), "x"}, {"relative/y", "y"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        RefCountPtr<CVirtualFolder> first = Folder(c.path), second = Folder(c.path);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->GetKind(), CVirtualFolder::kPlaceholder);
        EXPECT_EQ(first->GetName(), c.name);
        EXPECT_NE(first.Get(), second.Get()) << "placeholders are never cached";
        EXPECT_FALSE(first->IsRealFolder());
    }
}

TEST_F(FolderFactory, PathsBeyondWhatTheSystemTakesGetNothing)
{
    std::string longest = "/" + std::string(PATH_MAX - 2, 'x');
    EXPECT_TRUE(Folder(longest)) << "a path the system takes gets at least a placeholder";
    EXPECT_FALSE(Folder(longest + "x"));
}

TEST_F(FolderFactory, NothingComesBeforeTheModelStartsOrAfterItEnds)
{
    ShutdownFolderModel();
    EXPECT_FALSE(Folder(dir_.path()));
    EXPECT_FALSE(Folder(kRootFolderPath));
    InitializeFolderModel(&plugIns_);
    EXPECT_TRUE(Folder(dir_.path()));
}

TEST_F(FolderFactory, AClaimedArchiveOpensAsAnArchiveFolderUnlessItIsEmpty)
{
    SetArchiveFolderMaker(&MakeTestArchiveFolder);
    WriteFile("empty.zip", "");
    WriteFile("full.zip", "PK");
    MakeFolder("folder.zip");
    WriteFile("plain.txt", "text");

    RefCountPtr<CVirtualFolder> empty = Folder(Path("empty.zip"));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->IsArchiveFolder()) << "an empty archive outside an archive is no archive folder";
    EXPECT_FALSE(Folder(Path("folder.zip"))->IsArchiveFolder()) << "a directory is never an archive";
    EXPECT_FALSE(Folder(Path("plain.txt"))->IsArchiveFolder());

    RefCountPtr<CVirtualFolder> archive = Folder(Path("full.zip"));
    ASSERT_TRUE(archive);
    EXPECT_TRUE(archive->IsArchiveFolder());
    EXPECT_EQ(archive->GetParentFolder()->GetPath(), dir_.path());
    EXPECT_EQ(archive.Get(), Folder(Path("full.zip")).Get());

    RefCountPtr<CVirtualFolder> member = Folder(Path("full.zip/inner.zip"), archive);
    ASSERT_TRUE(member);
    EXPECT_TRUE(member->IsArchiveFolder()) << "inside an archive the member opens, empty or not";
    EXPECT_EQ(member->GetParentFolder().Get(), archive.Get());
}

TEST_F(FolderFactory, WithoutAnArchiveKindAClaimedArchiveIsAFileSystemItem)
{
    WriteFile("full.zip", "PK");
    RefCountPtr<CVirtualFolder> folder = Folder(Path("full.zip"));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->GetKind(), CVirtualFolder::kFileSystem);
    AssetRecordTable items;
    ItemIDListTable lists;
    EXPECT_EQ(folder->EnumerateChildren(items, lists, &Context(), 0), 0);
}

TEST_F(FolderFactory, APathUnderOfflineMediaWithoutADiscGetsAPlaceholder)
{
    RefCountPtr<CVirtualFolder> disc = Folder("Unknown disc", Folder(kOfflineMediaPath));
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->GetKind(), CVirtualFolder::kPlaceholder);
    EXPECT_EQ(disc->GetParentFolder()->GetPath(), kOfflineMediaPath);
}

// The cache maintenance reaches a folder and what lies below it, never a sibling whose name
// begins alike nor a folder elsewhere whose path contains it.
TEST_F(FolderFactory, RemovingAFolderFromTheCacheLeavesItsLookAlikeSiblingAlone)
{
    MakeFolder("a");
    MakeFolder("a/b");
    MakeFolder("ab");
    const std::string elsewhere = Path("y") + Path("a"); // ends with the same text
    ASSERT_EQ(files::CreateFolders(elsewhere), ERROR_SUCCESS);
    RefCountPtr<CVirtualFolder> a = Folder(Path("a")), ab = Folder(Path("ab")), b = Folder(Path("a/b"));
    RefCountPtr<CVirtualFolder> other = Folder(elsewhere);

    RemoveFolderFromCache(a);
    EXPECT_NE(Folder(Path("a")).Get(), a.Get());
    EXPECT_NE(Folder(Path("a/b")).Get(), b.Get());
    EXPECT_EQ(Folder(Path("ab")).Get(), ab.Get());
    EXPECT_EQ(Folder(elsewhere).Get(), other.Get());
}

TEST_F(FolderFactory, RenamingMovesTheFolderAndItsSubfoldersToTheirNewPaths)
{
    MakeFolder("a");
    MakeFolder("a/b");
    MakeFolder("ab");
    RefCountPtr<CVirtualFolder> a = Folder(Path("a")), b = Folder(Path("a/b")), ab = Folder(Path("ab"));
    ASSERT_EQ(rename(Path("a").c_str(), Path("x").c_str()), 0);

    RenameCachedFolders(a, Path("x"));
    EXPECT_EQ(a->GetPath(), Path("x"));
    EXPECT_EQ(b->GetPath(), Path("x/b"));
    EXPECT_EQ(b->GetName(), "b");
    EXPECT_EQ(ab->GetPath(), Path("ab"));
    EXPECT_EQ(Folder(Path("x/b")).Get(), b.Get()) << "found under its new key";
    EXPECT_EQ(Folder(Path("x")).Get(), a.Get());
    EXPECT_EQ(Folder(Path("ab")).Get(), ab.Get());
    ItemIDListHolder list;
    b->GetIDList(list);
    EXPECT_EQ(ItemIDListPathOrName(list.Get()), Path("x/b")) << "with the ID list of the new path";
}

TEST_F(FolderFactory, ExclusionReachesTheCachedFoldersBelowOnly)
{
    MakeFolder("a");
    MakeFolder("a/b");
    MakeFolder("ab");
    RefCountPtr<CVirtualFolder> a = Folder(Path("a")), b = Folder(Path("a/b")), ab = Folder(Path("ab"));
    SetExcludedOnCachedSubfolders(a, 1);
    EXPECT_TRUE(b->IsExcludedRecursive(&Context(), 1));
    EXPECT_EQ(b->GetExcludedCache(), kAnswerYes);
    EXPECT_FALSE(a->IsExcludedRecursive(&Context(), 1));
    EXPECT_FALSE(ab->IsExcludedRecursive(&Context(), 1));
}

// Workers ask the factory while the user-interface thread renames and drops folders back and
// forth: each call sees the cache before or after a change, never during one.
TEST_F(FolderFactory, MaintenanceNeverOverlapsTheWorkersFactoryCalls)
{
    MakeFolder("a");
    MakeFolder("a/b");
    std::atomic<bool> stop{false};
    std::atomic<int> missing{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i) {
        workers.emplace_back([&] {
            while (!stop.load()) {
                RefCountPtr<CVirtualFolder> folder = Folder(Path("a/b"));
                if (!folder)
                    ++missing;
                Folder(dir_.path());
            }
        });
    }
    for (int round = 0; round < 100; ++round) {
        RefCountPtr<CVirtualFolder> a = Folder(Path("a"));
        RenameCachedFolders(a, Path("z"));
        RenameCachedFolders(a, Path("a"));
        SetExcludedOnCachedSubfolders(a, round % 2);
        if (round % 10 == 0)
            RemoveFolderFromCache(a);
    }
    stop.store(true);
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(missing.load(), 0);
}
