#pragma once
// Image: one picture opened through an image-decoder plug-in - its source, the decoder that
// recognised it, its image information and a table of pages - decoded at once (Decode) or
// band by band (StartDecode and DecodeStep) through ImageRenderer. The image is opened only
// while the decoder is needed, so an idle image holds no file and no decoder handle.
//
// Operations answer 1 or 0 (or the codes named below) and keep the detailed result as the last
// result: -2 no source, already open, no decoder or no decode running; -200 the source cannot
// open; -6 no decoder recognises the picture; -9 no such page; -13 no audio support; -16 no
// colour-profile support; or the decoder's own code.
//
// Threads: one thread drives an image at a time. While a decode thread runs DecodeStep, the
// user-interface thread may read the page table and the page records (GetPageTableCount,
// GetPage, GetPageBitmap, GetPagePalette, GetPageDib, IsPageReady, the display sizes and
// scales), the page count and the current page, which an all-pages decode moves on; the
// decode's own state (progress, decoded rectangle) stays with the decoding thread. The page table and every change of a
// page's handles and flags are guarded by the image's page lock, so such a reader always sees
// a whole table and whole records. A page record stays where it is until the page is freed by Reset or the
// destructor; the owner stops the decode thread before either, or, when the thread does not
// stop, leaves the image's state to it (Image::GiveUpCore) and the thread frees it at its end.

#include "core/ColorManager.h"
#include "core/Table.h"
#include "imaging/Dib.h"
#include "platform/resources/Resources.h"
#include "plugins/host/ImageSource.h"
#include "plugins/host/PageData.h"
#include "plugins/host/PageRenderer.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ID_PlugIn;
struct MetadataKind;
struct EmbeddedDataKind;
class PlugInManager;

enum : DWORD {
    kPageComplete = 0x1,
    kPageOwnsBitmap = 0x2,
    kPageOwnsMetafile = 0x4,
    kPageOwnsPalette = 0x8,
    kPageScalable = 0x20,
    kPageHasMetadata = 0x40,
    kPageGrey = 0x80,
    kPageOwnsMetadata = 0x100,
    kPageHasEmbeddedData = 0x200,
    kPageOwnsEmbeddedData = 0x400,
    kPageOwnsDib = 0x800,
};

struct ImagePage {
    ImagePage() { std::memset(&info, 0, sizeof(info)); }
    ImagePage(const ImagePage&) = delete;
    ImagePage& operator=(const ImagePage&) = delete;
    ~ImagePage();

    LONG decodedWidth = 0;
    LONG decodedHeight = 0;
    LONG decodedBitsPerPixel = 0;
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
    DWORD flags = 0;
    int rotation = 0;
    Metadata* metadata = nullptr;
    EmbeddedDataList* embedded = nullptr;
    IdpPageInfo info;
    Dib* dib = nullptr;
};
void DeleteImagePage(ImagePage* page);

// 1 when an enabled decoder lists the extension after the path's last "."; 0 without one.
int IsDecodablePath(PlugInManager& manager, const char* path);

// The file opens as a picture with a display width, through a decoder other than the media
// plug-in (whose files are films and sounds).
bool IsStillImageFile(PlugInManager& manager, const char* path);

struct DecodeOptions {
    int targetWidth = 0;
    int targetHeight = 0;
    int targetDepth = 24;
    int dither = 1;
    double gamma = 1.0;
    int topDown = 0;
    int preciseScaling = 0;
    int forcedReduction = 0;
    int allPages = 0;
    int rasterise = 1;
    int targetArea = 0;
    int supersample = 1;
    int decoderOption = 1;
    IdpProgressCallback progress = nullptr;
    void* progressContext = nullptr;
    int decoderRequest = 0;
    COLORREF background = RGB(255, 255, 255); // what transparent parts of a page are put over
};

// A page of (w, h) fitted into the box (a side of 0 takes the page's): never enlarged, each
// side at least 1.
void FitPageIntoBox(int boxWidth, int boxHeight, int width, int height, int* outWidth, int* outHeight);
// A scalable page fitted to about area pixels.
void FitPageToArea(int area, int width, int height, int* outWidth, int* outHeight);

