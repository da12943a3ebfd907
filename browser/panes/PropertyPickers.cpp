#include "browser/panes/PropertyPickers.h"

#include "core/ProgramHelp.h"
#include "datamanager/DataManagerContext.h"
#include "platform/ui/Dialogs.h"
#include "datamanager/metadata/MetadataManager.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kTagColourProfile = 16;
constexpr int kTagCategories = 23;
constexpr int kFileNameGroup = 1;
constexpr int kFileNameTag = 4;
constexpr int kExifGroup = 4;
constexpr int kNewColumnWidth = 100;
constexpr int kDataRole = Qt::UserRole + 1;

enum : int { IDC_ADD = 3005, IDC_REMOVE = 3006, IDC_RESET = 3004, IDC_UP = 3016, IDC_DOWN = 3017 };
enum : int { IDC_FIELD_TREE = 3010, IDC_COLUMN_LIST = 52, IDC_SINGLE_TREE = 3774 };

// F1 on a control opens its topic of the program's help.
const ControlHelpTopic kListPickerHelp[] = {{IDC_FIELD_TREE, 51}, {IDC_COLUMN_LIST, 52}, {IDC_RESET, 53}};
const ControlHelpTopic kSinglePickerHelp[] = {{IDC_SINGLE_TREE, 54}};

PickerItemData* DataOf(QTreeWidgetItem* item)
{
    return item ? static_cast<PickerItemData*>(item->data(0, kDataRole).value<void*>()) : nullptr;
}

void SetData(QTreeWidgetItem* item, PickerItemData* data)
{
    item->setData(0, kDataRole, QVariant::fromValue(static_cast<void*>(data)));
}

bool IsFileName(const PickerItemData* data)
{
    return data && data->field && data->group == kFileNameGroup && data->field->tag == kFileNameTag;
}

// The tree keeps its items sorted by text among their siblings.
void InsertSorted(QTreeWidget* tree, QTreeWidgetItem* parent, QTreeWidgetItem* item)
{
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    int at = 0;
    while (at < count &&
           (parent ? parent->child(at) : tree->topLevelItem(at))->text(0).localeAwareCompare(item->text(0)) <= 0)
        ++at;
    if (parent)
        parent->insertChild(at, item);
    else
        tree->insertTopLevelItem(at, item);
}

// One digit in the "Lines" cell.
class LinesDelegate : public QStyledItemDelegate {
public:
    LinesDelegate(CFieldListPickerDialog* dialog, QObject* parent) : QStyledItemDelegate(parent), dialog_(dialog) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != 1)
            return nullptr; // the property names are never edited
        auto* editor = new QLineEdit(parent);
        editor->setMaxLength(1);
        editor->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]"), editor));
        return editor;
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        dialog_->SetLinesFromText(index.row(), static_cast<QLineEdit*>(editor)->text());
    }

private:
    CFieldListPickerDialog* dialog_;
};

} // namespace

// ---- The check-box tree

CMultiplePropertyPickerDialogTree::CMultiplePropertyPickerDialogTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
    // The selection never changes: a click on a text neither selects nor checks.
    setSelectionMode(QAbstractItemView::NoSelection);
}

void CMultiplePropertyPickerDialogTree::Initialize(IMultiplePropertyPickerController* controller)
{
    checked_ = 0;
    controller_ = controller;
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem* previous) {
        if (controller_)
            controller_->OnSelectionChanged(item, previous);
    });
}

void CMultiplePropertyPickerDialogTree::MakeCheckable(QTreeWidgetItem* item)
{
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsSelectable);
    item->setCheckState(0, Qt::Unchecked);
}

