#pragma once
// The tool options bar of an editor window, CToolOptionsBar: one option page (CToolDlg) at a time
// for the current tool kind, editing the window's current settings record, most with the colour
// panel. The bar holds the two paint colours and exchanges the record with the process-wide
// table of one saved record per page, so that every tool keeps its own width, opacity and so on
// while the blend mode and the fill threshold stay shared by all.
//
// Threads: the editor window's user-interface thread; the page table is shared by the windows of
// the process, which all live on that thread.

#include "photoeditor/Settings.h"
#include "platform/base/Types.h"

#include <QWidget>

#include <functional>
#include <string>

class CColorOptionsDlg;
struct Dib;

// What a page asks of its window.
struct ToolPageHooks {
    // Whether the current tool's blend and opacity controls apply to pictures of that format.
    std::function<bool(int pixelFormat)> canBlend;
    // A brush width changed: the brush outline follows.
    std::function<void()> brushWidthChanged;
    // Opacity or blend mode changed: a floating selection is shown again.
    std::function<void()> toolDisplayChanged;
    // The Done button: back to the hand tool.
    std::function<void()> done;
    // The palette editor of a palette picture.
    std::function<void()> editPalette;
};

class CToolDlg : public QWidget {
public:
    enum : int { kAdditive = 2031, kFilled = 2113, kColourPlaceholder = 2514, kDone = 2528, kCloneStatus = 2321 };

    CToolDlg(int page, ToolSettings* settings, const ToolPageHooks& hooks, QWidget* parent);

    int PageIndex() const { return page_; }
    // The controls show the record's values; the additive check box follows the picture's depth.
    void UpdateControls();
    void SetImage(const Dib* picture);
    // The tool's name: the fourth line-feed field of its command's text, empty when there is none.
    std::string GetToolName() const;
    CColorOptionsDlg* ColourPanel() const { return panel_; }
    // The clone tool's status text, red while it has a source point.
    void SetCloneStatus(const std::string& text, bool hasSource);

private:
    struct Value;
    void AddValue(const Value& value);
    void AddCheck(int id, int ToolSettings::*field, const char* text, bool tristate);
    void AddCombo(int id, int ToolSettings::*field, std::initializer_list<const char*> items, const char* label);
    void AddDone();
    void ApplyLineEndRule();
    void ValueTyped(const Value& value, const QString& text);

    int page_;
    ToolSettings* settings_;
    ToolPageHooks hooks_;
    const Dib* picture_ = nullptr;
    bool created_ = false;
    CColorOptionsDlg* panel_ = nullptr;
    std::vector<Value> values_;
};

class CToolOptionsBar : public QWidget {
public:
    explicit CToolOptionsBar(const ToolPageHooks& hooks, QWidget* parent = nullptr);
    ~CToolOptionsBar() override;

    void SetSettings(ToolSettings* settings);
    // The page of that index (0..17) in place of the current one, with the records exchanged.
    void ShowPage(int index);
    int CurrentPage() const { return index_; }
    CToolDlg* Page() const { return page_; }
    void SetImage(const Dib* picture);
    // Burn paints black and dodge white whatever the bar holds.
    COLORREF GetForegroundColor() const;
    COLORREF GetBackgroundColor() const;
    void SetForegroundColor(COLORREF colour);
    void SetBackgroundColor(COLORREF colour);
    void EnableBlendControls(bool on);
    void EnableFeatherControls(bool on);
    // The title with the page's tool name.
    const std::string& Caption() const { return caption_; }

private:
    ToolPageHooks hooks_;
    ToolSettings* settings_ = nullptr;
    CToolDlg* page_ = nullptr;
    int index_ = -1;
    COLORREF background_ = 0x000000;
    COLORREF foreground_ = 0xFFFFFF;
    const Dib* picture_ = nullptr;
    std::string captionBase_;
    std::string caption_;
};

// Copies every field but "BlendMode" and "FloodFillThreshold", which all tools share.
void CopyPageSettings(const ToolSettings& from, ToolSettings& to);
