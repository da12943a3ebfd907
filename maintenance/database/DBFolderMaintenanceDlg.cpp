// The maintenance dialog and the relink dialog: widgets over the node tree and the actions.
#include "maintenance/database/DBFolderMaintenance.h"

#include "catalogue/service/CommunicationLayer.h"
#include "core/DBStatus.h"
#include "core/Formatting.h"
#include "core/ThreadLib.h"
#include "maintenance/database/DBWizard.h"
#include "platform/settings/Registry.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// Posted by the fill's worker with the tree it made.
constexpr UINT kTreeFilled = WM_APP + 1;

constexpr int kMinWidth = 780;
constexpr int kMinHeight = 520;
constexpr const char* kRelinkFailed = "重新連結失敗。請再試。";
constexpr const char* kRelinked = "資料庫資料夾已重新連結至指定的資料夾。";
constexpr const char* kRelinkCaption = "變更資料夾連結";
constexpr const char* kBusyText = "Lumvex 正在蒐集和總結資料庫資訊中，請等待......";

DWORD ReadSize(const std::string& key, const char* name, DWORD fallback)
{
    HKEY handle = nullptr;
    DWORD value = fallback, type = 0, size = sizeof value;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), KEY_READ, &handle) == ERROR_SUCCESS) {
        if (RegQueryValueEx(handle, name, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
            value = fallback;
        RegCloseKey(handle);
    }
    return value;
}

void WriteSize(const std::string& key, const char* name, DWORD value)
{
    HKEY handle = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), KEY_ALL_ACCESS, &handle) != ERROR_SUCCESS)
        return;
    RegSetValueEx(handle, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(handle);
}

QString SizeText(std::int64_t bytes)
{
    char text[64];
    FormatFileSize(bytes, text);
    return QString::fromUtf8(text);
}

QString NodeText(const DBMaintNode& node)
{
    switch (node.image) {
    case kMaintTop: return QStringLiteral("資料庫");
    case kMaintLocalGroup: return QStringLiteral("本機");
    case kMaintRemoteGroup: return QStringLiteral("網路");
    case kMaintRemovableGroup: return QStringLiteral("卸除式");
    case kMaintOfflineGroup: return QStringLiteral("離線媒體");
    case kMaintLocalRoot: return QString::fromStdString(node.root.name + "/");
    default: return QString::fromStdString(node.IsRoot() ? node.root.name : node.folder.name);
    }
}

// The tree's pictures, one for each node kind: the kind (and so an orphan folder or a folder
// with thumbnails) must be seen in the tree, not only known to the dialog.
void DrawFolder(QPainter& p, const QColor& colour)
{
    p.setPen(colour.darker(160));
    p.setBrush(colour);
    p.drawRect(1, 4, 13, 9);
    p.drawRect(1, 2, 5, 2);
}

QIcon DrawNodeIcon(int image)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    switch (image) {
    case kMaintTop: // the catalogue: a stack of records
        p.setPen(QColor(20, 50, 110));
        p.setBrush(QColor(90, 140, 220));
        for (int y : {10, 6, 2})
            p.drawEllipse(2, y, 11, 4);
        break;
    case kMaintLocalGroup:
    case kMaintRemoteGroup:
    case kMaintRemovableGroup:
    case kMaintOfflineGroup:
    case kMaintLocalRoot:
    case kMaintRemoteRoot:
    case kMaintRemovableRoot:
    case kMaintOfflineRoot: {
        // A drive; groups have a second one behind; each kind its own light.
        static const QColor lights[] = {Qt::green, QColor(0, 160, 255), QColor(255, 160, 0), Qt::white};
        const int kind = image <= kMaintRemovableGroup  ? image - kMaintLocalGroup
                         : image <= kMaintRemovableRoot ? image - kMaintLocalRoot
                                                        : 3;
        const bool group = image <= kMaintRemovableGroup || image == kMaintOfflineGroup;
        p.setPen(QColor(60, 60, 60));
        p.setBrush(QColor(190, 190, 190));
        if (group)
            p.drawRect(3, 2, 11, 6);
        p.drawRect(1, 6, 13, 7);
        p.fillRect(11, 10, 2, 2, lights[kind]);
        break;
    }
    default: {
        const bool orphan = image == kMaintOrphan || image == kMaintOrphanThumbs;
        const bool thumbnails = image == kMaintFolderThumbs || image == kMaintOrphanThumbs;
        DrawFolder(p, orphan ? QColor(170, 170, 170) : QColor(240, 200, 80));
        if (thumbnails)
            p.fillRect(5, 6, 6, 5, QColor(40, 90, 200));
        if (orphan) {
            p.setPen(QPen(QColor(220, 0, 0), 2));
            p.drawLine(8, 8, 14, 14);
            p.drawLine(14, 8, 8, 14);
        }
        break;
    }
    }
    // The selected row keeps the picture as it is: a tinted cross would hide what the row is.
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Selected);
    return icon;
}

