#include "viewer/Viewer.h"

#include "core/Options.h"
#include "core/OptionsViewer.h"
#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/PlugInManager.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <strings.h>

namespace {

// The viewer settings used here, read through the locked handle when they are needed.
struct Settings {
    int readAhead = 1;
    int cacheBehind = 1;
    int wrap = 1;
    int autoShrink = 1;
    int autoZoom = 0;
    int autoSizeWindow = 0;
    int panLock = 0;
    int backgroundStyle = 0;
    COLORREF backgroundColour = 0;
    int zoomMode = kZoomFitPicture;
};

Settings ReadSettings(COptions* options)
{
    Settings s;
    if (!options)
        return s;
    LockedSharedPtr<CViewerOptions> area = options->GetViewerOptions();
    LockHolder<CViewerOptions> o(area);
    s.readAhead = o->ssReadAhead;
    s.cacheBehind = o->ssCacheBehind;
    s.wrap = o->ssWrap;
    s.autoShrink = o->autoShrink;
    s.autoZoom = o->autoZoom;
    s.autoSizeWindow = o->autoSizeWindow;
    s.panLock = o->panLock;
    s.backgroundStyle = o->backgroundStyle;
    s.backgroundColour = o->backgroundColour;
    s.zoomMode = o->zoomMode;
    return s;
}

std::int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool IsFitting(int mode)
{
    return mode == kZoomFitWidth || mode == kZoomFitHeight || mode == kZoomFitPicture;
}

bool PageComplete(Image* image)
{
    return image && image->IsPageReady(-1);
}

} // namespace

double FittingZoom(int mode, int w, int h, int W, int H, double c, bool autoShrink, bool autoZoom)
{
    if (w <= 0 || h <= 0)
        return c;
    const double x = static_cast<double>(W) / w;
    const double y = static_cast<double>(H) / h;
    double z = 1.0;
    if (mode == kZoomFitWidth)
        z = x;
    else if (mode == kZoomFitHeight)
        z = y;
    else if (mode == kZoomFitPicture)
        z = std::min(x, y);
    z = std::clamp(z, 0.01, 100.0);
    if (!autoShrink && z < std::min(c, 1.0))
        z = std::min(c, 1.0);
    if (!autoZoom && z > std::max(c, 1.0))
        z = std::max(c, 1.0);
    return z;
}

// ---- The image window ----------------------------------------------------------------------

VImageView::VImageView(QWidget* owner, ViewerPictures* viewer) : ImageView(owner) {}

CImageViewWnd::CImageViewWnd(QWidget* parent, ViewerPictures* viewer) : QWidget(parent), viewer_(viewer)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    imageView_ = std::make_unique<VImageView>(this, viewer);
    imageView_->SetDecodeFlag(true);
    imageView_->SetPreciseScaling(false);
}

CImageViewWnd::~CImageViewWnd()
{
    imageView_.reset();
}

void CImageViewWnd::paintEvent(QPaintEvent* event)
{
    if (!eraseEnabled_)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

void CImageViewWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (viewer_ && viewer_->RefitOnViewSize())
        return;
    imageView_->CenterImageWindow();
}

// ---- Construction ----------------------------------------------------------------------------

ViewerPictures::ViewerPictures(PlugInManager& manager, COptions* options, QWidget* frame, HWND frameHandle)
    : manager_(manager), options_(options), frame_(frame), frameHandle_(frameHandle)
{
    const Settings s = ReadSettings(options_);
    zoomMode_ = s.zoomMode;
    imageViewWnd_ = new CImageViewWnd(frame, this);
    imageView_ = imageViewWnd_->GetImageView();
    imageView_->SetNotifyWindow(frameHandle_, WM_VIEWER_LOAD_COMPLETE);
    int animate = 1;
    int resample = 0;
    if (options_) {
        LockedSharedPtr<CDisplayOptions> area = options_->GetDisplayOptions();
        LockHolder<CDisplayOptions> d(area);
        animate = d->useImageAnimation;
        resample = d->viewingResampleLevel;
    }
    imageView_->SetAnimate(animate != 0);
    imageView_->SetLayoutOption(resample);
    // The area around the picture: the chosen colour, else black.
    const QColor background =
        s.backgroundStyle == 1
            ? QColor(s.backgroundColour & 0xFF, (s.backgroundColour >> 8) & 0xFF, (s.backgroundColour >> 16) & 0xFF)
            : QColor(Qt::black);
    imageView_->SetBackgroundColor(background);
    QPalette palette = imageViewWnd_->palette();
    palette.setColor(QPalette::Window, background);
    imageViewWnd_->setPalette(palette);
}

