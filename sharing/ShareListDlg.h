#pragma once
// CPhotoServerSharesChildDlg: the list of every share of the catalogue, with commands to add a
// folder or a category, remove a share and edit its properties, the web-site name, and a
// command that opens the site. It is a child window of the server options' shares dialog; every
// change is written to the catalogue at once and the list reloaded from it, so the rows always
// show the catalogue's state.
//
// The owner gives the folder and category choosers (the browser's tree choosers), so that the
// list does not depend on the browser.
//
// Threads: the user-interface thread.

#include "model/DirEntry.h"
#include "platform/ui/Dialogs.h"
#include "sharing/PhotoServerSettings.h"
#include "sharing/ShareListEntry.h"

#include <functional>
#include <memory>
#include <vector>

class CCategory;
class QTreeView;
class ShareListModel;

namespace DataManager {
class CDataManagerContext;
} // namespace DataManager

struct ShareItemChoosers {
    // The picked folder; empty when cancelled.
    std::function<DirEntryRefCountPtr(QWidget* parent)> chooseFolder;
    // The picked category, owned by the caller's tree; null when cancelled.
    std::function<CCategory*(QWidget* parent)> chooseCategory;
};

class CPhotoServerSharesChildDlg : public DialogBase {
public:
    CPhotoServerSharesChildDlg(DataManager::CDataManagerContext* context, const PhotoServerSettings& settings,
                               QWidget* parent, ShareItemChoosers choosers);
    ~CPhotoServerSharesChildDlg() override;

    BOOL OnInitDialog() override;
    bool OnCommand(UINT id) override;

    // Writes the entries and the removals, then reloads the list. False when a write failed
    // (after one message).
    bool ApplyChanges();
    // Edits one entry with the properties dialog; 1 after OK (the change is written and the list
    // reloaded, so an entry of the list is gone afterwards), else 0.
    int EditEntry(ShareListEntry& entry);
    // Reads the web-site name into the settings copy.
    void UpdateData();

    const std::vector<ShareListEntry>& Entries() const { return entries_; }
    QTreeView* List() const { return list_; }
    // The settings copy the owner takes back.
    PhotoServerSettings settings;

private:
    void Load();
    void Refresh();
    void UpdateButtons();
    int SelectedRow() const;
    void AddFolder();
    void AddCategory();
    void AddEntry(ShareListEntry entry);
    void RemoveSelected();
    void EditRow(int row);
    void GoToMyWebPage();
    void Refuse(UINT text);

    DataManager::CDataManagerContext* context_;
    ShareItemChoosers choosers_;
    std::vector<ShareListEntry> entries_;
    std::vector<ShareListEntry> removed_;
    std::unique_ptr<ShareListModel> model_;
    QTreeView* list_ = nullptr;
};
