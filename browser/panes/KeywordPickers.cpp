#include "browser/panes/KeywordPickers.h"

#include "browser/panes/PropertyResources.h"
#include "core/ProgramHelp.h"
#include "datamanager/metadata/MetadataManager.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {

// The marks of the assigned list: a full tick for every entry, a grey one for some.
QIcon AssignmentIcon(bool partial)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(partial ? QColor(150, 150, 150) : QColor(0, 128, 0), 2.5));
    painter.drawPolyline(QPolygon({QPoint(3, 8), QPoint(7, 12), QPoint(13, 4)}));
    return QIcon(pixmap);
}

QListWidget* MakeList(QWidget* parent, int id)
{
    auto* list = new QListWidget(parent);
    SetDlgCtrlID(list, id);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSortingEnabled(true);
    return list;
}

QLabel* MakeLabel(QWidget* parent, int id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    SetDlgCtrlID(label, id);
    return label;
}

QPushButton* MakeButton(QWidget* parent, int id, const QString& text, bool enabled = true)
{
    auto* button = new QPushButton(text, parent);
    SetDlgCtrlID(button, id);
    button->setEnabled(enabled);
    return button;
}

std::int64_t IdOf(const QListWidgetItem* item)
{
    return item->data(kKeywordItemIdRole).toLongLong();
}

int PartialOf(const QListWidgetItem* item)
{
    return item->data(kKeywordItemPartialRole).toInt();
}

void SetPartial(QListWidgetItem* item, int partial)
{
    item->setData(kKeywordItemPartialRole, partial);
    item->setIcon(AssignmentIcon(partial != 0));
}

void Tell(QWidget* owner, UINT textId)
{
    MessageBox(WindowHandle(owner), PropertiesString(textId), "", MB_OK);
}

// F1 on a control of either dialog opens its topic of the program's help.
const ControlHelpTopic kPickerHelp[] = {
    {CKeywordPickerDialog::IDC_AVAILABLE, 601},   {CKeywordPickerDialog::IDC_ASSIGNED, 602},
    {CKeywordPickerDialog::IDC_ASSIGN, 603},      {CKeywordPickerDialog::IDC_REMOVE, 604},
    {CKeywordPickerDialog::IDC_EDIT_LIST, 605},   {CKeywordPickerDialog::IDC_ASSIGN_TO_ALL, 606},
};
const ControlHelpTopic kMasterListHelp[] = {
    {CMasterKeywordPickerDialog::IDC_NEW_KEYWORD, 611}, {CMasterKeywordPickerDialog::IDC_ADD, 612},
    {CMasterKeywordPickerDialog::IDC_LIST, 613},        {CMasterKeywordPickerDialog::IDC_REMOVE, 614},
    {CMasterKeywordPickerDialog::IDC_RENAME, 615},
};

} // namespace

// ---- CKeywordPickerDialog

