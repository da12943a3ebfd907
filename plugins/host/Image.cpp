#include "plugins/host/Image.h"

#include "imaging/Geometry.h"
#include "plugins/host/DecoderPlugIn.h"
#include "plugins/host/PlugInManager.h"

#include <cmath>
#include <strings.h>

namespace {

constexpr int kComplete = 10000;
constexpr DWORD kInfoUnread = 1;
constexpr DWORD kInfoReading = 0;
constexpr DWORD kFromDib = 2;

int MulDivRound(std::int64_t a, std::int64_t b, std::int64_t c)
{
    if (c == 0)
        return 0;
    const std::int64_t product = a * b;
    return static_cast<int>((product + (product >= 0 ? c / 2 : -c / 2)) / c);
}

} // namespace

ImagePage::~ImagePage()
{
    if ((flags & kPageOwnsBitmap) && bitmap)
        DeleteObject(bitmap);
    if ((flags & kPageOwnsPalette) && palette)
        DeleteObject(palette);
    if (flags & kPageOwnsDib)
        DeleteDib(dib);
    if (flags & kPageOwnsMetadata)
        delete metadata;
    if (flags & kPageOwnsEmbeddedData)
        delete embedded;
}

void DeleteImagePage(ImagePage* page)
{
    delete page;
}

int IsDecodablePath(PlugInManager& manager, const char* path)
{
    const std::string extension = PlugInManager::GetFileExtension(path);
    return extension.empty() ? 0 : manager.IsDecoderExtension(extension.c_str());
}

bool IsStillImageFile(PlugInManager& manager, const char* path)
{
    Image image(manager, path);
    const LONG width = image.GetDisplayWidth(0);
    const ID_PlugIn* decoder = image.GetDecoder();
    if (decoder && strcasecmp(decoder->GetFileName().c_str(), "ID_Motion.zpm") == 0)
        return false;
    return width > 0;
}

void FitPageIntoBox(int boxWidth, int boxHeight, int width, int height, int* outWidth, int* outHeight)
{
    const int bw = boxWidth > 0 ? boxWidth : width;
    const int bh = boxHeight > 0 ? boxHeight : height;
    int w = width;
    int h = height;
    if (width != 0 && height != 0) {
        if (std::int64_t{height} * bw < std::int64_t{width} * bh) {
            if (bw < width) {
                w = bw;
                h = MulDivRound(height, bw, width);
            }
        } else if (bh < height) {
            w = MulDivRound(width, bh, height);
            h = bh;
        }
    }
    *outWidth = w > 0 ? w : 1;
    *outHeight = h > 0 ? h : 1;
}

void FitPageToArea(int area, int width, int height, int* outWidth, int* outHeight)
{
    if (width <= 0 || height <= 0) {
        *outWidth = width;
        *outHeight = height;
        return;
    }
    const double factor = std::sqrt(static_cast<double>(area) / (static_cast<double>(width) * height));
    *outWidth = std::max(1, static_cast<int>(factor * width));
    *outHeight = std::max(1, static_cast<int>(factor * height));
}

ImageCore::ImageCore(PlugInManager& manager, ImageSource* source, bool ownsSource)
    : manager_(manager), source_(source), ownsSource_(ownsSource), pages_(32, &DeleteImagePage)
{
    info_.formatCode = kInfoUnread;
    pages_.SetOwnsItems(true);
}

ImageCore::~ImageCore()
{
    Close();
    {
        std::lock_guard<std::mutex> lock(pagesLock_);
        for (std::int32_t i = 0; i < pages_.GetCount(); ++i)
            FreePageLocked(pages_[i]);
    }
    renderer_.reset();
    if (ownsSource_)
        delete source_;
}

ImagePage* ImageCore::PageLocked(int n) const
{
    return pages_.GetAtOrNull(PageIndex(n));
}

// ---- Opening ------------------------------------------------------------------------------

int ImageCore::Open()
{
    if (handle_ || !source_)
        return -2;
    IdpImageInfo read;
    {
        std::lock_guard<std::mutex> lock(pagesLock_);
        info_.formatCode = kInfoReading;
        read = info_;
    }
    // A file larger than a decoder can take is the family's "too large" (-8); any other
    // source that cannot open is the loaded image's -200.
    if (!source_->Open())
        return source_->GetOpenError() == ERROR_FILE_TOO_LARGE ? -8 : -200;
    int nameOnly = 0;
    const char* name = source_->GetName(&nameOnly);
    record_.name = name;
    record_.data = source_->GetData();
    record_.size = static_cast<size_t>(source_->GetSize());
    record_.read = &ImageSourceReadCallback;
    record_.readUserData = source_;
    if (nameOnly == 1)
        record_.flags |= 1;
    ID_PlugIn* decoder = manager_.OpenWithDecoder(&record_, decoder_, &handle_, name && *name ? 1 : 0);
    if (!decoder)
        return -6;
    decoder_ = decoder;
    const int32_t pageCount = read.pageCount;
    const LONG result = decoder_->GetImageInfo(handle_, &read);
    {
        // The information is read beside a thread that may ask for it (see the class comment).
        std::lock_guard<std::mutex> lock(pagesLock_);
        info_ = read;
        if (result == 0)
            info_.pageCount = std::max(pageCount, info_.pageCount);
    }
    if (result != 0)
        return result;
    ReadPageInfo(0);
    return 0;
}

