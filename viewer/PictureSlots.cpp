#include "viewer/Viewer.h"
#include "viewer/ViewerSettings.h"

#include "imaging/Geometry.h"
#include "platform/ui/DeviceContext.h"
#include "plugins/host/PlugInManager.h"

#include <cstdlib>
#include <random>

using namespace viewer_detail;

// ---- Slots ----------------------------------------------------------------------------------

// An image leaves a slot; it is deleted only when no other slot holds it.
static void ReleaseSlot(Image*& slot, Image* other1, Image* other2)
{
    Image* image = slot;
    slot = nullptr;
    if (!image || image == other1 || image == other2)
        return;
    image->Reset(false);
    delete image;
}

void ViewerPictures::ReleaseCurrentImage()
{
    if (currentImage_ && imageView_ && imageView_->GetImage() == currentImage_)
        imageView_->SetImage(nullptr, kSetImageKeepPages | kSetImageNoRepaint, 0);
    ReleaseSlot(currentImage_, cacheBehindImage_, readAheadImage_);
}

void ViewerPictures::ReleaseCacheBehindImage()
{
    ReleaseSlot(cacheBehindImage_, currentImage_, readAheadImage_);
}

void ViewerPictures::ReleaseReadAheadImage()
{
    ReleaseSlot(readAheadImage_, currentImage_, cacheBehindImage_);
}

// A picture handed over while read-ahead is off, or replacing another one, is released here:
// a slot never drops a picture that no other slot holds.
void ViewerPictures::SetReadAheadImage(int index, Image* image)
{
    if (!ReadSettings(options_).readAhead) {
        if (image && image != currentImage_ && image != cacheBehindImage_)
            delete image;
        return;
    }
    readAheadIndex_ = index;
    if (readAheadImage_ && readAheadImage_ != image)
        ReleaseReadAheadImage();
    readAheadImage_ = image;
}

void ViewerPictures::SetCacheBehindImage(int index, Image* image)
{
    if (cacheBehindImage_ == image && image)
        return;
    if (cacheBehindImage_ && imageView_->GetImage() == cacheBehindImage_)
        imageView_->SetImage(nullptr, kSetImageKeepPages | kSetImageNoRepaint, 0);
    ReleaseCacheBehindImage();
    if (ReadSettings(options_).cacheBehind && image && PageComplete(image)) {
        cacheBehindImage_ = image;
        cacheBehindIndex_ = index;
    } else {
        cacheBehindIndex_ = -1;
    }
}

// ---- Play order -------------------------------------------------------------------------------

int ViewerPictures::BuildRandomOrder()
{
    randomOrder_.clear();
    randomPosition_.clear();
    const int n = GetCount();
    if (n == 0)
        return 0;
    randomOrder_.resize(static_cast<std::size_t>(n));
    randomPosition_.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        randomOrder_[static_cast<std::size_t>(i)] = i;
    const int s = std::clamp(currentIndex_, 0, n - 1);
    std::swap(randomOrder_[0], randomOrder_[static_cast<std::size_t>(s)]);
    static std::minstd_rand generator(static_cast<unsigned>(NowMs()));
    for (int i = 1; i < n; ++i) {
        generator();
        const int r = static_cast<int>(generator() % 32768);
        const int j = r % (n - 1) + 1;
        std::swap(randomOrder_[static_cast<std::size_t>(i)], randomOrder_[static_cast<std::size_t>(j)]);
    }
    for (int i = 0; i < n; ++i)
        randomPosition_[static_cast<std::size_t>(randomOrder_[static_cast<std::size_t>(i)])] = i;
    return n;
}

void ViewerPictures::DropRandomOrder()
{
    randomOrder_.clear();
    randomPosition_.clear();
}

// A media entry: a file whose decoder format is marked as sound or video (flags 4 or 8).
// The editing mode steps over them.
bool ViewerPictures::IsMediaEntry(int index) const
{
    if (index < 0 || index >= GetCount())
        return false;
    const std::string extension = PlugInManager::GetFileExtension(pictures_[static_cast<std::size_t>(index)].c_str());
    if (extension.empty())
        return false;
    return (manager_.GetDecoderFormatFlagsByExtension(extension.c_str()) & (4 | 8)) != 0;
}

