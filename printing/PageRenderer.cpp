// The page renderer: previews, contact-sheet pages at device size and the pictures of cells.

#include "printing/PageRenderer.h"

#include "core/ColourManagementBlock.h"
#include "imaging/Dib.h"
#include "imaging/Geometry.h"
#include "platform/icm/DeviceIcm.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Drawing.h"
#include "plugins/host/Image.h"
#include "printing/PageEffects.h"
#include "printing/PrintProgress.h"
#include "printing/PrintResources.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <filesystem>

using printing::FromColorRef;

namespace {

constexpr DWORD kJpegFormat = 0x0047504A;  // "JPG"
constexpr std::int64_t kLargestSheet = std::int64_t{1} << 28;  // pixels of a page held in memory

QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

RECT PictureRect(const PrintCell& cell)
{
    return RECT{cell.left, cell.top, cell.left + cell.width, cell.top + cell.height};
}

bool HasArea(const RECT& r)
{
    return r.right > r.left && r.bottom > r.top;
}

int QtTextFlags(UINT format)
{
    int flags = Qt::AlignTop;
    flags |= (format & DT_RIGHT) ? Qt::AlignRight : (format & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    return flags;
}

QPen DottedGreyPen()
{
    QPen pen(QColor(0x7F, 0x7F, 0x7F));
    pen.setStyle(Qt::DotLine);
    pen.setWidth(0);
    return pen;
}

QPen ThinPen(const QColor& colour)
{
    QPen pen(colour);
    pen.setWidth(0);
    return pen;
}

void MapPageToPreview(QPainter& painter, LONG pageWidth, LONG pageHeight, const QSize& preview)
{
    painter.setWindow(0, 0, std::max<LONG>(pageWidth, 1), std::max<LONG>(pageHeight, 1));
    painter.setViewport(0, 0, preview.width(), preview.height());
}


// A 24-bit picture of the image, for the imaging library.
std::unique_ptr<Dib, void (*)(Dib*)> DibFromImage(const QImage& image)
{
    std::unique_ptr<Dib, void (*)(Dib*)> dib(new Dib, [](Dib* d) {
        d->Free();
        delete d;
    });
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888).rgbSwapped();
    if (!dib->Create(rgb.width(), rgb.height(), 24))
        return dib;
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(dib->Row(y), rgb.constScanLine(y), static_cast<std::size_t>(rgb.width()) * 3);
    return dib;
}

// The picture resampled to the size with the filter; the picture as it was when that fails.
QImage Resampled(const QImage& picture, const QSize& size, int filter, PrintProgress* progress)
{
    if (size.isEmpty() || size == picture.size())
        return picture;
    auto source = DibFromImage(picture);
    Dib* out = nullptr;
    if (!source->header || ResampleDib(source.get(), &out, size.width(), size.height(), filter,
                                       progress ? &PrintProgress::Callback : nullptr, progress) != kResampleDone ||
        !out)
        return picture;
    QImage result = DibToImage(*out->header, out->GetColorTable(), out->bits).convertToFormat(QImage::Format_RGB32);
    out->Free();
    delete out;
    return progress && progress->IsCancelled() ? picture : result;
}

std::string FileTitle(Image* picture)
{
    const char* name = picture->GetSourceName();
    std::string title = name ? std::filesystem::path(name).filename().string() : std::string();
    return title.substr(0, 310);
}

std::string Formatted(const std::string& pattern, const std::string& a, const std::string& b = {},
                      const std::string& c = {})
{
    std::string text = pattern;
    for (const std::string* value : {&a, &b, &c}) {
        const std::size_t at = text.find("%s");
        if (at == std::string::npos)
            break;
        text.replace(at, 2, *value);
    }
    return text;
}

}  // namespace

// ---- Decoded pages -----------------------------------------------------------------------------

