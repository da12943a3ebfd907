#include "editing/testing/RecordingFilterCB.h"

#include <algorithm>

BOOL RecordingFilterCB::RequestPreview(BOOL force)
{
    Record(force ? "RequestPreview(1)" : "RequestPreview(0)");
    if (renderOnPreview && sheet && source) {
        Dib* result = nullptr;
        const RenderOptions options{1, 0};
        if (sheet->Render(source, &result, nullptr, 1, 1, nullptr, nullptr, &options))
            DeleteDib(result);
    }
    return TRUE;
}

void RecordingFilterCB::RemoveTool()
{
    Record("RemoveTool");
    tool = nullptr;
}

void RecordingFilterCB::SetFilterInfo(FilterInfo info, BOOL reloadPresets)
{
    Record("SetFilterInfo");
    infos.push_back(info);
    // The manager reloads the shown page's presets: the stored ones, else the built-in ones.
    if (reloadPresets && sheet) {
        char key[CTabFilterPage::kFilterNameSize] = {};
        sheet->GetPresetKey(key);
        if (!sheet->LoadPresets(key))
            sheet->LoadDefaultPresets();
    }
}

void RecordingFilterCB::SavePresets()
{
    Record("SavePresets");
    if (sheet)
        sheet->SavePresets();
}

int RecordingFilterCB::Count(const std::string& call) const
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

void RecordingFilterCB::RefreshPreview(BOOL editView, BOOL previewBar, BOOL repaint, BOOL force)
{
    Record("RefreshPreview(" + std::to_string(editView) + std::to_string(previewBar) + std::to_string(repaint) +
           std::to_string(force) + ")");
}

BOOL RecordingFilterCB::Attach(CEditDIBView*, CEditPanelDlg*, CEditPreviewBar*, IHostAppCB*, int kind)
{
    Record("Attach");
    hostKind = kind;
    attachedHostKind = kind;
    return TRUE;
}

void RecordingFilterCB::Undo()
{
    Record("Undo");
    if (undoCount > 0) {
        --undoCount;
        ++redoCount;
    }
}

void RecordingFilterCB::Redo()
{
    Record("Redo");
    if (redoCount > 0) {
        --redoCount;
        ++undoCount;
    }
}

int RecordingFilterCB::QueryPanel(int level)
{
    Record("QueryPanel(" + std::to_string(level) + ")");
    queriedLevels.push_back(level);
    previewLimit = level;
    return 1;
}

BOOL RecordingFilterCB::CategorySupportsPixelFormat(const char* category, int code)
{
    const auto found = categoryFormats.find(category ? category : "");
    if (found == categoryFormats.end())
        return FALSE;
    return std::find(found->second.begin(), found->second.end(), code) != found->second.end() ? TRUE : FALSE;
}

int RecordingFilterCB::CloseCurrentFilter()
{
    Record("CloseCurrentFilter");
    return 1;
}

void RecordingFilterCB::OpenFilter(const char* category, int page)
{
    Record("OpenFilter");
    openedFilters.emplace_back(category ? category : "", page);
}
