#pragma once
// PictureCatalogue: a catalogue in a test's folder behind the catalogue service, on the business
// layer's connections as the program opens it, with picture files on disk catalogued in their
// folders under one folder root. For the tests that run the data manager (and the browser above
// it) over a real catalogue.
//
// Threads: the test's thread.

#include "catalogue/service/CommunicationLayer.h"
#include "model/Category.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dmtest {

// Noon (UTC) of the day as a file time: a creation time away from the edges of the day.
FILETIME Day(int year, int month, int day);

class PictureCatalogue {
public:
    // The catalogue's files go to folder/Main, its pictures below folder/pictures.
    explicit PictureCatalogue(const std::string& folder);

    // Starts the service and creates the catalogue; false (and a test failure) when either fails.
    // Shutting down waits for no connection: none are out, so no round needs a pause.
    bool Open();
    void Close();

    // A picture file on disk, catalogued in its folder with its creation day; its path. With an
    // image type, the picture is catalogued as scanned once: the type is the catalogue's answer.
    std::string AddPicture(const std::string& relative, FILETIME created, std::int64_t imageType = 0);
    std::int64_t AssetId(const std::string& path) const;
    // A category of its own root holding the pictures given.
    CCategory AddCategory(CategoryDatabase& categories, const std::string& name,
                          const std::vector<std::string>& pictures) const;

    // The catalogue's folder, as a data-manager context over the catalogue names it.
    const std::string& Folder() const { return catalogueFolder_; }

    ChangeNoticeQueue queue;
    CConnectionManager manager;
    CDBCommunicationLayer layer{manager, queue, false};

private:
    std::string catalogueFolder_;
    std::string picturesFolder_;
    CLocalDatabase db_;
    std::map<std::string, std::int64_t> assetIds_;
    std::int64_t rootId_ = 0;
};

} // namespace dmtest