const QIcon& NodeIcon(int image)
{
    static const std::vector<QIcon> icons = [] {
        std::vector<QIcon> all;
        for (int kind = kMaintTop; kind <= kMaintOfflineRoot; ++kind)
            all.push_back(DrawNodeIcon(kind));
        return all;
    }();
    return icons[static_cast<std::size_t>(std::clamp(image, int(kMaintTop), int(kMaintOfflineRoot)))];
}

QTreeWidgetItem* AddItems(const DBMaintNode& node, QTreeWidgetItem* item)
{
    item->setText(0, NodeText(node));
    item->setIcon(0, NodeIcon(node.image));
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
    item->setData(0, Qt::UserRole + 1, node.image);
    for (const auto& child : node.children)
        AddItems(*child, new QTreeWidgetItem(item));
    return item;
}

// The catalogue's share of thumbnails as a pie: magenta slice for the thumbnail cache.
class PieChart : public QWidget {
public:
    PieChart(const DBMaintSummary& summary, QWidget* parent) : QWidget(parent), summary_(summary)
    {
        setMinimumSize(160, 120);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0, 0, -1, -11);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(128, 0, 128));
        painter.drawEllipse(box.translated(0, 10));
        painter.setBrush(QColor(0, 0, 255));
        painter.drawEllipse(box);
        // Qt measures angles counter-clockwise from three o'clock in sixteenths of a degree;
        // the slice starts at the left middle.
        const int span = static_cast<int>(summary_.share * 360 * 16);
        painter.setBrush(QColor(255, 0, 255));
        painter.drawPie(box, 180 * 16, span);
    }

private:
    const DBMaintSummary& summary_;
};

} // namespace

// ---- Relink

