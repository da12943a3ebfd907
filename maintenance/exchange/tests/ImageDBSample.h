#pragma once
// The sample legacy image database of the tests: three kind roots, a local volume with nested
// folders and 1,000 pictures with keywords, and a catalogued disc.

#include "maintenance/exchange/tests/ImageDBWriter.h"
#include "testsupport/TempDir.h"

namespace testimagedb {

// Root(0) -> Removable(3), Remote(2), Local(1); Local -> "C:" volume(4) -> "Photos"(5) -> "Trip"(6);
// Removable -> disc volume(7).
struct Sample {
    Writer writer;
    std::vector<Node> nodes;
    std::vector<Entry> photos;

    Sample()
    {
        nodes.resize(8);
        nodes[0] = {3, -1, 3, -1, -1, "Root", "", "", 1, 0};
        nodes[1] = {3, -1, 4, -1, 0, "Local", "", "", 10, 0};
        nodes[2] = {3, -1, -1, 1, 0, "Remote", "", "", 11, 0};
        nodes[3] = {3, -1, 7, 2, 0, "Removable", "", "", 12, 0};
        nodes[4] = {3, 2, 5, -1, 1, "C:", "C:\\", "", 20, 0x1234ABCD};
        nodes[5] = {1, 3, 6, -1, 4, "Photos", "", "", 0, 0};
        nodes[6] = {1, 4, -1, -1, 5, "Trip", "", "", 0, 0};
        nodes[7] = {3, 5, -1, -1, 3, "Disc", "D:\\", "HOLIDAY 0000-0000", 22, 7};
        for (int i = 0; i < 1000; ++i) {
            Entry e;
            e.name = "IMG" + std::to_string(i) + ".JPG";
            e.keywords = "k" + std::to_string(i % 7);
            e.size = 1000 + std::uint64_t(i), e.width = 640, e.height = 480, e.bpp = 24, e.imageType = 5;
            photos.push_back(e);
        }
        Entry trip;
        trip.name = "Trip", trip.caption = "cap", trip.sortOrder = 3, trip.attributes = 0x20;
        photos.push_back(trip);
        writer.Add(1, NodeTable(nodes, 0, 10));
        writer.Add(2, FolderBlock(0, {}));
        writer.Add(2, FolderBlock(0, {Named("Photos")}));
        writer.Add(2, FolderBlock(9, photos));
        writer.Add(2, FolderBlock(0, {Named("a.gif")}));
        writer.Add(2, FolderBlock(0, {Named("disc.jpg")}));
    }

    std::string Save(const testsupport::TempDir& dir, bool layout = true)
    {
        const std::string path = dir.file("ImageDB.ddf");
        Writer::Save(path, writer.Bytes(layout));
        return path;
    }
};

}  // namespace testimagedb
