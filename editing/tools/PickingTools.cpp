#include "editing/tools/PickingTools.h"

#include "editing/tools/BubbleTextTool.h"
#include "editing/tools/CropTool.h"
#include "editing/tools/RedeyeTool.h"
#include "editing/tools/RotateAngleTool.h"
#include "editing/view/EditDIBView.h"
#include "editing/view/LayerView.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/KeyState.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// An eye-dropper from the hot spot's tip at the lower left up to its bulb at the upper right;
// body null leaves the glass empty.
QImage Dropper(const QColor* body)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(kDropperHotSpot.x(), kDropperHotSpot.y());
    p.rotate(-45);
    QPainterPath glass;
    glass.moveTo(0, 0);
    glass.lineTo(4, -3);
    glass.lineTo(18, -3);
    glass.lineTo(18, 3);
    glass.lineTo(4, 3);
    glass.closeSubpath();
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(body ? QBrush(*body) : QBrush(Qt::transparent));
    p.drawPath(glass);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(18, -5, 9, 10), 3, 3);
    return image;
}

HINSTANCE ToolsInstance()
{
    static HINSTANCE module = [] {
        HINSTANCE m = RegisterStringTable("LumvexEditing", nullptr, 0);
        const QColor grey(128, 128, 128), white(255, 255, 255);
        RegisterIconGroup(m, IDI_DROPPER_EMPTY, {Dropper(nullptr)});
        RegisterIconGroup(m, IDI_DROPPER_GREY, {Dropper(&grey)});
        RegisterIconGroup(m, IDI_DROPPER_WHITE, {Dropper(&white)});
        return m;
    }();
    return module;
}

QCursor DropperCursor(UINT icon)
{
    return QCursor(QPixmap::fromImage(LoadIconImage(ToolsInstance(), icon, 32, 32)), kDropperHotSpot.x(),
                   kDropperHotSpot.y());
}

} // namespace

QImage DropperIcon(UINT icon)
{
    return LoadIconImage(ToolsInstance(), icon, 32, 32);
}

namespace {

// The picture pixel under a view point, false outside the picture the view shows.
bool ImagePoint(const CEditDIBView* view, int x, int y, const Dib** dib, POINT* at)
{
    *dib = view ? view->GetDib() : nullptr;
    if (!*dib || !(*dib)->header)
        return false;
    *at = view->ViewToImage(x, y);
    return at->x >= 0 && at->y >= 0 && at->x < (*dib)->GetWidth() && at->y < (*dib)->GetHeight();
}

} // namespace

CEditViewTool* CreateEditViewTool(const GUID& id)
{
    if (id == kColorSelectToolId)
        return new CColorSelectTool;
    if (id == kPointSelectToolId)
        return new CPointSelectTool;
    if (id == kCropToolId)
        return new CCropTool;
    if (id == kRedeyeToolId)
        return new CRedeyeTool;
    if (id == kBubbleTextToolId)
        return new CBubbleTextTool;
    if (id == kRotateAngleToolId)
        return new CRotateAngleTool;
    return nullptr;
}

// ---- Point picking ----------------------------------------------------------------------------

void CPointSelectTool::AttachView(CEditDIBView* view)
{
    if (view)
        view_ = view;
}

BOOL CPointSelectTool::OnButtonDown(UINT, int x, int y)
{
    PickAt(x, y);
    return FALSE;
}

BOOL CPointSelectTool::OnMouseMove(UINT flags, int x, int y)
{
    if (flags & MK_LBUTTON)
        PickAt(x, y);
    return picking_;
}

BOOL CPointSelectTool::OnSetCursor(QWidget* window, UINT hitTest, UINT)
{
    if (hitTest != HTCLIENT)
        return FALSE;
    if (window)
        window->setCursor(picking_ ? Qt::CrossCursor : Qt::ArrowCursor);
    return TRUE;
}

void CPointSelectTool::PickAt(int x, int y)
{
    const Dib* dib = nullptr;
    POINT at{};
    if (!ImagePoint(view_, x, y, &dib, &at))
        return;
    const double point[2] = {static_cast<double>(at.x) / dib->GetWidth(),
                             1.0 - static_cast<double>(at.y) / dib->GetHeight()};
    Notify(0, point);
}

// ---- Colour picking ---------------------------------------------------------------------------

CColorSelectTool::CColorSelectTool()
    : droppers_{DropperCursor(IDI_DROPPER_EMPTY), DropperCursor(IDI_DROPPER_GREY), DropperCursor(IDI_DROPPER_WHITE)}
{
}

CColorSelectTool::~CColorSelectTool()
{
    if (view_)
        view_->viewport()->setCursor(Qt::ArrowCursor);
}

void CColorSelectTool::AttachView(CEditDIBView* view)
{
    if (view)
        view_ = view;
}

BOOL CColorSelectTool::OnButtonDown(UINT, int x, int y)
{
    PickAt(x, y);
    return FALSE;
}

BOOL CColorSelectTool::OnMouseMove(UINT flags, int x, int y)
{
    if (flags & MK_LBUTTON)
        PickAt(x, y);
    return mode_ >= 1 && mode_ <= 4;
}

const QCursor* CColorSelectTool::CursorOf(int mode) const
{
    switch (mode) {
    case 1:
    case 3:
        return &droppers_[1];
    case 2:
        return &droppers_[0];
    case 4:
        return &droppers_[2];
    default:
        return nullptr;
    }
}

BOOL CColorSelectTool::OnSetCursor(QWidget* window, UINT hitTest, UINT)
{
    if (hitTest != HTCLIENT)
        return FALSE;
    if (window) {
        const QCursor* dropper = CursorOf(mode_);
        window->setCursor(dropper ? *dropper : QCursor(Qt::ArrowCursor));
    }
    return TRUE;
}

void CColorSelectTool::PickAt(int x, int y)
{
    const Dib* dib = nullptr;
    POINT at{};
    PixelBgr colour{};
    if (ImagePoint(view_, x, y, &dib, &at) && GetDibPixelColor(dib, at.x, at.y, &colour))
        Notify(0, &colour);
}
