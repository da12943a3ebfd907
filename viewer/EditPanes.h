#pragma once
// The editing mode's two panes: the edit panel, which holds the editing library's tool panel
// and cannot be closed by itself, and the preview pane (the editing library's CPreviewWnd,
// shared with the photo editor), which holds the before/after preview bar. Both are thin frames
// that make the library's window fill them.
//
// Threads: user-interface thread only.

#include "browser/panes/DockingShells.h"
#include "editing/EditMgr.h"
#include "editing/PreviewWnd.h"
#include "editing/panel/EditPanelDlg.h"
#include "editing/panel/EditPreviewBar.h"

#include <QDockWidget>

// Pane ids, bar-state names and captions (the preview's is string 765).
enum : UINT { kEditPanelPaneId = 109, kPreviewPaneId = 110 };
inline constexpr char kEditPanelName[] = "EditPanel";
inline constexpr char kPreviewPaneName[] = "EditPreview";
inline constexpr char kEditPanelCaption[] = "編輯";
inline constexpr char kPreviewPaneCaption[] = "預覽";

class CEditPanel : public CLumvexDockingControlBar {
public:
    enum : int { kMinWidth = 200, kMinHeight = 160 };
    CEditPanel(const QString& title, QWidget* parent);
    CEditPanelDlg* GetPanelDlg() { return &panel_; }
    QSize minimumSizeHint() const override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // In the pane's scroll area, which keeps it over the whole client area or scrolls it.
    CEditPanelDlg panel_;
};