QImage DecodedPagePicture(Image* picture, int page)
{
    QImage image;
    if (HBITMAP bitmap = picture->GetPageBitmap(page)) {
        Dib shared;
        if (shared.FromBitmapShared(bitmap, false))
            image = DibToImage(*shared.header, shared.GetColorTable(), shared.bits).convertToFormat(QImage::Format_RGB32);
        shared.Free();
        return image;
    }
    Dib* deep = picture->GetPageDib(page);
    if (!deep || !deep->header)
        return image;
    Dib* flat = deep->IsDeep() ? deep->ConvertDeepTo24() : nullptr;
    const Dib& use = flat ? *flat : *deep;
    image = DibToImage(*use.header, use.GetColorTable(), use.bits).convertToFormat(QImage::Format_RGB32);
    if (flat) {
        flat->Free();
        delete flat;
    }
    return image;
}

// ---- Preview pictures --------------------------------------------------------------------------

void PreviewPictures::Put(const PrintCell& cell, const QImage& picture)
{
    std::lock_guard<std::mutex> guard(lock_);
    pictures_[{cell.pictureIndex, cell.pictureSubPage}] = picture;
}

QImage PreviewPictures::Get(const PrintCell& cell) const
{
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = pictures_.find({cell.pictureIndex, cell.pictureSubPage});
    return found == pictures_.end() ? QImage() : found->second;
}

void PreviewPictures::Clear()
{
    std::lock_guard<std::mutex> guard(lock_);
    pictures_.clear();
}

// ---- Shared steps ------------------------------------------------------------------------------

QImage PreparedCellPicture(const QImage& decoded, const PrintCell& cell, const RECT& sourceRect, LONG pageWidth,
                           LONG pageHeight, bool cropToFit)
{
    QImage picture = decoded;
    if (HasArea(sourceRect) && pageWidth > 0 && pageHeight > 0) {
        const int w = decoded.width(), h = decoded.height();
        const QRect cut(MulDiv(sourceRect.left, w, pageWidth), MulDiv(sourceRect.top, h, pageHeight),
                        MulDiv(w, sourceRect.right - sourceRect.left, pageWidth),
                        MulDiv(h, sourceRect.bottom - sourceRect.top, pageHeight));
        picture = picture.copy(cut.intersected(picture.rect()));
    }
    if (cell.rotated && !picture.isNull())
        picture = picture.transformed(QTransform().rotate(90));
    if (cropToFit && !picture.isNull()) {
        const int cutX = static_cast<int>(cell.cropX * picture.width());
        const int cutY = static_cast<int>(cell.cropY * picture.height());
        if (picture.width() - 2 * cutX > 0 && picture.height() - 2 * cutY > 0)
            picture = picture.copy(cutX, cutY, picture.width() - 2 * cutX, picture.height() - 2 * cutY);
    }
    return picture;
}

void ColourMatch(QImage& picture, const ColourManagementBlock& colour, bool printer)
{
    if (!colour.enabled || picture.isNull())
        return;
    const auto resolved = [](const std::string& name) {
        return name.empty() ? std::string() : icm::ResolveProfilePath(name);
    };
    icm::IcmContext context;
    context.SetICMMode(icm::ICM_ON);
    const std::string profile = resolved(printer ? colour.printerProfile : colour.monitorProfile);
    icm::IcmContext proof;
    if (colour.proofing) {
        context.SetICMProfile(profile.c_str());
        proof.SetICMMode(icm::ICM_ON);
        if (colour.colorSpace)
            proof.SetColorSpace(colour.colorSpace);
        proof.SetICMProfile(resolved(colour.proofProfile).c_str());
        context.ColorMatchToTarget(&proof, icm::CS_ENABLE);
    } else {
        if (colour.colorSpace)
            context.SetColorSpace(colour.colorSpace);
        context.SetICMProfile(profile.c_str());
    }
    const icm::Transform* transform = context.GetTransform(icm::PixelLayout::Bgra8);
    if (!transform)
        return;
    picture = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        transform->Apply(picture.scanLine(y), static_cast<std::size_t>(picture.width()));
}

