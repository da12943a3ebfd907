#include "browser/panes/PreviewCtrl.h"

#include "browser/panes/DockingShells.h"
#include "core/ColorManager.h"
#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/OptionsViewer.h"
#include "imageview/PlugInView.h"
#include "imaging/SharedDib.h"
#include "model/EntryTree.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "platform/ui/Frame.h"
#include "platform/ui/SystemLook.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace {

constexpr UINT kModeCommands[] = {ID_PREVIEW_ACTUAL, ID_PREVIEW_HALF, ID_PREVIEW_QUARTER, ID_PREVIEW_EIGHTH,
                                  ID_PREVIEW_AUTOSIZE};
constexpr double kModeZooms[] = {1.0, 0.5, 0.25, 0.125};

template <class Area, class Read>
auto ReadOption(LockedSharedPtr<Area> handle, Read read, decltype(read(std::declval<Area&>())) fallback)
{
    LockHolder<Area> holder(handle);
    return holder.Get() ? read(*holder.Get()) : fallback;
}

int Round(double value)
{
    return static_cast<int>(value + 0.5);
}

QColor ToColour(COLORREF c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

UINT PreviewModeCommand(int mode)
{
    return mode >= 0 && mode <= kPreviewFitMode ? kModeCommands[mode] : UINT(-1);
}

double PreviewModeZoom(int mode)
{
    return mode >= 0 && mode < kPreviewFitMode ? kModeZooms[mode] : 0.0;
}

double PreviewFitScale(int pw, int ph, int tw, int th)
{
    if (tw <= 0 || th <= 0)
        return 1.0;
    const double fx = double(pw) / tw;
    const double fy = double(ph) / th;
    if (fx <= 1.0 && fy <= 1.0)
        return 1.0;
    return fx > fy ? 1.0 / fx : 1.0 / fy;
}

COLORREF PreviewBackground(int scheme, COLORREF schemeBack, COLORREF windowColour)
{
    if (scheme != 0)
        return schemeBack;
    const auto lighten = [](DWORD c) { return (c + 239) / 2; };
    return RGB(lighten(windowColour & 0xFF), lighten((windowColour >> 8) & 0xFF), lighten((windowColour >> 16) & 0xFF));
}

// ---- CPreviewImageView

CPreviewImageView::CPreviewImageView(QWidget* parent, CLumvexColorManager* colorManager)
    : ImageView(parent), colorManager_(colorManager)
{
}

void CPreviewImageView::DrawImage(QPainter& painter, const QRect& paint)
{
    colorManaged_ = colorManager_ && colorManager_->IsEnabledForPreview();
    ImageView::DrawImage(painter, paint);
}

bool CPreviewImageView::PrepareColourMatch(icm::IcmContext* dc)
{
    if (!colorManager_ || !dc)
        return false;
    colorManager_->PrepareDC(dc, colorManaged_);
    return dc->IsICMOn();
}

// ---- CPreviewCtrl

CPreviewCtrl::CPreviewCtrl(IBrowser* browser, CLumvexColorManager* colorManager)
    : browser_(browser), colorManager_(colorManager)
{
}

void CPreviewCtrl::Create(QWidget* parent, const char* name, UINT id)
{
    hide();
    setParent(parent);
    setObjectName(QString::fromUtf8(name));
    id_ = id;
    imageView_ = std::make_unique<CPreviewImageView>(this, colorManager_);
    ApplyDisplayOptions(0);
    imageView_->GetImageWindow()->setProperty("controlId", 1);
    imageView_->SetNotifyWindow(WindowHandle(this), kPreviewLayoutMessage);
    imageView_->GetImageWindow()->hide();
    attached_ = browser_ && browser_->Attach(this);
    plugInView_ =
        new CPlugInView(GetFolderModelPlugIns().GetManager(), browser_ ? browser_->GetOptions() : nullptr, 1, this);
    plugInView_->setGeometry(QRect());
    plugInView_->hide();
}

CPreviewCtrl::~CPreviewCtrl()
{
    // The browser lives on after its panes: it must not call a control that is going.
    if (attached_)
        browser_->Detach(this);
    if (imageView_)
        imageView_->StopLoading();
    imageView_.reset();
    current_ = pending_ = basket_ = DirEntryRefCountPtr();
}

int CPreviewCtrl::PreviewMode()
{
    COptions* options = browser_ ? browser_->GetOptions() : nullptr;
    return options
               ? ReadOption(
                     options->GetBrowserOptions(), [](CBrowserOptions& o) { return o.previewMode; }, kPreviewFitMode)
               : kPreviewFitMode;
}

int CPreviewCtrl::PreviewDelay()
{
    COptions* options = browser_ ? browser_->GetOptions() : nullptr;
    return options ? ReadOption(
                         options->GetBrowserOptions(), [](CBrowserOptions& o) { return o.previewDelay; }, 0)
                   : 0;
}

bool CPreviewCtrl::ColorManagementOn() const
{
    return colorManager_ && colorManager_->IsEnabledForPreview();
}

void CPreviewCtrl::StartTimer(UINT_PTR id, UINT elapseMs)
{
    SetTimer(WindowHandle(this), id, elapseMs);
}

void CPreviewCtrl::StopTimer(UINT_PTR id)
{
    KillTimer(WindowHandle(this), id);
}

bool CPreviewCtrl::IsLeftButtonDown() const
{
    return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

void CPreviewCtrl::StartDecode()
{
    imageView_->StartLoading(0, kRowsTimeSliced);
}

bool CPreviewCtrl::LoadEntry(DirEntryRefCountPtr entry)
{
    if (!entry) {
        current_ = DirEntryRefCountPtr();
        imageView_->SetImage(nullptr, 0, -1);
        plugInView_->CloseView();
        LayoutViews();
        update();
        return true;
    }
    current_ = entry;
    if (plugInView_->CanShow(entry)) {
        const int result = plugInView_->Show(entry);
        imageView_->SetImage(nullptr, 0, -1);
        LayoutViews();
        return result == 0;
    }
    plugInView_->CloseView();
    plugInView_->hide();
    if (!entry->IsImage()) {
        imageView_->SetImage(nullptr, 0, -1);
        LayoutViews();
        return false;
    }
    // A fresh image of the view's own: the entry's cached one is shared with other readers.
    Image* image = entry->GetImage(true);
    const bool hadImage = imageView_->GetImage() != nullptr;
    ClearPreview();
    imageView_->SetImage(nullptr, kSetImageNoRepaint, -1);
    imageView_->SetOverlayDib(nullptr, kOverlayLinear);
    imageView_->SetImage(image, kSetImageOwned, -1);
    if (image && ColorManagementOn())
        colorManager_->CreateColorSpace(image);
    if (!hadImage) {
        LayoutViews();
        update();
    }
    RefCountPtr<CVirtualFolder> folder = entry->GetFolder();
    imageView_->SetDecodeFlag(folder && (folder->IsArchiveFolder() || folder->IsOfflineMedia()));
    Redecode();
    return true;
}

void CPreviewCtrl::ClearPreview()
{
    Image* image = imageView_->GetImage();
    if (image && image->HasRenderer()) {
        imageView_->StopLoading();
        image->TakeRenderedPage(true);
        imageView_->SetImage(nullptr, 0, -1);
        plugInView_->CloseView();
        LayoutViews();
        update();
    }
    StopTimer(kPreviewRefitTimer);
    plugInView_->CloseView();
}

void CPreviewCtrl::ReleasePicture()
{
    ClearPreview();
    if (!imageView_->GetImage())
        return;
    imageView_->StopLoading();
    imageView_->SetImage(nullptr, 0, -1);
    LayoutViews();
    update();
}

void CPreviewCtrl::ReloadCurrent()
{
    LoadEntry(current_);
}

void CPreviewCtrl::Redecode()
{
    Image* image = imageView_->GetImage();
    if (image) {
        imageView_->GoToPage(0);
        // A preview is never decoded at the precise scale (the view's second extra option).
        imageView_->SetPreciseScaling(false);
        ApplySizeMode();
        if (!image->IsPageReady(image->GetCurrentPage())) {
            ShowPlaceHolder();
            StartDecode();
        }
    }
    LayoutViews();
}

// The catalogue's thumbnail stands in for the picture until its rows are decoded.
void CPreviewCtrl::ShowPlaceHolder()
{
    COptions* options = browser_ ? browser_->GetOptions() : nullptr;
    const bool placeHolder = options && ReadOption(
                                            options->GetBrowserOptions(),
                                            [](CBrowserOptions& o) { return o.showPreviewPlaceHolder != 0; }, false);
    if (!placeHolder || !current_)
        return;
    SharedDib* thumbnail = nullptr;
    if (!LoadDatabaseThumbnail(current_->GetContext(), current_, &thumbnail) || !thumbnail)
        return;
    imageView_->SetOverlayDib(&thumbnail->GetDib(), kOverlayLinear);
    thumbnail->Release();
    imageView_->GetImageWindow()->update();
}

void CPreviewCtrl::ApplySizeMode()
{
    const int w = std::max(width(), 1);
    const int h = std::max(height(), 1);
    const int mode = PreviewMode();
    if (mode >= 0 && mode < kPreviewFitMode) {
        if (imageView_->GetZoom() != PreviewModeZoom(mode))
            imageView_->SetZoom(PreviewModeZoom(mode));
    } else if (mode == kPreviewFitMode) {
        imageView_->SetDisplaySize(w, h);
    }
}

void CPreviewCtrl::LayoutViews()
{
    QWidget* window = imageView_->GetImageWindow();
    Image* image = imageView_->GetImage();
    if (image) {
        const double z = imageView_->GetZoom();
        const int pw = image->GetPageWidth(-1);
        const int ph = image->GetPageHeight(-1);
        const int w = std::min(width(), Round(pw * z));
        int h = std::min(height(), Round(ph * z));
        const int x = (width() - w) / 2;
        const int y = (height() - h) / 2;
        if (h == image->GetDisplayHeight(-1) + 1)
            --h;
        window->setGeometry(x, y, w, h);
        window->show();
        repaint();
    } else {
        window->hide();
        window->resize(0, 0);
    }
    if (!plugInView_->GetEntry().empty()) {
        plugInView_->setGeometry(rect());
        plugInView_->show();
    }
}

void CPreviewCtrl::ApplyDisplayOptions(DWORD changeFlags)
{
    imageView_->SetDecodeFlag(false);
    COptions* options = browser_ ? browser_->GetOptions() : nullptr;
    int scheme = 0;
    COLORREF schemeBack = 0;
    if (options) {
        LockHolder<CDisplayOptions> display(options->GetDisplayOptions());
        if (display.Get()) {
            imageView_->SetDitherModes(display->dither8PV, display->dither16PV);
            imageView_->SetGamma(display->useGamma ? display->gammaVal : 1.0);
            imageView_->SetAnimate(display->useImageAnimation != 0);
            // Nor with the forced reduction (the view's first extra option).
            imageView_->SetForcedReduction(false);
        }
        LockHolder<CThumbnailOptions> thumbs(options->GetThumbnailOptions());
        if (thumbs.Get()) {
            scheme = thumbs->thumbColorScheme;
            schemeBack = thumbs->GetSchemeBackColor();
        }
    }
    background_ = ToColour(PreviewBackground(scheme, schemeBack, GetSysColor(COLOR_WINDOW)));
    imageView_->SetBackgroundColor(background_);
    if ((changeFlags & 0x10000) && colorManager_) {
        if (ColorManagementOn())
            colorManager_->CreateColorSpace(imageView_->GetImage());
        imageView_->GetImageWindow()->update();
    }
    reload_ = 1;
    StartTimer(kPreviewRefitTimer, 50);
    update();
    if (plugInView_)
        plugInView_->NoteOptionsChanged();
}

void CPreviewCtrl::OnShowWindow(bool show)
{
    if (!show)
        imageView_->SetImage(nullptr, 0, -1);
    else
        StartTimer(kPreviewDelayTimer, static_cast<UINT>(std::max(PreviewDelay(), 0)));
}

void CPreviewCtrl::OnTimer(UINT_PTR id)
{
    if (id == kPreviewDelayTimer)
        OnDelayTimer();
    else if (id == kPreviewRefitTimer)
        OnRefitTimer();
}

void CPreviewCtrl::OnDelayTimer()
{
    StopTimer(kPreviewDelayTimer);
    if (pending_.GetOrNull() == current_.GetOrNull() && imageView_->GetImage() && reload_ == 0)
        return;
    reload_ = 0;
    LoadEntry(pending_);
}

// Fitting follows the pane's size only once the user lets go of its border.
void CPreviewCtrl::OnRefitTimer()
{
    if (IsLeftButtonDown())
        return;
    StopTimer(kPreviewRefitTimer);
    Image* image = imageView_->GetImage();
    if (PreviewMode() != kPreviewFitMode || !image)
        return;
    const SIZE target = imageView_->TargetSize();
    const int pw = image->GetPageWidth(-1);
    const int ph = image->GetPageHeight(-1);
    const double s = PreviewFitScale(pw, ph, target.cx, target.cy);
    const int w = Round(pw * s);
    const int h = Round(ph * s);
    if (reload_ == 0 && (w == image->GetDisplayWidth(-1) || h == image->GetDisplayHeight(-1)))
        return;
    reload_ = 0;
    imageView_->StopLoading();
    image->Reset(false);
    Redecode();
}

void CPreviewCtrl::StartDelay()
{
    if (!isVisible())
        return;
    const int delay = PreviewDelay();
    if (delay > 0)
        StartTimer(kPreviewDelayTimer, static_cast<UINT>(delay));
    else
        OnDelayTimer();
}

bool CPreviewCtrl::Update(Observable* observable, void* hint)
{
    if (!hint)
        return false;
    const auto& notice = *static_cast<BrowserNotification*>(hint);
    switch (notice.code) {
    case 11:
    case 13:
        pending_ = notice.entry;
        if (notice.code == 11)
            basket_ = notice.entry;
        else if (!notice.entry)
            pending_ = basket_;
        StartDelay();
        break;
    case 15: {
        if (!current_)
            break;
        const auto* paths = reinterpret_cast<const StringTable*>(notice.value);
        const std::string shown = current_->GetPath();
        // Paths differ in letter case only for two different files.
        for (std::int32_t i = 0; paths && i < paths->GetCount(); ++i) {
            const char* path = paths->GetAtOrNull(i);
            if (path && shown == path) {
                DirEntryRefCountPtr focused;
                browser_->GetFocusedEntry(5, &focused);
                LoadEntry(focused);
                break;
            }
        }
        break;
    }
    case 16:
        if (!current_ || !notice.entries)
            break;
        for (std::int32_t i = 0; i < notice.entries->GetCount(); ++i) {
            DirEntryRefCountPtr entry = notice.entries->GetAtOrNull(i);
            if (entry && current_->IsSame(entry)) {
                pending_ = entry;
                reload_ = 1;
                StartTimer(kPreviewDelayTimer, static_cast<UINT>(std::max(PreviewDelay(), 0)));
            }
        }
        break;
    case 20:
        if (isVisible())
            StartTimer(kPreviewDelayTimer, static_cast<UINT>(std::max(PreviewDelay(), 0)));
        break;
    case 32: {
        const DWORD flags = static_cast<DWORD>(notice.value);
        if (flags & (0x12200 | 0x50))
            ApplyDisplayOptions(flags);
        break;
    }
    default:
        break;
    }
    return false;
}

void CPreviewCtrl::OnDoubleClick()
{
    if (!current_ || !current_->IsImage() || !browser_)
        return;
    CDirRefTable entries;
    entries.Add(current_);
    browser_->OpenEntries(entries, 0, 0, 0, 0);
}

LRESULT CPreviewCtrl::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_TIMER:
        OnTimer(message.wParam);
        return 0;
    case kPreviewLayoutMessage:
        LayoutViews();
        return 0;
    case kViewNotify: {
        const auto* header = reinterpret_cast<const ViewNotifyHeader*>(message.lParam);
        if (header && header->code == kViewDoubleClick && header->window == imageView_->GetImageWindowHandle())
            OnDoubleClick();
        return 0;
    }
    default:
        return 0;
    }
}

