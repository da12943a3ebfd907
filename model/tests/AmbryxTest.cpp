// Catalogued discs: browsing them offline from the catalogue, finding the disc in the drives
// (or asking for it), importing index files as new discs, renaming and deleting them.

#include "DiscTestSupport.h"

#include "model/AmbryxCatalogue.h"
#include "model/AmbryxFolder.h"
#include "model/FileOperation.h"
#include "model/ModelResources.h"
#include "plugins/host/Image.h"
#include "model/testing/TestAmbryx.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/TestHarness.h"

#include "core/DBNotificationHandlers.h"
#include "core/WindowUtils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

namespace {

class TestBrowser : public IBrowser {
public:
    explicit TestBrowser(CDataManagerContext* context) : context_(context) {}
    HWND GetFrameWndFromIBrowser() override { return nullptr; }
    CDataManagerContext* GetDataContext() override { return context_; }
    void BrowseEntryList(const std::vector<std::string>& paths) override { browsedLists.push_back(paths); }

    std::vector<std::vector<std::string>> browsedLists;

private:
    CDataManagerContext* context_;
};

// Answers every message box with OK and keeps the texts shown; counts the dialogs shown and
// runs the given reaction on each (cancel by default).
class Prompts {
public:
    Prompts()
    {
        uitest::TestApplication();
        SetMessageBoxHook([this](QMessageBox& box) {
            texts.push_back(box.text().toStdString());
            return answer ? answer(texts.back()) : IDOK;
        });
        SetDialogShownHook([this](HWND dialog) {
            ++dialogs;
            if (onDialog)
                onDialog(dialog, dialogs);
            else
                EndDialog(dialog, IDCANCEL);
        });
    }
    ~Prompts()
    {
        SetMessageBoxHook({});
        SetDialogShownHook({});
    }
    std::vector<std::string> texts;
    int dialogs = 0;
    std::function<void(HWND dialog, int shown)> onDialog;
    std::function<int(const std::string& text)> answer;
};

std::vector<std::string> PathsOf(const AssetRecordTable& items)
{
    std::vector<std::string> paths;
    for (std::int32_t i = 0; i < items.GetCount(); ++i)
        paths.push_back(items[i]->path);
    return paths;
}

bool SameIcon(const QIcon& a, const QIcon& b)
{
    return !a.isNull() && a.pixmap(16, 16).toImage() == b.pixmap(16, 16).toImage();
}

} // namespace

class Ambryxes : public DiscTest {
protected:
    void SetUp() override
    {
        DiscTest::SetUp();
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
        context_->SetFileType("PCD", 12);
        context_->SetFileType("JPG", 13);
    }
    void TearDown() override
    {
        context_.reset();
        DiscTest::TearDown();
    }

    modeltest::TestDataManagerContext& Context() { return *context_; }
    modeltest::TestCatalogueAccess& Catalogue() { return context_->Catalogue(); }
    RefCountPtr<CVirtualFolder> Folder(const std::string& path)
    {
        RefCountPtr<CVirtualFolder> folder;
        GetFolderForPath(folder, path, nullptr, context_.get(), {}, 0);
        return folder;
    }
    std::int64_t AddDisc(const std::string& name, const std::string& serialText)
    {
        std::int64_t rootId = 0;
        EXPECT_TRUE(AddAmbryxRoot(serialText, name, &rootId, context_.get()));
        return rootId;
    }
    std::int64_t CatalogueFolder(std::int64_t rootId, const std::string& path)
    {
        CDBFolderRec record;
        EXPECT_TRUE(Catalogue().GetFolderInfo(rootId, path, true, false, &record));
        return record.folderId;
    }
    std::int64_t AddPicture(std::int64_t rootId, const std::string& folder, const std::string& name)
    {
        CDBAssetRec asset;
        asset.folderId = CatalogueFolder(rootId, folder);
        asset.name = name;
        asset.fileTypeId = 7;
        return Catalogue().AddAssetRecord(asset);
    }
    std::vector<std::string> Children(const RefCountPtr<CVirtualFolder>& folder)
    {
        AssetRecordTable items;
        ItemIDListTable idLists;
        EXPECT_TRUE(folder->EnumerateChildren(items, idLists, context_.get(), 0));
        return PathsOf(items);
    }
    // The holiday disc: a.jpg in its root, the folder DCIM with b.jpg.
    std::int64_t HolidayDisc()
    {
        const std::int64_t rootId = AddDisc("Holiday", "1234-ABCD");
        AddPicture(rootId, "\\", "a.jpg");
        std::int64_t dcim = 0;
        EXPECT_TRUE(Catalogue().AddAsset("DCIM", CatalogueFolder(rootId, "\\"), &dcim));
        AddPicture(rootId, "\\DCIM", "b.jpg");
        return rootId;
    }
    // A drive root holding DCIM/b.jpg as a real picture.
    std::string DriveWithPicture(const std::string& name, DWORD serial)
    {
        const std::string root = Path(name);
        EXPECT_EQ(files::CreateFolders(root + "/DCIM"), ERROR_SUCCESS);
        std::filesystem::copy_file(MakeJpeg(name + ".jpg", 20, 10), root + "/DCIM/b.jpg");
        drives_.Insert(root, serial);
        return root;
    }

    modeltest::TestDiscVolumes drives_;
    modeltest::DiscVolumesScope drivesScope_{&drives_};

private:
    std::unique_ptr<modeltest::TestDataManagerContext> context_;
};

// ---- Browsing offline

TEST_F(Ambryxes, TopFolderListsTheDiscRootAndSubfoldersTheirOwnCatalogueFolders)
{
    const std::int64_t rootId = HolidayDisc();
    RefCountPtr<CVirtualFolder> top = Folder("Holiday");
    ASSERT_TRUE(top);
    EXPECT_EQ(top->GetKind(), CVirtualFolder::kCataloguedDisc);
    EXPECT_EQ(top->GetParentFolder()->GetPath(), kOfflineMediaPath);
    EXPECT_EQ(Children(top), (std::vector<std::string>{"Holiday/a.jpg", "Holiday/DCIM"}));
    EXPECT_TRUE(top->HasSubfolders(&Context(), false, 0));
    EXPECT_TRUE(top->IsContainer("Holiday/DCIM", nullptr, &Context()));
    EXPECT_FALSE(top->IsContainer("Holiday/a.jpg", nullptr, &Context()));

    RefCountPtr<CVirtualFolder> dcim = Folder("Holiday/DCIM");
    ASSERT_TRUE(dcim);
    EXPECT_EQ(dcim->GetParentFolder().Get(), top.Get());
    EXPECT_EQ(Children(dcim), (std::vector<std::string>{"Holiday/DCIM/b.jpg"}));
    EXPECT_FALSE(dcim->HasSubfolders(&Context(), false, 0));
    std::int64_t folderId = 0, assetId = 0;
    ASSERT_TRUE(dcim->GetDatabaseIDs(&folderId, &assetId, &Context(), 1));
    EXPECT_EQ(folderId, CatalogueFolder(rootId, "\\DCIM"));
    EXPECT_EQ(assetId, Catalogue().FindAsset(CatalogueFolder(rootId, "\\"), "DCIM").assetId)
        << "the folder is an item of the disc root";
    EXPECT_EQ(dcim->DoFileOperation(nullptr, &Context()), FILEOP_NOT_SUPPORTED);

    EXPECT_EQ(Folder("Elsewhere")->GetKind(), CVirtualFolder::kPlaceholder) << "no disc of that name";
}

