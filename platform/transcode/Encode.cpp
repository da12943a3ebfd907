#include "platform/transcode/EncodeStreams.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace transcode {

using namespace detail;

namespace {

constexpr AVRational kMicroseconds{1, 1000000};

// One source file and the clips cut from it (a video clip, an audio clip or both).
struct Reader {
    InputPtr input;
    std::int64_t startUs = 0;  // the file's first time: media times count from it
    int videoIndex = -1;
    int audioIndex = -1;
    CodecPtr videoDecoder;
    CodecPtr audioDecoder;
    const Clip* videoClip = nullptr;
    const Clip* audioClip = nullptr;
    bool videoDone = true;
    bool audioDone = true;
    PacketPtr packet{av_packet_alloc()};
    FramePtr frame{av_frame_alloc()};

    bool Done() const { return videoDone && audioDone; }
};

// One run over the timeline: pass 0 alone, or pass 1 (video statistics only, no file) and 2.
class EncodePass {
public:
    EncodePass(const Timeline& timeline, const EncodeJob& job, int pass, std::string statsIn)
        : timeline_(timeline), job_(job), pass_(pass), statsIn_(std::move(statsIn)),
          durationUs_(timeline.DurationUs())
    {
    }

    EncodeResult Run();
    const std::string& Stats() const { return video_.Stats(); }

private:
    bool Open();
    bool OpenOutput();
    bool AddStream(AVCodecContext* encoder, AVStream** stream);
    bool OpenReader(const Clip& clip, bool video);
    bool SeekReader(Reader& reader, std::int64_t mediaStartUs);
    bool Step(Reader& reader);
    bool Decode(Reader& reader, AVCodecContext* decoder, bool video, const AVPacket* packet);
    bool TakeFrame(Reader& reader, bool video);
    bool Write(AVPacket* packet, AVCodecContext* encoder);
    bool Report();
    bool Finish();
    Reader* NextReader();
    std::int64_t PositionUs() const;

