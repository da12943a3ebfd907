#pragma once
// The catalogue scan wizard: it catalogues chosen folders ahead of time (thumbnails and picture
// facts), optionally stamping a caption, author, notes and catalogue date on each catalogued
// file. Four pages: welcome (My Pictures at once, or chosen folders), the folder page (folder
// list and scan options on two tabs), the advanced page and the progress page, which hands
// each folder to the browse-and-scan manager of the browser's data-manager context.
//
// A scan sent to the background with Finish keeps the hidden wizard alive; it destroys itself
// when the last folder is done, and the manager's end (the program's close) cancels it.
//
// Threads: user-interface thread only; the manager's browse thread reaches the progress page
// only through messages to its handle.

#include "core/ProgramHelp.h"
#include "core/Table.h"
#include "model/DirEntry.h"
#include "platform/base/Time.h"
#include "platform/base/Types.h"
#include "platform/shell/ItemIdList.h"
#include "platform/ui/Dialogs.h"

#include <QTimer>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class COptions;
class IBrowser;
class Image;
class ImageView;
class QImage;
class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class CDropListCtrl;
class CEZSnakeCtrl;
class CScanWizard;
class CScanWiz2Tab1Dlg;
class CScanWiz2Tab2Dlg;

namespace DataManager {
class CDataManagerContext;
}

// The wizard's strings.
enum : UINT {
    IDS_SCAN_FOLDER_COLUMN = 980,
    IDS_SCAN_LOCATION_COLUMN = 981,
    IDS_SCAN_SUBFOLDERS_COLUMN = 982,
    IDS_SCAN_YES = 1346,
    IDS_SCAN_NO = 1347,
    IDS_SCAN_CAPTION = 1348,
    IDS_SCAN_OPTIONS_TAB = 1349,
    IDS_SCAN_FOLDERS_TAB = 1350,
    IDS_SCAN_NO_FOLDER = 1351,
    IDS_SCAN_DONE = 1356,
    IDS_SCAN_FOLDERS_TITLE = 1311,
    IDS_SCAN_FOLDERS_SUBTITLE = 1312,
    IDS_SCAN_ADVANCED_TITLE = 1313,
    IDS_SCAN_ADVANCED_SUBTITLE = 1314,
    IDS_SCAN_PROGRESS_TITLE = 1315,
    IDS_SCAN_PROGRESS_SUBTITLE = 1316,
    IDS_SCAN_WELCOME_TITLE = 3608,
};

// The pages' controls.
enum : int {
    IDC_SCAN_TABS = 3596,
    IDC_SCAN_SNAKE = 3612,
    IDC_SCAN_FOLDER_LIST = 3833,
    IDC_SCAN_REMOVE = 3834,
    IDC_SCAN_ADD = 3835,
    IDC_SCAN_PREVIEW_BOX = 3839,
    IDC_SCAN_PROPERTIES = 3840,
    IDC_SCAN_SUBFOLDERS = 3842,
    IDC_SCAN_MY_PICTURES = 3843,
    IDC_SCAN_CHOSEN_FOLDERS = 3844,
    IDC_SCAN_EXIF = 3845,
    IDC_SCAN_CAPTION_EDIT = 3846,
    IDC_SCAN_AUTHOR_EDIT = 3847,
    IDC_SCAN_NOTES_EDIT = 3848,
    IDC_SCAN_CURRENT_FOLDER = 3849,
    IDC_SCAN_COUNT = 3850,
    IDC_SCAN_THUMBNAILS = 3851,
    IDC_SCAN_CURRENT_ITEM = 3852,
    IDC_SCAN_ARCHIVES = 3853,
    IDC_SCAN_IMAGES_ONLY = 3854,
    IDC_SCAN_DATE_EXIF = 3855,
    IDC_SCAN_DATE_MODIFIED = 3856,
    IDC_SCAN_DATE_GIVEN = 3857,
    IDC_SCAN_SET_AUTHOR = 3858,
    IDC_SCAN_SET_CAPTION = 3859,
    IDC_SCAN_SET_NOTES = 3860,
    IDC_SCAN_DATE_PICKER = 3861,
    IDC_SCAN_SET_DATE = 3832,
    IDC_SCAN_PREVIEW_GROUP = 3606,
    IDC_SCAN_HIDE = 3838,
};

