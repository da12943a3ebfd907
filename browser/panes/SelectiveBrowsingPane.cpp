#include "browser/panes/SelectiveBrowsingPane.h"

#include "browser/filelist/FileListControllerBase.h"
#include "browser/panes/DockingShells.h"
#include "browser/trees/CategoryResources.h"
#include "browser/viewfilter/ViewFilter.h"
#include "browser/viewfilter/ViewFilterResources.h"
#include "core/Formatting.h"
#include "core/Options.h"
#include "core/OptionsPanes.h"
#include "core/RegKey.h"
#include "model/DataManagerContext.h"
#include "model/EntryTree.h"
#include "model/VirtualFolder.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Frame.h"
#include "platform/ui/SystemLook.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <cstdio>

namespace {

const StringResource kPaneStrings[] = {
    {IDS_SB_TIP_FOLDERS, "按一下資料夾按鈕可取得更多選項。"},
    {IDS_SB_TIP_ORGANIZE, "按一下組織按鈕可取得更多選項。"},
    {IDS_SB_TIP_CALENDAR, "按一下日曆按鈕可取得更多選項。"},
    {IDS_SB_TIP_FOLDER, "按一下可選取此資料夾中的物件，按一下滑鼠右鍵可取得更多選項。"},
    {IDS_SB_TIP_CATEGORY, "按一下可選取符合的物件，按一下滑鼠右鍵可取得更多選項。"},
    {IDS_SB_TIP_RATING, "按一下可選取此評等的物件，按一下滑鼠右鍵可取得更多選項。"},
    {IDS_SB_TIP_DATE, "按一下可選取此日期範圍中的物件，按一下滑鼠右鍵可取得更多選項。"},
    {IDS_SB_TIP_CATEGORIES, "按一下滑鼠右鍵可取得更多類別選項。"},
    {IDS_SB_TIP_RATINGS, "按一下滑鼠右鍵可取得更多評等選項。"},
    {IDS_SB_WORD_ORGANIZE, "組織方式"},
    {IDS_SB_NOT_IN_SCOPE, "(不在範圍內)"},
    {IDS_SB_AUTO_HIDE, "自動隱藏"},
    {IDS_SB_WORD_ORGANIZES, "組織方式"},
    {IDS_SB_RATING_BASE + 1, "1 顆星"},
    {IDS_SB_RATING_BASE + 2, "2 顆星"},
    {IDS_SB_RATING_BASE + 3, "3 顆星"},
    {IDS_SB_RATING_BASE + 4, "4 顆星"},
    {IDS_SB_RATING_BASE + 5, "5 顆星"},
    {IDS_SB_INFO, "瀏覽資料夾、組織方式和日期範圍交集中的檔案。"},
};

constexpr UINT P = MF_POPUP;
constexpr UINT E = MF_END;

// One sub-menu per item kind, in kind order: the pane opens the one of the item's kind.
const MenuResource kSelectiveMenu[] = {
    {P, 0, "ROOT_FOLDER"}, {0, 2438, "將資料夾包含在範圍中(&I)"}, {0, 2439, "清除所有資料夾(&C)"},
    {0, 2440, "顯示資料夾窗格(&S)"}, {E, 0, nullptr},
    {P, 0, "ROOT_ORGANIZE"}, {0, 2441, "將組織方式包含在範圍中(&I)"}, {0, 2442, "清除所有組織方式(&C)"},
    {0, 2443, "顯示組織窗格(&S)"}, {E, 0, nullptr},
    {P, 0, "ROOT_CALENDAR"}, {0, 2444, "將日曆包含在範圍中(&I)"}, {0, 2445, "清除所有日曆範圍(&C)"},
    {0, 2446, "顯示日曆窗格(&S)"}, {E, 0, nullptr},
    {P, 0, "ITEM_FOLDER"}, {0, 2447, "從範圍中移除資料夾(&R)"}, {E, 0, nullptr},
    {P, 0, "ITEM_IMAGE_WELL"}, {0, 2448, "從範圍中移除圖片庫(&R)"}, {E, 0, nullptr},
    {P, 0, "ITEM_UNCATEGORIZED"}, {0, 2449, "從範圍中移除未分類的物件(&R)"}, {E, 0, nullptr},
    {P, 0, "ITEM_GROUP_RATING"}, {0, 2450, "從範圍中移除所有評等(&R)"}, {E, 0, nullptr},
    {P, 0, "ITEM_RATING"}, {0, 2451, "從範圍中移除此評等(&R)"}, {E, 0, nullptr},
    {P, 0, "ITEM_GRUOP_CATEGORY"}, {0, 2452, "符合全部(&A)"}, {0, 2453, "符合任一(&N)"},
    {MF_SEPARATOR, 0, nullptr}, {0, 2454, "從範圍中移除所有類別(&R)"}, {E, 0, nullptr},
    {P, 0, "ITEM_CATEGORY"}, {0, 2455, "從範圍中移除類別(&R)"}, {E, 0, nullptr},
    {P, 0, "ITEM_CALENDAR"}, {0, 2456, "從範圍中移除月曆(&R)"}, {E, 0, nullptr},
};

constexpr char kWidthValue[] = "SBPaneWidth";
constexpr char kAutoHideValue[] = "SBPaneAutoHide";

QColor Rgb(COLORREF c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// weight x the system colour + (1 - weight) x the other colour, per channel.
QColor Blend(COLORREF system, QColor other, double weight)
{
    const QColor s = Rgb(system);
    const auto mix = [&](int a, int b) { return int(weight * a + (1 - weight) * b); };
    return QColor(mix(s.red(), other.red()), mix(s.green(), other.green()), mix(s.blue(), other.blue()));
}

std::string Printf(const char* format, const std::string& a, int n, const std::string& b = std::string())
{
    char buffer[1024];
    if (b.empty())
        std::snprintf(buffer, sizeof buffer, format, n, a.c_str());
    else
        std::snprintf(buffer, sizeof buffer, format, a.c_str(), n, b.c_str());
    return buffer;
}

std::string Titled(UINT word, int count)
{
    return SBString(word) + " [" + std::to_string(count) + "]";
}

int GroupBit(int kind)
{
    switch (kind) {
    case kSBFoldersHeader:
    case kSBFolder:
        return kFilterFolders;
    case kSBCalendarHeader:
    case kSBDateRange:
        return kFilterCalendar;
    default:
        return kFilterCategories;
    }
}

bool IsCriterion(int kind)
{
    return kind == kSBFolder || kind == kSBImageWell || kind == kSBUncategorized || kind == kSBRating ||
           kind == kSBCategory || kind == kSBDateRange;
}

// Draws every item of the tree itself.
class SBDelegate : public QStyledItemDelegate {
public:
    explicit SBDelegate(CSelectiveBrowsingTree* tree) : QStyledItemDelegate(tree), tree_(tree) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* item = static_cast<const SBItem*>(tree_->itemFromIndex(index));
        return QSize(option.rect.width(), tree_->Rows(item) * CSelectiveBrowsingTree::kRowHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* item = static_cast<const SBItem*>(tree_->itemFromIndex(index));
        if (!item || option.rect.isEmpty())
            return;
        // The whole row, from the tree's left edge: the tree draws no branches of its own.
        QRect r = option.rect;
        r.setLeft(0);
        painter->save();
        if (item->kind <= kSBCalendarHeader)
            PaintHeader(*painter, r, item);
        else if (item->kind == kSBRatingsGroup || item->kind == kSBCategoriesGroup)
            PaintGroup(*painter, r, item);
        else
            PaintCriterion(*painter, r, option.rect.left(), item);
        painter->restore();
    }

private:
    void PaintHeader(QPainter& p, const QRect& r, const SBItem* item) const
    {
        const QRect below = r.adjusted(0, CSelectiveBrowsingTree::kRowHeight, 0, 0);
        QLinearGradient fill(below.topLeft(), below.topRight());
        fill.setColorAt(0, Blend(GetSysColor(COLOR_GRADIENTINACTIVECAPTION), Qt::white, 0.4));
        fill.setColorAt(1, Rgb(GetSysColor(COLOR_GRADIENTINACTIVECAPTION)));
        p.fillRect(below, fill);
        const QRect band = below.adjusted(14, 6, -2, -6);
        if (item->hot) {
            QLinearGradient hot(band.topLeft(), band.bottomLeft());
            hot.setColorAt(0, Rgb(0xE3FCFE));
            hot.setColorAt(1, Rgb(0x94DBFD));
            p.fillRect(band, hot);
            p.setPen(Rgb(GetSysColor(COLOR_ACTIVECAPTION)));
            p.drawRect(band.adjusted(0, 0, -1, -1));
        }
        QFont font = QApplication::font();
        const bool inScope = tree_->InScope(item);
        font.setBold(inScope);
        p.setFont(font);
        p.setPen(Rgb(GetSysColor(COLOR_HOTLIGHT)));
        const QRect text = band.adjusted(4, 0, -24, 0);
        const QString title = QString::fromStdString(tree_->HeaderTitle(item->kind));
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        if (inScope) {
            p.drawText(text, flags, p.fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
            return;
        }
        const QRect upper(text.left(), text.top(), text.width(), text.height() / 2);
        const QRect lower(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2);
        p.drawText(upper, flags, p.fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
        font.setBold(false);
        p.setFont(font);
        p.setPen(item->hot ? Rgb(0xFF0000) : Rgb(0x0000FF));
        p.drawText(lower, flags, QString::fromStdString(SBString(IDS_SB_NOT_IN_SCOPE)));
    }

    void PaintGroup(QPainter& p, const QRect& r, const SBItem* item) const
    {
        p.fillRect(r, item->hot ? Rgb(0xC2EEFF) : Blend(GetSysColor(COLOR_GRADIENTINACTIVECAPTION), Qt::white, 0.3));
        p.setPen(Rgb(GetSysColor(COLOR_HOTLIGHT)));
        p.drawText(r.adjusted(24, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(tree_->GroupText(item->kind)));
    }

    void PaintCriterion(QPainter& p, const QRect& r, int indent, const SBItem* item) const
    {
        const bool clicked = item == tree_->ClickedItem();
        if (item->hot) {
            p.fillRect(r, clicked ? Rgb(0x55ADFF) : Rgb(0xC2EEFF));
            p.setPen(Rgb(GetSysColor(COLOR_ACTIVECAPTION)));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        } else if (clicked) {
            p.fillRect(r, Rgb(0xC2EEFF));
        }
        const bool inScope = tree_->InScope(item);
        const QIcon icon = item->icon(0);
        if (!icon.isNull())
            icon.paint(&p, QRect(indent, r.top() + 2, 16, 16), Qt::AlignCenter,
                       inScope ? QIcon::Normal : QIcon::Disabled);
        p.setPen(inScope ? QColor(Qt::black) : Rgb(GetSysColor(COLOR_GRAYTEXT)));
        const QRect text = r.adjusted(indent + 20, 0, 0, 0);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(item->text(0), Qt::ElideRight, text.width()));
    }

    CSelectiveBrowsingTree* tree_;
};

} // namespace

std::string SBString(UINT id)
{
    static const bool registered = [] {
        ViewFilterModule();
        RegisterStringTable("Lumvex7", kPaneStrings);
        return true;
    }();
    (void)registered;
    return ViewFilterString(id);
}

HINSTANCE SelectiveMenuModule()
{
    static HINSTANCE module = [] {
        SBString(IDS_SB_INFO);
        HINSTANCE instance = RegisterStringTable("Lumvex7", nullptr, 0);
        if (FindMenu(instance, IDR_SELECTIVE_MENU).count == 0)
            RegisterMenu(instance, IDR_SELECTIVE_MENU, kSelectiveMenu);
        return instance;
    }();
    return module;
}

// ---- The tree

CSelectiveBrowsingTree::CSelectiveBrowsingTree(IBrowser* browser, QWidget* parent)
    : QTreeWidget(parent), browser_(browser)
{
    setObjectName("SelectiveBrowsingTree");
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(16);
    setUniformRowHeights(false);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setItemDelegate(new SBDelegate(this));
    SelectiveMenuModule();
    for (int kind = kSBFoldersHeader; kind <= kSBCalendarHeader; ++kind) {
        headers_[kind] = new SBItem(kind);
        addTopLevelItem(headers_[kind]);
        headers_[kind]->setExpanded(true);
    }
    attached_ = browser_ && browser_->Attach(this);
}

CSelectiveBrowsingTree::~CSelectiveBrowsingTree()
{
    if (attached_)
        browser_->Detach(this);
    hot_ = clicked_ = nullptr;
    clear();
}

CViewFilter* CSelectiveBrowsingTree::Filter() const
{
    auto* browser = dynamic_cast<IViewFilterBrowser*>(browser_);
    return browser ? browser->GetViewFilter() : nullptr;
}

bool CSelectiveBrowsingTree::MatchAll() const
{
    COptions* options = browser_ ? browser_->GetOptions() : nullptr;
    if (!options)
        return false;
    LockHolder<CCategoryTreeOptions> categories(options->GetCategoryTreeOptions());
    return categories.Get() && categories->matchAll != 0;
}

SBItem* CSelectiveBrowsingTree::Group(int kind) const
{
    return kind == kSBRatingsGroup ? ratingsGroup_ : kind == kSBCategoriesGroup ? categoriesGroup_ : nullptr;
}

UINT CSelectiveBrowsingTree::CategoryIconId(const CCategory& category) const
{
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    CCategoryManager* manager = context ? context->GetCategoryManager() : nullptr;
    CCategoryTree* tree = manager ? manager->LoadCategoryTree(0) : nullptr;
    std::int32_t icon = 0;
    if (!tree || !tree->LookupRootIcon(category.GetRootID(), &icon))
        return 0;
    return icon >= int(IDI_CATEGORY_FIRST) && icon <= int(IDI_CATEGORY_LAST) ? static_cast<UINT>(icon) : 0;
}

void CSelectiveBrowsingTree::SetIcon(SBItem* item, UINT iconId)
{
    item->iconId = iconId;
    item->setIcon(0, iconId ? CategoryIcon(iconId) : QIcon());
}

SBItem* CSelectiveBrowsingTree::AddItem(SBItem* parent, int kind, const std::string& text)
{
    auto* item = new SBItem(kind);
    item->setText(0, QString::fromStdString(text));
    parent->addChild(item);
    return item;
}

// Deleting an item forgets it as the hot or clicked one.
void CSelectiveBrowsingTree::RemoveChildren(SBItem* parent)
{
    for (QTreeWidgetItem* child : parent->takeChildren()) {
        std::vector<QTreeWidgetItem*> stack{child};
        while (!stack.empty()) {
            QTreeWidgetItem* item = stack.back();
            stack.pop_back();
            if (item == hot_)
                hot_ = nullptr;
            if (item == clicked_)
                clicked_ = nullptr;
            for (int i = 0; i < item->childCount(); ++i)
                stack.push_back(item->child(i));
        }
        delete child;
    }
}

void CSelectiveBrowsingTree::ClearFolders()
{
    RemoveChildren(headers_[kSBFoldersHeader]);
    folderCount_ = 0;
}

void CSelectiveBrowsingTree::ClearOrganize()
{
    RemoveChildren(headers_[kSBOrganizeHeader]);
    ratingsGroup_ = categoriesGroup_ = nullptr;
    organizeCount_ = categoryCount_ = ratingCount_ = 0;
}

void CSelectiveBrowsingTree::ClearCalendar()
{
    RemoveChildren(headers_[kSBCalendarHeader]);
    dateCount_ = 0;
}

// A dead shortcut, or an entry that is no folder, is left out: the folders after it still show.
bool CSelectiveBrowsingTree::FillFolders(const CDirRefTable& entries)
{
    ClearFolders();
    folderCount_ = entries.GetCount();
    bool all = true;
    SBItem* header = headers_[kSBFoldersHeader];
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        DirEntryRefCountPtr entry = entries.GetAtOrNull(i);
        if (!entry)
            continue;
        if (entry->IsShortcut())
            entry = entry->GetShortcutTarget();
        RefCountPtr<CVirtualFolder> folder;
        if (entry)
            entry->OpenAsFolder(folder);
        if (!entry || !folder) {
            all = false;
            continue;
        }
        SBItem* item = AddItem(header, kSBFolder, entry->GetTitle());
        item->entry = entry;
        item->setIcon(0, entry->GetIcon(false));
    }
    header->sortChildren(0, Qt::AscendingOrder);
    header->setExpanded(true);
    viewport()->update();
    return all;
}

void CSelectiveBrowsingTree::FillOrganize(std::uint32_t type, const std::vector<CCategory>& categories,
                                          const std::vector<int>& ratings)
{
    ClearOrganize();
    SBItem* header = headers_[kSBOrganizeHeader];
    if (type & kCategoryTypeImageWell) {
        SetIcon(AddItem(header, kSBImageWell, SBString(IDS_IMAGE_WELL)), IDI_IMAGE_WELL);
        ++organizeCount_;
    }
    if (type & kCategoryTypeUncategorized) {
        SetIcon(AddItem(header, kSBUncategorized, SBString(IDS_UNCATEGORIZED)), IDI_UNCATEGORIZED);
        ++organizeCount_;
    }
    if ((type & kCategoryTypeRatings) && !ratings.empty()) {
        ratingCount_ = static_cast<int>(ratings.size());
        organizeCount_ += ratingCount_;
        ratingsGroup_ = AddItem(header, kSBRatingsGroup, std::string());
        for (int rating : ratings) {
            SBItem* item = AddItem(ratingsGroup_, kSBRating,
                                   SBString(rating == 0 ? IDS_UNRATED : IDS_SB_RATING_BASE + UINT(rating)));
            item->rating = rating;
            if (rating >= 0 && rating <= 5)
                SetIcon(item, rating == 0 ? UINT(IDI_UNRATED) : UINT(IDI_RATING_BASE) + UINT(rating));
        }
        ratingsGroup_->sortChildren(0, Qt::AscendingOrder);
        ratingsGroup_->setExpanded(true);
    }
    if (!categories.empty()) {
        categoryCount_ = static_cast<int>(categories.size());
        organizeCount_ += categoryCount_;
        categoriesGroup_ = AddItem(header, kSBCategoriesGroup, std::string());
        for (const CCategory& category : categories) {
            SBItem* item = AddItem(categoriesGroup_, kSBCategory, category.GetName());
            item->category = std::make_unique<CCategory>(category);
            SetIcon(item, CategoryIconId(category));
        }
        categoriesGroup_->sortChildren(0, Qt::AscendingOrder);
        categoriesGroup_->setExpanded(true);
    }
    header->setExpanded(true);
    viewport()->update();
}

void CSelectiveBrowsingTree::FillCalendar(const std::vector<CCalendarDateRange>& ranges)
{
    ClearCalendar();
    dateCount_ = static_cast<int>(ranges.size());
    SBItem* header = headers_[kSBCalendarHeader];
    CViewFilter* filter = Filter();
    for (const CCalendarDateRange& range : ranges) {
        SBItem* item = AddItem(header, kSBDateRange, filter ? filter->DescribeDateRange(range) : std::string());
        item->range = range;
    }
    header->sortChildren(0, Qt::AscendingOrder);
    header->setExpanded(true);
    viewport()->update();
}

void CSelectiveBrowsingTree::RemoveCategoryItems(const std::vector<CCategory>& categories)
{
    if (!categoriesGroup_)
        return;
    for (int i = categoriesGroup_->childCount() - 1; i >= 0; --i) {
        auto* item = static_cast<SBItem*>(categoriesGroup_->child(i));
        const bool gone = std::any_of(categories.begin(), categories.end(), [&](const CCategory& c) {
            return item->category && c.GetID() == item->category->GetID();
        });
        if (!gone)
            continue;
        if (item == hot_)
            hot_ = nullptr;
        if (item == clicked_)
            clicked_ = nullptr;
        delete item;
    }
    if (categoriesGroup_->childCount() == 0) {
        if (categoriesGroup_ == hot_)
            hot_ = nullptr;
        delete categoriesGroup_;
        categoriesGroup_ = nullptr;
    }
    viewport()->update();
}

void CSelectiveBrowsingTree::RefreshFolderNames()
{
    SBItem* header = headers_[kSBFoldersHeader];
    for (int i = 0; i < header->childCount(); ++i) {
        auto* item = static_cast<SBItem*>(header->child(i));
        if (item->entry)
            item->setText(0, QString::fromStdString(item->entry->GetTitle()));
    }
}

void CSelectiveBrowsingTree::RefreshCategoryItems()
{
    CViewFilter* filter = Filter();
    if (!categoriesGroup_ || !filter)
        return;
    for (int i = 0; i < categoriesGroup_->childCount(); ++i) {
        auto* item = static_cast<SBItem*>(categoriesGroup_->child(i));
        if (!item->category)
            continue;
        CCategory* found = nullptr;
        if (filter->FindCategoryByID(item->category->GetID(), &found) && found)
            item->category.reset(found);
        SetIcon(item, CategoryIconId(*item->category));
        item->setText(0, QString::fromStdString(item->category->GetName()));
    }
}

bool CSelectiveBrowsingTree::Update(Observable* observable, void* hint)
{
    if (!hint)
        return false;
    const std::int32_t code = *static_cast<std::int32_t*>(hint);
    switch (code) {
    case 18:
        if (const CDirRefTable* folders = static_cast<BrowserNotification*>(hint)->entries)
            FillFolders(*folders);
        break;
    case 19:
        RefreshFolderNames();
        break;
    case 21: {
        const CHistoryItem* state = static_cast<FilterStateNotification*>(hint)->item;
        if (!state)
            break;
        FillFolders(*state);
        std::vector<CCategory> categories;
        CViewFilter* filter = Filter();
        for (std::int64_t id : state->categoryIds) {
            CCategory* found = nullptr;
            if (filter && filter->FindCategoryByID(id, &found) && found) {
                categories.push_back(*found);
                delete found;
            }
        }
        FillOrganize(state->categoryType, categories, state->ratings);
        FillCalendar(state->dateRanges);
        break;
    }
    case 26:
        FillCalendar(static_cast<DateRangeNotification*>(hint)->dateRanges);
        break;
    case 39:
        viewport()->repaint();
        break;
    case 40:
        RemoveCategoryItems(static_cast<CategoryNotification*>(hint)->categories);
        break;
    case 41: {
        const auto* notice = static_cast<CategoryNotification*>(hint);
        FillOrganize(notice->type, notice->categories, notice->ratings);
        break;
    }
    case 42:
        RefreshCategoryItems();
        break;
    default:
        break;
    }
    return false;
}

std::string CSelectiveBrowsingTree::HeaderTitle(int kind) const
{
    switch (kind) {
    case kSBFoldersHeader:
        return Titled(folderCount_ > 1 ? IDS_WORD_FOLDERS : IDS_WORD_FOLDER, folderCount_);
    case kSBOrganizeHeader:
        return Titled(categoryCount_ + ratingCount_ > 1 ? IDS_SB_WORD_ORGANIZES : IDS_SB_WORD_ORGANIZE, organizeCount_);
    case kSBCalendarHeader:
        return Titled(dateCount_ > 1 ? IDS_WORD_CALENDARS : IDS_WORD_CALENDAR, dateCount_);
    default:
        return std::string();
    }
}

std::string CSelectiveBrowsingTree::GroupText(int kind) const
{
    if (kind == kSBCategoriesGroup) {
        if (categoryCount_ <= 1)
            return Printf("[%d] %s", SBString(IDS_WORD_CATEGORY), categoryCount_);
        return Printf("%s\n[%d] %s", SBString(MatchAll() ? IDS_MATCH_ALL : IDS_MATCH_ANY), categoryCount_,
                      SBString(IDS_WORD_CATEGORIES));
    }
    if (kind == kSBRatingsGroup) {
        if (ratingCount_ <= 1)
            return Printf("[%d] %s", SBString(IDS_WORD_RATING), ratingCount_);
        return Printf("%s\n[%d] %s", SBString(IDS_MATCH_ANY), ratingCount_, SBString(IDS_WORD_RATINGS));
    }
    return std::string();
}

std::string CSelectiveBrowsingTree::TooltipText(const SBItem* item) const
{
    if (!item)
        return std::string();
    const std::string text = item->text(0).toStdString();
    const auto described = [&](UINT word, const std::string& what, UINT tip) {
        return SBString(word) + ": " + what + "\r\n\r\n" + SBString(tip);
    };
    switch (item->kind) {
    case kSBFoldersHeader:
        return SBString(IDS_SB_TIP_FOLDERS);
    case kSBOrganizeHeader:
        return SBString(IDS_SB_TIP_ORGANIZE);
    case kSBCalendarHeader:
        return SBString(IDS_SB_TIP_CALENDAR);
    case kSBFolder:
        return described(IDS_WORD_FOLDER, item->entry ? item->entry->GetPath() : std::string(), IDS_SB_TIP_FOLDER);
    case kSBRatingsGroup:
        return SBString(IDS_SB_TIP_RATINGS);
    case kSBRating:
        return described(IDS_WORD_RATING, text, IDS_SB_TIP_RATING);
    case kSBCategoriesGroup:
        return SBString(IDS_SB_TIP_CATEGORIES);
    case kSBDateRange:
        return described(IDS_WORD_CALENDAR, text, IDS_SB_TIP_DATE);
    default:
        return described(IDS_WORD_CATEGORY, text, IDS_SB_TIP_CATEGORY);
    }
}

bool CSelectiveBrowsingTree::InScope(const SBItem* item) const
{
    CViewFilter* filter = Filter();
    return filter && (filter->GetMode() & GroupBit(item->kind)) != 0;
}

int CSelectiveBrowsingTree::Rows(const SBItem* item) const
{
    if (!item)
        return 1;
    if (item->kind <= kSBCalendarHeader)
        return 3;
    if (item->kind == kSBCategoriesGroup)
        return categoryCount_ > 1 ? 2 : 1;
    if (item->kind == kSBRatingsGroup)
        return ratingCount_ > 1 ? 2 : 1;
    return 1;
}

void CSelectiveBrowsingTree::GetClickedItem(int* kind, DirEntryRefCountPtr* folder, int* rating,
                                            const CCategory** category, CCalendarDateRange* range) const
{
    if (!clicked_)
        return;
    switch (clicked_->kind) {
    case kSBFolder:
        if (clicked_->entry) {
            *kind = kSBFolder;
            if (folder)
                *folder = clicked_->entry;
        }
        break;
    case kSBRating:
        *kind = kSBRating;
        if (rating)
            *rating = clicked_->rating;
        break;
    case kSBCategory:
        if (clicked_->category) {
            *kind = kSBCategory;
            if (category)
                *category = clicked_->category.get();
        }
        break;
    case kSBDateRange:
        *kind = kSBDateRange;
        if (range)
            *range = clicked_->range;
        break;
    case kSBImageWell:
    case kSBUncategorized:
    case kSBRatingsGroup:
    case kSBCategoriesGroup:
        *kind = clicked_->kind;
        break;
    default:
        break;
    }
}

void CSelectiveBrowsingTree::SelectInList(SBItem* item)
{
    if (!fileList_)
        return;
    switch (item->kind) {
    case kSBFolder:
        if (item->entry)
            fileList_->SelectItemsInFolder(item->entry);
        break;
    case kSBRating:
        fileList_->SelectByRating(item->rating);
        break;
    case kSBDateRange:
        fileList_->SelectItemsInDateRange(item->range.start, item->range.end);
        break;
    case kSBCategory: {
        COptions* options = browser_ ? browser_->GetOptions() : nullptr;
        int match = 0;
        if (options) {
            LockHolder<CCategoryTreeOptions> tree(options->GetCategoryTreeOptions());
            if (tree.Get())
                match = (tree->matchAll ? 0x0004 : 0) | (tree->includeSubCategories ? 0x0002 : 0);
        }
        if (item->category)
            fileList_->SelectItemsInCategories({item->category.get()}, match);
        break;
    }
    default:
        // The special organize items select nothing: their table stays empty.
        fileList_->SelectItemsInCategories({}, item->kind == kSBImageWell ? 0x0200 : 0x0008);
        break;
    }
}

void CSelectiveBrowsingTree::ClickItem(SBItem* item)
{
    SBItem* old = clicked_;
    clicked_ = item && IsCriterion(item->kind) ? item : nullptr;
    if (clicked_) {
        SelectInList(clicked_);
        // The browser's timer 10 hands the keyboard focus to the file list once the click is over.
        if (browser_)
            SetTimer(browser_->GetFrameWndFromIBrowser(), CSelectiveBrowsingPane::kBrowserListFocusTimer, 100);
    } else if (fileList_)
        fileList_->DeselectAll();
    if (old != clicked_)
        viewport()->update();
}

void CSelectiveBrowsingTree::SetHot(SBItem* item)
{
    if (item == hot_)
        return;
    if (hot_)
        hot_->hot = false;
    hot_ = item;
    if (hot_)
        hot_->hot = true;
    QToolTip::hideText();
    viewport()->update();
}

void CSelectiveBrowsingTree::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    auto* item = static_cast<SBItem*>(itemAt(at));
    if (item && item->kind <= kSBCalendarHeader) {
        const QRect r = visualItemRect(item);
        const QRect band(24, r.top() + kRowHeight + 6, viewport()->width() - 26, r.height() - kRowHeight - 12);
        if (!band.contains(at))
            item = nullptr;
    } else if (item && (item->kind == kSBRatingsGroup || item->kind == kSBCategoriesGroup)) {
        item = nullptr;
    }
    SetHot(item);
    QTreeWidget::mouseMoveEvent(event);
}

void CSelectiveBrowsingTree::leaveEvent(QEvent* event)
{
    SetHot(nullptr);
    QTreeWidget::leaveEvent(event);
}

void CSelectiveBrowsingTree::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    auto* item = static_cast<SBItem*>(itemAt(at));
    const auto popup = [&](int kind, QPoint where) {
        if (std::unique_ptr<QMenu> menu = ContextMenu(kind))
            menu->exec(where);
    };
    if (event->button() == Qt::RightButton) {
        if (item && item->kind >= kSBFolder) {
            clicked_ = item;
            viewport()->update();
            popup(item->kind, event->globalPosition().toPoint());
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (!item) {
        ClickItem(nullptr);
        return;
    }
    const QRect r = visualItemRect(item);
    if (item->kind <= kSBCalendarHeader) {
        const QRect below = r.adjusted(0, kRowHeight, 0, 0);
        const QRect glyph(4, below.center().y() - 8, 16, 16);
        const QRect band = below.adjusted(14, 6, -2, -6);
        if (glyph.contains(at))
            item->setExpanded(!item->isExpanded());
        else if (band.contains(at))
            popup(item->kind, viewport()->mapToGlobal(band.topRight()));
        else
            ClickItem(nullptr);
        return;
    }
    if (item->kind == kSBRatingsGroup || item->kind == kSBCategoriesGroup) {
        const QRect glyph(12, r.center().y() - 8, 16, 16);
        if (glyph.contains(at))
            item->setExpanded(!item->isExpanded());
        else
            ClickItem(nullptr);
        return;
    }
    ClickItem(item);
}

std::unique_ptr<QMenu> CSelectiveBrowsingTree::ContextMenu(int kind) const
{
    auto* frame =
        browser_ ? dynamic_cast<CommandFrame*>(WidgetFromHandle(browser_->GetFrameWndFromIBrowser())) : nullptr;
    if (!frame)
        return nullptr;
    std::unique_ptr<QMenu> menu(BuildSubMenu(*frame, IDR_SELECTIVE_MENU, kind, nullptr));
    // The scope marks and the enabled items follow the frame's update handlers as it opens.
    if (menu)
        QObject::connect(menu.get(), &QMenu::aboutToShow, frame, [frame, m = menu.get()] { frame->UpdateMenu(m); });
    return menu;
}

bool CSelectiveBrowsingTree::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        auto* item = static_cast<SBItem*>(itemAt(help->pos()));
        const std::string text = TooltipText(item);
        if (text.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), QString::fromStdString(text), viewport());
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* item = static_cast<SBItem*>(itemAt(mouse->position().toPoint()));
        if (item && item->kind <= kSBCalendarHeader)
            item->setExpanded(!item->isExpanded());
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}

