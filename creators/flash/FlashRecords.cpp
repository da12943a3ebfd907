#include "creators/flash/FlashRecords.h"

#include <algorithm>

namespace {

// An edge stores its bit count less 2, so 2 is the least it can say; a zero-length edge (the
// glyphs and circles of a stage of a few pixels have them) would otherwise claim 17 bits.
int EdgeBits(std::initializer_list<std::int64_t> deltas)
{
    return std::max(2, FlashSignedBitCount(deltas));
}

void WriteStyleArrayCount(FlashBuffer& out, std::size_t count)
{
    if (count < 255) {
        out.WriteUI8(static_cast<std::int64_t>(count));
    } else {
        out.WriteUI8(0xFF);
        out.WriteUI16(static_cast<std::int64_t>(count));
    }
}

} // namespace

void FlashRect::Write(FlashBuffer& out) const
{
    const int bits = FlashSignedBitCount({xmin, xmax, ymin, ymax});
    out.WriteBits(bits, 5);
    out.WriteBits(xmin, bits);
    out.WriteBits(xmax, bits);
    out.WriteBits(ymin, bits);
    out.WriteBits(ymax, bits);
    out.FlushBits();
}

FlashMatrix::FlashMatrix(int translateX, int translateY)
    : translateX_(translateX), translateY_(translateY), translateBits_(FlashSignedBitCount({translateX, translateY})),
      empty_(false)
{
}

FlashMatrix::FlashMatrix(int scaleX, int scaleY, int translateX, int translateY) : FlashMatrix(translateX, translateY)
{
    hasScale_ = true;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    scaleBits_ = FlashSignedBitCount({scaleX, scaleY});
}

void FlashMatrix::Write(FlashBuffer& out) const
{
    if (empty_) {
        out.WriteUI8(0);
        return;
    }
    out.WriteBits(hasScale_ ? 1 : 0, 1);
    if (hasScale_) {
        out.WriteBits(scaleBits_, 5);
        out.WriteBits(scaleX_, scaleBits_);
        out.WriteBits(scaleY_, scaleBits_);
    }
    out.WriteBits(0, 1); // never rotated
    out.WriteBits(translateBits_, 5);
    out.WriteBits(translateX_, translateBits_);
    out.WriteBits(translateY_, translateBits_);
    out.FlushBits();
}

FlashColor FlashColor::FromWord(std::uint32_t rgb)
{
    return FlashColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                      static_cast<int>(rgb & 0xFF));
}

void FlashColor::Write(FlashBuffer& out) const
{
    out.WriteUI8(red);
    out.WriteUI8(green);
    out.WriteUI8(blue);
    if (withAlpha)
        out.WriteUI8(alpha);
}

FlashColorTransform FlashColorTransform::Multiply(int red, int green, int blue, int alpha)
{
    FlashColorTransform transform;
    transform.hasMultiply_ = true;
    transform.multiply_[0] = red;
    transform.multiply_[1] = green;
    transform.multiply_[2] = blue;
    transform.multiply_[3] = alpha;
    transform.bits_ = FlashSignedBitCount({red, green, blue, alpha});
    return transform;
}

void FlashColorTransform::Write(FlashBuffer& out) const
{
    out.WriteBits(0, 1); // no add terms
    out.WriteBits(hasMultiply_ ? 1 : 0, 1);
    out.WriteBits(bits_, 4);
    if (hasMultiply_) {
        for (int term : multiply_)
            out.WriteBits(term, bits_);
    }
    out.FlushBits();
}

void FlashSolidFill::Write(FlashBuffer& out, bool withAlpha) const
{
    out.WriteUI8(0x00);
    FlashColor color = color_;
    color.withAlpha = withAlpha;
    color.Write(out);
}

void FlashBitmapFill::Write(FlashBuffer& out, bool) const
{
    out.WriteUI8(repeating_ ? 0x40 : 0x41);
    out.WriteUI16(bitmapId_);
    matrix_.Write(out);
}

void FlashLineStyle::Write(FlashBuffer& out, bool withAlpha) const
{
    out.WriteUI16(width);
    FlashColor written = color;
    written.withAlpha = withAlpha;
    written.Write(out);
}

