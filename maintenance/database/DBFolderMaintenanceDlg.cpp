// The maintenance dialog and the relink dialog: widgets over the node tree and the actions.
#include "maintenance/database/DBFolderMaintenance.h"

#include "catalogue/service/CommunicationLayer.h"
#include "core/DBStatus.h"
#include "core/FolderPrompts.h"
#include "core/Formatting.h"
#include "core/PathUtils.h"
#include "core/ProgramHelp.h"
#include "core/ThreadLib.h"
#include "maintenance/database/DBWizard.h"
#include "maintenance/database/DBWizardResources.h"
#include "model/FolderIdentity.h"
#include "platform/settings/Registry.h"
#include "platform/ui/Dialogs.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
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

// The dialog's controls, by the ids its help and its tests know them by.
enum : int {
    IDC_MAINT_TREE = 6364,
    IDC_MAINT_REMOVE_THUMBNAILS = 6375,
    IDC_MAINT_REMOVE_ALL = 6377,
    IDC_MAINT_REMOVE_ORPHANS = 6379,
    IDC_MAINT_CHANGE_LINK = 6380,
    IDC_MAINT_OPTIMISE = 6381,
    IDC_MAINT_INFORMATION_BOX = 6382,
    IDC_MAINT_THUMBNAILS_BOX = 6383,
    IDC_MAINT_COUNTS = 6384,
    IDC_MAINT_INFORMATION_LEGEND = 6389,
    IDC_MAINT_PIE = 6390,
    IDC_MAINT_BUSY = 6392,
    IDC_MAINT_THUMBNAILS_LEGEND = 6393,
    IDC_MAINT_HELP = 11020,
};

// The pop-up help of the controls.
constexpr ControlHelpTopic kControlTopics[] = {
    {IDC_MAINT_TREE, 4601},        {IDC_MAINT_REMOVE_THUMBNAILS, 4602},
    {IDC_MAINT_REMOVE_ALL, 4603},  {IDC_MAINT_REMOVE_ORPHANS, 4604},
    {IDC_MAINT_CHANGE_LINK, 4605}, {IDC_MAINT_OPTIMISE, 4606},
    {IDC_MAINT_COUNTS, 4607},      {IDC_MAINT_PIE, 4607},
};

// The legend's colours, as the pie draws them.
const QColor kInformationColour(0, 0, 255);
const QColor kThumbnailColour(255, 0, 255);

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

// The legend's pictures: the catalogue's records and a strip of thumbnails.
QIcon LegendIcon(bool thumbnails)
{
    if (!thumbnails)
        return NodeIcon(kMaintTop);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(60, 60, 60));
    for (int x : {1, 6, 11}) {
        p.setBrush(QColor(250, 250, 250));
        p.drawRect(x, 4, 4, 7);
        p.fillRect(x + 1, 6, 3, 4, QColor(40, 90, 200));
    }
    return QIcon(pixmap);
}

// A box filled with the colour of its share of the pie.
QLabel* LegendBox(const QColor& colour, int id, QWidget* parent)
{
    auto* box = new QLabel(parent);
    box->setFixedSize(14, 14);
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, colour);
    box->setPalette(palette);
    box->setFrameShape(QFrame::Box);
    SetDlgCtrlID(box, id);
    return box;
}