void CPreviewCtrl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!imageView_)
        return;
    OnShowWindow(true);
}

void CPreviewCtrl::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!imageView_)
        return;
    OnShowWindow(false);
}

void CPreviewCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!imageView_)
        return;
    ApplySizeMode();
    LayoutViews();
    StartTimer(kPreviewRefitTimer, 50);
}

void CPreviewCtrl::paintEvent(QPaintEvent* event)
{
    QPainter(this).fillRect(rect(), background_);
}

// The size modes are the browser's commands: the menu goes to its frame.
void CPreviewCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    auto* frame =
        browser_ ? dynamic_cast<CommandFrame*>(WidgetFromHandle(browser_->GetFrameWndFromIBrowser())) : nullptr;
    if (!frame)
        return;
    std::unique_ptr<QMenu> menu(BuildSubMenu(*frame, IDR_PREVIEW_MENU, 0, nullptr));
    if (!menu)
        return;
    const UINT checked = PreviewModeCommand(PreviewMode());
    // The actions are the frame's own: the mode checked at an earlier showing is cleared.
    for (QAction* action : menu->actions()) {
        const UINT id = action->data().toUInt();
        if (std::find(std::begin(kModeCommands), std::end(kModeCommands), id) == std::end(kModeCommands))
            continue;
        action->setCheckable(true);
        action->setChecked(id == checked);
    }
    menu->exec(event->globalPos());
}
