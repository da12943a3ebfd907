// The worker's steps over a catalogue that answers as told: the lines they mark, what they ask of
// the catalogue, and what the finish page is left to say.
#include "maintenance/database/DBWizardSteps.h"
#include "maintenance/database/DBWizardResources.h"

#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

namespace {

class ToldCatalogue : public DBWizardCatalogue {
public:
    int openStatus = 513;
    int exportStatus = 513;
    int importStatus = 513;
    int optimiseStatus = 513;
    int orphanStatus = 513;
    std::uint64_t free = 1 << 30;
    std::uint64_t catalogue = 1 << 20;
    std::vector<OrphanCandidate> records;
    std::vector<std::string> calls;
    std::vector<std::int64_t> removedFolders, removedPictures;
    int exportFormat = -1, exportKind = -1, exportParts = -1;
    std::string exportTarget;

    int OpenExclusive() override
    {
        // The first opening is the import's; a later one follows the rebuild's scan.
        const bool again = std::count(calls.begin(), calls.end(), "OpenExclusive") > 0;
        return Call("OpenExclusive", again ? reopenStatus : openStatus);
    }
    int OpenOptimised() override { return Call("OpenOptimised", openStatus); }
    void Close() override { calls.push_back("Close"); }
    int Export(int format, int kind, int parts, const std::string& target, const std::int64_t*, int) override
    {
        exportFormat = format, exportKind = kind, exportParts = parts, exportTarget = target;
        return Call("Export", exportStatus);
    }
    int Import(int, const std::string&, int) override { return Call("Import", importStatus); }
    int SetImageTypeMap(const ImageTypeMap* map) override
    {
        return Call(map ? "ImageTypes" : "NoImageTypes", kDBWizardSuccess);
    }
    int Optimise(int stages) override { return Call("Optimise" + std::to_string(stages), optimiseStatus); }
    int CheckOrphans(std::vector<OrphanCandidate>* out) override
    {
        *out = records;
        return Call("CheckOrphans", orphanStatus);
    }
    int RemoveOrphans(const std::vector<std::int64_t>& folders, const std::vector<std::int64_t>& pictures) override
    {
        removedFolders = folders, removedPictures = pictures;
        return Call("RemoveOrphans", 513);
    }
    std::uint64_t FreeBytes(const std::string&) override { return free; }
    std::uint64_t CatalogueBytes() override { return catalogue; }

    int createStatus = 513, convertStatus = 513, importTemporaryStatus = 513, deleteStatus = 513;
    std::string convertedFolder;
    int CreateTemporary(const std::string& folder) override
    {
        convertedFolder = folder;
        std::ofstream(folder + "Config.dbf") << "x";
        return Call("CreateTemporary", createStatus);
    }
    int OpenTemporary() override { return Call("OpenTemporary", 513); }
    int ConvertIntoTemporary(int kind, const std::string&, const std::string&,
                             std::vector<std::string>* albums) override
    {
        *albums = albumsHandedOver;
        return Call("Convert" + std::to_string(kind), convertStatus);
    }
    int ImportTemporary(int flags) override
    {
        return Call("ImportTemporary" + std::to_string(flags), importTemporaryStatus);
    }
    int DeleteTemporary() override { return Call("DeleteTemporary", deleteStatus); }