// The browse-and-scan manager's messages to the progress page.
enum : UINT {
    WM_SCAN_FOLDER_DONE = 0x8000 + 5,
    WM_SCAN_FOLDER_PROGRESS = 0x8000 + 6,
    WM_SCAN_ITEM_SCANNED = 0x8000 + 10,
};

// The wizard's pictures: the interior pages' header and the welcome page's watermark.
enum : UINT {
    IDB_SCAN_HEADER = 514,
    IDB_SCAN_WATERMARK = 515,
};

HINSTANCE ScanWizardModule();
std::string ScanWizardText(UINT id);
QImage LoadScanWizardBitmap(UINT id);

// The state every page points to.
struct ScanSettings {
    struct ScanFolder {
        LPITEMIDLIST idList = nullptr; // owned; the shell's allocator
        int rescan = 0;
        int includeSubfolders = 1;
    };
    static void DeleteScanFolder(ScanFolder* folder);

    ScanSettings();
    ScanSettings(const ScanSettings&) = delete;
    ScanSettings& operator=(const ScanSettings&) = delete;

    // From the browser's scanner and file-list options.
    void Load(COptions* options);
    // Into the scanner options (and their store): the folders unless in My Pictures mode, then
    // the switches.
    void Save(COptions* options) const;
    // After the wizard, whatever its outcome: import EXIF, date mode and the given date into the
    // file-list options.
    void SaveFileListValues(COptions* options) const;
    // Appends a copy of the list unless an equal list is there; the folder, or null.
    ScanFolder* AddFolder(LPCITEMIDLIST idList, int includeSubfolders, int rescan);

    CScanWizard* sheet = nullptr;
    Table<ScanFolder> folders{Table<ScanFolder>::kDefaultCapacity, &DeleteScanFolder};
    IBrowser* browser = nullptr;
    int myPicturesMode = 0;
    int importExif = 1;
    int buildThumbnails = 1;
    int includeArchives = 0;
    int imagesOnly = 1;
    int dateMode = 0; // 0 leave, 1 EXIF date, 2 modification date, 3 the given date
    SYSTEMTIME givenDate{};
    std::string caption;
    std::string author;
    std::string notes;
};

// The sheet owns the settings. A sheet sent to the background outlives RunScanWizard and
// deletes itself when destroyed.
class CScanWizard : public PropertySheet {
public:
    CScanWizard(const char* caption, QWidget* owner, std::unique_ptr<ScanSettings> settings);
    ~CScanWizard() override;
    ScanSettings& Settings() { return *settings_; }
    // Set by the progress page when Finish hides a running scan.
    bool InBackground() const { return background_; }
    // From now on the wizard outlives its modal run: the owner's close ends the scan and the
    // wizard before the owner lets its catalogue go.
    void SetInBackground();
    void OnCancel() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<ScanSettings> settings_;
    bool background_ = false;
};

class CScanPage : public PropertyPage {
public:
    // F1 opens the topic the table gives a control, else the wizard's own topic.
    CScanPage(ScanSettings& settings, UINT title, UINT subtitle, std::vector<ControlHelpTopic> help = {});
    void OnHelp() override;

protected:
    ScanSettings& settings_;
};

// Welcome: My Pictures with its subfolders at once, or a chosen set of folders.
class CScanPage1 : public CScanPage {
public:
    explicit CScanPage1(ScanSettings& settings);
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void OnCancel();

private:
    QLabel* title_;
    QRadioButton* myPictures_;
    QRadioButton* chosen_;
};

