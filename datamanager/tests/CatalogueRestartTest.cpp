// A picture's catalogue edits across a restart of the program: the edits are made through the
// calls the browser's commands make, the program's catalogue session ends as it does at exit
// (the data-manager context, the folder model and the catalogue service go), and a fresh
// session on the same catalogue files reads them back, by browsing the picture's folder and
// through the category query. And the thumbnails' text badge of a picture follows its edits
// within the run that makes them.

#include "datamanager/DataManagerContext.h"

#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/service/BusinessConnection.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/service/CommunicationLayer.h"
#include "core/DBStatus.h"
#include "core/ThreadLib.h"
#include "datamanager/BrowseAndScanManager.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/metadata/MetadataManager.h"
#include "datamanager/tests/DataManagerTestSupport.h"
#include "model/Category.h"
#include "model/VirtualFolder.h"
#include "model/testing/TestContext.h"
#include "platform/base/Time.h"
#include "platform/files/Paths.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr int kKeywordsGroup = 2;
constexpr int kKeywordsField = 22;
constexpr int kCatalogueOpened = 622; // the catalogue's answer to a create when it exists already

// One run of the program as far as the catalogue goes: the folder model, the catalogue service
// with the business layer's connections, the catalogue opened (or made) in its folder, and a
// data-manager context over it. Ending it ends them in the order the program's exit does.
class ProgramSession {
public:
    ProgramSession(const std::string& catalogueFolder, modeltest::TestPlugIns* plugIns)
        : modelScope_(plugIns), db_(catalogueFolder, &layer_.GetProtocols())
    {
        manager_.SetConnectionFactory(BusinessConnectionFactory());
        CConnectionManager::Timing timing;
        timing.shutdownRoundSleepMilliseconds = 0;
        manager_.SetTiming(timing);
        started_ = layer_.Start(nullptr) == 1;
        EXPECT_TRUE(started_);
        const int opened = started_ ? layer_.CreateCatalog(&db_) : 0;
        EXPECT_TRUE(opened == DB_SERVICE_SUCCESS || opened == kCatalogueOpened) << opened;
        context = std::make_unique<DataManager::CDataManagerContext>(catalogueFolder, "", &layer_.GetProtocols());
    }
    ~ProgramSession()
    {
        context->Shutdown();
        context.reset();
        if (started_)
            layer_.Shutdown();
    }

    // The picture as browsing its folder lists it.
    DirEntryRefCountPtr BrowseFolderFor(const std::string& picture)
    {
        CDirRefTable entries;
        BrowseSwitches switches;
        const std::string folder = std::filesystem::path(picture).parent_path().string();
        EXPECT_EQ(context->BrowseFolder(folder, nullptr, entries, switches), 0);
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            if (entries[i]->GetPath() == picture)
                return entries[i];
        ADD_FAILURE() << picture << " is not listed in its folder";
        return {};
    }
    // The picture's folder browsed and its members scanned, as the browser does after every
    // browse (here in the calling thread).
    void BrowseAndScan(const std::string& picture)
    {
        DataManager::CBrowseParam request;
        request.entries.Add(context->GetEntry(std::filesystem::path(picture).parent_path().string()));
        DataManager::CScanParam options;
        EXPECT_EQ(context->GetBrowseAndScanManager()->ScanEntriesNow(request, &options, nullptr, {}), 1);
    }
    // The picture as the category query lists it.
    DirEntryRefCountPtr QueryCategoryFor(std::int64_t categoryId, const std::string& picture)
    {
        DataManager::AssetListQuery query;
        query.categoryIds.push_back(categoryId);
        query.queryFlags = 0x0400;
        CDirRefTable entries;
        EXPECT_TRUE(context->GetDBFSAccess()->GetEntriesInCategories(query, &entries));
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            if (entries[i]->GetPath() == picture)
                return entries[i];
        ADD_FAILURE() << picture << " is not listed in its category";
        return {};
    }