    // The tidying: what each side holds, and what was asked of it.
    std::vector<CDBFolderRootRec> temporaryRoots, currentRoots;
    std::map<std::int64_t, std::int64_t> rootFolders;                // root id -> its own folder
    std::map<std::int64_t, std::vector<std::string>> exclusionPaths; // root id -> full paths
    std::map<std::string, std::int64_t> pathFolders;                 // path inside a root -> folder
    std::int64_t ratingField = 0;
    std::vector<CDBAssetRec> rated;
    std::vector<CDBQueryPhraseRec> askedPhrases;
    std::uint16_t askedFlags = 0;
    std::vector<std::string> tidied; // "T 20=0": side, folder and state
    std::vector<CDBAssetRec> edited;
    int FolderRoots(Side side, std::vector<CDBFolderRootRec>* roots) override
    {
        *roots = side == Side::Temporary ? temporaryRoots : currentRoots;
        return Call(side == Side::Temporary ? "TemporaryRoots" : "CurrentRoots", 513);
    }
    int RootFolderId(Side, std::int64_t rootId, std::int64_t* folderId) override
    {
        const auto found = rootFolders.find(rootId);
        *folderId = found == rootFolders.end() ? 0 : found->second;
        return found == rootFolders.end() ? 1013 : 513;
    }
    int FolderIdOfPath(Side, std::int64_t, const std::string& path, std::int64_t* folderId) override
    {
        const auto found = pathFolders.find(path);
        *folderId = found == pathFolders.end() ? 0 : found->second;
        return found == pathFolders.end() ? 1013 : 513;
    }
    std::int64_t notExcludedAgain = 0; // a folder whose exclusion cannot be set back
    int SetFolderExclusion(Side side, std::int64_t folderId, int excluded) override
    {
        tidied.push_back(std::string(side == Side::Temporary ? "T " : "C ") + std::to_string(folderId) + "=" +
                         std::to_string(excluded));
        return folderId == notExcludedAgain && excluded == 1 ? 1015 : 513;
    }
    int ExclusionPaths(Side, std::int64_t rootId, std::vector<std::string>* paths) override
    {
        *paths = exclusionPaths[rootId];
        return 513;
    }
    std::int64_t RatingFieldId() override { return ratingField; }
    int AssetList(Side side, const std::vector<CDBQueryPhraseRec>& phrases, std::uint16_t flags,
                  std::vector<CDBAssetRec>* assets) override
    {
        askedPhrases = phrases, askedFlags = flags;
        *assets = rated;
        return Call(side == Side::Temporary ? "TemporaryAssets" : "CurrentAssets", 513);
    }
    int EditAsset(Side side, CDBAssetRec* record) override
    {
        edited.push_back(*record);
        return side == Side::Temporary ? 513 : 1013;
    }

    // The rebuild and the albums.
    std::vector<std::int64_t> rescan;
    std::vector<int> batches;
    std::vector<bool> quietDuringBatch;
    int failingBatch = -1;
    std::function<void()> onScan;
    int reopenStatus = 513;
    PlugInManager* plugIns = nullptr;
    std::vector<std::string> albumsHandedOver, albumsMade;
    std::string failingAlbum;
    int rescanStatus = 513;
    int RescanIds(std::vector<std::int64_t>* ids) override
    {
        *ids = rescan;
        return Call("RescanIds", rescanStatus);
    }
    int ScanAssets(const std::int64_t* ids, int count) override
    {
        if (batches.empty()) {
            calls.push_back("Scan");
            scanStartsAt = ids;
        }
        EXPECT_EQ(ids, scanStartsAt + std::accumulate(batches.begin(), batches.end(), 0)) << "batches in order";
        quietDuringBatch.push_back(plugIns && plugIns->FaultDialogsSuppressed());
        batches.push_back(count);
        if (onScan)
            onScan();
        return static_cast<int>(batches.size()) - 1 == failingBatch ? 1059 : 513;
    }
    PlugInManager* ScanPlugIns() override { return plugIns; }
    bool MakeAlbum(const std::string& listFile) override
    {
        albumsMade.push_back(listFile);
        return listFile != failingAlbum;
    }

private:
    const std::int64_t* scanStartsAt = nullptr;
    int Call(const std::string& name, int status)
    {
        calls.push_back(name);
        return status;
    }
};

struct Log {
    std::vector<DBWizardMessage> messages;
    DBWizardPoster Poster()
    {
        return [this](const DBWizardMessage& m) { messages.push_back(m); };
    }
    std::vector<UINT> Ids() const
    {
        std::vector<UINT> ids;
        for (const auto& m : messages)
            ids.push_back(m.message);
        return ids;
    }
};

void ForExport(DBWizardState& state, const std::string& path)
{
    state.mode = kDBWizardExport;
    state.path = path;
    state.registryKey = "Software\\Qor Systems\\Lumvex\\70\\DBMaint";
}

} // namespace

