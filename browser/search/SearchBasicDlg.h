#pragma once
// CSearchBasicDlg: the middle group of the search pane, the folders and categories that a
// search in specified folders and categories covers, with the choices to include subfolders
// and sub-categories and to search catalogued files only. The pane fills it from the
// browser's selection or view filter; the user adds through the folder and category choosers.
// It writes the request's folders, categories and two flags when a search starts.
//
// Threads: user-interface thread only.

#include "core/Handles.h"
#include "dialogs/ResizingDialog.h"
#include "model/Category.h"
#include "model/DirEntry.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CChoiceWindowBtn;
class CSearchOptions;
class IBrowser;
class QLabel;
class QListWidget;
struct SearchRequestNotification;

enum : int {
    IDD_SEARCH_BASIC = 230,
    IDC_SEARCH_CATEGORY_ADD = 3779,
    IDC_SEARCH_FOLDER_ADD = 3780,
    IDC_SEARCH_CATEGORY_LIST = 3781,
    IDC_SEARCH_FOLDER_LIST = 3783,
    IDC_SEARCH_CATEGORY_LABEL = 3788,
    IDC_SEARCH_FOLDER_LABEL = 3789,
    IDC_SEARCH_CATEGORY_REMOVE = 3790,
    IDC_SEARCH_FOLDER_REMOVE = 3791,
    IDC_SEARCH_CATEGORY_OPTIONS = 3799,
    IDC_SEARCH_FOLDER_OPTIONS = 3800,
};

// What FillFromBrowser takes from the browser.
enum : int {
    kFillFilterFolders = 1,
    kFillFilterCategories = 2,
    kFillSelectedFolders = 4,
    kFillFilter = 5,
};

class CSearchBasicDlg : public CResizingDialog {
public:
    CSearchBasicDlg(IBrowser* browser, QWidget* parent);
    ~CSearchBasicDlg() override;

    BOOL OnInitDialog() override;
    void ClearLists();
    // True when a row was added; refusals are told only with showMessages.
    bool AddCategory(const CCategory* category, bool showMessages);
    bool AddFolder(DirEntryRefCountPtr entry, bool showMessages);
    void FillFromBrowser(int kind);
    // True when either list has a row.
    bool FillRequest(SearchRequestNotification& request);
    // Stores "SearchFastDBSearch" (the pane's pre-scan reads it) and empties the lists.
    void StoreChoices();

    QListWidget* CategoryList() const { return categoryList_; }
    QListWidget* FolderList() const { return folderList_; }
    CChoiceWindowBtn* FolderOptions() const { return folderOptions_; }
    CChoiceWindowBtn* CategoryOptions() const { return categoryOptions_; }
    bool FastDBSearch() const;

    // The choosers, replaceable by tests: each answers the chosen item, or none on Cancel.
    std::function<DirEntryRefCountPtr()> chooseFolder;
    std::function<std::unique_ptr<CCategory>()> chooseCategory;

protected:
    bool OnCommand(UINT id) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void UpdateLabels();
    void RemoveSelected(QListWidget* list);
    void AddFromChooser(bool folder);
    // The icon resource of the category's root, as the category tree shows it.
    int CategoryIconId(const CCategory& category);
    DirEntryRefCountPtr RunFolderChooser();
    std::unique_ptr<CCategory> RunCategoryChooser();

    IBrowser* browser_;
    LockedSharedPtr<CSearchOptions> options_;
    QListWidget* categoryList_ = nullptr;
    QListWidget* folderList_ = nullptr;
    QLabel* categoryLabel_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    CChoiceWindowBtn* folderOptions_ = nullptr;
    CChoiceWindowBtn* categoryOptions_ = nullptr;
    std::string folderTemplate_, categoryTemplate_;
    // Row i of a list is entry i of its vector.
    std::vector<std::unique_ptr<CCategory>> categories_;
    std::vector<DirEntryRefCountPtr> folders_;
    std::map<std::uint32_t, bool> categoryKeys_;
    std::map<std::string, bool> folderKeys_;
    bool initialised_ = false;
};