QTreeWidgetItem* CMultiplePropertyPickerDialogTree::GetNextItemPreOrder(QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    if (item->childCount() > 0)
        return item->child(0);
    for (QTreeWidgetItem* at = item; at; at = at->parent()) {
        QTreeWidgetItem* parent = at->parent();
        const int index = parent ? parent->indexOfChild(at) : indexOfTopLevelItem(at);
        const int count = parent ? parent->childCount() : topLevelItemCount();
        if (index + 1 < count)
            return parent ? parent->child(index + 1) : topLevelItem(index + 1);
    }
    return nullptr;
}

QTreeWidgetItem* CMultiplePropertyPickerDialogTree::GetNextCheckedItem(QTreeWidgetItem* item) const
{
    for (QTreeWidgetItem* at = GetNextItemPreOrder(item); at; at = GetNextItemPreOrder(at))
        if ((at->flags() & Qt::ItemIsUserCheckable) && at->checkState(0) == Qt::Checked)
            return at;
    return nullptr;
}

QTreeWidgetItem* CMultiplePropertyPickerDialogTree::GetFirstCheckedItem() const
{
    QTreeWidgetItem* first = topLevelItem(0);
    if (first && (first->flags() & Qt::ItemIsUserCheckable) && first->checkState(0) == Qt::Checked)
        return first;
    return GetNextCheckedItem(first);
}

void CMultiplePropertyPickerDialogTree::CollectCheckedItems(std::vector<QTreeWidgetItem*>& items) const
{
    for (QTreeWidgetItem* item = GetFirstCheckedItem(); item; item = GetNextCheckedItem(item))
        items.push_back(item);
}

void CMultiplePropertyPickerDialogTree::Toggle(QTreeWidgetItem* item)
{
    if (!item || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    const bool checked = item->checkState(0) == Qt::Checked;
    item->setCheckState(0, checked ? Qt::Unchecked : Qt::Checked);
    checked_ += checked ? -1 : 1;
    if (controller_)
        controller_->OnCheckedCountChanged(checked_ > 0);
}

QRect CMultiplePropertyPickerDialogTree::CheckBoxRect(QTreeWidgetItem* item) const
{
    if (!item || !(item->flags() & Qt::ItemIsUserCheckable))
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualItemRect(item);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.index = indexFromItem(item);
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

void CMultiplePropertyPickerDialogTree::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (item && CheckBoxRect(item).contains(event->position().toPoint())) {
        Toggle(item);
        event->accept();
        return;
    }
    // The expand button works as usual; the text takes no click.
    if (item && event->position().toPoint().x() < visualItemRect(item).left())
        QTreeWidget::mousePressEvent(event);
    else
        event->accept();
}

void CMultiplePropertyPickerDialogTree::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void CMultiplePropertyPickerDialogTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void CMultiplePropertyPickerDialogTree::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        if (controller_ && controller_->IsCheckable(currentItem()))
            Toggle(currentItem());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// ---- The list pickers

CFieldListPickerDialog::CFieldListPickerDialog(DataManager::CDataManagerContext* context,
                                               LockedSharedPtr<CFileListOptions> options, QWidget* parent, Mode mode)
    : QDialog(parent),
      manager_(context ? context->GetMetadataManager() : nullptr),
      options_(std::move(options)),
      mode_(mode)
{
    setWindowTitle(QString::fromUtf8(mode == Mode::kDetails ? "選擇詳細資料"
                                     : mode == Mode::kTiles ? "選擇並排資訊"
                                                            : "選擇縮圖顯示資訊"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QString::fromUtf8("可用的詳細資料:"), this), 0, 0);
    grid->addWidget(new QLabel(QString::fromUtf8("目前顯示的詳細資料:"), this), 0, 2);
    tree_ = new CMultiplePropertyPickerDialogTree(this);
    grid->addWidget(tree_, 1, 0);
    auto* middle = new QVBoxLayout;
    add_ = new QPushButton(QString::fromUtf8("新增 →"), this);
    remove_ = new QPushButton(QString::fromUtf8("← 移除"), this);
    up_ = new QPushButton(QString::fromUtf8("上移"), this);
    down_ = new QPushButton(QString::fromUtf8("下移"), this);
    for (QPushButton* button : {add_, remove_, up_, down_})
        middle->addWidget(button);
    grid->addLayout(middle, 1, 1);
    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setObjectName("52");
    if (mode == Mode::kDetails) {
        list_->setHeaderHidden(true);
        list_->setColumnCount(1);
    } else {
        list_->setColumnCount(2);
        list_->setHeaderLabels({"Property", "Lines"});
        list_->setItemDelegate(new LinesDelegate(this, list_));
        // A click on a row's "Lines" cell opens its editor; the property names never edit.
        list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
            if (item && column == 1)
                list_->editItem(item, 1);
        });
    }
    grid->addWidget(list_, 1, 2);
    reset_ = new QPushButton(QString::fromUtf8("重設"), this);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(reset_, 2, 0);
    grid->addWidget(box, 2, 2);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(add_, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(remove_, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(reset_, &QPushButton::clicked, this, [this] { OnReset(); });
    connect(up_, &QPushButton::clicked, this, [this] { OnMoveUp(); });
    connect(down_, &QPushButton::clicked, this, [this] { OnMoveDown(); });
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });

    SetDlgCtrlID(tree_, IDC_FIELD_TREE);
    SetDlgCtrlID(list_, IDC_COLUMN_LIST);
    SetDlgCtrlID(reset_, IDC_RESET);
    ControlHelp(this, kListPickerHelp);
    tree_->Initialize(this);
    {
        LockHolder<CFileListOptions> holder(options_);
        if (CFileListOptions* list = holder.Get(); list && mode_ == Mode::kDetails) {
            ColumnInfoTable columns;
            list->GetDetailsColumns(columns);
            for (std::int32_t i = 0; i < columns.GetCount(); ++i) {
                oldColumns_.push_back(*columns[i]);
                oldWidths_.push_back(list->GetColumnWidth(i));
            }
        }
    }
    if (manager_)
        AddGroup(nullptr, 0);
    LoadCurrentItems();
    UpdateButtons();
}

