#include "ModelTestSupport.h"

#include "platform/base/Time.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr ULONGLONG kSecond = 10'000'000;
// 2001-01-01 and 2002-01-01 in FILETIME ticks.
constexpr ULONGLONG kYear2001 = 126'227'808'000'000'000ull;
constexpr ULONGLONG kYear2002 = kYear2001 + 365 * 86'400 * kSecond;

// Sets the file's modification time, in FILETIME ticks.
void Touch(const std::string& path, ULONGLONG ticks)
{
    timespec times[2];
    times[0].tv_sec = UnixFromFileTime(U64ToFileTime(ticks));
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

ULONGLONG Ticks(const FILETIME& time)
{
    return FileTimeToU64(time);
}

} // namespace

class EntryFields : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        Context().SetFileType("JPG", 7);
    }
    modeltest::TestCatalogueAccess& Catalogue() { return Context().Catalogue(); }
    // The catalogue's record of the entry's file: modified in 2001, a caption, width 300,
    // scanned when asked.
    std::int64_t Catalogued(CDirEntry& entry, bool scanned)
    {
        CDBAssetRec record;
        record.folderId = BrowsedFolderID(entry);
        record.name = entry.GetName();
        record.fileTypeId = 7;
        record.modified = DBFileTime(kYear2001);
        record.caption = "From the catalogue";
        record.width = 300;
        record.lastScanComplete = DBFileTime(scanned ? kYear2001 : 0);
        return Catalogue().AddAssetRecord(record);
    }
    void Exclude(const std::string& folder) { Folder(folder)->SetExcludedCache(1); }
};

