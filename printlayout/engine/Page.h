#pragma once
// The base of every page type: a window that holds tools in z-order (index 0 at the back),
// their selection and rings, the page size and margins, the rectangles it draws into and the
// undo hooks a page type fills.
//
// Every index a caller passes is checked: an index outside the tools or the styles is
// answered with null or 0, never by throwing through the event loop.
//
// Draw qualities: 0 and 6 print (background and tools in the print rectangle), 1 the editing
// view (outlined page, margins when shown, selection marks), 2 the editing view with the grid,
// 3 a preview, 4 a preview on white whatever the background, 5 nothing, 7 the finished page
// in the print rectangle.
//
// A page owns its tools. A page and its tools are used on the user-interface thread only.

#include "printlayout/engine/Dimensions.h"
#include "printlayout/engine/PlugIn.h"

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <memory>
#include <vector>

class CPageManager;
class CTool;
class QMouseEvent;
class QPainter;

// The grid, ruler and margin settings of a page manager, which every page of it draws with.
struct CLayoutSettings {
    int showGrid = 0;
    int snapToGrid = 0;
    int showMargin = 0;
    int usePrinterMargin = 0;
    int showRulers = 1;
    // 1: the editor marks each tool with its place in the stacking order (1 the bottom one).
    int showZOrder = 0;
    CPageDim grid{0.25, 0.25, 1};
    QColor gridColor{192, 192, 192};
    QColor marginColor{255, 0, 0};
};

class CPage : public QWidget, public CPlugIn {
public:
    CPage();
    ~CPage() override;

    CPageManager* GetPageManager() const { return manager_; }
    // The manager's settings are read at every drawing; null stands for the defaults.
    void SetPageManager(CPageManager* manager, const CLayoutSettings* settings)
    {
        manager_ = manager;
        settings_ = settings;
    }
    const CLayoutSettings& GetLayoutSettings() const;

    // Makes the page a child window of parent; 1, or 0 without a parent.
    virtual int Create(QWidget* parent);

    // Size and styles. The base page has no styles of its own.
    const CPageDim& GetPageDim() const { return dim_; }
    void SetPageDim(const CPageDim& dim) { dim_ = dim; }
    virtual int GetNumStyles() const { return 0; }
    // Copies style index's name into buffer; 0 for an index outside the styles.
    virtual int GetStyleNameAt(int index, char* buffer, int size) const;
    // 1, or 0 (nothing changed) for an index outside the styles.
    virtual int SetCurrentStyle(int index);
    virtual int GetCurrentStyle() const { return currentStyle_; }
    // The margins; page types that follow the printer refresh them here first.
    virtual const CMarginDim& GetMargins() { return margins_; }
    void SetMargins(const CMarginDim& margins) { margins_ = margins; }
    // The current style's name copied into buffer (cut to size; "" without styles); buffer.
    virtual char* GetName(char* buffer, int size);
    virtual char* GetStyleName(char* buffer, int size) { return GetName(buffer, size); }
    // Takes what a page made from a template keeps of it: the margins and restriction.
    virtual void GetTemplateData(CPage* page);
    // Takes the settings of another page of the same type; 1, or 0 when it cannot.
    virtual int CopyFromPage(CPlugIn* other) { return 0; }
    // The page's own settings dialog; 1 after OK, 0 after Cancel or without one.
    virtual int ShowPropertiesDialog() { return 0; }
    // Tools may be placed only inside the restriction rectangle when it is not empty.
    void SetRestrictionRect(const CToolDim& rect) { restriction_ = rect; }
    const CToolDim& GetRestrictionRect() const { return restriction_; }

    // Tools.
    // The page takes the tool (front-most); 0 when it is null or already on a page.
    int AddTool(CTool* tool);
    int GetNumTools() const { return static_cast<int>(tools_.size()); }
    CTool* GetToolAt(int index) const;
    // -1 when the tool is not on this page.
    int GetToolIndex(const CTool* tool) const;
    // Takes the tool off the page: destroys it when destroy is non-zero, else hands it to the
    // caller. 0 when it is not on this page.
    int RemoveTool(CTool* tool, int destroy);
    void DeleteAllTools();
    void DeleteSelectedTools();
    virtual void PageHasChanged(int redraw);
    bool IsModified() const { return modified_; }

    // The tool the user acted on last: the one pressed on the page or selected last, while it
    // stays selected and on the page; null when there is none.
    CTool* GetFocussedTool() const { return focussed_; }
    void SetFocussedTool(CTool* tool);
    // The front-most tool whose rectangle holds the point (pixels of the page window); null
    // when none does.
    CTool* ToolAt(QPoint point) const;

    // Z-order; each 1, or 0 when the tool is not on this page.
    int MoveToolToFront(CTool* tool);
    int MoveToolToBack(CTool* tool);
    int MoveToolForward(CTool* tool);
    int MoveToolBack(CTool* tool);

    // Selection and rings.
    int GetNumSelected() const;
    void SelectAll(int select);
    // Selects every member of the rings of the selected tools.
    void SelectLinked();
    // The real rectangle around the selected tools; false when none is selected.
    bool FindSelectedToolsRect(double& left, double& top, double& right, double& bottom) const;
    // Two or more selected tools that are not all in one ring can be linked.
    bool IsLinkAvailable() const;
    bool IsUnlinkAvailable() const;
    // Links the selected tools into one ring, or takes each selected tool out of its ring; 1
    // when done, 0 when the page refuses (nothing to link or unlink, or a page type's rule).
    virtual int OnLink();
    virtual int OnUnlink();

