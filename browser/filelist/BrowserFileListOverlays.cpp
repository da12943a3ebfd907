// The overlay icons of the browser's thumbnails: where they sit in a cell, the bundled
// pictures, drawing them blended, and clicks on them.

#include "browser/filelist/BrowserFileListController.h"

#include "browser/filelist/FileListResources.h"
#include "core/AlphaBitmaps.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "platform/ui/ImageResources.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

QImage Canvas()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A five-pointed star, with the rating's number of dots below it (0: a crossed-out star).
QImage RatingPicture(int rating)
{
    QImage image = Canvas();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 ? 2.8 : 6.5;
        const QPointF at(8 + radius * std::cos(angle), 7 + radius * std::sin(angle));
        i ? star.lineTo(at) : star.moveTo(at);
    }
    star.closeSubpath();
    painter.setPen(QPen(QColor(150, 90, 0), 1));
    painter.setBrush(rating > 0 ? QColor(255, 200, 40) : QColor(200, 200, 200));
    painter.drawPath(star);
    if (rating == 0) {
        painter.setPen(QPen(QColor(200, 0, 0), 1.6));
        painter.drawLine(QPointF(3, 13), QPointF(13, 2));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(120, 60, 0));
    for (int i = 0; i < rating; ++i)
        painter.drawEllipse(QPointF(8 - (rating - 1) * 1.5 + i * 3, 14.5), 1.1, 1.1);
    return image;
}

QImage BadgePicture(QColor fill, const char* letter)
{
    QImage image = Canvas();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(fill.darker(160), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(letter));
    return image;
}

void RegisterOverlayPictures(HINSTANCE module)
{
    RegisterIconGroup(module, IDI_OVERLAY_NO_RATING, {RatingPicture(0)});
    for (int rating = 1; rating <= 5; ++rating)
        RegisterIconGroup(module, IDI_OVERLAY_RATING1 + UINT(rating - 1), {RatingPicture(rating)});
    RegisterIconGroup(module, IDI_OVERLAY_METADATA, {BadgePicture(QColor(40, 120, 200), "i")});
    RegisterIconGroup(module, IDI_OVERLAY_CATEGORIES, {BadgePicture(QColor(60, 160, 60), "C")});
    RegisterIconGroup(module, IDI_OVERLAY_AUDIO, {BadgePicture(QColor(120, 80, 180), "A")});
    RegisterIconGroup(module, IDI_OVERLAY_AUDIO_PLAYING, {BadgePicture(QColor(220, 60, 60), "A")});
    RegisterIconGroup(module, IDI_OVERLAY_OFFLINE, {BadgePicture(QColor(110, 110, 110), "O")});
    RegisterIconGroup(module, IDI_OVERLAY_EXCLUDED, {BadgePicture(QColor(200, 40, 40), "X")});
}

bool OverlayOn(COptions* options, int kind)
{
    if (!options)
        return false;
    LockHolder<CThumbnailOptions> thumbs(options->GetThumbnailOptions());
    return thumbs.Get() && thumbs->GetOverlayFlag(kind) != 0;
}

// Bitmap indexes of the overlay pictures.
enum : int {
    kBitmapRating1 = 0,
    kBitmapMetadata = 5,
    kBitmapCategories = 6,
    kBitmapAudio = 7,
    kBitmapAudioPlaying = 8,
    kBitmapOffline = 9,
    kBitmapExcluded = 10,
};

} // namespace

HINSTANCE OverlayIconModule()
{
    static HINSTANCE module = [] {
        HINSTANCE instance = FileListModule();
        RegisterOverlayPictures(instance);
        return instance;
    }();
    return module;
}

void CFileListController::LayoutOverlayRects()
{
    static constexpr int kKinds[7] = {OVERLAY_EXCLUDED, OVERLAY_OFFLINE, OVERLAY_CATEGORIES, OVERLAY_AUDIO,
                                      OVERLAY_RATINGS,  OVERLAY_ICON,    OVERLAY_METADATA};
    const RECT area = GetListCtrl() ? GetListCtrl()->GetOverlayAreaRect() : RECT{0, 0, 0, 0};
    const int w = area.right - area.left;
    const int h = area.bottom - area.top;
    const int a = w / 5;
    const int x0 = std::max((a - 16) / 2, 0) + 2;
    for (int k = 0; k < 7; ++k) {
        OverlayRecord& record = overlays_[std::size_t(k)];
        record.kind = kKinds[k];
        if (k == 6) {
            record.rect = RECT{w - 20, h - 20, w - 4, h - 4};
            continue;
        }
        const int x = k < 2 ? x0 : x0 + (k - 1) * a;
        record.rect = RECT{x, 3, x + 16, 19};
    }
}

