#include "photoeditor/tools/SoftTools.h"

#include "imaging/Dib.h"
#include "imaging/Geometry.h"
#include "imaging/Operations.h"
#include "photoeditor/tools/StrokeTools.h"
#include "platform/base/Random.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

enum : UINT {
    kTextAirbrush = 671,
    kTextClone = 732,
    kTextSourceSet = 770,
    kTextNoSource = 771,
    kTextSourceNotSet = 776,
};

struct SoftDibDeleter {
    void operator()(Dib* dib) const { DeleteDib(dib); }
};
using SoftDibPtr = std::unique_ptr<Dib, SoftDibDeleter>;

RECT Box(int x0, int y0, int x1, int y1)
{
    return RECT{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

RECT GrownSoftRect(RECT r, int by)
{
    return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

void IncludeInStroke(RECT& r, int x, int y)
{
    r = RECT{std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x),
             std::max<LONG>(r.bottom, y)};
}

unsigned TickCount()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return static_cast<unsigned>(clock.elapsed());
}

} // namespace

// ---- Airbrush ------------------------------------------------------------------------------------

CAirBrushTool::~CAirBrushTool()
{
    if (drawing_ && !blended_)
        StopTimer();
    DeleteDib(cachedMask_);
}

void CAirBrushTool::OnButtonDown(int x, int y, UINT flags)
{
    if (drawing_)
        return;
    if (flags & kToolRButton)
        colour_ = GetBackgroundColor();
    if (flags & kToolLButton)
        colour_ = GetForegroundColor();
    previousX_ = x;
    previousY_ = y;
    stroke_ = RECT{x, y, x, y};
    if (!BeginWorkingCopy())
        return;
    drawing_ = true;
    blended_ = GetImageFormat() == PF_RGB24;
    if (blended_) {
        SoftSegment(x, y, x, y);
        return;
    }
    // The system's shortest timer period stands in for a period of 0.
    StartTimer(std::max(10, 100 - GetSettings().AirbrushFreq));
    Spray(x, y);
}

void CAirBrushTool::SoftSegment(int x0, int y0, int x1, int y1)
{
    ToolSettings& settings = GetSettings();
    const QPoint size = GetImageSize();
    // The nib and its softness never exceed the picture; the record keeps the lowered values.
    const int m = std::min(size.x(), size.y());
    settings.AirbrushWidth = std::min(settings.AirbrushWidth, m);
    settings.AirbrushFreq = std::min(settings.AirbrushFreq, m);
    const int width = settings.AirbrushWidth, feather = settings.AirbrushFreq;
    const int hw = static_cast<int>(width * 0.5 + 0.5), hf = static_cast<int>(feather * 0.5 + 0.5);
    const RECT box = Box(x0, y0, x1, y1);
    const RECT patch = GrownSoftRect(box, hw + hf);
    // Cut only at the right and bottom edges, so the mask keeps its place at the patch's corner.
    const int visibleWidth = std::min<int>(patch.right, size.x()) - patch.left;
    const int visibleHeight = std::min<int>(patch.bottom, size.y()) - patch.top;
    if (visibleWidth <= 0 || visibleHeight <= 0 || patch.right < 0 || patch.bottom < 0)
        return;
    SoftDibPtr block(NewDib(visibleWidth, visibleHeight, 24));
    if (!block)
        return;
    FillDib24(block.get(), colour_);
    const bool cached = cachedMask_ && cachedMask_->GetWidth() == visibleWidth &&
                        cachedMask_->GetHeight() == visibleHeight && cachedFeather_ == feather;
    if (!cached) {
        DeleteDib(cachedMask_);
        cachedMask_ = nullptr;
        SoftDibPtr sharp(NewMaskDib(visibleWidth, visibleHeight, 0));
        if (!sharp)
            return;
        const int shift = hw + hf;
        DrawMaskLine(sharp.get(), x0 + shift - box.left, y0 + shift - box.top, x1 + shift - box.left,
                     y1 + shift - box.top, width, 255);
        cachedMask_ = GaussianBlurDib(sharp.get(), feather, nullptr, nullptr);
        cachedFeather_ = feather;
        if (!cachedMask_)
            return;
    }
    CompositeParams params;
    params.x = patch.left;
    params.y = patch.top;
    params.mode = settings.BlendMode;
    params.opacity = settings.Opacity;
    CompositeDibs(WorkingCopy(), nullptr, block.get(), cachedMask_, params, 0, 0);
    InvalidateImageRect(GrownSoftRect(box, width + feather), false);
}