TEST(ExportStep, ExportsAfterTheSpaceCheckAndMarksBothLines)
{
    DBWizardState state;
    ForExport(state, "/tmp/out");
    state.textFormat = true;
    state.selectionOnly = true;
    state.includeKeywords = true;
    state.includeSelectedItems = true;
    state.textFileName = "list.txt";
    const std::int64_t ids[] = {4, 5};
    state.selectionIds = ids;
    state.selectionCount = 2;
    ToldCatalogue catalogue;
    Log log;
    EXPECT_EQ(ExportCatalogueStep(state, catalogue, log.Poster()), 1);
    EXPECT_EQ(log.Ids(), (std::vector<UINT>{1024, 1025, 1027, 1047, 1048, 1049, 1050, 1028}));
    EXPECT_EQ(catalogue.exportFormat, 0);
    EXPECT_EQ(catalogue.exportKind, 1) << "a selection of no kind is one of pictures";
    EXPECT_EQ(catalogue.exportParts, 2 | 4);
    EXPECT_EQ(catalogue.exportTarget, "/tmp/out/list.txt");
    EXPECT_EQ(state.result, 0);

    // The whole catalogue as a copy: no selection goes with it; a failed export fails line 2.
    DBWizardState whole;
    ForExport(whole, "/tmp/out/");
    whole.selectionKind = 3;
    catalogue.exportStatus = 1013;
    Log second;
    EXPECT_EQ(ExportCatalogueStep(whole, catalogue, second.Poster()), 1);
    EXPECT_EQ(catalogue.exportFormat, 1);
    EXPECT_EQ(catalogue.exportKind, 0);
    EXPECT_EQ(catalogue.exportTarget, "/tmp/out/");
    EXPECT_EQ(second.Ids().back(), 1029u);
    EXPECT_EQ(whole.result, 1);
}

TEST(ExportStep, ANeedEqualToTheFreeSpaceIsRefusedBeforeAnythingIsWritten)
{
    DBWizardState state;
    ForExport(state, "/tmp/out");
    ToldCatalogue catalogue;
    catalogue.free = catalogue.catalogue;
    Log log;
    EXPECT_EQ(ExportCatalogueStep(state, catalogue, log.Poster()), 0);
    EXPECT_EQ(log.Ids(), (std::vector<UINT>{1024, 1026}));
    EXPECT_TRUE(catalogue.calls.empty());
    EXPECT_EQ(state.errorText, DBWizardText(IDS_NOT_ENOUGH_SPACE));
}

TEST(ImportStep, EachRefusalOfTheCatalogueLeavesItsText)
{
    const struct {
        int status;
        UINT text;
    } cases[] = {{1022, IDS_IMPORT_OTHER_VERSION},
                 {1023, IDS_IMPORT_OTHER_VERSION},
                 {1052, IDS_IMPORT_BAD_TEXT_FILE},
                 {1063, IDS_IMPORT_DISC_CATALOGUE},
                 {1013, 0}};
    for (const auto& c : cases) {
        DBWizardState state;
        state.mode = kDBWizardImport;
        state.path = "/tmp/in/list.txt";
        state.textFormat = true;
        state.optimise = true;
        ToldCatalogue catalogue;
        catalogue.importStatus = c.status;
        Log log;
        ImportCatalogueStep(state, catalogue, log.Poster());
        EXPECT_EQ(state.result, 1) << c.status;
        EXPECT_EQ(state.errorText, c.text ? DBWizardText(c.text) : std::string()) << c.status;
        EXPECT_EQ(catalogue.calls,
                  (std::vector<std::string>{"OpenExclusive", "ImageTypes", "Import", "NoImageTypes", "Close"}))
            << "no optimising";
        EXPECT_EQ(log.Ids().back(), 1026u);
    }
    DBWizardState state;
    state.mode = kDBWizardImport;
    state.path = "/tmp/in/";
    state.optimise = true;
    ToldCatalogue catalogue;
    Log log;
    ImportCatalogueStep(state, catalogue, log.Poster());
    EXPECT_EQ(state.result, 0);
    EXPECT_EQ(catalogue.calls, (std::vector<std::string>{"OpenExclusive", "ImageTypes", "Import", "NoImageTypes",
                                                         "Optimise7", "Close"}));
    EXPECT_EQ(log.Ids().back(), 1028u);
}