// ---- The pane

int ClampSplitter(int x, int ownerWidth)
{
    return std::max(std::min(x, ownerWidth - CSelectiveBrowsingPane::kMinimumWidth),
                    CSelectiveBrowsingPane::kMinimumWidth);
}

CSelectiveBrowsingPane::CSelectiveBrowsingPane(IBrowser* browser, ISelectivePaneOwner* owner, QWidget* parent)
    : QWidget(parent), owner_(owner)
{
    setObjectName("SelectiveBrowsingPane");
    setMouseTracking(true);
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    paneWidth_ = std::max(static_cast<int>(key.ReadDword(kWidthValue, kMinimumWidth)), kMinimumWidth);
    autoHide_ = key.ReadDword(kAutoHideValue, 0) != 0 ? 1 : 0;

    info_ = new QWidget(this);
    info_->setAutoFillBackground(true);
    QPalette palette = info_->palette();
    palette.setColor(QPalette::Window, Rgb(GetSysColor(COLOR_GRADIENTINACTIVECAPTION)));
    info_->setPalette(palette);
    infoText_ = new QLabel(QString::fromStdString(SBString(IDS_SB_INFO)), info_);
    infoText_->setWordWrap(true);
    pin_ = new QToolButton(info_);
    pin_->setAutoRaise(true);
    pin_->setToolTip(QString::fromStdString(SBString(IDS_SB_AUTO_HIDE)));
    connect(pin_, &QToolButton::clicked, this, [this] {
        if (owner_)
            owner_->ToggleSelectiveBrowsingAutoHide();
        else
            SetAutoHide(!IsAutoHide());
        UpdatePinIcon();
    });
    UpdatePinIcon();
    tree_ = new CSelectiveBrowsingTree(browser, this);
}