// The folder list tab. The list's subfolders column is a yes/no choice a click on its cell opens;
// the answer goes into the row's folder.
class CScanWiz2Tab1Dlg : public QWidget, public CommandTarget {
public:
    CScanWiz2Tab1Dlg(ScanSettings& settings, QWidget* parent);
    // False when an equal list is listed already.
    bool AddFolderToList(ScanSettings::ScanFolder* folder);
    void RefreshSubfolderTexts();
    void UpdateButtons();
    CDropListCtrl* List() const { return list_; }
    // The folder a row shows.
    ScanSettings::ScanFolder* FolderOfRow(int row) const;
    // The buttons' commands.
    void OnAddFolders();
    void OnRemoveFolders();
    void OnProperties();

    // Tests and the desktop: how Add and Properties ask (empty: the dialogs).
    using FolderChooser = std::function<std::vector<std::string>(QWidget* owner)>;
    using SubfolderQuestion = std::function<bool(UINT* state)>;
    static void SetFolderChooser(FolderChooser chooser);
    static void SetSubfolderQuestion(SubfolderQuestion question);

private:
    bool OnCommand(UINT id) override;
    std::vector<ScanSettings::ScanFolder*> SelectedFolders() const;
    ScanSettings& settings_;
    CDropListCtrl* list_;
    QTimer timer_;
};

// The scan options tab.
class CScanWiz2Tab2Dlg : public QWidget {
public:
    CScanWiz2Tab2Dlg(ScanSettings& settings, QWidget* parent);
    void Apply();

private:
    ScanSettings& settings_;
    QCheckBox* exif_;
    QCheckBox* archives_;
    QCheckBox* thumbnails_;
    QCheckBox* imagesOnly_;
};

class CScanPage2 : public CScanPage {
public:
    explicit CScanPage2(ScanSettings& settings);
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    CScanWiz2Tab1Dlg* FolderTab() const { return tab1_; }
    CScanWiz2Tab2Dlg* OptionsTab() const { return tab2_; }
    void SelectTab(int index);

private:
    QTabBar* tabs_;
    QStackedWidget* stack_;
    CScanWiz2Tab1Dlg* tab1_;
    CScanWiz2Tab2Dlg* tab2_;
};

class CScanAdv : public CScanPage {
public:
    explicit CScanAdv(ScanSettings& settings);
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void UpdateEnabling();

private:
    QCheckBox* setCaption_;
    QCheckBox* setAuthor_;
    QCheckBox* setNotes_;
    QLineEdit* caption_;
    QLineEdit* author_;
    QLineEdit* notes_;
    QCheckBox* setDate_;
    QRadioButton* radios_[3];
    QDateTimeEdit* picker_;
};

