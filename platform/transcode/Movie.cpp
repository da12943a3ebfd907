#include "platform/transcode/Movie.h"

#include "platform/transcode/FfmpegHandles.h"
#include "platform/transcode/Transcode.h"

#include <algorithm>
#include <cstring>

namespace transcode {

using namespace detail;

namespace {

// More frames than a day at 200 frames a second is not a movie this reads.
constexpr std::int64_t kMaxFrames = std::int64_t{24} * 3600 * 200;
constexpr int kMaxChannels = 8;
constexpr int kMaxSampleRate = 384000;

// One stream of the file read on its own, so that all of the sound can be read before the
// frames without keeping either in memory.
struct StreamReader {
    InputPtr input;
    int index = -1;
    CodecPtr decoder;
    PacketPtr packet{av_packet_alloc()};
    FramePtr frame{av_frame_alloc()};
    bool ended = false;

    bool Open(const std::string& path, AVMediaType type)
    {
        input = OpenInput(path);
        if (!input || !packet || !frame)
            return false;
        index = FindStream(input.get(), type);
        if (index < 0)
            return false;
        for (unsigned i = 0; i < input->nb_streams; ++i)
            if (static_cast<int>(i) != index)
                input->streams[i]->discard = AVDISCARD_ALL;
        decoder = OpenDecoder(input->streams[index]);
        return decoder != nullptr;
    }

