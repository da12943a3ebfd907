#pragma once
// CBaseCategoryTreeCtrl, the tree of a catalogue's categories with its fixed items: the heads
// (special items, categories, burn disc, ratings), the image well, the uncategorized item and
// the six rating items. Style bits choose the heads, tall heads, icons and check boxes; the
// chooser dialog uses this class as it is, the Categories pane and the properties pane the
// derived CCategoryTreeCtrl.
//
// Category items carry their CCategoryTree node as data; fixed items carry a
// CCategoryTreeBaseItem that the control owns. An item is fixed exactly when its data is one
// of those objects.
//
// Threads: user-interface thread only. The tree object is read and changed only here.

#include "browser/trees/BaseTreeCtrl.h"
#include "model/Category.h"

#include <memory>
#include <string>
#include <vector>

class IBrowser;

enum : int {
    kCategoryStyleSpecial = 0x01,
    kCategoryStyleCategories = 0x02,
    kCategoryStyleBurn = 0x04,
    kCategoryStyleRatings = 0x08,
    kCategoryStyleTallHeads = 0x10,
    kCategoryStyleIcons = 0x20,
    kCategoryStyleCheckBoxes = 0x40,
    kCategoryStyleBrowsing = 0x2F,
};

// A fixed item: its kind, its image (-1 none) and its text from the string table.
class CCategoryTreeBaseItem {
public:
    enum Kind : int { kHead = 0, kRating = 1, kImageWell = 2, kUncategorized = 3 };
    CCategoryTreeBaseItem(int kind, int image, UINT textId);
    virtual ~CCategoryTreeBaseItem() = default;
    virtual int GetImageIndex() const { return image; }
    int kind;
    int image;
    std::string text;
    UINT textId;
};

class CCategoryTreeHeadItem : public CCategoryTreeBaseItem {
public:
    explicit CCategoryTreeHeadItem(UINT textId) : CCategoryTreeBaseItem(kHead, -1, textId) {}
};

class CCategoryTreeRatingItem : public CCategoryTreeBaseItem {
public:
    CCategoryTreeRatingItem(int rating, int image);
    int rating;
};

class CCategoryTreeImageWellItem : public CCategoryTreeBaseItem {
public:
    explicit CCategoryTreeImageWellItem(int image);
};

class CCategoryTreeUncategorizedItem : public CCategoryTreeBaseItem {
public:
    explicit CCategoryTreeUncategorizedItem(int image);
};

class CBaseCategoryTreeCtrl : public CBaseTreeCtrl {
public:
    using Node = CCategoryTree::Node;

    CBaseCategoryTreeCtrl(IBrowser* browser, CCategoryTree* tree, QWidget* companion, int style,
                          QWidget* parent = nullptr);
    ~CBaseCategoryTreeCtrl() override;

    // Builds the icons and every item; nonzero on success.
    virtual int Populate();
    virtual int GetCheckStateImage(Item) { return 0; }
    virtual int GetCheckStateMask() { return 0; }

    int GetStyle() const { return style_; }
    CCategoryTree* GetTree() const { return tree_; }
    IBrowser* GetBrowser() const { return browser_; }
    bool IsReady() const { return ready_; }

    // The heads (none when the style lacks them) and the fixed items.
    Item GetHeadItem(UINT textId) const;
    Item GetImageWellItem() const { return FixedItem(CCategoryTreeBaseItem::kImageWell, 0); }
    Item GetUncategorizedItem() const { return FixedItem(CCategoryTreeBaseItem::kUncategorized, 0); }
    Item GetRatingItem(int rating) const { return FixedItem(CCategoryTreeBaseItem::kRating, rating); }
    // The fixed object of an item, none for a category item.
    CCategoryTreeBaseItem* GetFixedItem(Item item) const;
    // The node of a category item, none for a fixed item.
    Node* GetItemNode(Item item) const;
    Item FindNodeItem(Node* node) const { return node ? FindItemByData(node) : nullptr; }
    bool IsHeadItem(Item item) const;

    // The drop-highlighted item, else the caret.
    Item GetTargetItem() const;
    // The category of the target item when it is a category; none otherwise.
    CCategory* GetSelectedCategory() const;

    // Inserts the category's item below its parent's item (the categories or burn-disc head
    // for a top category), sorted; 0 when the parent has no item.
    int InsertCategory(Node* node, Node* parent);
    int InsertCategorySubtree(Node* node, Node* parent);
    // Sorts the children of the item by text, without regard to case.
    void SortChildren(Item item);
    // The item's image as the display shows it: the root icon's index (icon - 342) of a
    // category, the fixed item's image, -1 for none.
    int GetItemImage(Item item) const;
    // The item's state image (0 none, 1 unchecked, 2 checked, 3 partly checked).
    void SetItemStateImage(Item item, int image);
    int GetItemStateImage(Item item) const;
    // Gives the item its text and icon again from its node.
    void RefreshItem(Item item);

    bool CanSelectItem(Item item) override;
    bool IsMultiRowItem(Item item) override;
    int GetMultiRowCount() override { return (style_ & kCategoryStyleTallHeads) ? 2 : 1; }
    bool OnItemClick(Item item) override;

    // Whether a click at the viewport point toggles the head (its glyph area).
    bool HitsHeadGlyph(Item item, const QPoint& point) const;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void OnItemDeleted(Item item) override;
    virtual void OnItemPrePaint(Item, QStyleOptionViewItem&) const {}
    // Draws over the item once the row is drawn.
    virtual void OnItemPostPaint(QPainter*, Item, const QStyleOptionViewItem&) const {}
    // The point of the last click, for the head glyph test.
    QPoint lastClickPoint_;
    void mousePressEvent(QMouseEvent* event) override;

    Item InsertFixedItem(CCategoryTreeBaseItem* object, Item parent);
    Item FixedItem(int kind, int rating) const;

    IBrowser* browser_;
    CCategoryTree* tree_;
    int style_;
    std::vector<std::unique_ptr<CCategoryTreeBaseItem>> fixed_;
    CCategoryTreeBaseItem* heads_[4] = {}; // special, categories, burn, ratings
    bool ready_ = false;
};