int ImageCore::Close()
{
    if (renderer_) {
        DropRenderer();
        decodeTime_ = 0;
    }
    progressive_.reset();
    if (decoder_ && handle_)
        decoder_->CloseImage(handle_);
    handle_ = nullptr;
    if (source_)
        source_->Close();
    return 1;
}

int ImageCore::CanOpen()
{
    if (handle_)
        return 1;
    lastResult_ = Open();
    Close();
    return lastResult_ == 0 ? 1 : 0;
}

int ImageCore::ReadPageInfo(int n)
{
    if (!decoder_)
        return -2;
    for (;;) {
        std::int32_t count;
        {
            std::lock_guard<std::mutex> lock(pagesLock_);
            count = pages_.GetCount();
        }
        if (count >= n + 1)
            return 0;
        IdpPageInfo block;
        std::memset(&block, 0, sizeof(block));
        const LONG result = decoder_->GetPageInfo(handle_, count, &block);
        if (result != 0)
            return result;
        auto* page = new ImagePage;
        page->info = block;
        if (block.flags & 0x10)
            page->flags |= kPageScalable;
        if (block.flags & 0x20)
            page->flags |= kPageHasMetadata;
        if (block.flags & 0x2)
            page->flags |= kPageGrey;
        if (block.flags & 0x100)
            page->flags |= kPageHasEmbeddedData;
        std::lock_guard<std::mutex> lock(pagesLock_);
        pages_.Add(page);
        info_.pageCount = std::max(info_.pageCount, pages_.GetCount());
    }
}

int ImageCore::LoadAllPageInfo()
{
    const int opened = Open();
    if (opened == 0) {
        std::int32_t count = 0;
        do {
            std::lock_guard<std::mutex> lock(pagesLock_);
            count = pages_.GetCount();
        } while (ReadPageInfo(count) == 0);
    }
    Close();
    allPagesRead_ = true;
    return opened;
}

int ImageCore::SetCurrentPage(int n)
{
    std::int32_t count;
    {
        std::lock_guard<std::mutex> lock(pagesLock_);
        count = pages_.GetCount();
    }
    // Staying on the page leaves an open image open for its decode.
    if (n == currentPage_ && n < count && !renderer_)
        return 0;
    DropRenderer();
    Close();
    if (n < 0)
        return -9;
    if (n >= count) {
        lastResult_ = Open();
        if (ReadPageInfo(n) != 0)
            return -9;
        Close();
    }
    currentPage_ = n;
    return 0;
}

void ImageCore::Reset(bool forget)
{
    Close();
    std::lock_guard<std::mutex> lock(pagesLock_);
    for (std::int32_t i = 0; i < pages_.GetCount(); ++i)
        FreePageLocked(pages_[i]);
    if (!forget)
        return;
    pages_.RemoveAll();
    info_.formatCode = kInfoUnread;
    info_.width = info_.height = info_.bitsPerChannel = info_.channels = info_.pageCount = 0;
    decoder_ = nullptr;
    currentPage_ = 0;
}

// ---- Lazy information ---------------------------------------------------------------------

void ImageCore::ReadInfoIfNeeded()
{
    {
        std::lock_guard<std::mutex> lock(pagesLock_);
        if (info_.formatCode != kInfoUnread)
            return;
    }
    if (handle_)
        return;
    lastResult_ = Open();
    Close();
}

DWORD ImageCore::GetFormatCode()
{
    ReadInfoIfNeeded();
    std::lock_guard<std::mutex> lock(pagesLock_);
    return info_.formatCode;
}

DWORD ImageCore::GetInfoFlags()
{
    ReadInfoIfNeeded();
    std::lock_guard<std::mutex> lock(pagesLock_);
    return info_.flags;
}

int ImageCore::GetPageCount()
{
    ReadInfoIfNeeded();
    // An all-pages decode raises the count on its thread as it reads further pages.
    std::lock_guard<std::mutex> lock(pagesLock_);
    return info_.pageCount;
}

bool ImageCore::HasAudio()
{
    if (GetPageCount() == 1)
        return (info_.flags & 0x4) != 0;
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(-1);
    return page && (page->info.flags & 0x80);
}

bool ImageCore::HasColorProfile()
{
    if (GetPageCount() == 1)
        return (info_.flags & 0x20) != 0;
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(-1);
    return page && (page->info.flags & 0x400);
}

LONG ImageCore::GetDisplayWidth(int n)
{
    ReadInfoIfNeeded();
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(n);
    return !page ? 0 : page->decodedWidth ? page->decodedWidth : page->info.width;
}

