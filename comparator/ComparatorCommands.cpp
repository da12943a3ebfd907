// The commands of the compare-images window and their update handlers.
#include "comparator/ComparatorResources.h"
#include "comparator/CompareOptionsAccess.h"
#include "comparator/ExposureThresholdDlg.h"
#include "comparator/ImageComparator.h"
#include "comparator/PropertySettingsDlg.h"
#include "comparator/addfile/AddFileBar.h"
#include "comparator/addfile/AddFileView.h"
#include "core/ColorManager.h"
#include "core/DBNotificationHandlers.h"
#include "core/OptionsPanes.h"
#include "core/ProgramHelp.h"
#include "model/FolderFactory.h"
#include "platform/files/Trash.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/Image.h"
#include "viewer/ZoomToDlg.h"
#include "writing/SaveAs.h"

#include <QToolBar>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void CImageComparator::MapCommands()
{
    CommandMap& map = Commands();
    map.OnRange(ID_COMPARE_HISTOGRAM, ID_COMPARE_HIST_BLUE, [this](UINT id) { ToggleHistogram(id); });
    map.OnUpdateRange(ID_COMPARE_HISTOGRAM, ID_COMPARE_HIST_BLUE, [this](CmdUI& ui) {
        ui.SetCheck(WithCompareOptions(options_, [&](CCompareOptions& o) {
            switch (ui.Id()) {
            case ID_COMPARE_HISTOGRAM: return o.histogram;
            case ID_COMPARE_HIST_GREY: return o.histGrey;
            case ID_COMPARE_HIST_RED: return o.histRed;
            case ID_COMPARE_HIST_GREEN: return o.histGreen;
            default: return o.histBlue;
            }
        }) != 0);
    });
    map.On(ID_COMPARE_UE_WARNING, [this] { ToggleExposure(true); });
    map.On(ID_COMPARE_OE_WARNING, [this] { ToggleExposure(false); });
    map.OnUpdate(ID_COMPARE_UE_WARNING, [this](CmdUI& ui) {
        ui.SetCheck(WithCompareOptions(options_, [](CCompareOptions& o) { return o.ueWarning; }) != 0);
        ui.Enable(viewCount_ > 0);
    });
    map.OnUpdate(ID_COMPARE_OE_WARNING, [this](CmdUI& ui) {
        ui.SetCheck(WithCompareOptions(options_, [](CCompareOptions& o) { return o.oeWarning; }) != 0);
        ui.Enable(viewCount_ > 0);
    });
    map.On(ID_COMPARE_UE_THRESHOLD, [this] { Thresholds(); });
    map.On(ID_COMPARE_OE_THRESHOLD, [this] { Thresholds(); });
    map.On(ID_COMPARE_NEXT, [this] { StepActive(true); });
    map.On(ID_COMPARE_PREVIOUS, [this] { StepActive(false); });
    map.OnUpdate(ID_COMPARE_NEXT, [this](CmdUI& ui) {
        const int active = bar_.GetActiveView();
        ui.Enable(active >= 0 && bar_.NextFreeEntry(active) != -1);
    });
    map.OnUpdate(ID_COMPARE_PREVIOUS, [this](CmdUI& ui) {
        const int active = bar_.GetActiveView();
        ui.Enable(active >= 0 && bar_.PreviousFreeEntry(active) != -1);
    });
    map.On(ID_COMPARE_PAN_LOCK, [this] {
        panLock_ = !panLock_;
        bar_.SetPanLock(panLock_ != 0);
    });
    map.OnUpdate(ID_COMPARE_PAN_LOCK, [this](CmdUI& ui) { ui.SetCheck(panLock_ != 0); });
    map.OnRange(ID_COMPARE_1UP, ID_COMPARE_4UP, [this](UINT id) { SetViewCountCommand(int(id - ID_COMPARE_1UP) + 1); });
    map.OnUpdateRange(ID_COMPARE_1UP, ID_COMPARE_4UP, [this](CmdUI& ui) {
        const int n = int(ui.Id() - ID_COMPARE_1UP) + 1;
        ui.SetCheck(viewCount_ == n);
        ui.Enable(entries_.GetCount() >= n);
    });
    map.On(ID_COMPARE_ZOOM_IN, [this] { Zoom(true); });
    map.On(ID_COMPARE_ZOOM_OUT, [this] { Zoom(false); });
    map.OnUpdate(ID_COMPARE_ZOOM_IN, [this](CmdUI& ui) { ui.Enable(bar_.CanZoomIn()); });
    map.OnUpdate(ID_COMPARE_ZOOM_OUT, [this](CmdUI& ui) { ui.Enable(bar_.CanZoomOut()); });
    map.On(ID_COMPARE_HELP, [] { OpenProgramHelp(kCompareHelpContext); });
    map.On(ID_COMPARE_FIT_IMAGE, [this] { Fit(kCompareFitImage); });
    map.On(ID_COMPARE_ACTUAL_SIZE, [this] { Fit(kCompareActualSize); });
    map.On(ID_COMPARE_FIT_WIDTH, [this] { Fit(kCompareFitWidth); });
    map.On(ID_COMPARE_FIT_HEIGHT, [this] { Fit(kCompareFitHeight); });
    const auto checkMode = [this](int mode) { return [this, mode](CmdUI& ui) { ui.SetCheck(zoomMode_ == mode); }; };
    map.OnUpdate(ID_COMPARE_FIT_IMAGE, checkMode(kCompareFitImage));
    map.OnUpdate(ID_COMPARE_ACTUAL_SIZE, checkMode(kCompareActualSize));
    map.OnUpdate(ID_COMPARE_FIT_WIDTH, checkMode(kCompareFitWidth));
    map.OnUpdate(ID_COMPARE_FIT_HEIGHT, checkMode(kCompareFitHeight));
    map.On(ID_COMPARE_REMOVE, [this] { RemoveFromView(); });
    map.OnUpdate(ID_COMPARE_REMOVE, [this](CmdUI& ui) { ui.Enable(ActiveShowsEntry()); });
    map.On(ID_COMPARE_DELETE, [this] { DeleteActive(); });
    map.On(ID_COMPARE_ZOOM_LOCK, [this] { zoomLock_ = !zoomLock_; });
    map.OnUpdate(ID_COMPARE_ZOOM_LOCK, [this](CmdUI& ui) { ui.SetCheck(zoomLock_ != 0); });
    map.On(ID_COMPARE_SAVE_AS, [this] { SaveAs(); });
    map.OnUpdate(ID_COMPARE_SAVE_AS, [this](CmdUI& ui) { ui.Enable(ActiveShowsEntry()); });
    map.On(ID_COMPARE_ZOOM_TO, [this] { ZoomTo(); });
    map.On(ID_COMPARE_CLOSE, [this] { CloseWindow(Handle()); });
    map.On(ID_COMPARE_ZOOM_MENU, [] {});
    map.On(ID_COMPARE_DRAWING_MODE, [this] { CycleDrawingMode(); });
    map.On(ID_COMPARE_PROPERTIES, [this] {
        const int on = WithCompareOptions(options_, [](CCompareOptions& o) { return o.text = !o.text; });
        bar_.SetCaptionsShown(on != 0);
    });
    map.OnUpdate(ID_COMPARE_PROPERTIES, [this](CmdUI& ui) {
        ui.SetCheck(WithCompareOptions(options_, [](CCompareOptions& o) { return o.text; }) != 0);
    });
    map.On(ID_COMPARE_TAG, [this] { ToggleTag(); });
    map.On(ID_COMPARE_METADATA_OPTIONS, [this] { PropertySettings(); });
    map.OnUpdate(ID_COMPARE_TAG, [this](CmdUI& ui) {
        ui.Enable(ActiveShowsEntry());
        CAddFileView* list = List();
        ui.SetCheck(ActiveShowsEntry() && list && list->IsTagged(ActiveEntry()));
    });
}

