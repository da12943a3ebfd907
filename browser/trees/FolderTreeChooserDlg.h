#pragma once
// CFolderTreeChooserDlg: a modal dialog with a plain folder tree that returns one chosen
// folder. While it is open its tree is the folder model's notify window; the previous one
// gets the role back when the dialog goes. OK stays disabled until a folder is selected.

#include "browser/trees/BaseFolderTreeCtrl.h"
#include "platform/ui/Dialogs.h"

#include <memory>

class CFolderTreeChooserDlg : public DialogBase {
public:
    CFolderTreeChooserDlg(IViewFilterBrowser* browser, DataManager::CFolderTree* model, QWidget* parent = nullptr);
    ~CFolderTreeChooserDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    // After OK: the chosen folder; empty after Cancel.
    const DirEntryRefCountPtr& GetChosenEntry() const { return chosen_; }
    CBaseFolderTreeCtrl* Tree() const { return tree_.get(); }
    bool IsOKEnabled() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSelectionChanged();

    IViewFilterBrowser* browser_;
    DataManager::CFolderTree* model_;
    std::unique_ptr<CBaseFolderTreeCtrl> tree_;
    HWND previousNotifyWindow_ = nullptr;
    bool borrowed_ = false;
    // The view puts its caret on the first item by itself when it takes the focus; only a
    // caret that the user's keys or clicks moved chooses a folder.
    bool userMoved_ = false;
    DirEntryRefCountPtr chosen_;
};
