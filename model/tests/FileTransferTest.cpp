#include "ModelTestSupport.h"

#include "model/FileOperation.h"
#include "model/FileTransfer.h"
#include "model/ModelResources.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/KilledChild.h"

#include <QMessageBox>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The progress callback double: answers each state from its own script (a default once the
// script is used up) and records what it was told.
class ScriptedCallback {
public:
    struct Call {
        std::int32_t state;
        std::string entry;
        std::string name;
        std::int32_t error;
        std::int32_t systemError;
    };

    ScriptedCallback() = default;
    void Script(std::int32_t state, std::deque<int> answers) { scripts_[state] = std::move(answers); }
    // Runs before the answer of a state is given (a test may change the disk there).
    void OnState(std::int32_t state, std::function<void(TransferProgress&)> hook) { hooks_[state] = std::move(hook); }
    void Attach(FileOperationRequest& request)
    {
        request.progressCallback = &ScriptedCallback::Answer;
        request.progressContext = this;
    }
    const std::vector<Call>& Calls() const { return calls_; }
    int CountOf(std::int32_t state) const
    {
        int n = 0;
        for (const Call& call : calls_)
            n += call.state == state;
        return n;
    }
    // The name the next conflict answer puts into the name buffer (empty: left as it is).
    void RenameTo(std::string name) { newName_ = std::move(name); }

private:
    static int Answer(TransferProgress* progress)
    {
        auto* self = static_cast<ScriptedCallback*>(progress->context);
        self->calls_.push_back({progress->state, progress->entry ? progress->entry->GetPath() : std::string(),
                                progress->name ? *progress->name : std::string(), progress->error,
                                progress->systemError});
        if (auto hook = self->hooks_.find(progress->state); hook != self->hooks_.end())
            hook->second(*progress);
        if (progress->state == kTransferConflict && !self->newName_.empty()) {
            *progress->name = self->newName_;
            self->newName_.clear();
        }
        std::deque<int>& script = self->scripts_[progress->state];
        if (script.empty())
            return progress->state == kTransferError ? -1 : 2;
        const int answer = script.front();
        script.pop_front();
        return answer;
    }

    std::map<std::int32_t, std::deque<int>> scripts_;
    std::map<std::int32_t, std::function<void(TransferProgress&)>> hooks_;
    std::vector<Call> calls_;
    std::string newName_;
};

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

class Transfers : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        uitest::TestApplication();
        Context().SetFileType("JPG", 7);
    }
    modeltest::TestCatalogueAccess& Catalogue() { return Context().Catalogue(); }
    std::unique_ptr<FileOperationRequest> Request(int operation, const std::vector<std::string>& paths,
                                                  const std::string& target)
    {
        auto request = std::make_unique<FileOperationRequest>();
        request->operation = operation;
        for (const std::string& path : paths)
            request->entries->Add(Context().GetEntry(path));
        request->target = Folder(target);
        return request;
    }
    int Run(FileOperationRequest& request) { return request.target->DoFileOperation(&request, &Context()); }
    std::int64_t FolderId(const std::string& path)
    {
        std::int64_t id = 0;
        Folder(path)->GetDatabaseIDs(&id, nullptr, &Context(), 1);
        return id;
    }
    // A file with a rated asset in the catalogue.
    void Rated(const std::string& name, int rating, const std::string& text = "data")
    {
        DirEntryRefCountPtr entry = Context().GetEntry(WriteFile(name, text));
        entry->SetRating(rating, kSetCatalogue);
        ASSERT_GT(entry->GetAssetID(1), 0);
    }
    CDBAssetRec AssetAt(const std::string& path)
    {
        return Catalogue().FindAsset(FolderId(files::ParentPath(path)), std::string(files::FileName(path)));
    }
    std::string Mkdir(const std::string& name)
    {
        EXPECT_EQ(files::CreateFolders(Path(name)), ERROR_SUCCESS);
        return Path(name);
    }
};

// ---- Names at the destination

