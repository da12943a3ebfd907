#include "browser/filelist/FileListControllerBase.h"

#include "browser/filelist/FileListResources.h"
#include "core/Formatting.h"
#include "core/MetadataValue.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsPanes.h"
#include "core/OptionsViewer.h"
#include "core/ShellContextMenu.h"
#include "core/ShellUtils.h"
#include "core/ThreadLib.h"
#include "imaging/SharedDib.h"
#include "model/Category.h"
#include "model/DataManagerContext.h"
#include "model/FileOperation.h"
#include "model/VirtualFolder.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Frame.h"
#include "platform/ui/KeyState.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

// Metadata fields the info tip names, with their groups.
enum : int { kFieldName = 4, kFieldSize = 8, kFieldCaption = 19, kFieldDimensions = 31 };
enum : int { kFileGroup = 1, kDescriptionGroup = 2, kPictureGroup = 3 };
// A caption longer than this is cut, "..." following.
constexpr std::size_t kTipCaptionCharacters = 80;

// The leading bytes of text that hold at most count whole UTF-8 characters.
std::size_t Utf8Prefix(const std::string& text, std::size_t count)
{
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size() && seen < count; ++seen) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

std::size_t Utf8Length(const std::string& text)
{
    std::size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

// Copies into size bytes with the terminator, never cutting a character.
void CopyCut(const std::string& text, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    const std::size_t length = Utf8CutLength(text.data(), text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
}

std::uint64_t Ticks(const FILETIME& time)
{
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Moves, for each position i from 0 upwards, the first column at or after i whose default
// position is i to index i; columns without a match keep their relative order.
void OrderByDefaultPosition(ColumnInfoTable& columns)
{
    std::vector<ColumnInfo*> order(columns.GetItems(), columns.GetItems() + columns.GetCount());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto found = std::find_if(order.begin() + static_cast<std::ptrdiff_t>(i), order.end(),
                                        [i](const ColumnInfo* c) { return c->count == static_cast<int>(i); });
        if (found != order.end())
            std::rotate(order.begin() + static_cast<std::ptrdiff_t>(i), found, found + 1);
    }
    columns.RemoveAll();
    for (ColumnInfo* column : order)
        columns.Add(column);
}

// A list whose options hold no columns or lines yet takes the metadata manager's defaults;
// the options own what they are given. A context that knows no defaults changes nothing.
void TakeDefaultFields(COptions* options, CDataManagerContext* context)
{
    if (!options || !context)
        return;
    LockHolder<CFileListOptions> fileList(options->GetFileListOptions());
    ColumnInfoTable columns;
    fileList->GetDetailsColumns(columns);
    if (columns.GetCount() == 0) {
        ColumnInfoTable defaults;
        defaults.SetOwnsItems(false);
        context->AddDefaultColumns(defaults);
        if (defaults.GetCount() > 0) {
            OrderByDefaultPosition(defaults);
            fileList->SetDetailsColumns(defaults);
            fileList->SetSortColumn(1, 4);
        }
    }
    if (fileList->tilesModeItemCount == -1) {
        CTilesInfoTable lines;
        lines.SetOwnsItems(false);
        context->AddDefaultTilesLines(lines);
        if (lines.GetCount() > 0)
            fileList->SetTilesModeItems(lines);
    }
    if (fileList->thumbsModeItemCount == -1) {
        CTilesInfoTable lines;
        lines.SetOwnsItems(false);
        context->AddDefaultThumbnailLines(lines);
        if (lines.GetCount() > 0)
            fileList->SetThumbsModeItems(lines);
    }
}

} // namespace

CFileListControllerBase::CFileListControllerBase(IBrowser* browser, int listMode)
    : CMyDropTargetHandler(browser ? browser->GetDataContext() : nullptr), browser_(browser),
      context_(browser ? browser->GetDataContext() : nullptr),
      notificationHandlers_(browser ? browser->GetNotificationHandlers() : nullptr),
      options_(browser ? browser->GetOptions() : nullptr), listMode_(listMode)
{
    TakeDefaultFields(options_, context_);
    walk_.SetThreadCount(ThumbFetchThreadsForMachine());
    mailbox_.SetPostHook([this] { walk_.Wake(); });
    const DWORD thread = ThreadLib::CreateThread(&ThumbFetcherThreadFunc, this);
    fetchThread_.store(thread);
    if (thread) {
        ThreadLib::SetThreadName(thread, "ThumbFetcherThreadFunc");
        ThreadLib::StartThread(thread);
    }
}

CFileListControllerBase::~CFileListControllerBase()
{
    // A thread still inside the thumbnail store after the wait keeps using this object: wait
    // for it to come out rather than free what it reads.
    const DWORD thread = fetchThread_.load();
    if (!StopFetchThread(fetchStopGrace_) && thread)
        ThreadLib::WaitForThreadEnd(thread, INFINITE);
    ClearEntries();
}

void CFileListControllerBase::SetListCtrl(CFileListCtrl* list)
{
    list_ = list;
    listWindow_.store(list ? list->GetSafeHwnd() : nullptr);
}

// ---- The items

int CFileListControllerBase::GetItemCount(bool all)
{
    CriticalSectionScope scope(entriesLock_);
    if (all)
        return entries_.GetCount();
    int files = 0;
    for (std::int32_t i = 0; i < entries_.GetCount(); ++i)
        files += !entries_.GetAtOrNull(i)->IsContainer(false, true);
    return files;
}

DirEntryRefCountPtr CFileListControllerBase::GetEntryForFetch(int item)
{
    CriticalSectionScope scope(entriesLock_);
    return ItemInRange(item) ? entries_.GetAtOrNull(item) : DirEntryRefCountPtr();
}

void CFileListControllerBase::SetEntries(const CDirRefTable& entries)
{
    {
        CriticalSectionScope scope(entriesLock_);
        entries_.RemoveAll();
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            entries_.Add(entries.GetAtOrNull(i));
    }
    RebuildIndex();
}

void CFileListControllerBase::ClearEntries()
{
    CriticalSectionScope scope(entriesLock_);
    entries_.RemoveAll();
    index_.clear();
}

void CFileListControllerBase::AppendEntries(const CDirRefTable& entries)
{
    CriticalSectionScope scope(entriesLock_);
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        const DirEntryRefCountPtr& entry = entries.GetAtOrNull(i);
        if (!entry)
            continue;
        index_[entry->GetSerial()] = entries_.GetCount();
        entries_.Add(entry);
    }
}