void FlashStyleChange::SetLineStyle(int index)
{
    lineStyleSet_ = true;
    lineStyle_ = index;
}

void FlashStyleChange::SetFillStyle0(int index)
{
    fillStyle0Set_ = true;
    fillStyle0_ = index;
}

void FlashStyleChange::SetFillStyle1(int index)
{
    fillStyle1Set_ = true;
    fillStyle1_ = index;
}

void FlashStyleChange::MoveTo(int dx, int dy)
{
    moveTo_ = true;
    moveX_ = dx;
    moveY_ = dy;
    moveBits_ = FlashSignedBitCount({dx, dy});
}

void FlashStyleChange::Write(FlashBuffer& out) const
{
    out.WriteBits(0, 1); // type: non-edge
    out.WriteBits(0, 1); // no new styles
    out.WriteBits(lineStyleSet_ ? 1 : 0, 1);
    out.WriteBits(fillStyle1Set_ ? 1 : 0, 1);
    out.WriteBits(fillStyle0Set_ ? 1 : 0, 1);
    out.WriteBits(moveTo_ ? 1 : 0, 1);
    if (moveTo_) {
        out.WriteBits(moveBits_, 5);
        out.WriteBits(moveX_, moveBits_);
        out.WriteBits(moveY_, moveBits_);
    }
    if (fillStyle0Set_)
        out.WriteBits(fillStyle0_, fillBits_);
    if (fillStyle1Set_)
        out.WriteBits(fillStyle1_, fillBits_);
    if (lineStyleSet_)
        out.WriteBits(lineStyle_, lineBits_);
}

FlashStraightEdge::FlashStraightEdge(int dx, int dy)
    : bits_(EdgeBits({dx, dy})), general_(dx != 0 && dy != 0), vertical_(dx == 0), dx_(dx), dy_(dy)
{
}

void FlashStraightEdge::Write(FlashBuffer& out) const
{
    out.WriteBits(1, 1); // edge
    out.WriteBits(1, 1); // straight
    out.WriteBits(bits_ - 2, 4);
    out.WriteBits(general_ ? 1 : 0, 1);
    if (general_) {
        out.WriteBits(dx_, bits_);
        out.WriteBits(dy_, bits_);
        return;
    }
    out.WriteBits(vertical_ ? 1 : 0, 1);
    out.WriteBits(vertical_ ? dy_ : dx_, bits_);
}

FlashCurvedEdge::FlashCurvedEdge(int controlDx, int controlDy, int anchorDx, int anchorDy)
    : bits_(EdgeBits({controlDx, controlDy, anchorDx, anchorDy})), deltas_{controlDx, controlDy, anchorDx, anchorDy}
{
}

void FlashCurvedEdge::Write(FlashBuffer& out) const
{
    out.WriteBits(1, 1); // edge
    out.WriteBits(0, 1); // curved
    out.WriteBits(bits_ - 2, 4);
    for (int delta : deltas_)
        out.WriteBits(delta, bits_);
}

void FlashEndShape::Write(FlashBuffer& out) const
{
    out.WriteBits(0, 6);
    out.FlushBits();
}

FlashShapeStyles::FlashShapeStyles(std::vector<std::unique_ptr<FlashFillStyle>> fills,
                                   std::vector<FlashLineStyle> lines)
    : fills_(std::move(fills)), lines_(std::move(lines)), fillBits_(FlashUnsignedBitCount(fills_.size())),
      lineBits_(FlashUnsignedBitCount(lines_.size()))
{
}

void FlashShapeStyles::AddRecord(std::unique_ptr<FlashShapeRecord> record)
{
    record->SetFillBits(fillBits_);
    record->SetLineBits(lineBits_);
    records_.push_back(std::move(record));
}

void FlashShapeStyles::Write(FlashBuffer& out, bool withAlpha) const
{
    WriteStyleArrayCount(out, fills_.size());
    for (const auto& fill : fills_)
        fill->Write(out, withAlpha);
    WriteStyleArrayCount(out, lines_.size());
    for (const FlashLineStyle& line : lines_)
        line.Write(out, withAlpha);
    out.WriteBits(fillBits_, 4);
    out.WriteBits(lineBits_, 4);
    for (const auto& record : records_)
        record->Write(out);
    out.FlushBits();
}