    std::unique_ptr<DataManager::CDataManagerContext> context;

private:
    modeltest::FolderModelScope modelScope_;
    ChangeNoticeQueue queue_;
    CConnectionManager manager_;
    CDBCommunicationLayer layer_{manager_, queue_, false};
    CLocalDatabase db_;
    bool started_ = false;
};

// The keywords pane's write: the names become the picture's keywords (added to the catalogue's
// list when new), none clears them.
void WriteKeywords(DataManager::CDataManagerContext& context, const DirEntryRefCountPtr& entry,
                   const std::vector<std::string>& names)
{
    DataManager::CMetadataManager* metadata = context.GetMetadataManager();
    ASSERT_NE(metadata, nullptr);
    std::vector<std::int64_t> ids;
    for (const std::string& name : names) {
        std::int64_t id = 0;
        metadata->AddLookupListItem(name, &id);
        ASSERT_NE(id, 0) << name;
        ids.push_back(id);
    }
    std::vector<CDBLookupListItemRec> master;
    ASSERT_TRUE(metadata->GetLookupListItems(&master));
    LookupItemList assigned;
    for (const CDBLookupListItemRec& record : master)
        if (std::find(ids.begin(), ids.end(), record.itemId) != ids.end())
            assigned.push_back(record);
    MetadataValue value;
    ASSERT_TRUE(value.SetBuffer(assigned, context.GetMetadataField(kKeywordsGroup, kKeywordsField)));
    entry->SetPropertyValue(kKeywordsGroup, kKeywordsField, value, kSetFileAndCatalogue);
}

// What the browser shows of a picture's catalogue fields.
struct Shown {
    int rating = 0;
    std::string caption;
    std::vector<std::string> keywords;
    bool inCategory = false; // the category's tick
    bool categoryBadge = false;
};

Shown Read(DataManager::CDataManagerContext& context, const DirEntryRefCountPtr& entry, std::int64_t categoryId)
{
    Shown shown;
    shown.rating = entry->GetRating(kLoadCatalogueOnly);
    shown.caption = entry->GetCaption(kLoadCatalogueOnly);
    MetadataValue value;
    LookupItemList keywords;
    if (entry->GetPropertyValue(kKeywordsGroup, kKeywordsField, &value, kLoadCatalogueOnly) &&
        value.GetBuffer(&keywords))
        for (const CDBLookupListItemRec& keyword : keywords)
            shown.keywords.push_back(keyword.value.empty() ? keyword.key : keyword.value);
    shown.categoryBadge = entry->IsInCategory(false) != 0;
    CDirRefTable entries;
    entries.Add(entry);
    std::vector<CategoryStatus> statuses;
    context.GetCategoryManager()->GetCategoryStatus(&entries, &statuses);
    shown.inCategory = std::any_of(statuses.begin(), statuses.end(), [&](const CategoryStatus& status) {
        return status.categoryId == categoryId && status.status != 0;
    });
    return shown;
}

class CatalogueRestartTest : public ::testing::Test {
protected:
    CatalogueRestartTest() { uitest::TestApplication(); }

    void SetUp() override
    {
        openedThreads = ThreadLib::Initialize() != 0; // the model may have opened them
        plugIns.AddDecoderFormat("jpg", 0);
        picture = folder.path() + "/pictures/seaside/beach.jpg";
        std::filesystem::create_directories(std::filesystem::path(picture).parent_path());
        std::ofstream(picture) << "not much of a picture";
    }
    void TearDown() override
    {
        if (openedThreads)
            ThreadLib::Shutdown();
    }

    void ExpectShown(const Shown& shown, const char* how)
    {
        EXPECT_EQ(shown.rating, 5) << how;
        EXPECT_EQ(shown.caption, "Sunset at the pier") << how;
        EXPECT_EQ(shown.keywords, std::vector<std::string>{"seaside"}) << how;
        EXPECT_TRUE(shown.inCategory) << how;
        EXPECT_TRUE(shown.categoryBadge) << how;
    }