void CFileListControllerBase::RebuildIndex()
{
    CriticalSectionScope scope(entriesLock_);
    index_.clear();
    for (std::int32_t i = 0; i < entries_.GetCount(); ++i)
        index_[entries_.GetAtOrNull(i)->GetSerial()] = i;
}

bool CFileListControllerBase::FindItemById(LONG identifier, int* item)
{
    CriticalSectionScope scope(entriesLock_);
    auto found = index_.find(identifier);
    if (found == index_.end())
        return false;
    *item = found->second;
    return true;
}

void CFileListControllerBase::GetEntries(CDirRefTable& out, bool all)
{
    if (!all) {
        GetSelectedEntries(out);
        return;
    }
    CriticalSectionScope scope(entriesLock_);
    for (std::int32_t i = 0; i < entries_.GetCount(); ++i)
        out.Add(entries_.GetAtOrNull(i));
}

void CFileListControllerBase::RemoveSelected()
{
    if (!list_)
        return;
    CDirRefTable entries;
    GetEntries(entries, true);
    // From the highest index down, so the lower indices stay where they were.
    for (int i = static_cast<int>(entries.GetCount()) - 1; i >= 0; --i)
        if (list_->IsItemSelected(i))
            entries.RemoveAt(i);
    SetEntries(entries);
    ReloadKeepFocus();
}

// ---- Per-item queries

bool CFileListControllerBase::IsItemContainer(int item)
{
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    return entry && entry->IsContainer(false, true);
}

bool CFileListControllerBase::IsItemArchive(int item)
{
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    if (!entry)
        return false;
    RefCountPtr<CVirtualFolder> folder;
    entry->OpenAsFolder(folder, false, true);
    return folder && folder->IsArchiveFolder();
}

bool CFileListControllerBase::IsItemImage(int item)
{
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    return entry && entry->IsImage();
}

bool CFileListControllerBase::IsItemShortcut(int item)
{
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    return entry && entry->IsShortcut();
}

bool CFileListControllerBase::ItemExists(int item)
{
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    return entry && entry->Exists(true);
}

std::string CFileListControllerBase::GetItemTitle(int item)
{
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    return entry ? entry->GetTitle() : std::string();
}

std::string CFileListControllerBase::GetItemPath(int item)
{
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    return entry ? entry->GetPath(false) : std::string();
}

std::int64_t CFileListControllerBase::GetItemSize(int item)
{
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    double size = 0;
    if (!entry || !entry->GetSize(&size, kLoadCatalogueThenSource))
        return 0;
    return static_cast<std::int64_t>(size);
}

FILETIME CFileListControllerBase::GetItemLastScanTime(int item)
{
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    return entry ? entry->GetLastScanTime() : FILETIME{};
}

COLORREF CFileListControllerBase::GetItemFormatColor(int item)
{
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    COLORREF colour = 0;
    if (!entry || !entry->GetTintColour(&colour))
        return 0;
    return colour;
}

bool CFileListControllerBase::CanRenameItem(int item)
{
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    return entry && entry->CanRename();
}

int CFileListControllerBase::OnRenameItem(int item, const std::string& newName)
{
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    if (!entry)
        return FILEOP_INVALID;
    FileOperationRequest request;
    request.owner = list_ ? list_->GetSafeHwnd() : nullptr;
    request.entries = std::make_unique<CDirRefTable>();
    request.entries->Add(entry);
    request.operation = FILEOP_RENAME;
    request.flags = FILEOP_INTERACTIVE;
    if (options_) {
        LockHolder<CFileOperationOptions> fileOps(options_->GetFileOperationOptions());
        if (fileOps.Get() && !fileOps->confirmReadOnly)
            request.flags |= FILEOP_NO_CONFIRM_READONLY;
    }
    request.target = entry->GetFolder(false);
    request.text = newName;
    if (browser_)
        browser_->StopFolderWatch();
    const int result = RunFileOperation(request);
    if (browser_)
        browser_->StartFolderWatch();
    return result;
}

