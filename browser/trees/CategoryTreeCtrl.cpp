#include "browser/trees/CategoryTreeCtrl.h"

#include "browser/trees/CategoryResources.h"
#include "browser/viewfilter/ViewFilter.h"
#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsPanes.h"
#include "model/DataManagerContext.h"
#include "model/VirtualFolder.h"
#include "model/EntryClipboard.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <functional>
#include <vector>

namespace {

// The four assignment glyphs, 16 x 16: a check mark, grey for some of the entries and green
// for all of them; a category inside a closed one has the same mark in a box.
QImage DrawAssignmentGlyph(int glyph)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = glyph % 2 == 0 ? QColor(128, 128, 128) : QColor(0, 150, 0);
    if (glyph >= 2) {
        painter.setPen(QPen(colour, 1));
        painter.drawRect(QRectF(0.5, 0.5, 15, 15));
    }
    QPainterPath mark;
    mark.moveTo(3.5, 8.5);
    mark.lineTo(6.5, 11.5);
    mark.lineTo(12.5, 4.5);
    painter.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(mark);
    return image;
}

const QImage& AssignmentGlyphImage(int glyph)
{
    static const std::array<QImage, 4> glyphs{DrawAssignmentGlyph(0), DrawAssignmentGlyph(1), DrawAssignmentGlyph(2),
                                              DrawAssignmentGlyph(3)};
    return glyphs[static_cast<std::size_t>(glyph)];
}

// A notification that carries a word: the code, then the word.
struct WordHint {
    std::int32_t code = 0;
    std::intptr_t value = 0;
};

enum : std::int32_t {
    kCodeFocusedEntry = 11,
    kCodeCurrentFolder = 13,
    kCodeBrowseCompleted = 20,
    kCodeFilterState = 21,
    kCodeCatalogueChange = 31,
    kCodeClearCategories = 36,
    kCodeCategoriesDeleted = 40,
    kCodeCategoriesChanged = 42,
    kCodeCategoryCounts = 43,
};

// Expanded-state bits of the four heads in the options.
constexpr std::pair<UINT, int> kHeadStateBits[] = {{IDS_CATEGORY_HEAD_SPECIAL, 1},
                                                   {IDS_CATEGORY_HEAD_RATINGS, 2},
                                                   {IDS_CATEGORY_HEAD_CATEGORIES, 4},
                                                   {IDS_CATEGORY_HEAD_BURN, 8}};

bool IsDescendant(CTree::Node* node, CTree::Node* of)
{
    for (CTree::Node* walk = node ? node->GetParent() : nullptr; walk; walk = walk->GetParent())
        if (walk == of)
            return true;
    return false;
}

} // namespace

CCategoryTreeCtrl::CCategoryTreeCtrl(IBrowser* browser, CCategoryTree* tree, QWidget* companion, bool ownsTree,
                                     int style, QWidget* parent)
    : CBaseCategoryTreeCtrl(browser, tree, companion, style, parent),
      CMyDropTargetHandler(browser ? browser->GetDataContext() : nullptr),
      ownsTree_(ownsTree),
      selectionProperties_(1)
{
    keyboardTimer_.setSingleShot(true);
    keyboardTimer_.setInterval(kKeyboardDelayMs);
    QObject::connect(&keyboardTimer_, &QTimer::timeout, this, [this] { OnTreeTimer(kKeyboardTimer); });
    selectionChanged = [this](Item item, void*, int action) { OnSelectionChanged(item, action); };
    setAcceptDrops(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
}

CCategoryTreeCtrl::~CCategoryTreeCtrl()
{
    if (ready_ && (style_ & kCategoryStyleBrowsing) == kCategoryStyleBrowsing && browser_ && browser_->GetOptions()) {
        int states = 0;
        for (const auto& [textId, bit] : kHeadStateBits)
            if (Item head = GetHeadItem(textId); head && isExpanded(head->index()))
                states |= bit;
        LockHolder<CCategoryTreeOptions> options(browser_->GetOptions()->GetCategoryTreeOptions());
        options->expandedStates = states;
    }
    if (attached_)
        browser_->Detach(this);
    Model().clear();
    if (ownsTree_)
        delete tree_;
    tree_ = nullptr;
}

int CCategoryTreeCtrl::Populate()
{
    if (!CBaseCategoryTreeCtrl::Populate() || !browser_)
        return 0;
    attached_ = browser_->Attach(this);
    int expanded = 15;
    if (COptions* options = browser_->GetOptions()) {
        LockHolder<CCategoryTreeOptions> categories(options->GetCategoryTreeOptions());
        matchAll_ = categories->matchAll;
        includeSubCategories_ = categories->includeSubCategories;
        expanded = categories->expandedStates;
    }
    const bool browsing = (style_ & kCategoryStyleBrowsing) == kCategoryStyleBrowsing;
    for (const auto& [textId, bit] : kHeadStateBits) {
        Item head = GetHeadItem(textId);
        const bool open = browsing ? (expanded & bit) != 0
                                   : textId == IDS_CATEGORY_HEAD_CATEGORIES || textId == IDS_CATEGORY_HEAD_BURN;
        if (head && open)
            expand(head->index());
    }
    return 1;
}

// ---- Selection and browsing

void CCategoryTreeCtrl::OnSelectionChanged(Item item, int action)
{
    keyboardTimer_.stop();
    SetDropHighlight(nullptr);
    if (style_ & kCategoryStyleCheckBoxes)
        return;
    RecomputeSelectionProperties(item);
    if (action == 2) {
        pendingItem_ = item;
        keyboardTimer_.start();
        return;
    }
    if (action != 0)
        lastClicked_ = item;
    Repaint();
    if (action == 0)
        return;
    BrowseSelection(action == kActionToggle || action == kActionModifier ? 1 : 0);
}

bool CCategoryTreeCtrl::OnTreeTimer(int timerId)
{
    if (timerId != kKeyboardTimer)
        return false;
    keyboardTimer_.stop();
    Item item = pendingItem_;
    pendingItem_ = nullptr;
    if (!(style_ & kCategoryStyleCheckBoxes) && item && CanSelectItem(item) && CanChangeSelection(item)) {
        ClearSelection();
        AddItemToSelection(item);
        lastClicked_ = item;
        Repaint();
        BrowseSelection(0);
    }
    return true;
}

void CCategoryTreeCtrl::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    CBaseCategoryTreeCtrl::currentChanged(current, previous);
    if (keyboardMove_)
        OnSelectionChanged(Model().itemFromIndex(current), 2);
}

void CCategoryTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    Item caret = GetCaretItem();
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (caret && CanSelectItem(caret))
            AssignEntriesToItem(caret, nullptr);
        return;
    }
    if (event->key() == Qt::Key_Minus) {
        AddNewCategory();
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        OnCommand(ID_CATEGORY_DELETE);
        return;
    }
    if (event->key() == Qt::Key_F2) {
        OnCommand(ID_CATEGORY_RENAME);
        return;
    }
    keyboardMove_ = true;
    CBaseCategoryTreeCtrl::keyPressEvent(event);
    keyboardMove_ = false;
}

void CCategoryTreeCtrl::CollectSelection(std::vector<CCategory>& categories, std::vector<int>& ratings,
                                         std::uint32_t& kinds)
{
    kinds = 0;
    std::vector<Item> order;
    std::function<void(QStandardItem*)> walk = [&](QStandardItem* under) {
        for (int row = 0; row < under->rowCount(); ++row) {
            order.push_back(under->child(row));
            walk(under->child(row));
        }
    };
    walk(Model().invisibleRootItem());
    for (Item item : order) {
        if (!IsItemInSelection(item))
            continue;
        if (Node* node = GetItemNode(item)) {
            categories.emplace_back(*CCategoryTree::GetNodeCategory(node));
            continue;
        }
        CCategoryTreeBaseItem* fixed = GetFixedItem(item);
        if (fixed->kind == CCategoryTreeBaseItem::kRating) {
            ratings.push_back(static_cast<CCategoryTreeRatingItem*>(fixed)->rating);
            kinds |= 4;
        } else if (fixed->kind == CCategoryTreeBaseItem::kUncategorized) {
            kinds |= 2;
        } else if (fixed->kind == CCategoryTreeBaseItem::kImageWell) {
            kinds = 1;
        }
    }
}

void CCategoryTreeCtrl::BrowseSelection(int flag)
{
    std::vector<CCategory> categories;
    std::vector<int> ratings;
    std::uint32_t kinds = 0;
    CollectSelection(categories, ratings, kinds);
    RecomputeSelectionProperties(GetTargetItem());
    if (browser_)
        browser_->BrowseCategories(categories, flag, static_cast<int>(kinds), ratings);
}

bool CCategoryTreeCtrl::AskExclusiveSelection(bool* dontShow)
{
    std::unique_ptr<QMessageBox> box =
        CreateMessageBox(WindowHandle(this), CategoryString(IDS_CATEGORY_EXCLUSIVE), nullptr, MB_OKCANCEL | MB_ICONQUESTION);
    box->setWindowTitle(QApplication::applicationDisplayName());
    box->setCheckBox(new QCheckBox(QString::fromUtf8(CategoryString(IDS_DONT_SHOW_AGAIN))));
    const int answer = RunMessageBox(*box, MB_OKCANCEL | MB_ICONQUESTION);
    *dontShow = box->checkBox()->isChecked();
    return answer == IDOK;
}

void CCategoryTreeCtrl::RemoveKindsFromSelection(bool ratings15, bool unrated, bool special)
{
    for (int rating = ratings15 ? 1 : 6; rating <= 5; ++rating)
        RemoveItemFromSelection(GetRatingItem(rating));
    if (unrated)
        RemoveItemFromSelection(GetRatingItem(0));
    if (special) {
        RemoveItemFromSelection(GetImageWellItem());
        RemoveItemFromSelection(GetUncategorizedItem());
    }
}

bool CCategoryTreeCtrl::CanChangeSelection(Item item)
{
    CCategoryTreeBaseItem* fixed = GetFixedItem(item);
    if (!fixed) {
        RemoveKindsFromSelection(false, false, true);
        return true;
    }
    // Asks with the warning when its option is on; a tick turns the option off.
    auto warn = [&](int CCategoryTreeOptions::*option) {
        COptions* options = browser_ ? browser_->GetOptions() : nullptr;
        if (!options)
            return true;
        {
            LockHolder<CCategoryTreeOptions> values(options->GetCategoryTreeOptions());
            if (!(values.Get()->*option))
                return true;
        }
        bool dontShow = false;
        const bool ok = AskExclusiveSelection(&dontShow);
        if (dontShow) {
            LockHolder<CCategoryTreeOptions> values(options->GetCategoryTreeOptions());
            values.Get()->*option = 0;
        }
        if (!ok)
            SetCaretItem(lastClicked_);
        return ok;
    };
    switch (fixed->kind) {
    case CCategoryTreeBaseItem::kImageWell:
    case CCategoryTreeBaseItem::kUncategorized:
        if (IsItemInSelection(item))
            return true;
        if (!warn(fixed->kind == CCategoryTreeBaseItem::kImageWell ? &CCategoryTreeOptions::showImageWellDlg
                                                                   : &CCategoryTreeOptions::showUncategorizedDlg))
            return false;
        ClearSelection();
        return true;
    case CCategoryTreeBaseItem::kRating:
        if (static_cast<CCategoryTreeRatingItem*>(fixed)->rating == 0) {
            if (!warn(&CCategoryTreeOptions::showUnratedDlg))
                return false;
            RemoveKindsFromSelection(true, false, true);
        } else {
            RemoveKindsFromSelection(false, true, true);
        }
        return true;
    default:
        return true;
    }
}

