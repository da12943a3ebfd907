#pragma once
// The folder synchronisation dialog: which folder the viewer follows (with a history of the
// folders chosen before, "HistSyncFolders") and what it does with new pictures.
//
// Threads: user-interface thread only.

#include "platform/ui/Dialogs.h"
#include "viewer/Viewer.h"

#include <string>

enum : UINT { IDD_SYNC_FOLDER = 173 };

enum : int {
    IDC_SYNC_FOLDER = 3451,
    IDC_SYNC_BROWSE = 3191,
    IDC_SYNC_SHOW_NEW = 3452,
    IDC_SYNC_IGNORE_OPEN = 3454,
    IDC_SYNC_SORT = 3467,
};

// The message of a folder that does not exist, and its caption; the folder picker's prompt.
inline constexpr char kSyncBadPathText[] = "路徑名稱無效。";
inline constexpr char kSyncBadPathCaption[] = "錯誤";
inline constexpr char kSyncBrowsePrompt[] = "請選取您想要同步的資料夾";
inline constexpr char kSyncHistoryValue[] = "HistSyncFolders";

class CSyncFolderDlg : public DialogBase {
public:
    explicit CSyncFolderDlg(QWidget* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id) override;

    std::string folder;
    SyncSwitches switches;

private:
    // The path the combo box names: its edit text unless a later history entry is chosen.
    std::string ChosenPath();
    void ShowPath(const std::string& path);
};
