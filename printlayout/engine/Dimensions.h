#pragma once
// The engine's dimensions: a page size, four margins and a tool's rectangle, each held in
// the unit of its unit type (Units.h) and read or set in real units too.
//
// `CPageDim` is a plain 24-byte record (width, height, unit type): the composer stores the
// grid step as those bytes in the settings. Changing a dimension's unit type converts its
// values, so the length it stands for stays the same. A dimension is a value; copies are
// independent and it is used by one thread at a time.

#include <cstdint>

class CPageDim {
public:
    CPageDim() = default;
    CPageDim(double width, double height, int unit);

    double GetWidth() const { return width_; }
    double GetHeight() const { return height_; }
    int GetUnitType() const { return unit_; }
    void SetWidth(double width) { width_ = width; }
    void SetHeight(double height) { height_ = height; }
    // Converts width and height into the new unit; an unknown unit type changes nothing.
    void SetUnitType(int unit);

    double GetRealWidth() const;
    double GetRealHeight() const;
    void SetRealWidth(double real);
    void SetRealHeight(double real);

    bool operator==(const CPageDim& other) const = default;

private:
    double width_ = 0.0;
    double height_ = 0.0;
    std::int32_t unit_ = 0;
    std::int32_t reserved_ = 0;
};
static_assert(sizeof(CPageDim) == 24, "the grid step is stored as these 24 bytes");

class CMarginDim {
public:
    CMarginDim() = default;
    CMarginDim(double left, double top, double right, double bottom, int unit);

    double GetLeft() const { return left_; }
    double GetTop() const { return top_; }
    double GetRight() const { return right_; }
    double GetBottom() const { return bottom_; }
    int GetUnitType() const { return unit_; }
    void SetUnitType(int unit);

    double GetRealLeft() const;
    double GetRealTop() const;
    double GetRealRight() const;
    double GetRealBottom() const;
    void SetRealLeft(double real);
    void SetRealTop(double real);
    void SetRealRight(double real);
    void SetRealBottom(double real);

    bool operator==(const CMarginDim& other) const = default;

private:
    double left_ = 0.0;
    double top_ = 0.0;
    double right_ = 0.0;
    double bottom_ = 0.0;
    std::int32_t unit_ = 0;
};

// A tool's rectangle: position of its top left corner, width and height.
class CToolDim {
public:
    CToolDim() = default;
    CToolDim(double x, double y, double width, double height, int unit);

    double GetXPos() const { return x_; }
    double GetYPos() const { return y_; }
    double GetWidth() const { return width_; }
    double GetHeight() const { return height_; }
    int GetUnitType() const { return unit_; }
    void SetUnitType(int unit);

    double GetRealXPos() const;
    double GetRealYPos() const;
    double GetRealWidth() const;
    double GetRealHeight() const;
    void SetRealXPos(double real);
    void SetRealYPos(double real);
    void SetRealWidth(double real);
    void SetRealHeight(double real);

    // Grows the width by dx and the height by dy (negative shrinks), the corner staying;
    // a size never goes below 0.
    void Inflate(double dx, double dy);
    // Puts the top left corner at (x, y), in the dimension's unit.
    void Move(double x, double y);
    double GetRealRight() const { return GetRealXPos() + GetRealWidth(); }
    double GetRealBottom() const { return GetRealYPos() + GetRealHeight(); }

    bool operator==(const CToolDim& other) const = default;

private:
    double x_ = 0.0;
    double y_ = 0.0;
    double width_ = 0.0;
    double height_ = 0.0;
    std::int32_t unit_ = 0;
};
