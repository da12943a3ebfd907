#include "core/OptionsBrowser.h"
#include "core/OptionsDefaults.h"

#include "core/ShellUtils.h"
#include "platform/base/Time.h"
#include "platform/shell/ItemIdList.h"
#include "platform/ui/SystemLook.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <strings.h>

namespace {

using options::DwordValue;
using options::kLoad;
using options::kSave;
using options::TextValue;

// A damaged count could otherwise make a load read and build items without end; no layout
// the program writes comes near it.
constexpr int kMaxLayoutItems = 1000;

std::string Numbered(const char* format, int index)
{
    char name[64];
    std::snprintf(name, sizeof name, format, index);
    return name;
}

FILETIME LocalNow()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME time{};
    SystemTimeToFileTime(&now, &time);
    return time;
}

// ---- File list ------------------------------------------------------------------------

const DwordValue<CFileListOptions, int> kFileListValues[] = {
    {"HighlightSortColumn", &CFileListOptions::highlightSortColumn, 1, 1},
    {"SortReverse", &CFileListOptions::sortReverse, 0},
    {"ShowInfoTips", &CFileListOptions::showInfoTips, 1, 1},
    {"ShowGrid", &CFileListOptions::showGrid, 0, 0},
    {"FullRowSelect", &CFileListOptions::fullRowSelect, 1, 1},
    // Read under one spelling, written under another: the store compares names without
    // regard to case, so both are one value.
    {"FilmstripMode", &CFileListOptions::filmstripMode, 0, std::nullopt, kLoad},
    {"FilmStripMode", &CFileListOptions::filmstripMode, 0, std::nullopt, kSave},
    {"PreviewVisible", &CFileListOptions::previewVisible, 1},
    {"GroupArchives", &CFileListOptions::groupArchives, 0, 0},
    {"AutoSelectNewFiles", &CFileListOptions::autoSelectNewFiles, 1, 1},
    {"AutoRefresh", &CFileListOptions::autoRefresh, 1, 0},
    {"FLStyle", &CFileListOptions::flStyle, 0},
    {"ClickToRename", &CFileListOptions::clickToRename, 1, 1},
    {"UseEmbeddedThumbnails", &CFileListOptions::useEmbeddedThumbnails, 1, 1},
    {"HighlightStyle", &CFileListOptions::highlightStyle, 2, 2},
    {"ColumnAutoWidth", &CFileListOptions::columnAutoWidth, 0, 0},
    {"ShowAllFiles", &CFileListOptions::showAllFiles, 1, 1},
    {"ShowImageFiles", &CFileListOptions::showImageFiles, 1, 1},
    {"ShowMediaFiles", &CFileListOptions::showMediaFiles, 1, 1},
    {"ShowArchiveFiles", &CFileListOptions::showArchiveFiles, 1, 1},
    {"ShowFolders", &CFileListOptions::showFolders, 1, 1},
    {"ShowHiddenFiles", &CFileListOptions::showHiddenFiles, 1, 1},
    {"ImportExifMetadata", &CFileListOptions::importExifMetadata, 1, 1},
    {"DateMode", &CFileListOptions::dateMode, 0, 0},
    {"DateCatMode", &CFileListOptions::dateCatMode, 0, 0},
};

// Replaces an owning table's items with the given ones and takes them over. The given
// table may share items with this one (a copy made by a getter): those are kept, and only
// the items that are not handed back are deleted.
template <class T>
void TakeOver(Table<T>& owned, const Table<T>& given)
{
    for (int i = 0; i < owned.GetCount(); ++i) {
        T* item = owned[i];
        const T* const* begin = given.GetItems();
        if (std::find(begin, begin + given.GetCount(), item) == begin + given.GetCount())
            delete item;
    }
    owned.SetOwnsItems(false);
    owned.RemoveAll();
    for (int i = 0; i < given.GetCount(); ++i)
        owned.Add(given[i]);
    owned.SetOwnsItems(true);
}

// The item at index, or null.
template <class T>
const T* At(const Table<T>& table, int index)
{
    return table.GetAtOrNull(index);
}

}  // namespace