TEST_F(Transfers, CopyIntoItsOwnFolderTakesTheCopyNamesInTurn)
{
    WriteFile("a.jpg", "pic");
    for (const std::string& expected : {std::string(ModelString(IDS_COPY_OF)) + "a.jpg", std::string("複製 (2) - a.jpg")}) {
        auto request = Request(FILEOP_COPY, {Path("a.jpg")}, dir_.path());
        EXPECT_EQ(Run(*request), FILEOP_DONE);
        EXPECT_EQ(ReadText(Path(expected)), "pic") << expected;
        ASSERT_EQ(request->createdPaths.GetCount(), 1);
        EXPECT_EQ(std::string(request->createdPaths[0]), Path(expected));
    }
    EXPECT_EQ(ReadText(Path("a.jpg")), "pic");
}

TEST_F(Transfers, MoveIntoItsOwnFolderDropsTheEntryAndTouchesNothing)
{
    WriteFile("a.jpg", "pic");
    auto request = Request(FILEOP_MOVE, {Path("a.jpg")}, dir_.path());
    EXPECT_EQ(Run(*request), FILEOP_DONE);
    EXPECT_EQ(request->entries->GetCount(), 0);
    EXPECT_EQ(ReadText(Path("a.jpg")), "pic");
    EXPECT_EQ(request->createdPaths.GetCount(), 0);
}

TEST_F(Transfers, AFolderNeverGoesIntoItselfAndPrefixesEndAtSeparators)
{
    Mkdir("a/sub");
    WriteFile("a/x.jpg");
    Mkdir("ab");
    for (int operation : {FILEOP_COPY, FILEOP_MOVE}) {
        for (const std::string& target : {Path("a/sub"), Path("a")}) {
            auto request = Request(operation, {Path("a")}, target);
            const int calls = Catalogue().Calls();
            EXPECT_EQ(Run(*request), FILEOP_INTO_ITSELF) << target;
            EXPECT_EQ(Catalogue().Calls(), calls) << "nothing touched";
            EXPECT_TRUE(files::Exists(Path("a/x.jpg")));
            EXPECT_EQ(request->createdPaths.GetCount(), 0);
        }
    }
    // "/a" may go into "/ab", and the comparison keeps case: "A" is another folder.
    auto request = Request(FILEOP_COPY, {Path("a")}, Path("ab"));
    EXPECT_EQ(Run(*request), FILEOP_DONE);
    EXPECT_TRUE(files::Exists(Path("ab/a/x.jpg")));
    EXPECT_EQ(FileTransfer::PreScan(*request->entries, &Context(), Path("A/sub")), FILEOP_DONE);
}

TEST_F(Transfers, DestinationLimitsGiveMinus16AtOneByteOver)
{
    WriteFile("a.jpg", "pic");
    Mkdir("out");
    auto fits = Request(FILEOP_COPY, {Path("a.jpg")}, Path("out"));
    fits->text = std::string(FileTransfer::kMaxName, 'n');
    EXPECT_EQ(Run(*fits), FILEOP_DONE);
    EXPECT_TRUE(files::Exists(Path("out/" + fits->text)));

    auto over = Request(FILEOP_COPY, {Path("a.jpg")}, Path("out"));
    over->text = std::string(FileTransfer::kMaxName + 1, 'n');
    EXPECT_EQ(Run(*over), FILEOP_PATH_TOO_LONG);
    EXPECT_EQ(over->entries->GetCount(), 1) << "the entry stays";

    // A whole path over the limit, made of names that each fit.
    std::string deep = Path("out");
    while (deep.size() + 1 + FileTransfer::kMaxName <= FileTransfer::kMaxPath)
        deep = files::Join(deep, std::string(200, 'd'));
    ASSERT_EQ(files::CreateFolders(deep), ERROR_SUCCESS);
    auto longPath = Request(FILEOP_MOVE, {Path("a.jpg")}, deep);
    longPath->text = std::string(FileTransfer::kMaxPath - deep.size(), 'p'); // one byte over with the '/'
    ASSERT_LE(longPath->text.size(), FileTransfer::kMaxName);
    EXPECT_EQ(Run(*longPath), FILEOP_PATH_TOO_LONG);
    EXPECT_TRUE(files::Exists(Path("a.jpg")));
}

