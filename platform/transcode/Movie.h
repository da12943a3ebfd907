#pragma once
// Frame-by-frame access to a movie and the writing of an AVI file from frames and PCM sound,
// for conversions that hand every frame to their caller. Frames are 24-bit bottom-up pictures
// (DIB rows, blue first, each row padded to 4 bytes); sound is interleaved PCM, unsigned 8-bit
// or signed 16-bit little-endian.
//
// Every size and count read from the source is checked before a buffer is sized by it; a
// decoded frame of another size than the stream declared is scaled into the declared size.
//
// Threads: one object is used by one thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace transcode {

class MovieReader {
public:
    MovieReader();
    ~MovieReader();
    MovieReader(const MovieReader&) = delete;
    MovieReader& operator=(const MovieReader&) = delete;

    // False when the file is not media or its declared sizes are out of bounds.
    bool Open(const std::string& path);

    bool HasVideo() const;
    bool HasSound() const;
    std::int64_t DurationUs() const;
    int Width() const;
    int Height() const;
    std::int64_t FrameCount() const;
    double FrameRate() const;  // frames over the movie's length
    // Bytes of one frame (rows padded to 4).
    std::int64_t FrameBytes() const;

    int Channels() const;
    int SampleRate() const;
    int BitsPerSample() const;  // 8 for sources of 8 bits or less, else 16
    std::int64_t SoundFrames() const;  // sample frames over the movie's length

    // Decodes the next frame into destination (FrameBytes() bytes); false, destination
    // untouched, when no frame could be read.
    bool ReadFrame(std::uint8_t* destination);
    // The next stretch of sound as PCM (may be empty while the decoder fills); false at the end.
    bool ReadSound(std::vector<std::uint8_t>* pcm, std::int64_t* frames);
    // What the converter still holds once the sound ended.
    bool FlushSound(std::vector<std::uint8_t>* pcm, std::int64_t* frames);

private:
    struct State;
    std::unique_ptr<State> state_;
};

class AviWriter {
public:
    AviWriter();
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // The FFmpeg encoder a four-character compressor code stands for ("divx": MPEG-4 with the
    // tag DIVX, "cvid": Cinepak), empty when none is available here.
    static std::string EncoderFor(const std::string& fourcc);

    // The file and its video stream at rate/scale frames per second. A 0 × 0 size gives an
    // empty video stream (a movie with sound only). False when the code has no encoder or the
    // file cannot be made.
    bool Create(const std::string& path, const std::string& fourcc, int width, int height, std::int64_t rate,
                std::int64_t scale);
    // A PCM sound stream after the video stream.
    bool AddSound(int channels, int sampleRate, int bitsPerSample);
    // Writes the header; streams are added before.
    bool Begin();
    // Writes in the order called (sound and video need not interleave).
    bool WriteSound(const std::uint8_t* pcm, std::int64_t bytes, std::int64_t firstFrame);
    bool WriteFrame(const std::uint8_t* dib, std::int64_t index);
    // Flushes the encoder and writes the index; the file is complete only after this.
    bool Close();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace transcode