void CCategoryTreeCtrl::ClearSelectionAndBrowse()
{
    ClearSelection();
    Repaint();
    BrowseSelection(1);
}

int CCategoryTreeCtrl::DeselectCategory(const CCategory* category)
{
    if (category) {
        Item item = FindNodeItem(tree_->FindNodeByID(tree_->GetRoot(), category->GetID(), true));
        if (!item)
            return 0;
        RemoveItemFromSelection(item);
    } else {
        ClearSelection();
    }
    Repaint();
    BrowseSelection(1);
    return 1;
}

int CCategoryTreeCtrl::DeselectRatingOrSpecial(int value, bool isRating)
{
    if (isRating && value == -1) {
        if (!GetRatingItem(0))
            return 0;
        for (int rating = 0; rating <= 5; ++rating)
            RemoveItemFromSelection(GetRatingItem(rating));
    } else {
        Item item = isRating ? GetRatingItem(value) : FixedItem(value, 0);
        if (!item)
            return 0;
        RemoveItemFromSelection(item);
    }
    Repaint();
    BrowseSelection(1);
    return 1;
}

void CCategoryTreeCtrl::SetMatchAll(int value)
{
    matchAll_ = value;
    if (browser_ && browser_->GetOptions()) {
        LockHolder<CCategoryTreeOptions> options(browser_->GetOptions()->GetCategoryTreeOptions());
        options->matchAll = value;
    }
}

void CCategoryTreeCtrl::ToggleIncludeSubCategories()
{
    includeSubCategories_ = !includeSubCategories_;
    if (browser_ && browser_->GetOptions()) {
        LockHolder<CCategoryTreeOptions> options(browser_->GetOptions()->GetCategoryTreeOptions());
        options->includeSubCategories = includeSubCategories_;
    }
}

void CCategoryTreeCtrl::RecomputeSelectionProperties(Item item)
{
    Node* node = GetItemNode(item);
    if (!node) {
        selectionProperties_.Preset(1, 0, 0, 0, 0, 0, 0, 0);
        return;
    }
    const int editable = CCategoryTree::CanEdit(node) ? 1 : 0;
    const int copyable = (style_ & kCategoryStyleCheckBoxes) ? 0 : 1;
    selectionProperties_.Preset(1, editable, editable, copyable, editable, 0, 0, 0);
}

void CCategoryTreeCtrl::ApplyFilterState(const std::vector<std::int64_t>& ids, const std::vector<int>& ratings,
                                         std::uint32_t type)
{
    setUpdatesEnabled(false);
    ClearSelection();
    for (std::int64_t id : ids)
        if (Item item = FindNodeItem(tree_->FindNodeByID(tree_->GetRoot(), id, true)))
            AddItemToSelection(item);
    for (int rating : ratings)
        if (Item item = GetRatingItem(rating))
            AddItemToSelection(item);
    if ((type & 1) && GetImageWellItem())
        AddItemToSelection(GetImageWellItem());
    if (type == 2 && GetUncategorizedItem())
        AddItemToSelection(GetUncategorizedItem());
    setUpdatesEnabled(true);
    Repaint();
}

void CCategoryTreeCtrl::Repaint()
{
    InvalidateCompanion();
    viewport()->update();
}

// ---- Notifications and messages

bool CCategoryTreeCtrl::Update(Observable*, void* hint)
{
    if (!hint)
        return true;
    const std::int32_t code = *static_cast<const std::int32_t*>(hint);
    const HWND self = WindowHandle(this);
    switch (code) {
    case kCodeFocusedEntry:
    case kCodeBrowseCompleted:
        PostMessage(self, WM_CATEGORY_STATUS, 1, 0);
        break;
    case kCodeCurrentFolder:
        PostMessage(self, WM_CATEGORY_STATUS, 1, 1);
        break;
    case kCodeFilterState:
        if (const CHistoryItem* item = static_cast<FilterStateNotification*>(hint)->item)
            ApplyFilterState(item->categoryIds, item->ratings, item->categoryType);
        break;
    case kCodeCatalogueChange: {
        // While an assignment runs, its own changes come back here; the run refreshes at its end.
        if (browser_->GetAuxPointer())
            break;
        const std::intptr_t flags = static_cast<WordHint*>(hint)->value;
        if (flags & 0x20)
            viewport()->update();
        else if (flags & 0x10)
            PostMessage(self, WM_CATEGORY_RELOAD, 0, 0);
        break;
    }
    case kCodeClearCategories:
        PostMessage(self, WM_CATEGORY_CLEAR, 0, 0);
        break;
    case kCodeCategoriesDeleted:
        if (auto* record = static_cast<CategoryNotification*>(hint))
            for (const CCategory& category : record->categories)
                if (Item item = FindNodeItem(tree_->FindNodeByID(tree_->GetRoot(), category.GetID(), true)))
                    DeleteItem(item);
        break;
    case kCodeCategoriesChanged:
        if (static_cast<WordHint*>(hint)->value)
            viewport()->update();
        else
            PostMessage(self, WM_CATEGORY_RELOAD, 0, 0);
        break;
    case kCodeCategoryCounts:
        PostMessage(self, WM_CATEGORY_STATUS, 0, 0);
        break;
    default:
        break;
    }
    return true;
}

LRESULT CCategoryTreeCtrl::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_CATEGORY_STATUS:
        RebuildStatusMap(static_cast<int>(message.wParam), static_cast<int>(message.lParam));
        return 1;
    case WM_CATEGORY_CLEAR:
        SetCaretItem(nullptr);
        statusMap_.clear();
        ClearSelection();
        Repaint();
        BrowseSelection(1);
        return 1;
    case WM_CATEGORY_RELOAD:
        ReloadTree();
        return 1;
    default:
        return 0;
    }
}

void CCategoryTreeCtrl::showEvent(QShowEvent* event)
{
    CBaseCategoryTreeCtrl::showEvent(event);
    PostMessage(WindowHandle(this), WM_CATEGORY_STATUS, 1, 0);
}

