#include "ModelTestSupport.h"

#include "model/EntryClipboard.h"
#include "model/FileOperation.h"
#include "model/ModelResources.h"
#include "platform/files/CopyMove.h"
#include "platform/files/Paths.h"
#include "platform/files/Trash.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/Tools.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QObject>

#include <sys/stat.h>

namespace {

// Answers every message box with one answer and keeps their texts.
class MessageBoxes {
public:
    explicit MessageBoxes(int answer) : answer_(answer)
    {
        uitest::TestApplication();
        SetMessageBoxHook([this](QMessageBox& box) {
            texts_.push_back(box.text().toStdString());
            return answer_;
        });
    }
    ~MessageBoxes() { SetMessageBoxHook({}); }
    int Count() const { return static_cast<int>(texts_.size()); }
    const std::vector<std::string>& Texts() const { return texts_; }

private:
    int answer_;
    std::vector<std::string> texts_;
};

// A window handle for requests that must have an owner.
class OwnerWindow {
public:
    OwnerWindow() { handle_ = WindowHandle(&window_); }
    HWND Handle() const { return handle_; }

private:
    QObject window_;
    HWND handle_ = nullptr;
};

LONG FailSecond(const std::string& path, bool permanent)
{
    if (files::FileName(path) == "b.jpg")
        return ERROR_SHARING_VIOLATION;
    return files::MoveToTrash(path);
}

} // namespace

class FileOperations : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        uitest::TestApplication();
        Context().SetFileType("JPG", 7);
    }
    modeltest::TestCatalogueAccess& Catalogue() { return Context().Catalogue(); }
    // A file with its asset in the catalogue.
    DirEntryRefCountPtr Catalogued(const std::string& name)
    {
        DirEntryRefCountPtr entry = Context().GetEntry(WriteFile(name));
        EXPECT_GT(entry->GetAssetID(kLoadCatalogueAgain), 0);
        return entry;
    }
    std::unique_ptr<FileOperationRequest> Request(int operation, std::uint32_t flags,
                                                  const std::vector<DirEntryRefCountPtr>& entries)
    {
        auto request = std::make_unique<FileOperationRequest>();
        request->operation = operation;
        request->flags = flags;
        for (const DirEntryRefCountPtr& entry : entries)
            request->entries->Add(entry);
        request->target = Folder(dir_.path());
        return request;
    }
    int Run(FileOperationRequest& request) { return request.target->DoFileOperation(&request, &Context()); }
    bool HasAsset(const std::string& name)
    {
        return Catalogue().FindAsset(Folder(dir_.path())->GetFolderRecord().folderId, name).assetId != 0;
    }
};

// ---- Delete

TEST_F(FileOperations, DeleteFlagsDecideProgressQuestionsAndTrash)
{
    std::vector<DirEntryRefCountPtr> files;
    for (int i = 0; i < 10; ++i)
        files.push_back(Context().GetEntry(WriteFile("f" + std::to_string(i) + ".jpg")));
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
    DirEntryRefCountPtr folder = Context().GetEntry(Path("folder"));
    DirEntryRefCountPtr readOnly = Context().GetEntry(WriteFile("locked.jpg"));
    ASSERT_EQ(files::SetReadOnly(Path("locked.jpg"), true), ERROR_SUCCESS);

    auto table = [](std::vector<DirEntryRefCountPtr> entries) {
        CDirRefTable t;
        for (auto& e : entries)
            t.Add(e);
        return t;
    };
    const std::vector<DirEntryRefCountPtr> nine(files.begin(), files.begin() + 9);
    struct Case {
        const char* what;
        CDirRefTable entries;
        std::uint32_t flags;
        UINT expected;
    } cases[] = {
        {"9 files stay silent", table(nine), 0x04, FOF_SILENT | FOF_ALLOWUNDO | FOF_NOCONFIRMATION},
        {"10 files show progress", table(files), 0x04, FOF_ALLOWUNDO | FOF_NOCONFIRMATION},
        {"a folder shows progress", table({folder}), 0x08, FOF_ALLOWUNDO | FOF_NOCONFIRMATION},
        {"files ask without 0x04", table(nine), 0, FOF_SILENT | FOF_ALLOWUNDO},
        {"a folder asks without 0x08", table({folder}), 0x04 | 0x10, FOF_ALLOWUNDO},
        {"read-only asks without 0x10", table({readOnly}), 0x04 | 0x08, FOF_SILENT | FOF_ALLOWUNDO},
        {"every flag asks nothing", table({readOnly, folder}), 0x04 | 0x08 | 0x10,
         FOF_ALLOWUNDO | FOF_NOCONFIRMATION},
        {"0x02 is for good", table({files[0]}), 0x02 | 0x04, FOF_SILENT | FOF_NOCONFIRMATION},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeleteShellFlags(c.entries, c.flags), c.expected) << c.what;
}

