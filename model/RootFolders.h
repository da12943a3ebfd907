#pragma once
// The three small folder kinds: CRootFolder, the top folder "Lumvex Root" (Desktop,
// Favorites and "Offline Media"); COfflineFolder, "Offline Media", which lists the
// catalogued offline discs; and CNullFolder, the placeholder for any path that no other kind
// claims. The root and the offline folder are made once and cached; placeholders are made
// afresh for each request. Threads: as every folder.

#include "model/VirtualFolder.h"

class CRootFolder : public CVirtualFolder {
public:
    CRootFolder();

    // Desktop, Favorites (made when missing) and "Offline Media", with one ID list fewer
    // than items: "Offline Media" has none.
    int EnumerateChildren(AssetRecordTable& items, ItemIDListTable& idLists, CDataManagerContext* context,
                          int flag) override;
    int IsContainer(const std::string& path, LPCITEMIDLIST idList, CDataManagerContext* context) override { return 1; }
    int IsExcludedRecursive(CDataManagerContext* context, int cachedOnly) override { return 0; }
    int IsRealFolder() override { return 0; }
};

class COfflineFolder : public CVirtualFolder {
public:
    explicit COfflineFolder(RefCountPtr<CVirtualFolder> root);

    // The names of the catalogue's disc roots, in the catalogue's order; no ID lists.
    int EnumerateChildren(AssetRecordTable& items, ItemIDListTable& idLists, CDataManagerContext* context,
                          int flag) override;
    int IsContainer(const std::string& path, LPCITEMIDLIST idList, CDataManagerContext* context) override { return 1; }
    // Delete (after the user confirms) and rename of discs; every other operation -5.
    int DoFileOperation(FileOperationRequest* request, CDataManagerContext* context) override;
    int CanDelete(const std::string& path, LPCITEMIDLIST idList) override { return 1; }
    int IsExcludedRecursive(CDataManagerContext* context, int cachedOnly) override { return 0; }
    int HasItems(CDataManagerContext* context, int includeHidden) override;
    int HasSubfolders(CDataManagerContext* context, bool countArchives, int includeHidden) override;
    int IsOfflineMedia() override { return 1; }
};

class CNullFolder : public CVirtualFolder {
public:
    // Named after the text behind the path's last '/', "?" without one.
    CNullFolder(RefCountPtr<CVirtualFolder> parent, const std::string& path);

    int EnumerateChildren(AssetRecordTable& items, ItemIDListTable& idLists, CDataManagerContext* context,
                          int flag) override
    {
        return 0;
    }
    int IsExcludedRecursive(CDataManagerContext* context, int cachedOnly) override { return 0; }
    int IsRealFolder() override { return 0; }
};
