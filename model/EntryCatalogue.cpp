// An entry's catalogue fields: loading them by mask in the load modes, the getters and
// setters, writing the record back, and the entry's asset, folder and file-type ids.

#include "core/DBTypedValue.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/ModelResources.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"

namespace {

std::string UpperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool IsSetMode(int mode)
{
    return mode >= kSetFileAndCatalogue && mode <= kSetCacheOnly;
}

} // namespace

CDBFSAccess* CDirEntry::Catalogue() const
{
    return context_ ? context_->GetDBFSAccess() : nullptr;
}

// ---- Loading

bool CDirEntry::LoadDatabaseFields(const std::int64_t* extraFieldIds, std::int32_t count, std::uint32_t* mask)
{
    CriticalSectionScope scope(lock_);
    // The catalogue finds a record without asset id by its folder and name.
    ResolveFolderID(false);
    CDBFSAccess* catalogue = Catalogue();
    if (!catalogue)
        return false;
    CDBAssetRec* records[] = {item_.get()};
    item_->lookupStatus = ASSET_NOT_LOOKED_UP;
    const std::uint32_t asked = mask ? *mask : 0;
    const DBFileTime created = item_->created;
    const bool found =
        catalogue->GetAssetInfo(records, 1, mask, extraFieldIds, count) && item_->lookupStatus == ASSET_FOUND;
    if (found && (asked & ASSET_FIELD_CREATED))
        NoteCataloguedCreated(created);
    return found;
}

// A creation date read from the catalogue is the entry's from then on; a row without one
// leaves the file's in its stead.
void CDirEntry::NoteCataloguedCreated(const DBFileTime& held)
{
    if (!item_->created.IsFileTimeZero())
        createdFrom_ = CreatedFrom::Catalogue;
    else if (createdFrom_ != CreatedFrom::Catalogue)
        item_->created = held;
}

bool CDirEntry::EnsureDatabaseFields(std::uint32_t mask)
{
    CriticalSectionScope scope(lock_);
    if (!(item_->loadedMask & ASSET_FIELD_LAST_SCAN_COMPLETE))
        mask |= ASSET_FIELD_LAST_SCAN_COMPLETE;
    return LoadDatabaseFields(nullptr, 0, &mask) && !item_->lastScanComplete.IsFileTimeZero();
}

bool CDirEntry::LoadExtraValue(std::int64_t fieldId)
{
    std::uint32_t mask = 0;
    return LoadDatabaseFields(&fieldId, 1, &mask);
}

// An excluded entry answers from what it holds: it never asks the catalogue.
bool CDirEntry::HasBeenScanned()
{
    CriticalSectionScope scope(lock_);
    if (!(item_->loadedMask & ASSET_FIELD_LAST_SCAN_COMPLETE)) {
        std::uint32_t mask = ASSET_FIELD_LAST_SCAN_COMPLETE;
        if (IsExcluded() || !LoadDatabaseFields(nullptr, 0, &mask))
            return false;
    }
    return !item_->lastScanComplete.IsFileTimeZero();
}

void CDirEntry::LoadScanTimeIfMissing()
{
    if (item_->loadedMask & ASSET_FIELD_LAST_SCAN_COMPLETE)
        return;
    std::uint32_t mask = ASSET_FIELD_LAST_SCAN_COMPLETE;
    LoadDatabaseFields(nullptr, 0, &mask);
}

// The load modes of a field whose second source is the file system or the picture.
bool CDirEntry::LoadFromModes(std::uint32_t bit, int mode, bool (CDirEntry::*readSource)())
{
    CriticalSectionScope scope(lock_);
    switch (mode) {
    case kLoadCatalogueThenSource:
        return LoadFromModes(bit, kLoadCatalogueOnly, readSource) || (this->*readSource)();
    case kLoadCatalogueOnly:
        if (item_->loadedMask & bit)
            return HasBeenScanned();
        return !IsExcluded() && EnsureDatabaseFields(bit);
    case kLoadCatalogueAgain:
        return !IsExcluded() && EnsureDatabaseFields(bit);
    case kLoadCacheOnly:
        return true;
    case kLoadSourceThenWrite: {
        const bool read = (this->*readSource)();
        if (!IsExcluded())
            WriteChanges(false);
        return read;
    }
    case kLoadSourceOnly:
        return (this->*readSource)();
    default:
        return false;
    }
}

bool CDirEntry::LoadField(std::uint32_t bit, int mode)
{
    return LoadFromModes(bit, mode, &CDirEntry::RefreshFromFileSystem);
}

