#pragma once
// CSelectItemsDialog: the program's select-items dialog. A folder tree or a category tree
// (two tabs) chooses what fills the available list (only the items that pass the request's
// filter); the user adds items to the selected list, orders and removes them, and can look at
// one over the whole window; OK leaves the chosen paths for GetChosenPaths. The request, when
// given, only filters the available list.
//
// CCXSelectItemsDialog speaks through the whole request, as a command plug-in's choose-items
// service and the creators fill it: its title, the paths shown as chosen at the start, and on
// OK the chosen paths as a list block (each path NUL-terminated, then an empty string) that
// the caller frees with free().
//
// The dialog is a small browser window of its own: the trees drive it through IBrowser, as
// they drive the main window; options and the catalogue come from the window that opened it.
//
// Threads: the user-interface thread.

#include "browser/trees/BaseTreeCtrl.h"
#include "browser/viewfilter/ViewFilter.h"
#include "core/DBNotificationHandlers.h"
#include "core/Locks.h"
#include "model/DirEntry.h"
#include "platform/ui/Dialogs.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CBaseCategoryTreeCtrl;
class CBaseFolderTreeCtrl;
class CSelectItemsFileList;
class PlugInManager;
class QEventLoop;
class QTabWidget;
namespace DataManager {
struct AssetListQuery;
class CFolderTree;
}

// Whether the entry stays in the available list of a request: with the request's filter on
// (offset 0 non-zero and a filter given), every flag the filter sets must pass; otherwise
// every entry stays. The encoders' extensions come from the manager (none without one).
bool PassesChooseFilter(const CxChooseRequest& request, CDirEntry& entry, PlugInManager* encoders);

class CSelectItemsDialog : public DialogBase, public IViewFilterBrowser {
public:
    enum : int {
        kTabs = 3103,
        kAvailable = 3105,
        kSelected = 3107,
        kAdd = 3001,
        kSelectAllAvailable = 3109,
        kMoveLeft = 3114,
        kMoveRight = 3101,
        kRemove = 3006,
        kSelectAllSelected = 3111,
        kViewAvailable = 3112,
        kViewSelected = 3113,
        kFolders = 4101,
        kCategories = 4102,
    };

    // A folder's items have been read (w-param: the read's number).
    static constexpr UINT kFolderRead = 32770;
    // The code of the notice observers hear when the dialog browses a folder.
    static constexpr std::int32_t kBrowsedFolders = 18;

    // request: the filter of the available list, or none.
    CSelectItemsDialog(const CxChooseRequest* request, IBrowser* browser, QWidget* parent);
    // Waits for every folder read still running: they use the dialog until they end.
    ~CSelectItemsDialog() override;

    // Opens at the start folder; the folder tree of the owner's catalogue context becomes an
    // observer of the dialog's browses.
    BOOL OnInitDialog() override;
    // The chosen items' full paths in their order; valid once the dialog has closed.
    void GetChosenPaths(std::vector<std::string>& paths) const;
    bool OnCommand(UINT id) override;

    // Lists the folder's items that pass the filter in the available list, read on a thread
    // of its own; a later folder makes an earlier read's items go unshown.
    void ShowFolder(const std::string& path);
    // The entries of the category tree's target item (a category, a rating or a special
    // item) fill the available list.
    void OnCategorySelection();
    // Shows the entry over the whole dialog until a click, a key or the close box ends it.
    void Preview(const DirEntryRefCountPtr& entry);
    bool PreviewRunning() const { return previewRunning_; }
    QWidget* PreviewWindow() const { return preview_; }
    // Null when the owner has no catalogue context.
    CBaseFolderTreeCtrl* FolderTree() const { return folders_; }
    CBaseCategoryTreeCtrl* CategoryTree() const { return categories_; }
    void ShowPage(int tab);
    // Enables the buttons that have something to act on; run while the dialog idles.
    void UpdateButtons();

    // The catalogue's answer to a category query into the table; false when it failed. The
    // catalogue of the owner's context unless a caller gives its own.
    std::function<bool(const DataManager::AssetListQuery& query, CDirRefTable* entries)> categoryQuery;

    // ---- IBrowser, for the trees
    // Observers hear kBrowsedFolders with the first folder, whose items are then read.
    void BrowseFolders(const CDirRefTable& folders, int value) override;
    void BrowseCategories(const std::vector<CCategory>& categories, int value, int matchMode,
                          const std::vector<int>& ratings) override;
    CDataManagerContext* GetDataContext() override;
    COptions* GetOptions() override;
    HWND GetFrameWndFromIBrowser() override { return WindowHandle(this); }
    // Folder reads running now.
    int RunningReads() { return reads_.Get(); }
    LRESULT WindowProc(Message& message) override;
    std::vector<std::string> AvailablePaths() const;
    std::vector<std::string> ChosenPaths() const;
    CSelectItemsFileList* Available() const { return available_; }
    CSelectItemsFileList* Selected() const { return selected_; }

private:
    static std::vector<std::string> Paths(CSelectItemsFileList* list);
    void ReadFolder(std::string path, unsigned generation, HWND window);
    void OnFolderTreeSelection(CBaseTreeCtrl::Item item);
    void RemoveSelected();
    bool RunCategoryQuery(const DataManager::AssetListQuery& query, CDirRefTable* entries);
    void ViewFocused(CSelectItemsFileList* list);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void EndPreview();

protected:
    // The folder shown first: the owner's current folder, else the user's pictures.
    virtual std::string StartFolder() const;

    IBrowser* browser_;
    const CxChooseRequest* request_;

private:
    std::unique_ptr<DataManager::CFolderTree> folderModel_;
    CBaseFolderTreeCtrl* folders_ = nullptr;
    HWND previousNotifyWindow_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    CBaseCategoryTreeCtrl* categories_ = nullptr;
    QWidget* preview_ = nullptr;
    bool previewRunning_ = false;
    bool previewKeyDown_ = false;
    QEventLoop* previewLoop_ = nullptr;
    CSelectItemsFileList* available_ = nullptr;
    CSelectItemsFileList* selected_ = nullptr;

    CWhenZero<unsigned char> reads_;
    std::vector<std::thread> readers_;
    std::mutex readLock_; // the results, while a reader fills them or the list takes them
    CDirRefTable readResults_;
    std::atomic<unsigned> generation_{0};
};

class CCXSelectItemsDialog : public CSelectItemsDialog {
public:
    CCXSelectItemsDialog(QWidget* parent, IBrowser* browser, CxChooseRequest* request);

    // The dialog's result; on IDOK the request's result holds the chosen paths (null when
    // memory was short, and the answer is then IDABORT).
    int DoModal();
    // The request's title, when it has one, and the paths it shows as chosen (pictures only).
    BOOL OnInitDialog() override;

protected:
    // The first folder of the owner's view-filter selection; without one the browser's default
    // folder (the user's pictures when that is not on a fixed drive or is gone).
    std::string StartFolder() const override;

private:
    CxChooseRequest* record_;
};

// The choose-items service's dialog: 0 on OK, -6 on Cancel, -1 when it could not run.
int32_t RunSelectItemsDialog(IBrowser* browser, CxChooseRequest* request);

// The chooser the creators' Add buttons open over the browser: pictures only, nothing chosen at
// first. False on Cancel; else the chosen paths.
bool ChoosePictures(QWidget* parent, IBrowser* browser, std::vector<std::string>* paths);