CSelectiveBrowsingPane::~CSelectiveBrowsingPane()
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    key.WriteDword(kWidthValue, static_cast<DWORD>(paneWidth_));
    key.WriteDword(kAutoHideValue, static_cast<DWORD>(autoHide_));
}

void CSelectiveBrowsingPane::UpdatePinIcon()
{
    // The pinned and unpinned glyphs of the theme stand for icons 312 and 313.
    pin_->setIcon(QIcon::fromTheme(autoHide_ ? "view-pin" : "window-pin"));
    pin_->setCheckable(true);
    pin_->setChecked(!autoHide_);
}

void CSelectiveBrowsingPane::StartTimer(UINT_PTR id, UINT elapseMs)
{
    SetTimer(WindowHandle(this), id, elapseMs);
}

void CSelectiveBrowsingPane::StopTimer(UINT_PTR id)
{
    KillTimer(WindowHandle(this), id);
}

bool CSelectiveBrowsingPane::CursorInPane() const
{
    return rect().contains(mapFromGlobal(QCursor::pos()));
}

QRect CSelectiveBrowsingPane::StripRect() const
{
    return QRect(width() - kStripWidth, 0, kStripWidth, height());
}

int CSelectiveBrowsingPane::OwnerX(int paneX) const
{
    QWidget* owner = owner_ ? owner_->OwnerWindow() : nullptr;
    return owner ? owner->mapFromGlobal(mapToGlobal(QPoint(paneX, 0))).x() : paneX;
}

