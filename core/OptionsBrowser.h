#pragma once
// The options areas that the browser window, its file list and the thumbnail painters read
// most: the file list (view mode, sorting, type filters, the details, tiles and thumbnail
// layouts, date filters), thumbnails (size, spacing, borders, overlays, colour schemes) and
// the browser (preview, history, title, output date formats, default folder).
//
// Values lie directly under the set's key path, except the details-column layout, which
// lies in its sub-key "Columns". Threads: see core/Options.h; every accessor below expects
// the caller to hold the area's lock.

#include "core/Options.h"
#include "core/Table.h"
#include "platform/base/Types.h"
#include "platform/shell/ItemIdList.h"

#include <string>
#include <vector>

// One details column, or one text line of the tiles or thumbnail view.
struct ColumnInfo {
    int tag = 0;     // the metadata field
    int group = 0;   // the metadata group the field belongs to
    int count = -1;  // text lines the item takes; -1 for a details column
};
struct CTilesInfo {
    int tag = 0;
    int group = 0;
    int count = 1;
};
using ColumnInfoTable = Table<ColumnInfo>;
using CTilesInfoTable = Table<CTilesInfo>;

class CFileListOptions final : public COptionsTemplate {
public:
    explicit CFileListOptions(const char* keyPath);
    ~CFileListOptions() override;

    void ReadValues() override;
    void WriteValues() override;
    void SetDefaults() override;

    // Sort fields; "none" is -1/-1.
    void GetSortColumn(int* group, int* tag) const;
    void SetSortColumn(const int& group, int tag);
    bool GetUserSortColumn(int* group, int* tag) const;
    void SetUserSortColumn(const int& group, int tag);
    bool HasUserSortColumn() const { return hasUserSortColumn_ != 0; }
    // The position of the sort field among the details columns; false when it is not
    // among them, or the sort-column lookup switch is set.
    bool FindSortColumnIndex(int* index);

    // The caller's table becomes a non-owning copy.
    void GetDetailsColumns(ColumnInfoTable& table) const;
    // Takes the items over (the caller's table must not own them); the order becomes
    // 0, 1, ..., n-1 and every width 100.
    void SetDetailsColumns(const ColumnInfoTable& table);
    // Out-of-range indexes leave the output unchanged.
    void GetDetailsColumnTag(int index, int* tag) const;
    void GetDetailsColumnGroup(int index, int* group) const;
    // One entry per details column.
    void SetColumnOrder(const int* order);
    const std::vector<int>& GetColumnOrder() const { return columnOrder_; }
    // Ignored for an index out of range; 100 answers it.
    void SetColumnWidth(int index, int width);
    int GetColumnWidth(int index) const;

    void GetTilesModeItems(CTilesInfoTable& table) const { table.CopyFrom(tilesItems_); }
    void GetThumbsModeItems(CTilesInfoTable& table) const { table.CopyFrom(thumbsItems_); }
    // Out-of-range indexes answer 0.
    int GetTilesItemTag(int index) const;
    int GetTilesItemGroup(int index) const;
    int GetTilesItemCount(int index) const;
    int GetThumbsItemTag(int index) const;
    int GetThumbsItemGroup(int index) const;
    int GetThumbsItemCount(int index) const;
    // Take the items over, as SetDetailsColumns does.
    void SetTilesModeItems(const CTilesInfoTable& table);
    void SetThumbsModeItems(const CTilesInfoTable& table);
    int GetThumbLineTotal() const { return thumbLineTotal_; }

    int highlightSortColumn = 1;
    int sortReverse = 0;
    int showInfoTips = 1;
    int showGrid = 0;
    int fullRowSelect = 1;
    int filmstripMode = 0;
    int previewVisible = 1;
    int groupArchives = 0;
    int autoSelectNewFiles = 1;
    int autoRefresh = 1;
    int flStyle = 0;
    int clickToRename = 1;
    int useEmbeddedThumbnails = 1;
    int highlightStyle = 2;
    int noSortColumnLookup = 0;  // the sort-column lookup switch; 0 after every load, never stored
    int columnAutoWidth = 0;
    int tilesModeItemCount = -1;   // -1 when no items were ever stored
    int thumbsModeItemCount = -1;  // -1 when no items were ever stored
    int showAllFiles = 1;
    int showImageFiles = 1;
    int showMediaFiles = 1;
    int showArchiveFiles = 1;
    int showFolders = 1;
    int showHiddenFiles = 1;
    int importExifMetadata = 1;
    int dateMode = 0;
    FILETIME specificDateTime{};  // local time
    int dateCatMode = 0;
    FILETIME catSpecificDateTime{};

private:
    void LoadLayoutItems(RegKey& key, const char* prefix, int count, CTilesInfoTable& table, int* lineTotal);
    void SaveLayoutItems(RegKey& key, const char* prefix, const CTilesInfoTable& table);
    void LoadColumns();
    void SaveColumns();

