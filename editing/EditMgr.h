#pragma once
// The editing library's side that a host window drives: the manager of the editing mode, the
// view tabs that show the picture and the picture being edited, the tool panel dialog and the
// before/after preview bar. These are the least forms the hosts need until the tool pages
// come: the manager keeps what it is told (the picture, the page asked for, the preview) and
// hands a finished tool's picture back through the host's IHostAppCB. It answers the whole of
// IEditMgr: the history, the preview bar's level and the panel's pane go to the host or are
// kept; a category opens as the page asked for; what needs sheets and renders does nothing yet.
//
// Threads: user-interface thread only.

#include "editing/manager/EditMgr.h"
#include "editing/manager/HostAppCB.h"
#include "editing/view/EditDIBView.h"
#include "imaging/Dib.h"
#include "platform/icm/Profiles.h"

#include <QDialog>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>

#include <string>

class CViewTabManager;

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

// The colour state as the edit views take it: colour management of the picture's profile
// through the monitor's, soft-proofed on the output profile when one is set, and the display
// gamma.
void ApplyColorState(CLayerView& view, const EditColorState& state);

// The client area of the editing mode: page 1 shows the picture, page 2 (a tab shown only
// while a tool edits) the picture being edited.
class CViewTabManager : public QTabWidget {
public:
    enum : int { kViewPage = 1, kEditPage = 2 };
    explicit CViewTabManager(QWidget* parent);

    void SelectPage(int page, bool force);
    int GetSelectedPage() const;
    void ShowEditTab();
    void RemoveEditTab();
    bool IsEditTabShown() const;
    void SetEditTitle(const std::string& title);
    const std::string& GetEditTitle() const { return editTitle_; }
    // The pictures shown (not owned) and the description of the view page.
    void SetPicture(const Dib* dib);
    const Dib* GetPicture() const { return viewPage_->GetDib(); }
    void SetEditedPicture(const Dib* dib);
    const Dib* GetEditedPicture() const { return editPage_->GetDib(); }
    void SetDescription(const std::string& description) { description_ = description; }
    const std::string& GetDescription() const { return description_; }
    void ClearPictures();
    // The view of the selected page.
    CEditDIBView* GetActiveView() const;
    CEditDIBView* GetEditView() const { return editPage_; }
    CEditDIBView* GetViewPage() const { return viewPage_; }

private:
    CEditDIBView* viewPage_;
    CEditDIBView* editPage_;
    std::string editTitle_;
    std::string description_;
};

// The tool panel: the list of tools and their pages (the pages come with the tools).
class CEditPanelDlg : public QWidget {
public:
    enum : int { kTemplateId = 26013, kWidthUnits = 160, kHeightUnits = 301 };
    CEditPanelDlg() : QWidget(nullptr) {}
    // Made as a child of parent from the panel's template.
    bool Create(QWidget* parent);
    // The page the manager shows: its name and index (-1 the page's default).
    void ShowPage(const std::string& name, int index);
    const std::string& GetPageName() const { return pageName_; }
    int GetPageIndex() const { return pageIndex_; }

private:
    std::string pageName_;
    int pageIndex_ = -1;
};

class CEditMgr;

// The before/after preview of the current tool, or the host's image view while no tool shows
// one; its scale is fit-to-pane or a step 0..34 (17 actual size).
class CEditPreviewBar : public QWidget {
public:
    CEditPreviewBar() : QWidget(nullptr) {}
    bool Create(QWidget* parent, const char* name, int id);
    void OnSize(int type, int width, int height);
    void SetOwner(CEditMgr* owner) { owner_ = owner; }
    CEditMgr* GetOwner() const { return owner_; }
    bool IsFitMode() const { return fit_; }
    int GetScaleStep() const { return step_; }
    // kPreviewFit or a step (clamped to 0..34); answers 1.
    int SetScale(int step);
    // The window shown inside (the host's image view); null for none.
    void SetContent(QWidget* content);

private:
    CEditMgr* owner_ = nullptr;
    QPointer<QWidget> content_;
    bool fit_ = true;
    int step_ = kPreviewActualSize;
};

