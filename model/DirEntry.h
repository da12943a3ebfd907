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
// own, taken before the main lock. Catalogue loads and writes run under the main lock, so two
// threads asking for one field load it once. The yes/no answers of the pure type tests are
// atomic bytes written without it (computing them twice gives the same answer). Lock order:
// an entry's icon lock, its main lock, folder locks, the folder-root map lock, the folder
// factory lock, the global entry lock; under the global entry lock only an entry under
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

class CDBFSAccess;
class CDBLookupListItemRec;
class CDataManagerContext;
class CDirEntry;
class CVirtualFolder;
class DBTypedValue;
class Image;
class MetadataValue;
class QIcon;
class SharedDib;
struct BrowseSwitches;
struct MetadataField;

using HWND = struct WindowHandleTag*;

// The path of the top folder, which has no owning folder.
inline constexpr const char* kRootFolderPath = "Lumvex Root";
// The folder of the catalogued offline discs; also the owning folder of a bare name.
inline constexpr const char* kOfflineMediaPath = "Offline Media";

// A shortcut is a symbolic link, a web shortcut (".url") or a desktop entry of Type=Link.
bool IsShortcutPath(const std::string& path);

// How many folders deep a walk of the tree goes below the folder it starts from.
inline constexpr int kFolderWalkDepthLimit = 128;

// A folder that a walk of the tree goes into (with includeArchives an archive too): never a
// symbolic link, which may lead back up the tree (a walk without end) or out to another tree.
// A walk copies, moves or deletes a link as the link itself.
bool IsWalkedFolder(CDirEntry& entry, bool includeArchives = false);

// Tells the user that a rating or text the user gave did not reach the catalogue (a setter
// answered false), so that the change is not taken as made.
void TellCatalogueChangeNotStored(HWND owner);

// The companion sound file of a picture: the file name's extension replaced by ".wav" (never a
// dot of a folder above it, which would name a file in another folder); empty for a name
// without extension. *exists (when given) answers whether that file is there.
std::string CompanionWavPath(const std::string& path, bool* exists = nullptr);

// Cached yes/no answers: 0 not yet asked, 1 yes, 255 no.
enum : std::uint8_t { kAnswerUnknown = 0, kAnswerYes = 1, kAnswerNo = 255 };

// Where an entry's getters take a field from. "The source" is the file system for the times,
// size and attributes, and the picture for the image fields.
enum EntryLoadMode : int {
    kLoadCatalogueThenSource = 0, // as 1; when that answers false, the source
    kLoadCatalogueOnly = 1,       // a field not yet held is loaded from the catalogue
    kLoadCatalogueAgain = 2,      // loaded from the catalogue whatever the entry holds
    kLoadCacheOnly = 3,           // what the entry holds; nothing is read
    kLoadSourceThenWrite = 4,     // the source, then the record is written to the catalogue
    kLoadSourceOnly = 5,
};