TEST_F(FileOperations, DeleteMovesToTheTrashAndDropsRecordsAndCachedEntries)
{
    DirEntryRefCountPtr a = Catalogued("a.jpg"), b = Catalogued("b.jpg");
    MessageBoxes boxes(IDYES);
    auto request = Request(FILEOP_DELETE, 0, {a, b});
    EXPECT_EQ(Run(*request), FILEOP_DONE);
    EXPECT_EQ(boxes.Count(), 1) << "one question for the whole delete";
    EXPECT_FALSE(files::Exists(Path("a.jpg")));
    EXPECT_EQ(request->entries->GetCount(), 2);
    EXPECT_FALSE(HasAsset("a.jpg"));
    EXPECT_FALSE(HasAsset("b.jpg"));
    EXPECT_FALSE(Context().IsCached(Path("a.jpg")));

    std::vector<files::TrashEntry> trash;
    ASSERT_EQ(files::ListTrash(&trash), ERROR_SUCCESS);
    EXPECT_EQ(trash.size(), 2u);
    const testsupport::ToolAnswer listed = testsupport::RunToolAnswer({"trash-list"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.output.find(Path("a.jpg")), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find(Path("b.jpg")), std::string::npos) << listed.output;
}

TEST_F(FileOperations, DecliningTheQuestionKeepsEverything)
{
    DirEntryRefCountPtr a = Catalogued("a.jpg"), b = Catalogued("b.jpg");
    MessageBoxes boxes(IDNO);
    auto request = Request(FILEOP_DELETE, 0, {a, b});
    const int calls = Catalogue().Calls();
    EXPECT_EQ(Run(*request), FILEOP_CANCELLED);
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(request->entries->GetCount(), 2);
    EXPECT_TRUE(files::Exists(Path("a.jpg")));
    EXPECT_EQ(Catalogue().Calls(), calls) << "no catalogue call";
    EXPECT_EQ(Context().Removals(), 0);
}

TEST_F(FileOperations, ReadOnlyFileStillAsksWithoutItsFlag)
{
    DirEntryRefCountPtr locked = Context().GetEntry(WriteFile("locked.jpg"));
    ASSERT_EQ(files::SetReadOnly(Path("locked.jpg"), true), ERROR_SUCCESS);
    {
        MessageBoxes boxes(IDNO);
        auto request = Request(FILEOP_DELETE, 0x04, {locked});
        EXPECT_EQ(Run(*request), FILEOP_CANCELLED);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_NE(boxes.Texts()[0].find(ModelString(IDS_DELETE_READ_ONLY) + 2), std::string::npos);
    }
    MessageBoxes boxes(IDNO);
    auto request = Request(FILEOP_DELETE, 0x04 | 0x10, {locked});
    EXPECT_EQ(Run(*request), FILEOP_DONE);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_FALSE(files::Exists(Path("locked.jpg")));
}

TEST_F(FileOperations, PermanentDeleteRemovesAFolderTreeWithoutTheTrash)
{
    ASSERT_EQ(files::CreateFolders(Path("tree/inner")), ERROR_SUCCESS);
    WriteFile("tree/inner/x.jpg");
    DirEntryRefCountPtr tree = Context().GetEntry(Path("tree"));
    std::int64_t treeFolder = 0, innerFolder = 0;
    ASSERT_TRUE(Folder(Path("tree/inner"))->GetDatabaseIDs(&innerFolder, nullptr, &Context(), 1));
    ASSERT_TRUE(Folder(Path("tree"))->GetDatabaseIDs(&treeFolder, nullptr, &Context(), 1));
    ASSERT_GT(innerFolder, 0);
    MessageBoxes boxes(IDYES);
    auto request = Request(FILEOP_DELETE, 0x02 | 0x08, {tree});
    EXPECT_EQ(Run(*request), FILEOP_DONE);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_FALSE(files::Exists(Path("tree")));
    EXPECT_EQ(Catalogue().GetFolder(treeFolder).folderId, 0) << "the folder's record is gone";
    EXPECT_EQ(Catalogue().GetFolder(innerFolder).folderId, 0) << "and everything below it";
    std::vector<files::TrashEntry> trash;
    files::ListTrash(&trash);
    EXPECT_TRUE(trash.empty());
}

TEST_F(FileOperations, AFailurePartWayDropsExactlyTheDeletedRecords)
{
    DirEntryRefCountPtr a = Catalogued("a.jpg"), b = Catalogued("b.jpg"), c = Catalogued("c.jpg");
    const EntryDeleter platform = SetEntryDeleter(&FailSecond);
    auto request = Request(FILEOP_DELETE, 0x04 | 0x10, {a, b, c});
    EXPECT_EQ(Run(*request), FILEOP_FAILED);
    SetEntryDeleter(platform);
    EXPECT_FALSE(files::Exists(Path("a.jpg")));
    EXPECT_TRUE(files::Exists(Path("b.jpg")));
    EXPECT_TRUE(files::Exists(Path("c.jpg"))) << "the delete stops at the failure";
    ASSERT_EQ(request->entries->GetCount(), 1);
    EXPECT_TRUE((*request->entries)[0] == a);
    EXPECT_FALSE(HasAsset("a.jpg"));
    EXPECT_TRUE(HasAsset("b.jpg"));
    EXPECT_TRUE(HasAsset("c.jpg"));
}

// ---- Rename

TEST_F(FileOperations, RenameCases)
{
    OwnerWindow owner;
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        std::uint32_t flags;
        int answer;
        int expected;
        int questions;
        const char* present; // after the rename
    } cases[] = {
        {"its own name", "a.jpg", "a.jpg", 0x40, IDYES, FILEOP_DONE, 0, "a.jpg"},
        {"other case", "b.jpg", "B.JPG", 0x40, IDYES, FILEOP_DONE, 0, "B.JPG"},
        {"interactive extension change asks", "c.jpg", "c.png", 0x40, IDYES, FILEOP_DONE, 1, "c.png"},
        {"declined extension change", "d.jpg", "d.png", 0x40, IDNO, FILEOP_CANCELLED, 1, "d.jpg"},
        {"0x50 does not ask", "e.jpg", "e.png", 0x50, IDNO, FILEOP_DONE, 0, "e.png"},
        {"the batch tool does not ask", "f.jpg", "f.png", 0x30, IDNO, FILEOP_DONE, 0, "f.png"},
        {"a taken name is never replaced", "g.jpg", "taken.jpg", 0x30, IDOK, FILEOP_FAILED, 1, "g.jpg"},
        {"a path is no name", "h.jpg", "../h.jpg", 0x30, IDOK, FILEOP_FAILED, 1, "h.jpg"},
        {"onto the caller's empty placeholder", "i.jpg", "empty.tmp", 0x130, IDOK, FILEOP_DONE, 0, "empty.tmp"},
        {"a placeholder someone wrote into is kept", "j.jpg", "full.tmp", 0x130, IDOK, FILEOP_FAILED, 1, "j.jpg"},
        {"a folder is no file's placeholder", "k.jpg", "folder", 0x130, IDOK, FILEOP_FAILED, 1, "k.jpg"},
    };
    WriteFile("taken.jpg", "keep me");
    WriteFile("empty.tmp", "");
    WriteFile("full.tmp", "written meanwhile");
    ASSERT_EQ(files::CreateFolder(Path("folder")), ERROR_SUCCESS);
    for (const Case& c : cases) {
        DirEntryRefCountPtr entry = Context().GetEntry(WriteFile(c.from, c.from));
        MessageBoxes boxes(c.answer);
        auto request = Request(FILEOP_RENAME, c.flags, {entry});
        request->owner = owner.Handle();
        request->text = c.to;
        EXPECT_EQ(Run(*request), c.expected) << c.what;
        EXPECT_EQ(boxes.Count(), c.questions) << c.what;
        EXPECT_TRUE(files::Exists(Path(c.present))) << c.what;
        EXPECT_EQ(entry->GetPath(), Path(c.present)) << c.what;
    }
    EXPECT_EQ(testsupport::ReadFile(Path("taken.jpg")), "keep me");
    EXPECT_EQ(testsupport::ReadFile(Path("empty.tmp")), "i.jpg");
    EXPECT_EQ(testsupport::ReadFile(Path("full.tmp")), "written meanwhile");
    EXPECT_TRUE(files::IsFolder(Path("folder")));
    EXPECT_FALSE(files::Exists(Path("b.jpg"))) << "a case-only rename is a real one";
}

