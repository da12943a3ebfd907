#pragma once
// The template composer's picture chooser: the folder tree on the left, the pictures of the
// chosen folder as thumbnails on the right, a picture viewer for the selection, and OK that
// hands back one picture and the folder last shown.
//
// Threads: the user-interface thread; the dialog owns the thumbnail worker.

#include "printlayout/composer/selector/FilePane.h"
#include "printlayout/composer/selector/FolderPane.h"
#include "printlayout/composer/selector/ThumbnailWorker.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class PlugInManager;
class QPushButton;

inline constexpr const char kItemSelectorKey[] = "SOFTWARE\\Qor Systems\\Tessaline\\31\\Item Selector";

class CItemSelectorDlg : public QDialog {
public:
    enum { IDC_SELECT_ALL = 4004, IDC_VIEW = 4005 };

    CItemSelectorDlg(PlugInManager& manager, QWidget* parent);
    ~CItemSelectorDlg() override;

    // In: the folder shown first (empty: the user's pictures folder); out: the folder shown at OK.
    void SetFolder(const std::string& folder) { folder_ = folder; }
    std::string GetFolder() const { return folder_; }
    void SetSinglePick(bool on) { singlePick_ = on; }
    // After OK: no path or one.
    const std::vector<std::string>& ResultPaths() const { return results_; }
    int ResultCount() const { return static_cast<int>(results_.size()); }

    CAddFileView* FilePane() const { return files_; }
    CAddFolderView* FolderPane() const { return folders_; }
    CThumbnailWorker* Worker() const { return worker_.get(); }

    // What exec does before the dialog shows: panes, worker and the start folder.
    void InitDialog();
    void accept() override;
    void reject() override;
    int exec() override;

private:
    PlugInManager& manager_;
    std::unique_ptr<CThumbnailWorker> worker_;
    CAddFolderView* folders_ = nullptr;
    CAddFileView* files_ = nullptr;
    std::string folder_;
    std::vector<std::string> results_;
    bool singlePick_ = false;
    bool initialised_ = false;
    bool stopped_ = false;
};
