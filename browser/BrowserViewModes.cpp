// How the browser's file list shows the listed entries (view style, filmstrip, sort field and
// direction, custom order, preview size, column fitting), the reloads that browse the view
// filter's selection again, and the pending selection keys with which the list selects the
// same items once a reload completes.

#include "browser/Browser.h"

#include "browser/BrowserFileList.h"
#include "browser/BrowserExternal.h"
#include "browser/BrowserOptionAccess.h"
#include "browser/BrowserTools.h"

#include <QGuiApplication>

namespace {

enum : UINT {
    ID_VIEW_THUMBNAILS = 2008,
    ID_VIEW_ICONS = 2009,
    ID_VIEW_LIST = 2010,
    ID_VIEW_DETAILS = 2011,
    ID_VIEW_TILES = 2012,
    ID_VIEW_FILMSTRIP = 2013,
    ID_VIEW_THUMBNAILS_DETAILS = 2014,
    ID_SORT_FIRST_COLUMN = 2621,
    ID_SORT_LAST_COLUMN = 2671,
    ID_CUSTOM_ORDER = 2182,
    ID_DELETE_CUSTOM_ORDER = 2183,
    ID_SORT_ASCENDING = 2401,
    ID_SORT_DESCENDING = 2402,
    ID_PREVIEW_FIT = 2120,
    ID_PREVIEW_EIGHTH = 2124,
    ID_AUTO_FIT_COLUMNS = 2430,
    ID_UP_ONE_LEVEL = 2022,
    ID_UP_ONE_LEVEL_MENU = 2157,
    ID_REFRESH_FILE_LIST = 2398,
    ID_AUTO_REFRESH = 2399,
    ID_VIEW_IMAGE = 2137,
    ID_VIEW_IMAGE_OTHER = 2142,
    ID_SLIDE_SHOW = 2042,
    ID_SLIDE_SHOW_SETTINGS = 2201,
    ID_CREATE_SLIDE_SHOW = 2193,
    ID_CREATE_SCREEN_SAVER = 2196,
    ID_COMPARE_IMAGES = 2528,
    ID_CHOOSE_DETAILS = 2041,
    ID_FILTER = 2061,
};

// The style each view command chooses (the filmstrip is the thumbnail style).
int StyleOfCommand(UINT id)
{
    switch (id) {
    case ID_VIEW_ICONS: return 3;
    case ID_VIEW_LIST: return 2;
    case ID_VIEW_DETAILS: return 1;
    case ID_VIEW_TILES: return 4;
    case ID_VIEW_THUMBNAILS_DETAILS: return 5;
    default: return 0;
    }
}

UINT CommandOfStyle(int style)
{
    switch (style) {
    case 1: return ID_VIEW_DETAILS;
    case 2: return ID_VIEW_LIST;
    case 3: return ID_VIEW_ICONS;
    case 4: return ID_VIEW_TILES;
    case 5: return ID_VIEW_THUMBNAILS_DETAILS;
    default: return ID_VIEW_THUMBNAILS;
    }
}

// "PreviewMode" of the preview-size commands, from fit to one eighth.
constexpr int kPreviewModes[] = {4, 0, 1, 2, 3};

class ViewModeWaitCursor {
public:
    ViewModeWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ViewModeWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    ViewModeWaitCursor(const ViewModeWaitCursor&) = delete;
    ViewModeWaitCursor& operator=(const ViewModeWaitCursor&) = delete;
};

} // namespace

