// The editing manager: attaching, pictures, sheets, tools, the host's history and the timers.
// Previews and applies are in EditMgrRender.cpp.

#include "editing/EditMgr.h"

#include "editing/manager/CachedScaledImageFactory.h"
#include "editing/pages/BubbleTextDlg.h"
#include "editing/pages/ConvolutionPage.h"
#include "editing/pages/ColorPages.h"
#include "editing/pages/CropDlg.h"
#include "editing/pages/EffectSheets.h"
#include "editing/pages/EffectsBrowserDlg.h"
#include "editing/pages/ExposureDlg.h"
#include "editing/pages/NoisePages.h"
#include "editing/pages/RedeyeDlg.h"
#include "editing/pages/ResizeDlg.h"
#include "editing/pages/RotatePages.h"
#include "editing/pages/SharpnessPages.h"
#include "editing/panel/EditPanelDlg.h"
#include "editing/panel/EditPreviewBar.h"
#include "editing/panel/FilterCatalogue.h"
#include "editing/tools/PickingTools.h"
#include "editing/view/OverlayClients.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Window.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include <algorithm>

namespace {

constexpr char kNotImplemented[] = "Not implemented yet!";

} // namespace

IFilterBase* CEditMgr::CreateCategorySheet(const std::string& category, int pixelFormat)
{
    return CreateFileCategorySheet(category, pixelFormat, 0, nullptr);
}

IFilterBase* CEditMgr::CreateFileCategorySheet(const std::string& category, int pixelFormat, int fileFormat,
                                               IFilterCB* manager)
{
    if (category == "COLOR")
        return new CColorDlg(pixelFormat);
    if (category == "EXPOSURE")
        return new CExposureDlg(pixelFormat);
    if (category == "SHARPNESS")
        return new CSharpnessDlg(pixelFormat);
    if (category == "NOISE")
        return new CNoiseDlg(pixelFormat);
    if (category == "USER_DEFINED")
        return new CUserDefinedDlg(pixelFormat);
    if (category == "RESIZE")
        return new CResizeDlgParent(pixelFormat, fileFormat);
    if (category == "CROP")
        return new CCropDlgParent(pixelFormat, fileFormat);
    if (category == "REDEYE")
        return new CRedEyeDlgParent(pixelFormat);
    if (category == "ROTATE")
        return new CRotateDlg(pixelFormat);
    if (category == "BUBBLETEXT")
        return new CBubbleTextDlgParent(pixelFormat);
    if (category == "EFFECTS")
        return new CEffectsBrowserDlgParent(pixelFormat, manager);
    if (category == "DISTORT")
        return new CDistortDlg(pixelFormat);
    if (category == "ARTISTIC")
        return new CArtisticDlg(pixelFormat, manager);
    if (category == "EFFECTS_COLOR")
        return new CEffectsColorDlg(pixelFormat);
    if (category == "LIGHT")
        return new CLightDlg(pixelFormat);
    return nullptr;
}

void ApplyColorState(CLayerView& view, const EditColorState& state)
{
    const ColorSpace space{state.inputProfile, state.intent};
    view.SetColorManagement(state.on, &space, state.monitorProfile.c_str(), state.outputProfile.c_str(),
                            !state.outputProfile.empty());
    ViewState viewState;
    view.GetViewState(&viewState);
    viewState.gamma = state.gamma;
    view.SetViewState(&viewState);
}

// ---- Construction ----------------------------------------------------------------------------------

CEditMgr::CEditMgr()
    : catalogue_(std::make_unique<FilterCatalogue>()), sheetMaker_([this](const std::string& category, int format) {
          return CreateFileCategorySheet(category, format, imageFormat_, this);
      })
{
}

