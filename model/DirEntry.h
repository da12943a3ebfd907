#pragma once
// CDirEntry, the item under every view of the program (a file, folder, shortcut or shell
// item), DirEntryRefCountPtr, the counted handle through which everything holds one, and
// CDirRefTable, the table of handles that lists, selections and requests carry.
//
// Entries are made only by a data-manager context, one per normalised path, and live while
// any handle holds them. An entry answers from its own caches and asks its owning folder or
// its context for the rest.
//
// Threads: entries are shared by every thread. The main lock guards the item record, the
// title, the type name, the ID list, the shortcut target, the own folder (made under it, so
// that threads asking at once share one) and the cached image; the icons have locks of their
// own, taken before the main lock. The yes/no answers of the
// pure type tests are atomic bytes written without it (computing them twice gives the same
// answer). Lock order: an entry's icon lock, its main lock, folder locks, the folder factory
// lock, the global entry lock; under the global entry lock only an entry under
// construction takes its own lock.

#include "core/DBRecords.h"
#include "core/Handles.h"
#include "core/Table.h"
#include "model/ItemIDListHolder.h"
#include "platform/files/Paths.h"
#include "platform/sync/Sync.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class CBrowserOptions;
class CDataManagerContext;
class CDirEntry;
class CVirtualFolder;
class Image;
class QIcon;
class SharedDib;
struct BrowseSwitches;

// The path of the top folder, which has no owning folder.
inline constexpr const char* kRootFolderPath = "Lumvex Root";
// The folder of the catalogued offline discs; also the owning folder of a bare name.
inline constexpr const char* kOfflineMediaPath = "Offline Media";

// A shortcut is a symbolic link, a web shortcut (".url") or a desktop entry of Type=Link.
bool IsShortcutPath(const std::string& path);

// Cached yes/no answers: 0 not yet asked, 1 yes, 255 no.
enum : std::uint8_t { kAnswerUnknown = 0, kAnswerYes = 1, kAnswerNo = 255 };

// A counted handle to an entry. Copies count with interlocked increments and take no lock;
// every release runs under the global entry lock, and a release that leaves one reference
// tells the entry's context, whose cache holds that last reference and drops it. A handle
// object is used by one thread at a time; handles to one entry are used by any.
class DirEntryRefCountPtr {
public:
    DirEntryRefCountPtr() = default;
    DirEntryRefCountPtr(const DirEntryRefCountPtr& other) { Assign(other); }
    DirEntryRefCountPtr& operator=(const DirEntryRefCountPtr& other)
    {
        Assign(other);
        return *this;
    }
    // A move hands the reference over without counting: no lock is taken.
    DirEntryRefCountPtr(DirEntryRefCountPtr&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    DirEntryRefCountPtr& operator=(DirEntryRefCountPtr&& other) noexcept
    {
        if (this != &other && block_ != other.block_) {
            Release();
            block_ = other.block_;
            other.block_ = nullptr;
        }
        return *this;
    }
    ~DirEntryRefCountPtr() { Release(); }

    static DirEntryRefCountPtr DirEntryRefCountPtrFromRaw(CDirEntry* entry);

    // Releases the present reference; a non-null entry gets a new counter block with count 1.
    void AssignRaw(CDirEntry* entry);
    // Shares other's entry; a handle of the same block changes nothing.
    void Assign(const DirEntryRefCountPtr& other);
    void Release();

    CDirEntry* Get() const { return block_->entry; }
    CDirEntry* GetOrNull() const { return block_ ? block_->entry : nullptr; }
    CDirEntry* operator->() const { return Get(); }
    explicit operator bool() const { return block_ != nullptr; }

    bool operator==(const CDirEntry* entry) const { return GetOrNull() == entry; }
    bool operator==(const DirEntryRefCountPtr& other) const { return block_ == other.block_; }

    // The references counted on the entry (0 for an empty handle); a snapshot for tests.
    LONG GetCount() const;
    // Counter blocks alive in the process: one per entry that handles hold.
    static LONG LiveBlockCount();

private:
    struct Block {
        CDirEntry* entry;
        LONG count;
    };

    Block* block_ = nullptr;
};

// The table of entry handles that lists, selections, requests and notifications carry: 32
// slots at first, growing by 64; empty handles are refused. Every listed handle counts a
// reference, so the table keeps its entries alive. No lock: its owner guards it.
class CDirRefTable : public Table<CDirEntry, DirEntryRefCountPtr> {
public:
    using RemovalCallback = void (*)(DirEntryRefCountPtr);

    CDirRefTable();

