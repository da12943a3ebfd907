#pragma once
// A window for the painting tools in the benchmarks: it holds the picture, shows nothing, and
// takes committed pictures as the editor window does.

#include "photoeditor/tools/DrawingTool.h"
#include "editing/view/SelectionMask.h"
#include "imaging/Dib.h"

#include <string>

namespace benchtools {

class BenchToolHost : public IToolHost {
public:
    ~BenchToolHost() override { DeleteDib(picture); }
    ToolSettings& ToolSettingsRecord() override { return settings; }
    COLORREF ToolForegroundColor() const override { return foreground; }
    COLORREF ToolBackgroundColor() const override { return 0xFFFFFF; }
    void PickToolForegroundColor(COLORREF colour) override { foreground = colour; }
    void PickToolBackgroundColor(COLORREF) override {}
    const Dib* ToolPicture() const override { return picture; }
    SelectionMask* ToolSelection() const override { return nullptr; }
    void ShowOnCanvas(Dib*) override {}
    void GetCanvasZoom(int* num, int* den) const override { *num = *den = 1; }
    void InvalidateCanvas(const RECT*, bool) override {}
    void CommitToolPicture(Dib* committed, const RECT&, const std::string&) override
    {
        DeleteDib(picture);
        picture = committed;
        ++commits;
    }
    void CommitToolSelection(std::unique_ptr<SelectionMask>, const std::string&) override {}
    void StartToolTimer(int) override {}
    void StopToolTimer() override {}
    void SetToolBusyCursor(bool) override {}
    std::string ToolText(UINT id) const override { return std::to_string(id); }

    ToolSettings settings;
    COLORREF foreground = 0x0000FF;
    Dib* picture = nullptr;
    int commits = 0;
};

} // namespace benchtools