LONG ImageCore::GetDisplayHeight(int n)
{
    ReadInfoIfNeeded();
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(n);
    return !page ? 0 : page->decodedHeight ? page->decodedHeight : page->info.height;
}

LONG ImageCore::GetPageWidth(int n)
{
    ReadInfoIfNeeded();
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(n);
    return page ? page->info.width : 0;
}

LONG ImageCore::GetPageHeight(int n)
{
    ReadInfoIfNeeded();
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(n);
    return page ? page->info.height : 0;
}

int ImageCore::GetPageBitsPerPixel(int n)
{
    ReadInfoIfNeeded();
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(n);
    return page ? page->info.bitsPerChannel * page->info.channels : 0;
}

int ImageCore::GetPageDecodedBitsPerPixel(int n)
{
    ReadInfoIfNeeded();
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(n);
    return page ? page->decodedBitsPerPixel : 0;
}

bool ImageCore::IsPageGrey(int n)
{
    ReadInfoIfNeeded();
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(n);
    return page && (page->flags & kPageGrey);
}

bool ImageCore::IsPageDeep(int n)
{
    ReadInfoIfNeeded();
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(n);
    return page && page->info.bitsPerChannel > 8;
}

// ---- Page content -------------------------------------------------------------------------

int ImageCore::GetPageTableCount() const
{
    std::lock_guard<std::mutex> lock(pagesLock_);
    return pages_.GetCount();
}

ImagePage* ImageCore::GetPage(int n)
{
    std::lock_guard<std::mutex> lock(pagesLock_);
    return PageLocked(n);
}

HBITMAP ImageCore::GetPageBitmap(int n)
{
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(n);
    return page ? page->bitmap : nullptr;
}

HPALETTE ImageCore::GetPagePalette(int n)
{
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(n);
    return page ? page->palette : nullptr;
}

Dib* ImageCore::GetPageDib(int n)
{
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(n);
    return page ? page->dib : nullptr;
}

HBITMAP ImageCore::TakePageBitmap(int n)
{
    std::lock_guard<std::mutex> lock(pagesLock_);
    ImagePage* page = PageLocked(n);
    if (!page || !(page->flags & kPageOwnsBitmap))
        return nullptr;
    page->flags &= ~kPageOwnsBitmap;
    return page->bitmap;
}

Dib* ImageCore::TakePageDib(int n)
{
    std::lock_guard<std::mutex> lock(pagesLock_);
    ImagePage* page = PageLocked(n);
    if (!page || !(page->flags & kPageOwnsDib))
        return nullptr;
    page->flags &= ~kPageOwnsDib;
    Dib* dib = page->dib;
    page->dib = nullptr;
    return dib;
}

bool ImageCore::IsPageReady(int n)
{
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(n);
    if (!page)
        return false;
    return PageIndex(n) != currentPage_ || (page->flags & kPageComplete);
}

bool ImageCore::IsPageAtFullSize(int n)
{
    if (!IsPageReady(n))
        return false;
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(n);
    const LONG width = page->decodedWidth ? page->decodedWidth : page->info.width;
    const LONG height = page->decodedHeight ? page->decodedHeight : page->info.height;
    return width == page->info.width && height == page->info.height;
}

void ImageCore::FreePageLocked(ImagePage* page)
{
    if (!page)
        return;
    if ((page->flags & kPageOwnsBitmap) && page->bitmap)
        DeleteObject(page->bitmap);
    if ((page->flags & kPageOwnsPalette) && page->palette)
        DeleteObject(page->palette);
    if (page->flags & kPageOwnsDib)
        DeleteDib(page->dib);
    page->bitmap = nullptr;
    page->palette = nullptr;
    page->dib = nullptr;
    page->flags &= ~(kPageComplete | kPageOwnsBitmap | kPageOwnsMetafile | kPageOwnsPalette | kPageOwnsDib);
}

// A page still being decoded shows the renderer's bitmap without owning it; the page lets go
// of it before the renderer frees it, so nobody paints from a freed bitmap.
void ImageCore::DropRenderer()
{
    if (!renderer_)
        return;
    {
        std::lock_guard<std::mutex> lock(pagesLock_);
        for (std::int32_t i = 0; i < pages_.GetCount(); ++i) {
            ImagePage* page = pages_[i];
            if (!(page->flags & kPageOwnsBitmap))
                page->bitmap = nullptr;
            if (!(page->flags & kPageOwnsPalette))
                page->palette = nullptr;
        }
    }
    renderer_.reset();
}

void ImageCore::FreePage(int n)
{
    std::lock_guard<std::mutex> lock(pagesLock_);
    FreePageLocked(PageLocked(n));
}

// ---- Decoding -----------------------------------------------------------------------------

void ImageCore::StartClock()
{
    started_ = std::chrono::steady_clock::now();
    clockRunning_ = true;
    decodeTime_ = 0;
}

