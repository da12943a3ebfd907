#pragma once
// The value records of a SWF movie (RECT, MATRIX, RGB/RGBA, CXFORMWITHALPHA, fill and line
// styles) and the shape records a shape is drawn with. Lengths are in twips, a twentieth of a
// pixel.
//
// Threads: one thread at a time.

#include "creators/flash/FlashBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

struct FlashRect {
    int xmin = 0;
    int xmax = 0;
    int ymin = 0;
    int ymax = 0;

    // (0, 0, width, height)
    static FlashRect Sized(int width, int height) { return {0, width, 0, height}; }
    void Write(FlashBuffer& out) const;
};

class FlashMatrix {
public:
    // No transformation: one zero byte.
    FlashMatrix() = default;
    // A translation only (has-scale clear).
    FlashMatrix(int translateX, int translateY);
    // Scale in 16.16 fixed point and a translation.
    FlashMatrix(int scaleX, int scaleY, int translateX, int translateY);

    bool IsEmpty() const { return empty_; }
    bool HasScale() const { return hasScale_; }
    int ScaleX() const { return scaleX_; }
    int ScaleY() const { return scaleY_; }
    int TranslateX() const { return translateX_; }
    int TranslateY() const { return translateY_; }
    void Write(FlashBuffer& out) const;

private:
    bool hasScale_ = false;
    int scaleX_ = 0;
    int scaleY_ = 0;
    int scaleBits_ = 0;
    int translateX_ = 0;
    int translateY_ = 0;
    int translateBits_ = 0;
    bool empty_ = true;
};

struct FlashColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;
    bool withAlpha = false;

    FlashColor() = default;
    FlashColor(int r, int g, int b, int a = 255) : red(r), green(g), blue(b), alpha(a) {}
    // From a colour word 0x00RRGGBB.
    static FlashColor FromWord(std::uint32_t rgb);
    void Write(FlashBuffer& out) const;
};

// CXFORMWITHALPHA; only multiply terms are ever set here.
class FlashColorTransform {
public:
    // Both flags clear: the single byte 0x04.
    FlashColorTransform() = default;
    // Multiply terms in 8.8 fixed point (256 is 1.0).
    static FlashColorTransform Multiply(int red, int green, int blue, int alpha);

    int Bits() const { return bits_; }
    void Write(FlashBuffer& out) const;

private:
    bool hasMultiply_ = false;
    int bits_ = 1;
    int multiply_[4] = {0, 0, 0, 0};
};

class FlashFillStyle {
public:
    virtual ~FlashFillStyle() = default;
    virtual void Write(FlashBuffer& out, bool withAlpha) const = 0;
};

class FlashSolidFill : public FlashFillStyle {
public:
    explicit FlashSolidFill(FlashColor color) : color_(color) {}
    void Write(FlashBuffer& out, bool withAlpha) const override;

private:
    FlashColor color_;
};

// A clipped bitmap fill (the repeating flag is never set).
class FlashBitmapFill : public FlashFillStyle {
public:
    FlashBitmapFill(int bitmapId, FlashMatrix matrix) : bitmapId_(bitmapId), matrix_(matrix) {}
    void Write(FlashBuffer& out, bool withAlpha) const override;

private:
    bool repeating_ = false;
    int bitmapId_;
    FlashMatrix matrix_;
};

struct FlashLineStyle {
    int width = 0;
    FlashColor color;
    void Write(FlashBuffer& out, bool withAlpha) const;
};

class FlashShapeRecord {
public:
    virtual ~FlashShapeRecord() = default;
    virtual void Write(FlashBuffer& out) const = 0;
    virtual void SetFillBits(int) {}
    virtual void SetLineBits(int) {}
};

class FlashStyleChange : public FlashShapeRecord {
public:
    void SetLineStyle(int index);
    void SetFillStyle0(int index);
    void SetFillStyle1(int index);
    void MoveTo(int dx, int dy);

    void Write(FlashBuffer& out) const override;
    void SetFillBits(int bits) override { fillBits_ = bits; }
    void SetLineBits(int bits) override { lineBits_ = bits; }

private:
    bool lineStyleSet_ = false;
    bool fillStyle1Set_ = false;
    bool fillStyle0Set_ = false;
    bool moveTo_ = false;
    int moveBits_ = 0;
    int fillBits_ = 0;
    int lineBits_ = 0;
    int moveX_ = 0;
    int moveY_ = 0;
    int fillStyle0_ = 0;
    int fillStyle1_ = 0;
    int lineStyle_ = 0;
};

class FlashStraightEdge : public FlashShapeRecord {
public:
    FlashStraightEdge(int dx, int dy);
    void Write(FlashBuffer& out) const override;

private:
    int bits_;
    bool general_;
    bool vertical_;
    int dx_;
    int dy_;
};

class FlashCurvedEdge : public FlashShapeRecord {
public:
    FlashCurvedEdge(int controlDx, int controlDy, int anchorDx, int anchorDy);
    void Write(FlashBuffer& out) const override;

private:
    int bits_;
    int deltas_[4];
};

class FlashEndShape : public FlashShapeRecord {
public:
    void Write(FlashBuffer& out) const override;
};

// SHAPEWITHSTYLE: the styles of a finished shape and its records.
class FlashShapeStyles {
public:
    FlashShapeStyles(std::vector<std::unique_ptr<FlashFillStyle>> fills, std::vector<FlashLineStyle> lines);

    int NumFillBits() const { return fillBits_; }
    int NumLineBits() const { return lineBits_; }
    void AddRecord(std::unique_ptr<FlashShapeRecord> record);
    void Write(FlashBuffer& out, bool withAlpha) const;

private:
    std::vector<std::unique_ptr<FlashFillStyle>> fills_;
    std::vector<FlashLineStyle> lines_;
    int fillBits_;
    int lineBits_;
    std::vector<std::unique_ptr<FlashShapeRecord>> records_;
};