// The first entry from `from` on (in steps of +1 or -1) that is not a media entry; -1 or
// count when there is none.
int ViewerPictures::StepOverMedia(int from, int step) const
{
    int k = from;
    while (k >= 0 && k < GetCount() && IsMediaEntry(k))
        k += step;
    return k;
}

int ViewerPictures::GetNextIndex(int direction, bool wrap)
{
    const int n = GetCount();
    const int c = currentIndex_;
    switch (direction) {
    case kPlayForward: {
        int k = c + 1;
        if (editMode_) {
            // The editing mode stays on the current picture rather than wrap.
            k = StepOverMedia(k, 1);
            return k <= n - 1 ? k : c;
        }
        if (k <= n - 1)
            return k;
        return wrap ? 0 : n - 1;
    }
    case kPlayBackward: {
        int k = c - 1;
        if (editMode_) {
            k = StepOverMedia(k, -1);
            return k >= 0 ? k : c;
        }
        if (k >= 0)
            return k;
        return wrap ? n - 1 : 0;
    }
    case kPlayRandomForward: {
        if (randomOrder_.size() != static_cast<std::size_t>(n))
            BuildRandomOrder();
        if (n <= 1)
            return c;
        const int p = randomPosition_[static_cast<std::size_t>(c)];
        if (p < n - 1)
            return randomOrder_[static_cast<std::size_t>(p + 1)];
        if (!wrap)
            return c;
        BuildRandomOrder();
        return randomOrder_[1];
    }
    default: {
        if (randomOrder_.size() != static_cast<std::size_t>(n))
            BuildRandomOrder();
        if (n <= 1)
            return c;
        const int p = randomPosition_[static_cast<std::size_t>(c)];
        if (p > 0)
            return randomOrder_[static_cast<std::size_t>(p - 1)];
        return wrap ? randomOrder_[static_cast<std::size_t>(n - 1)] : c;
    }
    }
}

// ---- Read-ahead decoding ------------------------------------------------------------------------

int ViewerPictures::StartReadAheadDecode(int value)
{
    if (!readAheadImage_)
        return value;
    // The picture is opened first, so that what is asked of it below and its decode read the
    // file once.
    if (!readAheadImage_->IsOpen() && readAheadImage_->GetPageTableCount() == 0 && readAheadImage_->Open() != 0) {
        ReleaseReadAheadImage();
        readAheadIndex_ = -1;
        readAheadQuanta_ = 1;
        return 0;
    }
    const Settings s = ReadSettings(options_);
    DecodeOptions options;
    const SIZE area = GetAvailableArea();
    options.targetWidth = area.cx;
    options.targetHeight = area.cy;
    // The histogram and the navigator show the real colours of the picture.
    if (!Host().IsPaneVisible(kHistogramPaneId) && !Host().IsPaneVisible(kNavigatorPaneId)) {
        const int depth = ScreenBitsPerPixel();
        options.targetDepth = depth == 15 ? 16 : (depth > 24 || depth <= 0 ? 24 : depth);
    }
    options.dither = options.targetDepth == 8 ? s.dither8 : options.targetDepth == 16 ? s.dither16 : 0;
    options.gamma = 1.0;
    options.topDown = 0;
    options.preciseScaling = 0;
    options.forcedReduction = s.backgroundStyle == kBackgroundImage ? 1 : 0;
    options.allPages = readAheadImage_->IsAnimation() ? 1 : 0;
    options.rasterise = 0;
    options.background = imageView_->GetBackgroundColorRef();
    if (zoomMode_ == kZoomLock || s.panLock) {
        const double zoom = imageView_->GetZoom();
        options.targetWidth = static_cast<int>(readAheadImage_->GetPageWidth(-1) * zoom + 0.5);
        options.targetHeight = static_cast<int>(readAheadImage_->GetPageHeight(-1) * zoom + 0.5);
    }
    const int result = readAheadImage_->StartDecode(options);
    if (!result) {
        if (readAheadImage_->HasRenderer())
            readAheadImage_->TakeRenderedPage(true);
        ReleaseReadAheadImage();
        readAheadIndex_ = -1;
    }
    readAheadQuanta_ = 1;
    return result;
}

