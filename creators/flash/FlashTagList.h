#pragma once
// The tags of one movie in file order, and the writer of the movie file: the 29-byte header
// of an uncompressed SWF 4 file, the tags, the End tag.
//
// Threads: the album build's thread only.

#include "creators/flash/FlashTags.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FlashTagList {
public:
    void AddTag(std::unique_ptr<FlashTag> tag);
    std::uint32_t FrameCount() const { return frameCount_; }
    const std::vector<std::unique_ptr<FlashTag>>& Tags() const { return tags_; }

    // Writes the movie. The file appears under its name only when it is whole: false, and no
    // file, when it cannot be made, when a JPEG file cannot be read in full, or when a size,
    // count or id of the movie does not fit its field. The character ids start again at 1
    // after a written movie.
    bool WriteFile(const std::string& path, int widthTwips, int heightTwips, int rate) const;

private:
    FlashBuffer MainBuffer() const;
    FlashBuffer Header(std::uint64_t fileLength, int widthTwips, int heightTwips, int rate) const;

    std::uint32_t frameCount_ = 0;
    std::vector<std::unique_ptr<FlashTag>> tags_;
};
