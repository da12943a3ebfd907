#include "comparator/ImageComparator.h"

#include "browser/panes/DockingShells.h"
#include "comparator/ComparatorResources.h"
#include "comparator/CompareOptionsAccess.h"
#include "comparator/PropertyText.h"
#include "comparator/addfile/AddFileBar.h"
#include "comparator/addfile/AddFileResources.h"
#include "comparator/addfile/AddFileView.h"
#include "core/DBNotificationHandlers.h"
#include "core/Formatting.h"
#include "core/WindowUtils.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataUtility.h"
#include "model/DataManagerContext.h"
#include "model/FolderFactory.h"
#include "platform/base/Time.h"
#include "platform/files/Paths.h"
#include "platform/ui/Accelerators.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QToolBar>
#include <QWheelEvent>

#include <cstdio>

namespace {

constexpr char kDockingSection[] = "Comparator";
constexpr char kPlacementValue[] = "ImageCompareWndPos";

std::string ComparedFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

} // namespace

CImageComparator::CImageComparator(const CDirRefTable* entries, CDataManagerContext* context, IBrowser* browser,
                                   COptions* options)
    : CommandFrame(ComparatorInstance()), options_(options), context_(context), browser_(browser)
{
    setAttribute(Qt::WA_DeleteOnClose);
    imageText_.showFileSize = imageText_.showDimensions = imageText_.showType = imageText_.showDate = 1;
    if (entries)
        for (std::int32_t i = 0; i < entries->GetCount(); ++i)
            entries_.Add(entries->GetAtOrNull(i));
    Prune();
    MapCommands();
}

CImageComparator::~CImageComparator()
{
    qApp->removeEventFilter(this);
    OnDestroy();
}

void CImageComparator::Prune()
{
    PlugInManager* manager = GetFolderModelPlugIns().GetManager();
    for (std::int32_t i = entries_.GetCount() - 1; i >= 0; --i) {
        const std::string path = EntryPath(i);
        if (path.empty()) {
            entryFailure_ = 1;
            return;
        }
        const bool file = files::Exists(path) && !files::IsFolder(path);
        if (file && manager && !manager->IsDecodableFile(path.c_str()) && !CAddFileView::IsLayoutProjectFile(path))
            entries_.RemoveAt(i);
    }
}

std::string CImageComparator::EntryPath(int entry) const
{
    const DirEntryRefCountPtr handle = entry >= 0 && entry < entries_.GetCount() ? entries_.GetAtOrNull(entry)
                                                                                  : DirEntryRefCountPtr();
    if (!handle)
        return {};
    std::string path;
    handle->GetDisplayName(path, 2);
    return path;
}

// ---- Window creation

bool CImageComparator::Create(PlugInManager& manager)
{
    created_ = true;
    // No minimise box; set before the placement may show the window (a flag change hides it).
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowIcon(QIcon::fromTheme(QStringLiteral("image-x-generic")));
    // The accelerators are translated by PreTranslateKey in table order (numeric-pad 3 is two
    // commands there); shortcuts of the actions would make such keys ambiguous.
    RestorePlacement();
    setDockNestingEnabled(true);
    setWindowTitle(QString::fromUtf8(ComparatorString(IDS_COMPARE_TITLE)));

    bar_.SetOptions(options_);
    bar_.setParent(this);
    setCentralWidget(&bar_);
    bar_.resize(200, 600);
    if (!bar_.CreateBar(this))
        return true;

    toolBar_ = new CLumvexToolBar(QString(), this);
    toolBar_->setObjectName(QStringLiteral("ComparatorToolBar"));
    toolBar_->setIconSize(QSize(16, 16));
    if (!toolBar_->LoadToolBar(*this, IDR_COMPARE_TOOLBAR))
        return true;
    toolBar_->ApplyButtonStyles(*this);
    toolBar_->setMovable(false);
    addToolBar(Qt::TopToolBarArea, toolBar_);

    pane_ = new CAddFileBar(manager, this, AddFileVariant::Comparator);
    pane_->setObjectName(QStringLiteral("CompareList"));
    const char* caption = FindResourceString(AddFileInstance(), IDS_ADDFILE_COMPARE_LIST);
    pane_->setWindowTitle(QString::fromUtf8(caption ? caption : ""));
    pane_->resize(300, 205);
    pane_->SetOwner(this);
    addDockWidget(Qt::RightDockWidgetArea, pane_);
    pane_->hide();

    buttonBar_ = new CAddFileButtonBar(*pane_, this);
    setStatusBar(buttonBar_);
    buttonBar_->show();

    const std::string keyPath = (options_ ? options_->GetKeyPath() : std::string()) + "\\" + kDockingSection;
    RestoreLayout(UserValueStore(), keyPath);
    if (pane_->isHidden())
        pane_->show();
    ReadOptions();
    qApp->installEventFilter(this);
    PostMessage(Handle(), WM_COMPARE_SHOWMAXIMIZED, 0, 0);
    return true;
}

