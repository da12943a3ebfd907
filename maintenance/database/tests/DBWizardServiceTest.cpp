// The steps over the catalogue service and real catalogues: an export as a catalogue copy and as
// an exchange document imports back with the same records, a document of another version imports
// nothing, and the optimisation removes what is gone but keeps what lies on an absent medium.
#include "maintenance/database/DBWizardResources.h"
#include "maintenance/database/DBWizardSteps.h"
#include "maintenance/database/EarlierCatalogues.h"
#include "maintenance/exchange/LegacyConverters.h"

#include "catalogue/operations/LegacyCatalogConverter.h"

#include "catalogue/service/BusinessConnection.h"
#include "catalogue/service/CommunicationLayer.h"
#include "core/DBStatus.h"
#include "core/ThreadLib.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/FileTypeRegistration.h"
#include "datamanager/metadata/MetadataManager.h"
#include "model/Category.h"
#include "model/testing/TestContext.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

class DBWizardServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(ThreadLib::Initialize(), 0u);
        manager.SetConnectionFactory(BusinessConnectionFactory());
        CConnectionManager::Timing timing;
        timing.shutdownRoundSleepMilliseconds = 0;
        manager.SetTiming(timing);
        ASSERT_EQ(layer.Start(nullptr), 1);
    }
    void TearDown() override
    {
        layer.Shutdown();
        ThreadLib::Shutdown();
    }

    std::string Catalogue(const std::string& name) { return folder.file(name) + "/"; }

    // A catalogue with one folder of pictures whose files exist; the asset ids.
    std::vector<std::int64_t> MakeCatalogue(const std::string& name, const std::string& photos,
                                            const std::vector<std::string>& pictures)
    {
        CLocalDatabase db(Catalogue(name), &layer.GetProtocols());
        EXPECT_EQ(layer.CreateCatalog(&db), DB_SERVICE_SUCCESS);
        std::vector<std::int64_t> ids;
        if (photos.empty())
            return ids;
        CDBFolderRootRec root;
        root.name = photos;
        root.systemPath = photos;
        root.rootType = "Local";
        std::int64_t top = 0;
        EXPECT_EQ(layer.AddFolderRoot(&db, &root, &top), DB_SERVICE_SUCCESS);
        for (const std::string& picture : pictures) {
            const std::string path = photos + "/" + picture;
            const std::string parent = std::filesystem::path(path).parent_path().string();
            std::filesystem::create_directories(parent);
            std::ofstream(path) << "picture";
            int created = 0;
            std::int64_t folderId = 0;
            // Folders are named by their path below the root.
            const std::string below = parent.substr(photos.size());
            EXPECT_EQ(layer.GetFolderID(&db, root.folderRootId, below.c_str(), 1, 0, &created, &folderId),
                      DB_SERVICE_SUCCESS);
            CDBAssetRec asset;
            asset.folderId = folderId;
            asset.name = std::filesystem::path(path).filename().string();
            asset.fileTypeId = 2;
            EXPECT_EQ(layer.AddAsset(&db, &asset), DB_SERVICE_SUCCESS);
            ids.push_back(asset.assetId);
        }
        return ids;
    }

    // The names of the catalogue's pictures, sorted.
    std::vector<std::string> Names(const std::string& name)
    {
        const std::string dump = testsupport::RunTool({"/usr/bin/perl", "/usr/bin/dbf_dump", "--fs", "|", "--fields",
                                                       "NAME,FILE_TP_ID", Catalogue(name) + "Asset.dbf"},
                                                      "", folder.file("dump.txt"));
        std::vector<std::string> names;
        std::istringstream lines(dump);
        // Folders are records too; pictures are of type 2 here.
        for (std::string line; std::getline(lines, line);)
            if (line.size() > 2 && line.compare(line.size() - 2, 2, "|2") == 0)
                names.push_back(line.substr(0, line.size() - 2));
        std::sort(names.begin(), names.end());
        return names;
    }

    void Prepare(DBWizardState& state, int mode, const std::string& catalogue)
    {
        state.mode = mode;
        state.catalogueFolder = Catalogue(catalogue);
        state.registryKey = "Software\\Qor Systems\\Lumvex\\70\\DBMaint";
    }

    testsupport::TempDir folder{"lumvex-dbwizard-service"};
    ChangeNoticeQueue queue;
    CConnectionManager manager;
    CDBCommunicationLayer layer{manager, queue, false};
};

} // namespace

