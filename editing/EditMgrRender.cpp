// The editing manager's renders: when a view needs a new preview, the area and source a preview
// is rendered from, the preview tick, the progress function and the final render of Apply.

#include "editing/EditMgr.h"

#include "editing/manager/CachedScaledImageFactory.h"
#include "editing/panel/EditPanelDlg.h"
#include "editing/panel/EditPreviewBar.h"
#include "imaging/Geometry.h"
#include "imaging/Operations.h"
#include "imaging/Scaler.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

BOOL Flag(int flags, int bit)
{
    return (flags & bit) ? TRUE : FALSE;
}

struct FreeDib {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using HeldDib = std::unique_ptr<Dib, FreeDib>;

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}



// Counts a render as running for as long as it lives.
class RenderScope {
public:
    explicit RenderScope(int& depth) : depth_(depth) { ++depth_; }
    ~RenderScope() { --depth_; }
    RenderScope(const RenderScope&) = delete;
    RenderScope& operator=(const RenderScope&) = delete;

private:
    int& depth_;
};

} // namespace

// ---- Preview states ----------------------------------------------------------------------------------------

void PreviewState::Reset()
{
    settings.Clear();
    clipped = scaled = fullSize = valid = FALSE;
}

void PreviewState::Store(const FilterSettings& from, BOOL isClipped, BOOL isScaled, const RECT& rendered,
                         double atZoom, BOOL isFullSize)
{
    settings.Assign(from);
    clipped = isClipped;
    scaled = isScaled;
    area = rendered;
    zoom = atZoom;
    fullSize = isFullSize;
    valid = TRUE;
}

BOOL PreviewState::NeedsRecompute(const FilterSettings& now, BOOL isClipped, BOOL isScaled, const RECT& wanted,
                                  double atZoom) const
{
    if (!valid || !settings.Equals(now))
        return TRUE;
    if ((clipped != 0) != (isClipped != 0) || (scaled != 0) != (isScaled != 0))
        return TRUE;
    if (fullSize)
        return FALSE;
    if (isClipped)
        return SameRect(area, wanted) && zoom == atZoom ? FALSE : TRUE;
    return zoom < 1.0 && zoom < atZoom ? TRUE : FALSE;
}

// ---- Which views need a preview ------------------------------------------------------------------------------

BOOL CEditMgr::RequestPreview(BOOL force)
{
    if (host_)
        host_->SelectEditTabPage();
    RefreshPreview(TRUE, TRUE, FALSE, force);
    return TRUE;
}

void CEditMgr::RefreshPreviewIfIdle(BOOL editView, BOOL previewBar)
{
    RefreshPreview(editView, previewBar, TRUE, FALSE);
}

CEditDIBView* CEditMgr::AfterView() const
{
    return previewBar_ ? previewBar_->AfterView() : nullptr;
}

BOOL CEditMgr::AfterViewHasPreview() const
{
    CEditDIBView* after = AfterView();
    return after && after->HasPreview() ? TRUE : FALSE;
}

BOOL CEditMgr::PreviewBarVisible() const
{
    return previewBar_ && previewBar_->isVisible() ? TRUE : FALSE;
}

PreviewState* CEditMgr::StateOf(CEditDIBView* view)
{
    if (view && view == editView_)
        return &editState_;
    if (view && view == AfterView())
        return &barState_;
    return nullptr;
}

BOOL CEditMgr::ViewNeedsPreview(CEditDIBView* view, PreviewState& state, const FilterSettings& settings)
{
    const Area area = PreviewArea(view, TRUE, nullptr, FALSE);
    const BOOL clipped = Flag(info_.PreviewFlags, FI_PREVIEW_VISIBLE_PART);
    const BOOL scaled = Flag(info_.PreviewFlags, FI_PREVIEW_SCALED_COPY);
    return state.NeedsRecompute(settings, clipped, scaled, area.rect, view->GetZoom());
}

void CEditMgr::RefreshPreview(BOOL editView, BOOL previewBar, BOOL repaint, BOOL force)
{
    if (hostKind_ != 1)
        editView = previewBar = TRUE;
    if (force)
        cancel_ = FALSE;
    if (!sheet_)
        return;
    if (CFilterDlg* dialog = FilterDialog())
        dialog->EnableApply(sheet_->IsModified());
    FilterSettings settings;
    sheet_->SaveSettings(&settings);
    if (editView && editView_ && picture_ && !force && !ViewNeedsPreview(editView_, editState_, settings)) {
        editView = FALSE;
        if (computing_)
            cancel_ = TRUE;
    }
    if (previewBar && AfterViewHasPreview() && !ViewNeedsPreview(AfterView(), barState_, settings))
        previewBar = FALSE;
    if (repaint) {
        if (previewBar && (info_.PreviewFlags & FI_PREVIEW_VISIBLE_PART) && AfterView())
            AfterView()->SetPreviewDib(nullptr, FALSE, FALSE, FALSE, FALSE);
        if (editView && editView_)
            editView_->SetPreviewDib(nullptr, FALSE, FALSE, FALSE, FALSE);
    }
    previewBarWanted_ = previewBar && PreviewBarVisible();
    if (!editView && !previewBarWanted_)
        return;
    editViewWanted_ = editView;
    cancel_ = computing_;
    StopTimer(kPreviewTimer);
    StartTimer(kPreviewTimer, kPreviewInterval);
}

