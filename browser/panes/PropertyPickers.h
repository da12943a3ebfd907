#pragma once
// The pickers of metadata properties: the check-box tree of fields grouped as the metadata
// manager groups them, and the two dialogs that choose the file list's details columns and its
// information lines (tiles or thumbnails) with the available fields on the left and the chosen
// ones on the right, in their order.
//
// - In the check-box tree a click on a field's text neither selects nor checks it: only the
//   check box or Space toggles. Checked fields are read in the tree's top-to-bottom order.
// - The categories field (tag 23) and the colour-profile field (tag 16) are never offered.
// - The details picker keeps the file-name column (group 1, tag 4) in its list; after OK it is
//   the first column of the stored table, while its display position follows the list. A new
//   column gets width 100, a kept one its old width.
// - The lines picker shows the number of text rows of each line, edited in place with one
//   digit; 0 or no digit keeps the count.
// - Reset puts back the fields flagged as defaults (1 columns, 8 tiles, 16 thumbnails).
// - Cancel changes nothing; OK rewrites the options under their lock.
//
// Threads: user-interface thread only.

#include "core/Options.h"
#include "core/OptionsBrowser.h"

#include <QDialog>
#include <QTreeWidget>

#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidgetItem;
struct MetadataField;
namespace DataManager {
class CDataManagerContext;
class CMetadataManager;
} // namespace DataManager

class IMultiplePropertyPickerController {
public:
    virtual ~IMultiplePropertyPickerController() = default;
    virtual void OnCheckedCountChanged(bool anyChecked) = 0;
    virtual bool IsCheckable(QTreeWidgetItem* item) = 0;
    virtual void OnSelectionChanged(QTreeWidgetItem* item, QTreeWidgetItem* previous) = 0;
};

class CMultiplePropertyPickerDialogTree : public QTreeWidget {
public:
    explicit CMultiplePropertyPickerDialogTree(QWidget* parent = nullptr);
    void Initialize(IMultiplePropertyPickerController* controller);

    // A field item (checkable, unchecked) or a group item (never checkable).
    static void MakeCheckable(QTreeWidgetItem* item);
    QTreeWidgetItem* GetNextItemPreOrder(QTreeWidgetItem* item) const;
    QTreeWidgetItem* GetFirstCheckedItem() const;
    QTreeWidgetItem* GetNextCheckedItem(QTreeWidgetItem* item) const;
    void CollectCheckedItems(std::vector<QTreeWidgetItem*>& items) const;
    int GetCheckedCount() const { return checked_; }
    // Toggles the item's check box and tells the controller.
    void Toggle(QTreeWidgetItem* item);
    // The rectangle of the item's check box, in viewport coordinates.
    QRect CheckBoxRect(QTreeWidgetItem* item) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    IMultiplePropertyPickerController* controller_ = nullptr;
    int checked_ = 0;
};

// Check one or more properties; after OK the two lists hold them in the tree's top-to-bottom
// order (entry k of both: the k-th checked property's group and tag). The field filter keeps
// only the fields whose view bits share a bit with it (0 keeps all).
class CMultiplePropertyPickerDialog : public QDialog, public IMultiplePropertyPickerController {
public:
    CMultiplePropertyPickerDialog(DataManager::CDataManagerContext* context, QWidget* parent, int fieldFilter,
                                  const char* caption = nullptr);

    void OnCheckedCountChanged(bool anyChecked) override;
    bool IsCheckable(QTreeWidgetItem* item) override { return item && item->childCount() == 0; }
    void OnSelectionChanged(QTreeWidgetItem*, QTreeWidgetItem*) override {}
    void accept() override;

    const std::vector<int>& Groups() const { return groups_; }
    const std::vector<int>& Tags() const { return tags_; }
    CMultiplePropertyPickerDialogTree* Tree() const { return tree_; }
    QPushButton* OkButton() const { return ok_; }

private:
    CMultiplePropertyPickerDialogTree* tree_ = nullptr;
    QPushButton* ok_ = nullptr;
    std::vector<int> groups_;
    std::vector<int> tags_;
};

// Pick exactly one property (a field, not a group); after OK its group and tag.
class CSinglePropertyPickerDialog : public QDialog {
public:
    CSinglePropertyPickerDialog(DataManager::CDataManagerContext* context, QWidget* parent, int fieldFilter,
                                const char* caption = nullptr);
    void accept() override;