// The file-system fields' load modes: whether the catalogue is asked, whether the file is
// read again (it was changed to 2002 after the entry learnt it) and the answer.
TEST_F(EntryFields, TheLoadModesOfAFileSystemField)
{
    const struct {
        int mode;
        bool valid; // the entry holds the field already (from the file, in 2000 terms)
        bool excluded;
        bool scanned; // the catalogue holds the file, scanned, with 2001
        bool asksCatalogue;
        ULONGLONG value; // 0: the value the entry held
        bool answer;
    } cases[] = {
        {kLoadCatalogueThenSource, false, false, true, true, kYear2001, true},
        {kLoadCatalogueThenSource, true, false, true, true, 0, true},
        {kLoadCatalogueThenSource, true, false, false, true, kYear2002, true},
        {kLoadCatalogueThenSource, true, true, true, false, kYear2002, true},
        {kLoadCatalogueOnly, false, false, true, true, kYear2001, true},
        {kLoadCatalogueOnly, false, false, false, true, kYear2001, false}, // loaded, but not scanned
        {kLoadCatalogueOnly, false, true, true, false, 0, false},
        {kLoadCatalogueAgain, true, false, true, true, kYear2001, true},
        {kLoadCatalogueAgain, true, true, true, false, 0, false},
        {kLoadCacheOnly, false, false, true, false, 0, true},
        {kLoadCacheOnly, true, true, true, false, 0, true},
        {kLoadSourceThenWrite, true, false, true, true, kYear2002, true},
        {kLoadSourceThenWrite, true, true, true, false, kYear2002, true},
        {kLoadSourceOnly, false, false, true, false, kYear2002, true},
        {kLoadSourceOnly, true, true, true, false, kYear2002, true},
        {6, true, false, true, false, 0, false},
        {-1, true, false, true, false, 0, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " valid " << c.valid << " excluded " << c.excluded
                                        << " scanned " << c.scanned);
        const std::string folder = Path("case" + std::to_string(n++));
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        const std::string path = folder + "/photo.jpg";
        std::ofstream(path) << "data";
        Touch(path, kYear2001 - 365 * 86'400 * kSecond);
        if (c.excluded)
            Exclude(folder);
        DirEntryRefCountPtr entry = Context().GetEntry(path);
        if (c.valid) {
            ASSERT_TRUE(entry->RefreshFromFileSystem());
        }
        const std::int64_t asset = Catalogued(*entry.Get(), c.scanned);
        if (c.mode == kLoadSourceThenWrite && !c.excluded) {
            ASSERT_EQ(entry->GetAssetID(kLoadCatalogueOnly), asset) << "a write needs the asset";
        }
        FILETIME before;
        entry->GetModifiedTime(&before, kLoadCacheOnly);
        Touch(path, kYear2002);

        const int calls = Catalogue().Calls();
        FILETIME time;
        EXPECT_EQ(entry->GetModifiedTime(&time, c.mode), c.answer);
        EXPECT_EQ(Catalogue().Calls() > calls, c.asksCatalogue);
        EXPECT_EQ(Ticks(time) / kSecond, (c.value ? c.value : Ticks(before)) / kSecond);
        if (c.mode == kLoadSourceThenWrite && !c.excluded) {
            EXPECT_EQ(Catalogue().Asset(asset).modified.value / kSecond, kYear2002 / kSecond) << "written back";
        }
    }
}

// The catalogue-only fields: 0 and 1 load a field not yet held, 2 always, the others never;
// an excluded entry never asks and keeps its empty value.
TEST_F(EntryFields, TheLoadModesOfACatalogueOnlyField)
{
    const struct {
        int mode;
        bool held; // the entry holds a caption of its own
        bool excluded;
        bool asksCatalogue;
        const char* caption;
    } cases[] = {
        {kLoadCatalogueThenSource, false, false, true, "From the catalogue"},
        {kLoadCatalogueThenSource, true, false, false, "Own"},
        {kLoadCatalogueOnly, false, false, true, "From the catalogue"},
        {kLoadCatalogueOnly, true, false, false, "Own"},
        {kLoadCatalogueAgain, true, false, true, "From the catalogue"},
        {kLoadCatalogueAgain, false, true, false, ""},
        {kLoadCatalogueThenSource, false, true, false, ""},
        {kLoadCacheOnly, false, false, false, ""},
        {kLoadSourceThenWrite, false, false, false, ""},
        {kLoadSourceOnly, true, false, false, "Own"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " held " << c.held << " excluded " << c.excluded);
        const std::string folder = Path("case" + std::to_string(n++));
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        const std::string path = folder + "/photo.jpg";
        std::ofstream(path) << "data";
        if (c.excluded)
            Exclude(folder);
        DirEntryRefCountPtr entry = Context().GetEntry(path);
        Catalogued(*entry.Get(), true);
        if (c.held)
            entry->SetCaption("Own", kSetCacheOnly);
        const int calls = Catalogue().Calls();
        EXPECT_EQ(entry->GetCaption(c.mode), c.caption);
        EXPECT_EQ(Catalogue().Calls() > calls, c.asksCatalogue);
    }
}

TEST_F(EntryFields, AnExcludedEntryNeitherReadsNorWritesTheCatalogue)
{
    const std::string path = WriteFile("photo.jpg");
    Exclude(dir_.path());
    DirEntryRefCountPtr entry = Context().GetEntry(path);
    const int calls = Catalogue().Calls();
    EXPECT_EQ(entry->GetCaption(kLoadCatalogueAgain), "");
    entry->SetRating(4, kSetCatalogue);
    EXPECT_EQ(entry->GetRating(kLoadCacheOnly), 0) << "the rating is not even kept";
    entry->SetCaption("x", kSetCatalogue);
    EXPECT_EQ(entry->GetCaption(kLoadCacheOnly), "");
    EXPECT_EQ(entry->GetAssetID(kLoadCatalogueAgain), 0);
    EXPECT_EQ(entry->IsInCategory(true), 0);
    EXPECT_EQ(entry->GetDatabaseStateFlag(), 0);
    EXPECT_FALSE(entry->HasBeenScanned());
    EXPECT_EQ(Catalogue().Calls(), calls);
}

TEST_F(EntryFields, SettingTheReadOnlyMarkChangesTheFileOnlyWhenItDiffers)
{
    const std::string locked = WriteFile("locked.jpg");
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    DirEntryRefCountPtr entry = Context().GetEntry(locked);
    entry->SetReadOnly(1, kSetFileAndCatalogue);
    CDBAssetRec* record = entry->LockItemRecord();
    EXPECT_FALSE(record->loadedMask & ASSET_FIELD_READ_ONLY) << "the file was read-only already: nothing is stored";
    EXPECT_EQ(record->isReadOnly, 0);
    entry->UnlockItemRecord();

    const std::string open = WriteFile("open.jpg");
    DirEntryRefCountPtr writable = Context().GetEntry(open);
    writable->SetReadOnly(1, kSetFileAndCatalogue);
    files::FileFacts facts;
    ASSERT_EQ(files::GetFileFacts(open, &facts), ERROR_SUCCESS);
    EXPECT_TRUE(facts.readOnly);
    EXPECT_TRUE(writable->IsReadOnly());
    writable->SetReadOnly(0, kSetFileAndCatalogue);
    ASSERT_EQ(files::GetFileFacts(open, &facts), ERROR_SUCCESS);
    EXPECT_FALSE(facts.readOnly);
    EXPECT_FALSE(writable->IsReadOnly());

    // A name decides whether a file is hidden: no attribute changes it.
    writable->SetHidden(1, kSetFileAndCatalogue);
    EXPECT_FALSE(writable->IsHidden());
    writable->SetHidden(1, kSetCacheOnly);
    EXPECT_TRUE(writable->IsHidden());
}

TEST_F(EntryFields, RatingAFileTheCatalogueLacksAddsItAndCaptioningDoesNot)
{
    DirEntryRefCountPtr entry = Context().GetEntry(WriteFile("new.jpg"));
    const std::int64_t folderId = BrowsedFolderID(entry);
    ASSERT_NE(folderId, 0);
    entry->SetCaption("A caption", kSetCatalogue);
    EXPECT_EQ(Catalogue().FindAsset(folderId, "new.jpg").assetId, 0);
    EXPECT_EQ(entry->GetAssetID(kLoadCatalogueOnly), 0) << "mode 1 only looks";

    Context().SetDescriptiveOverlay(true);
    const int loads = Catalogue().CallsOf("GetAssetInfo");
    entry->SetRating(3, kSetCatalogue);
    const CDBAssetRec added = Catalogue().FindAsset(folderId, "new.jpg");
    ASSERT_NE(added.assetId, 0);
    EXPECT_EQ(added.rating, 3);
    EXPECT_EQ(added.fileTypeId, 7);
    EXPECT_EQ(added.caption, "A caption") << "the record goes whole";
    EXPECT_EQ(entry->GetAssetID(kLoadCacheOnly), added.assetId);
    EXPECT_GT(Catalogue().CallsOf("GetAssetInfo"), loads) << "the descriptive mark is read again";

    entry->SetCaption("Another", kSetCatalogue);
    EXPECT_EQ(Catalogue().Asset(added.assetId).caption, "Another");
    entry->SetNotes("Kept here", kSetCacheOnly);
    EXPECT_EQ(Catalogue().Asset(added.assetId).notes, "") << "mode 2 keeps it in the entry";

    // A file of a type the catalogue does not know is never added.
    DirEntryRefCountPtr unknown = Context().GetEntry(WriteFile("data.xyz"));
    EXPECT_EQ(unknown->GetAssetID(kLoadCatalogueAgain), 0);
    EXPECT_EQ(Catalogue().FindAsset(folderId, "data.xyz").assetId, 0);
}

// A folder gets its catalogue record when a write adds one of its files, never because its
// files were asked about: a file dialog's default folder once filled the catalogue with
// folders that were never browsed.
TEST_F(EntryFields, QuestionsAboutAFileMakeNoRecordOfItsFolderAndAnAddingWriteDoes)
{
    std::filesystem::create_directories(Path("never/browsed"));
    std::int64_t browsed = 0;
    ASSERT_TRUE(Folder(dir_.path())->GetDatabaseIDs(&browsed, nullptr, &Context(), 1));
    ASSERT_NE(browsed, 0) << "the folder above was browsed";
    DirEntryRefCountPtr entry = Context().GetEntry(WriteFile("never/browsed/a.jpg"));
    const int folders = Catalogue().FolderCount();

    EXPECT_EQ(entry->GetFolderID(), 0);
    std::uint32_t mask = ASSET_FIELD_CAPTION;
    EXPECT_FALSE(entry->LoadDatabaseFields(nullptr, 0, &mask));
    EXPECT_EQ(entry->LockItemRecord()->folderId, 0);
    entry->UnlockItemRecord();
    EXPECT_EQ(entry->GetAssetID(kLoadCatalogueOnly), 0);
    entry->GetCaption(kLoadCatalogueOnly);
    entry->SetCaption("A caption", kSetCatalogue);
    EXPECT_EQ(Catalogue().FolderCount(), folders) << "no question and no plain write makes a folder record";

    entry->SetRating(3, kSetCatalogue);
    const std::int64_t folderId = entry->GetFolderID();
    ASSERT_NE(folderId, 0) << "the rating adds the file, and its folder with it";
    EXPECT_NE(Catalogue().FindAsset(folderId, "a.jpg").assetId, 0);
    EXPECT_GT(Catalogue().FolderCount(), folders);
}

TEST_F(EntryFields, FileTypeIdsByKind)
{
    ASSERT_EQ(mkdir(Path("album.jpg").c_str(), 0755), 0);
    const struct {
        const char* name;
        std::int64_t type;
    } cases[] = {{"README", 2}, {"album.jpg", 1}, {"photo.JPG", 7}, {"photo.jpg", 7}, {"data.xyz", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) != "album.jpg")
            WriteFile(c.name);
        EXPECT_EQ(Context().GetEntry(Path(c.name))->GetFileTypeID(), c.type);
    }
}

