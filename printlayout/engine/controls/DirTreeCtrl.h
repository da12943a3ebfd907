#pragma once
// The folder tree of the template folders (window class "CDirTreeCtrl"): one top item for each
// folder itself and an item for every folder below it. User-interface thread only.

#include <QTreeWidget>

#include <string>
#include <vector>

// Messages the tree's bar takes from the tree about the template list beside it.
enum DirTreeNotice : unsigned {
    // The template list takes the keyboard focus.
    DTN_FOCUS_TEMPLATE_LIST = 1352,
    // The template list's selection is cleared (both numbers).
    DTN_CLEAR_TEMPLATE_SELECTION = 1353,
    DTN_CLEAR_TEMPLATE_SELECTION_TOO = 1354,
    // A drag from the list onto the tree; nothing is done with it yet.
    DTN_DRAG_DROP = 1355,
};

class CDirTreeCtrl : public QTreeWidget {
public:
    explicit CDirTreeCtrl(QWidget* parent = nullptr);
    // Registers the window class for dialog templates (once).
    static void RegisterClass();

    // Fills the tree from root; a root that is empty or missing leaves the tree empty.
    void Init(const std::string& root);
    // Fills the tree from each root in turn, the first chosen; a root that is empty or missing
    // is left out. A root's top item shows its name from names where one is given.
    void Init(const std::vector<std::string>& roots, const std::vector<std::string>& names = {});
    // The chosen folder's path; "" without a choice.
    std::string GetCurrentPath() const;
    // Opens the tree down to path and, with select, chooses it; false when path is not in it.
    bool ExpandPath(const std::string& path, bool select);
    // Reads the folders again, keeping the chosen one when it is still there.
    void Refresh();

private:
    std::vector<std::string> roots_;
    std::vector<std::string> names_;
    void AddFolders(QTreeWidgetItem* parent, const std::string& path, int depth);
};
