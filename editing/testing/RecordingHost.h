#pragma once
// A host of the editing library for the manager's tests: it records each call by name in order,
// keeps the pictures handed to it (its history, freed with it) and answers ReportProgress from
// a field.

#include "editing/manager/HostAppCB.h"
#include "imaging/Dib.h"

#include <memory>
#include <string>
#include <vector>

class RecordingHost : public IHostAppCB {
public:
    ~RecordingHost() override;

    int ReportProgress(int done, int total) override;
    int BeginProgress(BOOL modal, const char* text) override;
    void EndProgress() override { Record("EndProgress"); }
    void SetEditedImage(Dib* picture, Dib* mask, const char* description, BOOL keepEditing) override;
    int EndEditSession() override
    {
        Record("EndEditSession");
        return 1;
    }
    void HostUndo() override { Record("HostUndo"); }
    void HostRedo() override { Record("HostRedo"); }
    int GetUndoCount() override { return static_cast<int>(history.size()); }
    int GetRedoCount() override { return 0; }
    const char* GetUndoDescription() override { return descriptions.empty() ? "" : descriptions.back().c_str(); }
    const char* GetRedoDescription() override { return ""; }
    void ShowPanes(BOOL show) override { Record(show ? "ShowPanes(1)" : "ShowPanes(0)"); }
    void ShowEditTabAndFocus(const char* title) override { Record("ShowEditTabAndFocus(" + std::string(title) + ")"); }
    void OnFilterOpened(const char* category) override { Record("OnFilterOpened(" + std::string(category) + ")"); }
    void SelectEditTabPage() override { Record("SelectEditTabPage"); }
    void SelectViewTabPage() override { Record("SelectViewTabPage"); }
    void ShowEditTab(const char* title) override { Record("ShowEditTab(" + std::string(title) + ")"); }
    void OnViewMouseUp(UINT, int, int) override {}
    void OnViewMouseDown(UINT, int, int) override {}
    const QCursor* SetToolCursor(UINT, int, int) override { return nullptr; }
    void OnViewSetCursor(UINT, UINT) override {}
    int GetPreviewLimit() override { return kPreviewFit; }
    int QueryPanel(int level) override { return level; }
    void FitImage() override {}

    void Record(const std::string& call) { calls.push_back(call); }
    int Count(const std::string& call) const;

    std::vector<std::string> calls;
    // The pictures taken into the history, newest last, with their undo texts.
    std::vector<Dib*> history;
    std::vector<std::string> descriptions;
    std::vector<BOOL> keptEditing;
    int progressAnswer = 1;
    std::vector<std::string> progressTexts;
};
