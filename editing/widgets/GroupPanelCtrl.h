#pragma once
// GroupPanelCtrl: a scrolling child window that stacks collapsible groups, as a task pane does.
// Each group has a header (an optional alpha bitmap, a bold title and an expand/collapse mark)
// drawn as a gradient bar with rounded top corners; below it the group's items, which are other
// windows re-parented into the panel and laid out one under another while the group is
// expanded. Colours come from a 26-value record: one of three built-in themes, the system's
// (from the palette), or the owner's own. Mouse and keyboard move a hot and a focus mark over
// the headers; Return or a click opens or closes a collapsible group.
//
// Other callers name two operations differently: "AddGroupWindow" is AddWindow and
// "SetGroupVisible" is ShowItem on a group with its items.
//
// The panel lays its windows out when its content or size changes, not while painting.
//
// Threads: the user-interface thread only.

#include "editing/widgets/IntHashMap.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DeviceContext.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QScrollBar;
class GroupPanelCtrl;

// One header block (11 values), copied into each item when it is made.
struct GroupHeaderColors {
    HBITMAP bitmap = nullptr; // 32-bit with alpha, or none
    int split = 0;            // left half in gradientLeft, right half a gradient
    COLORREF gradientLeft = 0, gradientRight = 0;
    COLORREF body = 0;        // below an expanded header, and the text background
    COLORREF extra5 = 0, extra6 = 0, extra7 = 0; // carried, not drawn
    COLORREF title = 0, titleHot = 0;
    int noFrame = 0;          // no body rectangle
};

// The first four values of the record: the panel's own background and the frame override.
struct GroupBackgroundColors {
    int gradient = 1; // background from top to bottom, else solid top
    COLORREF top = 0, bottom = 0;
    int frameOverride = 0; // copied into every item's noFrame
};

struct GroupPanelColors : GroupBackgroundColors {
    GroupHeaderColors normal, special;
};

class GroupPanelItem {
public:
    enum : int { kGroup = 1, kWindow = 3 };
    enum : int { kHot = 1, kFocused = 16 };

    explicit GroupPanelItem(GroupPanelCtrl* owner);
    virtual ~GroupPanelItem() = default;
    // True when the flag changed.
    virtual bool SetVisible(int visible);
    virtual int GetType() const = 0;
    // Lays the item out in (or draws it into) the rectangle, in content coordinates.
    virtual void Paint(QPainter* painter, const QRect& rect);
    virtual void Hide() {}
    virtual void Click() {}
    virtual bool HitTest(int x, int y) const;
    virtual bool CanFocus() const { return true; }
    virtual QRect GetRect() const { return {}; }

    GroupPanelCtrl* owner;
    int enabled = 1;
    int visible = 1;
    QRect rect; // of the last Paint; for a group its title area
    int state = 0;
    GroupHeaderColors colors;
};

class GroupPanelGroup : public GroupPanelItem {
public:
    explicit GroupPanelGroup(GroupPanelCtrl* owner);
    int GetType() const override { return kGroup; }
    void Paint(QPainter* painter, const QRect& rect) override;
    void Click() override;
    QRect GetRect() const override;

    void SetExpanded(int expand);
    bool HasVisibleItems() const;
    std::vector<GroupPanelItem*> Items() const;

    int collapsible = 1;
    int id = 0;
    std::string title;
    int expanded = 1;
    QRect headerRect; // the whole header bar of the last layout
    QImage expandedIcon, collapsedIcon; // 16 x 16
};

class GroupPanelWindowItem : public GroupPanelItem {
public:
    GroupPanelWindowItem(GroupPanelCtrl* owner, QWidget* window) : GroupPanelItem(owner), window(window) {}
    int GetType() const override { return kWindow; }
    bool SetVisible(int flag) override;
    void Paint(QPainter* painter, const QRect& rect) override;
    void Hide() override;
    QRect GetRect() const override;

    QWidget* window;
};

// Groups under a root, items under their groups; ids from 1000, never reused; the tree owns the
// items and finds nodes by id.
class ItemTree {
public:
    enum : int { kRootId = 1000 };
    ItemTree();
    ~ItemTree();
    ItemTree(const ItemTree&) = delete;
    ItemTree& operator=(const ItemTree&) = delete;