// A catalogue-only field: modes 0 and 1 load it when not held, 2 always; never for an
// excluded entry.
void CDirEntry::LoadCatalogueField(std::uint32_t bit, int mode, bool withScanTime)
{
    if (mode < kLoadCatalogueThenSource || mode > kLoadCatalogueAgain ||
        (mode != kLoadCatalogueAgain && (item_->loadedMask & bit)) || IsExcluded())
        return;
    if (withScanTime) {
        EnsureDatabaseFields(bit);
    } else {
        std::uint32_t mask = bit;
        LoadDatabaseFields(nullptr, 0, &mask);
    }
}

// ---- Getters

bool CDirEntry::GetTime(std::uint32_t bit, DBFileTime CDBAssetRec::*field, FILETIME* out, int mode)
{
    CriticalSectionScope scope(lock_);
    const bool loaded = LoadField(bit, mode);
    *out = ((*item_).*field).ToFileTime();
    return loaded;
}

bool CDirEntry::GetModifiedTime(FILETIME* out, int mode)
{
    return GetTime(ASSET_FIELD_MODIFIED, &CDBAssetRec::modified, out, mode);
}

// Asked once per entry: a date the file's listing gave stands in for the catalogue's until
// then.
void CDirEntry::PreferCataloguedCreated()
{
    if (createdFrom_ != CreatedFrom::FileUnasked || IsExcluded())
        return;
    std::uint32_t mask = ASSET_FIELD_CREATED;
    LoadDatabaseFields(nullptr, 0, &mask);
    if (createdFrom_ != CreatedFrom::Catalogue)
        createdFrom_ = CreatedFrom::File;
}

bool CDirEntry::GetCreatedTime(FILETIME* out, int mode)
{
    CriticalSectionScope scope(lock_);
    if (mode == kLoadCatalogueThenSource || mode == kLoadCatalogueOnly)
        PreferCataloguedCreated();
    return GetTime(ASSET_FIELD_CREATED, &CDBAssetRec::created, out, mode);
}

bool CDirEntry::GetAccessedTime(FILETIME* out, int mode)
{
    return GetTime(ASSET_FIELD_ACCESSED, &CDBAssetRec::accessed, out, mode);
}

bool CDirEntry::GetSize(double* out, int mode)
{
    CriticalSectionScope scope(lock_);
    const bool loaded = LoadField(ASSET_FIELD_SIZE, mode);
    *out = item_->size;
    return loaded && !(item_->size == 0 && IsContainer(false, false));
}

FILETIME CDirEntry::GetDatabaseDate(int mode)
{
    if (IsShortcut())
        return ForTarget(FILETIME{}, [&](CDirEntry& target) { return target.GetDatabaseDate(mode); });
    CriticalSectionScope scope(lock_);
    LoadCatalogueField(ASSET_FIELD_DATABASE_DATE, mode, true);
    return item_->databaseDate.ToFileTime();
}

std::string CDirEntry::GetText(std::uint32_t bit, std::string CDBAssetRec::*field, int mode)
{
    if (IsShortcut())
        return ForTarget(std::string(), [&](CDirEntry& target) { return target.GetText(bit, field, mode); });
    CriticalSectionScope scope(lock_);
    LoadCatalogueField(bit, mode, false);
    return (*item_).*field;
}

std::string CDirEntry::GetCaption(int mode)
{
    return GetText(ASSET_FIELD_CAPTION, &CDBAssetRec::caption, mode);
}

std::string CDirEntry::GetAuthor(int mode)
{
    return GetText(ASSET_FIELD_AUTHOR, &CDBAssetRec::author, mode);
}

std::string CDirEntry::GetNotes(int mode)
{
    return GetText(ASSET_FIELD_NOTES, &CDBAssetRec::notes, mode);
}

int CDirEntry::GetRating(int mode)
{
    if (IsShortcut())
        return ForTarget(0, [&](CDirEntry& target) { return target.GetRating(mode); });
    CriticalSectionScope scope(lock_);
    LoadCatalogueField(ASSET_FIELD_RATING, mode, true);
    return item_->rating;
}

bool CDirEntry::HasRating()
{
    return GetRating(kLoadCatalogueOnly) > 0;
}

int CDirEntry::GetSortOrder(int mode)
{
    CriticalSectionScope scope(lock_);
    LoadCatalogueField(ASSET_FIELD_SORT_ORDER, mode, false);
    return item_->sortOrder;
}

