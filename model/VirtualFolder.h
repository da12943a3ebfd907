#pragma once
// CVirtualFolder, the abstract folder behind every container the program shows: file-system
// folders, archives, catalogued offline discs, the "Offline Media" folder, the top folder
// "Lumvex Root" and the placeholder for paths that no kind claims. Entries keep a counted
// handle to their owning folder and ask it what they cannot answer themselves. Folders are
// made and shared only by the folder factory and deleted through the virtual destructor
// when the last handle goes.
//
// The operations are declared in their fixed slot order, 0 to 62; those that no kind replaces
// are not virtual. The base answers "no" for what a kind does not support: 0, null, an empty
// handle, -1 for an icon index and -5 from DoFileOperation.
//
// Threads: folders are used from every thread. The folder's lock serialises its catalogue
// look-ups (GetDatabaseIDs, ResolveFolderRootID) and is taken child first, then parent, then
// the folder-root map lock and the folder factory lock. The path, name, ID list and folder
// record are read and written under a leaf lock of their own that nothing is taken under, so
// the cache maintenance may rename and mark folders while workers read them. The excluded
// cache is an atomic byte.

#include "core/DBRecords.h"
#include "core/Handles.h"
#include "core/Table.h"
#include "model/DirEntry.h"
#include "model/ItemIDListHolder.h"
#include "platform/sync/Sync.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class CDataManagerContext;
class Image;
class QIcon;
class SharedDib;
struct FileOperationRequest;

namespace shell {
class ShellFolder;
}

// Records of a folder's children, owned by the table.
class AssetRecordTable : public Table<CDBAssetRec> {
public:
    AssetRecordTable() { SetOwnsItems(true); }
};

// Absolute ID lists of a folder's children, owned by the table and freed as ID lists.
class ItemIDListTable : public Table<ITEMIDLIST> {
public:
    ItemIDListTable();
};

class CVirtualFolder {
public:
    // The kinds, fixed at construction.
    enum Kind : std::int32_t {
        kArchive = 0,
        kFileSystem = 1,
        kOfflineMedia = 2,
        kCataloguedDisc = 3,
        kRoot = 4,
        kPlaceholder = 5,
    };

    CVirtualFolder(RefCountPtr<CVirtualFolder> parent, const std::string& path, const std::string& name, int kind);
    virtual ~CVirtualFolder();
    CVirtualFolder(const CVirtualFolder&) = delete;
    CVirtualFolder& operator=(const CVirtualFolder&) = delete;

    RefCountPtr<CVirtualFolder> GetParentFolder() const { return parent_; }
    // The other folder's path equals this one's, with exact case.
    bool HasSamePath(RefCountPtr<CVirtualFolder> other);
    int GetKind() const { return kind_; }
    std::string GetPath();
    std::string GetName();
    std::string GetStatusText();
    // A copy of the folder's own ID list (empty when it has none).
    void GetIDList(ItemIDListHolder& out);
    bool HasSameIDList(LPCITEMIDLIST idList);
    void SetIDList(LPITEMIDLIST idList);
    // A copy of the folder's catalogue record.
    CDBFolderRec GetFolderRecord();

