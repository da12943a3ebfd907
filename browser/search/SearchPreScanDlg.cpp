#include "browser/search/SearchPreScanDlg.h"

#include "browser/BrowserOptionAccess.h"
#include "browser/viewfilter/ViewFilter.h"
#include "controls/SmallControls.h"
#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/ThreadLib.h"
#include "core/WindowUtils.h"
#include "datamanager/BrowseAndScanManager.h"
#include "datamanager/DataManagerContext.h"
#include "model/VirtualFolder.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <memory>
#include <system_error>

// What the worker needs, owned by the worker: the dialog may be gone by the time it ends only
// after StopScan has waited for it, but the requests must not live in the dialog's stack frame.
struct CSearchPreScanDlg::ScanWork {
    DataManager::CBrowseAndScanManager* manager = nullptr;
    ::CDataManagerContext* context = nullptr;
    DataManager::CBrowseParam browse;
    DataManager::CScanParam scan;
    HWND window = nullptr;
    RefCountPtr<CThreadStore::CQuitThread> quit;
    std::atomic<bool>* finished = nullptr;
};

namespace {

// The scan skips the files of a folder the catalogue has no record of, so a folder never
// browsed would be walked without cataloguing anything: the records of the folders and of
// their sub-folders (the scan walks those too) are made first.
void MakeFolderRecord(const DirEntryRefCountPtr& entry, ::CDataManagerContext* context)
{
    RefCountPtr<CVirtualFolder> folder;
    if (entry)
        entry->OpenAsFolder(folder, true, false);
    std::int64_t folderId = 0, assetId = 0;
    if (folder)
        folder->GetDatabaseIDs(&folderId, &assetId, context, 1);
}

void MakeFolderRecords(const CDirRefTable& folders, ::CDataManagerContext* context,
                       CThreadStore::CQuitThread* quit)
{
    for (std::int32_t i = 0; i < folders.GetCount() && !quit->IsQuitRequested(); ++i) {
        MakeFolderRecord(folders[i], context);
        RefCountPtr<CVirtualFolder> folder;
        if (folders[i])
            folders[i]->OpenAsFolder(folder, true, false);
        if (!folder || folder->GetKind() != CVirtualFolder::kFileSystem)
            continue;
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(folder->GetPath(), error), end;
             !error && it != end && !quit->IsQuitRequested(); it.increment(error))
            if (it->is_directory(error) && !it->is_symlink(error))
                MakeFolderRecord(context->GetEntry(it->path().string()), context);
    }
}

} // namespace

CSearchPreScanDlg::CSearchPreScanDlg(IBrowser* browser, bool imagesOnly, const SearchRequestNotification& request,
                                     QWidget* parent)
    : DialogBase(parent), browser_(browser), imagesOnly_(imagesOnly), request_(request)
{
    setWindowTitle(QString::fromUtf8("搜尋目錄"));
    resize(320, 96);
    auto* label = new QLabel(QString::fromUtf8("目前資料夾:"), this);
    label->setGeometry(8, 10, 80, 20);
    folder_ = new QLineEdit(this);
    folder_->setReadOnly(true);
    SetDlgCtrlID(folder_, IDC_PRESCAN_FOLDER);
    folder_->setGeometry(90, 8, 222, 22);
    snake_ = new CEZSnakeCtrl(this);
    SetDlgCtrlID(snake_, IDC_PRESCAN_SNAKE);
    snake_->setGeometry(8, 38, 304, 14);
    auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
    SetDlgCtrlID(cancel, IDCANCEL);
    cancel->setGeometry(232, 62, 80, 26);
}

CSearchPreScanDlg::~CSearchPreScanDlg()
{
    StopScan();
}

BOOL CSearchPreScanDlg::OnInitDialog()
{
    DialogBase::OnInitDialog();
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    snake_->SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
    snake_->SetColors(LightenColor(highlight, 0.5), highlight);
    snake_->SetLength(20);
    snake_->SetMax(75);
    if (!StartScan()) {
        // Nothing to scan with: the search goes on at once.
        finished_ = true;
        PostMessage(WindowHandle(this), DataManager::WM_SCAN_DONE, 0, 0);
    }
    SetTimer(WindowHandle(this), kPreScanTimer, 100);
    return TRUE;
}

