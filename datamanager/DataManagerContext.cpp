#include "datamanager/DataManagerContext.h"

#include "catalogue/operations/search/Search.h"
#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsPanes.h"
#include "core/PathUtils.h"
#include "core/WindowUtils.h"
#include "datamanager/BrowseAndScanManager.h"
#include "datamanager/CatalogueCategories.h"
#include "datamanager/DateManager.h"
#include "datamanager/FileTypeCache.h"
#include "datamanager/ThumbnailCache.h"
#include "datamanager/metadata/EntrySort.h"
#include "datamanager/metadata/ExifMetadata.h"
#include "datamanager/metadata/FileTypeRegistration.h"
#include "datamanager/metadata/MetadataManager.h"
#include "datamanager/metadata/MetadataUtility.h"
#include "model/FileOperation.h"
#include "model/FileTransfer.h"
#include "model/FolderFactory.h"
#include "model/FolderIdentity.h"
#include "model/FolderTree.h"
#include "model/ModelResources.h"
#include "model/ShellGlobals.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"
#include "plugins/host/Image.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace DataManager {

namespace {

std::atomic<ICatalogueConnector*> g_connector{nullptr};

std::mutex g_progressLock;
FileOperationProgressWindow::Record g_progress;

bool OnUserInterfaceThread()
{
    QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// The browser options that the window's helpers read, copied out under their lock.
struct BrowserValues {
    int showArchivesInTree = 0;
    int customFormatSelected = 0;
    std::string dateFormat = "yyyy/MM/dd";
    std::string timeFormat = "HH:mm:ss";
    int showHiddenFiles = 0;
};

BrowserValues ReadBrowserValues(IBrowser* window)
{
    BrowserValues values;
    COptions* options = window ? window->GetOptions() : nullptr;
    if (!options)
        return values;
    {
        LockedSharedPtr<CBrowserOptions> area = options->GetBrowserOptions();
        LockHolder<CBrowserOptions> browser(area);
        if (CBrowserOptions* current = browser.Get()) {
            values.showArchivesInTree = current->showArchivesInTree;
            values.customFormatSelected = current->outputCustomFormatSelected;
            values.dateFormat = current->outputCustomDateFormat;
            values.timeFormat = current->outputCustomTimeFormat;
        }
    }
    LockedSharedPtr<CFileListOptions> area = options->GetFileListOptions();
    LockHolder<CFileListOptions> list(area);
    if (CFileListOptions* current = list.Get())
        values.showHiddenFiles = current->showHiddenFiles;
    return values;
}

// The browse thread's criteria as the catalogue's asset-list query takes them: every word goes
// through unchanged; categories travel by their record ids.
AssetListQuery QueryOf(const CBrowseParam& request)
{
    AssetListQuery query;
    query.searchText = request.searchText;
    for (std::int32_t i = 0; i < request.scopeEntries.GetCount(); ++i)
        query.scopeEntries.push_back(request.scopeEntries[i]);
    for (const CCategory& category : request.categories)
        query.categoryIds.push_back(category.GetID());
    query.dateRanges = request.dateRanges;
    query.criteriaWords[0] = request.queryValueA;
    query.criteriaWords[1] = request.queryValueB;
    query.phrases = request.queryPhrases;
    query.strings = request.strings;
    query.ids = request.ids;
    query.furtherWords[0] = request.queryValueC;
    query.furtherWords[1] = request.queryValueD;
    query.queryFlags = request.queryFlags;
    return query;
}

// Hands one catalogue query's batches to the browse-and-scan manager's callback on the
// catalogue's worker thread. It lives from the accepted request until the call that ends the
// query (the last batch, or the callback's stop answer, after which the catalogue makes no
// further call and cancels its job).
class CatalogueQueryRelay {
public:
    CatalogueQueryRelay(CBrowseAndScanManager::QueryCallback callback, void* queryContext)
        : callback_(callback), queryContext_(queryContext)
    {
    }

    static int OnBatch(void* relay, const AsyncStatusRecord* status, ProgressPayload* batch, int finished)
    {
        std::unique_ptr<CatalogueQueryRelay> self(static_cast<CatalogueQueryRelay*>(relay));
        std::unique_ptr<ProgressPayload> owned(batch);
        std::vector<std::unique_ptr<CDBAssetRec>> records = TakeRecords(owned.get());
        const int answer = self->callback_(self->queryContext_, status ? status->status : kCatalogueCallFailure,
                                           status ? status->progress : 0, &records, finished);
        if (answer != 1 && !finished)
            self.release(); // more batches come to it
        return answer;
    }

private:
    static constexpr int kCatalogueCallFailure = 614;

    static std::vector<std::unique_ptr<CDBAssetRec>> TakeRecords(ProgressPayload* batch)
    {
        std::vector<std::unique_ptr<CDBAssetRec>> records;
        auto* list = dynamic_cast<AssetListBatch*>(batch);
        if (!list)
            return records;
        list->records.SetOwning(false);
        for (std::int32_t i = 0; i < list->records.GetCount(); ++i)
            records.emplace_back(list->records.GetAt(i));
        return records;
    }

    CBrowseAndScanManager::QueryCallback callback_;
    void* queryContext_;
};

// The browse-and-scan manager's catalogue queries run as the catalogue's background asset-list
// query. False when the catalogue refused it (then no call comes).
bool StartCatalogueQuery(CDataManagerContext* context, const CBrowseParam& request, std::uint32_t mask,
                         const std::vector<std::int64_t>& fieldIds, CBrowseAndScanManager::QueryCallback callback,
                         void* queryContext)
{
    CDBFSAccess* access = context->GetDBFSAccess();
    if (!access || !callback)
        return false;
    auto relay = std::make_unique<CatalogueQueryRelay>(callback, queryContext);
    if (!access->StartAssetListQuery(&CatalogueQueryRelay::OnBatch, relay.get(), QueryOf(request), fieldIds.data(),
                                     static_cast<std::int32_t>(fieldIds.size()), mask))
        return false;
    relay.release(); // the catalogue's worker frees it with the call that ends the query
    return true;
}

} // namespace

void SetCatalogueConnector(ICatalogueConnector* connector)
{
    g_connector.store(connector);
}

// ---- Progress window

namespace {
std::atomic<ReplaceConfirmation> g_replaceConfirmation{nullptr};
} // namespace

void SetReplaceConfirmation(ReplaceConfirmation confirm)
{
    g_replaceConfirmation.store(confirm);
}

namespace {

enum : int {
    IDC_COPY_TEXT = 3739,
    IDC_COPY_OVERALL = 3740,
    IDC_COPY_TO = 3741,
    IDC_COPY_FROM = 3742,
    IDC_COPY_FILES_LEFT = 3743,
    IDC_COPY_CURRENT = 3744,
};

// The window's bars count in 1/1000s: byte counts do not fit a bar's int.
constexpr int kBarSteps = 1000;

enum : UINT {
    IDS_COPYING_FILE = 1130,
    IDS_MOVING_FILE = 1131,
    IDS_FILES_LEFT = 1134,
    IDS_COPYING_CAPTION = 1135,
    IDS_MOVING_CAPTION = 1136,
};

const StringResource kProgressStrings[] = {
    {IDS_COPYING_FILE, "複製檔案中:\n\n"},
    {IDS_MOVING_FILE, "移動檔案中:\n\n"},
    {IDS_FILES_LEFT, "剩餘檔案: %d"},
    {IDS_COPYING_CAPTION, "複製檔案中..."},
    {IDS_MOVING_CAPTION, "移動檔案中..."},
};

std::string ProgressText(UINT id)
{
    static HINSTANCE module = RegisterStringTable("LumvexFileProgress", kProgressStrings);
    const char* text = FindResourceString(module, id);
    return text ? text : "";
}

QWidget* MakeProgressWindow(int operation, bool* cancelled)
{
    // A window of its own rather than a child of the owner: disabling the owner would disable
    // its children, Cancel among them.
    auto* window = new QDialog(nullptr);
    window->setWindowTitle(
        QString::fromStdString(ProgressText(operation == FILEOP_MOVE ? IDS_MOVING_CAPTION : IDS_COPYING_CAPTION)));
    auto* layout = new QVBoxLayout(window);
    auto addLabel = [&](int id) {
        auto* label = new QLabel(window);
        label->setTextFormat(Qt::PlainText);
        SetDlgCtrlID(label, id);
        layout->addWidget(label);
        return label;
    };
    auto addBar = [&](int id) {
        auto* bar = new QProgressBar(window);
        bar->setRange(0, kBarSteps);
        bar->setValue(0);
        SetDlgCtrlID(bar, id);
        layout->addWidget(bar);
    };
    addLabel(IDC_COPY_TEXT);
    addLabel(IDC_COPY_FROM);
    addLabel(IDC_COPY_TO);
    addBar(IDC_COPY_CURRENT);
    addBar(IDC_COPY_OVERALL);
    addLabel(IDC_COPY_FILES_LEFT);
    auto* cancel = new QPushButton(QString::fromUtf8("取消"), window);
    SetDlgCtrlID(cancel, IDCANCEL);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    QObject::connect(cancel, &QPushButton::clicked, window, [cancelled] { *cancelled = true; });
    // Closing the window is a Cancel too: the operation ends at its next report.
    QObject::connect(window, &QDialog::rejected, window, [cancelled] { *cancelled = true; });
    return window;
}

int Steps(std::uint64_t done, std::uint64_t total)
{
    if (total == 0)
        return 0;
    return static_cast<int>(std::min<std::uint64_t>(done, total) * kBarSteps / total);
}

} // namespace

FileOperationProgressWindow::FileOperationProgressWindow(HWND owner, int operation, ::CDataManagerContext* context,
                                                         COptions* options)
    : owner_(owner), operation_(operation), context_(context), options_(options)
{
    if (options) {
        {
            LockedSharedPtr<CMoveCopyOptions> area = options->GetMoveCopyOptions();
            LockHolder<CMoveCopyOptions> moveCopy(area);
            renameAll_ = moveCopy->collideAction == 1;
            replaceAll_ = moveCopy->collideAction == 2;
            skipAll_ = moveCopy->collideAction == 3;
        }
        LockedSharedPtr<CFileOperationOptions> area = options->GetFileOperationOptions();
        LockHolder<CFileOperationOptions> fileOperation(area);
        separator_ = static_cast<char>(fileOperation->renameSeparator);
    }
    if (QCoreApplication::instance() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        window_.reset(MakeProgressWindow(operation, &cancelled_));
        if (QWidget* ownerWidget = WidgetFromHandle(owner); ownerWidget && ownerWidget->isEnabled()) {
            ownerWidget->setEnabled(false);
            ownerDisabled_ = true;
        }
    }
    std::lock_guard<std::mutex> hold(g_progressLock);
    ++g_progress.made;
    g_progress.lastOperation = operation;
}

FileOperationProgressWindow::~FileOperationProgressWindow()
{
    if (QWidget* ownerWidget = WidgetFromHandle(owner_); ownerWidget && ownerDisabled_)
        ownerWidget->setEnabled(true);
    window_.reset();
    std::lock_guard<std::mutex> hold(g_progressLock);
    ++g_progress.closed;
}

void FileOperationProgressWindow::Show()
{
    if (window_) {
        window_->show();
        if (owner_)
            CenterWindowOverParent(WindowHandle(window_.get()), owner_);
    }
    std::lock_guard<std::mutex> hold(g_progressLock);
    ++g_progress.shown;
}

void FileOperationProgressWindow::ShowProgress(TransferProgress* progress)
{
    if (!window_)
        return;
    QWidget* window = window_.get();
    std::string text = ProgressText(operation_ == FILEOP_MOVE ? IDS_MOVING_FILE : IDS_COPYING_FILE);
    std::string from;
    if (progress->entry) {
        text += progress->entry->GetTitle();
        const std::string path = progress->entry->GetPath();
        const std::size_t slash = path.find_last_of('/');
        from = slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    SetDlgItemText(window, IDC_COPY_TEXT, text.c_str());
    SetDlgItemText(window, IDC_COPY_FROM, from.c_str());
    if (!progress->targetFolder.empty()) {
        std::string to = progress->targetFolder;
        while (to.size() > 1 && to.back() == '/')
            to.pop_back();
        const std::size_t slash = to.find_last_of('/');
        SetDlgItemText(window, IDC_COPY_TO, (slash == std::string::npos ? to : to.substr(slash + 1)).c_str());
    }
    if (auto* current = dynamic_cast<QProgressBar*>(GetDlgItem(window, IDC_COPY_CURRENT)))
        current->setValue(Steps(progress->bytesDone, progress->fileSize));
    if (auto* overall = dynamic_cast<QProgressBar*>(GetDlgItem(window, IDC_COPY_OVERALL)))
        overall->setValue(Steps(static_cast<std::uint64_t>(std::max(progress->index, 0)),
                                static_cast<std::uint64_t>(std::max(progress->count, 0))));
    char left[64] = {};
    std::snprintf(left, sizeof left, ProgressText(IDS_FILES_LEFT).c_str(), std::max(progress->count - progress->index, 0));
    SetDlgItemText(window, IDC_COPY_FILES_LEFT, left);
}

int FileOperationProgressWindow::ProgressCallback(TransferProgress* progress)
{
    auto* window = static_cast<FileOperationProgressWindow*>(progress->context);
    if (window && window->window_) {
        // The operation runs on the user-interface thread: the window's Cancel and the
        // program's repaints get their turn here.
        QCoreApplication::processEvents();
    }
    if (window && window->cancelled_)
        return kAnswerCancel;
    switch (progress->state) {
    case kTransferProgress:
        if (window)
            window->ShowProgress(progress);
        return kAnswerRetry; // go on
    case kTransferConflict:
        return window ? window->AnswerCollision(progress) : kAnswerSkip;
    case kTransferError:
        return window ? window->AnswerError(progress) : kAnswerSkip;
    default:
        return kAnswerSkip;
    }
}

namespace {

std::string NamePart(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The plain question of a build without the confirmation dialog.
int AskPlainQuestion(HWND owner, ReplaceConfirmRequest& request)
{
    const char* format = ModelString(IDS_REPLACE_FILE);
    std::vector<char> text(std::strlen(format) + request.fileName.size() + request.target.size() + 1);
    std::snprintf(text.data(), text.size(), format, request.fileName.c_str(), request.target.c_str());
    switch (MessageBox(owner, text.data(), ModelString(IDS_REPLACE_FILE_CAPTION), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return kReplaceFile;
    case IDNO: return kSkipFile;
    default: return kCancelFiles;
    }
}

} // namespace

int FileOperationProgressWindow::AnswerCollision(TransferProgress* progress)
{
    if (!progress->name)
        return kAnswerSkip;
    if (skipAll_)
        return kAnswerSkip;
    if (replaceAll_)
        return kAnswerUseName; // the same name: written over
    const std::string colliding = *progress->name;
    std::string folder = progress->targetFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (renameAll_) {
        std::vector<char> unique(MAX_PATH + 1, '\0');
        if (!MakeUniqueFileName((folder + "/" + colliding).c_str(), unique.data(), separator_, false))
            return kAnswerSkip; // no free name fits: nothing is written over
        *progress->name = NamePart(unique.data());
        return kAnswerUseName;
    }
    ReplaceConfirmRequest request;
    request.source = progress->entry;
    request.target = folder;
    request.fileName = colliding;
    int applyToAll = 0;
    request.applyToAll = &applyToAll;
    request.context = context_;
    request.options = options_;
    const ReplaceConfirmation confirm = g_replaceConfirmation.load();
    switch (confirm ? confirm(owner_, request) : AskPlainQuestion(owner_, request)) {
    case kReplaceFile:
        *progress->name = colliding; // the file that collided is the one written over
        replaceAll_ = applyToAll != 0;
        return kAnswerUseName;
    case kSkipFile:
        skipAll_ = applyToAll != 0;
        return kAnswerSkip;
    case kRenameFile:
        *progress->name = NamePart(request.target);
        renameAll_ = applyToAll != 0;
        return kAnswerUseName;
    case kCancelFiles:
        cancelled_ = true;
        return kAnswerCancel;
    default:
        return kAnswerSkip;
    }
}

int FileOperationProgressWindow::AnswerError(TransferProgress* progress)
{
    if (progress->error != FILEOP_SYSTEM_ERROR || !progress->systemError)
        return kAnswerUseName; // the operation goes on with the next file
    const std::string title = progress->entry ? progress->entry->GetTitle() : std::string();
    const std::string text = "\"" + title + "\": " + std::strerror(progress->systemError);
    switch (MessageBox(owner_, text.c_str(), QCoreApplication::applicationName().toUtf8().constData(),
                       MB_ABORTRETRYIGNORE | MB_ICONWARNING | MB_DEFBUTTON2)) {
    case IDABORT:
        cancelled_ = true;
        return kAnswerCancel;
    case IDRETRY:
        return kAnswerRetry;
    default:
        return kAnswerSkip;
    }
}

FileOperationProgressWindow::Record FileOperationProgressWindow::GetRecord()
{
    std::lock_guard<std::mutex> hold(g_progressLock);
    return g_progress;
}

// ---- Construction and teardown

CDataManagerContext::CDataManagerContext(const std::string& databaseName, const std::string& clientLogPath,
                                         CDBProtocolInterface* protocols)
    : ::CDataManagerContext(databaseName, clientLogPath), protocols_(protocols)
{
}

CDataManagerContext::~CDataManagerContext()
{
    Shutdown();
}

void CDataManagerContext::SetWindow(IBrowser* window)
{
    window_ = window;
}

IEntryBrowser* CDataManagerContext::GetBrowser()
{
    return dynamic_cast<IEntryBrowser*>(window_);
}

void CDataManagerContext::Shutdown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    // The background work ends first: its threads use everything below.
    browseAndScan_.reset();
    if (thumbnails_)
        thumbnails_->Clear();
    {
        std::lock_guard<std::mutex> hold(iconLock_);
        iconIndexes_.clear();
        smallIcons_.clear();
        largeIcons_.clear();
    }
    folderTree_.reset();
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        metadata_.reset();
    }
    dates_.reset();
    fileTypes_.reset();
    access_.reset();
    rootMembers_.reset();
    rootEntry_ = {};
    cache_.Clear();
}

// ---- Lazily made objects

bool CDataManagerContext::ConnectCatalogueLocked()
{
    ICatalogueConnector* connector = g_connector.load();
    // Connecting shows the application's messages: only the user-interface thread does it.
    if (!connector || connector->IsCatalogueStarted() || !OnUserInterfaceThread())
        return true;
    if (connecting_)
        return false;
    connecting_ = true;
    CDBNotificationHandlers* handlers = connector->ConnectDatabase(this);
    connecting_ = false;
    if (window_)
        window_->SetNotificationHandlers(handlers);
    // The application told the user; the window stays open, without a catalogue.
    catalogueUnreachable_ = handlers == nullptr;
    return !catalogueUnreachable_;
}

std::unique_ptr<CategoryDatabase> CDataManagerContext::OpenCategoryDatabase(const std::string& path)
{
    if (!GetDBFSAccess())
        return nullptr;
    return OpenCatalogueCategories(path.empty() ? GetCataloguePath() : path, protocols_);
}

CDBFSAccess* CDataManagerContext::GetDBFSAccess()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (access_ || catalogueUnreachable_ || shutDown_)
        return access_.get();
    if (!ConnectCatalogueLocked())
        return nullptr;
    // Connecting fills the folder-root map from the catalogue, which made the gateway already.
    if (access_)
        return access_.get();
    COptions* options = window_ ? window_->GetOptions() : nullptr;
    const bool owned = options == nullptr;
    if (owned)
        options = new COptions(kOptionsKeyPath);
    access_ = std::make_unique<CDBFSAccess>(this, GetCataloguePath(), options, owned, protocols_);
    return access_.get();
}

CFileTypeCache* CDataManagerContext::GetFileTypeCache()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!fileTypes_ && !shutDown_)
        fileTypes_ = std::make_unique<CFileTypeCache>(this);
    return fileTypes_.get();
}