    virtual std::string GetDisplayName();
    virtual void GetPath(std::string& out);
    virtual void SetPath(const std::string& path);
    virtual void SetName(const std::string& name);
    virtual void Invalidate() {}
    // Appends one record per child (and, where the kind has them, the children's absolute
    // ID lists); false when the folder could not be listed.
    virtual int EnumerateChildren(AssetRecordTable& items, ItemIDListTable& idLists, CDataManagerContext* context,
                                  int flag) = 0;
    // Whether a child can be opened as a folder.
    virtual int IsContainer(const std::string& path, LPCITEMIDLIST idList, CDataManagerContext* context) { return 0; }
    int IsContainerByName(std::string path, LPCITEMIDLIST idList, CDataManagerContext* context)
    {
        return IsContainer(path, idList, context);
    }
    virtual int IsOfflineItem(const std::string& path) { return 0; }
    // The shell folder of the folder's list, shared; kept for later calls with keep set.
    virtual std::shared_ptr<shell::ShellFolder> GetShellFolder(int keep) { return nullptr; }
    virtual void ReleaseShellFolder() {}
    virtual int IsOrIsUnderDesktop() { return 0; }
    virtual int IsOrIsUnderMyDocuments() { return 0; }
    virtual int IsOrIsUnderMyComputer() { return 0; }
    virtual int IsOrIsUnderNetwork() { return 0; }
    virtual int IsDesktop() { return 0; }
    virtual int IsMyDocuments() { return 0; }
    virtual int IsMyComputer() { return 0; }
    virtual int IsNetwork() { return 0; }
    virtual int GetIconIndex(int open, int isFolder, LPCITEMIDLIST idList, const std::string& path) { return -1; }
    virtual QIcon GetIcon(int large, int isFolder, LPCITEMIDLIST idList, const std::string& path);
    virtual int Reserved22() { return 0; }
    virtual int DoFileOperation(FileOperationRequest* request, CDataManagerContext* context);
    virtual int AcceptEntry(int, DirEntryRefCountPtr entry, int) { return 0; }
    virtual int Reserved25() { return 0; }
    // False with the reason in the message buffer.
    virtual int IsWritable(char* message, int size) { return 0; }
    virtual int AcceptsShortcuts(char* message, int size) { return 0; }
    virtual int CanRename(const std::string& path, LPCITEMIDLIST idList) { return 0; }
    virtual int CanDelete(const std::string& path, LPCITEMIDLIST idList) { return 0; }
    virtual int IsFileSystemFolder() { return 0; }
    virtual int CanCopy(const std::string& path, LPCITEMIDLIST idList) { return 0; }
    virtual int CanMove(const std::string& path, LPCITEMIDLIST idList) { return 0; }
    virtual int CanExclude() { return 0; }
    virtual int IsFileSystemItem(const std::string& path, LPCITEMIDLIST idList) { return 0; }
    virtual int IsExcludedRecursive(CDataManagerContext* context, int cachedOnly);
    virtual void GetCapabilities(const std::string& path, LPCITEMIDLIST idList, int* canDelete, int* canRename,
                                 int* canMove, int* canCopy, int* isFileSystemItem);
    virtual DWORD GetDropEffects() { return 0; }
    virtual int IsSpecialShellFolder() { return 0; }
    virtual int IsShortcutFolder(LPCITEMIDLIST idList) { return 0; }
    virtual void GetShortcutTargetFolder(RefCountPtr<CVirtualFolder>& out, LPCITEMIDLIST idList,
                                         CDataManagerContext* context);
    virtual SharedDib* CreateThumbnail(const std::string& path, CDataManagerContext* context, int isFolder,
                                       int folderPicture, int, int quality)
    {
        return nullptr;
    }
    virtual Image* CreateImageSourceForEntry(DirEntryRefCountPtr entry, int flag) { return nullptr; }
    // A new image opened on the path through the plug-in manager; null without one.
    virtual Image* CreateImageSourceForPath(const std::string& path, int flag);
    // The folder record's FOLDER_ID and the folder's own asset id; 1 when both are known
    // (they may be 0: the catalogue does not hold the folder), 0 when a catalogue call failed
    // (the next call tries again). With create, a record the catalogue lacks is made.
    virtual int GetDatabaseIDs(std::int64_t* folderId, std::int64_t* assetId, CDataManagerContext* context, int create);
    // The folder root of the folder's volume or server, found or made once (FolderIdentity.h).
    virtual void ResolveFolderRootID(CDataManagerContext* context);
    int GetFolderRootID(std::int64_t* out, CDataManagerContext* context);
    virtual int HasItems(CDataManagerContext* context, int includeHidden) { return 0; }
    virtual int HasSubfolders(CDataManagerContext* context, bool countArchives, int includeHidden)
    {
        return 0;
    }
    virtual int IsRealFolder() { return 1; }
    virtual UINT GetDriveType() { return 0; }
    virtual int GetDisplayPath(const std::string& path, std::string& out, int, int, int);
    virtual int IsArchiveFolder() { return 0; }
    virtual int IsOfflineMedia() { return 0; }
    // Stores the exclusion in the catalogue, then in the folder and the cached folders
    // below it; 0, changing nothing, when the catalogue refuses.
    int SetExcluded(RefCountPtr<CVirtualFolder> self, CDataManagerContext* context, int excluded);
    BYTE GetExcludedCache();
    BYTE SetExcludedCache(int excluded);
    int SetCustomSortOrder(int on, CDataManagerContext* context);
    int HasCustomSortOrder(CDataManagerContext* context);
    int IsVolumeRootFolder() { return volumeRoot_.load(); }
    std::int64_t GetShareDefinitionID();
    void SetShareDefinitionID(std::int64_t id);
    int IsExcluded(CDataManagerContext* context);

protected:
    // The record as the catalogue gave it (the kinds' catalogue look-ups store it here).
    void SetFolderRecord(const CDBFolderRec& record);
    void SetVolumeRootFolder(bool on) { volumeRoot_.store(on ? 1 : 0); }
    // The kinds' own look-ups hold this for their whole run.
    CriticalSection& FolderLock() { return lock_; }

    std::int64_t assetId_ = 0;      // under the folder lock
    std::int64_t folderRootId_ = 0; // under the folder lock
    std::int32_t rootNotResolved_ = 1;
    std::int32_t idsNotResolved_ = 1;

private:
    bool ResolveDatabaseIDs(CDataManagerContext* context, int create);

    const RefCountPtr<CVirtualFolder> parent_;
    std::mutex fieldsLock_; // leaf: path_, name_, statusText_, record_, idList_
    std::string path_;
    std::string name_;
    std::string statusText_;
    CDBFolderRec record_;
    ItemIDListHolder idList_;
    CriticalSection lock_;
    const std::int32_t kind_;
    std::atomic<std::int32_t> volumeRoot_{0};
    std::atomic<std::uint8_t> excludedCache_{0};
};