class CEditMgr : public IEditMgr {
public:
    enum : int { kEditViews = 5 };
    // The host's windows; the views take the picture and the colour management.
    bool Init(CViewTabManager* views, const std::string& helpPath, UINT helpCommand, IHostAppCB* host);
    bool IsInitialised() const { return host_ != nullptr; }
    void SetPanel(CEditPanelDlg* panel) { panel_ = panel; }
    void SetPreviewBar(CEditPreviewBar* bar);
    void ShowToolPanel(int a, int b);
    void OpenToolPage(const std::string& name, int index);
    const std::string& GetToolPage() const { return page_; }
    int GetToolIndex() const { return index_; }
    // The picture to edit with its pixel-format code; kept by the host.
    void SetDib(Dib* dib, PixelFormat format);
    Dib* GetDib() const { return dib_; }
    PixelFormat GetFormat() const { return format_; }
    // The picture of the current edit view, for printing and copying; null without one.
    Dib* GetEditViewDib() const;
    void RefreshViews();
    int RefreshCount() const { return refreshes_; }
    bool HasPreview() const { return !page_.empty(); }
    void ShowPreview(bool show);
    // The preview bar was shown or hidden.
    void OnPreviewVisible(bool visible) { previewVisible_ = visible; }
    bool IsPreviewVisible() const { return previewVisible_; }
    // The host's E key held (1) or let go (0), and Z held (view state 0) or let go (1).
    void SetPreviewFlag(int flag) { previewFlag_ = flag; }
    int GetPreviewFlag() const { return previewFlag_; }
    void SetViewState(int state) { viewState_ = state; }
    int GetViewState() const { return viewState_; }
    int UpdatePreview(int flag);
    int PreviewUpdateCount() const { return previewUpdates_; }
    // Every edit view takes the state and repaints.
    void SetColorState(const EditColorState& state);
    const EditColorState& GetColorState() const { return color_; }
    // A tool finished with a new picture (owned by the host from now on): it goes to the host
    // with its description, and the tool's page closes.
    void FinishTool(Dib* result, const std::string& description);
    void Reset();
    void Close();

    // ---- IFilterCB ----
    BOOL RequestPreview(BOOL force) override;
    Dib* GetSourceDib(BOOL) override { return dib_; }
    void SelectTool(const GUID&) override {}
    CEditViewTool* GetTool() override { return nullptr; }
    void RemoveTool() override {}
    void SetFilterInfo(FilterInfo, BOOL) override {}
    void SavePresets() override {}
    void ApplyFilter(BOOL) override {}
    void ClearPreview() override {}
    void SetAcceleratorId(int id) override { acceleratorId_ = id; }
    int GetAcceleratorId() override { return acceleratorId_; }
    int IsEmbedded() override { return 0; }
    int GetHostKind() override { return 0; }
    Histogram* GetHistogram(Dib*) override { return nullptr; }
    void SavePreviewBarState() override {}
    void RestorePreviewBarState() override {}
    void SetOwnerWindow(void* owner) override { owner_ = owner; }
    void* GetOwnerWindow() override { return owner_; }
    void OpenFilter(const char* category, int page) override { OpenToolPage(category ? category : "", page); }
    void SetScriptMode(BOOL, BOOL) override {}
    IHostAppCB* GetHost() override { return host_; }
    FilterCatalogue* GetFilterCatalogue() override { return nullptr; }
    int IsPhotoEditorInstalled() override { return 0; }
    void ShowEditPage(BOOL edited) override { SetViewState(edited ? 1 : 0); }
    void SetShowWarning(BOOL show) override { SetPreviewFlag(show ? 1 : 0); }

    // ---- IEditMgr ----
    void RefreshPreview(BOOL, BOOL, BOOL, BOOL) override { RefreshViews(); }
    void RefreshPreviewIfIdle(BOOL, BOOL) override { RefreshViews(); }
    BOOL Attach(CEditDIBView*, CEditPanelDlg* panel, CEditPreviewBar* previewBar, IHostAppCB* host, int) override;
    void SetImage(Dib* picture, Dib*, BOOL) override { SetDib(picture, picture ? picture->GetPixelFormat() : PF_NONE); }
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
    BOOL CategorySupportsPixelFormat(const char*, int) override { return FALSE; }
    BOOL IsPreviewBarAvailable() override { return FALSE; }
    void SetPreviewBarCheck(BOOL) override {}
    void OnPreviewBarToggle(BOOL on) override { ShowPreview(on != 0); }
    void DeferredApply(BOOL) override {}
    // Forgets the page asked for; the host is not told (answers 0).
    int CloseCurrentFilter() override;
    void ResetViews() override {}
    void ComputePreview(CEditDIBView*, BOOL) override {}
    void BeginOverlay() override {}
    void EndOverlay() override {}
    void OnTimer(int) override {}

private:
    IHostAppCB* host_ = nullptr;
    CViewTabManager* views_ = nullptr;
    CEditPanelDlg* panel_ = nullptr;
    CEditPreviewBar* previewBar_ = nullptr;
    std::string helpPath_;
    std::string page_;
    int index_ = -1;
    Dib* dib_ = nullptr;
    PixelFormat format_ = PF_NONE;
    int refreshes_ = 0;
    bool previewVisible_ = false;
    int previewFlag_ = 0;
    int viewState_ = 1;
    int previewUpdates_ = 0;
    EditColorState color_;
    QPointer<QWidget> panelPane_;
    void* owner_ = nullptr;
    int acceleratorId_ = 0;
};
