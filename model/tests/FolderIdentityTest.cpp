#include "ModelTestSupport.h"

#include "model/FolderIdentity.h"

#include <sys/stat.h>

namespace {

files::VolumeInfo Volume(const std::string& root, DWORD serial, const std::string& device = "/dev/test1")
{
    files::VolumeInfo volume;
    volume.root = root;
    volume.device = device;
    volume.fsType = "ext4";
    volume.serial = serial;
    return volume;
}

files::VolumeInfo NetworkVolume(const std::string& root, const std::string& source)
{
    files::VolumeInfo volume = Volume(root, 0, source);
    volume.fsType = "cifs";
    volume.network = true;
    return volume;
}

} // namespace

class FolderIdentity : public ModelTest {
protected:
    std::string MakeFolders(const std::string& relative)
    {
        EXPECT_EQ(files::CreateFolders(Path(relative)), ERROR_SUCCESS);
        return Path(relative);
    }
    struct Ids {
        int answer = -1;
        std::int64_t folderId = -1;
        std::int64_t assetId = -1;
    };
    Ids IdsOf(const std::string& path, int create)
    {
        Ids ids;
        ids.answer = Folder(path)->GetDatabaseIDs(&ids.folderId, &ids.assetId, &Context(), create);
        return ids;
    }
    std::int64_t RootIdOf(const std::string& path)
    {
        std::int64_t id = -1;
        Folder(path)->GetFolderRootID(&id, &Context());
        return id;
    }
    modeltest::TestCatalogueAccess& Catalogue() { return Context().Catalogue(); }
};

TEST_F(FolderIdentity, AVolumeAndItsFoldersShareOneRootAndTheVolumeIsItsRootFolder)
{
    const std::string volume = MakeFolders("c");
    MakeFolders("c/photos/2004");
    volumes_.AddVolume(Volume(volume, 0x00C0FFEE));

    const Ids top = IdsOf(volume, 1);
    ASSERT_EQ(top.answer, 1);
    const Ids photos = IdsOf(Path("c/photos"), 1);
    const Ids year = IdsOf(Path("c/photos/2004"), 1);
    ASSERT_EQ(photos.answer, 1);
    ASSERT_EQ(year.answer, 1);

    const std::int64_t root = RootIdOf(volume);
    EXPECT_NE(root, 0);
    EXPECT_EQ(RootIdOf(Path("c/photos")), root);
    EXPECT_EQ(RootIdOf(Path("c/photos/2004")), root);
    const std::vector<CDBFolderRootRec> roots = Catalogue().Roots();
    ASSERT_EQ(roots.size(), 2u) << "the volume's and that of '/' above it";
    const CDBFolderRootRec& made = roots[0].systemPath == volume ? roots[0] : roots[1];
    EXPECT_EQ(made.folderRootId, root);
    EXPECT_EQ(made.name, volume);
    EXPECT_EQ(made.discId, "00C0FFEE");
    EXPECT_EQ(made.rootType, "Local");
    EXPECT_EQ(made.catalogueRootPath, "Local\\00C0FFEE");

    EXPECT_EQ(Folder(volume)->IsVolumeRootFolder(), 1);
    EXPECT_EQ(Folder(Path("c/photos"))->IsVolumeRootFolder(), 0);
    EXPECT_EQ(Catalogue().FolderAt(root, "\\").folderId, top.folderId) << "the volume has the relative path \\";
    EXPECT_EQ(Catalogue().FolderAt(root, "\\photos").folderId, photos.folderId);
    EXPECT_EQ(Catalogue().FolderAt(root, "\\photos\\2004").folderId, year.folderId);
    EXPECT_EQ(Catalogue().GetFolder(year.folderId).parentId, photos.folderId);
    EXPECT_EQ(top.assetId, 0) << "a volume's root folder is no asset of a folder";
    EXPECT_EQ(Catalogue().FindAsset(top.folderId, "photos").assetId, photos.assetId);
    EXPECT_NE(photos.assetId, 0);

    // "/" itself is a volume root like any other, on its own root.
    const Ids slash = IdsOf("/", 1);
    ASSERT_EQ(slash.answer, 1);
    EXPECT_EQ(Folder("/")->IsVolumeRootFolder(), 1);
    std::int64_t slashRoot = 0;
    ASSERT_TRUE(LookupFolderRoot("/", &slashRoot));
    EXPECT_EQ(Catalogue().FolderAt(slashRoot, "\\").folderId, slash.folderId);
    std::string relative;
    ASSERT_TRUE(ToCataloguePath(Path("c"), &relative));
    EXPECT_EQ(Catalogue().FolderAt(slashRoot, relative).folderId, 0) << "a mount point is a folder of its volume only";

    const int calls = Catalogue().Calls();
    EXPECT_EQ(IdsOf(Path("c/photos/2004"), 1).folderId, year.folderId);
    EXPECT_EQ(Catalogue().Calls(), calls) << "resolved ids are kept";
}

