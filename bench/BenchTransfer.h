#pragma once
// The least data-manager context a transfer needs in a bench: entries made fresh for each path
// and folders listed through the folder factory, without a catalogue.

#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"

#include <string>

namespace benchtools {

class TransferContext : public CDataManagerContext {
public:
    TransferContext() : CDataManagerContext("", "") {}
    DirEntryRefCountPtr GetEntry(const std::string& path, LPCITEMIDLIST idList,
                                 const RefCountPtr<CVirtualFolder>& folder) override
    {
        ItemIDListHolder list(idList);
        return DirEntryRefCountPtr::DirEntryRefCountPtrFromRaw(new CDirEntry(path, this, folder, &list, nullptr));
    }
    int BrowseFolder(const std::string& path, LPCITEMIDLIST idList, CDirRefTable& entries,
                     const BrowseSwitches& switches) override
    {
        RefCountPtr<CVirtualFolder> folder;
        CreateFolder(folder, path);
        AssetRecordTable items;
        ItemIDListTable lists;
        if (!folder || !folder->EnumerateChildren(items, lists, this, 0))
            return -1;
        for (std::int32_t i = 0; i < items.GetCount(); ++i)
            entries.Add(GetEntry(items[i]->path, lists[i], folder));
        return 0;
    }
};

} // namespace benchtools