// ---- Conflicts and errors

TEST_F(Transfers, ConflictAnswersForCopyAndMove)
{
    Mkdir("out");
    WriteFile("out/a.jpg", "old");
    struct Case {
        const char* what;
        int operation;
        std::deque<int> answers;
        std::string rename;
        int result;
        int left; // entries left in the request
        const char* destination;
        const char* renamedTo;
    } cases[] = {
        {"copy skipped", FILEOP_COPY, {-1}, "", FILEOP_OVERWRITE_DECLINED, 1, "old", nullptr},
        {"move skipped", FILEOP_MOVE, {-1}, "", FILEOP_DONE, 0, "old", nullptr},
        {"copy cancelled", FILEOP_COPY, {0}, "", FILEOP_CANCELLED, 0, "old", nullptr},
        {"move cancelled", FILEOP_MOVE, {0}, "", FILEOP_CANCELLED, 0, "old", nullptr},
        {"copy replaces", FILEOP_COPY, {2}, "", FILEOP_DONE, 1, "new", nullptr},
        {"copy renamed", FILEOP_COPY, {2}, "b.jpg", FILEOP_DONE, 1, "old", "b.jpg"},
        {"move renamed", FILEOP_MOVE, {2}, "c.jpg", FILEOP_DONE, 1, "old", "c.jpg"},
        {"move replaces", FILEOP_MOVE, {2}, "", FILEOP_DONE, 1, "new", nullptr},
    };
    for (const Case& c : cases) {
        WriteFile("a.jpg", "new");
        ScriptedCallback callback;
        callback.Script(kTransferConflict, c.answers);
        callback.RenameTo(c.rename);
        auto request = Request(c.operation, {Path("a.jpg")}, Path("out"));
        callback.Attach(*request);
        EXPECT_EQ(Run(*request), c.result) << c.what;
        EXPECT_EQ(request->entries->GetCount(), c.left) << c.what;
        EXPECT_EQ(callback.CountOf(kTransferConflict), 1) << c.what;
        EXPECT_EQ(ReadText(Path("out/a.jpg")), c.destination) << c.what;
        if (c.renamedTo) {
            EXPECT_EQ(ReadText(Path(std::string("out/") + c.renamedTo)), "new") << c.what;
        }
        const bool moved = c.operation == FILEOP_MOVE && c.result == FILEOP_DONE && c.left == 1;
        EXPECT_EQ(files::Exists(Path("a.jpg")), !moved) << c.what;
        WriteFile("out/a.jpg", "old");
    }
}

// A skip is the answer to the conflict: no error question follows it, so a callback that
// retries errors cannot bring the same conflict back (and with it, in the end, a replace).
TEST_F(Transfers, ACopySkippedAtItsConflictIsNotAskedAgainAsAnError)
{
    Mkdir("out");
    WriteFile("out/a.jpg", "old");
    WriteFile("a.jpg", "new");
    ScriptedCallback callback;
    callback.Script(kTransferConflict, {kAnswerSkip});
    callback.Script(kTransferError, {kAnswerRetry, kAnswerRetry});
    auto request = Request(FILEOP_COPY, {Path("a.jpg")}, Path("out"));
    callback.Attach(*request);
    EXPECT_EQ(Run(*request), FILEOP_OVERWRITE_DECLINED);
    EXPECT_EQ(callback.CountOf(kTransferConflict), 1);
    EXPECT_EQ(callback.CountOf(kTransferError), 0);
    EXPECT_EQ(ReadText(Path("out/a.jpg")), "old");
    EXPECT_EQ(request->entries->GetCount(), 1) << "a declined copy stays in the request";
}