// ---- Clearing and reloading -------------------------------------------------------------------

void ViewerPictures::CloseAllPictures()
{
    imageView_->SetImage(nullptr, 0, 0);
    if (zoomMode_ != kZoomLock && !ReadSettings(options_).panLock)
        imageView_->SetZoom(1.0);
    imageViewWnd_->hide();
    StopAutoPlay();
    pictures_.clear();
    DropRandomOrder();
    playDirection_ = 0;
    Host().UpdatePageStrip();
    Host().RefreshStatusTexts();
    Host().UpdateTitle();
    ReleaseReadAheadImage();
    ReleaseCacheBehindImage();
    ReleaseCurrentImage();
    currentIndex_ = 0;
    cacheBehindIndex_ = -1;
    readAheadIndex_ = -1;
}

int ViewerPictures::ReloadPicture(bool refit, bool keepZoom)
{
    if (!ConfirmSaveChanges(nullptr))
        return 0;
    Host().ResetProgress();
    const POINT origin = imageView_->GetOrigin();
    const int page = imageView_->GetShownPage();
    const double zoom = imageView_->GetZoom();
    imageView_->SetImage(nullptr, kSetImageKeepPages | kSetImageNoRepaint, 0);
    if (!currentImage_)
        return 0;
    // Everything is read again, the information too: the file may have changed.
    currentImage_->Reset(true);
    if (currentImage_->Open() != 0)
        currentImage_->Close(); // stays attached without pages
    imageView_->SetImage(currentImage_, kSetImageNoRepaint, currentImage_->IsAnimation() ? 0 : page);
    imageView_->UpdateScrollLimits();
    const POINT limits = imageView_->GetScrollLimits();
    POINT back{std::min(origin.x, limits.x), std::min(origin.y, limits.y)};
    SendMessage(imageView_->GetImageWindowHandle(), kViewScrollTo, 0, reinterpret_cast<LPARAM>(&back));
    if (keepZoom)
        imageView_->SetZoom(zoom);
    imageView_->SetMatchScreenDepth(!Host().IsPaneVisible(kHistogramPaneId) && !Host().IsPaneVisible(kNavigatorPaneId));
    if (refit && keepZoom) {
        // Zoom lock keeps the zoom of the moment.
        if (IsFitting(zoomMode_))
            ApplyZoomMode();
        else if (zoomMode_ == kZoomActualSize)
            imageView_->SetZoom(1.0);
        if (ReadSettings(options_).autoSizeWindow && !Host().IsMaximized())
            Host().SizeWindowToPicture();
    }
    Host().RefreshStatusTexts();
    imageView_->GetImageWindow()->repaint();
    // The view prepares its own decode when the load starts.
    imageView_->StartLoading(2, kRowsTimeSliced);
    return 1;
}

// ---- Pages at full size ---------------------------------------------------------------------

