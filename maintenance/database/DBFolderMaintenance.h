#pragma once
// The database maintenance dialog and the folder relink dialog it opens for an orphan folder.
// The catalogue's folders are read into a node tree on a worker thread and handed to the dialog
// whole; the actions change catalogue records only, never files on disk.
//
// Threads: the tree fill (FillMaintenanceTree) runs on a ThreadLib worker; everything else on
// the user-interface thread.

#include "core/DBRecords.h"
#include "platform/ui/Window.h"

#include <QDialog>
#include <QPointF>
#include <QRectF>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDBCommunicationLayer;
class CLocalDatabase;
class QContextMenuEvent;
class QLabel;
class QPoint;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The node kinds, which are also the tree's image indexes.
enum DBMaintImage : int {
    kMaintTop = 0, kMaintLocalGroup = 1, kMaintRemoteGroup = 2, kMaintRemovableGroup = 3,
    kMaintLocalRoot = 4, kMaintRemoteRoot = 5, kMaintRemovableRoot = 6,
    kMaintFolder = 7, kMaintFolderThumbs = 8, kMaintOrphan = 9, kMaintOrphanThumbs = 10,
    kMaintOfflineGroup = 11, kMaintOfflineRoot = 12,
};

struct DBMaintNode {
    int image = kMaintTop;
    CDBFolderRootRec root;   // roots
    CDBFolderRec folder;     // folders
    std::string path;        // roots and folders: where the folder lies on disk
    DBMaintNode* parent = nullptr;
    std::vector<std::unique_ptr<DBMaintNode>> children;

    DBMaintNode* Add(int kind);
    bool IsRoot() const { return image == kMaintLocalRoot || image == kMaintRemoteRoot || image == kMaintRemovableRoot || image == kMaintOfflineRoot; }
    bool IsFolder() const { return image >= kMaintFolder && image <= kMaintOrphanThumbs; }
    bool IsOrphan() const { return image == kMaintOrphan || image == kMaintOrphanThumbs; }
    bool HasThumbnails() const { return image == kMaintFolderThumbs || image == kMaintOrphanThumbs; }
    // Groups, roots and folders below this node, counted recursively.
    std::int64_t CountBelow() const;
};

// Reads the roots and folders of the catalogue and marks folders with thumbnails and orphans;
// stops early (returning what it has) when closing is set. Null when the root list fails.
std::unique_ptr<DBMaintNode> FillMaintenanceTree(CDBCommunicationLayer& layer, CLocalDatabase& db,
                                                 const std::atomic<bool>& closing);

struct DBMaintSummary {
    std::int64_t items = 0;
    std::int64_t thumbnails = 0;
    std::int64_t totalSize = 0;
    std::int64_t thumbnailSize = 0; // the "thumb*.fpt" files
    std::int64_t informationSize = 0;
    double share = 0;               // thumbnail cache / total
};
// Sizes of the files directly in the catalogue folder.
DBMaintSummary MeasureCatalogueFolder(const std::string& folder);

// Where the thumbnail slice ends: walks the bounding rectangle from the left middle
// counter-clockwise in eight linear pieces.
QPointF PieEndPoint(const QRectF& box, double share);

// Where the selection goes when node is removed: its previous sibling, else its next one, else
// its parent (null for the top node).
DBMaintNode* NodeToSelectAfterRemoval(DBMaintNode* node);

// The three actions over the subtree of node. Removed nodes are erased from their parents (a
// failing delete leaves its node); the last two answer whether node itself went.
void RemoveThumbnails(CDBCommunicationLayer& layer, CLocalDatabase& db, DBMaintNode* node);
bool RemoveAllInformation(CDBCommunicationLayer& layer, CLocalDatabase& db, DBMaintNode* node);
bool RemoveOrphanFolders(CDBCommunicationLayer& layer, CLocalDatabase& db, DBMaintNode* node);

