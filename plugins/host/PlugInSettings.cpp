#include "plugins/host/PlugInSettings.h"

#include "platform/files/Paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <strings.h>

namespace {

struct PageKind {
    PlugInManager::FamilyIndex family;
    DWORD flag;
    const char* caption;
    const char* group;
    bool order;
    int helpId;
    const char* icon; // the theme's name of the rows' icon: modules carry no icons here
};

// The pages in the order the sheet shows them.
constexpr PageKind kPages[] = {
    {PlugInManager::kDecoder, LVX_FAMILY_DECODER, "圖檔解碼", "圖檔解碼外掛程式", true, 711, "image-x-generic"},
    {PlugInManager::kEncoder, LVX_FAMILY_ENCODER, "圖檔編碼", "圖檔編碼外掛程式", true, 721, "document-save"},
    {PlugInManager::kArchive, LVX_FAMILY_ARCHIVE, "壓縮檔", "解壓縮外掛程式", true, 731, "package-x-generic"},
    {PlugInManager::kCamera, LVX_FAMILY_CAMERA, "相機", "數位相機外掛程式", false, 741, "camera-photo"},
    {PlugInManager::kCommand, LVX_FAMILY_COMMAND, "指令", "指令擴充外掛程式", false, 751, "system-run"},
    {PlugInManager::kPane, LVX_FAMILY_PANE, "新增窗格", "新增窗格外掛程式", false, 761, "view-sidetree"},
};

QString Q(const char* text)
{
    return QString::fromUtf8(text);
}

template <class W> W* Named(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    SetDlgCtrlID(widget, id);
    return widget;
}

// The theme's icon, else the style's plain file icon.
QIcon RowIcon(const PageKind& kind)
{
    return QIcon::fromTheme(Q(kind.icon), QApplication::style()->standardIcon(QStyle::SP_FileIcon));
}

PlugIn* PlugInOf(QTreeWidgetItem* item)
{
    return item ? static_cast<PlugIn*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

QString ListText(PlugIn* plugIn, int column)
{
    char text[512] = {};
    PlugInListText request{column, text, sizeof text};
    plugIn->GetListText(request);
    return QString::fromUtf8(text);
}

bool ListedBefore(PlugIn* a, PlugIn* b)
{
    if (a->GetOrder() != b->GetOrder())
        return a->GetOrder() < b->GetOrder();
    return strcasecmp(a->GetFileName().c_str(), b->GetFileName().c_str()) < 0;
}

constexpr int kSettingsHelpTopic = 700;

} // namespace

// ---- The family pages -------------------------------------------------------------------------

PlugInSettingsPage::PlugInSettingsPage(PlugInManager& manager, int row, PlugInHelpCallback help)
    : PropertyPage(kPages[row].caption), manager_(manager), row_(row), help_(std::move(help)),
      helpTable_{{6716, 701}, {6710, kPages[row].helpId}, {6714, 712}, {6715, 713}, {0, 0}}
{
    const PageKind& kind = kPages[row_];
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(Q(kind.group), this);
    auto* groupLayout = new QVBoxLayout(group);
    list_ = Named(new QTreeWidget(group), 6710);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setIconSize(QSize(16, 16));
    QStringList headers{Q("外掛程式名稱"), Q("說明")};
    if (kind.order)
        headers << Q("檔案類型");
    list_->setHeaderLabels(headers);
    groupLayout->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    properties_ = Named(new QPushButton(Q("內容(&P)..."), group), 6711);
    helpButton_ = Named(new QPushButton(Q("外掛程式說明(&H)"), group), 6723);
    buttons->addWidget(properties_);
    buttons->addWidget(helpButton_);
    if (kind.order) {
        up_ = Named(new QPushButton(Q("上移(&U)"), group), 6714);
        down_ = Named(new QPushButton(Q("下移(&D)"), group), 6715);
        buttons->addWidget(up_);
        buttons->addWidget(down_);
    }
    groupLayout->addLayout(buttons);
    layout->addWidget(group);
    auto* folderRow = new QHBoxLayout;
    folder_ = Named(new QLineEdit(this), 6716);
    folder_->setReadOnly(true);
    auto* browse = Named(new QPushButton(Q("瀏覽(&B)..."), this), 6717);
    folderRow->addWidget(folder_);
    folderRow->addWidget(browse);
    layout->addLayout(folderRow);
    if (kind.family == PlugInManager::kCamera)
        layout->addWidget(new QLabel(Q("較舊的數位相機請至製造商的網站取得相機外掛程式。"), this));

    for (QPushButton* button : {properties_, helpButton_, up_, down_})
        if (button)
            button->setEnabled(false);
    connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        // A check box takes effect at once.
        if (PlugIn* plugIn = PlugInOf(item))
            plugIn->SetEnabled(item->checkState(0) == Qt::Checked);
        UpdateButtons();
    });
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { ShowFocusedDialog(); });
    connect(properties_, &QPushButton::clicked, this, [this] { ShowFocusedDialog(); });
    connect(helpButton_, &QPushButton::clicked, this, [this] { ShowFocusedHelp(); });
    if (up_) {
        connect(up_, &QPushButton::clicked, this, [this] { MoveFocused(-1); });
        connect(down_, &QPushButton::clicked, this, [this] { MoveFocused(1); });
    }
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(this, Q("指定外掛程式資料夾"), folder_->text());
        if (!chosen.isEmpty())
            ChangeFolder(chosen.toStdString());
    });
}