void CBrowser::RegisterListCommands()
{
    CommandMap& map = Commands();
    map.OnRange(ID_VIEW_THUMBNAILS, ID_VIEW_THUMBNAILS_DETAILS, [this](UINT id) { OnViewMode(id); });
    map.OnUpdateRange(ID_VIEW_THUMBNAILS, ID_VIEW_THUMBNAILS_DETAILS, [this](CmdUI& ui) { OnUpdateViewMode(ui); });
    map.OnRange(ID_SORT_FIRST_COLUMN, ID_SORT_LAST_COLUMN, [this](UINT id) { OnSortByColumn(id); });
    map.OnUpdateRange(ID_SORT_FIRST_COLUMN, ID_SORT_LAST_COLUMN, [this](CmdUI& ui) { OnUpdateSortByColumn(ui); });
    map.OnUpdate(ID_CUSTOM_ORDER, [this](CmdUI& ui) { OnUpdateCustomOrder(ui); });
    map.OnRange(ID_SORT_ASCENDING, ID_SORT_DESCENDING, [this](UINT id) { OnSortDirection(id); });
    map.OnUpdateRange(ID_SORT_ASCENDING, ID_SORT_DESCENDING, [this](CmdUI& ui) { OnUpdateSortDirection(ui); });
    map.On(ID_DELETE_CUSTOM_ORDER, [this] { OnDeleteCustomOrder(); });
    map.OnRange(ID_PREVIEW_FIT, ID_PREVIEW_EIGHTH, [this](UINT id) { OnPreviewSize(id); });
    map.On(ID_AUTO_FIT_COLUMNS, [this] { OnAutoFitColumns(); });
    map.On(ID_UP_ONE_LEVEL, [this] { OnUpOneLevel(); });
    map.On(ID_UP_ONE_LEVEL_MENU, [this] { OnUpOneLevel(); });
    map.On(ID_REFRESH_FILE_LIST, [this] { OnRefreshFileList(); });
    map.On(ID_AUTO_REFRESH, [this] { OnAutoRefresh(); });
    map.OnUpdate(ID_AUTO_REFRESH, [this](CmdUI& ui) {
        ui.SetCheck(WithOptions(options_, &COptions::GetFileListOptions,
                                [](CFileListOptions& o) { return o.autoRefresh; })
                        ? 1
                        : 0);
    });
    map.On(ID_VIEW_IMAGE, [this] { OnViewImage(); });
    map.On(ID_VIEW_IMAGE_OTHER, [this] { OnViewImage(); });
    map.On(ID_SLIDE_SHOW, [this] { OnSlideShow(ID_SLIDE_SHOW); });
    map.On(ID_SLIDE_SHOW_SETTINGS, [this] { OnSlideShow(ID_SLIDE_SHOW_SETTINGS); });
    map.On(ID_CREATE_SLIDE_SHOW, [this] { OnCreateSlideShow(false); });
    map.On(ID_CREATE_SCREEN_SAVER, [this] { OnCreateSlideShow(true); });
    map.On(ID_COMPARE_IMAGES, [this] { OnCompareImages(); });
    map.On(ID_CHOOSE_DETAILS, [this] { OnChooseDetails(); });
    map.On(ID_FILTER, [this] { OnFilter(); });
    if (fileList_) {
        fileList_->SetEntrySource([this](CDirRefTable& entries) { viewFilter_->CopyFilterEntries(entries); });
        Attach(fileList_);
        // A double-click opens the picture, as the view-image command does.
        QObject::connect(fileList_, &QListWidget::itemDoubleClicked, this, [this] { OnViewImage(); });
        fileList_->SetViewMode(
            WithOptions(options_, &COptions::GetFileListOptions, [](CFileListOptions& o) { return o.flStyle; }));
    }
}

// ---- Columns and filters ----

void CBrowser::OnChooseDetails()
{
    // The picker starts from the order the user left the columns in.
    if (list_)
        list_->SaveColumnOrder();
    if (!Tools().ChooseDetails(this))
        return;
    if (list_)
        list_->RebuildColumns(1);
    ScanCurrentFolder();
}

// The filters dialog saves its choice itself; a change calls for a new scan.
void CBrowser::OnFilter()
{
    ExternalDialogRequest request;
    request.kind = ExternalDialog::FileListFilters;
    if (Tools().RunExternalDialog(this, request) != kToolOk)
        return;
    if (browseManager_)
        browseManager_->CancelAllJobs();
    RememberSelection();
    if (IBrowserJobs* jobs = GetJobs())
        jobs->RescanView(MakeScanRequest(true, 1, false), frame_, viewFilter_.get());
    NotifyCode(kNotifyFilterApplied);
    if (list_)
        list_->SelectItemsByKey(pendingSelectionKeys_);
}

