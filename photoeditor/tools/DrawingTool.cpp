#include "photoeditor/tools/DrawingTool.h"

#include "editing/view/LayerView.h"
#include "editing/view/SelectionMask.h"
#include "imaging/Dib.h"
#include "photoeditor/tools/PickTools.h"
#include "photoeditor/tools/ShapeTools.h"
#include "photoeditor/tools/SoftTools.h"
#include "photoeditor/tools/StrokeTools.h"

#include <algorithm>
#include <cstring>

namespace {

// Caption strings of the tools pane.
enum : UINT {
    kCaptionEllipseSelect = 539,
    kCaptionEyedropper = 550,
    kCaptionAirbrush = 671,
    kCaptionBlur = 676,
    kCaptionEllipse = 685,
    kCaptionFill = 689,
    kCaptionLasso = 691,
    kCaptionLine = 693,
    kCaptionMagicWand = 694,
    kCaptionMover = 696,
    kCaptionPencil = 700,
    kCaptionRectangle = 701,
    kCaptionRectangleSelect = 702,
    kCaptionSharpen = 709,
    kCaptionClone = 732,
    kCaptionPolygon = 815,
    kCaptionBezier = 816,
    kCaptionDodge = 838,
    kCaptionBurn = 840,
};

constexpr ToolKindInfo kHandInfo{17, 0, kModePan, 0, BrushWidth::kNone, false};

} // namespace

ToolKindInfo GetToolKindInfo(int kind)
{
    switch (kind) {
    case kToolNone:
        return {17, 0, 0, 0, BrushWidth::kNone, false};
    case kToolSelect:
        return {17, kCaptionRectangleSelect, kModeRectangle, 5, BrushWidth::kNone, true};
    case kToolLasso:
        return {17, kCaptionLasso, kModeFreehand, 6, BrushWidth::kNone, true};
    case kToolPencil:
        return {0, kCaptionPencil, 0, 3, BrushWidth::kLine, false};
    case kToolLine:
        return {6, kCaptionLine, 0, 9, BrushWidth::kNone, false};
    case kToolRectangle:
        return {1, kCaptionRectangle, 0, 9, BrushWidth::kNone, false};
    case kToolEllipse:
        return {2, kCaptionEllipse, 0, 9, BrushWidth::kNone, false};
    case kToolFill:
        return {7, kCaptionFill, 0, 1, BrushWidth::kNone, false};
    case kToolAirbrush:
        return {3, kCaptionAirbrush, 0, 9, BrushWidth::kAirbrush, false};
    case kToolEyedropper:
        return {16, kCaptionEyedropper, 0, 4, BrushWidth::kNone, false};
    case kToolMagicWand:
        return {4, kCaptionMagicWand, 0, 7, BrushWidth::kNone, true};
    case kToolMover:
        return {17, kCaptionMover, kModeMoveSelection, 0, BrushWidth::kNone, true};
    case kToolZoom:
        return {17, 0, 0, 10, BrushWidth::kNone, false};
    case kToolBlur:
        return {9, kCaptionBlur, 0, 9, BrushWidth::kNib, false};
    case kToolSharpen:
        return {10, kCaptionSharpen, 0, 9, BrushWidth::kNib, false};
    case kToolClone:
        return {11, kCaptionClone, 0, 3, BrushWidth::kLine, false};
    case kToolBezier:
        return {12, kCaptionBezier, 0, 9, BrushWidth::kNone, false};
    case kToolPolygon:
        return {13, kCaptionPolygon, 0, 9, BrushWidth::kNone, false};
    case kToolBurn:
        return {14, kCaptionBurn, 0, 9, BrushWidth::kLine, false};
    case kToolDodge:
        return {15, kCaptionDodge, 0, 9, BrushWidth::kLine, false};
    default:
        return kHandInfo;
    }
}

UINT ToolCaption(int kind, int mouseMode)
{
    if (kind == kToolSelect && mouseMode == kModeEllipse)
        return kCaptionEllipseSelect;
    return GetToolKindInfo(kind).caption;
}

int ToolBrushSize(int kind, const ToolSettings& settings)
{
    switch (GetToolKindInfo(kind).brush) {
    case BrushWidth::kLine:
        return settings.LineWidth;
    case BrushWidth::kAirbrush:
        return settings.AirbrushWidth;
    case BrushWidth::kNib:
        return settings.BSNibWidth;
    case BrushWidth::kNone:
        break;
    }
    return 1;
}

bool IsBrushOutlineShown(int kind, const ToolSettings& settings, int num, int den)
{
    if (GetToolKindInfo(kind).brush == BrushWidth::kNone || den <= 0)
        return false;
    return static_cast<long long>(ToolBrushSize(kind, settings)) * num / den > 16;
}

CDrawingTool::~CDrawingTool()
{
    EndWorkingCopy();
}

void CDrawingTool::OnButtonDown(int, int, UINT) {}
void CDrawingTool::OnMouseMove(int, int, UINT) {}
void CDrawingTool::OnButtonUp(int, int, UINT) {}
void CDrawingTool::OnTimer(int, int) {}
bool CDrawingTool::CanBlend(int) const
{
    return false;
}
bool CDrawingTool::CanEdit(int) const
{
    return true;
}

int CDrawingTool::GetImageFormat() const
{
    const Dib* picture = host_.ToolPicture();
    return picture ? picture->GetPixelFormat() : PF_NONE;
}

QPoint CDrawingTool::GetImageSize() const
{
    const Dib* picture = host_.ToolPicture();
    return picture ? QPoint(picture->GetWidth(), picture->GetHeight()) : QPoint(0, 0);
}

