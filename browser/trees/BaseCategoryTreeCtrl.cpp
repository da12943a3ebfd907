#include "browser/trees/BaseCategoryTreeCtrl.h"

#include "browser/trees/CategoryResources.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <strings.h>

namespace {

constexpr int kImageRole = Qt::UserRole + 10;
constexpr int kStateImageRole = Qt::UserRole + 11;
constexpr int kHeadGlyphLeft = 5;
constexpr int kHeadGlyphWidth = 16;

// The head's gradient: the bottom colour is the inactive caption's gradient colour, the top
// one that colour blended with white.
QColor HeadBottomColour()
{
    return QColor(0xD7, 0xE4, 0xF2);
}

QColor HeadTopColour()
{
    const QColor b = HeadBottomColour();
    auto blend = [](int c) { return static_cast<int>(0.4 * c + 0.6 * 255); };
    return QColor(blend(b.red()), blend(b.green()), blend(b.blue()));
}

void DrawHeadGlyph(QPainter* painter, const QRect& box, bool expanded)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0x40, 0x50, 0x70));
    const QPoint c = box.center();
    QPolygon arrow;
    if (expanded)
        arrow << QPoint(c.x() - 4, c.y() - 2) << QPoint(c.x() + 4, c.y() - 2) << QPoint(c.x(), c.y() + 3);
    else
        arrow << QPoint(c.x() - 2, c.y() - 4) << QPoint(c.x() + 3, c.y()) << QPoint(c.x() - 2, c.y() + 4);
    painter->drawPolygon(arrow);
    painter->restore();
}

} // namespace

CCategoryTreeBaseItem::CCategoryTreeBaseItem(int kind, int image, UINT textId)
    : kind(kind), image(image), text(CategoryString(textId)), textId(textId)
{
}

CCategoryTreeRatingItem::CCategoryTreeRatingItem(int rating, int image)
    : CCategoryTreeBaseItem(kRating, image, rating ? IDS_CATEGORY_HEAD_RATINGS + rating : IDS_CATEGORY_UNRATED),
      rating(rating)
{
}

CCategoryTreeImageWellItem::CCategoryTreeImageWellItem(int image)
    : CCategoryTreeBaseItem(kImageWell, image, IDS_CATEGORY_IMAGE_WELL)
{
}

CCategoryTreeUncategorizedItem::CCategoryTreeUncategorizedItem(int image)
    : CCategoryTreeBaseItem(kUncategorized, image, IDS_CATEGORY_UNCATEGORIZED)
{
}

CBaseCategoryTreeCtrl::CBaseCategoryTreeCtrl(IBrowser* browser, CCategoryTree* tree, QWidget* companion, int style,
                                             QWidget* parent)
    : CBaseTreeCtrl(companion, parent), browser_(browser), tree_(tree), style_(style)
{
    setIconSize(QSize(16, 16));
}

CBaseCategoryTreeCtrl::~CBaseCategoryTreeCtrl()
{
    // The items go before the objects they point to.
    Model().clear();
}

// ---- Building

int CBaseCategoryTreeCtrl::Populate()
{
    if (!tree_)
        return 0;
    const std::pair<int, UINT> heads[] = {{kCategoryStyleCategories, IDS_CATEGORY_HEAD_CATEGORIES},
                                          {kCategoryStyleBurn, IDS_CATEGORY_HEAD_BURN},
                                          {kCategoryStyleRatings, IDS_CATEGORY_HEAD_RATINGS},
                                          {kCategoryStyleSpecial, IDS_CATEGORY_HEAD_SPECIAL}};
    for (const auto& [bit, textId] : heads) {
        if (!(style_ & bit))
            continue;
        auto* head = new CCategoryTreeHeadItem(textId);
        Item item = InsertFixedItem(head, nullptr);
        if (style_ & kCategoryStyleTallHeads)
            item->setSizeHint(QSize(-1, 2 * 18));
        const int slot = bit == kCategoryStyleSpecial ? 0 : bit == kCategoryStyleCategories ? 1 : bit == kCategoryStyleBurn ? 2 : 3;
        heads_[slot] = head;
    }
    if (Item special = GetHeadItem(IDS_CATEGORY_HEAD_SPECIAL)) {
        InsertFixedItem(new CCategoryTreeImageWellItem(IDI_IMAGE_WELL), special);
        InsertFixedItem(new CCategoryTreeUncategorizedItem(IDI_UNCATEGORIZED), special);
    }
    if (Item ratings = GetHeadItem(IDS_CATEGORY_HEAD_RATINGS)) {
        for (int rating = 1; rating <= 5; ++rating)
            InsertFixedItem(new CCategoryTreeRatingItem(rating, static_cast<int>(IDI_RATING_BASE) + rating), ratings);
        InsertFixedItem(new CCategoryTreeRatingItem(0, IDI_UNRATED), ratings);
    }
    for (Node* top = tree_->GetFirstChild(tree_->GetRoot()); top; top = tree_->GetNextSibling(top))
        InsertCategorySubtree(top, nullptr);
    SortChildren(GetHeadItem(IDS_CATEGORY_HEAD_CATEGORIES));
    InvalidateCompanion();
    ready_ = true;
    return 1;
}