// Where an entry's setters put a value.
enum EntrySetMode : int {
    kSetFileAndCatalogue = 0, // the file itself where the field has a file counterpart, then as 1
    kSetCatalogue = 1,        // the entry and the catalogue
    kSetCacheOnly = 2,        // the entry only
};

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
    // Enters the main lock, makes sure the folder id is resolved (0 while the catalogue has no
    // record of the folder) and answers the record for direct reading; UnlockItemRecord leaves
    // the lock.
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
    bool HasSubfolders(bool countArchives, int includeHidden);
    bool IsVolumeRootFolder();
    bool HasCustomSortOrder(bool follow = false);
    // Lists a container's contents through the context into entries; -1 for a file or
    // without context.
    int Browse(CDirRefTable& entries, const BrowseSwitches& switches);

    // ---- Catalogue fields. The entry's record is filled lazily, field by field (its valid
    // mask), from the catalogue or the source as the load mode says, and written back with
    // the fields of its changed mask. An entry in a folder excluded from the catalogue never
    // reads or writes the catalogue: its catalogue-only fields stay empty. Operations said to
    // follow answer for a shortcut's target (a dead one gives the empty answer).
    // Loads the masked fields and the listed extra values from the catalogue; true when the
    // catalogue holds the file.
    bool LoadDatabaseFields(const std::int64_t* extraFieldIds, std::int32_t count, std::uint32_t* mask);
    // The same with the last scan time; true only when the catalogue has scanned the file.
    bool EnsureDatabaseFields(std::uint32_t mask);
    bool LoadExtraValue(std::int64_t fieldId);
    bool HasBeenScanned();
    // The load modes for one of the file-system fields (times, size).
    bool LoadField(std::uint32_t bit, int mode);
    bool GetModifiedTime(FILETIME* out, int mode);
    bool GetCreatedTime(FILETIME* out, int mode);
    bool GetAccessedTime(FILETIME* out, int mode);
    // False for a container whose size is not known.
    bool GetSize(double* out, int mode);
    // Catalogue-only fields: modes 0 and 1 load a field not yet held, 2 loads it again, other
    // modes read nothing. All but the sort order follow.
    FILETIME GetDatabaseDate(int mode);
    std::string GetCaption(int mode);
    std::string GetAuthor(int mode);
    std::string GetNotes(int mode);
    int GetRating(int mode);
    bool HasRating();
    int GetSortOrder(int mode);
    // From the file system, else the catalogue.
    bool IsHidden();
    bool IsReadOnly();
    // The descriptive-data flag (a caption, author, notes or keywords); follows.
    int GetDatabaseStateFlag();
    // Whether the asset lies in a category; follows.
    int IsInCategory(bool refresh);
    FILETIME GetLastScanTime();
    // 1 for a container, 2 for a name without extension, else the catalogue's type of the
    // extension (0 when it has none).
    std::int64_t GetFileTypeID(bool follow = false);
    // The catalogue's id of the entry's folder; 0 while the catalogue has no record of it (the
    // question makes none).
    std::int64_t GetFolderID(bool follow = false);
    // Mode 0 the id held; 1 looks it up; 2 also adds a file the catalogue lacks. 0 for an
    // excluded entry.
    std::int64_t GetAssetID(int mode);

    // Setters take a set mode; a mode outside 0-2 does nothing.
    // Mode 0 changes the file's read-only mark (a hidden file is one whose name begins with a
    // dot, which no attribute changes); nothing is stored when the file already had the value
    // or refused the change.
    void SetReadOnly(int value, int mode);
    void SetHidden(int value, int mode);
    // The file's own times are not changed.
    void SetModifiedTime(const FILETIME& time, int mode);
    void SetCreatedTime(const FILETIME& time, int mode);
    void SetAccessedTime(const FILETIME& time, int mode);
    // These follow and do nothing for an excluded entry. Rating a file the catalogue lacks
    // adds it; captioning it does not (the text waits in the record, which goes whole when the
    // file is added). The texts and the rating answer false when a change meant for the
    // catalogue did not reach it (refused, not added, no catalogue): the entry then keeps its
    // former value, so that nothing shows a change the catalogue does not hold.
    void SetDatabaseDate(const FILETIME& date, int mode);
    bool SetCaption(const std::string& text, int mode);
    bool SetAuthor(const std::string& text, int mode);
    bool SetNotes(const std::string& text, int mode);
    bool SetRating(int value, int mode);
    void SetSize(double size, int mode);
    void SetSortOrder(int value, bool write);
    void SetInCategory(int value);
    // The scanner then treats the file as new.
    void ClearScanTime();
    void MarkScanned();
    void SetExifScanned(BYTE value);

    // Writes the record (extra values included); a catalogue status.
    int WriteToCatalogue(bool addIfMissing);
    // The same, skipped for an excluded entry; answers 1.
    int WriteToCatalogueLocked(bool addIfMissing);
    // Writes the changed fields of an entry that has an asset; with registerMissing a file
    // the catalogue lacks is added first.
    int WriteChanges(bool registerMissing);

    // ---- Image information: the picture's type, size, depth, pages and attribute flags, its
    // EXIF date and the texts the file list shows. All follow except where said.
    // The image type by kind (the load modes, with the picture as the source); the IMAGE_TYPE
    // lookup item goes to item when given. Works on the entry itself.
    bool LoadExtendedInfo(int kind, CDBLookupListItemRec* item);
    // The picture's four-character format code.
    bool GetImageType(DWORD* code, int mode);
    void SetImageType(DWORD code, int mode);
    // Whether the format carries EXIF data, and whether it is the media decoder's; mode 3 or
    // a class already known answers from the entry. Work on the entry itself.
    bool GetExtendedInfoFlag(bool* out, int mode);
    bool GetMediaInfoFlag(bool* out, int mode);
    void RecomputeImageTypeClasses();
    // Reads type, size, depth, pages and attribute flags from the picture; false for a file
    // that is no picture or cannot be opened. Works on the entry itself.
    bool ReadImageInfo();
    bool LoadImageField(std::uint32_t bit, int mode);
    // False for a non-picture and for a pure audio or video format.
    bool GetWidth(int* out, int mode);
    bool GetHeight(int* out, int mode);
    bool GetBitsPerPixel(int* out, int mode);
    bool GetPageCount(int* out, int mode);
    bool GetAttributes(int* out, int mode);
    void SetWidth(int value, int mode);
    void SetHeight(int value, int mode);
    void SetBitsPerPixel(int value, int mode);
    void SetPageCount(int value, int mode);
    void SetAttributes(int value, int mode);
    // Only for formats that carry EXIF data. Setting with mode 0 writes the date into the file
    // first and stores it only when that worked.
    bool GetExifDate(FILETIME* out, int mode);
    bool SetExifDate(const FILETIME& date, int mode);
    // As SetExifDate; in the file the digitised date moves by as much as the date taken.
    bool MoveExifDate(const FILETIME& date, int mode);
    bool HasColourProfile();
    // Reads the picture's embedded values of the field into the entry. Works on the entry itself.
    bool ReadMetadataFromSource(int group, int tag);
    // "640x480x256", "3@640x480x24b"; landscape or portrait; "640x480"; "1 KB" of the picture
    // unpacked (itself) and of the file (itself); the format's colour mixed with the window's.
    bool GetDimensionsText(std::string* out, int mode);
    bool GetOrientationText(std::string* out, int mode);
    bool GetWidthHeightText(std::string* out, int mode);
    bool GetRawSizeText(std::string* out, int mode);
    bool GetSizeText(std::string* out, int mode);
    bool GetTintColour(COLORREF* out);

    // ---- Properties by metadata tag (group, tag): the fixed tags map onto the entry's own
    // fields and texts; every other field is an extra value of the item record, filled
    // lazily from the catalogue or the picture (the load modes). Extra values follow.
    // False when the property is unavailable.
    bool GetPropertyValue(int group, int tag, MetadataValue* out, int mode);
    // 1 for the fixed tags (the read-only ones change nothing; the EXIF date answers its
    // setter's success); for extra values the file writer's result when the set mode writes
    // into the file, else 1; 0 for a field the metadata manager lacks.
    int SetPropertyValue(int group, int tag, const MetadataValue& value, int mode);

    // ---- Audio annotation: a companion sound file (the file name's extension replaced by
    // ".wav") or audio embedded in the picture, which wins. All follow.
    // The companion's path, and whether that file exists.
    bool GetCompanionWavPath(std::string* out);
    bool HasAudio(bool refresh);
    bool HasEmbeddedAudio(int mode);
    void RefreshAudioState(bool refresh);
    // Writes the annotation to a sound file (replacing one that exists).
    bool ExtractAudio(const std::string& target);
    // Removes the annotation; the window is not used.
    bool DeleteAudio(HWND window);

    // ---- Icons: asked of the folders once per entry and, through the context's caches,
    // once per extension (never shared for programs, containers and, for the index,
    // shortcuts). User-interface thread.
    QIcon GetIcon(bool large);
    // The program-wide image list's index; -1 when none.
    int GetIconIndex(int flags);

    // ---- The picture
    // With fresh, a new image that the caller owns; otherwise the entry's cached image, made
    // on first use. Null without path or when no image can be made. A picture of a catalogued
    // disc that no drive holds gives none, without asking for the disc: the fields, cells and
    // panes that read these images have the catalogue's answers. The commands that open the
    // picture itself ask for the disc through GetDisplayName first.
    Image* GetImage(bool fresh);
    // A decoder lists the extension; follows shortcuts.
    bool IsImage();
    // The thumbnail from the context's cache (mode 0 memory only, 1 and 2 made on a miss;
    // always 0 for an excluded entry); self is a handle to this entry. Follows shortcuts;
    // false for a container unless includeContainers.
    bool GetThumbnail(const DirEntryRefCountPtr& self, SharedDib** out, int value, int mode, bool includeContainers);
    // Stores the image's current page, or the bitmap (the caller keeps its reference), as the
    // entry's catalogue thumbnail, adding the file's asset first when the catalogue lacks it;
    // with putInCache the stored form also goes into the context's cache. An excluded entry
    // stores nothing.
    bool SaveImageThumbnail(const DirEntryRefCountPtr& self, Image* image, bool putInCache, int value, int cacheValue);
    bool SaveBitmapThumbnail(const DirEntryRefCountPtr& self, SharedDib* bitmap, bool putInCache, int value,
                             int cacheValue);
    // Drops the stored and the in-memory thumbnail and the cached picture after the file
    // changed.
    void InvalidateThumbnails(const DirEntryRefCountPtr& self);

    // ---- File system and maintenance
    // Reads the path's facts (a shortcut's own when its target is gone) and applies them.
    bool RefreshFromFileSystem();
    // Applies facts a listing of the entry's folder found: the file's own fields (size, times,
    // attributes); a creation date the catalogue holds or was given stays.
    void TakeFileFacts(const files::FileFacts& facts);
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
    // create: the folder's record is made when the catalogue lacks it.
    void ResolveFolderID(bool create);
    // The own folder of a container, the owning folder of anything else.
    RefCountPtr<CVirtualFolder> AnsweringFolder();
    bool AskFolder(int (CVirtualFolder::*question)(const std::string&, LPCITEMIDLIST));
    RefCountPtr<CVirtualFolder> OwnFolder(bool includeArchives);
    Image* MakeImage();
    CDBFSAccess* Catalogue() const;
    // Under the main lock: the plain write of a field change (an entry with an asset only,
    // without its extra values).
    int WriteFieldChange();
    bool LoadFromModes(std::uint32_t bit, int mode, bool (CDirEntry::*readSource)());
    void LoadCatalogueField(std::uint32_t bit, int mode, bool withScanTime);
    void LoadScanTimeIfMissing();
    bool GetTime(std::uint32_t bit, DBFileTime CDBAssetRec::*field, FILETIME* out, int mode);
    void PreferCataloguedCreated();
    void NoteCataloguedCreated(const DBFileTime& held);
    void SetTime(std::uint32_t bit, DBFileTime CDBAssetRec::*field, const FILETIME& time, int mode);
    std::string GetText(std::uint32_t bit, std::string CDBAssetRec::*field, int mode);
    bool SetText(std::uint32_t bit, std::string CDBAssetRec::*field, const std::string& text, int mode);
    // Under the main lock: WriteChanges, and whether the catalogue now holds the record's change.
    bool StoreChanges(bool registerMissing);
    void RefreshDescriptiveFlag();
    bool AttributeByte(std::uint32_t bit, BYTE CDBAssetRec::*field);
    void SetAttributeByte(std::uint32_t bit, BYTE CDBAssetRec::*field, int value, int mode);
    void ReadImageTypeFromPicture(bool write);
    bool StoreExifDate(const FILETIME& date, int mode, bool withDigitised);
    void SetImageTypeClasses(DWORD code, bool none);
    bool IsPureMedia();
    bool GetImageField(std::uint32_t bit, std::int32_t CDBAssetRec::*field, int* out, int mode);
    void SetImageField(std::uint32_t bit, std::int32_t CDBAssetRec::*field, int value, int mode);
    bool GetClassFlag(std::atomic<std::uint8_t> CDirEntry::*answer, bool* out, int mode);
    bool CompanionExists(std::string* path);
    bool GetCategoryNames(std::string* out);
    bool GetExtraPropertyValue(int group, int tag, const MetadataField* field, MetadataValue* out, int mode);
    int SetExtraPropertyValue(int group, int tag, const MetadataValue& value, int mode);
    void SetImageTypeByItem(const MetadataValue& value, int mode);
    // Under the main lock.
    DBTypedValue* AddEmptyValue(const MetadataField& field);
    const DBTypedValue* FindExtraValue(int group, int tag, const MetadataField& field, int mode);
    bool ExifScanKnown(bool excluded);
    // For operations that follow: runs call on a shortcut's target, or answers dead when the
    // target is gone.
    template <class Result, class Call> Result ForTarget(Result dead, Call call)
    {
        DirEntryRefCountPtr target = GetShortcutTarget();
        return target ? call(*target.Get()) : dead;
    }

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
    // Under lock_: where the creation date held came from. The file's stands in for the
    // catalogue's until the catalogue was asked for its own once (and afterwards too while the
    // catalogue has none); one read from the catalogue or set on the entry is never replaced by
    // the file's.
    enum class CreatedFrom : std::uint8_t { Catalogue, FileUnasked, File };
    CreatedFrom createdFrom_ = CreatedFrom::Catalogue;
    CriticalSection lock_;
    CriticalSection iconIndexLock_;
    CriticalSection iconLock_;
};

// The entry's thumbnail stored in the catalogue (a shortcut's target's); *out receives a
// reference. False for an excluded entry and when the catalogue has none.
bool LoadDatabaseThumbnail(CDataManagerContext* context, DirEntryRefCountPtr entry, SharedDib** out);
