#include "model/DirEntry.h"

#include "core/DBTypedValue.h"
#include "core/PathUtils.h"
#include "model/DataManagerContext.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/base/Time.h"
#include "platform/shell/Shell.h"
#include "plugins/host/Image.h"

#include <QIcon>

#include <new>

namespace {

LONG g_entrySerial = 0;
std::atomic<LONG> g_liveBlocks{0};

std::uint8_t Answer(bool yes)
{
    return yes ? kAnswerYes : kAnswerNo;
}

// The file name of a path; a root is its own name.
std::string NameOf(const std::string& path)
{
    std::string_view name = files::FileName(path);
    return name.empty() ? path : std::string(name);
}

// From the last '.' of the file name, the dot included; "" without one.
std::string ExtensionOf(const std::string& name)
{
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

} // namespace

bool IsShortcutPath(const std::string& path)
{
    if (files::IsSymlink(path) || HasExtension(path.c_str(), "url"))
        return true;
    shell::ShortcutTarget target;
    return HasExtension(path.c_str(), "desktop") && shell::ReadShortcutFile(path, &target) == ERROR_SUCCESS;
}

bool IsWalkedFolder(CDirEntry& entry, bool includeArchives)
{
    return entry.IsContainer(includeArchives) && !files::IsSymlink(entry.GetPath());
}

// ---- Handles

DirEntryRefCountPtr DirEntryRefCountPtr::DirEntryRefCountPtrFromRaw(CDirEntry* entry)
{
    DirEntryRefCountPtr handle;
    handle.AssignRaw(entry);
    return handle;
}

void DirEntryRefCountPtr::AssignRaw(CDirEntry* entry)
{
    Release();
    if (!entry)
        return;
    auto* block = new (std::nothrow) Block{entry, 0};
    if (!block)
        return;
    g_liveBlocks.fetch_add(1);
    InterlockedIncrement(&block->count);
    block_ = block;
}

void DirEntryRefCountPtr::Assign(const DirEntryRefCountPtr& other)
{
    if (block_ == other.block_)
        return;
    Block* block = other.block_;
    if (block)
        InterlockedIncrement(&block->count);
    Release();
    block_ = block;
}

void DirEntryRefCountPtr::Release()
{
    Block* block = block_;
    if (!block)
        return;
    CriticalSectionScope scope(GlobalEntryLock());
    // Cleared first: this handle may live inside the entry that the release destroys.
    block_ = nullptr;
    const LONG count = InterlockedDecrement(&block->count);
    if (count == 1) {
        // The one reference left is normally the context's cache slot, which drops it now
        // (a nested release on this thread, under the same lock).
        if (CDataManagerContext* context = block->entry->GetContext())
            context->DropCachedEntry(block->entry);
    } else if (count == 0) {
        delete block->entry;
        delete block;
        g_liveBlocks.fetch_sub(1);
    }
}

LONG DirEntryRefCountPtr::GetCount() const
{
    return block_ ? InterlockedCompareExchange(&block_->count, 0, 0) : 0;
}

LONG DirEntryRefCountPtr::LiveBlockCount()
{
    return g_liveBlocks.load();
}

// ---- Construction

CDirEntry::CDirEntry(CDataManagerContext* context) : serial_(InterlockedIncrement(&g_entrySerial)), context_(context) {}

CDirEntry::CDirEntry(const std::string& path, CDataManagerContext* context, RefCountPtr<CVirtualFolder> folder,
                     ItemIDListHolder* idList, const FILETIME* modified)
    : CDirEntry(context)
{
    CriticalSectionScope scope(lock_);
    item_ = std::make_unique<CDBAssetRec>();
    item_->name = NameOf(path);
    item_->loadedMask |= ASSET_FIELD_NAME;
    item_->modifiedMask |= ASSET_FIELD_NAME;
    item_->path = path;
    item_->loadedMask |= ASSET_FIELD_FROM_PATH;
    TakeIdList(idList);
    if (modified) {
        item_->modified = DBFileTime(*modified);
        MarkValid(ASSET_FIELD_MODIFIED);
    }
    SetOwningFolder(std::move(folder));
}

CDirEntry::CDirEntry(const std::string& name, const files::FileFacts& facts, CDataManagerContext* context,
                     RefCountPtr<CVirtualFolder> folder, ItemIDListHolder* idList)
    : CDirEntry(context)
{
    CriticalSectionScope scope(lock_);
    item_ = std::make_unique<CDBAssetRec>();
    item_->name = name;
    item_->loadedMask |= ASSET_FIELD_NAME;
    item_->modifiedMask |= ASSET_FIELD_NAME;
    item_->path = NormalizeRootPath(folder ? files::Join(folder->GetPath(), name) : name);
    item_->loadedMask |= ASSET_FIELD_FROM_PATH;
    TakeIdList(idList);
    SetOwningFolder(std::move(folder));
    ApplyFileFacts(facts);
}

CDirEntry::CDirEntry(std::unique_ptr<CDBAssetRec> record, CDataManagerContext* context,
                     RefCountPtr<CVirtualFolder> folder, ItemIDListHolder* idList)
    : CDirEntry(context)
{
    CriticalSectionScope scope(lock_);
    item_ = record ? std::move(record) : std::make_unique<CDBAssetRec>();
    TakeIdList(idList);
    SetOwningFolder(std::move(folder));
    if (item_->fileTypeId != 0)
        isContainerAnswer_.store(Answer(item_->fileTypeId == 1));
}

CDirEntry::~CDirEntry() = default;

void CDirEntry::TakeIdList(ItemIDListHolder* idList)
{
    if (!idList || !idList->IsValid())
        return;
    idList_.Assign(*idList, false);
    idListPending_.store(kAnswerNo);
}

RefCountPtr<CVirtualFolder> CDirEntry::FolderFor(const std::string& path, ItemIDListHolder* idList)
{
    RefCountPtr<CVirtualFolder> folder;
    if (context_)
        context_->CreateFolder(folder, path, idList);
    else
        GetFolderForPath(folder, path, idList, nullptr, {}, 0);
    return folder;
}

// With an ID list the owning folder is the folder of the parent list (the Desktop, whose list
// is its own parent, lies in the root folder); without one it is the folder of the path's
// folder part, and a bare name lies in "Offline Media". The root has none.
void CDirEntry::SetOwningFolder(RefCountPtr<CVirtualFolder> folder)
{
    if (folder) {
        folder_ = std::move(folder);
        return;
    }
    if (idListPending_.load() == kAnswerNo && idList_.IsValid()) {
        ItemIDListHolder parent;
        idList_.GetParent(parent);
        folder_ = idList_.IsSame(parent) ? FolderFor(kRootFolderPath, nullptr)
                                         : FolderFor(ItemIDListPathOrName(parent.Get()), &parent);
        return;
    }
    const std::string& path = item_->path;
    if (path == kRootFolderPath)
        return;
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        folder_ = FolderFor(kOfflineMediaPath, nullptr);
    else
        folder_ = FolderFor(path.substr(0, slash == 0 ? 1 : slash), nullptr);
}

// ---- Identity and path

std::string CDirEntry::PathCopy()
{
    CriticalSectionScope scope(lock_);
    return item_->path;
}

bool CDirEntry::IsSame(const DirEntryRefCountPtr& other) const
{
    return other && other->serial_ == serial_;
}

std::string CDirEntry::GetPath(bool follow)
{
    if (follow && IsShortcut()) {
        DirEntryRefCountPtr target = GetShortcutTarget();
        return target ? target->GetPath(false) : std::string();
    }
    return PathCopy();
}

std::string CDirEntry::GetName(bool follow)
{
    if (follow && IsShortcut()) {
        DirEntryRefCountPtr target = GetShortcutTarget();
        return target ? target->GetName(false) : std::string();
    }
    CriticalSectionScope scope(lock_);
    return item_->name;
}

RefCountPtr<CVirtualFolder> CDirEntry::GetFolder(bool follow)
{
    if (follow && IsShortcut()) {
        DirEntryRefCountPtr target = GetShortcutTarget();
        return target ? target->GetFolder(false) : RefCountPtr<CVirtualFolder>();
    }
    return folder_;
}

std::string CDirEntry::GetFolderPath()
{
    return folder_->GetPath();
}

bool CDirEntry::GetParentEntry(DirEntryRefCountPtr& out, bool follow)
{
    out.Release();
    RefCountPtr<CVirtualFolder> folder = GetFolder(follow);
    if (folder && context_)
        out = context_->GetEntry(folder->GetPath());
    return static_cast<bool>(out);
}

void CDirEntry::SetTitle(const std::string& title)
{
    CriticalSectionScope scope(lock_);
    title_ = title;
}

CDBAssetRec* CDirEntry::LockItemRecord()
{
    lock_.Enter();
    ResolveFolderID(false);
    return item_.get();
}

void CDirEntry::UnlockItemRecord()
{
    if (item_)
        lock_.Leave();
}

// ---- Type tests

bool CDirEntry::IsShortcut()
{
    std::uint8_t answer = isShortcutAnswer_.load();
    if (answer == kAnswerUnknown) {
        answer = Answer(IsShortcutPath(PathCopy()));
        isShortcutAnswer_.store(answer);
    }
    return answer == kAnswerYes;
}

bool CDirEntry::IsVolumeRoot()
{
    std::uint8_t answer = isVolumeRootAnswer_.load();
    if (answer == kAnswerUnknown) {
        answer = Answer(IsRootPath(PathCopy().c_str()));
        isVolumeRootAnswer_.store(answer);
    }
    return answer == kAnswerYes;
}

bool CDirEntry::Exists(bool refresh, bool follow)
{
    if (follow && IsShortcut()) {
        DirEntryRefCountPtr target = GetShortcutTarget();
        return target && target->Exists(refresh, false);
    }
    CriticalSectionScope scope(lock_);
    if (existsAnswer_.load() == kAnswerUnknown || refresh)
        existsAnswer_.store(Answer(files::Exists(item_->path)));
    return existsAnswer_.load() == kAnswerYes;
}

bool CDirEntry::IsContainer(bool includeArchives, bool follow)
{
    if (follow && IsShortcut()) {
        DirEntryRefCountPtr target = GetShortcutTarget();
        return target && target->IsContainer(includeArchives, false);
    }
    std::uint8_t answer = isContainerAnswer_.load();
    if (answer == kAnswerUnknown) {
        std::string path;
        ItemIDListHolder idList;
        {
            CriticalSectionScope scope(lock_);
            path = item_->path;
            idList.Set(CopyItemIDList(idList_.Get()), false);
        }
        answer =
            folder_ ? Answer(folder_->IsContainer(path, idList.Get(), context_) != 0) : Answer(path == kRootFolderPath);
        isContainerAnswer_.store(answer);
    }
    return answer == kAnswerYes || (includeArchives && IsArchive());
}

bool CDirEntry::IsFile(bool follow)
{
    if (follow && IsShortcut()) {
        DirEntryRefCountPtr target = GetShortcutTarget();
        return target && target->IsFile(false);
    }
    return !IsContainer(false, false);
}

bool CDirEntry::IsFileCachedItself(bool refresh)
{
    if (isFileAnswer_.load() == kAnswerUnknown || refresh)
        isFileAnswer_.store(Answer(!IsContainer(false, false)));
    return isFileAnswer_.load() == kAnswerYes;
}

bool CDirEntry::IsFileCached(bool refresh)
{
    if (!IsShortcut())
        return IsFileCachedItself(refresh);
    DirEntryRefCountPtr target = GetShortcutTarget();
    return target && target->IsFileCachedItself(refresh);
}

bool CDirEntry::IsArchiveItself()
{
    std::uint8_t answer = isArchiveAnswer_.load();
    if (answer == kAnswerUnknown) {
        answer = Answer(GetFolderModelPlugIns().IsArchiveFile(GetName(false)));
        isArchiveAnswer_.store(answer);
    }
    return answer == kAnswerYes;
}

bool CDirEntry::IsArchive()
{
    if (!IsShortcut())
        return IsArchiveItself();
    DirEntryRefCountPtr target = GetShortcutTarget();
    return target && target->IsArchiveItself();
}

void CDirEntry::ComputeDecoderClasses()
{
    const DWORD flags = GetFolderModelPlugIns().GetDecoderFormatFlags(GetName(false));
    decoderFlag4Answer_.store(Answer(flags & 4));
    decoderFlag8Answer_.store(Answer(flags & 8));
    decoderAnyAnswer_.store(Answer(flags & (4 | 8)));
}

// A shortcut answers for its target, a dead one with no.
std::uint8_t CDirEntry::DecoderAnswer(std::atomic<std::uint8_t> CDirEntry::*answer)
{
    DirEntryRefCountPtr target;
    CDirEntry* entry = this;
    if (IsShortcut()) {
        target = GetShortcutTarget();
        if (!target)
            return kAnswerNo;
        entry = target.Get();
    }
    if ((entry->*answer).load() == kAnswerUnknown)
        entry->ComputeDecoderClasses();
    return (entry->*answer).load();
}

bool CDirEntry::IsDecoderFormat()
{
    return DecoderAnswer(&CDirEntry::decoderAnyAnswer_) == kAnswerYes;
}

bool CDirEntry::HasDecoderFlag4()
{
    return DecoderAnswer(&CDirEntry::decoderFlag4Answer_) == kAnswerYes;
}

bool CDirEntry::HasDecoderFlag8()
{
    return DecoderAnswer(&CDirEntry::decoderFlag8Answer_) == kAnswerYes;
}

// ---- File system and maintenance

bool CDirEntry::RefreshFromFileSystem()
{
    const std::string path = PathCopy();
    files::FileFacts facts;
    if (files::GetFileFacts(path, &facts) != ERROR_SUCCESS &&
        (!IsShortcut() || files::GetLinkFacts(path, &facts) != ERROR_SUCCESS))
        return false;
    CriticalSectionScope scope(lock_);
    ApplyFileFacts(facts);
    return true;
}

void CDirEntry::TakeFileFacts(const files::FileFacts& facts)
{
    CriticalSectionScope scope(lock_);
    ApplyFileFacts(facts);
}

// Only the times that the file system keeps are stored and marked: a time it lacks (often
// the creation time) must not be written over the catalogue's value as zero. The creation
// date is a catalogue field once the catalogue holds one (set by the user, or taken in from
// an exchange, a backup or another catalogue): the file's is held, unmarked, only in its
// stead, and a new row takes it when the scan adds the picture.
void CDirEntry::ApplyFileFacts(const files::FileFacts& facts)
{
    auto store = [this](const FILETIME& time, DBFileTime& field, std::uint32_t bit) {
        if (FileTimeToU64(time) == 0)
            return;
        field = DBFileTime(time);
        MarkValid(bit);
    };
    store(facts.lastWrite, item_->modified, ASSET_FIELD_MODIFIED);
    store(facts.lastAccess, item_->accessed, ASSET_FIELD_ACCESSED);
    const bool holdsCreated = (item_->loadedMask & ASSET_FIELD_CREATED) && createdFrom_ == CreatedFrom::Catalogue;
    if (FileTimeToU64(facts.created) != 0 && !holdsCreated) {
        item_->created = DBFileTime(facts.created);
        item_->loadedMask |= ASSET_FIELD_CREATED;
        if (createdFrom_ == CreatedFrom::Catalogue)
            createdFrom_ = CreatedFrom::FileUnasked;
    }
    item_->isReadOnly = Answer(facts.readOnly);
    item_->isHidden = Answer(facts.hidden);
    MarkValid(ASSET_FIELD_READ_ONLY | ASSET_FIELD_HIDDEN);
    item_->size = static_cast<double>(facts.size);
    MarkValid(ASSET_FIELD_SIZE);
    sizeText_.clear();
    if (isContainerAnswer_.load() == kAnswerUnknown)
        isContainerAnswer_.store(Answer(facts.isFolder));
}

void CDirEntry::Rename(const std::string& newPath, ItemIDListHolder* newIdList)
{
    // The icon lock comes before the main lock.
    CriticalSectionScope icons(iconLock_);
    CriticalSectionScope scope(lock_);
    const std::string oldExtension = ExtensionOf(item_->name);
    // The old list names the old path.
    if (newIdList && newIdList->IsValid()) {
        TakeIdList(newIdList);
    } else {
        idList_.Clear();
        idListPending_.store(1);
    }
    item_->path = newPath;
    item_->loadedMask |= ASSET_FIELD_FROM_PATH;
    item_->name = NameOf(newPath);
    MarkValid(ASSET_FIELD_NAME);
    if (ExtensionOf(item_->name) != oldExtension) {
        // What the extension decided is asked again: the picture, its decoder and archive
        // classes, and whether the item is a shortcut at all.
        image_.reset();
        for (std::atomic<std::uint8_t>* answer :
             {&isArchiveAnswer_, &decoderAnyAnswer_, &decoderFlag4Answer_, &decoderFlag8Answer_, &isImageAnswer_,
              &exifCapableAnswer_, &mediaFormatAnswer_, &isShortcutAnswer_})
            answer->store(kAnswerUnknown);
        iconIndex_.store(-1);
        smallIcon_.reset();
        largeIcon_.reset();
        typeName_.clear();
        targetPending_.store(1);
        target_.Release();
        // The catalogue learns the new kind: a type it holds is read again from the picture.
        item_->fileTypeId = 0;
        GetFileTypeID(false);
        if (item_->loadedMask & ASSET_FIELD_IMAGE_TYPE)
            LoadExtendedInfo(kLoadSourceOnly, nullptr);
    }
    if (!IsExcluded())
        WriteFieldChange();
    // Computed afresh from the new name, hidden extension and all.
    title_.clear();
}

void CDirEntry::MergeItemRecord(const CDBAssetRec& record)
{
    CriticalSectionScope scope(lock_);
    CDBAssetRec& own = *item_;
    constexpr std::uint32_t kIdentity =
        ASSET_FIELD_FILE_TYPE_ID | ASSET_FIELD_FOLDER_ID | ASSET_FIELD_NAME | ASSET_FIELD_FROM_PATH;
    if (((own.loadedMask ^ record.loadedMask) & ~kIdentity) != 0) {
        auto take = [&](std::uint32_t bit) { return !(own.loadedMask & bit) && (record.loadedMask & bit); };
        if (take(ASSET_FIELD_CRC))
            own.crc = record.crc;
        if (take(ASSET_FIELD_SORT_ORDER))
            own.sortOrder = record.sortOrder;
        if (take(ASSET_FIELD_READ_ONLY))
            own.isReadOnly = record.isReadOnly;
        if (take(ASSET_FIELD_HIDDEN))
            own.isHidden = record.isHidden;
        if (take(ASSET_FIELD_HAS_AUDIO))
            own.hasAudio = record.hasAudio;
        if (take(ASSET_FIELD_HAS_COLOUR_PROFILE))
            own.hasColourProfile = record.hasColourProfile;
        if (take(ASSET_FIELD_ATTRIBUTES))
            own.attributes = record.attributes;
        if (take(ASSET_FIELD_MODIFIED))
            own.modified = record.modified;
        if (take(ASSET_FIELD_CREATED))
            own.created = record.created;
        if (take(ASSET_FIELD_ACCESSED))
            own.accessed = record.accessed;
        if (take(ASSET_FIELD_DATABASE_DATE))
            own.databaseDate = record.databaseDate;
        if (take(ASSET_FIELD_EXIF_DATE))
            own.exifDate = record.exifDate;
        if (take(ASSET_FIELD_SIZE))
            own.size = record.size;
        if (take(ASSET_FIELD_WIDTH))
            own.width = record.width;
        if (take(ASSET_FIELD_HEIGHT))
            own.height = record.height;
        if (take(ASSET_FIELD_BITS_PER_PIXEL))
            own.bitsPerPixel = record.bitsPerPixel;
        if (take(ASSET_FIELD_PAGES))
            own.pages = record.pages;
        if (take(ASSET_FIELD_IMAGE_TYPE)) {
            own.imageType = record.imageType;
            exifCapableAnswer_.store(kAnswerUnknown);
            mediaFormatAnswer_.store(kAnswerUnknown);
        }
        if (take(ASSET_FIELD_CAPTION))
            own.caption = record.caption;
        if (take(ASSET_FIELD_AUTHOR))
            own.author = record.author;
        if (take(ASSET_FIELD_NOTES))
            own.notes = record.notes;
        if (take(ASSET_FIELD_RATING))
            own.rating = record.rating;
        if (take(ASSET_FIELD_CATEGORISED))
            own.categorised = record.categorised;
        if (take(ASSET_FIELD_HAS_TEXT))
            own.hasText = record.hasText;
        if (take(ASSET_FIELD_SPARE_VALUE))
            own.spareValue = record.spareValue;
    }
    if (!record.fieldValues)
        return;
    DBTypedValueSet* values = own.GetOrCreateFieldValues();
    for (std::int32_t i = 0; i < record.fieldValues->GetCount(); ++i) {
        const DBTypedValue* value = record.fieldValues->GetAt(i);
        if (!value || value->GetTypeCode() == DBTV_BINARY || values->Find(value->GetFieldId()))
            continue;
        values->AddValue(value->Clone());
    }
}

void CDirEntry::MarkValid(std::uint32_t bits)
{
    CriticalSectionScope scope(lock_);
    item_->loadedMask |= bits;
    item_->modifiedMask |= bits;
}
