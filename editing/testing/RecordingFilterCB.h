#pragma once
// A stand-in for the editing manager in the tests of sheets, pages, tools and the edit panel's
// windows: it records each call by name in order and answers from its fields. SavePresets and
// RequestPreview reach the sheet given to it, as the manager's do; the tool is the one the test
// installs. The host's history and the preview bar's level are fields; Undo and Redo move one
// step between the counts.

#include "editing/manager/EditMgr.h"
#include "editing/manager/EditViewTool.h"
#include "editing/manager/FilterInterfaces.h"
#include "editing/pages/TabFilterPage.h"

#include <map>
#include <string>
#include <vector>

class RecordingFilterCB : public IEditMgr, public IFilterTitleWindow {
public:
    BOOL RequestPreview(BOOL force) override;
    Dib* GetSourceDib(BOOL) override { return source; }
    void SelectTool(const GUID&) override { Record("SelectTool"); }
    CEditViewTool* GetTool() override { return tool; }
    void RemoveTool() override;
    void SetFilterInfo(FilterInfo info, BOOL reloadPresets) override;
    void SavePresets() override;
    void ApplyFilter(BOOL keepOpen) override { Record(keepOpen ? "ApplyFilter(1)" : "ApplyFilter(0)"); }
    void ClearPreview() override { Record("ClearPreview"); }
    void SetAcceleratorId(int id) override { acceleratorId = id; }
    int GetAcceleratorId() override { return acceleratorId; }
    int IsEmbedded() override { return embedded; }
    int GetHostKind() override { return hostKind; }
    Histogram* GetHistogram(Dib*) override { return nullptr; }
    void SavePreviewBarState() override { Record("SavePreviewBarState"); }
    void RestorePreviewBarState() override { Record("RestorePreviewBarState"); }
    void SetOwnerWindow(void* owner) override { ownerWindow = owner; }
    void* GetOwnerWindow() override { return ownerWindow; }
    void OpenFilter(const char* category, int page) override;
    void SetScriptMode(BOOL, BOOL) override {}
    IHostAppCB* GetHost() override { return nullptr; }
    FilterCatalogue* GetFilterCatalogue() override { return nullptr; }
    int IsPhotoEditorInstalled() override { return 0; }
    void ShowEditPage(BOOL edited) override { Record(edited ? "ShowEditPage(1)" : "ShowEditPage(0)"); }
    void SetShowWarning(BOOL show) override { Record(show ? "SetShowWarning(1)" : "SetShowWarning(0)"); }
    QWidget* GetTitleWindow() override { return titleWindow; }

    void RefreshPreview(BOOL editView, BOOL previewBar, BOOL repaint, BOOL force) override;
    void RefreshPreviewIfIdle(BOOL, BOOL) override { Record("RefreshPreviewIfIdle"); }
    BOOL Attach(CEditDIBView*, CEditPanelDlg*, CEditPreviewBar*, IHostAppCB*, int kind) override;
    void SetImage(Dib* picture, Dib*, BOOL) override { source = picture; }
    BOOL HasMask() override { return hasMask; }
    void SetHelpFilePath(const std::string& path) override { helpFilePath = path; }
    std::string GetHelpFilePath() override { return helpFilePath; }
    void SetPanelPane(QWidget* pane) override { titleWindow = pane; }
    QWidget* GetPanelPane() override { return titleWindow; }
    void Undo() override;
    void Redo() override;
    int GetUndoCount() override { return undoCount; }
    int GetRedoCount() override { return redoCount; }
    std::string GetUndoDescription() override { return undoDescription; }
    std::string GetRedoDescription() override { return redoDescription; }
    int GetPreviewLimit() override { return previewLimit; }
    int QueryPanel(int level) override;
    BOOL CategorySupportsPixelFormat(const char* category, int code) override;
    BOOL IsPreviewBarAvailable() override { return previewBarAvailable; }
    void SetPreviewBarCheck(BOOL) override { Record("SetPreviewBarCheck"); }
    void OnPreviewBarToggle(BOOL on) override { Record(on ? "OnPreviewBarToggle(1)" : "OnPreviewBarToggle(0)"); }
    void DeferredApply(BOOL keepOpen) override { Record(keepOpen ? "DeferredApply(1)" : "DeferredApply(0)"); }
    int CloseCurrentFilter() override;
    void ResetViews() override { Record("ResetViews"); }
    void ComputePreview(CEditDIBView*, BOOL) override { Record("ComputePreview"); }
    void BeginOverlay() override { Record("BeginOverlay"); }
    void EndOverlay() override { Record("EndOverlay"); }
    void OnTimer(int id) override { Record("OnTimer(" + std::to_string(id) + ")"); }

    void Record(const std::string& call) { calls.push_back(call); }
    // How many calls of that name were recorded.
    int Count(const std::string& call) const;

    std::vector<std::string> calls;
    std::vector<FilterInfo> infos;
    // SavePresets and RequestPreview go on to it, as the manager's do.
    IFilterBase* sheet = nullptr;
    CEditViewTool* tool = nullptr;
    Dib* source = nullptr;
    QWidget* titleWindow = nullptr;
    void* ownerWindow = nullptr;
    int acceleratorId = 0;
    int embedded = 0;
    int hostKind = 0;
    BOOL hasMask = FALSE;
    // RequestPreview renders the sheet's current page on source, as a preview does.
    bool renderOnPreview = false;

    // The host's history as the manager forwards it.
    int undoCount = 0;
    int redoCount = 0;
    std::string undoDescription;
    std::string redoDescription;
    // The preview bar's level; QueryPanel stores what it is given.
    int previewLimit = kPreviewFit;
    std::vector<int> queriedLevels;
    // The pixel-format codes each category's sheet supports (a category not listed: none).
    std::map<std::string, std::vector<int>> categoryFormats;
    // Category and page of every OpenFilter.
    std::vector<std::pair<std::string, int>> openedFilters;
    std::string helpFilePath;
    int previewBarAvailable = 0;
    int attachedHostKind = -1;
};