void CFileListControllerBase::AppendTipLines(CDirEntry& entry, std::string& tip)
{
    auto line = [&](const std::string& label, const std::string& value) { tip += "\n" + label + ": " + value; };
    if (!entry.IsContainer(false, true)) {
        double size = 0;
        entry.GetSize(&size, kLoadCatalogueThenSource);
        char text[128];
        FormatFileSize(static_cast<LONGLONG>(size), text);
        line(GetFieldName(kFileGroup, kFieldSize), text);
    }
    if (entry.IsImage()) {
        std::string dimensions;
        if (entry.GetDimensionsText(&dimensions, kLoadCatalogueThenSource))
            line(GetFieldName(kPictureGroup, kFieldDimensions), dimensions);
    }
    int dateType = -1;
    if (options_) {
        LockHolder<CBrowserOptions> browserOptions(options_->GetBrowserOptions());
        if (browserOptions.Get())
            dateType = browserOptions->statusbarDateType;
    }
    // The date lines of "StatusbarDateType" 0 to 4; any other value shows none.
    using DateReader = bool (*)(CDirEntry&, FILETIME*);
    static const struct {
        UINT label;
        DateReader read;
    } kDates[] = {
        {IDS_DATE_MODIFIED, [](CDirEntry& e, FILETIME* t) { return e.GetModifiedTime(t, kLoadCatalogueThenSource); }},
        {IDS_DATE_CREATED, [](CDirEntry& e, FILETIME* t) { return e.GetCreatedTime(t, kLoadCatalogueThenSource); }},
        {IDS_DATE_ACCESSED, [](CDirEntry& e, FILETIME* t) { return e.GetAccessedTime(t, kLoadCatalogueThenSource); }},
        {IDS_DATABASE_DATE,
         [](CDirEntry& e, FILETIME* t) {
             *t = e.GetDatabaseDate(kLoadCatalogueThenSource);
             return true;
         }},
        {IDS_EXIF_DATE, [](CDirEntry& e, FILETIME* t) { return e.GetExifDate(t, kLoadCatalogueThenSource); }},
    };
    FILETIME time{};
    UINT label = 0;
    if (dateType >= 0 && dateType < static_cast<int>(std::size(kDates))) {
        label = kDates[dateType].label;
        if (!kDates[dateType].read(entry, &time))
            time = FILETIME{};
    }
    if (label && Ticks(time) != 0) {
        SYSTEMTIME st{};
        FileTimeToSystemTime(&time, &st);
        char text[256];
        FormatLocaleDateTime(st, text, sizeof text, true, true);
        line(FileListString(label), text);
    }
    std::string caption = entry.GetCaption(kLoadCatalogueThenSource);
    if (!caption.empty()) {
        if (Utf8Length(caption) > kTipCaptionCharacters)
            caption = caption.substr(0, Utf8Prefix(caption, kTipCaptionCharacters)) + "...";
        line(GetFieldName(kDescriptionGroup, kFieldCaption), caption);
    }
}

void CFileListControllerBase::GetInfoTip(int item, char* buffer, int size)
{
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    std::string tip;
    if (entry) {
        if (entry->IsShortcut()) {
            DirEntryRefCountPtr target = entry->GetShortcutTarget();
            if (target)
                tip = std::string(FileListString(IDS_SHORTCUT_TO)) + GetFieldName(kFileGroup, kFieldName) + ": " +
                      target->GetPath(false);
            else
                tip = GetFieldName(kFileGroup, kFieldName) + ": " + entry->GetTitle();
        } else {
            const bool titleOnly = !fullPathTips_ && browser_ && browser_->GetFilterStateWord() != 0;
            std::string name = titleOnly ? entry->GetTitle() : entry->GetPath(false);
            if (name.rfind("::", 0) == 0)
                name = entry->GetTitle();
            tip = name;
        }
        AppendTipLines(*entry.Get(), tip);
    }
    CopyCut(tip, buffer, size);
}

// ---- View mode and options

namespace {

template <class Area, class Read>
auto ReadOption(LockedSharedPtr<Area> handle, Read read, decltype(read(std::declval<Area&>())) fallback)
{
    LockHolder<Area> holder(handle);
    return holder.Get() ? read(*holder.Get()) : fallback;
}

} // namespace

#define FILE_LIST_OPTION(expression, fallback)                                                                         \
    (options_ ? ReadOption(                                                                                            \
                    options_->GetFileListOptions(), [&](CFileListOptions& o) { return expression; }, fallback)         \
              : fallback)
#define THUMB_OPTION(expression, fallback)                                                                             \
    (options_ ? ReadOption(                                                                                            \
                    options_->GetThumbnailOptions(), [&](CThumbnailOptions& o) { return expression; }, fallback)       \
              : fallback)

int CFileListControllerBase::GetViewMode()
{
    return FILE_LIST_OPTION(o.flStyle, 0);
}
bool CFileListControllerBase::GetFilmstripMode()
{
    return FILE_LIST_OPTION(o.filmstripMode != 0, false);
}
bool CFileListControllerBase::IsSortReversed()
{
    return FILE_LIST_OPTION(o.sortReverse != 0, false);
}
bool CFileListControllerBase::FullRowSelect()
{
    return FILE_LIST_OPTION(o.fullRowSelect != 0, false);
}
bool CFileListControllerBase::ShowGrid()
{
    return FILE_LIST_OPTION(o.showGrid != 0, false);
}
bool CFileListControllerBase::ShowInfoTips()
{
    return FILE_LIST_OPTION(o.showInfoTips != 0, false);
}
int CFileListControllerBase::HighlightStyle()
{
    return FILE_LIST_OPTION(o.highlightStyle, 0);
}
bool CFileListControllerBase::ColumnAutoWidth()
{
    return FILE_LIST_OPTION(o.columnAutoWidth != 0, false);
}
bool CFileListControllerBase::HighlightSortColumn()
{
    return FILE_LIST_OPTION(o.highlightSortColumn != 0, false);
}
bool CFileListControllerBase::ClickToRename()
{
    return FILE_LIST_OPTION(o.clickToRename != 0, false);
}
int CFileListControllerBase::GetThumbLineRows(int line)
{
    return FILE_LIST_OPTION(o.GetThumbsItemCount(line), 1);
}
int CFileListControllerBase::GetThumbLineCount()
{
    return FILE_LIST_OPTION(std::max(o.thumbsModeItemCount, 0), 0);
}
int CFileListControllerBase::GetThumbTextLineTotal()
{
    return FILE_LIST_OPTION(o.GetThumbLineTotal(), 0);
}
int CFileListControllerBase::GetTileLineRows(int line)
{
    return FILE_LIST_OPTION(o.GetTilesItemCount(line), 1);
}
int CFileListControllerBase::GetTileLineCount()
{
    return FILE_LIST_OPTION(std::max(o.tilesModeItemCount, 0), 0);
}