void CFileListController::DrawOverlay(HDC dc, const RECT& itemRect, int record, HBITMAP bitmap, BYTE alpha)
{
    if (!bitmap)
        return;
    const RECT& at = overlays_[std::size_t(record)].rect;
    DrawBitmapAlpha(dc, 0, 0, 16, 16, itemRect.left + at.left, itemRect.top + at.top, bitmap, ALPHA_DRAW_NORMAL, false,
                    alpha);
}

void CFileListController::DrawOverlayIcons(int item, HDC dc, const RECT& itemRect, bool selected)
{
    if (!HasOverlayIcons() || !dc)
        return;
    DirEntryRefCountPtr entry = GetEntryForFetch(item);
    if (!entry)
        return;
    COptions* options = GetOptions();
    const BYTE alpha = selected ? 255 : 150;
    if (OverlayOn(options, OVERLAY_OFFLINE) && entry->IsOffline())
        DrawOverlay(dc, itemRect, 0, bitmaps_[kBitmapOffline], alpha);
    if (OverlayOn(options, OVERLAY_EXCLUDED) && entry->IsExcluded())
        DrawOverlay(dc, itemRect, 1, bitmaps_[kBitmapExcluded], alpha);
    if (OverlayOn(options, OVERLAY_CATEGORIES) && entry->IsInCategory(false))
        DrawOverlay(dc, itemRect, 2, bitmaps_[kBitmapCategories], alpha);
    if (OverlayOn(options, OVERLAY_AUDIO) && (entry->HasEmbeddedAudio(3) || entry->HasAudio(false))) {
        const bool playing = GetBrowser() && GetBrowser()->GetPlayingAudioItem() == entry->GetSerial();
        DrawOverlay(dc, itemRect, 3, bitmaps_[playing ? kBitmapAudioPlaying : kBitmapAudio], alpha);
    }
    if (OverlayOn(options, OVERLAY_RATINGS) && entry->HasRating()) {
        const int rating = entry->GetRating(3);
        if (rating >= 1 && rating <= 5)
            DrawOverlay(dc, itemRect, 4, bitmaps_[std::size_t(kBitmapRating1 + rating - 1)], alpha);
    }
    if (OverlayOn(options, OVERLAY_ICON) && entry->IsFile()) {
        const QIcon icon = GetItemIcon(item, false);
        const RECT& at = overlays_[5].rect;
        if (!icon.isNull())
            dc->Painter().drawPixmap(itemRect.left + at.left, itemRect.top + at.top, icon.pixmap(16, 16));
    }
    if (OverlayOn(options, OVERLAY_METADATA) && entry->GetDatabaseStateFlag())
        DrawOverlay(dc, itemRect, 6, bitmaps_[kBitmapMetadata], alpha);
}

bool CFileListController::HandleOverlayClick(int item, const RECT& itemRect, POINT point)
{
    if (!HasOverlayIcons())
        return false;
    const int mode = GetViewMode();
    if (mode != 0 && mode != 5 && mode != 4)
        return false;
    for (int k = 0; k < 6; ++k) {
        const OverlayRecord& record = overlays_[std::size_t(k)];
        const RECT& r = record.rect;
        const bool inside = point.x >= itemRect.left + r.left && point.x < itemRect.left + r.right &&
                            point.y >= itemRect.top + r.top && point.y < itemRect.top + r.bottom;
        if (!inside || !OverlayOn(GetOptions(), record.kind))
            continue;
        const POINT screen = GetListCtrl() ? GetListCtrl()->ClientToScreen(point) : point;
        if (GetBrowser())
            GetBrowser()->ShowEntryInPane(GetEntryForFetch(item), screen.x, screen.y, record.kind);
        return true;
    }
    return false;
}