TEST_F(Transfers, AnExistingDestinationWithoutCallbackIsNeverReplaced)
{
    Mkdir("out");
    WriteFile("out/a.jpg", "old");
    WriteFile("a.jpg", "new");
    auto copy = Request(FILEOP_COPY, {Path("a.jpg")}, Path("out"));
    EXPECT_EQ(Run(*copy), FILEOP_OVERWRITE_DECLINED);
    auto move = Request(FILEOP_MOVE, {Path("a.jpg")}, Path("out"));
    EXPECT_EQ(Run(*move), FILEOP_DONE) << "the skipped entry leaves the request";
    EXPECT_EQ(move->entries->GetCount(), 0);
    EXPECT_EQ(ReadText(Path("out/a.jpg")), "old");
    EXPECT_EQ(ReadText(Path("a.jpg")), "new");
}

TEST_F(Transfers, ErrorsReachTheCallbackWithErrnoAndRetryRepeatsTheEntry)
{
    Mkdir("out");
    WriteFile("a.jpg", "pic");
    WriteFile("b.jpg", "pic");
    auto request = Request(FILEOP_COPY, {Path("a.jpg"), Path("b.jpg")}, Path("out"));
    ASSERT_EQ(files::DeleteFile(Path("a.jpg")), ERROR_SUCCESS); // gone after it was chosen
    ScriptedCallback callback;
    callback.Script(kTransferError, {1, -1});
    int errors = 0;
    callback.OnState(kTransferError, [&](TransferProgress& progress) {
        if (++errors == 1)
            WriteFile("a.jpg", "back");
    });
    callback.Attach(*request);
    EXPECT_EQ(Run(*request), FILEOP_DONE);
    ASSERT_EQ(callback.CountOf(kTransferError), 1);
    for (const auto& call : callback.Calls())
        if (call.state == kTransferError) {
            EXPECT_EQ(call.error, FILEOP_SYSTEM_ERROR);
            EXPECT_EQ(call.systemError, ENOENT);
        }
    EXPECT_EQ(ReadText(Path("out/a.jpg")), "back") << "retried";
    EXPECT_EQ(ReadText(Path("out/b.jpg")), "pic");

    // Ignoring the error keeps it as the request's result and goes on with the next entry.
    ASSERT_EQ(files::DeleteFile(Path("a.jpg")), ERROR_SUCCESS);
    WriteFile("c.jpg", "c");
    auto ignored = Request(FILEOP_MOVE, {Path("a.jpg"), Path("c.jpg")}, Path("out"));
    ScriptedCallback ignoring; // errors answered -1: ignore
    ignoring.Attach(*ignored);
    EXPECT_EQ(Run(*ignored), FILEOP_SYSTEM_ERROR);
    EXPECT_EQ(ignored->entries->GetCount(), 2);
    EXPECT_EQ(ReadText(Path("out/c.jpg")), "c");
}

TEST_F(Transfers, CancelFromTheProgressEndsTheRun)
{
    Mkdir("out");
    WriteFile("a.jpg", std::string(1 << 20, 'x'));
    WriteFile("b.jpg");
    auto request = Request(FILEOP_COPY, {Path("a.jpg"), Path("b.jpg")}, Path("out"));
    ScriptedCallback callback;
    callback.Script(kTransferProgress, {2, 0}); // the entry starts, then its bytes cancel
    callback.Attach(*request);
    EXPECT_EQ(Run(*request), FILEOP_CANCELLED);
    EXPECT_FALSE(files::Exists(Path("out/a.jpg"))) << "no half file";
    EXPECT_FALSE(files::Exists(Path("out/b.jpg")));
    EXPECT_EQ(request->entries->GetCount(), 0) << "a cancel takes the entry and those after it out";
}

// ---- Folders

