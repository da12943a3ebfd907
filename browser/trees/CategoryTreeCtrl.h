#pragma once
// CCategoryTreeCtrl, the category tree of the Categories pane and of the properties pane's
// catalogue page: selecting categories, ratings, the image well or the uncategorized item
// browses the catalogue by them through the browser; the tree creates, renames, moves,
// copies and deletes categories (clipboard and drag carry a category as its 8-byte id), shows
// which categories the entries the user acts on lie in, and assigns entries, folders and
// ratings (CategoryAssignment.cpp).
//
// Threads: user-interface thread. An assignment's worker (CategoryAssignment.cpp) touches
// neither the control nor its tree object: new categories made by the worker are handed over
// and linked into the tree here after the run.

#include "browser/filelist/DropTarget.h"
#include "browser/trees/BaseCategoryTreeCtrl.h"
#include "browser/trees/CategoryDrop.h"
#include "core/Observer.h"
#include "core/SelectionProperties.h"
#include "model/DirEntry.h"
#include "platform/ui/Window.h"

#include <QTimer>

#include <map>
#include <memory>
#include <vector>

class QMenu;
class QMimeData;
struct CategoryAssignmentJob;
struct ItemAssignmentRun;

// What a node's assignment looked like when a cycle of check-box clicks began.
struct AssignmentSnapshot {
    int status = 0;
    CDirRefTable assigned;
    CDirRefTable unassigned;
};