TEST_F(FileOperations, RenameFollowsInCatalogueAndCacheAndFoldersNeverAskAboutExtensions)
{
    DirEntryRefCountPtr photo = Catalogued("photo.jpg");
    ASSERT_EQ(files::CreateFolders(Path("album.old/inner")), ERROR_SUCCESS);
    DirEntryRefCountPtr album = Context().GetEntry(Path("album.old"));
    DirEntryRefCountPtr inner = Context().GetEntry(Path("album.old/inner"));
    std::int64_t albumFolder = 0;
    ASSERT_TRUE(Folder(Path("album.old"))->GetDatabaseIDs(&albumFolder, nullptr, &Context(), 1));
    ASSERT_GT(albumFolder, 0);
    OwnerWindow owner;
    MessageBoxes boxes(IDNO);

    auto request = Request(FILEOP_RENAME, 0, {photo});
    request->text = "picture.jpg";
    EXPECT_EQ(Run(*request), FILEOP_DONE);
    EXPECT_FALSE(HasAsset("photo.jpg"));
    EXPECT_TRUE(HasAsset("picture.jpg"));
    EXPECT_TRUE(Context().IsCached(Path("picture.jpg")));
    EXPECT_FALSE(Context().IsCached(Path("photo.jpg")));

    auto folderRequest = Request(FILEOP_RENAME, 0x40, {album});
    folderRequest->owner = owner.Handle();
    folderRequest->text = "album.new";
    EXPECT_EQ(Run(*folderRequest), FILEOP_DONE);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(inner->GetPath(), Path("album.new/inner"));
    EXPECT_EQ(Catalogue().GetFolder(albumFolder).name, "album.new");
}

