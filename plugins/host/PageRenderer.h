#pragma once
// ImageRenderer: turns one page of an opened picture into a DIB section of the requested size
// and depth with its palette, or into a deep-colour Dib. Decode asks the decoder for the whole
// page at once; Start and Step run the decoder band by band and place each delivered row
// straight into the output bitmap, scaled, gamma-corrected and colour-reduced on the way. A
// decoder that cannot decode band by band is served from one whole-page decode whose rows are
// handed out from the bottom, one per band. Progress counts in hundredths of a percent.
//
// A page of 32 bits per pixel carries alpha (blue, green, red, alpha, not premultiplied): its
// rows are put over the background colour of the request as they arrive, in either decode, so
// that what follows (scaling, reduction, the output bitmap) works on opaque 24-bit rows.
//
// Threads: one thread at a time (the caller of Decode, or the decode thread for Start and
// Step). Another thread may paint the output bitmap while rows arrive: a row is written
// completely before a rectangle that contains it is reported.

#include "imaging/Dib.h"
#include "imaging/Quantize.h"
#include "imaging/Scaler.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <memory>
#include <vector>

class ID_PlugIn;

// The decoders' deep pages are read as the imaging library's deep DIBs.
static_assert(BI_GREY16 == LVX_DIB_GREY16 && BI_DEEP_RGB == LVX_DIB_DEEP_RGB);
// The imaging library's pixel-format codes are the encoders'.
constexpr bool SamePixelFormat(PixelFormat ours, int theirs)
{
    return ours == theirs;
}
static_assert(SamePixelFormat(PF_RGB555, LVX_PF_RGB555) && SamePixelFormat(PF_RGB24, LVX_PF_RGB24) &&
              SamePixelFormat(PF_RGB48, LVX_PF_RGB48) && SamePixelFormat(PF_GREY1, LVX_PF_GREY1) &&
              SamePixelFormat(PF_GREY4, LVX_PF_GREY4) && SamePixelFormat(PF_GREY8, LVX_PF_GREY8) &&
              SamePixelFormat(PF_GREY16, LVX_PF_GREY16) && SamePixelFormat(PF_PALETTE1, LVX_PF_PALETTE1) &&
              SamePixelFormat(PF_PALETTE4, LVX_PF_PALETTE4) && SamePixelFormat(PF_PALETTE8, LVX_PF_PALETTE8));

enum : DWORD {
    kRenderTopDown = 0x1,
    kRenderForcedReduction = 0x2,
    kRenderRasterise = 0x4,
    kRenderPrecise = 0x8,
    kRenderSupersample = 0x10,
};

struct RenderParams {
    int page = 0;
    int width = 0;
    int height = 0;
    int depth = 24;
    int dither = 1;
    double gamma = 1.0;
    DWORD flags = kRenderSupersample;
    int decoderOption = 1;
    IdpProgressCallback progress = nullptr;
    void* progressContext = nullptr;
    int decoderRequest = 0;
    COLORREF background = RGB(255, 255, 255); // under the transparent parts of a page
};

class ImageRenderer {
public:
    ImageRenderer(ID_PlugIn* decoder, LvxImageHandle handle);
    ImageRenderer(const ImageRenderer&) = delete;
    ImageRenderer& operator=(const ImageRenderer&) = delete;
    ~ImageRenderer();

    // The decoder's result, or -1 when nothing could be produced.
    LONG Decode(const RenderParams& params);
    // 0 when ready to step; a decoder error, -1, -3 (dither mode impossible for the depth) or
    // -10 (no output bitmap).
    LONG Start(const RenderParams& params);
    // At most n bands; the rectangles of the output that changed are appended to rects.
    LONG Step(int n, std::vector<RECT>* rects);
    int GetProgress(bool allPages) const;
    RECT GetValidRect() const { return valid_; }
    HBITMAP TakeBitmap(bool giveUp);
    HPALETTE TakePalette(bool giveUp);
    void Reset();

    // The deep result (16 bits per channel or 16-bit grey), owned by the renderer until taken.
    Dib* TakeDeepDib();
    bool HasDeepDib() const { return deep_ != nullptr; }

private:
    IdpDecodeParams BuildDecoderParams(DWORD decoderFlags) const;
    LONG StartFromWholePage();
    LONG NextWholePageRow(IdpDecodeStep* step);
    LONG FinishWholePage(Dib& dib, void** block, std::size_t blockSize);
    LONG MakeOutputFrom(Dib& dib, void** block, std::size_t blockSize);
    LONG CreateOutput(int signedDepth);
    bool OfferRows(const IdpPageInfo& page, IdpDecodeParams* decoderParams);
    void DropOutput();
    bool IsColumns() const;
    int LineLength(bool output) const;
    int LineCount(bool output) const;
    bool StoreBand(const IdpDecodeStep& step, std::vector<RECT>* rects);
    void ExpandLine(const BYTE* source, BYTE* destination, int pixels) const;
    const BYTE* OpaqueLine(const BYTE* source);
    const BYTE* PrepareLine(const BYTE* source, bool scaled);
    void StoreScaledLine(bool reversed);
    void WriteLine(const BYTE* line, int index);
    BYTE* OutputRow(int pictureRow) const;
    void ReportLines(int firstNew, std::vector<RECT>* rects);
    void BuildOptimisedPalette();
    void MapRow();
    void SetPalette(const RGBQUAD* colors, int count);

    ID_PlugIn* decoder_;
    LvxImageHandle handle_;
    RenderParams params_;
    IdpDecodeStartInfo start_{};
    bool pluginSteps_ = false;

    HBITMAP bitmap_ = nullptr;
    BYTE* bits_ = nullptr;
    bool ownsBitmap_ = false;
    HPALETTE palette_ = nullptr;
    bool ownsPalette_ = false;
    BITMAPINFOHEADER header_{};
    RGBQUAD colors_[256] = {};
    int colorCount_ = 0;
    DWORD stride_ = 0;

    Dib whole_; // the fallback's decoded page
    int nextWholeRow_ = 0;

    Dib trueColour_; // the two-pass true-colour copy
    std::unique_ptr<MedianCutQuantizer> paletteBuilder_;
    std::unique_ptr<ColorQuantizer> reducer_;
    bool to555_ = false; // depth 16 without dithering: plain truncation to 5-5-5
    std::unique_ptr<GammaTable> gamma_;
    bool scaling_ = false;
    bool greyRows_ = false;
    int lineDepth_ = 24; // bits per pixel of a delivered line once put over the background
    int rowDepth_ = 24;  // bits per pixel of the rows that reach the output stage
    int outputDepth_ = 24;
    std::unique_ptr<ImageScaler> rowScaler_;
    std::vector<BYTE> opaque_;
    std::vector<BYTE> scaled_;
    std::vector<BYTE> expanded_;
    std::vector<BYTE> work_;
    std::vector<BYTE> reduced_;

    int pageCount_ = 1;
    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
    int outWidth_ = 0;
    int outHeight_ = 0;
    int rowsStored_ = 0;
    RECT valid_{};
    int mode_ = 1;
    int phase_ = 1;
    int rowsMeasure_ = 0;
    int pagesMeasure_ = 0;
    int rowsMapped_ = 0;

    Dib* deep_ = nullptr;
};
