#include "maintenance/database/ScanWizard.h"

#include "controls/SmallControls.h"
#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/WindowUtils.h"
#include "datamanager/BrowseAndScanManager.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "imageview/ImageView.h"
#include "imaging/SharedDib.h"
#include "model/FolderFactory.h"
#include "model/ItemIDListHolder.h"
#include "model/VirtualFolder.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/SystemLook.h"
#include "platform/ui/Window.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// The optimised connection the scan asks for.
constexpr std::uint32_t kScanConnectionMode = 259;
// The preview decodes behind the scan, never ahead of it.
constexpr int kPreviewPriority = -1;

QLineEdit* Field(QWidget* page, QLayout* layout, int id)
{
    auto* field = new QLineEdit(page);
    field->setReadOnly(true);
    SetDlgCtrlID(field, id);
    layout->addWidget(field);
    return field;
}

class BoxWatcher : public QObject {
public:
    BoxWatcher(QObject* parent, std::function<void()> moved) : QObject(parent), moved_(std::move(moved)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            moved_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> moved_;
};

} // namespace

CScanPage3::CScanPage3(ScanSettings& settings)
    : CScanPage(settings, IDS_SCAN_PROGRESS_TITLE, IDS_SCAN_PROGRESS_SUBTITLE), lastPreview_(std::time(nullptr)),
      lastCount_(lastPreview_)
{
    auto* layout = new QVBoxLayout(this);
    Field(this, layout, IDC_SCAN_CURRENT_FOLDER);
    Field(this, layout, IDC_SCAN_CURRENT_ITEM);
    Field(this, layout, IDC_SCAN_COUNT);
    snake_ = new CEZSnakeCtrl(this);
    SetDlgCtrlID(snake_, IDC_SCAN_SNAKE);
    snake_->setMinimumHeight(12);
    layout->addWidget(snake_);
    auto* group = new QGroupBox(QStringLiteral("預覽"), this);
    SetDlgCtrlID(group, IDC_SCAN_PREVIEW_GROUP);
    auto* groupLayout = new QVBoxLayout(group);
    previewMark_ = new QWidget(group);
    SetDlgCtrlID(previewMark_, IDC_SCAN_PREVIEW_BOX);
    previewMark_->setMinimumSize(160, 120);
    // The mark only holds the box's place in the layout; the preview lies over it and follows
    // it wherever the layout moves it.
    previewMark_->installEventFilter(new BoxWatcher(previewMark_, [this] { PlacePreview(); }));
    groupLayout->addWidget(previewMark_);
    previewGroup_ = group;
    layout->addWidget(group);

    snake_->SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
    snake_->SetColors(LightenColor(GetSysColor(COLOR_HIGHLIGHT), 0.5), GetSysColor(COLOR_HIGHLIGHT));
    snake_->SetLength(20);
    snake_->SetMax(75);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { snake_->Step(); });
}

namespace {

void CloseConnection(DataManager::CDataManagerContext* context, int* open)
{
    if (*open && context)
        if (DataManager::CDBFSAccess* access = context->GetDBFSAccess())
            if (access->CloseOptimizedConnection())
                *open = 0;
}

} // namespace

CScanPage3::~CScanPage3()
{
    // The mark outlives this part of the page: it must not call back into it.
    delete previewMark_->findChild<BoxWatcher*>(QString(), Qt::FindDirectChildrenOnly);
    StopTimer();
    ReleaseResources();
    CloseConnection(context_, &connectionOpen_);
}

void CScanPage3::ReleaseResources()
{
    if (faultDialogsSuppressed_) {
        faultDialogsSuppressed_ = false;
        if (PlugInManager* manager = GetFolderModelPlugIns().GetManager())
            manager->AllowFaultDialogs();
    }
    if (preview_) {
        preview_->SetImage(nullptr, kSetImageOwned, 0);
        preview_.reset();
    }
}

DataManager::CDataManagerContext* CScanPage3::Context() const { return context_; }

void CScanPage3::Detach()
{
    StopTimer();
    if (context_)
        context_->GetBrowseAndScanManager()->CancelAllJobs();
    CloseConnection(context_, &connectionOpen_);
    context_ = nullptr;
    browser_ = nullptr;
    settings_.browser = nullptr;
}