CFileListOptions::CFileListOptions(const char* keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CFileListOptions::~CFileListOptions()
{
    Save();
}

void CFileListOptions::ReadValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::LoadDwords(key, *this, kFileListValues);
    specificDateTime = LocalNow();
    options::ReadRecord(key, "SpecificDateTime", &specificDateTime, sizeof specificDateTime);
    catSpecificDateTime = LocalNow();
    options::ReadRecord(key, "CatSpecificDateTime", &catSpecificDateTime, sizeof catSpecificDateTime);
    noSortColumnLookup = 0;

    tilesItems_.SetOwnsItems(true);
    tilesModeItemCount = static_cast<int>(key.ReadDword("TilesModeItemCount", static_cast<DWORD>(-1)));
    int unusedTotal = 0;
    LoadLayoutItems(key, "Tiles", tilesModeItemCount, tilesItems_, &unusedTotal);
    if (tilesModeItemCount > kMaxLayoutItems)
        tilesModeItemCount = tilesItems_.GetCount();
    thumbsItems_.SetOwnsItems(true);
    thumbsModeItemCount = static_cast<int>(key.ReadDword("ThumbsModeItemCount", static_cast<DWORD>(-1)));
    LoadLayoutItems(key, "Thumbs", thumbsModeItemCount, thumbsItems_, &thumbLineTotal_);
    if (thumbsModeItemCount > kMaxLayoutItems)
        thumbsModeItemCount = thumbsItems_.GetCount();
    key.Close();

    LoadColumns();
}

void CFileListOptions::LoadLayoutItems(RegKey& key, const char* prefix, int count, CTilesInfoTable& table,
                                       int* lineTotal)
{
    std::string base(prefix);
    for (int i = 0; i < std::min(count, kMaxLayoutItems); ++i) {
        auto* item = new CTilesInfo;
        item->count = static_cast<int>(key.ReadDword(Numbered((base + "%02dCount").c_str(), i).c_str(), 1));
        item->tag = static_cast<int>(key.ReadDword(Numbered((base + "%02dTag").c_str(), i).c_str(), 0));
        item->group = static_cast<int>(key.ReadDword(Numbered((base + "%02dGroup").c_str(), i).c_str(), 0));
        *lineTotal += item->count;
        table.Add(item);
    }
}

void CFileListOptions::LoadColumns()
{
    detailsColumns_.SetOwnsItems(true);
    columnOrder_.clear();
    columnWidths_.clear();
    RegKey key;
    if (key.OpenReadKey(root_, (keyPath_ + "\\Columns").c_str()) != ERROR_SUCCESS)
        return;
    int count = static_cast<int>(key.ReadDword("ColCount", 0));
    if (count <= 0)
        return;
    count = std::min(count, kMaxLayoutItems);
    sortFieldTag_ = static_cast<int>(key.ReadDword("SortFieldTag", static_cast<DWORD>(-1)));
    sortFieldGroup_ = static_cast<int>(key.ReadDword("SortFieldGroup", static_cast<DWORD>(-1)));
    DWORD userTag = 0, size = sizeof userTag;
    if (key.ReadBinary("UserSortFieldTag", &userTag, &size) != ERROR_SUCCESS || size != sizeof userTag) {
        userSortFieldTag_ = userSortFieldGroup_ = -1;
    } else {
        userSortFieldTag_ = static_cast<int>(userTag);
        userSortFieldGroup_ = static_cast<int>(key.ReadDword("UserSortFieldGroup", static_cast<DWORD>(-1)));
        hasUserSortColumn_ = userSortFieldTag_ != -1;
    }
    columnOrder_.assign(static_cast<std::size_t>(count), 0);
    columnWidths_.assign(static_cast<std::size_t>(count), 100);
    for (int i = 0; i < count; ++i) {
        columnOrder_[static_cast<std::size_t>(i)] = static_cast<int>(key.ReadDword(Numbered("Sort%02d", i).c_str(), i));
        columnWidths_[static_cast<std::size_t>(i)] =
            static_cast<int>(key.ReadDword(Numbered("Column%02dWidth", i).c_str(), 100));
        auto* column = new ColumnInfo;
        column->tag = static_cast<int>(key.ReadDword(Numbered("Column%02dTag", i).c_str(), 0));
        column->group = static_cast<int>(key.ReadDword(Numbered("Column%02dGroup", i).c_str(), 0));
        detailsColumns_.Add(column);
    }
}