int CFileListControllerBase::GetColumnCount()
{
    return FILE_LIST_OPTION(
        [&] {
            ColumnInfoTable columns;
            o.GetDetailsColumns(columns);
            return static_cast<int>(columns.GetCount());
        }(),
        0);
}

int CFileListControllerBase::GetColumnWidth(int column)
{
    return FILE_LIST_OPTION(o.GetColumnWidth(column), 100);
}

void CFileListControllerBase::SetColumnWidth(int column, int width)
{
    FILE_LIST_OPTION((o.SetColumnWidth(column, width), 0), 0);
}

bool CFileListControllerBase::GetColumnText(int item, int column, std::string* out)
{
    if (column < 0 || column >= GetColumnCount())
        return false;
    int tag = 0;
    int group = 0;
    FILE_LIST_OPTION((o.GetDetailsColumnTag(column, &tag), o.GetDetailsColumnGroup(column, &group), 0), 0);
    return GetItemProperty(item, group, tag, out);
}

std::string CFileListControllerBase::GetColumnInfo(int column)
{
    int tag = -1;
    int group = 0;
    FILE_LIST_OPTION((o.GetDetailsColumnTag(column, &tag), o.GetDetailsColumnGroup(column, &group), 0), 0);
    return tag < 0 ? std::string() : GetFieldName(group, tag);
}

int CFileListControllerBase::GetColumnFormat(int column)
{
    int tag = -1;
    int group = 0;
    FILE_LIST_OPTION((o.GetDetailsColumnTag(column, &tag), o.GetDetailsColumnGroup(column, &group), 0), 0);
    return tag >= 0 && IsFieldRightAligned(group, tag) ? 1 : 0;
}

bool CFileListControllerBase::GetItemProperty(int item, int group, int tag, std::string* out)
{
    // Painting asks for every cell: only what the entry already holds is shown, never a read
    // from the catalogue or the file.
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    MetadataValue value;
    if (!entry || !entry->GetPropertyValue(group, tag, &value, kLoadCacheOnly) || !value.IsValid())
        return false;
    std::string text;
    if (!value.Format(&text))
        return false;
    *out = std::move(text);
    return true;
}

std::string CFileListControllerBase::GetFieldName(int group, int tag)
{
    const MetadataField* field = context_ ? context_->GetMetadataField(group, tag) : nullptr;
    return field ? field->GetName() : std::string();
}

bool CFileListControllerBase::GetItemPropertyDate(int item, int group, int tag, FILETIME* out)
{
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    MetadataValue value;
    return entry && entry->GetPropertyValue(group, tag, &value, kLoadCatalogueThenSource) && value.IsValid() &&
           value.GetDateTime(out);
}

bool CFileListControllerBase::IsFieldRightAligned(int group, int tag)
{
    const MetadataField* field = context_ ? context_->GetMetadataField(group, tag) : nullptr;
    return field && field->sizeFlag != 0;
}

std::vector<int> CFileListControllerBase::GetColumnOrderArray()
{
    return FILE_LIST_OPTION(o.GetColumnOrder(), std::vector<int>());
}

void CFileListControllerBase::SetColumnOrderArray(const int* order)
{
    FILE_LIST_OPTION((o.SetColumnOrder(order), 0), 0);
}

bool CFileListControllerBase::GetSortColumn(int* column)
{
    if (browseOrder_)
        return false;
    return FILE_LIST_OPTION(o.FindSortColumnIndex(column), false);
}

void CFileListControllerBase::SetSortColumn(int column)
{
    browseOrder_ = false;
    FILE_LIST_OPTION(
        [&] {
            int tag = -1;
            int group = -1;
            o.GetDetailsColumnTag(column, &tag);
            o.GetDetailsColumnGroup(column, &group);
            o.SetSortColumn(group, tag);
            return 0;
        }(),
        0);
}

void CFileListControllerBase::SetSortReversed(bool reversed)
{
    browseOrder_ = false;
    FILE_LIST_OPTION((o.sortReverse = reversed ? 1 : 0), 0);
}

bool CFileListControllerBase::HotTracking()
{
    return options_ ? ReadOption(
                          options_->GetBrowserOptions(), [](CBrowserOptions& o) { return o.hotTracking != 0; }, false)
                    : false;
}

int CFileListControllerBase::GetPreviewDelay()
{
    return options_ ? ReadOption(
                          options_->GetBrowserOptions(), [](CBrowserOptions& o) { return o.previewDelay; }, 0)
                    : 0;
}

double CFileListControllerBase::GetGamma()
{
    return options_ ? ReadOption(
                          options_->GetDisplayOptions(),
                          [](CDisplayOptions& o) { return o.useGamma ? o.gammaVal : 1.0; }, 1.0)
                    : 1.0;
}

SIZE CFileListControllerBase::GetThumbSpacing()
{
    return THUMB_OPTION((SIZE{o.thumbSpacingX, o.thumbSpacingY}), (SIZE{0, 0}));
}

SIZE CFileListControllerBase::GetThumbCellSize()
{
    return THUMB_OPTION(
        [&] {
            SIZE size{};
            o.GetThumbnailSize(&size, false);
            return size;
        }(),
        (SIZE{0, 0}));
}