void CSelectiveBrowsingPane::SetAutoHide(bool on)
{
    autoHide_ = on ? 1 : 0;
    UpdatePinIcon();
    if (on) {
        slidingIn_ = 1;
        StartTimer(kSlideInTimer, 50);
        relayoutAfterCollapse_ = 1;
    } else {
        StopTimer(kHoverTimer);
        StopTimer(kWatchTimer);
        hoverArmed_ = 0;
        collapsed_ = 0;
        if (owner_)
            owner_->LayoutChildren();
    }
}

void CSelectiveBrowsingPane::SlideOut()
{
    if (!autoHide_ || !(collapsed_ || slidingIn_))
        return;
    StopTimer(kHoverTimer);
    StopTimer(kSlideInTimer);
    hoverArmed_ = slidingIn_ = 0;
    collapsed_ = 0;
    slidingOut_ = 1;
    StartTimer(kSlideOutTimer, 40);
}

void CSelectiveBrowsingPane::ApplyPaneWidth()
{
    if (autoHide_)
        resize(paneWidth_, height());
    else if (owner_)
        owner_->LayoutChildren();
}

void CSelectiveBrowsingPane::OnTimer(UINT_PTR id)
{
    switch (id) {
    case kHoverTimer:
        if (CursorInPane()) {
            StopTimer(kHoverTimer);
            hoverArmed_ = 0;
            if (autoHide_) {
                collapsed_ = 0;
                slidingOut_ = 1;
                StartTimer(kSlideOutTimer, 40);
            }
        }
        break;
    case kSlideOutTimer:
        if (width() < paneWidth_) {
            resize(width() + std::min(paneWidth_ - width(), 50), height());
            raise();
        } else {
            StopTimer(kSlideOutTimer);
            slidingOut_ = 0;
            shown_ = 1;
            StartTimer(kWatchTimer, 1200);
        }
        break;
    case kWatchTimer:
        if (!CursorInPane() && !dragging_) {
            StopTimer(kWatchTimer);
            shown_ = 0;
            if (autoHide_) {
                slidingIn_ = 1;
                StartTimer(kSlideInTimer, 50);
            }
        }
        break;
    case kSlideInTimer:
        if (width() > kStripWidth) {
            resize(width() - std::min(width() - kStripWidth, 50), height());
        } else {
            StopTimer(kSlideInTimer);
            slidingIn_ = 0;
            collapsed_ = 1;
            if (relayoutAfterCollapse_ && owner_) {
                relayoutAfterCollapse_ = 0;
                owner_->LayoutChildren();
            }
        }
        break;
    default:
        break;
    }
}