BOOL PlugInSettingsPage::OnSetActive()
{
    if (!filled_)
        Fill();
    return TRUE;
}

void PlugInSettingsPage::Fill()
{
    filled_ = true;
    folder_->setText(QString::fromUtf8(manager_.GetPrivateFolder().c_str()));
    Table<PlugIn> snapshot;
    manager_.GetFamilySnapshot(kPages[row_].family, snapshot);
    const QSignalBlocker block(list_);
    const QIcon icon = RowIcon(kPages[row_]);
    for (std::int32_t i = 0; i < snapshot.GetCount(); ++i) {
        PlugIn* plugIn = snapshot[i];
        auto* item = new QTreeWidgetItem(list_);
        item->setIcon(0, icon);
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(plugIn)));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, plugIn->IsEnabled() ? Qt::Checked : Qt::Unchecked);
        item->setText(0, ListText(plugIn, 0));
        item->setText(1, ListText(plugIn, 2));
        if (kPages[row_].order)
            item->setText(2, ListText(plugIn, 3));
    }
    for (int c = 0; c < list_->columnCount(); ++c)
        list_->resizeColumnToContents(c);
    if (kPages[row_].order)
        SortRows();
    if (list_->topLevelItemCount() > 0)
        list_->setCurrentItem(list_->topLevelItem(0));
    UpdateButtons();
}

void PlugInSettingsPage::SortRows()
{
    QTreeWidgetItem* current = list_->currentItem();
    const QSignalBlocker block(list_);
    std::vector<QTreeWidgetItem*> items;
    while (list_->topLevelItemCount() > 0)
        items.push_back(list_->takeTopLevelItem(0));
    std::stable_sort(items.begin(), items.end(),
                     [](QTreeWidgetItem* a, QTreeWidgetItem* b) { return ListedBefore(PlugInOf(a), PlugInOf(b)); });
    for (QTreeWidgetItem* item : items)
        list_->addTopLevelItem(item);
    if (current)
        list_->setCurrentItem(current);
}

PlugIn* PlugInSettingsPage::Focused() const
{
    return PlugInOf(list_->currentItem());
}

void PlugInSettingsPage::UpdateButtons()
{
    PlugIn* plugIn = Focused();
    const int index = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
    const bool enabled = plugIn && plugIn->IsEnabled();
    properties_->setEnabled(enabled && (plugIn->GetFlags() & PlugIn::kHasDialog));
    helpButton_->setEnabled(enabled && (plugIn->GetFlags() & PlugIn::kHasHelp));
    if (up_) {
        up_->setEnabled(index > 0);
        down_->setEnabled(index >= 0 && index < list_->topLevelItemCount() - 1);
    }
}

void PlugInSettingsPage::MoveFocused(int step)
{
    QTreeWidgetItem* item = list_->currentItem();
    if (!item || !kPages[row_].order)
        return;
    const int index = list_->indexOfTopLevelItem(item);
    QTreeWidgetItem* neighbour = list_->topLevelItem(index + step);
    if (!neighbour)
        return;
    PlugIn* moved = PlugInOf(item);
    PlugIn* other = PlugInOf(neighbour);
    moved->SetOrder(static_cast<WORD>(moved->GetOrder() + step));
    other->SetOrder(static_cast<WORD>(other->GetOrder() - step));
    SortRows();
    list_->scrollToItem(item);
    UpdateButtons();
}