CDateManager* CDataManagerContext::GetDateManager()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!dates_ && !shutDown_)
        dates_ = std::make_unique<CDateManager>(this, GetCataloguePath(), protocols_);
    return dates_.get();
}

CMetadataManager* CDataManagerContext::GetMetadataManager()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (metadata_ || shutDown_)
        return metadata_.get();
    if (!plugIns_) {
        ownPlugIns_ = MakeMetadataPlugIns(GetFolderModelPlugIns().GetManager());
        plugIns_ = ownPlugIns_.get();
    }
    auto manager = std::make_unique<CMetadataManager>(this, GetDBFSAccess(), plugIns_);
    manager->Build();
    metadata_ = std::move(manager);
    return metadata_.get();
}

CFolderTree* CDataManagerContext::GetFolderTree()
{
    if (!folderTree_ && !shutDown_) {
        const BrowserValues values = ReadBrowserValues(window_);
        folderTree_ =
            std::make_unique<CFolderTree>(GetRootEntry(), this, values.showArchivesInTree, 1, values.showHiddenFiles);
    }
    return folderTree_.get();
}

CBrowseAndScanManager* CDataManagerContext::GetBrowseAndScanManager()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!browseAndScan_ && !shutDown_) {
        browseAndScan_ = std::make_unique<CBrowseAndScanManager>(this);
        browseAndScan_->SetQueryStarter([this](const CBrowseParam& request, std::uint32_t mask,
                                               const std::vector<std::int64_t>& fieldIds,
                                               CBrowseAndScanManager::QueryCallback callback, void* queryContext) {
            return StartCatalogueQuery(this, request, mask, fieldIds, callback, queryContext);
        });
    }
    return browseAndScan_.get();
}