void ImageCore::StopClock()
{
    if (!clockRunning_)
        return;
    const auto elapsed = std::chrono::steady_clock::now() - started_;
    decodeTime_ = static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    clockRunning_ = false;
}

RenderParams ImageCore::MakeParams(const DecodeOptions& options, int page, bool decoderRequest)
{
    RenderParams params;
    params.page = page;
    int width = 0;
    int height = 0;
    DWORD flags = 0;
    {
        std::lock_guard<std::mutex> lock(pagesLock_);
        if (const ImagePage* record = pages_.GetAtOrNull(page)) {
            width = record->info.width;
            height = record->info.height;
            flags = record->flags;
        }
    }
    if (options.targetArea != 0 && (flags & kPageScalable))
        FitPageToArea(options.targetArea, width, height, &params.width, &params.height);
    else
        FitPageIntoBox(options.targetWidth, options.targetHeight, width, height, &params.width, &params.height);
    params.depth = options.targetDepth;
    params.dither = options.dither;
    params.gamma = options.gamma;
    params.flags = (options.topDown ? DWORD{kRenderTopDown} : 0) |
                   (options.forcedReduction && options.targetDepth == 8 ? DWORD{kRenderForcedReduction} : 0) |
                   (options.rasterise ? DWORD{kRenderRasterise} : 0) |
                   (options.preciseScaling ? DWORD{kRenderPrecise} : 0) |
                   (options.supersample ? DWORD{kRenderSupersample} : 0);
    params.decoderOption = options.decoderOption;
    params.progress = options.progress;
    params.progressContext = options.progressContext;
    params.decoderRequest = decoderRequest ? options.decoderRequest : 0;
    params.background = options.background;
    return params;
}

// The renderer's result moves into the page; with own the page takes ownership.
void ImageCore::StoreDecodedPage(ImagePage* page, bool own, bool complete)
{
    if (!page || !renderer_)
        return;
    Dib* deep = own ? renderer_->TakeDeepDib() : nullptr;
    HBITMAP bitmap = renderer_->TakeBitmap(own);
    HPALETTE palette = renderer_->TakePalette(own);
    DIBSECTION section{};
    const bool isSection = GetDibSection(bitmap, &section);
    std::lock_guard<std::mutex> lock(pagesLock_);
    if (deep) {
        page->dib = deep;
        page->flags |= kPageOwnsDib;
    }
    page->bitmap = bitmap;
    page->palette = palette;
    page->flags &= ~(kPageOwnsBitmap | kPageOwnsPalette | kPageComplete);
    if (own && bitmap)
        page->flags |= kPageOwnsBitmap;
    if (own && palette)
        page->flags |= kPageOwnsPalette;
    if (complete)
        page->flags |= kPageComplete;
    if (isSection) {
        page->decodedWidth = section.dsBmih.biWidth;
        page->decodedHeight = std::abs(section.dsBmih.biHeight);
        page->decodedBitsPerPixel = section.dsBmih.biBitCount;
    } else if (page->dib) {
        page->decodedWidth = page->dib->GetWidth();
        page->decodedHeight = page->dib->GetHeight();
        page->decodedBitsPerPixel = page->dib->header->biBitCount;
    }
}

int ImageCore::Decode(const DecodeOptions& options)
{
    if (renderer_)
        return 0;
    if (options.allPages) {
        std::lock_guard<std::mutex> lock(pagesLock_);
        for (std::int32_t i = 0; i < pages_.GetCount(); ++i)
            FreePageLocked(pages_[i]);
    } else {
        FreePage(-1);
    }
    lastResult_ = 0;
    StartClock();
    lastResult_ = handle_ ? 0 : Open();
    if (lastResult_ != 0) {
        Close();
        clockRunning_ = false;
        return 0;
    }
    renderer_ = std::make_unique<ImageRenderer>(decoder_, handle_);
    int page = options.allPages ? 0 : currentPage_.load();
    const int read = ReadPageInfo(page);
    if (read != 0) {
        lastResult_ = read;
    } else {
        for (;;) {
            renderer_->Reset();
            lastResult_ = renderer_->Decode(MakeParams(options, page, true));
            StoreDecodedPage(GetPage(page), true, true);
            if (lastResult_ != 0 || !options.allPages || !(info_.flags & 0x3))
                break;
            ++page;
            const int next = ReadPageInfo(page);
            if (next != 0) {
                lastResult_ = next;
                break;
            }
        }
    }
    renderer_.reset();
    Close();
    if (lastResult_ == -9 && options.allPages)
        lastResult_ = 0;
    StopClock();
    return lastResult_ == 0 ? 1 : 0;
}