class CCategoryTreeCtrl : public CBaseCategoryTreeCtrl,
                          public CMyDropTargetHandler,
                          public Observer,
                          public MessageHandler {
public:
    enum : int { kKeyboardTimer = 1991, kKeyboardDelayMs = 300, kDirectLimit = 50 };

    CCategoryTreeCtrl(IBrowser* browser, CCategoryTree* tree, QWidget* companion, bool ownsTree, int style,
                      QWidget* parent = nullptr);
    ~CCategoryTreeCtrl() override;

    int Populate() override;
    int GetCheckStateImage(Item) override { return (style_ & kCategoryStyleCheckBoxes) ? 1 : 0; }
    int GetCheckStateMask() override { return (style_ & kCategoryStyleCheckBoxes) ? 0xF000 : 0; }
    HWND Handle() { return WindowHandle(this); }

    // ---- Selection and browsing
    // A change of the multi-selection or caret: the item and the action code (0 by the
    // program, 1 mouse, 2 keyboard, 8 strip toggle, 16 with a modifier).
    void OnSelectionChanged(Item item, int action);
    bool OnTreeTimer(int timerId);
    bool IsKeyboardTimerActive() const { return keyboardTimer_.isActive(); }
    void BrowseSelection(int flag);
    // The selected categories and ratings, in tree order, and the special kinds selected (1
    // image well, which stands alone; 2 uncategorized; 4 ratings).
    void CollectSelection(std::vector<CCategory>& categories, std::vector<int>& ratings, std::uint32_t& kinds);
    bool CanChangeSelection(Item item) override;
    void ClearSelectionAndBrowse();
    int DeselectCategory(const CCategory* category);
    int DeselectRatingOrSpecial(int value, bool isRating);
    void SetMatchAll(int value);
    int GetMatchAll() const { return matchAll_; }
    void ToggleIncludeSubCategories();
    int GetIncludeSubCategories() const { return includeSubCategories_; }
    // What the selected item allows, for the command states.
    const CSelectionProperties& SelectionProperties() const { return selectionProperties_; }

    // ---- Status of the entries the user acts on
    int GetNodeStatus(Node* node) const;
    // The assignment glyph the item shows for the entries the user acts on: 0 some of them are
    // in the category, 1 all; 2 and 3 the same of a category inside a closed one; -1 none.
    int AssignmentGlyph(Item item) const;
    void RebuildStatusMap(int emptyCycleCache, int currentFolder);
    void ReloadTree();
    // Re-reads the special items (image well, uncategorized) and the rating items: their texts,
    // their icons and the marks of the entries the user acts on; then repaints.
    void RefreshSpecialItems();
    void MergeCategoryTree(CCategoryTree* source, Node* sourceNode, Node* targetNode);

    // ---- Commands
    bool IsCommandEnabled(UINT id);
    void OnCommand(UINT id);
    void AddNewCategory();
    void RenameCategory();
    void DeleteCategory();
    void EmptyBurnRoot();

    // ---- Menus (CategoryTreeMenus.cpp)
    // The context menu of the item (none for the image well and the uncategorized item):
    // false when no menu opens.
    bool FillContextMenu(Item item, QMenu& menu);
    // A popup of the node's sub-categories, sorted without regard to case; each command id
    // (from nextId on) is entered in the map with its node.
    int BuildCategoryMenu(Node* node, QMenu& menu, std::map<UINT, Node*>& commands, UINT& nextId);
    // The album file chosen in the open dialog becomes an album; 1 on OK.
    int ImportAlbumFile();
    int GetContextMenuKind() const { return contextMenuKind_; }

    // ---- Clipboard and dragging
    bool CopyCategory(bool drag, bool cut, Item item = nullptr);
    bool CanPaste();
    bool Paste();
    bool CanDropCategory(Node* node, Item target);
    DWORD OnDragOver(HWND window, const QMimeData* data, DWORD keys, POINT point) override;
    bool OnDrop(HWND window, const QMimeData* data, DWORD effect, POINT point) override;
    DirEntryRefCountPtr HitTestDropTarget(const POINT* point, int effect) override;
    bool DropOnItem(const QMimeData* data, Item item, DWORD effect);
    bool MoveOrCopyCategory(Node* dragged, Node* target, DWORD effect);
    // The effect of the drag: copy or move allowed for the item's category (copy only for the
    // album and burn-disc roots); 0 for none.
    DWORD GetDragEffects(Item item) const;

    // ---- Assignment (CategoryAssignment.cpp)
    void AssignEntriesToItem(Item item, CDirRefTable* entries);
    void RemoveEntriesFromItem(Item item, CDirRefTable* entries);
    void SetRating(CDirRefTable& entries, int rating);
    void AssignToNode(Node* node) { AssignEntriesToItem(FindNodeItem(node), nullptr); }
    void UncategorizeEntries(CDirRefTable& entries);
    // The effect of files dragged over a category, the categories head or a rating item:
    // link (4) when every entry may be catalogued, else none.
    DWORD GetFileDragEffect(const QMimeData* data);
    // Collects the dropped files as entries of the context.
    bool CollectDroppedEntries(const QMimeData* data, CDirRefTable& entries);
    // Whether the last run went through the progress dialog.
    bool LastRunUsedDialog() const { return lastRunUsedDialog_; }

    bool Update(Observable* observable, void* hint) override;
    LRESULT WindowProc(Message& message) override;

protected:
    // The user's answers. The exclusive-selection warning: false for Cancel; *dontShow when
    // the box was ticked.
    virtual bool AskExclusiveSelection(bool* dontShow);
    // The remove-items confirmation: false for Cancel.
    virtual bool AskRemoveEntries(bool* dontShow);
    // The create dialog: true for OK, with the node it made (none after a failure) and the
    // parent it chose (none for the top level).
    virtual bool RunCreateDialog(Node* parent, UINT defaultNameId, Node** made, Node** chosenParent);
    virtual bool RunEditDialog(Node* node);
    // The folder dialog: false for Cancel, else the mode.
    virtual bool AskFolderMode(int* mode);
    // Runs the job through the progress dialog.
    virtual void RunWithProgress(CategoryAssignmentJob& job, UINT textId, UINT titleId);
    virtual DWORD ReadModifierKeysForDrop() const;
    // The album file the user chose; empty for Cancel.
    virtual std::string AskAlbumFile();

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void OnItemPrePaint(Item item, QStyleOptionViewItem& option) const override;
    void OnItemPostPaint(QPainter* painter, Item item, const QStyleOptionViewItem& option) const override;
    void OnItemDeleted(Item item) override;

private:
    void RecomputeSelectionProperties(Item item);
    void ApplyFilterState(const std::vector<std::int64_t>& ids, const std::vector<int>& ratings, std::uint32_t type);
    void RemoveKindsFromSelection(bool ratings15, bool unrated, bool special);
    void Repaint();
    void NotifyCategoriesReload();
    // Deletes the node with the catalogue after the view filter let go of its category.
    void DeleteReleasedNode(Node* node);
    void RefreshListedCategoryMarks();
    bool IsBelowBurnRoot(Item item) const;
    Item HitItem(POINT point) const;
    void PruneItems(Item item, CCategoryTree* fresh, Node* freshNode);
    // Assignment steps (CategoryAssignment.cpp).
    void FilterEntries(CDirRefTable& given, CDirRefTable& kept, bool* folders);
    // What assigning to an item and removing from it prepare alike; false when there is
    // nothing to act on or the user cancelled.
    bool BeginItemRun(Item item, CDirRefTable* entries, ItemAssignmentRun& run);
    void RunJob(CategoryAssignmentJob& job, bool useDialog, UINT textId, UINT titleId);
    bool AskRateFolders(int* recursive);
    std::shared_ptr<AssignmentSnapshot> SnapshotOf(Node* node, int status, bool* made);
    void LinkNewCategories(CategoryAssignmentJob& job);

    bool ownsTree_;
    std::map<Node*, CategoryStatus> statusMap_;
    std::map<Node*, std::shared_ptr<AssignmentSnapshot>> cycleCache_;
    CSelectionProperties selectionProperties_;
    int matchAll_ = 0;
    int includeSubCategories_ = 1;
    QTimer keyboardTimer_;
    Item pendingItem_ = nullptr;
    Item lastClicked_ = nullptr;
    bool keyboardMove_ = false;
    bool attached_ = false;
    bool lastRunUsedDialog_ = false;
    DWORD lastDragKeys_ = 0;
    int contextMenuKind_ = 0;
};