bool CFileListControllerBase::HasOverlayIcons()
{
    return THUMB_OPTION(o.AnyOverlayOn(), false);
}
bool CFileListControllerBase::ShowLabels()
{
    return THUMB_OPTION(o.showLabels != 0, false);
}
bool CFileListControllerBase::ShowDropShadow()
{
    return THUMB_OPTION(o.showDropShadow != 0, true);
}
bool CFileListControllerBase::ShowThumbBorder()
{
    return THUMB_OPTION(o.showThumbBorder != 0, true);
}
bool CFileListControllerBase::ShowOuterBorder()
{
    return THUMB_OPTION(o.showOuterBorder != 0, true);
}
bool CFileListControllerBase::UseHighQualityScaling()
{
    return THUMB_OPTION(o.thumbHighQualityScaling != 0, false);
}
COLORREF CFileListControllerBase::GetSchemeColor1()
{
    return THUMB_OPTION(o.GetSchemeBackColor(), 0u);
}
COLORREF CFileListControllerBase::GetSchemeColor2(int)
{
    return THUMB_OPTION(o.GetSchemeColor3(), 0u);
}
COLORREF CFileListControllerBase::GetSchemeColor3()
{
    return THUMB_OPTION(o.GetSchemeThumbBackColor(), 0u);
}
COLORREF CFileListControllerBase::GetSchemeColor4()
{
    return THUMB_OPTION(o.GetSchemeTextColor(), 0u);
}
COLORREF CFileListControllerBase::GetSchemeColor5()
{
    return THUMB_OPTION(o.GetSchemeColor4(), 0u);
}

bool CFileListControllerBase::GetThumbLineText(int item, int line, std::string* out)
{
    const int tag = FILE_LIST_OPTION(o.GetThumbsItemTag(line), 0);
    const int group = FILE_LIST_OPTION(o.GetThumbsItemGroup(line), 0);
    return GetItemProperty(item, group, tag, out);
}

bool CFileListControllerBase::GetTileLineText(int item, int line, std::string* out)
{
    const int tag = FILE_LIST_OPTION(o.GetTilesItemTag(line), 0);
    const int group = FILE_LIST_OPTION(o.GetTilesItemGroup(line), 0);
    return GetItemProperty(item, group, tag, out);
}

int CFileListControllerBase::GetItemIconIndex(int item)
{
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    return entry ? entry->GetIconIndex(0) : -1;
}

QIcon CFileListControllerBase::GetItemIcon(int item, bool large)
{
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    return entry ? entry->GetIcon(large) : QIcon();
}

SharedDib* CFileListControllerBase::FindThumbnail(int item, int value, int mode)
{
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    if (!entry)
        return nullptr;
    const bool onFolders = THUMB_OPTION(o.showThumbOnFolder != 0, false);
    SharedDib* thumbnail = nullptr;
    if (!entry->GetThumbnail(entry, &thumbnail, value, mode, onFolders))
        return nullptr;
    return thumbnail;
}

SharedDib* CFileListControllerBase::GetItemThumbnail(int item, int)
{
    return FindThumbnail(item, 0, 0);
}

SharedDib* CFileListControllerBase::GetItemThumbnailState(int item, int)
{
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    if (!entry)
        return nullptr;
    return FindThumbnail(item, 1, entry->IsExcluded() ? 0 : 2);
}

SIZE CFileListControllerBase::GetItemImageSize(int item)
{
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    int width = 0, height = 0;
    if (!entry || !entry->GetWidth(&width, kLoadCatalogueThenSource) ||
        !entry->GetHeight(&height, kLoadCatalogueThenSource))
        return SIZE{0, 0};
    return SIZE{width, height};
}

// ---- Selection

template <class Test> int CFileListControllerBase::SelectWhere(Test test, bool scrollToFirst)
{
    if (!list_)
        return 0;
    const int count = GetItemCount(true);
    int selected = 0, first = -1;
    for (int i = 0; i < count; ++i) {
        const bool on = test(i);
        list_->SetItemSelected(i, on);
        if (on) {
            ++selected;
            if (first < 0)
                first = i;
        }
    }
    if (scrollToFirst && first >= 0)
        list_->EnsureVisible(first);
    return selected;
}

int CFileListControllerBase::SelectAll()
{
    return SelectWhere([](int) { return true; }, false);
}
int CFileListControllerBase::SelectFiles()
{
    return SelectWhere([&](int i) { return !IsItemContainer(i); }, false);
}
int CFileListControllerBase::SelectImages()
{
    return SelectWhere([&](int i) { return IsItemImage(i); }, false);
}
int CFileListControllerBase::DeselectAll()
{
    return SelectWhere([](int) { return false; }, false);
}

int CFileListControllerBase::InvertSelection()
{
    return SelectWhere([&](int i) { return !list_->IsItemSelected(i); }, false);
}

void CFileListControllerBase::SelectByRating(int rating)
{
    SelectWhere(
        [&](int i) {
            DirEntryRefCountPtr entry = GetEntryForFetch(i);
            const int value = entry ? entry->GetRating(kLoadCatalogueOnly) : 0;
            return rating == -1 ? value <= 0 : value == rating;
        },
        rating != -1);
}

void CFileListControllerBase::SelectNext()
{
    if (!list_)
        return;
    const int next = list_->GetFocusedItem() + 1;
    if (next >= GetItemCount(true))
        return;
    DeselectAll();
    list_->EnsureVisible(next);
    list_->SetItemSelected(next, true);
    list_->SetFocusedItem(next);
    list_->SelectRange(next);
}

void CFileListControllerBase::SelectPrevious()
{
    if (!list_)
        return;
    const int focused = list_->GetFocusedItem();
    if (focused <= 0)
        return;
    DeselectAll();
    list_->EnsureVisible(focused - 1);
    list_->SetItemSelected(focused - 1, true);
    list_->SetFocusedItem(focused - 1);
    list_->SelectRange(focused - 1);
}

bool CFileListControllerBase::IsFocusOnFirst()
{
    return list_ && list_->GetFocusedItem() == 0;
}
bool CFileListControllerBase::IsFocusOnLast()
{
    return list_ && GetItemCount(true) == list_->GetFocusedItem() + 1;
}

