#pragma once
// CPropertyBar2, the docking bar of the properties pane: the tab strip along its bottom, the
// scrolling host of the current tab's pages and the nine pages. It keeps the selection the
// pages show, decides which tabs exist and which pages each shows, remembers the scroll
// position of the database and file tabs (until the pane is resized), and turns the browser's
// notifications into refreshes posted to itself.
//
// Pending edits of the pages are written before the shown entries change, so that an edit
// always goes to the entries it was made on.
//
// Threads: user-interface thread only.

#include "browser/BrowserPanes.h"
#include "browser/panes/PropertyDialog.h"
#include "core/Observer.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Window.h"

class CCategoryTreeCtrl;
class CKeywordRichEditCtrl;
class CPropsAudioDlg;
class CPropsDatabaseDlg;
class CPropsFileDlg;
class CPropsImageDlg;
class CPropsMediaAudioDlg;
class CPropsMediaVideoDlg;
class CPropsMetadataDlg;

enum : UINT {
    WM_PROPS_REFRESH_REQUEST = 1125, // wParam: the notification code
    WM_PROPS_REFRESH_PAGES = 1126,
    WM_PROPS_DATABASE_REFRESH = 1127,
};

class CPropertyBar2 : public CBrowserPane,
                      public CommandTarget,
                      public Observer,
                      public IPropertyBar,
                      public MessageHandler {
public:
    // browser may be null (the pages then reach no browser).
    explicit CPropertyBar2(QWidget* parent, IBrowser* browser = nullptr);
    ~CPropertyBar2() override;

    void CreateContent() override;
    // The frame closes: pending edits are written and the preferred tab is kept.
    void OnFrameClosing();
    // Leaves the browser's observable and stops the database page's worker; the browser calls
    // it while it still is an observable and before its context goes.
    void DetachFromBrowser();

    // ---- The shown entries
    int GetShownEntryCount() const { return shown_.GetCount(); }
    DirEntryRefCountPtr GetFirstShownEntry() const;
    void CopyShownEntries(CDirRefTable& table) const { table = shown_; }
    void GetListedEntries(CDirRefTable& table);
    void RefreshShownEntries(bool hot);

    // ---- What the pages ask of the bar
    const CDirRefTable& GetSelection() override { return shown_; }
    IBrowser* GetBrowser() override { return browser_; }
    void NotifySelectionChanged(const CDirRefTable& entries, bool readOnly) override;
    void BrowseToFolder(const DirEntryRefCountPtr& folder, const CDirRefTable& select) override;
    void FocusBar() override;
    void NotifyShownEntries(bool updateProperties);
    void NotifyShownEntriesChanged();
    void BrowseFolderTable(CDirRefTable table);
    void RefreshListedKeywords();

    // ---- Tabs and pages
    void RebuildTabs();
    void ShowTab(int previousTab);
    void RefreshPages();
    void SelectPreviousTab();
    void SelectNextTab();
    void SaveDefaultTab();
    int GetCurrentTab() const { return currentTab_; }
    int GetPreferredTab() const { return preferredTab_; }
    // The remembered scroll position of the database (2) or file (4) tab.
    int GetTabScrollPosition(int tab) const { return tab == kPropsDatabaseTab ? databaseScroll_ : fileScroll_; }
    CPropertyTabCtrl* GetTabCtrl() const { return tabs_; }
    CPropsScrollingWnd* GetScrollingWnd() const { return host_; }
    CPropsDatabaseDlg* GetDatabasePage() const { return database_; }

    // The keyword edit of the database page; none before the content exists.
    CKeywordRichEditCtrl* GetKeywordEditor() const;
    // Shows and activates the pane, brings the database tab forward and puts the caret after
    // the keywords (Ctrl+K).
    void FocusKeywordEditor();
    // The database page's category tree, making the content first.
    CCategoryTreeCtrl* GetCategoryTree();

    // Page Down and Page Up of a page go to the browser frame; true when consumed.
    bool FilterPageKeys(int key) { return FilterKey(key); }

    bool Update(Observable* observable, void* hint) override;
    LRESULT WindowProc(Message& message) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreatePages();
    void LayOut();
    bool IsStyleVisible();
    void OnRefreshRequest(int code);
    void OnTabChange();
    // Writes the pages' pending edits while the shown entries are still the old ones.
    void CommitPages();

    CPropertyTabCtrl* tabs_ = nullptr;
    CPropsAudioDlg* audio_ = nullptr;
    CPropsDatabaseDlg* database_ = nullptr;
    CPropsFileDlg* file_ = nullptr;
    CPropsImageDlg* image_ = nullptr;
    CPropsMetadataDlg* exifFull_ = nullptr;
    CPropsMediaAudioDlg* mediaAudio_ = nullptr;
    CPropsMediaVideoDlg* mediaVideo_ = nullptr;
    CPropsMetadataDlg* exifSummary_ = nullptr;
    CPropsNoSel* noSelection_ = nullptr;
    CPropsScrollingWnd* host_ = nullptr;
    CDirRefTable shown_;
    IBrowser* browser_;
    Observable* observed_ = nullptr;
    int currentTab_ = 0;
    int preferredTab_ = kPropsDatabaseTab;
    int fileScroll_ = 0;
    int databaseScroll_ = 0;
};
