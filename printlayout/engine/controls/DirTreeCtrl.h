#pragma once
// The folder tree of the template folder (window class "CDirTreeCtrl"): one top item for the
// folder itself and an item for every folder below it. User-interface thread only.

#include <QTreeWidget>

#include <string>

class CDirTreeCtrl : public QTreeWidget {
public:
    explicit CDirTreeCtrl(QWidget* parent = nullptr);
    // Registers the window class for dialog templates (once).
    static void RegisterClass();

    // Fills the tree from root; a root that is empty or missing leaves the tree empty.
    void Init(const std::string& root);
    // The chosen folder's path; "" without a choice.
    std::string GetCurrentPath() const;
    // Opens the tree down to path and, with select, chooses it; false when path is not in it.
    bool ExpandPath(const std::string& path, bool select);

private:
    void AddFolders(QTreeWidgetItem* parent, const std::string& path, int depth);
};
