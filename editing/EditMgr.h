#pragma once
// CEditMgr: the centre of the editing mode, which a host (the viewer's frame, the photo
// editor's) embeds once. It opens the sheet of the category the user picks inside the edit
// panel's filter dialog, installs the tool a page asks for, renders previews of the open page
// on a 10 ms timer (on the visible part of the picture or on a cached scaled copy) for the edit
// view and the preview bar's after-view, and applies the page to the whole picture, handing the
// new picture with the filter's name as undo text to the host, which keeps the history.
//
// It joins the panel, the views, the tools and the pages, so it lives above all of them; they
// reach it only through IEditMgr / IFilterCB.
//
// Re-entrancy: a render's progress function dispatches pending events after 200 ms, so timer
// ticks, control changes and host calls may arrive in the middle of a render. A tick or a change
// then only asks the render to stop; closing a sheet, a new picture (SetImage) and ResetViews
// are carried out once the render has returned, and the sheet and picture a render reads stay
// alive until then. A sheet closed from inside one of its own handlers is deleted only after
// the handler returns.
//
// Threads: the user-interface thread only.

#include "editing/manager/CommandDocument.h"
#include "editing/manager/EditMgr.h"
#include "editing/manager/HostAppCB.h"
#include "editing/pages/TabFilterPage.h"
#include "editing/view/EditDIBView.h"
#include "imaging/Dib.h"
#include "imaging/Quantize.h"
#include "platform/icm/Profiles.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAltSelectionDlg;
class CCachedScaledImageFactory;
class CEditPanelDlg;
class CEditPreviewBar;
class CFilterDlg;
class CSelectionDlg;
class FilterCatalogue;

// How the edit views paint: with colour management on, the picture's input profile ("" for
// sRGB) is shown through the monitor profile with the intent; the output profile, when set,
// is the device being soft-proofed. The display gamma applies either way (1.0 leaves it).
struct EditColorState {
    bool on = false;
    std::string monitorProfile;
    std::string inputProfile;
    std::string outputProfile;
    icm::Intent intent = icm::kPerceptual;
    double gamma = 1.0;
};

// The colour state as the edit views take it.
void ApplyColorState(CLayerView& view, const EditColorState& state);

// What one view's current preview was computed from.
struct PreviewState {
    void Reset();
    void Store(const FilterSettings& settings, BOOL clipped, BOOL scaled, const RECT& area, double zoom,
               BOOL fullSize);
    BOOL NeedsRecompute(const FilterSettings& settings, BOOL clipped, BOOL scaled, const RECT& area,
                        double zoom) const;

    FilterSettings settings;
    BOOL clipped = FALSE;
    BOOL scaled = FALSE;
    RECT area{};
    double zoom = 0.0;
    BOOL fullSize = FALSE;
    BOOL valid = FALSE;
};

class CEditMgr : public IEditMgr, public IFilterTitleWindow {
public:
    enum : int { kPreviewTimer = 1, kApplyTimer = 2, kApplyKeepOpenTimer = 3, kCloseTimer = 4 };
    enum : UINT { kPreviewInterval = 10, kCloseInterval = 100, kProgressGraceMs = 200 };

    // Makes the sheet of a category (null for a name it does not know).
    using SheetMaker = std::function<IFilterBase*(const std::string& category, int pixelFormat)>;
    using Clock = std::function<DWORD()>;

    CEditMgr();
    ~CEditMgr() override;
    CEditMgr(const CEditMgr&) = delete;
    CEditMgr& operator=(const CEditMgr&) = delete;

