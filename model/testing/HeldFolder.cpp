#include "model/testing/HeldFolder.h"

namespace modeltest {

HeldFolder::HeldFolder(RefCountPtr<CVirtualFolder> parent, const ItemIDListHolder& idList,
                       std::shared_ptr<ListingHold> hold)
    : CFileFolder(std::move(parent), idList), hold_(std::move(hold))
{
}

int HeldFolder::EnumerateChildren(AssetRecordTable& items, ItemIDListTable& idLists, CDataManagerContext* context,
                                  int flag)
{
    const bool waits = hold_->started.fetch_add(1) < hold_->held;
    hold_->arrivals.Add();
    // A test that fails while a listing is held opens the gate as it ends; the deadline only
    // keeps a broken one from hanging.
    if (waits)
        hold_->release.Wait();
    return CFileFolder::EnumerateChildren(items, idLists, context, flag);
}

} // namespace modeltest