TEST_F(DBWizardServiceTest, ExportsAsACopyAndAsADocumentAndImportsBoth)
{
    const std::string photos = folder.file("photos");
    const std::vector<std::int64_t> ids = MakeCatalogue("Main", photos, {"a.jpg", "b.jpg", "Trip/c.jpg"});
    ASSERT_EQ(Names("Main"), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));

    // The whole catalogue as a compressed copy.
    DBWizardState copy;
    Prepare(copy, kDBWizardExport, "Main");
    copy.path = folder.file("Export");
    auto catalogue = MakeServiceCatalogue(copy, nullptr, layer);
    EXPECT_EQ(ExportCatalogueStep(copy, *catalogue, nullptr), 1);
    EXPECT_EQ(copy.result, 0);
    EXPECT_TRUE(std::filesystem::exists(folder.file("Export/Asset.dbf")));

    // Two selected pictures as an exchange document.
    DBWizardState text;
    Prepare(text, kDBWizardExport, "Main");
    text.path = folder.file("Text");
    std::filesystem::create_directories(text.path);
    text.textFormat = true;
    text.selectionOnly = true;
    text.includeSelectedItems = true;
    text.includeKeywords = true;
    text.textFileName = "list.txt";
    text.selectionKind = 1;
    text.selectionIds = ids.data();
    text.selectionCount = 2;
    catalogue = MakeServiceCatalogue(text, nullptr, layer);
    EXPECT_EQ(ExportCatalogueStep(text, *catalogue, nullptr), 1);
    EXPECT_EQ(text.result, 0);
    const std::string document = folder.file("Text/list.txt");
    EXPECT_EQ(testsupport::RunToolAnswer({"/usr/bin/xmllint", "--noout", document}).output, "");

    // Each into an empty catalogue.
    MakeCatalogue("FromCopy", "", {});
    DBWizardState fromCopy;
    Prepare(fromCopy, kDBWizardImport, "FromCopy");
    fromCopy.path = folder.file("Export");
    catalogue = MakeServiceCatalogue(fromCopy, nullptr, layer);
    ImportCatalogueStep(fromCopy, *catalogue, nullptr);
    EXPECT_EQ(fromCopy.result, 0) << fromCopy.errorText;
    EXPECT_EQ(Names("FromCopy"), Names("Main"));

    MakeCatalogue("FromText", "", {});
    DBWizardState fromText;
    Prepare(fromText, kDBWizardImport, "FromText");
    fromText.path = document;
    fromText.textFormat = true;
    catalogue = MakeServiceCatalogue(fromText, nullptr, layer);
    ImportCatalogueStep(fromText, *catalogue, nullptr);
    EXPECT_EQ(fromText.result, 0) << fromText.errorText;
    EXPECT_EQ(Names("FromText"), (std::vector<std::string>{"a.jpg", "b.jpg"}));

    // A document of another version imports nothing and says so.
    std::ifstream in(document);
    std::stringstream written;
    written << in.rdbuf();
    std::string other = written.str();
    const std::size_t at = other.find("Version=\"");
    ASSERT_NE(at, std::string::npos);
    other.replace(at, std::string("Version=\"").size(), "Version=\"0.");
    std::ofstream(folder.file("other.txt")) << other;
    MakeCatalogue("Refused", "", {});
    DBWizardState refused;
    Prepare(refused, kDBWizardImport, "Refused");
    refused.path = folder.file("other.txt");
    refused.textFormat = true;
    catalogue = MakeServiceCatalogue(refused, nullptr, layer);
    ImportCatalogueStep(refused, *catalogue, nullptr);
    EXPECT_EQ(refused.result, 1);
    EXPECT_EQ(refused.errorText, DBWizardText(IDS_IMPORT_BAD_TEXT_FILE));
    EXPECT_TRUE(Names("Refused").empty());
}

