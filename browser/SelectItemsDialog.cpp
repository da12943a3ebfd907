#include "browser/SelectItemsDialog.h"

#include "browser/BrowserOptionAccess.h"

#include "browser/filelist/SelectItemsFileList.h"
#include "browser/trees/BaseCategoryTreeCtrl.h"
#include "browser/trees/BaseFolderTreeCtrl.h"
#include "browser/viewfilter/ViewFilter.h"

#include "core/DBNotificationHandlers.h"
#include "core/DBRecords.h"
#include "core/Options.h"
#include "core/OptionsPanes.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "imageview/ImageView.h"
#include "model/Category.h"
#include "model/DataManagerContext.h"
#include "model/EntryTree.h"
#include "model/FolderTree.h"
#include "model/VirtualFolder.h"
#include "platform/shell/Shell.h"
#include "plugins/extensions/ExtensionServices.h"
#include "plugins/host/PlugInManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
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

// The catalogue's rating field and the query operators the category browse uses.
constexpr int kRatingGroup = 2;
constexpr int kRatingTag = 21;
constexpr std::int32_t kEquals = 1;
constexpr std::int32_t kOneOf = 8;
// Query kinds of a category browse (the catalogue adds its own category bit).
constexpr std::uint16_t kQueryUncategorized = 0x8;
constexpr std::uint16_t kQueryAssetType = 0x200;
constexpr std::uint16_t kQueryMatchAll = 0x4;
constexpr std::uint16_t kQuerySubCategories = 0x2;
constexpr int kPreviewId = 0xFFFF;
// The image view's layout that fits the picture into the window.
constexpr int kFitLayout = 4;

std::string LowDecimal(std::int64_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(static_cast<std::uint64_t>(value) & 0xFFFFFFFFu));
    return text;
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

CSelectItemsDialog::CSelectItemsDialog(const CxChooseRequest* request, IBrowser* browser, QWidget* parent)
    : DialogBase(parent), browser_(browser), request_(request)
{
    setWindowTitle(Q("選擇物件"));
    auto* layout = new QHBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs_ = tabs;
    SetDlgCtrlID(tabs, kTabs);
    // The dialog's own folder model over the catalogue context's top folder, so that the
    // catalogue's and the virtual folders show as in the browser's own tree.
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    if (DirEntryRefCountPtr root = context ? context->GetEntry(kRootFolderPath) : DirEntryRefCountPtr()) {
        const FolderTreeListing listing = ReadFolderTreeListing(browser_->GetOptions());
        folderModel_ =
            std::make_unique<DataManager::CFolderTree>(root, context, listing.showArchives, 1, listing.showHidden);
        folders_ = new CBaseFolderTreeCtrl(this, folderModel_.get(), nullptr, 7, tabs);
        SetDlgCtrlID(folders_, kFolders);
        previousNotifyWindow_ = folderModel_->SetNotifyWindow(folders_->Handle());
        folders_->Create();
        folders_->selectionChanged = [this](CBaseTreeCtrl::Item item, void*, int) { OnFolderTreeSelection(item); };
        tabs->addTab(folders_, Q("資料夾"));
    } else {
        tabs->addTab(new QWidget(tabs), Q("資料夾"));
    }
    // The category page exists when the window's catalogue has a category tree to show.
    CCategoryManager* manager = context ? context->GetCategoryManager() : nullptr;
    if (CCategoryTree* tree = manager ? manager->LoadCategoryTree(0) : nullptr) {
        categories_ = new CBaseCategoryTreeCtrl(this, tree, nullptr, kCategoryStyleBrowsing, tabs);
        SetDlgCtrlID(categories_, kCategories);
        if (categories_->Populate()) {
            tabs->addTab(categories_, Q("分類"));
            categories_->expandToDepth(0);
            connect(categories_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                    [this] { OnCategorySelection(); });
        } else {
            delete categories_;
            categories_ = nullptr;
        }
    }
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
    availableButtons->addWidget(Button("檢視(&V)", kViewAvailable, this));
    lists->addLayout(availableButtons);
    selected_ = new CSelectItemsFileList(nullptr, browser_, this, 1);
    SetDlgCtrlID(selected_, kSelected);
    lists->addWidget(selected_, 1);
    auto* selectedButtons = new QHBoxLayout;
    selectedButtons->addWidget(Button("左移(&L)", kMoveLeft, this));
    selectedButtons->addWidget(Button("右移(&R)", kMoveRight, this));
    selectedButtons->addWidget(Button("移除(&M)", kRemove, this));
    selectedButtons->addWidget(Button("全選(&E)", kSelectAllSelected, this));
    selectedButtons->addWidget(Button("檢視(&W)", kViewSelected, this));
    lists->addLayout(selectedButtons);
    auto* box = new QDialogButtonBox(this);
    box->addButton(Button("確定", IDOK, box), QDialogButtonBox::AcceptRole);
    box->addButton(Button("取消", IDCANCEL, box), QDialogButtonBox::RejectRole);
    lists->addWidget(box);
    layout->addLayout(lists, 2);

    // The buttons follow the lists' selections while the user works.
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, [this] { UpdateButtons(); });
    idle->start(100);
    UpdateButtons();
}

