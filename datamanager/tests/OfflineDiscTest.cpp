// Offline discs: which catalogues of a disc are imported as they are, converted first or
// refused; a failed conversion imports nothing; every conversion has a folder of its own that
// is gone afterwards; disc roots are renamed without touching roots of other types.

#include "datamanager/DataManagerContext.h"

#include "catalogue/service/CommunicationLayer.h"
#include "core/DBRecords.h"
#include "model/testing/TestContext.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

// Answers the requests of a disc import from its own tables and records them.
class DiscProtocols : public CDBProtocolInterface {
public:
    struct Call {
        std::string name;
        std::string path;
        int ticket = 0;
    };
    std::vector<Call> calls;
    std::vector<CDBFolderRootRec> roots;
    int versionStatus = 513;
    int version = 4;
    int createStatus = 513;
    int convertStatus = 513;
    int importStatus = 513;
    int convertedVersion = -1;
    std::string convertedSource;
    std::int64_t convertedFirstSlot = -1;
    std::string importedFrom;
    bool convertedFolderExisted = false;
    CDBFolderRootRec importedRoot;
    std::vector<CDBFolderRootRec> edited;

    int Record(const char* name, CLocalDatabase* db)
    {
        calls.push_back({name, db->GetDatabasePath(), db->GetTicket()});
        return 513;
    }
    int Count(const std::string& name) const
    {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.name == name; }));
    }
    const Call* Find(const std::string& name) const
    {
        for (const Call& c : calls)
            if (c.name == name)
                return &c;
        return nullptr;
    }

    int GetFolderRootList(CLocalDatabase* db, ResultArray<CDBFolderRootRec>* out) override
    {
        Record("GetFolderRootList", db);
        out->Allocate(static_cast<std::int32_t>(roots.size()));
        for (std::size_t i = 0; i < roots.size(); ++i)
            (*out)[static_cast<std::int32_t>(i)] = roots[i];
        return 513;
    }
    int EditFolderRoot(CLocalDatabase* db, CDBFolderRootRec* root) override
    {
        Record("EditFolderRoot", db);
        edited.push_back(*root);
        return 513;
    }
    int GetAmbryxVersion(CLocalDatabase* db, int* answer, const char*) override
    {
        Record("GetAmbryxVersion", db);
        *answer = version;
        return versionStatus;
    }
    int CreateCatalog(CLocalDatabase* db) override
    {
        Record("CreateCatalog", db);
        return createStatus;
    }
    int OpenExclusiveConnection(CLocalDatabase* db, int* ticket) override
    {
        Record("OpenExclusiveConnection", db);
        *ticket = 41;
        return 513;
    }
    int CloseExclusiveConnection(CLocalDatabase* db) override { return Record("CloseExclusiveConnection", db); }
    int ConvertDatabase(CLocalDatabase* db, int v, CDBCatalogInfoRec* info, const char* source) override
    {
        Record("ConvertDatabase", db);
        convertedVersion = v;
        convertedSource = source;
        convertedFirstSlot = info->Get(CDBCatalogInfoRec::kSizeSlot);
        return convertStatus;
    }
    int ImportCatalogFromCD(CLocalDatabase* db, const char* source, CDBFolderRootRec* root, std::int32_t) override
    {
        Record("ImportCatalogFromCD", db);
        importedFrom = source;
        convertedFolderExisted = std::filesystem::exists(source);
        importedRoot = *root;
        if (importStatus == 513) {
            roots.push_back(*root);
            roots.back().folderRootId = 90 + static_cast<std::int64_t>(roots.size());
        }
        return importStatus;
    }
    int GetFieldSetFieldIDsOrderByClientID(CLocalDatabase*, ClientID2DBFSFMap* map, vClientID2LookupListID*) override
    {
        (*map)[8].fieldId = 808;
        return 513;
    }
};

class OfflineDiscTest : public ::testing::Test {
protected:
    OfflineDiscTest() : modelScope(&plugIns) { uitest::TestApplication(); }
    ~OfflineDiscTest() override { context.Shutdown(); }

    void WriteVersionFile(const std::string& bytes)
    {
        std::ofstream(disc.path() + "/ver.bin", std::ios::binary) << bytes;
    }
    bool Import(std::int64_t* rootId = nullptr)
    {
        std::int64_t id = 0;
        return context.GetDBFSAccess()->ImportDiscCatalogue(disc.path(), "Holiday", "0A1B-2C3D", rootId ? rootId : &id);
    }

    modeltest::TestPlugIns plugIns;
    modeltest::FolderModelScope modelScope;
    DiscProtocols protocols;
    DataManager::CDataManagerContext context{"/catalogues/Main", "", &protocols};
    testsupport::TempDir disc;
};