ThumbnailCache* CDataManagerContext::GetThumbnailCache()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!thumbnails_)
        thumbnails_ = std::make_unique<ThumbnailCache>(this);
    return thumbnails_.get();
}

// ---- Thumbnails

void CDataManagerContext::GetThumbnailSize(SIZE* size)
{
    GetDefaultThumbnailSize(size);
    COptions* options = window_ ? window_->GetOptions() : nullptr;
    if (!options)
        return;
    LockedSharedPtr<CThumbnailOptions> area = options->GetThumbnailOptions();
    LockHolder<CThumbnailOptions> thumbnails(area);
    if (CThumbnailOptions* current = thumbnails.Get())
        current->GetThumbnailSize(size, false);
}

// An entry asks after a title, notes or keywords are written: with the switch on it reads its
// badge again, so that the thumbnail shows the change at once.
bool CDataManagerContext::GetThumbnailOverlayFlag(int index)
{
    COptions* options = window_ ? window_->GetOptions() : nullptr;
    if (!options)
        return false;
    LockedSharedPtr<CThumbnailOptions> area = options->GetThumbnailOptions();
    LockHolder<CThumbnailOptions> thumbnails(area);
    CThumbnailOptions* current = thumbnails.Get();
    return current && current->GetOverlayFlag(index) != 0;
}

