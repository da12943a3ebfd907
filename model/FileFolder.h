#pragma once
// CFileFolder, the folder kind of the file system and of the shell's places, named by its
// absolute ID list: a directory (its path's list), the Desktop (the top of the namespace,
// which lists Documents, Computer, Network and the files of the user's desktop folder),
// Computer (the drives the user sees: "/" and the real and network file systems mounted on
// folders) and Network (the network mounts). Children are listed from the directory with one
// read of the names and one read of each name's facts; a name gone in between is left out.
//
// The shell's items without a file (stream items, namespace extensions) have no counterpart
// here: cameras and phones appear as mounted file systems. What the folder asks of a child
// (folder, link, may it be renamed, deleted, moved, copied) comes from the child's path.
//
// Threads: as every folder. The kept shell folder and the writable answer are guarded by
// leaf locks of their own; the drive type is an atomic value computed once.

#include "model/ShellGlobals.h"
#include "model/VirtualFolder.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

struct DecodeOptions;
struct Dib;

// Win32 drive types that the folders answer.
enum : UINT {
    DRIVE_UNKNOWN = 0,
    DRIVE_NO_ROOT_DIR = 1,
    DRIVE_REMOVABLE = 2,
    DRIVE_FIXED = 3,
    DRIVE_REMOTE = 4,
    DRIVE_CDROM = 5,
    DRIVE_RAMDISK = 6,
};

class CFileFolder : public CVirtualFolder {
public:
    // The path is the list's file-system path, else its parsing name ("Computer"); the name
    // its display name. The folder keeps a copy of the list.
    CFileFolder(RefCountPtr<CVirtualFolder> parent, const ItemIDListHolder& idList);
    ~CFileFolder() override;

    std::string GetDisplayName() override;
    // The name for a special folder, the path otherwise.
    void GetPath(std::string& out) override;
    using CVirtualFolder::GetPath;
    // One record and one absolute ID list per child, in the listing's order; false when the
    // folder cannot be listed. Times, read-only, hidden and size come from the listing.
    int EnumerateChildren(AssetRecordTable& items, ItemIDListTable& idLists, CDataManagerContext* context,
                          int flag) override;
    // A directory, a link to one, or one of the places; a file named "x.zip" is no folder.
    int IsContainer(const std::string& path, LPCITEMIDLIST idList, CDataManagerContext* context) override;
    std::shared_ptr<shell::ShellFolder> GetShellFolder(int keep) override;
    void ReleaseShellFolder() override;
    int IsOrIsUnderDesktop() override;
    int IsOrIsUnderMyDocuments() override;
    int IsOrIsUnderMyComputer() override;
    int IsOrIsUnderNetwork() override;
    int IsDesktop() override;
    int IsMyDocuments() override;
    int IsMyComputer() override;
    int IsNetwork() override;
    // The program-wide image list's index of the item's type icon (the open form for an open
    // folder). User-interface thread.
    int GetIconIndex(int open, int isFolder, LPCITEMIDLIST idList, const std::string& path) override;
    // The item's type icon; null without list and path. User-interface thread.
    QIcon GetIcon(int large, int isFolder, LPCITEMIDLIST idList, const std::string& path) override;
    // Runs the request's operation after closing any of its entries that is open as a folder
    // (an archive): deletes (3) and renames (4) here, copies, moves and shortcuts (0, 1, 2)
    // through the transfer engine into this folder, or into the folder it links to. A folder
    // is never copied or moved into itself (-9, before anything changes).
    int DoFileOperation(FileOperationRequest* request, CDataManagerContext* context) override;
    // Tested once, by creating and deleting a file "qor......" in the folder; a folder that
    // cannot be written answers 0 with the system's text, again on every later call.
    int IsWritable(char* message, int size) override;
    int AcceptsShortcuts(char* message, int size) override { return 1; }
    int CanRename(const std::string& path, LPCITEMIDLIST idList) override;
    int CanDelete(const std::string& path, LPCITEMIDLIST idList) override;
    int IsFileSystemFolder() override { return 1; }
    int CanCopy(const std::string& path, LPCITEMIDLIST idList) override;
    int CanMove(const std::string& path, LPCITEMIDLIST idList) override;
    // 0 for Computer, Network, removable and optical drives and shared folders.
    int CanExclude() override;
    int IsFileSystemItem(const std::string& path, LPCITEMIDLIST idList) override;
    int IsExcludedRecursive(CDataManagerContext* context, int cachedOnly) override;
    void GetCapabilities(const std::string& path, LPCITEMIDLIST idList, int* canDelete, int* canRename, int* canMove,
                         int* canCopy, int* isFileSystemItem) override;
    DWORD GetDropEffects() override { return 7; }
    int IsSpecialShellFolder() override { return special_; }
    // The list's item is a symbolic link.
    int IsShortcutFolder(LPCITEMIDLIST idList) override;
    // For a link to a folder, the folder it leads to (a transfer into the link goes there).
    void GetShortcutTargetFolder(RefCountPtr<CVirtualFolder>& out, LPCITEMIDLIST idList,
                                 CDataManagerContext* context) override;
    // A picture file decoded to the context's thumbnail size (TIFF in steps of 100 rows); for
    // a folder, its folder picture when asked.
    SharedDib* CreateThumbnail(const std::string& path, CDataManagerContext* context, int isFolder, int folderPicture,
                               int, int quality) override;
    int HasItems(CDataManagerContext* context, int includeHidden) override;
    // Slow drives, the network and the places answer 1 without listing.
    int HasSubfolders(CDataManagerContext* context, bool countArchives, int includeHidden) override;
    UINT GetDriveType() override;

    // The child's attributes (from its absolute list) have any of the asked bits; 0 without
    // a list or when the folder itself is gone.
    int QueryChildAttributes(const std::string& path, LPCITEMIDLIST idList, DWORD mask);

    // Up to four pictures of the folder drawn on a gradient; null for a volume root, a folder
    // that shows no distinct title (the places) or one without pictures.
    static SharedDib* CreateFolderPicture(const std::string& path, CDataManagerContext* context);

private:
    // Calls visit(name, facts) for each child of the listing; false when it cannot be listed.
    template <class Visit> bool ForEachChild(Visit visit);
    bool IsSpecial(SpecialShellFolder which);

    std::mutex shellFolderLock_; // leaf
    std::shared_ptr<shell::ShellFolder> shellFolder_;
    std::atomic<UINT> driveType_{DRIVE_UNKNOWN};
    const std::int32_t special_;
    std::mutex writableLock_; // leaf
    std::int32_t writable_ = 1;
    std::int32_t untested_ = 1;
    std::string writeError_;
};

// The picture of a folder from its first four picture entries: the context's thumbnail size
// less 6 by 13, a yellow gradient, and each entry's thumbnail (from memory, else its picture
// decoded) centred in its quarter over a black shadow. A new 24-bit picture.
Dib* ComposeFolderPicture(const CDirRefTable& entries, CDataManagerContext* context);

// The image's picture at the context's thumbnail size (the default size without a context);
// quality asks for the decoder's better filter. Null when it cannot be decoded.
SharedDib* DecodeThumbnail(Image& image, CDataManagerContext* context, int quality);

// Decodes the image's current page with the options: a TIFF picture 100 rows at a time, any
// other at once. True when it was decoded.
bool DecodePageInSteps(Image& image, const DecodeOptions& options);

// The picture of the image decoded to fit width by height at 24 bits (TIFF in steps of 100
// rows), with the decoder option given; null when it cannot be decoded.
Dib* DecodeImageToFit(Image& image, int width, int height, int decoderOption);
