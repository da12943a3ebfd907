#pragma once
// The transitions of a Flash album: each writes into the movie everything that happens on the
// stage from the moment the outgoing picture is shown until the incoming one has been shown for
// its display time - placements, moves and removals of display-list depths, the shapes they
// need, and one ShowFrame per frame. Two more kinds serve the slide show itself: the still
// picture of a one-picture album and the stage clip.
//
// Depths: the stage clip 1, pictures and covers 2 to 20; every transition but the still
// picture and the clip removes its depths before it returns.
//
// Threads: the album build's thread only.

#include "creators/flash/FlashMovie.h"

#include <cstdint>
#include <memory>

class FlashImageTrans {
public:
    FlashImageTrans() = default;
    // The album build deletes transitions through this base.
    virtual ~FlashImageTrans() = default;

    // False, and nothing changes, when either time is below 1 second.
    bool SetTimes(int transitionSeconds, int displaySeconds);
    int TransitionSeconds() const { return transitionSeconds_; }
    int DisplaySeconds() const { return displaySeconds_; }

    // The plain cut from picture shape A to picture shape B.
    virtual void Render(int from, int to, FlashMovie& movie);
    virtual std::unique_ptr<FlashImageTrans> Clone() const { return std::make_unique<FlashImageTrans>(*this); }

    // A rectangle w x h pixels in the colour 0x00RRGGBB; its shape id.
    static int DefineCover(int width, int height, std::uint32_t color, FlashMovie& movie);
    // The placement matrix that fits and centres a picture on the stage.
    static FlashMatrix PictureMatrix(int pictureId, const FlashMovie& movie);
    static FlashMatrix PictureMatrixAt(const FlashPicture& picture, const FlashMovie& movie, int dx, int dy);

protected:
    // ceil(fps x display seconds)
    int HoldFrames(const FlashMovie& movie) const;
    // ceil(fps x transition seconds)
    int TransitionFrames(const FlashMovie& movie) const;
    // A part (x, y, w, h) of the picture, in pixels, that keeps its place inside the picture.
    static int DefinePart(const FlashPicture& picture, int x, int y, int width, int height, FlashMovie& movie);

private:
    int transitionSeconds_ = 2;
    int displaySeconds_ = 2;
};

// Fade: the incoming picture's alpha rises while the outgoing one's falls.
class FlashImageAlphaTrans : public FlashImageTrans {
public:
    void Render(int from, int to, FlashMovie& movie) override;
    std::unique_ptr<FlashImageTrans> Clone() const override { return std::make_unique<FlashImageAlphaTrans>(*this); }
};

// Slide: the outgoing picture and a cover slide off to the left and uncover the incoming one.
class FlashImageSlideTrans : public FlashImageTrans {
public:
    void Render(int from, int to, FlashMovie& movie) override;
    // A clone draws with the same cover.
    std::unique_ptr<FlashImageTrans> Clone() const override { return std::make_unique<FlashImageSlideTrans>(*this); }

private:
    int coverId_ = 0;
    bool coverDefined_ = false;
};

// Iris: the outgoing picture splits into quarters that move apart towards the corners.
class FlashImageIrisTrans : public FlashImageTrans {
public:
    void Render(int from, int to, FlashMovie& movie) override;
    std::unique_ptr<FlashImageTrans> Clone() const override { return std::make_unique<FlashImageIrisTrans>(*this); }
    static int DefineQuarter(const FlashPicture& picture, int x, int y, int width, int height, FlashMovie& movie)
    {
        return DefinePart(picture, x, y, width, height, movie);
    }

private:
    bool coverDefined_ = false;
    int coverId_ = 0;
};

// Stretch: the outgoing picture is squeezed to nothing about the stage's centre, then the
// incoming one grows to its full width.
class FlashImageStretchTrans : public FlashImageTrans {
public:
    void Render(int from, int to, FlashMovie& movie) override;
    std::unique_ptr<FlashImageTrans> Clone() const override { return std::make_unique<FlashImageStretchTrans>(*this); }
    // The placement matrix with the shown width multiplied by the factor.
    static FlashMatrix SqueezedMatrix(const FlashPicture& picture, const FlashMovie& movie, double factor);
};

// Doors: the outgoing picture splits down the middle and its halves slide apart.
class FlashImageTransDoors : public FlashImageTrans {
public:
    void Render(int from, int to, FlashMovie& movie) override;
    std::unique_ptr<FlashImageTrans> Clone() const override { return std::make_unique<FlashImageTransDoors>(*this); }
    static int DefineHalf(const FlashPicture& picture, bool right, FlashMovie& movie);
    static FlashMatrix HalfMatrix(const FlashPicture& picture, const FlashMovie& movie, int dx)
    {
        return PictureMatrixAt(picture, movie, dx, 0);
    }
};

// The one picture of a one-picture album, shown in one frame.
class FlashImageStillTrans : public FlashImageTrans {
public:
    void Render(int from, int to, FlashMovie& movie) override;
    std::unique_ptr<FlashImageTrans> Clone() const override { return std::make_unique<FlashImageStillTrans>(*this); }
};

// The stage rectangle as a clip mask over depths 2 to 500.
class FlashImageClipTrans : public FlashImageTrans {
public:
    void Render(int from, int to, FlashMovie& movie) override;
    std::unique_ptr<FlashImageTrans> Clone() const override { return std::make_unique<FlashImageClipTrans>(*this); }
};

// The transition of an album picture's kind: 0 doors, 2 fade, 4 iris, 7 slide, 9 stretch,
// -2 one of those five at random, anything else the cut; both times 2 seconds.
std::unique_ptr<FlashImageTrans> CreateFlashTransition(int kind);