void CImageComparator::RestorePlacement()
{
    int rect[4] = {0, 0, 0, 0};
    WithCompareOptions(options_, [&](CCompareOptions& o) { o.GetWindowRect(rect); });
    if (rect[2] <= rect[0] || rect[3] <= rect[1]) {
        auto* frame = qobject_cast<QWidget*>(browser_ ? WindowFromHandle(browser_->GetFrameWndFromIBrowser()) : nullptr);
        QScreen* screen = frame && frame->screen() ? frame->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
        const int cx = (area.left() + area.left() + area.width()) / 2;
        const int cy = (area.top() + area.top() + area.height()) / 2;
        setGeometry(QRect(QPoint(cx - 350, cy - 262), QPoint(cx + 350 - 1, cy + 263 - 1)));
        WithCompareOptions(options_, [](CCompareOptions& o) { o.maximized = 1; });
        return;
    }
    setGeometry(QRect(QPoint(rect[0], rect[1]), QPoint(rect[2] - 1, rect[3] - 1)));
    if (!WithCompareOptions(options_, [](CCompareOptions& o) { return o.maximized; }))
        show();
}

void CImageComparator::ReadOptions()
{
    struct Read {
        int zoomMode, panLock, zoomLock, histogram, grey, red, green, blue, ue, oe, ueT, oeT;
        ThumbDisplayOptions image, thumb;
    };
    const Read r = WithCompareOptions(options_, [](CCompareOptions& o) {
        Read v{o.zoomMode, o.panLock, o.zoomLock, o.histogram, o.histGrey, o.histRed, o.histGreen, o.histBlue,
               o.ueWarning, o.oeWarning, o.ueThreshold, o.oeThreshold, {}, {}};
        v.image = {o.imageMetaDataFields, o.imageShowFileName, o.imageShowFileSize, o.imageShowDims,
                   o.imageShowType, o.imageShowDate, o.imageFieldNames, o.imageShowMetaData};
        v.thumb = {o.thumbMetaDataFields, o.thumbShowFileName, o.thumbShowFileSize, o.thumbShowDims,
                   o.thumbShowType, o.thumbShowDate, o.thumbFieldNames, o.thumbShowMetaData};
        return v;
    });
    if (!options_)
        return;
    zoomMode_ = r.zoomMode;
    panLock_ = r.panLock;
    zoomLock_ = r.zoomLock;
    imageText_ = r.image;
    thumbText_ = r.thumb;
    if (r.histogram)
        bar_.SetHistograms(r.histogram, r.grey, r.red, r.green, r.blue);
    bar_.SetUnderexposureWarning(r.ue != 0);
    bar_.SetOverexposureWarning(r.oe != 0);
    bar_.SetUnderexposureThreshold(r.ueT);
    bar_.SetOverexposureThreshold(r.oeT);
}

// ---- Loading

void CImageComparator::LoadEntries()
{
    if (entryFailure_) {
        DestroyWindow(Handle());
        return;
    }
    if (pane_)
        pane_->show();
    const int n = std::min<int>(entries_.GetCount(), kMaxViews);
    viewCount_ = n;
    bar_.SetViewCount(n);
    if (n > 0)
        lastFolder_ = ComparedFolderOf(entries_.GetAtOrNull(0)->GetPath());
    for (int i = 0; i < n; ++i) {
        Image* image = GetEntryImage(i);
        if (!image)
            continue;
        bar_.SetViewPainting(false, i);
        bar_.ShowImage(i, image);
        bar_.SetHistogramImage(i, image);
        bar_.SetViewEntry(i, i);
        bar_.Layout(viewCount_);
        RunZoomModeCommand();
        bar_.SetViewPainting(true, i);
    }
    bar_.SetPanLock(panLock_ != 0);
    FillCompareList();
    if (CAddFileView* list = List()) {
        list->SetEntries(entries_);
        list->SetDataManagerContext(context_);
        const double gamma = WithArea(options_, &COptions::GetDisplayOptions,
                                      [](CDisplayOptions& o) { return o.useGamma ? o.gammaVal : 1.0; });
        if (gamma != 0.0 && gamma != 1.0)
            list->SetDisplayGamma(gamma);
    }
    RefreshCaptions();
    if (CAddFileView* list = List())
        list->SetDisplayOptions(thumbText_);
    FillInitialCaptions();
    if (WithCompareOptions(options_, [](CCompareOptions& o) { return o.text; }))
        bar_.SetCaptionsShown(true);
    bar_.Layout(viewCount_);
    if (n > 0)
        bar_.SetActiveView(0, true);
    bar_.UpdateNavigationButtons();
}