int CFileListControllerBase::GetSelectedCount()
{
    int selected = 0;
    for (int i = 0, count = list_ ? GetItemCount(true) : 0; i < count; ++i)
        selected += list_->IsItemSelected(i);
    return selected;
}

int CFileListControllerBase::GetFirstSelected()
{
    for (int i = 0, count = list_ ? GetItemCount(true) : 0; i < count; ++i)
        if (list_->IsItemSelected(i))
            return i;
    return -1;
}

bool CFileListControllerBase::IsFirstItemSelected()
{
    return list_ && GetItemCount(true) > 0 && list_->IsItemSelected(0);
}

bool CFileListControllerBase::IsLastItemSelected()
{
    const int count = GetItemCount(true);
    return list_ && count > 0 && list_->IsItemSelected(count - 1);
}

DirEntryRefCountPtr CFileListControllerBase::GetFocusedEntry()
{
    return list_ ? GetEntryForFetch(list_->GetFocusedItem()) : DirEntryRefCountPtr();
}

int CFileListControllerBase::GetSelectedEntries(CDirRefTable& out)
{
    CriticalSectionScope scope(listLock_);
    int added = 0;
    for (int i = 0, count = list_ ? GetItemCount(true) : 0; i < count; ++i)
        if (list_->IsItemSelected(i))
            if (DirEntryRefCountPtr entry = GetEntryForFetch(i)) {
                out.Add(entry);
                ++added;
            }
    return added;
}

void CFileListControllerBase::SelectEntries(const std::vector<LONG>& identifiers)
{
    if (!list_)
        return;
    DeselectAll();
    bool first = true;
    for (LONG identifier : identifiers) {
        int item = -1;
        if (!FindItemById(identifier, &item))
            continue;
        if (first) {
            list_->SetFocusedItem(item);
            list_->EnsureVisible(item);
            list_->SetSelectionAnchor(item);
            list_->SetSelectionMark(item);
            first = false;
        }
        list_->SetItemSelected(item, true);
    }
    list_->RedrawWindow();
}

void CFileListControllerBase::SelectItemsInFolder(const DirEntryRefCountPtr& folderEntry)
{
    if (!folderEntry)
        return;
    RefCountPtr<CVirtualFolder> folder;
    folderEntry->OpenAsFolder(folder, true);
    std::int64_t folderId = 0, assetId = 0;
    if (folder)
        folder->GetDatabaseIDs(&folderId, &assetId, context_, 0);
    // Every uncatalogued item has folder id 0: those are matched by the folder they lie in.
    const std::string folderPath = NormalizeRootPath(folder ? folder->GetPath() : folderEntry->GetPath(true));
    SelectWhere(
        [&](int i) {
            DirEntryRefCountPtr entry = GetEntryForFetch(i);
            if (!entry)
                return false;
            if (folderId != 0)
                return entry->GetFolderID() == folderId;
            return NormalizeRootPath(entry->GetFolderPath()) == folderPath;
        },
        true);
}

void CFileListControllerBase::SelectItemsInDateRange(const FILETIME& start, const FILETIME& end)
{
    int group = 1, tag = 11;
    if (options_) {
        LockHolder<CCalendarViewOptions> calendar(options_->GetCalendarViewOptions());
        if (calendar.Get()) {
            group = calendar->groupName;
            tag = calendar->tagName;
        }
    }
    SelectWhere(
        [&](int i) {
            FILETIME date{};
            if (!GetItemPropertyDate(i, group, tag, &date))
                return false;
            return Ticks(start) <= Ticks(date) && Ticks(date) <= Ticks(end);
        },
        true);
}

void CFileListControllerBase::SelectItemsInCategories(const std::vector<const CCategory*>& categories, int matchMode)
{
    if (categories.empty() || !list_ || GetItemCount(true) == 0 || !context_)
        return;
    CDBFSAccess* catalogue = context_->GetDBFSAccess();
    if (!catalogue)
        return;
    std::vector<std::int64_t> ids;
    for (const CCategory* category : categories)
        if (category)
            ids.push_back(category->GetID());
    CDirRefTable entries;
    GetEntries(entries, true);
    std::vector<std::int32_t> marks(static_cast<std::size_t>(entries.GetCount()), 0);
    if (!catalogue->AreEntriesInCategories(entries, &marks, ids, matchMode))
        return;
    // An answer shorter than the table marks nothing past its end.
    SelectWhere([&](int i) { return static_cast<std::size_t>(i) < marks.size() && marks[std::size_t(i)] != 0; },
                false);
}

void CFileListControllerBase::SetEmptyTextId(int textId, bool redraw)
{
    if (!list_)
        return;
    list_->SetEmptyTextId(textId);
    if (redraw && list_->GetItemCount() == 0)
        list_->RedrawWindow();
}

void CFileListControllerBase::ReloadKeepFocus()
{
    if (list_)
        list_->Reload(list_->GetFocusedItem());
}

void CFileListControllerBase::ReloadKeepSelection()
{
    if (!list_)
        return;
    CDirRefTable selected;
    GetSelectedEntries(selected);
    list_->Reload(list_->GetFocusedItem());
    RebuildIndex();
    for (std::int32_t i = 0; i < selected.GetCount(); ++i) {
        int item = -1;
        if (FindItemById(selected.GetAtOrNull(i)->GetSerial(), &item))
            list_->SetItemSelected(item, true);
    }
}

