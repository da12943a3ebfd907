#include "platform/transcode/EncodeStreams.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <limits>
#include <type_traits>

namespace transcode::detail {

namespace {

constexpr AVRational kMicroseconds{1, 1000000};

void FillBlack(AVFrame* frame)
{
    ptrdiff_t lines[4] = {};
    for (int i = 0; i < 4; ++i)
        lines[i] = frame->linesize[i];
    av_image_fill_black(frame->data, lines, static_cast<AVPixelFormat>(frame->format), AVCOL_RANGE_MPEG, frame->width,
                        frame->height);
}

AVRational NearestRate(const AVCodec* codec, AVRational rate)
{
    if (!codec->supported_framerates)
        return rate;
    return codec->supported_framerates[av_find_nearest_q_idx(rate, codec->supported_framerates)];
}

int NearestSampleRate(const AVCodec* codec, int rate)
{
    if (!codec->supported_samplerates)
        return rate;
    int best = codec->supported_samplerates[0];
    for (const int* r = codec->supported_samplerates; *r; ++r)
        if (std::abs(*r - rate) < std::abs(best - rate))
            best = *r;
    return best;
}

// The sample pointers count samples into a buffer of the format.
void AdvancePlanes(std::uint8_t** planes, int count, AVSampleFormat format, int channels, int samples)
{
    const int bytes = av_get_bytes_per_sample(format);
    if (av_sample_fmt_is_planar(format)) {
        for (int i = 0; i < count; ++i)
            planes[i] += static_cast<std::ptrdiff_t>(samples) * bytes;
    } else {
        planes[0] += static_cast<std::ptrdiff_t>(samples) * bytes * channels;
    }
}

template <typename T>
T Scaled(T sample, double gain)
{
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(std::clamp(sample * gain, -1.0, 1.0));
    } else {
        const double scaled = std::clamp(sample * gain, double(std::numeric_limits<T>::min()),
                                         double(std::numeric_limits<T>::max()));
        return static_cast<T>(scaled);
    }
}

// Sample k of every channel (planar or interleaved) is multiplied by gains[k].
template <typename T>
void ScaleSamples(std::uint8_t** data, bool planar, int channels, const std::vector<double>& gains)
{
    const int count = static_cast<int>(gains.size());
    for (int c = 0; c < channels; ++c) {
        T* samples = reinterpret_cast<T*>(planar ? data[c] : data[0]);
        const int step = planar ? 1 : channels;
        const int first = planar ? 0 : c;
        for (int k = 0; k < count; ++k)
            samples[first + k * step] = Scaled(samples[first + k * step], gains[k]);
    }
}

} // namespace

bool DrainEncoder(AVCodecContext* encoder, const AVFrame* frame, const PacketSink& sink)
{
    int result = avcodec_send_frame(encoder, frame);
    if (result < 0 && result != AVERROR_EOF)
        return false;
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        return false;
    while ((result = avcodec_receive_packet(encoder, packet.get())) >= 0) {
        const bool going = sink(packet.get(), encoder);
        av_packet_unref(packet.get());
        if (!going)
            return false;
    }
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF;
}

// ---- Video

bool VideoStream::Open(const VideoEncoding& encoding, bool globalHeader, int pass, const std::string& statsIn)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(encoding.codec.c_str());
    if (!codec || encoding.frameRateNum <= 0 || encoding.frameRateDen <= 0)
        return false;
    encoder_.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = encoder_.get();
    if (!c)
        return false;
    // The 4:2:0 encoders need even sides.
    c->width = encoding.width & ~1;
    c->height = encoding.height & ~1;
    if (c->width <= 0 || c->height <= 0 || !FrameSizeAllowed(c->width, c->height))
        return false;
    // Frame times in 100-ns units make fractions wider than the encoders' 16-bit time bases.
    AVRational rate;
    av_reduce(&rate.num, &rate.den, encoding.frameRateNum, encoding.frameRateDen, 65535);
    c->framerate = NearestRate(codec, rate);
    c->time_base = av_inv_q(c->framerate);
    c->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    if (encoding.bitRate > 0)
        c->bit_rate = encoding.bitRate;
    if (encoding.keyFrameInterval > 0)
        c->gop_size = encoding.keyFrameInterval;
    c->codec_tag = encoding.codecTag;
    if (globalHeader)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    pass_ = pass;
    statsIn_ = statsIn;
    if (pass == 1)
        c->flags |= AV_CODEC_FLAG_PASS1;
    if (pass == 2) {
        c->flags |= AV_CODEC_FLAG_PASS2;
        c->stats_in = statsIn_.data();
    }
    c->thread_count = 0;
    if (avcodec_open2(c, codec, nullptr) < 0)
        return false;
    latest_ = MakeVideoFrame(c->width, c->height, c->pix_fmt);
    if (!latest_)
        return false;
    FillBlack(latest_.get());
    return true;
}

