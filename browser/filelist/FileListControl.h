#pragma once
// FileListControl: the list window of every file list (the browser's, the image basket's, the
// lists of dialogs and wizards); it implements CFileListCtrl for its controller. It holds no
// items: the count, texts, icons, columns and options come from the controller, and the
// thumbnail cells are drawn by the embedded ThumbListPainter.
//
// The views, by the controller's view mode ("FLStyle"):
// - 0 thumbnails, 3 icons, 4 tiles and the filmstrip (mode 0 with "FilmstripMode"): a grid of
//   our own over a scroll area; cells are placed by arithmetic and only the cells that meet
//   the exposed area are painted. Keys, Shift and Ctrl clicks and range selection are the
//   control's own here.
// - 1 details and 5 thumbnails+details: a tree view with uniform rows and a movable header;
//   2 list: a list view of uniform items. Both keep their own keys and clicks.
// All three views show one model that answers only the count and asks the controller at
// paint time, and share one selection model, so a change of mode keeps the selection.
//
// Also: in-place rename over the painter's label rectangle, type-ahead search, hot tracking
// while Ctrl is held, Ctrl+wheel zoom, the busy indicator, the empty-list text and the drop
// target bound to the controller. The visible range after each scroll or resize is the fetch
// thread's cache hint, and a thumbnail that arrives (message 32771) repaints only its cell.
//
// The controller owns the control (it creates it with Create and destroys it); the control
// keeps a plain pointer back and never frees it. Each control owns its cell geometry.
//
// Threads: the user-interface thread; the fetch thread only posts to the window's handle.

#include "browser/filelist/FileListCtrl.h"
#include "browser/filelist/FileListResources.h"
#include "browser/filelist/ThumbListPainter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageList.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class CEZSnakeCtrl;
class CFileListControllerBase;
class CMyDropTarget;
class FileListModel;
class QAbstractItemView;
class QItemSelectionModel;
class QStackedLayout;
class QTimer;
class ThumbGridView;
class DetailsView;
class ListModeView;

// Messages of the list window.
enum : UINT {
    WM_FILELIST_RELOAD = 1025,
};

// Item states the list keeps beside the selection and the focus.
enum : UINT {
    LVIS_DROPHILITED = 0x8,
    LVIS_CUT = 0x4,
};

class FileListControl : public QWidget, public CFileListCtrl, public MessageHandler, public IdleClient {
public:
    FileListControl();
    ~FileListControl() override;

    // Stores the controller, builds the views as a child of the parent (with a sunken frame
    // when clientEdge) and applies the controller's view mode and column order. id is the
    // window's object name.
    bool Create(QWidget* parent, UINT id, CFileListControllerBase* controller, bool clientEdge);

    // ---- CFileListCtrl
    HWND GetSafeHwnd() override;
    int GetItemCount() override { return count_; }
    bool IsItemSelected(int item) override;
    void SetItemSelected(int item, bool selected) override;
    int GetFocusedItem() override;
    void SetFocusedItem(int item) override;
    void EnsureVisible(int item) override;
    // With Shift held: selects from the anchor to the item (without Ctrl, only those) and
    // answers true; otherwise the item becomes the anchor (false).
    void SelectRange(int item) override { DoSelectRange(item); }
    void SetSelectionAnchor(int item) override { anchor_ = item; }
    void SetSelectionMark(int item) override { anchor_ = item; }
    int GetTopIndex() override;
    int GetItemsPerRow() override { return itemsPerRow_; }
    int GetRowsPerPage() override { return rowsPerPage_; }
    bool IsItemInClientArea(int item) override { return IsItemVisible(item); }
    void RedrawItem(int item, bool now) override;
    void RedrawWindow() override;
    void Reload(int focusedItem) override;
    bool GetItemBounds(int item, RECT* bounds) override;
    int GetItemSpacing() override;
    bool IsReportOrListView() override;
    void PaintInsertMark(const RECT (&parts)[3], bool erase) override;
    void SetEmptyTextId(int textId) override;
    void SetFocus() override;
    void OnIdle() override;
    void AutoSizeAllColumns() override;
    void StoreColumnOrder() override;
    bool IsEditingLabel() override;
    int HitTest(POINT point) override;
    bool IsOnHeader(POINT point) override;
    POINT ClientToScreen(POINT point) override;
    bool IsF10Down() override { return f10Down_; }