CFieldListPickerDialog::~CFieldListPickerDialog()
{
    for (int row = 0; row < list_->topLevelItemCount(); ++row)
        delete DataOf(list_->topLevelItem(row));
    for (QTreeWidgetItem* item = tree_->topLevelItem(0); item; item = tree_->GetNextItemPreOrder(item))
        delete DataOf(item);
}

QPushButton* CFieldListPickerDialog::Button(int id) const
{
    switch (id) {
    case IDC_ADD: return add_;
    case IDC_REMOVE: return remove_;
    case IDC_RESET: return reset_;
    case IDC_UP: return up_;
    case IDC_DOWN: return down_;
    default: return nullptr;
    }
}

int CFieldListPickerDialog::DefaultFlag() const
{
    return mode_ == Mode::kDetails ? 1 : mode_ == Mode::kTiles ? 8 : 16;
}

void CFieldListPickerDialog::AddGroup(QTreeWidgetItem* parent, int group)
{
    const DataManager::MetadataGroupInfo& info = manager_->GetGroup(group);
    QTreeWidgetItem* groupItem = nullptr;
    if (group != 0 && (!info.fields.empty() || !info.children.empty())) {
        groupItem = new QTreeWidgetItem({QString::fromStdString(info.name)});
        SetData(groupItem, new PickerItemData{group, nullptr, {}, 1});
        InsertSorted(tree_, parent, groupItem);
    }
    for (int tag : info.fields) {
        const MetadataField* field = manager_->GetField(tag);
        if (!field || tag == kTagCategories || tag == kTagColourProfile)
            continue;
        auto* data = new PickerItemData{group, field, {}, 1};
        if (IsCurrentItem(*data)) {
            data->label = LabelOf(groupItem ? groupItem : parent, *field);
            current_.push_back(data);
            continue;
        }
        auto* item = new QTreeWidgetItem({QString::fromStdString(field->GetName())});
        SetData(item, data);
        CMultiplePropertyPickerDialogTree::MakeCheckable(item);
        InsertSorted(tree_, groupItem ? groupItem : parent, item);
    }
    for (int child : info.children)
        if (child > 0 && child < DataManager::kMetadataGroupCount)
            AddGroup(groupItem ? groupItem : parent, child);
}