    // ---- IFilterCB ----
    BOOL RequestPreview(BOOL force) override;
    Dib* GetSourceDib(BOOL converted) override;
    void SelectTool(const GUID& tool) override;
    CEditViewTool* GetTool() override;
    void RemoveTool() override;
    void SetFilterInfo(FilterInfo info, BOOL reloadPresets) override;
    void SavePresets() override;
    void ApplyFilter(BOOL keepOpen) override;
    void ClearPreview() override;
    void SetAcceleratorId(int id) override { acceleratorId_ = id; }
    int GetAcceleratorId() override { return acceleratorId_; }
    int IsEmbedded() override { return embedded_; }
    int GetHostKind() override { return hostKind_; }
    Histogram* GetHistogram(Dib* dib) override;
    void SavePreviewBarState() override;
    void RestorePreviewBarState() override;
    void SetOwnerWindow(void* owner) override { owner_ = owner; }
    void* GetOwnerWindow() override { return owner_; }
    void OpenFilter(const char* category, int page) override;
    void SetScriptMode(BOOL singlePage, BOOL keepPanes) override;
    IHostAppCB* GetHost() override { return host_; }
    // Built when the manager is attached, or on first use by a host that never attaches it.
    FilterCatalogue* GetFilterCatalogue() override;
    int IsPhotoEditorInstalled() override { return photoEditorInstalled_; }
    void ShowEditPage(BOOL edited) override;
    void SetShowWarning(BOOL show) override { showWarning_ = show; }

    // ---- IEditMgr ----
    void RefreshPreview(BOOL editView, BOOL previewBar, BOOL repaint, BOOL force) override;
    void RefreshPreviewIfIdle(BOOL editView, BOOL previewBar) override;
    BOOL Attach(CEditDIBView* editView, CEditPanelDlg* panel, CEditPreviewBar* previewBar, IHostAppCB* host,
                int hostKind) override;
    void SetImage(Dib* picture, Dib* mask, BOOL maskIsLayer) override;
    BOOL HasMask() override { return mask_ != nullptr; }
    void SetHelpFilePath(const std::string& path) override { helpPath_ = path; }
    std::string GetHelpFilePath() override { return helpPath_; }
    void SetPanelPane(QWidget* pane) override { panelPane_ = pane; }
    QWidget* GetPanelPane() override { return panelPane_; }
    void Undo() override;
    void Redo() override;
    int GetUndoCount() override { return host_ ? host_->GetUndoCount() : 0; }
    int GetRedoCount() override { return host_ ? host_->GetRedoCount() : 0; }
    std::string GetUndoDescription() override;
    std::string GetRedoDescription() override;
    int GetPreviewLimit() override { return host_ ? host_->GetPreviewLimit() : kPreviewFit; }
    int QueryPanel(int level) override { return host_ ? host_->QueryPanel(level) : 0; }
    BOOL CategorySupportsPixelFormat(const char* category, int code) override;
    BOOL IsPreviewBarAvailable() override { return previewBarInUse_; }
    void SetPreviewBarCheck(BOOL checked) override;
    void OnPreviewBarToggle(BOOL on) override;
    void DeferredApply(BOOL keepOpen) override;
    int CloseCurrentFilter() override;
    void ResetViews() override;
    void ComputePreview(CEditDIBView* view, BOOL clip) override;
    // A fresh overlay layer on the edit view whose object 0 is the working picture.
    void BeginOverlay() override;
    // The edit view shows the working picture again; the layer goes.
    void EndOverlay() override;
    OverlayLayer* GetOverlay() const { return overlay_.get(); }
    void OnTimer(int id) override;

    // ---- IFilterTitleWindow ----
    QWidget* GetTitleWindow() override { return panelPane_; }

    // The photo editor's additions.
    void ReplaceWorkingPicture(Dib* picture);
    void UpdateUndoRedo();
    void CancelPreview();

