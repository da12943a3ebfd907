#pragma once
// The selective-browsing pane at the left edge of the file-list area: an information panel with
// the pin button, and below it a custom-drawn tree with the Folders, Organize and Calendar
// headers whose children are the criteria in scope. The tree mirrors the view filter through the
// browser's notices; a click on a criterion selects its items in the file list. A splitter at
// the right edge resizes the pane; unpinned, the pane is a 7-pixel strip that slides out on
// demand and back when the cursor has left it.
//
// Threads: user-interface thread only.

#include "core/DBRecords.h"
#include "core/Observer.h"
#include "model/Category.h"
#include "model/DirEntry.h"
#include "platform/base/Types.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Window.h"

#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class CFileListControllerBase;
class CViewFilter;
class IBrowser;
class QLabel;
class QMenu;
class QToolButton;

// The pane's strings in the program's string table.
enum : UINT {
    IDS_SB_TIP_FOLDERS = 16,
    IDS_SB_TIP_ORGANIZE = 17,
    IDS_SB_TIP_CALENDAR = 18,
    IDS_SB_TIP_FOLDER = 19,
    IDS_SB_TIP_CATEGORY = 20,
    IDS_SB_TIP_RATING = 21,
    IDS_SB_TIP_DATE = 22,
    IDS_SB_TIP_CATEGORIES = 23,
    IDS_SB_TIP_RATINGS = 24,
    IDS_SB_WORD_ORGANIZE = 795,
    IDS_SB_NOT_IN_SCOPE = 810,
    IDS_SB_AUTO_HIDE = 821,
    IDS_SB_WORD_ORGANIZES = 825,
    IDS_SB_RATING_BASE = 2114, // + rating 1 to 5
    IDS_SB_INFO = 3370,
};

// Item kinds of the tree.
enum SBItemKind : int {
    kSBFoldersHeader = 0,
    kSBOrganizeHeader = 1,
    kSBCalendarHeader = 2,
    kSBFolder = 3,
    kSBImageWell = 4,
    kSBUncategorized = 5,
    kSBRatingsGroup = 6,
    kSBRating = 7,
    kSBCategoriesGroup = 8,
    kSBCategory = 9,
    kSBDateRange = 10,
    kSBNone = 11,
};

// The text of a string of the program's table; "" when there is none.
std::string SBString(UINT id);
// The program's module, with the tree's context menu 416 in it.
HINSTANCE SelectiveMenuModule();
enum : UINT { IDR_SELECTIVE_MENU = 416 };

// One item of the tree and what it stands for.
class SBItem : public QTreeWidgetItem {
public:
    explicit SBItem(int kind) : kind(kind) {}

    int kind;
    DirEntryRefCountPtr entry; // a folder
    int rating = 0;
    std::unique_ptr<CCategory> category; // a category's own copy
    CCalendarDateRange range;
    // The icon resource drawn beside the text (0 for none): a folder draws its own.
    UINT iconId = 0;
    bool hot = false;
};

class CSelectiveBrowsingTree : public QTreeWidget, public Observer {
public:
    static constexpr int kRowHeight = 20;

    // Joins the browser's observers; leaves them when it goes.
    CSelectiveBrowsingTree(IBrowser* browser, QWidget* parent);
    ~CSelectiveBrowsingTree() override;

    // The list whose items a click selects; may stay none.
    void SetFileList(CFileListControllerBase* list) { fileList_ = list; }

    // False when an entry could not be listed; the entries after it are listed all the same.
    bool FillFolders(const CDirRefTable& entries);
    void FillOrganize(std::uint32_t type, const std::vector<CCategory>& categories, const std::vector<int>& ratings);
    void FillCalendar(const std::vector<CCalendarDateRange>& ranges);
    void RemoveCategoryItems(const std::vector<CCategory>& categories);
    void RefreshFolderNames();
    void RefreshCategoryItems();
    void ClearFolders();
    void ClearOrganize();
    void ClearCalendar();

    bool Update(Observable* observable, void* hint) override;

    SBItem* Header(int kind) const { return headers_[kind]; }
    SBItem* Group(int kind) const;
    SBItem* ClickedItem() const { return clicked_; }
    // The clicked item's kind (left as it is for none) and, for the kinds that have one, its
    // value through the out arguments.
    void GetClickedItem(int* kind, DirEntryRefCountPtr* folder, int* rating, const CCategory** category,
                        CCalendarDateRange* range) const;
    void ClickItem(SBItem* item);

