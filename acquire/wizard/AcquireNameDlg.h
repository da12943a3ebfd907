#pragma once
// CAcquireNameDlg: the naming and destination choices of a synchronised card as a modal dialog
// (the naming page's controls without deleting from the device; the sub-folder is a choice
// between today's date and the folder itself). The caller hands in the card's values and reads
// the results after OK; the recent folders are kept under the acquire options' key.
//
// Threads: user-interface thread.

#include "platform/ui/Dialogs.h"

#include <string>
#include <vector>

class CDataManagerContext;
class COptions;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

enum : int {
    IDD_ACQUIRE_NAME_DIALOG = 247,
    IDC_NAME_KEEP = 3400,
    IDC_NAME_RENAME = 3401,
    IDC_NAME_TEMPLATE = 3099,
    IDC_NAME_EDIT = 3135,
    IDC_NAME_SAMPLE = 3404,
    IDC_NAME_FOLDER = 3403,
    IDC_NAME_BROWSE = 3093,
    IDC_NAME_SUBFOLDER = 3402,
    IDC_NAME_ROTATE = 3427,
    IDC_NAME_KEYWORDS = 3436,
    IDC_NAME_HELP = 3735,
};

class CAcquireNameDlg : public DialogBase {
public:
    CAcquireNameDlg(COptions* options, CDataManagerContext* context, QWidget* parent);
    ~CAcquireNameDlg() override;

    // The caller's values, set before the dialog runs.
    int rename = 0;
    int autoRotate = 1;
    int keywordPrompt = 0;
    int subfolderChoice = 0; // 0 a sub-folder named with today's date, 1 the folder itself
    std::string nameTemplate;
    std::string folder; // may be empty: the first recent folder is chosen

    // After OK: the chosen folder (rename, autoRotate, keywordPrompt, subfolderChoice and
    // nameTemplate hold the dialog's answers too).
    std::string chosenFolder;

    BOOL OnInitDialog() override;
    void OnOK() override;

    QComboBox* FolderCombo() const { return folders_; }
    void AddFolder(const std::string& path, bool atTop);

private:
    void UpdateSample();
    void OnEditTemplate();
    void OnBrowse();
    void SaveFolders();

    COptions* options_;
    CDataManagerContext* context_;
    bool initialised_ = false;
    std::vector<std::string> folderPaths_;
    QRadioButton* keep_;
    QRadioButton* rename_;
    QLineEdit* template_;
    QLabel* sample_;
    QComboBox* folders_;
    QComboBox* subFolder_;
    QCheckBox* rotate_;
    QCheckBox* keywords_;
};