CBaseTreeCtrl::Item CBaseCategoryTreeCtrl::InsertFixedItem(CCategoryTreeBaseItem* object, Item parent)
{
    fixed_.emplace_back(object);
    Item item = InsertItem(QString::fromStdString(object->text), object, parent);
    // Fixed items keep their icon id as their image.
    item->setData(object->image, kImageRole);
    if ((style_ & kCategoryStyleIcons) && object->image >= 0)
        item->setIcon(CategoryIcon(static_cast<UINT>(object->image)));
    return item;
}

int CBaseCategoryTreeCtrl::InsertCategory(Node* node, Node* parent)
{
    if (!node)
        return 0;
    Item parentItem = nullptr;
    if (!parent || parent == tree_->GetRoot()) {
        const bool burn = node == tree_->FindTopLevelWithFlag4();
        parentItem = GetHeadItem(burn ? IDS_CATEGORY_HEAD_BURN : IDS_CATEGORY_HEAD_CATEGORIES);
        if (!parentItem)
            return 1;
    } else {
        parentItem = FindNodeItem(parent);
        if (!parentItem)
            return 0;
    }
    const QString name = QString::fromStdString(tree_->GetNodeName(node));
    int row = 0;
    while (row < parentItem->rowCount() && parentItem->child(row)->text().compare(name, Qt::CaseInsensitive) <= 0)
        ++row;
    Item item = InsertItem(name, node, parentItem, row);
    RefreshItem(item);
    if (GetCheckStateMask())
        SetItemStateImage(item, GetCheckStateImage(item));
    InvalidateCompanion();
    return 1;
}

int CBaseCategoryTreeCtrl::InsertCategorySubtree(Node* node, Node* parent)
{
    if (!InsertCategory(node, parent))
        return 0;
    for (Node* child = tree_->GetFirstChild(node); child; child = tree_->GetNextSibling(child))
        InsertCategorySubtree(child, node);
    SortChildren(FindNodeItem(node));
    return 1;
}

void CBaseCategoryTreeCtrl::SortChildren(Item item)
{
    if (!item)
        return;
    // A stable insertion sort through MoveItem keeps data, selection and expansion.
    for (int row = 1; row < item->rowCount(); ++row) {
        Item moving = item->child(row);
        int to = row;
        while (to > 0 && item->child(to - 1)->text().compare(moving->text(), Qt::CaseInsensitive) > 0)
            --to;
        if (to != row)
            MoveItem(moving, to);
    }
}

void CBaseCategoryTreeCtrl::RefreshItem(Item item)
{
    Node* node = GetItemNode(item);
    if (!node)
        return;
    item->setText(QString::fromStdString(tree_->GetNodeName(node)));
    if (!(style_ & kCategoryStyleIcons))
        return;
    const int image = GetItemImage(item);
    item->setIcon(image >= 0 ? CategoryIcon(static_cast<UINT>(image + IDI_CATEGORY_FIRST)) : QIcon());
}

int CBaseCategoryTreeCtrl::GetItemImage(Item item) const
{
    if (CCategoryTreeBaseItem* fixed = GetFixedItem(item))
        return fixed->GetImageIndex();
    std::int32_t icon = 0;
    Node* node = GetItemNode(item);
    // The icon of the node's root; a root the map does not know shows no icon.
    Node* top = node;
    while (top && top->GetParent() && top->GetParent() != tree_->GetRoot())
        top = top->GetParent();
    if (!top || !tree_->LookupNodeRootIcon(top, &icon))
        return -1;
    if (icon < static_cast<int>(IDI_CATEGORY_FIRST) || icon > static_cast<int>(IDI_CATEGORY_LAST))
        return -1;
    return icon - static_cast<int>(IDI_CATEGORY_FIRST);
}

void CBaseCategoryTreeCtrl::SetItemStateImage(Item item, int image)
{
    if (!item)
        return;
    item->setData(image, kStateImageRole);
    // The check box shows the state image: 1 unchecked, 2 checked, 3 partly checked.
    const Qt::CheckState state = image == 2 ? Qt::Checked : image == 3 ? Qt::PartiallyChecked : Qt::Unchecked;
    item->setData(image ? QVariant(state) : QVariant(), Qt::CheckStateRole);
}

