// The association list: one row per decoder format with its tick, and the "Other" types.

#include "photoeditor/FileAssociations.h"

#include "photoeditor/Utilities.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum : int {
    IDD_FILE_TYPES = 109,
    IDC_TYPE_LIST = 2128,
    IDC_SELECT_ALL = 2050,
    IDC_REMOVE_ALL = 2046,
    IDC_OTHER = 2068,
    IDC_OTHER_TYPES = 2097,
};

QString Id(int id)
{
    return QString::number(id);
}

} // namespace

bool RunFileTypesDialog(QWidget* owner, const std::vector<DecoderFormat>& formats, AssociationChoices& choices)
{
    QDialog dialog(owner);
    dialog.setObjectName(Id(IDD_FILE_TYPES));
    dialog.setWindowTitle(QString::fromUtf8("檔案類型"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* group = new QGroupBox(QString::fromUtf8("影像檔案類型"), &dialog);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(new QLabel(
        QString::fromUtf8("勾選的檔案類型會以 %1 開啟。").arg(QString::fromUtf8(kPhotoEditorProductName)), group));
    auto* list = new QTreeWidget(group);
    list->setObjectName(Id(IDC_TYPE_LIST));
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setHeaderLabels({QString::fromUtf8("格式"), QString::fromUtf8("描述"), QString::fromUtf8("副檔名")});
    list->header()->resizeSection(0, 75);
    list->header()->resizeSection(1, 150);
    list->header()->resizeSection(2, 140);
    for (std::size_t i = 0; i < formats.size(); ++i) {
        QString extensions;
        for (const std::string& extension : formats[i].extensions)
            extensions += " " + QString::fromStdString(extension);
        auto* item = new QTreeWidgetItem(list, {QString::fromStdString(formats[i].shortName),
                                                QString::fromStdString(formats[i].longName), extensions});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, i < choices.ticked.size() && choices.ticked[i] ? Qt::Checked : Qt::Unchecked);
    }
    groupLayout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    auto* selectAll = new QPushButton(QString::fromUtf8("全選"), group);
    selectAll->setObjectName(Id(IDC_SELECT_ALL));
    auto* removeAll = new QPushButton(QString::fromUtf8("全部移除"), group);
    removeAll->setObjectName(Id(IDC_REMOVE_ALL));
    buttons->addWidget(selectAll);
    buttons->addWidget(removeAll);
    buttons->addStretch();
    groupLayout->addLayout(buttons);
    auto* otherRow = new QHBoxLayout;
    auto* other = new QCheckBox(QString::fromUtf8("其他"), group);
    other->setObjectName(Id(IDC_OTHER));
    other->setChecked(choices.other);
    auto* otherText = new QLineEdit(QString::fromStdString(choices.otherText), group);
    otherText->setObjectName(Id(IDC_OTHER_TYPES));
    otherRow->addWidget(other);
    otherRow->addWidget(otherText);
    groupLayout->addLayout(otherRow);
    layout->addWidget(group);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(box);

    auto tickAll = [list](Qt::CheckState state) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setCheckState(0, state);
    };
    QObject::connect(selectAll, &QPushButton::clicked, &dialog, [tickAll] { tickAll(Qt::Checked); });
    QObject::connect(removeAll, &QPushButton::clicked, &dialog, [tickAll] { tickAll(Qt::Unchecked); });
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, &dialog, [](QTreeWidgetItem* item) {
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    QObject::connect(otherText, &QLineEdit::textEdited, &dialog, [other] { other->setChecked(true); });
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choices.ticked.assign(formats.size(), false);
    for (int i = 0; i < list->topLevelItemCount() && i < static_cast<int>(formats.size()); ++i)
        choices.ticked[static_cast<std::size_t>(i)] = list->topLevelItem(i)->checkState(0) == Qt::Checked;
    choices.other = other->isChecked();
    choices.otherText = otherText->text().toStdString();
    return true;
}