LRESULT CSelectiveBrowsingPane::WindowProc(Message& message)
{
    if (message.message == WM_TIMER)
        OnTimer(message.wParam);
    return 0;
}

void CSelectiveBrowsingPane::SetPaneWidth(int width)
{
    paneWidth_ = std::max(width, kMinimumWidth);
}

void CSelectiveBrowsingPane::BeginDrag(int ownerX)
{
    dragging_ = 1;
    dragX_ = ownerX;
    QWidget* owner = owner_ ? owner_->OwnerWindow() : parentWidget();
    if (!owner)
        return;
    // The bar is drawn over the owner, above every other child, while the drag runs.
    dragBar_ = new QWidget(owner);
    dragBar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dragBar_->setStyleSheet("background: rgba(128, 128, 128, 160);");
    dragBar_->setGeometry(dragX_ - kStripWidth, 0, kStripWidth, owner->height());
    dragBar_->show();
    dragBar_->raise();
}

void CSelectiveBrowsingPane::DragTo(int ownerX)
{
    if (!dragging_)
        return;
    QWidget* owner = owner_ ? owner_->OwnerWindow() : parentWidget();
    dragX_ = ClampSplitter(ownerX, owner ? owner->width() : ownerX + kMinimumWidth);
    if (dragBar_)
        dragBar_->move(dragX_ - kStripWidth, 0);
}

