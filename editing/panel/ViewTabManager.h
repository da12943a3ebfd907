#pragma once
// CViewTabManager: the tab strip over the editing mode's three edit views - the saved picture,
// the current picture and the edit view that shows the filter's preview. Switching tabs carries
// the zoom and the spot shown over to the new view. The viewer numbers the tabs 0 saved,
// 1 current, 2 edit; the photo editor may remove the saved tab, after which the current tab is
// 0 and the edit tab 1.
//
// Threads: the user-interface thread only.

#include "editing/view/EditDIBView.h"

#include <QWidget>

class QTabBar;

class CViewTabManager : public QWidget {
public:
    enum : int { kTabControlId = 26510, kStripHeight = 30 };
    enum : int { kSavedTab = 0, kCurrentTab = 1, kEditTab = 2 };
    // Sent to the main window with notify on: wParam the previous tab, lParam the new one.
    enum : UINT { kTabChanged = 0x8097 };

    explicit CViewTabManager(QWidget* parent = nullptr);
    ~CViewTabManager() override;

    // The strip and the three views; the edit tab selected.
    BOOL Create(QWidget* parent);
    // Nothing when index is already selected unless forced.
    void SelectTab(int index, BOOL force);
    int GetCurrentTab() const { return currentTab_; }

    // Each deletes its tab and inserts it again at the same index; null (or "" for the current
    // tab) gives the plain label.
    void SetSavedTabLabel(const char* text);
    void SetCurrentTabLabel(const char* text);
    void SetEditTabLabel(const char* text);
    void ShowEditTab(BOOL show);
    BOOL IsEditTabShown() const;
    QString TabLabel(int index) const;
    int TabCount() const;

    void SetSavedDib(Dib* dib);
    void SetCurrentDib(Dib* dib);
    void SetEditDib(Dib* dib);

    void SetShownViewZoom(int num, int den, BOOL updateBrush, BOOL refresh);
    int GetShownViewZoomPercent() const;
    void SetFastReduction(BOOL on);
    // Tab changes go to the application's main window as kTabChanged.
    void SetNotify(BOOL notify) { notify_ = notify; }

    // The photo editor's additions: the strip shown or hidden, and the saved tab removed or
    // put back in front.
    void ShowTabStrip(BOOL show);
    void ShowSavedTab(BOOL show);
    int SavedTabIndex() const { return savedIndex_; }
    int CurrentTabIndex() const { return currentIndex_; }
    int EditTabIndex() const { return editIndex_; }

    CEditDIBView* GetEditView() { return &edit_; }
    CEditDIBView* GetSavedView() { return &saved_; }
    CEditDIBView* GetCurrentView() { return &current_; }
    CEditDIBView* GetShownView() const { return shown_; }
    QTabBar* TabBar() const { return tabs_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CEditDIBView* ViewOfTab(int index);
    void ReplaceTab(int index, const QString& label);
    void Layout();

    QTabBar* tabs_ = nullptr;
    CEditDIBView edit_;
    CEditDIBView saved_;
    CEditDIBView current_;
    CEditDIBView* shown_ = nullptr;
    BOOL notify_ = FALSE;
    BOOL stripShown_ = TRUE;
    int currentTab_ = -1;
    int savedIndex_ = kSavedTab;
    int currentIndex_ = kCurrentTab;
    int editIndex_ = kEditTab;
};