void CSelectItemsDialog::UpdateButtons()
{
    CDirRefTable chosen, kept;
    available_->GetSelectedEntries(chosen);
    selected_->FilterEntries(chosen, kept);
    EnableDlgItem(this, kAdd, kept.GetCount() > 0);
    EnableSelectionButtons(selected_, this, kRemove, kMoveLeft, kMoveRight);
    EnableDlgItem(this, kViewSelected, selected_->GetFocusedItemEntry().GetOrNull() != nullptr);
    DirEntryRefCountPtr focused = available_->GetFocusedItemEntry();
    // The preview shows still pictures only: not archives, nor formats a decoder reads as
    // motion or sound.
    EnableDlgItem(this, kViewAvailable,
                  focused.GetOrNull() && focused->IsImage() && !focused->IsArchive() && !focused->IsDecoderFormat());
}

BOOL CSelectItemsDialog::OnInitDialog()
{
    // The owner's folder tree follows the dialog's browses until the dialog goes.
    auto* context = dynamic_cast<DataManager::CDataManagerContext*>(browser_ ? browser_->GetDataContext() : nullptr);
    if (DataManager::CFolderTree* tree = context ? context->GetFolderTree() : nullptr)
        Attach(tree);
    const std::string start = StartFolder();
    if (start.empty())
        return TRUE;
    // The start folder is selected in the tree, and its items are read.
    DirEntryRefCountPtr folder =
        browser_ && browser_->GetDataContext() ? browser_->GetDataContext()->GetEntry(start) : DirEntryRefCountPtr();
    if (!folder) {
        ShowFolder(start);
        return TRUE;
    }
    if (folders_)
        folders_->RevealEntry(folder);
    CDirRefTable folders;
    folders.Add(folder);
    BrowseFolders(folders, 0);
    return TRUE;
}

void CSelectItemsDialog::GetChosenPaths(std::vector<std::string>& paths) const
{
    paths = ChosenPaths();
}

CCXSelectItemsDialog::CCXSelectItemsDialog(QWidget* parent, IBrowser* browser, CxChooseRequest* request)
    : CSelectItemsDialog(request, browser, parent), record_(request)
{
    // A title given, even an empty one, replaces the dialog's own.
    if (record_ && record_->title)
        setWindowTitle(QString::fromUtf8(record_->title));
}

BOOL CCXSelectItemsDialog::OnInitDialog()
{
    const BOOL result = CSelectItemsDialog::OnInitDialog();
    // The paths the caller shows as already chosen: those that name pictures.
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    if (context && record_ && record_->chosen) {
        CDirRefTable chosen;
        for (const std::string& path : extensions::ReadPathList(record_->chosen))
            if (DirEntryRefCountPtr entry = context->GetEntry(path); entry.GetOrNull())
                chosen.Add(entry);
        Selected()->SetEntriesFiltered(chosen);
    }
    return result;
}

