#pragma once
// The browser frame's docking panes as the frame uses them. The Folders and Organize bars host
// the real trees, the Preview bar the preview control and the Image Basket bar the basket
// (BrowserPaneContent.cpp); the calendar view and the search window are not built yet, so their
// bars keep an empty content area with the few answers the frame asks of them (the calendar's
// view mode, the search template), which tests set directly. The task pane is the real one
// (browser/taskpane).
//
// The frame talks to a pane's content through Record (an operation by its name) and Answer (a
// yes-or-no question): a bar whose content exists carries the operation out on it and answers
// from it; a bar without content only keeps the record and answers what was set, else no.
// Content that joined the browser's observable leaves it in DetachFromBrowser, which the
// browser calls when it closes and in its destructor, while it still is an observable.
//
// Threads: user-interface thread only.

#include "browser/panes/DockingShells.h"
#include "browser/taskpane/TaskPane.h"
#include "core/DBRecords.h"
#include "core/Observer.h"
#include "core/SelectionProperties.h"
#include "model/DirEntry.h"
#include "platform/ui/Commands.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CCalendarView;
class CCategory;
class CDataManagerContext;
class CCategoryTreeCtrl;
class CFolderTreeCtrl;
class IBrowserTools;
namespace DataManager {
class CFolderTree;
}
class CImageBasket;
class CLumvexColorManager;
class CPreviewCtrl;
class CSearchMainWnd;
class CTreeCtrlSelector;
class IBrowser;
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
    void Record(const std::string& operation);
    const std::vector<std::string>& GetOperations() const { return operations_; }
    int CountOperations(const std::string& operation) const;
    bool Answer(const std::string& question) const;
    void SetAnswer(const std::string& question, bool value);

protected:
    // The first show of a docked pane gives it its initial size: a pane hidden when the frame
    // was laid out would otherwise open at the least size a dock allows.
    void showEvent(QShowEvent* event) override;
    // A bar with content carries the recorded operation out on it.
    virtual void Perform(const std::string& operation) {}
    // A bar with content answers every question from it (true, with the answer in *value);
    // false without content.
    virtual bool AnswerFromContent(const std::string& question, bool* value) const { return false; }

private:
    UINT id_;
    QWidget* content_;
    bool sized_ = false;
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
    // The folder model the tree shows: the data manager's, unless one is given before the
    // content is made (tests whose context has none).
    void SetFolderModel(DataManager::CFolderTree* model) { model_ = model; }
    // Catalogues the disc in the drive (any drive for an empty path) as a new Ambryx disc
    // through the tools (recorded as "CreateAmbryxDisc"); the new disc is revealed and
    // selected in the tree, the drop highlight cleared. True when a new disc entry was made;
    // catalogued, when given, tells whether the disc is in the catalogue at all.
    bool CreateAmbryxDisc(const std::string& drivePath, IBrowserTools& tools, bool* catalogued = nullptr);
    // The entry's item is revealed and selected alone in the tree; a bar whose tree is not
    // made yet has the tree reveal it once made.
    void RevealEntry(const DirEntryRefCountPtr& entry);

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
    DirEntryRefCountPtr pendingReveal_;
    DataManager::CFolderTree* model_ = nullptr;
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

// Whether a category is shared through the photo-sharing server (the pane's "IsSharedItem"),
// asked with the window's data-manager context. The program fills it at start; without it no
// category is shared.
using SharedCategoryTest = std::function<bool(CDataManagerContext* context, CCategory* category)>;
void SetSharedCategoryTest(SharedCategoryTest test);

class CCategoryTreeBar : public CSelectionPane, public Observer {
public:
    explicit CCategoryTreeBar(QWidget* parent);
    // Leaves the browser's observable first (DetachFromBrowser).
    ~CCategoryTreeBar() override;

    // The browser whose panes the bar serves; the category tree is always made with the bar.
    void Attach(IBrowser* browser);
    void CreateContent() override;
    // None while the content does not exist (no browser or no category manager).
    CCategoryTreeCtrl* GetTree() const { return tree_; }
    CTreeCtrlSelector* GetStrip() const { return strip_; }
    // The tree's selection summary; null while the tree does not exist.
    CSelectionProperties* GetSelectionProperties();
    // The tree's focused item; none without a tree.
    CategoryTreeItem GetSelectedItem() const;
    // Assigns the entries the user acts on to the category (the category menu's commands).
    void AssignToCategory(const CCategory& category);
    // The selective-browsing pane's removals: the operation with its value (a rating, or a
    // category id).
    void RemoveFromScope(const std::string& operation, std::intptr_t value);
    // Re-reads the special and rating items (the browser's refresh).
    void RefreshSpecialItems();
    // Lets the tree go while the browser still is an observable.
    void DetachFromBrowser();
    // Options changed (code 32 with 0x04): the strip's visibility, tooltip and the layout.
    bool Update(Observable* observable, void* hint) override;

protected:
    void Perform(const std::string& operation) override;
    bool AnswerFromContent(const std::string& question, bool* value) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayOut();
    void ApplyStripOptions();