bool CImageComparator::ActiveShowsEntry() const
{
    return ActiveEntry() >= 0;
}

int CImageComparator::ActiveEntry() const
{
    const int active = bar_.GetActiveView();
    return active >= 0 ? bar_.GetViewEntry(active) : -1;
}

void CImageComparator::SaveOptions()
{
    WithCompareOptions(options_, [](CCompareOptions& o) { o.Save(); });
}

void CImageComparator::RunZoomModeCommand()
{
    static constexpr UINT kCommands[] = {ID_COMPARE_ACTUAL_SIZE, ID_COMPARE_FIT_WIDTH, ID_COMPARE_FIT_HEIGHT,
                                         ID_COMPARE_FIT_IMAGE};
    if (zoomMode_ >= 0 && zoomMode_ <= 3)
        RouteCommand(kCommands[zoomMode_]);
}

void CImageComparator::SetViewCountCommand(int n)
{
    viewCount_ = n;
    bar_.SetViewCount(n);
    RefreshCaptions();
    bar_.Layout(n);
    bar_.UpdateNavigationButtons();
    RunZoomModeCommand();
    UpdateTitle();
}

void CImageComparator::Zoom(bool in)
{
    const UINT id = in ? ID_COMPARE_ZOOM_IN : ID_COMPARE_ZOOM_OUT;
    const bool wasOver = toolBar_ && toolBar_->IsCursorOverButton(id);
    if (in)
        bar_.ZoomIn(zoomLock_ != 0);
    else
        bar_.ZoomOut(zoomLock_ != 0);
    if (wasOver && !toolBar_->IsCursorOverButton(id))
        toolBar_->MoveCursorToButton(id);
    UpdateTitle();
    userZoom_ = 1;
}