TEST(OptimiseStep, RemovesOnlyOrphansAndAsksForARestartWhenItDid)
{
    testsupport::TempDir dir("lumvex-dbwizard-optimise");
    std::ofstream(dir.file("kept.jpg")) << "x";
    DBWizardState state;
    state.mode = kDBWizardOptimise;
    state.removeOrphans = true;
    state.optimise = true;
    ToldCatalogue catalogue;
    catalogue.records = {{1, dir.file("kept.jpg"), false},
                         {2, dir.file("gone.jpg"), false},
                         {3, dir.file("Gone"), true},
                         {4, dir.file("media/CARD/a.jpg"), false}};
    std::filesystem::create_directories(dir.file("media"));
    OrphanRule rule;
    rule.mountBases = {dir.file("media")};
    Log log;
    OptimizeCatalogueStep(state, catalogue, log.Poster(), rule);
    EXPECT_EQ(catalogue.removedFolders, (std::vector<std::int64_t>{3}));
    EXPECT_EQ(catalogue.removedPictures, (std::vector<std::int64_t>{2}));
    EXPECT_EQ(catalogue.calls, (std::vector<std::string>{"OpenOptimised", "CheckOrphans", "Close", "OpenExclusive",
                                                         "RemoveOrphans", "Optimise7", "Close"}));
    EXPECT_TRUE(state.restartNeeded);
    EXPECT_EQ(state.result, 0);

    // Nothing found: nothing removed and no restart.
    DBWizardState clean;
    clean.mode = kDBWizardOptimise;
    clean.removeOrphans = true;
    ToldCatalogue none;
    none.records = {{1, dir.file("kept.jpg"), false}};
    Log quiet;
    OptimizeCatalogueStep(clean, none, quiet.Poster(), rule);
    EXPECT_EQ(none.calls,
              (std::vector<std::string>{"OpenOptimised", "CheckOrphans", "Close", "OpenExclusive", "Close"}));
    EXPECT_FALSE(clean.restartNeeded);
    EXPECT_EQ(clean.result, 0);
}

TEST(OptimiseStep, AFailedConnectionFailsTheFirstLine)
{
    DBWizardState state;
    state.mode = kDBWizardOptimise;
    state.optimise = true;
    ToldCatalogue catalogue;
    catalogue.openStatus = 1015;
    Log log;
    OptimizeCatalogueStep(state, catalogue, log.Poster(), OrphanRule{});
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].message, static_cast<UINT>(kLineFailedByIndex));
    EXPECT_EQ(log.messages[0].wparam, 0);
    EXPECT_EQ(state.result, 1);
}

TEST(OptimiseStep, TheLinesOfTheModeFollowTheChoices)
{
    DBWizardState state;
    state.mode = kDBWizardOptimise;
    state.optimise = true;
    EXPECT_EQ(ProgressLines(state), (std::vector<UINT>{6150, 6151, 6321}));
    state.removeOrphans = true;
    EXPECT_EQ(ProgressLines(state), (std::vector<UINT>{6152, 6147, 6148, 6150, 6151, 6321}));
    state.mode = kDBWizardImport;
    EXPECT_EQ(ProgressLines(state), (std::vector<UINT>{6104, 6114}));
}