QToolButton* LegendButton(bool thumbnails, int id, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(LegendIcon(thumbnails));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    SetDlgCtrlID(button, id);
    return button;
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
        painter.setBrush(kInformationColour);
        painter.drawEllipse(box);
        // Qt measures angles counter-clockwise from three o'clock in sixteenths of a degree;
        // the slice starts at the left middle.
        const int span = static_cast<int>(summary_.share * 360 * 16);
        painter.setBrush(kThumbnailColour);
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
    ShowLinkInformation();
    auto* grid = new QGridLayout(this);
    const char* labels[] = {"名稱:", "路徑:", "磁碟標籤:", "序號:", "目標:"};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), this), i, 0);
        auto* field = new QLabel(QString::fromStdString(fields_[i]), this);
        SetDlgCtrlID(field, 6396 + i);
        grid->addWidget(field, i, 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("目前的連結無效，因為目標資料夾不存在。"), this), 5, 0, 1, 2);
    auto* change = new QPushButton(QStringLiteral("變更連結"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetDlgCtrlID(change, 6395);
    SetDlgCtrlID(cancel, IDOK);
    grid->addWidget(change, 6, 0);
    grid->addWidget(cancel, 6, 1);
    connect(change, &QPushButton::clicked, this, [this] { OnChangeLink(); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
}

// Name, the root's path, the label and serial number of the volume mounted there (none when
// the root's volume is not mounted: the path then lies on another volume), and the target.
void CDBFolderRebindDlg::ShowLinkInformation()
{
    fields_.assign(5, std::string());
    fields_[0] = folder_.name;
    ResultArray<CDBFolderRootRec> roots;
    if (layer_.GetFolderRootList(&db_, &roots) == DB_SERVICE_SUCCESS)
        for (const CDBFolderRootRec& root : roots)
            if (root.folderRootId == folder_.folderRootId)
                fields_[1] = root.systemPath;
    files::VolumeInfo volume;
    if (!fields_[1].empty() && GetFolderModelVolumes().GetVolumeInfo(fields_[1], &volume) == ERROR_SUCCESS &&
        volume.root == fields_[1]) {
        char serial[16] = {};
        // Most of this system's file systems give no serial: none is shown then.
        if (volume.serial != 0)
            std::snprintf(serial, sizeof serial, "%04X:%04X", unsigned(volume.serial >> 16),
                          unsigned(volume.serial & 0xFFFF));
        fields_[2] = volume.label;
        fields_[3] = serial;
    }
    layer_.GetFolderPath(&db_, folder_.folderId, &fields_[4]);
}

void CDBFolderRebindDlg::OnChangeLink()
{
    char chosen[MAX_PATH] = {};
    std::strncpy(chosen, fields_[4].c_str(), sizeof chosen - 1);
    if (!BrowseForFolderPath(WindowHandle(this), chosen, "瀏覽資料夾", false))
        return; // the picker was cancelled: the dialog stays open
    ChangeLinkTo(chosen);
}

void CDBFolderRebindDlg::ChangeLinkTo(const std::string& target)
{
    const bool relinked = RebindFolderChecked(layer_, db_, folder_, target);
    MessageBox(WindowHandle(this), relinked ? kRelinked : kRelinkFailed, kRelinkCaption, MB_OK | MB_ICONINFORMATION);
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
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    SetDlgCtrlID(tree_, IDC_MAINT_TREE);
    pie_ = new PieChart(summary_, this);
    SetDlgCtrlID(pie_, IDC_MAINT_PIE);
    counts_ = new QLabel(this);
    SetDlgCtrlID(counts_, IDC_MAINT_COUNTS);
    busy_ = new QLabel(QString::fromUtf8(kBusyText), this);
    SetDlgCtrlID(busy_, IDC_MAINT_BUSY);
    const struct {
        const char* text;
        int id;
        UINT tip;
    } actions[] = {{"移除縮圖", IDC_MAINT_REMOVE_THUMBNAILS, IDS_TIP_REMOVE_THUMBNAILS},
                   {"移除所有目錄資訊", IDC_MAINT_REMOVE_ALL, IDS_TIP_REMOVE_ALL},
                   {"移除孤立的資料夾", IDC_MAINT_REMOVE_ORPHANS, IDS_TIP_REMOVE_ORPHANS},
                   {"變更連結", IDC_MAINT_CHANGE_LINK, IDS_TIP_CHANGE_LINK},
                   {"最佳化", IDC_MAINT_OPTIMISE, 0}};
    auto* actionRow = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        buttons_[i] = new QPushButton(QString::fromUtf8(actions[i].text), this);
        SetDlgCtrlID(buttons_[i], actions[i].id);
        if (actions[i].tip)
            buttons_[i]->setToolTip(QString::fromStdString(DBWizardText(actions[i].tip)));
        actionRow->addWidget(buttons_[i]);
    }
    auto* close = new QPushButton(QStringLiteral("關閉"), this);
    SetDlgCtrlID(close, IDOK);
    auto* help = new QPushButton(QStringLiteral("說明"), this);
    SetDlgCtrlID(help, IDC_MAINT_HELP);
    auto* legend = new QGridLayout;
    legend->addWidget(LegendBox(kInformationColour, IDC_MAINT_INFORMATION_BOX, this), 0, 0);
    legend->addWidget(LegendButton(false, IDC_MAINT_INFORMATION_LEGEND, this), 0, 1);
    legend->addWidget(new QLabel(QStringLiteral("目錄資訊"), this), 0, 2);
    legend->addWidget(LegendBox(kThumbnailColour, IDC_MAINT_THUMBNAILS_BOX, this), 1, 0);
    legend->addWidget(LegendButton(true, IDC_MAINT_THUMBNAILS_LEGEND, this), 1, 1);
    legend->addWidget(new QLabel(QStringLiteral("縮圖快取"), this), 1, 2);
    legend->setColumnStretch(2, 1);
    auto* summaryBox = new QVBoxLayout;
    summaryBox->addWidget(counts_);
    summaryBox->addWidget(pie_, 1);
    summaryBox->addLayout(legend);
    auto* top = new QHBoxLayout;
    top->addWidget(tree_, 2);
    top->addLayout(summaryBox, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(busy_, 1);
    bottom->addWidget(help);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(actionRow);
    layout->addLayout(bottom);

    connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { OnTreeRightClick(at); });
    connect(buttons_[0], &QPushButton::clicked, this, [this] { OnRemoveThumbnails(); });
    connect(buttons_[1], &QPushButton::clicked, this, [this] { OnRemoveAll(); });
    connect(buttons_[2], &QPushButton::clicked, this, [this] { OnRemoveOrphans(); });
    connect(buttons_[3], &QPushButton::clicked, this, [this] { OnChangeLink(); });
    connect(buttons_[4], &QPushButton::clicked, this, [this] { OnOptimise(); });
    connect(close, &QPushButton::clicked, this, [this] { accept(); });
    ConnectHelpButton(help, kHelpTopic);
    ControlHelp(this, kControlTopics);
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
    // The sizes and the thumbnails need no tree: they show while the fill runs.
    RefreshSummary();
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

QTreeWidgetItem* CDBFolderMaintenance::ItemOf(const DBMaintNode* node) const
{
    const quintptr key = reinterpret_cast<quintptr>(node);
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).value<quintptr>() == key)
            return *it;
    return nullptr;
}

void CDBFolderMaintenance::Rebuild(const DBMaintNode* select)
{
    // The nodes the user opened stay open; removed ones are simply not found again.
    std::set<quintptr> expanded;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if ((*it)->isExpanded())
            expanded.insert((*it)->data(0, Qt::UserRole).value<quintptr>());
    const bool refill = expanded.empty();
    // The items still point at nodes a removal may have freed: nothing may ask the selection
    // about them while they go.
    const QSignalBlocker quiet(tree_);
    tree_->clear();
    if (top_) {
        QTreeWidgetItem* item = AddItems(*top_, new QTreeWidgetItem(tree_));
        for (QTreeWidgetItemIterator it(tree_); *it; ++it)
            if (expanded.count((*it)->data(0, Qt::UserRole).value<quintptr>()))
                (*it)->setExpanded(true);
        if (refill) {
            tree_->expandItem(item);
            for (int i = 0; i < item->childCount(); ++i)
                tree_->expandItem(item->child(i));
        }
        QTreeWidgetItem* current = select ? ItemOf(select) : nullptr;
        tree_->setCurrentItem(current ? current : item);
        tree_->scrollToItem(tree_->currentItem());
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

bool CDBFolderMaintenance::Ask(const char* text, const char* caption)
{
    return MessageBox(WindowHandle(this), text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CDBFolderMaintenance::OnRemoveThumbnails()
{
    if (SelectedNode() && Ask("將刪除此資料夾及其子資料夾的縮圖。完整的維護請使用最佳化精靈。", "移除縮圖"))
        DoRemoveThumbnails();
}

void CDBFolderMaintenance::OnRemoveAll()
{
    if (SelectedNode() && Ask("將移除此資料夾及其子資料夾的所有目錄資訊和縮圖（不刪除檔案）。", "移除所有目錄資訊"))
        DoRemoveAll();
}

void CDBFolderMaintenance::OnRemoveOrphans()
{
    if (SelectedNode() && Ask("將移除此資料夾下所有孤立的資料夾的目錄資訊。", "移除孤立的資料夾"))
        DoRemoveOrphans();
}

void CDBFolderMaintenance::DoRemoveThumbnails()
{
    if (DBMaintNode* node = SelectedNode()) {
        RemoveThumbnails(layer_, *db_, node);
        refresh_ = true;
        Rebuild(node);
        tree_->setFocus();
    }
}

void CDBFolderMaintenance::DoRemoveAll()
{
    if (DBMaintNode* node = SelectedNode()) {
        DBMaintNode* neighbour = NodeToSelectAfterRemoval(node);
        const bool gone = RemoveAllInformation(layer_, *db_, node);
        restart_ = true;
        Rebuild(gone ? neighbour : node);
        tree_->setFocus();
    }
}

void CDBFolderMaintenance::DoRemoveOrphans()
{
    if (DBMaintNode* node = SelectedNode()) {
        DBMaintNode* neighbour = NodeToSelectAfterRemoval(node);
        const bool gone = RemoveOrphanFolders(layer_, *db_, node);
        restart_ = true;
        Rebuild(gone ? neighbour : node);
        tree_->setFocus();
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

// The node under the pointer becomes the selection, and its menu offers what the buttons do;
// relinking only for an orphan folder.
void CDBFolderMaintenance::OnTreeRightClick(const QPoint& at)
{
    if (fillThread_ || closing_)
        return;
    QTreeWidgetItem* item = tree_->itemAt(at);
    if (!item)
        return;
    tree_->setCurrentItem(item);
    QMenu menu(this);
    if (!BuildMenuPopup(menu, FindMenu(DBWizardModule(), IDR_MAINTENANCE_MENU), 0))
        return;
    const DBMaintNode* node = SelectedNode();
    if (!node || !node->IsOrphan()) {
        const QList<QAction*> items = menu.actions();
        for (auto it = items.end() - std::min<qsizetype>(2, items.size()); it != items.end(); ++it)
            menu.removeAction(*it);
    }
    if (QAction* chosen = menu.exec(tree_->viewport()->mapToGlobal(at)))
        RunCommand(chosen->data().toUInt());
}

void CDBFolderMaintenance::RunCommand(UINT id)
{
    switch (id) {
    case ID_MAINT_REMOVE_THUMBNAILS:
        OnRemoveThumbnails();
        break;
    case ID_MAINT_REMOVE_ALL:
        OnRemoveAll();
        break;
    case ID_MAINT_REMOVE_ORPHANS:
        OnRemoveOrphans();
        break;
    case ID_MAINT_CHANGE_LINK:
        OnChangeLink();
        break;
    default:
        break;
    }
}

void CDBFolderMaintenance::contextMenuEvent(QContextMenuEvent* event)
{
    QWidget* control = childAt(event->pos());
    if (const int topic = control ? FindControlHelpTopic(control, kControlTopics) : 0)
        OpenProgramHelp(topic);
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