TEST_F(Ambryxes, NameInOtherCaseFindsTheRootButNotTheSerial)
{
    const std::int64_t rootId = HolidayDisc();
    auto* disc = dynamic_cast<CAmbryx*>(Folder("HOLIDAY").Get());
    ASSERT_TRUE(disc);
    std::int64_t found = 0;
    ASSERT_TRUE(disc->GetFolderRootID(&found, &Context()));
    EXPECT_EQ(found, rootId);
    EXPECT_EQ(disc->GetSerialText(), "");
    EXPECT_EQ(dynamic_cast<CAmbryx*>(Folder("Holiday").Get())->GetSerialText(), "1234-ABCD");
}

TEST_F(Ambryxes, TopFolderShowsTheDiscIconAndSubfoldersTheFolderIcon)
{
    uitest::TestApplication();
    HolidayDisc();
    RefCountPtr<CVirtualFolder> top = Folder("Holiday");
    RefCountPtr<CVirtualFolder> dcim = Folder("Holiday/DCIM");
    EXPECT_TRUE(SameIcon(top->GetIcon(1, 1, nullptr, "Holiday"), AmbryxDiscIcon()));
    EXPECT_TRUE(SameIcon(dcim->GetIcon(0, 1, nullptr, "Holiday/DCIM"), shell::FileTypeIcon("/")));
    const int discIndex = top->GetIconIndex(0, 1, nullptr, "Holiday");
    EXPECT_GE(discIndex, 0);
    EXPECT_EQ(top->GetIconIndex(0, 1, nullptr, "Holiday"), discIndex) << "cached";
    EXPECT_EQ(dcim->GetIconIndex(0, 1, nullptr, "Holiday/DCIM"), SystemIconIndex("/", false));
    EXPECT_NE(dcim->GetIconIndex(0, 1, nullptr, "Holiday/DCIM"), discIndex);
    EXPECT_EQ(ModelString(IDS_AMBRYX_FILE_TYPE), std::string(".kzt"));
}

TEST_F(Ambryxes, DiscAndDriveNamesMeetByFormattedSerial)
{
    EXPECT_EQ(FormatVolumeSerial(0x1234ABCDu), "1234-ABCD");
    EXPECT_EQ(FormatVolumeSerial(0xABCu), "0000-0ABC");
    HolidayDisc();
    drives_.Insert(Path("d"), 0x11112222u);
    drives_.Insert(Path("e"), 0x1234ABCDu);
    std::string name = "stale";
    EXPECT_TRUE(FindAmbryxNameForDrive(Path("e"), &name, &Context()));
    EXPECT_EQ(name, "Holiday");
    EXPECT_FALSE(FindAmbryxNameForDrive(Path("d"), &name, &Context()));
    EXPECT_EQ(name, "");
    EXPECT_EQ(FindDriveBySerialText("1234-ABCD"), Path("e"));
    EXPECT_EQ(FindDriveBySerialText(""), "");
}

// ---- Finding the disc

TEST_F(Ambryxes, DiscInTheSecondDriveOpensWithoutDialog)
{
    Prompts prompts;
    HolidayDisc();
    DriveWithPicture("d", 0x11112222u);
    const std::string e = DriveWithPicture("e", 0x1234ABCDu);
    RefCountPtr<CVirtualFolder> dcim = Folder("Holiday/DCIM");
    std::unique_ptr<Image> image(dcim->CreateImageSourceForPath("Holiday/DCIM/b.jpg", 0));
    ASSERT_TRUE(image);
    EXPECT_EQ(prompts.dialogs, 0);
    std::string real;
    ASSERT_TRUE(dcim->GetDisplayPath("Holiday/DCIM/b.jpg", real, 0, 0, 0));
    EXPECT_EQ(real, e + "/DCIM/b.jpg");
    EXPECT_FALSE(dcim->CreateImageSourceForPath("Holiday/DCIM/b.jpg", 4)) << "flag 4 asks for no picture";
}

TEST_F(Ambryxes, AbsentDiscQuietlyGivesNothingAndAnotherVolumeIsNeverUsed)
{
    Prompts prompts;
    HolidayDisc();
    // Another disc holds the same relative path.
    DriveWithPicture("d", 0x11112222u);
    RefCountPtr<CVirtualFolder> dcim = Folder("Holiday/DCIM");
    EXPECT_FALSE(dcim->CreateImageSourceForPath("Holiday/DCIM/b.jpg", 2));
    std::string real;
    EXPECT_FALSE(dcim->GetDisplayPath("Holiday/DCIM/b.jpg", real, 1, 0, 0));
    EXPECT_FALSE(dcim->GetDisplayPath("Holiday/DCIM/b.jpg", real, 4, 0, 0)) << "even without waiting for the disc";
    EXPECT_EQ(real, "");
    EXPECT_EQ(prompts.dialogs, 0);
    // Not quiet: the dialog is shown, and cancelling it gives no picture.
    EXPECT_FALSE(dcim->CreateImageSourceForPath("Holiday/DCIM/b.jpg", 0));
    EXPECT_EQ(prompts.dialogs, 1);
}