CAddFileView* CImageComparator::List() const
{
    return pane_ ? pane_->List() : nullptr;
}

Image* CImageComparator::GetEntryImage(int entry)
{
    const DirEntryRefCountPtr handle = entry >= 0 && entry < entries_.GetCount() ? entries_.GetAtOrNull(entry)
                                                                                  : DirEntryRefCountPtr();
    return handle ? handle->GetImage(true) : nullptr;
}

int CImageComparator::FindEntryByPath(const std::string& path)
{
    // An entry whose path cannot be read is passed over: the pictures after it stay reachable.
    for (std::int32_t i = 0; i < entries_.GetCount(); ++i) {
        const std::string entryPath = EntryPath(i);
        if (!entryPath.empty() && entryPath == path)
            return i;
    }
    return -1;
}

void CImageComparator::FillCompareList()
{
    CAddFileView* list = List();
    if (!list)
        return;
    std::vector<std::string> paths;
    for (std::int32_t i = 0; i < entries_.GetCount(); ++i) {
        const std::string path = EntryPath(i);
        if (!path.empty())
            paths.push_back(path);
    }
    list->DeleteAllItems();
    list->AddFiles(paths, false);
}

void CImageComparator::SelectListItem(int entry)
{
    CAddFileView* list = List();
    if (!list || entry < 0)
        return;
    // The compare list holds one selected picture: the one of the active view.
    for (int selected : list->GetSelectedItems())
        if (selected != entry)
            list->SetItemSelected(selected, false);
    list->SelectItem(entry);
}

int CImageComparator::NextEntryIndex(int entry) const
{
    CAddFileView* list = List();
    return list ? list->NextItem(entry) : -1;
}

int CImageComparator::PreviousEntryIndex(int entry) const
{
    CAddFileView* list = List();
    return list ? list->PreviousItem(entry) : -1;
}

// ---- Texts

void CImageComparator::UpdateTitle()
{
    std::string title = ComparatorString(IDS_COMPARE_TITLE);
    const int active = bar_.GetActiveView();
    const int entry = active >= 0 ? bar_.GetViewEntry(active) : -1;
    if (entry >= 0 && entry < entries_.GetCount()) {
        char suffix[512];
        std::snprintf(suffix, sizeof suffix, " - %s (%3.1lf%%)", entries_.GetAtOrNull(entry)->GetTitle().c_str(),
                      bar_.GetZoom(active) * 100);
        title += suffix;
    }
    setWindowTitle(QString::fromStdString(title));
}

std::string CImageComparator::BuildEntryText(int entry, bool plain)
{
    const DirEntryRefCountPtr handle = entry >= 0 && entry < entries_.GetCount() ? entries_.GetAtOrNull(entry)
                                                                                  : DirEntryRefCountPtr();
    if (!handle)
        return {};
    const ThumbDisplayOptions& o = imageText_;
    std::string name, size, dimensions, type, date, metadata;
    if (o.showFileName)
        name = handle->GetTitle();
    double bytes = 0;
    if (o.showFileSize && handle->GetSize(&bytes, 1)) {
        const auto value = static_cast<std::uint64_t>(bytes);
        char text[254];
        FormatInt64Grouped(DWORD(value & 0xFFFFFFFF), DWORD(value >> 32), text, sizeof text);
        size = std::string(text) + " " + ComparatorString(IDS_COMPARE_BYTES);
    }
    if (o.showDimensions)
        handle->GetDimensionsText(&dimensions, 1);
    if (o.showType)
        type = ShortTypeName(handle->GetTypeName());
    FILETIME modified{};
    SYSTEMTIME st{};
    if (o.showDate && handle->GetModifiedTime(&modified, 1) && FileTimeToSystemTime(&modified, &st)) {
        char text[255];
        if (FormatLocaleDateTime(st, text, sizeof text, true, true) > 0)
            date = text;
    }
    if (o.showMetadata && context_ && !o.metadataTemplate.empty())
        metadata = MetadataText(handle);
    const std::string text = JoinPropertyText(name, dimensions, type, size, date, metadata);
    if (plain)
        return text;
    return WrapRtf(MarkDifferences(entry, "\t", 1));
}