    modeltest::TestPlugIns plugIns;
    modeltest::TestVolumes volumes;
    modeltest::VolumesScope volumesScope{&volumes};
    testsupport::TempDir folder{"lumvex-catalogue-restart"};
    std::string picture;
    bool openedThreads = false;
};

TEST_F(CatalogueRestartTest, EditsAreInTheCatalogueWhenMadeAndShownAfterARestart)
{
    const std::string catalogueFolder = folder.path() + "/Main";
    // The catalogue's files as they stand when the edits have returned, before the exit
    // closes anything: what a run that ends without its exit leaves.
    const std::string asEdited = folder.path() + "/AsEdited";
    std::int64_t people = 0;
    {
        ProgramSession session(catalogueFolder, &plugIns);
        DataManager::CDataManagerContext& context = *session.context;
        DirEntryRefCountPtr entry = session.BrowseFolderFor(picture);
        ASSERT_TRUE(entry);

        // The rating command, the caption field of the properties pane, a keyword typed anew
        // there, and the category ticked in the Organize pane.
        entry->SetRating(5, kSetCatalogue);
        entry->SetCaption("Sunset at the pier", kSetCatalogue);
        WriteKeywords(context, entry, {"seaside"});
        ASSERT_FALSE(HasFatalFailure());

        std::unique_ptr<CategoryDatabase> categories = context.OpenCategoryDatabase("");
        ASSERT_NE(categories, nullptr);
        CDBCategoryRootRec root;
        root.name = "People";
        ASSERT_EQ(categories->AddCategoryRoot(&root, &people, true), DB_SERVICE_SUCCESS);
        CDirRefTable ticked;
        ticked.Add(entry);
        context.GetCategoryManager()->AssignEntries(people, &ticked, {});

        ExpectShown(Read(context, entry, people), "in the run that made the edits");
        std::filesystem::copy(catalogueFolder, asEdited, std::filesystem::copy_options::recursive);
    }
    for (const std::string& catalogue : {asEdited, catalogueFolder}) {
        SCOPED_TRACE(catalogue);
        // As the user goes after the restart: the picture's folder first, then the category.
        ProgramSession session(catalogue, &plugIns);
        DirEntryRefCountPtr browsed = session.BrowseFolderFor(picture);
        ASSERT_TRUE(browsed);
        ExpectShown(Read(*session.context, browsed, people), "browsing the folder after a restart");
        DirEntryRefCountPtr listed = session.QueryCategoryFor(people, picture);
        ASSERT_TRUE(listed);
        ExpectShown(Read(*session.context, listed, people), "in the category after a restart");
    }
}

// A folder whose name holds a backslash is catalogued like any other: its picture's rating and
// caption are there after a restart (they were shown in the run that made them, then lost).
TEST_F(CatalogueRestartTest, APictureInAFolderNamedWithABackslashKeepsItsEditsAfterARestart)
{
    const std::string catalogueFolder = folder.path() + "/Main";
    const std::string song = folder.path() + "/pictures/AC\\DC/live.jpg";
    std::filesystem::create_directories(std::filesystem::path(song).parent_path());
    std::ofstream(song) << "not much of a picture";
    {
        ProgramSession session(catalogueFolder, &plugIns);
        DirEntryRefCountPtr entry = session.BrowseFolderFor(song);
        ASSERT_TRUE(entry);
        entry->SetRating(4, kSetCatalogue);
        entry->SetCaption("Encore", kSetCatalogue);
        EXPECT_GT(entry->GetAssetID(1), 0);
    }
    ProgramSession session(catalogueFolder, &plugIns);
    DirEntryRefCountPtr browsed = session.BrowseFolderFor(song);
    ASSERT_TRUE(browsed);
    EXPECT_EQ(browsed->GetRating(kLoadCatalogueOnly), 4);
    EXPECT_EQ(browsed->GetCaption(kLoadCatalogueOnly), "Encore");
}

