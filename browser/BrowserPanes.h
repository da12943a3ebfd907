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
#include "core/Observer.h"
#include "core/SelectionProperties.h"
#include "model/DirEntry.h"
#include "platform/ui/Commands.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CFolderTreeCtrl;
class CTreeCtrlSelector;
class IViewFilterBrowser;
class QLineEdit;
class QRect;

// Pane ids (each also the command that shows or hides the pane).
enum : UINT {
    ID_PANE_FOLDERS = 2000,
    ID_PANE_ORGANISE = 2001,
    ID_PANE_PROPERTIES = 2002,
    ID_PANE_CALENDAR = 2004,
    ID_PANE_PREVIEW = 2005,
    ID_PANE_SEARCH = 2006,
    ID_PANE_IMAGE_BASKET = 2007,
    ID_IMPORT_AMBRYX_INDEX = 2226,
};

// A standard pane: the shell with a content widget that takes the focus.
class CBrowserPane : public CLumvexDockingControlBar {
public:
    CBrowserPane(UINT id, const QString& title, QWidget* parent);
    UINT GetPaneId() const { return id_; }
    QWidget* Content() const { return content_; }
    // Whether the pane may take the keyboard focus now (visible, enabled).
    bool CanFocus() const;

    // The stand-in content's side of the frame's commands: each operation the frame asks of
    // the pane's content is recorded by its name, oldest first, and the content's yes-or-no
    // questions (its own command tests, its states) answer what was set, else no.
    void Record(const std::string& operation) { operations_.push_back(operation); }
    const std::vector<std::string>& GetOperations() const { return operations_; }
    int CountOperations(const std::string& operation) const;
    bool Answer(const std::string& question) const;
    void SetAnswer(const std::string& question, bool value);

private:
    UINT id_;
    QWidget* content_;
    std::vector<std::string> operations_;
    std::vector<std::pair<std::string, bool>> answers_;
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

// The easy-select strip's width beside a tree.
enum : int { kEasySelectWidth = 20 };

// Where a tree bar's strip and tree go in a content area of cx x cy: with the strip shown it
// takes the left 20 pixels; else the tree takes the whole width and the strip is not placed.
struct TreeBarLayout {
    bool placeStrip = false;
    int stripWidth = 0;
    int treeLeft = 0;
    int treeWidth = 0;
    int height = 0;
};
TreeBarLayout LayOutTreeBar(int cx, int cy, bool showStrip);

// Whether the Folders bar makes its tree when the bar is made: not when the view filter lists
// no folder and "StartInLastDir" is set (the first show makes it then).
bool MakesFolderTreeAtCreation(int filterFolderCount, bool startInLastDir);
// Whether the calendar bar makes its view when the bar is made: only with date ranges.
bool MakesCalendarAtCreation(int filterDateRangeCount);

// Imports the chosen index files in order: import(path, index, count, last) with indices 0 to
// n - 1 and count n; only the last import browses its disc.
void ImportIndexFiles(const std::vector<std::string>& paths,
                      const std::function<void(const std::string& path, int index, int count, bool last)>& import);

class CFolderTreeBar : public CSelectionPane, public Observer {
public:
    explicit CFolderTreeBar(QWidget* parent);
    // Detaches from the browser's observable: no notification reaches a bar that is gone.
    ~CFolderTreeBar() override;
    // The drop-highlighted item, else the caret item; empty when none.
    DirEntryRefCountPtr GetSelectedEntry() const;
    DirEntryRefCountPtr GetFocusedFolder() const { return GetSelectedEntry(); }
    void SetSelectedEntry(DirEntryRefCountPtr entry) { selected_ = std::move(entry); }

    // The browser whose panes the bar serves; the tree is made now unless it waits for the
    // bar's first show.
    void Attach(IViewFilterBrowser* browser);
    void CreateContent() override;
    // None while the content does not exist (or the context has no folder model).
    CFolderTreeCtrl* GetTree() const { return tree_; }
    CTreeCtrlSelector* GetStrip() const { return strip_; }
    bool IsObserving() const { return observed_ != nullptr; }
    // Leaves the browser's observable and lets the tree go with the folder model; the browser
    // calls it when it closes, while it still is an observable and before its context goes.
    void DetachFromBrowser();
    // Options changed (code 32 with 0x20): the strip's visibility, tooltip and the layout.
    bool Update(Observable* observable, void* hint) override;
    // Imports the Ambryx index files chosen in a file dialog (command 2226).
    void ImportAmbryxIndexFiles();

    // The bar's commands (new folder, shortcut, cut, copy, paste, delete, rename, exclude, by
    // the tree's command ids) run through the tree's own command calls; the operation's name
    // is recorded as well. Without a tree only the name is recorded. owner is the window the
    // command came from (the frame), for the dialogs that open.
    bool RunTreeCommand(UINT id, const std::string& operation, HWND owner = nullptr);
    // The tree's state rule for the command; without a tree the answer set for the question.
    bool IsTreeCommandEnabled(UINT id, const std::string& question) const;
    // The entries become shortcuts in Favorites (through the tree; recorded by name too).
    bool AddToFavorites(const CDirRefTable& entries);
    // The folder leaves the tree's selection, which is browsed again; false when the tree did
    // not hold it (without a tree: the answer set for "UncheckFolder", recorded when true).
    bool RemoveFolderFromSelection(const DirEntryRefCountPtr& folder);
    // Empties the tree's selection and browses nothing (recorded as "ClearChecks").
    void ClearAllFolders();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayOut();
    void ApplyStripOptions();

    DirEntryRefCountPtr selected_;
    IViewFilterBrowser* browser_ = nullptr;
    Observable* observed_ = nullptr;
    CTreeCtrlSelector* strip_ = nullptr;
    CFolderTreeCtrl* tree_ = nullptr;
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