int ImageCore::StartDecode(const DecodeOptions& options)
{
    progressive_ = std::make_unique<DecodeOptions>(options);
    if (renderer_)
        return 0;
    if (options.allPages) {
        std::lock_guard<std::mutex> lock(pagesLock_);
        for (std::int32_t i = 0; i < pages_.GetCount(); ++i)
            FreePageLocked(pages_[i]);
    } else {
        FreePage(-1);
    }
    lastResult_ = 0;
    StartClock();
    // An image opened to be checked is decoded on the same handle: the file is read once.
    lastResult_ = handle_ ? 0 : Open();
    if (lastResult_ != 0) {
        const auto kept = std::move(progressive_);
        Close();
        clockRunning_ = false;
        decodeTime_ = 0;
        return 0;
    }
    renderer_ = std::make_unique<ImageRenderer>(decoder_, handle_);
    return PreparePage();
}

int ImageCore::PreparePage()
{
    if (!renderer_ || !progressive_)
        return 0;
    const int read = ReadPageInfo(currentPage_);
    if (read != 0) {
        if (currentPage_ == 0)
            lastResult_ = read;
        return 0;
    }
    lastResult_ = renderer_->Start(MakeParams(*progressive_, currentPage_, false));
    if (lastResult_ != 0) {
        TakeRenderedPage(true);
        return 0;
    }
    // The view paints the renderer's bitmap while it fills; the page owns it only at the end.
    StoreDecodedPage(GetPage(-1), false, false);
    return 1;
}

int ImageCore::DecodeStep(int n, std::vector<RECT>* rects)
{
    if (!renderer_) {
        lastResult_ = -2;
        return 0;
    }
    std::vector<RECT> ignored;
    lastResult_ = renderer_->Step(n, rects ? rects : &ignored);
    const bool allPages = progressive_ && progressive_->allPages;
    if (renderer_->GetProgress(false) < kComplete)
        return lastResult_ == 0 ? 1 : 0;
    if (lastResult_ != 0)
        return 0;
    StoreDecodedPage(GetPage(-1), true, true);
    if (!allPages) {
        renderer_.reset();
        StopClock();
        Close();
        return 1;
    }
    // The current page moves on with the table locked, as the view reads both together.
    std::int32_t countBefore;
    {
        std::lock_guard<std::mutex> lock(pagesLock_);
        countBefore = pages_.GetCount();
        ++currentPage_;
    }
    if (PreparePage() == 1)
        return 1;
    // The pages ran out: the decode ends on the last page that exists.
    if (renderer_)
        renderer_->Reset();
    {
        std::lock_guard<std::mutex> lock(pagesLock_);
        if (pages_.GetCount() > countBefore && pages_.GetCount() - 1 == currentPage_) {
            ImagePage* failed = pages_[currentPage_];
            pages_.RemoveAt(currentPage_);
            DeleteImagePage(failed);
        }
        info_.pageCount = pages_.GetCount();
        --currentPage_;
    }
    if (renderer_) {
        renderer_.reset();
        StopClock();
        Close();
    }
    lastResult_ = 0;
    return 1;
}

bool ImageCore::IsComplete()
{
    if (progressive_ && renderer_) {
        if (renderer_->GetProgress(false) < kComplete)
            return false;
        if (!progressive_->allPages)
            return true;
        std::lock_guard<std::mutex> lock(pagesLock_);
        return currentPage_ == pages_.GetCount() - 1;
    }
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(-1);
    return page && (page->flags & kPageComplete);
}

int ImageCore::GetProgress()
{
    if (renderer_)
        return renderer_->GetProgress(progressive_ && progressive_->allPages);
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(-1);
    return page && (page->flags & kPageComplete) ? kComplete : 0;
}

RECT ImageCore::GetDecodedRect()
{
    if (renderer_)
        return renderer_->GetValidRect();
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(-1);
    if (!page)
        return RECT{};
    return RECT{0, 0, page->decodedWidth, page->decodedHeight};
}

int ImageCore::TakeRenderedPage(bool keepIncomplete)
{
    if (!renderer_)
        return -2;
    const bool complete = !(keepIncomplete && renderer_->GetProgress(false) < kComplete);
    const RECT valid = renderer_->GetValidRect();
    const bool nothingShown = valid.right <= valid.left || valid.bottom <= valid.top;
    if (lastResult_ < 0 && nothingShown && !renderer_->HasDeepDib()) {
        // The decode failed before any row reached the bitmap: it holds no picture (it would
        // show as a black one), so the page keeps none.
        DropRenderer();
        std::lock_guard<std::mutex> lock(pagesLock_);
        if (ImagePage* page = PageLocked(-1)) {
            page->flags &= ~kPageComplete;
            if (complete)
                page->flags |= kPageComplete;
        }
    } else {
        StoreDecodedPage(GetPage(-1), true, complete);
    }
    StopClock();
    renderer_.reset();
    Close();
    return 1;
}

// ---- Other data of the picture ------------------------------------------------------------