// ---- View styles ----

void CBrowser::OnViewMode(UINT id)
{
    const bool previewShown = previewPane_ && !previewPane_->isHidden();
    int showPreview = -1;
    const int previousStyle = WithOptions(options_, &COptions::GetFileListOptions, [&](CFileListOptions& o) {
        if (id == ID_VIEW_FILMSTRIP) {
            if (o.filmstripMode == 0) {
                o.filmstripMode = 1;
                o.previewVisible = previewShown ? 1 : 0;
                showPreview = 0;
            }
        } else if (o.filmstripMode == 1) {
            o.filmstripMode = 0;
            showPreview = o.previewVisible;
        }
        return o.flStyle;
    });
    if (previewPane_ && showPreview >= 0)
        previewPane_->setVisible(showPreview != 0);
    const bool details = previousStyle == 1 || previousStyle == 5;
    const int style = StyleOfCommand(id);
    if (!list_)
        return;
    // Between the two details styles the list is emptied and filled once more first, so that
    // its report columns are made again.
    if ((id == ID_VIEW_DETAILS || id == ID_VIEW_THUMBNAILS_DETAILS) && details)
        list_->SetViewMode(static_cast<int>(ID_VIEW_LIST));
    WithOptions(options_, &COptions::GetFileListOptions, [&](CFileListOptions& o) { o.flStyle = style; });
    list_->SetViewMode(style);
    if (details)
        list_->InvalidateList();
    list_->Relayout();
    ScanCurrentFolder();
}

void CBrowser::OnUpdateViewMode(CmdUI& ui)
{
    ui.Enable(true);
    int filmstrip = 0;
    const int style = WithOptions(options_, &COptions::GetFileListOptions, [&](CFileListOptions& o) {
        filmstrip = o.filmstripMode;
        return o.flStyle;
    });
    if (filmstrip == 1)
        ui.SetRadio(ui.Id() == ID_VIEW_FILMSTRIP);
    else
        ui.SetRadio(ui.Id() != ID_VIEW_FILMSTRIP && ui.Id() == CommandOfStyle(style));
}

void CBrowser::IsFilmstripMode()
{
    if (list_ &&
        WithOptions(options_, &COptions::GetFileListOptions, [](CFileListOptions& o) { return o.filmstripMode; }))
        list_->Relayout();
}

// ---- Sorting ----

void CBrowser::OnSortByColumn(UINT id)
{
    const int column = static_cast<int>(id - ID_SORT_FIRST_COLUMN);
    WithOptions(options_, &COptions::GetFileListOptions, [&](CFileListOptions& o) {
        int current = -1;
        if (o.FindSortColumnIndex(&current) && current != column)
            o.sortReverse = 0;
        int group = -1;
        int tag = -1;
        o.GetSortColumn(&group, &tag);
        o.GetDetailsColumnTag(column, &tag);
        o.GetDetailsColumnGroup(column, &group);
        o.SetSortColumn(group, tag);
        o.noSortColumnLookup = 0;
    });
    browseEndedWord_ = 0;
    if (list_)
        list_->RebuildColumns(0);
    SetViewModeWaiting(0);
}

void CBrowser::OnUpdateSortByColumn(CmdUI& ui)
{
    ui.Enable(true);
    const int column = static_cast<int>(ui.Id() - ID_SORT_FIRST_COLUMN);
    const bool marked = WithOptions(options_, &COptions::GetFileListOptions, [&](CFileListOptions& o) {
        int current = -1;
        return !o.noSortColumnLookup && o.FindSortColumnIndex(&current) && current == column;
    });
    ui.SetRadio(marked && browseEndedWord_ == 0);
}

void CBrowser::OnSortDirection(UINT id)
{
    WithOptions(options_, &COptions::GetFileListOptions,
                [&](CFileListOptions& o) { o.sortReverse = id == ID_SORT_DESCENDING ? 1 : 0; });
    SetViewModeWaiting(0);
    if (list_)
        list_->RebuildColumns(0);
}

