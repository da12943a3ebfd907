#pragma once
// ShareCatalogue: what the photo-sharing server reads of the catalogue at DB-Path, opened
// read-only: the share definitions, the folder or category that points to each, and the
// pictures a share publishes.
//
// A request reaches a share only by its id and the id of the folder or category that points to
// it; a picture only by its asset id among the share's own pictures. A picture belongs to a
// folder share when its real path (symbolic links resolved) lies in the shared folder's real
// path, directly or, for a recursive share, below it; to a category share when it is filed in the
// category and its path holds no symbolic link. Folder entries and files that are gone are not
// pictures.
//
// The share list (each share with its item and its default name and title: the last name of
// its folder or its category), the picture lists of the shares visitors asked for in the last
// minute and the labels of the pictures pages showed in that minute are a snapshot that Refresh
// reads again and swaps in, off the requests' path (the server calls it every two seconds): a
// request never reads the catalogue, but for the first listing of a share and the first labels
// of a picture, and a change in the catalogue shows after the next refresh.
//
// Threads: any; one lock serialises the catalogue connection, which is used by one thread at a
// time, another guards the snapshot, which requests only read.

#include "core/DBRecords.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDBConnection;

// A picture's labels are read only for the pictures a page shows (Describe): a share's list
// holds just what finds and opens it.
struct SharePicture {
    std::int64_t assetId = 0;
    std::string path; // the real path, the one that is opened
    std::string name; // the catalogue's file name
    double size = 0.0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    DBFileTime modified;
    std::int32_t rating = 0;
    std::string caption;
    std::string notes;
    std::string author;
};

// Opens a picture's real path for reading without following a link that took the place of its
// file since the share was listed; -1 when it is not a regular file any more.
int OpenSharedPicture(const std::string& path);

class ShareCatalogue {
public:
    ShareCatalogue();
    ~ShareCatalogue();
    ShareCatalogue(const ShareCatalogue&) = delete;
    ShareCatalogue& operator=(const ShareCatalogue&) = delete;

    // Opens the catalogue in the folder read-only and reads the share list; false when it cannot
    // be opened.
    bool Open(const std::string& folder);
    void Close();
    // Reads the share list and the picture lists asked for lately again and swaps them in.
    void Refresh();
    // Tests: runs after each picture list that a refresh (or a first request) has read, before it
    // is swapped in, outside the catalogue's lock.
    void SetListingHook(std::function<void()> hook);

    std::vector<CDBShareDefinitionRec> Shares();
    // The share when it exists and itemId is 0 or the id of the folder or category that points
    // to it.
    bool FindShare(std::int64_t shareId, std::int64_t itemId, CDBShareDefinitionRec* share);
    // The id of the folder or category that points to the share; 0 when none does.
    std::int64_t SharedItemId(const CDBShareDefinitionRec& share);
    using PictureList = std::shared_ptr<const std::vector<SharePicture>>;
    // The share's pictures, in the catalogue's order, with their ids, names and paths; shared
    // with the snapshot, never null.
    PictureList Pictures(const CDBShareDefinitionRec& share);
    // Fills the rest of the picture's record (size, dimensions, dates, texts) for its labels;
    // false when the asset is gone. Labels read here are kept until the next refresh, which reads
    // them again while the picture is shown.
    bool Describe(SharePicture* picture);

private:
    using Clock = std::chrono::steady_clock;
    struct ListedShare {
        CDBShareDefinitionRec share; // name and title filled with their defaults
        std::int64_t itemId = 0;
    };
    struct Snapshot {
        std::vector<ListedShare> shares;
        std::map<std::int64_t, PictureList> pictures;
        std::map<std::int64_t, SharePicture> described; // asset id: its record with its labels
    };

    std::shared_ptr<const Snapshot> Current();
    const ListedShare* Listed(const Snapshot& snapshot, std::int64_t shareId) const;
    std::vector<ListedShare> ReadShares();
    // The share's pictures read from the catalogue; the hook runs after.
    PictureList ListPictures(const CDBShareDefinitionRec& share);
    std::vector<SharePicture> FolderPictures(const CDBShareDefinitionRec& share, std::int64_t folderId);
    std::vector<SharePicture> CategoryPictures(const CDBShareDefinitionRec& share, std::int64_t categoryId);
    // The pictures shown lately whose labels the next snapshot reads again (snapshot lock held).
    std::vector<SharePicture> ShownLatelyLocked(Clock::time_point now);
    // The labels of the picture kept in the snapshot or since it; null when none are (snapshot lock held).
    const SharePicture* KeptLabelsLocked(const SharePicture& picture) const;
    bool ReadLabels(SharePicture* picture);
    std::int64_t ItemIdLocked(const CDBShareDefinitionRec& share);
    std::string LocationLocked(const CDBShareDefinitionRec& share, std::int64_t itemId);

    std::mutex mutex_; // the connection
    std::unique_ptr<CDBConnection> connection_;
    std::mutex snapshotMutex_;
    std::shared_ptr<const Snapshot> snapshot_;
    std::map<std::int64_t, Clock::time_point> asked_; // share id: last asked for its pictures
    std::map<std::int64_t, SharePicture> described_;  // asset id: its record read since the last refresh
    std::map<std::int64_t, Clock::time_point> shown_; // asset id: last shown on a page
    std::function<void()> listingHook_;
};