TEST(ImageTypeMap, EveryDecoderExtensionInUpperCaseWithItsFormatCode)
{
    ImageTypeMap map{{"OLD", 1}};
    BuildImageTypeMap(nullptr, map);
    EXPECT_TRUE(map.empty()) << "no manager, no map";

    testsupport::TempDir plugIns("lumvex-dbwizard-plugins"), journal("lumvex-dbwizard-journal");
    auto manager = plugintest::StartPlugInManager(plugIns.path(), journal.path(), {LUMVEX_DECODER_MODULE});
    ASSERT_TRUE(manager);
    manager->ScanFolders(PlugInManager::kAllFamilies);
    BuildImageTypeMap(manager.get(), map);
    const auto code = [](char a, char b, char c) {
        return int(std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
                   std::uint32_t(std::uint8_t(c)) << 16);
    };
    EXPECT_EQ(map, (ImageTypeMap{{"XBM", code('X', 'B', 'M')}, {"XPM", code('X', 'P', 'M')}}));
    manager->Shutdown();
}

// Whatever fails, the temporary catalogue is deleted and its folder goes; a failed conversion or
// import leaves out the later steps and tells the finish page why.
TEST(ConvertStep, FailuresEndTheRunButTheTemporaryCatalogueIsAlwaysDeleted)
{
    testsupport::TempDir dir{"lumvex-convert-step"};
    std::filesystem::create_directories(dir.file("old"));
    const std::string source = dir.file("old/ImageDB.ddf");
    std::ofstream(source) << "x";
    struct Case {
        const char* name;
        int convert, importing;
        int result;
        std::string error;
        std::vector<std::string> calls;
    } cases[] = {
        {"converted",
         513,
         513,
         0,
         "",
         {"CreateTemporary", "OpenTemporary", "Convert1", "TemporaryRoots", "OpenExclusive", "ImageTypes",
          "ImportTemporary2", "NoImageTypes", "CurrentRoots", "DeleteTemporary", "Optimise7", "Close"}},
        {"not an earlier catalogue",
         1023,
         513,
         1,
         DBWizardText(IDS_NOT_EARLIER_CATALOGUE),
         {"CreateTemporary", "OpenTemporary", "Convert1", "DeleteTemporary", "Close"}},
        {"damaged",
         1015,
         513,
         1,
         DBWizardText(IDS_CANNOT_CONVERT),
         {"CreateTemporary", "OpenTemporary", "Convert1", "DeleteTemporary", "Close"}},
        {"no connection",
         1019,
         513,
         2,
         DBWizardText(IDS_CANNOT_CONVERT),
         {"CreateTemporary", "OpenTemporary", "Convert1", "DeleteTemporary", "Close"}},
        {"import failed",
         513,
         1015,
         1,
         "",
         {"CreateTemporary", "OpenTemporary", "Convert1", "TemporaryRoots", "OpenExclusive", "ImageTypes",
          "ImportTemporary2", "NoImageTypes", "DeleteTemporary", "Close"}},
        {"a catalogue of discs only",
         513,
         1063,
         1,
         DBWizardText(IDS_IMPORT_DISC_CATALOGUE),
         {"CreateTemporary", "OpenTemporary", "Convert1", "TemporaryRoots", "OpenExclusive", "ImageTypes",
          "ImportTemporary2", "NoImageTypes", "DeleteTemporary", "Close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBWizardState state;
        state.mode = kDBWizardConvert;
        // A 5.x database without its ExtendedDB folder converts as an earlier one (kind 1).
        state.conversionKind = 2;
        state.foundPaths[2] = source;
        state.optimise = true;
        ToldCatalogue catalogue;
        catalogue.convertStatus = c.convert;
        catalogue.importTemporaryStatus = c.importing;
        Log log;
        ConvertCatalogueStep(state, catalogue, log.Poster());
        EXPECT_EQ(catalogue.calls, c.calls);
        EXPECT_EQ(state.result, c.result);
        EXPECT_EQ(state.errorText, c.error);
        EXPECT_EQ(state.restartNeeded, c.result == 0);
        ASSERT_FALSE(catalogue.convertedFolder.empty());
        EXPECT_FALSE(std::filesystem::exists(catalogue.convertedFolder)) << "the run's folder is removed";
    }
}

namespace {

// A converting run of kind 1 over a source that exists.
struct ConvertRun {
    testsupport::TempDir dir{"lumvex-convert-run"};
    DBWizardState state;
    ToldCatalogue catalogue;
    Log log;

    ConvertRun()
    {
        const std::string source = dir.file("ImageDB.ddf");
        std::ofstream(source) << "x";
        state.mode = kDBWizardConvert;
        state.conversionKind = 1;
        state.foundPaths[1] = source;
    }
    void Run() { ConvertCatalogueStep(state, catalogue, log.Poster()); }
    // The texts of the status line, in order.
    std::vector<std::string> StatusTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& m : log.messages)
            if (m.message == kSetStatusText && !m.text.empty())
                texts.push_back(m.text);
        return texts;
    }
    // The lines marked in state, by index, in order.
    std::vector<int> Lines(LineState state) const
    {
        std::vector<int> lines;
        for (const auto& m : log.messages)
            if (m.message == kLineCurrentByIndex + static_cast<UINT>(state))
                lines.push_back(m.wparam);
        return lines;
    }
};

CDBFolderRootRec Root(std::int64_t id, const char* type, const char* path = "")
{
    CDBFolderRootRec root;
    root.folderRootId = id;
    root.rootType = type;
    root.systemPath = path;
    return root;
}

} // namespace