    bool observing_ = false;
    IBrowser* browser_ = nullptr;
    CTreeCtrlSelector* strip_ = nullptr;
    CCategoryTreeCtrl* tree_ = nullptr;
    bool albumImported_ = false;
};

// The calendar pane: its content is a CCalendarView, made when the pane is attached to a browser
// that browses date ranges, else when the pane is first shown (a browser without the catalogue's
// data manager shows an empty calendar). Detaching deletes the view, which saves its pages and
// mode.
class CCalendarBar : public CBrowserPane {
public:
    explicit CCalendarBar(QWidget* parent);
    ~CCalendarBar() override;
    // dateRangeCount: the ranges the browser's view filter browses now.
    void Attach(IBrowser* browser, int dateRangeCount);
    void DetachFromBrowser();
    // Null until the view is made.
    CCalendarView* GetView() const { return view_; }
    // The shown control's mode (0 year, 1 month, 2 day): the view's, else the stored one.
    int GetViewMode() const;
    // The selected ranges, appended in selection order; nothing without a view.
    void GetSelectedRanges(std::vector<CCalendarDateRange>& ranges) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void MakeView();

    IBrowser* browser_ = nullptr;
    CCalendarView* view_ = nullptr;
};

// The search bar holds the search pane; the frame's search command reaches the pane through
// Record: "SearchInFolder", "SearchForCategory", "StartMode3" (calendar), "StartMode4" (file
// list).
class CSearchBar : public CBrowserPane {
public:
    explicit CSearchBar(QWidget* parent);
    ~CSearchBar() override;
    void Attach(IBrowser* browser);
    void DetachFromBrowser();
    // Null until attached.
    CSearchMainWnd* GetSearchWnd() const { return pane_; }
    const std::string& GetTemplate() const { return template_; }
    void SetTemplate(const std::string& text) { template_ = text; }

protected:
    void Perform(const std::string& operation) override;

private:
    IBrowser* browser_ = nullptr;
    CSearchMainWnd* pane_ = nullptr;
    std::string template_;
};

class CPreviewBar : public CBrowserPane {
public:
    explicit CPreviewBar(QWidget* parent);
    ~CPreviewBar() override;
    // Makes the preview control for the browser (the bar's creation).
    void Attach(IBrowser* browser, CLumvexColorManager* colorManager);
    CPreviewCtrl* GetPreview() const { return preview_; }
    // The preview shows its picture again (options or preview size changed).
    void Reload();
    int GetReloads() const { return reloads_; }
    // The preview takes the display options again (the option areas changed) and repaints.
    void ReloadOptions(int changeFlags);
    int GetOptionReloads() const { return optionReloads_; }
    // Stops the picture's decode (renaming, opening, comparing files).
    void StopPreview();
    // The preview closes its picture so that its file is free (deleting files); the
    // "ReloadPicture" operation shows the entry again.
    void ReleasePicture();
    // Showing the pane loads the browser's focused entry; hiding it drops the picture.
    void setVisible(bool visible) override;
    void DetachFromBrowser();

protected:
    void Perform(const std::string& operation) override;
    bool AnswerFromContent(const std::string& question, bool* value) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IBrowser* browser_ = nullptr;
    CPreviewCtrl* preview_ = nullptr;
    int reloads_ = 0;
    int optionReloads_ = 0;
};

class CImageBasketBar : public CSelectionPane {
public:
    explicit CImageBasketBar(QWidget* parent);
    ~CImageBasketBar() override;
    // The browser whose panes the bar serves; the basket is made at the bar's first show.
    void Attach(IBrowser* browser);
    void CreateContent() override;
    CImageBasket* GetBasket() const { return basket_; }

    // The basket's entries, its selected entries and its focused entry; empty while the basket
    // does not exist.
    CDirRefTable GetItems() const;
    CDirRefTable GetSelected() const;
    DirEntryRefCountPtr GetFocusedItem() const;
    // Whether an entry of the same serial is in the basket.
    bool Holds(const DirEntryRefCountPtr& entry) const;
    CSelectionProperties* GetSelectionProperties();

    // What the frame changes in the basket; nothing while it does not exist, except adding,
    // which makes it.
    void AddEntries(const CDirRefTable& entries);
    void RemoveEntries(const CDirRefTable& entries);
    void RemoveSelected();
    void RemoveAll();
    // Selects exactly the entries that are in the basket.
    void Select(const CDirRefTable& entries);
    void SelectAll();
    void ClearSelection();
    void DetachFromBrowser();

protected:
    void Perform(const std::string& operation) override;
    bool AnswerFromContent(const std::string& question, bool* value) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IBrowser* browser_ = nullptr;
    CImageBasket* basket_ = nullptr;
};