void CBrowser::OnUpdateSortDirection(CmdUI& ui)
{
    int reverse = 0;
    const int custom = WithOptions(options_, &COptions::GetFileListOptions, [&](CFileListOptions& o) {
        reverse = o.sortReverse;
        return o.noSortColumnLookup;
    });
    ui.Enable(custom == 0);
    if (custom)
        ui.SetCheck(0);
    else
        ui.SetCheck((ui.Id() == ID_SORT_ASCENDING) == (reverse == 0) ? 1 : 0);
}

void CBrowser::OnUpdateCustomOrder(CmdUI& ui)
{
    const int custom =
        WithOptions(options_, &COptions::GetFileListOptions, [](CFileListOptions& o) { return o.noSortColumnLookup; });
    ui.SetRadio(custom != 0 && viewFilter_->HasCustomOrder());
    ui.Enable(viewFilter_->HasCustomOrder() && viewFilter_->IsSinglePlainFolder());
}

void CBrowser::OnDeleteCustomOrder()
{
    if (!viewFilter_->HasCustomOrder() || !viewFilter_->IsSinglePlainFolder())
        return;
    viewFilter_->RemoveCustomSort();
    WithOptions(options_, &COptions::GetFileListOptions, [](CFileListOptions& o) { o.noSortColumnLookup = 0; });
    SetViewModeWaiting(0);
    if (list_)
        list_->RebuildColumns(0);
}

void CBrowser::ResetDetailsView()
{
    WithOptions(options_, &COptions::GetFileListOptions, [](CFileListOptions& o) { o.noSortColumnLookup = 1; });
    viewFilter_->SetCustomOrder(true);
    viewFilter_->Refresh(false);
    if (list_)
        list_->RebuildColumns(0);
}

// ---- Reloads ----

void CBrowser::RememberSelection()
{
    CDirRefTable selected;
    if (list_)
        list_->GetEntries(selected, false);
    CollectEntryIds(selected);
}

void CBrowser::CollectEntryIds(const CDirRefTable& entries)
{
    pendingSelectionKeys_.clear();
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        pendingSelectionKeys_.push_back(static_cast<int>(entries[i]->GetSerial()));
    if (list_)
        list_->SelectItemsByKey(pendingSelectionKeys_);
}

void CBrowser::SetViewModeWaiting(int customOrder)
{
    if (browseManager_)
        browseManager_->CancelAllJobs();
    RememberSelection();
    const ViewModeWaitCursor wait;
    viewFilter_->SortEntries(customOrder != 0, true, 1);
}

void CBrowser::Refresh()
{
    RememberSelection();
    if (browseManager_)
        browseManager_->CancelAllJobs();
    if (categoryPane_)
        categoryPane_->RefreshSpecialItems();
    NotifyCode(kNotifyRefresh);
    const int custom =
        WithOptions(options_, &COptions::GetFileListOptions, [](CFileListOptions& o) { return o.noSortColumnLookup; });
    viewFilter_->Refresh(viewFilter_->HasCustomOrder() && custom == 0);
    AfterBrowse();
}

void CBrowser::OnPreviewSize(UINT id)
{
    const int mode = kPreviewModes[id - ID_PREVIEW_FIT];
    WithOptions(options_, &COptions::GetBrowserOptions, [&](CBrowserOptions& o) { o.previewMode = mode; });
    if (previewPane_)
        previewPane_->Reload();
    if (list_)
        list_->InvalidateList();
}

void CBrowser::OnAutoFitColumns()
{
    if (!list_)
        return;
    const ViewModeWaitCursor wait;
    list_->AutoFitColumns();
}

// The folder just left is selected in its parent once the parent's browse completes.
void CBrowser::OnUpOneLevel()
{
    CDirRefTable folders;
    viewFilter_->CopySelectedFolders(folders, false);
    viewFilter_->GoUp();
    if (folders.GetCount() == 0)
        return;
    pendingSelectionKeys_ = {static_cast<int>(folders[0]->GetSerial())};
    if (list_)
        list_->SelectItemsByKey(pendingSelectionKeys_);
}