    // The texts drawn and shown.
    std::string HeaderTitle(int kind) const;
    std::string GroupText(int kind) const;
    std::string TooltipText(const SBItem* item) const;
    // Whether the view filter's mode has the bit of the item's group.
    bool InScope(const SBItem* item) const;
    // Rows of the item: 3 for a header, 2 for a group of several, else 1.
    int Rows(const SBItem* item) const;
    // The context menu of an item kind (the sub-menu of menu 416 at that index) over the
    // browser's frame commands; none without a command frame.
    std::unique_ptr<QMenu> ContextMenu(int kind) const;
    // The icon resource the category tree keeps for the category's root (342-352); 0 when it
    // keeps none.
    UINT CategoryIconId(const CCategory& category) const;

protected:
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    CViewFilter* Filter() const;
    bool MatchAll() const;
    void RemoveChildren(SBItem* parent);
    SBItem* AddItem(SBItem* parent, int kind, const std::string& text);
    void SetIcon(SBItem* item, UINT iconId);
    void SetHot(SBItem* item);
    void SelectInList(SBItem* item);

    IBrowser* browser_;
    CFileListControllerBase* fileList_ = nullptr;
    SBItem* headers_[3] = {};
    SBItem* ratingsGroup_ = nullptr;
    SBItem* categoriesGroup_ = nullptr;
    SBItem* hot_ = nullptr;
    SBItem* clicked_ = nullptr;
    int folderCount_ = 0;
    int categoryCount_ = 0;
    int ratingCount_ = 0;
    int dateCount_ = 0;
    int organizeCount_ = 0;
    bool attached_ = false;
};

// The owner of the pane: the file-list area, which lays itself out when the pane's width or
// auto-hide state changes.
class ISelectivePaneOwner {
public:
    virtual ~ISelectivePaneOwner() = default;
    virtual void LayoutChildren() = 0;
    virtual void ToggleSelectiveBrowsingAutoHide() = 0;
    virtual QWidget* OwnerWindow() = 0;
};

// The splitter's new x in the owner's client area: at least 120 from its left edge and 120
// from its right edge (the left limit wins in an owner narrower than 240).
int ClampSplitter(int x, int ownerWidth);

class CSelectiveBrowsingPane : public QWidget, public MessageHandler {
public:
    static constexpr int kMinimumWidth = 120;
    static constexpr int kStripWidth = 7;
    static constexpr int kInfoHeight = 75;
    // The browser frame's timer that gives the file list the focus.
    static constexpr UINT_PTR kBrowserListFocusTimer = 10;
    enum : UINT_PTR { kHoverTimer = 1, kSlideOutTimer = 2, kWatchTimer = 3, kSlideInTimer = 4 };

    // The pane is a child of the browser's frame window (parent); the owner places it.
    CSelectiveBrowsingPane(IBrowser* browser, ISelectivePaneOwner* owner, QWidget* parent);
    // Writes "SBPaneWidth" and "SBPaneAutoHide".
    ~CSelectiveBrowsingPane() override;

    void SetAutoHide(bool on);
    bool IsAutoHide() const { return autoHide_ != 0; }
    int PaneWidth() const { return paneWidth_; }
    bool IsCollapsed() const { return collapsed_ != 0; }
    void SlideOut();
    void ApplyPaneWidth();
    CSelectiveBrowsingTree* Tree() const { return tree_; }
    QToolButton* PinButton() const { return pin_; }

    void OnTimer(UINT_PTR id);
    LRESULT WindowProc(Message& message) override;

    // Splitter drags, in the owner's client x.
    void BeginDrag(int ownerX);
    void DragTo(int ownerX);
    void EndDrag();
    bool IsDragging() const { return dragging_ != 0; }

protected:
    // The window timers and the cursor: tests put a clock and a cursor of their own here.
    virtual void StartTimer(UINT_PTR id, UINT elapseMs);
    virtual void StopTimer(UINT_PTR id);
    virtual bool CursorInPane() const;

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRect StripRect() const;
    int OwnerX(int paneX) const;
    void UpdatePinIcon();
    void SetPaneWidth(int width);

    ISelectivePaneOwner* owner_;
    QWidget* info_ = nullptr;
    QLabel* infoText_ = nullptr;
    QToolButton* pin_ = nullptr;
    CSelectiveBrowsingTree* tree_ = nullptr;
    int paneWidth_ = kMinimumWidth;
    int dragging_ = 0;
    int dragX_ = 0; // the bar's right edge in the owner's client x
    QWidget* dragBar_ = nullptr;
    int autoHide_ = 0;
    int hoverArmed_ = 0;
    int shown_ = 0;
    int slidingOut_ = 0;
    int slidingIn_ = 0;
    int collapsed_ = 1;
    int relayoutAfterCollapse_ = 0;
};
