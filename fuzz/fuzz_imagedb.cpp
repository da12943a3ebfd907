// Legacy image databases: the input is opened as an "ImageDB.ddf" file, every node's folder is
// loaded and every entry visited, under a small cache budget so that blocks are evicted and read
// again. A damaged file must be refused or give damaged folders, with a message; anything else
// (a crash, a hang, a huge allocation) is a finding.
#include "fuzz/FuzzFolder.h"
#include "maintenance/exchange/ImageDB.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::WriteInput("ImageDB.ddf", data, size);
    CImageDB db;
    db.SetCacheBudget(4096);
    if (!db.Open(path)) {
        if (db.LastError().empty())
            __builtin_trap();
        return 0;
    }
    for (std::int32_t node = 0; db.GetNode(node); ++node) {
        db.GetNodePath(node);
        if (CImageDBFolder* folder = db.OpenFolder(node)) {
            std::size_t seen = 0;
            folder->ForEach([&](const CImageDBEntry& entry) { seen += entry.name().size() > 0; });
            CImageDBEntry entry;
            folder->GetEntry("a", entry);
        } else if (db.LastError().empty()) {
            __builtin_trap();
        }
    }
    db.FindNodeByPath("Local\\C:\\a");
    db.FindDiscNode("A 0000-0000");
    return 0;
}
