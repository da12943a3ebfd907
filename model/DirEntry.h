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
// title, the ID list, the shortcut target and the cached image; the yes/no answers of the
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

class CDataManagerContext;
class CDirEntry;
class CVirtualFolder;
class Image;

// The path of the top folder, which has no owning folder.
inline constexpr const char* kRootFolderPath = "Lumvex Root";
// The folder of the catalogued offline discs; also the owning folder of a bare name.
inline constexpr const char* kOfflineMediaPath = "Offline Media";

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

// The table of entry handles: 32 slots at first, growing by 64; empty handles are refused.
class CDirRefTable : public Table<CDirEntry, DirEntryRefCountPtr> {
public:
    using Table<CDirEntry, DirEntryRefCountPtr>::Table;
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
    void SetTitle(const std::string& title);
    std::string GetTitle();
    // Enters the main lock and answers the record for direct reading; UnlockItemRecord
    // leaves the lock.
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

    // The shortcut's target entry: a local file or folder that exists, found through any
    // further shortcuts; empty when the entry is no shortcut or its target is dead.
    DirEntryRefCountPtr GetShortcutTarget();

    // ---- File system and maintenance
    // Reads the path's facts (a shortcut's own when its target is gone) and applies them.
    bool RefreshFromFileSystem();
    // Gives the entry a new path after a file operation moved or renamed the item.
    void Rename(const std::string& newPath);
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

    const LONG serial_;
    std::string title_;
    RefCountPtr<CVirtualFolder> ownFolder_;
    CDataManagerContext* const context_;
    RefCountPtr<CVirtualFolder> folder_;
    std::unique_ptr<CDBAssetRec> item_;
    std::unique_ptr<Image> image_;
    ItemIDListHolder idList_;
    std::string typeName_;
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