// Browsing a folder catalogues the folders above it; each is a folder of the catalogue, never a
// file of unknown type (which the uncategorised search listed among the pictures).
TEST_F(CatalogueRestartTest, FoldersCataloguedWhileBrowsingAreFolders)
{
    const std::string catalogueFolder = folder.path() + "/Main";
    const std::string seaside = std::filesystem::path(picture).parent_path().string();
    std::int64_t folderAsset = 0, holder = 0;
    {
        ProgramSession session(catalogueFolder, &plugIns);
        ASSERT_TRUE(session.BrowseFolderFor(picture));
        RefCountPtr<CVirtualFolder> own, above;
        session.context->GetEntry(seaside)->OpenAsFolder(own);
        session.context->GetEntry(std::filesystem::path(seaside).parent_path().string())->OpenAsFolder(above);
        ASSERT_TRUE(own && above);
        std::int64_t ownId = 0;
        ASSERT_TRUE(own->GetDatabaseIDs(&ownId, &folderAsset, session.context.get(), 1));
        ASSERT_TRUE(above->GetDatabaseIDs(&holder, nullptr, session.context.get(), 1));
    }
    ASSERT_GT(folderAsset, 0);
    CDBConnection connection;
    ASSERT_EQ(connection.Connect(catalogueFolder.c_str(), DB_MODE_SHARED), DB_STATUS_SUCCESS);
    CollectionClass<CDBAssetRec> listed(true);
    ASSERT_EQ(connection.GetCore().GetCatalog()->Asset().GetAssetsInFolder(holder, &listed), DB_STATUS_SUCCESS);
    bool found = false;
    for (std::int32_t i = 0; i < listed.GetCount(); ++i)
        if (listed.GetAt(i)->assetId == folderAsset) {
            found = true;
            EXPECT_EQ(listed.GetAt(i)->name, "seaside");
            EXPECT_EQ(listed.GetAt(i)->fileTypeId, 1);
        }
    EXPECT_TRUE(found);
}