// The state of one Image and every operation on it (the Image class below is the handle its
// users hold).
class ImageCore {
public:
    ImageCore(PlugInManager& manager, ImageSource* source, bool ownsSource);
    ImageCore(const ImageCore&) = delete;
    ImageCore& operator=(const ImageCore&) = delete;
    ~ImageCore();

    // Opens the source and its decoder and reads the information; 0 or the result code. The
    // handle stays open until Close: a decode started meanwhile uses it instead of reading the
    // file again.
    int Open();
    int Close();
    int CanOpen();
    int ReadPageInfo(int n);
    int LoadAllPageInfo();
    int SetCurrentPage(int n);
    int GetCurrentPage() const { return currentPage_.load(); }
    void Reset(bool forget);
    int GetLastResult() const { return lastResult_; }
    ID_PlugIn* GetDecoder() const { return decoder_; }
    PlugInManager& GetManager() const { return manager_; }
    bool IsOpen() const { return handle_ != nullptr; }

    DWORD GetFormatCode();
    DWORD GetInfoFlags();
    int GetPageCount();
    bool IsAnimation() { return (GetInfoFlags() & 0x2) != 0; }
    bool IsPlayable() { return (GetInfoFlags() & 0x1) != 0; }
    bool HasAudio();
    bool HasColorProfile();
    LONG GetDisplayWidth(int n);
    LONG GetDisplayHeight(int n);
    LONG GetPageWidth(int n);
    LONG GetPageHeight(int n);
    int GetPageBitsPerPixel(int n);
    int GetPageDecodedBitsPerPixel(int n);
    bool IsPageGrey(int n);
    bool IsPageDeep(int n);

    // The records the page table holds now; safe beside a decode on another thread, unlike
    // GetPageCount, which may open the image.
    int GetPageTableCount() const;
    // The page records; a page below 0 is the current page. The pointer stays valid while the
    // page exists (see the class comment).
    ImagePage* GetPage(int n);
    HBITMAP GetPageBitmap(int n);
    HPALETTE GetPagePalette(int n);
    Dib* GetPageDib(int n);
    HBITMAP TakePageBitmap(int n);
    Dib* TakePageDib(int n);
    bool IsPageReady(int n);
    bool IsPageAtFullSize(int n);
    void FreePage(int n);
    int SetFromDib(Dib* dib, int pageWidth = 0, int pageHeight = 0);
    // Existing page n shows the picture from now on, made as SetFromDib makes it (a deep
    // picture kept without ownership); the other pages and the page count stay. 0 when there
    // is no such page or no picture.
    int SetPageFromDib(int n, Dib* dib);
    // A bitmap made from the page's deep Dib when the page has none; 1 when one was made.
    int BuildPageBitmap(int n);
    // Turns the current page's bitmap by 90, 180 or 270 degrees; 1, or 0 without a result.
    int RotatePage(int angle);
    int GetPageRotation();
    double GetDecodedScale(int n);
    double GetDecodedScaleX(int n);

    int Decode(const DecodeOptions& options);
    int StartDecode(const DecodeOptions& options);
    int DecodeStep(int n, std::vector<RECT>* rects);
    bool IsComplete();
    int GetProgress();
    RECT GetDecodedRect();
    int TakeRenderedPage(bool keepIncomplete);
    bool HasRenderer() const { return renderer_ != nullptr; }
    DWORD GetDecodeTime() const { return renderer_ ? 0 : decodeTime_; }

    // The page's copies of what the decoder describes, owned by the page (asked of the decoder
    // once); null when the page has none. The Take forms leave them to the caller.
    Metadata* GetPageMetadata(int n);
    Metadata* TakePageMetadata(int n);
    EmbeddedDataList* GetPageEmbeddedData(int n);
    EmbeddedDataList* TakePageEmbeddedData(int n);

    int GetAudio(const char* destination);
    bool HasSameSource(ImageCore& other);
    LONG GetLastErrorText(HINSTANCE instance, char* text, int size);
    std::string GetFormatName();
    std::string GetColorDescription();

