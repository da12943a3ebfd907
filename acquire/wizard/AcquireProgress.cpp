// The transfer page: a worker copies the ticked files from the device into the destination,
// resolves taken names, renames by the template, enters each copy into the catalogue through
// the data-manager context, turns it upright when asked, shows a preview, moves the bar, and
// at the end deletes the copies' originals from the device when asked.
//
// The worker never touches a widget: the bar, the current file and the preview arrive as
// posted messages; the duplicate-name dialog and the deletion failure box run on the
// user-interface thread through SendMessage, which the user-interface thread serves from its
// event loop (it never waits on the worker while the worker waits on it).

#include "acquire/wizard/AcquirePages.h"

#include "acquire/wizard/AcquireResources.h"
#include "acquire/wizard/SyncCard.h"
#include "batch/rotate/RotateJob.h"
#include "core/Options.h"
#include "core/OptionsFeatures.h"
#include "core/ProgramHelp.h"
#include "datamanager/DataManagerContext.h"
#include "model/DataManagerContext.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "writing/PictureFiles.h"

#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace {

constexpr int kScanningText = 3439;
constexpr int kPreviewBox = 3115;
constexpr int kFolderText = 3116;
constexpr int kFileText = 3117;
constexpr int kProgressBar = 3072;
constexpr int kStopText = 10377;
constexpr int kPreviewSize = 120;
constexpr int kBarRange = 1000;

enum : UINT { WM_ACQUIRE_SETPOS = WM_USER + 1134, WM_ACQUIRE_DELETING = WM_USER + 1135 };

// What the worker hands back at the end: the items that failed and those copied.
struct TransferResult {
    std::vector<int> failed;
    std::vector<int> copied;
};

// A name the device gave is used only when it is a plain name.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.size() <= acquire::kMaxNameBytes;
}

std::string Join(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool RemoveCopy(const std::string& path)
{
    std::error_code error;
    std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, error);
    return std::filesystem::remove(path, error) && !error;
}

// The clockwise turn that makes a copy upright, by its EXIF orientation and the decoder's
// "ExifRotate" switch; -1 for none. With the switch on the decoder, and the lossless road with
// it, already bring the picture upright by its tag, so the file is only rewritten (turned by
// nothing more) to end with orientation 1; turning it by the tag's angle besides would turn it
// twice. With the switch off the pixels are as stored: the quarter turns are made here, and
// other orientations are left to their tag.
int UprightAngle(int orientation)
{
    if (orientation < 2 || orientation > 8)
        return -1;
    if (ReadExifRotateSetting() != 0)
        return 0;
    switch (orientation) {
    case 6:
        return 90;
    case 8:
        return 270;
    default:
        return -1;
    }
}

// A fresh copy's entry holds nothing of its picture yet, and a template's fields take only what
// an entry holds: the copy's metadata is read into it first (as a scan would have), else a
// date taken comes out empty.
void ReadCopyMetadata(CDataManagerContext* context, const std::string& nameTemplate, const DirEntryRefCountPtr& entry,
                      const std::string& path)
{
    auto* full = dynamic_cast<DataManager::CDataManagerContext*>(context);
    PlugInManager* manager = GetFolderModelPlugIns().GetManager();
    if (!full || !manager || !entry || nameTemplate.find('<') == std::string::npos)
        return;
    Image image(*manager, path.c_str());
    if (image.LoadAllPageInfo() != 0)
        return;
    entry->SetImageType(image.GetFormatCode(), kSetCacheOnly);
    full->ReadImageMetadata(&image, entry);
}

} // namespace

CAcquireProgress::CAcquireProgress(COptions* options, CDataManagerContext* context)
    : CAcquirePage(IDD_ACQUIRE_PROGRESS, IDS_ACQUIRE_PROGRESS_TITLE, IDS_ACQUIRE_PROGRESS_SUBTITLE), options_(options),
      context_(context)
{
    auto* layout = new QVBoxLayout(this);
    scanning_ = WithId(new QLabel(QString::fromUtf8("正在掃描裝置...")), kScanningText);
    preview_ = WithId(new QLabel, kPreviewBox);
    preview_->setFrameShape(QFrame::Box);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setFixedSize(kPreviewSize, kPreviewSize);
    folder_ = WithId(new QLabel, kFolderText);
    file_ = WithId(new QLabel, kFileText);
    bar_ = WithId(new QProgressBar, kProgressBar);
    bar_->setRange(0, kBarRange);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    layout->addWidget(scanning_);
    layout->addWidget(preview_, 0, Qt::AlignHCenter);
    layout->addWidget(folder_);
    layout->addWidget(file_);
    layout->addWidget(bar_);
    layout->addWidget(WithId(new QLabel(QString::fromUtf8("若要停止複製， 按一下取消。")), kStopText));
    layout->addStretch(1);
}