void CFileListOptions::WriteValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::SaveDwords(key, *this, kFileListValues);
    key.WriteBinary("SpecificDateTime", &specificDateTime, sizeof specificDateTime);
    key.WriteBinary("CatSpecificDateTime", &catSpecificDateTime, sizeof catSpecificDateTime);
    SaveColumns();
    key.WriteDword("TilesModeItemCount", static_cast<DWORD>(tilesModeItemCount));
    SaveLayoutItems(key, "Tiles", tilesItems_);
    key.WriteDword("ThumbsModeItemCount", static_cast<DWORD>(thumbsModeItemCount));
    SaveLayoutItems(key, "Thumbs", thumbsItems_);
}

void CFileListOptions::SaveLayoutItems(RegKey& key, const char* prefix, const CTilesInfoTable& table)
{
    std::string base(prefix);
    for (int i = 0; i < table.GetCount(); ++i) {
        const CTilesInfo* item = table[i];
        key.WriteDword(Numbered((base + "%02dCount").c_str(), i).c_str(), static_cast<DWORD>(item->count));
        key.WriteDword(Numbered((base + "%02dTag").c_str(), i).c_str(), static_cast<DWORD>(item->tag));
        key.WriteDword(Numbered((base + "%02dGroup").c_str(), i).c_str(), static_cast<DWORD>(item->group));
    }
}

void CFileListOptions::SaveColumns()
{
    RegKey key;
    key.Open(root_, (keyPath_ + "\\Columns").c_str());
    int count = detailsColumns_.GetCount();
    key.WriteDword("ColCount", static_cast<DWORD>(count));
    key.WriteDword("SortFieldTag", static_cast<DWORD>(sortFieldTag_));
    key.WriteDword("SortFieldGroup", static_cast<DWORD>(sortFieldGroup_));
    if (hasUserSortColumn_) {
        key.WriteDword("UserSortFieldTag", static_cast<DWORD>(userSortFieldTag_));
        key.WriteDword("UserSortFieldGroup", static_cast<DWORD>(userSortFieldGroup_));
    }
    for (int i = 0; i < count; ++i) {
        const ColumnInfo* column = detailsColumns_[i];
        std::size_t at = static_cast<std::size_t>(i);
        key.WriteDword(Numbered("Sort%02d", i).c_str(), static_cast<DWORD>(at < columnOrder_.size() ? columnOrder_[at] : i));
        key.WriteDword(Numbered("Column%02dTag", i).c_str(), static_cast<DWORD>(column->tag));
        key.WriteDword(Numbered("Column%02dGroup", i).c_str(), static_cast<DWORD>(column->group));
        key.WriteDword(Numbered("Column%02dWidth", i).c_str(), static_cast<DWORD>(GetColumnWidth(i)));
    }
}

void CFileListOptions::SetDefaults()
{
    options::ResetDwords(*this, kFileListValues);
    specificDateTime = catSpecificDateTime = LocalNow();
}

void CFileListOptions::GetSortColumn(int* group, int* tag) const
{
    *group = sortFieldGroup_;
    *tag = sortFieldTag_;
}

void CFileListOptions::SetSortColumn(const int& group, int tag)
{
    sortFieldGroup_ = group;
    sortFieldTag_ = tag;
    sortCacheValid_ = 0;
}

bool CFileListOptions::GetUserSortColumn(int* group, int* tag) const
{
    if (!hasUserSortColumn_)
        return false;
    *group = userSortFieldGroup_;
    *tag = userSortFieldTag_;
    return true;
}

void CFileListOptions::SetUserSortColumn(const int& group, int tag)
{
    userSortFieldGroup_ = group;
    userSortFieldTag_ = tag;
    hasUserSortColumn_ = 1;
}

bool CFileListOptions::FindSortColumnIndex(int* index)
{
    if (!sortCacheValid_) {
        sortCacheIndex_ = -1;
        for (int i = 0; i < detailsColumns_.GetCount(); ++i) {
            const ColumnInfo* column = detailsColumns_[i];
            if (column->tag == sortFieldTag_ && column->group == sortFieldGroup_) {
                sortCacheIndex_ = i;
                break;
            }
        }
        sortCacheValid_ = 1;
    }
    if (sortCacheIndex_ == -1 || noSortColumnLookup)
        return false;
    *index = sortCacheIndex_;
    return true;
}

void CFileListOptions::GetDetailsColumns(ColumnInfoTable& table) const
{
    table.CopyFrom(detailsColumns_);
}

void CFileListOptions::SetDetailsColumns(const ColumnInfoTable& table)
{
    sortCacheValid_ = 0;
    TakeOver(detailsColumns_, table);
    int count = detailsColumns_.GetCount();
    columnOrder_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        columnOrder_[static_cast<std::size_t>(i)] = i;
    columnWidths_.assign(static_cast<std::size_t>(count), 100);
}