int CDataManagerContext::GetMaxDisplayThumbSize()
{
    COptions* options = window_ ? window_->GetOptions() : nullptr;
    if (!options)
        return 240;
    LockedSharedPtr<CThumbnailOptions> area = options->GetThumbnailOptions();
    LockHolder<CThumbnailOptions> thumbnails(area);
    CThumbnailOptions* current = thumbnails.Get();
    return current && current->maxDisplayThumbSize > 0 ? current->maxDisplayThumbSize : 240;
}

bool CDataManagerContext::UseEmbeddedThumbnails()
{
    COptions* options = window_ ? window_->GetOptions() : nullptr;
    if (!options)
        return true;
    LockedSharedPtr<CFileListOptions> area = options->GetFileListOptions();
    LockHolder<CFileListOptions> list(area);
    CFileListOptions* current = list.Get();
    return !current || current->useEmbeddedThumbnails != 0;
}

void CDataManagerContext::SizeThumbnailCacheFromMemory()
{
    GetThumbnailCache()->SizeFromMemory(false);
}

ItemStateMap* CDataManagerContext::GetStateStorageMap()
{
    return GetThumbnailCache();
}

bool CDataManagerContext::LookupThumbnail(const DirEntryRefCountPtr& entry, SharedDib** out, int value, int mode)
{
    return GetThumbnailCache()->Get(entry, out, mode);
}