// The folder properties box: include subfolders, three-state when the rows disagree.
class CScasnFolderPropDlg : public DialogBase {
public:
    explicit CScasnFolderPropDlg(UINT state, QWidget* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    UINT State() const { return state_; }

private:
    UINT state_;
    QCheckBox* box_;
};

class CScanFoldersCtrl;
class QStandardItem;
namespace DataManager {
class CFolderTree;
}

// The folder chooser of the folder list: a check-box tree of every folder from the top of the
// browser's folders (or a given root), opened at My Pictures; OK lists the checked folders, or
// the selected one with its subfolders when none is checked. A selected folder that the
// catalogue keeps out is refused with a message saying so, and the chooser stays open.
class CScanWizardAddFoldersDialog : public DialogBase {
public:
    CScanWizardAddFoldersDialog(ScanSettings& settings, CScanWiz2Tab1Dlg* list, QWidget* parent,
                                const DirEntryRefCountPtr& root = {});
    ~CScanWizardAddFoldersDialog() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    CScanFoldersCtrl* Tree() const { return tree_.get(); }
    // The checked folders (else the selected one) go into the settings' table and the list;
    // false when the selected folder was refused.
    bool AddCheckedFolders();

private:
    ScanSettings& settings_;
    CScanWiz2Tab1Dlg* list_;
    std::unique_ptr<DataManager::CFolderTree> model_;
    std::unique_ptr<CScanFoldersCtrl> tree_;
};

// A folder the user chose goes into the settings' table with its subfolders, and into the list
// when there is one (a folder listed already stays one row). A folder the catalogue keeps out
// is refused with the message that says so (a scan of it would catalogue nothing): false.
bool AddChosenFolder(ScanSettings& settings, CScanWiz2Tab1Dlg* list, const std::string& path, QWidget* owner);

// Whether every descendant of the item is checked.
bool IsSubtreeChecked(CScanFoldersCtrl& tree, QStandardItem* item);
// A checked item becomes a folder (with its subfolders when its whole subtree is checked, and
// then its children are not visited); the children of other items are visited in order.
void CollectCheckedFolders(CScanFoldersCtrl& tree, QStandardItem* item, ScanSettings& settings,
                           CScanWiz2Tab1Dlg* list);

// The size the preview window takes in its box: the picture at the view's zoom, rounded and
// capped at the box; a height that rounding puts one pixel past the picture's display height
// loses that pixel.
SIZE ScanPreviewSize(int pictureWidth, int pictureHeight, int displayHeight, double zoom, int boxWidth, int boxHeight);

// The progress page: runs the scan folder by folder. From its first activation until its
// window goes, the plug-in manager's fault dialogs are suppressed (a failing plug-in must not
// stop an unattended scan with a question).
class CScanPage3 : public CScanPage {
public:
    explicit CScanPage3(ScanSettings& settings);
    ~CScanPage3() override;

    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    void OnCancel();
    void StartFolderScan(int index);
    void OnItemScanned(const DirEntryRefCountPtr& item);
    void OnFolderDone();
    LRESULT OnMessage(Message& message) override;

    // Cancels the scan, closes the connection and lets the browser and its context go; the
    // page touches neither afterwards.
    void Detach();
    bool IsDone() const { return done_ != 0; }
    int Catalogued() const { return catalogued_; }
    bool ConnectionOpen() const { return connectionOpen_ != 0; }
    int FolderIndex() const { return folderIndex_; }
    ImageView* Preview() const { return preview_.get(); }
    // The preview box in the page's coordinates.
    QRect PreviewBox() const;
    // Shows the picture (the view takes it) in the preview, fitted and centred in the box.
    void ShowPreviewImage(std::unique_ptr<Image> image);

private:
    bool OnCommand(UINT id) override;
    void OnDestroy() override;
    DataManager::CDataManagerContext* Context() const;
    void ShowPreview(const DirEntryRefCountPtr& item);
    // The preview window over the box: the picture fitted and centred, or the empty view on it.
    void PlacePreview();
    // The page's end: the fault dialogs come back, the preview goes. Once.
    void ReleaseResources();
    void ShowShortened(int id, const std::string& text);
    void StopTimer();
    // Hides the wizard while the scan goes on; the last folder's end destroys it.
    void SendToBackground();

    int folderIndex_ = 0;
    IBrowser* browser_ = nullptr;
    DataManager::CDataManagerContext* context_ = nullptr; // taken when the page shows
    std::time_t lastPreview_;
    std::time_t lastCount_;
    int done_ = 0;
    int catalogued_ = 0;
    CEZSnakeCtrl* snake_;
    std::string lastFolder_;
    int connectionOpen_ = 0;
    bool started_ = false;
    QTimer timer_;
    // Set while this page holds one suppression of the fault dialogs.
    bool faultDialogsSuppressed_ = false;
    std::unique_ptr<ImageView> preview_;
    QWidget* previewGroup_;
    QWidget* previewMark_;
};

// Runs the wizard modally over the browser's frame; answers 0.
int RunScanWizard(IBrowser* browser);
