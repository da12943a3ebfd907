#pragma once
// A folder whose listing waits until the test lets it go: a stand-in for a slow medium (a
// network mount, a disc spinning up, a folder of very many files) without a file system of
// its own. It lists what the file folder of its path lists, once the hold's gate is open.
// A test context lists a folder through it while the folder's path is held
// (TestDataManagerContext::HoldListings).

#include "model/FileFolder.h"
#include "testsupport/Wait.h"

#include <atomic>
#include <memory>

namespace modeltest {

// Threads: any. A listing counts itself in arrivals before it waits, so a test learns that a
// worker is held inside the listing.
struct ListingHold {
    testsupport::Gate release;
    testsupport::CountedEvent arrivals;
    // How many listings wait at the gate; those after them go straight through.
    int held = 1;
    std::atomic<int> started{0};
};

class HeldFolder : public CFileFolder {
public:
    HeldFolder(RefCountPtr<CVirtualFolder> parent, const ItemIDListHolder& idList, std::shared_ptr<ListingHold> hold);
    int EnumerateChildren(AssetRecordTable& items, ItemIDListTable& idLists, CDataManagerContext* context,
                          int flag) override;

private:
    std::shared_ptr<ListingHold> hold_;
};

} // namespace modeltest
