#pragma once
// The acquire wizard's scanning pages, run when a TWAIN source is chosen: the mode page (one
// or several documents, one file each or one multi-page file, the output format), the
// file-name page (template, first number, destination and sub-folder) and the
// scanned-documents page, which enables the source, lists what arrives in a CTwainFileList and
// lets the user reorder, delete or scan more. Their settings live in CTwainWizardOptions.
//
// Page files of a multi-page scan wait in a private folder (mode 0700, made with mkdtemp in the
// per-user runtime folder on first need) that goes with the page.
//
// Threads: user-interface thread.

#include "acquire/wizard/AcquireWizard.h"
#include "acquire/wizard/TwainSession.h"
#include "browser/filelist/FileListControllerBase.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <memory>
#include <string>
#include <vector>

class FileListControl;
class PlugInManager;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

enum : int { IDD_TWAIN_MODE = 202, IDD_TWAIN_FILENAME = 203, IDD_TWAIN_ORGANIZE = 205 };

// What the list posts its page when the selection has changed.
constexpr UINT kSelectionChangedMessage = 1074;

constexpr DWORD kTwainFormatJpeg = 0x0047504A;
constexpr DWORD kTwainFormatTiff = 0x46464954;

// The scanning values under the program's key ("TwainWizard..."): loaded with the wizard,
// saved when it goes.
struct CTwainWizardOptions {
    DWORD showFirstPage = 1;
    DWORD browseToFiles = 1;
    DWORD multiScan = 0;
    DWORD multiPage = 0;
    DWORD formatSingle = kTwainFormatJpeg;
    DWORD formatMulti = kTwainFormatTiff;
    std::string scannerName;
    DWORD sequence = 1;
    std::string nameTemplate;

    void Load(const std::string& keyPath);
    void Save(const std::string& keyPath) const;
    // Both flags: the scans go into one multi-page file.
    bool MultiPageRun() const { return multiScan && multiPage; }
};

// The stored encoder options of a format under "TwainEncodeParams", as a malloc'd block for
// the session (null: the encoder's defaults).
void* LoadTwainEncodeParams(PlugInManager& manager, const std::string& keyPath, DWORD format);

// The items in order after moving the selected ones (ascending indices) to the insertion
// index, which counts places in the whole list; answers the first moved item's new place.
int MoveSelectedIndices(std::vector<int>* order, const std::vector<int>& selected, int index);

// The scanned-documents page's list: entries of the filed scans, titled "頁面 n" when numbered.
class CTwainFileList : public CFileListControllerBase {
public:
    CTwainFileList(IBrowser* browser, QWidget* page, const QRect& rect);
    ~CTwainFileList() override;

    FileListControl* Control() const { return control_; }
    void AddEntries(const CDirRefTable& entries);
    void CopyEntries(CDirRefTable* out);
    void RedrawItem(int item);
    void MoveSelectedItems(int index);
    void MoveSelectionUpDown(bool up);
    void SetNumberedTitles(bool on) { numbered_ = on; }
    std::vector<int> SelectedItems();
    // Drops the selected entries (their files are the caller's to delete).
    void RemoveSelectedItems();

    std::string GetItemTitle(int item) override;
    DirEntryRefCountPtr HitTestDropTarget(const POINT*, int) override { return {}; }
    bool CanRenameItem(int) override { return false; }
    int OnRenameItem(int, const std::string&) override { return -1; }
    void ReloadKeepSelection() override {}
    int GetViewMode() override { return 0; }
    bool GetFilmstripMode() override { return false; }
    SIZE GetThumbSpacing() override { return SIZE{5, 5}; }
    void OnSelectionChanged() override;
    bool ShowInfoLines() override { return false; }
    bool HasOverlayIcons() override { return false; }
    bool ShowLabels() override { return true; }
    void DrawOverlayIcons(int, HDC, const RECT&, bool) override {}
    bool HandleOverlayClick(int, const RECT&, POINT) override { return false; }

private:
    QWidget* page_;
    FileListControl* control_ = nullptr;
    bool numbered_ = false;
};

class CTwainModePage : public CAcquirePage {
public:
    CTwainModePage(CTwainWizardOptions* options, std::string keyPath);
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

    QCheckBox* MultiScanBox() const { return multiScan_; }
    QRadioButton* SingleRadio() const { return single_; }
    QRadioButton* MultiPageRadio() const { return multiPage_; }
    QComboBox* FormatCombo() const { return formats_; }
    QPushButton* OptionsButton() const { return settings_; }
    // The format list afresh (tests: after a click).
    void FillFormats();

private:
    void ReadFormats();
    bool MultiPageMode() const;
    void OnSelect();
    void OnOptions();

    CTwainWizardOptions* options_;
    std::string keyPath_;
    bool read_ = false;
    std::vector<IEP_FormatInfoS> all_, multi_;
    QCheckBox* multiScan_;
    QRadioButton* single_;
    QRadioButton* multiPage_;
    QComboBox* formats_;
    QPushButton* settings_;
};

class CTwainFilenamePage : public CAcquirePage {
public:
    CTwainFilenamePage(CTwainWizardOptions* options, std::string keyPath, CDataManagerContext* context);
    ~CTwainFilenamePage() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    const std::string& GetDestination() const { return destination_; }

    QLineEdit* TemplateEdit() const { return template_; }
    QSpinBox* Counter() const { return counter_; }
    QComboBox* SubFolderCombo() const { return subFolder_; }
    QComboBox* FolderCombo() const { return folders_; }
    void AddFolder(const std::string& folder, bool atTop);
    // "TwainNewFolder", "TwainNewFolderMode" and "TwainWithinFolder" (also when the page goes).
    void SaveLists();

private:
    void Initialise();
    void ShowFolders(int selected);
    void OnBrowse();
    void OnEditTemplate();

    CTwainWizardOptions* options_;
    std::string keyPath_;
    CDataManagerContext* context_;
    bool initialised_ = false;
    std::vector<std::string> folderPaths_;
    std::string destination_;
    QLineEdit* template_;
    QSpinBox* counter_;
    QComboBox* subFolder_;
    QComboBox* folders_;
};

class CTwainOrganizePage : public CAcquirePage, public CTwainCallback {
public:
    CTwainOrganizePage(CTwainWizardOptions* options, std::string keyPath, IBrowser* browser);
    ~CTwainOrganizePage() override;
    void SetSession(CTwainSession* session) { session_ = session; }
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    bool OnCommand(UINT id) override;
    LRESULT OnMessage(Message& message) override;
    void OnSourceClosed(bool transferred) override;

    CTwainFileList* List() const { return list_.get(); }
    const CDirRefTable& Result() const { return result_; }
    const std::string& TemporaryFolder() const { return temporary_; }
    // The buttons' states as the idle update sets them.
    void UpdateButtons();
    enum : UINT { ID_MOVE_UP = 3114, ID_MOVE_DOWN = 3101, ID_SCAN = 3676, ID_DELETE = 3674 };

private:
    std::string MakeTemporaryFolder();
    void SetNextButton();
    bool WriteMultiPageFile();
    void DeleteSelected();

    CTwainWizardOptions* options_;
    std::string keyPath_;
    IBrowser* browser_;
    CTwainSession* session_ = nullptr;
    std::unique_ptr<CTwainFileList> list_;
    long long sequence_ = 1;
    std::string temporary_;
    CDirRefTable result_;
    QWidget* place_;
    QPushButton* up_;
    QPushButton* down_;
    QPushButton* delete_;
};
