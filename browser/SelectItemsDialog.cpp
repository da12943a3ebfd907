#include "browser/SelectItemsDialog.h"

#include "core/DBNotificationHandlers.h"
#include "model/DataManagerContext.h"
#include "model/VirtualFolder.h"
#include "platform/shell/Shell.h"
#include "plugins/extensions/ExtensionServices.h"
#include "plugins/host/PlugInManager.h"

#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <strings.h>

namespace {

constexpr int kPathRole = Qt::UserRole;

QString Q(const char* text)
{
    return QString::fromUtf8(text);
}

// The text after the last dot of the path's file name; empty without one.
std::string ExtensionOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

QPushButton* Button(const char* text, int id, QWidget* parent)
{
    auto* button = new QPushButton(Q(text), parent);
    SetDlgCtrlID(button, id);
    return button;
}

bool IsDirectory(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

} // namespace

bool PassesChooseFilter(const CxChooseRequest& request, CDirEntry& entry, PlugInManager* encoders)
{
    if (!request.applyFilter || !request.filter)
        return true;
    const uint32_t flags = request.filter->flags;
    const std::string path = entry.GetPath();
    const std::string extension = ExtensionOf(path);
    const bool container = entry.IsContainer(true);
    if ((flags & LVX_CX_CHOOSE_NO_ROOTS) && entry.IsVolumeRoot())
        return false;
    if ((flags & LVX_CX_CHOOSE_NO_FOLDERS) && container)
        return false;
    if ((flags & LVX_CX_CHOOSE_NO_FILES) && !container)
        return false;
    if ((flags & LVX_CX_CHOOSE_PICTURES_ONLY) && !entry.IsImage())
        return false;
    if ((flags & LVX_CX_CHOOSE_ENCODABLE_ONLY) &&
        (extension.empty() || !encoders || !encoders->FindEncoderByExtension(extension.c_str(), nullptr)))
        return false;
    if ((flags & LVX_CX_CHOOSE_NO_READ_ONLY) && entry.IsReadOnly())
        return false;
    if ((flags & LVX_CX_CHOOSE_BMP_JPG_ONLY) && request.filter->value != 0 &&
        strcasecmp(extension.c_str(), "bmp") != 0 && strcasecmp(extension.c_str(), "jpg") != 0)
        return false;
    return true;
}

CCXSelectItemsDialog::CCXSelectItemsDialog(QWidget* parent, IBrowser* browser, CxChooseRequest* request)
    : DialogBase(parent), browser_(browser), request_(request)
{
    // A title given, even an empty one, replaces the dialog's own.
    setWindowTitle(request_ && request_->title ? QString::fromUtf8(request_->title) : Q("選擇物件"));
    auto* layout = new QHBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    SetDlgCtrlID(tabs, kTabs);
    folderModel_ = new QFileSystemModel(this);
    folderModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    folderModel_->setRootPath(QStringLiteral("/"));
    folders_ = new QTreeView(tabs);
    SetDlgCtrlID(folders_, kFolders);
    folders_->setModel(folderModel_);
    for (int column = 1; column < folderModel_->columnCount(); ++column)
        folders_->hideColumn(column);
    folders_->header()->hide();
    tabs->addTab(folders_, Q("資料夾"));
    layout->addWidget(tabs, 1);

    auto* lists = new QVBoxLayout;
    available_ = new QListWidget(this);
    SetDlgCtrlID(available_, kAvailable);
    available_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lists->addWidget(available_, 1);
    auto* availableButtons = new QHBoxLayout;
    availableButtons->addWidget(Button("加入(&A)", kAdd, this));
    availableButtons->addWidget(Button("全選(&S)", kSelectAllAvailable, this));
    lists->addLayout(availableButtons);
    selected_ = new QListWidget(this);
    SetDlgCtrlID(selected_, kSelected);
    selected_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lists->addWidget(selected_, 1);
    auto* selectedButtons = new QHBoxLayout;
    selectedButtons->addWidget(Button("左移(&L)", kMoveLeft, this));
    selectedButtons->addWidget(Button("右移(&R)", kMoveRight, this));
    selectedButtons->addWidget(Button("移除(&M)", kRemove, this));
    selectedButtons->addWidget(Button("全選(&E)", kSelectAllSelected, this));
    lists->addLayout(selectedButtons);
    auto* box = new QDialogButtonBox(this);
    box->addButton(Button("確定", IDOK, box), QDialogButtonBox::AcceptRole);
    box->addButton(Button("取消", IDCANCEL, box), QDialogButtonBox::RejectRole);
    lists->addWidget(box);
    layout->addLayout(lists, 2);

    connect(folders_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { ShowFolder(folderModel_->filePath(index).toStdString()); });
    connect(available_, &QListWidget::itemDoubleClicked, this, [this] { OnCommand(kAdd); });
}

BOOL CCXSelectItemsDialog::OnInitDialog()
{
    const std::string start = StartFolder();
    if (!start.empty()) {
        const QModelIndex index = folderModel_->index(QString::fromStdString(start));
        folders_->setCurrentIndex(index);
        folders_->scrollTo(index);
        ShowFolder(start);
    }
    // The paths the plug-in shows as already chosen: those that name pictures.
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    if (context && request_ && request_->chosen) {
        CDirRefTable chosen;
        for (const std::string& path : extensions::ReadPathList(request_->chosen))
            if (DirEntryRefCountPtr entry = context->GetEntry(path); entry.GetOrNull() && entry->IsImage())
                chosen.Add(entry);
        AddEntries(selected_, chosen);
    }
    return TRUE;
}

std::string CCXSelectItemsDialog::StartFolder() const
{
    if (browser_) {
        DirEntryRefCountPtr folder;
        browser_->GetCurrentFolder(&folder);
        if (folder.GetOrNull() && IsDirectory(folder->GetPath()))
            return folder->GetPath();
    }
    const std::string pictures = shell::GetSpecialFolder(shell::SpecialFolder::Pictures);
    return IsDirectory(pictures) ? pictures : shell::GetSpecialFolder(shell::SpecialFolder::Home);
}

void CCXSelectItemsDialog::ShowFolder(const std::string& path)
{
    available_->clear();
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    if (!context || !IsDirectory(path))
        return;
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(path, error))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    PlugInManager* encoders = extensions::ServiceManager();
    CDirRefTable entries;
    for (const std::string& name : names) {
        DirEntryRefCountPtr entry = context->GetEntry(path == "/" ? "/" + name : path + "/" + name);
        if (entry.GetOrNull() && (!request_ || PassesChooseFilter(*request_, *entry.Get(), encoders)))
            entries.Add(entry);
    }
    AddEntries(available_, entries);
}