QSize FullPageDecodeSize(LONG pageWidth, LONG pageHeight, const RECT& source, int targetWidth, int targetHeight)
{
    const LONG sw = HasArea(source) ? source.right - source.left : pageWidth;
    const LONG sh = HasArea(source) ? source.bottom - source.top : pageHeight;
    if (targetWidth > 0 && targetHeight > 0 && sw > 2LL * targetWidth && sh > 2LL * targetHeight) {
        const double ratio = std::min(static_cast<double>(sw) / targetWidth, static_cast<double>(sh) / targetHeight);
        return QSize(static_cast<int>(pageWidth / ratio) + 1, static_cast<int>(pageHeight / ratio) + 1);
    }
    return QSize(pageWidth, pageHeight);
}

// ---- The renderer ------------------------------------------------------------------------------

CPageRenderer::~CPageRenderer() = default;

CPageRenderer::Common CPageRenderer::Current() const
{
    Common c;
    const auto take = [&c](const auto& f) {
        c.header = f.strHdrText;
        c.footer = f.strFtrText;
        c.useHeader = f.fUseHeader != 0;
        c.useFooter = f.fUseFooter != 0;
        c.useCaption = f.fUseCaption != 0;
        c.headerColour = f.clrHeader;
        c.footerColour = f.clrFooter;
        c.captionColour = f.clrCaption;
        c.useGamma = f.fGamma != 0;
        c.gamma = f.gamma;
        c.netDpi = f.netDPI;
        c.filter = f.nFilter;
        c.maintainAspect = f.fMaintainAspect != 0;
        c.exifPrinting = f.bUseExifPrinting != 0;
    };
    if (state_.mode == 1) {
        take(state_.fullPage);
        c.cropToFit = state_.fullPage.fIsCropToFit != 0;
    } else {
        take(state_.contactSheet);
    }
    return c;
}

std::string CPageRenderer::Caption() const
{
    return title + " - " + PrintString(IDS_PRINT_ERROR);
}

QImage CPageRenderer::PaintPreview(const PreviewPictures& pictures)
{
    if (state_.layoutFailed) {
        const RECT& r = state_.previewRect;
        QImage image(std::max<LONG>(r.right - r.left, 1), std::max<LONG>(r.bottom - r.top, 1), QImage::Format_RGB32);
        PaintFailedLayout(image);
        return image;
    }
    if (state_.mode == 1)
        return PaintFullPagePreview(pictures);
    return PaintContactSheetPreview(std::max(state_.currentPage.load(), 1), pictures);
}

void CPageRenderer::PaintFailedLayout(QImage& image)
{
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(QApplication::font("QPushButton"));
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter | Qt::TextWordWrap,
                     QString::fromStdString(PrintString(IDS_INVALID_VALUE)));
}

void CPageRenderer::DrawBands(PrintCanvas& canvas, const RECT& printable, int page)
{
    const Common c = Current();
    const struct {
        bool shown;
        const std::string& text;
        const QFont& font;
        COLORREF colour;
        RECT rect;
        UINT format;
    } bands[] = {
        {c.useHeader && !c.header.empty(), c.header, state_.headerFont, c.headerColour,
         RECT{printable.left, printable.top, printable.right, printable.top + state_.headerHeight}, state_.headerFormat},
        {c.useFooter && !c.footer.empty(), c.footer, state_.footerFont, c.footerColour,
         RECT{printable.left, printable.bottom - state_.footerHeight, printable.right, printable.bottom},
         state_.footerFormat},
    };
    for (const auto& band : bands) {
        QPainter* painter = band.shown ? canvas.Painter() : nullptr;
        if (!painter)
            continue;
        painter->setBackgroundMode(Qt::TransparentMode);
        painter->setFont(band.font);
        painter->setPen(FromColorRef(band.colour));
        canvas.DrawText(ToQRect(band.rect), QString::fromStdString(state_.ExpandPageMacros(band.text, page)),
                        QtTextFlags(band.format | DT_WORDBREAK));
    }
}