void CFileListOptions::GetDetailsColumnTag(int index, int* tag) const
{
    if (const ColumnInfo* column = At(detailsColumns_, index))
        *tag = column->tag;
}

void CFileListOptions::GetDetailsColumnGroup(int index, int* group) const
{
    if (const ColumnInfo* column = At(detailsColumns_, index))
        *group = column->group;
}

void CFileListOptions::SetColumnOrder(const int* order)
{
    if (!order)
        return;
    columnOrder_.assign(order, order + detailsColumns_.GetCount());
}

void CFileListOptions::SetColumnWidth(int index, int width)
{
    if (index >= 0 && static_cast<std::size_t>(index) < columnWidths_.size())
        columnWidths_[static_cast<std::size_t>(index)] = width;
}

int CFileListOptions::GetColumnWidth(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= columnWidths_.size())
        return 100;
    return columnWidths_[static_cast<std::size_t>(index)];
}

// clang-format off
int CFileListOptions::GetTilesItemTag(int index) const { auto* i = At(tilesItems_, index); return i ? i->tag : 0; }
int CFileListOptions::GetTilesItemGroup(int index) const { auto* i = At(tilesItems_, index); return i ? i->group : 0; }
int CFileListOptions::GetTilesItemCount(int index) const { auto* i = At(tilesItems_, index); return i ? i->count : 0; }
int CFileListOptions::GetThumbsItemTag(int index) const { auto* i = At(thumbsItems_, index); return i ? i->tag : 0; }
int CFileListOptions::GetThumbsItemGroup(int index) const { auto* i = At(thumbsItems_, index); return i ? i->group : 0; }
int CFileListOptions::GetThumbsItemCount(int index) const { auto* i = At(thumbsItems_, index); return i ? i->count : 0; }
// clang-format on

void CFileListOptions::SetTilesModeItems(const CTilesInfoTable& table)
{
    TakeOver(tilesItems_, table);
    tilesModeItemCount = tilesItems_.GetCount();
}

void CFileListOptions::SetThumbsModeItems(const CTilesInfoTable& table)
{
    TakeOver(thumbsItems_, table);
    thumbLineTotal_ = 0;
    for (int i = 0; i < thumbsItems_.GetCount(); ++i)
        thumbLineTotal_ += thumbsItems_[i]->count;
    thumbsModeItemCount = thumbsItems_.GetCount();
}

// ---- Thumbnails -----------------------------------------------------------------------

namespace {

const DwordValue<CThumbnailOptions, int> kThumbnailValues[] = {
    {"ThumbSpacingX", &CThumbnailOptions::thumbSpacingX, 10, 10},
    {"ThumbSpacingY", &CThumbnailOptions::thumbSpacingY, 10, 10},
    {"ThumbBorderSize", &CThumbnailOptions::thumbBorderSize, 3, 3},
    {"ShowLabels", &CThumbnailOptions::showLabels, 1, 1},
    {"ShowThumbOnFolder", &CThumbnailOptions::showThumbOnFolder, 1, 1},
    {"ShowDropShadow", &CThumbnailOptions::showDropShadow, 1, 1},
    {"ShowThumbBorder", &CThumbnailOptions::showThumbBorder, 1, 1},
    {"ShowOuterBorder", &CThumbnailOptions::showOuterBorder, 1, 1},
    {"ThumbHighQualityScaling", &CThumbnailOptions::thumbHighQualityScaling, 0, 0},
    {"ThumbWidth", &CThumbnailOptions::thumbWidth, 100, 100},
    {"MaxDisplayThumbSize", &CThumbnailOptions::maxDisplayThumbSize, 240, std::nullopt, kLoad},
};

const char* const kOverlayNames[CThumbnailOptions::kOverlayCount] = {
    "ShowMetadataOverlay", "ShowCategoryOverlay", "ShowAudioOverlay",    "ShowRatingsOverlay",
    "ShowIconOverlay",     "ShowOfflineOverlay",  "ShowExcludedOverlay", "ShowShortcutOverlay",
};
constexpr int kOverlayDefaults[CThumbnailOptions::kOverlayCount] = {0, 1, 1, 1, 1, 1, 1, 1};
constexpr int kRatingsOverlay = 3;  // SetDefaults leaves it alone

} // namespace

