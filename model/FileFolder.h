#pragma once
// CFileFolder, the folder kind of the file system and of the shell's places, named by its
// absolute ID list. Threads: as every folder.

#include "model/VirtualFolder.h"

class CFileFolder : public CVirtualFolder {
public:
    // The path is the list's file-system path (a place without one, such as the Desktop or
    // Computer, goes by its display name); the folder keeps a copy of the list.
    CFileFolder(RefCountPtr<CVirtualFolder> parent, const ItemIDListHolder& idList);

    // Listing a file-system folder's children is not available in this build: false.
    int EnumerateChildren(AssetRecordTable& items, ItemIDListTable& idLists, CDataManagerContext* context,
                          int flag) override;
    // A child is a container when it is a folder or a link to one.
    int IsContainer(const std::string& path, LPCITEMIDLIST idList, CDataManagerContext* context) override;
    int AcceptsShortcuts(char* message, int size) override { return 1; }
    int IsFileSystemFolder() override { return 1; }
};