    // An index outside 0 .. count-1 does nothing and answers 0; otherwise the removal
    // callback sees the handle, the following handles move down and the answer is 1.
    int RemoveAt(std::int32_t index);
    // The custom sort order of every listed entry, in one catalogue request; each entry's
    // main lock is held for the request, taken in table order.
    void LoadSortOrder(CDataManagerContext* context);
    // Sorts the handles in place by the field through the context's entry comparator, whose
    // parameters are process-wide: the caller keeps two sorts from running at once.
    void SortByField(CDataManagerContext* context, int group, int field, int direction, int containerArgument,
                     int foldersFirst, int customOrderFirst);

private:
    std::int32_t notifyOnRemoval_ = 1;
    RemovalCallback removalCallback_;
};

class CDirEntry {
public:
    // Only a data-manager context makes entries. path is the normalised full path; folder
    // may be empty (it is then found from the ID list or the path); idList, when it holds a
    // list, is taken over and left empty; modified may be null.
    CDirEntry(const std::string& path, CDataManagerContext* context, RefCountPtr<CVirtualFolder> folder,
              ItemIDListHolder* idList, const FILETIME* modified);
    // For a child found in a folder: its name and what the folder listing told of it.
    CDirEntry(const std::string& name, const files::FileFacts& facts, CDataManagerContext* context,
              RefCountPtr<CVirtualFolder> folder, ItemIDListHolder* idList);
    // For a record read from the catalogue, which the entry takes over.
    CDirEntry(std::unique_ptr<CDBAssetRec> record, CDataManagerContext* context, RefCountPtr<CVirtualFolder> folder,
              ItemIDListHolder* idList);
    // Only the last handle destroys an entry.
    ~CDirEntry();
    CDirEntry(const CDirEntry&) = delete;
    CDirEntry& operator=(const CDirEntry&) = delete;

    // ---- Identity and path (nothing on disk changes)
    LONG GetSerial() const { return serial_; }
    CDataManagerContext* GetContext() const { return context_; }
    bool IsSame(const DirEntryRefCountPtr& other) const;
    // With follow, a shortcut answers for its target and a dead shortcut with "".
    std::string GetPath(bool follow = false);
    std::string GetName(bool follow = false);
    RefCountPtr<CVirtualFolder> GetFolder(bool follow = false);
    // The owning folder's path; the root entry, which has none, must not be asked.
    std::string GetFolderPath();
    // The context's entry for the owning folder's path.
    bool GetParentEntry(DirEntryRefCountPtr& out, bool follow = false);
    // Replaces the title (the browser does when it renames an item in place).
    void SetTitle(const std::string& title);
    // Enters the main lock, makes sure the folder id is resolved and answers the record for
    // direct reading; UnlockItemRecord leaves the lock.
    CDBAssetRec* LockItemRecord();
    void UnlockItemRecord();

    // ---- Type tests (each answer cached). IsShortcut and IsVolumeRoot never follow a
    // shortcut; IsArchive, IsFileCached and the decoder tests always do.
    bool IsShortcut();
    bool IsVolumeRoot();
    bool Exists(bool refresh = false, bool follow = false);
    bool IsContainer(bool includeArchives = false, bool follow = false);
    bool IsFile(bool follow = false);
    bool IsFileCached(bool refresh = false);
    bool IsArchive();
    bool IsDecoderFormat();
    bool HasDecoderFlag4();
    bool HasDecoderFlag8();

    // ---- Shell identity and folder services
    // A copy of the entry's ID list, built once on first use from the owning folder or the
    // path (empty when the item cannot be named); with follow, a shortcut with a live target
    // gives the target's list and a dead one its own.
    void GetIDList(ItemIDListHolder& out, bool follow = false);
    // The shortcut's target entry, resolved once: a local file or folder that exists, found
    // through any further shortcuts, or the entry of a web address; empty when the entry is
    // no shortcut or its target is dead. Link files are only read, never run. With force a
    // dead target is looked for again; a live one stays.
    DirEntryRefCountPtr GetShortcutTarget(bool force = false);
    // The name shown: the file name, without its extension where the extension table hides
    // it; a place's display name. Computed once.
    std::string GetTitle();
    // The owning folder's display path of the entry (of its target with flag 2); the path
    // and 1 without an owning folder.
    int GetDisplayName(std::string& out, int flags = 0, int extra1 = 0, int extra2 = 0);
    // The file type's description, computed once.
    std::string GetTypeName();
    // False for the Desktop, Computer and Network, which draw no folder picture.
    bool HasDistinctTitle();
    bool IsOffline();
    // The folder object showing a container's contents, made once; empty for a file (an
    // archive counts when includeArchives is set).
    void OpenAsFolder(RefCountPtr<CVirtualFolder>& out, bool follow = false, bool includeArchives = false);
    // Asked of the own folder for a container, of the owning folder otherwise.
    bool CanRename();
    bool CanDelete();
    bool CanCopy();
    bool CanMove();
    // Whether the catalogue leaves the entry's folder out; follows shortcuts (a dead one is
    // not excluded).
    bool IsExcluded();
    bool IsFileSystemItem();
    void GetCapabilities(int* canDelete, int* canRename, int* canMove, int* canCopy, int* isFileSystemItem);
    // Questions for the own folder only; 0 without one.
    bool IsFileSystemFolder();
    bool HasSubfolders(const CBrowserOptions* options, int includeHidden);
    bool IsVolumeRootFolder();
    bool HasCustomSortOrder(bool follow = false);
    // Lists a container's contents through the context into entries; -1 for a file or
    // without context.
    int Browse(CDirRefTable& entries, const BrowseSwitches& switches);