int DefaultThumbColorScheme()
{
    RegKey key;
    if (key.OpenReadKey(HKEY_LOCAL_MACHINE, kOptionsKeyPath) != ERROR_SUCCESS)
        return 0;
    char text[261] = {};
    DWORD type = REG_NONE, size = sizeof text - 1;
    if (key.QueryValue("CompanyID", &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return 0;
    for (const char* dark : {"7", "3", "11", "12"})
        if (strcasecmp(text, dark) == 0)
            return 2;
    return 0;
}

namespace {

int DefaultColourScheme()
{
    return DefaultThumbColorScheme();
}

COLORREF Blend(COLORREF colour, double weight)
{
    auto channel = [weight](BYTE value) { return static_cast<BYTE>(static_cast<int>(weight * value)); };
    return RGB(channel(GetRValue(colour)), channel(GetGValue(colour)), channel(GetBValue(colour)));
}

DWORD Thousandths(float aspect)
{
    double value = static_cast<double>(aspect) * 1000.0;
    if (!(value > 0.0))
        return 0;
    return value >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<DWORD>(value);
}

}  // namespace

CThumbnailOptions::CThumbnailOptions(const char* keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    InitColorSchemes();
    Load();
}

CThumbnailOptions::~CThumbnailOptions()
{
    Save();
}

void CThumbnailOptions::InitColorSchemes()
{
    COLORREF window = GetSysColor(COLOR_WINDOW);
    COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF schemes[kSchemeCount][kSchemeColours] = {
        {window, window, text, Blend(face, 0.7), text},
        {Blend(face, 0.7), Blend(face, 0.8), text, face, text},
        {0, Blend(face, 0.3), 0xFFFFFF, Blend(face, 0.5), 0xFFFFFF},
    };
    std::memcpy(colorSchemes, schemes, sizeof colorSchemes);
}

void CThumbnailOptions::ReadValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::LoadDwords(key, *this, kThumbnailValues);
    thumbColorScheme = static_cast<int>(key.ReadDword("ThumbColorScheme", static_cast<DWORD>(DefaultColourScheme())));
    thumbAspect = static_cast<float>(key.ReadDword("ThumbAspect", 750) * 0.001);
    for (int i = 0; i < kOverlayCount; ++i)
        overlays[i] = static_cast<int>(key.ReadDword(kOverlayNames[i], static_cast<DWORD>(kOverlayDefaults[i])));
}

void CThumbnailOptions::WriteValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::SaveDwords(key, *this, kThumbnailValues);
    key.WriteDword("ThumbColorScheme", static_cast<DWORD>(thumbColorScheme));
    key.WriteDword("ThumbAspect", Thousandths(thumbAspect));
    for (int i = 0; i < kOverlayCount; ++i)
        key.WriteDword(kOverlayNames[i], static_cast<DWORD>(overlays[i]));
}

void CThumbnailOptions::SetDefaults()
{
    options::ResetDwords(*this, kThumbnailValues);
    thumbColorScheme = 0;
    thumbAspect = 1.0f;
    for (int i = 0; i < kOverlayCount; ++i)
        if (i != kRatingsOverlay)
            overlays[i] = kOverlayDefaults[i];
}

void CThumbnailOptions::GetThumbnailSize(SIZE* size, bool small) const
{
    // Stored values are not checked when loaded: a width of 0 or less, or an aspect outside
    // 0..2, would give an empty or negative thumbnail (and a width from a huge product).
    double base = small ? kSmallThumbnailSize : std::max(thumbWidth, 1);
    double aspect = std::isfinite(thumbAspect) ? std::clamp(static_cast<double>(thumbAspect), 0.0, 2.0) : 1.0;
    double width = base, height = base;
    if (aspect > 1.0)
        width = (2.0 - aspect) * base;
    else
        height = aspect * base;
    size->cx = std::max(static_cast<LONG>(width), LONG{1});
    size->cy = std::max(static_cast<LONG>(height), LONG{1});
}

int CThumbnailOptions::GetOverlayFlag(int index) const
{
    return index >= 0 && index < kOverlayCount ? overlays[index] : 0;
}

void CThumbnailOptions::SetOverlayFlag(int index, int value)
{
    if (index >= 0 && index < kOverlayCount)
        overlays[index] = value;
}

bool CThumbnailOptions::AnyOverlayOn() const
{
    return std::any_of(std::begin(overlays), std::end(overlays), [](int on) { return on != 0; });
}