bool CDataManagerContext::StoreThumbnail(const DirEntryRefCountPtr& entry, SharedDib* thumbnail, int value)
{
    return GetThumbnailCache()->Put(entry, thumbnail, true, value != 0);
}

bool CDataManagerContext::RemoveThumbnail(const DirEntryRefCountPtr& entry)
{
    return GetThumbnailCache()->Remove(entry);
}

void CDataManagerContext::SetMetadataReader(MetadataReader reader)
{
    std::lock_guard<std::mutex> hold(readerLock_);
    metadataReader_ = std::move(reader);
}

bool CDataManagerContext::ReadImageMetadata(Image* image, const DirEntryRefCountPtr& entry)
{
    MetadataReader reader;
    {
        std::lock_guard<std::mutex> hold(readerLock_);
        reader = metadataReader_;
    }
    if (!image)
        return false;
    return reader ? reader(image, entry) : ReadEntryMetadata(image, entry) != 0;
}

int CDataManagerContext::ReadEntryMetadataValues(Image* image, const DirEntryRefCountPtr& entry, int group, int tag)
{
    // A picture without metadata needs no metadata manager.
    if (!image || !image->GetPageMetadata(-1))
        return 0;
    DataManager::ImageMetadataRequest request;
    request.image = image;
    request.entry = entry;
    request.group = group;
    request.tag = tag;
    request.manager = GetMetadataManager();
    request.kind = group == -1 ? 1 : 0;
    request.mode = kSetCacheOnly;
    return DataManager::ReadImageMetadata(request) ? 1 : 0;
}

int CDataManagerContext::ReadEntryMetadata(Image* image, const DirEntryRefCountPtr& entry)
{
    return ReadEntryMetadataValues(image, entry, -1, -1);
}

int CDataManagerContext::WriteEntryMetadataDate(const std::string& path, int group, int tag, const FILETIME& date)
{
    MetadataValue value;
    if (!value.SetDateTime(date, GetMetadataManager()->GetField(tag)))
        return 0;
    return WriteEntryMetadataValue(path, group, tag, value);
}

