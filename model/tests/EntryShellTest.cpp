#include "ModelTestSupport.h"

#include "core/PathUtils.h"
#include "model/ShellGlobals.h"
#include "platform/shell/Shell.h"
#include "platform/ui/TestHarness.h"

#include <QIcon>

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::string PathOfList(CDirEntry& entry)
{
    ItemIDListHolder list;
    entry.GetIDList(list);
    return list.IsValid() ? ItemIDListPathOrName(list.Get()) : "(none)";
}

} // namespace

class EntryShell : public ModelTest {
protected:
    // Starts the folder model afresh, so that it reads the extension setting again.
    void RestartModel()
    {
        ShutdownFolderModel();
        InitializeFolderModel(&plugIns_);
    }
};

TEST_F(EntryShell, TitlesHideOnlyTheExtensionsTheSystemKnowsWhenAskedTo)
{
    ASSERT_EQ(mkdir(Path("my.pics").c_str(), 0755), 0);
    const struct {
        const char* name;
        const char* hidden;
        const char* shown;
    } cases[] = {
        {"photo.jpg", "photo", "photo.jpg"},     {"data.qzxw", "data.qzxw", "data.qzxw"}, // no type knows it
        {"setup.exe", "setup.exe", "setup.exe"}, {"my.pics/photo", "photo", "photo"},     // the dot is the folder's
        {".profile", ".profile", ".profile"},    {"archive.tar.gz", "archive.tar", "archive.tar.gz"},
    };
    for (bool hide : {true, false}) {
        modeltest::SetHideExtensions(hide);
        RestartModel();
        modeltest::TestDataManagerContext context;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (hide ? " hidden" : " shown"));
            DirEntryRefCountPtr entry = context.GetEntry(WriteFile(c.name));
            EXPECT_EQ(entry->GetTitle(), hide ? c.hidden : c.shown);
            EXPECT_EQ(entry->GetName(), std::string(files::FileName(Path(c.name))));
        }
    }
}

TEST_F(EntryShell, ATitleSetOrRenamedIsKeptUntilTheNextRename)
{
    DirEntryRefCountPtr entry = Context().GetEntry(WriteFile("a.jpg"));
    EXPECT_EQ(entry->GetTitle(), "a.jpg");
    entry->SetTitle("Holiday");
    EXPECT_EQ(entry->GetTitle(), "Holiday");
    EXPECT_EQ(PathOfList(*entry.Get()), Path("a.jpg"));
    ASSERT_EQ(rename(Path("a.jpg").c_str(), Path("b.png").c_str()), 0);
    entry->Rename(Path("b.png"));
    EXPECT_EQ(entry->GetTitle(), "b.png");
    EXPECT_EQ(PathOfList(*entry.Get()), Path("b.png")) << "the list follows the new path";
}

TEST_F(EntryShell, IdentitiesOfThePlacesAndOfPathsBesideThem)
{
    const std::string home = shell::GetSpecialFolder(shell::SpecialFolder::Home);
    const std::string documents = shell::GetSpecialFolder(shell::SpecialFolder::Documents);
    const std::string desktop = shell::GetSpecialFolder(shell::SpecialFolder::Desktop);
    for (const std::string& folder : {documents + "/sub", documents + "2", desktop, desktop + "2"})
        ASSERT_EQ(files::CreateFolders(folder), ERROR_SUCCESS);
    for (const std::string& file : {documents + "/sub/a.jpg", documents + "2/a.jpg", desktop + "2/a.jpg"})
        std::ofstream(file) << "x";

    const struct {
        std::string path;
        std::string folder;
        bool inside;
    } places[] = {
        {desktop, desktop, true},          {desktop + "/x", desktop, true},       {desktop + "2", desktop, false},
        {desktop + "2/x", desktop, false}, {documents + "2/a", documents, false}, {home, desktop, false}};
    for (const auto& p : places)
        EXPECT_EQ(IsPathAtOrBelow(p.path, p.folder), p.inside) << p.path;

    // Paths that no owning folder names get their lists from their place.
    RefCountPtr<CVirtualFolder> root = Folder(kRootFolderPath);
    for (const std::string& path : {documents + "/sub/a.jpg", documents + "2/a.jpg", desktop + "2/a.jpg"}) {
        DirEntryRefCountPtr entry =
            DirEntryRefCountPtr::DirEntryRefCountPtrFromRaw(new CDirEntry(path, &Context(), root, nullptr, nullptr));
        EXPECT_EQ(PathOfList(*entry.Get()), path);
    }
    DirEntryRefCountPtr desktopEntry =
        DirEntryRefCountPtr::DirEntryRefCountPtrFromRaw(new CDirEntry(desktop, &Context(), root, nullptr, nullptr));
    ItemIDListHolder list;
    desktopEntry->GetIDList(list);
    EXPECT_TRUE(IsSpecialFolderIDList(SpecialShellFolder::Desktop, list.Get()));

    DirEntryRefCountPtr myDocuments = Context().GetEntry(documents);
    myDocuments->GetIDList(list);
    EXPECT_TRUE(IsSpecialFolderIDList(SpecialShellFolder::MyDocuments, list.Get())) << "its own list";
    EXPECT_TRUE(myDocuments->HasDistinctTitle());
    EXPECT_TRUE(Context().GetEntry(documents + "/sub")->HasDistinctTitle()) << "a plain folder has a picture";

    std::string parsing;
    ItemIDListHolder mapped;
    EXPECT_TRUE(MapSpecialFolderName("computer", &parsing, &mapped));
    EXPECT_EQ(parsing, "Computer");
    EXPECT_TRUE(IsSpecialFolderIDList(SpecialShellFolder::MyComputer, mapped.Get()));
    EXPECT_FALSE(MapSpecialFolderName("Somewhere", &parsing, &mapped));
}

