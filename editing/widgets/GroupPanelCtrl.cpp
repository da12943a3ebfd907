#include "editing/widgets/GroupPanelCtrl.h"

#include "controls/AlphaIcons.h"
#include "core/WindowUtils.h"
#include "editing/widgets/WidgetResources.h"
#include "platform/ui/ImageResources.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

QColor Colour(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF Ref(const QColor& c)
{
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

// x of a and 1 - x of b, per channel, rounded and limited to 255.
COLORREF Mix(COLORREF a, COLORREF b, double x)
{
    auto channel = [x](BYTE p, BYTE q) {
        return static_cast<BYTE>(std::min(255.0, x * p + (1 - x) * q + 0.5));
    };
    return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
               channel(GetBValue(a), GetBValue(b)));
}

int BitmapHeight(HBITMAP bitmap)
{
    return bitmap ? DibSectionImage(bitmap).height() : 0;
}

} // namespace

// ---- Items --------------------------------------------------------------------------------------

GroupPanelItem::GroupPanelItem(GroupPanelCtrl* owner) : owner(owner) {}

GroupPanelGroup::GroupPanelGroup(GroupPanelCtrl* owner)
    : GroupPanelItem(owner),
      expandedIcon(LoadIconImage(EditingWidgetsInstance(), IDI_GROUP_EXPANDED, 16, 16)),
      collapsedIcon(LoadIconImage(EditingWidgetsInstance(), IDI_GROUP_COLLAPSED, 16, 16))
{
}

bool GroupPanelItem::SetVisible(int flag)
{
    const bool changed = (visible != 0) != (flag != 0);
    visible = flag;
    return changed;
}

void GroupPanelItem::Paint(QPainter*, const QRect& r)
{
    rect = r;
}

bool GroupPanelItem::HitTest(int x, int y) const
{
    // Right and bottom edges are outside, as for a RECT.
    return enabled && visible && x >= rect.left() && x < rect.left() + rect.width() && y >= rect.top() &&
           y < rect.top() + rect.height();
}

bool GroupPanelWindowItem::SetVisible(int flag)
{
    const bool changed = GroupPanelItem::SetVisible(flag);
    if (changed && window)
        window->setVisible(flag != 0);
    return changed;
}

void GroupPanelWindowItem::Paint(QPainter*, const QRect& r)
{
    rect = r;
    if (!window)
        return;
    window->setGeometry(r.translated(0, -owner->ScrollPosition()));
    window->show();
}

void GroupPanelWindowItem::Hide()
{
    if (window)
        window->hide();
}

QRect GroupPanelWindowItem::GetRect() const
{
    return window ? QRect(QPoint(0, 0), window->size()) : QRect();
}

std::vector<GroupPanelItem*> GroupPanelGroup::Items() const
{
    std::vector<GroupPanelItem*> items;
    for (const int child : owner->Tree().Children(id))
        items.push_back(owner->Item(child));
    return items;
}

QRect GroupPanelGroup::GetRect() const
{
    const int header = owner->HeaderHeight();
    int height = header;
    if (expanded) {
        for (GroupPanelItem* item : Items())
            if (item->visible)
                height += item->GetRect().height() + 1;
    }
    const int bitmap = BitmapHeight(colors.bitmap);
    if (bitmap > header)
        height += bitmap - header + 1;
    return QRect(0, 0, owner->ClientWidth(), height);
}

bool GroupPanelGroup::HasVisibleItems() const
{
    if (!expanded)
        return false;
    const std::vector<GroupPanelItem*> items = Items();
    return std::any_of(items.begin(), items.end(), [](GroupPanelItem* item) { return item->visible != 0; });
}

void GroupPanelGroup::SetExpanded(int expand)
{
    expanded = expand;
    for (GroupPanelItem* item : Items())
        item->SetVisible(expand && owner->DefaultVisible());
    owner->update();
}

void GroupPanelGroup::Click()
{
    if (collapsible)
        SetExpanded(!expanded);
}