std::int64_t VideoStream::FrameTimeUs(std::int64_t index) const
{
    return av_rescale_q(index, encoder_->time_base, kMicroseconds);
}

std::int64_t VideoStream::PositionUs() const
{
    return FrameTimeUs(next_);
}

bool VideoStream::Encode(const AVFrame* frame, const PacketSink& sink)
{
    return DrainEncoder(encoder_.get(), frame, [&](AVPacket* packet, AVCodecContext* encoder) {
        if (pass_ == 1 && encoder->stats_out)
            stats_ += encoder->stats_out;
        return sink(packet, encoder);
    });
}

bool VideoStream::EmitBefore(std::int64_t timelineUs, const PacketSink& sink)
{
    while (FrameTimeUs(next_) < timelineUs) {
        FramePtr frame(av_frame_clone(latest_.get()));
        if (!frame)
            return false;
        frame->pts = next_++;
        frame->pict_type = AV_PICTURE_TYPE_NONE;
        if (!Encode(frame.get(), sink))
            return false;
    }
    return true;
}

// The source frame is drawn into the file's size whatever size it claims, so a frame larger
// than the stream said never writes past the buffer.
bool VideoStream::Scale(const AVFrame* frame)
{
    if (!FrameSizeAllowed(frame->width, frame->height) || frame->format < 0)
        return true;  // nothing to show: the previous frame stands
    if (av_frame_make_writable(latest_.get()) < 0)
        return false;
    AVCodecContext* c = encoder_.get();
    scaler_.reset(sws_getCachedContext(scaler_.release(), frame->width, frame->height,
                                       static_cast<AVPixelFormat>(frame->format), c->width, c->height, c->pix_fmt,
                                       SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler_)
        return false;
    sws_scale(scaler_.get(), frame->data, frame->linesize, 0, frame->height, latest_->data, latest_->linesize);
    haveFrame_ = true;
    return true;
}

bool VideoStream::Push(const AVFrame* frame, std::int64_t timelineUs, const PacketSink& sink)
{
    if (!haveFrame_)
        return Scale(frame) && EmitBefore(timelineUs, sink);
    return EmitBefore(timelineUs, sink) && Scale(frame);
}

bool VideoStream::Finish(std::int64_t durationUs, const PacketSink& sink)
{
    return EmitBefore(durationUs, sink) && Encode(nullptr, sink);
}

const std::vector<std::uint8_t>* VideoStream::LatestDib()
{
    if (next_ == 0)
        return nullptr;
    if (dibIndex_ == next_)
        return &dib_;
    const int width = encoder_->width;
    const int height = encoder_->height;
    dibScaler_.reset(sws_getCachedContext(dibScaler_.release(), width, height, encoder_->pix_fmt, width, height,
                                          AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr));
    if (!dibScaler_)
        return nullptr;
    const int rowBytes = static_cast<int>(DibRowBytes(width));
    dib_.resize(static_cast<std::size_t>(rowBytes) * height);
    // Written from the last row up: a bottom-up picture.
    std::uint8_t* rows[4] = {dib_.data() + static_cast<std::size_t>(rowBytes) * (height - 1), nullptr, nullptr, nullptr};
    int strides[4] = {-rowBytes, 0, 0, 0};
    sws_scale(dibScaler_.get(), latest_->data, latest_->linesize, 0, height, rows, strides);
    dibIndex_ = next_;
    return &dib_;
}

// ---- Audio

AudioStream::~AudioStream()
{
    if (!planes_.empty())
        av_freep(&planes_[0]);
    av_channel_layout_uninit(&inLayout_);
}

bool AudioStream::Open(const AudioEncoding& encoding, bool globalHeader, std::int64_t durationUs,
                       std::vector<VolumePoint> volume)
{
    volume_ = std::move(volume);
    const AVCodec* codec = avcodec_find_encoder_by_name(encoding.codec.c_str());
    if (!codec || encoding.channels <= 0 || encoding.channels > 8 || encoding.sampleRate <= 0)
        return false;
    encoder_.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = encoder_.get();
    if (!c)
        return false;
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    c->sample_rate = NearestSampleRate(codec, encoding.sampleRate);
    av_channel_layout_default(&c->ch_layout, encoding.channels);
    if (encoding.bitRate > 0)
        c->bit_rate = encoding.bitRate;
    c->time_base = AVRational{1, c->sample_rate};
    if (globalHeader)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c, codec, nullptr) < 0)
        return false;
    if (c->frame_size <= 0)
        c->frame_size = 1024;
    fifo_.reset(av_audio_fifo_alloc(c->sample_fmt, encoding.channels, c->frame_size * 2));
    total_ = av_rescale(durationUs, c->sample_rate, 1000000);
    planes_.assign(static_cast<std::size_t>(encoding.channels), nullptr);
    return fifo_ != nullptr;
}