bool CFieldListPickerDialog::IsCurrentItem(const PickerItemData& data) const
{
    if (mode_ == Mode::kDetails) {
        for (const ColumnInfo& column : oldColumns_)
            if (column.group == data.group && column.tag == data.field->tag)
                return true;
        return false;
    }
    CTilesInfoTable lines;
    LockHolder<CFileListOptions> holder(options_);
    if (CFileListOptions* list = holder.Get())
        mode_ == Mode::kTiles ? list->GetTilesModeItems(lines) : list->GetThumbsModeItems(lines);
    for (std::int32_t i = 0; i < lines.GetCount(); ++i)
        if (lines[i]->group == data.group && lines[i]->tag == data.field->tag)
            return true;
    return false;
}

std::string CFieldListPickerDialog::LabelOf(QTreeWidgetItem* parent, const MetadataField& field) const
{
    std::vector<std::string> groups;
    for (QTreeWidgetItem* at = parent; at; at = at->parent())
        if (PickerItemData* data = DataOf(at))
            groups.push_back(manager_->GetGroup(data->group).name);
    std::string label;
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        label += *it + ": ";
    return label + field.GetName();
}

void CFieldListPickerDialog::LoadCurrentItems()
{
    // The rows stand in the stored order; an entry no stored position names goes to the end.
    std::vector<PickerItemData*> ordered;
    std::vector<PickerItemData*> left = current_;
    const auto take = [&left, &ordered](int group, int tag, int lines) {
        for (auto it = left.begin(); it != left.end(); ++it)
            if ((*it)->group == group && (*it)->field->tag == tag) {
                if (lines > 0)
                    (*it)->lines = lines;
                ordered.push_back(*it);
                left.erase(it);
                return;
            }
    };
    if (mode_ == Mode::kDetails) {
        std::vector<int> order;
        {
            LockHolder<CFileListOptions> holder(options_);
            if (CFileListOptions* list = holder.Get())
                order = list->GetColumnOrder();
        }
        for (int column : order)
            if (column >= 0 && static_cast<std::size_t>(column) < oldColumns_.size())
                take(oldColumns_[column].group, oldColumns_[column].tag, 0);
    } else {
        CTilesInfoTable lines;
        {
            LockHolder<CFileListOptions> holder(options_);
            if (CFileListOptions* list = holder.Get())
                mode_ == Mode::kTiles ? list->GetTilesModeItems(lines) : list->GetThumbsModeItems(lines);
        }
        for (std::int32_t i = 0; i < lines.GetCount(); ++i)
            take(lines[i]->group, lines[i]->tag, lines[i]->count);
    }
    ordered.insert(ordered.end(), left.begin(), left.end());
    current_.clear();
    for (PickerItemData* data : ordered)
        InsertRow(list_->topLevelItemCount(), data, false);
}

void CFieldListPickerDialog::InsertRow(int position, PickerItemData* data, bool selected)
{
    auto* row = new QTreeWidgetItem({QString::fromStdString(data->label)});
    if (mode_ != Mode::kDetails) {
        row->setText(1, QString::number(data->lines));
        row->setFlags(row->flags() | Qt::ItemIsEditable);
    }
    SetData(row, data);
    list_->insertTopLevelItem(std::clamp(position, 0, list_->topLevelItemCount()), row);
    row->setSelected(selected);
}

std::vector<int> CFieldListPickerDialog::SelectedRows() const
{
    std::vector<int> rows;
    for (int row = 0; row < list_->topLevelItemCount(); ++row)
        if (list_->topLevelItem(row)->isSelected())
            rows.push_back(row);
    return rows;
}

