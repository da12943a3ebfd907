#include "creators/flash/FlashImageTrans.h"

#include "creators/flash/FlashRandom.h"

#include <cmath>

namespace {

// The script steps every transition is written in.
void Place(FlashMovie& movie, int character, int depth)
{
    auto tag = std::make_unique<FlashPlaceObject>(depth);
    tag->SetCharacter(character);
    movie.AddTag(std::move(tag));
}

void PlaceFaded(FlashMovie& movie, int character, int depth, const FlashColorTransform& transform)
{
    auto tag = std::make_unique<FlashPlaceObject>(depth);
    tag->SetCharacter(character).SetColorTransform(transform);
    movie.AddTag(std::move(tag));
}

void Move(FlashMovie& movie, int depth, const FlashMatrix& matrix)
{
    auto tag = std::make_unique<FlashPlaceObject>(depth);
    tag->SetMove().SetMatrix(matrix);
    movie.AddTag(std::move(tag));
}

void MoveFaded(FlashMovie& movie, int depth, const FlashMatrix& matrix, const FlashColorTransform& transform)
{
    auto tag = std::make_unique<FlashPlaceObject>(depth);
    tag->SetMove().SetMatrix(matrix).SetColorTransform(transform);
    movie.AddTag(std::move(tag));
}

void Remove(FlashMovie& movie, std::initializer_list<int> depths)
{
    for (int depth : depths)
        movie.AddTag(std::make_unique<FlashRemoveObject>(depth));
}

void Frames(FlashMovie& movie, int count)
{
    for (int i = 0; i < count; ++i)
        movie.AddShowFrame();
}

FlashColorTransform Fade(int alpha)
{
    return FlashColorTransform::Multiply(255, 255, 255, alpha);
}

int Twips(double pixels)
{
    return static_cast<int>(std::trunc(pixels * 20));
}

// The fit rule: how much the picture is shrunk in each direction to be shown on the stage.
// The choice compares the overflows in pixels, not the ratios.
void FitRatios(const FlashPicture& p, const FlashMovie& movie, double* rx, double* ry)
{
    const double W = movie.Width();
    const double H = movie.Height();
    if (movie.GetStretch()) {
        *rx = p.width / W;
        *ry = p.height / H;
    } else if (p.width <= W && p.height <= H) {
        *rx = *ry = 1;
    } else if (p.height - H < p.width - W) {
        *rx = *ry = p.width / W;
    } else {
        *rx = 1;
        *ry = p.height / H;
    }
}

FlashMatrix FitMatrix(const FlashPicture& p, const FlashMovie& movie, int dx, int dy, double factor)
{
    double rx = 0;
    double ry = 0;
    FitRatios(p, movie, &rx, &ry);
    // A factor of 0 squeezes the picture to no width at all.
    rx = factor == 0 ? HUGE_VAL : rx / factor;
    const double w = std::ceil(p.width * (1 / rx));
    const double h = std::ceil(p.height * (1 / ry));
    const int scaleX = static_cast<int>(std::trunc(65536 * (1 / rx)));
    const int scaleY = static_cast<int>(std::trunc(65536 * (1 / ry)));
    const double x = std::floor(movie.Width() * 0.5) - std::floor(w * 0.5) + dx;
    const double y = std::floor(movie.Height() * 0.5) - std::floor(h * 0.5) + dy;
    return FlashMatrix(scaleX, scaleY, static_cast<int>(x) * 20, static_cast<int>(y) * 20);
}

} // namespace

bool FlashImageTrans::SetTimes(int transitionSeconds, int displaySeconds)
{
    if (transitionSeconds < 1 || displaySeconds < 1)
        return false;
    transitionSeconds_ = transitionSeconds;
    displaySeconds_ = displaySeconds;
    return true;
}

int FlashImageTrans::HoldFrames(const FlashMovie& movie) const
{
    return static_cast<int>(std::ceil(movie.FramesPerSecond() * displaySeconds_));
}

int FlashImageTrans::TransitionFrames(const FlashMovie& movie) const
{
    return static_cast<int>(std::ceil(movie.FramesPerSecond() * transitionSeconds_));
}

int FlashImageTrans::DefineCover(int width, int height, std::uint32_t color, FlashMovie& movie)
{
    auto shape = std::make_unique<FlashShape>(FlashRect::Sized(width * 20, height * 20));
    const int id = shape->GetId();
    shape->AddFillStyle(std::make_unique<FlashSolidFill>(FlashColor::FromWord(color)));
    shape->FinishStyles();
    AddRectangleRecords(*shape, 1, 0, 0, width, height);
    movie.AddTag(std::move(shape));
    return id;
}