bool CDirEntry::AttributeByte(std::uint32_t bit, BYTE CDBAssetRec::*field)
{
    CriticalSectionScope scope(lock_);
    if (!(item_->loadedMask & bit) && !RefreshFromFileSystem() && !IsExcluded()) {
        std::uint32_t mask = bit;
        LoadDatabaseFields(nullptr, 0, &mask);
    }
    return (*item_).*field == kAnswerYes;
}

bool CDirEntry::IsHidden()
{
    return AttributeByte(ASSET_FIELD_HIDDEN, &CDBAssetRec::isHidden);
}

bool CDirEntry::IsReadOnly()
{
    return AttributeByte(ASSET_FIELD_READ_ONLY, &CDBAssetRec::isReadOnly);
}

int CDirEntry::GetDatabaseStateFlag()
{
    if (IsShortcut())
        return ForTarget(0, [](CDirEntry& target) { return target.GetDatabaseStateFlag(); });
    CriticalSectionScope scope(lock_);
    if (IsExcluded())
        return 0;
    if (!(item_->loadedMask & ASSET_FIELD_HAS_TEXT))
        EnsureDatabaseFields(ASSET_FIELD_HAS_TEXT);
    return item_->hasText;
}

int CDirEntry::IsInCategory(bool refresh)
{
    if (IsShortcut())
        return ForTarget(0, [&](CDirEntry& target) { return target.IsInCategory(refresh); });
    CriticalSectionScope scope(lock_);
    if (!(item_->loadedMask & ASSET_FIELD_CATEGORISED) || refresh) {
        std::uint32_t mask = ASSET_FIELD_CATEGORISED;
        if (IsExcluded() || !LoadDatabaseFields(nullptr, 0, &mask))
            SetInCategory(0);
    }
    return item_->categorised;
}

FILETIME CDirEntry::GetLastScanTime()
{
    CriticalSectionScope scope(lock_);
    return item_->lastScanComplete.ToFileTime();
}

std::int64_t CDirEntry::GetFileTypeID(bool follow)
{
    if (follow && IsShortcut())
        return ForTarget(std::int64_t{0}, [](CDirEntry& target) { return target.GetFileTypeID(false); });
    CriticalSectionScope scope(lock_);
    if (item_->fileTypeId == 0) {
        const std::size_t dot = item_->name.rfind('.');
        if (IsContainer(false, false))
            item_->fileTypeId = 1;
        else if (dot == std::string::npos)
            item_->fileTypeId = 2;
        else if (context_)
            item_->fileTypeId = context_->GetFileTypeID(UpperAscii(item_->name.substr(dot + 1)));
        MarkValid(ASSET_FIELD_FILE_TYPE_ID);
    }
    return item_->fileTypeId;
}

std::int64_t CDirEntry::GetFolderID(bool follow)
{
    if (follow && IsShortcut())
        return ForTarget(std::int64_t{0}, [](CDirEntry& target) { return target.GetFolderID(false); });
    CriticalSectionScope scope(lock_);
    ResolveFolderID(false);
    return item_->folderId;
}

std::int64_t CDirEntry::GetAssetID(int mode)
{
    if (IsExcluded())
        return 0;
    CriticalSectionScope scope(lock_);
    if ((mode != kLoadCatalogueOnly && mode != kLoadCatalogueAgain) || item_->assetId != 0 || !folder_)
        return item_->assetId;
    const bool add = mode == kLoadCatalogueAgain;
    ResolveFolderID(add);
    CDBFSAccess* catalogue = Catalogue();
    if (item_->folderId == 0 || !catalogue)
        return item_->assetId;
    if (IsContainer(false, false)) {
        RefCountPtr<CVirtualFolder> own = OwnFolder(false);
        std::int64_t assetId = 0;
        if (!own)
            return 0;
        if (own->GetDatabaseIDs(nullptr, &assetId, context_, add ? 1 : 0))
            item_->assetId = assetId;
        item_->fileTypeId = 1;
        MarkValid(ASSET_FIELD_FILE_TYPE_ID);
        LoadScanTimeIfMissing();
        return item_->assetId;
    }
    std::int64_t assetId = 0;
    if (catalogue->GetAssetID(item_->folderId, item_->name, &assetId)) {
        item_->assetId = assetId;
        LoadScanTimeIfMissing();
    } else if (add && GetFileTypeID(false) != 0) {
        if (!(item_->loadedMask & ASSET_FIELD_IMAGE_TYPE))
            LoadExtendedInfo(kLoadSourceOnly, nullptr);
        WriteToCatalogue(true);
        LoadScanTimeIfMissing();
    }
    return item_->assetId;
}

// ---- Writing