std::int64_t AudioStream::PositionUs() const
{
    return av_rescale(stored_, 1000000, encoder_->sample_rate);
}

bool AudioStream::Reserve(int samples)
{
    if (samples <= bufferSamples_)
        return true;
    if (!planes_.empty() && planes_[0])
        av_freep(&planes_[0]);
    int lineSize = 0;
    if (av_samples_alloc(planes_.data(), &lineSize, encoder_->ch_layout.nb_channels, samples, encoder_->sample_fmt,
                         0) < 0)
        return false;
    bufferSamples_ = samples;
    return true;
}

bool AudioStream::MakeResampler(const AVFrame* frame)
{
    const bool same = resampler_ && inRate_ == frame->sample_rate && inFormat_ == frame->format &&
                      av_channel_layout_compare(&inLayout_, &frame->ch_layout) == 0;
    if (same)
        return true;
    SwrContext* resampler = nullptr;
    AVCodecContext* c = encoder_.get();
    // FFmpeg 5.1 declares the input layout without const; it only reads it.
    auto* inLayout = const_cast<AVChannelLayout*>(&frame->ch_layout);
    if (swr_alloc_set_opts2(&resampler, &c->ch_layout, c->sample_fmt, c->sample_rate, inLayout,
                            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) < 0)
        return false;
    resampler_.reset(resampler);
    if (swr_init(resampler) < 0)
        return false;
    inRate_ = frame->sample_rate;
    inFormat_ = frame->format;
    av_channel_layout_uninit(&inLayout_);
    return av_channel_layout_copy(&inLayout_, &frame->ch_layout) >= 0;
}

bool AudioStream::Push(const AVFrame* frame, std::int64_t timelineUs, const PacketSink& sink)
{
    if (stored_ >= total_ || frame->nb_samples <= 0 || frame->sample_rate <= 0)
        return true;
    if (stored_ == 0 && timelineUs > 0 && !PushSilenceUntil(timelineUs, sink))
        return false;
    if (!MakeResampler(frame))
        return false;
    const int room = swr_get_out_samples(resampler_.get(), frame->nb_samples);
    if (room < 0 || !Reserve(room))
        return false;
    const int made = swr_convert(resampler_.get(), planes_.data(), room,
                                 const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    if (made < 0)
        return false;
    int skip = 0;
    if (timelineUs < 0)
        skip = static_cast<int>(std::min<std::int64_t>(made, av_rescale(-timelineUs, encoder_->sample_rate, 1000000)));
    std::vector<std::uint8_t*> from(planes_);
    AdvancePlanes(from.data(), static_cast<int>(from.size()), encoder_->sample_fmt, encoder_->ch_layout.nb_channels,
                  skip);
    return Store(from.data(), made - skip, sink);
}

bool AudioStream::Store(std::uint8_t** data, int count, const PacketSink& sink)
{
    count = static_cast<int>(std::min<std::int64_t>(count, total_ - stored_));
    if (count <= 0)
        return true;
    if (!volume_.empty() && !ApplyVolume(data, count))
        return false;
    if (av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(data), count) < count)
        return false;
    stored_ += count;
    return EncodeFull(sink, false);
}