int FlashImageTrans::DefinePart(const FlashPicture& picture, int x, int y, int width, int height, FlashMovie& movie)
{
    auto shape = std::make_unique<FlashShape>(FlashRect::Sized(picture.width * 20, picture.height * 20));
    const int id = shape->GetId();
    AddPictureFills(*shape, picture.bitmapId);
    AddRectangleRecords(*shape, 2, x, y, width, height);
    movie.AddTag(std::move(shape));
    return id;
}

FlashMatrix FlashImageTrans::PictureMatrix(int pictureId, const FlashMovie& movie)
{
    return FitMatrix(movie.GetPicture(pictureId), movie, 0, 0, 1);
}

FlashMatrix FlashImageTrans::PictureMatrixAt(const FlashPicture& picture, const FlashMovie& movie, int dx, int dy)
{
    return FitMatrix(picture, movie, dx, dy, 1);
}

FlashMatrix FlashImageStretchTrans::SqueezedMatrix(const FlashPicture& picture, const FlashMovie& movie, double factor)
{
    return FitMatrix(picture, movie, 0, 0, factor);
}

void FlashImageTrans::Render(int a, int b, FlashMovie& movie)
{
    Place(movie, a, 8);
    Move(movie, 8, PictureMatrix(a, movie));
    Frames(movie, 1);
    Remove(movie, {8});
    Place(movie, b, 10);
    Move(movie, 10, PictureMatrix(b, movie));
    Frames(movie, HoldFrames(movie));
    Remove(movie, {10});
}

void FlashImageAlphaTrans::Render(int a, int b, FlashMovie& movie)
{
    PlaceFaded(movie, b, 2, Fade(0));
    Place(movie, a, 10);
    Move(movie, 2, PictureMatrix(b, movie));
    Move(movie, 10, PictureMatrix(a, movie));
    Frames(movie, 1);
    // The fade alone rounds its frame count down.
    const int n = static_cast<int>(std::floor(movie.FramesPerSecond() * TransitionSeconds()));
    for (int i = 0; i < n; ++i) {
        const int m = static_cast<int>(std::floor(static_cast<double>(i) / n * 255));
        MoveFaded(movie, 2, PictureMatrix(b, movie), Fade(m));
        MoveFaded(movie, 10, PictureMatrix(a, movie), Fade(255 - m));
        Frames(movie, 1);
    }
    Frames(movie, HoldFrames(movie));
    Remove(movie, {2, 10});
}

void FlashImageSlideTrans::Render(int a, int b, FlashMovie& movie)
{
    Place(movie, b, 5);
    Move(movie, 5, PictureMatrix(b, movie));
    Place(movie, a, 15);
    if (!coverDefined_) {
        coverId_ = DefineCover(movie.Width(), movie.Height(), movie.GetBackgroundColor(), movie);
        coverDefined_ = true;
    }
    Place(movie, coverId_, 10);
    const int n = TransitionFrames(movie);
    const double s = std::ceil(static_cast<double>(movie.Width()) / n);
    const FlashPicture& from = movie.GetPicture(a);
    for (int k = 0; k < n; ++k) {
        Move(movie, 10, FlashMatrix(Twips(-k * s), 0));
        Move(movie, 15, PictureMatrixAt(from, movie, static_cast<int>(std::trunc(-k * s)), 0));
        Frames(movie, 1);
    }
    Frames(movie, HoldFrames(movie));
    Remove(movie, {5, 15, 10});
}

void FlashImageIrisTrans::Render(int a, int b, FlashMovie& movie)
{
    const int W = movie.Width();
    const int H = movie.Height();
    if (!coverDefined_) {
        coverId_ = DefineCover(static_cast<int>(W * 0.5), static_cast<int>(H * 0.5), movie.GetBackgroundColor(), movie);
        coverDefined_ = true;
    }
    const FlashPicture& from = movie.GetPicture(a);
    const int qx = static_cast<int>(std::ceil(from.width * 0.5));
    const int qy = static_cast<int>(std::ceil(from.height * 0.5));
    const int quarters[4] = {
        DefineQuarter(from, 0, 0, qx, qy, movie),
        DefineQuarter(from, qx, 0, qx, qy, movie),
        DefineQuarter(from, 0, qy, qx, qy, movie),
        DefineQuarter(from, qx, qy, qx, qy, movie),
    };
    for (int depth = 10; depth <= 13; ++depth)
        Place(movie, coverId_, depth);
    for (int i = 0; i < 4; ++i)
        Place(movie, quarters[i], 14 + i);
    Place(movie, b, 5);
    Move(movie, 5, PictureMatrix(b, movie));
    const int n = TransitionFrames(movie);
    const double sx = (W * 0.5) / n;
    const double sy = (H * 0.5) / n;
    const int cw = static_cast<int>(W * 0.5);
    const int ch = static_cast<int>(H * 0.5);
    for (int i = 0; i <= n; ++i) {
        const double u = i * sx;
        const double v = i * sy;
        Move(movie, 10, FlashMatrix(Twips(-u), Twips(-v)));
        Move(movie, 11, FlashMatrix(Twips(u + cw), Twips(-v)));
        Move(movie, 12, FlashMatrix(Twips(-u), Twips(v + ch)));
        Move(movie, 13, FlashMatrix(Twips(u + cw), Twips(v + ch)));
        const int du = static_cast<int>(std::trunc(u));
        const int dv = static_cast<int>(std::trunc(v));
        Move(movie, 14, PictureMatrixAt(from, movie, -du, -dv));
        Move(movie, 15, PictureMatrixAt(from, movie, du, -dv));
        Move(movie, 16, PictureMatrixAt(from, movie, -du, dv));
        Move(movie, 17, PictureMatrixAt(from, movie, du, dv));
        Frames(movie, 1);
    }
    Frames(movie, HoldFrames(movie));
    Remove(movie, {5, 10, 11, 12, 13, 14, 15, 16, 17});
}