TEST_F(Transfers, AFolderMovedToAnotherFileSystemMovesEveryChildAndRemovesTheSource)
{
    struct stat shm, here;
    if (stat("/dev/shm", &shm) != 0 || stat(dir_.path().c_str(), &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no tmpfs on another device";
    std::string target;
    ASSERT_EQ(files::MakeTempFolder("/dev/shm", "lumvex-transfer", &target), ERROR_SUCCESS);
    Mkdir("tree/inner");
    WriteFile("tree/one.jpg", "1");
    WriteFile("tree/.hidden", "h");
    WriteFile("tree/inner/two.jpg", "2");
    auto request = Request(FILEOP_MOVE, {Path("tree")}, target);
    EXPECT_EQ(Run(*request), FILEOP_DONE);
    EXPECT_FALSE(files::Exists(Path("tree")));
    EXPECT_EQ(ReadText(target + "/tree/one.jpg"), "1");
    EXPECT_EQ(ReadText(target + "/tree/.hidden"), "h");
    EXPECT_EQ(ReadText(target + "/tree/inner/two.jpg"), "2");
    ASSERT_EQ(request->createdPaths.GetCount(), 1) << "the folder, not its contents";
    EXPECT_EQ(std::string(request->createdPaths[0]), target + "/tree");
    files::RemoveFolderTree(target);
}

TEST_F(Transfers, PicturesMovedToAnotherFileSystemLeaveTheirSourcesOnceTheRunHasPutThemOnDisc)
{
    struct stat shm, here;
    if (stat("/dev/shm", &shm) != 0 || stat(dir_.path().c_str(), &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no tmpfs on another device";
    std::string target;
    ASSERT_EQ(files::MakeTempFolder("/dev/shm", "lumvex-transfer", &target), ERROR_SUCCESS);
    WriteFile("a.jpg", "a");
    WriteFile("b.jpg", "b");
    auto request = Request(FILEOP_MOVE, {Path("a.jpg"), Path("b.jpg")}, target);
    ScriptedCallback callback;
    bool firstWaited = false;
    callback.OnState(kTransferProgress, [&](TransferProgress& progress) {
        if (progress.index == 1 && progress.fileSize == 1)
            firstWaited = files::Exists(Path("a.jpg")) && ReadText(target + "/a.jpg") == "a";
    });
    callback.Attach(*request);
    EXPECT_EQ(Run(*request), FILEOP_DONE);
    EXPECT_TRUE(firstWaited) << "the first picture's source waits, its copy already whole";
    EXPECT_FALSE(files::Exists(Path("a.jpg")));
    EXPECT_FALSE(files::Exists(Path("b.jpg")));
    EXPECT_EQ(ReadText(target + "/a.jpg"), "a");
    EXPECT_EQ(ReadText(target + "/b.jpg"), "b");
    files::RemoveFolderTree(target);
}

// Pictures and an album moved to another file system by a child process that is killed with
// SIGKILL at a point of the move: held in the progress callback (the parent kills it there), or
// told of the call and left running (the kill lands wherever the child has got to). Every picture
// is then whole under its name in one place at least, and the sources of the pictures already
// copied wait for their copies to be put on disc.
struct TransferKillPoint {
    const char* where;
    const char* entry; // the picture at whose callback the parent hears of it
    enum { kEntryStart, kHalfItsBytes, kAllItsBytes } when;
    bool held;
    int inBoth;        // pictures found in both places after a held kill; -1: not known (listing order)
    bool inTheAlbum;   // held in the album: the loose pictures' sources are gone, the album's all there
};

class KilledTransfer : public Transfers, public ::testing::WithParamInterface<TransferKillPoint> {
protected:
    static constexpr std::size_t kSize = (3 << 20) / 2; // bytes reported half-way through each

    struct Child {
        TransferKillPoint point;
        testsupport::KilledChild* killed;
    };
    static int Callback(TransferProgress* progress)
    {
        const Child& child = *static_cast<const Child*>(progress->context);
        const std::string path = progress->entry ? progress->entry->GetPath() : std::string();
        const bool now = path.size() >= std::strlen(child.point.entry) &&
                         path.compare(path.size() - std::strlen(child.point.entry), std::string::npos,
                                      child.point.entry) == 0 &&
                         (child.point.when == TransferKillPoint::kEntryStart
                              ? progress->bytesDone == 0 && progress->fileSize == 1
                          : child.point.when == TransferKillPoint::kHalfItsBytes
                              ? progress->bytesDone > 0 && progress->bytesDone < progress->fileSize
                              : progress->bytesDone == progress->fileSize && progress->fileSize > 1);
        if (now)
            child.killed->Reached(child.point.held);
        return 2;
    }
    // Runs the request in a child and kills it at the point.
    void RunAndKill(FileOperationRequest& request)
    {
        testsupport::KilledChild killed;
        ASSERT_TRUE(killed.Ready());
        Child child{GetParam(), &killed};
        request.progressCallback = &Callback;
        request.progressContext = &child;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            killed.Ended(Run(request) == FILEOP_DONE);
        killed.KillWhenTold(pid);
    }
};

TEST_P(KilledTransfer, LeavesEveryPictureWholeInOnePlaceAtLeast)
{
    struct stat shm, here;
    if (stat("/dev/shm", &shm) != 0 || stat(dir_.path().c_str(), &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no tmpfs on another device";
    std::string target;
    ASSERT_EQ(files::MakeTempFolder("/dev/shm", "lumvex-transfer", &target), ERROR_SUCCESS);
    Mkdir("album");
    std::map<std::string, std::string> pictures; // name below the source folder: bytes
    for (const char* name : {"a0.jpg", "a1.jpg", "album/p0.jpg", "album/p1.jpg", "album/p2.jpg", "album/p3.jpg"})
        pictures[name] = std::string(kSize, name[std::strlen(name) - 5]).replace(0, std::strlen(name), name);
    for (const auto& [name, bytes] : pictures)
        WriteFile(name, bytes);
    auto request = Request(FILEOP_MOVE, {Path("a0.jpg"), Path("a1.jpg"), Path("album")}, target);
    request->flags |= FILEOP_NO_NOTIFY;
    RunAndKill(*request);

    int inBoth = 0;
    for (const auto& [name, bytes] : pictures) {
        const std::string source = Path(name), moved = target + "/" + name;
        const bool atSource = files::Exists(source), atTarget = files::Exists(moved);
        EXPECT_TRUE(atSource || atTarget) << name << " is in neither place";
        EXPECT_TRUE(!atSource || ReadText(source) == bytes) << name << " at its source";
        EXPECT_TRUE(!atTarget || ReadText(moved) == bytes) << name << " at its target";
        inBoth += atSource && atTarget;
    }
    if (GetParam().held && GetParam().inBoth >= 0) {
        EXPECT_EQ(inBoth, GetParam().inBoth);
    }
    if (GetParam().inTheAlbum) {
        for (const auto& [name, bytes] : pictures)
            EXPECT_EQ(files::Exists(Path(name)), name.rfind("album/", 0) == 0) << name;
    }
    files::RemoveFolderTree(target);
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, KilledTransfer,
    ::testing::Values(
        // The first picture is copied; its source waits for the run's sync.
        TransferKillPoint{"BeforeTheSecondPicture", "/a1.jpg", TransferKillPoint::kEntryStart, true, 1, false},
        // What came before the album is settled before it is listed: the loose pictures are gone
        // from their source; the album's copied pictures wait for theirs.
        TransferKillPoint{"HalfWayThroughAPictureOfTheAlbum", "album/p2.jpg", TransferKillPoint::kHalfItsBytes, true,
                          -1, true},
        TransferKillPoint{"AnywhereAfterTheLastBytes", "album/p3.jpg", TransferKillPoint::kAllItsBytes, false, -1,
                          false}),
    [](const ::testing::TestParamInfo<TransferKillPoint>& info) { return std::string(info.param.where); });

TEST_F(Transfers, FolderCopyMergesIntoAnExistingFolderAndKeepsRecords)
{
    Mkdir("tree/inner");
    Rated("tree/inner/two.jpg", 4);
    Mkdir("out/tree");
    WriteFile("out/tree/keep.jpg", "k");
    auto request = Request(FILEOP_COPY, {Path("tree")}, Path("out"));
    EXPECT_EQ(Run(*request), FILEOP_DONE);
    EXPECT_EQ(ReadText(Path("out/tree/keep.jpg")), "k");
    EXPECT_TRUE(files::Exists(Path("out/tree/inner/two.jpg")));
    EXPECT_EQ(AssetAt(Path("out/tree/inner/two.jpg")).rating, 4);
    EXPECT_EQ(AssetAt(Path("tree/inner/two.jpg")).rating, 4) << "the original keeps its record";
}

// Links inside a copied or moved folder stay links: walking through one to a folder above
// copied the tree into itself level after level, and one to a folder elsewhere brought (or, on
// a move, took away) that folder's pictures.
TEST_F(Transfers, LinksInsideAFolderAreCopiedAndMovedAsLinks)
{
    struct stat shm, here;
    const bool otherDevice =
        stat("/dev/shm", &shm) == 0 && stat(dir_.path().c_str(), &here) == 0 && shm.st_dev != here.st_dev;
    for (const int operation : {FILEOP_COPY, FILEOP_MOVE}) {
        SCOPED_TRACE(operation);
        if (operation == FILEOP_MOVE && !otherDevice)
            continue; // a move on one file system renames the folder whole
        files::RemoveFolderTree(Path("tree"));
        files::RemoveFolderTree(Path("elsewhere"));
        Mkdir("tree/sub");
        WriteFile("tree/one.jpg", "1");
        WriteFile("tree/sub/two.jpg", "2");
        Mkdir("elsewhere");
        WriteFile("elsewhere/three.jpg", "3");
        ASSERT_EQ(symlink("..", Path("tree/sub/up").c_str()), 0);
        ASSERT_EQ(symlink(".", Path("tree/sub/here").c_str()), 0);
        ASSERT_EQ(symlink(Path("elsewhere").c_str(), Path("tree/out").c_str()), 0);
        std::string target = Mkdir("copies");
        if (operation == FILEOP_MOVE)
            ASSERT_EQ(files::MakeTempFolder("/dev/shm", "lumvex-transfer", &target), ERROR_SUCCESS);
        auto request = Request(operation, {Path("tree")}, target);
        EXPECT_EQ(Run(*request), FILEOP_DONE);
        const std::string tree = target + "/tree";
        EXPECT_EQ(ReadText(tree + "/one.jpg"), "1");
        EXPECT_EQ(ReadText(tree + "/sub/two.jpg"), "2");
        for (const char* link : {"/sub/up", "/sub/here", "/out"})
            EXPECT_TRUE(files::IsSymlink(tree + link)) << link;
        EXPECT_EQ(ReadText(Path("elsewhere/three.jpg")), "3") << "the linked folder stays where it is";
        for (const auto& [folder, expected] :
             {std::pair<std::string, std::vector<std::string>>{tree, {"one.jpg", "out", "sub"}},
              {tree + "/sub", {"here", "two.jpg", "up"}}}) {
            std::vector<std::string> names;
            ASSERT_EQ(files::ListFolder(folder, &names), ERROR_SUCCESS);
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, expected) << folder;
        }
        EXPECT_EQ(files::Exists(Path("tree")), operation == FILEOP_COPY);
        files::RemoveFolderTree(target);
    }
}

// ---- Catalogue records follow

TEST_F(Transfers, AMovedAssetKeepsItsRatingInItsNewFolder)
{
    Mkdir("out");
    Rated("a.jpg", 5);
    const std::int64_t asset = AssetAt(Path("a.jpg")).assetId;
    auto request = Request(FILEOP_MOVE, {Path("a.jpg")}, Path("out"));
    EXPECT_EQ(Run(*request), FILEOP_DONE);
    const CDBAssetRec moved = AssetAt(Path("out/a.jpg"));
    EXPECT_EQ(moved.assetId, asset) << "the same record, in the new folder";
    EXPECT_EQ(moved.rating, 5);
    EXPECT_EQ(AssetAt(Path("a.jpg")).assetId, 0);
    EXPECT_EQ(Context().GetEntry(Path("out/a.jpg"))->GetRating(kLoadCatalogueAgain), 5);
    EXPECT_FALSE(Context().IsCached(Path("a.jpg"))) << "the old place leaves the cache";
}

TEST_F(Transfers, AMovedFolderTakesItsRecordsAlong)
{
    Mkdir("tree");
    Mkdir("out");
    Rated("tree/a.jpg", 3);
    const std::int64_t treeFolder = FolderId(Path("tree"));
    auto request = Request(FILEOP_MOVE, {Path("tree")}, Path("out"));
    EXPECT_EQ(Run(*request), FILEOP_DONE);
    EXPECT_TRUE(files::Exists(Path("out/tree/a.jpg")));
    EXPECT_EQ(Catalogue().GetFolder(treeFolder).parentId, FolderId(Path("out")));
    EXPECT_EQ(Catalogue().FindAsset(treeFolder, "a.jpg").rating, 3);
}

TEST_F(Transfers, AReplacingCopyMovesTheRecordsOnlyAfterSuccess)
{
    Mkdir("out");
    Rated("a.jpg", 2, "new");
    Rated("out/a.jpg", 5, "old");
    // Cancelled part way: the destination keeps its file and its record.
    {
        auto request = Request(FILEOP_COPY, {Path("a.jpg")}, Path("out"));
        ScriptedCallback callback;
        callback.Script(kTransferConflict, {2});
        callback.Script(kTransferProgress, {2, 0});
        callback.Attach(*request);
        EXPECT_EQ(Run(*request), FILEOP_CANCELLED);
        EXPECT_EQ(ReadText(Path("out/a.jpg")), "old");
        EXPECT_EQ(AssetAt(Path("out/a.jpg")).rating, 5);
    }
    auto request = Request(FILEOP_COPY, {Path("a.jpg")}, Path("out"));
    ScriptedCallback callback;
    callback.Script(kTransferConflict, {2});
    callback.Attach(*request);
    EXPECT_EQ(Run(*request), FILEOP_DONE);
    EXPECT_EQ(ReadText(Path("out/a.jpg")), "new");
    EXPECT_EQ(AssetAt(Path("out/a.jpg")).rating, 2) << "the copy's record replaced the old one";
    ASSERT_EQ(request->replacedPaths.GetCount(), 1);
}

// ---- Shortcuts

TEST_F(Transfers, ShortcutsTakeLinkNamesAndLeaveOneThatExists)
{
    Mkdir("out");
    Mkdir("folder");
    WriteFile("photo.jpg");
    WriteFile("b.png");
    ASSERT_EQ(shell::CreateShortcutFile(Path("b.png"), Path("out/b.lnk"), ""), ERROR_SUCCESS);
    auto request = Request(FILEOP_SHORTCUT, {Path("photo.jpg"), Path("folder"), Path("b.png")}, Path("out"));
    EXPECT_EQ(Run(*request), FILEOP_DONE);
    EXPECT_EQ(request->entries->GetCount(), 2) << "the existing one left the request";
    EXPECT_EQ(request->createdPaths.GetCount(), 2);
    shell::ShortcutTarget target;
    ASSERT_EQ(shell::ReadShortcutFile(Path("out/photo.lnk"), &target), ERROR_SUCCESS);
    EXPECT_EQ(target.path, Path("photo.jpg"));
    ASSERT_EQ(shell::ReadShortcutFile(Path("out/folder.lnk"), &target), ERROR_SUCCESS);
    EXPECT_EQ(target.path, Path("folder"));
}

TEST_F(Transfers, ASingleShortcutThatExistsIsReplacedOnlyAfterYes)
{
    Mkdir("out");
    WriteFile("photo.jpg");
    WriteFile("other.jpg");
    ASSERT_EQ(shell::CreateShortcutFile(Path("other.jpg"), Path("out/photo.lnk"), ""), ERROR_SUCCESS);
    for (int answer : {IDNO, IDYES}) {
        int asked = 0;
        SetMessageBoxHook([&](QMessageBox&) {
            ++asked;
            return answer;
        });
        auto request = Request(FILEOP_SHORTCUT, {Path("photo.jpg")}, Path("out"));
        EXPECT_EQ(Run(*request), answer == IDNO ? FILEOP_OVERWRITE_DECLINED : FILEOP_DONE);
        SetMessageBoxHook({});
        EXPECT_EQ(asked, 1);
        shell::ShortcutTarget target;
        ASSERT_EQ(shell::ReadShortcutFile(Path("out/photo.lnk"), &target), ERROR_SUCCESS);
        EXPECT_EQ(target.path, Path(answer == IDNO ? "other.jpg" : "photo.jpg"));
    }
}
