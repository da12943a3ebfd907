#include "browser/SelectItemsDialog.h"

#include "browser/filelist/SelectItemsFileList.h"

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
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <strings.h>

namespace {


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
    // The available list is filtered by the request as the plug-ins' filter says; the chosen
    // list takes plain pictures only.
    available_ = new CSelectItemsFileList(request_, browser_, this, 0);
    SetDlgCtrlID(available_, kAvailable);
    available_->SetRequestFilter([this](CDirEntry& entry) {
        return !request_ || PassesChooseFilter(*request_, entry, extensions::ServiceManager());
    });
    available_->onOpenFolder = [this](const DirEntryRefCountPtr& folder) { ShowFolder(folder->GetPath()); };
    lists->addWidget(available_, 1);
    auto* availableButtons = new QHBoxLayout;
    availableButtons->addWidget(Button("加入(&A)", kAdd, this));
    availableButtons->addWidget(Button("全選(&S)", kSelectAllAvailable, this));
    lists->addLayout(availableButtons);
    selected_ = new CSelectItemsFileList(nullptr, browser_, this, 1);
    SetDlgCtrlID(selected_, kSelected);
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
            if (DirEntryRefCountPtr entry = context->GetEntry(path); entry.GetOrNull())
                chosen.Add(entry);
        selected_->SetEntriesFiltered(chosen);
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

CCXSelectItemsDialog::~CCXSelectItemsDialog()
{
    // Every read is told it is no longer wanted, then waited for without limit.
    ++generation_;
    reads_.ZeroEvent().Wait(INFINITE);
    for (std::thread& reader : readers_)
        if (reader.joinable())
            reader.join();
}

void CCXSelectItemsDialog::ShowFolder(const std::string& path)
{
    // Only the newest read shows its items.
    const unsigned generation = ++generation_;
    reads_.Increment();
    // The handle is made here: a reader only posts to it.
    const HWND window = WindowHandle(this);
    readers_.emplace_back([this, path, generation, window] { ReadFolder(path, generation, window); });
}

void CCXSelectItemsDialog::ReadFolder(std::string path, unsigned generation, HWND window)
{
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    {
        std::lock_guard<std::mutex> guard(readLock_);
        CDirRefTable listed;
        const bool read = context && IsDirectory(path) && context->BrowseFolder(path, nullptr, listed, BrowseSwitches{}) == 0;
        if (read && generation == generation_.load()) {
            std::vector<DirEntryRefCountPtr> entries;
            for (std::int32_t i = 0; i < listed.GetCount(); ++i)
                entries.push_back(listed.GetAtOrNull(i));
            std::sort(entries.begin(), entries.end(), [](const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b) {
                return strcasecmp(a->GetName().c_str(), b->GetName().c_str()) < 0;
            });
            readResults_.RemoveAll();
            for (const DirEntryRefCountPtr& entry : entries)
                readResults_.Add(entry);
            PostMessage(window, kFolderRead, generation, 0);
        }
    }
    reads_.Decrement();
}

LRESULT CCXSelectItemsDialog::WindowProc(Message& message)
{
    if (message.message != kFolderRead)
        return DialogBase::WindowProc(message);
    std::lock_guard<std::mutex> guard(readLock_);
    if (static_cast<unsigned>(message.wParam) == generation_.load()) {
        available_->SetEntriesFiltered(readResults_);
        readResults_.RemoveAll();
    }
    return 0;
}

std::vector<std::string> CCXSelectItemsDialog::Paths(CSelectItemsFileList* list)
{
    CDirRefTable entries;
    list->GetEntries(entries, true);
    std::vector<std::string> paths;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        paths.push_back(entries.GetAtOrNull(i)->GetPath());
    return paths;
}

std::vector<std::string> CCXSelectItemsDialog::AvailablePaths() const
{
    return Paths(available_);
}

std::vector<std::string> CCXSelectItemsDialog::ChosenPaths() const
{
    return Paths(selected_);
}

// Every selected item leaves the chosen list, from the last to the first.
void CCXSelectItemsDialog::RemoveSelected()
{
    CFileListCtrl* list = selected_->GetListCtrl();
    if (!list)
        return;
    CDirRefTable entries;
    selected_->GetEntries(entries, true);
    for (std::int32_t i = entries.GetCount() - 1; i >= 0; --i)
        if (list->IsItemSelected(i))
            entries.RemoveAt(i);
    selected_->SetEntries(entries);
    selected_->ReloadKeepFocus();
}

bool CCXSelectItemsDialog::OnCommand(UINT id)
{
    switch (id) {
    case kAdd: {
        CDirRefTable chosen;
        available_->GetSelectedEntries(chosen);
        selected_->SetEntriesFiltered(chosen);
        return true;
    }
    case kSelectAllAvailable:
        available_->SelectAll();
        return true;
    case kSelectAllSelected:
        selected_->SelectAll();
        return true;
    case kMoveLeft:
        selected_->MoveSelection(true);
        return true;
    case kMoveRight:
        selected_->MoveSelection(false);
        return true;
    case kRemove:
        RemoveSelected();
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