TEST_F(FolderIdentity, EveryShareOfAServerLiesBelowTheServersOneRoot)
{
    const std::string a = MakeFolders("a"), b = MakeFolders("b"), n = MakeFolders("n");
    MakeFolders("a/x");
    MakeFolders("b/y");
    MakeFolders("n/z");
    volumes_.AddVolume(NetworkVolume(a, "//server/a"));
    volumes_.AddVolume(NetworkVolume(b, "//server/b"));
    volumes_.AddVolume(NetworkVolume(n, "me@nfshost:/export/photos"));

    const Ids x = IdsOf(Path("a/x"), 1), y = IdsOf(Path("b/y"), 1), z = IdsOf(Path("n/z"), 1);
    ASSERT_EQ(x.answer, 1);
    ASSERT_EQ(y.answer, 1);
    ASSERT_EQ(z.answer, 1);
    const std::int64_t server = RootIdOf(a);
    EXPECT_EQ(RootIdOf(b), server);
    EXPECT_NE(RootIdOf(n), server);

    std::int64_t mapped = 0;
    EXPECT_TRUE(LookupFolderRoot("//server", &mapped));
    EXPECT_EQ(mapped, server);
    EXPECT_FALSE(LookupFolderRoot("//SERVER", &mapped)) << "root paths compare with exact case";
    EXPECT_TRUE(LookupFolderRoot("//nfshost", &mapped));
    int remote = 0;
    for (const CDBFolderRootRec& root : Catalogue().Roots()) {
        if (root.rootType != "Remote")
            continue;
        ++remote;
        EXPECT_EQ(root.catalogueRootPath, "Remote\\" + root.name.substr(2));
    }
    EXPECT_EQ(remote, 2);
    EXPECT_EQ(Catalogue().FolderAt(server, "\\a\\x").folderId, x.folderId);
    EXPECT_EQ(Catalogue().FolderAt(server, "\\b\\y").folderId, y.folderId);
    EXPECT_EQ(Catalogue().FolderAt(RootIdOf(n), "\\export\\photos\\z").folderId, z.folderId);
}

TEST_F(FolderIdentity, RemovableAndOpticalVolumesGetIdsZeroWithoutACatalogueCall)
{
    for (const char* name : {"cd", "stick"}) {
        SCOPED_TRACE(name);
        const std::string mount = MakeFolders(name);
        MakeFolders(std::string(name) + "/pictures");
        files::VolumeInfo volume = Volume(mount, 0x1111);
        (name[0] == 'c' ? volume.optical : volume.removable) = true;
        volumes_.AddVolume(volume);
        const int calls = Catalogue().Calls();
        const Ids ids = IdsOf(mount + "/pictures", 1);
        EXPECT_EQ(ids.answer, 1);
        EXPECT_EQ(ids.folderId, 0);
        EXPECT_EQ(ids.assetId, 0);
        EXPECT_EQ(RootIdOf(mount + "/pictures"), 0);
        EXPECT_EQ(Catalogue().Calls(), calls);
    }
}

TEST_F(FolderIdentity, AReadOfAnUnknownFolderAnswersZeroAndIsTriedAgain)
{
    const std::string folder = MakeFolders("new");
    const Ids first = IdsOf(folder, 0);
    EXPECT_EQ(first.answer, 0);
    const int calls = Catalogue().Calls();
    EXPECT_GT(calls, 0);
    EXPECT_EQ(IdsOf(folder, 0).answer, 0);
    EXPECT_GT(Catalogue().Calls(), calls) << "nothing was resolved, so the catalogue is asked again";
    EXPECT_EQ(Catalogue().AssetCount(), 0);

    const Ids made = IdsOf(folder, 1);
    EXPECT_EQ(made.answer, 1);
    EXPECT_NE(made.folderId, 0);
    EXPECT_NE(made.assetId, 0);
}

