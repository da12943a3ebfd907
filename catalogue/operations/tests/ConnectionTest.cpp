// Creating, connecting, disconnecting and deleting a catalogue, in each connection mode.

#include "catalogue/operations/tests/CatalogueFixture.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/ConfigTable.h"
#include "catalogue/tables/FileTypeTables.h"
#include "catalogue/tables/ThumbTable.h"

#include "core/RegKey.h"
#include "testsupport/Tools.h"

#include <cerrno>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cataloguetest {
namespace {

const char* kPythonReadAll = R"(
import sys, dbfread
for path in sys.argv[1:]:
    table = dbfread.DBF(path, encoding='utf-8', char_decode_errors='replace', ignore_missing_memofile=True)
    rows = sum(1 for _ in table)
    sys.stdout.write('%s %d %d\n' % (table.name, len(table.field_names), rows))
)";

TEST_F(CatalogueTest, CreateWritesEveryTableAndTheVersionFile)
{
    for (const std::string& name : CatalogueTables())
        EXPECT_TRUE(Exists(name + ".dbf") && Exists(name + ".cdx")) << name;
    EXPECT_EQ(ReadFile(File(kVersionFileName)), ReadFile(std::string(LUMVEX_TEST_DATA_DIR) + "/ver.bin"));

    {
        // A thumbnail of the catalogue that is overwritten below.
        auto connection = Connect(DB_MODE_EXCLUSIVE);
        CDBThumbRec thumb;
        thumb.assetId = 1;
        thumb.thumbDefinitionId = 1;
        ASSERT_EQ(connection->GetCore().GetCatalog()->FindThumbTable(1)->AppendRecord(thumb), DB_STATUS_SUCCESS);
    }
    CDBConnection again;
    EXPECT_EQ(again.CreateCatalog(folder.c_str(), 0, 0), DB_STATUS_CATALOGUE_EXISTS);
    EXPECT_FALSE(again.IsConnected());
    EXPECT_EQ(again.CreateCatalog(folder.c_str(), 1, 1), DB_STATUS_SUCCESS);
    EXPECT_TRUE(again.IsConnected());
    EXPECT_NE(again.GetFieldSetInterface(), nullptr);
    CDBThumbTable& thumbs = *again.GetCore().GetCatalog()->FindThumbTable(1);
    EXPECT_EQ(d4recCount(thumbs.GetDataHandle()), 0) << "the overwritten catalogue's thumbnails are gone";
}

// A catalogue without its version file is no catalogue made: the failed write fails the creation,
// and the backup's export and the upgrade that write it too.
TEST_F(CatalogueTest, AVersionFileThatCannotBeWrittenFailsTheCreation)
{
    const std::string blocked = File("blocked/");
    std::filesystem::create_directories(blocked + kVersionFileName); // a folder in the file's place
    CDBConnection maker;
    EXPECT_EQ(maker.CreateCatalog(blocked.c_str(), 0, 1), DB_STATUS_FILE_ERROR);
    auto connection = Connect(DB_MODE_SHARED);
    EXPECT_EQ(connection->GetCore().GetCatalog()->WriteVersionFile(blocked.c_str()), DB_STATUS_FILE_ERROR);
    EXPECT_EQ(connection->GetCore().GetCatalog()->WriteVersionFile(folder.c_str()), DB_STATUS_SUCCESS);
}

