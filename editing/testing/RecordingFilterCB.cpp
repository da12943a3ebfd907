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
