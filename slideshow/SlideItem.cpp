#include "slideshow/SlideItem.h"

#include "imaging/Dib.h"
#include "platform/files/Paths.h"
#include "platform/sync/NamedSync.h"
#include "plugins/host/Image.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <mutex>
#include <utility>

namespace {

std::mutex g_seedLock;
std::function<UINT()>& SeedSource()
{
    static std::function<UINT()> source;
    return source;
}

// The same path with the extension "wav" (appended when the name has none).
std::string CompanionWavePath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ".wav";
    return path.substr(0, dot + 1) + "wav";
}

int HorizontalAlignment(int alignment)
{
    switch (alignment) {
    case 1:
        return Qt::AlignHCenter;
    case 2:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

}  // namespace

UINT SlideShowSeed()
{
    std::lock_guard<std::mutex> guard(g_seedLock);
    return SeedSource() ? SeedSource()() : static_cast<UINT>(std::time(nullptr));
}

void SetSlideShowSeedSource(std::function<UINT()> source)
{
    std::lock_guard<std::mutex> guard(g_seedLock);
    SeedSource() = std::move(source);
}

RECT FitSlidePicture(int boxWidth, int boxHeight, int w, int h, bool stretch)
{
    w = std::max(1, w);
    h = std::max(1, h);
    auto scale = [&] {
        const double s = std::min(double(boxWidth) / w, double(boxHeight) / h);
        w = std::max(1, static_cast<int>(std::lround(w * s)));
        h = std::max(1, static_cast<int>(std::lround(h * s)));
    };
    if (stretch && boxWidth > 0 && boxHeight > 0)
        scale();
    if ((w > boxWidth || h > boxHeight) && boxWidth > 0 && boxHeight > 0)
        scale();
    const int left = (boxWidth - w) / 2;
    const int top = (boxHeight - h) / 2;
    return RECT{left, top, left + w, top + h};
}

CSlideItem::CSlideItem(PlugInManager& manager, std::string path)
    : manager_(&manager), path_(std::move(path)), background_(GetSysColor(COLOR_WINDOW))
{
    header_.textColour = footer_.textColour = GetSysColor(COLOR_WINDOWTEXT);
    header_.backColour = footer_.backColour = GetSysColor(COLOR_WINDOW);
}

CSlideItem::CSlideItem(CImageSrc* provider) : provider_(provider), background_(GetSysColor(COLOR_WINDOW))
{
    header_.textColour = footer_.textColour = GetSysColor(COLOR_WINDOWTEXT);
    header_.backColour = footer_.backColour = GetSysColor(COLOR_WINDOW);
}

CSlideItem::~CSlideItem()
{
    ReleaseImage();
    if (!audioFile_.empty() && deleteAudioFile_ && files::Exists(audioFile_))
        files::DeleteFile(audioFile_);
}

void CSlideItem::SetHeader(int opaque, const std::string& text, COLORREF backColour, int alignment)
{
    header_.opaque = opaque;
    header_.text = text;
    header_.backColour = backColour;
    header_.alignment = alignment;
}

void CSlideItem::SetHeaderFont(const LOGFONT& font, COLORREF textColour)
{
    header_.font = font;
    header_.textColour = textColour;
}

void CSlideItem::SetFooter(int opaque, const std::string& text, COLORREF backColour, int alignment)
{
    footer_.opaque = opaque;
    footer_.text = text;
    footer_.backColour = backColour;
    footer_.alignment = alignment;
}

void CSlideItem::SetFooterFont(const LOGFONT& font, COLORREF textColour)
{
    footer_.font = font;
    footer_.textColour = textColour;
}

void CSlideItem::SetTransition(int index)
{
    transitions_.clear();
    if (index != -1)
        transitions_.push_back(index);
    transitionCursor_ = -1;
}

void CSlideItem::SetTransitions(const std::vector<int>& indices, int start)
{
    transitions_ = indices;
    transitionCursor_ = start >= 0 && start < static_cast<int>(transitions_.size()) ? start : -1;
}

int CSlideItem::ChooseTransition()
{
    random_.srand(SlideShowSeed());
    const int n = static_cast<int>(transitions_.size());
    if (n == 0)
        return -1;
    if (n == 1)
        return transitions_[0];
    if (transitionCursor_ == -1)
        transitionCursor_ = random_.rand() % n;
    else
        transitionCursor_ = (transitionCursor_ + 1) % n;
    return transitions_[transitionCursor_];
}

int CSlideItem::PeekTransition()
{
    CrtRandom random(345);
    const int n = static_cast<int>(transitions_.size());
    if (n == 0)
        return -1;
    if (n == 1)
        return transitions_[0];
    return transitions_[transitionCursor_ >= 0 ? transitionCursor_ : random.rand() % n];
}

Image* CSlideItem::AcquireImage()
{
    if (provider_)
        return provider_->GetImage();
    if (!manager_ || path_.empty())
        return nullptr;
    return new Image(*manager_, path_.c_str());
}

void CSlideItem::ReleaseAcquired(Image* image)
{
    if (!image)
        return;
    if (provider_)
        provider_->ReleaseImage(image);
    else
        delete image;
}

int CSlideItem::ReleaseImage()
{
    ReleaseAcquired(image_);
    image_ = nullptr;
    return 1;
}

int CSlideItem::Render(const RECT& r, HDC dc, int stretch)
{
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    QPainter& painter = dc->Painter();
    painter.fillRect(QRect(r.left, r.top, width, height), ToQColor(background_));
    if (!isPicture_)
        return 1;
    if (!image_ && width > 0 && height > 0) {
        image_ = AcquireImage();
        if (image_) {
            image_->SetCurrentPage(page_);
            DecodeOptions options;
            options.targetWidth = width;
            options.targetHeight = height;
            options.targetDepth = 24;
            options.gamma = gamma_;
            image_->Decode(options);
        }
    }
    HBITMAP bitmap = image_ ? image_->GetPageBitmap(-1) : nullptr;
    Dib dib;
    if (bitmap && dib.FromBitmapShared(bitmap, false)) {
        const RECT fit = FitSlidePicture(width, height, dib.GetWidth(), dib.GetHeight(), stretch != 0);
        const RECT target{r.left + fit.left, r.top + fit.top, r.left + fit.right, r.top + fit.bottom};
        dib.Draw(dc, target, BLACKONWHITE);
        dib.Free();
    }
    DrawCaption(dc, r, header_, false);
    DrawCaption(dc, r, footer_, true);
    return 1;
}

void CSlideItem::DrawCaption(HDC dc, const RECT& r, const SlideCaption& caption, bool footer) const
{
    if (caption.text.empty())
        return;
    QPainter& painter = dc->Painter();
    painter.save();
    painter.setFont(FontFromLogFont(caption.font));
    painter.setPen(ToQColor(caption.textColour));
    const int flags = HorizontalAlignment(caption.alignment) | Qt::TextWordWrap | (footer ? Qt::AlignBottom : Qt::AlignTop);
    const QString text = QString::fromUtf8(caption.text.c_str());
    // The header is measured between 10-pixel margins, the footer between 5-pixel ones; both are
    // drawn between 10-pixel margins, the footer ending 50 pixels above the bottom, clear of the
    // play bar.
    const int inset = footer ? 5 : 10;
    const QRect measureBox(r.left + inset, r.top, std::max(1, int(r.right - r.left) - 2 * inset), int(r.bottom - r.top));
    const int measured = painter.boundingRect(measureBox, flags, text).height();
    const int left = r.left + 10;
    const int boxWidth = std::max(1, int(r.right - r.left) - 20);
    const QRect box = footer ? QRect(left, r.bottom - 50 - measured, boxWidth, measured)
                             : QRect(left, r.top, boxWidth, measured);
    if (caption.opaque)
        painter.fillRect(painter.boundingRect(box, flags, text), ToQColor(caption.backColour));
    painter.drawText(box, flags, text);
    painter.restore();
}

std::string CSlideItem::GetAudioFile()
{
    if (!audioFile_.empty())
        return audioFile_;
    Image* image = AcquireImage();
    if (image && image->HasAudio()) {
        // The copy is made exclusively in the user's private runtime folder, where no other user
        // can have put a file or link of its name first, or read the sound meanwhile.
        std::string temporary;
        const std::string folder = NamedObjectFolder();
        if (!folder.empty() && files::MakeTempFile(folder, "Aud", &temporary, ".tmp") == ERROR_SUCCESS) {
            if (image->GetAudio(temporary.c_str())) {
                audioFile_ = temporary;
            } else {
                files::DeleteFile(temporary);
                audioFile_.clear();
            }
        }
        ReleaseAcquired(image);
        deleteAudioFile_ = 1;
        return audioFile_;
    }
    ReleaseAcquired(image);
    const std::string companion = CompanionWavePath(path_);
    if (!path_.empty() && files::Exists(path_) && files::Exists(companion)) {
        audioFile_ = companion;
        deleteAudioFile_ = 0;
        return audioFile_;
    }
    return {};
}