int CDataManagerContext::WriteEntryDatesTaken(const std::string& path, const FILETIME& date)
{
    // The date taken: the EXIF group's field 61.
    int tag = 61;
    MetadataValue value;
    if (!value.SetDateTime(date, GetMetadataManager()->GetField(tag)))
        return 0;
    DataManager::FileMetadataRequest request;
    request.path = path;
    request.group = 4;
    request.tags = &tag;
    request.values = &value;
    request.count = 1;
    request.manager = GetMetadataManager();
    request.moveDigitisedDate = true;
    return DataManager::WriteFileMetadata(request);
}

int CDataManagerContext::WriteEntryMetadataValue(const std::string& path, int group, int tag,
                                                 const MetadataValue& value)
{
    DataManager::FileMetadataRequest request;
    request.path = path;
    request.group = group;
    request.tags = &tag;
    request.values = &value;
    request.count = 1;
    request.manager = GetMetadataManager();
    return DataManager::WriteFileMetadata(request);
}

DirEntryRefCountPtr CDataManagerContext::GetRootEntry()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!rootEntry_ && !shutDown_)
        rootEntry_ = GetOrCreateEntry(kRootFolderPath, nullptr, {}, false, nullptr);
    return rootEntry_;
}

const CDirRefTable& CDataManagerContext::GetRootMembers()
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (!rootMembers_) {
        rootMembers_ = std::make_unique<CDirRefTable>();
        if (DirEntryRefCountPtr root = GetRootEntry(); root && !shutDown_) {
            ItemIDListHolder ids;
            root->GetIDList(ids);
            BrowseSwitches switches;
            switches.showArchives = 1;
            BrowseFolder(kRootFolderPath, ids.Get(), *rootMembers_, switches);
        }
    }
    return *rootMembers_;
}

// ---- Simple values

int CDataManagerContext::IsCustomDateFormatSelected()
{
    return ReadBrowserValues(window_).customFormatSelected;
}

void CDataManagerContext::GetCustomDateFormat(std::string& out)
{
    out = ReadBrowserValues(window_).dateFormat;
}

void CDataManagerContext::GetCustomTimeFormat(std::string& out)
{
    out = ReadBrowserValues(window_).timeFormat;
}

// ---- Entry cache

DirEntryRefCountPtr CDataManagerContext::GetEntry(const std::string& path, LPCITEMIDLIST idList,
                                                  const RefCountPtr<CVirtualFolder>& folder)
{
    ItemIDListHolder list(idList);
    return GetOrCreateEntry(path, &list, folder, false, nullptr);
}

DirEntryRefCountPtr CDataManagerContext::GetOrCreateEntry(const std::string& path, ItemIDListHolder* idList,
                                                          const RefCountPtr<CVirtualFolder>& folder, bool pathCheck,
                                                          const FILETIME* modified)
{
    if (path.size() >= PATH_MAX)
        return {};
    std::string key = NormalizeRootPath(path);
    DirEntryRefCountPtr entry = CachedEntry(key);
    if (!entry && pathCheck) {
        std::string parsingName;
        if (MapSpecialFolderName(key, &parsingName, idList)) {
            key = NormalizeRootPath(parsingName);
            entry = CachedEntry(key);
        } else if (!key.empty() && key.front() == '/' && !GetFolderModelVolumes().IsOnNetworkMount(key) &&
                   !files::Exists(key)) {
            return {};
        }
    }
    if (entry) {
        if (modified)
            entry->SetModifiedTime(*modified, 2);
        return entry;
    }
    return CacheMadeEntry(
        key, DirEntryRefCountPtr::DirEntryRefCountPtrFromRaw(new CDirEntry(key, this, folder, idList, modified)));
}

DirEntryRefCountPtr CDataManagerContext::CachedEntry(const std::string& key) { return cache_.Find(key); }

// Entries are made outside the entry lock: an entry finds its folder through the folder factory,
// whose lock comes first.
DirEntryRefCountPtr CDataManagerContext::CacheMadeEntry(const std::string& key, DirEntryRefCountPtr made)
{
    return cache_.Add(key, std::move(made));
}

DirEntryRefCountPtr CDataManagerContext::GetOrCreateEntryFromFindData(const std::string& name,
                                                                      const files::FileFacts* facts,
                                                                      ItemIDListHolder* idList,
                                                                      const RefCountPtr<CVirtualFolder>& folder)
{
    if (!facts || !folder)
        return {};
    const std::string key = NormalizeRootPath(files::Join(folder->GetPath(), name));
    if (DirEntryRefCountPtr entry = CachedEntry(key)) {
        entry->TakeFileFacts(*facts);
        return entry;
    }
    return CacheMadeEntry(
        key, DirEntryRefCountPtr::DirEntryRefCountPtrFromRaw(new CDirEntry(name, *facts, this, folder, idList)));
}

DirEntryRefCountPtr CDataManagerContext::UpdateCachedEntryPath(std::unique_ptr<CDBAssetRec> record,
                                                               ItemIDListHolder* idList,
                                                               const RefCountPtr<CVirtualFolder>& folder)
{
    if (!record || record->path.size() >= PATH_MAX)
        return {};
    record->path = NormalizeRootPath(record->path);
    const std::string key = record->path;
    if (DirEntryRefCountPtr entry = CachedEntry(key)) {
        entry->MergeItemRecord(*record);
        return entry;
    }
    return CacheMadeEntry(
        key, DirEntryRefCountPtr::DirEntryRefCountPtrFromRaw(new CDirEntry(std::move(record), this, folder, idList)));
}

