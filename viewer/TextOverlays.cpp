#include "viewer/TextOverlays.h"

#include <QPainter>

namespace {

constexpr int kInset = 4;

int Alignment(int alignment)
{
    return alignment == 0 ? Qt::AlignLeft : alignment == 2 ? Qt::AlignRight : Qt::AlignHCenter;
}

} // namespace

void TextOverlaySettings::Draw(QPainter& painter, const RECT& client, RECT* topBox, RECT* bottomBox) const
{
    const RECT topDrawn = DrawOne(painter, client, top, false);
    const RECT bottomDrawn = DrawOne(painter, client, bottom, true);
    if (topBox)
        *topBox = topDrawn;
    if (bottomBox)
        *bottomBox = bottomDrawn;
}

RECT TextOverlaySettings::DrawOne(QPainter& painter, const RECT& client, const TextOverlay& overlay,
                                  bool atBottom) const
{
    const QRect area(client.left + kInset, client.top + kInset, (client.right - client.left) - 2 * kInset,
                     (client.bottom - client.top) - 2 * kInset);
    if (!overlay.shown || overlay.text.empty() || area.width() <= 0 || area.height() <= 0)
        return RECT{0, 0, 0, 0};
    painter.save();
    painter.setFont(FontFromLogFont(overlay.font));
    const int flags = Alignment(overlay.alignment) | Qt::TextWordWrap | (atBottom ? Qt::AlignBottom : Qt::AlignTop);
    const QString text = QString::fromUtf8(overlay.text.c_str());
    const QRect box = painter.boundingRect(area, flags, text).intersected(area);
    const qint64 clientArea =
        static_cast<qint64>(client.right - client.left) * static_cast<qint64>(client.bottom - client.top);
    if (box.isEmpty() || static_cast<qint64>(box.width()) * box.height() * 10 > clientArea) {
        painter.restore();
        return RECT{0, 0, 0, 0};
    }
    if (overlay.opaque)
        painter.fillRect(box, ToQColor(overlay.backColour));
    painter.setPen(ToQColor(overlay.textColour));
    painter.drawText(area, flags, text);
    painter.restore();
    return RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
}