void CPageRenderer::DrawCaption(PrintCanvas& canvas, const PrintCell& cell, const RECT& rect, UINT format)
{
    const Common c = Current();
    QPainter* painter = !cell.captionText.empty() && c.useCaption ? canvas.Painter() : nullptr;
    if (!painter)
        return;
    painter->setFont(state_.captionFont);
    painter->setPen(FromColorRef(c.captionColour));
    painter->setBackgroundMode(Qt::TransparentMode);
    canvas.DrawText(ToQRect(rect), QString::fromStdString(cell.captionText), QtTextFlags(format));
}

// ---- Full-page preview -------------------------------------------------------------------------

QImage CPageRenderer::PaintFullPagePreview(const PreviewPictures& pictures)
{
    const RECT& preview = state_.previewRect;
    const QSize size(std::max<LONG>(preview.right - preview.left, 1), std::max<LONG>(preview.bottom - preview.top, 1));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (jobRunning)
        return image;
    QPainter painter(&image);
    PrintCanvas canvas(&painter);
    const RECT printable = state_.GetPrintableRect();
    const LONG pw = std::max<LONG>(state_.pageWidth, 1), ph = std::max<LONG>(state_.pageHeight, 1);
    painter.setClipRect(QRect(QPoint(MulDiv(printable.left, size.width(), pw), MulDiv(printable.top, size.height(), ph)),
                              QPoint(MulDiv(printable.right, size.width(), pw) - 1,
                                     MulDiv(printable.bottom, size.height(), ph) - 1)));
    MapPageToPreview(painter, pw, ph, size);
    const int current = state_.currentPage.load();
    if (!state_.IsLayoutRunning() && current >= 1 && static_cast<std::size_t>(current) <= state_.pages.size()) {
        DrawBands(canvas, printable, current);
        for (const PrintCell& cell : state_.pages[static_cast<std::size_t>(current) - 1]) {
            if (!cell.picture)
                break;
            PaintFullPageCell(painter, cell, printable, pictures);
        }
    }
    painter.setClipping(false);
    painter.setPen(DottedGreyPen());
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(ToQRect(printable));
    return image;
}

void CPageRenderer::PaintFullPageCell(QPainter& painter, const PrintCell& cell, const RECT& printable,
                                      const PreviewPictures& pictures)
{
    const RECT r = PictureRect(cell);
    if (r.left < printable.left || r.top < printable.top || r.right > printable.right || r.bottom > printable.bottom) {
        painter.save();
        painter.setClipping(false);
        painter.fillRect(ToQRect(r), Qt::red);
        painter.restore();
    }
    const QImage decoded = pictures.Get(cell);
    if (!decoded.isNull() && cell.picture) {
        const Common c = Current();
        QImage picture = PreparedCellPicture(decoded, cell, state_.sourceRect, cell.picture->GetPageWidth(cell.pictureSubPage),
                                             cell.picture->GetPageHeight(cell.pictureSubPage),
                                             c.maintainAspect && c.cropToFit);
        if (colour)
            ColourMatch(picture, *colour, false);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(ToQRect(r), picture);
    } else {
        painter.fillRect(QRect(r.left, r.top, cell.width - 1, cell.height - 1), QColor(128, 128, 128));
    }
    PrintCanvas canvas(&painter);
    DrawCaption(canvas, cell, cell.caption, cell.captionFlags);
}

// ---- Contact sheets ----------------------------------------------------------------------------

QImage CPageRenderer::PaintContactSheetPreview(int page, const PreviewPictures& pictures)
{
    const RECT& preview = state_.previewRect;
    const QSize size(std::max<LONG>(preview.right - preview.left, 1), std::max<LONG>(preview.bottom - preview.top, 1));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!firstLayoutDone || jobRunning)
        return image;
    QPainter painter(&image);
    MapPageToPreview(painter, state_.pageWidth, state_.pageHeight, size);
    PrintCanvas canvas(&painter);
    DrawContactSheet(painter, nullptr, canvas, page, true, &pictures);
    return image;
}