void CAirBrushTool::Spray(int x, int y)
{
    const ToolSettings& settings = GetSettings();
    CrtRandom random(TickCount());
    const int r = settings.AirbrushWidth / 2, d = r + 1;
    SoftDibPtr dot(NewMaskDib(1, 1, 255));
    if (!dot)
        return;
    for (int i = 0; i < settings.AirbrushWidth + settings.AirbrushFreq; ++i) {
        const int distance = d * random.rand() / 32767;
        const double angle = random.rand() * 6.283184 / 32767;
        PaintColourThroughMask(WorkingCopy(), dot.get(), x + static_cast<int>(distance * std::cos(angle)),
                               y + static_cast<int>(distance * std::sin(angle)), colour_);
    }
    InvalidateImageRect(GrownSoftRect(RECT{x - d, y - d, x + d, y + d}, r + 2), false);
}

void CAirBrushTool::OnMouseMove(int x, int y, UINT)
{
    if (!drawing_ || !blended_)
        return;
    SoftSegment(previousX_, previousY_, x, y);
    previousX_ = x;
    previousY_ = y;
    IncludeInStroke(stroke_, x, y);
}

void CAirBrushTool::OnTimer(int x, int y)
{
    if (!drawing_ || blended_)
        return;
    Spray(x, y);
    IncludeInStroke(stroke_, x, y);
}

void CAirBrushTool::OnButtonUp(int x, int y, UINT)
{
    if (!drawing_)
        return;
    drawing_ = false;
    if (blended_)
        SoftSegment(previousX_, previousY_, x, y);
    else
        StopTimer();
    Finish();
}

void CAirBrushTool::Finish()
{
    Dib* result = TakeWorkingCopy();
    EndWorkingCopy();
    DeleteDib(cachedMask_);
    cachedMask_ = nullptr;
    cachedFeather_ = -1;
    const ToolSettings& settings = GetSettings();
    if (result)
        CommitEdit(result, GrownSoftRect(stroke_, settings.AirbrushWidth + settings.AirbrushFreq), kTextAirbrush);
}

// ---- Clone ---------------------------------------------------------------------------------------

CCloneTool::CCloneTool(IToolHost& host) : CDrawingTool(host)
{
    Host().SetToolStatus(Host().ToolText(kTextSourceNotSet), false);
}

CCloneTool::~CCloneTool()
{
    if (drawing_ && !crosshairHidden_)
        DrawCrosshair(previousX_ + Offset().x, previousY_ + Offset().y);
}

void CCloneTool::OnButtonDown(int x, int y, UINT flags)
{
    if (drawing_)
        return;
    if (flags & kToolRButton) {
        sourceX_ = x;
        sourceY_ = y;
        sourceSet_ = true;
        anchorSet_ = false;
        Host().SetToolStatus(Host().ToolText(kTextSourceSet), true);
        return;
    }
    if (!sourceSet_) {
        Host().ShowToolMessage(kTextNoSource);
        return;
    }
    if (!BeginWorkingCopy())
        return;
    drawing_ = true;
    previousX_ = x;
    previousY_ = y;
    stroke_ = RECT{x, y, x, y};
    crosshairHidden_ = true;
    CloneSegment(x, y, x, y, false);
}