void CCategoryTreeCtrl::NotifyCategoriesReload()
{
    if (!browser_)
        return;
    WordHint hint;
    hint.code = kCodeCategoriesChanged;
    browser_->Notify(&hint);
}

// ---- Status map

int CCategoryTreeCtrl::GetNodeStatus(Node* node) const
{
    auto found = statusMap_.find(node);
    return found == statusMap_.end() ? 0 : found->second.status;
}

void CCategoryTreeCtrl::RebuildStatusMap(int emptyCycleCache, int currentFolder)
{
    for (const auto& [node, record] : statusMap_)
        if (GetCheckStateMask())
            SetItemStateImage(FindNodeItem(node), 1);
    statusMap_.clear();
    if (emptyCycleCache)
        cycleCache_.clear();
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    if (!context)
        return;
    CDirRefTable given;
    if (currentFolder)
        browser_->GetEntries(2, given, 1);
    if (given.GetCount() == 0)
        browser_->GetEntries(5, given, 1);
    CDirRefTable entries;
    for (std::int32_t i = 0; i < given.GetCount(); ++i) {
        DirEntryRefCountPtr entry = given.GetAtOrNull(i);
        if (entry && entry->IsShortcut()) {
            DirEntryRefCountPtr target = entry->GetShortcutTarget();
            entry = target && target->GetAssetID(1) > 0 ? target : DirEntryRefCountPtr();
        }
        if (entry)
            entries.Add(entry);
    }
    if (entries.GetCount() > 0) {
        std::vector<CategoryStatus> statuses;
        context->GetCategoryManager()->GetCategoryStatus(&entries, &statuses);
        for (const CategoryStatus& status : statuses) {
            Node* node = tree_->FindNodeByID(tree_->GetRoot(), status.categoryId, true);
            if (!node)
                continue;
            statusMap_[node] = status;
            if (GetCheckStateMask())
                SetItemStateImage(FindNodeItem(node), status.status == 0 ? 1 : status.status == 1 ? 3 : 2);
        }
    }
    Repaint();
}

void CCategoryTreeCtrl::OnItemPrePaint(Item item, QStyleOptionViewItem& option) const
{
    // Items of the multi-selection are drawn by the base's selection fill; a category shared
    // through the photo-sharing server would be drawn in blue, which needs that server.
    (void)item;
    (void)option;
}

