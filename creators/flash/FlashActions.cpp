#include "creators/flash/FlashActions.h"

void FlashActionGotoFrame::Write(FlashBuffer& out) const
{
    out.WriteUI8(0x81);
    out.WriteUI16(2);
    out.WriteUI16(frame_);
}

void FlashActionGotoFrame2::Write(FlashBuffer& out) const
{
    out.WriteUI8(0x9F);
    out.WriteUI16(1);
    out.WriteUI8(play_ ? 1 : 0);
}

void FlashActionPush::Write(FlashBuffer& out) const
{
    out.WriteUI8(0x96);
    out.WriteUI16(static_cast<std::int64_t>(text_.size()) + 2);
    out.WriteUI8(0); // a string
    for (char c : text_)
        out.WriteUI8(static_cast<unsigned char>(c));
    out.WriteUI8(0);
}