TEST_F(FolderIdentity, AReadNeverAddsAnAssetAndAnExcludedFolderGetsNone)
{
    const std::string kept = MakeFolders("kept"), left = MakeFolders("left");
    const std::int64_t root = RegisterFolderRoot(dir_.path(), &Context());
    ASSERT_NE(root, 0);
    // The catalogue holds both folders' records, but not their assets.
    CDBFolderRec record;
    std::string relative;
    ASSERT_TRUE(ToCataloguePath(kept, &relative));
    ASSERT_TRUE(Catalogue().GetFolderInfo(root, relative, true, false, &record));
    ASSERT_TRUE(ToCataloguePath(left, &relative));
    ASSERT_TRUE(Catalogue().GetFolderInfo(root, relative, true, false, &record));
    record.isExclude = kAnswerYes;
    Catalogue().AddFolder(record);

    const int assets = Catalogue().AssetCount();
    const Ids read = IdsOf(kept, 0);
    EXPECT_EQ(read.answer, 1);
    EXPECT_NE(read.folderId, 0);
    EXPECT_EQ(read.assetId, 0);
    EXPECT_EQ(Catalogue().AssetCount(), assets) << "a read writes no rows";
    const std::int64_t parent = IdsOf(dir_.path(), 0).folderId;
    ASSERT_NE(parent, 0);

    const Ids excluded = IdsOf(left, 1);
    EXPECT_EQ(excluded.answer, 1);
    EXPECT_EQ(excluded.folderId, record.folderId);
    EXPECT_EQ(excluded.assetId, 0);
    EXPECT_EQ(Catalogue().FindAsset(parent, "left").assetId, 0) << "an excluded folder gets no asset";

    const Ids created = IdsOf(kept, 1);
    EXPECT_EQ(created.folderId, read.folderId);
    EXPECT_NE(created.assetId, 0) << "the asset comes with the first call that may create";
    EXPECT_EQ(Catalogue().FindAsset(parent, "kept").assetId, created.assetId);
}

TEST_F(FolderIdentity, TheRootMapIsReloadedFromTheCatalogueAndKeysExactly)
{
    CDBFolderRootRec big;
    big.folderRootId = 0x1'0000'0005; // beyond 32 bits
    big.name = big.systemPath = "/Media/Big";
    big.rootType = "Local";
    Catalogue().AddFolderRoot(big);
    ReloadFolderRootMap(&Context());
    std::int64_t id = 0;
    ASSERT_TRUE(LookupFolderRoot("/Media/Big", &id));
    EXPECT_EQ(id, 0x1'0000'0005);
    EXPECT_FALSE(LookupFolderRoot("/media/big", &id));

    // A mapped root is used without adding another.
    const std::string mount = MakeFolders("Big");
    volumes_.AddVolume(Volume(mount, 0x5));
    CDBFolderRootRec mapped = big;
    mapped.folderRootId = 77;
    mapped.systemPath = mount;
    Catalogue().AddFolderRoot(mapped);
    ReloadFolderRootMap(&Context());
    EXPECT_EQ(RegisterFolderRoot(mount, &Context()), 77);
    EXPECT_EQ(Catalogue().CallsOf("AddFolderRoot"), 0);

    Catalogue().SetRefusing(true);
    ReloadFolderRootMap(&Context());
    EXPECT_FALSE(LookupFolderRoot(mount, &id)) << "the map is emptied even when the list cannot be read";
    EXPECT_EQ(RegisterFolderRoot(mount, &Context()), 0) << "a refused root is not mapped";
    EXPECT_FALSE(LookupFolderRoot(mount, &id));
}

TEST_F(FolderIdentity, CataloguePathsKeepBackslashesAndNamesWithOneTurnBackWhole)
{
    std::string out;
    ASSERT_TRUE(ToCataloguePath("/photos/2004", &out));
    EXPECT_EQ(out, "\\photos\\2004");
    EXPECT_EQ(FromCataloguePath(out), "/photos/2004");
    ASSERT_TRUE(ToCataloguePath("/photos/AC\\DC", &out));
    EXPECT_EQ(out, "\\photos\\AC/DC") << "one name, not two";
    EXPECT_EQ(FromCataloguePath(out), "/photos/AC\\DC");

    const std::string odd = MakeFolders("a\\b");
    CataloguePlace place;
    ASSERT_TRUE(DescribeCataloguePlace(odd, &place));
    EXPECT_EQ(FromCataloguePath(place.relativePath).substr(FromCataloguePath(place.relativePath).rfind('/')), "/a\\b");
    EXPECT_GT(IdsOf(odd, 1).folderId, 0) << "such a folder is catalogued";
}