    int Group() const { return group_; }
    int Tag() const { return tag_; }
    QTreeWidget* Tree() const { return tree_; }
    QPushButton* OkButton() const { return ok_; }

private:
    QTreeWidget* tree_ = nullptr;
    QPushButton* ok_ = nullptr;
    int group_ = -1;
    int tag_ = -1;
};

// The field tree of the metadata manager built into a tree widget: one item per group that
// has fields or sub-groups, sorted among its siblings, one per field that passes the filter
// and is not left out; checkable fields when asked. Each field item carries its group and tag.
void FillFieldTree(QTreeWidget* tree, DataManager::CMetadataManager& manager, int fieldFilter,
                   const std::vector<int>& leftOut, bool checkable);
// The group and tag of a field item filled so; false for a group item.
bool FieldOfItem(const QTreeWidgetItem* item, int* group, int* tag);

// What the tree items and list rows of the two list pickers carry.
struct PickerItemData {
    int group = 0;
    const MetadataField* field = nullptr; // null for a group item
    std::string label;
    int lines = 1;
};

// The details-column picker and the lines picker: available fields left, chosen right.
class CFieldListPickerDialog : public QDialog, public IMultiplePropertyPickerController {
public:
    enum class Mode { kDetails, kTiles, kThumbnails };
    CFieldListPickerDialog(DataManager::CDataManagerContext* context, LockedSharedPtr<CFileListOptions> options,
                           QWidget* parent, Mode mode);
    ~CFieldListPickerDialog() override;

    void OnCheckedCountChanged(bool anyChecked) override { UpdateButtons(); }
    bool IsCheckable(QTreeWidgetItem* item) override { return item && item->childCount() == 0; }
    void OnSelectionChanged(QTreeWidgetItem*, QTreeWidgetItem*) override { UpdateButtons(); }

    void OnAdd();
    void OnRemove();
    void OnReset();
    void OnMoveUp();
    void OnMoveDown();
    void accept() override;

    // For tests and the help: the parts of the dialog.
    CMultiplePropertyPickerDialogTree* Tree() const { return tree_; }
    QTreeWidget* List() const { return list_; }
    QPushButton* Button(int id) const;
    // Sets a row's number of lines from the text typed into its "Lines" cell: 1 to 9 are
    // taken, anything else keeps the count. Only the lines pickers have the cell.
    void SetLinesFromText(int row, const QString& text);
    // The field item of the tree with the group and tag, or null.
    QTreeWidgetItem* FindFieldItem(int group, int tag) const;
    QTreeWidgetItem* FindGroupItem(int group) const;

private:
    void AddGroup(QTreeWidgetItem* parent, int group);
    bool IsCurrentItem(const PickerItemData& data) const;
    void LoadCurrentItems();
    void UpdateButtons();
    void MoveToList(QTreeWidgetItem* item, int position);
    void MoveToTree(int row);
    void InsertRow(int position, PickerItemData* data, bool selected);
    std::string LabelOf(QTreeWidgetItem* parent, const MetadataField& field) const;
    std::vector<int> SelectedRows() const;
    int DefaultFlag() const;
    void StoreDetails();
    void StoreLines();

    DataManager::CMetadataManager* manager_;
    LockedSharedPtr<CFileListOptions> options_;
    Mode mode_;
    CMultiplePropertyPickerDialogTree* tree_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    std::vector<PickerItemData*> current_;
    std::vector<ColumnInfo> oldColumns_;
    std::vector<int> oldWidths_;
};

// The file list's details columns (the browser's and the options dialog's command).
class CPropertyPickerDialog : public CFieldListPickerDialog {
public:
    CPropertyPickerDialog(DataManager::CDataManagerContext* context, LockedSharedPtr<CFileListOptions> options,
                          QWidget* parent)
        : CFieldListPickerDialog(context, std::move(options), parent, Mode::kDetails)
    {
    }
};

// The information lines of the tiles (tiles mode) or of the thumbnails.
class CTilesPickerDialog : public CFieldListPickerDialog {
public:
    CTilesPickerDialog(DataManager::CDataManagerContext* context, LockedSharedPtr<CFileListOptions> options,
                       QWidget* parent, bool tilesMode)
        : CFieldListPickerDialog(context, std::move(options), parent, tilesMode ? Mode::kTiles : Mode::kThumbnails)
    {
    }
};