QImage CPageRenderer::RenderContactSheetPage(int page, PrintCanvas& device)
{
    const std::int64_t pixels = std::int64_t{state_.pageWidth} * state_.pageHeight;
    if (!firstLayoutDone || state_.IsLayoutRunning() || page < 1 || static_cast<std::size_t>(page) > state_.pages.size() ||
        state_.pageWidth <= 0 || state_.pageHeight <= 0 || pixels > kLargestSheet)
        return QImage();
    QImage sheet(state_.pageWidth, state_.pageHeight, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    PrintCanvas canvas(&painter, device.RasterCaps());
    DrawContactSheet(painter, &sheet, canvas, page, false, nullptr);
    return sheet;
}

void CPageRenderer::DrawContactSheet(QPainter& painter, QImage* pixels, PrintCanvas& canvas, int page, bool preview,
                                     const PreviewPictures* pictures)
{
    const RECT printable = state_.GetPrintableRect();
    const bool hasPage = !state_.IsLayoutRunning() && page >= 1 && static_cast<std::size_t>(page) <= state_.pages.size();
    if (hasPage) {
        DrawBackground(painter);
        DrawBands(canvas, printable, page);
        const ContactSheetFormat& f = state_.contactSheet;
        if (f.fUseFrame && !f.fUseFrameSolidColor && !f.strFrameImageFN.empty())
            SetDecorationPicture(IDC_FRAME_PICTURE, f.strFrameImageFN);
        for (const PrintCell& cell : state_.pages[static_cast<std::size_t>(page) - 1]) {
            if (!cell.picture)
                break;
            DrawSheetCell(painter, pixels, canvas, cell, preview, pictures);
        }
    }
    if (preview) {
        painter.setPen(DottedGreyPen());
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(printable.left - 1, printable.top - 1), QPoint(printable.right, printable.bottom)));
    }
}

QSize CPageRenderer::TileSize(const QImage& tile) const
{
    int width = tile.width(), height = tile.height();
    const int boxWidth = MulDiv(tile.width(), state_.pixelsPerInchX, std::max<LONG>(state_.screenPixelsPerInchX, 1));
    const int boxHeight = MulDiv(tile.height(), state_.pixelsPerInchY, std::max<LONG>(state_.screenPixelsPerInchY, 1));
    CPrintDlgState::FitSize(&width, &height, boxWidth, boxHeight);
    return QSize(std::max(width, 1), std::max(height, 1));
}

void CPageRenderer::DrawBackground(QPainter& painter)
{
    const ContactSheetFormat& f = state_.contactSheet;
    const QRect page(0, 0, state_.pageWidth, state_.pageHeight);
    if (!f.fUseBkgndSolidColor && !f.strBkgndImageFN.empty() &&
        SetDecorationPicture(IDC_BACKGROUND_PICTURE, f.strBkgndImageFN) && !background_.picture.isNull()) {
        painter.save();
        painter.setBrushOrigin(0, 0);
        painter.fillRect(page, QBrush(background_.picture.scaled(TileSize(background_.picture))));
        painter.restore();
        return;
    }
    painter.fillRect(page, FromColorRef(f.clrBKGND));
}

void CPageRenderer::DrawFrame(QPainter& painter, const PrintCell& cell)
{
    const ContactSheetFormat& f = state_.contactSheet;
    const QRect frame(cell.cellLeft, cell.cellTop, f.siThumbFrame.cx, f.siThumbFrame.cy);
    if (!f.fUseFrameSolidColor && !frame_.picture.isNull()) {
        painter.save();
        painter.setClipRect(frame, Qt::IntersectClip);
        painter.setBrushOrigin(frame.topLeft());
        painter.fillRect(frame, QBrush(frame_.picture.scaled(TileSize(frame_.picture))));
        painter.restore();
        return;
    }
    painter.fillRect(frame, FromColorRef(f.clrFrame));
    if (f.xFrameThickness <= 0 || f.yFrameThickness <= 0)
        return;
    const COLORREF c = f.clrFrame;
    const auto raised = [](int v) { return v > 234 ? 255 : v + 20; };
    const auto lowered = [](int v) { return v < 21 ? 0 : v - 20; };
    const QColor light(raised(GetRValue(c)), raised(GetGValue(c)), raised(GetBValue(c)));
    const QColor dark(lowered(GetRValue(c)), lowered(GetGValue(c)), lowered(GetBValue(c)));
    const int l = frame.left(), t = frame.top(), r = l + frame.width() - 1, b = t + frame.height() - 1;
    painter.setPen(ThinPen(light));
    painter.drawLine(l, t, r, t);
    painter.drawLine(l, t, l, b);
    painter.setPen(ThinPen(dark));
    painter.drawLine(r, b, r, t);
    painter.drawLine(r, b, l, b);
}