TEST_F(FileOperations, OrphanRecordRefusesAndOffersTheWizardButNotForTheEntrysOwnAsset)
{
    DirEntryRefCountPtr photo = Catalogued("photo.jpg");
    CDBAssetRec orphan;
    orphan.folderId = photo->GetFolderID();
    orphan.name = "gone.jpg";
    Catalogue().AddAssetRecord(orphan);
    Catalogue().SetNameLookupFoldsCase(true);

    struct Browser : IEntryBrowser {
        HWND GetFrameWndFromIBrowser() override { return frame; }
        void HandlePaste(int, int) override {}
        void BrowseEntryList(const std::vector<std::string>&) override {}
        void CopySelectedFolders(CDirRefTable&) override {}
        void ScanCurrentFolder() override {}
        void UpdateEntry(const DirEntryRefCountPtr&, const CDirRefTable&, int) override {}
        void NotifyEntries16(const CDirRefTable&) override {}
        HWND frame = nullptr;
    } browser;
    QObject frameWindow;
    browser.frame = WindowHandle(&frameWindow);
    std::vector<WPARAM> commands;
    SetMessageProc(browser.frame, [&](Message& message) -> LRESULT {
        if (message.message == WM_COMMAND)
            commands.push_back(message.wParam);
        return 0;
    });
    Context().SetBrowser(&browser);

    MessageBoxes boxes(IDYES);
    auto request = Request(FILEOP_RENAME, 0x30, {photo});
    request->text = "GONE.jpg";
    EXPECT_EQ(Run(*request), FILEOP_FAILED);
    EXPECT_EQ(boxes.Count(), 1) << "asked even without an owner window";
    EXPECT_TRUE(files::Exists(Path("photo.jpg")));
    uitest::RunPending();
    EXPECT_EQ(commands, std::vector<WPARAM>{ID_DATABASE_OPTIMIZE});

    request->text = "PHOTO.JPG";
    EXPECT_EQ(Run(*request), FILEOP_DONE) << "its own asset is no orphan";
    EXPECT_EQ(boxes.Count(), 1);
    Context().SetBrowser(nullptr);

    auto two = Request(FILEOP_RENAME, 0x30, {photo, Context().GetEntry(WriteFile("other.jpg"))});
    two->text = "x.jpg";
    EXPECT_EQ(Run(*two), FILEOP_FAILED) << "two entries";
}

// ---- New folder and new shortcut

TEST_F(FileOperations, NewFolderTakesTheNextFreeNumber)
{
    const std::string base = ModelString(IDS_NEW_FOLDER);
    ASSERT_EQ(files::CreateFolder(Path(base)), ERROR_SUCCESS);
    ASSERT_EQ(files::CreateFolder(Path(base + " (2)")), ERROR_SUCCESS);
    std::string made;
    ASSERT_TRUE(CreateNewFolder(Folder(dir_.path()), made));
    EXPECT_EQ(made, Path(base + " (3)"));
    EXPECT_TRUE(files::IsFolder(made));
    EXPECT_FALSE(CreateNewFolder({}, made));
}