std::string CSelectItemsDialog::StartFolder() const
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

std::string CCXSelectItemsDialog::StartFolder() const
{
    if (!browser_)
        return CSelectItemsDialog::StartFolder();
    CDirRefTable folders;
    std::vector<CCategory> categories;
    std::vector<CCalendarDateRange> ranges;
    browser_->GetFilterSelection(folders, categories, ranges);
    if (auto first = folders.GetAtOrNull(0))
        return first->GetPath();
    return FixedDefaultFolder(browser_->GetOptions(), browser_->GetDataContext());
}

CSelectItemsDialog::~CSelectItemsDialog()
{
    // The trees stop being our observers' sources before the lists and trees go.
    ClearObservers();
    // The model's threads call the tree: the tree leaves the model, and goes, before the model.
    if (folders_) {
        folders_->DetachFromModel();
        folderModel_->SetNotifyWindow(previousNotifyWindow_);
        delete folders_;
        folders_ = nullptr;
    }
    // Every read is told it is no longer wanted, then waited for without limit.
    ++generation_;
    reads_.ZeroEvent().Wait(INFINITE);
    for (std::thread& reader : readers_)
        if (reader.joinable())
            reader.join();
}

void CSelectItemsDialog::ShowFolder(const std::string& path)
{
    // Only the newest read shows its items.
    const unsigned generation = ++generation_;
    reads_.Increment();
    // The handle is made here: a reader only posts to it.
    const HWND window = WindowHandle(this);
    readers_.emplace_back([this, path, generation, window] { ReadFolder(path, generation, window); });
}

void CSelectItemsDialog::ReadFolder(std::string path, unsigned generation, HWND window)
{
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    {
        std::lock_guard<std::mutex> guard(readLock_);
        CDirRefTable listed;
        const bool read =
            context && IsDirectory(path) && context->BrowseFolder(path, nullptr, listed, BrowseSwitches{}) == 0;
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

LRESULT CSelectItemsDialog::WindowProc(Message& message)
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

std::vector<std::string> CSelectItemsDialog::Paths(CSelectItemsFileList* list)
{
    CDirRefTable entries;
    list->GetEntries(entries, true);
    std::vector<std::string> paths;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        paths.push_back(entries.GetAtOrNull(i)->GetPath());
    return paths;
}

std::vector<std::string> CSelectItemsDialog::AvailablePaths() const
{
    return Paths(available_);
}

std::vector<std::string> CSelectItemsDialog::ChosenPaths() const
{
    return Paths(selected_);
}

// Every selected item leaves the chosen list, from the last to the first.
void CSelectItemsDialog::RemoveSelected()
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

bool CSelectItemsDialog::OnCommand(UINT id)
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
    case kViewAvailable:
        ViewFocused(available_);
        return true;
    case kViewSelected:
        ViewFocused(selected_);
        return true;
    default:
        return DialogBase::OnCommand(id);
    }
}

void CSelectItemsDialog::ShowPage(int tab)
{
    tabs_->setCurrentIndex(tab);
}

CDataManagerContext* CSelectItemsDialog::GetDataContext()
{
    return browser_ ? browser_->GetDataContext() : nullptr;
}

COptions* CSelectItemsDialog::GetOptions()
{
    return browser_ ? browser_->GetOptions() : nullptr;
}

void CSelectItemsDialog::BrowseFolders(const CDirRefTable& folders, int)
{
    DirEntryRefCountPtr folder = folders.GetAtOrNull(0);
    if (!folder)
        return;
    // The owner's folder tree hears where the dialog browses, as it hears its window's browses.
    CDirRefTable browsed;
    browsed.Add(folder);
    BrowserNotification notice;
    notice.code = kBrowsedFolders;
    notice.entries = &browsed;
    Notify(&notice);
    ShowFolder(folder->GetPath());
}