namespace {

// The bitmap a page shows for the picture (deep pictures flattened), and its palette.
void BitmapOfDib(Dib* dib, HBITMAP* bitmap, HPALETTE* palette)
{
    *bitmap = nullptr;
    if (dib->IsDeep()) {
        Dib* copy = dib->GetPixelFormat() == PF_GREY16 ? dib->ConvertGrey16To24() : dib->ConvertDeepTo24();
        if (copy)
            *bitmap = copy->CreateDibSection();
        DeleteDib(copy);
    } else {
        *bitmap = dib->CreateDibSection();
    }
    *palette = dib->header->biBitCount <= 8 ? dib->CreatePalette(1.0) : nullptr;
}

} // namespace

int ImageCore::SetPageFromDib(int n, Dib* dib)
{
    if (!dib || !dib->header)
        return 0;
    {
        std::lock_guard<std::mutex> lock(pagesLock_);
        if (n < 0 || n >= pages_.GetCount() || !pages_[n])
            return 0;
    }
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
    BitmapOfDib(dib, &bitmap, &palette);
    std::lock_guard<std::mutex> lock(pagesLock_);
    ImagePage* page = PageLocked(n);
    if (!page) {
        DeleteObject(bitmap);
        DeleteObject(palette);
        return 0;
    }
    FreePageLocked(page);
    page->info.width = dib->GetWidth();
    page->info.height = dib->GetHeight();
    page->decodedWidth = dib->GetWidth();
    page->decodedHeight = dib->GetHeight();
    page->decodedBitsPerPixel = dib->header->biBitCount;
    page->flags = kPageComplete;
    if (dib->IsDeep())
        page->dib = dib; // kept without ownership
    page->bitmap = bitmap;
    if (bitmap)
        page->flags |= kPageOwnsBitmap;
    page->palette = palette;
    if (palette)
        page->flags |= kPageOwnsPalette;
    return 1;
}

int ImageCore::SetFromDib(Dib* dib, int pageWidth, int pageHeight)
{
    if (!dib || !dib->header)
        return 0;
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
    BitmapOfDib(dib, &bitmap, &palette);
    std::lock_guard<std::mutex> lock(pagesLock_);
    if (pages_.GetCount() == 0) {
        pages_.Add(new ImagePage);
        currentPage_ = 0;
    }
    ImagePage* page = PageLocked(-1);
    FreePageLocked(page);
    const int bitCount = dib->header->biBitCount;
    page->info.width = pageWidth > 0 ? pageWidth : dib->GetWidth();
    page->info.height = pageHeight > 0 ? pageHeight : dib->GetHeight();
    page->info.bitsPerChannel = std::min(bitCount, 8);
    // A 16-bit grey picture is one channel, whatever its bit count says.
    page->info.channels = bitCount <= 8 || dib->GetPixelFormat() == PF_GREY16 ? 1 : 3;
    page->decodedWidth = dib->GetWidth();
    page->decodedHeight = dib->GetHeight();
    page->decodedBitsPerPixel = bitCount;
    page->flags = 0;
    if (dib->IsDeep())
        page->dib = dib; // kept without ownership
    page->bitmap = bitmap;
    if (bitmap)
        page->flags |= kPageOwnsBitmap;
    page->palette = palette;
    if (palette)
        page->flags |= kPageOwnsPalette;
    page->flags |= kPageComplete;
    info_.width = page->info.width;
    info_.height = page->info.height;
    info_.bitsPerChannel = page->info.bitsPerChannel;
    info_.channels = page->info.channels;
    info_.flags = 0;
    info_.formatCode = kFromDib;
    info_.pageCount = 1;
    currentPage_ = 0;
    allPagesRead_ = true;
    return 1;
}

// ---- Metadata and embedded data ---------------------------------------------------------------

// What tells the two kinds of page data apart: the page's flags and pointer, and the decoder's
// Get/Free pair.
struct MetadataKind {
    using Object = Metadata;
    using Item = IdpMetadataItem;
    static constexpr DWORD kHas = kPageHasMetadata;
    static constexpr DWORD kOwns = kPageOwnsMetadata;
    static Object*& Slot(ImagePage& page) { return page.metadata; }
    static LONG Get(ID_PlugIn& d, LvxImageHandle h, int page, void** list) { return d.GetMetadata(h, page, list); }
    static void Free(ID_PlugIn& d, void* list) { d.FreeMetadata(list); }
};

struct EmbeddedDataKind {
    using Object = EmbeddedDataList;
    using Item = IdpEmbeddedDataItem;
    static constexpr DWORD kHas = kPageHasEmbeddedData;
    static constexpr DWORD kOwns = kPageOwnsEmbeddedData;
    static Object*& Slot(ImagePage& page) { return page.embedded; }
    static LONG Get(ID_PlugIn& d, LvxImageHandle h, int page, void** list)
    {
        return d.GetEmbeddedData(h, page, list);
    }
    static void Free(ID_PlugIn& d, void* list) { d.FreeEmbeddedData(list); }
};