void CImageComparator::Fit(int mode)
{
    zoomMode_ = mode;
    userZoom_ = 0;
    const auto factor = [&](int view) {
        switch (mode) {
        case kCompareActualSize: return 1.0;
        case kCompareFitWidth: return bar_.FitWidthFactor(view);
        case kCompareFitHeight: return bar_.FitHeightFactor(view);
        default: return bar_.FitImageFactor(view);
        }
    };
    const int active = bar_.GetActiveView();
    if (zoomLock_ || active < 0) {
        for (int i = 0; i < bar_.GetViewCount() && i < kMaxViews; ++i)
            bar_.SetZoomPercent(factor(i) * 100, i);
    } else {
        bar_.SetZoomPercent(factor(active) * 100, active);
    }
    UpdateTitle();
}

int CImageComparator::RunZoomToDialog(CZoomToDlg& dialog)
{
    return dialog.DoModal();
}

void CImageComparator::ZoomTo()
{
    CZoomToDlg dialog(this);
    const int active = bar_.GetActiveView();
    dialog.SetZoomFactor(active >= 0 ? bar_.GetZoom(active) : 0.0);
    dialog.lock = zoomLock_;
    dialog.mode = kZoomToPercent;
    if (RunZoomToDialog(dialog) != IDOK)
        return;
    zoomLock_ = dialog.lock;
    switch (dialog.mode) {
    case kZoomToFitImage: RouteCommand(ID_COMPARE_FIT_IMAGE); break;
    case kZoomToFitWidth: RouteCommand(ID_COMPARE_FIT_WIDTH); break;
    case kZoomToFitHeight: RouteCommand(ID_COMPARE_FIT_HEIGHT); break;
    case kZoomToPercent: {
        const double percent = dialog.GetZoomFactor() * 100;
        zoomMode_ = kCompareFitImage;
        if (!zoomLock_ && active >= 0)
            bar_.SetZoomPercent(percent, active);
        else
            for (int i = 0; i < bar_.GetViewCount() && i < kMaxViews; ++i)
                bar_.SetZoomPercent(percent, i);
        break;
    }
    default: break;
    }
    UpdateTitle();
}

int CImageComparator::RunThresholdDialog(CExposureWarningThresholdDlg& dialog)
{
    return dialog.DoModal();
}

void CImageComparator::Thresholds()
{
    CExposureWarningThresholdDlg dialog(this);
    const auto [under, over] = WithCompareOptions(
        options_, [](CCompareOptions& o) { return std::pair<int, int>(o.ueThreshold, o.oeThreshold); });
    dialog.SetUnderThreshold(options_ ? under : bar_.GetUnderexposureThreshold());
    dialog.SetOverThreshold(options_ ? over : bar_.GetOverexposureThreshold());
    if (RunThresholdDialog(dialog) != IDOK)
        return;
    bar_.SetUnderexposureThreshold(dialog.GetUnderThreshold());
    bar_.SetOverexposureThreshold(dialog.GetOverThreshold());
    WithCompareOptions(options_, [&](CCompareOptions& o) {
        o.ueThreshold = dialog.GetUnderThreshold();
        o.oeThreshold = dialog.GetOverThreshold();
        o.Save();
    });
}

