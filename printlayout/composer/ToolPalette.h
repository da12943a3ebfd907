#pragma once
// The tool palette: one two-state button per tool type of the engine's tool libraries
// (command 500 + type). A tool is placed by dragging its button onto a page; afterwards the
// palette falls back to its first tool unless the tool was made sticky (a double-click on its
// button, or Ctrl held at the drop).
//
// User-interface thread only.

#include <QPoint>
#include <QToolBar>

class CPage;
class CToolManager;
class QActionGroup;

enum : int { ID_TC_TOOL_FIRST = 500 };

class ToolPaletteBar : public QToolBar {
public:
    // The icon size comes from "TP Large Icons" (default large) and goes back there when the
    // palette is destroyed.
    explicit ToolPaletteBar(QWidget* parent = nullptr);
    ~ToolPaletteBar() override;

    bool LargeIcons() const { return largeIcons_; }
    void SetLargeIcons(bool large);

    // One button per tool type of manager, the first pressed, showing the type's icon (its name
    // when it has none); false when there is none.
    bool Fill(CToolManager& manager);
    // The 0-based type of the pressed button; -1 when none.
    int ChosenTool() const;
    bool IsSticky() const { return sticky_; }
    // Presses the first button unless the chosen tool is sticky.
    void SelectFirstTool();
    QWidget* Button(int type) const;

    // Places a tool of the chosen type with its top left corner at point (the page window's
    // pixels); nothing outside the drawn page. True when a tool was placed.
    bool PlaceTool(CPage& page, QPoint point);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int TypeOf(QObject* button) const;
    // The drop: the page under the pointer takes the tool.
    void Drop(QPoint global, bool ctrl);

    CToolManager* manager_ = nullptr;
    QActionGroup* group_;
    bool sticky_ = false;
    bool largeIcons_ = true;
};