    const Timeline& timeline_;
    const EncodeJob& job_;
    const int pass_;
    const std::string statsIn_;
    const std::int64_t durationUs_;
    bool hasVideo_ = false;
    bool hasAudio_ = false;
    VideoStream video_;
    AudioStream audio_;
    OutputPtr output_;
    AVStream* videoOut_ = nullptr;
    AVStream* audioOut_ = nullptr;
    std::vector<std::unique_ptr<Reader>> readers_;
    bool stopped_ = false;
    PacketSink sink_;
};

bool EncodePass::Open()
{
    hasVideo_ = job_.video.has_value();
    hasAudio_ = job_.audio.has_value() && pass_ != 1;
    sink_ = [this](AVPacket* packet, AVCodecContext* encoder) { return Write(packet, encoder); };
    const bool globalHeader = pass_ != 1 && (output_ = CreateOutput(job_.container, job_.target)) &&
                              (output_->oformat->flags & AVFMT_GLOBALHEADER);
    if (pass_ != 1 && !output_)
        return false;
    if (hasVideo_ && !video_.Open(*job_.video, globalHeader, pass_, statsIn_))
        return false;
    if (hasAudio_ && !audio_.Open(*job_.audio, globalHeader, durationUs_, timeline_.audio->volume))
        return false;
    if (hasVideo_)
        for (const Clip& clip : timeline_.video->clips)
            if (!OpenReader(clip, true))
                return false;
    if (hasAudio_)
        for (const Clip& clip : timeline_.audio->clips)
            if (!OpenReader(clip, false))
                return false;
    return pass_ == 1 || OpenOutput();
}

bool EncodePass::AddStream(AVCodecContext* encoder, AVStream** stream)
{
    *stream = avformat_new_stream(output_.get(), nullptr);
    if (!*stream || avcodec_parameters_from_context((*stream)->codecpar, encoder) < 0)
        return false;
    (*stream)->time_base = encoder->time_base;
    // The encoder's buffer and rate properties size the program stream's mux rate; without them
    // the muxer takes the nominal bit rate and falls behind the real one.
    for (int i = 0; i < encoder->nb_coded_side_data; ++i) {
        const AVPacketSideData& data = encoder->coded_side_data[i];
        std::uint8_t* copy = av_stream_new_side_data(*stream, data.type, data.size);
        if (!copy)
            return false;
        std::memcpy(copy, data.data, data.size);
    }
    return true;
}

bool EncodePass::OpenOutput()
{
    if (hasVideo_ && !AddStream(video_.Encoder(), &videoOut_))
        return false;
    if (hasAudio_ && !AddStream(audio_.Encoder(), &audioOut_))
        return false;
    for (const auto& [key, value] : job_.tags)
        av_dict_set(&output_->metadata, key.c_str(), value.c_str(), 0);
    if (!(output_->oformat->flags & AVFMT_NOFILE) &&
        avio_open(&output_->pb, job_.target.c_str(), AVIO_FLAG_WRITE) < 0)
        return false;
    return avformat_write_header(output_.get(), nullptr) >= 0;
}

bool EncodePass::OpenReader(const Clip& clip, bool video)
{
    auto found = std::find_if(readers_.begin(), readers_.end(),
                              [&](const auto& r) { return r->input->url && clip.source == r->input->url; });
    Reader* reader = found != readers_.end() ? found->get() : nullptr;
    if (!reader) {
        auto made = std::make_unique<Reader>();
        made->input = OpenInput(clip.source);
        if (!made->input || !made->packet || !made->frame)
            return false;
        if (made->input->start_time != AV_NOPTS_VALUE)
            made->startUs = av_rescale(made->input->start_time, 1000000, AV_TIME_BASE);
        reader = made.get();
        readers_.push_back(std::move(made));
    }
    const AVMediaType type = video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
    const int index = FindStream(reader->input.get(), type);
    if (index < 0)
        return false;
    CodecPtr decoder = OpenDecoder(reader->input->streams[index]);
    if (!decoder)
        return false;
    (video ? reader->videoIndex : reader->audioIndex) = index;
    (video ? reader->videoDecoder : reader->audioDecoder) = std::move(decoder);
    (video ? reader->videoClip : reader->audioClip) = &clip;
    (video ? reader->videoDone : reader->audioDone) = false;
    const std::int64_t start = std::min(reader->videoClip ? reader->videoClip->mediaStartUs : INT64_MAX,
                                        reader->audioClip ? reader->audioClip->mediaStartUs : INT64_MAX);
    return SeekReader(*reader, start);
}

// A range that starts inside the file starts reading at the key frame before it.
bool EncodePass::SeekReader(Reader& reader, std::int64_t mediaStartUs)
{
    if (mediaStartUs <= 0)
        return true;
    const std::int64_t target = av_rescale(mediaStartUs + reader.startUs, AV_TIME_BASE, 1000000);
    if (avformat_seek_file(reader.input.get(), -1, INT64_MIN, target, target, 0) < 0)
        return avformat_seek_file(reader.input.get(), -1, INT64_MIN, 0, 0, 0) >= 0;
    return true;
}

bool EncodePass::TakeFrame(Reader& reader, bool video)
{
    AVFrame* frame = reader.frame.get();
    const AVStream* stream = reader.input->streams[video ? reader.videoIndex : reader.audioIndex];
    const Clip& clip = *(video ? reader.videoClip : reader.audioClip);
    bool& done = video ? reader.videoDone : reader.audioDone;
    if (done || frame->best_effort_timestamp == AV_NOPTS_VALUE)
        return true;
    const std::int64_t mediaUs = av_rescale_q(frame->best_effort_timestamp, stream->time_base, kMicroseconds) -
                                 reader.startUs;
    const std::int64_t timelineUs = mediaUs - clip.mediaStartUs + clip.timelineStartUs;
    if (mediaUs >= clip.mediaStopUs || timelineUs >= clip.timelineStopUs) {
        done = true;
        return true;
    }
    return video ? video_.Push(frame, timelineUs, sink_) : audio_.Push(frame, timelineUs, sink_);
}

bool EncodePass::Decode(Reader& reader, AVCodecContext* decoder, bool video, const AVPacket* packet)
{
    if (avcodec_send_packet(decoder, packet) < 0 && packet)
        return true;  // a damaged packet is skipped, as players do
    int result;
    while ((result = avcodec_receive_frame(decoder, reader.frame.get())) >= 0) {
        const bool going = TakeFrame(reader, video);
        av_frame_unref(reader.frame.get());
        if (!going)
            return false;
    }
    return true;
}

bool EncodePass::Step(Reader& reader)
{
    AVPacket* packet = reader.packet.get();
    if (av_read_frame(reader.input.get(), packet) < 0) {
        const bool flushed =
            (!reader.videoDecoder || Decode(reader, reader.videoDecoder.get(), true, nullptr)) &&
            (!reader.audioDecoder || Decode(reader, reader.audioDecoder.get(), false, nullptr));
        reader.videoDone = reader.audioDone = true;
        return flushed;
    }
    bool going = true;
    if (packet->stream_index == reader.videoIndex && !reader.videoDone)
        going = Decode(reader, reader.videoDecoder.get(), true, packet);
    else if (packet->stream_index == reader.audioIndex && !reader.audioDone)
        going = Decode(reader, reader.audioDecoder.get(), false, packet);
    av_packet_unref(packet);
    return going;
}

bool EncodePass::Write(AVPacket* packet, AVCodecContext* encoder)
{
    if (pass_ == 1)
        return Report();
    AVStream* stream = encoder == video_.Encoder() ? videoOut_ : audioOut_;
    av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
    packet->stream_index = stream->index;
    if (av_interleaved_write_frame(output_.get(), packet) < 0)
        return false;
    return Report();
}

std::int64_t EncodePass::PositionUs() const
{
    return std::min(hasVideo_ ? video_.PositionUs() : audio_.PositionUs(), durationUs_);
}

bool EncodePass::Report()
{
    if (!job_.progress)
        return true;
    Progress progress;
    progress.position = PositionUs() * 10;
    progress.total = durationUs_ * 10;
    if (hasVideo_ && job_.passFrames)
        if (const std::vector<std::uint8_t>* dib = video_.LatestDib()) {
            progress.frame = dib->data();
            progress.frameBytes = static_cast<int>(dib->size());
            progress.frameWidth = video_.Encoder()->width;
            progress.frameHeight = video_.Encoder()->height;
        }
    if (job_.progress(progress))
        return true;
    stopped_ = true;
    return false;
}

// The reader that is furthest behind, so that the streams stay interleaved.
Reader* EncodePass::NextReader()
{
    Reader* next = nullptr;
    std::int64_t least = INT64_MAX;
    for (const auto& reader : readers_) {
        if (reader->Done())
            continue;
        const std::int64_t at = reader->videoClip && !reader->videoDone ? video_.PositionUs() : audio_.PositionUs();
        if (at < least) {
            least = at;
            next = reader.get();
        }
    }
    return next;
}

bool EncodePass::Finish()
{
    if (hasVideo_ && !video_.Finish(durationUs_, sink_))
        return false;
    if (hasAudio_ && !audio_.Finish(sink_))
        return false;
    return pass_ == 1 || av_write_trailer(output_.get()) >= 0;
}

EncodeResult EncodePass::Run()
{
    if (!Open())
        return kEncodeFailed;
    const bool silent = hasAudio_ && timeline_.audio->clips.empty();
    while (Reader* reader = NextReader()) {
        if (!Step(*reader))
            return stopped_ ? kEncodeStopped : kEncodeFailed;
        if (silent && !audio_.PushSilenceUntil(video_.PositionUs(), sink_))
            return stopped_ ? kEncodeStopped : kEncodeFailed;
    }
    if (!Finish())
        return stopped_ ? kEncodeStopped : kEncodeFailed;
    return kEncodeOk;
}

bool JobFitsTimeline(const Timeline& timeline, const EncodeJob& job)
{
    if (!job.video && !job.audio)
        return false;
    if ((job.video && !timeline.video) || (job.audio && !timeline.audio))
        return false;
    for (const Group* group : {static_cast<const Group*>(timeline.video ? &*timeline.video : nullptr),
                               timeline.audio ? &*timeline.audio : nullptr})
        if (group && group->clips.size() > 1)
            return false;
    return timeline.DurationUs() > 0;
}

} // namespace