void CSelectItemsDialog::OnFolderTreeSelection(CBaseTreeCtrl::Item item)
{
    DirEntryRefCountPtr folder = folders_ && item ? folders_->GetItemEntry(item) : DirEntryRefCountPtr();
    if (!folder)
        return;
    CDirRefTable folders;
    folders.Add(folder);
    BrowseFolders(folders, 0);
}

void CSelectItemsDialog::OnCategorySelection()
{
    CBaseCategoryTreeCtrl::Item item = categories_ ? categories_->GetTargetItem() : nullptr;
    if (!item)
        return;
    std::vector<CCategory> chosen;
    std::vector<int> ratings;
    int special = 0;
    if (CBaseCategoryTreeCtrl::Node* node = categories_->GetItemNode(item)) {
        if (CCategory* category = CCategoryTree::GetNodeCategory(node))
            chosen.push_back(*category);
    } else if (CCategoryTreeBaseItem* fixed = categories_->GetFixedItem(item)) {
        if (fixed->kind == CCategoryTreeBaseItem::kRating)
            ratings.push_back(static_cast<CCategoryTreeRatingItem*>(fixed)->rating);
        else if (fixed->kind == CCategoryTreeBaseItem::kImageWell)
            special = kCategoryTypeImageWell;
        else if (fixed->kind == CCategoryTreeBaseItem::kUncategorized)
            special = kCategoryTypeUncategorized;
    }
    BrowseCategories(chosen, special, 0, ratings);
}

void CSelectItemsDialog::BrowseCategories(const std::vector<CCategory>& categories, int value, int,
                                          const std::vector<int>& ratings)
{
    // A folder read still running no longer has anything to show.
    ++generation_;
    int matchAll = 0;
    int includeSub = 1;
    if (COptions* options = GetOptions()) {
        LockHolder<CCategoryTreeOptions> tree(options->GetCategoryTreeOptions());
        if (tree.Get()) {
            matchAll = tree->matchAll;
            includeSub = tree->includeSubCategories;
        }
    }
    auto* owner = dynamic_cast<IViewFilterBrowser*>(browser_);
    DataManager::AssetListQuery query;
    bool run = false;
    if (value & kCategoryTypeUncategorized) {
        query.queryFlags = kQueryUncategorized;
        run = true;
    } else if (value & kCategoryTypeImageWell) {
        query.queryFlags = kQueryAssetType;
        CDBQueryPhraseRec phrase;
        phrase.Set("AssetTypeID", kEquals, LowDecimal(owner ? owner->GetImageWellAssetTypeID() : 0).c_str());
        query.phrases.push_back(phrase);
        run = true;
    } else if (!categories.empty()) {
        query.queryFlags =
            static_cast<std::uint16_t>((matchAll ? kQueryMatchAll : 0) | (includeSub ? kQuerySubCategories : 0));
        for (const CCategory& category : categories)
            query.categoryIds.push_back(category.GetID());
        run = true;
    }
    std::int64_t ratingField = 0;
    if (!ratings.empty() && owner && owner->GetDatabaseFieldID(kRatingGroup, kRatingTag, &ratingField)) {
        CDBQueryPhraseRec phrase;
        phrase.Set(LowDecimal(ratingField).c_str(), kOneOf, std::to_string(ratings[0]).c_str());
        for (std::size_t i = 1; i < ratings.size(); ++i)
            phrase.AppendValue(std::to_string(ratings[i]).c_str());
        query.phrases.push_back(phrase);
        run = true;
    }
    CDirRefTable entries;
    if (run && !RunCategoryQuery(query, &entries))
        entries.RemoveAll();
    available_->SetEntriesFiltered(entries);
}

