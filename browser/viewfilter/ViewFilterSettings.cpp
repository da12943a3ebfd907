// The view filter's saved selection (its mode always; with "StartInLastDir" its folders,
// categories, ratings and date ranges) and the start folder that the first BrowseToPath shows.
//
// Stored blocks are read as outside input: every count, record length and size is checked
// against the bytes that were really read; a block too short for its count is skipped whole,
// and a folder record that runs past the block ends the block.

#include "browser/viewfilter/ViewFilter.h"
#include "browser/viewfilter/FolderChecks.h"
#include "browser/viewfilter/ViewFilterResources.h"
#include "core/OptionsBrowser.h"
#include "core/RegKey.h"
#include "model/FileFolder.h"
#include "model/ItemIDListHolder.h"
#include "model/VirtualFolder.h"
#include "platform/base/Time.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"

#include <memory>

namespace {

constexpr char kModeValue[] = "ViewFilterMode";
constexpr char kDiscCountValue[] = "ViewFilterSavedAmbryxFolderCount";
constexpr char kArchiveCountValue[] = "ViewFilterSavedArchiveFolderCount";
constexpr char kFolderCountValue[] = "ViewFilterSavedFolderCount";
constexpr char kFolderSizeValue[] = "ViewFilterSavedFolderPIDLArraySize";
constexpr char kArchiveValue[] = "ViewFilterSavedArchiveFolder";
constexpr char kFolderValue[] = "ViewFilterSavedFolder";
constexpr char kDiscValue[] = "ViewFilterSavedAmbryxFolder";
constexpr char kCategoryTypeValue[] = "CatBrowsingType";
constexpr char kCategoryCountValue[] = "ViewFilterSavedCatCount";
constexpr char kCategoryValue[] = "ViewFilterSavedCat";
constexpr char kRatingCountValue[] = "ViewFilterSavedRatingsCount";
constexpr char kRatingValue[] = "ViewFilterSavedRatings";
constexpr char kRangeCountValue[] = "ViewFilterSavedCalDateRangesCount";
constexpr char kRangeValue[] = "ViewFilterSavedCalDateRanges";

constexpr std::size_t kSystemTimeBytes = 16;

using Bytes = std::vector<BYTE>;

void PutLE(Bytes& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

std::uint64_t GetLE(const BYTE* in, int bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return value;
}

void PutSystemTime(Bytes& out, const FILETIME& time)
{
    SYSTEMTIME st{};
    if (time.dwLowDateTime != 0 || time.dwHighDateTime != 0)
        FileTimeToSystemTime(&time, &st);
    for (WORD field : {st.wYear, st.wMonth, st.wDayOfWeek, st.wDay, st.wHour, st.wMinute, st.wSecond,
                       st.wMilliseconds})
        PutLE(out, field, 2);
}

FILETIME GetSystemTime(const BYTE* in)
{
    SYSTEMTIME st{};
    WORD* fields[] = {&st.wYear, &st.wMonth, &st.wDayOfWeek, &st.wDay,
                      &st.wHour, &st.wMinute, &st.wSecond,   &st.wMilliseconds};
    bool zero = true;
    for (int i = 0; i < 8; ++i) {
        *fields[i] = static_cast<WORD>(GetLE(in + 2 * i, 2));
        zero = zero && *fields[i] == 0;
    }
    FILETIME time{};
    if (!zero && !SystemTimeToFileTime(&st, &time))
        time = FILETIME{};
    return time;
}

// The whole stored block of a value, or an empty one when it cannot be read.
Bytes ReadBlock(RegKey& key, const char* name)
{
    DWORD size = 0;
    std::unique_ptr<BYTE[]> data(key.ReadValueAlloc(name, &size));
    if (!data)
        return {};
    return Bytes(data.get(), data.get() + size);
}

// The block when it holds at least count records of the size; empty otherwise.
Bytes ReadRecords(RegKey& key, const char* name, DWORD count, std::size_t recordSize)
{
    if (count == 0)
        return {};
    Bytes block = ReadBlock(key, name);
    if (block.size() / recordSize < count)
        return {};
    block.resize(static_cast<std::size_t>(count) * recordSize);
    return block;
}

// The "Offline Media" folder itself, which holds the catalogued discs.
bool IsOfflineMedia(const DirEntryRefCountPtr& entry, const RefCountPtr<CVirtualFolder>& folder)
{
    return (folder && folder->GetKind() == CVirtualFolder::kOfflineMedia) || entry->GetPath() == kOfflineMediaPath;
}

// How the folder model classes a folder of the selection.
enum class SavedKind { Disc, Archive, Plain };

SavedKind KindOf(const DirEntryRefCountPtr& entry, RefCountPtr<CVirtualFolder>& folder)
{
    entry->OpenAsFolder(folder, false, true);
    // The folder model's is-a-disc question: the discs and "Offline Media" answer it.
    if (IsOfflineMedia(entry, folder) || (folder && folder->IsOfflineMedia()))
        return SavedKind::Disc;
    if ((folder && folder->IsArchiveFolder()) || entry->IsArchive())
        return SavedKind::Archive;
    return SavedKind::Plain;
}

} // namespace

void CViewFilter::ForceFolderMode()
{
    if (mode_ == kFilterFolders)
        return;
    mode_ = kFilterFolders;
    if (browser_)
        browser_->LayOutFileListPane();
}

// ---- Saving

void CViewFilter::SaveSettings()
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, Options() ? Options()->GetKeyPath().c_str() : kOptionsKeyPath);
    key.WriteDword(kModeValue, mode_);
    if (!StartInLastDir())
        return;

    Bytes discs;
    Bytes plains;
    std::string archives;
    DWORD discCount = 0, archiveCount = 0, plainCount = 0;
    for (std::int32_t i = 0; i < folders_.GetCount(); ++i) {
        const DirEntryRefCountPtr entry = folders_.GetAtOrNull(i);
        RefCountPtr<CVirtualFolder> folder;
        switch (KindOf(entry, folder)) {
        case SavedKind::Disc: {
            std::int64_t folderId = 0, assetId = 0;
            // A disc whose catalogue id cannot be had takes no slot: a zero slot would come
            // back as "Offline Media".
            if (!IsOfflineMedia(entry, folder) &&
                (!folder->GetDatabaseIDs(&folderId, &assetId, context_, 0) || !folderId))
                break;
            PutLE(discs, static_cast<std::uint64_t>(folderId), 8);
            ++discCount;
            break;
        }
        case SavedKind::Archive:
            if (!archives.empty())
                archives += "|";
            archives += entry->GetPath();
            ++archiveCount;
            break;
        case SavedKind::Plain: {
            ItemIDListHolder idList;
            entry->GetIDList(idList);
            const std::vector<std::uint8_t> bytes = shell::ItemIdListToBytes(idList.Get());
            if (bytes.empty())
                break;
            PutLE(plains, bytes.size(), 4);
            plains.insert(plains.end(), bytes.begin(), bytes.end());
            ++plainCount;
            break;
        }
        }
    }
    key.WriteDword(kDiscCountValue, discCount);
    key.WriteDword(kArchiveCountValue, archiveCount);
    key.WriteDword(kFolderCountValue, plainCount);
    key.WriteDword(kFolderSizeValue, static_cast<DWORD>(plains.size()));
    if (folders_.GetCount() > 0) {
        key.WriteString(kArchiveValue, archives.c_str());
        if (plainCount > 0)
            key.WriteBinary(kFolderValue, plains.data(), static_cast<DWORD>(plains.size()));
        if (discCount > 0)
            key.WriteBinary(kDiscValue, discs.data(), static_cast<DWORD>(discs.size()));
    }

    key.WriteDword(kCategoryTypeValue, categoryType_);
    Bytes block;
    for (const CCategory& category : categories_)
        PutLE(block, static_cast<std::uint64_t>(category.GetID()), 8);
    key.WriteDword(kCategoryCountValue, static_cast<DWORD>(categories_.size()));
    if (!block.empty())
        key.WriteBinary(kCategoryValue, block.data(), static_cast<DWORD>(block.size()));
    block.clear();
    for (int rating : ratings_)
        PutLE(block, static_cast<std::uint32_t>(rating), 4);
    key.WriteDword(kRatingCountValue, static_cast<DWORD>(ratings_.size()));
    if (!block.empty())
        key.WriteBinary(kRatingValue, block.data(), static_cast<DWORD>(block.size()));
    block.clear();
    for (const CCalendarDateRange& range : dateRanges_) {
        PutSystemTime(block, range.start);
        PutSystemTime(block, range.end);
    }
    key.WriteDword(kRangeCountValue, static_cast<DWORD>(dateRanges_.size()));
    if (!block.empty())
        key.WriteBinary(kRangeValue, block.data(), static_cast<DWORD>(block.size()));
}