// Every field of a picture read on its own (as the properties pane does for a selection) asks
// for the absent disc once while a question scope lives; the next scope asks again.
TEST_F(Ambryxes, AnAbsentDiscIsAskedForOncePerQuestionScope)
{
    Prompts prompts;
    HolidayDisc();
    RefCountPtr<CVirtualFolder> dcim = Folder("Holiday/DCIM");
    auto readFields = [&] {
        for (int field = 0; field < 3; ++field)
            EXPECT_FALSE(std::unique_ptr<Image>(dcim->CreateImageSourceForPath("Holiday/DCIM/b.jpg", 0)));
    };
    {
        DiscQuestionScope selection;
        readFields();
        EXPECT_EQ(prompts.dialogs, 1);
        {
            DiscQuestionScope inner;
            readFields();
        }
        EXPECT_EQ(prompts.dialogs, 1) << "a refusal holds in a scope inside";
    }
    {
        DiscQuestionScope nextSelection;
        readFields();
    }
    EXPECT_EQ(prompts.dialogs, 2);
    readFields();
    EXPECT_EQ(prompts.dialogs, 5) << "without a scope every read asks";
}

// A picture's facts read from the picture when the catalogue lacks them (as the selection
// summary, the cells and the properties pages read them) never ask for an absent disc; the
// commands that open the picture itself ask, once each.
TEST_F(Ambryxes, ReadingAnAbsentDiscsPictureNeverAsksAndOpeningItAsksOnce)
{
    Prompts prompts;
    HolidayDisc();
    // Another disc holds the same relative path: it must not answer for the absent one.
    DriveWithPicture("d", 0x11112222u);
    RefCountPtr<CVirtualFolder> dcim = Folder("Holiday/DCIM");
    DirEntryRefCountPtr picture = Context().GetEntry("Holiday/DCIM/b.jpg", nullptr, dcim);
    ASSERT_TRUE(picture);
    ASSERT_TRUE(picture->IsOffline());

    DWORD code = 0;
    int width = 0;
    picture->GetImageType(&code, kLoadCatalogueThenSource);
    picture->GetWidth(&width, kLoadCatalogueThenSource);
    EXPECT_FALSE(picture->ReadImageInfo());
    EXPECT_FALSE(picture->HasColourProfile());
    EXPECT_FALSE(picture->GetImage(false));
    EXPECT_FALSE(std::unique_ptr<Image>(picture->GetImage(true)));
    EXPECT_EQ(prompts.dialogs, 0);

    std::string real;
    EXPECT_FALSE(picture->GetDisplayName(real, 0));
    EXPECT_EQ(prompts.dialogs, 1) << "opening the picture asks for its disc";

    // With the disc in a drive, the picture is read from it without a question.
    DriveWithPicture("e", 0x1234ABCDu);
    std::unique_ptr<Image> image(picture->GetImage(true));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetPageWidth(-1), 20);
    EXPECT_EQ(prompts.dialogs, 1);
}

TEST_F(Ambryxes, DiscWithoutSerialFailsAtOnceWithoutDialog)
{
    Prompts prompts;
    HolidayDisc();
    auto* disc = dynamic_cast<CAmbryx*>(Folder("holiday").Get());
    ASSERT_TRUE(disc);
    EXPECT_FALSE(disc->EnsureDiscAvailable(false));
    EXPECT_FALSE(disc->CreateImageSourceForPath("holiday/DCIM/b.jpg", 0));
    EXPECT_EQ(prompts.dialogs, 0);
}

TEST_F(Ambryxes, InsertDialogReturnsAfterOkWhileAbsentAndClosesHalfASecondAfterTheDisc)
{
    Prompts prompts;
    HolidayDisc();
    const std::string e = Path("e");
    ASSERT_EQ(files::CreateFolders(e + "/DCIM"), ERROR_SUCCESS);
    std::filesystem::copy_file(MakeJpeg("e.jpg", 20, 10), e + "/DCIM/b.jpg");
    QElapsedTimer sinceInsert;
    std::vector<std::string> shown;
    prompts.onDialog = [&](HWND dialog, int count) {
        shown.push_back(GetDlgItemText(dialog, IDC_DISC_TITLE) + " " + GetDlgItemText(dialog, IDC_DISC_SERIAL));
        if (count == 1) {
            auto* ok = dynamic_cast<QAbstractButton*>(WidgetFromHandle(GetDlgItem(dialog, IDOK)));
            ASSERT_TRUE(ok);
            ok->click();
            return;
        }
        QTimer::singleShot(100, [&] {
            drives_.Insert(e, 0x1234ABCDu);
            sinceInsert.start();
        });
    };
    RefCountPtr<CVirtualFolder> dcim = Folder("Holiday/DCIM");
    std::unique_ptr<Image> image(dcim->CreateImageSourceForPath("Holiday/DCIM/b.jpg", 0));
    ASSERT_TRUE(sinceInsert.isValid());
    const qint64 waited = sinceInsert.elapsed();
    EXPECT_TRUE(image);
    EXPECT_EQ(prompts.dialogs, 2) << "OK while the disc is missing shows the dialog again";
    EXPECT_EQ(shown, (std::vector<std::string>{"Holiday 1234-ABCD", "Holiday 1234-ABCD"}));
    EXPECT_GE(waited, 450);
    EXPECT_LT(waited, 5000);
}

// ---- The folders of an index

TEST(GetImageFolderPath, WalksParentsAndStopsOnCyclesAndDepth)
{
    Table<ImageFolder> folders;
    folders.SetOwnsItems(true);
    folders.Add(new ImageFolder("/media/cd", "", 0, 0)); // 0: the disc root
    folders.Add(new ImageFolder("DCIM", "", 0, 1));      // 1
    folders.Add(new ImageFolder("100", "", 1, 2));       // 2
    folders.Add(new ImageFolder("loop", "", 4, 3));      // 3: 3 -> 4 -> 3
    folders.Add(new ImageFolder("back", "", 3, 4));      // 4
    folders.Add(new ImageFolder("self", "", 5, 1));      // 5: its own parent
    folders.Add(new ImageFolder("lost", "", 77, 1));     // 6: parent outside the table
    struct Case {
        std::int32_t index;
        bool walked;
        const char* path;
    };
    const Case cases[] = {
        {1, true, "DCIM"}, {2, true, "DCIM\\100"}, {3, false, ""}, {4, false, ""},
        {5, false, ""},    {6, true, "lost"},      {9, true, ""},  {-1, true, ""},
    };
    for (const Case& c : cases) {
        std::string path;
        EXPECT_EQ(GetImageFolderPath(&path, folders, c.index), c.walked) << c.index;
        EXPECT_EQ(path, c.path) << c.index;
    }
}

// ---- Names and serials

TEST(AmbryxNames, UniqueNamesLookAgainAfterEachSuffix)
{
    std::string name = "My Disc";
    MakeUniqueAmbryxName(&name, {"My Disc_2", "My Disc"});
    EXPECT_EQ(name, "My Disc_2_2");
    name = "Other";
    MakeUniqueAmbryxName(&name, {"My Disc"});
    EXPECT_EQ(name, "Other");
}

