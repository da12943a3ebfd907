#include "printlayout/engine/Dimensions.h"

#include "printlayout/engine/Units.h"

#include <algorithm>

namespace {

double ToReal(double value, int unit)
{
    return value * GetUnitConversion(unit);
}

double FromReal(double real, int unit)
{
    return real / GetUnitConversion(unit);
}

// Converts the values in place and answers the unit type the dimension keeps.
template <class... Values> int Convert(int from, int to, Values&... values)
{
    if (!engine::IsValidUnitType(to) || from == to)
        return engine::IsValidUnitType(to) ? to : from;
    ((values = ConvertUnits(values, from, to)), ...);
    return to;
}

} // namespace

CPageDim::CPageDim(double width, double height, int unit) : width_(width), height_(height), unit_(unit) {}

void CPageDim::SetUnitType(int unit)
{
    unit_ = Convert(unit_, unit, width_, height_);
}

double CPageDim::GetRealWidth() const
{
    return ToReal(width_, unit_);
}

double CPageDim::GetRealHeight() const
{
    return ToReal(height_, unit_);
}

void CPageDim::SetRealWidth(double real)
{
    width_ = FromReal(real, unit_);
}

void CPageDim::SetRealHeight(double real)
{
    height_ = FromReal(real, unit_);
}

CMarginDim::CMarginDim(double left, double top, double right, double bottom, int unit)
    : left_(left), top_(top), right_(right), bottom_(bottom), unit_(unit)
{
}

void CMarginDim::SetUnitType(int unit)
{
    unit_ = Convert(unit_, unit, left_, top_, right_, bottom_);
}

double CMarginDim::GetRealLeft() const
{
    return ToReal(left_, unit_);
}

double CMarginDim::GetRealTop() const
{
    return ToReal(top_, unit_);
}

double CMarginDim::GetRealRight() const
{
    return ToReal(right_, unit_);
}

double CMarginDim::GetRealBottom() const
{
    return ToReal(bottom_, unit_);
}

void CMarginDim::SetRealLeft(double real)
{
    left_ = FromReal(real, unit_);
}

void CMarginDim::SetRealTop(double real)
{
    top_ = FromReal(real, unit_);
}

void CMarginDim::SetRealRight(double real)
{
    right_ = FromReal(real, unit_);
}

void CMarginDim::SetRealBottom(double real)
{
    bottom_ = FromReal(real, unit_);
}

CToolDim::CToolDim(double x, double y, double width, double height, int unit)
    : x_(x), y_(y), width_(width), height_(height), unit_(unit)
{
}

void CToolDim::SetUnitType(int unit)
{
    unit_ = Convert(unit_, unit, x_, y_, width_, height_);
}

double CToolDim::GetRealXPos() const
{
    return ToReal(x_, unit_);
}

double CToolDim::GetRealYPos() const
{
    return ToReal(y_, unit_);
}

double CToolDim::GetRealWidth() const
{
    return ToReal(width_, unit_);
}

double CToolDim::GetRealHeight() const
{
    return ToReal(height_, unit_);
}

void CToolDim::SetRealXPos(double real)
{
    x_ = FromReal(real, unit_);
}

void CToolDim::SetRealYPos(double real)
{
    y_ = FromReal(real, unit_);
}

void CToolDim::SetRealWidth(double real)
{
    width_ = FromReal(real, unit_);
}

void CToolDim::SetRealHeight(double real)
{
    height_ = FromReal(real, unit_);
}

void CToolDim::Inflate(double dx, double dy)
{
    width_ = std::max(0.0, width_ + dx);
    height_ = std::max(0.0, height_ + dy);
}

void CToolDim::Move(double x, double y)
{
    x_ = x;
    y_ = y;
}
