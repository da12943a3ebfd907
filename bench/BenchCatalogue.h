#pragma once
// The catalogue benches' common ground: asset names, folder paths four levels deep, and the
// filling of a catalogue through the folder, asset and thumbnail interfaces in batches of 500
// (the connection's batch optimisation), each asset with a 4 KB thumbnail.

#include "catalogue/operations/AssetInterface.h"
#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/operations/FolderInterface.h"
#include "catalogue/operations/ThumbnailInterface.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace benchcatalogue {

using Clock = std::chrono::steady_clock;
constexpr int kBatch = 500;
constexpr int kThumbBytes = 4096;
constexpr std::int64_t kSmallThumbs = 2;

inline double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline std::string NameOf(long i)
{
    char text[32];
    std::snprintf(text, sizeof text, "IMG_%06ld.JPG", i);
    return text;
}

// Folder k: four levels below its root.
inline std::string FolderPath(int k)
{
    char text[96];
    std::snprintf(text, sizeof text, "/d%d/e%d/f%d/g%d", k / 250, (k / 50) % 5, (k / 10) % 5, k % 10);
    return text;
}

// Adds asset i of count: a batch starts before every 500th and ends after the last of each.
class InterfaceFiller {
public:
    InterfaceFiller(CDBConnection& connection, long count, int folders)
        : connection_(connection), count_(count), folderIds_(folders), image_(kThumbBytes, 'x')
    {
    }

    // Folder k's id, made under root when its first asset comes.
    bool FolderOf(int k, std::int64_t root, std::int64_t& id)
    {
        if (folderIds_[k] == 0) {
            int created = 0;
            if (connection_.GetFolderInterface()->GetFolderID(root, FolderPath(k).c_str(), 1, 0, &created,
                                                              &folderIds_[k]) != DB_STATUS_SUCCESS)
                return false;
        }
        id = folderIds_[k];
        return true;
    }

    bool BeginAsset(long i)
    {
        return i % kBatch != 0 ||
               connection_.StartOptimization(DB_BATCH_ASSETS | DB_BATCH_FOLDERS) == DB_STATUS_SUCCESS;
    }

    // The asset and its thumbnail; the record gets its id.
    bool Add(long i, CDBAssetRec& record)
    {
        if (int status = connection_.GetAssetInterface()->AddAsset(&record); status != DB_STATUS_SUCCESS) {
            std::fprintf(stderr, "AddAsset %ld: %d\n", i, status);
            return false;
        }
        CDBThumbRec thumb;
        thumb.thumbDefinitionId = kSmallThumbs;
        thumb.assetId = record.assetId;
        thumb.SetData(reinterpret_cast<const BYTE*>(image_.data()), kThumbBytes);
        const bool added = connection_.GetThumbnailInterface()->AddThumbnail(&thumb) == DB_STATUS_SUCCESS;
        if ((i + 1) % kBatch == 0 || i + 1 == count_)
            connection_.EndOptimization();
        return added;
    }

    const std::vector<std::int64_t>& FolderIds() const { return folderIds_; }

private:
    CDBConnection& connection_;
    long count_;
    std::vector<std::int64_t> folderIds_;
    std::string image_;
};

} // namespace benchcatalogue
