#include "discs/media/QuickTimeMovies.h"

#include "platform/transcode/Movie.h"
#include "platform/transcode/Transcode.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The compressors tried in order; those with no encoder here are passed over.
const char* const kCompressors[] = {"qorv", "divx", "iv50", "iv32", "cvid"};
constexpr std::int64_t kRateScale = 10000;

std::unique_ptr<transcode::AviWriter> CreateAviVideoStream(const std::string& path, const transcode::MovieReader& movie)
{
    // A movie with sound only still gets its (empty) video stream, at one frame a second.
    const double rate = movie.HasVideo() ? movie.FrameRate() : 1.0;
    const auto streamRate = static_cast<std::int64_t>(rate * kRateScale);
    for (const char* code : kCompressors) {
        auto writer = std::make_unique<transcode::AviWriter>();
        if (writer->Create(path, code, movie.Width(), movie.Height(), streamRate, kRateScale))
            return writer;
    }
    return nullptr;
}

BITMAPINFOHEADER MovieHeader(const transcode::MovieReader& movie)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = movie.Width();
    header.biHeight = movie.Height();
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biSizeImage = static_cast<DWORD>(movie.FrameBytes());
    return header;
}

// All of the sound, before the video.
int WriteSound(transcode::MovieReader& movie, transcode::AviWriter& writer, void* context,
               TranscodeProgressProc progress)
{
    const std::int64_t length = movie.SoundFrames();
    std::vector<std::uint8_t> pcm;
    std::int64_t frames = 0;
    std::int64_t e = 1;
    while (e <= length) {
        if (progress && progress(context, e, length, nullptr, nullptr, 0) == 0)
            return -1;
        if (!movie.ReadSound(&pcm, &frames))
            break;
        if (frames > 0 && !writer.WriteSound(pcm.data(), static_cast<std::int64_t>(pcm.size()), e - 1))
            return -1;
        e += frames;
    }
    if (movie.FlushSound(&pcm, &frames) && frames > 0 && !pcm.empty())
        return writer.WriteSound(pcm.data(), static_cast<std::int64_t>(pcm.size()), e - 1) ? 0 : -1;
    return 0;
}

// A frame that cannot be read repeats the previous one's pixels.
int WriteFrames(transcode::MovieReader& movie, transcode::AviWriter& writer, void* context,
                TranscodeProgressProc progress)
{
    const BITMAPINFOHEADER header = MovieHeader(movie);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(movie.FrameBytes()));
    const std::int64_t count = movie.FrameCount();
    for (std::int64_t i = 0; i < count; ++i) {
        movie.ReadFrame(frame.data());
        if (!writer.WriteFrame(frame.data(), i))
            return -1;
        if (progress && progress(context, i, count, &header, frame.data(), static_cast<std::int32_t>(frame.size())) == 0)
            return -1;
    }
    return 0;
}

int WriteAviFromMovie(transcode::MovieReader& movie, const char* aviPath, void* context,
                      TranscodeProgressProc progress)
{
    std::unique_ptr<transcode::AviWriter> writer = CreateAviVideoStream(aviPath, movie);
    if (!writer)
        return -1;
    if (movie.HasSound() && !writer->AddSound(movie.Channels(), movie.SampleRate(), movie.BitsPerSample()))
        return -1;
    if (!writer->Begin())
        return -1;
    int result = movie.HasSound() ? WriteSound(movie, *writer, context, progress) : 0;
    if (result == 0 && movie.HasVideo())
        result = WriteFrames(movie, *writer, context, progress);
    if (!writer->Close())
        result = -1;
    return result;
}

} // namespace

int ProbeQuickTimeStreams(const char* path)
{
    transcode::MediaInfo info;
    if (!path || !transcode::ProbeMedia(path, &info))
        return -1;
    return (info.hasVideo ? 1 : 0) | (info.hasAudio ? 2 : 0);
}

std::uint32_t GetQuickTimeDurationMs(const char* path)
{
    transcode::MediaInfo info;
    if (!path || !transcode::ProbeMedia(path, &info))
        return 0;
    return static_cast<std::uint32_t>(std::min<std::int64_t>((info.durationUs + 500) / 1000, UINT32_MAX));
}

int ConvertQuickTimeToAvi(const char* moviePath, const char* aviPath, void* context, TranscodeProgressProc progress)
{
    transcode::MovieReader movie;
    if (!moviePath || !aviPath || !movie.Open(moviePath))
        return -1;
    return WriteAviFromMovie(movie, aviPath, context, progress);
}