int CCategoryTreeCtrl::AssignmentGlyph(Item item) const
{
    Node* node = item ? GetItemNode(item) : nullptr;
    if (!node)
        return -1;
    if (auto found = statusMap_.find(node); found != statusMap_.end())
        return found->second.status == 1 ? 0 : 1;
    if (!tree_->GetFirstChild(node) || isExpanded(item->index()))
        return -1;
    // The first marked category below, children in order, each before its own children.
    std::vector<Node*> pending{node};
    while (!pending.empty()) {
        Node* at = pending.back();
        pending.pop_back();
        if (at != node)
            if (auto found = statusMap_.find(at); found != statusMap_.end())
                return found->second.status == 1 ? 2 : 3;
        std::vector<Node*> children;
        for (Node* child = tree_->GetFirstChild(at); child; child = tree_->GetNextSibling(child))
            children.push_back(child);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return -1;
}

void CCategoryTreeCtrl::OnItemPostPaint(QPainter* painter, Item item, const QStyleOptionViewItem&) const
{
    if (!(style_ & kCategoryStyleIcons))
        return;
    const int glyph = AssignmentGlyph(item);
    if (glyph < 0)
        return;
    // Over the category's icon, where the text's left edge less 21 pixels puts it.
    const QRect cell = visualRect(item->index());
    painter->drawImage(QPoint(cell.left(), cell.top() + (cell.height() - 16) / 2), AssignmentGlyphImage(glyph));
}

void CCategoryTreeCtrl::OnItemDeleted(Item item)
{
    if (pendingItem_ == item)
        pendingItem_ = nullptr;
    if (lastClicked_ == item)
        lastClicked_ = nullptr;
    if (GetDropHighlight() == item)
        SetDropHighlight(nullptr);
}

// ---- Reload

void CCategoryTreeCtrl::PruneItems(Item item, CCategoryTree* fresh, Node* freshNode)
{
    for (int row = item->rowCount() - 1; row >= 0; --row) {
        Item child = item->child(row);
        Node* node = GetItemNode(child);
        CCategory* category = CCategoryTree::GetNodeCategory(node);
        Node* match = category ? fresh->FindNodeByID(freshNode, category->GetID(), false) : nullptr;
        if (match) {
            PruneItems(child, fresh, match);
            continue;
        }
        DeleteItem(child);
        if (!Companion() && node)
            tree_->DeleteNode(node, 0);
    }
}

void CCategoryTreeCtrl::ReloadTree()
{
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    if (!context)
        return;
    std::unique_ptr<CCategoryTree> fresh(context->GetCategoryManager()->LoadCategoryTree(1));
    if (!fresh)
        return;
    for (UINT head : {IDS_CATEGORY_HEAD_CATEGORIES, IDS_CATEGORY_HEAD_BURN})
        if (Item item = GetHeadItem(head))
            PruneItems(item, fresh.get(), fresh->GetRoot());
    MergeCategoryTree(fresh.get(), fresh->GetRoot(), tree_->GetRoot());
    Repaint();
}

void CCategoryTreeCtrl::RefreshSpecialItems()
{
    std::vector<Item> items = {GetImageWellItem(), GetUncategorizedItem()};
    for (int rating = 0; rating <= 5; ++rating)
        items.push_back(GetRatingItem(rating));
    for (Item item : items) {
        CCategoryTreeBaseItem* fixed = item ? GetFixedItem(item) : nullptr;
        if (!fixed)
            continue;
        item->setText(QString::fromStdString(fixed->text));
        if ((style_ & kCategoryStyleIcons) && GetItemImage(item) >= 0)
            item->setIcon(CategoryIcon(static_cast<UINT>(GetItemImage(item))));
    }
    RebuildStatusMap(0, 0);
    Repaint();
}

void CCategoryTreeCtrl::MergeCategoryTree(CCategoryTree* source, Node* sourceNode, Node* targetNode)
{
    CCategoryManager* manager = browser_ && browser_->GetDataContext() ? browser_->GetDataContext()->GetCategoryManager()
                                                                       : nullptr;
    for (Node* child = source->GetFirstChild(sourceNode); child; child = source->GetNextSibling(child)) {
        CCategory* fresh = CCategoryTree::GetNodeCategory(child);
        Node* own = tree_->FindNodeByID(targetNode, fresh->GetID(), true);
        const bool top = targetNode == tree_->GetRoot();
        if (own && FindNodeItem(own)) {
            CCategoryTree::GetNodeCategory(own)->SetName(fresh->GetName());
            if (top && manager)
                tree_->SetRootIconEntry(fresh->GetRootID(), manager->GetRootIcon(fresh->GetRootID()));
            RefreshItem(FindNodeItem(own));
        } else if (own) {
            InsertCategory(own, targetNode);
        } else {
            own = new CCategoryTree::CCategoryTreeNode(new CCategory(*fresh));
            tree_->AddChildNode(targetNode, own);
            if (top && manager)
                tree_->SetRootIconEntry(fresh->GetRootID(), manager->GetRootIcon(fresh->GetRootID()));
            InsertCategory(own, targetNode);
        }
        MergeCategoryTree(source, child, own);
    }
    SortChildren(targetNode == tree_->GetRoot() ? GetHeadItem(IDS_CATEGORY_HEAD_CATEGORIES) : FindNodeItem(targetNode));
}

// ---- Commands

bool CCategoryTreeCtrl::IsCommandEnabled(UINT id)
{
    Item target = GetTargetItem();
    Node* node = GetItemNode(target);
    CCategoryTreeBaseItem* fixed = GetFixedItem(target);
    const bool checkBoxes = (style_ & kCategoryStyleCheckBoxes) != 0;
    const bool editable = node && CCategoryTree::CanEdit(node);
    switch (id) {
    case ID_CATEGORY_DELETE:
    case ID_CATEGORY_DELETE2:
        return selectionProperties_.CanDeleteAll() && editable;
    case ID_CATEGORY_RENAME:
        return selectionProperties_.CanRenameAll() && editable;
    case ID_CATEGORY_CUT:
        return selectionProperties_.CanMoveAll() && !checkBoxes && editable;
    case ID_CATEGORY_COPY:
        return node && !checkBoxes;
    case ID_CATEGORY_PASTE:
        return CanPaste();
    case ID_CATEGORY_NEW:
        return node || (fixed && fixed->textId == IDS_CATEGORY_HEAD_CATEGORIES);
    case ID_CATEGORY_ASSIGN:
    case ID_CATEGORY_REMOVE: {
        if (!node && !(fixed && fixed->kind == CCategoryTreeBaseItem::kRating))
            return false;
        int count = 0;
        if (browser_)
            browser_->GetEntryCount(5, &count);
        return count > 0;
    }
    case ID_CATEGORY_SEARCH:
        return true;
    default:
        return false;
    }
}

void CCategoryTreeCtrl::OnCommand(UINT id)
{
    switch (id) {
    case ID_CATEGORY_DELETE:
    case ID_CATEGORY_DELETE2:
        if (IsCommandEnabled(id))
            DeleteCategory();
        break;
    case ID_CATEGORY_RENAME:
        if (IsCommandEnabled(id))
            RenameCategory();
        break;
    case ID_CATEGORY_NEW:
        AddNewCategory();
        break;
    case ID_CATEGORY_CUT:
        if (IsCommandEnabled(id))
            CopyCategory(false, true);
        break;
    case ID_CATEGORY_COPY:
        if (IsCommandEnabled(id))
            CopyCategory(false, false);
        break;
    case ID_CATEGORY_PASTE:
        if (CanPaste())
            Paste();
        break;
    case ID_CATEGORY_EMPTY:
        EmptyBurnRoot();
        break;
    case ID_CATEGORY_ASSIGN:
        if (browser_) {
            CDirRefTable entries;
            browser_->GetEntries(5, entries, 1);
            AssignEntriesToItem(GetTargetItem(), &entries);
        }
        break;
    case ID_CATEGORY_REMOVE: {
        bool dontShow = false;
        bool confirm = true;
        if (browser_ && browser_->GetOptions()) {
            LockHolder<CCategoryTreeOptions> options(browser_->GetOptions()->GetCategoryTreeOptions());
            confirm = options->confirmFileRemoval != 0;
        }
        if (confirm) {
            const bool ok = AskRemoveEntries(&dontShow);
            if (dontShow && browser_ && browser_->GetOptions()) {
                LockHolder<CCategoryTreeOptions> options(browser_->GetOptions()->GetCategoryTreeOptions());
                options->confirmFileRemoval = 0;
            }
            if (!ok)
                break;
        }
        RemoveEntriesFromItem(GetTargetItem(), nullptr);
        break;
    }
    case ID_CATEGORY_SEARCH:
        if (browser_) {
            CCategory* category = GetSelectedCategory();
            browser_->ShowSearchPane(category ? category->GetName() : std::string());
        }
        break;
    case ID_CATEGORY_CREATE_DISC:
        if (browser_)
            SendMessage(browser_->GetFrameWndFromIBrowser(), WM_COMMAND, ID_CATEGORY_CREATE_DISC, 0);
        break;
    default:
        return;
    }
    SetDropHighlight(nullptr);
}

bool CCategoryTreeCtrl::AskRemoveEntries(bool* dontShow)
{
    std::unique_ptr<QMessageBox> box = CreateMessageBox(WindowHandle(this), CategoryString(IDS_CATEGORY_REMOVE_FILES),
                                                        nullptr, MB_OKCANCEL | MB_ICONQUESTION);
    box->setWindowTitle(QApplication::applicationDisplayName());
    box->setCheckBox(new QCheckBox(QString::fromUtf8(CategoryString(IDS_DONT_SHOW_AGAIN))));
    const int answer = RunMessageBox(*box, MB_OKCANCEL | MB_ICONQUESTION);
    *dontShow = box->checkBox()->isChecked();
    return answer == IDOK;
}

void CCategoryTreeCtrl::AddNewCategory()
{
    Item target = GetTargetItem();
    Node* node = GetItemNode(target);
    CCategoryTreeBaseItem* fixed = GetFixedItem(target);
    if (!node && !(fixed && fixed->textId == IDS_CATEGORY_HEAD_CATEGORIES))
        return;
    expand(target->index());
    UINT nameId = IDS_NEW_CATEGORY;
    if (node) {
        CCategory* category = CCategoryTree::GetNodeCategory(node);
        Node* albums = tree_->FindTopLevelWithFlag2();
        Node* burn = tree_->FindTopLevelWithFlag4();
        if (albums && category->GetRootID() == CCategoryTree::GetNodeCategory(albums)->GetRootID())
            nameId = IDS_NEW_ALBUM;
        else if (burn && category->GetRootID() == CCategoryTree::GetNodeCategory(burn)->GetRootID())
            nameId = IDS_NEW_DISC_FOLDER;
    }
    Node* made = nullptr;
    Node* parent = nullptr;
    if (RunCreateDialog(node, nameId, &made, &parent) && made) {
        InsertCategory(made, parent);
        Item sortItem = parent ? target : GetHeadItem(IDS_CATEGORY_HEAD_CATEGORIES);
        SortChildren(sortItem);
        if (sortItem)
            expand(sortItem->index());
    }
    NotifyCategoriesReload();
    setFocus();
}

void CCategoryTreeCtrl::RenameCategory()
{
    Node* node = GetItemNode(GetTargetItem());
    if (node && RunEditDialog(node)) {
        RefreshItem(FindNodeItem(node));
        SortChildren(FindNodeItem(node)->parent());
        if (browser_) {
            WordHint hint;
            hint.code = kCodeCategoriesChanged;
            hint.value = 1;
            browser_->Notify(&hint);
        }
    }
    setFocus();
    SetDropHighlight(nullptr);
}

void CCategoryTreeCtrl::DeleteCategory()
{
    Item item = GetTargetItem();
    Node* node = GetItemNode(item);
    if (!node)
        return;
    int confirmSubs = 1;
    int confirmAssigned = 1;
    if (browser_ && browser_->GetOptions()) {
        LockHolder<CCategoryTreeOptions> options(browser_->GetOptions()->GetCategoryTreeOptions());
        confirmSubs = options->confirmDelWithSubDirs;
        confirmAssigned = options->confirmDelWithAssigned;
    }
    const UINT question = MB_YESNO | MB_ICONQUESTION;
    const std::string caption = QApplication::applicationDisplayName().toStdString();
    if (confirmSubs && tree_->GetFirstChild(node)) {
        if (MessageBox(WindowHandle(this), CategoryString(IDS_CATEGORY_DELETE_SUBS), caption.c_str(), question) != IDYES)
            return;
    } else if (confirmAssigned && browser_ && browser_->GetDataContext()) {
        std::vector<std::int64_t> assets;
        browser_->GetDataContext()->GetCategoryManager()->GetCategoryAssetIDs(
            CCategoryTree::GetNodeCategory(node)->GetID(), &assets);
        if (!assets.empty() &&
            MessageBox(WindowHandle(this), CategoryString(IDS_CATEGORY_DELETE_ASSIGNED), caption.c_str(), question) != IDYES)
            return;
    }
    std::vector<CCategory> categories;
    std::function<void(Node*)> collect = [&](Node* at) {
        categories.emplace_back(*CCategoryTree::GetNodeCategory(at));
        for (Node* child = tree_->GetFirstChild(at); child; child = tree_->GetNextSibling(child))
            collect(child);
    };
    collect(node);
    if (browser_)
        browser_->SetFilterCategories(categories);
    DeleteReleasedNode(node);
    Repaint();
    SetDropHighlight(nullptr);
}

// The filter's notice of the released categories has already taken their items out of every
// category tree of the window, this one's included. The item left, if any, goes only when the
// catalogue let the category go; when the catalogue keeps it after the notice took its items,
// the trees load it again.
void CCategoryTreeCtrl::DeleteReleasedNode(Node* node)
{
    Item left = FindNodeItem(node);
    if (tree_->DeleteNode(node, 1)) {
        DeleteItem(left);
        RefreshListedCategoryMarks();
    } else if (!left) {
        NotifyCategoriesReload();
    }
}

// The pictures listed with a category mark ask the catalogue again once a category has gone:
// the mark of one that was only in it would stay until its folder was read again.
void CCategoryTreeCtrl::RefreshListedCategoryMarks()
{
    if (!browser_)
        return;
    CDirRefTable listed;
    browser_->GetEntries(4, listed, 0);
    CDirRefTable marked;
    for (std::int32_t i = 0; i < listed.GetCount(); ++i) {
        DirEntryRefCountPtr entry = listed.GetAtOrNull(i);
        if (entry && entry->IsInCategory(false)) {
            entry->IsInCategory(true);
            marked.Add(entry);
        }
    }
    if (marked.GetCount() > 0)
        browser_->NotifyEntriesChanged(marked);
}

void CCategoryTreeCtrl::EmptyBurnRoot()
{
    Node* burn = tree_->FindTopLevelWithFlag4();
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    if (!burn || !context)
        return;
    CCategoryManager* manager = context->GetCategoryManager();
    std::vector<std::int64_t> assets;
    manager->GetCategoryAssetIDs(CCategoryTree::GetNodeCategory(burn)->GetID(), &assets);
    if (assets.empty() && !tree_->GetFirstChild(burn))
        return;
    while (Node* child = tree_->GetFirstChild(burn)) {
        if (Item item = FindNodeItem(child))
            DeleteItem(item);
        if (!tree_->DeleteNode(child, 1))
            break;
    }
    if (!assets.empty()) {
        CDirRefTable none;
        // The root's own assets leave by id: the catalogue keeps them, the entries may be gone.
        std::unique_ptr<CategoryDatabase> database = context->OpenCategoryDatabase(context->GetCataloguePath());
        if (database)
            database->RemoveAssetsFromCategory(CCategoryTree::GetNodeCategory(burn)->GetID(), assets.data(),
                                               static_cast<std::int32_t>(assets.size()));
    }
    Repaint();
    BrowseSelection(1);
}

// ---- Clipboard and dragging

DWORD CCategoryTreeCtrl::GetDragEffects(Item item) const
{
    Node* node = GetItemNode(item);
    if (!node)
        return 0;
    const bool special = node == tree_->FindTopLevelWithFlag2() || node == tree_->FindTopLevelWithFlag4();
    return special ? DROPEFFECT_COPY : DROPEFFECT_COPY | DROPEFFECT_MOVE;
}

bool CCategoryTreeCtrl::CopyCategory(bool drag, bool cut, Item item)
{
    if (!item)
        item = GetTargetItem();
    Node* node = GetItemNode(item);
    if (!node || (cut && !CCategoryTree::CanEdit(node))) {
        SetDropHighlight(nullptr);
        return false;
    }
    ClearCutState(nullptr);
    const DWORD allowed = GetDragEffects(item);
    QMimeData* data = MakeCategoryDrop(CCategoryTree::GetNodeCategory(node)->GetID(), cut && allowed != DROPEFFECT_COPY);
    if (drag) {
        auto* dragging = new QDrag(this);
        dragging->setMimeData(data);
        dragging->exec(DropActionsOfEffects(allowed));
    } else {
        QGuiApplication::clipboard()->setMimeData(data);
        if (cut)
            SetCutState(item, true);
    }
    SetDropHighlight(nullptr);
    return true;
}

bool CCategoryTreeCtrl::CanPaste()
{
    if (style_ & kCategoryStyleCheckBoxes)
        return false;
    Item target = GetTargetItem();
    CCategoryTreeBaseItem* fixed = GetFixedItem(target);
    const bool rating = fixed && fixed->kind == CCategoryTreeBaseItem::kRating;
    const bool head = fixed && fixed->textId == IDS_CATEGORY_HEAD_CATEGORIES;
    if (!GetItemNode(target) && !rating && !head)
        return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    DropDataReader reader;
    reader.ReadFormats(data);
    if (reader.HasFiles())
        return true;
    std::int64_t id = 0;
    if (!ReadCategoryDrop(data, &id))
        return false;
    Node* node = tree_->FindNodeByID(tree_->GetRoot(), id, true);
    return node && (rating || CanDropCategory(node, target));
}

bool CCategoryTreeCtrl::Paste()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    DropDataReader reader;
    reader.ReadFormats(data);
    DWORD effect = DROPEFFECT_COPY;
    if (!reader.GetPreferredDropEffect(&effect))
        effect = DROPEFFECT_COPY;
    return DropOnItem(data, GetTargetItem(), effect);
}