void CSelectiveBrowsingPane::EndDrag()
{
    if (!dragging_)
        return;
    dragging_ = 0;
    delete dragBar_;
    dragBar_ = nullptr;
    // The bar's right edge, back in the pane, is the pane's new width.
    SetPaneWidth(width() + dragX_ - OwnerX(width()));
    ApplyPaneWidth();
}

void CSelectiveBrowsingPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width() - kStripWidth;
    info_->setGeometry(0, 1, std::max(w, 0), kInfoHeight);
    infoText_->setGeometry(3, 3, std::max(info_->width() - 27, 0), kInfoHeight - 6);
    pin_->setGeometry(info_->width() - 24, 3, 22, 20);
    tree_->setGeometry(0, kInfoHeight + 1, std::max(w, 0), std::max(height() - kInfoHeight - 1, 0));
}

void CSelectiveBrowsingPane::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Rgb(GetSysColor(COLOR_WINDOW)));
    const QRect strip = StripRect();
    QLinearGradient fill(strip.topLeft(), strip.topRight());
    fill.setColorAt(0, Blend(GetSysColor(COLOR_GRADIENTINACTIVECAPTION), Qt::white, 0.4));
    fill.setColorAt(1, Blend(GetSysColor(COLOR_GRADIENTINACTIVECAPTION), Qt::black, 0.9));
    p.fillRect(strip, fill);
    // The grip: three dots centred on the strip.
    p.setPen(Qt::NoPen);
    p.setBrush(Rgb(GetSysColor(COLOR_HOTLIGHT)));
    const int x = (strip.left() + strip.right()) / 2 - 1;
    for (int i = 0; i < 3; ++i)
        p.drawRect(x, strip.center().y() - 17 + 14 * i, 2, 6);
}

void CSelectiveBrowsingPane::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !StripRect().contains(at))
        return;
    if (autoHide_ && (collapsed_ || slidingIn_)) {
        SlideOut();
        return;
    }
    BeginDrag(OwnerX(width()));
}

void CSelectiveBrowsingPane::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (dragging_) {
        DragTo(OwnerX(at.x()) + kStripWidth / 2);
        return;
    }
    if (!StripRect().contains(at)) {
        unsetCursor();
        return;
    }
    if (autoHide_ && collapsed_) {
        if (!hoverArmed_) {
            hoverArmed_ = 1;
            StartTimer(kHoverTimer, 1000);
        }
    } else {
        setCursor(Qt::SizeHorCursor);
    }
}

void CSelectiveBrowsingPane::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        EndDrag();
}

void CSelectiveBrowsingPane::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!dragging_) {
        unsetCursor();
    } else if (autoHide_ && hoverArmed_) {
        StopTimer(kHoverTimer);
        hoverArmed_ = 0;
    }
}
