// A writer killed in the middle of its work: a child process adds folders, assets and thumbnails
// through the interfaces, singly and in batches, and reports every call that succeeded; it is
// killed at a random point. The catalogue must then open and hold everything reported.

#include "catalogue/operations/tests/InterfaceFixture.h"
#include "catalogue/tables/FolderTable.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace cataloguetest {
namespace {

constexpr int kBatchSize = 8;

// The child's side: reports go to the pipe as lines "A <asset> <folder>" (asset added) and
// "T <asset>" (thumbnail added); a batch's lines are written only once it has ended.
class Writer {
public:
    Writer(CDBConnection& connection, std::int64_t rootId, int fd, int round)
        : connection_(connection), assets_(*connection.GetAssetInterface()),
          folders_(*connection.GetFolderInterface()), thumbs_(*connection.GetThumbnailInterface()), root_(rootId),
          fd_(fd), round_(round)
    {
    }

    void Run()
    {
        for (int step = 0; step < 400; ++step) {
            if (step % 3 == 2)
                AddBatch(step);
            else
                Flush(AddOne(step));
        }
    }

private:
    std::string AddOne(int step)
    {
        const std::string path = "/R" + std::to_string(round_) + "/F" + std::to_string(step % 7);
        int created = 0;
        std::int64_t folderId = 0;
        if (folders_.GetFolderID(root_, path.c_str(), 1, 0, &created, &folderId) != DB_STATUS_SUCCESS)
            return "";
        CDBAssetRec asset;
        asset.folderId = folderId;
        asset.fileTypeId = kUnknownType;
        asset.name = "p" + std::to_string(step) + ".jpg";
        if (assets_.AddAsset(&asset) != DB_STATUS_SUCCESS)
            return "";
        std::string lines = "A " + std::to_string(asset.assetId) + " " + std::to_string(folderId) + "\n";
        CDBThumbRec thumb;
        thumb.thumbDefinitionId = kSmallThumbs;
        thumb.assetId = asset.assetId;
        const std::string image(4096, static_cast<char>('a' + step % 26));
        thumb.SetData(reinterpret_cast<const BYTE*>(image.data()), static_cast<std::int32_t>(image.size()));
        if (thumbs_.AddThumbnail(&thumb) == DB_STATUS_SUCCESS)
            lines += "T " + std::to_string(asset.assetId) + "\n";
        return lines;
    }

    void AddBatch(int step)
    {
        if (connection_.StartOptimization(DB_BATCH_ASSETS | DB_BATCH_FOLDERS) != DB_STATUS_SUCCESS)
            return;
        std::string lines;
        for (int i = 0; i < kBatchSize; ++i)
            lines += AddOne(step * 100 + i);
        if (connection_.EndOptimization() == DB_STATUS_SUCCESS)
            Flush(lines);
    }

    void Flush(const std::string& lines)
    {
        std::size_t done = 0;
        while (done < lines.size()) {
            const ssize_t n = write(fd_, lines.data() + done, lines.size() - done);
            if (n <= 0)
                _exit(3);
            done += static_cast<std::size_t>(n);
        }
    }

    CDBConnection& connection_;
    CDBAssetInterface& assets_;
    CDBFolderInterface& folders_;
    CDBThumbnailInterface& thumbs_;
    std::int64_t root_;
    int fd_;
    int round_;
};

class KilledWriterTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        CDBConnection maker;
        ASSERT_EQ(maker.Connect(folder.c_str(), DB_MODE_SHARED), DB_STATUS_SUCCESS);
        CDBFolderRootRec root;
        root.name = "/media/photos";
        root.systemPath = root.name;
        root.rootType = "Local";
        std::int64_t top = 0;
        ASSERT_EQ(maker.GetFolderInterface()->AddFolderRoot(&root, &top), DB_STATUS_SUCCESS);
        rootId = root.folderRootId;
    }

    // Runs a writer until it has reported `reports` lines, kills it and answers every line it
    // wrote.
    std::string RunAndKill(int round, int reports)
    {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            CDBConnection connection;
            if (connection.Connect(folder.c_str(), DB_MODE_SHARED) != DB_STATUS_SUCCESS)
                _exit(2);
            Writer(connection, rootId, fds[1], round).Run();
            _exit(0);
        }
        close(fds[1]);
        std::string text;
        char buffer[4096];
        bool killed = false;
        for (;;) {
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(n));
            if (!killed && std::count(text.begin(), text.end(), '\n') >= reports) {
                kill(child, SIGKILL);
                killed = true;
            }
        }
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        return text;
    }

    std::int64_t rootId = 0;
};