TEST_F(EntryFields, AFoldersAssetIsItsOwnFoldersAndCatalogueFlagsFollowShortcuts)
{
    ASSERT_EQ(mkdir(Path("album").c_str(), 0755), 0);
    DirEntryRefCountPtr album = Context().GetEntry(Path("album"));
    EXPECT_EQ(album->GetAssetID(kLoadCatalogueOnly), 0) << "a read adds nothing";
    const std::int64_t asset = album->GetAssetID(kLoadCatalogueAgain);
    ASSERT_NE(asset, 0);
    std::int64_t ownAsset = 0;
    Folder(Path("album"))->GetDatabaseIDs(nullptr, &ownAsset, &Context(), 0);
    EXPECT_EQ(asset, ownAsset);
    EXPECT_EQ(album->GetFileTypeID(), 1);
    double size = 0;
    EXPECT_FALSE(album->GetSize(&size, kLoadCacheOnly)) << "a folder's size is not known";

    DirEntryRefCountPtr photo = Context().GetEntry(WriteFile("photo.jpg"));
    CDBAssetRec record;
    record.folderId = BrowsedFolderID(photo);
    record.name = "photo.jpg";
    record.categorised = 1;
    record.hasText = 1;
    record.lastScanComplete = DBFileTime(kYear2001);
    Catalogue().AddAssetRecord(record);
    ASSERT_EQ(symlink(Path("photo.jpg").c_str(), Path("link.jpg").c_str()), 0);
    DirEntryRefCountPtr link = Context().GetEntry(Path("link.jpg"));
    EXPECT_EQ(link->IsInCategory(false), 1);
    EXPECT_EQ(link->GetDatabaseStateFlag(), 1);
    EXPECT_TRUE(photo->HasBeenScanned());
    EXPECT_EQ(Ticks(photo->GetLastScanTime()), kYear2001);
    photo->ClearScanTime();
    EXPECT_EQ(Ticks(photo->GetLastScanTime()), 0u);
    EXPECT_TRUE(Catalogue().FindAsset(record.folderId, "photo.jpg").lastScanComplete.IsFileTimeZero())
        << "the scanner treats the file as new";
}