void PlugInSettingsPage::ShowFocusedDialog()
{
    PlugIn* plugIn = Focused();
    if (!plugIn || !plugIn->IsEnabled() || !(plugIn->GetFlags() & PlugIn::kHasDialog))
        return;
    plugIn->ShowPlugInDialog(this);
    // The plug-in's settings may change what it describes.
    plugIn->Load();
    plugIn->FreeInfo();
    plugIn->Load();
    if (QTreeWidgetItem* item = list_->currentItem()) {
        const QSignalBlocker block(list_);
        item->setText(1, ListText(plugIn, 2));
        if (kPages[row_].order)
            item->setText(2, ListText(plugIn, 3));
    }
}

void PlugInSettingsPage::ShowFocusedHelp()
{
    PlugIn* plugIn = Focused();
    if (plugIn && plugIn->IsEnabled() && (plugIn->GetFlags() & PlugIn::kHasHelp))
        plugIn->Help(this, 1, 0);
}

void PlugInSettingsPage::OnHelp()
{
    if (help_)
        help_(this, HELP_CONTEXT, kSettingsHelpTopic);
}

void PlugInSettingsPage::ShowControlHelp(QWidget* control)
{
    if (help_)
        help_(control ? control : this, HELP_WM_HELP, HelpTableData(helpTable_));
}

void PlugInSettingsPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowControlHelp(focusWidget());
        return;
    }
    PropertyPage::keyPressEvent(event);
}

// The controls without menus of their own leave the request to the page, which asks about
// the control under the pointer.
void PlugInSettingsPage::contextMenuEvent(QContextMenuEvent* event)
{
    ShowControlHelp(childAt(event->pos()));
}

void PlugInSettingsPage::ChangeFolder(const std::string& folder)
{
    manager_.SetPrivateFolder(folder);
    folder_->setText(QString::fromUtf8(manager_.GetPrivateFolder().c_str()));
    MessageBox(nullptr, "重新啟動應用程式後更改才能生效。", "外掛程式設定值", MB_OK);
}

BOOL PlugInSettingsPage::OnApply()
{
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        if (PlugIn* plugIn = PlugInOf(item))
            plugIn->SetEnabled(item->checkState(0) == Qt::Checked);
    }
    manager_.WriteInfoCaches(static_cast<int>(kPages[row_].flag));
    return PropertyPage::OnApply();
}

std::unique_ptr<PropertySheet> MakePlugInSettingsSheet(PlugInManager& manager, QWidget* parent,
                                                       PlugInHelpCallback help, int mask)
{
    auto sheet = std::make_unique<PropertySheet>("外掛程式設定值", parent);
    sheet->ShowHelpButton();
    for (int row = 0; row < static_cast<int>(std::size(kPages)); ++row)
        if (static_cast<DWORD>(mask) & kPages[row].flag)
            sheet->AddPage(new PlugInSettingsPage(manager, row, help));
    if (sheet->PageCount() == 0)
        return nullptr;
    return sheet;
}

int ShowPlugInOptionsSheet(PlugInManager& manager, QWidget* parent, PlugInHelpCallback help, int mask)
{
    std::unique_ptr<PropertySheet> sheet = MakePlugInSettingsSheet(manager, parent, std::move(help), mask);
    if (!sheet)
        return -1;
    const int result = sheet->DoModal();
    manager.SortTables();
    return result;
}

// ---- The quarantine dialog ----------------------------------------------------------------------