TEST_F(DBWizardServiceTest, OptimisingRemovesWhatIsGoneAndKeepsWhatIsOnAnAbsentMedium)
{
    const std::string photos = folder.file("photos");
    std::vector<std::string> pictures;
    for (int i = 0; i < 40; ++i)
        pictures.push_back("Trip/p" + std::to_string(i) + ".jpg");
    pictures.push_back("kept.jpg");
    pictures.push_back("gone.jpg");
    MakeCatalogue("Main", photos, pictures);
    // A medium that was catalogued and is not in now.
    const std::string card = folder.file("media/CARD");
    {
        CLocalDatabase db(Catalogue("Main"), &layer.GetProtocols());
        CDBFolderRootRec root;
        root.name = card;
        root.systemPath = card;
        root.rootType = "Local";
        std::int64_t top = 0;
        ASSERT_EQ(layer.AddFolderRoot(&db, &root, &top), DB_SERVICE_SUCCESS);
        int created = 0;
        std::int64_t folderId = 0;
        ASSERT_EQ(layer.GetFolderID(&db, root.folderRootId, "/DCIM", 1, 0, &created, &folderId), DB_SERVICE_SUCCESS);
        CDBAssetRec asset;
        asset.folderId = folderId;
        asset.name = "card.jpg";
        asset.fileTypeId = 2;
        ASSERT_EQ(layer.AddAsset(&db, &asset), DB_SERVICE_SUCCESS);
    }
    std::filesystem::create_directories(folder.file("media"));
    std::filesystem::remove_all(photos + "/Trip");
    std::filesystem::remove(photos + "/gone.jpg");
    const auto before = std::filesystem::file_size(Catalogue("Main") + "Asset.dbf");

    DBWizardState state;
    Prepare(state, kDBWizardOptimise, "Main");
    state.removeOrphans = true;
    state.optimise = true;
    OrphanRule rule;
    rule.mountBases = {folder.file("media")};
    // The callbacks post from the service's threads.
    std::mutex lock;
    std::vector<std::pair<UINT, int>> posted;
    DBWizardPoster post = [&](const DBWizardMessage& m) {
        std::lock_guard<std::mutex> hold(lock);
        posted.emplace_back(m.message, m.wparam);
    };
    auto catalogue = MakeServiceCatalogue(state, post, layer);
    OptimizeCatalogueStep(state, *catalogue, post, rule);
    catalogue.reset();
    // Each stage of the optimisation makes its own line current as its reports arrive: the
    // compaction of tables, of memos and the thumbnails, lines 4 to 6 after the orphans' three.
    const auto at = [&](int line) {
        return std::find(posted.begin(), posted.end(), std::make_pair(UINT(kLineCurrentByIndex), line)) -
               posted.begin();
    };
    EXPECT_LT(at(3), at(4));
    EXPECT_LT(at(4), at(5));
    EXPECT_LT(at(5), static_cast<long>(posted.size()));
    EXPECT_EQ(state.result, 0);
    EXPECT_TRUE(state.restartNeeded);
    EXPECT_EQ(Names("Main"), (std::vector<std::string>{"card.jpg", "kept.jpg"}));
    EXPECT_LT(std::filesystem::file_size(Catalogue("Main") + "Asset.dbf"), before);
}

// A request the service turns away ends the step at once; the handle it was given stays the
// step's and goes with it (the leak checker sees any that is left).
TEST_F(DBWizardServiceTest, ARequestTheServiceRefusesEndsTheStepAndLeavesNothingBehind)
{
    MakeCatalogue("Main", "", {});
    DBWizardState state;
    Prepare(state, kDBWizardOptimise, "Main");
    auto catalogue = MakeServiceCatalogue(state, nullptr, layer);
    layer.Shutdown();
    EXPECT_EQ(catalogue->Optimise(1), 1059);
    std::vector<OrphanCandidate> orphans;
    EXPECT_EQ(catalogue->CheckOrphans(&orphans), 1059);
}