void CImageComparator::ToggleHistogram(UINT id)
{
    struct Values {
        int shown, grey, red, green, blue;
    };
    const Values v = WithCompareOptions(options_, [id](CCompareOptions& o) {
        int* member = id == ID_COMPARE_HISTOGRAM   ? &o.histogram
                      : id == ID_COMPARE_HIST_GREY ? &o.histGrey
                      : id == ID_COMPARE_HIST_RED  ? &o.histRed
                      : id == ID_COMPARE_HIST_GREEN ? &o.histGreen
                                                    : &o.histBlue;
        *member = !*member;
        o.Save();
        return Values{o.histogram, o.histGrey, o.histRed, o.histGreen, o.histBlue};
    });
    bar_.SetHistograms(v.shown, v.grey, v.red, v.green, v.blue);
}

void CImageComparator::ToggleExposure(bool under)
{
    const int on = WithCompareOptions(options_, [under](CCompareOptions& o) {
        int& value = under ? o.ueWarning : o.oeWarning;
        value = !value;
        o.Save();
        return value;
    });
    if (under)
        bar_.SetUnderexposureWarning(on != 0);
    else
        bar_.SetOverexposureWarning(on != 0);
}

void CImageComparator::CycleDrawingMode()
{
    const bool warning =
        WithCompareOptions(options_, [](CCompareOptions& o) { return o.ueWarning != 0 || o.oeWarning != 0; });
    if (warning)
        return;
    drawingMode_ = drawingMode_ == 0 ? 2 : drawingMode_ == 2 ? 1 : 0;
    for (int i = 0; i < viewCount_ && i < kMaxViews; ++i)
        bar_.SetViewDrawingMode(i, drawingMode_);
}

void CImageComparator::StepActive(bool forward)
{
    const int active = bar_.GetActiveView();
    if (active < 0 || bar_.GetViewEntry(active) < 0)
        return;
    if (forward)
        bar_.ShowNextInView(active);
    else
        bar_.ShowPreviousInView(active);
    bar_.SetActiveView(active, false);
}

void CImageComparator::RemoveFromView()
{
    const int active = bar_.GetActiveView();
    if (active < 0)
        return;
    bar_.SetActiveView(active, false);
    if (CAddFileView* list = List())
        list->RemoveSelected(0);
}