    ColumnInfoTable detailsColumns_;
    std::vector<int> columnOrder_;
    std::vector<int> columnWidths_;
    CTilesInfoTable tilesItems_;
    CTilesInfoTable thumbsItems_;
    int thumbLineTotal_ = 0;
    int sortFieldTag_ = -1;
    int sortFieldGroup_ = -1;
    int userSortFieldTag_ = -1;
    int userSortFieldGroup_ = -1;
    int sortCacheValid_ = 0;
    int sortCacheIndex_ = -1;
    int hasUserSortColumn_ = 0;
};

// The colour schemes come from the desktop's palette: while an application object exists,
// the area is made, and InitColorSchemes called, on the user-interface thread.
class CThumbnailOptions final : public COptionsTemplate {
public:
    static constexpr int kSchemeCount = 3;
    static constexpr int kSchemeColours = 5;
    static constexpr int kOverlayCount = 8;
    // Thumbnails drawn small are this wide at most.
    static constexpr int kSmallThumbnailSize = 80;

    explicit CThumbnailOptions(const char* keyPath);
    ~CThumbnailOptions() override;

    void ReadValues() override;
    void WriteValues() override;
    void SetDefaults() override;

    // Width and height of a thumbnail from "ThumbWidth" (or 80 when small) and the aspect;
    // both at least 1 whatever the stored values.
    void GetThumbnailSize(SIZE* size, bool small) const;

    // Overlay switches 0-7: metadata, category, audio, ratings, icon, offline, excluded,
    // shortcut. Out-of-range indexes answer 0 and set nothing.
    int GetOverlayFlag(int index) const;
    void SetOverlayFlag(int index, int value);
    bool AnyOverlayOn() const;
    // Switches on among category, audio, ratings, icon, offline and excluded.
    int CountIconOverlays() const;

    // Colours 0-4 of the current scheme; a stored scheme out of range answers scheme 0.
    COLORREF GetSchemeBackColor() const { return SchemeColour(0); }
    COLORREF GetSchemeThumbBackColor() const { return SchemeColour(1); }
    COLORREF GetSchemeTextColor() const { return SchemeColour(2); }
    COLORREF GetSchemeColor3() const { return SchemeColour(3); }
    COLORREF GetSchemeColor4() const { return SchemeColour(4); }
    // Recomputes the schemes from the system colours (after they change).
    void InitColorSchemes();

    void SetShowDropShadow(int value) { showDropShadow = value; }
    void SetShowThumbBorder(int value) { showThumbBorder = value; }
    void SetShowOuterBorder(int value) { showOuterBorder = value; }

    COLORREF colorSchemes[kSchemeCount][kSchemeColours] = {};
    int thumbColorScheme = 0;
    int thumbSpacingX = 10;
    int thumbSpacingY = 10;
    int thumbBorderSize = 3;
    int thumbWidth = 100;
    float thumbAspect = 0.75f;  // height to width
    int showLabels = 1;
    int showThumbOnFolder = 1;
    int overlays[kOverlayCount] = {0, 1, 1, 1, 1, 1, 1, 1};
    int showDropShadow = 1;
    int showThumbBorder = 1;
    int showOuterBorder = 1;
    int thumbHighQualityScaling = 0;
    int maxDisplayThumbSize = 240;  // read, never written

private:
    COLORREF SchemeColour(int colour) const;
};

class CBrowserOptions final : public COptionsTemplate {
public:
    explicit CBrowserOptions(const char* keyPath);
    ~CBrowserOptions() override;

    void ReadValues() override;
    void WriteValues() override;
    void SetDefaults() override;

    // A new copy of the default folder's list in *list (the caller frees it with
    // FreeItemIdList). When none is stored, the list of the user's pictures folder (the
    // documents folder when there is none) becomes the default first. False, with *list
    // null, when no list can be given.
    bool GetDefaultFolderIDList(LPITEMIDLIST* list);
    // Keeps a copy; null forgets the default.
    void SetDefaultFolderIDList(LPCITEMIDLIST list);

    int previewMode = 4;
    int previewDelay = 10;
    int getOpenDialogDefaultFilter = 0;
    int statusbarDateType = 0;
    int previewMCI = 1;
    int clearHistoryOnExit = 0;
    int showArchivesInTree = 0;
    int startInLastDir = 0;
    int showFullPathInTitle = 0;
    int showOpenDialogPreview = 1;
    int showPreviewPlaceHolder = 0;
    int hotTracking = 1;
    int informAboutAmbryxs = 1;
    int informAboutFolderExclusion = 1;
    int imageBasketDeleteFromFileSystem = 0;
    int outputCustomFormatSelected = 0;
    std::string outputCustomDateFormat;
    std::string outputCustomTimeFormat;
    int autoOpenPX = 0;  // read, never written

private:
    IdListBytes defaultFolder_;
};
