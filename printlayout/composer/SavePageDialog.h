#pragma once
// Save As: the page's name and a folder of the templates tree, with a button that makes a new
// folder. User-interface thread only.

#include "platform/ui/Dialogs.h"

#include <string>

class CDirTreeCtrl;

class CSavePageDlg : public DialogBase {
public:
    enum : int { IDD = 159 };
    // folder: the folder to open ("" for none); name: the page's current file name.
    CSavePageDlg(std::string folder, std::string name, QWidget* parent = nullptr);

    // The longest name (bytes) that keeps folder, name and extension inside a 260-byte path;
    // 0 when the folder alone is too long.
    static int NameLimit(const std::string& folder);

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id) override;
    // The tree chose another folder: the name is cut to what still fits.
    void OnFolderChanged();

    const std::string& Folder() const { return folder_; }
    const std::string& Name() const { return name_; }
    CDirTreeCtrl* Tree() const { return tree_; }

private:
    std::string NameText();
    void OnNewFolder();

    std::string folder_;
    std::string name_;
    CDirTreeCtrl* tree_ = nullptr;
};