CEditMgr::~CEditMgr()
{
    // The windows may outlive the manager: they must not call it any more.
    if (editView_) {
        CEditViewTool* tool = editView_->GetTool();
        editView_->SetTool(nullptr);
        delete tool;
        overlay_.reset();
        editView_->SetEditMgr(nullptr);
    }
    if (previewBar_)
        previewBar_->SetEditMgr(nullptr);
    if (CFilterDlg* dialog = FilterDialog()) {
        dialog->DestroySheetWindow();
        dialog->SetEditMgr(nullptr);
    }
    if (CSelectionDlg* chooser = Chooser())
        chooser->SetEditMgr(nullptr);
    if (CAltSelectionDlg* alt = AltChooser())
        alt->SetEditMgr(nullptr);
    if (sheet_)
        DisposeSheet(sheet_);
    sheet_ = nullptr;
    for (IFilterBase* sheet : closing_)
        delete sheet;
    closing_.clear();
    FlushGraveyard();
    FreeConverted();
    FreeMask();
}

BOOL CEditMgr::Attach(CEditDIBView* editView, CEditPanelDlg* panel, CEditPreviewBar* previewBar, IHostAppCB* host,
                      int hostKind)
{
    editView_ = editView;
    panel_ = panel;
    previewBar_ = previewBar;
    host_ = host;
    hostKind_ = hostKind;
    catalogue_->Build();
    catalogueBuilt_ = true;
    if (CFilterDlg* dialog = FilterDialog()) {
        dialog->SetEditMgr(this);
        dialog->SetHostKind(hostKind);
    }
    if (CSelectionDlg* chooser = Chooser())
        chooser->SetEditMgr(this);
    if (CAltSelectionDlg* alt = AltChooser()) {
        alt->SetEditMgr(this);
        alt->SetHostKind(hostKind);
    }
    if (editView_)
        editView_->SetEditMgr(this);
    if (previewBar_)
        previewBar_->SetEditMgr(this);
    ShowChooserPage();
    return TRUE;
}

FilterCatalogue* CEditMgr::GetFilterCatalogue()
{
    if (!catalogueBuilt_) {
        catalogue_->Build();
        catalogueBuilt_ = true;
    }
    return catalogue_.get();
}

CFilterDlg* CEditMgr::FilterDialog() const
{
    return panel_ ? panel_->GetFilterDlg() : nullptr;
}

CSelectionDlg* CEditMgr::Chooser() const
{
    return panel_ ? panel_->GetSelectionDlg() : nullptr;
}

CAltSelectionDlg* CEditMgr::AltChooser() const
{
    return panel_ ? panel_->GetAltSelectionDlg() : nullptr;
}

void CEditMgr::ShowChooserPage()
{
    if (panel_)
        panel_->ShowPage(hostKind_ == 1 ? CEditPanelDlg::kAltChooserPage : CEditPanelDlg::kChooserPage);
}

// ---- Timers and the clock ----------------------------------------------------------------------------

HWND CEditMgr::TimerWindow() const
{
    CFilterDlg* dialog = FilterDialog();
    return dialog ? WindowHandle(dialog) : nullptr;
}

void CEditMgr::StartTimer(int id, UINT interval)
{
    if (HWND window = TimerWindow())
        SetTimer(window, static_cast<UINT_PTR>(id), interval);
}

void CEditMgr::StopTimer(int id)
{
    if (HWND window = TimerWindow())
        KillTimer(window, static_cast<UINT_PTR>(id));
}

DWORD CEditMgr::Now() const
{
    if (clock_)
        return clock_();
    static QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return static_cast<DWORD>(started.elapsed());
}

// ---- Pictures ------------------------------------------------------------------------------------------

void CEditMgr::FreeConverted()
{
    DeleteDib(converted_);
    converted_ = nullptr;
}

void CEditMgr::FreeMask()
{
    DeleteDib(mask_);
    mask_ = nullptr;
}

void CEditMgr::ClearHistograms()
{
    histogram_.Clear();
    alternates_[0].Clear();
    alternates_[1].Clear();
}

void CEditMgr::SetImage(Dib* picture, Dib* mask, BOOL maskIsLayer)
{
    // The running render reads the present picture, its copies and its mask: the change waits.
    if (Rendering()) {
        pendingImage_ = std::make_unique<PendingImage>(PendingImage{picture, mask, maskIsLayer});
        cancel_ = TRUE;
        return;
    }
    ReplaceImage(picture, mask, maskIsLayer);
}