template <typename Kind> typename Kind::Object* ImageCore::GetPageData(int n)
{
    const int index = PageIndex(n);
    const bool wasOpen = handle_ != nullptr;
    // Whatever this call opened is closed again on every way out, so an idle image keeps no
    // file or decoder handle.
    const auto finish = [&](typename Kind::Object* answer) {
        if (!wasOpen && handle_)
            Close();
        return answer;
    };
    ImagePage* page;
    {
        std::lock_guard<std::mutex> lock(pagesLock_);
        page = PageLocked(index);
    }
    if (!page) {
        if (!handle_)
            lastResult_ = Open();
        if (handle_)
            ReadPageInfo(index);
        std::lock_guard<std::mutex> lock(pagesLock_);
        page = PageLocked(index);
        if (!page)
            return finish(nullptr);
    }
    if (Kind::Slot(*page))
        return finish(Kind::Slot(*page));
    if (!(page->flags & Kind::kHas))
        return finish(nullptr);
    if (!handle_ && (lastResult_ = Open()) != 0) {
        Close();
        return nullptr;
    }
    void* list = nullptr;
    const LONG result = Kind::Get(*decoder_, handle_, index, &list);
    if (result == 0 && list) {
        auto* object = new typename Kind::Object(static_cast<const typename Kind::Item*>(list));
        Kind::Free(*decoder_, list);
        std::lock_guard<std::mutex> lock(pagesLock_);
        Kind::Slot(*page) = object;
        page->flags |= Kind::kOwns;
    } else if (list) {
        // A list handed out with an error still belongs to the decoder until it is freed.
        Kind::Free(*decoder_, list);
    }
    return finish(Kind::Slot(*page));
}

template <typename Kind> typename Kind::Object* ImageCore::TakePageData(int n)
{
    typename Kind::Object* object = GetPageData<Kind>(n);
    std::lock_guard<std::mutex> lock(pagesLock_);
    ImagePage* page = PageLocked(n);
    if (!object || !page || !(page->flags & Kind::kOwns))
        return nullptr;
    // The pointer goes with the ownership: the caller may delete the object, and a later Get
    // asks the decoder again instead of answering a freed one.
    page->flags &= ~Kind::kOwns;
    Kind::Slot(*page) = nullptr;
    return object;
}

Metadata* ImageCore::GetPageMetadata(int n)
{
    return GetPageData<MetadataKind>(n);
}

Metadata* ImageCore::TakePageMetadata(int n)
{
    return TakePageData<MetadataKind>(n);
}

EmbeddedDataList* ImageCore::GetPageEmbeddedData(int n)
{
    return GetPageData<EmbeddedDataKind>(n);
}

EmbeddedDataList* ImageCore::TakePageEmbeddedData(int n)
{
    return TakePageData<EmbeddedDataKind>(n);
}

int ImageCore::GetAudio(const char* destination)
{
    const bool wasOpen = handle_ != nullptr;
    if (!wasOpen && (lastResult_ = Open()) != 0) {
        Close();
        return 0;
    }
    IdpAudioRequest request{1, destination, currentPage_};
    LONG result = decoder_->GetAudio(handle_, &request);
    if (!wasOpen)
        Close();
    lastResult_ = result == -4 ? -13 : result;
    return lastResult_ == 0 ? 1 : 0;
}

bool ImageCore::GetColorProfile(const char* targetPath)
{
    const bool wasOpen = handle_ != nullptr;
    if (!wasOpen && (lastResult_ = Open()) != 0) {
        Close();
        return false;
    }
    IdpProfileRequest request{0, targetPath, 0};
    LONG result = decoder_->GetColorProfile(handle_, &request);
    if (!wasOpen)
        Close();
    lastResult_ = result == -4 ? -16 : result;
    return lastResult_ == 0;
}

bool ImageCore::HasSameSource(ImageCore& other)
{
    const char* mine = GetSourceName();
    const char* theirs = other.GetSourceName();
    return mine && theirs && strcasecmp(mine, theirs) == 0;
}

LONG ImageCore::GetLastErrorText(HINSTANCE instance, char* text, int size)
{
    return PlugInManager::GetDecoderErrorText(instance, decoder_, lastResult_, text, size);
}

std::string ImageCore::GetFormatName()
{
    std::string name;
    if (!manager_.GetDecoderFormatName(&name, GetFormatCode(), 1))
        name = "Unknown";
    return name;
}

std::string ImageCore::GetColorDescription()
{
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(-1);
    if (!page)
        return "Unknown";
    std::string text;
    switch (page->info.bitsPerChannel * page->info.channels) {
    case 1:
        text = "2";
        break;
    case 2:
        text = "4";
        break;
    case 3:
        text = "8";
        break;
    case 4:
        text = "16";
        break;
    case 5:
        text = "32";
        break;
    case 6:
        text = "64";
        break;
    case 7:
        text = "128";
        break;
    case 8:
        text = "256";
        break;
    case 15:
    case 16:
        text = "Hicolor";
        break;
    case 24:
    case 32:
        text = "Truecolor";
        break;
    default:
        text = "Unknown";
        break;
    }
    if (page->flags & kPageGrey)
        text += " grayscale";
    return text;
}