TEST(AmbryxNames, TheNamingRulesRefuseEmptyLongAndReservedCharacters)
{
    struct Case {
        std::string name;
        UINT refusal;
    };
    const Case cases[] = {
        {"", IDS_AMBRYX_NAME_LENGTH},
        {"   \t", IDS_AMBRYX_NAME_LENGTH},
        {std::string(79, 'x'), IDS_AMBRYX_NAME_LENGTH},
        {std::string(78, 'x'), 0},
        {"  Trip  ", 0},
        {"a:b", IDS_AMBRYX_NAME_CHARACTERS},
        {"a/b", IDS_AMBRYX_NAME_CHARACTERS},
        {"a\\b", IDS_AMBRYX_NAME_CHARACTERS},
        {"why?", IDS_AMBRYX_NAME_CHARACTERS},
        {"假期 2004", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAmbryxName(c.name), c.refusal) << c.name;
}

TEST(AmbryxNames, SerialTextsGetBackTheirLeadingZeros)
{
    EXPECT_EQ(NormaliseSerialText("A1B2-C3D"), "0A1B-2C3D");
    EXPECT_EQ(NormaliseSerialText("1234-ABCD"), "1234-ABCD");
    EXPECT_EQ(NormaliseSerialText("0-ABC"), "0000-0ABC");
}

// ---- Import, rename, delete

class AmbryxIndexes : public Ambryxes {
protected:
    // A Photo CD index of two pictures, each with a thumbnail in the store unless without.
    std::string WriteIndex(const std::string& name, const std::string& title, const std::string& serial,
                           bool withStore = true, const std::string& firstPath = "PHOTO_CD\\IMAGES\\IMG0001.PCD")
    {
        const std::string index = Path(name + ".ddf");
        std::string escaped;
        for (char c : firstPath)
            escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        std::string json = R"({"index": {"path": ")" + index + R"(", "kind": 1, "serialText": ")" + serial +
                           R"(", "title": ")" + title + R"(", "records": [
            {"thumbnails": [0, -1], "width": 768, "height": 512, "caption": "Beach", "texts": [")" +
                           escaped + R"(", "notes", ""]},
            {"thumbnails": [-1, 1], "width": 512, "height": 768, "texts": ["PHOTO_CD\\IMAGES\\IMG0002.PCD", "", ""]}]})";
        if (withStore)
            json += R"(, "store": {"path": ")" + Path(name + ".DTF") + R"(", "items": [
                {"kind": 1, "dib": {"width": 12, "height": 8, "colour": [250, 20, 10]}},
                {"kind": 1, "dib": {"width": 8, "height": 12, "colour": [10, 20, 250]}}]})";
        Generate(json + "}");
        return index;
    }
    DirEntryRefCountPtr Import(const std::string& index, int* missing = nullptr)
    {
        TestBrowser browser(&Context());
        return ImportAmbryxIndex(&browser, index, nullptr, missing);
    }
    CDBAssetRec Picture(std::int64_t rootId, const std::string& name)
    {
        return Catalogue().FindAsset(Catalogue().FolderAt(rootId, "\\PHOTO_CD\\IMAGES").folderId, name);
    }
    std::int64_t RootOf(const std::string& name)
    {
        std::int64_t rootId = 0;
        EXPECT_TRUE(Catalogue().FindAmbryxRoot(name, &rootId)) << name;
        return rootId;
    }
};

TEST_F(AmbryxIndexes, ImportMakesTheDiscWithItsPicturesAndRefusesItTwice)
{
    Prompts prompts;
    const std::string index = WriteIndex("trip", "Trip", "A1B2-C3D");
    int missing = 0;
    DirEntryRefCountPtr entry = Import(index, &missing);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetPath(), "Trip");
    EXPECT_EQ(missing, 0);
    const std::vector<CDBFolderRootRec> roots = Catalogue().Roots();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0].catalogueRootPath, "Ambryx\\Trip");
    EXPECT_EQ(roots[0].discId, "0A1B-2C3D");
    EXPECT_EQ(roots[0].rootType, "Ambryx");
    const CDBAssetRec first = Picture(roots[0].folderRootId, "IMG0001.PCD");
    ASSERT_NE(first.assetId, 0);
    EXPECT_EQ(first.width, 768);
    EXPECT_EQ(first.caption, "Beach");
    EXPECT_TRUE(Catalogue().HasStoredThumbnail(first.assetId));
    EXPECT_TRUE(Catalogue().HasStoredThumbnail(Picture(roots[0].folderRootId, "IMG0002.PCD").assetId))
        << "from the second entry";
    EXPECT_TRUE(Catalogue().IsFolderSelected(Catalogue().FolderAt(roots[0].folderRootId, "\\PHOTO_CD\\IMAGES").folderId));
    EXPECT_EQ(Children(Folder("Trip/PHOTO_CD/IMAGES")),
              (std::vector<std::string>{"Trip/PHOTO_CD/IMAGES/IMG0001.PCD", "Trip/PHOTO_CD/IMAGES/IMG0002.PCD"}));
    EXPECT_TRUE(prompts.texts.empty());

    const int assets = Catalogue().AssetCount();
    EXPECT_FALSE(Import(index));
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_NE(prompts.texts[0].find("trip.ddf"), std::string::npos) << prompts.texts[0];
    EXPECT_EQ(Catalogue().Roots().size(), 1u);
    EXPECT_EQ(Catalogue().AssetCount(), assets);
}