void CFieldListPickerDialog::UpdateButtons()
{
    const std::vector<int> selected = SelectedRows();
    const int count = list_->topLevelItemCount();
    bool removable = !selected.empty();
    if (mode_ == Mode::kDetails) {
        removable = removable && count >= 2;
        for (int row : selected)
            removable = removable && !IsFileName(DataOf(list_->topLevelItem(row)));
    }
    remove_->setEnabled(removable);
    up_->setEnabled(selected.size() == 1 && selected[0] > 0);
    down_->setEnabled(selected.size() == 1 && selected[0] < count - 1);
    add_->setEnabled(tree_->GetFirstCheckedItem() != nullptr);
}

void CFieldListPickerDialog::MoveToList(QTreeWidgetItem* item, int position)
{
    PickerItemData* data = DataOf(item);
    if (!data)
        return;
    if (!data->field) {
        while (item->childCount() > 0)
            MoveToList(item->child(0), position);
        return;
    }
    data->label = LabelOf(item->parent(), *data->field);
    InsertRow(position < 0 ? list_->topLevelItemCount() : position, data, true);
    SetData(item, nullptr);
    if (item->checkState(0) == Qt::Checked)
        tree_->Toggle(item); // the tree's count falls with the item
    QTreeWidgetItem* parent = item->parent();
    delete item;
    // Ancestors left without children go, from the nearest up.
    while (parent && parent->childCount() == 0) {
        QTreeWidgetItem* above = parent->parent();
        delete DataOf(parent);
        delete parent;
        parent = above;
    }
    UpdateButtons();
}

QTreeWidgetItem* CFieldListPickerDialog::FindGroupItem(int group) const
{
    if (group == 0)
        return nullptr;
    for (QTreeWidgetItem* item = tree_->topLevelItem(0); item; item = tree_->GetNextItemPreOrder(item))
        if (PickerItemData* data = DataOf(item); data && !data->field && data->group == group)
            return item;
    return nullptr;
}

QTreeWidgetItem* CFieldListPickerDialog::FindFieldItem(int group, int tag) const
{
    for (QTreeWidgetItem* item = tree_->topLevelItem(0); item; item = tree_->GetNextItemPreOrder(item))
        if (PickerItemData* data = DataOf(item); data && data->field && data->group == group && data->field->tag == tag)
            return item;
    return nullptr;
}

void CFieldListPickerDialog::MoveToTree(int row)
{
    if (row < 0 || row >= list_->topLevelItemCount())
        return;
    QTreeWidgetItem* rowItem = list_->topLevelItem(row);
    PickerItemData* data = DataOf(rowItem);
    if (!data || (mode_ == Mode::kDetails && IsFileName(data)))
        return;
    QTreeWidgetItem* groupItem = FindGroupItem(data->group);
    if (!groupItem) {
        QTreeWidgetItem* parent = nullptr;
        if (data->group != kExifGroup && DataManager::CMetadataManager::IsExifGroup(data->group)) {
            parent = FindGroupItem(kExifGroup);
            if (!parent) {
                parent = new QTreeWidgetItem({QString::fromStdString(manager_->GetGroup(kExifGroup).name)});
                SetData(parent, new PickerItemData{kExifGroup, nullptr, {}, 1});
                InsertSorted(tree_, nullptr, parent);
            }
        }
        groupItem = new QTreeWidgetItem({QString::fromStdString(manager_->GetGroup(data->group).name)});
        SetData(groupItem, new PickerItemData{data->group, nullptr, {}, 1});
        InsertSorted(tree_, parent, groupItem);
    }
    auto* item = new QTreeWidgetItem({QString::fromStdString(data->field->GetName())});
    SetData(item, data);
    CMultiplePropertyPickerDialogTree::MakeCheckable(item);
    InsertSorted(tree_, groupItem, item);
    SetData(rowItem, nullptr);
    delete rowItem;
    UpdateButtons();
}

