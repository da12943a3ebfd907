#include "creators/flash/FlashTags.h"

namespace {

int g_characterCount = 0;

} // namespace

int NextFlashCharacterId()
{
    return ++g_characterCount;
}

void ResetFlashCharacterIds()
{
    g_characterCount = 0;
}

void FlashTag::WriteTag(FlashBuffer& out, int code, FlashBuffer& body)
{
    out.WriteTagHeader(code, body.TotalLength(), &body);
}

void FlashShowFrame::Write(FlashBuffer& out) const
{
    out.WriteTagHeader(kFlashTagShowFrame, 0, nullptr);
}

FlashPlaceObject& FlashPlaceObject::SetCharacter(int id)
{
    hasCharacter_ = true;
    characterId_ = id;
    return *this;
}

FlashPlaceObject& FlashPlaceObject::SetMove()
{
    move_ = true;
    return *this;
}

FlashPlaceObject& FlashPlaceObject::SetMatrix(const FlashMatrix& matrix)
{
    matrix_ = matrix;
    return *this;
}

FlashPlaceObject& FlashPlaceObject::SetColorTransform(const FlashColorTransform& transform)
{
    transform_ = transform;
    return *this;
}

FlashPlaceObject& FlashPlaceObject::SetRatio(int ratio)
{
    hasRatio_ = true;
    ratio_ = ratio;
    return *this;
}

FlashPlaceObject& FlashPlaceObject::SetClipDepth(int clipDepth)
{
    hasClipDepth_ = true;
    clipDepth_ = clipDepth;
    return *this;
}

void FlashPlaceObject::Write(FlashBuffer& out) const
{
    FlashBuffer body;
    body.WriteBits(0, 1); // no clip actions
    body.WriteBits(hasClipDepth_, 1);
    body.WriteBits(0, 1); // no name
    body.WriteBits(hasRatio_, 1);
    body.WriteBits(transform_.has_value(), 1);
    body.WriteBits(matrix_.has_value(), 1);
    body.WriteBits(hasCharacter_, 1);
    body.WriteBits(move_, 1);
    body.WriteUI16(depth_);
    if (hasCharacter_)
        body.WriteUI16(characterId_);
    if (matrix_)
        matrix_->Write(body);
    if (transform_)
        transform_->Write(body);
    if (hasRatio_)
        body.WriteUI16(ratio_);
    if (hasClipDepth_)
        body.WriteUI16(clipDepth_);
    WriteTag(out, kFlashTagPlaceObject2, body);
}

void FlashRemoveObject::Write(FlashBuffer& out) const
{
    FlashBuffer body;
    body.WriteUI16(depth_);
    WriteTag(out, kFlashTagRemoveObject2, body);
}

void FlashFrameLabel::Write(FlashBuffer& out) const
{
    FlashBuffer body;
    for (char c : name_)
        body.WriteUI8(static_cast<unsigned char>(c));
    body.WriteUI8(0);
    WriteTag(out, kFlashTagFrameLabel, body);
}

void FlashSetBackgroundColor::Write(FlashBuffer& out) const
{
    FlashBuffer body;
    FlashColor color = color_;
    color.withAlpha = false;
    color.Write(body);
    WriteTag(out, kFlashTagSetBackgroundColor, body);
}

void FlashDoAction::Write(FlashBuffer& out) const
{
    FlashBuffer body;
    for (const auto& action : actions_)
        action->Write(body);
    body.WriteUI8(0);
    WriteTag(out, kFlashTagDoAction, body);
}

int FlashShape::AddFillStyle(std::unique_ptr<FlashFillStyle> fill)
{
    fills_.push_back(std::move(fill));
    return static_cast<int>(fills_.size());
}

int FlashShape::AddLineStyle(int width, FlashColor color)
{
    lines_.push_back({width, color});
    return static_cast<int>(lines_.size());
}

void FlashShape::FinishStyles()
{
    styles_ = std::make_unique<FlashShapeStyles>(std::move(fills_), std::move(lines_));
    fills_.clear();
    lines_.clear();
}

void FlashShape::AddRecord(std::unique_ptr<FlashShapeRecord> record)
{
    if (!styles_)
        FinishStyles();
    styles_->AddRecord(std::move(record));
}

void FlashShape::Write(FlashBuffer& out) const
{
    FlashBuffer body;
    body.WriteUI16(GetId());
    bounds_.Write(body);
    if (styles_)
        styles_->Write(body, WithAlpha());
    WriteTag(out, TagCode(), body);
}

void FlashJpegBitmap::Write(FlashBuffer& out) const
{
    FlashBuffer body;
    body.WriteUI16(GetId());
    // An empty image ahead of the file's own, as players of this version expect.
    for (int byte : {0xFF, 0xD9, 0xFF, 0xD8})
        body.WriteUI8(byte);
    body.AddFileInsert(length_, path_);
    body.WriteUI8(0xFF);
    body.WriteUI8(0xD9);
    WriteTag(out, kFlashTagDefineBitsJpeg2, body);
}

void FlashButtonRecord::Write(FlashBuffer& out) const
{
    out.WriteBits(0, 4);
    out.WriteBits(hitTest, 1);
    out.WriteBits(down, 1);
    out.WriteBits(over, 1);
    out.WriteBits(up, 1);
    out.WriteUI16(characterId);
    out.WriteUI16(depth);
    matrix.Write(out);
    transform.Write(out);
}

void FlashButtonCondAction::SetCondition(int number)
{
    // Condition 1 is bit 0 of the second byte; 2 to 9 run down the first byte from 0x80.
    if (number == 1)
        conditions_ |= 0x100;
    else if (number >= 2 && number <= 9)
        conditions_ |= 0x80 >> (number - 2);
}

void FlashButtonCondAction::Write(FlashBuffer& out, bool last) const
{
    FlashBuffer actions;
    for (const auto& action : actions_)
        action->Write(actions);
    out.WriteUI16(last ? 0 : static_cast<std::int64_t>(actions.TotalLength()) + 5);
    out.WriteUI8(conditions_ & 0xFF);
    out.WriteUI8(conditions_ >> 8);
    out.Append(actions);
    out.WriteUI8(0);
}

void FlashButton::Write(FlashBuffer& out) const
{
    FlashBuffer records;
    for (const FlashButtonRecord& record : records_)
        record.Write(records);
    records.WriteUI8(0);
    FlashBuffer body;
    body.WriteUI16(GetId());
    body.WriteUI8(0); // not tracked as a menu
    body.WriteUI16(static_cast<std::int64_t>(records.TotalLength()) + 2);
    body.Append(records);
    for (std::size_t i = 0; i < actions_.size(); ++i)
        actions_[i]->Write(body, i + 1 == actions_.size());
    WriteTag(out, kFlashTagDefineButton2, body);
}