// The metadata of the template, values separated by tabs, with the browser's date formats.
std::string CImageComparator::MetadataText(const DirEntryRefCountPtr& entry)
{
    auto* context = dynamic_cast<DataManager::CDataManagerContext*>(context_);
    DataManager::CMetadataManager* manager = context ? context->GetMetadataManager() : nullptr;
    if (!manager)
        return context_->GetFieldText(entry, imageText_.metadataTemplate);
    DataManager::FieldTextStyle style;
    style.separator = "\t";
    style.withLabels = imageText_.includeFieldNames != 0;
    style.customDateTime = context->IsCustomDateFormatSelected() != 0;
    context->GetCustomDateFormat(style.dateFormat);
    context->GetCustomTimeFormat(style.timeFormat);
    std::string text;
    DataManager::CMetadataUtility::GetFieldText(*manager, imageText_.metadataTemplate, &text, entry, style);
    return text;
}

std::string CImageComparator::MarkDifferences(int entry, const char* separators, int mark)
{
    const std::string own = BuildEntryText(entry, true);
    std::vector<std::string> others;
    for (int i = 0; i < viewCount_ && i < kMaxViews; ++i) {
        const int f = bar_.GetViewEntry(i);
        if (f != -1 && f != entry)
            others.push_back(BuildEntryText(f, true));
    }
    return MarkPropertyDifferences(own, others, separators, mark);
}

void CImageComparator::RefreshCaptions()
{
    for (int i = 0; i < viewCount_ && i < kMaxViews; ++i) {
        const int entry = bar_.GetViewEntry(i);
        if (entry != -1)
            bar_.SetCaptionText(i, BuildEntryText(entry, false));
    }
}

void CImageComparator::FillInitialCaptions()
{
    for (int i = 0; i < std::min<int>(kMaxViews, entries_.GetCount()); ++i)
        bar_.SetCaptionText(i, BuildEntryText(i, false));
}

// ---- Showing a file

void CImageComparator::ShowFileInView(const std::string& path, int view)
{
    if (view == -1)
        view = bar_.GetActiveView();
    if (view < 0 || view >= kMaxViews)
        return;
    const int e = FindEntryByPath(path);
    if (e == -1 || bar_.GetViewEntry(view) == e)
        return;
    const double zoom = bar_.GetZoom(view);
    Image* image = GetEntryImage(e);
    bar_.ShowImage(view, image);
    bar_.SetHistogramImage(view, image);
    bar_.SetViewEntry(view, e);
    bar_.SetCaptionText(view, BuildEntryText(e, false));
    double factor = zoom;
    if (!userZoom_) {
        switch (zoomMode_) {
        case kCompareActualSize: factor = 1.0; break;
        case kCompareFitWidth: factor = bar_.FitWidthFactor(view); break;
        case kCompareFitHeight: factor = bar_.FitHeightFactor(view); break;
        default: factor = bar_.FitImageFactor(view); break;
        }
    }
    bar_.SetZoomPercent(factor * 100, view);
    bar_.UpdateNavigationButtons();
    RefreshCaptions();
    UpdateTitle();
}

// ---- Messages

LRESULT CImageComparator::WindowProc(Message& message)
{
    switch (message.message) {
    case WM_COMPARE_VIEWSIZED:
        if (zoomMode_ != kCompareActualSize)
            RunZoomModeCommand();
        return 0;
    case WM_ADDFILE_CONFIRM:
        OnConfirm();
        return 0;
    case WM_ADDFILE_REMOVED:
        OnFileRemoved(message.wParam ? reinterpret_cast<const char*>(message.wParam) : "", message.lParam != 0);
        return 0;
    case WM_ADDFILE_SENDTOVIEW:
        if (message.wParam)
            ShowFileInView(reinterpret_cast<const char*>(message.wParam), int(message.lParam));
        return 0;
    case WM_EXPOSURE_THRESHOLDS:
        if (int(message.wParam) != bar_.GetUnderexposureThreshold())
            bar_.SetUnderexposureThreshold(int(message.wParam));
        if (int(message.lParam) != bar_.GetOverexposureThreshold())
            bar_.SetOverexposureThreshold(int(message.lParam));
        return 0;
    case WM_COMPARE_SHOWMAXIMIZED:
        if (WithCompareOptions(options_, [](CCompareOptions& o) { return o.maximized; }))
            showMaximized();
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    default:
        return CommandFrame::WindowProc(message);
    }
}