// ---- The area and source of a preview -----------------------------------------------------------------------

// The picture area a preview of view covers; with source, also the picture it is rendered from
// (the scaled copy when zoomed out, else the working picture or its 24-bit copy).
CEditMgr::Area CEditMgr::PreviewArea(CEditDIBView* view, BOOL clip, Dib** source, BOOL convertedAllowed)
{
    Area area;
    const int flags = info_.PreviewFlags;
    const BOOL clipped = clip && Flag(flags, FI_PREVIEW_VISIBLE_PART);
    const double zoom = view->GetZoom();
    const BOOL scaled = clip && Flag(flags, FI_PREVIEW_SCALED_COPY) && zoom < 1.0;
    RECT visible{};
    if (clipped)
        view->GetVisibleImageRect(&visible);
    const int width = picture_->GetWidth();
    const int height = std::abs(picture_->GetHeight());
    area.fullWidth = visible.right - visible.left >= width - 1;
    area.fullHeight = visible.bottom - visible.top >= height - 1;
    int sourceWidth = width, sourceHeight = height;
    if (scaled) {
        sourceWidth = static_cast<int>(width * zoom);
        sourceHeight = static_cast<int>(height * zoom);
        if (source)
            *source = Flag(flags, FI_PREVIEW_NO_COPY) || !cache_
                          ? nullptr
                          : cache_->GetScaled(sourceWidth, sourceHeight, convertedAllowed);
        visible = RECT{static_cast<LONG>(visible.left * zoom), static_cast<LONG>(visible.top * zoom),
                       static_cast<LONG>((visible.right + 1) * zoom), static_cast<LONG>((visible.bottom + 1) * zoom)};
    } else {
        if (source)
            *source = GetSourceDib(convertedAllowed);
        visible.right += 1;
        visible.bottom += 1;
    }
    if (!clipped) {
        area.rect = RECT{0, 0, sourceWidth, sourceHeight};
        return area;
    }
    area.rect = RECT{std::clamp<LONG>(visible.left, 0, sourceWidth), std::clamp<LONG>(visible.top, 0, sourceHeight),
                     std::clamp<LONG>(visible.right, 0, sourceWidth), std::clamp<LONG>(visible.bottom, 0, sourceHeight)};
    return area;
}

// ---- Rendering a preview -----------------------------------------------------------------------------------------

struct CEditMgr::PreviewSource {
    Dib* source = nullptr;      // what the sheet is given (not owned)
    HeldDib cropped;           // the area's copy of it, when clipped
    HeldDib scaledMask;        // the mask at the scaled copy's size
    HeldDib croppedMask;       // the mask's copy of the area
    Dib* mask = nullptr;        // the mask the preview is composed with (not owned)
    BOOL fullResolution = TRUE;

    Dib* Rendered() const { return cropped ? cropped.get() : source; }
};

void CEditMgr::ComputePreview(CEditDIBView* view, BOOL clip)
{
    RenderPreview(view, clip);
    RenderEnded();
}