TEST_F(CatalogueTest, OtherReadersReadEveryFileAndEveryDeclaredTag)
{
    std::vector<std::string> arguments = {"/usr/bin/python3", "-c", kPythonReadAll};
    for (const std::string& name : CatalogueTables())
        arguments.push_back(File(name + ".dbf"));
    testsupport::ToolAnswer python = testsupport::RunToolAnswer(arguments);
    EXPECT_EQ(python.status, 0) << python.output;
    for (const std::string& name : CatalogueTables()) {
        testsupport::ToolAnswer dump =
            testsupport::RunToolAnswer({"/usr/bin/perl", "/usr/bin/dbf_dump", File(name + ".dbf")});
        EXPECT_EQ(dump.status, 0) << name << dump.output;
    }

    auto connection = Connect(DB_MODE_EXCLUSIVE);
    for (const std::string& name : CatalogueTables()) {
        CDBTableBase* table = nullptr;
        for (DBTableKind kind : {DBTableKind::Asset, DBTableKind::Folder, DBTableKind::FolderRoot,
                                 DBTableKind::FileType, DBTableKind::FieldSetField, DBTableKind::ThumbDefn})
            if (CDBTableBase* t = connection->GetCore().GetTable(kind); t && t->GetAlias() == name)
                table = t;
        if (!table)
            continue;
        DBTagList declared;
        std::string idColumn;
        ASSERT_EQ(table->GetTagInfo(declared, idColumn, name.c_str()), DB_STATUS_SUCCESS);
        for (const DBTagInfo& tag : declared) {
            testsupport::ToolAnswer dump =
                testsupport::RunToolAnswer({"/usr/bin/index_dump", "--type=char", File(name + ".cdx"), tag.name});
            EXPECT_EQ(dump.status, 0) << name << " " << tag.name << dump.output;
            EXPECT_NE(table->FindTag(tag.name.c_str()), nullptr) << name << " " << tag.name;
        }
    }
}

// A Config record of another version appended to the catalogue.
void AppendVersion(const std::string& folder, int major, int minor, int patch)
{
    // The upgrade mode checks no version: it opens whatever the catalogue holds.
    CDBConnection connection;
    ASSERT_EQ(connection.Connect(folder.c_str(), DB_MODE_EXCLUSIVE_NO_TABLES), DB_STATUS_SUCCESS);
    ASSERT_EQ(connection.GetCore().GetCatalog()->Config().Open(0), DB_STATUS_SUCCESS);
    CDBConfigRec version;
    version.major = major;
    version.minor = minor;
    version.patch = patch;
    ASSERT_EQ(connection.GetCore().GetCatalog()->Config().AddConfigRecord(version), DB_STATUS_SUCCESS);
}

TEST_F(CatalogueTest, ConnectAnswersForEachCatalogueVersion)
{
    struct Case {
        int major, minor, patch, expected;
    } cases[] = {{1, 0, 7, DB_STATUS_SUCCESS},
                 {1, 1, 0, DB_STATUS_VERSION_NEWER},
                 {2, 0, 0, DB_STATUS_VERSION_NEWER},
                 {0, 9, 0, DB_STATUS_VERSION_OLDER}};
    for (const Case& c : cases) {
        AppendVersion(folder, c.major, c.minor, c.patch);
        auto connection = Connect(DB_MODE_SHARED, c.expected);
        EXPECT_EQ(connection->IsConnected(), c.expected == DB_STATUS_SUCCESS) << c.major << "." << c.minor;
    }
}

TEST_F(CatalogueTest, ConnectAnswersForFoldersWithoutACatalogue)
{
    testsupport::TempDir empty{"lumvex-empty"};
    std::ofstream(empty.file("plain")) << "x";
    struct Case {
        std::string path;
        int expected;
    } cases[] = {{empty.file("missing"), DB_STATUS_NO_CATALOGUE},
                 {empty.path(), DB_STATUS_NO_CATALOGUE},
                 {empty.file("plain"), DB_STATUS_PATH_IS_FILE}};
    for (const Case& c : cases) {
        CDBConnection connection;
        EXPECT_EQ(connection.Connect(c.path.c_str(), DB_MODE_SHARED), c.expected) << c.path;
        EXPECT_FALSE(connection.IsConnected()) << c.path;
    }
    EXPECT_FALSE(std::filesystem::exists(empty.file("missing")));
}

TEST_F(CatalogueTest, OnlyTheFirstConnectionThatMayWriteTakesUpTheRebuild)
{
    WriteDBServerDword(kRebuildIndexesValue, 1);
    {
        auto readOnly = Connect(DB_MODE_READ_ONLY);
        EXPECT_EQ(ReadDBServerDword(kRebuildIndexesValue, 7), 1u);
        auto second = Connect(DB_MODE_SHARED);
        EXPECT_EQ(ReadDBServerDword(kRebuildIndexesValue, 7), 1u) << "not the first connection of the process";
    }
    auto first = Connect(DB_MODE_SHARED);
    EXPECT_EQ(ReadDBServerDword(kRebuildIndexesValue, 7), 0u);
}

