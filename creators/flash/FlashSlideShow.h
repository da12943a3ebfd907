#pragma once
// A Flash album as one movie: every picture a slide that begins at a frame labelled "SLIDE<n>",
// which also sets the movie variables "prev" and "next" to the neighbouring slides' labels,
// followed by the transition to the next picture. The optional buttons jump to those labels or
// stop and start the timeline; after the last slide the timeline starts again, or stops when
// repeat is off.
//
// The album build makes one show per Flash build, sets it up, adds its slides and writes it
// once. It owns its tags and movie, not the transitions it is given.
//
// Threads: the album build's thread only.

#include "creators/flash/FlashImageTrans.h"
#include "creators/flash/FlashMovie.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FlashSlideShow {
public:
    enum Order { kAsAdded = 0, kReversed = 1, kRandom = 2 };

    // Sizes above 0 become the stage's; the album options hold both at 2 or more.
    FlashSlideShow(int height, int width);

    // Adds the SetBackgroundColor tag at once: the build calls this first, so it leads the file.
    void SetBackgroundColor(std::uint32_t rgb);
    // 0, 1 or 2; any other value leaves the order as it was.
    void SetDirection(int order);
    void SetFrameRate(int framesPerSecond) { frameRate_ = framesPerSecond; }
    void SetStretch(bool stretch) { movie_.SetStretch(stretch); }

    // The size the build resizes a picture to before it becomes the slide's JPEG; false for a
    // null out pointer or an empty picture.
    bool FitPictureSize(int width, int height, int* outWidth, int* outHeight) const;
    // Defines the picture in the movie at once and adds its slide; a null transition is the cut.
    void AddSlide(const FlashPicture& picture, FlashImageTrans* transition);
    // Orders the slides, writes the timeline and the file: the writer's answer.
    bool Write(const std::string& path);

    bool showButtons = false;
    bool repeat = true;
    bool manualAdvance = false;

    const FlashMovie& Movie() const { return movie_; }

private:
    enum ButtonKind { kPrev, kNext, kStop, kPlay, kPause };
    struct Slide {
        int pictureId;
        FlashImageTrans* transition;
    };

    void OrderSlides();
    void WriteTimeline();
    void AddButtons();
    void AddButton(ButtonKind kind);
    void AddFinalStop();
    double ButtonSize() const;
    int DefineButtonCircle();
    int DefineGlyph(ButtonKind kind);

    std::vector<Slide> slides_;
    std::vector<std::unique_ptr<FlashImageTrans>> ownCuts_;
    FlashTagList tags_;
    FlashMovie movie_{&tags_};
    int frameRate_ = 30;
    int order_ = kAsAdded;
    int height_ = 400;
    int width_ = 400;
};