TEST_F(EntryShell, ShortcutsResolveOnceAndAForcedLookRetriesOnlyADeadTarget)
{
    WriteFile("site.url", "[InternetShortcut]\nURL=https://example.com/page\n");
    DirEntryRefCountPtr web = Context().GetEntry(Path("site.url"));
    ASSERT_TRUE(web->GetShortcutTarget());
    EXPECT_EQ(web->GetShortcutTarget()->GetPath(), "https://example.com/page") << "the entry of the address";

    ASSERT_EQ(symlink(Path("later.jpg").c_str(), Path("link.jpg").c_str()), 0);
    DirEntryRefCountPtr link = Context().GetEntry(Path("link.jpg"));
    EXPECT_FALSE(link->GetShortcutTarget());
    EXPECT_EQ(link->GetPath(true), "");
    WriteFile("later.jpg");
    EXPECT_FALSE(link->GetShortcutTarget()) << "resolved once";
    DirEntryRefCountPtr target = link->GetShortcutTarget(true);
    ASSERT_TRUE(target) << "a forced look finds the restored target";
    EXPECT_EQ(target->GetPath(), Path("later.jpg"));
    ASSERT_EQ(unlink(Path("link.jpg").c_str()), 0);
    ASSERT_EQ(symlink(Path("elsewhere.jpg").c_str(), Path("link.jpg").c_str()), 0);
    WriteFile("elsewhere.jpg");
    EXPECT_TRUE(link->GetShortcutTarget(true)->IsSame(target)) << "a live target stays";

    // Only links are read; an application entry is no shortcut and nothing of it runs.
    const std::string marker = Path("ran");
    WriteFile("app.desktop",
              "[Desktop Entry]\nType=Application\nURL=file://" + Path("later.jpg") + "\nExec=touch " + marker + "\n");
    WriteFile("untyped.desktop", "[Desktop Entry]\nURL=file://" + Path("later.jpg") + "\n");
    for (const char* name : {"app.desktop", "untyped.desktop"}) {
        DirEntryRefCountPtr entry = Context().GetEntry(Path(name));
        EXPECT_FALSE(entry->IsShortcut()) << name;
        EXPECT_FALSE(entry->GetShortcutTarget()) << name;
        EXPECT_EQ(entry->GetPath(true), Path(name));
    }
    EXPECT_FALSE(files::Exists(marker));
}

TEST_F(EntryShell, TheOwnFolderIsMadeOnceForEveryThread)
{
    ASSERT_EQ(mkdir(Path("shared").c_str(), 0755), 0);
    DirEntryRefCountPtr entry = Context().GetEntry(Path("shared"));
    std::vector<CVirtualFolder*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] {
            RefCountPtr<CVirtualFolder> own;
            entry->OpenAsFolder(own);
            seen[i] = own.Get();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(seen[0]);
    for (CVirtualFolder* folder : seen)
        EXPECT_EQ(folder, seen[0]);
    RefCountPtr<CVirtualFolder> none;
    Context().GetEntry(WriteFile("file.jpg"))->OpenAsFolder(none);
    EXPECT_FALSE(none) << "a file has no folder of its own";
}

