#include "dialogs/MoveCopyFilesToDlg.h"

#include "core/DBNotificationHandlers.h"
#include "core/FolderPrompts.h"
#include "core/Options.h"
#include "core/OptionsPanes.h"
#include "core/ProgramHelp.h"
#include "core/ShellUtils.h"
#include "dialogs/CaptionFilterDialogs.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/EntryTree.h"
#include "model/FileOperation.h"
#include "model/VirtualFolder.h"
#include "platform/shell/Shell.h"
#include "platform/ui/DialogTables.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabBar>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <iterator>

namespace {

constexpr int kTabs = 3064, kRemoveHistory = 3063, kDestination = 3062, kNewFolder = 3134, kCollide = 3065,
              kFolders = 100, kHistory = 101;
constexpr int kFolderTab = 0, kHistoryTab = 1;
constexpr char kHistoryValue[] = "HistMCFDestFolder";
constexpr std::int32_t kEntriesModifiedNotice = 16;
constexpr int kHelpTopic = 550;

const DialogItemResource kMoveCopyItems[] = {
    {"SysTabControl32", "", kTabs, 7, 7, 246, 14, dialogstyles::kTab},
    {"SysListView32", "", kHistory, 7, 22, 246, 110, dialogstyles::kTab | WS_BORDER},
    {"Button", "x", kRemoveHistory, 237, 136, 16, 14, dialogstyles::kTab},
    {"Static", "目的地(&D):", -1, 7, 138, 60, 10, dialogstyles::kVisible},
    {"ComboBoxEx32", "", kDestination, 7, 150, 246, 80, dialogstyles::kTab | CBS_DROPDOWN},
    {"Button", "建立資料夾", kNewFolder, 7, 168, 70, 14, dialogstyles::kTab},
    {"Static", "重複的檔案名稱(&N):", -1, 85, 170, 80, 10, dialogstyles::kVisible},
    {"ComboBox", "", kCollide, 168, 168, 85, 60, dialogstyles::kTab | CBS_DROPDOWNLIST},
    {"Button", "確定", IDOK, 93, 190, 50, 14, dialogstyles::kTab | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 148, 190, 50, 14, dialogstyles::kTab},
    {"Button", "說明", IDHELP, 203, 190, 50, 14, dialogstyles::kTab},
};
const DialogResource kMoveCopyDialog = {
    "", 0, 0, 260, 211, DS_SETFONT, "MS Shell Dlg", 8, kMoveCopyItems, std::size(kMoveCopyItems)};

const char* const kCollideChoices[] = {"詢問", "更名", "取代", "略過"};
const char kCopyCaption[] = "複製檔案";                                          // 970
const char kMoveCaption[] = "移動檔案";                                          // 971
const char kNeedDestination[] = "必須輸入一個目標資料夾。";                      // 972
const char kNoAccess[] = "不能存取 \"%s\"。目的地可能不可寫入。\n\n";            // 973
const char kCreateIt[] = "指定的目錄不存在\n\n您想要建立它嗎?";                  // 975
const char kIntoItself[] = "不能將資料夾複製或移動到自身的位置。";               // 625
const char kBadPath[] = "路徑名稱無效。";                                        // 646
const char kNetworkMissing[] = "此時的網路資源不可用或不存在。建立資料夾失敗。"; // 1481
const char kNewFolderName[] = "新資料夾";
const char kRemoveHistoryTip[] = "按一下這裡以移除選取的記錄項目。"; // 1489

QIcon PathIcon(const std::string& path)
{
    return shell::FileTypeIcon(path);
}

// The tree page without the browser's tree: the file system's folders.
class FileSystemFolderTree : public IMoveCopyFolderTree {
public:
    explicit FileSystemFolderTree(QWidget* parent) : model_(new QFileSystemModel(parent)), view_(new QTreeView(parent))
    {
        model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
        model_->setRootPath(QStringLiteral("/"));
        view_->setModel(model_);
        for (int column = 1; column < model_->columnCount(); ++column)
            view_->hideColumn(column);
        view_->header()->hide();
        QObject::connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, view_, [this] {
            if (!selecting_ && selectionChanged)
                selectionChanged();
        });
    }
    QWidget* Widget() override { return view_; }
    std::string SelectedFolder() override
    {
        const QModelIndex current = view_->currentIndex();
        return current.isValid() ? model_->filePath(current).toStdString() : std::string();
    }
    bool Select(const std::string& path) override
    {
        const QModelIndex index = model_->index(QString::fromStdString(path));
        if (!index.isValid())
            return false;
        selecting_ = true;
        view_->setCurrentIndex(index);
        selecting_ = false;
        view_->scrollTo(index);
        return true;
    }
    void ExpandSelected() override { view_->expand(view_->currentIndex()); }

private:
    QFileSystemModel* model_;
    QTreeView* view_;
    bool selecting_ = false;
};
const char kFoldersTab[] = "資料夾";