CKeywordPickerDialog::CKeywordPickerDialog(CDataManagerContext* context, const CDirRefTable& entries, int field,
                                           int group, QWidget* parent)
    : DialogBase(parent), context_(context), entries_(entries), group_(group), field_(field)
{
    setWindowTitle(QStringLiteral("關鍵字選擇器"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(MakeLabel(this, IDC_AVAILABLE_LABEL, QStringLiteral("可用的關鍵字:")), 0, 0);
    grid->addWidget(MakeLabel(this, IDC_ASSIGNED_LABEL, QStringLiteral("指定的關鍵字:")), 0, 2);
    available_ = MakeList(this, IDC_AVAILABLE);
    assigned_ = MakeList(this, IDC_ASSIGNED);
    assigned_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    assigned_->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->addWidget(available_, 1, 0);
    grid->addWidget(assigned_, 1, 2);
    auto* middle = new QVBoxLayout;
    middle->addWidget(MakeButton(this, IDC_ASSIGN, QStringLiteral("指定 >"), false));
    middle->addWidget(MakeButton(this, IDC_REMOVE, QStringLiteral("< 移除"), false));
    middle->addWidget(MakeButton(this, IDC_EDIT_LIST, QStringLiteral("編輯清單...")));
    middle->addWidget(MakeButton(this, IDC_ASSIGN_TO_ALL, QStringLiteral("全部指定"), false));
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    auto* legend = new QLabel(QStringLiteral("✔ 指定給所有選取的檔案；灰色 ✔ 指定給部分選取的檔案"), this);
    grid->addWidget(legend, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(MakeButton(this, IDOK, QStringLiteral("確定")));
    buttons->addWidget(MakeButton(this, IDCANCEL, QStringLiteral("取消")));
    grid->addLayout(buttons, 3, 0, 1, 3);

    ControlHelp(this, kPickerHelp);
    Commands().On(IDC_ASSIGN, [this] { MoveSelectedKeywords(available_, assigned_); });
    Commands().On(IDC_REMOVE, [this] { MoveSelectedKeywords(assigned_, available_); });
    Commands().On(IDC_EDIT_LIST, [this] { EditList(); });
    Commands().On(IDC_ASSIGN_TO_ALL, [this] { AssignToAll(); });
    connect(available_, &QListWidget::itemDoubleClicked, this, [this] { MoveSelectedKeywords(available_, assigned_); });
    connect(assigned_, &QListWidget::itemDoubleClicked, this, [this] { MoveSelectedKeywords(assigned_, available_); });
    connect(available_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(assigned_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(assigned_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowAssignedMenu(at); });
    assigned_->installEventFilter(this);
}

BOOL CKeywordPickerDialog::OnInitDialog()
{
    ConnectButtons();
    LoadKeywords();
    UpdateButtons();
    return TRUE;
}

void CKeywordPickerDialog::AddItem(QListWidget* list, const std::string& text, std::int64_t id, int partial)
{
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    item->setData(kKeywordItemIdRole, static_cast<qlonglong>(id));
    if (list == assigned_)
        SetPartial(item, partial);
    list->addItem(item);
}

void CKeywordPickerDialog::LoadKeywords()
{
    struct Carried {
        std::int64_t id;
        int count;
    };
    std::vector<Carried> carried;
    bool anyValue = false;
    int entryCount = 0;
    for (std::int32_t i = 0; i < entries_.GetCount(); ++i) {
        CDirEntry* entry = entries_.GetAtOrNull(i).Get();
        if (!entry)
            continue;
        ++entryCount;
        MetadataValue value;
        KeywordRecords records;
        if (!entry->GetPropertyValue(group_, field_, &value, kLoadCatalogueOnly) || !value.GetBuffer(&records))
            continue;
        anyValue = true;
        for (const CDBLookupListItemRec& record : records) {
            auto found = std::find_if(carried.begin(), carried.end(),
                                      [&](const Carried& c) { return c.id == record.itemId; });
            if (found != carried.end())
                ++found->count;
            else
                carried.push_back({record.itemId, 1});
        }
    }
    partialMode_ = 0;
    for (const Carried& c : carried)
        if (c.count != entryCount)
            partialMode_ = 1;
    const KeywordRecords master = ReadMasterKeywords(context_);
    available_->clear();
    assigned_->clear();
    for (const Carried& c : carried) {
        if (!anyValue)
            break;
        // Keywords gone from the master list are not shown, so OK drops them.
        auto record = std::find_if(master.begin(), master.end(),
                                   [&](const CDBLookupListItemRec& r) { return r.itemId == c.id; });
        if (record != master.end())
            AddItem(assigned_, KeywordText(*record), c.id, c.count != entryCount ? 1 : 0);
    }
    for (const CDBLookupListItemRec& record : master)
        if (std::none_of(carried.begin(), carried.end(), [&](const Carried& c) { return c.id == record.itemId; }))
            AddItem(available_, KeywordText(record), record.itemId, 0);
}

void CKeywordPickerDialog::MoveSelectedKeywords(QListWidget* from, QListWidget* to)
{
    const QList<QListWidgetItem*> selected = from->selectedItems();
    if (selected.isEmpty())
        return;
    int lastRow = -1;
    std::vector<std::pair<QString, std::int64_t>> moved;
    for (QListWidgetItem* item : selected) {
        lastRow = from->row(item);
        moved.emplace_back(item->text(), IdOf(item));
        delete from->takeItem(lastRow);
    }
    if (from->count() > 0) {
        QListWidgetItem* next = from->item(std::min(lastRow, from->count() - 1));
        from->setCurrentItem(next);
        next->setSelected(true);
    }
    to->clearSelection();
    QListWidgetItem* last = nullptr;
    for (const auto& [text, id] : moved) {
        // A moved keyword goes to every entry: the partial mark is forgotten.
        AddItem(to, text.toStdString(), id, 0);
        last = to->findItems(text, Qt::MatchExactly).value(0);
    }
    if (last) {
        to->setCurrentItem(last);
        last->setSelected(true);
    }
    UpdateButtons();
}

void CKeywordPickerDialog::UpdateButtons()
{
    const QList<QListWidgetItem*> assigned = assigned_->selectedItems();
    EnableDlgItem(this, IDC_REMOVE, !assigned.isEmpty());
    EnableDlgItem(this, IDC_ASSIGN, !available_->selectedItems().isEmpty());
    EnableDlgItem(this, IDC_ASSIGN_TO_ALL,
                  std::all_of(assigned.begin(), assigned.end(), [](QListWidgetItem* item) { return PartialOf(item); }));
}

void CKeywordPickerDialog::AssignToAll()
{
    for (QListWidgetItem* item : assigned_->selectedItems())
        if (PartialOf(item))
            SetPartial(item, 0);
    UpdateButtons();
}

bool CKeywordPickerDialog::ShowAssignedMenu(const QPoint& point)
{
    QListWidgetItem* item = assigned_->itemAt(point);
    if (!item || !PartialOf(item))
        return false;
    QMenu menu(this);
    QAction* all = menu.addAction(QStringLiteral("全部指定"));
    all->setData(static_cast<int>(ID_ASSIGN_TO_ALL_MENU));
    if (menu.exec(assigned_->viewport()->mapToGlobal(point)) == all) {
        SetPartial(item, 0);
        UpdateButtons();
    }
    return true;
}

bool CKeywordPickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == assigned_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        MoveSelectedKeywords(assigned_, available_);
        return true;
    }
    return DialogBase::eventFilter(watched, event);
}

bool CKeywordPickerDialog::RunMasterDialog(bool* changed)
{
    CMasterKeywordPickerDialog dialog(context_, this);
    const bool ok = dialog.DoModal() == IDOK;
    *changed = dialog.Changed();
    return ok;
}

void CKeywordPickerDialog::EditList()
{
    bool changed = false;
    if (!RunMasterDialog(&changed))
        return;
    masterListChanged_ = changed;
    std::map<std::int64_t, int> assigned;
    for (int row = 0; row < assigned_->count(); ++row)
        assigned[IdOf(assigned_->item(row))] = PartialOf(assigned_->item(row));
    available_->clear();
    assigned_->clear();
    for (const CDBLookupListItemRec& record : ReadMasterKeywords(context_)) {
        auto found = assigned.find(record.itemId);
        if (found != assigned.end())
            AddItem(assigned_, KeywordText(record), record.itemId, found->second);
        else
            AddItem(available_, KeywordText(record), record.itemId, 0);
    }
    UpdateButtons();
}

void CKeywordPickerDialog::OnOK()
{
    DialogBase::OnOK();
    const KeywordRecords master = ReadMasterKeywords(context_);
    std::vector<AssignedKeyword> keywords;
    assignedText_.clear();
    for (int row = 0; row < assigned_->count(); ++row) {
        const QListWidgetItem* item = assigned_->item(row);
        keywords.push_back({IdOf(item), PartialOf(item)});
        if (!assignedText_.empty())
            assignedText_ += ", ";
        assignedText_ += item->text().toStdString();
    }
    ApplyKeywords(partialMode_ != 0, entries_, keywords, master, context_);
}

// ---- CMasterKeywordPickerDialog

CMasterKeywordPickerDialog::CMasterKeywordPickerDialog(CDataManagerContext* context, QWidget* parent)
    : DialogBase(parent), context_(context)
{
    setWindowTitle(QStringLiteral("關鍵字清單設定"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("新關鍵字:"), this));
    auto* row = new QHBoxLayout;
    edit_ = new QLineEdit(this);
    SetDlgCtrlID(edit_, IDC_NEW_KEYWORD);
    add_ = MakeButton(this, IDC_ADD, QStringLiteral("加入"), false);
    add_->setDefault(true);
    row->addWidget(edit_);
    row->addWidget(add_);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("關鍵字清單:"), this));
    list_ = MakeList(this, IDC_LIST);
    list_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    layout->addWidget(list_);
    auto* edits = new QHBoxLayout;
    edits->addWidget(MakeButton(this, IDC_REMOVE, QStringLiteral("移除"), false));
    edits->addWidget(MakeButton(this, IDC_RENAME, QStringLiteral("重新命名"), false));
    edits->addStretch();
    layout->addLayout(edits);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(MakeButton(this, IDOK, QStringLiteral("確定")));
    buttons->addWidget(MakeButton(this, IDCANCEL, QStringLiteral("取消")));
    layout->addLayout(buttons);

    ControlHelp(this, kMasterListHelp);
    Commands().On(IDC_ADD, [this] { Add(); });
    Commands().On(IDC_REMOVE, [this] { Remove(); });
    Commands().On(IDC_RENAME, [this] {
        if (QListWidgetItem* item = list_->selectedItems().value(0)) {
            list_->setFocus();
            list_->editItem(item);
        }
    });
    connect(edit_, &QLineEdit::textChanged, this,
            [this](const QString& text) { add_->setEnabled(!text.trimmed().isEmpty()); });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!renaming_)
            Rename(item, item->text());
    });
}