void CImageComparator::DeleteActive()
{
    const int active = bar_.GetActiveView();
    const int entry = ActiveEntry();
    if (entry < 0)
        return;
    char message[512];
    std::snprintf(message, sizeof message, ComparatorString(IDS_COMPARE_CONFIRM_DELETE),
                  entries_.GetAtOrNull(entry)->GetPath().c_str());
    if (MessageBox(Handle(), message, ComparatorString(IDS_COMPARE_CONFIRM_DELETE_CAPTION),
                   MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    bar_.SetActiveView(active, false);
    if (CAddFileView* list = List())
        list->RemoveSelected(1);
}

void CImageComparator::OnFileRemoved(const std::string& path, bool deleteFile)
{
    bool listed = false;
    for (std::int32_t e = entries_.GetCount() - 1; e >= 0; --e) {
        if (entries_.GetAtOrNull(e)->GetPath() != path)
            continue;
        listed = true;
        for (int v = 0; v < kMaxViews; ++v) {
            const int shown = bar_.GetViewEntry(v);
            if (shown == e) {
                bar_.ShowImage(v, nullptr);
                bar_.SetHistogramImage(v, nullptr);
                bar_.SetViewEntry(v, -1);
                bar_.SetCaptionText(v, std::string());
            } else if (shown > e) {
                bar_.SetViewEntry(v, shown - 1);
            }
        }
        entries_.RemoveAt(e);
    }
    // Only a file that was one of the compared pictures is ever deleted (the list reports its
    // own items); it goes to the trash so that it can be restored, and a failure is told
    // rather than passed over.
    if (deleteFile && listed) {
        LONG result = files::MoveToTrash(path);
        if (result != 0 && files::HomeTrashFolder().empty())
            result = ::unlink(path.c_str()) == 0 ? 0 : result;
        if (result != 0) {
            char message[512];
            std::snprintf(message, sizeof message, ComparatorString(IDS_COMPARE_DELETE_FAILED), path.c_str());
            MessageBox(Handle(), message, ComparatorString(IDS_COMPARE_CONFIRM_DELETE_CAPTION), MB_ICONERROR | MB_OK);
        }
    }
    RefreshCaptions();
    UpdateTitle();
    bar_.UpdateNavigationButtons();
}

void CImageComparator::ToggleTag()
{
    const int entry = ActiveEntry();
    CAddFileView* list = List();
    if (entry < 0 || !list)
        return;
    list->SetTag(entry, !list->IsTagged(entry), true);
    list->SelectItem(entry);
}

int CImageComparator::RunPropertySettings(CDlgComparePropsMain& dialog)
{
    return dialog.DoModal();
}

void CImageComparator::PropertySettings()
{
    CDlgComparePropsMain dialog(context_, this);
    dialog.SetImageSettings(imageText_);
    dialog.SetThumbSettings(thumbText_);
    if (RunPropertySettings(dialog) != IDOK)
        return;
    imageText_ = dialog.GetImageSettings();
    thumbText_ = dialog.GetThumbSettings();
    RefreshCaptions();
    if (CAddFileView* list = List())
        list->SetDisplayOptions(thumbText_);
    bar_.Layout(viewCount_);
}

void CImageComparator::OnConfirm()
{
    if (CAddFileView* list = List())
        for (int n = std::min(list->GetItemCount(), int(entries_.GetCount())) - 1; n >= 0; --n)
            if (!list->IsTagged(n))
                entries_.RemoveAt(n);
    if (browser_)
        browser_->CollectEntryIds(entries_);
    PostMessage(Handle(), WM_CLOSE, 0, 0);
}

void CImageComparator::SaveAs()
{
    const int active = bar_.GetActiveView();
    const int entry = ActiveEntry();
    PlugInManager* manager = GetFolderModelPlugIns().GetManager();
    if (entry < 0 || !manager)
        return;
    const std::string path = entries_.GetAtOrNull(entry)->GetPath();
    std::unique_ptr<Image> image(GetEntryImage(entry));
    if (!image)
        return;
    SaveAsRequest request;
    request.instance = ComparatorInstance();
    request.owner = Handle();
    request.image = image.get();
    const std::string optionsKey = options_ ? options_->GetKeyPath() : std::string();
    request.optionsKey = optionsKey.c_str();
    request.optionsPrefix = "SaveOptions";
    request.sourcePath = path.c_str();
    request.initialFolder = lastFolder_.c_str();
    request.path = NameOf(path);
    request.embedProfile =
        WithArea(options_, &COptions::GetFileOperationOptions, [](CFileOperationOptions& o) { return o.sasEmbedColorProfile; });
    CLumvexColorManager* colours = bar_.GetColorManager(active);
    std::string profile;
    std::unique_ptr<char[]> embedded;
    char description[260] = {};
    if (colours) {
        colours->GetMonitorProfile(&profile);
        if (!colours->IsEnabled()) {
            embedded.reset(colours->GetEmbeddedProfileFile(image.get()));
            if (embedded)
                profile = embedded.get();
        }
        request.profileFile = profile.c_str();
        if (CLumvexColorManager::GetProfileDescription(profile.c_str(), description))
            request.profileText = description;
    }
    if (RunSaveAs(*manager, request) == 1) {
        lastFolder_ = FolderOf(request.path).substr(0, 261);
        WithArea(options_, &COptions::GetFileOperationOptions,
                 [&](CFileOperationOptions& o) { o.sasEmbedColorProfile = request.embedProfile; });
        if (colours) {
            colours->ForgetNoProfileImage(request.path.c_str(), false);
            if (embedded)
                colours->DeleteCachedProfile(embedded.get());
            if (colours->IsEnabled() && bar_.View(active)->GetPicture())
                colours->CreateColorSpace(bar_.View(active)->GetPicture());
            bar_.SetViewPainting(true, active);
        }
    }
    request.Free();
    if (image->IsPageReady(-1))
        image->Reset(false);
}