int CBaseCategoryTreeCtrl::GetItemStateImage(Item item) const
{
    return item ? item->data(kStateImageRole).toInt() : 0;
}

// ---- Questions

CBaseTreeCtrl::Item CBaseCategoryTreeCtrl::GetHeadItem(UINT textId) const
{
    for (CCategoryTreeBaseItem* head : heads_)
        if (head && head->textId == textId)
            return FindItemByData(head);
    return nullptr;
}

CBaseTreeCtrl::Item CBaseCategoryTreeCtrl::FixedItem(int kind, int rating) const
{
    for (const auto& object : fixed_) {
        if (object->kind != kind)
            continue;
        if (kind == CCategoryTreeBaseItem::kRating && static_cast<CCategoryTreeRatingItem*>(object.get())->rating != rating)
            continue;
        return FindItemByData(object.get());
    }
    return nullptr;
}

CCategoryTreeBaseItem* CBaseCategoryTreeCtrl::GetFixedItem(Item item) const
{
    void* data = GetItemDataSafe(item);
    for (const auto& object : fixed_)
        if (object.get() == data)
            return object.get();
    return nullptr;
}

CBaseCategoryTreeCtrl::Node* CBaseCategoryTreeCtrl::GetItemNode(Item item) const
{
    if (!item || GetFixedItem(item))
        return nullptr;
    return static_cast<Node*>(GetItemDataSafe(item));
}

bool CBaseCategoryTreeCtrl::IsHeadItem(Item item) const
{
    CCategoryTreeBaseItem* fixed = GetFixedItem(item);
    return fixed && fixed->kind == CCategoryTreeBaseItem::kHead;
}

CBaseTreeCtrl::Item CBaseCategoryTreeCtrl::GetTargetItem() const
{
    return GetDropHighlight() ? GetDropHighlight() : GetCaretItem();
}

CCategory* CBaseCategoryTreeCtrl::GetSelectedCategory() const
{
    Item item = GetTargetItem();
    Node* node = GetItemNode(item);
    return node ? CCategoryTree::GetNodeCategory(node) : nullptr;
}

bool CBaseCategoryTreeCtrl::CanSelectItem(Item item)
{
    if (!item)
        return false;
    return !IsHeadItem(item);
}

bool CBaseCategoryTreeCtrl::IsMultiRowItem(Item item)
{
    return IsHeadItem(item);
}

bool CBaseCategoryTreeCtrl::HitsHeadGlyph(Item item, const QPoint& point) const
{
    if (!item)
        return false;
    const QRect row = visualRect(item->index());
    return point.x() >= kHeadGlyphLeft && point.x() < kHeadGlyphLeft + kHeadGlyphWidth && point.y() >= row.top() &&
           point.y() <= row.bottom();
}

bool CBaseCategoryTreeCtrl::OnItemClick(Item item)
{
    SetCaretItem(item);
    if (IsHeadItem(item)) {
        if (HitsHeadGlyph(item, lastClickPoint_))
            setExpanded(item->index(), !isExpanded(item->index()));
        viewport()->update();
        return true;
    }
    return !(style_ & kCategoryStyleCheckBoxes);
}

void CBaseCategoryTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    lastClickPoint_ = event->position().toPoint();
    CBaseTreeCtrl::mousePressEvent(event);
}

void CBaseCategoryTreeCtrl::OnItemDeleted(Item item)
{
    // A fixed item's object stays with the control until it goes.
    (void)item;
}

// ---- Painting

void CBaseCategoryTreeCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    Item item = Model().itemFromIndex(index);
    if (!ready_ || !IsHeadItem(item)) {
        QStyleOptionViewItem adjusted(option);
        if (ready_)
            OnItemPrePaint(item, adjusted);
        CBaseTreeCtrl::drawRow(painter, adjusted, index);
        if (ready_)
            OnItemPostPaint(painter, item, adjusted);
        return;
    }
    QRect row = option.rect;
    row.setLeft(0);
    row.setRight(viewport()->width() - 1);
    QLinearGradient gradient(row.topLeft(), row.bottomLeft());
    gradient.setColorAt(0, HeadTopColour());
    gradient.setColorAt(1, HeadBottomColour());
    painter->fillRect(row, gradient);
    if (item == GetCaretItem()) {
        painter->setPen(option.palette.color(QPalette::Highlight));
        painter->drawRect(row.adjusted(0, 0, -1, -1));
    }
    const QRect glyph(row.left() + kHeadGlyphLeft, row.top() + row.height() / 2 - 8, 16, 16);
    DrawHeadGlyph(painter, glyph, isExpanded(index));
    painter->setPen(option.palette.color(QPalette::WindowText));
    const QRect text(row.left() + 25, row.top(), row.width() - 25 - 7, row.height());
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(item->text(), Qt::ElideRight, text.width()));
}
