#pragma once
// The properties pane's frame of pages: what a page needs of the pane's bar (IPropertyBar),
// the page base (CPropertyDialog), the tab strip drawn along the bar's bottom
// (CPropertyTabCtrl) and the scrolling host that stacks the pages of the current tab
// (CPropsScrollingWnd), with the page shown when nothing is selected (CPropsNoSel).
//
// Threads: user-interface thread only.

#include "model/DirEntry.h"
#include "platform/base/Types.h"

#include <QPolygon>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IBrowser;
class QKeyEvent;
class QLineEdit;

// Ids of the pane's windows and the commands its keys send to the browser frame.
enum : int {
    IDC_PROPERTY_TAB_CTRL = 3913,
    IDC_PROPS_SCROLLING_WND = 100,
    IDC_PROPS_TITLE = 3366,
    IDC_PROPS_SEPARATOR = 3620,
    ID_PROPS_NEXT_FILE = 2153,
    ID_PROPS_PREVIOUS_FILE = 2154,
    ID_PROPS_NEXT_TAB = 2533,
    ID_PROPS_PREVIOUS_TAB = 2534,
};

// The tabs of the pane.
enum : int {
    kPropsNoSelectionTab = 1,
    kPropsDatabaseTab = 2,
    kPropsFileTab = 4,
    kPropsExifTab = 8,
};

// What the pages ask of the pane's bar. The bar owns the selection the pages show.
class IPropertyBar {
public:
    virtual ~IPropertyBar() = default;

    // The selection of the browser's file list the pane shows.
    virtual const CDirRefTable& GetSelection() = 0;
    virtual IBrowser* GetBrowser() = 0;
    // The entries changed (an attribute was written); with readOnly the bar also recomputes
    // the selection's properties.
    virtual void NotifySelectionChanged(const CDirRefTable& entries, bool readOnly) {}
    // Browses to the folder and selects the entries there.
    virtual void BrowseToFolder(const DirEntryRefCountPtr& folder, const CDirRefTable& select) {}
    // The bar takes the focus (before a key's command goes to the frame).
    virtual void FocusBar() {}

    // The bar's key filter: Page Down and Page Up move the focus to the bar and send the
    // next-file or previous-file command to the browser frame; true when the key was consumed.
    bool FilterKey(int key);
};

// Sends the command to the browser's frame window, when there is one.
void SendFrameCommand(IBrowser* browser, UINT command);

// One page of the pane. The bar creates it as a child of the scrolling host; the page lays
// out its controls at its designed size, which GetPageHeight caches once.
class CPropertyDialog : public QWidget {
public:
    CPropertyDialog(UINT resourceId, IPropertyBar* bar);

    // Makes the page's controls (OnInitDialog) as a child of parent; false when it exists.
    bool Create(QWidget* parent);
    bool IsCreated() const { return created_; }
    UINT GetResourceId() const { return resourceId_; }

    virtual void UpdateProperties() = 0;
    virtual int IsApplicable(const CDirRefTable& selection) = 0;
    // The page's height: cached at the first call after the page exists, 0 before; -1 asks
    // the host to fill its client height with the page.
    virtual int GetPageHeight();

protected:
    // Builds the controls and gives the page its designed size.
    virtual void OnInitDialog() {}
    // Page Down and Page Up go to the bar's key filter.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Sends the keys of the page's controls through keyPressEvent's filter too.
    void FilterChildKeys(QWidget* control);

    // A read-only edit with the id at the rectangle.
    QLineEdit* AddReadOnlyEdit(int id, const QRect& rect);
    // The title static and the separator line under it.
    void AddTitle(const char* text, int width);

    IPropertyBar* bar_;

private:
    UINT resourceId_;
    int cachedHeight_ = 0;
    int heightMeasured_ = 0;
    bool created_ = false;
};

// One tab of the strip.
class CPropertyTabCtrlBtn {
public:
    CPropertyTabCtrlBtn(std::string text, int tabId, int slant) : text_(std::move(text)), tabId_(tabId), slant_(slant) {}
    virtual ~CPropertyTabCtrlBtn() = default;

    std::string text_;
    int tabId_;
    QPolygon region_; // the outline last drawn (a trapezoid hanging from the top edge)
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    int textWidth_ = -1;
    int slant_;
};

// The tab strip at the bottom of the properties pane: overlapping trapezoid tabs; a change of
// the selected tab, by a click or a command, calls the selection-change handler.
class CPropertyTabCtrl : public QWidget {
public:
    using SelChangeHandler = std::function<void(int controlId)>;

    explicit CPropertyTabCtrl(QWidget* parent = nullptr);
    ~CPropertyTabCtrl() override;

    int AddTab(const std::string& title, int tabId);
    void RemoveAllTabs();
    int SelectTabById(int tabId);
    int SetSelectedIndex(int index);
    int GetSelectedIndex() const { return selected_; }
    // Throws std::invalid_argument with no tab selected.
    int GetSelectedTabId() const;
    void GetSelectedTabText(std::string& text) const;
    void SelectPreviousTab();
    void SelectNextTab();
    int GetStripHeight() const { return tabHeight_ + 3; }
    int GetTabHeight() const { return tabHeight_; }
    int GetTabCount() const { return static_cast<int>(tabs_.size()); }
    const CPropertyTabCtrlBtn* GetTab(int index) const;

    void SetSelChangeHandler(SelChangeHandler handler) { onSelChange_ = std::move(handler); }
    // The tab geometry of the last paint, measured now when the strip was not painted yet.
    void LayoutTabs();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void NotifySelChange();
    void MeasureTab(CPropertyTabCtrlBtn& tab) const;
    void PlaceTab(CPropertyTabCtrlBtn& tab, int x) const;
    void DrawTab(QPainter& painter, const CPropertyTabCtrlBtn& tab, bool selected) const;

    std::vector<std::unique_ptr<CPropertyTabCtrlBtn>> tabs_;
    int selected_ = -1;
    int tabHeight_ = 0;
    SelChangeHandler onSelChange_;
};

// Stacks the applicable pages of the current tab vertically and scrolls them.
class CPropsScrollingWnd : public QScrollArea {
public:
    explicit CPropsScrollingWnd(IPropertyBar* bar, QWidget* parent = nullptr);

    // The window the pages are children of.
    QWidget* PageParent() const { return content_; }
    void AddPage(CPropertyDialog* page);
    void RemoveAllPages();
    int GetTotalHeight(const CDirRefTable& selection);
    // The scroll range becomes the content height; answers the position before.
    int UpdateScrollRange();
    void LayoutPages(int restore);
    int GetContentHeight() const { return contentHeight_; }
    int GetScrollPosition() const;
    int GetScrollMaximum() const;
    const std::vector<CPropertyDialog*>& Pages() const { return pages_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int PageHeightIn(CPropertyDialog* page) const;
    void ResizeContent();

    std::vector<CPropertyDialog*> pages_;
    IPropertyBar* bar_;
    QWidget* content_;
    int contentHeight_ = 0;
    int inUpdate_ = 0;
};

// The page of an empty selection: the folders and files the list shows and the earliest and
// latest database dates among them.
class CPropsNoSel : public CPropertyDialog {
public:
    enum : int { IDC_FOLDERS = 3377, IDC_FILES = 3378, IDC_FIRST_DATE = 3381, IDC_LAST_DATE = 3384 };

    explicit CPropsNoSel(IPropertyBar* bar) : CPropertyDialog(155, bar) {}

    void UpdateProperties() override;
    int IsApplicable(const CDirRefTable& selection) override { return selection.GetCount() == 0 ? 1 : 0; }

protected:
    void OnInitDialog() override;
};