namespace {

// The conversion's temporary folders go below a temporary folder of the case's own, so that
// what is left there afterwards is this run's alone.
class ConvertStepTest : public DBWizardServiceTest {
protected:
    void SetUp() override
    {
        DBWizardServiceTest::SetUp();
        RegisterLegacyConverters();
        const char* old = std::getenv("TMPDIR");
        oldTemp = old ? old : "";
        hadTemp = old != nullptr;
        std::filesystem::create_directories(temp);
        setenv("TMPDIR", temp.c_str(), 1);
    }
    void TearDown() override
    {
        if (hadTemp)
            setenv("TMPDIR", oldTemp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        SetLegacyConverterFactory(nullptr);
        DBWizardServiceTest::TearDown();
    }

    std::string Copy(const std::string& name)
    {
        const std::string path = folder.file(name);
        std::filesystem::copy_file(std::string(LUMVEX_LEGACY_DATA_DIR) + "/" + name, path);
        return path;
    }

    // The names of the catalogue's records that begin with prefix.
    int CountNames(const std::string& name, const std::string& prefix)
    {
        const std::string dump = testsupport::RunTool(
            {"/usr/bin/perl", "/usr/bin/dbf_dump", "--fields", "NAME", Catalogue(name) + "Asset.dbf"}, "",
            folder.file("names.txt"));
        std::istringstream lines(dump);
        int count = 0;
        for (std::string line; std::getline(lines, line);)
            count += line.compare(0, prefix.size(), prefix) == 0;
        return count;
    }

    bool TempIsEmpty() { return std::filesystem::is_empty(temp); }

    std::string temp = folder.file("tmp");
    std::string oldTemp;
    bool hadTemp = false;
};

} // namespace

TEST_F(ConvertStepTest, LegacyImageDatabaseComesIntoTheCatalogueAndLeavesNothingBehind)
{
    const std::string source = Copy("sample.ddf");
    const std::string before = testsupport::ReadFile(source);
    MakeCatalogue("Main", "", {});
    DBWizardState state;
    Prepare(state, kDBWizardConvert, "Main");
    state.conversionKind = kConvertImageDB;
    state.foundPaths[kConvertImageDB] = source;
    state.optimise = true;
    // The converted pictures carry no image type this run knows: nothing is listed for a rescan.
    state.rebuildThumbnails = true;
    std::mutex lock;
    std::vector<std::pair<UINT, int>> posted;
    DBWizardPoster post = [&](const DBWizardMessage& m) {
        std::lock_guard<std::mutex> hold(lock);
        posted.emplace_back(m.message, m.wparam);
    };
    auto catalogue = MakeServiceCatalogue(state, post, layer);
    ConvertCatalogueStep(state, *catalogue, post);
    catalogue.reset();

    EXPECT_EQ(state.result, 0) << state.errorText;
    // The kept sample: the folder "Photos" with twenty pictures and one whose name was written
    // in the old code page.
    EXPECT_EQ(CountNames("Main", "IMG"), 20);
    EXPECT_EQ(CountNames("Main", "Photos"), 1);
    EXPECT_EQ(CountNames("Main", "中文.jpg"), 1);
    EXPECT_EQ(testsupport::ReadFile(source), before) << "the source is only read";
    EXPECT_TRUE(TempIsEmpty());
    // Create, convert, import, delete, rebuild, optimise and albums: each line ends done.
    for (int line = 0; line < 7; ++line)
        EXPECT_NE(std::find(posted.begin(), posted.end(), std::make_pair(UINT(kLineDoneByIndex), line)), posted.end())
            << line;
}

TEST_F(ConvertStepTest, DamagedSourceFailsAndLeavesTheCatalogueAndTheTemporaryFolderClean)
{
    struct Case {
        std::string source;
        int kind;
    } cases[] = {{"cyclic.ddf", kConvertImageDB}, {"truncated.ddf", kConvertImageDB}};
    MakeCatalogue("Main", "", {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string source = Copy(c.source);
        DBWizardState state;
        Prepare(state, kDBWizardConvert, "Main");
        state.conversionKind = c.kind;
        state.foundPaths[c.kind] = source;
        auto catalogue = MakeServiceCatalogue(state, nullptr, layer);
        ConvertCatalogueStep(state, *catalogue, nullptr);
        catalogue.reset();
        EXPECT_EQ(state.result, 1);
        EXPECT_EQ(state.errorText, DBWizardText(IDS_CANNOT_CONVERT));
        EXPECT_EQ(CountNames("Main", "IMG"), 0);
        EXPECT_TRUE(TempIsEmpty());
    }
}

// The tidying's calls on a real catalogue: an excluded folder's full path leads back to the
// folder, whose pictures the exclusion drops; the rating is written alone.
TEST_F(DBWizardServiceTest, TheTidyingCallsReachTheCatalogue)
{
    const std::string photos = folder.file("photos");
    const std::vector<std::int64_t> ids = MakeCatalogue("Main", photos, {"a.jpg", "old/raw/b.jpg", "old/c.jpg"});
    DBWizardState state;
    Prepare(state, kDBWizardConvert, "Main");
    auto catalogue = MakeServiceCatalogue(state, nullptr, layer);
    using Side = DBWizardCatalogue::Side;
    std::vector<CDBFolderRootRec> roots;
    EXPECT_NE(catalogue->FolderRoots(Side::Current, &roots), kDBWizardSuccess) << "no connection yet";
    ASSERT_EQ(catalogue->OpenExclusive(), kDBWizardSuccess);
    ASSERT_EQ(catalogue->FolderRoots(Side::Current, &roots), kDBWizardSuccess);
    ASSERT_EQ(roots.size(), 1u);
    const std::int64_t root = roots[0].folderRootId;
    std::int64_t top = 0, raw = 0;
    EXPECT_EQ(catalogue->RootFolderId(Side::Current, root, &top), kDBWizardSuccess);
    EXPECT_NE(top, 0);
    ASSERT_EQ(catalogue->FolderIdOfPath(Side::Current, root, "/old/raw", &raw), kDBWizardSuccess);
    ASSERT_EQ(catalogue->SetFolderExclusion(Side::Current, raw, 1), kDBWizardSuccess);
    std::vector<std::string> paths;
    ASSERT_EQ(catalogue->ExclusionPaths(Side::Current, root, &paths), kDBWizardSuccess);
    EXPECT_EQ(paths, (std::vector<std::string>{photos + "/old/raw/"}));
    std::int64_t again = 0;
    EXPECT_EQ(catalogue->FolderIdOfPath(Side::Current, root, paths[0].substr(photos.size()), &again), kDBWizardSuccess);
    EXPECT_EQ(again, raw);

    // A query's pictures; one of them gets a rating, written alone.
    const auto listedRecord = [&](std::vector<CDBAssetRec>& listed) -> CDBAssetRec* {
        listed.clear();
        std::vector<CDBQueryPhraseRec> phrases(1);
        phrases[0].Set("NAME", 1, "a.jpg");
        EXPECT_EQ(catalogue->AssetList(Side::Current, phrases, 512, &listed), kDBWizardSuccess);
        const auto found = std::find_if(listed.begin(), listed.end(),
                                        [&](const CDBAssetRec& record) { return record.assetId == ids[0]; });
        return found == listed.end() ? nullptr : &*found;
    };
    std::vector<CDBAssetRec> listed;
    CDBAssetRec* record = listedRecord(listed);
    ASSERT_NE(record, nullptr);
    record->rating = 4;
    record->modifiedMask = ASSET_FIELD_RATING;
    EXPECT_EQ(catalogue->EditAsset(Side::Current, record), kDBWizardSuccess);
    std::vector<std::int64_t> rescan;
    EXPECT_EQ(catalogue->RescanIds(&rescan), kDBWizardSuccess);
    EXPECT_EQ(catalogue->SetFolderExclusion(Side::Temporary, raw, 0), 1059) << "no temporary catalogue";
    catalogue->Close();
    catalogue.reset();
    EXPECT_EQ(Names("Main"), (std::vector<std::string>{"a.jpg", "c.jpg"})) << "the excluded folder's picture goes";
    const std::string ratings = testsupport::RunTool(
        {"/usr/bin/perl", "/usr/bin/dbf_dump", "--fs", "|", "--fields", "NAME,RATING", Catalogue("Main") + "Asset.dbf"},
        "", folder.file("ratings.txt"));
    EXPECT_NE(ratings.find("a.jpg|4"), std::string::npos) << ratings;
    EXPECT_NE(ratings.find("c.jpg|0"), std::string::npos) << ratings;
}

namespace {

// The window's context on the catalogue: the rescan and the albums go through it.
class RescanWithContextTest : public DBWizardServiceTest {
protected:
    void SetUp() override
    {
        DBWizardServiceTest::SetUp();
        plugIns.AddDecoderFormat("jpg", 0);
        MakeCatalogue("Main", "", {});
        context = std::make_unique<DataManager::CDataManagerContext>(folder.file("Main"), "", &layer.GetProtocols());
    }
    void TearDown() override
    {
        context->Shutdown();
        context.reset();
        DBWizardServiceTest::TearDown();
    }

    modeltest::TestPlugIns plugIns;
    modeltest::TestVolumes volumes;
    modeltest::VolumesScope volumesScope{&volumes};
    modeltest::FolderModelScope modelScope{&plugIns};
    std::unique_ptr<DataManager::CDataManagerContext> context;
};

} // namespace

TEST_F(RescanWithContextTest, TheRescanAndTheAlbumsGoThroughTheWindowsContext)
{
    const std::string photos = folder.file("photos");
    std::filesystem::create_directories(photos);
    std::vector<std::int64_t> ids;
    std::vector<DirEntryRefCountPtr> entries;
    for (const char* name : {"/a.jpg", "/b.jpg"}) {
        std::ofstream(photos + name) << "picture";
        entries.push_back(context->GetEntry(photos + name));
        ASSERT_TRUE(entries.back());
        ids.push_back(entries.back()->GetAssetID(2));
        ASSERT_NE(ids.back(), 0);
    }
    DBWizardState state;
    Prepare(state, kDBWizardConvert, "Main");
    state.context = context.get();
    auto catalogue = MakeServiceCatalogue(state, nullptr, layer);

    EXPECT_EQ(catalogue->ScanAssets(ids.data(), 1), kDBWizardSuccess);
    const FILETIME scanned = entries[0]->GetLastScanTime();
    EXPECT_TRUE(scanned.dwLowDateTime != 0 || scanned.dwHighDateTime != 0);
    const FILETIME untouched = entries[1]->GetLastScanTime();
    EXPECT_TRUE(untouched.dwLowDateTime == 0 && untouched.dwHighDateTime == 0);
    const std::int64_t unknown = 999999;
    EXPECT_NE(catalogue->ScanAssets(&unknown, 1), kDBWizardSuccess);

    const std::string album = folder.file("Trip.alb");
    std::ofstream(album) << "\"" << photos << "/a.jpg\"\n" << photos << "/missing.jpg\n";
    EXPECT_TRUE(catalogue->MakeAlbum(album));
    EXPECT_FALSE(catalogue->MakeAlbum(folder.file("none.alb")));
    std::unique_ptr<CCategoryTree> tree(context->GetCategoryManager()->LoadCategoryTree(1));
    ASSERT_NE(tree, nullptr);
    CCategoryTree::Node* albums = tree->FindTopLevelWithFlag2();
    ASSERT_NE(albums, nullptr);
    CCategoryTree::Node* trip = tree->GetFirstChild(albums);
    while (trip && tree->GetNodeName(trip) != "Trip")
        trip = tree->GetNextSibling(trip);
    ASSERT_NE(trip, nullptr);
    std::vector<std::int64_t> members;
    ASSERT_TRUE(
        context->GetCategoryManager()->GetCategoryAssetIDs(CCategoryTree::GetNodeCategory(trip)->GetID(), &members));
    EXPECT_EQ(members, (std::vector<std::int64_t>{ids[0]}));
    catalogue.reset();
}

namespace {

// One enabled decoder with one format, whose image type the preparation registers.
class OneDecoder : public DataManager::MetadataPlugIns {
public:
    std::vector<DataManager::PlugInFormats> GetDecoders() override
    {
        return {{"IDP_Test.zpm", true, {{77, "Test Image", std::string("TST\0\0", 5)}}}};
    }
    std::vector<DataManager::PlugInFormats> GetArchiveManagers() override { return {}; }
    std::string FindDecoderFileByFormat(DWORD) override { return {}; }
};

// The conversion with the window's data-manager context over the catalogue "Main".
class ConvertWithContextTest : public ConvertStepTest {
protected:
    void SetUp() override
    {
        ConvertStepTest::SetUp();
        MakeCatalogue("Main", "", {});
        context = std::make_unique<DataManager::CDataManagerContext>(Catalogue("Main"), "", &layer.GetProtocols());
        context->SetMetadataPlugIns(&decoder);
        Prepare(state, kDBWizardConvert, "Main");
        state.context = context.get();
    }
    void TearDown() override
    {
        context->Shutdown();
        context.reset();
        ConvertStepTest::TearDown();
    }

    // The temporary catalogue's roots named "其他".
    std::vector<CDBCategoryRootRec> OtherRoots(const std::string& catalogue)
    {
        std::vector<CDBCategoryRootRec> roots, others;
        context->OpenCategoryDatabase(catalogue)->GetCategoryRootList(&roots);
        for (const CDBCategoryRootRec& root : roots)
            if (root.name == "其他")
                others.push_back(root);
        return others;
    }

    OneDecoder decoder;
    std::unique_ptr<DataManager::CDataManagerContext> context;
    DBWizardState state;
};

} // namespace

TEST_F(ConvertWithContextTest, PreparationNamesTheWindowsFieldsAndTheTemporaryCataloguesOtherCategory)
{
    std::filesystem::create_directories(folder.file("old/ExtendedDB"));
    state.conversionKind = kConvertExtendedDB;
    state.foundPaths[kConvertExtendedDB] = folder.file("old/ImageDB.ddf");
    const std::string temporary = folder.file("ConvA") + "/";
    std::filesystem::create_directories(temporary);
    auto catalogue = MakeServiceCatalogue(state, nullptr, layer);
    ASSERT_TRUE(PrepareTemporaryCatalogue(state, *catalogue, temporary));
    EXPECT_EQ(state.conversionKind, kConvertExtendedDB);

    DataManager::CMetadataManager& metadata = *context->GetMetadataManager();
    const CDBCatalogInfoRec& ids = state.conversionIds;
    struct Item {
        int slot, tag;
    } fields[] = {{CDBCatalogInfoRec::kSizeSlot, 8},          {CDBCatalogInfoRec::kModifiedSlot, 10},
                  {CDBCatalogInfoRec::kWidthSlot, 29},        {CDBCatalogInfoRec::kHeightSlot, 26},
                  {CDBCatalogInfoRec::kBitsPerPixelSlot, 24}, {CDBCatalogInfoRec::kPagesSlot, 27},
                  {CDBCatalogInfoRec::kImageTagSlot, 25},     {CDBCatalogInfoRec::kDatabaseDateSlot, 18},
                  {CDBCatalogInfoRec::kCaptionSlot, 19},      {CDBCatalogInfoRec::kNotesSlot, 20},
                  {CDBCatalogInfoRec::kAuthorSlot, 17},       {CDBCatalogInfoRec::kKeywordsSlot, 22},
                  {CDBCatalogInfoRec::kImageTypeSlot, 28},    {CDBCatalogInfoRec::kField61Slot, 61}};
    std::set<std::int64_t> distinct;
    for (const Item& item : fields) {
        SCOPED_TRACE(item.tag);
        std::int64_t id = 0;
        metadata.GetDatabaseFieldID(item.tag, &id);
        EXPECT_NE(id, 0);
        EXPECT_EQ(ids.Get(item.slot), id);
        distinct.insert(id);
    }
    EXPECT_EQ(distinct.size(), std::size(fields));
    std::int64_t keywords = 0, imageTypes = 0, set1 = 0, set2 = 0;
    metadata.GetLookupListID(22, &keywords);
    metadata.GetLookupListID(28, &imageTypes);
    metadata.GetFieldSetID(1, &set1);
    metadata.GetFieldSetID(2, &set2);
    EXPECT_EQ(ids.Get(CDBCatalogInfoRec::kKeywordsSecondSlot), keywords);
    EXPECT_EQ(ids.Get(CDBCatalogInfoRec::kImageTypeSecondSlot), imageTypes);
    EXPECT_NE(keywords, imageTypes);
    EXPECT_EQ(ids.Get(CDBCatalogInfoRec::kManagerFirstSlot), set1);
    EXPECT_EQ(ids.Get(CDBCatalogInfoRec::kManagerSecondSlot), set2);
    EXPECT_NE(set1, 0);
    EXPECT_NE(set1, set2);

    // The category was made in the temporary catalogue, with its icon; asked again it is found.
    const std::int64_t other = ids.Get(CDBCatalogInfoRec::kOtherCategorySlot);
    ASSERT_NE(other, 0);
    auto roots = OtherRoots(temporary);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0].iconId, 345);
    std::int64_t again = 0;
    EXPECT_EQ(context->GetCategoryManager()->GetOtherCategoryID(temporary, &again), kDBWizardSuccess);
    EXPECT_EQ(again, other);
    EXPECT_EQ(OtherRoots(temporary).size(), 1u);
    EXPECT_TRUE(OtherRoots(Catalogue("Main")).empty()) << "the window's catalogue is not touched";