PlugInQuarantineDialog::PlugInQuarantineDialog(PlugInManager& manager, QWidget* parent)
    : QDialog(parent), manager_(manager)
{
    setWindowTitle(Q("隔離檔案"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Q("下列檔案導致一個外掛程式產生錯誤，已被隔離於 QOR 資料庫。"), this));
    list_ = Named(new QTreeWidget(this), 6724);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setHeaderLabels({Q("檔名"), Q("路徑")});
    layout->addWidget(list_);
    remove_ = Named(new QPushButton(Q("移除(&R)"), this), 6725);
    enable_ = Named(new QCheckBox(Q("啟動隔離功能(&E)"), this), 6726);
    auto* ok = Named(new QPushButton(Q("確定"), this), 1);
    auto* cancel = Named(new QPushButton(Q("取消"), this), 2);
    auto* row = new QHBoxLayout;
    row->addWidget(remove_);
    row->addWidget(enable_);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);

    PlugInQuarantine& quarantine = manager_.GetQuarantine();
    quarantine.Reload();
    for (const std::string& path : quarantine.GetFiles()) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, QString::fromUtf8(std::string(files::FileName(path)).c_str()));
        item->setText(1, QString::fromUtf8(files::ParentPath(path).c_str()));
        item->setData(0, Qt::UserRole, QString::fromUtf8(path.c_str()));
    }
    if (list_->topLevelItemCount() > 0) {
        list_->resizeColumnToContents(0);
        list_->resizeColumnToContents(1);
    }
    enable_->setChecked(quarantine.IsEnabled());
    UpdateRemove();
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateRemove(); });
    connect(remove_, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(ok, &QPushButton::clicked, this, [this] {
        Store();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PlugInQuarantineDialog::UpdateRemove()
{
    remove_->setEnabled(list_->selectedItems().size() == 1);
}

void PlugInQuarantineDialog::RemoveSelected()
{
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.size() != 1)
        return;
    manager_.GetQuarantine().RemoveFile(selected[0]->data(0, Qt::UserRole).toString().toStdString());
    delete selected[0];
    UpdateRemove();
}

void PlugInQuarantineDialog::Store()
{
    manager_.GetQuarantine().Store(enable_->isChecked());
}

// ---- The fault dialog -----------------------------------------------------------------------------

PlugInFaultDialog::PlugInFaultDialog(PlugInManager& manager, PlugIn& plugIn, QWidget* parent)
    : QDialog(parent), manager_(manager), plugIn_(plugIn)
{
    setWindowTitle(Q("外掛程式發生無法復原的錯誤"));
    auto* layout = new QVBoxLayout(this);
    auto* path = Named(new QLabel(QString::fromUtf8(plugIn.GetPath().c_str()), this), 6718);
    path->setTextFormat(Qt::PlainText);
    path->setWordWrap(true);
    const QString text = Q("%1 偵測到此外掛程式發生無法復原的錯誤，外掛程式已被終止執行。")
                             .arg(QString::fromUtf8(manager.GetProductName().c_str()));
    auto* message = Named(new QLabel(text, this), 6719);
    message->setTextFormat(Qt::PlainText);
    layout->addWidget(path);
    layout->addWidget(message);
    layout->addWidget(new QLabel(Q("為避免出現其他問題，您是否要停用此外掛程式？"), this));
    forever_ = Named(new QCheckBox(Q("永遠停用(&P)"), this), 6720);
    layout->addWidget(forever_);
    auto* row = new QHBoxLayout;
    auto* yes = Named(new QPushButton(Q("是(&Y)"), this), 1);
    auto* no = Named(new QPushButton(Q("否(&N)"), this), 2);
    row->addStretch();
    row->addWidget(yes);
    row->addWidget(no);
    layout->addLayout(row);
    connect(yes, &QPushButton::clicked, this, [this] {
        AnswerYes();
        accept();
    });
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
}

void PlugInFaultDialog::AnswerYes()
{
    plugIn_.SetEnabled(false);
    plugIn_.Unload();
    if (forever_->isChecked())
        manager_.WriteInfoCaches(PlugInManager::kAllFamilies);
}

bool RunPlugInFaultDialog(PlugInManager& manager, PlugIn& plugIn)
{
    PlugInFaultDialog dialog(manager, plugIn);
    dialog.exec();
    return true;
}

int PlugInManager::ShowOptionsSheet(HINSTANCE, QWidget* parent,
                                    std::function<void(QWidget* window, int command, std::uintptr_t data)> help,
                                    int mask)
{
    return ShowPlugInOptionsSheet(*this, parent, std::move(help), mask);
}

void PlugInManager::ShowQuarantineDialog(QWidget* parent)
{
    PlugInQuarantineDialog dialog(*this, parent);
    dialog.exec();
}