bool CDataManagerContext::HasCachedEntry(const std::string& path) { return cache_.Contains(path); }

int CDataManagerContext::CachedEntryCount() { return cache_.Count(); }

void CDataManagerContext::DropCachedEntry(CDirEntry* entry) { cache_.Drop(entry); }

void CDataManagerContext::ForgetCachedEntries(const std::string& path) { cache_.ForgetAtOrBelow(path); }

void CDataManagerContext::MoveCachedEntries(const std::string& oldPath, const std::string& newPath)
{
    cache_.MoveAtOrBelow(oldPath, newPath);
}

// ---- Window services

void CDataManagerContext::RemoveEntryFromCatalogue(const DirEntryRefCountPtr& entry, bool deleteRecords, bool notify)
{
    if (!entry)
        return;
    const std::string path = entry->GetPath();
    const std::vector<std::string> removed =
        entry->IsContainer() ? cache_.KeysAtOrBelow(path) : std::vector<std::string>{path};
    ::CDataManagerContext::RemoveEntryFromCatalogue(entry, deleteRecords, notify);
    if (notify && window_)
        window_->BrowseEntryList(removed);
}

void CDataManagerContext::RenameEntry(const DirEntryRefCountPtr& entry, const std::string& oldPath,
                                      const std::string& newName, const std::string& newPath,
                                      ItemIDListHolder* newIdList, bool notify, bool skipCatalogue)
{
    if (!entry)
        return;
    CDirRefTable changed;
    changed.Add(entry);
    for (const DirEntryRefCountPtr& below : cache_.EntriesAtOrBelow(oldPath))
        if (below.Get() != entry.Get())
            changed.Add(below);
    ::CDataManagerContext::RenameEntry(entry, oldPath, newName, newPath, newIdList, notify, skipCatalogue);
    if (notify && window_)
        window_->NotifyEntriesModified(changed);
}

bool CDataManagerContext::RunFileOperation(FileOperationRequest* request, bool showProgress, int* result)
{
    if (result)
        *result = FILEOP_FAILED;
    std::unique_ptr<FileOperationProgressWindow> progress;
    if (showProgress && (request->operation == FILEOP_COPY || request->operation == FILEOP_MOVE)) {
        progress = std::make_unique<FileOperationProgressWindow>(request->owner, request->operation, this,
                                                                 window_ ? window_->GetOptions() : nullptr);
        request->progressCallback = &FileOperationProgressWindow::ProgressCallback;
        request->progressContext = progress.get();
        progress->Show();
    } else {
        request->progressCallback = nullptr;
        request->progressContext = nullptr;
    }
    const int code = request->target ? request->target->DoFileOperation(request, this) : FILEOP_FAILED;
    if (result)
        *result = code;
    progress.reset();
    request->progressCallback = nullptr;
    request->progressContext = nullptr;
    if (code == FILEOP_NO_PATH || code == FILEOP_PATH_TOO_LONG)
        ResourceMessageBox(ModelInstance(), IDS_PATH_OUT_OF_REACH, MB_OK | MB_ICONINFORMATION, request->owner);
    return code == FILEOP_DONE;
}

int CDataManagerContext::BrowseFolder(const std::string& path, LPCITEMIDLIST idList, CDirRefTable& entries,
                                      const BrowseSwitches& switches)
{
    ItemIDListHolder list(idList);
    RefCountPtr<CVirtualFolder> folder;
    CreateFolder(folder, path, &list);
    AssetRecordTable items;
    ItemIDListTable lists;
    if (!folder || !folder->EnumerateChildren(items, lists, this, 0))
        return -1;
    for (std::int32_t i = 0; i < items.GetCount(); ++i) {
        DirEntryRefCountPtr entry = GetEntry(items[i]->path, i < lists.GetCount() ? lists[i] : nullptr, folder);
        if (!entry)
            continue;
        // Folders only: plain files stay out (a folder tree would show them as folders).
        if (switches.foldersOnly && !entry->IsContainer(switches.showArchives != 0))
            continue;
        entries.Add(entry);
    }
    return 0;
}

int CDataManagerContext::CompareFolderWithList(const DirEntryRefCountPtr& folder, const CDirRefTable& list,
                                               CDirRefTable& added, std::vector<std::string>& removed, bool sameFolder)
{
    const std::string folderPath = folder->GetPath();
    ItemIDListHolder ids;
    folder->GetIDList(ids);
    CDirRefTable members;
    BrowseSwitches switches;
    switches.showArchives = 1;
    if (BrowseFolder(folderPath, ids.Get(), members, switches) == -1)
        return -1;
    // Exact path sets: a sort order that differs from the comparison cannot report present
    // files as gone.
    std::unordered_set<std::string> memberPaths, listPaths;
    for (std::int32_t i = 0; i < members.GetCount(); ++i)
        memberPaths.insert(members[i]->GetPath());
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        const DirEntryRefCountPtr& entry = list[i];
        if (sameFolder) {
            RefCountPtr<CVirtualFolder> owner = entry->GetFolder();
            if (!owner || owner->GetPath() != folderPath)
                continue;
        }
        const std::string path = entry->GetPath();
        listPaths.insert(path);
        if (!memberPaths.count(path))
            removed.push_back(path);
    }
    if (!sameFolder)
        for (std::int32_t i = 0; i < members.GetCount(); ++i)
            if (!listPaths.count(members[i]->GetPath()))
                added.Add(members[i]);
    return 0;
}