CDBFolderRebindDlg::CDBFolderRebindDlg(CDBCommunicationLayer& layer, CLocalDatabase& db, const CDBFolderRec& folder,
                                       QWidget* parent)
    : QDialog(parent), layer_(layer), db_(db), folder_(folder)
{
    setWindowTitle(QStringLiteral("資料夾連結"));
    fields_.assign(5, std::string());
    fields_[0] = folder.name;
    ResultArray<CDBFolderRootRec> roots;
    if (layer.GetFolderRootList(&db, &roots) == DB_SERVICE_SUCCESS)
        for (const CDBFolderRootRec& root : roots)
            if (root.folderRootId == folder.folderRootId)
                fields_[1] = root.systemPath;
    layer.GetFolderPath(&db, folder.folderId, &fields_[4]);
    auto* grid = new QGridLayout(this);
    const char* labels[] = {"名稱:", "路徑:", "磁碟標籤:", "序號:", "目標:"};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), this), i, 0);
        grid->addWidget(new QLabel(QString::fromStdString(fields_[i]), this), i, 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("目前的連結無效，因為目標資料夾不存在。"), this), 5, 0, 1, 2);
    auto* change = new QPushButton(QStringLiteral("變更連結"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    grid->addWidget(change, 6, 0);
    grid->addWidget(cancel, 6, 1);
    connect(change, &QPushButton::clicked, this, [this] { OnChangeLink(); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
}

void CDBFolderRebindDlg::OnChangeLink()
{
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("瀏覽資料夾"));
    if (chosen.isEmpty())
        return; // the picker was cancelled: the dialog stays open
    ChangeLinkTo(chosen.toStdString());
}

void CDBFolderRebindDlg::ChangeLinkTo(const std::string& target)
{
    const bool relinked = RebindFolderChecked(layer_, db_, folder_, target);
    QMessageBox box(QMessageBox::Information, QString::fromUtf8(kRelinkCaption),
                    QString::fromUtf8(relinked ? kRelinked : kRelinkFailed), QMessageBox::Ok, this);
    box.exec();
    done(relinked ? QDialog::Accepted : 0);
}

// ---- Maintenance dialog

CDBFolderMaintenance::CDBFolderMaintenance(const std::string& catalogueFolder, CDBCommunicationLayer& layer,
                                           const std::string& registryKey, QWidget* parent)
    : QDialog(parent), folder_(catalogueFolder), key_(registryKey), layer_(layer)
{
    if (!folder_.empty())
        db_ = std::make_unique<CLocalDatabase>(folder_, &layer.GetProtocols());
    setWindowTitle(QStringLiteral("資料庫維護"));
    setMinimumSize(kMinWidth, kMinHeight);
    resize(std::max<int>(kMinWidth, int(ReadSize(key_, "DBMaintWidth", kMinWidth))),
           std::max<int>(kMinHeight, int(ReadSize(key_, "DBMaintHeight", kMinHeight))));

    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    pie_ = new PieChart(summary_, this);
    counts_ = new QLabel(this);
    busy_ = new QLabel(QString::fromUtf8(kBusyText), this);
    const char* names[] = {"移除縮圖", "移除所有目錄資訊", "移除孤立的資料夾", "變更連結", "最佳化"};
    auto* actions = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        buttons_[i] = new QPushButton(QString::fromUtf8(names[i]), this);
        actions->addWidget(buttons_[i]);
    }
    auto* close = new QPushButton(QStringLiteral("關閉"), this);
    auto* summaryBox = new QVBoxLayout;
    summaryBox->addWidget(counts_);
    summaryBox->addWidget(pie_, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(tree_, 2);
    top->addLayout(summaryBox, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(busy_, 1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(actions);
    layout->addLayout(bottom);

    connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(buttons_[0], &QPushButton::clicked, this,
            [this] { Ask("將刪除此資料夾及其子資料夾的縮圖。完整的維護請使用最佳化精靈。", "移除縮圖", &CDBFolderMaintenance::DoRemoveThumbnails); });
    connect(buttons_[1], &QPushButton::clicked, this,
            [this] { Ask("將移除此資料夾及其子資料夾的所有目錄資訊和縮圖（不刪除檔案）。", "移除所有目錄資訊", &CDBFolderMaintenance::DoRemoveAll); });
    connect(buttons_[2], &QPushButton::clicked, this,
            [this] { Ask("將移除此資料夾下所有孤立的資料夾的目錄資訊。", "移除孤立的資料夾", &CDBFolderMaintenance::DoRemoveOrphans); });
    connect(buttons_[3], &QPushButton::clicked, this, [this] { OnChangeLink(); });
    connect(buttons_[4], &QPushButton::clicked, this, [this] { OnOptimise(); });
    connect(close, &QPushButton::clicked, this, [this] { accept(); });
    self_ = WindowHandle(this);
    RestartTreeFill();
}

CDBFolderMaintenance::~CDBFolderMaintenance()
{
    StopFill();
    WriteSize(key_, "DBMaintWidth", DWORD(width()));
    WriteSize(key_, "DBMaintHeight", DWORD(height()));
}

void CDBFolderMaintenance::RestartTreeFill()
{
    if (!db_ || fillThread_)
        return;
    tree_->clear();
    top_.reset();
    SetBusy(true);
    closing_ = false;
    fillThread_ = ThreadLib::CreateThread(&CDBFolderMaintenance::FillTreeThread, this);
    if (!fillThread_ || !ThreadLib::StartThread(fillThread_)) {
        fillThread_ = 0;
        SetBusy(false);
    }
}

unsigned CDBFolderMaintenance::FillTreeThread(void* self)
{
    auto* dialog = static_cast<CDBFolderMaintenance*>(self);
    // The worker has its own handle: a CLocalDatabase serves one thread at a time.
    CLocalDatabase db(dialog->folder_, &dialog->layer_.GetProtocols());
    std::shared_ptr<DBMaintNode> top = FillMaintenanceTree(dialog->layer_, db, dialog->closing_);
    // The dialog joins this thread before it goes. When it goes before the message is
    // delivered, the message is dropped with it and the tree is freed with the message.
    PostMessage(dialog->self_, kTreeFilled, 0, std::make_unique<PayloadOf<std::shared_ptr<DBMaintNode>>>(top));
    return 0;
}

LRESULT CDBFolderMaintenance::WindowProc(Message& message)
{
    if (message.message == kTreeFilled)
        if (auto* top = message.PayloadAs<std::shared_ptr<DBMaintNode>>())
            TreeFilled(*top);
    return 0;
}

void CDBFolderMaintenance::TreeFilled(std::shared_ptr<DBMaintNode> top)
{
    if (fillThread_) {
        ThreadLib::WaitForThreadEnd(fillThread_, 0xFFFFFFFFu);
        fillThread_ = 0;
    }
    if (closing_)
        return;
    top_ = std::move(top);
    Rebuild();
    SetBusy(false);
}

void CDBFolderMaintenance::Rebuild()
{
    tree_->clear();
    if (top_) {
        QTreeWidgetItem* item = AddItems(*top_, new QTreeWidgetItem(tree_));
        tree_->expandItem(item);
        for (int i = 0; i < item->childCount(); ++i)
            tree_->expandItem(item->child(i));
        tree_->setCurrentItem(item);
    }
    RefreshSummary();
    UpdateButtons();
}

void CDBFolderMaintenance::RefreshSummary()
{
    summary_ = MeasureCatalogueFolder(folder_);
    summary_.items = top_ ? top_->CountBelow() : 0;
    std::int32_t thumbnails = 0;
    if (db_ && layer_.GetThumbnailCount(db_.get(), &thumbnails, 1) == DB_SERVICE_SUCCESS)
        summary_.thumbnails = thumbnails;
    counts_->setText(QStringLiteral("項目: %1\n縮圖: %2\n目錄資訊: %3\n縮圖快取: %4\n總計: %5")
                         .arg(summary_.items)
                         .arg(summary_.thumbnails)
                         .arg(SizeText(summary_.informationSize), SizeText(summary_.thumbnailSize),
                              SizeText(summary_.totalSize)));
    pie_->update();
}

DBMaintNode* CDBFolderMaintenance::SelectedNode() const
{
    QTreeWidgetItem* item = tree_->currentItem();
    return item ? reinterpret_cast<DBMaintNode*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

void CDBFolderMaintenance::UpdateButtons()
{
    if (fillThread_ || closing_)
        return;
    DBMaintNode* node = SelectedNode();
    for (int i = 0; i < 3; ++i)
        buttons_[i]->setEnabled(node != nullptr);
    buttons_[3]->setEnabled(node && node->IsOrphan());
}

void CDBFolderMaintenance::SetBusy(bool on)
{
    busy_->setVisible(on);
    for (QPushButton* button : buttons_)
        button->setEnabled(!on);
    if (!on)
        UpdateButtons();
}

void CDBFolderMaintenance::Ask(const char* text, const char* caption, void (CDBFolderMaintenance::*action)())
{
    if (QMessageBox::question(this, QString::fromUtf8(caption), QString::fromUtf8(text)) == QMessageBox::Yes)
        (this->*action)();
}

void CDBFolderMaintenance::DoRemoveThumbnails()
{
    if (DBMaintNode* node = SelectedNode()) {
        RemoveThumbnails(layer_, *db_, node);
        refresh_ = true;
        Rebuild();
    }
}

void CDBFolderMaintenance::DoRemoveAll()
{
    if (DBMaintNode* node = SelectedNode()) {
        RemoveAllInformation(layer_, *db_, node);
        restart_ = true;
        Rebuild();
    }
}

void CDBFolderMaintenance::DoRemoveOrphans()
{
    if (DBMaintNode* node = SelectedNode()) {
        RemoveOrphanFolders(layer_, *db_, node);
        restart_ = true;
        Rebuild();
    }
}

void CDBFolderMaintenance::OnChangeLink()
{
    DBMaintNode* node = SelectedNode();
    if (!node || !node->IsOrphan())
        return;
    CDBFolderRebindDlg dialog(layer_, *db_, node->folder, this);
    if (dialog.exec() == QDialog::Accepted) {
        restart_ = true;
        RestartTreeFill();
    }
}

void CDBFolderMaintenance::OnOptimise()
{
    CDBWizard wizard(folder_, key_);
    if (wizard.RunOptimizeWizard(this, nullptr)) {
        if (wizard.RestartNeeded())
            restart_ = true;
        RestartTreeFill();
    }
}

void CDBFolderMaintenance::StopFill()
{
    closing_ = true;
    if (fillThread_) {
        ThreadLib::WaitForThreadEnd(fillThread_, 0xFFFFFFFFu);
        fillThread_ = 0;
    }
}

void CDBFolderMaintenance::closeEvent(QCloseEvent* event)
{
    StopFill();
    QDialog::closeEvent(event);
}

void CDBFolderMaintenance::reject()
{
    accept();
}

void CDBFolderMaintenance::accept()
{
    // The fill stops at its next folder; the dialog ends once it has.
    StopFill();
    QDialog::accept();
}