CAcquireProgress::~CAcquireProgress()
{
    StopTransfer();
}

void CAcquireProgress::StopTransfer()
{
    // The sheet closes only once the transfer has ended; a page torn down otherwise stops it,
    // serving what the worker sends meanwhile.
    cancel_ = 1;
    deleteCancel_ = true;
    if (worker_.joinable()) {
        WaitHandlingSentMessages([this] { return workerDone_.load(); }, INFINITE);
        worker_.join();
    }
    // The card's deletion reads the cancel flag of this page until it ends.
    WaitHandlingSentMessages([this] { return deletionDone_.load(); }, INFINITE);
}

BOOL CAcquireProgress::OnSetActive()
{
    SetButtons(0);
    if (CAcquireWizard* wizard = Wizard()) {
        folder_->setText(QString::fromStdString(wizard->GetDestinationFolder()));
        if (CAcquireFLController* controller = wizard->GetController())
            controller->StopThumbnails();
    }
    Start();
    return TRUE;
}

BOOL CAcquireProgress::OnQueryCancel()
{
    if (deleting_) {
        // The deletion stops after its current file; the finish page follows.
        deleteCancel_ = true;
        return FALSE;
    }
    cancel_ = 1;
    if (finished_.load())
        return TRUE;
    if (PropertySheet* sheet = Sheet()) {
        if (QPushButton* cancel = sheet->Button(IDCANCEL)) {
            cancel->setText(QString::fromStdString(AcquireString(IDS_CANCEL)));
            cancel->setEnabled(false);
        }
    }
    return FALSE;
}

void CAcquireProgress::Start()
{
    if (started_ || cancel_.load())
        return;
    started_ = true;
    scanning_->hide();
    CAcquireWizard* wizard = Wizard();
    Job job;
    job.controller = wizard ? wizard->GetController() : nullptr;
    job.context = context_;
    if (wizard && wizard->IsSyncMode()) {
        if (!StartSync(&job))
            return;
    } else if (options_) {
        LockHolder<CAcquireOptions> acquire(options_->GetAcquireOptions());
        if (acquire.Get()) {
            job.rename = acquire->renameFiles != 0;
            job.nameTemplate = acquire->nameTemplate;
            job.autoRotate = acquire->autoRotate != 0;
            job.deleteAfterwards = acquire->deleteFiles != 0;
        }
    }
    if (job.destination.empty())
        job.destination = wizard ? wizard->GetDestinationFolder() : std::string();
    if (job.rename && job.nameTemplate.empty())
        job.nameTemplate = acquire::DefaultNameTemplate(context_);
    WindowHandle(this); // made here, on the user-interface thread, before the worker posts
    worker_ = std::thread([this, job] { RunTransfer(job); });
}

// A card's transfer: the card's settings name the copies, only new files are copied (unless
// the user ticked them), and the card itself is cleaned up afterwards, not here.
bool CAcquireProgress::StartSync(Job* job)
{
    CAcquireWizard* wizard = Wizard();
    wizard->PrepareSyncTransfer();
    const SyncDeviceSettings& settings = wizard->SyncSettings();
    job->rename = settings.namingChoice != 1 && settings.rename != 0;
    job->nameTemplate = settings.nameTemplate;
    job->autoRotate = settings.autoRotate != 0;
    job->deleteAfterwards = false;
    job->destination = wizard->GetDestinationFolder();
    folder_->setText(QString::fromStdString(job->destination));
    if (settings.fileChoice != 1 && wizard->MarkNewFiles() == 0) {
        CannotStart(false);
        return false;
    }
    std::error_code error;
    if (job->destination.empty() || (!std::filesystem::is_directory(job->destination, error) &&
                                     (!std::filesystem::create_directories(job->destination, error) || error))) {
        CannotStart(true);
        return false;
    }
    return true;
}