int CDirEntry::WriteToCatalogue(bool addIfMissing)
{
    CriticalSectionScope scope(lock_);
    ResolveFolderID(addIfMissing);
    CDBFSAccess* catalogue = Catalogue();
    return catalogue ? catalogue->UpdateAsset(item_.get(), addIfMissing) : 0;
}

int CDirEntry::WriteToCatalogueLocked(bool addIfMissing)
{
    CriticalSectionScope scope(lock_);
    if (!IsExcluded())
        WriteToCatalogue(addIfMissing);
    return 1;
}

int CDirEntry::WriteFieldChange()
{
    if (item_->assetId == 0)
        return 0;
    std::unique_ptr<DBTypedValueSet> values = std::move(item_->fieldValues);
    const int status = WriteToCatalogue(false);
    item_->fieldValues = std::move(values);
    return status;
}

int CDirEntry::WriteChanges(bool registerMissing)
{
    CriticalSectionScope scope(lock_);
    if (registerMissing && item_->assetId == 0 && !IsExcluded() && !IsShortcut())
        GetAssetID(kLoadCatalogueAgain);
    return WriteFieldChange();
}

bool CDirEntry::StoreChanges(bool registerMissing)
{
    const int status = WriteChanges(registerMissing);
    // A text given to a file the catalogue lacks waits in the record, which goes whole when the
    // file is added; a file that was to be added and was not holds nothing.
    if (item_->assetId == 0)
        return !registerMissing;
    // A record the catalogue no longer finds is not written, although the call itself worked.
    return status == kCatalogueCallSuccess &&
           (item_->lookupStatus == ASSET_FOUND || item_->lookupStatus == ASSET_ADDED);
}

// ---- Setters

void CDirEntry::SetAttributeByte(std::uint32_t bit, BYTE CDBAssetRec::*field, int value, int mode)
{
    if (!IsSetMode(mode))
        return;
    CriticalSectionScope scope(lock_);
    if (mode == kSetFileAndCatalogue) {
        // Only the read-only mark is the file's to change; a file is hidden by its name.
        files::FileFacts facts;
        const std::string path = item_->path;
        if (bit != ASSET_FIELD_READ_ONLY || files::GetFileFacts(path, &facts) != ERROR_SUCCESS ||
            facts.readOnly == (value != 0) || files::SetReadOnly(path, value != 0) != ERROR_SUCCESS)
            return;
    }
    (*item_).*field = value ? kAnswerYes : kAnswerNo;
    MarkValid(bit);
    if (mode == kSetFileAndCatalogue && !IsExcluded())
        WriteChanges(false);
    else if (mode == kSetCatalogue && !IsExcluded())
        WriteFieldChange();
}

void CDirEntry::SetReadOnly(int value, int mode)
{
    SetAttributeByte(ASSET_FIELD_READ_ONLY, &CDBAssetRec::isReadOnly, value, mode);
}

void CDirEntry::SetHidden(int value, int mode)
{
    SetAttributeByte(ASSET_FIELD_HIDDEN, &CDBAssetRec::isHidden, value, mode);
}

void CDirEntry::SetTime(std::uint32_t bit, DBFileTime CDBAssetRec::*field, const FILETIME& time, int mode)
{
    if (!IsSetMode(mode))
        return;
    CriticalSectionScope scope(lock_);
    (*item_).*field = DBFileTime(time);
    MarkValid(bit);
    if (bit == ASSET_FIELD_CREATED)
        createdFrom_ = CreatedFrom::Catalogue;
    if (mode != kSetCacheOnly)
        WriteFieldChange();
}

void CDirEntry::SetModifiedTime(const FILETIME& time, int mode)
{
    SetTime(ASSET_FIELD_MODIFIED, &CDBAssetRec::modified, time, mode);
}

void CDirEntry::SetCreatedTime(const FILETIME& time, int mode)
{
    SetTime(ASSET_FIELD_CREATED, &CDBAssetRec::created, time, mode);
}

void CDirEntry::SetAccessedTime(const FILETIME& time, int mode)
{
    SetTime(ASSET_FIELD_ACCESSED, &CDBAssetRec::accessed, time, mode);
}

void CDirEntry::SetDatabaseDate(const FILETIME& date, int mode)
{
    if (IsShortcut()) {
        if (DirEntryRefCountPtr target = GetShortcutTarget())
            target->SetDatabaseDate(date, mode);
        return;
    }
    if (!IsExcluded())
        SetTime(ASSET_FIELD_DATABASE_DATE, &CDBAssetRec::databaseDate, date, mode);
}