void CPageRenderer::DrawSheetCell(QPainter& painter, QImage* pixels, PrintCanvas& canvas, const PrintCell& cell,
                                  bool preview, const PreviewPictures* pictures)
{
    const ContactSheetFormat& f = state_.contactSheet;
    if (f.fUseFrame)
        DrawFrame(painter, cell);
    const RECT& box = cell.pictureBox;
    if (f.fUseColorMatte)
        painter.fillRect(ToQRect(box), FromColorRef(f.clrColorMatte));
    if (f.fUseFrame && (f.fUseFrameSolidColor || f.fUseColorMatte) && !f.fUseDropShadow && f.xFrameThickness != 0 &&
        f.yFrameThickness != 0) {
        painter.setPen(ThinPen(Qt::black));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(box.left - 1, box.top - 1), QPoint(box.right - 1, box.bottom - 1)));
    }
    const RECT r = PictureRect(cell);
    DrawSheetPicture(painter, canvas, cell, r, preview, pictures);
    if (f.fUseDropShadow) {
        printing::DrawShadowCore(painter, r, f.clrDropShadow);
        if (preview || !pixels) {
            printing::DrawQuickDropShadow(painter, r, f.clrDropShadow);
        } else {
            // The fades read the page under them: the painter lets go of the page meanwhile.
            painter.end();
            printing::DrawDropShadowFades(*pixels, r, f.clrDropShadow);
            painter.begin(pixels);
        }
    }
    DrawCaption(canvas, cell, cell.caption, state_.captionFormat);
}

void CPageRenderer::DrawSheetPicture(QPainter& painter, PrintCanvas& canvas, const PrintCell& cell, const RECT& r,
                                     bool preview, const PreviewPictures* pictures)
{
    const ContactSheetFormat& f = state_.contactSheet;
    if (preview) {
        if (f.fUseColorEdgeFrame)
            printing::DrawQuickEdgeFade(painter, r, f.clrEdgeFade);
        QImage picture = pictures ? pictures->Get(cell) : QImage();
        if (picture.isNull())
            return;
        if (colour)
            ColourMatch(picture, *colour, false);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(ToQRect(r), picture);
        return;
    }
    if (!f.fUseBevelEdges && !f.fUseColorEdgeFrame) {
        DrawCellPicture(cell, canvas, false);
        return;
    }
    if (cell.width <= 0 || cell.height <= 0)
        return;
    // Bevels and fades work on a copy of the picture alone, never on what the printer holds.
    QImage copy(cell.width, cell.height, QImage::Format_RGB32);
    copy.fill(Qt::white);
    {
        QPainter offscreen(&copy);
        PrintCanvas memory(&offscreen);
        PrintCell atCorner = cell;
        atCorner.left = atCorner.top = 0;
        DrawCellPicture(atCorner, memory, false);
    }
    const RECT inner{0, 0, cell.width - 1, cell.height - 1};
    if (f.fUseBevelEdges)
        printing::DrawBevel(copy, inner);
    if (f.fUseColorEdgeFrame)
        printing::DrawEdgeFade(copy, inner, f.clrEdgeFade);
    painter.drawImage(QPoint(r.left, r.top), copy);
}

// ---- One cell's picture on a device ------------------------------------------------------------

