#pragma once
// The category dialogs: creating a category (CCategoryCreateDlg), renaming it and choosing
// its icon (CCategoryEditDlg), choosing what becomes of folders being categorised
// (CCategoriesAddFolderDlg) and picking one category (CCategoryTreeChooserDlg).
//
// The create and edit dialogs refuse an invalid name or a sibling's name (without regard to
// case) and stay open; so do they when the catalogue refuses the change, after saying so.
//
// Threads: user-interface thread only.

#include "browser/trees/BaseCategoryTreeCtrl.h"
#include "platform/ui/Dialogs.h"

#include <memory>
#include <string>

class IBrowser;
class QComboBox;
class QLineEdit;

class CCategoryCreateDlg : public DialogBase {
public:
    using Node = CCategoryTree::Node;
    // parent: the node the new category goes below (none or the root: the top level);
    // defaultNameId: the string of the proposed name.
    CCategoryCreateDlg(QWidget* parent, CCategoryTree* tree, Node* parentNode, UINT defaultNameId);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // After OK: the new node (none when nothing was made) and the parent the user chose
    // (none for the top level).
    Node* GetResultNode() const { return result_; }
    Node* GetParentNode() const { return parent_; }
    const std::string& GetDefaultName() const { return defaultName_; }
    bool IsOKEnabled();

private:
    void OnNameChanged();
    void OnTopLevel(bool top);
    // The name from the controls, checked; false (with the message shown) when refused.
    bool SaveData();
    void ShowMessage(UINT id);

    Node* result_ = nullptr;
    Node* parent_;
    int icon_ = 345;
    CCategoryTree* tree_;
    std::string defaultName_;
    UINT defaultNameId_;
    std::string name_;
    QLineEdit* nameEdit_;
    QComboBox* iconCombo_;
};

class CCategoryEditDlg : public DialogBase {
public:
    using Node = CCategoryTree::Node;
    CCategoryEditDlg(QWidget* parent, CCategoryTree* tree, Node* node);

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool IsOKEnabled();

private:
    void OnNameChanged();
    bool SaveData();
    void ShowMessage(UINT id);

    CCategoryTree* tree_;
    Node* node_;
    bool topLevel_ = false;
    int icon_ = 0;
    std::string oldName_;
    std::string name_;
    QLineEdit* nameEdit_;
    QComboBox* iconCombo_;
};

class CCategoriesAddFolderDlg : public DialogBase {
public:
    explicit CCategoriesAddFolderDlg(QWidget* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // 0 assign the folders' files, 1 build categories, 2 build categories and assign.
    int GetMode() const { return mode_; }

private:
    int mode_ = 2;
};

class CCategoryTreeChooserDlg : public DialogBase {
public:
    CCategoryTreeChooserDlg(IBrowser* browser, QWidget* parent);
    ~CCategoryTreeChooserDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    CCategory* GetResultCategory() const { return result_; }
    CBaseCategoryTreeCtrl* Tree() const { return treeCtrl_.get(); }
    bool IsOKEnabled();

private:
    void OnSelectionChanged();

    IBrowser* browser_;
    std::unique_ptr<CBaseCategoryTreeCtrl> treeCtrl_;
    CCategoryTree* tree_ = nullptr;
    CCategory* result_ = nullptr;
};