    // The new node's id, or 0 for an unknown parent.
    int Add(int parentId, std::unique_ptr<GroupPanelItem> item);
    void Remove(int id);
    GroupPanelItem* Item(int id) const;
    int ParentOf(int id) const;
    std::vector<int> Children(int id) const;

private:
    struct Node {
        int id;
        std::unique_ptr<GroupPanelItem> item;
        Node* parent;
        std::vector<std::unique_ptr<Node>> children;
        std::size_t index = 0;
    };
    Node* Find(int id) const;
    void Forget(Node* node);

    Node root_;
    IntHashMap map_{2729};
    int nextId_ = kRootId + 1;
};

class GroupPanelCtrl : public QWidget {
public:
    enum : int { kNone = 0x0FFFFFFF, kLineStep = 50 };

    explicit GroupPanelCtrl(QWidget* parent = nullptr);
    ~GroupPanelCtrl() override;

    void SetTheme(int theme);
    void SetColors(const GroupPanelColors& colors) { colors_ = colors; Refresh(); }
    const GroupPanelColors& GetColors() const { return colors_; }
    const GroupBackgroundColors& GetBackgroundColors() const { return colors_; }
    const GroupHeaderColors& GetNormalHeaderColors() const { return colors_.normal; }
    const GroupHeaderColors& GetSpecialHeaderColors() const { return colors_.special; }

    // after is always 0: groups are appended.
    int AddGroup(const std::string& title, bool special = false, HBITMAP bitmap = nullptr, int after = 0);
    // The title from the module's string table, the program's when module is null; a missing
    // string gives an empty title.
    int AddGroupFromResource(HINSTANCE module, UINT stringId, bool special = false, HBITMAP bitmap = nullptr,
                             int after = 0);
    int AddWindow(int groupId, QWidget* window);
    // Sets the item's visible flag and, for a group with withItems, its items'; true when
    // anything changed. No repaint.
    bool ShowItem(int id, int visible, int withItems);
    int IsItemVisible(int id) const;
    void ExpandGroup(int id, int expand);
    int IsGroupExpanded(int id) const;
    void RemoveAll();

    void SetMargin(int margin) { margin_ = margin; }
    void SetHeaderHeight(int height) { headerHeight_ = height; }
    int Margin() const { return margin_; }
    int HeaderHeight() const { return headerHeight_; }
    int CornerSize() const { return cornerSize_; }
    int DefaultVisible() const { return defaultVisible_; }

    GroupPanelItem* Item(int id) const { return tree_.Item(id); }
    GroupPanelGroup* Group(int id) const;
    std::vector<int> Groups() const { return tree_.Children(ItemTree::kRootId); }
    ItemTree& Tree() { return tree_; }

    int ContentHeight() const;
    int ClientWidth() const;
    int ScrollPosition() const { return scroll_; }
    // line -1/+1, page -2/+2: as the scroll bar's arrows and trough do.
    void ScrollBy(int delta);
    int HotId() const { return hot_; }
    int FocusedId() const { return focused_; }
    QScrollBar* ScrollBar() const { return bar_; }

    // Lays out, repaints and updates the scroll bar.
    void Refresh();
    // Places the groups and their windows for the present scroll position.
    void Layout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    int HitTest(const QPoint& point) const;
    void SetHot(int id);
    void MoveFocus(int id);
    void ClearMarks();
    bool Focusable(int id) const;
    int NextGroup(int groupId, int step) const;
    int IntoGroup(int groupId, bool fromEnd) const;
    int NextItemInGroup(int itemId, int step) const;
    void UpdateScrollBar();
    void OnScrollBar(int position);

    ItemTree tree_;
    GroupPanelColors colors_;
    QScrollBar* bar_ = nullptr;
    int focused_ = kNone, hot_ = kNone, pressed_ = kNone;
    int scroll_ = 0;
    int defaultVisible_ = 1, defaultEnabled_ = 1;
    int headerHeight_;
    int cornerSize_ = 5;
    int margin_ = 7;
    bool settingBar_ = false;
};