void CEditMgr::ReplaceImage(Dib* picture, Dib* mask, BOOL maskIsLayer)
{
    FreeConverted();
    picture_ = picture;
    ClearHistograms();
    if (mask_ != mask)
        FreeMask();
    maskIsLayer_ = maskIsLayer;
    mask_ = mask;
    cache_.reset();
    if (picture_) {
        cache_ = std::make_unique<CCachedScaledImageFactory>(picture_, 2);
        cache_->SetQuality(hostKind_ == 0 ? 1 : 0);
    }
    ShowPictureInViews();
    if (picture_)
        pixelFormat_ = picture_->GetPixelFormat();
    if (hostKind_ == 1) {
        if (CAltSelectionDlg* alt = AltChooser())
            alt->SetPixelFormat(pixelFormat_, TRUE);
    } else if (CSelectionDlg* chooser = Chooser()) {
        chooser->SetBitDepth(pixelFormat_);
        chooser->UpdateButtons();
    }
    if (sheet_)
        sheet_->RefreshFromCurrentImage();
}

void CEditMgr::ShowPictureInViews()
{
    const BOOL fast = hostKind_ == 0 ? TRUE : FALSE;
    if (editView_) {
        editView_->SetFastReduction(fast);
        editView_->SetDib(picture_, TRUE);
    }
    if (previewBar_) {
        previewBar_->SetFastReduction(fast);
        previewBar_->SetPicture(picture_);
        previewBar_->AfterView()->SetPreviewDib(nullptr, FALSE, FALSE, FALSE, FALSE);
    }
}

void CEditMgr::ReplaceWorkingPicture(Dib* picture)
{
    picture_ = picture;
    ClearHistograms();
}

Dib* CEditMgr::GetSourceDib(BOOL converted)
{
    if (!picture_)
        return nullptr;
    if (!converted || (!picture_->IsDeep() && picture_->GetPixelFormat() != PF_GREY16))
        return picture_;
    if (!converted_)
        converted_ = picture_->GetPixelFormat() == PF_GREY16 ? picture_->ConvertGrey16To24() : picture_->ConvertDeepTo24();
    return converted_ ? converted_ : picture_;
}

Histogram* CEditMgr::GetHistogram(Dib* dib)
{
    if (dib && picture_ && std::abs(dib->GetWidth()) != std::abs(picture_->GetWidth()) &&
        std::abs(dib->GetHeight()) != std::abs(picture_->GetHeight())) {
        for (Histogram& alternate : alternates_)
            if (alternate.IsValidFor(dib->GetWidth(), dib->GetHeight(), false))
                return &alternate;
        Histogram& next = alternates_[alternateToggle_];
        const int made = next.Compute(dib, nullptr, nullptr);
        alternateToggle_ ^= 1;
        return made ? &next : nullptr;
    }
    if (!picture_)
        return nullptr;
    if (!histogram_.IsValidFor(picture_->GetWidth(), picture_->GetHeight(), false) &&
        !histogram_.Compute(picture_, nullptr, nullptr))
        return nullptr;
    return &histogram_;
}

// ---- Sheets ----------------------------------------------------------------------------------------------

IFilterBase* CEditMgr::CreateSheet(const std::string& category, int pixelFormat)
{
    IFilterBase* sheet = sheetMaker_ ? sheetMaker_(category, pixelFormat) : nullptr;
    if (!sheet) {
        CFilterDlg* dialog = FilterDialog();
        MessageBox(dialog ? WindowHandle(dialog) : nullptr, kNotImplemented, "", MB_OK | MB_ICONWARNING);
    }
    return sheet;
}

BOOL CEditMgr::CategorySupportsPixelFormat(const char* category, int code)
{
    if (!category || !sheetMaker_)
        return FALSE;
    std::unique_ptr<IFilterBase> sheet(sheetMaker_(category, pixelFormat_));
    return sheet && sheet->SupportsPixelFormat(code) ? TRUE : FALSE;
}