// The converted catalogue forgets what it knew of removable media and of folder ratings before
// the import; this catalogue forgets again what the import put below its excluded folders.
TEST(ConvertStep, TidiesTheTemporaryCatalogueAndTheExcludedFoldersAfterTheImport)
{
    ConvertRun run;
    ToldCatalogue& catalogue = run.catalogue;
    catalogue.temporaryRoots = {Root(1, "Local"), Root(2, "removable"), Root(3, "Ambryx"), Root(4, "Removable")};
    catalogue.rootFolders = {{1, 10}, {2, 20}, {3, 30}};
    catalogue.ratingField = 77;
    CDBAssetRec rated;
    rated.assetId = 5;
    rated.rating = 3;
    rated.caption = "kept";
    rated.loadedMask = ASSET_FIELD_RATING | ASSET_FIELD_CAPTION;
    catalogue.rated = {rated};
    catalogue.currentRoots = {Root(8, "Local", "/media/pics/"), Root(9, "Local", "/")};
    catalogue.exclusionPaths = {{8, {"/media/pics/old/raw", "/elsewhere/x"}}, {9, {"/tmp/skip"}}};
    catalogue.pathFolders = {{"/old/raw", 81}, {"/tmp/skip", 91}};
    run.Run();

    EXPECT_EQ(run.state.result, 0);
    // Root 4 has no folder of its own: nothing to forget there.
    EXPECT_EQ(catalogue.tidied, (std::vector<std::string>{"T 20=0", "T 20=1", "C 81=0", "C 81=1", "C 91=0", "C 91=1"}));
    ASSERT_EQ(catalogue.askedPhrases.size(), 2u);
    EXPECT_EQ(catalogue.askedPhrases[0].fieldName, "2");
    EXPECT_EQ(catalogue.askedPhrases[0].operatorCode, 1);
    EXPECT_EQ(catalogue.askedPhrases[0].GetValue(1), "1");
    EXPECT_EQ(catalogue.askedPhrases[1].fieldName, "77");
    EXPECT_EQ(catalogue.askedPhrases[1].operatorCode, 2);
    EXPECT_EQ(catalogue.askedPhrases[1].GetValue(1), "0");
    EXPECT_EQ(catalogue.askedFlags, 512);
    ASSERT_EQ(catalogue.edited.size(), 1u);
    EXPECT_EQ(catalogue.edited[0].assetId, 5);
    EXPECT_EQ(catalogue.edited[0].rating, 0);
    EXPECT_EQ(catalogue.edited[0].modifiedMask, std::uint32_t(ASSET_FIELD_RATING)) << "only the rating is written";
    EXPECT_EQ(run.StatusTexts(),
              (std::vector<std::string>{DBWizardText(IDS_TIDY_REMOVABLE), DBWizardText(IDS_TIDY_RATINGS),
                                        DBWizardText(IDS_TIDY_EXCLUDED)}));

    // Without a rating field nothing is asked of the assets; a failed conversion tidies nothing.
    ConvertRun unrated;
    unrated.Run();
    EXPECT_TRUE(unrated.catalogue.askedPhrases.empty());
    ConvertRun failed;
    failed.catalogue.convertStatus = 1015;
    failed.catalogue.temporaryRoots = {Root(2, "Removable")};
    failed.catalogue.rootFolders = {{2, 20}};
    failed.Run();
    EXPECT_TRUE(failed.catalogue.tidied.empty());
    EXPECT_TRUE(failed.StatusTexts().empty());
}

