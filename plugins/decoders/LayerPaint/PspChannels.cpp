#include "plugins/decoders/LayerPaint/PspChannels.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

namespace psp {

void ChannelReader::Keep(std::uint8_t* destination, std::uint64_t at, const std::uint8_t* bytes, std::uint64_t count,
                         std::uint64_t keepFrom, std::uint64_t keep)
{
    const std::uint64_t from = std::max(at, keepFrom);
    const std::uint64_t to = std::min(at + count, keepFrom + keep);
    if (from < to)
        std::memcpy(destination + (from - keepFrom), bytes + (from - at), to - from);
}

namespace {

class StoredReader : public ChannelReader {
public:
    using ChannelReader::ChannelReader;

    std::int64_t ReadRow(std::uint8_t* destination, std::uint64_t length, std::uint64_t keepFrom,
                         std::uint64_t keep) override
    {
        const std::uint64_t produced = std::min<std::uint64_t>(length, size_ - position_);
        Keep(destination, 0, data_ + position_, produced, keepFrom, keep);
        position_ += produced;
        return static_cast<std::int64_t>(produced);
    }
};

class RunLengthReader : public ChannelReader {
public:
    using ChannelReader::ChannelReader;

    std::int64_t ReadRow(std::uint8_t* destination, std::uint64_t length, std::uint64_t keepFrom,
                         std::uint64_t keep) override
    {
        std::uint64_t produced = 0;
        while (produced < length && position_ < size_) {
            const unsigned n = data_[position_++];
            if (n <= 128) {
                const std::uint64_t count = std::min<std::uint64_t>(n, size_ - position_);
                Keep(destination, produced, data_ + position_, std::min(count, length - produced), keepFrom, keep);
                position_ += count;
                produced += count;
            } else {
                if (position_ >= size_)
                    break;
                const std::uint8_t value = data_[position_++];
                const std::uint64_t count = std::min<std::uint64_t>(n - 128, length - produced);
                std::uint8_t run[128];
                std::memset(run, value, sizeof(run));
                Keep(destination, produced, run, count, keepFrom, keep);
                produced += n - 128;
            }
        }
        return static_cast<std::int64_t>(std::min(produced, length));
    }
};

class DeflateReader : public ChannelReader {
public:
    DeflateReader(const std::uint8_t* data, std::size_t size) : ChannelReader(data, size)
    {
        std::memset(&stream_, 0, sizeof(stream_));
        stream_.next_in = const_cast<Bytef*>(data);
        stream_.avail_in = static_cast<uInt>(std::min<std::size_t>(size, 0xFFFFFFFFu));
        open_ = inflateInit(&stream_) == Z_OK;
        ended_ = !open_;
    }

    ~DeflateReader() override
    {
        if (open_)
            inflateEnd(&stream_);
    }

    std::int64_t ReadRow(std::uint8_t* destination, std::uint64_t length, std::uint64_t keepFrom,
                         std::uint64_t keep) override
    {
        // The kept part goes straight to the destination; the parts before and after it
        // through a scratch block.
        std::uint64_t produced = 0;
        while (produced < length && !ended_) {
            std::uint8_t scratch[4096];
            std::uint8_t* out = scratch;
            std::uint64_t room = std::min<std::uint64_t>(sizeof(scratch), length - produced);
            if (produced < keepFrom) {
                room = std::min(room, keepFrom - produced);
            } else if (produced < keepFrom + keep) {
                out = destination + (produced - keepFrom);
                room = std::min<std::uint64_t>({keepFrom + keep - produced, length - produced, 0x40000000u});
            }
            stream_.next_out = out;
            stream_.avail_out = static_cast<uInt>(room);
            const int result = inflate(&stream_, Z_NO_FLUSH);
            produced += room - stream_.avail_out;
            if (result == Z_STREAM_END || (result == Z_BUF_ERROR && stream_.avail_out == room)) {
                ended_ = true;
            } else if (result != Z_OK && result != Z_BUF_ERROR) {
                ended_ = true;
                return kChannelCorrupt;
            }
        }
        return static_cast<std::int64_t>(produced);
    }

private:
    z_stream stream_;
    bool open_ = false;
    bool ended_ = false;
};

} // namespace

std::unique_ptr<ChannelReader> MakeChannelReader(int compression, const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t kNothing = 0;
    if (!data) {
        data = &kNothing;
        size = 0;
    }
    switch (compression) {
    case kNone:
        return std::make_unique<StoredReader>(data, size);
    case kRunLength:
        return std::make_unique<RunLengthReader>(data, size);
    case kDeflate:
        return std::make_unique<DeflateReader>(data, size);
    default:
        return nullptr;
    }
}

} // namespace psp