// ---- Loading

void CViewFilter::LoadSavedMode()
{
    RegKey key;
    const std::string path = Options() ? Options()->GetKeyPath() : kOptionsKeyPath;
    key.Open(HKEY_CURRENT_USER, path.c_str());
    key.OpenFallbackReadKey(HKEY_LOCAL_MACHINE, path.c_str());
    mode_ = key.ReadDword(kModeValue, kFilterFolders);
}

void CViewFilter::LoadSavedSelection()
{
    if (!StartInLastDir())
        return;
    RegKey key;
    const std::string path = Options() ? Options()->GetKeyPath().c_str() : kOptionsKeyPath;
    key.Open(HKEY_CURRENT_USER, path.c_str());
    key.OpenFallbackReadKey(HKEY_LOCAL_MACHINE, path.c_str());
    LoadSavedFolders(key);

    categoryType_ = key.ReadDword(kCategoryTypeValue, 0);
    const DWORD categoryCount = key.ReadDword(kCategoryCountValue, 0);
    Bytes block = ReadRecords(key, kCategoryValue, categoryCount, 8);
    if (!block.empty()) {
        categories_.clear();
        for (std::size_t at = 0; at < block.size(); at += 8) {
            CCategory* found = nullptr;
            if (FindCategoryByID(static_cast<std::int64_t>(GetLE(&block[at], 8)), &found)) {
                categories_.push_back(*found);
                delete found;
            }
        }
    }
    block = ReadRecords(key, kRatingValue, key.ReadDword(kRatingCountValue, 0), 4);
    if (!block.empty()) {
        ratings_.clear();
        for (std::size_t at = 0; at < block.size(); at += 4)
            ratings_.push_back(static_cast<std::int32_t>(GetLE(&block[at], 4)));
    }
    block = ReadRecords(key, kRangeValue, key.ReadDword(kRangeCountValue, 0), 2 * kSystemTimeBytes);
    for (std::size_t at = 0; at < block.size(); at += 2 * kSystemTimeBytes)
        dateRanges_.push_back({GetSystemTime(&block[at]), GetSystemTime(&block[at + kSystemTimeBytes])});
}