TEST_F(FileOperations, NewShortcutMakesALinkOrADesktopEntry)
{
    const std::string target = WriteFile("target.jpg");
    struct Case {
        const char* name;
        bool desktop;
    } cases[] = {{"link to picture", false}, {"entry.desktop", true}};
    for (const Case& c : cases) {
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            SetDlgItemText(dialog, IDC_SHORTCUT_TARGET, target.c_str());
            SetDlgItemText(dialog, IDC_SHORTCUT_NAME, c.name);
            static_cast<DialogBase*>(dialog)->EndDialog(IDOK);
        });
        EXPECT_TRUE(CreateNewShortcut(nullptr, Folder(dir_.path()))) << c.name;
        const std::string link = Path(c.name);
        if (c.desktop) {
            const testsupport::ToolAnswer valid = testsupport::RunToolAnswer({"desktop-file-validate", link});
            EXPECT_EQ(valid.status, 0) << valid.output;
        } else {
            const testsupport::ToolAnswer read = testsupport::RunToolAnswer({"readlink", link});
            EXPECT_EQ(read.output, target + "\n");
        }
    }
}

// ---- Paste

namespace {

// Stands for the transfer engine: records the requests it is given and moves or copies the
// files itself, reporting the created paths as the engine does.
class RecordingFolder : public CVirtualFolder {
public:
    explicit RecordingFolder(const std::string& path) : CVirtualFolder({}, path, "target", kFileSystem) {}
    int EnumerateChildren(AssetRecordTable&, ItemIDListTable&, CDataManagerContext*, int) override { return 1; }
    int DoFileOperation(FileOperationRequest* request, CDataManagerContext*) override
    {
        operations.push_back(request->operation);
        flags = request->flags;
        for (std::int32_t i = 0; i < request->entries->GetCount(); ++i) {
            const std::string from = (*request->entries)[i]->GetPath();
            const std::string to = files::Join(GetPath(), files::FileName(from));
            sources.push_back(from);
            if (request->operation == FILEOP_MOVE)
                files::RenameNoReplace(from, to);
            else
                files::CopyPath(from, to);
            request->createdPaths.Add(NewStringCopy(to.c_str()));
        }
        return result;
    }
    int result = FILEOP_DONE;
    std::vector<int> operations;
    std::vector<std::string> sources;
    std::uint32_t flags = 0;
};

struct PasteBrowser : IEntryBrowser {
    HWND GetFrameWndFromIBrowser() override { return frame; }
    void HandlePaste(int performed, int copied) override { pastes.emplace_back(performed, copied); }
    void BrowseEntryList(const std::vector<std::string>& paths) override { gone = paths; }
    void CopySelectedFolders(CDirRefTable&) override {}
    void ScanCurrentFolder() override {}
    void UpdateEntry(const DirEntryRefCountPtr&, const CDirRefTable& entries, int) override
    {
        updated = entries.GetCount();
    }
    void NotifyEntries16(const CDirRefTable&) override {}
    HWND frame = nullptr;
    std::vector<std::pair<int, int>> pastes;
    std::vector<std::string> gone;
    int updated = 0;
};

} // namespace

class Paste : public FileOperations {
protected:
    void SetUp() override
    {
        FileOperations::SetUp();
        ASSERT_EQ(files::CreateFolders(Path("target")), ERROR_SUCCESS);
        recording_ = new RecordingFolder(Path("target"));
        target_.Reset(recording_);
        browser_.frame = WindowHandle(&frame_);
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        target_.Release();
        FileOperations::TearDown();
    }
    CDirRefTable Entries(const std::vector<std::string>& names)
    {
        CDirRefTable table;
        for (const std::string& name : names)
            table.Add(Context().GetEntry(files::Exists(Path(name)) ? Path(name) : WriteFile(name)));
        return table;
    }
    RecordingFolder* recording_ = nullptr;
    RefCountPtr<CVirtualFolder> target_;
    QObject frame_;
    PasteBrowser browser_;
};