    const char* GetSourceName();
    void LoadPageInfo();
    // 1 when the decoder wrote the profile; a decoder without profiles gives last result -16.
    bool GetColorProfile(const char* targetPath);

private:
    int PageIndex(int n) const { return n < 0 ? currentPage_.load() : n; }
    ImagePage* PageLocked(int n) const;
    void ReadInfoIfNeeded();
    RenderParams MakeParams(const DecodeOptions& options, int page, bool decoderRequest);
    void StoreDecodedPage(ImagePage* page, bool own, bool complete);
    int PreparePage();
    void FreePageLocked(ImagePage* page);
    void DropRenderer();
    template <typename Kind> typename Kind::Object* GetPageData(int n);
    template <typename Kind> typename Kind::Object* TakePageData(int n);
    void StartClock();
    void StopClock();

    PlugInManager& manager_;
    ImageSource* source_ = nullptr;
    bool ownsSource_ = false;
    ID_PlugIn* decoder_ = nullptr;
    LvxImageHandle handle_ = nullptr;
    IdpImageInfo info_{};
    IdpOpenRecord record_{};
    std::unique_ptr<ImageRenderer> renderer_;
    bool allPagesRead_ = false;
    std::unique_ptr<DecodeOptions> progressive_;
    std::chrono::steady_clock::time_point started_{};
    bool clockRunning_ = false;
    DWORD decodeTime_ = 0;
    int lastResult_ = 0;
    // Moved on by an all-pages decode on its thread while the view reads it (under pagesLock_
    // there, so that it moves together with the table).
    std::atomic<int> currentPage_{0};

    mutable std::mutex pagesLock_;
    Table<ImagePage> pages_;
};

// The picture as its users hold it: a handle on its shared state. A thread that may be given
// up on while it is inside the decoder (the image view's decode thread) holds the state
// itself (ShareCore), so the decoder handle, the source, the renderer's buffers and the pages
// it works on stay alive until it returns, whatever becomes of the image meanwhile; the image
// then leaves that state to the thread (GiveUpCore) and starts afresh. Every other operation
// is the state's own.
class Image : public ColorProfileSource {
public:
    Image(PlugInManager& manager, const char* path);
    Image(PlugInManager& manager, ImageSource* source, bool ownsSource);
    static std::unique_ptr<Image> ImageFromMemory(PlugInManager& manager, const char* label, const void* data,
                                                  std::uint64_t size);
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image() override;

    // The state, for a thread that drives it in the image's place (see the class comment).
    std::shared_ptr<ImageCore> ShareCore() const { return core_; }
    // Leaves the state to the threads that share it and goes on with a new one without a
    // source: the image holds no pages and decodes nothing more. For a picture whose decode
    // was given up inside its decoder. On the thread that owns the image, while no other
    // thread uses the image itself.
    void GiveUpCore();

    int Open() { return core_->Open(); }
    int Close() { return core_->Close(); }
    int CanOpen() { return core_->CanOpen(); }
    int ReadPageInfo(int n) { return core_->ReadPageInfo(n); }
    int LoadAllPageInfo() { return core_->LoadAllPageInfo(); }
    int SetCurrentPage(int n) { return core_->SetCurrentPage(n); }
    int GetCurrentPage() const { return core_->GetCurrentPage(); }
    void Reset(bool forget) { core_->Reset(forget); }
    int GetLastResult() const { return core_->GetLastResult(); }
    ID_PlugIn* GetDecoder() const { return core_->GetDecoder(); }
    PlugInManager& GetManager() const { return core_->GetManager(); }
    bool IsOpen() const { return core_->IsOpen(); }

    DWORD GetFormatCode() { return core_->GetFormatCode(); }
    DWORD GetInfoFlags() { return core_->GetInfoFlags(); }
    int GetPageCount() { return core_->GetPageCount(); }
    bool IsAnimation() { return core_->IsAnimation(); }
    bool IsPlayable() { return core_->IsPlayable(); }
    bool HasAudio() { return core_->HasAudio(); }
    bool HasColorProfile() override { return core_->HasColorProfile(); }
    LONG GetDisplayWidth(int n) { return core_->GetDisplayWidth(n); }
    LONG GetDisplayHeight(int n) { return core_->GetDisplayHeight(n); }
    LONG GetPageWidth(int n) { return core_->GetPageWidth(n); }
    LONG GetPageHeight(int n) { return core_->GetPageHeight(n); }
    int GetPageBitsPerPixel(int n) { return core_->GetPageBitsPerPixel(n); }
    int GetPageDecodedBitsPerPixel(int n) { return core_->GetPageDecodedBitsPerPixel(n); }
    bool IsPageGrey(int n) { return core_->IsPageGrey(n); }
    bool IsPageDeep(int n) { return core_->IsPageDeep(n); }