TEST_F(AmbryxIndexes, ClashingTitleGetsASuffixAndUnreadableIndexIsTold)
{
    Prompts prompts;
    AddDisc("Trip", "1111-1111");
    DirEntryRefCountPtr entry = Import(WriteIndex("trip", "Trip", "2222-2222"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetPath(), "Trip_2");
    WriteBytes("broken.ddf", "not an index");
    EXPECT_FALSE(Import(Path("broken.ddf")));
    EXPECT_EQ(prompts.texts, (std::vector<std::string>{ModelString(IDS_DDF_READ_ERROR)}));
}

TEST_F(AmbryxIndexes, MissingThumbnailStoreImportsWithoutThumbnailsAndCreatesNothing)
{
    const std::string index = WriteIndex("bare", "Bare", "3333-3333", false);
    std::set<std::string> before;
    for (const auto& file : std::filesystem::directory_iterator(dir_.path()))
        before.insert(file.path().filename().string());
    int missing = 0;
    ASSERT_TRUE(Import(index, &missing));
    EXPECT_EQ(missing, 1);
    const CDBAssetRec picture = Picture(RootOf("Bare"), "IMG0001.PCD");
    ASSERT_NE(picture.assetId, 0) << "the pictures are imported all the same";
    EXPECT_FALSE(Catalogue().HasStoredThumbnail(picture.assetId));
    std::set<std::string> after;
    for (const auto& file : std::filesystem::directory_iterator(dir_.path()))
        after.insert(file.path().filename().string());
    EXPECT_EQ(after, before);
}

TEST_F(AmbryxIndexes, RecordPathsThatLeaveTheDiscAreNotCatalogued)
{
    for (const char* path : {"..\\..\\escape.jpg", "\\rooted.jpg", "PHOTO_CD\\\\empty.jpg", "C:\\drive.jpg"}) {
        SCOPED_TRACE(path);
        const std::string title = "T" + std::to_string(Catalogue().Roots().size());
        ASSERT_TRUE(Import(WriteIndex("odd", title, "4444-000" + std::to_string(Catalogue().Roots().size()), true,
                                      path)));
        const std::int64_t rootId = RootOf(title);
        EXPECT_EQ(Picture(rootId, "IMG0002.PCD").assetId != 0, true) << "the good record stays";
        EXPECT_EQ(Catalogue().FolderAt(rootId, "\\..").folderId, 0);
        EXPECT_EQ(Catalogue().FindAsset(Catalogue().FolderAt(rootId, "\\").folderId, "rooted.jpg").assetId, 0);
    }
}

TEST_F(AmbryxIndexes, RenameRefusesExistingNamesInAnyCaseAndKeepsTheIds)
{
    Prompts prompts;
    AddDisc("Other", "5555-5555");
    ASSERT_TRUE(Import(WriteIndex("trip", "Trip", "6666-6666")));
    const std::int64_t rootId = RootOf("Trip");
    const std::int64_t pictureId = Picture(rootId, "IMG0001.PCD").assetId;
    RefCountPtr<CVirtualFolder> images = Folder("Trip/PHOTO_CD/IMAGES");
    std::int64_t imagesId = 0;
    ASSERT_TRUE(images->GetDatabaseIDs(&imagesId, nullptr, &Context(), 1));

    RefCountPtr<CVirtualFolder> offline = Folder(kOfflineMediaPath);
    auto rename = [&](const std::string& name) {
        FileOperationRequest request;
        request.operation = FILEOP_RENAME;
        request.entries = std::make_unique<CDirRefTable>();
        request.entries->Add(Context().GetEntry("Trip", nullptr, offline));
        request.text = name;
        return offline->DoFileOperation(&request, &Context());
    };
    for (const char* refused : {"OTHER", "trip", "a:b", ""})
        EXPECT_NE(rename(refused), FILEOP_DONE) << refused;
    ASSERT_EQ(prompts.texts.size(), 4u);
    EXPECT_EQ(prompts.texts[0], ModelString(IDS_AMBRYX_NAME_NOT_UNIQUE));
    EXPECT_EQ(prompts.texts[2], ModelString(IDS_AMBRYX_NAME_CHARACTERS));
    EXPECT_EQ(RootOf("Trip"), rootId);

    ASSERT_EQ(rename("Journey"), FILEOP_DONE);
    EXPECT_EQ(RootOf("Journey"), rootId);
    std::vector<CDBFolderRootRec> roots = Catalogue().Roots();
    EXPECT_EQ(roots.back().catalogueRootPath, "Ambryx\\Journey");
    EXPECT_EQ(Picture(rootId, "IMG0001.PCD").assetId, pictureId);
    EXPECT_EQ(images->GetPath(), "Journey/PHOTO_CD/IMAGES");
    std::int64_t renamedId = 0;
    ASSERT_TRUE(Folder("Journey/PHOTO_CD/IMAGES")->GetDatabaseIDs(&renamedId, nullptr, &Context(), 1));
    EXPECT_EQ(renamedId, imagesId);
    EXPECT_EQ(Children(Folder("Journey/PHOTO_CD/IMAGES")).size(), 2u);
}

TEST_F(AmbryxIndexes, DeleteRemovesTheRootAndItsEntries)
{
    Prompts prompts;
    AddDisc("Other", "5555-5555");
    ASSERT_TRUE(Import(WriteIndex("trip", "Trip", "6666-6666")));
    const std::int64_t rootId = RootOf("Trip");
    ASSERT_GT(Catalogue().AssetCount(), 0);
    EXPECT_TRUE(DeleteAmbryx("Trip", &Context()));
    EXPECT_EQ(Catalogue().Roots().size(), 1u);
    EXPECT_EQ(Catalogue().FolderAt(rootId, "\\").folderId, 0);
    EXPECT_EQ(Catalogue().AssetCount(), 0);
    EXPECT_FALSE(Context().IsCached("Trip/PHOTO_CD/IMAGES/IMG0001.PCD"));
    EXPECT_EQ(Folder("Trip")->GetKind(), CVirtualFolder::kPlaceholder);
    EXPECT_FALSE(DeleteAmbryx("Trip", &Context()));
}

// ---- New Ambryx and Update Ambryx

namespace {

void Click(HWND dialog, int id)
{
    auto* button = dynamic_cast<QAbstractButton*>(WidgetFromHandle(GetDlgItem(dialog, id)));
    ASSERT_TRUE(button) << id;
    button->click();
}

QLineEdit* TitleField(HWND dialog)
{
    return qobject_cast<QLineEdit*>(WidgetFromHandle(GetDlgItem(dialog, IDC_NEW_DISC_TITLE)));
}

} // namespace

class NewAmbryxes : public Ambryxes {
protected:
    void SetUp() override
    {
        Ambryxes::SetUp();
        prompts_ = std::make_unique<Prompts>();
        browser_ = std::make_unique<TestBrowser>(&Context());
        // The user chooses every folder that holds pictures.
        services_.chooser = [](DiscIndex* index) {
            for (std::int32_t i = 0; i < index->folders.GetCount(); ++i)
                index->folders[i]->selected = index->folders[i]->hasPictures && i != 0 ? 1 : 0;
            return true;
        };
    }
    void TearDown() override
    {
        browser_.reset();
        prompts_.reset();
        Ambryxes::TearDown();
    }

    // A disc of other kind in a drive: the files given (pictures by the extension .jpg).
    std::string Disc(const std::string& name, DWORD serial, const std::vector<std::string>& files,
                     const std::string& label = "")
    {
        const std::string root = Path(name);
        if (picture_.empty())
            picture_ = MakeJpeg("picture.jpg", 24, 16);
        for (const std::string& file : files) {
            const std::string path = root + "/" + file;
            EXPECT_EQ(files::CreateFolders(std::filesystem::path(path).parent_path().string()), ERROR_SUCCESS);
            if (file.ends_with(".jpg"))
                std::filesystem::copy_file(picture_, path);
            else
                std::ofstream(path) << "text";
        }
        drives_.Insert(root, serial, true, label);
        return root;
    }
    // The naming dialog is answered with OK and the title, when one is given.
    void NameAs(const std::string& title)
    {
        prompts_->onDialog = [this, title](HWND dialog, int) {
            if (!title.empty())
                SetDlgItemText(dialog, IDC_NEW_DISC_TITLE, title.c_str());
            named_.push_back(GetDlgItemText(dialog, IDC_NEW_DISC_TITLE) + " " +
                             GetDlgItemText(dialog, IDC_NEW_DISC_SERIAL));
            Click(dialog, IDOK);
        };
    }
    DirEntryRefCountPtr New(const std::string& driveRoot, int* imported = nullptr)
    {
        return NewAmbryx(browser_.get(), driveRoot, imported);
    }
    std::int64_t RootOf(const std::string& name)
    {
        std::int64_t rootId = 0;
        EXPECT_TRUE(Catalogue().FindAmbryxRoot(name, &rootId)) << name;
        return rootId;
    }
    bool HasPicture(std::int64_t rootId, const std::string& folder, const std::string& name)
    {
        const std::int64_t folderId = Catalogue().FolderAt(rootId, folder).folderId;
        return folderId != 0 && Catalogue().FindAsset(folderId, name).assetId != 0;
    }

    modeltest::TestAmbryxServices services_;
    modeltest::AmbryxServicesScope servicesScope_{&services_};
    std::unique_ptr<Prompts> prompts_;
    std::unique_ptr<TestBrowser> browser_;
    std::vector<std::string> named_;
    std::string picture_;
};

TEST_F(NewAmbryxes, NewDiscIsNamedChosenAndCataloguedWithAUniqueName)
{
    AddDisc("My Disc_2", "1111-1111");
    AddDisc("My Disc", "2222-2222");
    const std::string e = Disc("e", 0xABC, {"DCIM/b.jpg", "DCIM/100/c.jpg", "Docs/read.txt"});
    NameAs("My Disc");
    int imported = -1;
    DirEntryRefCountPtr entry = New(e, &imported);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetPath(), "My Disc_2_2");
    EXPECT_EQ(imported, 0);
    EXPECT_EQ(named_, (std::vector<std::string>{"My Disc 0000-0ABC"}));
    EXPECT_EQ(services_.choices, 1);
    EXPECT_TRUE(prompts_->texts.empty()) << prompts_->texts.front();

    const std::int64_t rootId = RootOf("My Disc_2_2");
    EXPECT_EQ(Catalogue().Roots().back().discId, "0000-0ABC");
    EXPECT_TRUE(HasPicture(rootId, "\\DCIM", "b.jpg"));
    EXPECT_TRUE(HasPicture(rootId, "\\DCIM\\100", "c.jpg"));
    EXPECT_EQ(Catalogue().FolderAt(rootId, "\\Docs").folderId, 0) << "a folder without pictures is not catalogued";
    const CDBAssetRec c = Catalogue().FindAsset(Catalogue().FolderAt(rootId, "\\DCIM\\100").folderId, "c.jpg");
    EXPECT_EQ(c.width, 24);
    EXPECT_TRUE(Catalogue().HasStoredThumbnail(c.assetId));
    EXPECT_TRUE(Catalogue().IsFolderSelected(Catalogue().FolderAt(rootId, "\\DCIM\\100").folderId));
    EXPECT_EQ(Children(Folder("My Disc_2_2/DCIM")),
              (std::vector<std::string>{"My Disc_2_2/DCIM/b.jpg", "My Disc_2_2/DCIM/100"}));
    ASSERT_EQ(services_.descriptionImports.size(), 1u);
    EXPECT_EQ(services_.descriptionImports[0].folders, (std::vector<std::string>{"DCIM", "DCIM\\100"}));
    EXPECT_EQ(services_.descriptionImports[0].discName, "My Disc_2_2");
    EXPECT_EQ(services_.descriptionImports[0].driveRoot, e);
}

