#pragma once
// CSearchQuickDlg: the top group of the search pane. Words to look for in captions, keywords,
// notes, category names and folder names, a file and folder name pattern, an images-only
// switch and the scope (the whole database, or the folders and categories of the pane's
// scope group). It writes its part of the search request when a search starts and keeps its
// choices in the search options ("SearchQuickFlags", "SearchType") and both texts as combo
// histories under the program's key.
//
// Threads: user-interface thread only.

#include "core/Handles.h"
#include "dialogs/ResizingDialog.h"

#include <cstdint>
#include <string>

class CChoiceWindowBtn;
class CMyHyperLink;
class CSearchOptions;
class IBrowser;
class QComboBox;
class QRadioButton;
struct SearchRequestNotification;

enum : int {
    IDC_SEARCH_SYNC_LINK = 3609,
    IDC_SEARCH_TEXT = 3784,
    IDC_SEARCH_OPTIONS = 3785,
    IDC_SEARCH_WHOLE_DATABASE = 3786,
    IDC_SEARCH_SPECIFIED = 3787,
    IDC_SEARCH_FILE_NAME = 3792,
    IDC_SEARCH_IMAGES_ONLY = 3798,
};

inline constexpr char kQuickTextHistory[] = "HistSearchQuickText";
inline constexpr char kFileNameHistory[] = "HistSearchFileName";
inline constexpr int kSearchHistoryEntries = 100;
inline constexpr int kFileNameTextLimit = 260;
// "SearchQuickFlags" bit of the images-only switch.
inline constexpr int kQuickImagesOnlyBit = 6;

// The catalogue ids the quick search writes into a request; 0 where the catalogue has none.
struct QuickSearchIds {
    std::int64_t captionField = 0;
    std::int64_t notesField = 0;
    std::int64_t keywordsField = 0;
    std::int64_t imageAssetType = 0;
};

class CSearchQuickDlg : public CResizingDialog {
public:
    CSearchQuickDlg(IBrowser* browser, QWidget* parent);
    ~CSearchQuickDlg() override;

    BOOL OnInitDialog() override;
    void ClearTexts();
    // 0 the whole database, 1 the scope group's folders and categories.
    void SetSearchType(int type);
    int GetSearchType() const { return searchType_; }
    void FillRequest(SearchRequestNotification& request);
    void FillRequest(SearchRequestNotification& request, const QuickSearchIds& ids);
    // The ids of the browser's catalogue.
    QuickSearchIds ResolveIds() const;

    QComboBox* TextCombo() const { return textCombo_; }
    QComboBox* FileNameCombo() const { return fileNameCombo_; }
    CChoiceWindowBtn* OptionsButton() const { return optionsButton_; }
    CChoiceWindowBtn* ImagesButton() const { return imagesButton_; }

    // The sync link asks the pane to follow the browser's view filter.
    LRESULT WindowProc(Message& message) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool OnCommand(UINT id) override;

private:
    void BuildControls();
    int ChoiceFlags() const;
    void StoreChoiceFlags();
    void PostToPane(UINT message, WPARAM wParam);

    IBrowser* browser_;
    LockedSharedPtr<CSearchOptions> options_;
    QComboBox* textCombo_ = nullptr;
    QComboBox* fileNameCombo_ = nullptr;
    CChoiceWindowBtn* optionsButton_ = nullptr;
    CChoiceWindowBtn* imagesButton_ = nullptr;
    QRadioButton* wholeDatabase_ = nullptr;
    QRadioButton* specified_ = nullptr;
    CMyHyperLink* link_ = nullptr;
    int searchType_ = 0;
    bool initialised_ = false;
};