int ViewerPictures::PreparePage(Image* image, int page, bool matchDepth, bool fullDepth)
{
    if (!image)
        return 0;
    imageView_->StopLoading();
    if (image->HasRenderer())
        image->TakeRenderedPage(true);
    if (page >= 0 && page != image->GetCurrentPage() && image->SetCurrentPage(page) != 0)
        return 0;
    HBITMAP bitmap = image->GetPageBitmap(-1);
    if (!image->IsPageAtFullSize(-1)) {
        image->Reset(false);
        bitmap = image->GetPageBitmap(-1);
    }
    LONG width = 0;
    LONG height = 0;
    int bitsPerPixel = 0;
    DIBSECTION section{};
    if (bitmap && GetDibSection(bitmap, &section)) {
        width = section.dsBmih.biWidth;
        height = std::abs(section.dsBmih.biHeight);
        bitsPerPixel = section.dsBmih.biBitCount;
    } else if (const Dib* dib = image->GetPageDib(-1)) {
        width = std::abs(dib->GetWidth());
        height = std::abs(dib->GetHeight());
        bitsPerPixel = dib->IsGrey() ? 16 : 48;
    }
    // A page with alpha is decoded put over the background: its 24 bits are its full depth.
    const int pageBits = image->GetPageBitsPerPixel(-1);
    const bool depthDiffers = matchDepth && bitsPerPixel != (pageBits == 32 ? 24 : pageBits);
    if (width == image->GetPageWidth(-1) && height == image->GetPageHeight(-1) && width > 0 && !depthDiffers)
        return 1;

    imageView_->StopLoading();
    if (image->HasRenderer())
        image->TakeRenderedPage(true);
    DecodeOptions options;
    options.targetWidth = image->GetPageWidth(-1);
    options.targetHeight = image->GetPageHeight(-1);
    options.targetDepth = fullDepth ? 64 : 24;
    options.decoderRequest = fullDepth ? 1 : 0;
    options.dither = 0;
    options.gamma = 1.0;
    options.topDown = 0;
    options.preciseScaling = 0;
    options.forcedReduction = 0;
    options.allPages = 0;
    options.rasterise = 1;
    options.supersample = 0;
    options.background = imageView_->GetBackgroundColorRef();
    Host().BeginEditProgress();
    const int result = image->Decode(options);
    Host().ResetProgress();
    return result;
}

Dib* ViewerPictures::GetCurrentDib(bool* owned)
{
    if (owned)
        *owned = false;
    if (Dib* edited = Host().GetEditedPicture())
        return edited;
    return GetUneditedDib(owned);
}

Dib* ViewerPictures::GetUneditedDib(bool* owned)
{
    if (owned)
        *owned = false;
    if (!currentImage_ || !PreparePage(currentImage_, currentImage_->GetCurrentPage(), true, true))
        return nullptr;
    if (Dib* dib = currentImage_->GetPageDib(-1))
        return dib;
    HBITMAP bitmap = currentImage_->GetPageBitmap(-1);
    auto* shared = new Dib;
    if (!bitmap || !shared->FromBitmapShared(bitmap, false)) {
        delete shared;
        return nullptr;
    }
    if (owned)
        *owned = true;
    return shared;
}

// The selection is kept in page pixels; a page decoded smaller is cut at the same place of
// its own pixels.
static RECT SelectionInPixels(const RECT& selection, Image* image, LONG width, LONG height)
{
    const LONG pageWidth = image->GetPageWidth(-1);
    const LONG pageHeight = image->GetPageHeight(-1);
    if (pageWidth <= 0 || pageHeight <= 0 || (pageWidth == width && pageHeight == height))
        return selection;
    const double sx = static_cast<double>(width) / pageWidth;
    const double sy = static_cast<double>(height) / pageHeight;
    return RECT{static_cast<LONG>(selection.left * sx), static_cast<LONG>(selection.top * sy),
                static_cast<LONG>(selection.right * sx + 0.5), static_cast<LONG>(selection.bottom * sy + 0.5)};
}

Dib* ViewerPictures::GetSelectionDib(bool* owned)
{
    if (owned)
        *owned = false;
    if (editMode_)
        return Host().GetEditedPicture();
    Image* image = imageView_->GetImage();
    if (!image)
        return nullptr;
    RECT selection{};
    imageView_->GetSelectionRect(&selection, 1);
    const bool whole = RectIsEmpty(selection);
    Dib* result = nullptr;
    if (Dib* dib = image->GetPageDib(-1)) {
        // The page's own pixels stay the page's.
        if (whole)
            return dib;
        result = CropDib(dib, SelectionInPixels(selection, image, dib->GetWidth(), dib->GetHeight()), nullptr, nullptr);
    } else if (HBITMAP bitmap = image->GetPageBitmap(-1)) {
        Dib shared;
        if (!shared.FromBitmapShared(bitmap, false))
            return nullptr;
        if (whole) {
            result = new Dib;
            if (!result->FromBitmapShared(bitmap, false)) {
                delete result;
                result = nullptr;
            }
        } else {
            result = CropDib(&shared, SelectionInPixels(selection, image, shared.GetWidth(), shared.GetHeight()),
                             nullptr, nullptr);
        }
        shared.Free();
    }
    if (result && owned)
        *owned = true;
    return result;
}