// With a painter it draws the header; without one it only lays out the group and its windows.
void GroupPanelGroup::Paint(QPainter* p, const QRect& r)
{
    const int header = owner->HeaderHeight(), w = owner->CornerSize();
    const int bitmapHeight = BitmapHeight(colors.bitmap);
    const int down = bitmapHeight > header ? bitmapHeight - header + 1 : 0;
    headerRect = QRect(r.left(), r.top() + down, r.width(), header);
    rect = headerRect.adjusted(w, 0, -w, 0);
    const bool hot = (state & kHot) && collapsible;

    if (p) {
        if (HasVisibleItems() && !colors.noFrame) {
            const QRect body(r.left(), headerRect.bottom(), r.width() - 1, r.bottom() - headerRect.bottom());
            p->fillRect(body, Colour(colors.body));
            p->setPen(Qt::white);
            p->drawRect(body);
        }
        QPainterPath shape;
        shape.addRoundedRect(QRectF(headerRect.left(), headerRect.top(), headerRect.width() + 1, header), w, w);
        QPainterPath square;
        square.addRect(QRectF(headerRect.left(), headerRect.top() + w, headerRect.width(), header - w));
        shape = shape.united(square);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setClipPath(shape);
        const int middle = headerRect.right() + 1 - headerRect.width() / 2;
        const int from = colors.split ? middle : headerRect.left();
        if (colors.split)
            p->fillRect(QRect(headerRect.left(), headerRect.top(), middle - headerRect.left(), header),
                        Colour(colors.gradientLeft));
        QLinearGradient gradient(from, 0, headerRect.right() + 1, 0);
        gradient.setColorAt(0, Colour(colors.gradientLeft));
        gradient.setColorAt(1, Colour(colors.gradientRight));
        p->fillRect(QRect(from, headerRect.top(), headerRect.right() + 1 - from, header), gradient);
        p->restore();

        const QColor text = Colour(hot ? colors.titleHot : colors.title);
        if (collapsible)
            p->drawImage(headerRect.right() + 1 - 21, headerRect.top() + header / 2 - 8,
                         expanded ? expandedIcon : collapsedIcon);
        QRect titleArea = rect.adjusted(2 * w + (colors.bitmap ? 24 : 0), 0, collapsible ? -21 : 0, 0);
        QFont font = QApplication::font();
        font.setBold(true);
        p->setFont(font);
        p->setPen(text);
        const QString elided = QFontMetrics(font).elidedText(QString::fromStdString(title), Qt::ElideRight,
                                                             std::max(0, titleArea.width()));
        p->drawText(titleArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, elided);
        if (collapsible && (state & kFocused)) {
            QPen dotted(QApplication::palette().color(QPalette::WindowText), 1, Qt::DotLine);
            p->setPen(dotted);
            p->drawRect(rect.adjusted(-2, 2, 1, -3));
        }
        if (colors.bitmap) {
            const int y = down ? headerRect.bottom() + 1 - bitmapHeight : header / 2 - bitmapHeight / 2 + r.top();
            DeviceContext dc(*p);
            DrawAlphaBitmap(&dc, 0, 0, 0, 0, r.left(), y, colors.bitmap, hot ? 2 : 1, false);
        }
    }

    int y = headerRect.bottom() + 1;
    for (GroupPanelItem* item : Items()) {
        if (!item->visible)
            continue;
        const int height = item->GetRect().height();
        if (expanded && !p)
            item->Paint(nullptr, QRect(r.left() + 1, y, r.width() - 2, height));
        else if (!expanded)
            item->Hide();
        y += height;
    }
}

// ---- The tree -----------------------------------------------------------------------------------

ItemTree::ItemTree() : root_{kRootId, nullptr, nullptr, {}, 0}
{
    map_.Insert(kRootId, &root_);
}

ItemTree::~ItemTree()
{
    for (int id : Children(kRootId))
        Remove(id);
    map_.Clear();
}

ItemTree::Node* ItemTree::Find(int id) const
{
    return static_cast<Node*>(map_.Find(id));
}

int ItemTree::Add(int parentId, std::unique_ptr<GroupPanelItem> item)
{
    Node* parent = Find(parentId);
    if (!parent)
        return 0;
    auto node = std::make_unique<Node>();
    node->id = nextId_++;
    node->item = std::move(item);
    node->parent = parent;
    node->index = parent->children.size();
    map_.Insert(node->id, node.get());
    parent->children.push_back(std::move(node));
    return parent->children.back()->id;
}

void ItemTree::Forget(Node* node)
{
    while (!node->children.empty()) {
        Forget(node->children.back().get());
        node->children.pop_back();
    }
    map_.Remove(node->id);
}