void CFieldListPickerDialog::OnAdd()
{
    const std::vector<int> selected = SelectedRows();
    const int position = selected.size() == 1 ? selected[0] + 1 : list_->topLevelItemCount();
    std::vector<QTreeWidgetItem*> checked;
    tree_->CollectCheckedItems(checked);
    if (checked.empty())
        return;
    list_->clearSelection();
    for (std::size_t i = 0; i < checked.size(); ++i)
        MoveToList(checked[i], position + static_cast<int>(i));
    UpdateButtons();
}

void CFieldListPickerDialog::OnRemove()
{
    if (!remove_->isEnabled())
        return;
    const std::vector<int> selected = SelectedRows();
    int moved = 0;
    int last = -1;
    for (int row : selected) {
        const int before = list_->topLevelItemCount();
        MoveToTree(row - moved);
        if (list_->topLevelItemCount() < before) {
            last = row - moved;
            ++moved;
        }
    }
    list_->clearSelection();
    if (last >= list_->topLevelItemCount())
        last = list_->topLevelItemCount() - 1;
    if (last >= 0)
        list_->topLevelItem(last)->setSelected(true);
    UpdateButtons();
}

void CFieldListPickerDialog::OnMoveUp()
{
    const std::vector<int> selected = SelectedRows();
    if (selected.size() != 1 || selected[0] == 0)
        return;
    QTreeWidgetItem* row = list_->takeTopLevelItem(selected[0]);
    list_->insertTopLevelItem(selected[0] - 1, row);
    list_->clearSelection();
    row->setSelected(true);
    UpdateButtons();
}

void CFieldListPickerDialog::OnMoveDown()
{
    const std::vector<int> selected = SelectedRows();
    if (selected.size() != 1 || selected[0] >= list_->topLevelItemCount() - 1)
        return;
    QTreeWidgetItem* row = list_->takeTopLevelItem(selected[0]);
    list_->insertTopLevelItem(selected[0] + 1, row);
    list_->clearSelection();
    row->setSelected(true);
    UpdateButtons();
}

void CFieldListPickerDialog::OnReset()
{
    const int flag = DefaultFlag();
    std::vector<QTreeWidgetItem*> defaults;
    for (QTreeWidgetItem* item = tree_->topLevelItem(0); item; item = tree_->GetNextItemPreOrder(item))
        if (PickerItemData* data = DataOf(item); data && data->field && (data->field->viewBits & flag))
            defaults.push_back(item);
    for (QTreeWidgetItem* item : defaults)
        MoveToList(item, -1);
    for (int row = list_->topLevelItemCount() - 1; row >= 0; --row) {
        PickerItemData* data = DataOf(list_->topLevelItem(row));
        if (data && !(data->field->viewBits & flag))
            MoveToTree(row);
        else if (data)
            data->lines = 1;
    }
    // Sorted by group in the details picker, by the fields' order numbers in the lines pickers.
    std::vector<PickerItemData*> rows;
    while (list_->topLevelItemCount() > 0) {
        QTreeWidgetItem* row = list_->takeTopLevelItem(0);
        if (PickerItemData* data = DataOf(row))
            rows.push_back(data);
        delete row;
    }
    const bool details = mode_ == Mode::kDetails;
    std::stable_sort(rows.begin(), rows.end(), [details](const PickerItemData* a, const PickerItemData* b) {
        return details ? a->group < b->group : a->field->number < b->field->number;
    });
    for (PickerItemData* data : rows)
        InsertRow(list_->topLevelItemCount(), data, false);
    UpdateButtons();
}

