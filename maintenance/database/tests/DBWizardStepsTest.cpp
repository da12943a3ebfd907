// The worker's steps over a catalogue that answers as told: the lines they mark, what they ask of
// the catalogue, and what the finish page is left to say.
#include "maintenance/database/DBWizardSteps.h"
#include "maintenance/database/DBWizardResources.h"

#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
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

    int OpenExclusive() override { return Call("OpenExclusive", openStatus); }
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
    int ConvertIntoTemporary(int kind, const std::string&, const std::string&, std::vector<std::string>*) override
    {
        return Call("Convert" + std::to_string(kind), convertStatus);
    }
    int ImportTemporary(int flags) override
    {
        return Call("ImportTemporary" + std::to_string(flags), importTemporaryStatus);
    }
    int DeleteTemporary() override { return Call("DeleteTemporary", deleteStatus); }

private:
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
         {"CreateTemporary", "OpenTemporary", "Convert1", "OpenExclusive", "ImageTypes", "ImportTemporary2",
          "NoImageTypes", "DeleteTemporary", "Optimise7", "Close"}},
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
         {"CreateTemporary", "OpenTemporary", "Convert1", "OpenExclusive", "ImageTypes", "ImportTemporary2",
          "NoImageTypes", "DeleteTemporary", "Close"}},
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