    int GetPageTableCount() const { return core_->GetPageTableCount(); }
    ImagePage* GetPage(int n) { return core_->GetPage(n); }
    HBITMAP GetPageBitmap(int n) { return core_->GetPageBitmap(n); }
    HPALETTE GetPagePalette(int n) { return core_->GetPagePalette(n); }
    Dib* GetPageDib(int n) { return core_->GetPageDib(n); }
    HBITMAP TakePageBitmap(int n) { return core_->TakePageBitmap(n); }
    Dib* TakePageDib(int n) { return core_->TakePageDib(n); }
    bool IsPageReady(int n) { return core_->IsPageReady(n); }
    bool IsPageAtFullSize(int n) { return core_->IsPageAtFullSize(n); }
    void FreePage(int n) { core_->FreePage(n); }
    int SetFromDib(Dib* dib, int pageWidth = 0, int pageHeight = 0)
    {
        return core_->SetFromDib(dib, pageWidth, pageHeight);
    }
    int SetPageFromDib(int n, Dib* dib) { return core_->SetPageFromDib(n, dib); }
    int BuildPageBitmap(int n) { return core_->BuildPageBitmap(n); }
    int RotatePage(int angle) { return core_->RotatePage(angle); }
    int GetPageRotation() { return core_->GetPageRotation(); }
    double GetDecodedScale(int n) { return core_->GetDecodedScale(n); }
    double GetDecodedScaleX(int n) { return core_->GetDecodedScaleX(n); }

    int Decode(const DecodeOptions& options) { return core_->Decode(options); }
    int StartDecode(const DecodeOptions& options) { return core_->StartDecode(options); }
    int DecodeStep(int n, std::vector<RECT>* rects) { return core_->DecodeStep(n, rects); }
    bool IsComplete() { return core_->IsComplete(); }
    int GetProgress() { return core_->GetProgress(); }
    RECT GetDecodedRect() { return core_->GetDecodedRect(); }
    int TakeRenderedPage(bool keepIncomplete) { return core_->TakeRenderedPage(keepIncomplete); }
    bool HasRenderer() const { return core_->HasRenderer(); }
    DWORD GetDecodeTime() const { return core_->GetDecodeTime(); }

    Metadata* GetPageMetadata(int n) { return core_->GetPageMetadata(n); }
    Metadata* TakePageMetadata(int n) { return core_->TakePageMetadata(n); }
    EmbeddedDataList* GetPageEmbeddedData(int n) { return core_->GetPageEmbeddedData(n); }
    EmbeddedDataList* TakePageEmbeddedData(int n) { return core_->TakePageEmbeddedData(n); }

    int GetAudio(const char* destination) { return core_->GetAudio(destination); }
    bool HasSameSource(Image& other) { return core_->HasSameSource(*other.core_); }
    LONG GetLastErrorText(HINSTANCE instance, char* text, int size)
    {
        return core_->GetLastErrorText(instance, text, size);
    }
    std::string GetFormatName() { return core_->GetFormatName(); }
    std::string GetColorDescription() { return core_->GetColorDescription(); }

    // ColorProfileSource
    const char* GetSourceName() override { return core_->GetSourceName(); }
    bool IsPageReady() override { return core_->IsPageReady(-1); }
    void LoadPageInfo() override { core_->LoadPageInfo(); }
    bool GetColorProfile(const char* targetPath) override { return core_->GetColorProfile(targetPath); }

private:
    std::shared_ptr<ImageCore> core_;
};

// The decoded current page as a Dib of its own: the page's deep Dib when it has one, else its
// bitmap taken over whole (a copy would hold the picture twice while the page still has it), or
// copied out when it is no DIB section. Null when the page has neither.
Dib* TakeDecodedPage(Image& image);