bool CCategoryTreeCtrl::CanDropCategory(Node* node, Item target)
{
    if (!node || !target)
        return false;
    CCategoryTreeBaseItem* fixed = GetFixedItem(target);
    if (fixed)
        return fixed->textId == IDS_CATEGORY_HEAD_CATEGORIES && node->GetParent() != tree_->GetRoot();
    Node* targetNode = GetItemNode(target);
    return targetNode != node && targetNode != node->GetParent() && !IsDescendant(targetNode, node);
}

bool CCategoryTreeCtrl::IsBelowBurnRoot(Item item) const
{
    Item burn = FindNodeItem(tree_->FindTopLevelWithFlag4());
    for (Item walk = item; walk && burn; walk = walk->parent())
        if (walk == burn)
            return true;
    return false;
}

CBaseTreeCtrl::Item CCategoryTreeCtrl::HitItem(POINT point) const
{
    return ItemAt(QPoint(point.x, point.y));
}

DWORD CCategoryTreeCtrl::ReadModifierKeysForDrop() const
{
    return ReadModifierKeys();
}

DWORD CCategoryTreeCtrl::OnDragOver(HWND, const QMimeData* data, DWORD keys, POINT point)
{
    Item item = HitItem(point);
    if (!item)
        return DROPEFFECT_NONE;
    if ((keys & 3) == 3 && (lastDragKeys_ & 3) != 3)
        setExpanded(item->index(), !isExpanded(item->index()));
    lastDragKeys_ = keys;
    CCategoryTreeBaseItem* fixed = GetFixedItem(item);
    const bool rating = fixed && fixed->kind == CCategoryTreeBaseItem::kRating;
    if (fixed && !rating && fixed->textId != IDS_CATEGORY_HEAD_CATEGORIES)
        return DROPEFFECT_NONE;
    std::int64_t id = 0;
    if (rating || !ReadCategoryDrop(data, &id)) {
        const DWORD effect = GetFileDragEffect(data);
        SetDropHighlight(effect ? item : nullptr);
        return effect;
    }
    Node* dragged = tree_->FindNodeByID(tree_->GetRoot(), id, true);
    if (!dragged)
        return DROPEFFECT_NONE;
    DWORD effect = IsBelowBurnRoot(item) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    if (keys & 4)
        effect = DROPEFFECT_MOVE;
    if (keys & 8)
        effect = DROPEFFECT_COPY;
    if (!CanDropCategory(dragged, item)) {
        SetDropHighlight(nullptr);
        return DROPEFFECT_NONE;
    }
    SetDropHighlight(item);
    return effect;
}