TEST_F(NewAmbryxes, CataloguedSerialIsRefusedBeforeTheNamingDialog)
{
    AddDisc("Old", "0000-0ABC");
    const std::string e = Disc("e", 0xABC, {"DCIM/b.jpg"});
    NameAs("New");
    EXPECT_FALSE(New(e));
    EXPECT_EQ(prompts_->texts, (std::vector<std::string>{ModelString(IDS_DISC_ALREADY_CATALOGUED)}));
    EXPECT_EQ(prompts_->dialogs, 0);
    EXPECT_EQ(Catalogue().Roots().size(), 1u);
}

TEST_F(NewAmbryxes, NamingDialogRefusesBadTitlesAndKeepsTheFieldForCorrection)
{
    DiscIndex index;
    std::strcpy(index.header.serialText, "0000-0ABC");
    std::strcpy(index.header.label, "SHORT");
    NewDiscRequest request{&index, "HOLIDAY_LABEL"};
    std::vector<std::string> initial;
    prompts_->onDialog = [&](HWND dialog, int) {
        initial.push_back(GetDlgItemText(dialog, IDC_NEW_DISC_TITLE) + " " +
                          GetDlgItemText(dialog, IDC_NEW_DISC_SERIAL));
        for (const std::string& bad : {std::string(), std::string("   "), std::string(79, 'x'), std::string("a:b")}) {
            SetDlgItemText(dialog, IDC_NEW_DISC_TITLE, bad.c_str());
            EXPECT_EQ(GetDlgItemText(dialog, IDC_NEW_DISC_TITLE), bad) << "the field holds 79 characters";
            Click(dialog, IDOK);
            EXPECT_EQ(TitleField(dialog)->selectedText().toStdString(), bad) << "all the text selected again";
        }
        SetDlgItemText(dialog, IDC_NEW_DISC_TITLE, std::string(80, 'y').c_str());
        EXPECT_EQ(GetDlgItemText(dialog, IDC_NEW_DISC_TITLE).size(), 79u);
        SetDlgItemText(dialog, IDC_NEW_DISC_TITLE, "Summer 2004");
        Click(dialog, IDOK);
    };
    EXPECT_EQ(DialogBoxWithGuiFont(ModelInstance(), IDD_NEW_DISC, nullptr, &NewDiscDlgProc,
                                   reinterpret_cast<LPARAM>(&request)),
              IDOK);
    EXPECT_EQ(initial, (std::vector<std::string>{"HOLIDAY_LABEL 0000-0ABC"})) << "the label when there is no title";
    EXPECT_EQ(prompts_->texts,
              (std::vector<std::string>{ModelString(IDS_AMBRYX_NAME_LENGTH), ModelString(IDS_AMBRYX_NAME_LENGTH),
                                        ModelString(IDS_AMBRYX_NAME_LENGTH), ModelString(IDS_AMBRYX_NAME_CHARACTERS)}));
    EXPECT_STREQ(index.header.title, "Summer 2004");

    // Cancel leaves the title; the next opening shows it.
    prompts_->onDialog = [&](HWND dialog, int) {
        initial.push_back(GetDlgItemText(dialog, IDC_NEW_DISC_TITLE));
        Click(dialog, IDCANCEL);
    };
    EXPECT_EQ(DialogBoxWithGuiFont(ModelInstance(), IDD_NEW_DISC, nullptr, &NewDiscDlgProc,
                                   reinterpret_cast<LPARAM>(&request)),
              IDCANCEL);
    EXPECT_EQ(initial.back(), "Summer 2004");
}

