#pragma once
// A window for the painting tools without a window: it holds the picture, records what the
// canvas was asked to show and repaint, and installs committed pictures as the window would.

#include "editing/view/SelectionMask.h"
#include "imaging/Dib.h"
#include "photoeditor/tools/DrawingTool.h"

#include <optional>
#include <string>
#include <vector>

class FakeToolHost : public IToolHost {
public:
    ~FakeToolHost() override { DeleteDib(picture); }

    void SetPicture(Dib* owned)
    {
        DeleteDib(picture);
        picture = owned;
    }

    ToolSettings& ToolSettingsRecord() override { return settings; }
    COLORREF ToolForegroundColor() const override { return foreground; }
    COLORREF ToolBackgroundColor() const override { return background; }
    void PickToolForegroundColor(COLORREF colour) override { foreground = colour; }
    void PickToolBackgroundColor(COLORREF colour) override { background = colour; }
    const Dib* ToolPicture() const override { return picture; }
    SelectionMask* ToolSelection() const override { return selection.get(); }
    void ShowOnCanvas(Dib* shown) override { canvas = shown ? shown : picture; }
    void GetCanvasZoom(int* num, int* den) const override
    {
        *num = zoomNum;
        *den = zoomDen;
    }
    void InvalidateCanvas(const RECT* rect, bool) override
    {
        invalidated.push_back(rect ? std::optional<RECT>(*rect) : std::nullopt);
    }
    void CommitToolPicture(Dib* committed, const RECT& rect, const std::string& description) override
    {
        SetPicture(committed);
        canvas = picture;
        commits.push_back(Commit{rect, description});
    }
    // None makes an empty selection of the picture's size, as the window does.
    void CommitToolSelection(std::unique_ptr<SelectionMask> made, const std::string& description) override
    {
        if (!made && picture) {
            made = std::make_unique<SelectionMask>();
            made->Init(picture->GetWidth(), picture->GetHeight());
        }
        selection = std::move(made);
        commits.push_back(Commit{RECT{}, description});
    }
    void StartToolTimer(int milliseconds) override { timer = milliseconds; }
    void StopToolTimer() override { timer = 0; }
    void SetToolBusyCursor(bool) override {}
    std::string ToolText(UINT id) const override { return std::to_string(id); }
    void ShowToolMessage(UINT id) override { messages.push_back(id); }
    void SetToolStatus(const std::string& text, bool highlighted) override
    {
        status = text;
        statusHighlighted = highlighted;
    }

    struct Commit {
        RECT rect;
        std::string description;
    };

    ToolSettings settings;
    COLORREF foreground = 0x000000;
    COLORREF background = 0xFFFFFF;
    Dib* picture = nullptr;
    Dib* canvas = nullptr;
    std::unique_ptr<SelectionMask> selection;
    int zoomNum = 1;
    int zoomDen = 1;
    int timer = 0;
    std::vector<UINT> messages;
    std::string status;
    bool statusHighlighted = false;
    std::vector<std::optional<RECT>> invalidated;
    std::vector<Commit> commits;
};