void CAcquireProgress::CannotStart(bool folderFailed)
{
    folderFailed_ = folderFailed;
    cancel_ = 1;
    finished_ = 1;
    PostMessage(WindowHandle(this), WM_ACQUIRE_CANNOT_START, 0, 0);
}

void CAcquireProgress::StartDeletion(std::vector<std::string> paths)
{
    deleting_ = true;
    deleteCancel_ = false;
    deletionDone_ = false;
    scanning_->setText(QString::fromStdString(AcquireString(IDS_DELETING_FILES)));
    scanning_->show();
    preview_->hide();
    if (QWidget* stop = GetDlgItem(this, kStopText))
        static_cast<QLabel*>(stop)->setText(QString::fromStdString(AcquireString(IDS_DELETE_STOP)));
    bar_->setRange(0, kBarRange);
    bar_->setValue(0);
    const HWND page = WindowHandle(this);
    SyncDeletion deletion;
    deletion.paths = std::move(paths);
    deletion.cancel = &deleteCancel_;
    deletion.progress = [page](std::size_t k, std::size_t count, const std::string& path) {
        PostMessage(page, WM_ACQUIRE_SETPOS, static_cast<WPARAM>(kBarRange * k / count), 0);
        PostMessage(page, WM_ACQUIRE_DELETING, 0, std::make_unique<PayloadOf<std::string>>(path));
    };
    // The flag is the worker's last touch of this page.
    deletion.done = [this, page] {
        PostMessage(page, WM_ACQUIRE_CLEANED, 0, 0);
        deletionDone_ = true;
    };
    SyncDeletion here = deletion;
    if (StartDeleteFilesThread(std::move(deletion)) == 0)
        DeleteFiles(here);
}

void CAcquireProgress::SetBytePosition(std::uint64_t position)
{
    const std::uint64_t unit = unit_.load();
    if (unit != 0)
        PostMessage(WindowHandle(this), WM_ACQUIRE_SETPOS,
                    static_cast<WPARAM>(std::min<std::uint64_t>(position / unit, kBarRange)), 0);
}

std::string CAcquireProgress::FailedFiles() const
{
    std::lock_guard<std::mutex> hold(failedLock_);
    return failed_;
}

void CAcquireProgress::AppendFailed(const std::string& name)
{
    std::lock_guard<std::mutex> hold(failedLock_);
    failed_ += name + "\r\n";
}

int CAcquireProgress::AskConflict()
{
    return static_cast<int>(SendMessage(WindowHandle(this), WM_ACQUIRE_ASK_CONFLICT, 0, 0));
}

void CAcquireProgress::RunTransfer(const Job& job)
{
    CAcquireFLController* controller = job.controller;
    const int count = controller ? controller->GetItemCount(true) : 0;
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i)
        if (controller->IsItemChecked(i))
            total += static_cast<std::uint64_t>(std::max<std::int64_t>(0, controller->GetItemSize(i)));
    // Below a thousand bytes the bar stays where it is.
    unit_ = total / kBarRange;
    long long counter = 1;
    int remembered = -1;
    bool error = false, lastOk = true, stop = false;
    std::vector<int> copied, failedItems;
    std::uint64_t position = 0;
    for (int i = 0; i < count && !cancel_.load() && !stop; ++i) {
        if (!controller->IsItemChecked(i))
            continue;
        const auto size = static_cast<std::uint64_t>(std::max<std::int64_t>(0, controller->GetItemSize(i)));
        lastOk = CopyOne(job, i, position, &remembered, &counter, &copied, &stop);
        if (!lastOk && !stop && !cancel_.load()) {
            error = true;
            failedItems.push_back(i);
        }
        position += size;
        SetBytePosition(position);
    }
    if (cancel_.load())
        lastOk = true;
    // The deletion may show the file operation's progress window: it runs on the user-interface
    // thread while the worker waits.
    if (!cancel_.load() && lastOk && job.deleteAfterwards && !copied.empty())
        SendMessage(WindowHandle(this), WM_ACQUIRE_DELETE, 0, reinterpret_cast<LPARAM>(&copied));
    auto result =
        std::make_unique<PayloadOf<TransferResult>>(TransferResult{std::move(failedItems), std::move(copied)});
    PostMessage(WindowHandle(this), WM_ACQUIRE_DONE, error ? 1 : 0, std::move(result));
    workerDone_ = true;
}