void CFieldListPickerDialog::SetLinesFromText(int row, const QString& text)
{
    if (mode_ == Mode::kDetails || row < 0 || row >= list_->topLevelItemCount())
        return;
    QTreeWidgetItem* item = list_->topLevelItem(row);
    PickerItemData* data = DataOf(item);
    int value = 0;
    for (QChar c : text) {
        if (!c.isDigit())
            break;
        value = value * 10 + c.digitValue();
    }
    if (!data || value < 1 || value > 9)
        return;
    data->lines = value;
    item->setText(1, QString::number(value));
}

void CFieldListPickerDialog::accept()
{
    QDialog::accept();
    if (mode_ == Mode::kDetails)
        StoreDetails();
    else
        StoreLines();
}

void CFieldListPickerDialog::StoreDetails()
{
    const int count = list_->topLevelItemCount();
    int fileRow = 0;
    for (int row = 0; row < count; ++row)
        if (IsFileName(DataOf(list_->topLevelItem(row))))
            fileRow = row;
    const auto oldWidth = [this](int group, int tag) {
        for (std::size_t i = 0; i < oldColumns_.size(); ++i)
            if (oldColumns_[i].group == group && oldColumns_[i].tag == tag)
                return oldWidths_[i];
        return kNewColumnWidth;
    };
    ColumnInfoTable columns;
    std::vector<int> widths;
    std::vector<int> order(static_cast<std::size_t>(count));
    const auto addColumn = [&](const PickerItemData* data) {
        columns.Add(new ColumnInfo{data->field->tag, data->group, -1});
        widths.push_back(oldWidth(data->group, data->field->tag));
    };
    if (count > 0)
        addColumn(DataOf(list_->topLevelItem(fileRow)));
    for (int row = 0; row < count; ++row) {
        if (row != fileRow)
            addColumn(DataOf(list_->topLevelItem(row)));
        order[static_cast<std::size_t>(row)] = row == fileRow ? 0 : row < fileRow ? row + 1 : row;
    }
    LockHolder<CFileListOptions> holder(options_);
    CFileListOptions* list = holder.Get();
    if (!list)
        return;
    list->SetDetailsColumns(columns);
    list->SetColumnOrder(order.data());
    for (std::size_t i = 0; i < widths.size(); ++i)
        list->SetColumnWidth(static_cast<int>(i), widths[i]);
}

void CFieldListPickerDialog::StoreLines()
{
    CTilesInfoTable lines;
    for (int row = 0; row < list_->topLevelItemCount(); ++row)
        if (const PickerItemData* data = DataOf(list_->topLevelItem(row)))
            lines.Add(new CTilesInfo{data->field->tag, data->group, data->lines});
    LockHolder<CFileListOptions> holder(options_);
    if (CFileListOptions* list = holder.Get())
        mode_ == Mode::kTiles ? list->SetTilesModeItems(lines) : list->SetThumbsModeItems(lines);
}

// ---- The multiple and single pickers

namespace {

constexpr int kGroupRole = Qt::UserRole + 2;
constexpr int kTagRole = Qt::UserRole + 3;

void FillGroup(QTreeWidget* tree, QTreeWidgetItem* parent, DataManager::CMetadataManager& manager, int group,
               int fieldFilter, const std::vector<int>& leftOut, bool checkable)
{
    const DataManager::MetadataGroupInfo& info = manager.GetGroup(group);
    QTreeWidgetItem* groupItem = nullptr;
    if (group != 0 && (!info.fields.empty() || !info.children.empty())) {
        groupItem = new QTreeWidgetItem({QString::fromStdString(info.name)});
        InsertSorted(tree, parent, groupItem);
    }
    QTreeWidgetItem* under = groupItem ? groupItem : parent;
    for (int tag : info.fields) {
        const MetadataField* field = manager.GetField(tag);
        if (!field || std::find(leftOut.begin(), leftOut.end(), tag) != leftOut.end() ||
            (fieldFilter != 0 && !(field->viewBits & fieldFilter)))
            continue;
        auto* item = new QTreeWidgetItem({QString::fromStdString(field->GetName())});
        item->setData(0, kGroupRole, group);
        item->setData(0, kTagRole, tag);
        if (checkable)
            CMultiplePropertyPickerDialogTree::MakeCheckable(item);
        InsertSorted(tree, under, item);
    }
    for (int child : info.children)
        if (child > 0 && child < DataManager::kMetadataGroupCount)
            FillGroup(tree, under, manager, child, fieldFilter, leftOut, checkable);
    // A group whose fields the filter kept out is not offered.
    if (groupItem && groupItem->childCount() == 0 && !info.fields.empty() && info.children.empty())
        delete groupItem;
}

QPushButton* AddButtons(QDialog* dialog, QVBoxLayout* layout)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(box);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box->button(QDialogButtonBox::Ok);
}

} // namespace