TEST_F(Paste, CopyPastesThroughTheTargetFolderAndLeavesTheClipboard)
{
    ASSERT_TRUE(PlaceEntriesOnClipboard(Entries({"a.jpg", "b.jpg"}), false, true, &browser_));
    int kinds = -1;
    EXPECT_TRUE(PasteEntriesFromClipboard(&Context(), &browser_, nullptr, target_, &kinds, false));
    EXPECT_EQ(kinds, 1);
    EXPECT_EQ(recording_->operations, std::vector<int>{FILEOP_COPY});
    EXPECT_EQ(recording_->sources, (std::vector<std::string>{Path("a.jpg"), Path("b.jpg")}));
    EXPECT_TRUE(files::Exists(Path("target/a.jpg")));
    EXPECT_EQ(browser_.updated, 2);
    EXPECT_TRUE(browser_.pastes.empty());
    EXPECT_TRUE(CanPasteFromClipboard(true)) << "a copy stays on the clipboard";
}

TEST_F(Paste, CutMovesAndTellsTheCuttingWindowThenEmptiesTheClipboard)
{
    ASSERT_EQ(files::CreateFolders(Path("album")), ERROR_SUCCESS);
    ASSERT_TRUE(PlaceEntriesOnClipboard(Entries({"a.jpg", "album"}), true, true, &browser_));
    int kinds = 0;
    EXPECT_TRUE(PasteEntriesFromClipboard(&Context(), &browser_, nullptr, target_, &kinds, false));
    EXPECT_EQ(kinds, 3);
    EXPECT_EQ(recording_->operations, std::vector<int>{FILEOP_MOVE});
    EXPECT_EQ(browser_.pastes, (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(browser_.gone, (std::vector<std::string>{Path("a.jpg"), Path("album")}));
    EXPECT_FALSE(CanPasteFromClipboard(true));
}

TEST_F(Paste, AFolderIsRefusedOnlyAtOrBelowItself)
{
    OwnerWindow window;
    ASSERT_EQ(files::CreateFolders(Path("a/b")), ERROR_SUCCESS);
    ASSERT_EQ(files::CreateFolders(Path("ab")), ERROR_SUCCESS);
    ASSERT_EQ(files::CreateFolders(Path("y/a/b")), ERROR_SUCCESS);
    struct Case {
        const char* target;
        bool refused;
    } cases[] = {{"a", true}, {"a/b", true}, {"ab", false}, {"y/a/b", false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(PlaceEntriesOnClipboard(Entries({"a"}), false, false, nullptr));
        auto* folder = new RecordingFolder(Path(c.target));
        RefCountPtr<CVirtualFolder> target(folder);
        MessageBoxes boxes(IDOK);
        int kinds = 0;
        EXPECT_EQ(PasteEntriesFromClipboard(&Context(), nullptr, window.Handle(), target, &kinds, false), !c.refused)
            << c.target;
        EXPECT_EQ(boxes.Count(), c.refused ? 1 : 0) << c.target;
        EXPECT_EQ(folder->operations.empty(), c.refused) << c.target;
    }
}

TEST_F(Paste, FilesCutInAnotherProgramAreMovedAndNothingIsToldBack)
{
    WriteFile("outside.jpg");
    auto* data = new QMimeData;
    data->setData(kGnomeCopiedFilesMime, "cut\nfile://" + QUrl::toPercentEncoding(
                                                             QString::fromStdString(Path("outside.jpg")), "/"));
    QGuiApplication::clipboard()->setMimeData(data);
    int kinds = 0;
    EXPECT_TRUE(PasteEntriesFromClipboard(&Context(), &browser_, nullptr, target_, &kinds, false));
    EXPECT_EQ(recording_->operations, std::vector<int>{FILEOP_MOVE});
    EXPECT_TRUE(browser_.pastes.empty());
    EXPECT_FALSE(CanPasteFromClipboard(true));
}

TEST_F(Paste, RunningARequestTellsOnlyOfPathsOutOfReach)
{
    struct Case {
        int code;
        bool told;
    } cases[] = {{FILEOP_DONE, false}, {FILEOP_NO_PATH, true}, {FILEOP_PATH_TOO_LONG, true},
                 {FILEOP_INTO_ITSELF, false}, {FILEOP_FAILED, false}};
    for (const Case& c : cases) {
        recording_->result = c.code;
        FileOperationRequest request;
        request.target = target_;
        MessageBoxes boxes(IDOK);
        int code = 1;
        EXPECT_EQ(Context().RunFileOperation(&request, true, &code), c.code == FILEOP_DONE) << c.code;
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(boxes.Count(), c.told ? 1 : 0) << c.code;
    }
    FileOperationRequest untargeted;
    int code = 0;
    EXPECT_FALSE(Context().RunFileOperation(&untargeted, false, &code));
    EXPECT_EQ(code, FILEOP_FAILED);
}