ViewerPictures::~ViewerPictures()
{
    imageView_->SetImage(nullptr, 0, 0);
    ReleaseReadAheadImage();
    ReleaseCacheBehindImage();
    ReleaseCurrentImage();
    imageView_ = nullptr;
    delete imageViewWnd_;
}

std::string ViewerPictures::GetCurrentPath() const
{
    if (currentIndex_ < 0 || currentIndex_ >= GetCount())
        return std::string();
    return pictures_[static_cast<std::size_t>(currentIndex_)];
}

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

int ViewerPictures::GetNextIndex(int direction, bool wrap)
{
    const int n = GetCount();
    const int c = currentIndex_;
    switch (direction) {
    case kPlayForward: {
        const int k = c + 1;
        if (k <= n - 1)
            return k;
        if (editMode_)
            return c;
        return wrap ? 0 : n - 1;
    }
    case kPlayBackward: {
        const int k = c - 1;
        if (k >= 0)
            return k;
        if (editMode_)
            return c;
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

// ---- Opening pictures -------------------------------------------------------------------------

Image* ViewerPictures::OpenPicture(const std::string& path, int flag)
{
    auto* image = new Image(manager_, path.c_str());
    if (!image->CanOpen()) {
        delete image;
        return nullptr;
    }
    return image;
}

// The box comes once the message being handled has returned: a request sent while the program
// starts (or by a later start) must not wait for the user.
void ViewerPictures::ShowOpenFailure(const std::string& path)
{
    const HWND owner = frameHandle_;
    QTimer::singleShot(0, frame_,
                       [owner] { MessageBox(owner, kPictureMissingText, kErrorCaption, MB_OK | MB_ICONERROR); });
}

bool ViewerPictures::Decodable(const std::string& path) const
{
    return IsDecodablePath(manager_, path.c_str()) != 0;
}

void ViewerPictures::ListFolderOf(const std::string& path, std::vector<std::string>* out)
{
    const std::string full = files::AbsolutePath(path);
    if (full.empty() || files::FileName(full).empty())
        return;
    const std::string folder = files::ParentPath(full);
    std::vector<std::string> names;
    if (files::ListFolder(folder, &names) != 0) {
        out->push_back(full);
        return;
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int c = strcasecmp(a.c_str(), b.c_str());
        return c != 0 ? c < 0 : a < b;
    });
    bool requestedSeen = false;
    for (const std::string& name : names) {
        const std::string entry = files::Join(folder, name);
        const bool requested = entry == full;
        requestedSeen = requestedSeen || requested;
        if (requested || (!files::IsFolder(entry) && Decodable(entry)))
            out->push_back(entry);
    }
    if (!requestedSeen)
        out->push_back(full);
}

int ViewerPictures::OpenPaths(const ViewerOpenRequest& request)
{
    if (request.add == 0)
        CloseAllPictures();
    std::vector<std::string> collected;
    int start = -1;
    for (std::size_t i = 0; i < request.paths.size(); ++i) {
        const std::string& path = request.paths[i];
        std::vector<std::string> temporary;
        if (request.flags & ViewerOpenRequest::kViewAll)
            ListFolderOf(path, &temporary);
        else
            temporary.push_back(path);
        const std::string full = files::AbsolutePath(path);
        for (const std::string& entry : temporary) {
            const bool requested = entry == path || entry == full;
            if (!requested && !Decodable(entry))
                continue;
            if ((requested || start < 0) && static_cast<int>(i) == request.current)
                start = static_cast<int>(collected.size());
            collected.push_back(entry);
        }
    }
    if (request.add == 2 || request.add == 3) {
        const int at = pictures_.empty() ? 0 : std::clamp(currentIndex_ + (request.add == 3 ? 1 : 0), 0, GetCount());
        // The slots' indices follow the pictures they hold.
        const int shift = static_cast<int>(collected.size());
        if (cacheBehindIndex_ >= at)
            cacheBehindIndex_ += shift;
        if (readAheadIndex_ >= at)
            readAheadIndex_ += shift;
        if (currentIndex_ >= at && !pictures_.empty())
            currentIndex_ += shift;
        pictures_.insert(pictures_.begin() + at, collected.begin(), collected.end());
        start = (start < 0 ? 0 : start) + at;
    } else {
        const int base = GetCount();
        pictures_.insert(pictures_.end(), collected.begin(), collected.end());
        start = start < 0 ? 0 : start + base;
    }
    randomOrder_.clear();
    randomPosition_.clear();
    playDirection_ = 0;
    if (pictures_.empty())
        return 0;
    const int result = ShowPicture(std::clamp(start, 0, GetCount() - 1), true);
    if (result && frame_)
        frame_->setFocus();
    return result;
}

// ---- Moving -----------------------------------------------------------------------------------

void ViewerPictures::MoveCurrentBehind()
{
    if (ReadSettings(options_).cacheBehind && currentImage_ && PageComplete(currentImage_)) {
        SetCacheBehindImage(currentIndex_, currentImage_);
    } else {
        ReleaseCacheBehindImage();
        cacheBehindIndex_ = -1;
    }
}

int ViewerPictures::ShowPicture(int index, bool reload)
{
    if (index < 0 || index >= GetCount())
        return 0;
    if (currentImage_)
        imageView_->SetImage(nullptr, PageComplete(currentImage_) ? 3 : 2, 0);
    if (reload) {
        MoveCurrentBehind();
        ReleaseReadAheadImage();
        readAheadIndex_ = -1;
        ReleaseCurrentImage();
        currentImage_ = OpenPicture(pictures_[static_cast<std::size_t>(index)], 0);
    } else if (index == cacheBehindIndex_ && cacheBehindImage_) {
        ReleaseReadAheadImage();
        readAheadIndex_ = -1;
        Image* behind = cacheBehindImage_;
        const int oldIndex = currentIndex_;
        Image* old = currentImage_;
        cacheBehindImage_ = nullptr;
        cacheBehindIndex_ = -1;
        currentImage_ = behind;
        if (old && old != behind) {
            if (ReadSettings(options_).cacheBehind && PageComplete(old)) {
                cacheBehindImage_ = old;
                cacheBehindIndex_ = oldIndex;
            } else {
                old->Reset(false);
                delete old;
            }
        }
    } else if (index == readAheadIndex_ && readAheadImage_) {
        MoveCurrentBehind();
        Image* ahead = readAheadImage_;
        readAheadImage_ = nullptr;
        readAheadIndex_ = -1;
        ReleaseCurrentImage();
        currentImage_ = ahead;
        // A read-ahead picture still being decoded on this thread finishes on the view's thread.
        if (currentImage_->HasRenderer() && PageComplete(currentImage_))
            currentImage_->TakeRenderedPage(true);
    } else if (index != currentIndex_ || !currentImage_) {
        ReleaseReadAheadImage();
        readAheadIndex_ = -1;
        MoveCurrentBehind();
        ReleaseCurrentImage();
        currentImage_ = OpenPicture(pictures_[static_cast<std::size_t>(index)], 2);
    }
    currentIndex_ = index;
    if (!currentImage_)
        currentImage_ = OpenPicture(pictures_[static_cast<std::size_t>(index)], 0);
    if (!currentImage_) {
        ShowOpenFailure(pictures_[static_cast<std::size_t>(index)]);
        return 0;
    }
    PrepareReadAhead();
    return DisplayCurrentPicture() & 1;
}

int ViewerPictures::PrepareReadAhead()
{
    const Settings s = ReadSettings(options_);
    const int n = GetCount();
    if (!s.readAhead || n < 2)
        return 0;
    int candidate = GetNextIndex(playDirection_, s.wrap != 0);
    if (candidate == currentIndex_) {
        switch (playDirection_) {
        case kPlayForward:
            candidate = n - 2;
            break;
        case kPlayBackward:
            candidate = 1;
            break;
        case kPlayRandomForward:
            candidate = randomOrder_[static_cast<std::size_t>(n - 2)];
            break;
        default:
            candidate = randomOrder_[1];
            break;
        }
    }
    if (candidate == readAheadIndex_ && readAheadImage_)
        return 1;
    Image* image = nullptr;
    if (candidate == cacheBehindIndex_ && cacheBehindImage_) {
        image = cacheBehindImage_;
    } else {
        image = OpenPicture(pictures_[static_cast<std::size_t>(candidate)], 2);
        if (image && cacheBehindImage_ && image->HasSameSource(*cacheBehindImage_)) {
            delete image;
            image = cacheBehindImage_;
        }
    }
    ReleaseReadAheadImage();
    SetReadAheadImage(image ? candidate : -1, image);
    if (readAheadImage_ && !PageComplete(readAheadImage_) && !readAheadImage_->HasRenderer() &&
        PageComplete(currentImage_))
        StartReadAheadDecode(1);
    return 1;
}

int ViewerPictures::StartReadAheadDecode(int value)
{
    if (!readAheadImage_)
        return value;
    DecodeOptions options;
    const SIZE area = GetAvailableArea();
    options.targetWidth = area.cx;
    options.targetHeight = area.cy;
    const int depth = ScreenBitsPerPixel();
    options.targetDepth = depth == 15 ? 16 : (depth > 24 || depth <= 0 ? 24 : depth);
    options.dither = 0;
    options.gamma = 1.0;
    options.topDown = 0;
    options.preciseScaling = 0;
    options.forcedReduction = 0;
    options.allPages = readAheadImage_->IsAnimation() ? 1 : 0;
    options.rasterise = 0;
    if (zoomMode_ == kZoomLock || ReadSettings(options_).panLock) {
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

void ViewerPictures::CloseAllPictures()
{
    imageView_->SetImage(nullptr, 0, 0);
    if (zoomMode_ != kZoomLock && !ReadSettings(options_).panLock)
        imageView_->SetZoom(1.0);
    pictures_.clear();
    randomOrder_.clear();
    randomPosition_.clear();
    playDirection_ = 0;
    ReleaseReadAheadImage();
    ReleaseCacheBehindImage();
    ReleaseCurrentImage();
    currentIndex_ = 0;
    cacheBehindIndex_ = -1;
    readAheadIndex_ = -1;
    if (onCurrentChanged)
        onCurrentChanged();
}

void ViewerPictures::RemoveCurrentPicture(bool clearWhenEmpty)
{
    if (currentIndex_ < 0 || currentIndex_ >= GetCount())
        return;
    imageView_->SetImage(nullptr, 0, 0);
    const int removed = currentIndex_;
    pictures_.erase(pictures_.begin() + removed);
    ReleaseCurrentImage();
    if (cacheBehindIndex_ == removed) {
        ReleaseCacheBehindImage();
        cacheBehindIndex_ = -1;
    }
    if (readAheadIndex_ == removed) {
        ReleaseReadAheadImage();
        readAheadIndex_ = -1;
    }
    if (cacheBehindIndex_ > removed)
        --cacheBehindIndex_;
    if (readAheadIndex_ > removed)
        --readAheadIndex_;
    currentIndex_ = std::min(removed, GetCount() - 1);
    randomOrder_.clear();
    randomPosition_.clear();
    if (!pictures_.empty())
        ShowPicture(std::max(0, currentIndex_), false);
    else if (clearWhenEmpty)
        CloseAllPictures();
    else if (onCurrentChanged)
        onCurrentChanged();
}

// ---- Commands ---------------------------------------------------------------------------------

bool ViewerPictures::IsCommandEnabled(UINT id) const
{
    const int n = GetCount();
    switch (id) {
    case ID_VIEWER_NEXT:
        return n > 0 && currentIndex_ < n - 1;
    case ID_VIEWER_PREVIOUS:
        return n > 0 && currentIndex_ > 0;
    case ID_VIEWER_FIRST:
        return n > 0 && currentIndex_ != 0 && currentIndex_ != -1;
    case ID_VIEWER_LAST:
        return n > 0 && currentIndex_ != -1 && currentIndex_ != n - 1;
    case ID_VIEWER_RELOAD:
        return currentImage_ != nullptr;
    case ID_VIEWER_FIT_PICTURE:
    case ID_VIEWER_FIT_WIDTH:
    case ID_VIEWER_FIT_HEIGHT:
        return true;
    default:
        return false;
    }
}

bool ViewerPictures::RunCommand(UINT id)
{
    const int n = GetCount();
    switch (id) {
    case ID_VIEWER_NEXT:
        StopAutoPlay();
        if (currentIndex_ < n - 1) {
            const int next = GetNextIndex(kPlayForward, false);
            playDirection_ = next == n - 1 ? kPlayBackward : kPlayForward;
            ShowPicture(next, false);
        }
        return true;
    case ID_VIEWER_PREVIOUS:
        StopAutoPlay();
        if (currentIndex_ > 0) {
            const int previous = GetNextIndex(kPlayBackward, false);
            playDirection_ = previous == 0 ? kPlayForward : kPlayBackward;
            ShowPicture(previous, false);
        }
        return true;
    case ID_VIEWER_FIRST:
        StopAutoPlay();
        if (currentIndex_ > 0) {
            playDirection_ = kPlayForward;
            ShowPicture(0, false);
        }
        return true;
    case ID_VIEWER_LAST:
        StopAutoPlay();
        if (currentIndex_ < n - 1) {
            playDirection_ = kPlayBackward;
            ShowPicture(n - 1, false);
        }
        return true;
    case ID_VIEWER_RELOAD:
        if (currentImage_ && !editMode_)
            ShowPicture(currentIndex_, true);
        return true;
    case ID_VIEWER_FIT_PICTURE:
    case ID_VIEWER_FIT_WIDTH:
    case ID_VIEWER_FIT_HEIGHT:
        if (options_) {
            LockedSharedPtr<CViewerOptions> area = options_->GetViewerOptions();
            LockHolder<CViewerOptions> o(area);
            o->panLock = 0;
        }
        zoomMode_ = id == ID_VIEWER_FIT_PICTURE ? kZoomFitPicture
                    : id == ID_VIEWER_FIT_WIDTH ? kZoomFitWidth
                                                : kZoomFitHeight;
        ApplyZoomMode();
        zoomChangedByUser_ = false;
        return true;
    default:
        return false;
    }
}

// ---- Display ----------------------------------------------------------------------------------

SIZE ViewerPictures::GetAvailableArea() const
{
    return SIZE{std::max(1, imageViewWnd_->width()), std::max(1, imageViewWnd_->height())};
}

int ViewerPictures::DisplayCurrentPicture()
{
    const Settings s = ReadSettings(options_);
    if (!s.panLock && imageView_->GetImage())
        imageView_->UpdateScrollLimits();
    if (!currentImage_)
        return 0;
    inDisplay_ = true;
    if (options_) {
        LockedSharedPtr<CDisplayOptions> area = options_->GetDisplayOptions();
        LockHolder<CDisplayOptions> d(area);
        imageView_->SetGamma(d->useGamma ? d->gammaVal : 1.0);
    }
    imageView_->SetImage(currentImage_, kSetImageNoRepaint,
                         currentImage_->IsAnimation() ? -1 : currentImage_->GetCurrentPage());
    if (!s.panLock && s.autoShrink && IsFitting(zoomMode_)) {
        const SIZE area = GetAvailableArea();
        imageView_->SetDisplaySize(area.cx, area.cy);
    }
    if (!s.panLock) {
        if (IsFitting(zoomMode_))
            ApplyZoomMode();
        else if (zoomMode_ == kZoomActualSize)
            imageView_->SetZoom(1.0);
    }
    imageView_->SetMatchScreenDepth(true);
    imageView_->UpdateScrollLimits();
    imageView_->CenterImageWindow();
    imageViewWnd_->show();
    if (QWidget* window = imageView_->GetImageWindow())
        window->update();
    inDisplay_ = false;
    // The load runs on the view's decode thread; a page already decoded (read ahead) only
    // reports its completion.
    imageView_->StartLoading(0, kRowsTimeSliced);
    if (onCurrentChanged)
        onCurrentChanged();
    return 1;
}

void ViewerPictures::ApplyZoomMode()
{
    Image* image = currentImage_;
    if (!image)
        return;
    const int w = image->GetPageWidth(-1);
    const int h = image->GetPageHeight(-1);
    if (w <= 0 || h <= 0)
        return;
    const Settings s = ReadSettings(options_);
    const SIZE area = GetAvailableArea();
    const double z =
        FittingZoom(zoomMode_, w, h, area.cx, area.cy, imageView_->GetZoom(), s.autoShrink != 0, s.autoZoom != 0);
    imageView_->SetZoom(z);
    imageView_->UpdateScrollLimits();
    POINT origin{0, 0};
    SendMessage(imageView_->GetImageWindowHandle(), kViewScrollTo, 0, reinterpret_cast<LPARAM>(&origin));
    imageView_->CenterImageWindow();
}

int ViewerPictures::RefitOnViewSize()
{
    if (inDisplay_ || !IsFitting(zoomMode_) || ReadSettings(options_).autoSizeWindow)
        return 0;
    ApplyZoomMode();
    return 1;
}

// ---- Notices and idle time ----------------------------------------------------------------------

void ViewerPictures::OnLoadComplete()
{
    if (readAheadImage_ && !PageComplete(readAheadImage_) && !readAheadImage_->HasRenderer() && currentImage_ &&
        !currentImage_->IsPlayable())
        StartReadAheadDecode(1);
    if (onCurrentChanged)
        onCurrentChanged();
}

void ViewerPictures::OnFolderEntries(const std::vector<std::string>* entries)
{
    if (!entries)
        return;
    const int before = GetCount();
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (files::Exists(pictures_[static_cast<std::size_t>(i)]))
            continue;
        if (i == currentIndex_) {
            RemoveCurrentPicture(false);
            continue;
        }
        if (i == readAheadIndex_) {
            ReleaseReadAheadImage();
            readAheadIndex_ = -1;
        }
        if (i == cacheBehindIndex_) {
            ReleaseCacheBehindImage();
            cacheBehindIndex_ = -1;
        }
        pictures_.erase(pictures_.begin() + i);
        if (readAheadIndex_ > i)
            --readAheadIndex_;
        if (cacheBehindIndex_ > i)
            --cacheBehindIndex_;
        if (currentIndex_ > i)
            --currentIndex_;
    }
    const int pruned = GetCount();
    int showNew = 1;
    int sortByName = 1;
    if (options_) {
        LockedSharedPtr<CViewerOptions> area = options_->GetViewerOptions();
        LockHolder<CViewerOptions> o(area);
        showNew = o->syncShowNewImmed;
        sortByName = o->syncSort;
    }
    int target = -1;
    std::string firstAdded;
    for (const std::string& path : *entries) {
        if (std::find(pictures_.begin(), pictures_.end(), path) != pictures_.end() || !Decodable(path))
            continue;
        pictures_.push_back(path);
        if (target < 0) {
            target = GetCount() - 1;
            firstAdded = path;
        }
    }
    if (sortByName && target >= 0) {
        // The slots follow their pictures to their sorted places.
        const std::string current = GetCurrentPath();
        const std::string behind = cacheBehindIndex_ >= 0 ? pictures_[static_cast<std::size_t>(cacheBehindIndex_)] : "";
        const std::string ahead = readAheadIndex_ >= 0 ? pictures_[static_cast<std::size_t>(readAheadIndex_)] : "";
        std::stable_sort(pictures_.begin(), pictures_.end(), [](const std::string& a, const std::string& b) {
            const auto na = files::FileName(a);
            const auto nb = files::FileName(b);
            return strcasecmp(std::string(na).c_str(), std::string(nb).c_str()) < 0;
        });
        auto indexOf = [this](const std::string& path) {
            const auto at = std::find(pictures_.begin(), pictures_.end(), path);
            return at == pictures_.end() ? -1 : static_cast<int>(at - pictures_.begin());
        };
        if (!current.empty())
            currentIndex_ = indexOf(current);
        if (!behind.empty())
            cacheBehindIndex_ = indexOf(behind);
        if (!ahead.empty())
            readAheadIndex_ = indexOf(ahead);
        target = indexOf(firstAdded);
    }
    currentIndex_ = pictures_.empty() ? 0 : std::clamp(currentIndex_, 0, GetCount() - 1);
    if (GetCount() != before) {
        randomOrder_.clear();
        randomPosition_.clear();
    }
    if ((!showNew && pruned != 0) || target < 0) {
        // Stale neighbours are read again when they are needed.
        ReleaseReadAheadImage();
        readAheadIndex_ = -1;
        ReleaseCacheBehindImage();
        cacheBehindIndex_ = -1;
        if (onCurrentChanged)
            onCurrentChanged();
    } else {
        ShowPicture(target, true);
    }
}

bool ViewerPictures::OnIdle(bool visible)
{
    if (!visible)
        return false;
    if (readAheadImage_) {
        if (!PageComplete(readAheadImage_) && readAheadImage_->GetLastResult() >= 0 &&
            (!currentImage_ || !imageView_->IsLoading())) {
            if (!readAheadImage_->HasRenderer())
                StartReadAheadDecode(1);
            if (readAheadImage_)
                ReadAheadIdleStep();
        } else if (readAheadImage_->HasRenderer()) {
            readAheadImage_->TakeRenderedPage(true);
        }
    }
    return readAheadImage_ && !PageComplete(readAheadImage_) && readAheadImage_->GetLastResult() >= 0;
}

void ViewerPictures::ReadAheadIdleStep()
{
    const std::int64_t t0 = NowMs();
    for (;;) {
        const std::int64_t before = NowMs();
        const int more = readAheadImage_->DecodeStep(readAheadQuanta_, nullptr);
        if (!more) {
            if (readAheadImage_->HasRenderer())
                readAheadImage_->TakeRenderedPage(true);
            return;
        }
        const std::int64_t elapsed = NowMs() - before;
        if (elapsed <= 0)
            readAheadQuanta_ = std::min(readAheadQuanta_ * 10, 1 << 24);
        else
            readAheadQuanta_ = std::max<int>(1, static_cast<int>(std::int64_t{readAheadQuanta_} * 100 / elapsed));
        if (readAheadImage_->IsComplete()) {
            readAheadImage_->TakeRenderedPage(true);
            return;
        }
        if (NowMs() - t0 >= 100)
            return;
    }
}