TEST_F(OfflineDiscTest, TheVersionDecidesBetweenImportConversionAndRefusal)
{
    struct Case {
        const char* name;
        bool withFile;
        std::string bytes;
        int catalogueStatus;
        int catalogueVersion;
        bool imported;
        int convertedVersion; // -1: no conversion
    };
    const Case cases[] = {
        {"file holds 1", true, std::string("\x01\x00\x00\x00", 4), 513, 0, true, -1},
        {"file holds 0", true, std::string("\x00\x00\x00\x00", 4), 513, 4, true, 3},
        {"file holds 7", true, std::string("\x07\x00\x00\x00", 4), 513, 4, false, -1},
        {"file holds 1 in a high byte", true, std::string("\x00\x00\x00\x01", 4), 513, 4, false, -1},
        {"file too short", true, std::string("\x01\x00", 2), 513, 4, false, -1},
        {"no file, catalogue says 4", false, "", 513, 4, true, -1},
        {"no file, catalogue says 2", false, "", 513, 2, true, 2},
        {"no file, catalogue says 0", false, "", 513, 0, false, -1},
        {"no file, catalogue fails", false, "", 1019, 4, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(disc.path() + "/ver.bin");
        if (c.withFile)
            WriteVersionFile(c.bytes);
        protocols.calls.clear();
        protocols.convertedVersion = -1;
        protocols.versionStatus = c.catalogueStatus;
        protocols.version = c.catalogueVersion;
        EXPECT_EQ(Import(), c.imported);
        EXPECT_EQ(protocols.Count("GetAmbryxVersion"), c.withFile ? 0 : 1);
        EXPECT_EQ(protocols.convertedVersion, c.convertedVersion);
        EXPECT_EQ(protocols.Count("ImportCatalogFromCD"), c.imported ? 1 : 0);
        if (c.imported && c.convertedVersion < 0) {
            EXPECT_EQ(protocols.importedFrom, disc.path());
        }
    }
}

TEST_F(OfflineDiscTest, AConvertedCatalogueIsImportedFromAFolderOfItsOwnThatGoesAfterwards)
{
    WriteVersionFile(std::string(4, '\0'));
    std::int64_t rootId = 0;
    ASSERT_TRUE(Import(&rootId));
    const std::string first = protocols.importedFrom;
    EXPECT_NE(first, disc.path());
    EXPECT_TRUE(protocols.convertedFolderExisted);
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_EQ(protocols.convertedSource, disc.path());
    EXPECT_EQ(protocols.convertedFirstSlot, 808); // the main catalogue's field of tag 8

    // The conversion ran on the exclusive connection of the new catalogue, which was closed.
    const auto* convert = protocols.Find("ConvertDatabase");
    const auto* close = protocols.Find("CloseExclusiveConnection");
    ASSERT_TRUE(convert && close);
    EXPECT_EQ(convert->path, first);
    EXPECT_EQ(convert->ticket, 41);
    EXPECT_EQ(close->ticket, 41);

    // The disc's root as imported, and its id found afterwards.
    EXPECT_EQ(protocols.importedRoot.catalogueRootPath, "Ambryx\\Holiday");
    EXPECT_EQ(protocols.importedRoot.rootType, "Ambryx");
    EXPECT_EQ(protocols.importedRoot.name, "Holiday");
    EXPECT_EQ(protocols.importedRoot.systemPath, "Holiday");
    EXPECT_EQ(protocols.importedRoot.discId, "0A1B-2C3D");
    EXPECT_EQ(rootId, 91);

    // A second run gets another folder.
    ASSERT_TRUE(Import());
    EXPECT_NE(protocols.importedFrom, first);
}

TEST_F(OfflineDiscTest, AFailedConversionImportsNothingAndLeavesNoFolder)
{
    WriteVersionFile(std::string(4, '\0'));
    protocols.convertStatus = 1030;
    EXPECT_FALSE(Import());
    EXPECT_EQ(protocols.Count("ImportCatalogFromCD"), 0);
    EXPECT_EQ(protocols.Count("CloseExclusiveConnection"), 1);
    const auto* convert = protocols.Find("ConvertDatabase");
    ASSERT_NE(convert, nullptr);
    EXPECT_FALSE(std::filesystem::exists(convert->path));

    protocols.convertStatus = 513;
    protocols.createStatus = 622;
    protocols.calls.clear();
    EXPECT_FALSE(Import());
    EXPECT_EQ(protocols.Count("ConvertDatabase"), 0);
    EXPECT_EQ(protocols.Count("ImportCatalogFromCD"), 0);
}

TEST_F(OfflineDiscTest, RenamingTouchesOnlyTheDiscRootOfThatName)
{
    auto root = [](std::int64_t id, const char* type, const char* name) {
        CDBFolderRootRec r;
        r.folderRootId = id;
        r.rootType = type;
        r.name = name;
        r.systemPath = name;
        r.catalogueRootPath = std::string(type) + "\\" + name;
        return r;
    };
    protocols.roots = {root(1, "Local", "Holiday"), root(2, "ambryx", "Holiday"), root(3, "Ambryx", "HOLIDAY")};
    ASSERT_TRUE(context.GetDBFSAccess()->RenameAmbryxRoot("holiday", "Holiday 2"));
    ASSERT_EQ(protocols.edited.size(), 1u);
    EXPECT_EQ(protocols.edited[0].folderRootId, 3);
    EXPECT_EQ(protocols.edited[0].name, "Holiday 2");
    EXPECT_EQ(protocols.edited[0].systemPath, "Holiday 2");
    EXPECT_EQ(protocols.edited[0].catalogueRootPath, "Ambryx\\Holiday 2");

    EXPECT_FALSE(context.GetDBFSAccess()->RenameAmbryxRoot("Elsewhere", "X"));
    EXPECT_EQ(protocols.edited.size(), 1u);
}

} // namespace