bool CSearchPreScanDlg::StartScan()
{
    auto* context = dynamic_cast<DataManager::CDataManagerContext*>(browser_ ? browser_->GetDataContext() : nullptr);
    DataManager::CBrowseAndScanManager* manager = context ? context->GetBrowseAndScanManager() : nullptr;
    if (!manager)
        return false;
    auto work = std::make_unique<ScanWork>();
    work->manager = manager;
    work->context = context;
    work->browse.entries = request_.scope;
    work->browse.customOrderOff = 1;
    work->browse.browseKind = 2;
    work->browse.recursive = 1;
    work->browse.archivesAsFolders = 1;
    work->browse.imagesOnly = imagesOnly_ ? 1 : 0;
    WithOptions(browser_->GetOptions(), &COptions::GetFileListOptions, [&work](CFileListOptions& list) {
        work->scan.useEmbeddedThumbnails = list.useEmbeddedThumbnails;
        work->scan.dateMode = list.dateMode;
        if (list.dateMode == 3)
            work->scan.fixedDate = list.specificDateTime;
    });
    work->scan.readMetadata = 1;
    work->window = WindowHandle(this);
    quit_ = RefCountPtr<CThreadStore::CQuitThread>(new CThreadStore::CQuitThread);
    work->quit = quit_;
    work->finished = &finished_;
    const DWORD id = ThreadLib::CreateThread(ScanThread, work.get());
    if (id == 0)
        return false;
    work.release();
    thread_ = id;
    ThreadLib::SetThreadName(id, "SearchPreScan");
    ThreadLib::StartThread(id);
    return true;
}

unsigned CSearchPreScanDlg::ScanThread(void* data)
{
    std::unique_ptr<ScanWork> work(static_cast<ScanWork*>(data));
    MakeFolderRecords(work->browse.entries, work->context, work->quit.Get());
    work->manager->ScanEntriesNow(work->browse, &work->scan, work->window, work->quit);
    *work->finished = true;
    PostMessage(work->window, DataManager::WM_SCAN_DONE, 0, 0);
    return 0;
}

void CSearchPreScanDlg::StopScan()
{
    if (thread_ == 0)
        return;
    if (quit_)
        quit_->SetQuit(1);
    const DWORD thread = thread_;
    // The worker may be sending an entry to this thread: blocking here would hang both.
    while (!WaitHandlingSentMessages([thread] { return ThreadLib::WaitForThreadEnd(thread, 0); }, 1000)) {
    }
    thread_ = 0;
}

void CSearchPreScanDlg::OnCancel()
{
    if (thread_ == 0) {
        KillTimer(WindowHandle(this), kPreScanTimer);
        DialogBase::OnCancel();
        return;
    }
    // Cancel may come while the worker waits for this thread to answer an entry; waiting for
    // the worker here would hang both. The worker stops at its next entry and its completion
    // message ends the dialog.
    cancelled_ = true;
    if (quit_)
        quit_->SetQuit(1);
    if (QWidget* button = Item(IDCANCEL))
        button->setEnabled(false);
}

void CSearchPreScanDlg::ShowFolder(const std::string& path)
{
    const QString text = QString::fromStdString(path);
    if (text == shown_)
        return;
    shown_ = text;
    const int width = folder_->contentsRect().width() - 5;
    folder_->setText(QFontMetrics(font()).elidedText(text, Qt::ElideMiddle, std::max(0, width)));
}

LRESULT CSearchPreScanDlg::WindowProc(Message& message)
{
    switch (message.message) {
    case DataManager::WM_ENTRY_SCANNED_SENT:
        if (auto* payload = dynamic_cast<DataManager::ScannedEntryPayload*>(message.payload.get()); payload &&
            payload->value)
            if (RefCountPtr<CVirtualFolder> folder = payload->value->GetFolder())
                ShowFolder(folder->GetPath());
        return 0;
    case DataManager::WM_SCAN_DONE:
        if (!finished_)
            return 0;
        KillTimer(WindowHandle(this), kPreScanTimer);
        StopScan();
        EndDialog(cancelled_ ? IDCANCEL : IDOK);
        return 0;
    case WM_TIMER:
        if (message.wParam == kPreScanTimer) {
            snake_->Step();
            return 0;
        }
        break;
    case 32771:
    case DataManager::WM_SCAN_PROGRESS:
        return 0;
    default:
        break;
    }
    return DialogBase::WindowProc(message);
}