TEST_F(CatalogueTest, AnExclusiveConnectionKeepsOthersOut)
{
    auto exclusive = Connect(DB_MODE_EXCLUSIVE);
    auto shared = Connect(DB_MODE_SHARED, DB_STATUS_CATALOGUE_BUSY);
    EXPECT_FALSE(shared->IsConnected());
    auto second = Connect(DB_MODE_EXCLUSIVE, DB_STATUS_CATALOGUE_BUSY);
    exclusive->Disconnect();
    Connect(DB_MODE_SHARED);
}

TEST_F(CatalogueTest, ATableHeldByAnotherProcessRefusesTheConnection)
{
    // The child opens the catalogue exclusively, says so, and holds it until its input ends.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        close(release[1]);
        CDBConnection holder;
        const char held = holder.Connect(folder.c_str(), DB_MODE_EXCLUSIVE) == DB_STATUS_SUCCESS ? '1' : '0';
        char end = 0;
        if (write(ready[1], &held, 1) == 1)
            while (read(release[0], &end, 1) < 0 && errno == EINTR) {
            }
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char held = 0;
    pollfd said = {ready[0], POLLIN, 0};
    const bool answered = poll(&said, 1, 60000) == 1 && read(ready[0], &held, 1) == 1;
    close(ready[0]);
    if (answered && held == '1')
        Connect(DB_MODE_SHARED, DB_STATUS_CATALOGUE_BUSY);
    close(release[1]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(answered);
    ASSERT_EQ(held, '1');
    Connect(DB_MODE_SHARED);
}

TEST_F(CatalogueTest, TheUpgradeModeOpensNoTable)
{
    auto upgrade = Connect(DB_MODE_EXCLUSIVE_NO_TABLES);
    ASSERT_TRUE(upgrade->IsConnected());
    CDBCatalog* catalog = upgrade->GetCore().GetCatalog();
    EXPECT_FALSE(catalog->Config().IsOpen());
    EXPECT_FALSE(catalog->Asset().IsOpen());
    EXPECT_TRUE(catalog->GetThumbTables().empty());
}

TEST_F(CatalogueTest, DeleteCatalogNeedsAnExclusiveConnectionAndKeepsTheFolder)
{
    std::ofstream(File("Notes.txt")) << "mine";
    auto shared = Connect(DB_MODE_SHARED);
    EXPECT_EQ(shared->DeleteCatalog(nullptr), DB_STATUS_NEEDS_EXCLUSIVE);
    EXPECT_TRUE(Exists("Asset.dbf"));
    shared.reset();

    auto exclusive = Connect(DB_MODE_EXCLUSIVE);
    EXPECT_EQ(exclusive->DeleteCatalog(nullptr), DB_STATUS_SUCCESS);
    EXPECT_FALSE(exclusive->IsConnected());
    for (const std::string& name : CatalogueTables())
        for (const char* extension : {".dbf", ".cdx", ".fpt"})
            EXPECT_FALSE(Exists(name + extension)) << name << extension;
    EXPECT_FALSE(Exists(kVersionFileName));
    EXPECT_TRUE(Exists("Notes.txt"));
    Connect(DB_MODE_SHARED, DB_STATUS_NO_CATALOGUE);
}

TEST_F(CatalogueTest, ANewCatalogueHoldsItsDefaultRecords)
{
    auto connection = Connect(DB_MODE_SHARED);
    CDBCatalog& catalog = *connection->GetCore().GetCatalog();
    FileTypeRecCollection types;
    ASSERT_EQ(catalog.FileType().GetRecordList(nullptr, types), DB_STATUS_SUCCESS);
    ASSERT_EQ(types.GetCount(), 2);
    EXPECT_EQ(types.GetAt(0)->name, "資料夾");
    EXPECT_EQ(types.GetAt(1)->name, "未知檔案類型");
    EXPECT_EQ(catalog.GetThumbTables().size(), 2u);
    std::string version;
    ASSERT_EQ(catalog.Config().GetVersionString(version), DB_STATUS_SUCCESS);
    EXPECT_EQ(version, "1.0.0");
}

} // namespace
} // namespace cataloguetest
