#pragma once
// CPreviewWnd: the docking pane that holds the editing library's before/after preview bar. The
// bar fills the pane; showing or hiding the pane tells the editing manager the bar drives, so
// that it renders the after-view only while someone can see it.
//
// Threads: user-interface thread only.

#include "editing/panel/EditPreviewBar.h"

#include <QDockWidget>

// Derived from the plain dock widget, not a program's pane base.
class CPreviewWnd : public QDockWidget {
public:
    // name: the pane's object name, under which the host keeps its bar state.
    CPreviewWnd(const QString& title, const char* name, QWidget* parent);
    CEditPreviewBar* GetPreviewBar() { return &bar_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void TellOwner(bool visible);
    CEditPreviewBar bar_;
};