void CViewFilter::LoadSavedFolders(RegKey& key)
{
    folders_.RemoveAll();
    if (!context_)
        return;
    const DWORD discCount = key.ReadDword(kDiscCountValue, 0);
    const DWORD archiveCount = key.ReadDword(kArchiveCountValue, 0);
    const DWORD plainCount = key.ReadDword(kFolderCountValue, 0);
    const DWORD plainSize = key.ReadDword(kFolderSizeValue, 0);

    const Bytes discs = ReadRecords(key, kDiscValue, discCount, 8);
    for (std::size_t at = 0; at < discs.size(); at += 8) {
        const auto folderId = static_cast<std::int64_t>(GetLE(&discs[at], 8));
        std::string path;
        if (folderId == 0) {
            RefCountPtr<CVirtualFolder> offline;
            context_->CreateFolder(offline, kOfflineMediaPath);
            if (!offline)
                continue;
            path = offline->GetPath();
        } else if (!browser_ || !browser_->GetCatalogueFolderPath(folderId, &path)) {
            continue;
        }
        if (DirEntryRefCountPtr entry = context_->GetEntry(path))
            folders_.Add(entry);
    }

    if (archiveCount > 0) {
        std::unique_ptr<char[]> text(key.ReadString(kArchiveValue));
        std::string all = text ? text.get() : "";
        std::size_t start = 0;
        while (start <= all.size()) {
            std::size_t end = all.find('|', start);
            if (end == std::string::npos)
                end = all.size();
            const std::string part = all.substr(start, end - start);
            if (!part.empty() && PathExists(part))
                if (DirEntryRefCountPtr entry = context_->GetEntry(part))
                    folders_.Add(entry);
            start = end + 1;
        }
    }

    if (plainCount > 0 && plainSize > 0) {
        Bytes block = ReadBlock(key, kFolderValue);
        if (block.size() > plainSize)
            block.resize(plainSize);
        std::size_t at = 0;
        for (DWORD n = 0; n < plainCount && at + 4 <= block.size(); ++n) {
            const std::size_t length = static_cast<std::size_t>(GetLE(&block[at], 4));
            at += 4;
            if (length > block.size() - at)
                break;
            LPITEMIDLIST idList = shell::ItemIdListFromBytes(&block[at], length);
            at += length;
            if (!idList)
                continue;
            const std::string path = ItemIDListPathOrName(idList);
            DirEntryRefCountPtr entry = path.empty() ? DirEntryRefCountPtr() : context_->GetEntry(path, idList);
            shell::FreeItemIdList(idList);
            if (!entry)
                continue;
            RefCountPtr<CVirtualFolder> folder;
            entry->OpenAsFolder(folder);
            const UINT driveType = DriveTypeOfPath(path);
            bool passes = true;
            if (driveType <= DRIVE_NO_ROOT_DIR)
                passes = folder && (folder->IsDesktop() || folder->IsMyComputer() || folder->IsNetwork() ||
                                    folder->IsMyDocuments());
            else if (driveType <= DRIVE_CDROM)
                passes = PathExists(path);
            if (passes)
                folders_.Add(entry);
        }
    }

    if (discCount + archiveCount + plainCount > 0 && folders_.GetCount() == 0) {
        ShowMessage(ViewFilterString(IDS_SAVED_FOLDERS_GONE), MB_OK | MB_ICONINFORMATION);
        const std::string pictures = shell::GetSpecialFolder(shell::SpecialFolder::Pictures);
        if (DirEntryRefCountPtr entry = context_->GetEntry(pictures))
            folders_.Add(entry);
    }
}