    // ---- The control's own operations
    // The item count afresh from the controller (rows added or removed keep the selection).
    void UpdateItemCount() override;
    void UpdateItemCountAppended() override;
    void ApplyViewMode() override;
    void ChangeViewMode();
    void OptionsChanged() override;
    void UpdateColumnHeaders(bool rebuild) override;
    void AutoSizeColumn(int column);
    // Clears the state bits (LVIS_CUT, LVIS_DROPHILITED) on every item, or on the items of
    // the visible pages only.
    bool ClearItemStates(UINT mask, bool visibleOnly) override;
    void SetItemState(int item, UINT mask, UINT state) override;
    UINT GetItemState(int item, UINT mask) const override;
    void ShowBusyIndicator(bool show) override;
    bool DoSelectRange(int item);
    // The picture cell of the item in the viewport's coordinates.
    RECT GetThumbnailRect(int item);
    SIZE GetCellSize();
    RECT GetOverlayAreaRect() override;
    bool IsItemVisible(int item);
    // A key of the thumbnail and tiles modes: the new focused item (-1 for an empty list).
    static int MoveFocusTarget(int key, int from, int rows, int perRow, int count, bool filmstrip);
    int MoveFocus(int key, int from);
    // Opens the in-place editor on the item; false when the item may not be renamed.
    bool EditLabel(int item) override;
    void CancelLabelEdit() override { EndLabelEdit(true); }
    POINT GetLastPressPoint() override { return POINT{lastClick_.x(), lastClick_.y()}; }
    void ScrollToOrigin() override;
    // Ends the rename with the text (cancelled: nothing changes); true when the file was
    // renamed.
    bool EndLabelEdit(bool cancelled);
    QLineEdit* GetEditControl() const { return editor_; }
    // The item at a point of the current view's viewport, -1 for none.
    int HitTestItem(QPoint point);
    CFileListControllerBase* GetController() const { return controller_; }
    // The widget that shows the items in the current mode (its viewport receives input).
    QAbstractScrollArea* CurrentView() const;
    // The clock of type-ahead, in milliseconds (tests give their own).
    void SetClock(std::function<qint64()> clock) { clock_ = std::move(clock); }
    // Cells painted since the control was made (every view), for repaint checks.
    long long PaintedCells() const { return paintedCells_; }
    ThumbListPainter& Painter() { return painter_; }
    // The prefix typed so far.
    const std::string& TypeAheadPrefix() const { return prefix_; }

    // ---- IdleClient: the controller's idle step.
    BOOL OnIdle(LONG count) override;
    LRESULT WindowProc(Message& message) override;

    // ---- Input, shared by the views (answers true when taken)
    bool HandleKeyPress(QKeyEvent* event);
    bool HandleKeyRelease(QKeyEvent* event);
    bool HandleMousePress(QMouseEvent* event);
    bool HandleMouseMove(QMouseEvent* event);
    bool HandleRightRelease(QMouseEvent* event);
    bool HoldContextMenu();
    bool HandleWheel(QWheelEvent* event);
    void HandleDoubleClick();
    // The point in the control's own coordinates (the list's client area).
    void HandleContextMenu(QPoint point);
    // Shift+F10: the menu of the focused item.
    void ShowKeyboardContextMenu();
    void HandleMouseLeave();
    void HandleFocus(bool in);
    // Paints the grid's cells that meet the exposed rectangle.
    void PaintGrid(QPainter& painter, const QRect& exposed);
    // Paints the empty text over a viewport when the list has no items; true when it did.
    bool PaintEmptyText(QPainter& painter, QWidget* viewport);
    void PaintDetailsRow(QPainter& painter, int item, int column, const QRect& rect, bool selected);
    // The insertion mark of a drag reorder over whichever view shows the items.
    void PaintInsertMarkOver(QPainter& painter);
    // The item's small icon, with the shortcut arrow when the item is a shortcut and the
    // controller shows the arrow; null when the item has no icon.
    QPixmap SmallIconPixmap(int item);
    void DrawShortcutOverlay(QPainter& painter, int item, const QRect& icon);
    void CountPaintedCell() { ++paintedCells_; }
    void OnScrolled();
    bool InThumbnailGrid() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class ThumbGridView;