BOOL CScanPage3::OnSetActive()
{
    Sheet()->SetWizardButtons(PSWIZB_DISABLEDFINISH);
    browser_ = settings_.browser;
    settings_.Save(browser_ ? browser_->GetOptions() : nullptr);
    if (started_)
        return TRUE;
    context_ = browser_ ? dynamic_cast<DataManager::CDataManagerContext*>(browser_->GetDataContext()) : nullptr;
    DataManager::CDataManagerContext* context = Context();
    DataManager::CDBFSAccess* access = context ? context->GetDBFSAccess() : nullptr;
    if (!connectionOpen_) {
        if (!access || !access->OpenOptimizedConnection(kScanConnectionMode))
            return TRUE; // nothing to scan into: the user can only cancel
        connectionOpen_ = 1;
    }
    started_ = true;
    // A page shown again, or never shown, pairs at most one suppression with its end.
    if (!faultDialogsSuppressed_)
        if (PlugInManager* manager = GetFolderModelPlugIns().GetManager()) {
            manager->SuppressFaultDialogs();
            faultDialogsSuppressed_ = true;
        }
    StartFolderScan(folderIndex_);
    timer_.start(100);
    if (settings_.buildThumbnails) {
        preview_ = std::make_unique<ImageView>(this);
        preview_->SetBackgroundColor(palette().color(QPalette::Window));
        preview_->GetImageWindow()->raise();
        preview_->SetImage(nullptr, kSetImageOwned, 0);
        PlacePreview();
    } else {
        previewGroup_->hide();
    }
    return TRUE;
}

QRect CScanPage3::PreviewBox() const
{
    // The layout may move the box after the page first shows: it is read where it lies now.
    return QRect(previewMark_->mapTo(this, QPoint(0, 0)), previewMark_->size());
}

void CScanPage3::StartFolderScan(int index)
{
    DataManager::CDataManagerContext* context = Context();
    ScanSettings::ScanFolder* folder = settings_.folders[index];
    if (!context || !folder)
        return;
    std::string path = shell::PathFromItemIdList(folder->idList);
    if (path.empty()) {
        // A place without a file-system path is scanned by its parsing name.
        shell::ItemIdRecord record;
        if (shell::ItemIdListToRecord(folder->idList, &record))
            path = record.path;
    }
    ItemIDListHolder idList(folder->idList);
    DataManager::CBrowseParam browse;
    browse.entries.Add(context->GetOrCreateEntry(path, &idList, {}, false, nullptr));
    browse.customOrderOff = 1;
    browse.browseKind = 2;
    browse.recursive = folder->includeSubfolders;
    browse.archivesAsFolders = settings_.includeArchives;
    browse.imagesOnly = settings_.imagesOnly;
    DataManager::CScanParam scan;
    if (COptions* options = browser_ ? browser_->GetOptions() : nullptr) {
        LockHolder<CFileListOptions> fileList(options->GetFileListOptions());
        if (CFileListOptions* area = fileList.Get())
            scan.useEmbeddedThumbnails = area->useEmbeddedThumbnails;
    }
    scan.readMetadata = settings_.importExif;
    scan.makeThumbnails = settings_.buildThumbnails;
    scan.dateMode = settings_.dateMode;
    if (settings_.dateMode == 3)
        SystemTimeToFileTime(&settings_.givenDate, &scan.fixedDate);
    context->GetBrowseAndScanManager()->BrowseForScan(browse, &scan, WindowHandle(this));
}

LRESULT CScanPage3::OnMessage(Message& message)
{
    switch (message.message) {
    case WM_SCAN_ITEM_SCANNED:
        // The handle travels in the payload, which the framework frees with an undelivered
        // message: a page that is gone never sees it and nothing is lost.
        if (auto* item = message.PayloadAs<DirEntryRefCountPtr>())
            OnItemScanned(*item);
        message.payload.reset();
        return 0;
    case WM_SCAN_FOLDER_DONE:
        OnFolderDone();
        return 0;
    case WM_SCAN_FOLDER_PROGRESS:
        return 1;
    default:
        return 0;
    }
}

SIZE ScanPreviewSize(int pictureWidth, int pictureHeight, int displayHeight, double zoom, int boxWidth, int boxHeight)
{
    const int width = std::min(boxWidth, static_cast<int>(std::lround(pictureWidth * zoom)));
    int height = std::min(boxHeight, static_cast<int>(std::lround(pictureHeight * zoom)));
    if (height == displayHeight + 1)
        --height;
    return SIZE{width, height};
}

void CScanPage3::ShowPreview(const DirEntryRefCountPtr& item)
{
    SharedDib* thumbnail = nullptr;
    if (!item->GetThumbnail(item, &thumbnail, 0, 1, false) || !thumbnail)
        return;
    std::unique_ptr<Image> image;
    if (PlugInManager* manager = GetFolderModelPlugIns().GetManager()) {
        image = std::make_unique<Image>(*manager, nullptr, false);
        // The picture copies the thumbnail's pixels, so the shared thumbnail goes now.
        if (!image->SetFromDib(const_cast<Dib*>(&thumbnail->GetDib())))
            image.reset();
    }
    thumbnail->Release();
    if (image)
        ShowPreviewImage(std::move(image));
}

