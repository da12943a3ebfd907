#pragma once
// The image filters of the editing pages: objects that live as long as their page and keep the
// intermediate pictures of the page's current source (a blurred copy, an edge picture, the
// hue-saturation-lightness values of every pixel) between applications, so that moving a slider
// that does not change them re-runs only the last step.
//
// Before every application the page says with SetSameSource whether its source is still the
// same picture at the same preview scale and format. The caches serve only an application made
// right after SetSameSource(true) on a source of their size and format; any other application
// drops them first, so a filter used without that call (a batch run, the final full-size
// picture) never reuses values of another picture. The HSL cache takes 12 bytes per pixel: it is
// meant for the page's preview source.
//
// Threads: an object belongs to its page, on the user-interface thread.

#include "imaging/Convolution.h"
#include "imaging/Dib.h"

#include <memory>
#include <vector>

class CImageFilter {
public:
    CImageFilter() = default;
    CImageFilter(const CImageFilter&) = delete;
    CImageFilter& operator=(const CImageFilter&) = delete;
    virtual ~CImageFilter();

    // True keeps the caches for the next application; false releases them.
    virtual void SetSameSource(bool same);
    // How many edge pictures the filter has made, cached ones not counted again.
    int EdgeAnalysisCount() const { return edgeAnalyses_; }

protected:
    struct Hsl {
        float hue, saturation, lightness;
    };

    // Sets the current source for one application (dropping caches that may not serve it) and
    // clears it again when the application ends.
    class Application {
    public:
        Application(CImageFilter& filter, const Dib* source);
        ~Application();

    private:
        CImageFilter& filter_;
    };

    // The current source blurred with the radius (cached), or null.
    const Dib* GetBlurred(int radius, ProgressCallback progress, void* context);
    // One triple per pixel of the current source, stored rows in order (cached), or null. 24- and
    // 64-bit sources.
    const Hsl* GetHsl(ProgressCallback progress, void* context);
    // The current source convolved with the preset and made 8-bit grey (cached), or null.
    const Dib* GetEdges(const ConvolutionPreset& preset, ProgressCallback progress, void* context);

    const Dib* source_ = nullptr;

private:
    void ReleaseCaches();
    bool CachesFit(const Dib& source) const;

    struct DibDeleter {
        void operator()(Dib* dib) const { DeleteDib(dib); }
    };
    std::unique_ptr<Dib, DibDeleter> blurred_;
    int blurRadius_ = -99999;
    std::vector<Hsl> hsl_;
    std::unique_ptr<Dib, DibDeleter> edges_;
    int edgePreset_ = -99999;
    ConvolutionPreset edgeKernel_{};
    int edgeAnalyses_ = 0;
    bool keep_ = false;
    // The size and bit count of the source the caches were made from.
    LONG width_ = 0;
    LONG height_ = 0;
    WORD bitCount_ = 0;
};

// The outlines (coloured edges) or topography lines (Laplacian edges) of the posterized blur.
class CContours : public CImageFilter {
public:
    Dib* Apply(const Dib* source, int smoothness, int levels, bool topography, int intensity, COLORREF color,
               ProgressCallback progress, void* context);
};

// Hairs grown from the edges that pass the threshold, fading from their root's mean colour to
// the background.
class CFurryEdges : public CImageFilter {
public:
    Dib* Apply(const Dib* source, int frequency, int threshold, int furLength, const ConvolutionPreset& edgePreset,
               bool ownFurColor, COLORREF furColor, bool ownBackground, COLORREF backgroundColor, int angle,
               int variance, int seed, ProgressCallback progress, void* context);
};

class CUnsharpMask : public CImageFilter {
public:
    Dib* Apply(const Dib* source, int amount, int radius, int threshold, ProgressCallback progress, void* context);
};

// Hue shift (hundredths of a turn), saturation and lightness changes (hundredths) of 24- and
// 64-bit pictures.
class CHSL : public CImageFilter {
public:
    Dib* Apply(const Dib* source, int hue, int saturation, int lightness, ProgressCallback progress, void* context);
};

// The growable array of 32-bit entries of the editing mode's widget tree.
struct GrowBuffer {
    int count = 0;
    int capacity = 0;
    DWORD* storage = nullptr;

    // Count 0 with room for 16 entries; false when memory is short.
    bool Init();
    void Reset();
    void Free();
};