double VolumeAt(const std::vector<VolumePoint>& envelope, std::int64_t timeUs)
{
    double value = 1.0;
    for (std::size_t i = 0; i < envelope.size(); ++i) {
        const VolumePoint& point = envelope[i];
        if (timeUs < point.timeUs) {
            if (!point.linear || i == 0)
                return value;
            const VolumePoint& before = envelope[i - 1];
            const double span = double(point.timeUs - before.timeUs);
            return before.value + (point.value - before.value) * double(timeUs - before.timeUs) / span;
        }
        value = point.value;
    }
    return value;
}

EncodeResult Encode(const Timeline& timeline, const EncodeJob& job)
{
    if (!JobFitsTimeline(timeline, job))
        return kEncodeFailed;
    std::string stats;
    if (job.twoPass && job.video) {
        EncodePass first(timeline, job, 1, {});
        if (EncodeResult result = first.Run(); result != kEncodeOk)
            return result;
        stats = first.Stats();
    }
    EncodeResult result = EncodePass(timeline, job, job.twoPass && job.video ? 2 : 0, stats).Run();
    if (result == kEncodeOk && job.progress) {
        Progress end;
        end.position = end.total = timeline.DurationUs() * 10;
        job.progress(end);
    }
    return result;
}

} // namespace transcode
