#include "editing/view/OverlayClients.h"

#include "imaging/Geometry.h"

#include <cstring>

namespace {

Dib* Copied(const Dib& picture)
{
    auto* copy = new Dib;
    if (!copy->Assign(picture)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

} // namespace

// ---- The picture under the overlay ------------------------------------------------------------

void ScaledImageContent::SetSize(int width, int height)
{
    if (!picture_ || !picture_->header)
        return;
    Dib* image = nullptr;
    Dib* mask = nullptr;
    if (width == picture_->GetWidth() && height == picture_->GetHeight()) {
        image = picture_->GetPixelFormat() == PF_RGB48 ? picture_->ConvertDeepTo24() : Copied(*picture_);
        mask = mask_ ? Copied(*mask_) : nullptr;
    } else {
        image = ResampleDibOrNull(picture_, width, height, option_ > 0 && option_ <= 6 ? option_ : 2, nullptr, nullptr);
        mask = mask_ ? ResampleDibOrNull(mask_, width, height, 2, nullptr, nullptr) : nullptr;
    }
    if (image)
        SetObjectImages(image, mask);
    else
        DeleteDib(mask);
}

void ScaledImageContent::Render()
{
    if (picture_)
        SetSize(picture_->GetWidth(), picture_->GetHeight());
}

// ---- The drawing canvas -----------------------------------------------------------------------

bool DibSectionCanvas::Create(int width, int height, bool grey)
{
    Destroy();
    if (width <= 0 || height <= 0)
        return false;
    RGBQUAD ramp[256];
    for (int i = 0; i < 256; ++i)
        ramp[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    dib_ = grey ? NewDib(width, height, 8, 256, ramp) : NewDib(width, height, 24);
    if (!dib_)
        return false;
    std::memset(dib_->bits, 0, dib_->GetImageSize());
    return Wrap();
}

bool DibSectionCanvas::CreateFrom(const Dib& picture)
{
    Destroy();
    if (picture.GetPixelFormat() != PF_RGB24)
        return false;
    dib_ = Copied(picture);
    return dib_ && Wrap();
}

// The rows are bottom-up: the image sees them upside down and the painter is turned over.
bool DibSectionCanvas::Wrap()
{
    const int w = dib_->GetWidth(), h = dib_->GetHeight();
    const bool grey = dib_->header->biBitCount == 8;
    image_ = std::make_unique<QImage>(dib_->bits, w, h, dib_->GetStride(),
                                      grey ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
    if (image_->isNull()) {
        Destroy();
        return false;
    }
    painter_ = std::make_unique<QPainter>(image_.get());
    painter_->translate(0, h);
    painter_->scale(1, -1);
    return true;
}

Dib* DibSectionCanvas::ToDib()
{
    if (!dib_)
        return nullptr;
    // Ending the painter makes sure everything drawn has reached the pixels.
    if (painter_) {
        const QTransform turned = painter_->transform();
        painter_->end();
        painter_->begin(image_.get());
        painter_->setTransform(turned);
    }
    return Copied(*dib_);
}

void DibSectionCanvas::Destroy()
{
    painter_.reset();
    image_.reset();
    DeleteDib(dib_);
    dib_ = nullptr;
}