bool CCategoryTreeCtrl::OnDrop(HWND, const QMimeData* data, DWORD effect, POINT point)
{
    return DropOnItem(data, HitItem(point), effect);
}

DirEntryRefCountPtr CCategoryTreeCtrl::HitTestDropTarget(const POINT* point, int effect)
{
    if (!point || effect == 0)
        SetDropHighlight(nullptr);
    else if (effect != -1)
        SetDropHighlight(HitItem(*point));
    return {};
}

bool CCategoryTreeCtrl::DropOnItem(const QMimeData* data, Item item, DWORD effect)
{
    if (!item || !GetItemDataSafe(item))
        return false;
    CCategoryTreeBaseItem* fixed = GetFixedItem(item);
    const bool rating = fixed && fixed->kind == CCategoryTreeBaseItem::kRating;
    std::int64_t id = 0;
    if (rating || !ReadCategoryDrop(data, &id)) {
        CDirRefTable entries;
        if (!CollectDroppedEntries(data, entries))
            return false;
        AssignEntriesToItem(item, &entries);
        SetDropHighlight(nullptr);
        return true;
    }
    Node* target = tree_->GetRoot();
    if (Node* node = GetItemNode(item)) {
        const bool open = isExpanded(item->index()) && item->rowCount() > 0;
        target = open || effect != DROPEFFECT_LINK ? node : node->GetParent();
    }
    Node* dragged = tree_->FindNodeByID(tree_->GetRoot(), id, true);
    if (dragged && MoveOrCopyCategory(dragged, target, effect)) {
        if (effect == DROPEFFECT_MOVE)
            QGuiApplication::clipboard()->clear();
        SetDropHighlight(nullptr);
        if (browser_)
            browser_->RefreshCategoryCounts();
        return true;
    }
    SetDropHighlight(nullptr);
    return false;
}

