#include "creators/flash/FlashMovie.h"

namespace {

// Players look for no character of this id; every picture shape carries a fill of it all the
// same, so the shapes of a movie stay alike.
constexpr int kUnusedBitmapId = 4095;

} // namespace

void AddPictureFills(FlashShape& shape, int bitmapId)
{
    shape.AddFillStyle(std::make_unique<FlashBitmapFill>(kUnusedBitmapId, FlashMatrix(0x000A0000, 0x000A0000, 0, 0)));
    shape.AddFillStyle(std::make_unique<FlashBitmapFill>(bitmapId, FlashMatrix(0x00140000, 0x00140000, 0, 0)));
    shape.FinishStyles();
}

void AddRectangleRecords(FlashShape& shape, int fillStyle, int x, int y, int w, int h)
{
    auto start = std::make_unique<FlashStyleChange>();
    start->SetLineStyle(0);
    start->SetFillStyle1(fillStyle);
    start->MoveTo((x + w) * 20, (y + h) * 20);
    shape.AddRecord(std::move(start));
    shape.AddRecord(std::make_unique<FlashStraightEdge>(-w * 20, 0));
    shape.AddRecord(std::make_unique<FlashStraightEdge>(0, -h * 20));
    shape.AddRecord(std::make_unique<FlashStraightEdge>(w * 20, 0));
    shape.AddRecord(std::make_unique<FlashStraightEdge>(0, h * 20));
    shape.AddRecord(std::make_unique<FlashEndShape>());
}

void FlashMovie::AddTag(std::unique_ptr<FlashTag> tag)
{
    if (tag)
        tagList_->AddTag(std::move(tag));
}

void FlashMovie::AddShowFrame()
{
    AddTag(std::make_unique<FlashShowFrame>());
}

void FlashMovie::SetBackgroundColor(int red, int green, int blue)
{
    background_ = static_cast<std::uint32_t>((red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF));
    AddTag(std::make_unique<FlashSetBackgroundColor>(FlashColor(red, green, blue)));
}

void FlashMovie::SetSize(int width, int height)
{
    width_ = width;
    height_ = height;
}

int FlashMovie::DefinePicture(FlashPicture picture)
{
    auto bitmap = std::make_unique<FlashJpegBitmap>(picture.path, picture.length);
    const int bitmapId = bitmap->GetId();
    AddTag(std::move(bitmap));
    auto shape = std::make_unique<FlashShape>(FlashRect::Sized(picture.width * 20, picture.height * 20));
    const int shapeId = shape->GetId();
    AddPictureFills(*shape, bitmapId);
    AddRectangleRecords(*shape, 2, 0, 0, picture.width, picture.height);
    AddTag(std::move(shape));
    picture.bitmapId = bitmapId;
    pictures_[shapeId] = std::move(picture);
    return shapeId;
}

std::string FlashMovie::LabelName(int number) const
{
    const int count = PictureCount();
    return "SLIDE" + std::to_string(number >= 1 && number <= count ? number : count);
}

void FlashMovie::AddSlideLabel(int prev, int next, int label)
{
    auto variables = std::make_unique<FlashDoAction>();
    variables->AddAction(std::make_unique<FlashActionPush>("prev"));
    variables->AddAction(std::make_unique<FlashActionPush>(LabelName(prev)));
    variables->AddAction(std::make_unique<FlashActionSetVariable>());
    variables->AddAction(std::make_unique<FlashActionPush>("next"));
    variables->AddAction(std::make_unique<FlashActionPush>(LabelName(next)));
    variables->AddAction(std::make_unique<FlashActionSetVariable>());
    AddTag(std::move(variables));
    AddTag(std::make_unique<FlashFrameLabel>(LabelName(label)));
}