std::string Format(const char* format, const std::string& text)
{
    std::string out = format;
    const auto mark = out.find("%s");
    if (mark != std::string::npos)
        out.replace(mark, 2, text);
    return out;
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Registering again only replaces the same table.
void RegisterMoveCopyTemplate()
{
    RegisterDialog(DialogsModule(), IDD_MOVE_COPY_FILES_TO, kMoveCopyDialog);
}
[[maybe_unused]] const bool kMoveCopyTemplatesListed = ListDialogTemplates(&RegisterMoveCopyTemplate);

} // namespace

std::string ResolveDestination(const std::string& typed, const std::string& sourceFolder)
{
    const std::string text = Trimmed(typed);
    if (text.empty())
        return {};
    std::filesystem::path path(text);
    if (path.is_relative() && !sourceFolder.empty())
        path = std::filesystem::path(sourceFolder) / path;
    std::string normal = path.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

bool IsInsideFolder(const std::string& destination, const std::string& folder)
{
    if (folder.empty() || destination.empty())
        return false;
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (destination == base)
        return true;
    const std::string prefix = base == "/" ? base : base + "/";
    return destination.compare(0, prefix.size(), prefix) == 0;
}

CMoveCopyFilesToDlg::CMoveCopyFilesToDlg(QWidget* parent, FileOperationRequest* request, CDataManagerContext* context,
                                         COptions* options, const MoveCopyFolderTreeMaker& makeTree, IBrowser* owner)
    : DialogBase(parent), request_(request), owner_(owner), context_(context), options_(options)
{
    RegisterMoveCopyTemplate();
    LoadTemplate(DialogsModule(), IDD_MOVE_COPY_FILES_TO);
    Commands().On(kNewFolder, [this] { CreateNewFolder(); });
    Commands().On(kRemoveHistory, [this] { RemoveSelectedHistory(); });
    if (QWidget* remove = Item(kRemoveHistory))
        remove->setToolTip(QString::fromUtf8(kRemoveHistoryTip));
    // The help file has one topic for the dialog; F1 on any control opens it too.
    ConnectHelpButton(qobject_cast<QAbstractButton*>(Item(IDHELP)), kHelpTopic);
    ControlHelp(this, std::vector<ControlHelpTopic>{}, kHelpTopic);
    // The folder tree shares the history list's place; the tab shows one of them.
    folders_ = makeTree ? makeTree(this, context_, owner) : nullptr;
    if (!folders_)
        folders_ = std::make_unique<FileSystemFolderTree>(this);
    SetDlgCtrlID(folders_->Widget(), kFolders);
    if (QWidget* list = Item(kHistory))
        folders_->Widget()->setGeometry(list->geometry());
    folders_->selectionChanged = [this] { OnTreeSelection(); };
    if (owner_)
        owner_->Attach(this);
    if (auto* tabs = qobject_cast<QTabBar*>(Item(kTabs))) {
        tabs->addTab(QString::fromUtf8(kFoldersTab));
        tabs->addTab(QString::fromUtf8("記錄"));
        QObject::connect(tabs, &QTabBar::currentChanged, this, [this](int tab) { ShowTab(tab); });
    }
    if (QTreeWidget* list = HistoryList()) {
        list->setHeaderHidden(true);
        list->setRootIsDecorated(false);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        QObject::connect(list, &QTreeWidget::itemSelectionChanged, this, [this] {
            QTreeWidget* history = HistoryList();
            EnableDlgItem(this, kRemoveHistory, !history->selectedItems().isEmpty());
            if (QTreeWidgetItem* current = history->currentItem(); current && current->isSelected()) {
                std::error_code error;
                const std::string path = current->text(0).toStdString();
                if (std::filesystem::exists(path, error))
                    SetDestination(path);
            }
        });
        QObject::connect(list, &QTreeWidget::itemDoubleClicked, this, [this] {
            if (HistoryList()->selectedItems().size() == 1)
                OnOK();
        });
    }
}

QTreeWidget* CMoveCopyFilesToDlg::HistoryList()
{
    return qobject_cast<QTreeWidget*>(Item(kHistory));
}

QComboBox* CMoveCopyFilesToDlg::DestinationBox()
{
    return qobject_cast<QComboBox*>(Item(kDestination));
}

// The tree goes before the dialog's children: its model may call it until it is gone.
CMoveCopyFilesToDlg::~CMoveCopyFilesToDlg()
{
    if (owner_)
        owner_->Detach(this);
    folders_.reset();
}

BOOL CMoveCopyFilesToDlg::OnInitDialog()
{
    int collide = 0, tab = 0;
    if (options_) {
        LockedSharedPtr<CMoveCopyOptions> area = options_->GetMoveCopyOptions();
        LockHolder<CMoveCopyOptions> o(area);
        collide = o->collideAction;
        tab = o->tab;
    }
    if (auto* combo = qobject_cast<QComboBox*>(Item(kCollide))) {
        for (const char* choice : kCollideChoices)
            combo->addItem(QString::fromUtf8(choice));
        combo->setCurrentIndex(std::clamp(collide, 0, 3));
    }
    const int operation = request_ ? request_->operation : 0;
    setWindowTitle(QString::fromUtf8(operation == FILEOP_COPY   ? kCopyCaption
                                     : operation == FILEOP_MOVE ? kMoveCaption
                                                                : ""));
    if (request_ && request_->entries && request_->entries->GetCount() > 0)
        sourceFolder_ = std::filesystem::path((*request_->entries)[0]->GetPath()).parent_path().string();
    // The history as stored, newest first; paths gone since are left out.
    QComboBox scratch;
    const std::string key = options_ ? options_->GetKeyPath() : std::string();
    LoadComboBoxExHistory(&scratch, key.c_str(), kHistoryValue);
    history_.clear();
    for (int i = 0; i < scratch.count(); ++i)
        history_.push_back(scratch.itemText(i).toStdString());
    if (QComboBox* box = DestinationBox()) {
        box->clear();
        for (const std::string& path : history_)
            box->addItem(PathIcon(path), QString::fromStdString(path));
        if (box->lineEdit())
            box->lineEdit()->setMaxLength(259);
        box->setCurrentIndex(history_.empty() ? -1 : 0);
        if (history_.empty())
            box->setEditText(QString::fromStdString(sourceFolder_));
    }
    if (QTreeWidget* list = HistoryList()) {
        list->clear();
        for (const std::string& path : history_)
            (new QTreeWidgetItem(list, QStringList{QString::fromStdString(path)}))->setIcon(0, PathIcon(path));
    }
    EnableDlgItem(this, kRemoveHistory, false);
    ShowTab(std::clamp(tab, kFolderTab, kHistoryTab));
    // The tree opens at the last destination, else at the source folder.
    SelectInTree(history_.empty() ? sourceFolder_ : history_.front());
    OnControlNotify(kDestination, CBN_EDITCHANGE);
    EnableDlgItem(this, kNewFolder, !TreeFolder().empty());
    if (QComboBox* box = DestinationBox())
        box->setFocus();
    return FALSE;
}

void CMoveCopyFilesToDlg::ShowTab(int tab)
{
    if (auto* tabs = qobject_cast<QTabBar*>(Item(kTabs)))
        tabs->setCurrentIndex(tab);
    folders_->Widget()->setVisible(tab == kFolderTab);
    if (QWidget* list = Item(kHistory))
        list->setVisible(tab == kHistoryTab);
    if (QWidget* button = Item(kRemoveHistory))
        button->setVisible(tab == kHistoryTab);
}

int CMoveCopyFilesToDlg::CurrentTab()
{
    auto* tabs = qobject_cast<QTabBar*>(Item(kTabs));
    return tabs ? std::max(tabs->currentIndex(), 0) : 0;
}

std::string CMoveCopyFilesToDlg::TreeFolder()
{
    return folders_->SelectedFolder();
}

void CMoveCopyFilesToDlg::SelectInTree(const std::string& path)
{
    std::error_code error;
    if (path.empty() || !std::filesystem::is_directory(path, error) || path == TreeFolder())
        return;
    folders_->Select(path);
}

// A folder chosen in the tree becomes the destination when files can go there; otherwise
// neither OK nor Create Folder has a folder to act on.
void CMoveCopyFilesToDlg::OnTreeSelection()
{
    if (syncing_)
        return;
    const std::string path = TreeFolder();
    RefCountPtr<CVirtualFolder> folder;
    if (!path.empty() && context_)
        context_->CreateFolder(folder, path);
    char reason[5000] = "";
    const bool accepts = folder && folder->IsWritable(reason, sizeof reason);
    syncing_ = true;
    SetDestination(accepts ? path : std::string());
    syncing_ = false;
    EnableDlgItem(this, kNewFolder, accepts);
    EnableDlgItem(this, IDOK, accepts);
}

void CMoveCopyFilesToDlg::OnControlNotify(int id, WORD code)
{
    if (id == kDestination && code == CBN_EDITCHANGE)
        EnableDlgItem(this, IDOK, !Trimmed(GetDestination()).empty());
    if (id == kDestination && code == CBN_SELCHANGE && !syncing_) {
        syncing_ = true;
        SelectInTree(ResolveDestination(GetDestination(), sourceFolder_));
        syncing_ = false;
    }
}

std::string CMoveCopyFilesToDlg::GetDestination()
{
    QComboBox* box = DestinationBox();
    return box ? box->currentText().toStdString() : std::string();
}

void CMoveCopyFilesToDlg::SetDestination(const std::string& path)
{
    QComboBox* box = DestinationBox();
    if (!box)
        return;
    if (path.empty()) {
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    } else {
        int index = box->findText(QString::fromStdString(path), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index < 0) {
            box->insertItem(0, PathIcon(path), QString::fromStdString(path));
            // One path of our own at the top, above the history.
            if (box->count() > static_cast<int>(history_.size()) + 1)
                box->removeItem(1);
            index = 0;
        }
        box->setCurrentIndex(index);
    }
    OnControlNotify(kDestination, CBN_EDITCHANGE);
    OnControlNotify(kDestination, CBN_SELCHANGE);
}

bool CMoveCopyFilesToDlg::CreateNewFolder()
{
    const std::string parent = TreeFolder();
    std::error_code error;
    if (parent.empty() || !std::filesystem::is_directory(parent, error))
        return false;
    std::string path = parent + "/" + kNewFolderName;
    for (int n = 2; std::filesystem::exists(path, error); ++n)
        path = parent + "/" + kNewFolderName + " (" + std::to_string(n) + ")";
    if (!CreateFolderOrReport(path.c_str(), false))
        return false;
    folders_->ExpandSelected();
    SetDestination(path);
    pendingNewFolder_ = true;
    folders_->EditSelectedName();
    return true;
}

bool CMoveCopyFilesToDlg::Update(Observable*, void* hint)
{
    const auto* notice = static_cast<const BrowserNotification*>(hint);
    if (!pendingNewFolder_ || !notice || notice->code != kEntriesModifiedNotice)
        return false;
    DirEntryRefCountPtr entry =
        notice->entries && notice->entries->GetCount() > 0 ? notice->entries->GetAtOrNull(0) : notice->entry;
    if (entry)
        SetDestination(entry->GetPath());
    pendingNewFolder_ = false;
    return true;
}

void CMoveCopyFilesToDlg::RemoveSelectedHistory()
{
    QTreeWidget* list = HistoryList();
    QComboBox* box = DestinationBox();
    if (!list || !box)
        return;
    for (QTreeWidgetItem* item : list->selectedItems()) {
        const std::string path = item->text(0).toStdString();
        history_.erase(std::remove(history_.begin(), history_.end(), path), history_.end());
        const int index = box->findText(item->text(0), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            box->removeItem(index);
        delete item;
    }
    EnableDlgItem(this, kRemoveHistory, !list->selectedItems().isEmpty());
}

void CMoveCopyFilesToDlg::Warn(const std::string& text, UINT icon)
{
    const int operation = request_ ? request_->operation : 0;
    MessageBox(WindowHandle(this), text.c_str(), operation == FILEOP_COPY ? kCopyCaption : kMoveCaption, MB_OK | icon);
    if (QComboBox* box = DestinationBox())
        box->setFocus();
}

bool CMoveCopyFilesToDlg::Validate()
{
    const std::string typed = Trimmed(GetDestination());
    if (typed.empty()) {
        Warn(kNeedDestination, 0);
        return false;
    }
    const std::string destination = ResolveDestination(typed, sourceFolder_);
    if (request_ && request_->entries) {
        for (std::int32_t i = 0; i < request_->entries->GetCount(); ++i) {
            DirEntryRefCountPtr entry = (*request_->entries)[i];
            if (entry && entry->IsContainer() && IsInsideFolder(destination, entry->GetPath())) {
                Warn(kIntoItself, MB_ICONEXCLAMATION);
                return false;
            }
        }
    }
    for (;;) {
        const std::string noAccess = Format(kNoAccess, typed);
        std::error_code error;
        if (std::filesystem::is_directory(destination, error)) {
            RefCountPtr<CVirtualFolder> folder;
            if (context_)
                context_->CreateFolder(folder, destination);
            if (!folder) {
                Warn(std::string(kBadPath) + "\n" + destination, 0);
                return false;
            }
            char reason[5000] = "";
            if (folder->IsWritable(reason, sizeof reason)) {
                if (request_)
                    request_->target = folder;
                return true;
            }
            const int answer = MessageBox(WindowHandle(this), (noAccess + reason).c_str(),
                                          windowTitle().toUtf8().constData(), MB_RETRYCANCEL | MB_ICONEXCLAMATION);
            if (answer == IDRETRY)
                continue;
            return false;
        }
        if (destination.rfind("//", 0) == 0) {
            Warn(kNetworkMissing, MB_ICONWARNING);
            return false;
        }
        const int answer = MessageBox(WindowHandle(this), (noAccess + kCreateIt).c_str(),
                                      windowTitle().toUtf8().constData(), MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES || !CreateFolderOrReport(destination.c_str(), false))
            return false;
    }
}

void CMoveCopyFilesToDlg::OnCancel()
{
    if (options_) {
        LockedSharedPtr<CMoveCopyOptions> area = options_->GetMoveCopyOptions();
        LockHolder<CMoveCopyOptions> o(area);
        o->tab = CurrentTab();
        o->Save();
    }
    DialogBase::OnCancel();
}

void CMoveCopyFilesToDlg::OnOK()
{
    if (!Validate())
        return;
    auto* collide = qobject_cast<QComboBox*>(Item(kCollide));
    if (options_) {
        LockedSharedPtr<CMoveCopyOptions> area = options_->GetMoveCopyOptions();
        LockHolder<CMoveCopyOptions> o(area);
        o->collideAction = collide ? std::max(collide->currentIndex(), 0) : 0;
        o->tab = CurrentTab();
        o->Save();
    }
    // What the user typed goes to the top of the history as it stands resolved; the history
    // saved is the one the dialog showed, less what the user removed from it.
    if (options_)
        RememberTransferDestination(options_->GetKeyPath().c_str(),
                                    ResolveDestination(GetDestination(), sourceFolder_), history_);
    EndDialog(IDOK);
}
