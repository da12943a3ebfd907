#include "ModelTestSupport.h"

#include "core/DBTypedValue.h"
#include "platform/base/Time.h"

#include <unistd.h>

using DirEntryTest = ModelTest;

TEST_F(DirEntryTest, TheRootHasNoFolderAndIsAContainerAndABareNameLiesInOfflineMedia)
{
    DirEntryRefCountPtr root = Context().GetEntry(kRootFolderPath);
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->GetFolder());
    EXPECT_TRUE(root->IsContainer());
    DirEntryRefCountPtr parent;
    EXPECT_FALSE(root->GetParentEntry(parent));

    DirEntryRefCountPtr disc = Context().GetEntry("Holiday disc");
    ASSERT_TRUE(disc);
    ASSERT_TRUE(disc->GetFolder());
    EXPECT_EQ(disc->GetFolderPath(), kOfflineMediaPath);
    EXPECT_TRUE(disc->GetFolder()->IsOfflineMedia());
    EXPECT_EQ(disc->GetName(), "Holiday disc");
}

TEST_F(DirEntryTest, AnEntryLiesInTheFolderOfItsPathAndFindsItsParentEntry)
{
    ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
    DirEntryRefCountPtr entry = Context().GetEntry(WriteFile("sub/photo.jpg"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetFolderPath(), Path("sub"));
    EXPECT_EQ(entry->GetFolder()->GetKind(), CVirtualFolder::kFileSystem);
    DirEntryRefCountPtr parent;
    ASSERT_TRUE(entry->GetParentEntry(parent));
    EXPECT_EQ(parent->GetPath(), Path("sub"));
    EXPECT_TRUE(parent->IsContainer());
    EXPECT_FALSE(entry->IsContainer());
    EXPECT_TRUE(entry->IsFile());
    EXPECT_FALSE(entry->IsSame(parent));
    EXPECT_TRUE(entry->IsSame(Context().GetEntry(Path("sub/photo.jpg"))));
}

// What an entry answers about itself and, following, about its target.
TEST_F(DirEntryTest, TypeTestsOfPlainFilesAndShortcuts)
{
    ASSERT_EQ(mkdir(Path("album").c_str(), 0755), 0);
    const std::string picture = WriteFile("album/picture.jpg");
    WriteFile("README");
    WriteFile("movie.avi");
    ASSERT_EQ(symlink(picture.c_str(), Path("live.lnk").c_str()), 0);
    ASSERT_EQ(symlink(Path("album").c_str(), Path("folder-link").c_str()), 0);
    ASSERT_EQ(symlink(Path("gone.jpg").c_str(), Path("dead.jpg").c_str()), 0);
    ASSERT_EQ(symlink(Path("loop-b").c_str(), Path("loop-a").c_str()), 0);
    ASSERT_EQ(symlink(Path("loop-a").c_str(), Path("loop-b").c_str()), 0);
    WriteFile("link.desktop", "[Desktop Entry]\nType=Link\nURL=file://" + picture + "\n");
    WriteFile("app.desktop", "[Desktop Entry]\nType=Application\nExec=true\n");
    WriteFile("web.url", "[InternetShortcut]\nURL=https://example.com/\n");
    WriteFile("one.desktop", "[Desktop Entry]\nType=Link\nURL=file://" + Path("two.desktop") + "\n");
    WriteFile("two.desktop", "[Desktop Entry]\nType=Link\nURL=file://" + Path("one.desktop") + "\n");

    const struct {
        const char* name;
        bool shortcut;
        std::string followedPath; // "" for a dead target
        bool existsFollowing;
        bool containerFollowing;
        bool decoder;
        bool flag8;
    } cases[] = {
        {"README", false, Path("README"), true, false, false, false},
        {"album/picture.jpg", false, picture, true, false, true, false},
        {"movie.avi", false, Path("movie.avi"), true, false, true, true},
        {"album", false, Path("album"), true, true, false, false},
        {"live.lnk", true, picture, true, false, true, false},
        {"folder-link", true, Path("album"), true, true, false, false},
        {"dead.jpg", true, "", false, false, false, false},
        {"loop-a", true, "", false, false, false, false},
        {"link.desktop", true, picture, true, false, true, false},
        {"app.desktop", false, Path("app.desktop"), true, false, false, false},
        {"web.url", true, "https://example.com", false, false, false, false},
        {"one.desktop", true, "", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DirEntryRefCountPtr entry = Context().GetEntry(Path(c.name));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->IsShortcut(), c.shortcut);
        EXPECT_EQ(entry->GetPath(true), c.followedPath);
        EXPECT_EQ(entry->GetName(true), c.followedPath.empty() ? "" : std::string(files::FileName(c.followedPath)));
        EXPECT_EQ(entry->Exists(false, true), c.existsFollowing);
        EXPECT_TRUE(entry->Exists(false, false)) << "the name itself is there";
        EXPECT_EQ(entry->IsContainer(false, true), c.containerFollowing);
        EXPECT_EQ(entry->IsFile(true), !c.followedPath.empty() && !c.containerFollowing);
        EXPECT_EQ(entry->IsDecoderFormat(), c.decoder);
        EXPECT_EQ(entry->HasDecoderFlag4(), c.decoder && !c.flag8);
        EXPECT_EQ(entry->HasDecoderFlag8(), c.flag8);
        EXPECT_EQ(static_cast<bool>(entry->GetFolder(true)), !c.followedPath.empty());
        EXPECT_FALSE(entry->IsArchive());
        EXPECT_EQ(entry->GetPath(false), Path(c.name)) << "without follow a shortcut answers for itself";
    }
}

TEST_F(DirEntryTest, ArchivesCountAsContainersOnlyWhenAsked)
{
    DirEntryRefCountPtr archive = Context().GetEntry(WriteFile("photos.ZIP"));
    EXPECT_TRUE(archive->IsArchive());
    EXPECT_FALSE(archive->IsContainer(false));
    EXPECT_TRUE(archive->IsContainer(true));
    EXPECT_TRUE(archive->IsFileCached());
}

TEST_F(DirEntryTest, ListingFactsStoreOnlyTheTimesTheFileSystemKeeps)
{
    files::FileFacts facts;
    facts.size = 1234;
    facts.lastWrite = U64ToFileTime(130000000000000000ull);
    facts.readOnly = true;
    facts.hidden = true;
    facts.isFolder = false;
    auto* made = new CDirEntry(".photo.jpg", facts, &Context(), Folder(dir_.path()), nullptr);
    DirEntryRefCountPtr entry = DirEntryRefCountPtr::DirEntryRefCountPtrFromRaw(made);
    EXPECT_EQ(entry->GetPath(), Path(".photo.jpg"));
    CDBAssetRec* record = entry->LockItemRecord();
    EXPECT_EQ(record->modified.value, 130000000000000000ull);
    EXPECT_TRUE(record->loadedMask & ASSET_FIELD_MODIFIED);
    EXPECT_FALSE(record->loadedMask & (ASSET_FIELD_CREATED | ASSET_FIELD_ACCESSED)) << "zero times stay unmarked";
    EXPECT_FALSE(record->modifiedMask & (ASSET_FIELD_CREATED | ASSET_FIELD_ACCESSED)) << "so nothing writes them";
    EXPECT_EQ(record->isReadOnly, kAnswerYes);
    EXPECT_EQ(record->isHidden, kAnswerYes);
    EXPECT_EQ(record->size, 1234.0);
    EXPECT_TRUE(record->modifiedMask & (ASSET_FIELD_READ_ONLY | ASSET_FIELD_HIDDEN | ASSET_FIELD_SIZE));
    entry->UnlockItemRecord();
    EXPECT_FALSE(entry->IsContainer()) << "the listing told it is no folder";
}

TEST_F(DirEntryTest, RefreshReadsTheFileAndADeadShortcutItsOwnFacts)
{
    DirEntryRefCountPtr entry = Context().GetEntry(WriteFile("size.jpg", "12345"));
    ASSERT_TRUE(entry->RefreshFromFileSystem());
    EXPECT_EQ(entry->LockItemRecord()->size, 5.0);
    entry->UnlockItemRecord();

    ASSERT_EQ(symlink(Path("nowhere").c_str(), Path("dead").c_str()), 0);
    EXPECT_TRUE(Context().GetEntry(Path("dead"))->RefreshFromFileSystem());
    EXPECT_FALSE(Context().GetEntry(Path("missing"))->RefreshFromFileSystem());
}

TEST_F(DirEntryTest, RenameKeepsWhatTheExtensionDecidedUnlessTheExtensionChanges)
{
    DirEntryRefCountPtr entry = Context().GetEntry(WriteFile("a.jpg"));
    EXPECT_TRUE(entry->HasDecoderFlag4());
    const int questions = plugIns_.DecoderQuestions();

    entry->Rename(Path("b.jpg"));
    EXPECT_EQ(entry->GetName(), "b.jpg");
    EXPECT_EQ(entry->GetTitle(), "b.jpg");
    EXPECT_TRUE(entry->HasDecoderFlag4());
    EXPECT_EQ(plugIns_.DecoderQuestions(), questions) << "the same extension keeps its answers";

    entry->Rename(Path("b.png"));
    EXPECT_TRUE(entry->HasDecoderFlag4());
    EXPECT_EQ(plugIns_.DecoderQuestions(), questions + 1) << "a new extension is asked again";
    EXPECT_TRUE(entry->LockItemRecord()->loadedMask & ASSET_FIELD_NAME);
    entry->UnlockItemRecord();

    // A shortcut renamed to another extension is a shortcut no longer.
    DirEntryRefCountPtr web = Context().GetEntry(WriteFile("site.url", "[InternetShortcut]\nURL=https://x/\n"));
    EXPECT_TRUE(web->IsShortcut());
    web->Rename(Path("site.txt"));
    EXPECT_FALSE(web->IsShortcut());
    EXPECT_EQ(web->GetPath(true), Path("site.txt"));
}

TEST_F(DirEntryTest, MergingCopiesOnlyFieldsTheEntryLacks)
{
    DirEntryRefCountPtr entry = Context().GetEntry(WriteFile("merge.jpg"));
    CDBAssetRec identityOnly;
    identityOnly.caption = "not marked";
    identityOnly.loadedMask =
        ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME | ASSET_FIELD_FROM_PATH;
    entry->MergeItemRecord(identityOnly);
    EXPECT_EQ(entry->LockItemRecord()->caption, "");
    entry->UnlockItemRecord();

    entry->MarkValid(ASSET_FIELD_RATING);
    entry->LockItemRecord()->rating = 2;
    entry->UnlockItemRecord();
    CDBAssetRec incoming;
    incoming.caption = "from the catalogue";
    incoming.rating = 5;
    incoming.lastScanComplete = DBFileTime(99);
    incoming.loadedMask = ASSET_FIELD_CAPTION | ASSET_FIELD_RATING | ASSET_FIELD_LAST_SCAN_COMPLETE;
    DBTypedValueSet* values = incoming.GetOrCreateFieldValues();
    auto* number = DBTypedValue::MakeOfType(DBTV_INT32, 7);
    number->SetInt32(42);
    values->AddValue(number);
    values->AddValue(DBTypedValue::MakeOfType(DBTV_BINARY, 8));
    entry->MergeItemRecord(incoming);

    CDBAssetRec* record = entry->LockItemRecord();
    EXPECT_EQ(record->caption, "from the catalogue");
    EXPECT_EQ(record->rating, 2) << "a field the entry holds is kept";
    EXPECT_EQ(record->lastScanComplete.value, 0u) << "never merged";
    EXPECT_FALSE(record->loadedMask & ASSET_FIELD_CAPTION) << "the masks stay as they were";
    ASSERT_TRUE(record->fieldValues);
    ASSERT_TRUE(record->fieldValues->Find(7));
    EXPECT_EQ(record->fieldValues->Find(7)->GetInt32(), 42);
    EXPECT_FALSE(record->fieldValues->Find(8)) << "binary values are not merged";
    entry->UnlockItemRecord();
}

TEST_F(DirEntryTest, AnEntryFromACatalogueRecordKnowsWhetherItIsAFolder)
{
    auto record = std::make_unique<CDBAssetRec>();
    record->path = Path("catalogued");
    record->name = "catalogued";
    record->fileTypeId = 1;
    DirEntryRefCountPtr folder =
        DirEntryRefCountPtr::DirEntryRefCountPtrFromRaw(new CDirEntry(std::move(record), &Context(), {}, nullptr));
    EXPECT_TRUE(folder->IsContainer()) << "file type 1 is a folder, without asking the disk";
    EXPECT_EQ(folder->GetFolderPath(), dir_.path());
    EXPECT_GT(folder->GetSerial(), 0);
}
