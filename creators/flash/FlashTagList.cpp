#include "creators/flash/FlashTagList.h"

#include "platform/files/AtomicFile.h"

namespace {

constexpr int kHeaderSize = 29;

} // namespace

void FlashTagList::AddTag(std::unique_ptr<FlashTag> tag)
{
    if (tag->IsShowFrame())
        ++frameCount_;
    tags_.push_back(std::move(tag));
}

FlashBuffer FlashTagList::MainBuffer() const
{
    FlashBuffer main;
    for (int i = 0; i < kHeaderSize; ++i)
        main.WriteUI8(0);
    for (const auto& tag : tags_)
        tag->Write(main);
    main.WriteUI16(kFlashTagEnd);
    return main;
}

FlashBuffer FlashTagList::Header(std::uint64_t fileLength, int widthTwips, int heightTwips, int rate) const
{
    FlashBuffer header;
    header.WriteUI8('F');
    header.WriteUI8('W');
    header.WriteUI8('S');
    header.WriteUI8(4);
    header.WriteUI32(fileLength <= 0xFFFFFFFFu ? static_cast<std::int64_t>(fileLength) : -1);
    // The frame rectangle always takes 31 bits a value, which keeps the header at 29 bytes.
    header.WriteBits(31, 5);
    for (int value : {0, widthTwips, 0, heightTwips})
        header.WriteBits(value, 31);
    header.FlushBits();
    header.WriteUI8(0);
    header.WriteUI8(rate);
    header.WriteUI16(frameCount_);
    return header;
}

bool FlashTagList::WriteFile(const std::string& path, int widthTwips, int heightTwips, int rate) const
{
    FlashBuffer main = MainBuffer();
    main.Overwrite(Header(main.TotalLength(), widthTwips, heightTwips, rate));
    ResetFlashCharacterIds();
    if (main.Overflowed())
        return false;
    files::AtomicFileWriter out(path);
    if (out.Open() != ERROR_SUCCESS)
        return false;
    if (!main.WriteToFile(out))
        return false; // the writer removes its temporary file
    return out.Commit() == ERROR_SUCCESS;
}
