#include "ModelTestSupport.h"

#include "core/PathUtils.h"
#include "model/FileOperation.h"
#include "model/ModelResources.h"
#include "model/RootFolders.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"

#include <QMessageBox>

#include <cstdlib>
#include <vector>

namespace {

// Answers every message box with the given button and keeps the texts shown.
class MessageBoxes {
public:
    explicit MessageBoxes(int answer)
    {
        uitest::TestApplication();
        SetMessageBoxHook([this, answer](QMessageBox& box) {
            texts.push_back(box.text().toStdString());
            return answer;
        });
    }
    ~MessageBoxes() { SetMessageBoxHook({}); }
    std::vector<std::string> texts;
};

// Points the user's settings folder somewhere else for one test.
class SettingsFolder {
public:
    explicit SettingsFolder(const std::string& path) : old_(getenv("XDG_CONFIG_HOME"))
    {
        setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }
    ~SettingsFolder() { setenv("XDG_CONFIG_HOME", old_.c_str(), 1); }

private:
    std::string old_;
};

std::vector<std::string> PathsOf(const AssetRecordTable& items)
{
    std::vector<std::string> paths;
    for (std::int32_t i = 0; i < items.GetCount(); ++i)
        paths.push_back(items[i]->path);
    return paths;
}

} // namespace

using RootFolders = ModelTest;

TEST_F(RootFolders, TheRootListsDesktopFavoritesAndOfflineMediaLast)
{
    SettingsFolder settings(Path("config"));
    const std::string favorites = Path("config/Qor Systems/Lumvex/") + ModelString(IDS_FAVORITES_NAME);
    RefCountPtr<CVirtualFolder> root = Folder(kRootFolderPath);
    AssetRecordTable items;
    ItemIDListTable lists;
    ASSERT_EQ(root->EnumerateChildren(items, lists, &Context(), 0), 1);

    EXPECT_EQ(PathsOf(items), (std::vector<std::string>{shell::GetSpecialFolder(shell::SpecialFolder::Desktop),
                                                        favorites, kOfflineMediaPath}));
    EXPECT_TRUE(files::IsFolder(favorites)) << "Favorites is made when missing";
    ASSERT_EQ(lists.GetCount(), items.GetCount() - 1) << "Offline Media has no ID list";
    EXPECT_EQ(shell::ItemIdListCount(lists[0]), 0) << "the Desktop's list is the empty list";
    EXPECT_EQ(ItemIDListPathOrName(lists[1]), favorites);
    EXPECT_EQ(items[1]->name, ModelString(IDS_FAVORITES_NAME));
    EXPECT_EQ(items[2]->loadedMask, std::uint32_t(ASSET_FIELD_FROM_PATH | ASSET_FIELD_NAME));
    EXPECT_EQ(items[2]->modifiedMask, std::uint32_t(ASSET_FIELD_NAME));
    EXPECT_TRUE(root->IsContainer("", nullptr, &Context()));
    EXPECT_FALSE(root->IsRealFolder());
}

TEST_F(RootFolders, AFavoritesFolderThatCannotBeMadeIsLeftOutWithAWarning)
{
    SettingsFolder settings(Path("config"));
    files::CreateFolders(Path("config/Qor Systems"));
    WriteFile("config/Qor Systems/Lumvex", "a file where the folder should be");
    MessageBoxes boxes(IDOK);
    std::string path;
    EXPECT_FALSE(EnsureFavoritesFolder(&path));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find(path), std::string::npos);

    AssetRecordTable items;
    ItemIDListTable lists;
    Folder(kRootFolderPath)->EnumerateChildren(items, lists, &Context(), 0);
    EXPECT_EQ(items.GetCount(), 2);
    EXPECT_EQ(lists.GetCount(), 1);
    EXPECT_EQ(items[1]->path, kOfflineMediaPath);
}

TEST_F(RootFolders, OfflineMediaListsTheCataloguedDiscsInCatalogueOrder)
{
    for (const char* name : {"Trip 2004", "Scans"}) {
        CDBFolderRootRec disc;
        disc.name = name;
        disc.rootType = "Ambryx";
        Context().Catalogue().AddFolderRoot(disc);
    }
    CDBFolderRootRec local;
    local.name = "/";
    local.rootType = "Local";
    Context().Catalogue().AddFolderRoot(local);

    RefCountPtr<CVirtualFolder> offline = Folder(kOfflineMediaPath);
    EXPECT_EQ(offline->GetName(), ModelString(IDS_OFFLINE_MEDIA_NAME));
    AssetRecordTable items;
    ItemIDListTable lists;
    ASSERT_EQ(offline->EnumerateChildren(items, lists, &Context(), 0), 1);
    EXPECT_EQ(PathsOf(items), (std::vector<std::string>{"Trip 2004", "Scans"}));
    EXPECT_EQ(lists.GetCount(), 0);
    EXPECT_TRUE(offline->HasItems(&Context(), 0));
    EXPECT_TRUE(offline->HasSubfolders(&Context(), false, 0));

    Context().Catalogue().SetRefusing(true);
    EXPECT_FALSE(offline->HasItems(&Context(), 0)) << "a catalogue that cannot list gives no discs";
    EXPECT_FALSE(offline->HasItems(nullptr, 0));
}