// The thumbnails' text badge, shown when the window's thumbnail options ask for it, follows a
// title and a keyword as they are written and as they are taken away again, in the run that
// writes them (a restart reads it afresh anyway).
TEST_F(CatalogueRestartTest, TheTextBadgeFollowsATitleAndAKeywordAsTheyAreWritten)
{
    ProgramSession session(folder.path() + "/Main", &plugIns);
    DataManager::CDataManagerContext& context = *session.context;
    dmtest::RecordingWindow window;
    {
        LockHolder<CThumbnailOptions> thumbnails(window.GetOptions()->GetThumbnailOptions());
        thumbnails->SetOverlayFlag(0, 1);
    }
    context.SetWindow(&window);
    DirEntryRefCountPtr entry = session.BrowseFolderFor(picture);
    ASSERT_TRUE(entry);
    // Only a catalogued picture keeps a title or a keyword: the rating puts it there.
    entry->SetRating(3, kSetCatalogue);
    EXPECT_EQ(entry->GetDatabaseStateFlag(), 0) << "no title, no keyword";

    struct Step {
        const char* what;
        std::function<void()> write;
        int badge;
    };
    const Step steps[] = {
        {"a title", [&] { entry->SetCaption("Sunset at the pier", kSetCatalogue); }, 1},
        {"the title taken away", [&] { entry->SetCaption("", kSetCatalogue); }, 0},
        {"a keyword", [&] { WriteKeywords(context, entry, {"seaside"}); }, 1},
        {"the keyword taken away", [&] { WriteKeywords(context, entry, {}); }, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.write();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(entry->GetDatabaseStateFlag(), step.badge);
    }
    context.SetWindow(nullptr);
}

// The file's creation time is its own fact; the catalogue's creation date is the
// catalogue's (set there, or taken in from elsewhere). A file replaced on disk, as an editor
// saves it, has a new creation time, size and modified time: browsing its folder and the scan
// that follows take in the size and modified time, and the catalogue's date stays, in the run
// that set it and after a restart. A picture that the scan catalogues anew takes its file's
// creation time.
TEST_F(CatalogueRestartTest, TheCataloguesCreationDateOutlastsBrowsesAndScansOfTheChangedFile)
{
    const std::string catalogueFolder = folder.path() + "/Main";
    const FILETIME catalogued = FileTimeFromUnix(1083827289); // 2004-05-06 07:08:09
    int saves = 0;
    auto replaceOnDisk = [&](const std::string& path, const std::string& content) {
        const std::string saved = path + ".new";
        std::ofstream(saved) << content;
        const struct timespec later[2] = {{time(nullptr) + 100 * ++saves, 0}, {time(nullptr) + 100 * saves, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, saved.c_str(), later, 0), 0);
        std::filesystem::rename(saved, path);
    };
    auto fileCreated = [](const std::string& path) {
        files::FileFacts facts;
        EXPECT_EQ(files::GetFileFacts(path, &facts), ERROR_SUCCESS) << path;
        return FileTimeToU64(facts.created);
    };
    // The catalogue keeps milliseconds.
    auto expectSameDate = [](ULONGLONG shown, ULONGLONG expected, const std::string& what) {
        EXPECT_LT(shown > expected ? shown - expected : expected - shown, 10000u) << what;
    };
    auto expectCatalogued = [&](const DirEntryRefCountPtr& entry, std::size_t size, const char* when) {
        FILETIME created{};
        ASSERT_TRUE(entry->GetCreatedTime(&created, kLoadCatalogueAgain)) << when;
        EXPECT_EQ(FileTimeToU64(created), FileTimeToU64(catalogued)) << when << ": the catalogue's date";
        double stored = 0;
        EXPECT_TRUE(entry->GetSize(&stored, kLoadCatalogueAgain)) << when;
        EXPECT_EQ(stored, static_cast<double>(size)) << when << ": the file's size is taken in";
    };
    if (fileCreated(picture) == 0)
        GTEST_SKIP() << "the file system keeps no creation times";
    const std::string harbour = std::filesystem::path(picture).replace_filename("harbour.jpg").string();
    {
        ProgramSession session(catalogueFolder, &plugIns);
        DirEntryRefCountPtr entry = session.context->GetEntry(picture);
        ASSERT_TRUE(entry);
        ASSERT_NE(entry->GetAssetID(kLoadCatalogueAgain), 0) << "the picture is catalogued";
        entry->SetCreatedTime(catalogued, kSetCatalogue);

        replaceOnDisk(picture, "a retouched picture");
        std::ofstream(harbour) << "a new picture";
        session.BrowseAndScan(picture);
        expectCatalogued(entry, 19, "after a browse and scan of the changed file");
        DirEntryRefCountPtr added = session.context->GetEntry(harbour);
        ASSERT_NE(added->GetAssetID(kLoadCatalogueOnly), 0) << "the scan catalogued the new picture";
        FILETIME created{};
        ASSERT_TRUE(added->GetCreatedTime(&created, kLoadCatalogueAgain));
        expectSameDate(FileTimeToU64(created), fileCreated(harbour), "a new picture takes its file's creation time");
    }
    replaceOnDisk(picture, "retouched again between two runs");
    ProgramSession session(catalogueFolder, &plugIns);
    session.BrowseAndScan(picture);
    DirEntryRefCountPtr entry = session.context->GetEntry(picture);
    ASSERT_TRUE(entry);
    FILETIME shown{};
    ASSERT_TRUE(entry->GetCreatedTime(&shown, kLoadCatalogueThenSource));
    EXPECT_EQ(FileTimeToU64(shown), FileTimeToU64(catalogued)) << "the date the browser shows after a restart";
    expectCatalogued(entry, 32, "after a restart, a browse and a scan");
}

} // namespace
