#pragma once
// CSearchMainWnd: the content of the browser's docking search bar. A scrolling group panel
// holds three collapsible groups: the quick search, the folder and category scope, and the
// metadata conditions. Below the panel a bar of Start, Stop and
// Clear. Start collects one request from the groups and hands it to the browser's
// StartSearch; the browser's notifications (20, 29, 33) end a search. The groups' expansion
// is kept in "SearchPaneFlags".
//
// Threads: user-interface thread; Update may come from any thread and posts to the pane.

#include "core/Handles.h"
#include "core/Observer.h"
#include "dialogs/ResizingDialog.h"
#include "model/DirEntry.h"
#include "platform/ui/Window.h"

#include <QWidget>

class CCategory;
class CSearchAdvancedDlg;
class CSearchBasicDlg;
class CSearchOptions;
class CSearchQuickDlg;
class GroupPanelCtrl;
class IBrowser;
class QPushButton;
struct SearchRequestNotification;

enum : int {
    IDC_SEARCH_PANEL = 1000,
    IDC_SEARCH_START = 3795,
    IDC_SEARCH_STOP = 3796,
    IDC_SEARCH_CLEAR = 3797,
};

// The bar of Start, Stop and Clear; each posts its command to the pane.
class CSearchControlButtonsDlg : public CResizingDialog {
public:
    explicit CSearchControlButtonsDlg(QWidget* pane);
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id) override;
    QPushButton* Button(int id) const;

private:
    QWidget* pane_;
};

class CSearchMainWnd : public QWidget, public MessageHandler, public Observer {
public:
    explicit CSearchMainWnd(IBrowser* browser, QWidget* parent = nullptr);
    ~CSearchMainWnd() override;

    LRESULT WindowProc(Message& message) override;
    bool Update(Observable* observable, void* hint) override;
    // Leaves the browser's observable (before the browser goes).
    void Detach();

    // The browser's search command pre-fills the pane: kind 3 the calendar (whole database),
    // 4 the file list, 5 the browser's settings.
    void PrepareSearch(int kind);
    // The scope becomes the basic group with the category or folder (none: an empty group).
    void SearchInCategory(const CCategory* category = nullptr);
    void SearchInFolder(const DirEntryRefCountPtr& folder = {});

    // The message handlers, callable directly.
    int OnSearchCommand(WPARAM command);
    void ApplySearchType();

    CSearchQuickDlg* Quick() const { return quick_; }
    CSearchBasicDlg* Basic() const { return basic_; }
    CSearchAdvancedDlg* Advanced() const { return advanced_; }
    GroupPanelCtrl* Panel() const { return panel_; }
    CSearchControlButtonsDlg* Buttons() const { return buttons_; }
    int QuickGroup() const { return quickGroup_; }
    int BasicGroup() const { return basicGroup_; }
    int AdvancedGroup() const { return advancedGroup_; }
    bool IsSearching() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void StoreGroupFlags();
    void SetSearching(bool searching);
    void Clear();
    int Start();
    void ResetForScope(int type);
    void ShowAndExpand(int group);
    void ScopeToBasicGroup();
    // The scope and the calendar condition follow the browser's view filter.
    void SyncWithBrowser(bool useBrowserSettings);

    IBrowser* browser_;
    LockedSharedPtr<CSearchOptions> options_;
    GroupPanelCtrl* panel_ = nullptr;
    CSearchQuickDlg* quick_ = nullptr;
    CSearchBasicDlg* basic_ = nullptr;
    CSearchAdvancedDlg* advanced_ = nullptr;
    CSearchControlButtonsDlg* buttons_ = nullptr;
    int quickGroup_ = 0, basicGroup_ = 0, advancedGroup_ = 0;
    bool attached_ = false;
};