// ---- The start folder

int CViewFilter::BrowseToPath(const std::string& path)
{
    if (shutDown_)
        return 0;
    active_ = 1;
    if (!path.empty()) {
        ForceFolderMode();
        DirEntryRefCountPtr entry = context_ ? context_->GetEntry(path) : DirEntryRefCountPtr();
        if (!entry || (path[0] == '/' && !PathExists(path))) {
            // A path that names nothing: said so, and the default folder shown instead.
            ShowMessage(FormatViewFilterString(IDS_CANNOT_BROWSE_FOLDER, path), MB_OK | MB_ICONEXCLAMATION);
            ShowDefaultFolder();
            return 1;
        }
        CDirRefTable folders;
        folders.Add(entry);
        SetFolders(folders, 0);
        return 1;
    }
    if (StartInLastDir()) {
        std::unique_ptr<CHistoryItem> item = MakeHistoryItem();
        if (!browser_ || !IsWindow(browser_->GetFrameWndFromIBrowser()))
            return 0;
        browser_->LayOutFileListPane();
        Browse();
        FilterStateNotification notification;
        notification.code = 21;
        notification.entries = item.get();
        notification.value = 1;
        notification.item = item.get();
        browser_->Notify(&notification);
        return 1;
    }
    ShowDefaultFolder();
    return 1;
}

void CViewFilter::ShowDefaultFolder()
{
    ForceFolderMode();
    if (!context_)
        return;
    LPITEMIDLIST stored = nullptr;
    if (COptions* options = Options()) {
        LockHolder<CBrowserOptions> browser(options->GetBrowserOptions());
        if (browser.Get())
            browser->GetDefaultFolderIDList(&stored);
    }
    const std::string path = stored ? ItemIDListPathOrName(stored) : std::string();
    DirEntryRefCountPtr entry = path.empty() ? DirEntryRefCountPtr() : context_->GetEntry(path, stored);
    shell::FreeItemIdList(stored);
    const UINT driveType = DriveTypeOfPath(path);
    const bool onDrive = driveType >= DRIVE_REMOVABLE && driveType <= DRIVE_CDROM;
    if (!(entry && onDrive && PathExists(path))) {
        if (onDrive)
            ShowMessage(FormatViewFilterString(IDS_CANNOT_BROWSE_FOLDER, path), MB_OK | MB_ICONEXCLAMATION);
        const std::string pictures = shell::GetSpecialFolder(shell::SpecialFolder::Pictures);
        LPITEMIDLIST picturesList = shell::ItemIdListFromPath(pictures);
        // The default is replaced only when it can never be shown; a folder that is missing for
        // now (on a drive taken out) stays the default for the next start.
        if (path.empty() && Options()) {
            LockHolder<CBrowserOptions> browser(Options()->GetBrowserOptions());
            if (browser.Get())
                browser->SetDefaultFolderIDList(picturesList);
        }
        entry = context_->GetEntry(pictures, picturesList);
        shell::FreeItemIdList(picturesList);
    }
    if (!entry)
        return;
    CDirRefTable folders;
    folders.Add(entry);
    SetFolders(folders, 0);
}
