#pragma once
// What the movie tests share: the fixture JPEG files, a tag list with its movie, writing a
// movie to a private folder and reading it back with the test support's own SWF reader.

#include "creators/flash/FlashMovie.h"
#include "testsupport/SwfWalker.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace flashtest {

inline std::string DataFile(const std::string& name)
{
    return std::string(LUMVEX_TEST_DATA_DIR) + "/" + name;
}

// A picture record of a fixture file as the album build fills it.
inline FlashPicture Picture(const std::string& path, int width, int height)
{
    FlashPicture picture;
    picture.width = static_cast<std::uint16_t>(width);
    picture.height = static_cast<std::uint16_t>(height);
    picture.length = static_cast<std::uint32_t>(std::filesystem::file_size(path));
    picture.path = path;
    return picture;
}

inline FlashPicture SmallPicture()
{
    return Picture(DataFile("small-64x48.jpg"), 64, 48);
}

inline FlashPicture WidePicture()
{
    return Picture(DataFile("wide-100x50.jpg"), 100, 50);
}

// The bytes one tag writes.
inline std::vector<std::uint8_t> TagBytes(const FlashTag& tag)
{
    FlashBuffer out;
    tag.Write(out);
    EXPECT_FALSE(out.Overflowed());
    return std::vector<std::uint8_t>(out.Bytes(), out.Bytes() + out.Length());
}

// ffprobe's word on a movie: it must read it without an error.
inline std::string ProbeStreams(const std::string& path)
{
    testsupport::ToolAnswer answer = testsupport::RunToolAnswer({"ffprobe", "-v", "error", "-show_streams", path});
    EXPECT_EQ(answer.status, 0) << answer.output;
    EXPECT_EQ(answer.output.find("rror"), std::string::npos) << answer.output;
    return answer.output;
}

// A tag list and its movie on a stage, written into a private folder.
class MovieFixture : public ::testing::Test {
protected:
    void SetUp() override { ResetFlashCharacterIds(); }

    bool Write(const std::string& name = "movie.swf")
    {
        path_ = folder_.file(name);
        const bool written = tags_.WriteFile(path_, movie_.Width() * 20, movie_.Height() * 20,
                                             static_cast<int>(movie_.FramesPerSecond()));
        // ffprobe finds no stream, and says so, in a movie without a picture.
        if (written && movie_.PictureCount() > 0)
            ProbeStreams(path_);
        return written;
    }
    testsupport::SwfFile Read() const { return testsupport::ReadSwfFile(path_); }

    testsupport::TempDir folder_;
    FlashTagList tags_;
    FlashMovie movie_{&tags_};
    std::string path_;
};

} // namespace flashtest