void ItemTree::Remove(int id)
{
    Node* node = Find(id);
    if (!node || node == &root_)
        return;
    Node* parent = node->parent;
    const std::size_t index = node->index;
    Forget(node);
    parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(index));
    for (std::size_t i = index; i < parent->children.size(); ++i)
        parent->children[i]->index = i;
}

GroupPanelItem* ItemTree::Item(int id) const
{
    Node* node = Find(id);
    return node ? node->item.get() : nullptr;
}

int ItemTree::ParentOf(int id) const
{
    Node* node = Find(id);
    return node && node->parent ? node->parent->id : 0;
}

std::vector<int> ItemTree::Children(int id) const
{
    std::vector<int> ids;
    if (Node* node = Find(id))
        for (const auto& child : node->children)
            ids.push_back(child->id);
    return ids;
}

// ---- The panel ----------------------------------------------------------------------------------

GroupPanelCtrl::GroupPanelCtrl(QWidget* parent)
    : QWidget(parent), headerHeight_(style()->pixelMetric(QStyle::PM_TitleBarHeight))
{
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    bar_ = new QScrollBar(Qt::Vertical, this);
    bar_->setSingleStep(kLineStep);
    bar_->hide();
    connect(bar_, &QScrollBar::valueChanged, this, [this](int value) { OnScrollBar(value); });
    SetTheme(0);
}

GroupPanelCtrl::~GroupPanelCtrl()
{
    RemoveAll();
}

void GroupPanelCtrl::SetTheme(int theme)
{
    GroupPanelColors& c = colors_;
    struct Row {
        COLORREF top, bottom;
        int split;
        COLORREF n2, n3, n4, n58, n69, s2, s3, s4, s9;
    };
    static const Row rows[3] = {
        {RGB(123, 162, 231), RGB(99, 117, 214), 1, RGB(255, 255, 255), RGB(198, 211, 247), RGB(214, 223, 247),
         RGB(33, 93, 198), RGB(66, 142, 255), RGB(0, 73, 181), RGB(41, 93, 206), RGB(239, 243, 254),
         RGB(67, 142, 255)},
        {RGB(203, 216, 172), RGB(165, 189, 132), 0, RGB(255, 252, 236), RGB(224, 231, 184), RGB(246, 246, 236),
         RGB(86, 102, 45), RGB(114, 146, 29), RGB(119, 140, 64), RGB(150, 168, 103), RGB(246, 246, 236),
         RGB(224, 231, 184)},
        {RGB(196, 200, 212), RGB(177, 179, 200), 0, RGB(255, 255, 255), RGB(214, 215, 224), RGB(240, 241, 245),
         RGB(63, 61, 61), RGB(126, 124, 124), RGB(119, 119, 146), RGB(180, 182, 199), RGB(240, 241, 245),
         RGB(230, 230, 230)},
    };
    c.gradient = 1;
    c.frameOverride = 0;
    GroupHeaderColors& n = c.normal;
    GroupHeaderColors& s = c.special;
    if (theme >= 1 && theme <= 3) {
        const Row& r = rows[theme - 1];
        c.top = r.top;
        c.bottom = r.bottom;
        n = GroupHeaderColors{nullptr, r.split, r.n2, r.n3, r.n4, r.n58, r.n69, RGB(127, 127, 127), r.n58, r.n69, 0};
        s = n;
        s.split = 0;
        s.gradientLeft = r.s2;
        s.gradientRight = r.s3;
        s.body = r.s4;
        s.title = RGB(255, 255, 255);
        s.titleHot = r.s9;
    } else {
        // The system's colours: the palette's roles stand for the desktop, caption and
        // selection colours.
        const QPalette palette = QApplication::palette();
        const COLORREF background = Ref(palette.color(QPalette::Highlight).darker(140));
        const COLORREF caption = Ref(palette.color(QPalette::Highlight));
        const COLORREF inactive = Ref(palette.color(QPalette::Inactive, QPalette::Highlight).lighter(130));
        const COLORREF highlight = Ref(palette.color(QPalette::Highlight));
        const COLORREF text = Ref(palette.color(QPalette::WindowText));
        const COLORREF grey = Ref(palette.color(QPalette::Disabled, QPalette::Text));
        c.top = LightenColor(background, 0.5);
        c.bottom = LightenColor(background, 0.25);
        const COLORREF title = Mix(highlight, text, 0.7);
        n = GroupHeaderColors{nullptr, 1, RGB(255, 255, 255), LightenColor(caption, 0.25),
                              LightenColor(background, 0.75), title, highlight, grey, title, highlight, 0};
        s = n;
        s.split = 0;
        s.gradientLeft = Mix(background, LightenColor(inactive, 0.25), 0.5);
        s.gradientRight = Mix(background, LightenColor(inactive, 0.25), 0.75);
        s.body = LightenColor(background, 0.9);
        s.title = RGB(255, 255, 255);
        s.titleHot = highlight;
    }
    Refresh();
}