const char* ImageCore::GetSourceName()
{
    return source_ ? source_->GetName(nullptr) : nullptr;
}

void ImageCore::LoadPageInfo()
{
    if (handle_)
        return;
    lastResult_ = Open();
    if (lastResult_ == 0)
        ReadPageInfo(currentPage_);
    Close();
}

int ImageCore::BuildPageBitmap(int n)
{
    Dib* dib;
    {
        std::lock_guard<std::mutex> lock(pagesLock_);
        const ImagePage* page = PageLocked(n);
        if (!page || page->bitmap || !page->dib)
            return 0;
        dib = page->dib;
    }
    Dib* copy = dib->GetPixelFormat() == PF_GREY16 ? dib->ConvertGrey16To24() : dib->ConvertDeepTo24();
    HBITMAP bitmap = copy ? copy->CreateDibSection() : nullptr;
    DeleteDib(copy);
    if (!bitmap)
        return 0;
    std::lock_guard<std::mutex> lock(pagesLock_);
    ImagePage* page = PageLocked(n);
    page->bitmap = bitmap;
    page->flags |= kPageOwnsBitmap;
    return 1;
}

int ImageCore::RotatePage(int angle)
{
    HBITMAP old;
    HPALETTE palette;
    {
        std::lock_guard<std::mutex> lock(pagesLock_);
        const ImagePage* page = PageLocked(-1);
        if (!page || !page->bitmap)
            return 0;
        old = page->bitmap;
        palette = page->palette;
    }
    HBITMAP turned = RotateDibSection(old, palette, angle);
    if (!turned)
        return 0;
    std::lock_guard<std::mutex> lock(pagesLock_);
    ImagePage* page = PageLocked(-1);
    if (page->flags & kPageOwnsBitmap)
        DeleteObject(old);
    page->bitmap = turned;
    page->flags |= kPageOwnsBitmap;
    if (angle == 90 || angle == 270 || angle == -90)
        std::swap(page->decodedWidth, page->decodedHeight);
    page->rotation = (page->rotation + angle + 360) % 360;
    return 1;
}

int ImageCore::GetPageRotation()
{
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(-1);
    return page && page->bitmap ? page->rotation : 0;
}

double ImageCore::GetDecodedScale(int n)
{
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(n);
    const ImagePage* current = PageLocked(-1);
    if (!page || !current || current->info.width == 0 || current->info.height == 0)
        return 1.0;
    const double w = page->info.width;
    const double h = page->info.height;
    const double decodedW = page->decodedWidth ? page->decodedWidth : w;
    const double decodedH = page->decodedHeight ? page->decodedHeight : h;
    if (w == 0 || h == 0)
        return 1.0;
    if (page->rotation == 90 || page->rotation == 270)
        return (decodedH / w + decodedW / h) / 2;
    return (decodedW / w + decodedH / h) / 2;
}

double ImageCore::GetDecodedScaleX(int n)
{
    std::lock_guard<std::mutex> lock(pagesLock_);
    const ImagePage* page = PageLocked(n);
    const ImagePage* current = PageLocked(-1);
    if (!page || !current || current->info.width == 0 || current->info.height == 0 || page->info.width == 0)
        return 1.0;
    const double w = page->info.width;
    if (page->rotation == 90 || page->rotation == 270)
        return (page->decodedHeight ? page->decodedHeight : page->info.height) / w;
    return (page->decodedWidth ? page->decodedWidth : w) / w;
}

// ---- The handle ---------------------------------------------------------------------------

Image::Image(PlugInManager& manager, const char* path) : Image(manager, new FileImageSource(path, 0, 0), true) {}

Image::Image(PlugInManager& manager, ImageSource* source, bool ownsSource)
    : core_(std::make_shared<ImageCore>(manager, source, ownsSource))
{
}

std::unique_ptr<Image> Image::ImageFromMemory(PlugInManager& manager, const char* label, const void* data,
                                              std::uint64_t size)
{
    return std::make_unique<Image>(manager, new MemoryImageSource(label, data, size), true);
}

Image::~Image() = default;

void Image::GiveUpCore()
{
    core_ = std::make_shared<ImageCore>(core_->GetManager(), nullptr, false);
}

Dib* TakeDecodedPage(Image& image)
{
    if (Dib* taken = image.TakePageDib(-1))
        return taken;
    HBITMAP bitmap = image.TakePageBitmap(-1);
    if (!bitmap)
        return nullptr;
    auto* picture = new Dib;
    if (picture->FromBitmapShared(bitmap, true))
        return picture;
    // A bitmap that is no DIB section is copied out, then let go.
    const bool copied = picture->FromBitmap(bitmap);
    DeleteObject(bitmap);
    if (copied)
        return picture;
    delete picture;
    return nullptr;
}
