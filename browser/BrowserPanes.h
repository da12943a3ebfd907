#pragma once
// The browser frame's docking panes as the frame uses them. The panes' own content (trees,
// calendar, search form, property pages, preview, basket list, task list) belongs to the
// browser's second share; until it lands, each pane here is the docking shell with an empty
// content area and the few answers the frame asks of it: the selection summary and selected
// item of the trees, the calendar's view mode, the basket's entries, the properties pane's
// command map. Tests set those answers directly. The task pane is the real one (browser/taskpane).
//
// Threads: user-interface thread only.

#include "browser/panes/DockingShells.h"
#include "browser/taskpane/TaskPane.h"
#include "core/SelectionProperties.h"
#include "model/DirEntry.h"
#include "platform/ui/Commands.h"

#include <memory>
#include <string>
#include <vector>

// Pane ids (each also the command that shows or hides the pane).
enum : UINT {
    ID_PANE_FOLDERS = 2000,
    ID_PANE_ORGANISE = 2001,
    ID_PANE_PROPERTIES = 2002,
    ID_PANE_CALENDAR = 2004,
    ID_PANE_PREVIEW = 2005,
    ID_PANE_SEARCH = 2006,
    ID_PANE_IMAGE_BASKET = 2007,
};

// A standard pane: the shell with a content widget that takes the focus.
class CBrowserPane : public CLumvexDockingControlBar {
public:
    CBrowserPane(UINT id, const QString& title, QWidget* parent);
    UINT GetPaneId() const { return id_; }
    QWidget* Content() const { return content_; }
    // Whether the pane may take the keyboard focus now (visible, enabled).
    bool CanFocus() const;

private:
    UINT id_;
    QWidget* content_;
};

// A pane whose source has a selection summary (folder tree, category tree, image basket): the
// summary exists once the pane made its tree or list.
class CSelectionPane : public CBrowserPane {
public:
    using CBrowserPane::CBrowserPane;
    // Null until the tree or list exists.
    CSelectionProperties* GetSelectionProperties() { return hasSource_ ? &summary_ : nullptr; }
    void SetHasSource(bool has) { hasSource_ = has; }

private:
    bool hasSource_ = false;
    CSelectionProperties summary_{1};
};

class CFolderTreeBar : public CSelectionPane {
public:
    explicit CFolderTreeBar(QWidget* parent);
    // The drop-highlighted item, else the caret item; empty when none.
    DirEntryRefCountPtr GetSelectedEntry() const { return selected_; }
    DirEntryRefCountPtr GetFocusedFolder() const { return selected_; }
    void SetSelectedEntry(DirEntryRefCountPtr entry) { selected_ = std::move(entry); }

private:
    DirEntryRefCountPtr selected_;
};

// The category tree's selected item as the command states read it.
struct CategoryTreeItem {
    enum Kind : int { kHead = 0, kRating = 1, kImageWell = 2, kUncategorized = 3, kCategory = 4, kNone = -1 };
    int kind = kNone;
    int rating = 0;        // rating items: 0-5
    std::uint32_t attributes = 0; // categories: bit 0 locked
    std::string text;      // head items
};

class CCategoryTreeBar : public CSelectionPane {
public:
    explicit CCategoryTreeBar(QWidget* parent);
    CategoryTreeItem GetSelectedItem() const { return selected_; }
    void SetSelectedItem(CategoryTreeItem item) { selected_ = std::move(item); }

private:
    CategoryTreeItem selected_;
};

class CCalendarBar : public CBrowserPane {
public:
    explicit CCalendarBar(QWidget* parent);
    // 0 year, 1 month, 2 day.
    int GetViewMode() const { return viewMode_; }
    void SetViewMode(int mode) { viewMode_ = mode; }

private:
    int viewMode_ = 1;
};

class CSearchBar : public CBrowserPane {
public:
    explicit CSearchBar(QWidget* parent);
    const std::string& GetTemplate() const { return template_; }
    void SetTemplate(const std::string& text) { template_ = text; }

private:
    std::string template_;
};

// The properties pane gets every command first: its command map serves the ids it lists,
// whichever pane has the focus.
class CPropertyBar2 : public CBrowserPane, public CommandTarget {
public:
    explicit CPropertyBar2(QWidget* parent);
    // The frame closes: the pane keeps its own settings.
    void OnFrameClosing() { ++closings_; }
    int GetClosings() const { return closings_; }

private:
    int closings_ = 0;
};

class CPreviewBar : public CBrowserPane {
public:
    explicit CPreviewBar(QWidget* parent);
    void Reload() { ++reloads_; }
    int GetReloads() const { return reloads_; }

private:
    int reloads_ = 0;
};

class CImageBasketBar : public CSelectionPane {
public:
    explicit CImageBasketBar(QWidget* parent);
    const CDirRefTable& GetItems() const { return items_; }
    CDirRefTable& Items() { return items_; }
    const CDirRefTable& GetSelected() const { return selected_; }
    CDirRefTable& Selected() { return selected_; }
    DirEntryRefCountPtr GetFocusedItem() const { return focused_; }
    void SetFocusedItem(DirEntryRefCountPtr entry) { focused_ = std::move(entry); }

private:
    CDirRefTable items_;
    CDirRefTable selected_;
    DirEntryRefCountPtr focused_;
};