// The thumbnails' descriptive-data mark follows a changed caption, author, notes or rating.
void CDirEntry::RefreshDescriptiveFlag()
{
    if (!context_ || !context_->GetThumbnailOverlayFlag(0))
        return;
    std::uint32_t mask = ASSET_FIELD_HAS_TEXT;
    LoadDatabaseFields(nullptr, 0, &mask);
}

bool CDirEntry::SetText(std::uint32_t bit, std::string CDBAssetRec::*field, const std::string& text, int mode)
{
    if (IsShortcut()) {
        DirEntryRefCountPtr target = GetShortcutTarget();
        return !target || target->SetText(bit, field, text, mode);
    }
    if (!IsSetMode(mode) || IsExcluded())
        return true;
    CriticalSectionScope scope(lock_);
    std::string former = (*item_).*field;
    const std::uint32_t loaded = item_->loadedMask;
    (*item_).*field = text;
    MarkValid(bit);
    if (mode == kSetCacheOnly)
        return true;
    const bool stored = StoreChanges(false);
    if (!stored) {
        (*item_).*field = std::move(former);
        item_->loadedMask = loaded;
    }
    RefreshDescriptiveFlag();
    return stored;
}

bool CDirEntry::SetCaption(const std::string& text, int mode)
{
    return SetText(ASSET_FIELD_CAPTION, &CDBAssetRec::caption, text, mode);
}

bool CDirEntry::SetAuthor(const std::string& text, int mode)
{
    return SetText(ASSET_FIELD_AUTHOR, &CDBAssetRec::author, text, mode);
}

bool CDirEntry::SetNotes(const std::string& text, int mode)
{
    return SetText(ASSET_FIELD_NOTES, &CDBAssetRec::notes, text, mode);
}

bool CDirEntry::SetRating(int value, int mode)
{
    if (IsShortcut()) {
        DirEntryRefCountPtr target = GetShortcutTarget();
        return !target || target->SetRating(value, mode);
    }
    if (!IsSetMode(mode) || IsExcluded())
        return true;
    CriticalSectionScope scope(lock_);
    const int former = item_->rating;
    const std::uint32_t loaded = item_->loadedMask;
    item_->rating = value;
    MarkValid(ASSET_FIELD_RATING);
    if (mode == kSetCacheOnly)
        return true;
    const bool stored = StoreChanges(true);
    if (!stored) {
        item_->rating = former;
        item_->loadedMask = loaded;
    }
    RefreshDescriptiveFlag();
    return stored;
}

void CDirEntry::SetSize(double size, int mode)
{
    if (!IsSetMode(mode))
        return;
    CriticalSectionScope scope(lock_);
    if (size != item_->size)
        sizeText_.clear();
    item_->size = size;
    MarkValid(ASSET_FIELD_SIZE);
    if (mode != kSetCacheOnly)
        WriteFieldChange();
}

void CDirEntry::SetSortOrder(int value, bool write)
{
    if (IsExcluded())
        return;
    CriticalSectionScope scope(lock_);
    item_->sortOrder = value;
    MarkValid(ASSET_FIELD_SORT_ORDER);
    if (write)
        WriteFieldChange();
}

void CDirEntry::SetInCategory(int value)
{
    if (IsShortcut()) {
        if (DirEntryRefCountPtr target = GetShortcutTarget())
            target->SetInCategory(value);
        return;
    }
    if (IsExcluded())
        return;
    CriticalSectionScope scope(lock_);
    item_->categorised = value;
    item_->loadedMask |= ASSET_FIELD_CATEGORISED;
}

void CDirEntry::ClearScanTime()
{
    CriticalSectionScope scope(lock_);
    item_->lastScanComplete.SetZero();
    MarkValid(ASSET_FIELD_LAST_SCAN_COMPLETE);
    if (!IsExcluded())
        WriteToCatalogue(false);
}

void CDirEntry::MarkScanned()
{
    CriticalSectionScope scope(lock_);
    item_->lastScanComplete = item_->modified;
    MarkValid(ASSET_FIELD_LAST_SCAN_COMPLETE);
}

void CDirEntry::SetExifScanned(BYTE value)
{
    CriticalSectionScope scope(lock_);
    item_->hasExifScan = value;
    MarkValid(ASSET_FIELD_HAS_EXIF_SCAN);
}

void TellCatalogueChangeNotStored(HWND owner)
{
    MessageBox(owner, ModelString(IDS_CATALOGUE_CHANGE_NOT_STORED), nullptr, MB_OK | MB_ICONWARNING);
}