TEST(ConvertStep, RescanBatchesAreAHundredthOfTheListFromOneTo500)
{
    const struct {
        std::size_t count;
        int batch;
    } cases[] = {{0, 1}, {80, 1}, {199, 1}, {200, 2}, {45000, 450}, {50000, 500}, {90000, 500}};
    for (const auto& c : cases)
        EXPECT_EQ(RescanBatchSize(c.count), c.batch) << c.count;
}

// The rescan runs without this catalogue's connection, in batches with the plug-ins' fault
// dialogs kept quiet until the last, even when a batch fails; the lines follow the choices.
TEST(ConvertStep, RebuildScansInBatchesWithFaultDialogsQuietThenOptimisesAndMakesAlbums)
{
    testsupport::TempDir plugInDir("lumvex-convert-plugins"), journal("lumvex-convert-journal");
    auto manager = plugintest::StartPlugInManager(plugInDir.path(), journal.path(), {});
    ASSERT_TRUE(manager);
    ConvertRun run;
    run.state.rebuildThumbnails = true;
    run.state.optimise = true;
    ToldCatalogue& catalogue = run.catalogue;
    catalogue.plugIns = manager.get();
    catalogue.rescan.resize(250);
    std::iota(catalogue.rescan.begin(), catalogue.rescan.end(), 1);
    catalogue.failingBatch = 1;
    const std::string album = run.dir.file("Trip.alb"), broken = run.dir.file("Broken.alb");
    std::ofstream(album) << "/pics/a.jpg\n";
    std::ofstream(broken) << "x";
    catalogue.albumsHandedOver = {album, run.dir.file("gone.alb"), broken};
    catalogue.failingAlbum = broken;
    run.Run();

    EXPECT_EQ(ProgressLines(run.state),
              (std::vector<UINT>{IDS_STEP_CREATE_TEMPORARY, IDS_STEP_CONVERT, IDS_STEP_IMPORT_TEMPORARY,
                                 IDS_STEP_DELETE_TEMPORARY, IDS_STEP_REBUILD, IDS_STEP_OPTIMISE_FILES,
                                 IDS_STEP_CONVERT_ALBUMS}));
    EXPECT_EQ(catalogue.batches, std::vector<int>(125, 2));
    EXPECT_EQ(catalogue.quietDuringBatch, std::vector<bool>(125, true));
    EXPECT_FALSE(manager->FaultDialogsSuppressed()) << "dialogs come back after a failed batch";
    EXPECT_EQ(catalogue.calls, (std::vector<std::string>{
                                   "CreateTemporary", "OpenTemporary", "Convert1", "TemporaryRoots", "OpenExclusive",
                                   "ImageTypes", "ImportTemporary6", "NoImageTypes", "CurrentRoots", "DeleteTemporary",
                                   "RescanIds", "Close", "Scan", "OpenExclusive", "Optimise7", "Close"}));
    EXPECT_EQ(catalogue.albumsMade, (std::vector<std::string>{album, broken})) << "a missing album file is skipped";
    EXPECT_EQ(run.Lines(LineState::Current), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(run.Lines(LineState::Done), (std::vector<int>{0, 1, 2, 3, 5}));
    EXPECT_EQ(run.Lines(LineState::Failed), (std::vector<int>{4, 6})) << "a failed batch and album are told";
    EXPECT_EQ(run.state.result, 0);
    EXPECT_TRUE(run.state.restartNeeded);
    int bar = 0;
    for (const auto& m : run.log.messages)
        if (m.message == kAdvanceBar && bar < 100)
            bar = m.position;
    EXPECT_EQ(bar, 100) << "the bar ends full";
    manager->Shutdown();
}

TEST(ConvertStep, AConnectionThatDoesNotReopenAfterTheRescanEndsTheStep)
{
    ConvertRun run;
    run.state.rebuildThumbnails = true;
    run.state.optimise = true;
    run.catalogue.rescan = {7, 8};
    run.catalogue.reopenStatus = 1019;
    run.catalogue.albumsHandedOver = {run.dir.file("ImageDB.ddf")};
    run.Run();
    EXPECT_EQ(run.catalogue.batches, (std::vector<int>{1, 1}));
    EXPECT_EQ(std::count(run.catalogue.calls.begin(), run.catalogue.calls.end(), "Optimise7"), 0);
    EXPECT_TRUE(run.catalogue.albumsMade.empty());
    EXPECT_EQ(run.Lines(LineState::Failed), (std::vector<int>{4}));
    EXPECT_EQ(run.state.result, 1);

    // Nothing to rescan: the connection stays open and the line is done at once.
    ConvertRun nothing;
    nothing.state.rebuildThumbnails = true;
    nothing.Run();
    EXPECT_TRUE(nothing.catalogue.batches.empty());
    EXPECT_EQ(std::count(nothing.catalogue.calls.begin(), nothing.catalogue.calls.end(), "OpenExclusive"), 1);
    EXPECT_EQ(nothing.Lines(LineState::Done), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(nothing.state.result, 0);

    // A list that cannot be had is no rescan done.
    ConvertRun unlisted;
    unlisted.state.rebuildThumbnails = true;
    unlisted.catalogue.rescanStatus = 1015;
    unlisted.Run();
    EXPECT_EQ(unlisted.Lines(LineState::Failed), (std::vector<int>{4}));
    EXPECT_EQ(unlisted.state.result, 0) << "the conversion itself went in";
}

// A folder of the user's that could not be excluded again is told on the import's line; a stop
// during the rescan leaves neither the rescan nor the albums reported as done.
TEST(ConvertStep, ALostExclusionAndAStoppedRescanAreNotReportedAsDone)
{
    ConvertRun lost;
    lost.catalogue.currentRoots = {Root(8, "Local", "/media/pics/")};
    lost.catalogue.exclusionPaths = {{8, {"/media/pics/a", "/media/pics/b"}}};
    lost.catalogue.pathFolders = {{"/a", 81}, {"/b", 82}};
    lost.catalogue.notExcludedAgain = 81;
    lost.Run();
    EXPECT_EQ(lost.catalogue.tidied, (std::vector<std::string>{"C 81=0", "C 81=1", "C 82=0", "C 82=1"}))
        << "the other folders are still tidied";
    EXPECT_EQ(lost.Lines(LineState::Failed), (std::vector<int>{2}));

    ConvertRun stopped;
    stopped.state.rebuildThumbnails = true;
    stopped.catalogue.rescan = std::vector<std::int64_t>(300, 7);
    stopped.catalogue.albumsHandedOver = {stopped.dir.file("ImageDB.ddf")};
    stopped.catalogue.onScan = [&] { stopped.state.RequestStop(); };
    stopped.Run();
    EXPECT_EQ(stopped.catalogue.batches, (std::vector<int>{3}));
    EXPECT_EQ(stopped.Lines(LineState::Done), (std::vector<int>{0, 1, 2, 3}));
}

TEST(ConvertStep, ASixCatalogueHasNoAlbumsLine)
{
    DBWizardState state;
    state.mode = kDBWizardConvert;
    state.conversionKind = 3;
    state.optimise = true;
    EXPECT_EQ(ProgressLines(state),
              (std::vector<UINT>{IDS_STEP_CREATE_TEMPORARY, IDS_STEP_CONVERT, IDS_STEP_IMPORT_TEMPORARY,
                                 IDS_STEP_DELETE_TEMPORARY, IDS_STEP_OPTIMISE_FILES}));
}