// Relinks the orphan folder to target (a folder on disk), below the catalogue root that holds
// target on its volume: the one already catalogued there, else the root of target's volume,
// made for it (a folder moved to another disk). Refused (false) when target is not an existing
// folder, is the top of a volume, lies on a volume the catalogue keeps no folders of (removable
// and optical ones), or is already catalogued under another record: the catalogue would
// otherwise drop that record's pictures to make room.
bool RebindFolderChecked(CDBCommunicationLayer& layer, CLocalDatabase& db, const CDBFolderRec& folder,
                         const std::string& target);

class CDBFolderRebindDlg : public QDialog {
public:
    CDBFolderRebindDlg(CDBCommunicationLayer& layer, CLocalDatabase& db, const CDBFolderRec& folder, QWidget* parent);
    // Relinks to target as the Change link button does after the folder picker; shows the answer.
    void ChangeLinkTo(const std::string& target);
    const std::vector<std::string>& Fields() const { return fields_; }

private:
    void ShowLinkInformation();
    void OnChangeLink();
    CDBCommunicationLayer& layer_;
    CLocalDatabase& db_;
    CDBFolderRec folder_;
    std::vector<std::string> fields_; // name, root path, label, serial, target path
};

class CDBFolderMaintenance : public QDialog, public MessageHandler {
public:
    CDBFolderMaintenance(const std::string& catalogueFolder, CDBCommunicationLayer& layer, const std::string& registryKey,
                         QWidget* parent);
    ~CDBFolderMaintenance() override;

    bool RestartNeeded() const { return restart_; }
    bool RefreshNeeded() const { return refresh_; }
    bool Filling() const { return fillThread_ != 0; }
    const DBMaintSummary& Summary() const { return summary_; }
    QTreeWidget* Tree() const { return tree_; }
    DBMaintNode* SelectedNode() const;
    // The actions as their buttons run them, without the question.
    void DoRemoveThumbnails();
    void DoRemoveAll();
    void DoRemoveOrphans();
    void RestartTreeFill();
    // The help topic of the dialog and of its controls' pop-up help.
    static constexpr int kHelpTopic = 4600;

    // Close, Escape and the window's close button stop the fill at its next folder and end the
    // dialog once it has.
    void reject() override;
    void accept() override;

protected:
    void closeEvent(class QCloseEvent* event) override;
    // A right click on a control without a menu of its own shows the control's pop-up help.
    void contextMenuEvent(QContextMenuEvent* event) override;

    // The fill's end, posted by its worker with the tree it made.
    LRESULT WindowProc(Message& message) override;

private:
    static unsigned FillTreeThread(void* self);
    void TreeFilled(std::shared_ptr<DBMaintNode> top);
    // The widgets again from the node tree, keeping the expanded folders; select (when it is
    // still in the tree) becomes the current node, else the top.
    void Rebuild(const DBMaintNode* select = nullptr);
    QTreeWidgetItem* ItemOf(const DBMaintNode* node) const;
    void OnTreeRightClick(const QPoint& at);
    void RunCommand(UINT id);
    void OnRemoveThumbnails();
    void OnRemoveAll();
    void OnRemoveOrphans();
    void RefreshSummary();
    void UpdateButtons();
    void SetBusy(bool on);
    void StopFill();
    bool Ask(const char* text, const char* caption);
    void OnChangeLink();
    void OnOptimise();

    std::string folder_;
    std::string key_;
    CDBCommunicationLayer& layer_;
    std::unique_ptr<CLocalDatabase> db_;
    std::shared_ptr<DBMaintNode> top_;
    DBMaintSummary summary_;
    std::atomic<bool> closing_{false};
    unsigned fillThread_ = 0;
    HWND self_ = nullptr; // made before the worker starts; the worker posts to it
    bool restart_ = false;
    bool refresh_ = false;
    QTreeWidget* tree_ = nullptr;
    QWidget* pie_ = nullptr;
    QLabel* busy_ = nullptr;
    QLabel* counts_ = nullptr;
    QPushButton* buttons_[5] = {};
};