Dib* CDrawingTool::BeginWorkingCopy()
{
    EndWorkingCopy();
    working_ = CopyPicture(host_.ToolPicture());
    if (working_)
        host_.ShowOnCanvas(working_);
    return working_;
}

void CDrawingTool::EndWorkingCopy()
{
    if (!working_)
        return;
    host_.ShowOnCanvas(nullptr);
    DeleteDib(working_);
    working_ = nullptr;
}

Dib* CDrawingTool::TakeWorkingCopy()
{
    Dib* taken = working_;
    working_ = nullptr;
    return taken;
}

void CDrawingTool::InvalidateImageRect(const RECT& rect, bool update)
{
    int num = 1;
    int den = 1;
    host_.GetCanvasZoom(&num, &den);
    if (den <= 0 || num % den != 0)
        host_.InvalidateCanvas(nullptr, update);
    else
        host_.InvalidateCanvas(&rect, update);
}

void CDrawingTool::CommitEdit(Dib* picture, const RECT& rect, UINT descriptionId)
{
    if (!picture)
        return;
    host_.ShowOnCanvas(picture);
    InvalidateImageRect(rect, true);
    host_.CommitToolPicture(picture, rect, host_.ToolText(descriptionId));
}

void CDrawingTool::CommitSelection(std::unique_ptr<SelectionMask> selection, UINT descriptionId)
{
    host_.CommitToolSelection(std::move(selection), host_.ToolText(descriptionId));
}

std::unique_ptr<CDrawingTool> CreateDrawingTool(int kind, IToolHost& host)
{
    switch (kind) {
    case kToolPencil:
        return std::make_unique<CPencilTool>(host);
    case kToolBurn:
        return std::make_unique<CBurnTool>(host);
    case kToolDodge:
        return std::make_unique<CDodgeTool>(host);
    case kToolBlur:
        return std::make_unique<CBlurSharpenTool>(host, CBlurSharpenTool::kBlur);
    case kToolSharpen:
        return std::make_unique<CBlurSharpenTool>(host, CBlurSharpenTool::kSharpen);
    case kToolFill:
        return std::make_unique<CFloodFillTool>(host);
    case kToolLine:
        return std::make_unique<CLineTool>(host);
    case kToolRectangle:
        return std::make_unique<CBoxTool>(host, false);
    case kToolEllipse:
        return std::make_unique<CBoxTool>(host, true);
    case kToolPolygon:
        return std::make_unique<CPolygonTool>(host);
    case kToolBezier:
        return std::make_unique<CBezierTool>(host);
    case kToolAirbrush:
        return std::make_unique<CAirBrushTool>(host);
    case kToolClone:
        return std::make_unique<CCloneTool>(host);
    case kToolMagicWand:
        return std::make_unique<CMagicWandTool>(host);
    case kToolEyedropper:
        return std::make_unique<CEyedropperTool>(host);
    case kToolMover:
        return std::make_unique<CMoverTool>(host);
    default:
        return std::make_unique<CDrawingTool>(host);
    }
}

Dib* CopyPicture(const Dib* picture)
{
    if (!picture || !picture->header || !picture->bits)
        return nullptr;
    const BITMAPINFOHEADER& header = *picture->header;
    Dib* copy = NewDib(picture->GetWidth(), picture->GetHeight(), header.biBitCount, GetDibColorCount(&header),
                       picture->GetColorTable(), nullptr, header.biCompression == 1000);
    if (!copy)
        return nullptr;
    std::memcpy(copy->bits, picture->bits, std::min(copy->GetImageSize(), picture->GetImageSize()));
    return copy;
}

namespace {

// Bit positions count from the row's first byte, most significant bit first.
bool GetBit(const BYTE* row, long long bit)
{
    return (row[bit / 8] >> (7 - bit % 8)) & 1;
}

void SetBit(BYTE* row, long long bit, bool on)
{
    const BYTE mask = static_cast<BYTE>(1 << (7 - bit % 8));
    row[bit / 8] = static_cast<BYTE>(on ? (row[bit / 8] | mask) : (row[bit / 8] & ~mask));
}

} // namespace

void PasteDibInto(Dib* destination, const Dib* source, int x, int y)
{
    if (!destination || !source || !destination->bits || !source->bits)
        return;
    const int bitCount = destination->header->biBitCount;
    if (bitCount != source->header->biBitCount)
        return;
    const long long dw = destination->GetWidth();
    const long long dh = destination->GetHeight();
    const long long sw = source->GetWidth();
    const long long sh = source->GetHeight();
    if (x >= dw || y >= dh || x + sw < 0 || y + sh < 0)
        return;
    const long long first = std::max<long long>(0, -x);
    const long long last = std::min<long long>(sw, dw - x);
    if (last <= first)
        return;
    for (long long row = std::max<long long>(0, -y); row < sh && y + row < dh; ++row) {
        const BYTE* from = source->Row(static_cast<LONG>(row));
        BYTE* to = destination->Row(static_cast<LONG>(y + row));
        if (bitCount < 8) {
            for (long long column = first; column < last; ++column)
                for (int b = 0; b < bitCount; ++b)
                    SetBit(to, (x + column) * bitCount + b, GetBit(from, column * bitCount + b));
            continue;
        }
        const int bytes = bitCount / 8;
        std::memcpy(to + (x + first) * bytes, from + first * bytes, static_cast<std::size_t>((last - first) * bytes));
    }
}

Dib* PasteDibIntoCopy(const Dib* destination, const Dib* source, int x, int y)
{
    Dib* copy = CopyPicture(destination);
    if (copy)
        PasteDibInto(copy, source, x, y);
    return copy;
}
