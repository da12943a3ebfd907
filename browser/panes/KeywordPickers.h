#pragma once
// The two keyword dialogs: CKeywordPickerDialog, which shows the master keywords that a
// selection does not carry beside the ones it carries (marking those only some entries
// carry) and on OK writes the assigned list onto every entry; and CMasterKeywordPickerDialog,
// its edit-list dialog, which adds, renames and removes master keywords, collecting the
// changes and writing them in the user's order only on OK.
//
// Items carry the keyword's whole 64-bit record id.
//
// Threads: user-interface thread.

#include "browser/panes/KeywordEntry.h"
#include "platform/ui/Dialogs.h"

#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QLineEdit;
class QPushButton;

enum : int {
    kKeywordItemIdRole = Qt::UserRole,
    kKeywordItemPartialRole = Qt::UserRole + 1, // the image: 0 every entry, 1 some entries
    kKeywordItemHolderRole = Qt::UserRole + 2,  // the master dialog's id holder
    kKeywordItemTextRole = Qt::UserRole + 3,    // the master dialog's text before a rename
};

class CKeywordPickerDialog : public DialogBase {
public:
    enum : int {
        IDD = 104,
        IDC_AVAILABLE = 3020,
        IDC_ASSIGNED = 3021,
        IDC_ASSIGN = 3025,
        IDC_REMOVE = 3027,
        IDC_EDIT_LIST = 3026,
        IDC_ASSIGN_TO_ALL = 3453,
        IDC_AVAILABLE_LABEL = 3030,
        IDC_ASSIGNED_LABEL = 3032,
        ID_ASSIGN_TO_ALL_MENU = 2433,
    };

    CKeywordPickerDialog(CDataManagerContext* context, const CDirRefTable& entries, int field, int group,
                         QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // Fills both lists from the entries' keywords and the master keywords.
    virtual void LoadKeywords();
    void MoveSelectedKeywords(QListWidget* from, QListWidget* to);
    // The selected partial items of the assigned list go to every entry.
    void AssignToAll();
    // Runs the edit-list dialog and reloads both lists after its OK.
    void EditList();
    void UpdateButtons();
    // The assigned list's menu at a point of the list's viewport; true when it opened.
    bool ShowAssignedMenu(const QPoint& point);

    bool MasterListChanged() const { return masterListChanged_; }
    int PartialMode() const { return partialMode_; }
    const std::string& AssignedText() const { return assignedText_; }
    QListWidget* Available() const { return available_; }
    QListWidget* Assigned() const { return assigned_; }

protected:
    // The edit-list dialog, run modally: true for OK, with its changed flag.
    virtual bool RunMasterDialog(bool* changed);
    // Delete in the assigned list moves its selection back.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddItem(QListWidget* list, const std::string& text, std::int64_t id, int partial);

    CDataManagerContext* context_;
    CDirRefTable entries_;
    bool masterListChanged_ = false;
    int group_;
    int field_;
    QListWidget* available_;
    QListWidget* assigned_;
    std::string assignedText_;
    int partialMode_ = 0;
};

class CMasterKeywordPickerDialog : public DialogBase {
public:
    enum : int {
        IDD = 105,
        IDC_NEW_KEYWORD = 3019,
        IDC_ADD = 3023,
        IDC_LIST = 3024,
        IDC_REMOVE = 3018,
        IDC_RENAME = 3022,
    };
    struct CUpdateOperation {
        enum : int { kAdd = 0, kRemove = 1, kRename = 2 };
        int operation;
        std::shared_ptr<std::int64_t> holder;
        std::string text;
    };

    CMasterKeywordPickerDialog(CDataManagerContext* context, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void Add();
    void Remove();
    // The label edit of the item ended with the text; false when refused (the label is then
    // put back).
    bool Rename(QListWidgetItem* item, const QString& text);

    bool Changed() const { return changed_; }
    const std::vector<CUpdateOperation>& Pending() const { return pending_; }
    QListWidget* List() const { return list_; }
    QLineEdit* NewKeyword() const { return edit_; }

private:
    QListWidgetItem* InsertItem(const std::string& text, std::shared_ptr<std::int64_t> holder);
    void UpdateButtons();

    bool changed_ = false;
    CDataManagerContext* context_;
    QLineEdit* edit_;
    QPushButton* add_;
    QListWidget* list_;
    std::vector<std::shared_ptr<std::int64_t>> holders_;
    std::vector<CUpdateOperation> pending_;
    bool renaming_ = false;
};