// One ticked file; false when it failed (it then joins the failed-file list) or was given up.
bool CAcquireProgress::CopyOne(const Job& job, int item, std::uint64_t position, int* remembered, long long* counter,
                               std::vector<int>* copied, bool* stop)
{
    CAcquireFLController* controller = job.controller;
    const std::string name = controller->GetItemFileName(item);
    std::string path = Join(job.destination, name);
    if (!IsPlainName(name) || path.size() > acquire::kMaxPathBytes) {
        AppendFailed(name.empty() ? controller->GetItemTitle(item) : name);
        return false;
    }
    int cancel = 0, skip = 0;
    if (job.rename) {
        if (!acquire::MakeUniquePath(&path)) {
            AppendFailed(name);
            return false;
        }
    } else if (!acquire::ResolveNameConflict(
                   remembered, &path, [this] { return AskConflict(); }, &cancel, &skip)) {
        if (cancel)
            cancel_ = 1;
        return true;
    }
    if (skip)
        return true;
    PostMessage(WindowHandle(this), WM_ACQUIRE_SHOW_FILE, 0, std::make_unique<PayloadOf<std::string>>(path));
    if (!controller->DownloadItem(item, path, this, position)) {
        AppendFailed(name);
        return false;
    }
    bool skipped = false;
    if (job.rename && !RenameCopy(job, &path, remembered, counter, &skipped, stop))
        return true;
    if (skipped)
        return true;
    copied->push_back(item);
    AfterCopy(job, path);
    return true;
}

// Gives the fresh copy its templated name. False when the copy keeps its device name (the
// loop then goes on or, with stop set, ends).
bool CAcquireProgress::RenameCopy(const Job& job, std::string* path, int* remembered, long long* counter, bool* skipped,
                                  bool* stop)
{
    DirEntryRefCountPtr entry = job.context ? job.context->GetEntry(*path) : DirEntryRefCountPtr();
    ReadCopyMetadata(job.context, job.nameTemplate, entry, *path);
    std::string name;
    acquire::ExpandNameTemplate(job.context, job.nameTemplate, &name, entry, *counter);
    ++*counter;
    if (!entry || name.empty() || name == " ")
        name = acquire::NowFileName();
    const std::string extension = acquire::ExtensionOf(*path);
    name = acquire::FitName(name, extension);
    const auto slash = path->find_last_of('/');
    std::string target = path->substr(0, slash + 1) + name + extension;
    if (name.empty() || target.size() > acquire::kMaxPathBytes) {
        // The copy stays under its device name.
        return true;
    }
    if (target == *path)
        return true;
    int cancel = 0, skip = 0;
    if (!acquire::ResolveNameConflict(
            remembered, &target, [this] { return AskConflict(); }, &cancel, &skip)) {
        if (cancel) {
            cancel_ = 1;
            *stop = true;
        }
        return false;
    }
    if (skip) {
        *skipped = true;
        if (!RemoveCopy(*path))
            *stop = true;
        return !*stop;
    }
    if (files::RenameNoReplace(*path, target) != ERROR_SUCCESS) {
        *stop = true;
        return false;
    }
    *path = target;
    return true;
}

void CAcquireProgress::AfterCopy(const Job& job, const std::string& path)
{
    DirEntryRefCountPtr entry = job.context ? job.context->GetEntry(path) : DirEntryRefCountPtr();
    if (entry)
        acquired_.Add(entry);
    PlugInManager* manager = GetFolderModelPlugIns().GetManager();
    if (job.autoRotate && manager) {
        int orientation = 0;
        {
            Image image(*manager, path.c_str());
            if (image.LoadAllPageInfo() == 0)
                orientation = PictureOrientation(image);
        }
        const int angle = UprightAngle(orientation);
        if (angle >= 0 && entry) {
            RotationRequest request;
            request.entry = entry;
            request.angle = static_cast<std::uint32_t>(angle);
            RotateImageFile(*manager, request);
        }
    }
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid())
        reader.setScaledSize(size.scaled(kPreviewSize, kPreviewSize, Qt::KeepAspectRatio));
    QImage picture = reader.read();
    if (!picture.isNull())
        PostMessage(WindowHandle(this), WM_ACQUIRE_PREVIEW, 0, std::make_unique<PayloadOf<QImage>>(std::move(picture)));
}