TEST_F(NewAmbryxes, DiscWithItsOwnCatalogueIsImportedWithoutFolderChoice)
{
    const std::string e = Disc("e", 0x5678, {"Catalog/70/catalog.dbf", "DCIM/b.jpg", "top.jpg"}, "TRIP");
    NameAs("");
    int imported = 0;
    DirEntryRefCountPtr entry = New(e, &imported);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetPath(), "TRIP") << "named after the label";
    EXPECT_EQ(imported, 1);
    EXPECT_EQ(services_.choices, 0);
    EXPECT_EQ(Catalogue().ImportedDiscCatalogues(), (std::vector<std::string>{e + "/Catalog/70"}));
    ASSERT_EQ(Catalogue().Roots().size(), 1u) << "the import made the root";
    const std::int64_t rootId = RootOf("TRIP");
    EXPECT_TRUE(HasPicture(rootId, "\\DCIM", "b.jpg"));
    EXPECT_TRUE(HasPicture(rootId, "\\", "top.jpg"));
    ASSERT_EQ(services_.descriptionImports.size(), 1u);
    EXPECT_EQ(services_.descriptionImports[0].folders, (std::vector<std::string>{e, "DCIM"}))
        << "every folder with pictures counts as selected";
}

namespace {

// Presses Cancel on the progress dialog of the operation whose title is given.
void CancelProgress(const char* title)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowTitle().toStdString() == title)
            if (auto* cancel = dynamic_cast<QAbstractButton*>(GetDlgItem(widget, IDCANCEL)))
                cancel->click();
}

// A context that calls the hook whenever an entry below a folder is asked for.
class HookedContext : public modeltest::TestDataManagerContext {
public:
    DirEntryRefCountPtr GetEntry(const std::string& path, LPCITEMIDLIST idList,
                                 const RefCountPtr<CVirtualFolder>& folder) override
    {
        if (onEntry && path.find('/') != std::string::npos)
            onEntry(path);
        return TestDataManagerContext::GetEntry(path, idList, folder);
    }
    std::function<void(const std::string& path)> onEntry;
};

} // namespace

TEST_F(NewAmbryxes, CancellingDuringCataloguingLeavesNoRootAndNoEntries)
{
    HookedContext context;
    TestBrowser browser(&context);
    const std::string e = Disc("e", 0x5678, {"DCIM/a.jpg", "DCIM/b.jpg"});
    NameAs("Gone");
    std::vector<std::string> asked;
    context.onEntry = [&](const std::string& path) {
        asked.push_back(path);
        CancelProgress(ModelString(IDS_NEW_AMBRYX));
    };
    EXPECT_FALSE(NewAmbryx(&browser, e, nullptr));
    EXPECT_EQ(asked.front(), "Gone/DCIM/a.jpg") << "cancelled while cataloguing";
    EXPECT_TRUE(context.Catalogue().Roots().empty());
    EXPECT_EQ(context.Catalogue().AssetCount(), 0);
    EXPECT_EQ(context.Catalogue().FolderCount(), 0);
    EXPECT_FALSE(context.IsCached("Gone/DCIM/a.jpg"));
    EXPECT_TRUE(services_.descriptionImports.empty());
}

TEST_F(NewAmbryxes, NoReadyDiscAsksToRetryAndSeveralAreChosenFrom)
{
    std::string root;
    std::unique_ptr<Ambryx> disc;
    prompts_->answer = [&](const std::string&) {
        Disc("late", 0x1111, {"a.jpg"});
        return int{IDRETRY};
    };
    ASSERT_TRUE(LocateDisc(&disc, &root, nullptr, nullptr, IDS_NEW_AMBRYX));
    EXPECT_EQ(prompts_->texts, (std::vector<std::string>{ModelString(IDS_DISC_NOT_READY)}));
    EXPECT_EQ(disc->GetRoot(), Path("late"));

    // Two ready discs: the chooser lists both, and the second is used.
    Disc("second", 0x2222, {"b.jpg"}, "SECOND");
    std::vector<std::string> listed;
    prompts_->onDialog = [&](HWND dialog, int) {
        auto* chooser = dynamic_cast<CMultipleCDAmbryxChooserDialog*>(WidgetFromHandle(dialog));
        ASSERT_TRUE(chooser);
        auto* combo = qobject_cast<QComboBox*>(GetDlgItem(chooser, IDC_AMBRYX_DRIVES));
        ASSERT_TRUE(combo);
        for (int i = 0; i < combo->count(); ++i)
            listed.push_back(combo->itemText(i).toStdString());
        combo->setCurrentIndex(1);
        chooser->OnOK();
    };
    disc.reset();
    root.clear();
    ASSERT_TRUE(LocateDisc(&disc, &root, nullptr, nullptr, IDS_NEW_AMBRYX));
    prompts_->onDialog = {};
    EXPECT_EQ(listed, (std::vector<std::string>{" (" + Path("late") + ")", "SECOND (" + Path("second") + ")"}));
    EXPECT_EQ(root, Path("second"));
    EXPECT_EQ(disc->GetRoot(), Path("second"));

    // Cancel on the not-ready message gives up.
    drives_.Eject(Path("late"));
    drives_.Eject(Path("second"));
    prompts_->answer = [](const std::string&) { return int{IDCANCEL}; };
    disc.reset();
    root.clear();
    EXPECT_FALSE(LocateDisc(&disc, &root, nullptr, nullptr, IDS_NEW_AMBRYX));
    EXPECT_FALSE(disc);
}