bool CCategoryTreeCtrl::MoveOrCopyCategory(Node* dragged, Node* target, DWORD effect)
{
    if (target == dragged || target == dragged->GetParent()) {
        MessageBox(WindowHandle(this), CategoryString(IDS_CATEGORY_INTO_ITSELF),
                   QApplication::applicationDisplayName().toUtf8().constData(), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    const std::string name = tree_->GetNodeName(dragged);
    Node* existing = tree_->FindChildByName(target, name);
    if (existing && !(effect == DROPEFFECT_LINK && existing == dragged)) {
        const std::string text = CategoryStringF(IDS_CATEGORY_MERGE, name);
        if (MessageBox(WindowHandle(this), text.c_str(), QApplication::applicationDisplayName().toUtf8().constData(),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        tree_->MergeNodes(dragged, existing);
        std::vector<Node*> children;
        for (Node* child = tree_->GetFirstChild(dragged); child; child = tree_->GetNextSibling(child))
            children.push_back(child);
        for (Node* child : children)
            if (!MoveOrCopyCategory(child, existing, effect))
                return false;
        if (effect != DROPEFFECT_COPY) {
            if (browser_)
                browser_->SetFilterCategories({*CCategoryTree::GetNodeCategory(dragged)});
            DeleteReleasedNode(dragged);
        }
        return true;
    }
    Item targetItem = target == tree_->GetRoot() ? GetHeadItem(IDS_CATEGORY_HEAD_CATEGORIES) : FindNodeItem(target);
    if (effect != DROPEFFECT_COPY) {
        if (!tree_->MoveNode(target, dragged))
            return false;
        if (Item old = FindNodeItem(dragged))
            DeleteItem(old);
        InsertCategorySubtree(dragged, target);
        SortChildren(targetItem);
        NotifyCategoriesReload();
        return true;
    }
    Node* copy = nullptr;
    if (!tree_->CopyNode(target, dragged, &copy))
        return false;
    // The copy shows at once when it was added to this tree object; others reload.
    if (copy && !FindNodeItem(copy))
        InsertCategorySubtree(copy, target);
    SortChildren(targetItem);
    return true;
}

void CCategoryTreeCtrl::startDrag(Qt::DropActions)
{
    Item item = GetCaretItem();
    if (GetItemNode(item))
        CopyCategory(true, false, item);
}

void CCategoryTreeCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    event->acceptProposedAction();
}

void CCategoryTreeCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint at = event->position().toPoint();
    DWORD keys = ReadModifierKeysForDrop() & 0x0C;
    keys |= (event->buttons() & Qt::LeftButton ? 1u : 0u) | (event->buttons() & Qt::RightButton ? 2u : 0u);
    const DWORD effect = OnDragOver(WindowHandle(this), event->mimeData(), keys, POINT{at.x(), at.y()});
    if (!effect) {
        event->ignore();
        return;
    }
    event->setDropAction(effect & DROPEFFECT_MOVE ? Qt::MoveAction : effect & DROPEFFECT_COPY ? Qt::CopyAction : Qt::LinkAction);
    event->accept();
}

void CCategoryTreeCtrl::dropEvent(QDropEvent* event)
{
    const QPoint at = event->position().toPoint();
    const DWORD effect = event->dropAction() == Qt::MoveAction ? DROPEFFECT_MOVE
                         : event->dropAction() == Qt::LinkAction ? DROPEFFECT_LINK
                                                                  : DROPEFFECT_COPY;
    if (OnDrop(WindowHandle(this), event->mimeData(), effect, POINT{at.x(), at.y()}))
        event->acceptProposedAction();
    else
        event->ignore();
}


void CCategoryTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    // A click on a check box assigns or removes.
    lastClickPoint_ = event->position().toPoint();
    Item item = ItemAt(lastClickPoint_);
    if ((style_ & kCategoryStyleCheckBoxes) && item && GetItemNode(item) && event->button() == Qt::LeftButton) {
        const QRect cell = visualRect(item->index());
        if (lastClickPoint_.x() >= cell.left() && lastClickPoint_.x() < cell.left() + 20) {
            AssignEntriesToItem(item, nullptr);
            return;
        }
    }
    CBaseCategoryTreeCtrl::mousePressEvent(event);
}