    // Alignment to the rectangle around the selection; sizes follow the first selected tool
    // in page order. Each answers the number of tools moved or sized. Centring puts the tools'
    // middles on the middle of the rectangle around them, a tool selected alone on the middle of
    // the page.
    int LeftAlignSelectedTools();
    int RightAlignSelectedTools();
    int TopAlignSelectedTools();
    int BottomAlignSelectedTools();
    int CenterHorizontalSelectedTools();
    int CenterVerticalSelectedTools();
    int WidthAlignSelectedTools();
    int HeightAlignSelectedTools();
    int SizeAlignSelectedTools();
    // Abutting: in order along the axis, each tool is put against the one before it (the
    // first stays).
    int AbutLeftToRight();
    int AbutRightToLeft();
    int AbutTopToBottom();
    int AbutBottomToTop();
    // Equal gaps between three or more selected tools, the outer two staying.
    int SpaceHorizontalSelectedTools();
    int SpaceVerticalSelectedTools();

    // Pixels and rectangles. The view says its size; the page fits itself into it.
    virtual void ViewHasSized(int width, int height);
    QRect GetPageDrawRect() const { return drawRect_; }
    void SetPagePrintRect(const QRect& rect) { printRect_ = rect; }
    // The draw rectangle moved to the origin when no print rectangle was set.
    QRect GetPagePrintRect() const;
    // Pixels per real unit of the draw rectangle, and real units per pixel.
    double GetPixelToUnitWidthRatio() const;
    double GetPixelToUnitHeightRatio() const;
    double GetUnitToPixelWidthRatio() const;
    double GetUnitToPixelHeightRatio() const;
    // A dimension for the tool at the pixel point (relative to the page's corner), of the
    // tool's own size, moved inside the page.
    void CalculateCreationPosAndSize(const CTool* tool, QPoint point, CToolDim& out) const;

    // Drawing.
    void Draw(int quality, QPainter& painter);
    virtual void DrawPage(int quality, QPainter& painter);
    virtual void DrawMargin(int quality, QPainter& painter);
    virtual void DrawGrid(int quality, QPainter& painter);
    virtual void DrawTools(int quality, QPainter& painter);
    void DrawZOrder(QPainter& painter);
    void SetPageFocus(bool focus) { focus_ = focus; }
    bool HasPageFocus() const { return focus_; }
    QColor GetFocussedToolColor() const { return QColor(0, 0, 255); }

    // Undo hooks, filled by page types.
    virtual int SaveUndoState() { return 0; }
    virtual int StepUndo(int back) { return 0; }
    int Undo() { return canUndo_ ? StepUndo(1) : 0; }
    int Redo() { return canRedo_ ? StepUndo(0) : 0; }
    // Sets the undo-recording state (non-zero: nothing is recorded) and answers it.
    int DisableUndo(int disable) { return undoDisabled_ = disable; }
    int GetUndoDisabled() const { return undoDisabled_; }
    bool CanUndo() const { return canUndo_; }
    bool CanRedo() const { return canRedo_; }

    // The page's property view: a page type makes its view, stores it (SetPropertiesView) and
    // calls these, which place it at the top of parent below size's height and grow size by
    // the view's size. The page owns the view until it is released. Null without a view.
    virtual QWidget* CreatePropertiesFormView(QWidget* parent, QSize& size);
    virtual QWidget* CreatePropertiesFormViewLimited(QWidget* parent, QSize& size);
    virtual void ReleasePropertiesFormView();
    QWidget* GetPropertiesView() const { return propertiesView_.data(); }
    void SetPropertiesView(QWidget* view) { propertiesView_ = view; }
    // The view ended with OK or Cancel; the host follows the page's changes from here.
    virtual void OnViewOK() {}
    virtual void OnViewCancel() {}
    // The view is built again in the same place (the choices it offers changed).
    virtual void OnViewRestart();

    // The pictures of the page's tools changed (the host's picture commands and styles): the
    // page counts as changed and is drawn again.
    virtual void AfterImageChange();

    // The clipboard, filled by page types.
    virtual void CutSelection() {}
    virtual void CopySelection() {}
    virtual void PasteSelection() {}
    virtual void DuplicateSelection() {}

    CXMLTreeNode* BuildXMLTreeNode(int kind) override;
    // Replaces the tools with those of a tree the base page wrote ("Page"); 1, or 0 for another
    // tree. With a parent the page becomes its child window.
    virtual int LoadFromXMLTreeNode(const CXMLTreeNode* tree, QWidget* parent);

protected:
    // Makes the tools of the tree's "ToolList" through the tool manager, each group a ring;
    // tools that cannot be made are left out. The number made.
    int ReadToolList(const CXMLTreeNode& root);
    void paintEvent(QPaintEvent* event) override;
    // A press of the left button on a tool selects it (with Ctrl held it is added to the
    // selection, or taken out) and focuses it; on no tool it clears the selection.
    void mousePressEvent(QMouseEvent* event) override;
    void SetUndoAvailability(bool canUndo, bool canRedo)
    {
        canUndo_ = canUndo;
        canRedo_ = canRedo;
    }
    // The rectangle a quality draws into.
    QRect TargetRect(int quality) const;

private:
    std::vector<CTool*> Selected() const;
    int MoveTool(CTool* tool, int to);

    CPageManager* manager_ = nullptr;
    const CLayoutSettings* settings_ = nullptr;
    CPageDim dim_{8.5, 11.0, 1};
    CMarginDim margins_;
    CToolDim restriction_;
    int currentStyle_ = 0;
    std::vector<std::unique_ptr<CTool>> tools_;
    QRect drawRect_;
    QRect printRect_;
    bool focus_ = false;
    bool modified_ = false;
    bool canUndo_ = false;
    bool canRedo_ = false;
    int undoDisabled_ = 0;
    QPointer<QWidget> propertiesView_;
    bool limitedView_ = false;
    CTool* focussed_ = nullptr;
};