bool CPageRenderer::CanDrawOn(PrintCanvas& canvas, bool raster)
{
    if (state_.mode == 3 || !raster)
        return true;
    const DWORD caps = canvas.RasterCaps();
    if (!(caps & RC_BITBLT)) {
        AskUser(owner, PrintString(IDS_NO_BITMAP_SUPPORT), Caption(), MB_OK | MB_ICONSTOP);
        return false;
    }
    if (!(caps & (RC_STRETCHBLT | RC_STRETCHDIB)))
        return AskUser(owner, PrintString(IDS_NO_STRETCH_SUPPORT), Caption(), MB_YESNO | MB_ICONSTOP) == IDYES;
    return true;
}

bool CPageRenderer::DecodeForDevice(Image* picture, const PrintCell& cell, bool fullPage)
{
    const Common c = Current();
    DecodeOptions options;
    options.decoderOption = 0;
    if (c.useGamma)
        options.gamma = c.gamma;
    QSize target(cell.width, cell.height);
    if (fullPage) {
        int width = cell.width, height = cell.height;
        if (c.netDpi) {
            width = MulDiv(width, c.netDpi, std::max<LONG>(state_.pixelsPerInchX, 1));
            height = MulDiv(height, c.netDpi, std::max<LONG>(state_.pixelsPerInchY, 1));
        }
        if (cell.rotated)
            std::swap(width, height);
        target = FullPageDecodeSize(picture->GetPageWidth(cell.pictureSubPage), picture->GetPageHeight(cell.pictureSubPage),
                                    state_.sourceRect, width, height);
    }
    options.targetWidth = std::max(target.width(), 1);
    options.targetHeight = std::max(target.height(), 1);
    if (progress) {
        options.progress = &PrintProgress::Callback;
        options.progressContext = progress;
    }
    return picture->Decode(options) == 1;
}

bool CPageRenderer::PassThroughCandidate(Image* picture, const PrintCell& cell, bool fullPage) const
{
    const Common c = Current();
    // Only the whole file, as it is, can stand for the picture: no selection, turn or cut.
    return c.exifPrinting && !inMemory && picture->GetFormatCode() == kJpegFormat && !cell.rotated && c.netDpi == 0 &&
           !(colour && colour->enabled) && !HasArea(state_.sourceRect) &&
           !(c.maintainAspect && c.cropToFit && (cell.cropX > 0 || cell.cropY > 0)) &&
           !(fullPage && !cell.captionText.empty() && c.useCaption);
}