void CFileListControllerBase::InsertMarkParts(const RECT& r, bool atEnd, bool rows, bool tiles, int spacing,
                                              RECT (&parts)[3])
{
    if (rows) {
        const LONG y = atEnd ? r.bottom : r.top;
        parts[0] = RECT{r.left + 2, y - 1, r.right - 2, y + 1};
        parts[1] = RECT{r.left, y - 2, r.left + 2, y + 2};
        parts[2] = RECT{r.right - 2, y - 2, r.right, y + 2};
        return;
    }
    LONG x;
    if (tiles) {
        x = atEnd ? r.right : r.left;
    } else {
        const LONG s = atEnd ? spacing : -spacing;
        x = (r.left + r.right) / 2 + (s + 1) / 2;
    }
    parts[0] = RECT{x - 1, r.top, x + 1, r.bottom};
    parts[1] = RECT{x - 2, r.top - 2, x + 2, r.top};
    parts[2] = RECT{x - 2, r.bottom, x + 2, r.bottom + 2};
}

void CFileListControllerBase::DrawInsertMark(int item, bool erase)
{
    if (!list_)
        return;
    const int count = list_->GetItemCount();
    const bool atEnd = item == count;
    RECT bounds{};
    if (count > 0 && (item != -1 || atEnd) && list_->GetItemBounds(atEnd ? count - 1 : item, &bounds)) {
        RECT parts[3];
        InsertMarkParts(bounds, atEnd, list_->IsReportOrListView(), GetViewMode() == 4, list_->GetItemSpacing(), parts);
        list_->PaintInsertMark(parts, erase);
    }
    UpdateWindow(list_->GetSafeHwnd());
}

void CFileListControllerBase::DeleteEntries(const CDirRefTable& entries, bool shiftDown, bool ctrlDown)
{
    if (entries.GetCount() == 0)
        return;
    FileOperationRequest request;
    request.owner = list_ ? list_->GetSafeHwnd() : nullptr;
    request.entries = std::make_unique<CDirRefTable>();
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        request.entries->Add(entries.GetAtOrNull(i));
    request.operation = FILEOP_DELETE;
    request.flags = FILEOP_NO_NOTIFY;
    if (options_) {
        LockHolder<CFileOperationOptions> o(options_->GetFileOperationOptions());
        if (o.Get()) {
            if (!o->useRecycleBin || shiftDown)
                request.flags |= FILEOP_PERMANENT;
            if (!o->confirmDelete || ctrlDown)
                request.flags |= FILEOP_NO_CONFIRM_FILES;
            if (!o->confirmDirectoryDelete || ctrlDown)
                request.flags |= FILEOP_NO_CONFIRM_FOLDERS;
            if (!o->confirmReadOnly)
                request.flags |= FILEOP_NO_CONFIRM_READONLY;
        }
    }
    request.target = entries.GetAtOrNull(0)->GetFolder(false);
    std::vector<std::string> paths;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        paths.push_back(entries.GetAtOrNull(i)->GetPath(false));
    const int result = RunFileOperation(request);
    if (result == FILEOP_DONE) {
        if (browser_)
            browser_->BrowseEntryList(paths);
    } else if (result == FILEOP_FAILED) {
        MessageBox(request.owner, FileListString(IDS_DELETE_FAILED),
                   QCoreApplication::applicationName().toUtf8().constData(), MB_OK);
    }
}

// ---- Thumbnails

void CFileListControllerBase::SetListFocus()
{
    if (list_)
        list_->SetFocus();
}

void CFileListControllerBase::AutoSizeColumns()
{
    if (list_)
        list_->AutoSizeAllColumns();
}

void CFileListControllerBase::SaveColumnOrder()
{
    if (list_)
        list_->StoreColumnOrder();
}

void CFileListControllerBase::OnIdle()
{
    CriticalSectionScope scope(listLock_);
    cachedTopIndex_ = GetTopIndex();
    if (list_)
        list_->OnIdle();
}

int CFileListControllerBase::GetTopIndex()
{
    return list_ ? std::max(list_->GetTopIndex(), 0) : 0;
}

int CFileListControllerBase::GetCachedTopIndex(bool recompute)
{
    if (!recompute)
        return cachedTopIndex_.load();
    CriticalSectionScope scope(listLock_);
    cachedTopIndex_.store(GetTopIndex());
    return cachedTopIndex_.load();
}

void CFileListControllerBase::RequestVisibleThumbnails()
{
    if (!list_)
        return;
    const int c = list_->GetItemsPerRow(), r = list_->GetRowsPerPage();
    const int top = GetCachedTopIndex(true);
    mailbox_.Post(top, top + c * r, c, r);
    mailbox_.Post(top, top + c * r + 1, c, r);
}

void CFileListControllerBase::QueueThumbnailRange(int first, int last, int itemsPerRow, int rowsPerPage)
{
    mailbox_.Post(first, last, itemsPerRow, rowsPerPage);
}

void CFileListControllerBase::CancelThumbnailRequests()
{
    mailbox_.Clear();
}

bool CFileListControllerBase::StopFetchThread(DWORD milliseconds)
{
    mailbox_.Stop();
    const DWORD thread = fetchThread_.load();
    if (thread == 0)
        return true;
    ThreadLib::SetThreadPriority(thread, kThreadPriorityAboveNormal);
    return ThreadLib::WaitForThreadEnd(thread, milliseconds);
}

void CFileListControllerBase::OnThumbnailArrived(LONG identifier)
{
    int item = -1;
    if (!list_ || !FindItemById(identifier, &item) || !list_->IsItemInClientArea(item))
        return;
    const int mode = GetViewMode();
    list_->RedrawItem(item, mode == 0 || mode == 4);
}

// ---- Context menu