    // Written by the host.
    void SetPreviewBarInUse(BOOL inUse) { previewBarInUse_ = inUse; }
    void SetImageFormatCode(int code) { imageFormat_ = code; }
    void SetPhotoEditorInstalled(int installed) { photoEditorInstalled_ = installed; }
    // The photo wizard: (1, 0) while it runs, (0, 1) after it.
    void SetWizardFlags(int running, int ended)
    {
        wizardRunning_ = running;
        wizardEnded_ = ended;
    }
    int IsWizardRunning() const { return wizardRunning_; }
    // Whether the next page to open shows the edit panel's Done, Cancel, Apply and undo/redo
    // buttons (all 1 at first); the wizard hides them while its own buttons lead.
    void SetShowSwitches(int done, int cancel, int apply, int undoRedo)
    {
        showStates_[0] = done;
        showStates_[1] = cancel;
        showStates_[2] = apply;
        showStates_[3] = undoRedo;
    }
    int ShowSwitch(int index) const { return showStates_[index]; }
    // The open page can be applied now: one is open on a picture and no render is running.
    BOOL IsCurrentPageReady() const { return sheet_ && picture_ && !computing_; }

    // The viewer's keys and views, kept from its earlier calls: E held shows the clipping
    // warning, Z held the unedited picture; the edit views take the colour state.
    void SetPreviewFlag(int flag);
    void SetViewState(int state) { ShowEditPage(state != 0); }
    int UpdatePreview(int flag);
    Dib* GetEditViewDib() const;
    void SetColorState(const EditColorState& state);
    const EditColorState& GetColorState() const { return color_; }
    // The preview pane was shown or hidden.
    void OnPreviewVisible(bool visible) { previewVisible_ = visible; }
    bool IsPreviewVisible() const { return previewVisible_; }

    // What the host and the tests read.
    Dib* GetWorkingPicture() const { return picture_; }
    // The open sheet's settings applied to a picture of the host's other files (a batch after
    // Apply): the whole result, the caller's, or null when no sheet is open, the sheet takes no
    // picture of that format, the render failed or it was cancelled. The session's own picture
    // stays the sheet's source.
    Dib* RenderOnPicture(Dib* picture);
    BOOL CurrentSheetSupportsPixelFormat(int code) const;
    IFilterBase* GetCurrentSheet() const { return sheet_; }
    CEditDIBView* GetEditView() const { return editView_; }
    CEditPanelDlg* GetPanel() const { return panel_; }
    CEditPreviewBar* GetPreviewBar() const { return previewBar_; }
    const FilterInfo& GetFilterInfo() const { return info_; }
    int GetPixelFormat() const { return pixelFormat_; }
    BOOL IsComputing() const { return computing_; }
    BOOL IsCancelRequested() const { return cancel_; }
    const PreviewState& EditViewState() const { return editState_; }
    BOOL GetShowWarning() const { return showWarning_; }

    // Seams: the sheets by category (the library's own table by default) and the tick count
    // the progress function measures its 200 ms with.
    void SetSheetMaker(SheetMaker maker) { sheetMaker_ = std::move(maker); }
    // The library's own sheets by the exact category name; null for any other name. Made
    // without a manager, the artistic sheet offers no page and the effects browser no effect.
    static IFilterBase* CreateCategorySheet(const std::string& category, int pixelFormat);
    // The same for a picture of that file format (its 4-character code), which the crop and
    // resize pages write their estimates in, with the manager the artistic sheet asks for its
    // catalogue and the effects browser opens sheets and applies through (the default maker
    // passes this manager).
    static IFilterBase* CreateFileCategorySheet(const std::string& category, int pixelFormat, int fileFormat,
                                                IFilterCB* manager);
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // The progress function every render gets (context: the manager).
    static int ProgressCallback(void* context, int done, int total);

private:
    struct PendingImage {
        Dib* picture;
        Dib* mask;
        BOOL maskIsLayer;
    };
    struct Area {
        RECT rect{};
        BOOL fullWidth = FALSE;
        BOOL fullHeight = FALSE;
    };
    struct PreviewSource;

    CFilterDlg* FilterDialog() const;
    CSelectionDlg* Chooser() const;
    CAltSelectionDlg* AltChooser() const;
    HWND TimerWindow() const;
    void StartTimer(int id, UINT interval);
    void StopTimer(int id);
    DWORD Now() const;
    BOOL Rendering() const { return renderDepth_ > 0; }