    // ---- Icons: asked of the folders once per entry and, through the context's caches,
    // once per extension (never shared for programs, containers and, for the index,
    // shortcuts). User-interface thread.
    QIcon GetIcon(bool large);
    // The program-wide image list's index; -1 when none.
    int GetIconIndex(int flags);

    // ---- The picture
    // With fresh, a new image that the caller owns; otherwise the entry's cached image, made
    // on first use. Null without path or when no image can be made.
    Image* GetImage(bool fresh);
    // A decoder lists the extension; follows shortcuts.
    bool IsImage();
    // The thumbnail from the context's cache (mode 0 memory only, 1 and 2 made on a miss;
    // always 0 for an excluded entry); self is a handle to this entry. Follows shortcuts;
    // false for a container unless includeContainers.
    bool GetThumbnail(const DirEntryRefCountPtr& self, SharedDib** out, int value, int mode, bool includeContainers);

    // ---- File system and maintenance
    // Reads the path's facts (a shortcut's own when its target is gone) and applies them.
    bool RefreshFromFileSystem();
    // Gives the entry a new path (and the new ID list, when given; else the list is built
    // again when asked) after a file operation moved or renamed the item.
    void Rename(const std::string& newPath, ItemIDListHolder* newIdList = nullptr);
    // Folds a record read from the catalogue into the fields that the entry does not hold.
    void MergeItemRecord(const CDBAssetRec& record);
    // Sets the bits in both the valid and the changed mask.
    void MarkValid(std::uint32_t bits);

private:
    CDirEntry(CDataManagerContext* context);
    void TakeIdList(ItemIDListHolder* idList);
    void SetOwningFolder(RefCountPtr<CVirtualFolder> folder);
    RefCountPtr<CVirtualFolder> FolderFor(const std::string& path, ItemIDListHolder* idList);
    void ApplyFileFacts(const files::FileFacts& facts);
    void ComputeDecoderClasses();
    bool IsArchiveItself();
    bool IsFileCachedItself(bool refresh);
    std::uint8_t DecoderAnswer(std::atomic<std::uint8_t> CDirEntry::*answer);
    std::string PathCopy();
    void BuildIDList();
    std::string ComputeTitle();
    void ResolveFolderID();
    // The own folder of a container, the owning folder of anything else.
    RefCountPtr<CVirtualFolder> AnsweringFolder();
    bool AskFolder(int (CVirtualFolder::*question)(const std::string&, LPCITEMIDLIST));
    RefCountPtr<CVirtualFolder> OwnFolder(bool includeArchives);
    Image* MakeImage();

    const LONG serial_;
    std::string title_;
    RefCountPtr<CVirtualFolder> ownFolder_;
    CDataManagerContext* const context_;
    RefCountPtr<CVirtualFolder> folder_;
    std::unique_ptr<CDBAssetRec> item_;
    std::unique_ptr<Image> image_;
    ItemIDListHolder idList_;
    std::string typeName_;
    std::unique_ptr<QIcon> smallIcon_, largeIcon_; // under iconLock_; null until known
    std::string dimensionsText_, orientationText_, widthHeightText_, sizeText_, rawSizeText_;
    std::atomic<LONG> tintColour_{-1};
    std::atomic<LONG> iconIndex_{-1};
    std::atomic<std::uint8_t> isFileAnswer_{0};
    std::atomic<std::uint8_t> isShortcutAnswer_{0};
    std::atomic<std::uint8_t> isVolumeRootAnswer_{0};
    std::atomic<std::uint8_t> isContainerAnswer_{0};
    std::atomic<std::uint8_t> isArchiveAnswer_{0};
    std::atomic<std::uint8_t> decoderAnyAnswer_{0};
    std::atomic<std::uint8_t> decoderFlag4Answer_{0};
    std::atomic<std::uint8_t> decoderFlag8Answer_{0};
    std::atomic<std::uint8_t> isImageAnswer_{0};
    std::atomic<std::uint8_t> existsAnswer_{0};
    std::atomic<std::uint8_t> idListPending_{1};
    std::atomic<std::uint8_t> targetPending_{1};
    std::atomic<std::uint8_t> exifCapableAnswer_{0};
    std::atomic<std::uint8_t> mediaFormatAnswer_{0};
    DirEntryRefCountPtr target_;
    CriticalSection lock_;
    CriticalSection iconIndexLock_;
    CriticalSection iconLock_;
};