namespace {

// The menu of the browser's list: its popup 4 is the details header's.
constexpr UINT kListMenuId = 410;
constexpr int kHeaderPopup = 4;

// The frame's routing chain as one command target, so that grayed items are found as the
// frame's own menus find them.
class FrameCommands : public CommandTarget {
public:
    explicit FrameCommands(CommandFrame* frame) : frame_(frame) {}
    bool OnUpdateCommand(CmdUI& ui) override { return frame_->RouteUpdate(ui); }

private:
    CommandFrame* frame_;
};

// The frame completes every popup of the menu (placeholders become its categories, sort
// columns, send items ...) before grayed items are taken out, as its own menus are completed
// as they open.
void CompletePopups(CommandFrame& frame, QMenu& menu)
{
    frame.PreparePopupMenu(&menu);
    for (QAction* action : menu.actions())
        if (QMenu* sub = action->menu())
            CompletePopups(frame, *sub);
}

// The chosen command runs once, through the frame: the frame's own actions (and the category
// items) that the completion put in would run it a second time as they trigger, so a plain copy
// stands in for each item that names a command.
void DetachCommandItems(QMenu& menu)
{
    for (QAction* action : menu.actions()) {
        if (QMenu* sub = action->menu()) {
            DetachCommandItems(*sub);
            continue;
        }
        bool named = false;
        const UINT id = action->data().toUInt(&named);
        if (action->isSeparator() || !named || id == 0)
            continue;
        auto* copy = new QAction(action->icon(), action->text(), &menu);
        copy->setData(id);
        copy->setEnabled(action->isEnabled());
        copy->setVisible(action->isVisible());
        copy->setFont(action->font());
        copy->setIconVisibleInMenu(action->isIconVisibleInMenu());
        copy->setCheckable(action->isCheckable());
        copy->setChecked(action->isChecked());
        copy->setProperty("categoryStatus", action->property("categoryStatus"));
        menu.insertAction(action, copy);
        menu.removeAction(action);
    }
}

} // namespace

void CFileListControllerBase::ShowContextMenu(int x, int y)
{
    if (!list_)
        return;
    const POINT point{x, y};
    const POINT screen = list_->ClientToScreen(point);
    const int mode = GetViewMode();
    if ((mode == 1 || mode == 5) && list_->IsOnHeader(point)) {
        ShowMenuPopup(kListMenuId, kHeaderPopup, screen);
        return;
    }
    // Shift+F10 is the keyboard's menu key, so its Shift does not pick the other menu.
    const DWORD keys = GetMenuKeyState();
    const bool held = ((keys & MK_SHIFT) && !list_->IsF10Down()) || (keys & MK_CONTROL);
    const bool shellDefault =
        options_ && ReadOption(options_->GetGenericOptions(),
                               [](CGenericOptions& o) { return o.showShellContextAsDefault != 0; }, false);
    CDirRefTable selection;
    GetSelectedEntries(selection);
    if (held != shellDefault && selection.GetCount() > 0) {
        std::vector<std::string> paths;
        bool named = true;
        for (std::int32_t i = 0; i < selection.GetCount() && named; ++i) {
            std::string name, path;
            selection[i]->GetDisplayName(name, 5);
            selection[i]->GetDisplayName(path, 2);
            named = !name.empty() && !path.empty();
            paths.push_back(path);
        }
        if (named) {
            ShowShellMenu(paths, screen);
            return;
        }
    }
    const UINT menuId = GetContextMenuId();
    if (menuId == 0)
        return;
    const int popup = ChooseContextPopup(selection, point);
    if (browser_)
        browser_->UpdateSelectionProperties(selection);
    ShowMenuPopup(menuId, popup, screen);
}

int CFileListControllerBase::ChooseContextPopup(const CDirRefTable& selection, POINT point)
{
    enum { kPictures = 0, kContainers = 1, kBackground = 2, kOtherFiles = 3 };
    if (selection.GetCount() == 0)
        return kBackground;
    if (selection.GetCount() == 1) {
        const int item = list_->HitTest(point);
        if (item < 0 || item >= GetItemCount(true))
            return kPictures;
        return IsItemContainer(item) ? kContainers : IsItemImage(item) ? kPictures : kOtherFiles;
    }
    bool otherFile = false;
    for (std::int32_t i = 0; i < selection.GetCount(); ++i) {
        if (selection[i]->IsContainer(false, true))
            return kContainers;
        otherFile |= !selection[i]->IsImage();
    }
    return otherFile ? kOtherFiles : kPictures;
}

void CFileListControllerBase::ShowMenuPopup(UINT menuId, int popup, POINT screen)
{
    auto* frame = dynamic_cast<CommandFrame*>(WidgetFromHandle(browser_ ? browser_->GetFrameWndFromIBrowser() : nullptr));
    if (!frame)
        return;
    QMenu menu(frame);
    if (!BuildMenuPopup(menu, FindMenu(frame->Instance(), menuId), popup))
        return;
    CompletePopups(*frame, menu);
    DetachCommandItems(menu);
    FrameCommands commands(frame);
    DeleteGrayedMenuItems(&menu, &commands);
    const QList<QAction*> items = menu.actions();
    if (std::all_of(items.begin(), items.end(), [](QAction* action) { return action->isSeparator(); }))
        return;
    if (const UINT command = TrackContextMenu(menu, screen))
        frame->RouteCommand(command);
}

DWORD CFileListControllerBase::GetMenuKeyState()
{
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    DWORD keys = 0;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

bool CFileListControllerBase::ShowShellMenu(const std::vector<std::string>& paths, POINT screen)
{
    return ShowShellContextMenu(list_ ? WidgetFromHandle(list_->GetSafeHwnd()) : nullptr, paths, screen.x, screen.y);
}

UINT CFileListControllerBase::TrackContextMenu(QMenu& menu, POINT screen)
{
    QAction* chosen = menu.exec(QPoint(screen.x, screen.y));
    return chosen ? chosen->data().toUInt() : 0;
}
