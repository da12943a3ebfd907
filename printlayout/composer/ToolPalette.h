#pragma once
// The tool palette: the pointer first, then one two-state button per tool type of the engine's
// tool libraries (button n has command 500 + n and stands for tool type n - 1). A tool is
// placed by dragging its button onto a page, or by choosing it and clicking on the page;
// afterwards the palette falls back to the pointer unless the tool was made sticky (a
// double-click on its button, or Ctrl held at the drop or click).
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

    // The pointer, pressed, then one button per tool type of manager showing the type's icon
    // (its name when it has none); false when manager has no tool type.
    bool Fill(CToolManager& manager);
    // The 0-based index of the pressed button (0 the pointer); -1 when none.
    int ChosenTool() const;
    // The tool type of the pressed button; -1 for the pointer or none.
    int ChosenToolType() const;
    bool IsSticky() const { return sticky_; }
    // Presses the pointer unless the chosen tool is sticky.
    void SelectFirstTool();
    // The button at a palette index (0 the pointer).
    QWidget* Button(int index) const;

    // Places a tool of the chosen type with its top left corner at point (the page window's
    // pixels); nothing outside the drawn page. True when a tool was placed.
    bool PlaceTool(CPage& page, QPoint point);
    // A click or drop at point: places the chosen tool, then falls back to the pointer unless
    // ctrl makes the tool sticky. False with the pointer chosen or nothing placed.
    bool PlaceChosenTool(CPage& page, QPoint point, bool ctrl);
    // The pointer over page shows the placement cursor of the chosen tool type; with the
    // pointer chosen a placement cursor set before is taken back.
    void ShowPlacementCursor(CPage& page) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddButton(const QString& name, const QIcon& icon);
    int TypeOf(QObject* button) const;
    // The drop: the page under the pointer takes the tool.
    void Drop(QPoint global, bool ctrl);

    CToolManager* manager_ = nullptr;
    QActionGroup* group_;
    bool sticky_ = false;
    bool largeIcons_ = true;
};