TEST_F(RootFolders, ADeclinedDiscDeleteIsCancelledAndOtherOperationsAreNotSupported)
{
    RefCountPtr<CVirtualFolder> offline = Folder(kOfflineMediaPath);
    FileOperationRequest request;
    request.operation = FILEOP_DELETE;
    request.entries->Add(Context().GetEntry("Trip 2004"));
    {
        MessageBoxes boxes(IDNO);
        EXPECT_EQ(offline->DoFileOperation(&request, &Context()), FILEOP_CANCELLED);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], ModelString(IDS_DELETE_DISC_QUESTION));
    }
    EXPECT_EQ(request.entries->GetCount(), 1);
    EXPECT_EQ(Context().Catalogue().Calls(), 0) << "declining changes nothing";

    request.operation = FILEOP_COPY;
    EXPECT_EQ(offline->DoFileOperation(&request, &Context()), FILEOP_NOT_SUPPORTED);
    EXPECT_EQ(Folder(kRootFolderPath)->DoFileOperation(&request, &Context()), FILEOP_NOT_SUPPORTED);
    EXPECT_EQ(Folder(Path("nothing/here"))->DoFileOperation(&request, &Context()), FILEOP_NOT_SUPPORTED);
    EXPECT_TRUE(offline->CanDelete("Trip 2004", nullptr));
    EXPECT_TRUE(offline->IsOfflineMedia());
}

// What the base answers for the operations a kind does not support.
TEST_F(RootFolders, UnsupportedOperationsAnswerNo)
{
    for (const std::string& path : {std::string(kRootFolderPath), Path("nothing/here")}) {
        SCOPED_TRACE(path);
        RefCountPtr<CVirtualFolder> folder = Folder(path);
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder->GetIconIndex(0, 1, nullptr, path), -1);
        EXPECT_TRUE(folder->GetIcon(1, 1, nullptr, path).isNull());
        EXPECT_FALSE(folder->GetShellFolder(1));
        EXPECT_EQ(folder->CanRename(path, nullptr) + folder->CanMove(path, nullptr) + folder->CanCopy(path, nullptr) +
                      folder->CanDelete(path, nullptr) + folder->IsFileSystemFolder() + folder->CanExclude() +
                      folder->IsSpecialShellFolder() + folder->IsArchiveFolder() + folder->IsOfflineMedia(),
                  0);
        int answers[5] = {9, 9, 9, 9, 9};
        folder->GetCapabilities(path, nullptr, &answers[0], &answers[1], &answers[2], &answers[3], &answers[4]);
        EXPECT_EQ(answers[0] + answers[1] + answers[2] + answers[3] + answers[4], 0);
        char message[64] = "untouched";
        EXPECT_EQ(folder->IsWritable(message, sizeof message), 0);
        EXPECT_EQ(folder->AcceptsShortcuts(message, sizeof message), 0);
        RefCountPtr<CVirtualFolder> target = folder;
        folder->GetShortcutTargetFolder(target, nullptr, &Context());
        EXPECT_FALSE(target);
        EXPECT_EQ(folder->CreateImageSourceForEntry(Context().GetEntry(Path("x.jpg")), 0), nullptr);
        EXPECT_EQ(folder->CreateThumbnail(path, &Context(), 0, 0, 0, 90), nullptr);
        std::string out = "kept";
        EXPECT_EQ(folder->GetDisplayPath("", out, 0, 0, 0), 1);
        EXPECT_EQ(out, "kept");
        EXPECT_EQ(folder->IsExcludedRecursive(&Context(), 0), 0);
        EXPECT_EQ(folder->GetDropEffects(), 0u);
        AssetRecordTable items;
        ItemIDListTable lists;
        EXPECT_EQ(folder->GetKind() == CVirtualFolder::kPlaceholder ? 0 : 1,
                  folder->EnumerateChildren(items, lists, &Context(), 0));
    }
}

TEST_F(RootFolders, TheIdListHolderOwnsMovesAndSplitsItsList)
{
    LPITEMIDLIST list = shell::ItemIdListFromPath("/a/b");
    {
        ItemIDListHolder taken;
        taken.Attach(list, false); // freed by the holder
        EXPECT_TRUE(taken.IsValid());
        ItemIDListHolder copied;
        copied.Attach(list, true);
        EXPECT_NE(copied.Get(), taken.Get());
        EXPECT_TRUE(copied.IsSame(taken));

        ItemIDListHolder moved;
        moved.Assign(taken, false);
        EXPECT_FALSE(taken.IsValid());
        EXPECT_EQ(taken.Get(), nullptr);
        EXPECT_EQ(moved.Get(), list);

        ItemIDListHolder parent;
        moved.GetParent(parent);
        EXPECT_EQ(ItemIDListPathOrName(parent.Get()), "/a");
    }
    LPITEMIDLIST one = shell::ItemIdListFromRecord({shell::ShellRoot::Computer, ""});
    ItemIDListHolder computer;
    computer.Set(one, false);
    ItemIDListHolder desktop;
    computer.GetParent(desktop);
    EXPECT_TRUE(desktop.IsValid());
    EXPECT_EQ(shell::ItemIdListCount(desktop.Get()), 0) << "the parent of one item is the Desktop";
    ItemIDListRecord record{computer.Get(), 7};
    ItemIDListHolder fromRecord;
    fromRecord.CopyFrom(record);
    EXPECT_EQ(fromRecord.GetSize(), 7u);
    EXPECT_TRUE(fromRecord.IsSame(computer));
}