int CThumbnailOptions::CountIconOverlays() const
{
    return static_cast<int>(std::count_if(overlays + 1, overlays + 7, [](int on) { return on != 0; }));
}

COLORREF CThumbnailOptions::SchemeColour(int colour) const
{
    int scheme = thumbColorScheme >= 0 && thumbColorScheme < kSchemeCount ? thumbColorScheme : 0;
    return colorSchemes[scheme][colour];
}

// ---- Browser --------------------------------------------------------------------------

namespace {

const DwordValue<CBrowserOptions, int> kBrowserValues[] = {
    {"PreviewMode", &CBrowserOptions::previewMode, 4, 4},
    {"PreviewDelay", &CBrowserOptions::previewDelay, 10, 10},
    {"GetOpenDialogDefaultFilter", &CBrowserOptions::getOpenDialogDefaultFilter, 0},
    {"StatusbarDateType", &CBrowserOptions::statusbarDateType, 0},
    {"PreviewMCI", &CBrowserOptions::previewMCI, 1, 1},
    {"ClearHistoryOnExit", &CBrowserOptions::clearHistoryOnExit, 0, 0},
    {"ShowArchivesInTree", &CBrowserOptions::showArchivesInTree, 0, 0},
    {"StartInLastDir", &CBrowserOptions::startInLastDir, 0, 0},
    {"ShowFullPathInTitle", &CBrowserOptions::showFullPathInTitle, 0, 0},
    {"ShowOpenDialogPreview", &CBrowserOptions::showOpenDialogPreview, 1},
    {"ShowPreviewPlaceHolder", &CBrowserOptions::showPreviewPlaceHolder, 0, 0},
    {"HotTracking", &CBrowserOptions::hotTracking, 1, 1},
    {"InformAboutAmbryxs", &CBrowserOptions::informAboutAmbryxs, 1},
    {"InformAboutFolderExclusion", &CBrowserOptions::informAboutFolderExclusion, 1},
    {"ImageBasketDeleteFromFileSystem", &CBrowserOptions::imageBasketDeleteFromFileSystem, 0},
    {"OutputCustomFormatSelected", &CBrowserOptions::outputCustomFormatSelected, 0, 0},
    {"AutoOpenPX", &CBrowserOptions::autoOpenPX, 0, 0, kLoad},
};

const TextValue<CBrowserOptions> kBrowserTexts[] = {
    {"OutputCustomDateFormat", &CBrowserOptions::outputCustomDateFormat, "yyyy/MM/dd", "yyyy/MM/dd", true},
    {"OutputCustomTimeFormat", &CBrowserOptions::outputCustomTimeFormat, "HH:mm:ss", "HH:mm:ss", true},
};

}  // namespace

CBrowserOptions::CBrowserOptions(const char* keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CBrowserOptions::~CBrowserOptions()
{
    Save();
}

void CBrowserOptions::ReadValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::LoadDwords(key, *this, kBrowserValues);
    options::LoadTexts(key, *this, kBrowserTexts);
    options::ReadIdList(key, "DefaultFolderPIDL", &defaultFolder_);
}

void CBrowserOptions::WriteValues()
{
    RegKey key;
    key.Open(root_, keyPath_.c_str());
    options::SaveDwords(key, *this, kBrowserValues);
    options::SaveTexts(key, *this, kBrowserTexts);
    options::WriteIdList(key, "DefaultFolderPIDL", defaultFolder_);
}

void CBrowserOptions::SetDefaults()
{
    options::ResetDwords(*this, kBrowserValues);
    options::ResetTexts(*this, kBrowserTexts);
}

namespace {

IdListBytes PicturesFolderList()
{
    LPITEMIDLIST list = nullptr;
    GetMyPicturesIDList(&list);
    IdListBytes bytes = shell::ItemIdListToBytes(list);
    shell::FreeItemIdList(list);
    return bytes;
}

}  // namespace

bool CBrowserOptions::GetDefaultFolderIDList(LPITEMIDLIST* list)
{
    if (defaultFolder_.empty())
        defaultFolder_ = PicturesFolderList();
    *list = shell::ItemIdListFromBytes(defaultFolder_.data(), defaultFolder_.size());
    return *list != nullptr;
}

void CBrowserOptions::SetDefaultFolderIDList(LPCITEMIDLIST list)
{
    defaultFolder_ = shell::ItemIdListToBytes(list);
}
