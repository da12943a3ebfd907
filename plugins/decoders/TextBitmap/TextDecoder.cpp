#include "plugins/decoders/TextBitmap/TextDecoder.h"

#include "plugins/decoders/TextBitmap/TextScan.h"

int TextDecoder::Peek()
{
    return RequestMoreData(1) ? *position_ : -1;
}

bool TextDecoder::SkipSpace()
{
    for (int c = Peek(); c >= 0; c = Peek()) {
        if (!IsTextSpace(static_cast<std::uint8_t>(c)))
            return true;
        ++position_;
    }
    return false;
}

bool TextDecoder::MoveTo(char wanted)
{
    for (int c = Peek(); c > 0; c = Peek()) {
        if (c == static_cast<std::uint8_t>(wanted))
            return true;
        ++position_;
    }
    return false;
}

bool TextDecoder::ReadLine(std::string* line, std::size_t limit)
{
    line->clear();
    for (int c = Peek(); c > 0; c = Peek()) {
        ++position_;
        if (c == '\n')
            break;
        if (line->size() == limit)
            return false;
        line->push_back(static_cast<char>(c));
    }
    return true;
}

bool TextDecoder::MakeAllAvailable()
{
    if (!MakeAvailable(source_.size))
        return false;
    end_ = source_.data + source_.size;
    return true;
}