void FlashImageStretchTrans::Render(int a, int b, FlashMovie& movie)
{
    Place(movie, a, 5);
    const int c = static_cast<int>(std::ceil(movie.FramesPerSecond() * TransitionSeconds() * 0.5));
    const FlashPicture& from = movie.GetPicture(a);
    for (int i = 0; i < c; ++i) {
        Move(movie, 5, SqueezedMatrix(from, movie, 1 - static_cast<double>(i) / c));
        Frames(movie, 1);
    }
    Remove(movie, {5});
    Place(movie, b, 10);
    const FlashPicture& to = movie.GetPicture(b);
    for (int i = 0; i <= c; ++i) {
        Move(movie, 10, SqueezedMatrix(to, movie, static_cast<double>(i) / c));
        Frames(movie, 1);
    }
    Frames(movie, HoldFrames(movie));
    Remove(movie, {10});
}

int FlashImageTransDoors::DefineHalf(const FlashPicture& picture, bool right, FlashMovie& movie)
{
    const int half = static_cast<int>(std::ceil(picture.width * 0.5));
    return DefinePart(picture, right ? half : 0, 0, half, picture.height, movie);
}

void FlashImageTransDoors::Render(int a, int b, FlashMovie& movie)
{
    const int W = movie.Width();
    const int cover =
        DefineCover(static_cast<int>(std::ceil(W * 0.5)), movie.Height(), movie.GetBackgroundColor(), movie);
    const FlashPicture& from = movie.GetPicture(a);
    const int left = DefineHalf(from, false, movie);
    const int right = DefineHalf(from, true, movie);
    const int n = TransitionFrames(movie);
    Place(movie, b, 2);
    Place(movie, cover, 5);
    Place(movie, cover, 10);
    Place(movie, left, 15);
    Place(movie, right, 20);
    Move(movie, 2, PictureMatrix(b, movie));
    // Twice the stage's width over the transition: each half is gone after about a quarter.
    const int step = static_cast<int>(std::ceil(2.0 * W / n));
    const int hw = static_cast<int>(std::ceil(W * 0.5));
    for (int k = 0; k < n; ++k) {
        Move(movie, 5, FlashMatrix(-k * step * 20, 0));
        Move(movie, 10, FlashMatrix((hw + k * step) * 20, 0));
        Move(movie, 15, HalfMatrix(from, movie, -k * step));
        Move(movie, 20, HalfMatrix(from, movie, k * step));
        Frames(movie, 1);
    }
    Frames(movie, HoldFrames(movie));
    Remove(movie, {2, 5, 10, 15, 20});
}

void FlashImageStillTrans::Render(int a, int b, FlashMovie& movie)
{
    if (static_cast<std::uint16_t>(a) != static_cast<std::uint16_t>(b))
        return;
    Place(movie, a, 10);
    Move(movie, 10, PictureMatrix(a, movie));
    Frames(movie, 1);
}

void FlashImageClipTrans::Render(int, int, FlashMovie& movie)
{
    const int cover = DefineCover(movie.Width(), movie.Height(), movie.GetBackgroundColor(), movie);
    auto clip = std::make_unique<FlashPlaceObject>(1);
    clip->SetCharacter(cover).SetClipDepth(500);
    movie.AddTag(std::move(clip));
}

std::unique_ptr<FlashImageTrans> CreateFlashTransition(int kind)
{
    if (kind == -2) {
        static constexpr int kRandomKinds[5] = {0, 2, 4, 7, 9};
        kind = kRandomKinds[FlashRandom().rand() % 5];
    }
    switch (kind) {
    case 0:
        return std::make_unique<FlashImageTransDoors>();
    case 2:
        return std::make_unique<FlashImageAlphaTrans>();
    case 4:
        return std::make_unique<FlashImageIrisTrans>();
    case 7:
        return std::make_unique<FlashImageSlideTrans>();
    case 9:
        return std::make_unique<FlashImageStretchTrans>();
    default:
        return std::make_unique<FlashImageTrans>();
    }
}