void CCloneTool::CloneSegment(int x0, int y0, int x1, int y1, bool continuing)
{
    if (!anchorSet_) {
        anchorX_ = x0;
        anchorY_ = y0;
        anchorSet_ = true;
    }
    const ToolSettings& settings = GetSettings();
    const int w = settings.LineWidth, f = settings.FeatherRadius, h = (w + 1) / 2;
    const RECT box = Box(x0, y0, x1, y1);
    const POINT offset = Offset();
    RECT source = GrownSoftRect(box, f / 2);
    source = GrownSoftRect(
        RECT{source.left + offset.x, source.top + offset.y, source.right + offset.x, source.bottom + offset.y}, h);
    const QPoint size = GetImageSize();
    // A segment whose source leaves the picture is skipped.
    if (source.left < 0 || source.top < 0 || source.right > size.x() - 1 || source.bottom > size.y() - 1)
        return;
    SoftDibPtr patch(CropDib(WorkingCopy(), source, nullptr, nullptr));
    SoftDibPtr sharp(patch ? NewMaskDib(patch->GetWidth(), patch->GetHeight(), 0) : nullptr);
    if (!sharp)
        return;
    const int shift = f / 2 + h;
    const int sx0 = x0 + shift - box.left, sy0 = y0 + shift - box.top;
    DrawMaskLine(sharp.get(), sx0, sy0, x1 + shift - box.left, y1 + shift - box.top, w, 255);
    // The joint was painted by the segment before.
    if (continuing)
        DrawMaskLine(sharp.get(), sx0, sy0, sx0, sy0, w, 0);
    SoftDibPtr mask(f > 0 ? GaussianBlurDib(sharp.get(), f, nullptr, nullptr) : sharp.release());
    if (!mask)
        return;
    CompositeParams params;
    params.x = box.left - h - f / 2;
    params.y = box.top - h - f / 2;
    params.mode = settings.BlendMode;
    params.opacity = settings.Opacity;
    CompositeDibs(WorkingCopy(), nullptr, patch.get(), mask.get(), params, 0, 0);
    InvalidateImageRect(GrownSoftRect(box, f + w), false);
}

void CCloneTool::DrawCrosshair(int x, int y)
{
    Dib* working = WorkingCopy();
    if (!working)
        return;
    SoftDibPtr mark(NewMaskDib(21, 21, 0));
    if (!mark)
        return;
    for (int i = 0; i < 21; ++i) {
        mark->Row(10)[i] = 255;
        mark->Row(i)[10] = 255;
    }
    for (int j = -5; j <= 5; ++j)
        for (int i = -5; i <= 5; ++i)
            if (i * i + j * j <= 25)
                mark->Row(10 + j)[10 + i] = 255;
    // Inverting is its own undoing, so the mark leaves no trace once drawn twice.
    for (int j = 0; j < 21; ++j) {
        const int py = y - 10 + j;
        if (py < 0 || py >= working->GetHeight())
            continue;
        BYTE* row = working->Row(py);
        for (int i = 0; i < 21; ++i) {
            const int px = x - 10 + i;
            if (mark->Row(j)[i] && px >= 0 && px < working->GetWidth())
                for (int k = 0; k < 3; ++k)
                    row[3 * px + k] = static_cast<BYTE>(~row[3 * px + k]);
        }
    }
    InvalidateImageRect(GrownSoftRect(RECT{x, y, x, y}, 15), false);
}

void CCloneTool::OnMouseMove(int x, int y, UINT)
{
    if (!drawing_)
        return;
    const POINT offset = Offset();
    if (!crosshairHidden_)
        DrawCrosshair(previousX_ + offset.x, previousY_ + offset.y);
    CloneSegment(previousX_, previousY_, x, y, true);
    DrawCrosshair(x + offset.x, y + offset.y);
    crosshairHidden_ = false;
    previousX_ = x;
    previousY_ = y;
    IncludeInStroke(stroke_, x, y);
}

void CCloneTool::OnButtonUp(int x, int y, UINT)
{
    if (!drawing_)
        return;
    drawing_ = false;
    if (!crosshairHidden_)
        DrawCrosshair(previousX_ + Offset().x, previousY_ + Offset().y);
    crosshairHidden_ = true;
    CloneSegment(previousX_, previousY_, x, y, true);
    IncludeInStroke(stroke_, x, y);
    Dib* result = TakeWorkingCopy();
    EndWorkingCopy();
    const ToolSettings& settings = GetSettings();
    if (result)
        CommitEdit(result, GrownSoftRect(stroke_, settings.FeatherRadius + settings.LineWidth), kTextClone);
}
