#include "batch/rotate/DibViewWnd.h"

#include "imaging/Dib.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/SystemLook.h"

#include <QPainter>

#include <algorithm>

namespace {

// The edge the window keeps on each side, as a client edge would.
constexpr int kEdge = 2;

QColor ToColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

} // namespace

DibViewWnd::DibViewWnd(QWidget* parent) : QWidget(parent) {}

int DibViewWnd::SetDib(const BITMAPINFOHEADER* header, const void* bits)
{
    header_ = header;
    bits_ = bits;
    update();
    return 1;
}

int DibViewWnd::SetPackedDib(const void* block)
{
    if (!block)
        return 0;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(block);
    DWORD colors = header->biClrUsed;
    if (colors == 0 && header->biBitCount <= 8)
        colors = DWORD{1} << header->biBitCount;
    return SetDib(header, static_cast<const BYTE*>(block) + header->biSize + 4 * colors);
}

int DibViewWnd::FitToRect(const RECT* rect)
{
    if (!rect || !header_ || !bits_)
        return 0;
    const int width = std::min<int>(rect->right - rect->left, HeaderWidth(*header_));
    const int height = std::min<int>(rect->bottom - rect->top, HeaderHeight(*header_));
    setGeometry((rect->left + rect->right - width - 2 * kEdge) / 2, (rect->top + rect->bottom - height - 2 * kEdge) / 2,
                width + 2 * kEdge, height + 2 * kEdge);
    return 1;
}

void DibViewWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect client = rect().adjusted(kEdge, kEdge, -kEdge, -kEdge);
    // The sunken edge: shadow above and left, light below and right.
    painter.fillRect(rect(), ToColor(GetSysColor(COLOR_BTNSHADOW)));
    painter.fillRect(rect().adjusted(1, 1, 0, 0), ToColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
    painter.fillRect(rect().adjusted(1, 1, -1, -1), ToColor(GetSysColor(COLOR_BTNFACE)));
    if (header_ && bits_) {
        const auto* colors = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header_) + header_->biSize);
        DrawDib(painter, client, *header_, colors, bits_);
    } else {
        painter.fillRect(client, ToColor(GetSysColor(COLOR_BTNFACE)));
    }
}

int RegisterDibViewClass()
{
    RegisterWindowClass("DibViewWndClass",
                        [](QWidget* parent, const DialogItemResource&) { return new DibViewWnd(parent); });
    return 1;
}