LRESULT CAcquireProgress::OnMessage(Message& message)
{
    switch (message.message) {
    case WM_ACQUIRE_SETPOS:
        bar_->setValue(static_cast<int>(message.wParam));
        return 0;
    case WM_ACQUIRE_SHOW_FILE:
        if (const std::string* path = message.PayloadAs<std::string>())
            file_->setText(QString::fromStdString(*path));
        return 0;
    case WM_ACQUIRE_PREVIEW:
        if (const QImage* picture = message.PayloadAs<QImage>())
            preview_->setPixmap(QPixmap::fromImage(*picture));
        return 0;
    case WM_ACQUIRE_ASK_CONFLICT: {
        if (cancel_.load())
            return -1;
        CAcquireDuplicateNameDlg dialog(Sheet());
        return dialog.DoModal() == IDOK ? dialog.Choice() : -1;
    }
    case WM_ACQUIRE_DELETE: {
        CAcquireWizard* wizard = Wizard();
        CAcquireFLController* controller = wizard ? wizard->GetController() : nullptr;
        const auto* items = reinterpret_cast<const std::vector<int>*>(message.lParam);
        if (controller && items && controller->DeleteItems(*items))
            return 1;
        MessageBox(WindowHandle(Sheet()), AcquireString(IDS_FILES_NOT_DELETED).c_str(),
                   Sheet() ? Sheet()->windowTitle().toUtf8().constData() : "", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    case WM_ACQUIRE_DONE:
        if (const TransferResult* result = message.PayloadAs<TransferResult>()) {
            CAcquireWizard* wizard = Wizard();
            if (CAcquireFLController* controller = wizard ? wizard->GetController() : nullptr)
                for (int item : result->failed)
                    controller->SetItemCheck(item, 0);
            copied_ = std::set<int>(result->copied.begin(), result->copied.end());
        }
        Finish(message.wParam);
        return 0;
    case WM_ACQUIRE_CANNOT_START: {
        finished_ = 1;
        cancel_ = 1;
        const std::string caption = Sheet() ? Sheet()->windowTitle().toStdString() : std::string();
        if (folderFailed_)
            MessageBox(WindowHandle(Sheet()), AcquireString(IDS_DRIVE_NOT_WRITABLE).c_str(), caption.c_str(),
                       MB_OK | MB_ICONERROR);
        else
            MessageBox(WindowHandle(Sheet()), AcquireString(IDS_NOTHING_NEW).c_str(), caption.c_str(), MB_OK);
        if (PropertySheet* sheet = Sheet())
            sheet->PressButton(PSBTN_CANCEL);
        return 0;
    }
    case WM_ACQUIRE_DELETING:
        if (const std::string* path = message.PayloadAs<std::string>()) {
            folder_->setText(QString::fromStdString(std::filesystem::path(*path).parent_path().string()));
            file_->setText(QString::fromStdString(*path));
        }
        return 0;
    case WM_ACQUIRE_CLEANED:
        deleting_ = false;
        if (CAcquireWizard* wizard = Wizard()) {
            wizard->FinishCleanUp();
            wizard->ShowFinishPage();
        }
        return 0;
    default:
        return 0;
    }
}

void CAcquireProgress::Finish(WPARAM failed)
{
    if (worker_.joinable())
        worker_.join();
    if (failed == 1) {
        CAquireErrorDlg dialog(Sheet(), FailedFiles());
        dialog.DoModal();
    }
    finished_ = 1;
    CAcquireWizard* wizard = Wizard();
    if (wizard && wizard->IsSyncMode() && !cancel_.load()) {
        wizard->AfterSyncTransfer(copied_);
        return;
    }
    if (PropertySheet* sheet = Sheet())
        sheet->PressButton(cancel_.load() ? PSBTN_CANCEL : PSBTN_NEXT);
}