BOOL CMasterKeywordPickerDialog::OnInitDialog()
{
    ConnectButtons();
    list_->clear();
    holders_.clear();
    for (const CDBLookupListItemRec& record : ReadMasterKeywords(context_))
        InsertItem(KeywordText(record), std::make_shared<std::int64_t>(record.itemId));
    UpdateButtons();
    return TRUE;
}

QListWidgetItem* CMasterKeywordPickerDialog::InsertItem(const std::string& text, std::shared_ptr<std::int64_t> holder)
{
    renaming_ = true;
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setData(kKeywordItemHolderRole, static_cast<int>(holders_.size()));
    item->setData(kKeywordItemTextRole, item->text());
    holders_.push_back(std::move(holder));
    list_->addItem(item);
    renaming_ = false;
    return item;
}

void CMasterKeywordPickerDialog::UpdateButtons()
{
    const bool selected = !list_->selectedItems().isEmpty();
    EnableDlgItem(this, IDC_REMOVE, selected);
    EnableDlgItem(this, IDC_RENAME, selected);
}

void CMasterKeywordPickerDialog::Add()
{
    const QString text = edit_->text().trimmed();
    if (!text.isEmpty()) {
        if (!list_->findItems(text, Qt::MatchFixedString).isEmpty()) {
            Tell(this, IDS_KEYWORD_ALREADY_ADDED);
        } else if (std::any_of(text.begin(), text.end(), IsKeywordSeparator)) {
            // Blanks are allowed inside a keyword, as a rename allows them; only the
            // separators of typed keywords are refused.
            Tell(this, IDS_KEYWORD_SEPARATORS);
        } else {
            auto holder = std::make_shared<std::int64_t>(0);
            pending_.push_back({CUpdateOperation::kAdd, holder, text.toStdString()});
            QListWidgetItem* item = InsertItem(text.toStdString(), holder);
            list_->clearSelection();
            list_->setCurrentItem(item);
            item->setSelected(true);
            list_->scrollToItem(item);
        }
    }
    edit_->clear();
    edit_->setFocus();
    add_->setEnabled(false);
}

