// The patch-level upgrade of 1.0.-1 catalogues: the Asset index rebuilt with the tags the Asset
// table seeks by and three user-column tags, the other user columns no longer marked indexed, a
// Config record of patch level 1, and the engine's automatic index opening as it was.

#include "catalogue/operations/AssetIndexUpgrade.h"
#include "catalogue/operations/MaintenanceInterface.h"
#include "catalogue/operations/tests/CatalogueFixture.h"
#include "testsupport/Tools.h"

#include <algorithm>
#include <cctype>
#include <unistd.h>

namespace cataloguetest {
namespace {

struct OldAsset {
    const char* name;
    double folder;
};
const OldAsset kAssets[] = {{"Beach.jpg", 3}, {"beach.JPG", 4}, {"Zoo.png", 3}, {"Ägypten.tif", 5}};

class AssetIndexUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDBConnection connection;
        ASSERT_EQ(connection.CreateCatalog(folder.c_str(), 0, 0), DB_STATUS_SUCCESS);
        ASSERT_EQ(code4init(&engine), r4success);
        MakeOldAssetTable();
        AddFieldRows();
        SetPatchLevel(-1);
    }
    void TearDown() override { code4initUndo(&engine); }

    void MakeOldAssetTable()
    {
        for (const char* ext : {".dbf", ".cdx", ".fpt"})
            std::filesystem::remove(folder + "Asset" + ext);
        FIELD4INFO fields[] = {{"NAME", r4str, 254, 0, 0},       {"FOLDER_ID", r4double, 8, 0, 0},
                               {"FILE_TP_ID", r4double, 8, 0, 0}, {"ASSET_ID", r4double, 8, 0, 0},
                               {"COL0000002", r4str, 30, 0, 0},   {"COL0000015", r4int, 4, 0, 0},
                               {"COL0000047", r4double, 8, 0, 0}, {"COL0000050", r4str, 20, 0, 0},
                               {nullptr, 0, 0, 0, 0}};
        TAG4INFO tags[] = {{"NAME_TAG", "LEFT(NAME, 240)", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
        DATA4* d = d4create(&engine, (folder + "Asset").c_str(), fields, tags);
        ASSERT_NE(d, nullptr);
        double id = 1;
        for (const OldAsset& a : kAssets) {
            ASSERT_EQ(d4appendStart(d, 0), r4success);
            d4blank(d);
            f4assign(d4field(d, "NAME"), a.name);
            f4assignDouble(d4field(d, "FOLDER_ID"), a.folder);
            f4assignDouble(d4field(d, "ASSET_ID"), id++);
            ASSERT_EQ(d4append(d), r4success);
        }
        ASSERT_EQ(d4close(d), r4success);
    }
    void AddFieldRows()
    {
        DATA4* d = d4open(&engine, (folder + "FieldSetField").c_str());
        ASSERT_NE(d, nullptr);
        for (auto [name, indexed] : {std::pair{"COL0000002", 1}, {"COL0000015", 1}, {"COL0000047", 1},
                                     {"COL0000050", 1}, {"COL0000060", 0}}) {
            ASSERT_EQ(d4appendStart(d, 0), r4success);
            d4blank(d);
            f4assign(d4field(d, "COL_NAME"), name);
            f4assignLong(d4field(d, "IS_INDEXED"), indexed);
            ASSERT_EQ(d4append(d), r4success);
        }
        ASSERT_EQ(d4close(d), r4success);
    }
    void SetPatchLevel(int patch)
    {
        DATA4* d = d4open(&engine, (folder + "Config").c_str());
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d4bottom(d), r4success);
        ASSERT_EQ(d4appendStart(d, 0), r4success);
        f4assignLong(d4field(d, "PATCH_VER"), patch);
        ASSERT_EQ(d4append(d), r4success);
        ASSERT_EQ(d4close(d), r4success);
    }
    std::vector<std::string> Tags()
    {
        testsupport::ToolAnswer answer = testsupport::RunToolAnswer({"/usr/bin/index_dump", "--type=char", folder + "Asset.cdx"});
        std::vector<std::string> tags;
        std::istringstream in(answer.output);
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                tags.push_back(line);
        return tags;
    }
    // Finds the asset as the Asset table does: the upper-cased name in NAME_TAG, then its folder.
    bool Found(DATA4* d, const OldAsset& a)
    {
        d4tagSelect(d, d4tag(d, "NAME_TAG"));
        std::string key = a.name;
        for (char& c : key)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (int rc = d4seek(d, key.c_str()); rc == r4success; rc = d4skip(d, 1)) {
            std::string name = f4str(d4field(d, "NAME"));
            name.erase(name.find_last_not_of(' ') + 1);
            std::string upper = name;
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (upper != key)
                return false;
            if (name == a.name && f4double(d4field(d, "FOLDER_ID")) == a.folder)
                return true;
        }
        return false;
    }

    testsupport::TempDir dir{"lumvex-index-upgrade"};
    std::string folder = dir.path() + "/";
    CODE4 engine;
};

TEST_F(AssetIndexUpgradeTest, ACatalogueAtPatchMinusOneEndsAtPatchOne)
{
    {
        CDBConnection upgrading;
        ASSERT_EQ(upgrading.Connect(folder.c_str(), DB_MODE_EXCLUSIVE_NO_TABLES), DB_STATUS_SUCCESS);
        CODE4* c4 = upgrading.GetCore().GetCodeBase();
        for (int before : {1, 0}) {
            c4->autoOpen = before;
            {
                AssetIndexUpgrade step(folder.c_str(), c4);
                ASSERT_EQ(step.Run(), 0);
            }
            EXPECT_EQ(c4->autoOpen, before);
        }
    }
    // index_dump lists the tags by name.
    const std::vector<std::string> expected = {"COL0000002", "COL0000015", "COL0000047", "FTYPID_TAG",
                                               "F_ID_TAG",   "ID_ND_TAG",  "ID_TAG",     "NAME_TAG"};
    if (access("/usr/bin/index_dump", X_OK) == 0) {
        EXPECT_EQ(Tags(), expected);
    }

    DATA4* assets = d4open(&engine, (folder + "Asset").c_str());
    ASSERT_NE(assets, nullptr);
    for (const OldAsset& a : kAssets)
        EXPECT_TRUE(Found(assets, a)) << a.name;
    d4close(assets);

    DATA4* fields = d4open(&engine, (folder + "FieldSetField").c_str());
    ASSERT_NE(fields, nullptr);
    std::vector<std::string> indexed;
    for (int rc = d4top(fields); rc == r4success; rc = d4skip(fields, 1))
        if (f4long(d4field(fields, "IS_INDEXED")) == 1) {
            std::string name = f4str(d4field(fields, "COL_NAME"));
            indexed.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
        }
    d4close(fields);
    EXPECT_EQ(indexed, (std::vector<std::string>{"COL0000002", "COL0000015", "COL0000047"}));

    // Two runs appended two records of patch level 1, which the Config index finds.
    DATA4* config = d4open(&engine, (folder + "Config").c_str());
    ASSERT_NE(config, nullptr);
    ASSERT_EQ(d4bottom(config), r4success);
    EXPECT_EQ(f4long(d4field(config, "PATCH_VER")), 1);
    EXPECT_EQ(f4long(d4field(config, "MAJOR_VER")), 1);
    const double lastId = f4double(d4field(config, "CONF_ID"));
    d4tagSelect(config, d4tag(config, "ID_ND_TAG"));
    EXPECT_EQ(d4seekDouble(config, lastId), r4success);
    d4close(config);
}

TEST_F(AssetIndexUpgradeTest, AMissingAssetIndexIsNoError)
{
    std::filesystem::remove(folder + "Asset.cdx");
    {
        AssetIndexUpgrade step(folder.c_str(), &engine);
        ASSERT_EQ(step.Run(), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(folder + "Asset.cdx"));
    DATA4* assets = d4open(&engine, (folder + "Asset").c_str());
    ASSERT_NE(assets, nullptr);
    EXPECT_TRUE(Found(assets, kAssets[1]));
    d4close(assets);
}

// The maintenance upgrade runs the step for a 1.0.-1 catalogue and then writes "ver.bin".
TEST_F(AssetIndexUpgradeTest, UpgradeDatabaseRunsTheStepAndWritesTheVersionFile)
{
    std::filesystem::remove(folder + "ver.bin");
    {
        CDBConnection upgrading;
        ASSERT_EQ(upgrading.Connect(folder.c_str(), DB_MODE_EXCLUSIVE_NO_TABLES), DB_STATUS_SUCCESS);
        EXPECT_EQ(upgrading.GetMaintenanceInterface()->UpgradeDatabase(), DB_STATUS_SUCCESS);
    }
    EXPECT_TRUE(std::filesystem::exists(folder + "ver.bin"));
    DATA4* config = d4open(&engine, (folder + "Config").c_str());
    ASSERT_NE(config, nullptr);
    ASSERT_EQ(d4bottom(config), r4success);
    EXPECT_EQ(f4long(d4field(config, "PATCH_VER")), 1);
    d4close(config);
    DATA4* assets = d4open(&engine, (folder + "Asset").c_str());
    ASSERT_NE(assets, nullptr);
    for (const OldAsset& a : kAssets)
        EXPECT_TRUE(Found(assets, a)) << a.name;
    d4close(assets);
}

} // namespace
} // namespace cataloguetest