    // Shows the view of the controller's mode with its geometry (the mode-change flag set);
    // false for a mode without a view.
    bool ShowModeView();
    void AttachView(QAbstractItemView* view, bool attach);
    void UpdateLayout();
    void UpdateGridGeometry();
    void CountItems(bool appended);
    // The widest text of the column over the rows [first, last), at least widest.
    int MeasureColumn(int column, int first, int last, int widest);
    void UpdateIconSpacing();
    void RecomputePageSize();
    QRect ItemRect(int item) const;
    int GridStepX() const;
    int GridStepY() const;
    void SendCacheHint();
    void RunTypeAhead();
    void SetHotItem(int item);
    void ReopenEditorSoon();
    UINT CellFlags(int item);
    COLORREF ViewBackground();
    QPoint ViewportOrigin() const;
    void SelectOnly(int item);
    void CreateFonts();

    CFileListControllerBase* controller_ = nullptr;
    QFont infoFont_, labelFont_;
    TEXTMETRIC labelMetrics_, infoMetrics_;
    ImageList overlays_;
    ThumbListPainter painter_;
    CMyDropTarget* dropTarget_ = nullptr;

    FileListModel* model_ = nullptr;
    QItemSelectionModel* selection_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    ThumbGridView* grid_ = nullptr;
    DetailsView* details_ = nullptr;
    ListModeView* list_ = nullptr;
    QPointer<QLineEdit> editor_;
    int editItem_ = -1;
    CEZSnakeCtrl* busy_ = nullptr;
    QTimer* busyTimer_ = nullptr;
    QTimer* reopenTimer_ = nullptr;

    int count_ = 0;
    // The auto-sized columns' widest texts over the first autoSized_ rows (-1: to be measured
    // afresh), so that appended rows are measured alone.
    std::vector<int> autoWidths_;
    int autoSized_ = -1;
    int mode_ = 0;
    bool filmstrip_ = false;
    SIZE cellSize_{0, 0};
    SIZE spacing_{0, 0};
    int itemsPerRow_ = 1, rowsPerPage_ = 1;
    QPoint lastClick_;
    bool modeChanging_ = false;
    bool shiftDown_ = false;
    Qt::KeyboardModifiers modifiers_;
    int anchor_ = 0;
    int hotItem_ = -1;
    QPoint lastHotCursor_{-1, -1};
    int emptyTextId_ = int(IDS_NO_ITEMS_TO_DISPLAY);
    bool emptyTextShown_ = false;
    bool selectionChanged_ = false;
    bool labelEditing_ = false;
    std::string prefix_;
    std::size_t processedPrefix_ = 0;
    qint64 lastChar_ = -1;
    std::function<qint64()> clock_;
    std::unordered_map<int, UINT> states_;
    long long paintedCells_ = 0;
    QPoint dragStart_{-1, -1};
    // A right-button press on a selected item: a move past the drag distance drags the
    // selection (the drop then offers its menu); a release without one opens the context menu,
    // which the press of this platform would have opened at once.
    QPoint rightDragStart_{-1, -1};
    bool contextMenuHeld_ = false;
    RECT insertMark_[3]{};
    bool insertMarkShown_ = false;
    bool f10Down_ = false;
};