void CMasterKeywordPickerDialog::Remove()
{
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty())
        return;
    int lastRow = -1;
    for (QListWidgetItem* item : selected) {
        const int holder = item->data(kKeywordItemHolderRole).toInt();
        pending_.push_back({CUpdateOperation::kRemove, holders_[static_cast<std::size_t>(holder)], {}});
        lastRow = list_->row(item);
        delete list_->takeItem(lastRow);
    }
    if (list_->count() > 0) {
        QListWidgetItem* next = list_->item(std::min(lastRow, list_->count() - 1));
        list_->setCurrentItem(next);
        next->setSelected(true);
    }
    UpdateButtons();
}

bool CMasterKeywordPickerDialog::Rename(QListWidgetItem* item, const QString& text)
{
    const QString before = item->data(kKeywordItemTextRole).toString();
    auto refuse = [&](UINT message) {
        if (message)
            Tell(this, message);
        renaming_ = true;
        item->setText(before);
        renaming_ = false;
        return false;
    };
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return refuse(IDS_KEYWORD_BLANK);
    if (trimmed.compare(before, Qt::CaseInsensitive) == 0)
        return refuse(0);
    for (QListWidgetItem* other : list_->findItems(trimmed, Qt::MatchFixedString))
        if (other != item)
            return refuse(IDS_KEYWORD_EXISTS);
    const int holder = item->data(kKeywordItemHolderRole).toInt();
    pending_.push_back({CUpdateOperation::kRename, holders_[static_cast<std::size_t>(holder)], trimmed.toStdString()});
    renaming_ = true;
    item->setText(trimmed);
    item->setData(kKeywordItemTextRole, trimmed);
    renaming_ = false;
    return true;
}

void CMasterKeywordPickerDialog::OnOK()
{
    DialogBase::OnOK();
    DataManager::CMetadataManager* manager = KeywordManagerOf(context_);
    if (!manager)
        return;
    for (const CUpdateOperation& operation : pending_) {
        switch (operation.operation) {
        case CUpdateOperation::kAdd:
            manager->AddLookupListItem(operation.text, operation.holder.get());
            break;
        case CUpdateOperation::kRemove:
            changed_ = true;
            // A keyword added and removed in one sitting was never written.
            if (*operation.holder)
                manager->DeleteLookupListItem(*operation.holder);
            break;
        case CUpdateOperation::kRename:
            changed_ = true;
            if (*operation.holder)
                manager->RenameLookupListItem(*operation.holder, operation.text);
            break;
        }
    }
}