GroupPanelGroup* GroupPanelCtrl::Group(int id) const
{
    GroupPanelItem* item = tree_.Item(id);
    return item && item->GetType() == GroupPanelItem::kGroup ? static_cast<GroupPanelGroup*>(item) : nullptr;
}

int GroupPanelCtrl::AddGroupFromResource(HINSTANCE module, UINT stringId, bool special, HBITMAP bitmap, int after)
{
    // The program's own table, registered under this name by the application.
    if (!module)
        module = FindModuleInstance("Lumvex7");
    const char* title = FindResourceString(module, stringId);
    return AddGroup(title ? title : "", special, bitmap, after);
}

int GroupPanelCtrl::AddGroup(const std::string& title, bool special, HBITMAP bitmap, int)
{
    auto group = std::make_unique<GroupPanelGroup>(this);
    group->colors = special ? colors_.special : colors_.normal;
    group->colors.noFrame = colors_.frameOverride;
    if (bitmap)
        group->colors.bitmap = bitmap;
    group->visible = defaultVisible_;
    group->enabled = defaultEnabled_;
    group->title = title;
    GroupPanelGroup* raw = group.get();
    raw->id = tree_.Add(ItemTree::kRootId, std::move(group));
    Refresh();
    return raw->id;
}

int GroupPanelCtrl::AddWindow(int groupId, QWidget* window)
{
    GroupPanelGroup* group = Group(groupId);
    if (!group || !window)
        return 0;
    auto item = std::make_unique<GroupPanelWindowItem>(this, window);
    item->colors = colors_.normal;
    item->colors.noFrame = colors_.frameOverride;
    item->visible = defaultVisible_ && group->expanded;
    item->enabled = defaultEnabled_;
    window->setParent(this);
    window->setVisible(item->visible != 0);
    const int id = tree_.Add(groupId, std::move(item));
    Refresh();
    return id;
}

bool GroupPanelCtrl::ShowItem(int id, int visible, int withItems)
{
    GroupPanelItem* item = tree_.Item(id);
    if (!item)
        return false;
    bool changed = item->SetVisible(visible);
    if (GroupPanelGroup* group = Group(id); group && withItems)
        for (GroupPanelItem* child : group->Items())
            changed = child->SetVisible(visible) || changed;
    return changed;
}

int GroupPanelCtrl::IsItemVisible(int id) const
{
    GroupPanelItem* item = tree_.Item(id);
    return item ? item->visible : 0;
}

void GroupPanelCtrl::ExpandGroup(int id, int expand)
{
    if (GroupPanelGroup* group = Group(id)) {
        group->SetExpanded(expand);
        Refresh();
    }
}

int GroupPanelCtrl::IsGroupExpanded(int id) const
{
    GroupPanelGroup* group = Group(id);
    return group ? group->expanded : 0;
}

void GroupPanelCtrl::RemoveAll()
{
    for (const int id : Groups())
        tree_.Remove(id);
    focused_ = hot_ = pressed_ = kNone;
    Refresh();
}

int GroupPanelCtrl::ContentHeight() const
{
    int height = margin_;
    for (const int id : Groups())
        if (GroupPanelGroup* group = Group(id); group && group->visible)
            height += group->GetRect().height() + margin_;
    return height;
}

int GroupPanelCtrl::ClientWidth() const
{
    return width() - (bar_ && bar_->isVisible() ? bar_->width() : 0);
}

void GroupPanelCtrl::Refresh()
{
    UpdateScrollBar();
    Layout();
    update();
}

void GroupPanelCtrl::Layout()
{
    int y = margin_;
    const int left = margin_, right = ClientWidth() - margin_;
    for (const int id : Groups()) {
        GroupPanelGroup* group = Group(id);
        if (!group || !group->visible)
            continue;
        const int height = group->GetRect().height();
        group->Paint(nullptr, QRect(left, y, right - left, height));
        y += height + margin_;
    }
}