TEST_F(KilledWriterTest, CatalogueHoldsEveryReportedAssetAfterTheWriterIsKilled)
{
    std::mt19937 random(20261215);
    std::map<std::int64_t, std::int64_t> assetFolders;
    std::set<std::int64_t> thumbed;
    for (int round = 0; round < 6; ++round) {
        const int reports = std::uniform_int_distribution<int>(5, 120)(random);
        std::istringstream lines(RunAndKill(round, reports));
        std::string kind;
        while (lines >> kind) {
            std::int64_t assetId = 0, folderId = 0;
            if (kind == "A") {
                lines >> assetId >> folderId;
                assetFolders[assetId] = folderId;
            } else {
                lines >> assetId;
                thumbed.insert(assetId);
            }
        }
    }
    ASSERT_FALSE(assetFolders.empty());

    CDBConnection reader;
    ASSERT_EQ(reader.Connect(folder.c_str(), DB_MODE_SHARED), DB_STATUS_SUCCESS);
    CDBAssetInterface& assets = *reader.GetAssetInterface();
    for (const auto& [assetId, folderId] : assetFolders) {
        CDBAssetRec record;
        ASSERT_EQ(assets.GetAssetInfo(assetId, kAllAssetColumns, nullptr, &record), DB_STATUS_SUCCESS) << assetId;
        EXPECT_EQ(record.folderId, folderId) << assetId;
        CDBFolderRec folderRecord;
        EXPECT_EQ(reader.GetFolderInterface()->GetFolderInfo(folderId, &folderRecord), DB_STATUS_SUCCESS);
    }
    for (std::int64_t assetId : thumbed) {
        int exists = 0;
        ASSERT_EQ(reader.GetThumbnailInterface()->DoesThumbnailExist(kSmallThumbs, assetId, &exists),
                  DB_STATUS_SUCCESS);
        EXPECT_EQ(exists, 1) << assetId;
    }

    // No folder holds one name twice, among its folders or its assets.
    FolderRecCollection tree(true);
    ASSERT_EQ(reader.GetFolderInterface()->GetFolderTree(rootId, 0, 0, &tree), DB_STATUS_SUCCESS);
    for (std::int32_t i = 0; i < tree.GetCount(); ++i) {
        const std::int64_t folderId = tree.GetAt(i)->folderId;
        FolderRecCollection children(true);
        ASSERT_EQ(reader.GetFolderInterface()->GetChildList(folderId, &children), DB_STATUS_SUCCESS);
        std::set<std::string> names;
        for (std::int32_t j = 0; j < children.GetCount(); ++j)
            EXPECT_TRUE(names.insert(children.GetAt(j)->name).second) << children.GetAt(j)->name;
        CollectionClass<CDBAssetRec> inFolder(true);
        ASSERT_EQ(reader.GetCore().GetCatalog()->Asset().ListFolderAssets(folderId, 1, inFolder), DB_STATUS_SUCCESS);
        names.clear();
        for (std::int32_t j = 0; j < inFolder.GetCount(); ++j)
            EXPECT_TRUE(names.insert(inFolder.GetAt(j)->name).second) << inFolder.GetAt(j)->name;
    }
}

} // namespace
} // namespace cataloguetest
