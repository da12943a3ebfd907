#pragma once
// One slide of a slide show: a page of a picture, or a video. A slide knows where its picture
// comes from (a file, or an image provider), its page, background colour, header and footer
// captions, the transitions it may use when the show changes away from it, and its audio (the
// picture's embedded audio copied to a temporary file, or a companion ".wav" beside it). It draws
// itself at the show's size; its decoded picture exists only while it is drawn.
//
// The random choices (the first transition of a slide, the random showing order) use the C
// run-time sequence seeded with the current time in seconds; tests may set the seed's source.
//
// Threads: one thread at a time (the show's user-interface thread).

#include "platform/base/Random.h"
#include "platform/base/Types.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/SystemLook.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Image;
class PlugInManager;

// Where a slide takes its picture from instead of a file. The provider keeps the image.
class CImageSrc {
public:
    virtual ~CImageSrc() = default;
    virtual Image* GetImage() = 0;
    virtual void ReleaseImage(Image* image) {}
};

// The seed of the showing order and of the transition choice: the current time in seconds,
// unless a source is set (null restores the clock).
UINT SlideShowSeed();
void SetSlideShowSeedSource(std::function<UINT()> source);

// One caption of a slide: opaque background, colours, alignment (0 left, 1 centre, 2 right) and
// font.
struct SlideCaption {
    std::string text;
    int opaque = 0;
    COLORREF textColour = 0;
    COLORREF backColour = 0;
    int alignment = 0;
    LOGFONT font{};
};

class CSlideItem {
public:
    CSlideItem(PlugInManager& manager, std::string path);
    explicit CSlideItem(CImageSrc* provider);
    CSlideItem(const CSlideItem&) = delete;
    CSlideItem& operator=(const CSlideItem&) = delete;
    ~CSlideItem();

    void SetHeader(int opaque, const std::string& text, COLORREF backColour, int alignment);
    void SetHeaderFont(const LOGFONT& font, COLORREF textColour);
    void SetFooter(int opaque, const std::string& text, COLORREF backColour, int alignment);
    void SetFooterFont(const LOGFONT& font, COLORREF textColour);
    const SlideCaption& GetHeader() const { return header_; }
    const SlideCaption& GetFooter() const { return footer_; }

    // One transition (-1: none); the cursor starts anew.
    void SetTransition(int index);
    // The list, with the cursor at start when it lies in the list, else none (-1).
    void SetTransitions(const std::vector<int>& indices, int start);
    const std::vector<int>& GetTransitions() const { return transitions_; }
    // The transition of the change away from this slide, -1 for none: a random first one, then
    // the following ones in list order.
    int ChooseTransition();
    // -1 when the slide has no transition (the show asks nothing more of the answer).
    int PeekTransition();

    // Draws the slide into r: background, picture (fitted, or stretched to fill), captions.
    int Render(const RECT& r, HDC dc, int stretch);
    // Hands the decoded picture back to its provider, or deletes it.
    int ReleaseImage();
    // The file that holds the slide's audio, "" when it has none.
    std::string GetAudioFile();

    const std::string& GetPath() const { return path_; }
    void SetIsPicture(int isPicture) { isPicture_ = isPicture; }
    int IsPicture() const { return isPicture_; }
    void SetBackgroundColour(COLORREF colour) { background_ = colour; }
    COLORREF GetBackgroundColour() const { return background_; }
    void SetPage(int page) { page_ = page; }
    int GetPage() const { return page_; }
    void SetGamma(double gamma) { gamma_ = gamma; }
    double GetGamma() const { return gamma_; }

private:
    Image* AcquireImage();
    void ReleaseAcquired(Image* image);
    void DrawCaption(HDC dc, const RECT& r, const SlideCaption& caption, bool footer) const;

    PlugInManager* manager_ = nullptr;
    std::string path_;
    CImageSrc* provider_ = nullptr;
    std::string audioFile_;
    int deleteAudioFile_ = 1;
    SlideCaption header_;
    SlideCaption footer_;
    int isPicture_ = 1;
    Image* image_ = nullptr;
    COLORREF background_;
    int page_ = 0;
    int transitionCursor_ = -1;
    double gamma_ = 1.0;
    std::vector<int> transitions_;
    CrtRandom random_;
};

// The picture rectangle of a w x h picture in a box of boxWidth x boxHeight (from the box's
// origin): with stretch scaled by min(box / picture) both ways (small pictures grow too), then
// shrunk the same way when still larger than the box, each side rounded and at least 1; centred.
RECT FitSlidePicture(int boxWidth, int boxHeight, int w, int h, bool stretch);