bool CSelectItemsDialog::RunCategoryQuery(const DataManager::AssetListQuery& query, CDirRefTable* entries)
{
    if (categoryQuery)
        return categoryQuery(query, entries);
    auto* context = dynamic_cast<DataManager::CDataManagerContext*>(GetDataContext());
    DataManager::CDBFSAccess* access = context ? context->GetDBFSAccess() : nullptr;
    return access && access->GetEntriesInCategories(query, entries);
}

void CSelectItemsDialog::ViewFocused(CSelectItemsFileList* list)
{
    DirEntryRefCountPtr entry = list->GetFocusedItemEntry();
    // Archives open as folders, not as pictures.
    if (list == available_ && entry.GetOrNull() && (!entry->IsImage() || entry->IsArchive()))
        return;
    Preview(entry);
}

void CSelectItemsDialog::Preview(const DirEntryRefCountPtr& entry)
{
    if (!entry.GetOrNull() || previewRunning_)
        return;
    std::vector<QWidget*> shown;
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible()) {
            shown.push_back(child);
            child->hide();
        }
    preview_ = new QWidget(this);
    SetDlgCtrlID(preview_, kPreviewId);
    QPalette black = preview_->palette();
    black.setColor(QPalette::Window, Qt::black);
    preview_->setPalette(black);
    preview_->setAutoFillBackground(true);
    preview_->setGeometry(rect());
    preview_->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto view = std::make_unique<ImageView>(preview_);
    view->SetLayoutOption(kFitLayout);
    view->SetImage(entry->GetImage(true), kSetImageOwned, -1);
    view->SetDisplaySize(width(), height());
    view->CenterImageWindow();
    view->StartLoading(0, kRowsTimeSliced);
    if (QWidget* window = view->GetImageWindow())
        window->setFocus();
    QApplication::restoreOverrideCursor();
    previewRunning_ = true;
    previewKeyDown_ = false;
    // The preview's own loop: a double-click, a right-button release, a key (ended at its
    // release) or the close box ends it, and none of those reaches the dialog.
    qApp->installEventFilter(this);
    QEventLoop loop;
    previewLoop_ = &loop;
    loop.exec();
    previewLoop_ = nullptr;
    qApp->removeEventFilter(this);
    previewRunning_ = false;
    for (QWidget* child : shown)
        if (child != preview_)
            child->show();
    view.reset();
    delete preview_;
    preview_ = nullptr;
}

void CSelectItemsDialog::EndPreview()
{
    previewRunning_ = false;
    if (previewLoop_)
        previewLoop_->quit();
}

bool CSelectItemsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (!previewRunning_)
        return DialogBase::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            EndPreview();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            EndPreview();
            return true;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        previewKeyDown_ = previewKeyDown_ || event->type() == QEvent::KeyPress;
        return true;
    case QEvent::KeyRelease:
        if (previewKeyDown_)
            EndPreview();
        return true;
    default:
        break;
    }
    return DialogBase::eventFilter(watched, event);
}

void CSelectItemsDialog::closeEvent(QCloseEvent* event)
{
    // The close box ends only the preview while one runs.
    if (previewRunning_) {
        EndPreview();
        event->ignore();
        return;
    }
    DialogBase::closeEvent(event);
}

int CCXSelectItemsDialog::DoModal()
{
    const int result = DialogBase::DoModal();
    if (result != IDOK || !record_)
        return result;
    record_->result = extensions::MakePathList(ChosenPaths());
    return record_->result ? IDOK : IDABORT;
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

bool ChoosePictures(QWidget* parent, IBrowser* browser, std::vector<std::string>* paths)
{
    const CxChooseFilter filter{12, LVX_CX_CHOOSE_PICTURES_ONLY, 0};
    CxChooseRequest request{};
    request.applyFilter = 1;
    request.parent = WindowHandle(parent);
    request.filter = &filter;
    CCXSelectItemsDialog dialog(parent, browser, &request);
    const int answer = dialog.DoModal();
    std::free(request.result);
    if (answer != IDOK)
        return false;
    *paths = dialog.ChosenPaths();
    return true;
}