    // The decoders' image types are in the temporary catalogue's list.
    CLocalDatabase made(temporary, &layer.GetProtocols());
    CollectionClass<CDBLookupListItemRec> items(true);
    EXPECT_EQ(layer.GetLookupListItemCollection(&made, imageTypes, &items), DB_SERVICE_SUCCESS);
    bool registered = false;
    for (std::int32_t i = 0; i < items.GetCount(); ++i)
        registered |= items.GetAt(i)->key == "77" && items.GetAt(i)->value == "Test Image";
    EXPECT_TRUE(registered);

    // What the preparation opened lets the conversion have the catalogue to itself.
    EXPECT_EQ(catalogue->OpenTemporary(), kDBWizardSuccess);
    EXPECT_EQ(catalogue->DeleteTemporary(), kDBWizardSuccess);
}

TEST_F(ConvertWithContextTest, OtherKindsGetNoCategoryAndTheConversionRunsThrough)
{
    int n = 0;
    for (int kind : {kConvertImageDB, kConvertExtendedDB, kConvertCatalog6}) {
        SCOPED_TRACE(kind);
        state.conversionKind = kind;
        state.foundPaths[kind] = folder.file("none" + std::to_string(n));
        const std::string temporary = folder.file("Conv" + std::to_string(n++)) + "/";
        std::filesystem::create_directories(temporary);
        auto catalogue = MakeServiceCatalogue(state, nullptr, layer);
        ASSERT_TRUE(PrepareTemporaryCatalogue(state, *catalogue, temporary));
        EXPECT_EQ(state.conversionIds.Get(CDBCatalogInfoRec::kOtherCategorySlot), 0)
            << "a 5.x source without its tables converts as an image database";
        EXPECT_TRUE(OtherRoots(temporary).empty());
        EXPECT_NE(state.conversionIds.Get(CDBCatalogInfoRec::kCaptionSlot), 0);
        EXPECT_EQ(catalogue->DeleteTemporary(), kDBWizardSuccess);
    }

    // The whole step with the window's ids: the sample arrives as without them.
    const std::string source = Copy("sample.ddf");
    state.conversionKind = kConvertImageDB;
    state.foundPaths[kConvertImageDB] = source;
    auto catalogue = MakeServiceCatalogue(state, nullptr, layer);
    ConvertCatalogueStep(state, *catalogue, nullptr);
    catalogue.reset();
    EXPECT_EQ(state.result, 0) << state.errorText;
    EXPECT_EQ(CountNames("Main", "IMG"), 20);
    EXPECT_TRUE(TempIsEmpty());
}