void GroupPanelCtrl::UpdateScrollBar()
{
    if (!bar_)
        return;
    const int content = ContentHeight();
    const int maximum = content - 1;
    const bool needed = height() <= maximum && height() > 0;
    bar_->setGeometry(width() - bar_->sizeHint().width(), 0, bar_->sizeHint().width(), height());
    bar_->setVisible(needed);
    settingBar_ = true;
    bar_->setRange(0, std::max(0, content - height()));
    bar_->setPageStep(height());
    settingBar_ = false;
    scroll_ = needed ? std::clamp(scroll_, 0, std::max(0, content - height())) : 0;
    settingBar_ = true;
    bar_->setValue(scroll_);
    settingBar_ = false;
}

void GroupPanelCtrl::ScrollBy(int delta)
{
    const int maximum = ContentHeight() - height();
    if (maximum <= 0)
        return;
    const int position = std::clamp(scroll_ + delta, 0, maximum);
    if (position == scroll_)
        return;
    scroll_ = position;
    settingBar_ = true;
    bar_->setValue(position);
    settingBar_ = false;
    Layout();
    update();
}

void GroupPanelCtrl::OnScrollBar(int position)
{
    if (!settingBar_)
        ScrollBy(position - scroll_);
}

void GroupPanelCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.translate(0, -scroll_);
    const QRect area(0, 0, ClientWidth(), std::max(height(), ContentHeight()));
    if (colors_.gradient) {
        QLinearGradient gradient(0, area.top(), 0, area.bottom() + 1);
        gradient.setColorAt(0, Colour(colors_.top));
        gradient.setColorAt(1, Colour(colors_.bottom));
        p.fillRect(area, gradient);
    } else {
        p.fillRect(area, Colour(colors_.top));
    }
    int y = margin_;
    for (const int id : Groups()) {
        GroupPanelGroup* group = Group(id);
        if (!group || !group->visible)
            continue;
        const int height = group->GetRect().height();
        group->Paint(&p, QRect(margin_, y, area.width() - 2 * margin_, height));
        y += height + margin_;
    }
}

void GroupPanelCtrl::resizeEvent(QResizeEvent*)
{
    Refresh();
}

void GroupPanelCtrl::wheelEvent(QWheelEvent* event)
{
    // One line per message, whatever the wheel's delta.
    ScrollBy(event->angleDelta().y() < 0 ? kLineStep : -kLineStep);
    event->accept();
}

int GroupPanelCtrl::HitTest(const QPoint& point) const
{
    const int x = point.x(), y = point.y() + scroll_;
    for (const int id : Groups()) {
        GroupPanelGroup* group = Group(id);
        if (!group || !group->visible)
            continue;
        if (group->HitTest(x, y))
            return id;
        if (group->expanded)
            for (const int child : tree_.Children(id))
                if (GroupPanelItem* item = tree_.Item(child); item && item->HitTest(x, y))
                    return child;
    }
    return kNone;
}

void GroupPanelCtrl::SetHot(int id)
{
    if (id == hot_)
        return;
    if (GroupPanelItem* old = tree_.Item(hot_))
        old->state &= ~GroupPanelItem::kHot;
    hot_ = id;
    if (GroupPanelItem* item = tree_.Item(hot_))
        item->state |= GroupPanelItem::kHot;
    GroupPanelGroup* group = Group(hot_);
    if (group && group->collapsible)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    Refresh();
}

void GroupPanelCtrl::MoveFocus(int id)
{
    GroupPanelItem* item = tree_.Item(id);
    if (!item || !item->enabled)
        return;
    if (GroupPanelItem* old = tree_.Item(focused_))
        old->state &= ~GroupPanelItem::kFocused;
    focused_ = id;
    item->state |= GroupPanelItem::kFocused;
}

void GroupPanelCtrl::ClearMarks()
{
    if (GroupPanelItem* item = tree_.Item(hot_))
        item->state &= ~GroupPanelItem::kHot;
    if (GroupPanelItem* item = tree_.Item(focused_))
        item->state &= ~GroupPanelItem::kFocused;
    hot_ = focused_ = kNone;
    unsetCursor();
    Refresh();
}

void GroupPanelCtrl::mouseMoveEvent(QMouseEvent* event)
{
    SetHot(HitTest(event->position().toPoint()));
}

void GroupPanelCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    SetHot(HitTest(event->position().toPoint()));
    pressed_ = hot_;
    GroupPanelItem* item = tree_.Item(pressed_);
    if (!item || !item->enabled)
        return;
    MoveFocus(hot_);
    setFocus(Qt::MouseFocusReason);
    Refresh();
}

void GroupPanelCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    GroupPanelItem* item = tree_.Item(hot_);
    if (item && hot_ == pressed_ && item->enabled)
        item->Click();
    Refresh();
}

void GroupPanelCtrl::leaveEvent(QEvent*)
{
    ClearMarks();
}

void GroupPanelCtrl::focusInEvent(QFocusEvent*)
{
    if (focused_ == kNone) {
        const std::vector<int> groups = Groups();
        if (!groups.empty())
            MoveFocus(groups.front());
    }
    Refresh();
}

void GroupPanelCtrl::focusOutEvent(QFocusEvent*)
{
    ClearMarks();
}

bool GroupPanelCtrl::Focusable(int id) const
{
    GroupPanelItem* item = tree_.Item(id);
    return item && item->visible && item->enabled && item->CanFocus();
}

int GroupPanelCtrl::NextGroup(int groupId, int step) const
{
    const std::vector<int> groups = Groups();
    auto at = std::find(groups.begin(), groups.end(), groupId);
    if (at == groups.end())
        return kNone;
    for (auto i = at - groups.begin() + step; i >= 0 && i < static_cast<std::ptrdiff_t>(groups.size()); i += step)
        if (Focusable(groups[static_cast<std::size_t>(i)]))
            return groups[static_cast<std::size_t>(i)];
    return kNone;
}

int GroupPanelCtrl::IntoGroup(int groupId, bool fromEnd) const
{
    GroupPanelGroup* group = Group(groupId);
    if (!group || !group->visible || !group->enabled || !group->expanded)
        return kNone;
    const std::vector<int> items = tree_.Children(groupId);
    if (items.empty())
        return kNone;
    const int edge = fromEnd ? items.back() : items.front();
    return Focusable(edge) ? edge : NextItemInGroup(edge, fromEnd ? -1 : 1);
}

int GroupPanelCtrl::NextItemInGroup(int itemId, int step) const
{
    const std::vector<int> items = tree_.Children(tree_.ParentOf(itemId));
    auto at = std::find(items.begin(), items.end(), itemId);
    if (at == items.end())
        return kNone;
    for (auto i = at - items.begin() + step; i >= 0 && i < static_cast<std::ptrdiff_t>(items.size()); i += step)
        if (Focusable(items[static_cast<std::size_t>(i)]))
            return items[static_cast<std::size_t>(i)];
    return kNone;
}

void GroupPanelCtrl::keyPressEvent(QKeyEvent* event)
{
    GroupPanelItem* item = tree_.Item(focused_);
    if (!item) {
        event->ignore();
        return;
    }
    const bool onGroup = item->GetType() == GroupPanelItem::kGroup;
    const int group = onGroup ? focused_ : tree_.ParentOf(focused_);
    const std::vector<int> groups = Groups();
    const int firstGroup = groups.empty() ? kNone : groups.front();
    auto firstOf = [](std::initializer_list<int> ids) {
        for (const int id : ids)
            if (id != kNone)
                return id;
        return static_cast<int>(kNone);
    };
    int target = kNone;
    switch (event->key()) {
    case Qt::Key_Tab:
        target = firstOf({onGroup ? IntoGroup(group, false) : kNone, NextGroup(group, 1), firstGroup});
        break;
    case Qt::Key_Backtab:
        if (onGroup) {
            const int previous = NextGroup(group, -1);
            const int owner = previous != kNone ? previous : group;
            target = previous != kNone ? firstOf({IntoGroup(owner, true), owner}) : IntoGroup(owner, true);
        } else {
            target = group;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        item->Click();
        break;
    case Qt::Key_Up:
        if (onGroup) {
            const int previous = NextGroup(group, -1);
            target = previous == kNone ? kNone : firstOf({IntoGroup(previous, true), previous});
        } else {
            target = firstOf({NextItemInGroup(focused_, -1), group});
        }
        break;
    case Qt::Key_Down:
        target = onGroup ? IntoGroup(group, false) : firstOf({NextItemInGroup(focused_, 1), NextGroup(group, 1)});
        break;
    default:
        event->ignore();
        return;
    }
    if (target != kNone)
        MoveFocus(target);
    Refresh();
    event->accept();
}