// ---- Icon caches

bool CDataManagerContext::LookupIconIndex(const std::string& extension, int* index)
{
    std::lock_guard<std::mutex> hold(iconLock_);
    auto found = iconIndexes_.find(extension);
    if (found == iconIndexes_.end())
        return false;
    *index = found->second;
    return true;
}

void CDataManagerContext::StoreIconIndex(const std::string& extension, int index)
{
    std::lock_guard<std::mutex> hold(iconLock_);
    iconIndexes_.emplace(extension, index);
}

bool CDataManagerContext::LookupIcon(const std::string& extension, QIcon* icon, bool large)
{
    std::lock_guard<std::mutex> hold(iconLock_);
    auto& icons = large ? largeIcons_ : smallIcons_;
    auto found = icons.find(extension);
    if (found == icons.end())
        return false;
    *icon = found->second;
    return true;
}

void CDataManagerContext::StoreIcon(const std::string& extension, const QIcon& icon, bool large)
{
    std::lock_guard<std::mutex> hold(iconLock_);
    // The first icon stored for an extension stays, so that every view shows the same one.
    (large ? largeIcons_ : smallIcons_).emplace(extension, icon);
}

// ---- Catalogue types and ids

std::int64_t CDataManagerContext::GetFileTypeID(const std::string& extension)
{
    CFileTypeCache* cache = GetFileTypeCache();
    return cache ? cache->GetFileTypeID(extension) : 0;
}

void CDataManagerContext::LoadMetadataIdsLocked()
{
    if (metadataIdsLoaded_)
        return;
    metadataIdsLoaded_ = true;
    CDBFSAccess* catalogue = GetDBFSAccess();
    if (!catalogue)
        return;
    std::vector<std::pair<std::int32_t, std::int64_t>> groups;
    catalogue->GetMetadataGroupIds(&groups);
    groupIds_.insert(groups.begin(), groups.end());
    ClientID2DBFSFMap fields;
    vClientID2LookupListID lookupLists;
    catalogue->GetFieldSet(&fields, &lookupLists);
    for (const auto& [tag, field] : fields)
        fieldIds_.emplace(tag, field.fieldId);
}

std::int64_t CDataManagerContext::GetGroupDatabaseID(int group)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    LoadMetadataIdsLocked();
    auto found = groupIds_.find(group);
    return found == groupIds_.end() ? 0 : found->second;
}

std::int64_t CDataManagerContext::GetDatabaseFieldID(int tag)
{
    std::lock_guard<std::recursive_mutex> hold(lock_);
    LoadMetadataIdsLocked();
    auto found = fieldIds_.find(tag);
    return found == fieldIds_.end() ? 0 : found->second;
}

// ---- The metadata model

const MetadataField* CDataManagerContext::GetMetadataField(int group, int tag)
{
    CMetadataManager* manager = GetMetadataManager();
    return manager ? manager->GetField(tag) : nullptr;
}

void CDataManagerContext::AddDefaultColumns(Table<ColumnInfo>& columns)
{
    if (CMetadataManager* manager = GetMetadataManager())
        manager->AddColumnInfos(columns);
}

void CDataManagerContext::AddDefaultTilesLines(Table<CTilesInfo>& lines)
{
    if (CMetadataManager* manager = GetMetadataManager())
        manager->AddTileInfos(lines);
}

void CDataManagerContext::AddDefaultThumbnailLines(Table<CTilesInfo>& lines)
{
    if (CMetadataManager* manager = GetMetadataManager())
        manager->AddThumbnailInfos(lines);
}

int CDataManagerContext::GetFieldValueType(int group, int field)
{
    CMetadataManager* manager = GetMetadataManager();
    return manager ? manager->GetFieldType(field) : 5;
}

std::unique_ptr<EntryComparator> CDataManagerContext::MakeEntryComparator(const EntrySortParameters& parameters)
{
    return std::make_unique<CEntryComparator>(parameters);
}

bool CDataManagerContext::FindImageTypeByCode(DWORD formatCode, CDBLookupListItemRec* item)
{
    CMetadataManager* manager = GetMetadataManager();
    return manager && manager->GetImageTypeItemByCode(static_cast<int>(formatCode), item);
}

bool CDataManagerContext::FindImageTypeByID(std::int64_t itemId, CDBLookupListItemRec* item)
{
    CMetadataManager* manager = GetMetadataManager();
    return manager && manager->GetImageTypeItem(itemId, item);
}

bool CDataManagerContext::IsExifFormatCode(DWORD formatCode)
{
    return CMetadataManager::IsExifFormat(formatCode);
}

bool CDataManagerContext::IsMediaFormatCode(DWORD formatCode)
{
    CMetadataManager* manager = GetMetadataManager();
    return manager && manager->IsMotionFormat(formatCode);
}

std::string CDataManagerContext::GetFieldText(const DirEntryRefCountPtr& entry, const std::string& text)
{
    CMetadataManager* manager = GetMetadataManager();
    if (!manager)
        return text;
    const BrowserValues values = ReadBrowserValues(window_);
    FieldTextStyle style;
    style.customDateTime = values.customFormatSelected != 0;
    style.dateFormat = values.dateFormat;
    style.timeFormat = values.timeFormat;
    std::string out;
    CMetadataUtility::GetFieldText(*manager, text, &out, entry, style);
    return out;
}

} // namespace DataManager