TEST_F(NewAmbryxes, ChooserAnswersTheRootItListedWhenAnotherIsUnreadable)
{
    Disc("b", 0x2222, {"b.jpg"}, "B");
    Disc("c", 0x3333, {"c.jpg"}, "C");
    CMultipleCDAmbryxChooserDialog chooser({Path("unreadable"), Path("b"), Path("c")}, nullptr);
    EXPECT_EQ(chooser.GetChosenIndex(), -1);
    EXPECT_EQ(chooser.windowTitle().toStdString(), "Ambryx");
    EXPECT_TRUE(chooser.OnInitDialog());
    auto* combo = qobject_cast<QComboBox*>(GetDlgItem(&chooser, IDC_AMBRYX_DRIVES));
    ASSERT_TRUE(combo);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->setCurrentIndex(1);
    chooser.OnOK();
    EXPECT_EQ(chooser.GetChosenIndex(), 1);
    EXPECT_EQ(chooser.GetChosenRoot(), Path("c"));
}

TEST_F(NewAmbryxes, UpdateRemovesTheDeselectedFoldersFromTheirHighestFolder)
{
    const std::string e = Disc("e", 0x4444, {"DCIM/b.jpg", "DCIM/100/c.jpg", "Other/d.jpg", "Other/Sub/e.jpg"});
    NameAs("Trip");
    ASSERT_TRUE(New(e));
    const std::int64_t rootId = RootOf("Trip");
    ASSERT_TRUE(HasPicture(rootId, "\\Other\\Sub", "e.jpg"));

    // A new picture on the disc; the user deselects DCIM (its sub-folder 100 stays) and the
    // whole branch Other.
    std::filesystem::copy_file(picture_, e + "/DCIM/100/new.jpg");
    std::vector<std::string> preselected;
    services_.chooser = [&](DiscIndex* index) {
        for (std::int32_t i = 0; i < index->folders.GetCount(); ++i) {
            ImageFolder& folder = *index->folders[i];
            if (folder.selected)
                preselected.push_back(folder.name);
            if (std::string(folder.name) != "100")
                folder.selected = 0;
        }
        return true;
    };
    DirEntryRefCountPtr entry = UpdateAmbryx(browser_.get());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetPath(), "Trip");
    EXPECT_EQ(preselected, (std::vector<std::string>{"DCIM", "100", "Other", "Sub"}));
    EXPECT_FALSE(HasPicture(rootId, "\\DCIM", "b.jpg")) << "only the deselected folder's own pictures";
    EXPECT_TRUE(HasPicture(rootId, "\\DCIM\\100", "c.jpg"));
    EXPECT_TRUE(HasPicture(rootId, "\\DCIM\\100", "new.jpg"));
    EXPECT_FALSE(Catalogue().IsFolderSelected(Catalogue().FolderAt(rootId, "\\DCIM").folderId));
    EXPECT_EQ(Catalogue().FolderAt(rootId, "\\Other").folderId, 0) << "the branch from its highest folder";
    EXPECT_EQ(Catalogue().FolderAt(rootId, "\\Other\\Sub").folderId, 0);
    ASSERT_FALSE(browser_->browsedLists.empty());
    EXPECT_EQ(browser_->browsedLists.back(), (std::vector<std::string>{"Trip/DCIM/b.jpg", "Trip/Other"}));
    EXPECT_TRUE(prompts_->texts.empty()) << prompts_->texts.front();
}

TEST_F(NewAmbryxes, UpdateOfADiscNeverAddedIsTold)
{
    Disc("e", 0x4444, {"DCIM/b.jpg"});
    EXPECT_FALSE(UpdateAmbryx(browser_.get()));
    EXPECT_EQ(prompts_->texts, (std::vector<std::string>{ModelString(IDS_AMBRYX_NOT_ADDED)}));
    EXPECT_TRUE(Catalogue().Roots().empty());
}

TEST(AmbryxFolders, TopDeselectedFolderClimbsWhileTheParentLeftTheCatalogue)
{
    DiscIndex index;
    index.folders.SetOwnsItems(true);
    auto add = [&](const char* name, std::int32_t parent, std::int32_t inCatalogue) {
        index.folders.Add(new ImageFolder(name, "", parent, 0));
        index.folders[index.folders.GetCount() - 1]->inCatalogue = inCatalogue;
    };
    add("root", 0, 1); // 0
    add("A", 0, 1);    // 1: still holds a selected folder
    add("A1", 1, 0);   // 2
    add("B", 0, 0);    // 3
    add("B1", 3, 0);   // 4
    add("B2", 4, 0);   // 5
    add("loop", 6, 0); // 6: its own parent
    std::vector<std::int32_t> removals;
    for (std::int32_t i : {2, 5, 4, 6, 99})
        AddTopDeselectedFolder(i, index, &removals);
    EXPECT_EQ(removals, (std::vector<std::int32_t>{2, 3, 6}));
}

TEST_F(NewAmbryxes, PicturesWhoseTypeCarriesTheStandardFieldSetHaveTheirMetadataRead)
{
    const std::string e = Disc("e", 0x4444, {"DCIM/b.jpg"});
    const std::string other = Disc("f", 0x5555, {"DCIM/c.jpg"});
    Image probe(*GetFolderModelPlugIns().GetManager(), (e + "/DCIM/b.jpg").c_str());
    Context().AddImageType(77, probe.GetFormatCode(), true);
    const FILETIME embedded = U64ToFileTime(126'227'808'000'000'000ull);
    Context().SetEmbeddedExifDate(embedded);

    NameAs("Plain");
    ASSERT_TRUE(New(other));
    EXPECT_EQ(Context().WholeMetadataReads(), 0) << "the file type carries no such field set";

    Context().AddStandardFieldSet(13, 6);
    NameAs("Meta");
    ASSERT_TRUE(New(e));
    EXPECT_EQ(Context().WholeMetadataReads(), 1);
    const CDBAssetRec picture = Catalogue().FindAsset(Catalogue().FolderAt(RootOf("Meta"), "\\DCIM").folderId, "b.jpg");
    EXPECT_EQ(FileTimeToU64(picture.databaseDate.ToFileTime()), FileTimeToU64(embedded));
    EXPECT_EQ(picture.width, 24);
}