void CImageComparator::closeEvent(QCloseEvent* event)
{
    OnDestroy();
    CommandFrame::closeEvent(event);
}

void CImageComparator::OnDestroy()
{
    if (destroyed_ || !created_)
        return;
    destroyed_ = true;
    const QRect normal = normalGeometry();
    const bool maximized = isMaximized();
    WithCompareOptions(options_, [&](CCompareOptions& o) {
        o.imageMetaDataFields = imageText_.metadataTemplate;
        o.imageShowFileName = imageText_.showFileName;
        o.imageShowFileSize = imageText_.showFileSize;
        o.imageShowDims = imageText_.showDimensions;
        o.imageShowType = imageText_.showType;
        o.imageShowDate = imageText_.showDate;
        o.imageFieldNames = imageText_.includeFieldNames;
        o.imageShowMetaData = imageText_.showMetadata;
        o.thumbMetaDataFields = thumbText_.metadataTemplate;
        o.thumbShowFileName = thumbText_.showFileName;
        o.thumbShowFileSize = thumbText_.showFileSize;
        o.thumbShowDims = thumbText_.showDimensions;
        o.thumbShowType = thumbText_.showType;
        o.thumbShowDate = thumbText_.showDate;
        o.thumbFieldNames = thumbText_.includeFieldNames;
        o.thumbShowMetaData = thumbText_.showMetadata;
        o.zoomMode = zoomMode_;
        o.zoomLock = zoomLock_;
        o.panLock = panLock_;
    });
    if (options_)
        SaveWindowPlacement(options_->GetKeyPath().c_str(), kPlacementValue, Handle());
    WithCompareOptions(options_, [&](CCompareOptions& o) {
        o.maximized = maximized ? 1 : 0;
        o.SetWindowRect(normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height());
        o.Save();
    });
    if (options_)
        SaveLayout(UserValueStore(), options_->GetKeyPath() + "\\" + kDockingSection);
    if (browser_)
        browser_->ShowFrame();
}

// ---- Keys and the wheel

bool CImageComparator::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || destroyed_)
        return CommandFrame::eventFilter(watched, event);
    QWidget* top = static_cast<QWidget*>(watched)->window();
    const bool ours = top == this || (qobject_cast<QDockWidget*>(top) && top->parentWidget() == this);
    // An accepted key stops there; otherwise it would be offered again to every parent.
    if (ours && PreTranslateKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return CommandFrame::eventFilter(watched, event);
}

bool CImageComparator::PreTranslateKey(const QKeyEvent& event)
{
    if (QApplication::activePopupWidget())
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (toolBar_ && focus && (focus == toolBar_ || toolBar_->isAncestorOf(focus)))
        return false;
    const WORD id = TranslateAccelerator(FindAccelerators(Instance(), IDR_COMPARE_ACCELERATORS), event);
    if (!id)
        return false;
    CmdUI ui(id);
    RouteUpdate(ui);
    if (ui.IsEnabled())
        RouteCommand(id);
    return true;
}

void CImageComparator::wheelEvent(QWheelEvent* event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (OnMouseWheel(event->angleDelta().y(), control))
        event->accept();
    else
        CommandFrame::wheelEvent(event);
}

bool CImageComparator::OnMouseWheel(int delta, bool control)
{
    if (control) {
        if (delta > 0)
            RouteCommand(ID_COMPARE_ZOOM_IN);
        else if (delta < 0)
            RouteCommand(ID_COMPARE_ZOOM_OUT);
        return false;
    }
    if (!ActiveShowsEntry())
        return true;
    if (delta > 0)
        RouteCommand(ID_COMPARE_PREVIOUS);
    else if (delta < 0)
        RouteCommand(ID_COMPARE_NEXT);
    return false;
}

void CImageComparator::ShowViewMenu()
{
    QMenu* menu = BuildSubMenu(*this, IDR_COMPARE_CONTEXT_MENU, 0, this);
    if (!menu)
        return;
    UpdateMenu(menu);
    menu->exec(QCursor::pos());
    delete menu;
}