void FillFieldTree(QTreeWidget* tree, DataManager::CMetadataManager& manager, int fieldFilter,
                   const std::vector<int>& leftOut, bool checkable)
{
    FillGroup(tree, nullptr, manager, 0, fieldFilter, leftOut, checkable);
}

bool FieldOfItem(const QTreeWidgetItem* item, int* group, int* tag)
{
    if (!item || !item->data(0, kTagRole).isValid())
        return false;
    *group = item->data(0, kGroupRole).toInt();
    *tag = item->data(0, kTagRole).toInt();
    return true;
}

CMultiplePropertyPickerDialog::CMultiplePropertyPickerDialog(DataManager::CDataManagerContext* context,
                                                             QWidget* parent, int fieldFilter, const char* caption)
    : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(caption ? caption : "選擇屬性"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8("選擇一個或多個屬性:"), this));
    tree_ = new CMultiplePropertyPickerDialogTree(this);
    layout->addWidget(tree_);
    ok_ = AddButtons(this, layout);
    ok_->setEnabled(false);
    tree_->Initialize(this);
    if (DataManager::CMetadataManager* manager = context ? context->GetMetadataManager() : nullptr)
        FillFieldTree(tree_, *manager, fieldFilter, {kTagColourProfile}, true);
}

void CMultiplePropertyPickerDialog::OnCheckedCountChanged(bool anyChecked)
{
    ok_->setEnabled(anyChecked);
}

void CMultiplePropertyPickerDialog::accept()
{
    groups_.clear();
    tags_.clear();
    std::vector<QTreeWidgetItem*> checked;
    tree_->CollectCheckedItems(checked);
    for (QTreeWidgetItem* item : checked) {
        int group = 0;
        int tag = 0;
        if (item->parent() && FieldOfItem(item, &group, &tag)) {
            groups_.push_back(group);
            tags_.push_back(tag);
        }
    }
    QDialog::accept();
}

CSinglePropertyPickerDialog::CSinglePropertyPickerDialog(DataManager::CDataManagerContext* context, QWidget* parent,
                                                         int fieldFilter, const char* caption)
    : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(caption ? caption : "選擇屬性"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8("選擇一個屬性:"), this));
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    SetDlgCtrlID(tree_, IDC_SINGLE_TREE);
    ControlHelp(this, kSinglePickerHelp);
    layout->addWidget(tree_);
    ok_ = AddButtons(this, layout);
    ok_->setEnabled(false);
    if (DataManager::CMetadataManager* manager = context ? context->GetMetadataManager() : nullptr)
        FillFieldTree(tree_, *manager, fieldFilter, {kTagColourProfile, kTagCategories}, false);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        ok_->setEnabled(item && item->childCount() == 0 && item->parent());
    });
    // A double click on a property chooses it; on a group it only opens or closes the group.
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->childCount() == 0)
            accept();
    });
}

void CSinglePropertyPickerDialog::accept()
{
    QTreeWidgetItem* item = tree_->currentItem();
    int group = 0;
    int tag = 0;
    if (!item || !item->parent() || !FieldOfItem(item, &group, &tag))
        return;
    group_ = group;
    tag_ = tag;
    QDialog::accept();
}
