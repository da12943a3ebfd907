#include "dialogs/ReplacePreviews.h"

#include <QWidget>

#include <algorithm>

namespace {

// The most a preview enlarges a picture when zooming to a rectangle.
constexpr double kMaxRectangleZoom = 100.0;

LONG MulDiv64(LONG value, LONG numerator, LONG denominator)
{
    if (denominator == 0)
        return 0;
    return static_cast<LONG>(static_cast<long long>(value) * numerator / denominator);
}

} // namespace

MCImageView::MCImageView(QWidget* frame, const bool* scrollUnison) : ImageView(frame), scrollUnison_(scrollUnison) {}

MCImageView::~MCImageView()
{
    if (partner_ && partner_->partner_ == this)
        partner_->partner_ = nullptr;
}

LRESULT MCImageView::OnMouseMove(int x, int y, DWORD keys)
{
    const POINT before = GetOrigin();
    const LRESULT result = ImageView::OnMouseMove(x, y, keys);
    const POINT after = GetOrigin();
    if (after.x != before.x || after.y != before.y)
        FollowScroll();
    return result;
}

void MCImageView::FollowScroll()
{
    if (!partner_ || !scrollUnison_ || !*scrollUnison_ || !image_ || !partner_->image_)
        return;
    const SIZE own = GetZoomedSize();
    const SIZE other = partner_->GetZoomedSize();
    const POINT origin = GetOrigin();
    partner_->ScrollTo(POINT{MulDiv64(origin.x, other.cx, own.cx), MulDiv64(origin.y, other.cy, own.cy)});
}

void MCImageView::ScrollTo(POINT origin)
{
    if (!GetImageWindowHandle())
        return;
    SendMessage(GetImageWindowHandle(), kViewScrollTo, 0, reinterpret_cast<LPARAM>(&origin));
}

void MCImageView::OnSelectionMade()
{
    ZoomToRectangle();
}

void MCImageView::ZoomToRectangle()
{
    if (!image_ || !owner_)
        return;
    RECT rect = selection_; // in picture pixels
    if (RectIsEmpty(rect))
        rect = RECT{0, 0, image_->GetPageWidth(shownPage_), image_->GetPageHeight(shownPage_)};
    if (RectIsEmpty(rect))
        return;
    const double zoom = std::min({static_cast<double>(owner_->width()) / (rect.right - rect.left),
                                  static_cast<double>(owner_->height()) / (rect.bottom - rect.top), kMaxRectangleZoom});
    const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    for (MCImageView* view : {this, partner_}) {
        if (!view || !view->image_)
            continue;
        view->SetZoom(zoom);
        view->UpdateScrollLimits();
        view->CenterImageWindow();
        // The centre lies at the same place of the partner's picture, scaled to its size.
        const LONG x = view == this ? centre.x
                                    : MulDiv64(centre.x, view->image_->GetPageWidth(view->shownPage_),
                                               image_->GetPageWidth(shownPage_));
        const LONG y = view == this ? centre.y
                                    : MulDiv64(centre.y, view->image_->GetPageHeight(view->shownPage_),
                                               image_->GetPageHeight(shownPage_));
        const QWidget* window = view->GetImageWindow();
        view->ScrollTo(POINT{static_cast<LONG>(x * zoom) - (window ? window->width() / 2 : 0),
                             static_cast<LONG>(y * zoom) - (window ? window->height() / 2 : 0)});
        if (window)
            view->GetImageWindow()->update();
    }
}