TEST_F(EntryShell, FolderQuestionsGoToTheOwnOrTheOwningFolder)
{
    ASSERT_EQ(mkdir(Path("album").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Path("album/inner").c_str(), 0755), 0);
    DirEntryRefCountPtr album = Context().GetEntry(Path("album"));
    DirEntryRefCountPtr file = Context().GetEntry(WriteFile("album/a.jpg"));
    EXPECT_TRUE(album->IsFileSystemFolder());
    EXPECT_FALSE(file->IsFileSystemFolder()) << "a file has no folder of its own";
    EXPECT_TRUE(album->HasSubfolders(false, 0));
    EXPECT_FALSE(Context().GetEntry(Path("album/inner"))->HasSubfolders(false, 1));
    EXPECT_TRUE(album->IsFileSystemItem());
    EXPECT_TRUE(file->IsFileSystemItem());
    int answers[5] = {};
    file->GetCapabilities(&answers[0], &answers[1], &answers[2], &answers[3], &answers[4]);
    EXPECT_EQ(answers[0] + answers[1] + answers[2] + answers[3] + answers[4], 5);
    album->GetCapabilities(&answers[0], &answers[1], &answers[2], &answers[3], &answers[4]);
    EXPECT_EQ(answers[4], 1);
    EXPECT_FALSE(file->IsExcluded());
    EXPECT_FALSE(file->IsOffline());
    EXPECT_TRUE(Context().GetEntry("Trip 2004")->IsOffline()) << "a disc in Offline Media";
    std::string shown;
    EXPECT_EQ(file->GetDisplayName(shown), 1);
    EXPECT_EQ(shown, Path("album/a.jpg"));
    EXPECT_EQ(file->GetTypeName(), shell::FileTypeName(Path("album/a.jpg")));
    EXPECT_EQ(album->GetTypeName(), shell::FileTypeName(Path("album")));

    CDirRefTable listed;
    EXPECT_EQ(album->Browse(listed, {}), 0);
    EXPECT_EQ(listed.GetCount(), 2);
    EXPECT_EQ(file->Browse(listed, {}), -1);
}

TEST_F(EntryShell, IconsAreSharedPerExtensionExceptForShortcutsAndAskedByNameForMissingFiles)
{
    uitest::TestApplication();
    DirEntryRefCountPtr first = Context().GetEntry(WriteFile("one.jpg"));
    DirEntryRefCountPtr second = Context().GetEntry(WriteFile("two.jpg"));
    const int index = first->GetIconIndex(0);
    EXPECT_GE(index, 0);
    EXPECT_EQ(Context().IconCacheHits(), 0);
    EXPECT_EQ(second->GetIconIndex(0), index);
    EXPECT_EQ(Context().IconCacheHits(), 1) << "the second JPEG's index comes from the cache";
    EXPECT_EQ(second->GetIconIndex(0), index);
    EXPECT_EQ(Context().IconCacheHits(), 1) << "then from the entry itself";

    ASSERT_EQ(symlink(Path("one.jpg").c_str(), Path("shortcut.jpg").c_str()), 0);
    EXPECT_EQ(Context().GetEntry(Path("shortcut.jpg"))->GetIconIndex(0), index);
    EXPECT_EQ(Context().IconCacheHits(), 1) << "a shortcut's index is never taken from the cache";

    EXPECT_FALSE(first->GetIcon(false).isNull());
    EXPECT_FALSE(second->GetIcon(false).isNull());
    EXPECT_EQ(Context().IconCacheHits(), 2);

    // Programs carry icons of their own: they never ask the extension caches.
    const int lookups = Context().IconCacheLookups();
    Context().GetEntry(WriteFile("one.exe"))->GetIconIndex(0);
    Context().GetEntry(WriteFile("two.exe"))->GetIcon(false);
    EXPECT_EQ(Context().IconCacheLookups(), lookups);

    std::vector<std::string> before;
    files::ListFolder(files::TempFolder(), &before);
    DirEntryRefCountPtr gone = Context().GetEntry(WriteFile("gone.png"));
    ASSERT_EQ(unlink(Path("gone.png").c_str()), 0);
    EXPECT_GE(gone->GetIconIndex(0), 0) << "a deleted file still shows its kind";
    EXPECT_FALSE(gone->GetIcon(true).isNull());
    std::vector<std::string> after;
    files::ListFolder(files::TempFolder(), &after);
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after) << "nothing is made in the temporary folder";

    first->Rename(Path("one.png"));
    const int hits = Context().IconCacheHits();
    EXPECT_GE(first->GetIconIndex(0), 0);
    EXPECT_EQ(Context().IconCacheHits(), hits + 1) << "a new extension asks again";
}
