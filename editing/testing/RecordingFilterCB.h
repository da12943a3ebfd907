#pragma once
// A stand-in for the editing manager in the tests of sheets, pages and tools: it records each
// call by name in order and answers from its fields. SavePresets and RequestPreview reach the
// sheet given to it, as the manager's do; the tool is the one the test installs.

#include "editing/manager/EditViewTool.h"
#include "editing/manager/FilterInterfaces.h"
#include "editing/pages/TabFilterPage.h"

#include <string>
#include <vector>

class RecordingFilterCB : public IFilterCB, public IFilterTitleWindow {
public:
    BOOL RequestPreview(BOOL force) override;
    Dib* GetSourceDib(BOOL) override { return source; }
    void SelectTool(const GUID&) override { Record("SelectTool"); }
    CEditViewTool* GetTool() override { return tool; }
    void RemoveTool() override;
    void SetFilterInfo(FilterInfo info, BOOL reloadPresets) override;
    void SavePresets() override;
    void ApplyFilter(BOOL) override { Record("ApplyFilter"); }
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
    void OpenFilter(const char*, int) override { Record("OpenFilter"); }
    void SetScriptMode(BOOL, BOOL) override {}
    IHostAppCB* GetHost() override { return nullptr; }
    FilterCatalogue* GetFilterCatalogue() override { return nullptr; }
    int IsPhotoEditorInstalled() override { return 0; }
    void ShowEditPage(BOOL edited) override { Record(edited ? "ShowEditPage(1)" : "ShowEditPage(0)"); }
    void SetShowWarning(BOOL show) override { Record(show ? "SetShowWarning(1)" : "SetShowWarning(0)"); }
    QWidget* GetTitleWindow() override { return titleWindow; }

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
    // RequestPreview renders the sheet's current page on source, as a preview does.
    bool renderOnPreview = false;
};