    // The next decoded frame in frame; false at the end.
    bool Next()
    {
        for (;;) {
            const int received = avcodec_receive_frame(decoder.get(), frame.get());
            if (received >= 0)
                return true;
            if (received != AVERROR(EAGAIN) || ended)
                return false;
            if (av_read_frame(input.get(), packet.get()) < 0) {
                ended = true;
                avcodec_send_packet(decoder.get(), nullptr);
                continue;
            }
            if (packet->stream_index == index)
                avcodec_send_packet(decoder.get(), packet.get());  // a damaged packet is skipped
            av_packet_unref(packet.get());
        }
    }
};

} // namespace

struct MovieReader::State {
    StreamReader video;
    StreamReader sound;
    bool hasVideo = false;
    bool hasSound = false;
    std::int64_t durationUs = 0;
    int width = 0;
    int height = 0;
    std::int64_t frameCount = 0;
    int channels = 0;
    int sampleRate = 0;
    int bits = 16;
    SwsPtr scaler;
    SwrPtr converter;
};

MovieReader::MovieReader() : state_(std::make_unique<State>()) {}
MovieReader::~MovieReader() = default;

namespace {

std::int64_t CountFrames(const AVStream* stream, std::int64_t durationUs)
{
    if (stream->nb_frames > 0 && stream->nb_frames <= kMaxFrames)
        return stream->nb_frames;
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        return 0;
    const std::int64_t estimate = av_rescale_q(durationUs, AVRational{rate.num, rate.den * 1000000}, AVRational{1, 1});
    return estimate > 0 && estimate <= kMaxFrames ? estimate : 0;
}

} // namespace

bool MovieReader::Open(const std::string& path)
{
    state_ = std::make_unique<State>();
    State& s = *state_;
    InputPtr input = OpenInput(path);
    if (!input)
        return false;
    s.durationUs = input->duration != AV_NOPTS_VALUE && input->duration > 0 ? input->duration : 0;
    if (const int v = FindStream(input.get(), AVMEDIA_TYPE_VIDEO); v >= 0 && s.durationUs > 0) {
        const AVCodecParameters* p = input->streams[v]->codecpar;
        if (!FrameSizeAllowed(p->width, p->height))
            return false;
        s.width = p->width;
        s.height = p->height;
        s.frameCount = CountFrames(input->streams[v], s.durationUs);
        s.hasVideo = s.frameCount > 0 && s.video.Open(path, AVMEDIA_TYPE_VIDEO);
    }
    if (const int a = FindStream(input.get(), AVMEDIA_TYPE_AUDIO); a >= 0) {
        const AVCodecParameters* p = input->streams[a]->codecpar;
        const int channels = p->ch_layout.nb_channels;
        if (channels <= 0 || channels > kMaxChannels || p->sample_rate <= 0 || p->sample_rate > kMaxSampleRate)
            return false;
        s.channels = channels;
        s.sampleRate = p->sample_rate;
        const int sourceBits = p->bits_per_raw_sample > 0 ? p->bits_per_raw_sample : av_get_bits_per_sample(p->codec_id);
        s.bits = sourceBits > 0 && sourceBits <= 8 ? 8 : 16;
        s.hasSound = s.sound.Open(path, AVMEDIA_TYPE_AUDIO);
    }
    return s.hasVideo || s.hasSound;
}

bool MovieReader::HasVideo() const { return state_->hasVideo; }
bool MovieReader::HasSound() const { return state_->hasSound; }
std::int64_t MovieReader::DurationUs() const { return state_->durationUs; }
int MovieReader::Width() const { return state_->hasVideo ? state_->width : 0; }
int MovieReader::Height() const { return state_->hasVideo ? state_->height : 0; }
std::int64_t MovieReader::FrameCount() const { return state_->hasVideo ? state_->frameCount : 0; }
int MovieReader::Channels() const { return state_->channels; }
int MovieReader::SampleRate() const { return state_->sampleRate; }
int MovieReader::BitsPerSample() const { return state_->bits; }

double MovieReader::FrameRate() const
{
    if (!state_->hasVideo || state_->durationUs <= 0)
        return 0;
    return static_cast<double>(state_->frameCount) * 1e6 / static_cast<double>(state_->durationUs);
}

std::int64_t MovieReader::FrameBytes() const
{
    return state_->hasVideo ? DibRowBytes(state_->width) * state_->height : 0;
}

std::int64_t MovieReader::SoundFrames() const
{
    return state_->hasSound ? av_rescale(state_->durationUs, state_->sampleRate, 1000000) : 0;
}

bool MovieReader::ReadFrame(std::uint8_t* destination)
{
    State& s = *state_;
    if (!s.hasVideo || !s.video.Next())
        return false;
    const AVFrame* frame = s.video.frame.get();
    const bool drawable = FrameSizeAllowed(frame->width, frame->height) && frame->format >= 0;
    if (drawable)
        s.scaler.reset(sws_getCachedContext(s.scaler.release(), frame->width, frame->height,
                                            static_cast<AVPixelFormat>(frame->format), s.width, s.height,
                                            AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (drawable && s.scaler) {
        const int rowBytes = static_cast<int>(DibRowBytes(s.width));
        std::uint8_t* rows[4] = {destination + static_cast<std::ptrdiff_t>(rowBytes) * (s.height - 1)};
        int strides[4] = {-rowBytes};
        sws_scale(s.scaler.get(), frame->data, frame->linesize, 0, frame->height, rows, strides);
    }
    av_frame_unref(s.video.frame.get());
    return drawable && s.scaler;
}

namespace {

bool Convert(SwrContext* converter, const AVFrame* frame, int channels, int bits, std::vector<std::uint8_t>* pcm,
             std::int64_t* frames)
{
    const int room = swr_get_out_samples(converter, frame ? frame->nb_samples : 0);
    if (room < 0)
        return false;
    pcm->resize(static_cast<std::size_t>(room) * channels * (bits / 8));
    std::uint8_t* out[1] = {pcm->data()};
    const int made = swr_convert(converter, out, room, frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
                                 frame ? frame->nb_samples : 0);
    if (made < 0)
        return false;
    pcm->resize(static_cast<std::size_t>(made) * channels * (bits / 8));
    *frames = made;
    return true;
}

} // namespace

bool MovieReader::ReadSound(std::vector<std::uint8_t>* pcm, std::int64_t* frames)
{
    State& s = *state_;
    pcm->clear();
    *frames = 0;
    if (!s.hasSound || !s.sound.Next())
        return false;
    AVFrame* frame = s.sound.frame.get();
    if (!s.converter) {
        AVChannelLayout layout{};
        av_channel_layout_default(&layout, s.channels);
        SwrContext* converter = nullptr;
        const AVSampleFormat format = s.bits == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
        if (swr_alloc_set_opts2(&converter, &layout, format, s.sampleRate, &frame->ch_layout,
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) < 0)
            return false;
        s.converter.reset(converter);
        if (swr_init(converter) < 0)
            return false;
    }
    const bool converted = Convert(s.converter.get(), frame, s.channels, s.bits, pcm, frames);
    av_frame_unref(frame);
    return converted;
}

bool MovieReader::FlushSound(std::vector<std::uint8_t>* pcm, std::int64_t* frames)
{
    pcm->clear();
    *frames = 0;
    return state_->converter && Convert(state_->converter.get(), nullptr, state_->channels, state_->bits, pcm, frames);
}

// ---- AVI

struct AviWriter::State {
    OutputPtr output;
    CodecPtr encoder;
    AVStream* video = nullptr;
    AVStream* sound = nullptr;
    SwsPtr scaler;
    PacketPtr packet{av_packet_alloc()};
    int width = 0;
    int height = 0;
    int blockAlign = 0;
};

AviWriter::AviWriter() : state_(std::make_unique<State>()) {}

// A file not closed is left without its index; the caller deletes it.
AviWriter::~AviWriter() = default;

std::string AviWriter::EncoderFor(const std::string& fourcc)
{
    std::string code(fourcc);
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
    const char* name = code == "divx" ? "mpeg4" : code == "cvid" ? "cinepak" : nullptr;
    return name && HasEncoder(name) ? name : "";
}

namespace {

std::uint32_t TagOf(const std::string& fourcc)
{
    if (fourcc.size() != 4)
        return 0;
    std::string upper(fourcc);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return MKTAG(upper[0], upper[1], upper[2], upper[3]);
}

} // namespace

bool AviWriter::Create(const std::string& path, const std::string& fourcc, int width, int height, std::int64_t rate,
                       std::int64_t scale)
{
    State& s = *state_;
    const std::string name = EncoderFor(fourcc);
    const AVCodec* codec = name.empty() ? nullptr : avcodec_find_encoder_by_name(name.c_str());
    if (!codec || rate <= 0 || scale <= 0 || !s.packet)
        return false;
    s.output = CreateOutput("avi", path);
    if (!s.output || !(s.video = avformat_new_stream(s.output.get(), nullptr)))
        return false;
    AVRational timeBase;
    av_reduce(&timeBase.num, &timeBase.den, scale, rate, 65535);
    s.video->time_base = timeBase;
    const std::uint32_t tag = codec->id == AV_CODEC_ID_MPEG4 ? TagOf(fourcc) : 0;
    if (width == 0 && height == 0) {
        s.video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        s.video->codecpar->codec_id = codec->id;
        s.video->codecpar->codec_tag = tag;
        // The container wants a size even for a stream without frames.
        s.video->codecpar->width = 2;
        s.video->codecpar->height = 2;
    } else {
        if (!FrameSizeAllowed(width, height))
            return false;
        s.encoder.reset(avcodec_alloc_context3(codec));
        AVCodecContext* c = s.encoder.get();
        if (!c)
            return false;
        c->width = s.width = width;
        c->height = s.height = height;
        c->time_base = timeBase;
        c->framerate = av_inv_q(timeBase);
        c->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
        c->codec_tag = tag;
        if (avcodec_open2(c, codec, nullptr) < 0 || avcodec_parameters_from_context(s.video->codecpar, c) < 0)
            return false;
    }
    return avio_open(&s.output->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
}

bool AviWriter::AddSound(int channels, int sampleRate, int bitsPerSample)
{
    State& s = *state_;
    if (!s.output || channels <= 0 || channels > kMaxChannels || sampleRate <= 0 ||
        (bitsPerSample != 8 && bitsPerSample != 16))
        return false;
    s.sound = avformat_new_stream(s.output.get(), nullptr);
    if (!s.sound)
        return false;
    AVCodecParameters* p = s.sound->codecpar;
    p->codec_type = AVMEDIA_TYPE_AUDIO;
    p->codec_id = bitsPerSample == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE;
    av_channel_layout_default(&p->ch_layout, channels);
    p->sample_rate = sampleRate;
    p->bits_per_coded_sample = bitsPerSample;
    p->block_align = s.blockAlign = channels * bitsPerSample / 8;
    p->bit_rate = static_cast<std::int64_t>(s.blockAlign) * sampleRate * 8;
    s.sound->time_base = AVRational{1, sampleRate};
    return true;
}

bool AviWriter::Begin()
{
    return state_->output && avformat_write_header(state_->output.get(), nullptr) >= 0;
}

bool AviWriter::WriteSound(const std::uint8_t* pcm, std::int64_t bytes, std::int64_t firstFrame)
{
    State& s = *state_;
    if (!s.sound || bytes <= 0 || bytes > INT32_MAX || av_new_packet(s.packet.get(), static_cast<int>(bytes)) < 0)
        return false;
    std::memcpy(s.packet->data, pcm, static_cast<std::size_t>(bytes));
    s.packet->pts = s.packet->dts = firstFrame;
    s.packet->duration = bytes / s.blockAlign;
    s.packet->stream_index = s.sound->index;
    s.packet->flags |= AV_PKT_FLAG_KEY;
    const bool written = av_write_frame(s.output.get(), s.packet.get()) >= 0;
    av_packet_unref(s.packet.get());
    return written;
}

namespace {

bool WritePackets(AVFormatContext* output, AVCodecContext* encoder, AVStream* stream, AVPacket* packet)
{
    int result;
    while ((result = avcodec_receive_packet(encoder, packet)) >= 0) {
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        const bool written = av_write_frame(output, packet) >= 0;
        av_packet_unref(packet);
        if (!written)
            return false;
    }
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF;
}

} // namespace

bool AviWriter::WriteFrame(const std::uint8_t* dib, std::int64_t index)
{
    State& s = *state_;
    AVCodecContext* c = s.encoder.get();
    if (!c)
        return false;
    FramePtr frame = MakeVideoFrame(c->width, c->height, c->pix_fmt);
    s.scaler.reset(sws_getCachedContext(s.scaler.release(), s.width, s.height, AV_PIX_FMT_BGR24, c->width, c->height,
                                        c->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!frame || !s.scaler)
        return false;
    const int rowBytes = static_cast<int>(DibRowBytes(s.width));
    const std::uint8_t* rows[4] = {dib + static_cast<std::ptrdiff_t>(rowBytes) * (s.height - 1)};
    const int strides[4] = {-rowBytes};
    sws_scale(s.scaler.get(), rows, strides, 0, s.height, frame->data, frame->linesize);
    frame->pts = index;
    return avcodec_send_frame(c, frame.get()) >= 0 && WritePackets(s.output.get(), c, s.video, s.packet.get());
}

bool AviWriter::Close()
{
    State& s = *state_;
    if (!s.output || !s.output->pb)
        return false;
    bool ok = true;
    if (s.encoder)
        ok = avcodec_send_frame(s.encoder.get(), nullptr) >= 0 &&
             WritePackets(s.output.get(), s.encoder.get(), s.video, s.packet.get());
    ok = av_write_trailer(s.output.get()) >= 0 && ok;
    s.output.reset();
    return ok;
}

} // namespace transcode