void CPageRenderer::DrawOnDevice(PrintCanvas& canvas, Image* picture, const PrintCell& cell, const QImage& decoded,
                                 const QRect& target, bool fullPage, bool* drawn)
{
    const Common c = Current();
    const bool candidate = PassThroughCandidate(picture, cell, fullPage);
    QImage prepared = PreparedCellPicture(decoded, cell, state_.sourceRect, picture->GetPageWidth(cell.pictureSubPage),
                                          picture->GetPageHeight(cell.pictureSubPage), c.maintainAspect && c.cropToFit);
    if (prepared.isNull()) {
        AskUser(owner, PrintString(IDS_CROP_FAILED), PrintString(IDS_PRINT_FAILED), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const bool stretch = (canvas.RasterCaps() & (RC_STRETCHBLT | RC_STRETCHDIB)) != 0;
    if (stretch && c.netDpi != 0 && !candidate && c.filter >= 0 && c.filter <= 6)
        prepared = Resampled(prepared, target.size(), c.filter, progress);
    if (stretch && candidate && canvas.PassThroughJpeg(picture->GetSourceName(), target)) {
        *drawn = true;
        return;
    }
    if (colour)
        ColourMatch(prepared, *colour, state_.mode != 3);
    canvas.DrawPicture(stretch ? target : QRect(target.topLeft(), prepared.size()), prepared);
    *drawn = true;
}

int CPageRenderer::DrawCellPicture(const PrintCell& cell, PrintCanvas& canvas, bool offset, bool fullPage)
{
    Image* picture = cell.picture;
    if (!picture)
        return 0;
    picture->SetCurrentPage(cell.pictureSubPage);
    QRect target(cell.left, cell.top, cell.width, cell.height);
    if (fullPage || (offset && state_.mode == 2))
        target.translate(-state_.physicalOffsetX, -state_.physicalOffsetY);
    if (!CanDrawOn(canvas, true))
        return 0;
    const std::string name = FileTitle(picture);
    const std::string source = picture->GetSourceName() ? picture->GetSourceName() : "";
    char message[400];
    if (progress) {
        std::snprintf(message, sizeof message, "%s %s [%d]", PrintString(IDS_DECODING).c_str(), name.c_str(),
                      cell.pictureSubPage + 1);
        progress->SetMessage(message);
    }
    const bool asks = progress && !progress->IsCancelled() && (!fullPage || shown);
    if (!inMemory && !DecodeForDevice(picture, cell, fullPage) && asks &&
        AskUser(owner, Formatted(PrintString(IDS_DECODE_FAILED), name), PrintString(IDS_PRINT_FAILED),
                MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL) {
        progress->Cancel();
        return 0;
    }
    if (progress) {
        std::snprintf(message, sizeof message, "%s %s [%d]", PrintString(IDS_PRINTING).c_str(), name.c_str(),
                      cell.pictureSubPage + 1);
        progress->SetMessage(message);
        progress->SetBar(0, 1);
    }
    bool drawn = false;
    const QImage decoded = DecodedPagePicture(picture, cell.pictureSubPage);
    if (decoded.isNull()) {
        // A decode the user cancelled has nothing more to say.
        drawn = progress && progress->IsCancelled() ? false : AskUser(owner, Formatted("%s: %s\n%s", PrintString(IDS_BITMAP_PRINT_ERROR), source, PrintString(IDS_NO_BITMAP)),
                        title, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
    } else {
        DrawOnDevice(canvas, picture, cell, decoded, target, fullPage, &drawn);
        if (progress)
            progress->SetBar(1, 1);
        if (!drawn && progress && !progress->IsCancelled()) {
            const int answer = AskUser(owner, Formatted("%s: %s\n%s", PrintString(IDS_BITMAP_PRINT_ERROR), source,
                                                        PrintString(IDS_GO_ON_OR_CANCEL)),
                                       title, MB_OKCANCEL | MB_ICONEXCLAMATION);
            answer == IDOK ? void(drawn = true) : progress->Cancel();
        }
    }
    if (!inMemory)
        picture->Reset(false);
    return drawn ? 1 : 0;
}

// ---- Decoration pictures -----------------------------------------------------------------------

int CPageRenderer::SetDecorationPicture(int id, const std::string& path)
{
    if (id != IDC_FRAME_PICTURE && id != IDC_BACKGROUND_PICTURE)
        return 0;
    Decoration& decoration = id == IDC_FRAME_PICTURE ? frame_ : background_;
    std::string& field = id == IDC_FRAME_PICTURE ? state_.contactSheet.strFrameImageFN : state_.contactSheet.strBkgndImageFN;
    if (path != decoration.path) {
        field = path;
        decoration.path = path;
        decoration.picture = QImage();
    }
    if (!decoration.picture.isNull())
        return 1;
    if (!plugIns || path.empty())
        return 0;
    Image picture(*plugIns, path.c_str());
    DecodeOptions options;
    options.targetWidth = id == IDC_FRAME_PICTURE ? state_.contactSheet.siThumbFrame.cx : state_.pageWidth;
    options.targetHeight = id == IDC_FRAME_PICTURE ? state_.contactSheet.siThumbFrame.cy : state_.pageHeight;
    if (picture.Decode(options) != 1)
        return 0;
    decoration.picture = DecodedPagePicture(&picture, picture.GetCurrentPage() < 0 ? 0 : picture.GetCurrentPage());
    return decoration.picture.isNull() ? 0 : 1;
}
