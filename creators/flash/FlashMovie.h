#pragma once
// The stage under construction that the transitions and the slide show draw into: its size,
// frame rate, background colour and stretch flag, the pictures defined so far, and the tag
// list that receives every tag.
//
// Threads: the album build's thread only.

#include "creators/flash/FlashTagList.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// One picture of a movie: a JPEG file made beforehand, and its size in pixels.
struct FlashPicture {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t length = 0;
    int transitionKind = 0;
    std::string path;
    int bitmapId = 0;

    bool IsValid() const { return width != 0 && height != 0 && length > 0 && !path.empty(); }
};

class FlashMovie {
public:
    explicit FlashMovie(FlashTagList* tagList) : tagList_(tagList) {}

    // A null tag is ignored.
    void AddTag(std::unique_ptr<FlashTag> tag);
    void AddShowFrame();
    // Stores the colour and adds its SetBackgroundColor tag at once.
    void SetBackgroundColor(int red, int green, int blue);
    std::uint32_t GetBackgroundColor() const { return background_; }
    bool GetStretch() const { return stretch_; }
    void SetStretch(bool stretch) { stretch_ = stretch; }

    // Defines the picture's bitmap and picture shape; the shape's id names the picture.
    int DefinePicture(FlashPicture picture);
    // The record of an id DefinePicture returned.
    const FlashPicture& GetPicture(int shapeId) const { return pictures_.at(shapeId); }
    int PictureCount() const { return static_cast<int>(pictures_.size()); }

    // "SLIDE" and the number, kept within the pictures defined.
    std::string LabelName(int number) const;
    // Sets the movie variables "prev" and "next" to the labels of the neighbouring slides and
    // labels the frame with the slide's own.
    void AddSlideLabel(int prev, int next, int label);

    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetSize(int width, int height);
    double FramesPerSecond() const { return framesPerSecond_; }
    void SetFramesPerSecond(double fps) { framesPerSecond_ = fps; }

private:
    std::map<int, FlashPicture> pictures_;
    int width_ = 400;
    int height_ = 400;
    bool stretch_ = false;
    double framesPerSecond_ = 30.0;
    std::uint32_t background_ = 0;
    FlashTagList* tagList_;
};

// The bitmap fills every picture shape and picture part carries: an unused bitmap id 4095 at
// scale 10, then the picture's bitmap at scale 20 (one bitmap pixel to a pixel).
void AddPictureFills(FlashShape& shape, int bitmapId);
// A rectangle drawn with fill 1 or 2, from (x + w, y + h) round anticlockwise; in twips.
void AddRectangleRecords(FlashShape& shape, int fillStyle, int x, int y, int w, int h);