void CEditMgr::RenderPreview(CEditDIBView* view, BOOL clip)
{
    if (!view || !sheet_ || !picture_)
        return;
    RenderScope scope(renderDepth_);
    IFilterBase* sheet = sheet_;
    int num = 1, den = 1;
    view->GetZoomRatio(&num, &den);
    const int flags = info_.PreviewFlags;
    const BOOL clipped = Flag(flags, FI_PREVIEW_VISIBLE_PART) && clip;
    const BOOL scaled = Flag(flags, FI_PREVIEW_SCALED_COPY) && clip;
    PreviewSource from;
    const BOOL allowConverted = !Flag(flags, FI_PREVIEW_AS_STORED);
    Area area = PreviewArea(view, clip, &from.source, allowConverted);
    const bool zoomedOut = view->GetZoom() < 1.0 && scaled;
    if (zoomedOut) {
        from.fullResolution = FALSE;
        if (mask_ && !Flag(flags, FI_PREVIEW_NO_COPY) && from.source) {
            from.scaledMask.reset(ScaleDib(mask_, from.source->GetWidth(), std::abs(from.source->GetHeight()),
                                           hostKind_ == 0 ? 2 : 3, nullptr, nullptr));
            from.mask = from.scaledMask.get();
        }
    } else {
        from.mask = mask_;
    }
    if (!from.source)
        return;
    if (clipped) {
        if (!Flag(flags, FI_PREVIEW_NO_COPY))
            from.cropped.reset(CropDib(from.source, area.rect, nullptr, nullptr));
        if (from.mask) {
            from.croppedMask.reset(CropDib(from.mask, area.rect, nullptr, nullptr));
            from.mask = from.croppedMask.get();
        }
    } else {
        area.rect = RECT{0, 0, from.source->GetWidth(), std::abs(from.source->GetHeight())};
        area.fullWidth = area.fullHeight = TRUE;
    }
    if (den < num)
        num = den = 1;
    computing_ = TRUE;
    cancel_ = FALSE;
    computationStart_ = Now();
    sheet->SetSourceImage(from.source);
    const RenderOptions options{1, showWarning_ ? 1 : 0};
    Dib* result = nullptr;
    const BOOL rendered = sheet->Render(from.Rendered(), &result, &area.rect, num, den, &CEditMgr::ProgressCallback,
                                        this, &options);
    HeldDib owned(result);
    // A sheet closed while it rendered has nothing left to show.
    if (rendered && owned && sheet == sheet_) {
        FilterSettings settings;
        sheet->SaveSettings(&settings);
        if (PreviewState* state = StateOf(view))
            state->Store(settings, clipped, scaled, area.rect, view->GetZoom(),
                         owned->GetWidth() == picture_->GetWidth() &&
                             std::abs(owned->GetHeight()) == std::abs(picture_->GetHeight()));
        const int sourceWidth = from.Rendered()->GetWidth();
        const int sourceHeight = std::abs(from.Rendered()->GetHeight());
        Dib* mask = from.mask;
        HeldDib filteredMask;
        if (mask && maskIsLayer_ && Flag(flags, FI_PREVIEW_FILTERS_MASK)) {
            Dib* made = nullptr;
            if (!sheet->Render(mask, &made, &area.rect, num, den, &CEditMgr::ProgressCallback, this, &options))
                mask = nullptr;
            filteredMask.reset(made);
            mask = filteredMask.get();
        }
        if (from.mask && !mask) {
            cancel_ = FALSE;
        } else if (mask) {
            HeldDib base(maskIsLayer_ ? NewDib(owned->GetWidth(), std::abs(owned->GetHeight()), owned->header->biBitCount)
                                       : nullptr);
            Dib* composed = CompositeDibsIntoNew(maskIsLayer_ ? base.get() : from.Rendered(), nullptr, owned.get(),
                                                 mask, CompositeParams{}, 0, 0);
            view->SetPreviewZoom(num, den);
            view->SetPreviewDib(composed, area.fullWidth, area.fullHeight, from.fullResolution, TRUE);
        } else {
            view->SetPreviewZoom(num, den);
            view->SetPreviewScale(sourceWidth ? double(owned->GetWidth()) / sourceWidth : 1.0,
                                  sourceHeight ? double(std::abs(owned->GetHeight())) / sourceHeight : 1.0);
            view->SetPreviewDib(owned.release(), area.fullWidth, area.fullHeight, from.fullResolution, TRUE);
        }
    } else {
        cancel_ = FALSE;
    }
    computing_ = FALSE;
}

void CEditMgr::OnPreviewTick()
{
    if (info_.PreviewFlags & FI_PREVIEW_NOT_AUTOMATIC) {
        StopTimer(kPreviewTimer);
        return;
    }
    if (computing_) {
        cancel_ = TRUE;
        return;
    }
    // An apply is rendering with the sheet: the preview waits for it rather than stopping it.
    if (Rendering())
        return;
    StopTimer(kPreviewTimer);
    if (!sheet_)
        return;
    // Taken now: a request that arrives during these renders asks again for the next tick.
    const BOOL barWanted = previewBarWanted_;
    const BOOL editWanted = editViewWanted_;
    previewBarWanted_ = editViewWanted_ = FALSE;
    if ((info_.Flags & FI_USES_PREVIEW_BAR) && barWanted) {
        reportProgress_ = FALSE;
        RenderPreview(AfterView(), TRUE);
        reportProgress_ = TRUE;
    }
    if (!cancel_ && editWanted && sheet_) {
        if (host_)
            host_->BeginProgress(FALSE, nullptr);
        RenderPreview(editView_, TRUE);
        if (host_)
            host_->EndProgress();
    }
    RenderEnded();
}