    IFilterBase* CreateSheet(const std::string& category, int pixelFormat);
    void ShowSheet(const std::string& category, int page);
    void ApplyFilterDialogStates();
    void ShowChooserPage();
    void CloseSheet();
    void CloseSheetDeferred();
    void DisposeSheet(IFilterBase* sheet);
    void DisposeClosingSheets();
    void FlushGraveyard();

    void ReplaceImage(Dib* picture, Dib* mask, BOOL maskIsLayer);
    void RenderEnded();
    void ClearHistograms();
    void FreeConverted();
    void FreeMask();
    void ShowPictureInViews();

    PreviewState* StateOf(CEditDIBView* view);
    CEditDIBView* AfterView() const;
    BOOL AfterViewHasPreview() const;
    BOOL PreviewBarVisible() const;
    Area PreviewArea(CEditDIBView* view, BOOL clip, Dib** source, BOOL scaledAllowed);
    BOOL ViewNeedsPreview(CEditDIBView* view, PreviewState& state, const FilterSettings& settings);
    void SetPreviewResult(CEditDIBView* view, Dib* source, Dib* mask, Dib* result, const Area& area, int num,
                          int den, BOOL fullResolution);
    BOOL RenderMask(IFilterBase* sheet, Dib** mask, const RECT& area, int num, int den, const RenderOptions& options);
    void RenderPreview(CEditDIBView* view, BOOL clip);
    void OnPreviewTick();
    BOOL RenderFinal(IFilterBase* sheet, Dib** result);
    void HandResultToHost(Dib* result, BOOL keepOpen);

    QPointer<QWidget> panelPane_;
    int embedded_ = 0;
    CEditDIBView* editView_ = nullptr;
    CEditPanelDlg* panel_ = nullptr;
    CEditPreviewBar* previewBar_ = nullptr;
    IFilterBase* sheet_ = nullptr;
    FilterInfo info_{};
    IHostAppCB* host_ = nullptr;
    BOOL previewBarWanted_ = FALSE;
    BOOL editViewWanted_ = FALSE;
    std::unique_ptr<CCachedScaledImageFactory> cache_;
    Dib* picture_ = nullptr;
    std::unique_ptr<OverlayLayer> overlay_;
    Dib* converted_ = nullptr;
    Dib* mask_ = nullptr;
    BOOL cancel_ = FALSE;
    BOOL computing_ = FALSE;
    DWORD computationStart_ = 0;
    BOOL reportProgress_ = TRUE;
    BOOL singlePage_ = FALSE;
    BOOL keepPanes_ = TRUE;
    int showStates_[4] = {1, 1, 1, 1};
    int wizardRunning_ = 0;
    int wizardEnded_ = 0;
    BOOL previewBarInUse_ = FALSE;
    int pixelFormat_ = 0;
    BOOL maskIsLayer_ = FALSE;
    PreviewState editState_;
    PreviewState barState_;
    int acceleratorId_ = 0;
    int hostKind_ = 0;
    std::string helpPath_;
    Histogram histogram_;
    Histogram alternates_[2];
    int alternateToggle_ = 0;
    void* owner_ = nullptr;
    std::unique_ptr<FilterCatalogue> catalogue_;
    bool catalogueBuilt_ = false;
    int imageFormat_ = 0;
    int photoEditorInstalled_ = 0;
    BOOL showWarning_ = FALSE;
    BOOL skipOnce_ = FALSE;

    // Beyond the record: renders running (previews and applies), a new picture or reset asked
    // for during one, the sheets whose close waits for timer 4, and sheets whose deletion waits
    // for the handler that closed them to return.
    int renderDepth_ = 0;
    std::unique_ptr<PendingImage> pendingImage_;
    BOOL pendingReset_ = FALSE;
    std::vector<IFilterBase*> closing_;
    std::vector<IFilterBase*> graveyard_;
    QObject reaper_;
    SheetMaker sheetMaker_;
    Clock clock_;
    EditColorState color_;
    bool previewVisible_ = false;
};
