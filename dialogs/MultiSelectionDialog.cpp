#include "dialogs/MultiSelectionDialog.h"

#include "core/DBRecords.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "dialogs/CaptionFilterDialogs.h"
#include "platform/ui/DialogTables.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>

namespace {

constexpr int kAvailable = 3806, kChosen = 3807, kAssign = 3808, kRemove = 3738;

const DialogItemResource kChoiceItems[] = {
    {"Static", "可用的選擇(&A):", -1, 7, 7, 120, 10, dialogstyles::kVisible},
    {"SysListView32", "", kAvailable, 7, 19, 120, 140, dialogstyles::kTab | WS_BORDER},
    {"Button", "指派(&S)->", kAssign, 133, 60, 56, 14, dialogstyles::kTab | WS_DISABLED},
    {"Button", "移除(&R)<-", kRemove, 133, 80, 56, 14, dialogstyles::kTab | WS_DISABLED},
    {"Static", "現有選擇(&E):", -1, 195, 7, 120, 10, dialogstyles::kVisible},
    {"SysListView32", "", kChosen, 195, 19, 120, 140, dialogstyles::kTab | WS_BORDER},
    {"Button", "確定", IDOK, 210, 166, 50, 14, dialogstyles::kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 265, 166, 50, 14, dialogstyles::kTab},
};
const DialogResource kChoiceDialog = {
    "多值選擇對話方塊", 0, 0, 322, 187, DS_SETFONT, "MS Shell Dlg", 8, kChoiceItems, std::size(kChoiceItems)};

std::string DisplayName(const CDBLookupListItemRec& item)
{
    return item.value.empty() ? item.key : item.value;
}

void Append(QTreeWidget* list, const QString& text, std::int32_t id)
{
    auto* item = new QTreeWidgetItem(list, QStringList{text});
    item->setData(0, Qt::UserRole, id);
}

// Registering again only replaces the same table.
void RegisterMultiSelectionTemplate()
{
    RegisterDialog(DialogsModule(), IDD_MULTI_SELECTION, kChoiceDialog);
}
[[maybe_unused]] const bool kMultiSelectionTemplatesListed = ListDialogTemplates(&RegisterMultiSelectionTemplate);

} // namespace

CMultiSelectionDlg::CMultiSelectionDlg(DataManager::CDataManagerContext* context, DWORD listLow, DWORD listHigh,
                                       std::vector<std::int32_t>* ids, QWidget* parent)
    : CMultiSelectionDlg(
          [context](std::int64_t listId, std::vector<CDBLookupListItemRec>* items) {
              DataManager::CDBFSAccess* access =
                  context ? dynamic_cast<DataManager::CDBFSAccess*>(context->GetDBFSAccess()) : nullptr;
              return access && access->GetLookupListItems(listId, items);
          },
          listLow, listHigh, ids, parent)
{
}

CMultiSelectionDlg::CMultiSelectionDlg(ItemReader reader, DWORD listLow, DWORD listHigh,
                                       std::vector<std::int32_t>* ids, QWidget* parent)
    : DialogBase(parent), reader_(std::move(reader)),
      listId_(static_cast<std::int64_t>((std::uint64_t{listHigh} << 32) | listLow)), ids_(ids)
{
    RegisterMultiSelectionTemplate();
    LoadTemplate(DialogsModule(), IDD_MULTI_SELECTION);
    Build();
}

void CMultiSelectionDlg::Build()
{
    for (QTreeWidget* list : {AvailableList(), ChosenList()}) {
        if (!list)
            continue;
        list->setColumnCount(1);
        list->setHeaderHidden(true);
        list->setRootIsDecorated(false);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        QObject::connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { EnableButtons(); });
    }
    Commands().On(kAssign, [this] { Move(AvailableList(), ChosenList()); });
    Commands().On(kRemove, [this] { Move(ChosenList(), AvailableList()); });
}

QTreeWidget* CMultiSelectionDlg::AvailableList()
{
    return qobject_cast<QTreeWidget*>(Item(kAvailable));
}

QTreeWidget* CMultiSelectionDlg::ChosenList()
{
    return qobject_cast<QTreeWidget*>(Item(kChosen));
}

BOOL CMultiSelectionDlg::OnInitDialog()
{
    QTreeWidget* available = AvailableList();
    QTreeWidget* chosen = ChosenList();
    if (!available || !chosen)
        return TRUE;
    std::vector<CDBLookupListItemRec> items;
    if (listId_ != 0 && reader_ && reader_(listId_, &items)) {
        for (const CDBLookupListItemRec& item : items) {
            const auto low = static_cast<std::int32_t>(static_cast<std::uint64_t>(item.itemId) & 0xFFFFFFFFu);
            const bool highZero = (static_cast<std::uint64_t>(item.itemId) >> 32) == 0;
            const bool wasChosen =
                ids_ && highZero && std::find(ids_->begin(), ids_->end(), low) != ids_->end();
            Append(wasChosen ? chosen : available, QString::fromStdString(DisplayName(item)), low);
        }
    }
    EnableButtons();
    return TRUE;
}

void CMultiSelectionDlg::Move(QTreeWidget* from, QTreeWidget* to)
{
    if (!from || !to)
        return;
    // In list order, not in the order the items were clicked.
    for (int i = 0; i < from->topLevelItemCount();) {
        QTreeWidgetItem* item = from->topLevelItem(i);
        if (!item->isSelected()) {
            ++i;
            continue;
        }
        Append(to, item->text(0), item->data(0, Qt::UserRole).toInt());
        delete from->takeTopLevelItem(i);
    }
    EnableButtons();
}

void CMultiSelectionDlg::EnableButtons()
{
    QTreeWidget* available = AvailableList();
    QTreeWidget* chosen = ChosenList();
    EnableDlgItem(this, kAssign, available && !available->selectedItems().isEmpty());
    EnableDlgItem(this, kRemove, chosen && !chosen->selectedItems().isEmpty());
}

void CMultiSelectionDlg::OnOK()
{
    if (QTreeWidget* chosen = ChosenList(); chosen && ids_) {
        ids_->clear();
        for (int i = 0; i < chosen->topLevelItemCount(); ++i)
            ids_->push_back(chosen->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    }
    EndDialog(IDOK);
}