void CEditMgr::OpenFilter(const char* category, int page)
{
    CloseSheetDeferred();
    if (!category || !GetSourceDib(FALSE))
        return;
    ShowSheet(category, page);
    if (sheet_ && host_) {
        char name[CTabFilterPage::kFilterNameSize] = {};
        sheet_->GetFilterName(name, 0);
        host_->ShowEditTabAndFocus(name);
    }
}

void CEditMgr::ShowSheet(const std::string& category, int page)
{
    IFilterBase* sheet = CreateSheet(category, pixelFormat_);
    if (!sheet)
        return;
    if (host_)
        host_->OnFilterOpened(category.c_str());
    sheet_ = sheet;
    sheet_->SetPixelFormat(pixelFormat_);
    info_ = FilterInfo{};
    sheet_->Attach(&info_, this);
    ApplyFilterDialogStates();
    if (CFilterDlg* dialog = FilterDialog())
        dialog->AttachSheet(sheet_);
    if (page != -1 && sheet_)
        sheet_->SelectPage(page);
    if (panel_)
        panel_->ShowPage(CEditPanelDlg::kFilterPage);
    const BOOL usesBar = (info_.Flags & FI_USES_PREVIEW_BAR) != 0;
    if (CFilterDlg* dialog = FilterDialog())
        dialog->ShowPreviewBarCheck(usesBar);
    previewBarInUse_ = usesBar;
    if (usesBar)
        RestorePreviewBarState();
    else if (host_)
        host_->ShowPanes(FALSE);
    if (singlePage_ && sheet_) {
        sheet_->KeepOnlyCurrentPage();
        if (!keepPanes_) {
            if (CFilterDlg* dialog = FilterDialog())
                dialog->ShowPreviewBarCheck(FALSE);
            previewBarInUse_ = FALSE;
            if (host_)
                host_->ShowPanes(FALSE);
        }
    }
}

void CEditMgr::ApplyFilterDialogStates()
{
    CFilterDlg* dialog = FilterDialog();
    if (!dialog)
        return;
    dialog->ShowCancel(SW_SHOWNORMAL);
    dialog->ShowDone(showStates_[0]);
    dialog->ShowCancel(showStates_[1]);
    dialog->ShowApply(showStates_[2]);
    dialog->ShowUndoRedo(showStates_[3]);
    dialog->UpdateUndoRedo();
}

void CEditMgr::SetFilterInfo(FilterInfo info, BOOL reloadPresets)
{
    info_.Flags = info.Flags;
    info_.PreviewFlags = info.PreviewFlags;
    if (!sheet_)
        return;
    char name[CTabFilterPage::kFilterNameSize] = {};
    sheet_->GetFilterName(name, 0);
    if (host_)
        host_->ShowEditTab(name);
    if (reloadPresets) {
        char key[CTabFilterPage::kFilterNameSize] = {};
        sheet_->GetPresetKey(key);
        if (!sheet_->LoadPresets(key))
            sheet_->LoadDefaultPresets();
    }
    editState_.Reset();
    barState_.Reset();
    if (CFilterDlg* dialog = FilterDialog())
        dialog->ShowApply((info_.Flags & FI_SHOWS_APPLY) && showStates_[2] ? 1 : 0);
}

void CEditMgr::SavePresets()
{
    if (sheet_)
        sheet_->SavePresets();
}

void CEditMgr::SetScriptMode(BOOL singlePage, BOOL keepPanes)
{
    singlePage_ = singlePage;
    keepPanes_ = keepPanes;
}

// A sheet may be closing from inside one of its own handlers (Cancel, a page opening another
// filter): it is deleted once control is back in the event loop.
void CEditMgr::DisposeSheet(IFilterBase* sheet)
{
    sheet->SavePresets();
    if (CFilterDlg* dialog = FilterDialog(); dialog && dialog->GetSheet() == sheet)
        dialog->DestroySheetWindow();
    graveyard_.push_back(sheet);
    QMetaObject::invokeMethod(&reaper_, [this] { FlushGraveyard(); }, Qt::QueuedConnection);
}