int CEditMgr::ProgressCallback(void* context, int done, int total)
{
    auto* self = static_cast<CEditMgr*>(context);
    if (self->skipOnce_) {
        self->skipOnce_ = FALSE;
        return 0;
    }
    if (self->Now() - self->computationStart_ < kProgressGraceMs)
        return self->cancel_ ? 0 : 1;
    if (self->reportProgress_ && self->host_ && !self->host_->ReportProgress(done, total))
        self->cancel_ = TRUE;
    if (!self->cancel_)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return self->cancel_ ? 0 : 1;
}

// ---- Apply -------------------------------------------------------------------------------------------------------

void CEditMgr::DeferredApply(BOOL keepOpen)
{
    StopTimer(kPreviewTimer);
    cancel_ = TRUE;
    StartTimer(keepOpen ? kApplyKeepOpenTimer : kApplyTimer, kPreviewInterval);
}

BOOL CEditMgr::RenderFinal(IFilterBase* sheet, Dib** result)
{
    RenderScope scope(renderDepth_);
    cancel_ = FALSE;
    const RECT area{0, 0, picture_->GetWidth(), std::abs(picture_->GetHeight())};
    char name[CTabFilterPage::kFilterNameSize] = {};
    sheet->GetFilterName(name, 1);
    if (host_)
        host_->BeginProgress(TRUE, name);
    const RenderOptions options{0, 0};
    sheet->SetSourceImage(picture_);
    BOOL done = sheet->Render(picture_, result, &area, 1, 1, &CEditMgr::ProgressCallback, this, &options);
    if (done && mask_ && (info_.PreviewFlags & FI_PREVIEW_FILTERS_MASK)) {
        Dib* mask = nullptr;
        done = sheet->Render(mask_, &mask, &area, 1, 1, &CEditMgr::ProgressCallback, this, &options);
        if (done) {
            FreeMask();
            mask_ = mask;
        }
    }
    if (host_)
        host_->EndProgress();
    // A sheet closed or a picture replaced meanwhile makes the result stale.
    if (done && (sheet != sheet_ || pendingImage_ || pendingReset_)) {
        DeleteDib(*result);
        *result = nullptr;
        done = FALSE;
    }
    return done && *result;
}

BOOL CEditMgr::CurrentSheetSupportsPixelFormat(int code) const
{
    return sheet_ && sheet_->SupportsPixelFormat(code) ? TRUE : FALSE;
}

Dib* CEditMgr::RenderOnPicture(Dib* picture)
{
    if (!sheet_ || !picture || !CurrentSheetSupportsPixelFormat(picture->GetPixelFormat()))
        return nullptr;
    IFilterBase* sheet = sheet_;
    RenderScope scope(renderDepth_);
    cancel_ = FALSE;
    computationStart_ = Now();
    const RECT area{0, 0, picture->GetWidth(), std::abs(picture->GetHeight())};
    const RenderOptions options{0, 0};
    // Automatic pages measure their source: each picture of the batch is measured itself.
    sheet->SetSourceImage(picture);
    Dib* result = nullptr;
    const BOOL done = sheet->Render(picture, &result, &area, 1, 1, &CEditMgr::ProgressCallback, this, &options);
    if (sheet == sheet_ && picture_)
        sheet->SetSourceImage(picture_);
    if (!done || cancel_) {
        DeleteDib(result);
        return nullptr;
    }
    return result;
}

void CEditMgr::ApplyFilter(BOOL keepOpen)
{
    if (!sheet_ || !picture_)
        return;
    IFilterBase* sheet = sheet_;
    sheet->RememberLastUsed();
    if (!sheet->IsModified()) {
        CloseCurrentFilter();
        return;
    }
    Dib* result = nullptr;
    if (!RenderFinal(sheet, &result)) {
        RenderEnded();
        return;
    }
    HandResultToHost(result, keepOpen);
    RenderEnded();
}

void CEditMgr::HandResultToHost(Dib* result, BOOL keepOpen)
{
    Dib* picture = result;
    if (mask_ && !maskIsLayer_) {
        picture = CompositeDibsIntoNew(picture_, nullptr, result, mask_, CompositeParams{}, 0, 0);
        DeleteDib(result);
        if (!picture)
            return;
    }
    ClearHistograms();
    char name[CTabFilterPage::kFilterNameSize] = {};
    sheet_->GetFilterName(name, 1);
    if (host_)
        host_->SetEditedImage(picture, mask_, name, keepOpen);
    if (!keepOpen && !singlePage_) {
        ShowChooserPage();
        CloseSheetDeferred();
    }
    if (hostKind_ != 1)
        if (CSelectionDlg* chooser = Chooser())
            chooser->UpdateButtons();
    ReplaceImage(picture, mask_, FALSE);
    UpdateUndoRedo();
    if (keepOpen && sheet_) {
        sheet_->ResetSettings();
        sheet_->RefreshFromCurrentImage();
    }
}