bool AudioStream::ApplyVolume(std::uint8_t** data, int count)
{
    const int rate = encoder_->sample_rate;
    gains_.resize(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        gains_[k] = VolumeAt(volume_, av_rescale(stored_ + k, 1000000, rate));
    const AVSampleFormat format = encoder_->sample_fmt;
    const bool planar = av_sample_fmt_is_planar(format);
    const int channels = encoder_->ch_layout.nb_channels;
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_FLT: ScaleSamples<float>(data, planar, channels, gains_); return true;
    case AV_SAMPLE_FMT_DBL: ScaleSamples<double>(data, planar, channels, gains_); return true;
    case AV_SAMPLE_FMT_S16: ScaleSamples<std::int16_t>(data, planar, channels, gains_); return true;
    case AV_SAMPLE_FMT_S32: ScaleSamples<std::int32_t>(data, planar, channels, gains_); return true;
    default: return false;  // no encoder this layer drives takes other sample formats
    }
}

bool AudioStream::PushSilenceUntil(std::int64_t timelineUs, const PacketSink& sink)
{
    const std::int64_t target = std::min(total_, av_rescale(timelineUs, encoder_->sample_rate, 1000000));
    const int chunk = encoder_->frame_size;
    if (stored_ < target && !Reserve(chunk))
        return false;
    while (stored_ < target) {
        const int count = static_cast<int>(std::min<std::int64_t>(chunk, target - stored_));
        av_samples_set_silence(planes_.data(), 0, count, encoder_->ch_layout.nb_channels, encoder_->sample_fmt);
        if (!Store(planes_.data(), count, sink))
            return false;
    }
    return true;
}

bool AudioStream::EncodeFull(const PacketSink& sink, bool last)
{
    AVCodecContext* c = encoder_.get();
    while (av_audio_fifo_size(fifo_.get()) >= c->frame_size || (last && av_audio_fifo_size(fifo_.get()) > 0)) {
        FramePtr frame(av_frame_alloc());
        if (!frame)
            return false;
        frame->nb_samples = c->frame_size;
        frame->format = c->sample_fmt;
        frame->sample_rate = c->sample_rate;
        if (av_channel_layout_copy(&frame->ch_layout, &c->ch_layout) < 0 || av_frame_get_buffer(frame.get(), 0) < 0)
            return false;
        const int read = av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame->data), c->frame_size);
        if (read < 0)
            return false;
        if (read < c->frame_size)
            av_samples_set_silence(frame->extended_data, read, c->frame_size - read, c->ch_layout.nb_channels,
                                   c->sample_fmt);
        frame->pts = encoded_;
        encoded_ += c->frame_size;
        if (!DrainEncoder(c, frame.get(), sink))
            return false;
    }
    return true;
}

bool AudioStream::Finish(const PacketSink& sink)
{
    if (resampler_ && stored_ < total_) {
        const int room = swr_get_out_samples(resampler_.get(), 0);
        if (room > 0 && Reserve(room)) {
            const int made = swr_convert(resampler_.get(), planes_.data(), room, nullptr, 0);
            if (made > 0 && !Store(planes_.data(), made, sink))
                return false;
        }
    }
    // A source shorter than its clip is made up with silence, as the timeline's length says.
    return PushSilenceUntil(av_rescale(total_, 1000000, encoder_->sample_rate) + 1, sink) && EncodeFull(sink, true) &&
           DrainEncoder(encoder_.get(), nullptr, sink);
}

} // namespace transcode::detail