void CScanPage3::ShowPreviewImage(std::unique_ptr<Image> image)
{
    if (!preview_ || !image)
        return;
    lastPreview_ = std::time(nullptr);
    preview_->SetImage(image.release(), kSetImageOwned, -1);
    preview_->GetImageWindow()->repaint();
    preview_->StartLoading(kPreviewPriority, kRowsTimeSliced);
    PlacePreview();
    update();
}

void CScanPage3::PlacePreview()
{
    if (!preview_)
        return;
    const QRect box = PreviewBox();
    QWidget* window = preview_->GetImageWindow();
    Image* image = preview_->GetImage();
    if (!image) {
        window->setGeometry(box);
        return;
    }
    preview_->SetDisplaySize(std::max(1, box.width()), std::max(1, box.height()));
    const SIZE size = ScanPreviewSize(image->GetPageWidth(-1), image->GetPageHeight(-1), image->GetDisplayHeight(-1),
                                      preview_->GetZoom(), box.width(), box.height());
    window->setGeometry(box.x() + (box.width() - size.cx) / 2, box.y() + (box.height() - size.cy) / 2,
                        std::max<LONG>(1, size.cx), std::max<LONG>(1, size.cy));
    window->show();
    preview_->UpdateScrollLimits();
}

void CScanPage3::ShowShortened(int id, const std::string& text)
{
    QWidget* field = GetDlgItem(this, id);
    if (!field)
        return;
    const QFontMetrics metrics(field->font());
    const int width = std::max(1, field->contentsRect().width() - 5);
    const QString shortened = metrics.elidedText(QString::fromStdString(text), Qt::ElideMiddle, width);
    SetDlgItemText(this, id, shortened.toUtf8().constData());
}

void CScanPage3::OnItemScanned(const DirEntryRefCountPtr& item)
{
    if (!item)
        return;
    if (DataManager::CDataManagerContext* context = Context())
        context->GetMetadataManager();
    if (isVisible() && std::difftime(std::time(nullptr), lastPreview_) > 0.5)
        ShowPreview(item);
    bool set = false;
    if (!settings_.author.empty()) {
        item->SetAuthor(settings_.author, kSetCacheOnly);
        set = true;
    }
    if (!settings_.notes.empty()) {
        item->SetNotes(settings_.notes, kSetCacheOnly);
        set = true;
    }
    if (!settings_.caption.empty()) {
        item->SetCaption(settings_.caption, kSetCacheOnly);
        set = true;
    }
    if (set)
        item->WriteChanges(false);
    ++catalogued_;
    const std::string path = item->GetPath();
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash ? slash : 1);
    if (folder != lastFolder_) {
        ShowShortened(IDC_SCAN_CURRENT_FOLDER, folder);
        lastFolder_ = folder;
    }
    ShowShortened(IDC_SCAN_CURRENT_ITEM, item->GetTitle());
    if (std::difftime(std::time(nullptr), lastCount_) > 0.5) {
        SetDlgItemText(this, IDC_SCAN_COUNT, std::to_string(catalogued_).c_str());
        lastCount_ = std::time(nullptr);
    }
}

void CScanPage3::OnFolderDone()
{
    ++folderIndex_;
    if (folderIndex_ < settings_.folders.GetCount()) {
        StartFolderScan(folderIndex_);
        return;
    }
    done_ = 1;
    CloseConnection(context_, &connectionOpen_);
    PropertySheet* sheet = Sheet();
    if (sheet) {
        sheet->HideCancelButton();
        sheet->SetWizardButtons(PSWIZB_FINISH);
    }
    SetDlgItemText(this, IDC_SCAN_COUNT, std::to_string(catalogued_).c_str());
    SetDlgItemText(this, IDC_SCAN_CURRENT_FOLDER, ScanWizardText(IDS_SCAN_DONE).c_str());
    StopTimer();
    snake_->Reset();
    snake_->setEnabled(false);
    // A wizard sent to the background ends itself.
    if (sheet && !isVisible())
        DestroyWindow(WindowHandle(sheet));
}

BOOL CScanPage3::OnWizardFinish()
{
    if (done_)
        return TRUE;
    SendToBackground();
    return FALSE;
}

void CScanPage3::SendToBackground()
{
    PropertySheet* sheet = Sheet();
    if (auto* wizard = dynamic_cast<CScanWizard*>(sheet))
        wizard->SetInBackground();
    sheet->hide();
}

void CScanPage3::OnCancel()
{
    if (DataManager::CDataManagerContext* context = Context())
        context->GetBrowseAndScanManager()->CancelAllJobs();
    StopTimer();
}

bool CScanPage3::OnCommand(UINT id)
{
    if (id == IDC_SCAN_HIDE) {
        SendToBackground();
        return true;
    }
    return CScanPage::OnCommand(id);
}

void CScanPage3::OnDestroy()
{
    StopTimer();
    ReleaseResources();
}

void CScanPage3::StopTimer() { timer_.stop(); }