void CEditMgr::FlushGraveyard()
{
    // A render may still be inside one of them; RenderEnded asks again.
    if (Rendering())
        return;
    std::vector<IFilterBase*> sheets;
    sheets.swap(graveyard_);
    for (IFilterBase* sheet : sheets)
        delete sheet;
}

void CEditMgr::CloseSheet()
{
    // Without a filter dialog (a host that opens sheets without the edit panel) the sheet must
    // still go, or the next one opened would replace it unreleased.
    if (!sheet_)
        return;
    IFilterBase* sheet = sheet_;
    sheet_ = nullptr;
    DisposeSheet(sheet);
}

void CEditMgr::CloseSheetDeferred()
{
    if (!sheet_)
        return;
    if (!computing_) {
        CloseSheet();
        return;
    }
    // The render still reads this sheet: it stays alive, no longer current, until timer 4.
    skipOnce_ = TRUE;
    closing_.push_back(sheet_);
    if (CFilterDlg* dialog = FilterDialog(); dialog && dialog->GetSheet() == sheet_)
        dialog->DestroySheetWindow();
    sheet_ = nullptr;
    StartTimer(kCloseTimer, kCloseInterval);
}

void CEditMgr::DisposeClosingSheets()
{
    std::vector<IFilterBase*> sheets;
    sheets.swap(closing_);
    for (IFilterBase* sheet : sheets)
        DisposeSheet(sheet);
}

int CEditMgr::CloseCurrentFilter()
{
    if (sheet_) {
        StopTimer(kPreviewTimer);
        cancel_ = TRUE;
    }
    CloseSheetDeferred();
    if (editView_)
        editView_->SetPreviewDib(nullptr, FALSE, FALSE, FALSE, FALSE);
    ShowChooserPage();
    if (!computing_)
        cancel_ = FALSE;
    const int result = host_ ? host_->EndEditSession() : 0;
    if (!Rendering())
        FreeMask();
    return result;
}

void CEditMgr::ResetViews()
{
    if (Rendering()) {
        pendingReset_ = TRUE;
        cancel_ = TRUE;
        return;
    }
    if (editView_) {
        editView_->SetPreviewDib(nullptr, FALSE, FALSE, FALSE, FALSE);
        editView_->SetDib(nullptr, TRUE);
    }
    if (previewBar_) {
        previewBar_->AfterView()->SetPreviewDib(nullptr, FALSE, FALSE, FALSE, FALSE);
        previewBar_->SetPicture(nullptr);
        previewBar_->SetAfterPicture(nullptr);
    }
    CloseSheetDeferred();
    FreeMask();
}

// What was asked for while a render ran is carried out now that it has returned.
void CEditMgr::RenderEnded()
{
    if (Rendering())
        return;
    if (!graveyard_.empty())
        QMetaObject::invokeMethod(&reaper_, [this] { FlushGraveyard(); }, Qt::QueuedConnection);
    if (pendingImage_) {
        const PendingImage pending = *pendingImage_;
        pendingImage_.reset();
        ReplaceImage(pending.picture, pending.mask, pending.maskIsLayer);
    }
    if (pendingReset_) {
        pendingReset_ = FALSE;
        ResetViews();
    }
}

// ---- Tools -----------------------------------------------------------------------------------------------

void CEditMgr::SelectTool(const GUID& id)
{
    RemoveTool();
    if (!editView_)
        return;
    if (CEditViewTool* tool = CreateEditViewTool(id))
        editView_->SetTool(tool);
}

CEditViewTool* CEditMgr::GetTool()
{
    return editView_ ? editView_->GetTool() : nullptr;
}

void CEditMgr::BeginOverlay()
{
    EndOverlay();
    if (!editView_ || !picture_)
        return;
    overlay_ = std::make_unique<OverlayLayer>(editView_);
    if (!overlay_->CreateCanvas(picture_->GetWidth(), picture_->GetHeight())) {
        EndOverlay();
        return;
    }
    overlay_->AddObject(new ScaledImageContent(picture_, nullptr, 0), nullptr, TRUE);
    overlay_->Compose();
}

void CEditMgr::EndOverlay()
{
    if (!overlay_)
        return;
    overlay_.reset();
    if (editView_)
        editView_->SetDib(picture_, TRUE);
}

