#include "ModelTestSupport.h"

#include "core/PathUtils.h"
#include "model/FileFolder.h"
#include "imaging/SharedDib.h"
#include "platform/base/Time.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/InPlaceRewrite.h"
#include "platform/shell/Shell.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/KilledChild.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::vector<std::string> PathsOf(const AssetRecordTable& items)
{
    std::vector<std::string> paths;
    for (std::int32_t i = 0; i < items.GetCount(); ++i)
        paths.push_back(items[i]->path);
    return paths;
}

const CDBAssetRec* FindRecord(const AssetRecordTable& items, const std::string& name)
{
    for (std::int32_t i = 0; i < items.GetCount(); ++i)
        if (items[i]->name == name)
            return items[i];
    return nullptr;
}

// A file-system folder whose drive type is given, as a removable or optical drive answers.
class DriveFolder : public CFileFolder {
public:
    DriveFolder(RefCountPtr<CVirtualFolder> parent, const ItemIDListHolder& list, UINT type)
        : CFileFolder(std::move(parent), list), type_(type)
    {
    }
    UINT GetDriveType() override { return type_; }

private:
    UINT type_;
};

// A read-only file system mounted on a folder for one test (tests run as root, whom no mode
// bits stop); Mounted() is false where the sandbox allows no mounts.
class ReadOnlyMount {
public:
    explicit ReadOnlyMount(const std::string& path) : path_(path)
    {
        mkdir(path.c_str(), 0755);
        mounted_ = mount("lumvex-test", path.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!mounted_)
            return;
        std::ofstream(path + "/inside.txt") << "x";
        mounted_ = mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyMount()
    {
        if (mounted_)
            umount2(path_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    bool MakeWritable() { return mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT, nullptr) == 0; }

private:
    std::string path_;
    bool mounted_ = false;
};

std::unique_ptr<ItemIDListHolder> ListOf(const std::string& path)
{
    auto list = std::make_unique<ItemIDListHolder>();
    list->Set(shell::ItemIdListFromPath(path), false);
    return list;
}

} // namespace

using FileFolder = ModelTest;

TEST_F(FileFolder, AnEmptyFolderListsToOneWithNoRecords)
{
    ASSERT_EQ(mkdir(Path("empty").c_str(), 0755), 0);
    AssetRecordTable items;
    ItemIDListTable lists;
    EXPECT_EQ(Folder(Path("empty"))->EnumerateChildren(items, lists, &Context(), 0), 1);
    EXPECT_EQ(items.GetCount(), 0);
    EXPECT_EQ(lists.GetCount(), 0);

    RefCountPtr<CVirtualFolder> gone = Folder(Path("gone-later"));
    ASSERT_EQ(mkdir(Path("gone-later").c_str(), 0755), 0);
    RefCountPtr<CVirtualFolder> folder = Folder(Path("gone-later"));
    ASSERT_EQ(rmdir(Path("gone-later").c_str()), 0);
    EXPECT_EQ(folder->EnumerateChildren(items, lists, &Context(), 0), 0) << "a folder that is gone cannot list";
}

TEST_F(FileFolder, ListingGivesSizesTimesReadOnlyAndHiddenAsTheFileSystemHasThem)
{
    ASSERT_EQ(mkdir(Path("album").c_str(), 0755), 0);
    WriteFile("album/photo.jpg", "12345");
    WriteFile("album/.hidden", "");
    WriteFile("album/locked.png", "1234567");
    ASSERT_EQ(chmod(Path("album/locked.png").c_str(), 0444), 0);
    ASSERT_EQ(mkdir(Path("album/sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink(Path("album/nowhere").c_str(), Path("album/dead").c_str()), 0);

    AssetRecordTable items;
    ItemIDListTable lists;
    ASSERT_EQ(Folder(Path("album"))->EnumerateChildren(items, lists, &Context(), 0), 1);
    ASSERT_EQ(items.GetCount(), 5) << "a dead link lists too";
    ASSERT_EQ(lists.GetCount(), 5);
    for (std::int32_t i = 0; i < items.GetCount(); ++i)
        EXPECT_EQ(ItemIDListPathOrName(lists[i]), items[i]->path) << "each list names its record's path";

    const struct {
        const char* name;
        bool readOnly;
        bool hidden;
    } cases[] = {{"photo.jpg", false, false},
                 {".hidden", false, true},
                 {"locked.png", true, false},
                 {"sub", false, false},
                 {"dead", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CDBAssetRec* record = FindRecord(items, c.name);
        ASSERT_TRUE(record);
        // A link's target, or the link itself when its target is gone.
        const std::string path = Path(std::string("album/") + c.name);
        struct stat st;
        ASSERT_TRUE(stat(path.c_str(), &st) == 0 || lstat(path.c_str(), &st) == 0);
        EXPECT_EQ(record->path, Path(std::string("album/") + c.name));
        EXPECT_EQ(record->size, static_cast<double>(st.st_size));
        EXPECT_EQ(record->modified.value, FileTimeToU64(FileTimeFromTimespec(st.st_mtim)));
        if (std::string(c.name) != "dead") { // reading a link is an access of it
            EXPECT_EQ(record->accessed.value, FileTimeToU64(FileTimeFromTimespec(st.st_atim)));
        }
        EXPECT_EQ(record->isReadOnly, c.readOnly ? kAnswerYes : kAnswerNo);
        EXPECT_EQ(record->isHidden, c.hidden ? kAnswerYes : kAnswerNo);
        const std::uint32_t facts =
            ASSET_FIELD_READ_ONLY | ASSET_FIELD_HIDDEN | ASSET_FIELD_SIZE | ASSET_FIELD_MODIFIED | ASSET_FIELD_ACCESSED;
        EXPECT_EQ(record->loadedMask & facts, facts);
        EXPECT_EQ(record->modifiedMask & facts, facts);
        EXPECT_TRUE(record->loadedMask & ASSET_FIELD_FROM_PATH);
        EXPECT_FALSE(record->modifiedMask & ASSET_FIELD_FROM_PATH) << "made from a path: valid only";
    }
}

TEST_F(FileFolder, ADirectoryNamedLikeAnArchiveIsAContainerAndTheFileIsNot)
{
    ASSERT_EQ(mkdir(Path("photos.zip").c_str(), 0755), 0);
    WriteFile("archive.zip", "PK");
    ASSERT_EQ(symlink(Path("photos.zip").c_str(), Path("link-to-folder").c_str()), 0);
    RefCountPtr<CVirtualFolder> folder = Folder(dir_.path());
    const struct {
        const char* name;
        bool container;
    } cases[] = {{"photos.zip", true}, {"archive.zip", false}, {"link-to-folder", true}, {"missing", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(folder->IsContainer(Path(c.name), ListOf(Path(c.name))->Get(), &Context()), c.container) << c.name;
    }
    EXPECT_TRUE(Context().GetEntry(Path("photos.zip"))->IsContainer());
    EXPECT_FALSE(Context().GetEntry(Path("archive.zip"))->IsContainer());
}

TEST_F(FileFolder, AFolderThatCannotBeWrittenSaysWhyAndKeepsItsAnswer)
{
    ReadOnlyMount readOnly(Path("media"));
    if (!readOnly.Mounted())
        GTEST_SKIP() << "no mounts in this sandbox: " << std::strerror(errno);
    RefCountPtr<CVirtualFolder> folder = Folder(Path("media"));
    char message[256] = "";
    EXPECT_EQ(folder->IsWritable(message, sizeof message), 0);
    EXPECT_STREQ(message, std::strerror(EROFS));

    ASSERT_TRUE(readOnly.MakeWritable());
    char again[256] = "";
    EXPECT_EQ(folder->IsWritable(again, sizeof again), 0) << "the answer is kept, the medium not touched again";
    EXPECT_STREQ(again, std::strerror(EROFS));
    char cut[5] = "";
    folder->IsWritable(cut, sizeof cut);
    EXPECT_EQ(std::string(cut), std::string(std::strerror(EROFS)).substr(0, 4));
    EXPECT_EQ(std::vector<std::string>{}, [&] {
        std::vector<std::string> names;
        files::ListFolder(Path("media"), &names);
        names.erase(std::remove(names.begin(), names.end(), "inside.txt"), names.end());
        return names;
    }()) << "no probe left behind";

    RefCountPtr<CVirtualFolder> writable = Folder(dir_.path());
    EXPECT_EQ(writable->IsWritable(message, sizeof message), 1);
    std::vector<std::string> names;
    files::ListFolder(dir_.path(), &names);
    for (const std::string& name : names)
        EXPECT_NE(name.rfind("qor", 0), 0u) << "the probe is deleted";
}

TEST_F(FileFolder, WhatMayBeDoneWithAChildComesFromItsPlace)
{
    WriteFile("plain.jpg");
    ReadOnlyMount readOnly(Path("disc"));
    RefCountPtr<CVirtualFolder> folder = Folder(dir_.path());
    std::unique_ptr<ItemIDListHolder> plainList = ListOf(Path("plain.jpg"));
    LPCITEMIDLIST plain = plainList->Get();
    EXPECT_TRUE(folder->CanRename(Path("plain.jpg"), plain));
    EXPECT_TRUE(folder->CanDelete(Path("plain.jpg"), plain));
    EXPECT_TRUE(folder->CanMove(Path("plain.jpg"), plain));
    EXPECT_TRUE(folder->CanCopy(Path("plain.jpg"), plain));
    EXPECT_TRUE(folder->IsFileSystemItem(Path("plain.jpg"), plain));
    EXPECT_FALSE(folder->CanRename(Path("plain.jpg"), nullptr)) << "no list, no answer";
    int answers[5] = {0, 0, 0, 0, 0};
    folder->GetCapabilities(Path("plain.jpg"), plain, &answers[0], &answers[1], &answers[2], &answers[3], &answers[4]);
    EXPECT_EQ(answers[0] + answers[1] + answers[2] + answers[3] + answers[4], 5);
    EXPECT_EQ(folder->GetDropEffects(), 7u);
    EXPECT_TRUE(folder->IsFileSystemFolder());

    DirEntryRefCountPtr entry = Context().GetEntry(Path("plain.jpg"));
    EXPECT_TRUE(entry->CanRename() && entry->CanDelete() && entry->CanMove() && entry->CanCopy());
    if (!readOnly.Mounted())
        return;
    // A mount point cannot leave its folder, nor anything leave a read-only medium.
    EXPECT_FALSE(Context().GetEntry(Path("disc"))->CanRename());
    DirEntryRefCountPtr inside = Context().GetEntry(Path("disc/inside.txt"));
    EXPECT_FALSE(inside->CanDelete());
    EXPECT_TRUE(inside->CanCopy());
}

TEST_F(FileFolder, CanExcludeIsNoForThePlacesSlowDrivesAndSharedFolders)
{
    RefCountPtr<CVirtualFolder> parent = Folder(dir_.path());
    std::unique_ptr<ItemIDListHolder> list = ListOf(dir_.path());
    const struct {
        UINT driveType;
        std::int64_t share;
        int canExclude;
        int excluded;
    } cases[] = {{DRIVE_FIXED, 0, 1, 0},  {DRIVE_REMOVABLE, 0, 0, 1}, {DRIVE_CDROM, 0, 0, 1},
                 {DRIVE_REMOTE, 0, 1, 0}, {DRIVE_FIXED, 3, 0, 0},     {DRIVE_FIXED, -1, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.driveType << " share " << c.share);
        RefCountPtr<CVirtualFolder> folder(new DriveFolder(parent, *list, c.driveType));
        folder->SetShareDefinitionID(c.share);
        EXPECT_EQ(folder->CanExclude(), c.canExclude);
        EXPECT_EQ(folder->IsExcludedRecursive(&Context(), 1), c.excluded);
    }
    for (shell::ShellRoot root : {shell::ShellRoot::Computer, shell::ShellRoot::Network}) {
        ItemIDListHolder place;
        place.Set(shell::ItemIdListFromRecord({root, ""}), false);
        RefCountPtr<CVirtualFolder> folder;
        GetFolderForPath(folder, ItemIDListPathOrName(place.Get()), &place, &Context(), {}, 0);
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder->CanExclude(), 0);
        EXPECT_EQ(folder->IsExcludedRecursive(&Context(), 0), 0);
        EXPECT_EQ(folder->GetDriveType(), DRIVE_NO_ROOT_DIR);
    }
}

TEST_F(FileFolder, ThePlacesListWhatTheUserExpects)
{
    const std::string desktopPath = shell::GetSpecialFolder(shell::SpecialFolder::Desktop);
    const std::string documentsPath = shell::GetSpecialFolder(shell::SpecialFolder::Documents);
    ASSERT_EQ(files::CreateFolders(desktopPath), ERROR_SUCCESS);
    ASSERT_EQ(files::CreateFolders(documentsPath), ERROR_SUCCESS);
    std::ofstream(desktopPath + "/note.txt") << "x";

    ItemIDListHolder desktopList;
    ASSERT_TRUE(GetSpecialFolderIDList(SpecialShellFolder::Desktop, desktopList));
    RefCountPtr<CVirtualFolder> desktop;
    GetFolderForPath(desktop, desktopPath, &desktopList, &Context(), {}, 0);
    ASSERT_TRUE(desktop);
    EXPECT_TRUE(desktop->IsDesktop() && desktop->IsOrIsUnderDesktop() && desktop->IsSpecialShellFolder());
    EXPECT_EQ(desktop->GetPath(), desktopPath);
    std::string shown;
    desktop->GetPath(shown);
    EXPECT_EQ(shown, "Desktop") << "a special folder goes by its name";
    AssetRecordTable items;
    ItemIDListTable lists;
    ASSERT_EQ(desktop->EnumerateChildren(items, lists, &Context(), 0), 1);
    EXPECT_EQ(PathsOf(items),
              (std::vector<std::string>{documentsPath, "Computer", "Network", desktopPath + "/note.txt"}));
    EXPECT_TRUE(IsSpecialFolderIDList(SpecialShellFolder::MyDocuments, lists[0]));
    EXPECT_TRUE(IsSpecialFolderIDList(SpecialShellFolder::MyComputer, lists[1]));

    RefCountPtr<CVirtualFolder> computer;
    ItemIDListHolder computerList;
    computerList.Set(CopyItemIDList(lists[1]), false);
    GetFolderForPath(computer, "Computer", &computerList, &Context(), {}, 0);
    ASSERT_TRUE(computer);
    EXPECT_TRUE(computer->IsMyComputer());
    EXPECT_FALSE(computer->IsDesktop());
    EXPECT_EQ(computer->GetParentFolder().Get(), desktop.Get()) << "Computer lies on the Desktop";
    AssetRecordTable drives;
    ItemIDListTable driveLists;
    ASSERT_EQ(computer->EnumerateChildren(drives, driveLists, &Context(), 0), 1);
    ASSERT_GE(drives.GetCount(), 1);
    EXPECT_EQ(drives[0]->path, "/") << "the root comes first";
    for (const std::string& path : PathsOf(drives))
        EXPECT_TRUE(path.rfind("/proc", 0) && path.rfind("/sys", 0) && path.rfind("/dev", 0)) << path;
    EXPECT_TRUE(computer->HasSubfolders(&Context(), false, 0));
    EXPECT_TRUE(computer->IsFileSystemItem("Computer", nullptr)) << "the parsing name of Computer";
    EXPECT_TRUE(desktop->IsContainer("Computer", lists[1], &Context()));

    DirEntryRefCountPtr computerEntry = Context().GetEntry("Computer", lists[1], desktop);
    EXPECT_EQ(computerEntry->GetTitle(), "Computer");
    EXPECT_FALSE(computerEntry->HasDistinctTitle()) << "no folder picture for the places";
    EXPECT_TRUE(computerEntry->IsContainer());
    EXPECT_EQ(files::Join(desktopPath, "note.txt"), PathsOf(items).back());
    std::remove((desktopPath + "/note.txt").c_str());
}

// What a killed rewrite leaves beside a picture is the suite's own, not the user's: it is not
// listed (the sweep removes it later), while the user's own dot files still are.
TEST_F(FileFolder, TheSuitesOwnTemporariesAreNotListed)
{
    ASSERT_EQ(mkdir(Path("shots").c_str(), 0755), 0);
    WriteFile("shots/photo.jpg", "12345");
    WriteFile("shots/.photo.jpg.qorAb3dE9xZ.jpg", "half a picture");
    WriteFile("shots/.notes", "mine");
    AssetRecordTable items;
    ItemIDListTable lists;
    ASSERT_EQ(Folder(Path("shots"))->EnumerateChildren(items, lists, &Context(), 0), 1);
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < items.GetCount(); ++i)
        names.push_back(items[i]->name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".notes", "photo.jpg"}));
    EXPECT_EQ(lists.GetCount(), items.GetCount());
}

// A rewrite in place of a picture with a second name, killed half way: the folder's listing
// puts the old picture back whole before it lists it, under both names, and lists nothing else.
TEST_F(FileFolder, APictureWhoseRewriteWasKilledHalfWayIsListedWholeAgain)
{
    ASSERT_EQ(mkdir(Path("shots").c_str(), 0755), 0);
    const std::string old(600000, 'o');
    const std::string picture = WriteFile("shots/photo.jpg", old);
    ASSERT_EQ(link(picture.c_str(), Path("also.jpg").c_str()), 0);
    testsupport::KilledChild killed;
    ASSERT_TRUE(killed.Ready());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        files::SetInPlaceStepHookForTesting([&](files::InPlaceStep step) {
            if (step == files::InPlaceStep::kNewBytesHalfWay)
                killed.Reached(true);
        });
        killed.Ended(files::AtomicWriteFile(picture, std::string(900000, 'n')) == ERROR_SUCCESS);
    }
    killed.KillWhenTold(child);

    AssetRecordTable items;
    ItemIDListTable lists;
    ASSERT_EQ(Folder(Path("shots"))->EnumerateChildren(items, lists, &Context(), 0), 1);
    ASSERT_EQ(items.GetCount(), 1);
    EXPECT_EQ(items[0]->name, "photo.jpg");
    EXPECT_EQ(items[0]->size, static_cast<double>(old.size())) << "listed as it is after its restore";
    for (const std::string& name : {picture, Path("also.jpg")}) {
        std::string bytes;
        files::ReadWholeFile(name, &bytes);
        EXPECT_TRUE(bytes == old) << name;
    }
}

TEST_F(FileFolder, HasItemsAndHasSubfoldersLookOnlyAsFarAsTheyMust)
{
    ASSERT_EQ(mkdir(Path("box").c_str(), 0755), 0);
    RefCountPtr<CVirtualFolder> box = Folder(Path("box"));
    EXPECT_FALSE(box->HasItems(&Context(), 1));
    EXPECT_FALSE(box->HasSubfolders(&Context(), false, 1));
    WriteFile("box/.secret");
    EXPECT_FALSE(box->HasItems(&Context(), 0));
    EXPECT_TRUE(box->HasItems(&Context(), 1));
    WriteFile("box/photos.zip", "PK");
    EXPECT_FALSE(box->HasSubfolders(&Context(), false, 1)) << "an archive is no folder";
    EXPECT_TRUE(box->HasSubfolders(&Context(), true, 1)) << "unless archives count";
    ASSERT_EQ(mkdir(Path("box/.inner").c_str(), 0755), 0);
    EXPECT_FALSE(box->HasSubfolders(&Context(), false, 0));
    EXPECT_TRUE(box->HasSubfolders(&Context(), false, 1));
}

TEST_F(FileFolder, ATransferIntoALinkToAFolderGoesIntoThatFolder)
{
    ASSERT_EQ(mkdir(Path("album").c_str(), 0755), 0);
    ASSERT_EQ(symlink(Path("album").c_str(), Path("album-link").c_str()), 0);
    RefCountPtr<CVirtualFolder> link = Folder(Path("album-link"));
    ItemIDListHolder linkList;
    link->GetIDList(linkList);
    EXPECT_TRUE(link->IsShortcutFolder(linkList.Get()));
    RefCountPtr<CVirtualFolder> target;
    link->GetShortcutTargetFolder(target, linkList.Get(), &Context());
    ASSERT_TRUE(target);
    EXPECT_EQ(target->GetPath(), Path("album"));

    RefCountPtr<CVirtualFolder> plain = Folder(Path("album"));
    ItemIDListHolder plainList;
    plain->GetIDList(plainList);
    EXPECT_FALSE(plain->IsShortcutFolder(plainList.Get()));
    plain->GetShortcutTargetFolder(target, plainList.Get(), &Context());
    EXPECT_FALSE(target);
}

namespace {

SharedDib* SolidPicture(int width, int height, int colour)
{
    Dib* dib = NewDib(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dib->SetPixel24(x, y, colour);
    return SharedDib::SharedDibFromDib(dib);
}

} // namespace

TEST_F(FileFolder, AFolderPictureDrawsItsPicturesAndLeavesTheOtherCellsToTheGradient)
{
    constexpr int kRed = 0xFF0000, kBlue = 0x0000FF;
    ASSERT_EQ(mkdir(Path("two").c_str(), 0755), 0);
    Context().SetThumbnail(WriteFile("two/a.jpg"), SolidPicture(40, 30, kRed));
    Context().SetThumbnail(WriteFile("two/b.png"), SolidPicture(30, 40, kBlue));
    WriteFile("two/notes.txt");

    SharedDib* shared = Folder(Path("two"))->CreateThumbnail(Path("two"), &Context(), 1, 1, 0, 0);
    ASSERT_TRUE(shared);
    const Dib& picture = shared->GetDib();
    ASSERT_EQ(picture.GetWidth(), 100 - 6);
    ASSERT_EQ(picture.GetHeight(), 75 - 13);
    const int cellWidth = (94 - 4) / 2, cellHeight = (62 - 4) / 2;
    const int cellX[4] = {0, cellWidth + 4, 0, cellWidth + 4};
    const int cellY[4] = {0, 0, cellHeight + 4, cellHeight + 4};
    auto centre = [&](int cell) { return picture.GetPixel(cellX[cell] + cellWidth / 2, cellY[cell] + cellHeight / 2); };
    // The listing's order is the directory's; each picture sits in the cell of its place.
    const bool redFirst = centre(0) == static_cast<DWORD>(kRed);
    EXPECT_EQ(centre(redFirst ? 0 : 1), static_cast<DWORD>(kRed));
    EXPECT_EQ(centre(redFirst ? 1 : 0), static_cast<DWORD>(kBlue));
    for (int cell : {2, 3}) {
        const int y = cellY[cell] + cellHeight / 2;
        const DWORD gradient = picture.GetPixel(cellWidth + 1, y); // the gap between the cells
        EXPECT_EQ(centre(cell), gradient) << "cell " << cell << " shows the gradient";
        EXPECT_GT((gradient >> 16) & 0xFF, 240u);
        EXPECT_LT(gradient & 0xFF, 170u) << "a yellow";
    }
    EXPECT_NE(picture.GetPixel(cellWidth + 1, 0), picture.GetPixel(cellWidth + 1, 61)) << "it runs top to bottom";
    // A black shadow one pixel right of and below the picture.
    const int row = cellY[0] + cellHeight / 2;
    int x = cellX[0] + cellWidth / 2;
    while (picture.GetPixel(x, row) == centre(0))
        ++x;
    EXPECT_EQ(picture.GetPixel(x, row), 0u);
    EXPECT_NE(picture.GetPixel(x + 1, row), 0u);
    shared->Release();

    EXPECT_EQ(Folder("/")->CreateThumbnail("/", &Context(), 1, 1, 0, 0), nullptr) << "a volume root has none";
    EXPECT_EQ(Folder(Path("two"))->CreateThumbnail(Path("two"), &Context(), 1, 0, 0, 0), nullptr);
    ASSERT_EQ(mkdir(Path("none").c_str(), 0755), 0);
    WriteFile("none/readme.txt");
    EXPECT_EQ(Folder(Path("none"))->CreateThumbnail(Path("none"), &Context(), 1, 1, 0, 0), nullptr);
}

namespace {

// A PPM picture of one colour.
void WritePixmap(const std::string& path, int width, int height, unsigned char red, unsigned char green,
                 unsigned char blue)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (int i = 0; i < width * height; ++i)
        out << red << green << blue;
}

} // namespace

TEST_F(FileFolder, ThumbnailsAndFolderPicturesDecodeThePicturesThemselves)
{
    testsupport::TempDir plugIns("lumvex-model-plugins"), journal("lumvex-model-journal");
    std::unique_ptr<PlugInManager> manager =
        plugintest::StartPlugInManager(plugIns.path(), journal.path(), {LUMVEX_NETPBM_MODULE});
    ASSERT_TRUE(manager);
    manager->ScanFolders(PlugInManager::kAllFamilies);
    modeltest::TestPlugIns decoding(manager.get());
    decoding.AddDecoderFormat("ppm", 4);
    ShutdownFolderModel();
    InitializeFolderModel(&decoding);

    ASSERT_EQ(mkdir(Path("scans").c_str(), 0755), 0);
    WritePixmap(Path("scans/wide.ppm"), 400, 200, 0, 128, 255);
    SharedDib* thumbnail = Folder(Path("scans"))->CreateThumbnail(Path("scans/wide.ppm"), &Context(), 0, 0, 0, 1);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->GetDib().GetWidth(), 100) << "fitted into 100 x 75, the aspect kept";
    EXPECT_EQ(thumbnail->GetDib().GetHeight(), 50);
    EXPECT_EQ(thumbnail->GetDib().GetPixel(50, 25), 0x0080FFu);
    thumbnail->Release();
    EXPECT_EQ(Folder(Path("scans"))->CreateThumbnail(Path("scans/none.ppm"), &Context(), 0, 0, 0, 1), nullptr);

    // Without a thumbnail in memory the folder picture decodes the picture into its cell.
    SharedDib* picture = Folder(Path("scans"))->CreateThumbnail(Path("scans"), &Context(), 1, 1, 0, 0);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetDib().GetPixel(45 / 2, 29 / 2), 0x0080FFu);
    picture->Release();
    ShutdownFolderModel();
    InitializeFolderModel(&plugIns_);
}