void CCXSelectItemsDialog::AddEntries(QListWidget* list, const CDirRefTable& entries)
{
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        CDirEntry* entry = entries.GetAtOrNull(i).Get();
        if (!entry)
            continue;
        const std::string path = entry->GetPath();
        auto* item = new QListWidgetItem(QString::fromStdString(entry->GetName()), list);
        item->setData(kPathRole, QString::fromStdString(path));
        item->setToolTip(QString::fromStdString(path));
    }
}

std::vector<std::string> CCXSelectItemsDialog::AvailablePaths() const
{
    std::vector<std::string> paths;
    for (int i = 0; i < available_->count(); ++i)
        paths.push_back(available_->item(i)->data(kPathRole).toString().toStdString());
    return paths;
}

std::vector<std::string> CCXSelectItemsDialog::ChosenPaths() const
{
    std::vector<std::string> paths;
    for (int i = 0; i < selected_->count(); ++i)
        paths.push_back(selected_->item(i)->data(kPathRole).toString().toStdString());
    return paths;
}

void CCXSelectItemsDialog::MoveSelected(int step)
{
    // Each selected item moves one place, the one nearest the end of the move first, and an
    // item never passes another selected one.
    const int count = selected_->count();
    std::vector<int> rows;
    for (int i = 0; i < count; ++i)
        if (selected_->item(i)->isSelected())
            rows.push_back(i);
    if (step > 0)
        std::reverse(rows.begin(), rows.end());
    int limit = step < 0 ? 0 : count - 1;
    for (int row : rows) {
        if (row == limit) {
            limit -= step;
            continue;
        }
        QListWidgetItem* item = selected_->takeItem(row);
        selected_->insertItem(row + step, item);
        item->setSelected(true);
    }
}

bool CCXSelectItemsDialog::OnCommand(UINT id)
{
    switch (id) {
    case kAdd:
        for (int i = 0; i < available_->count(); ++i) {
            QListWidgetItem* item = available_->item(i);
            if (item->isSelected())
                selected_->addItem(item->clone());
        }
        return true;
    case kSelectAllAvailable:
        available_->selectAll();
        return true;
    case kSelectAllSelected:
        selected_->selectAll();
        return true;
    case kMoveLeft:
        MoveSelected(-1);
        return true;
    case kMoveRight:
        MoveSelected(1);
        return true;
    case kRemove:
        for (QListWidgetItem* item : selected_->selectedItems())
            delete item;
        return true;
    default:
        return DialogBase::OnCommand(id);
    }
}

int CCXSelectItemsDialog::DoModal()
{
    const int result = DialogBase::DoModal();
    if (result != IDOK || !request_)
        return result;
    request_->result = extensions::MakePathList(ChosenPaths());
    return request_->result ? IDOK : IDABORT;
}

int32_t RunSelectItemsDialog(IBrowser* browser, CxChooseRequest* request)
{
    if (!request)
        return LVX_CXP_ERROR;
    request->result = nullptr;
    if (!browser || !browser->GetDataContext())
        return LVX_CXP_ERROR;
    CCXSelectItemsDialog dialog(static_cast<QWidget*>(request->parent), browser, request);
    switch (dialog.DoModal()) {
    case IDOK:
        return 0;
    case IDCANCEL:
        return -6;
    default:
        return LVX_CXP_ERROR;
    }
}