void CEditMgr::RemoveTool()
{
    if (!editView_)
        return;
    CEditViewTool* tool = editView_->GetTool();
    editView_->SetTool(nullptr);
    delete tool;
}

// ---- The host's history and the filter dialog -----------------------------------------------------------

void CEditMgr::Undo()
{
    if (host_)
        host_->HostUndo();
    ClearPreview();
    if (sheet_)
        sheet_->RefreshFromCurrentImage();
}

void CEditMgr::Redo()
{
    if (host_)
        host_->HostRedo();
    ClearPreview();
    if (sheet_)
        sheet_->RefreshFromCurrentImage();
}

std::string CEditMgr::GetUndoDescription()
{
    const char* text = host_ ? host_->GetUndoDescription() : nullptr;
    return text ? text : "";
}

std::string CEditMgr::GetRedoDescription()
{
    const char* text = host_ ? host_->GetRedoDescription() : nullptr;
    return text ? text : "";
}

void CEditMgr::ClearPreview()
{
    if (editView_)
        editView_->SetPreviewDib(nullptr, FALSE, FALSE, FALSE, FALSE);
}

void CEditMgr::SavePreviewBarState()
{
    if (CFilterDlg* dialog = FilterDialog())
        dialog->SavePreviewBarState();
}

void CEditMgr::RestorePreviewBarState()
{
    if (CFilterDlg* dialog = FilterDialog())
        dialog->RestorePreviewBarState();
}

void CEditMgr::SetPreviewBarCheck(BOOL checked)
{
    if (CFilterDlg* dialog = FilterDialog())
        dialog->SetPreviewBarCheck(checked, FALSE);
}

void CEditMgr::OnPreviewBarToggle(BOOL on)
{
    if (!on || !(info_.Flags & FI_USES_PREVIEW_BAR)) {
        if (host_)
            host_->ShowPanes(FALSE);
        return;
    }
    if (host_)
        host_->ShowPanes(TRUE);
    const BOOL editViewToo = !editView_ || !editView_->HasPreview() || computing_;
    RefreshPreview(editViewToo, TRUE, FALSE, FALSE);
}

void CEditMgr::UpdateUndoRedo()
{
    if (CFilterDlg* dialog = FilterDialog())
        dialog->UpdateUndoRedo();
}

void CEditMgr::CancelPreview()
{
    if (!sheet_)
        return;
    StopTimer(kPreviewTimer);
    cancel_ = TRUE;
}

void CEditMgr::ShowEditPage(BOOL edited)
{
    if (!host_)
        return;
    if (edited)
        host_->SelectEditTabPage();
    else
        host_->SelectViewTabPage();
}

// ---- The viewer's earlier calls ------------------------------------------------------------------------

void CEditMgr::SetPreviewFlag(int flag)
{
    SetShowWarning(flag ? TRUE : FALSE);
}

int CEditMgr::UpdatePreview(int)
{
    RequestPreview(TRUE);
    return 1;
}

Dib* CEditMgr::GetEditViewDib() const
{
    return editView_ ? editView_->GetDib() : nullptr;
}

void CEditMgr::SetColorState(const EditColorState& state)
{
    color_ = state;
    if (editView_)
        ApplyColorState(*editView_, state);
    if (previewBar_) {
        ApplyColorState(*previewBar_->BeforeView(), state);
        ApplyColorState(*previewBar_->AfterView(), state);
    }
}

// ---- Timers ------------------------------------------------------------------------------------------------

void CEditMgr::OnTimer(int id)
{
    switch (id) {
    case kApplyTimer:
    case kApplyKeepOpenTimer:
        if (computing_) {
            cancel_ = TRUE;
            return;
        }
        StopTimer(id);
        ApplyFilter(id == kApplyKeepOpenTimer ? TRUE : FALSE);
        return;
    case kCloseTimer:
        if (computing_)
            return;
        StopTimer(kCloseTimer);
        DisposeClosingSheets();
        return;
    default:
        OnPreviewTick();
        return;
    }
}
