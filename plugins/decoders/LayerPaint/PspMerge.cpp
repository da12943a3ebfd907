#include "plugins/decoders/LayerPaint/PspMerge.h"

#include "plugins/decoders/LayerPaint/PspChannels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace psp {

namespace {

// ---- Hue, saturation and lightness ----------------------------------------------------

struct Hsl {
    float hue; // 0 .. 1, or -1 for a grey
    float saturation;
    float lightness;
};

Hsl ToHsl(const Pixel& p)
{
    const float b = static_cast<float>(p[0]) / 255.0f;
    const float g = static_cast<float>(p[1]) / 255.0f;
    const float r = static_cast<float>(p[2]) / 255.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    Hsl hsl{-1.0f, 0.0f, (max + min) / 2.0f};
    if (max == min)
        return hsl;
    const float delta = max - min;
    hsl.saturation = hsl.lightness <= 0.5f ? delta / (max + min) : delta / (2.0f - max - min);
    const float rc = (max - r) / delta;
    const float gc = (max - g) / delta;
    const float bc = (max - b) / delta;
    float sixths = 0.0f;
    if (r == max)
        sixths = g == min ? 5.0f + bc : 1.0f - gc;
    else if (g == max)
        sixths = b == min ? 1.0f + rc : 3.0f - bc;
    else
        sixths = r == min ? 3.0f + gc : 5.0f - rc;
    hsl.hue = sixths / 6.0f;
    return hsl;
}

int ToByte(float value)
{
    return static_cast<int>(value * 255.0f + 0.5f);
}

Pixel FromHsl(const Hsl& hsl)
{
    const float l = hsl.lightness;
    const float s = hsl.saturation;
    if (s == 0.0f || hsl.hue == -1.0f) {
        const int v = ToByte(l);
        return {v, v, v};
    }
    const float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float m1 = 2.0f * l - m2;
    const float h6 = hsl.hue * 6.0f;
    const int sector = static_cast<int>(h6);
    const float f = h6 - static_cast<float>(sector);
    const float falling = m2 - f * (m2 - m1);
    const float rising = m1 + f * (m2 - m1);
    float r = m2, g = rising, b = m1;
    switch (sector) {
    case 1: r = falling; g = m2; b = m1; break;
    case 2: r = m1; g = m2; b = rising; break;
    case 3: r = m1; g = falling; b = m2; break;
    case 4: r = rising; g = m1; b = m2; break;
    case 5: r = m2; g = m1; b = falling; break;
    default: break;
    }
    return {ToByte(b), ToByte(g), ToByte(r)};
}

int Screen(int s, int d)
{
    return s + d - s * d / 255;
}

int Overlay(int test, int s, int d)
{
    return test < 128 ? ((s * d) >> 8) * 2 : 2 * Screen(s, d) - 255;
}

int Grey(const Pixel& p)
{
    return (p[0] + p[1] + p[2]) / 3;
}

// ---- Blend ranges ---------------------------------------------------------------------

// One range of four bytes: low start, low end, high start, high end.
void EvenOut(std::uint8_t* range)
{
    if (range[1] > range[2])
        range[1] = range[2] = static_cast<std::uint8_t>((range[1] + range[2]) >> 1);
}

int RampWeight(const std::uint8_t* a, int value, int weight)
{
    if (a[0] <= value && value < a[1])
        weight += (a[1] - value) * (256 - weight) / (a[1] - a[0]);
    if (a[2] < value && value <= a[3])
        weight += (value - a[2]) * (256 - weight) / (a[3] - a[2]);
    return weight;
}

} // namespace

int Weight(int opacity, int maskValue)
{
    return 256 - ((opacity * maskValue) >> 8);
}

int Compose(int b, int d, int weight)
{
    // An arithmetic shift floors negative differences too.
    return b + (((d - b) * weight) >> 8);
}

Pixel Blend(int mode, const Pixel& s, const Pixel& d)
{
    Pixel b{};
    const int g = Grey(d);
    switch (mode) {
    case 3: case 4: case 5: case 6: {
        const Hsl hs = ToHsl(s);
        const Hsl hd = ToHsl(d);
        if (mode == 3)
            return FromHsl({hs.hue, hd.saturation, hd.lightness});
        if (mode == 4)
            return FromHsl({hd.hue, hs.saturation, hd.lightness});
        if (mode == 5)
            return FromHsl({hs.hue, hs.saturation, hd.lightness});
        return FromHsl({hd.hue, hd.saturation, hs.lightness});
    }
    default:
        break;
    }
    for (int c = 0; c < 3; ++c) {
        const int sv = s[c];
        const int dv = d[c];
        switch (mode) {
        case 0: b[c] = sv; break;
        case 1: b[c] = std::min(sv, dv); break;
        case 2: b[c] = std::max(sv, dv); break;
        case 7: b[c] = (sv * dv) >> 8; break;
        case 8: b[c] = Screen(sv, dv); break;
        case 10: b[c] = Overlay(dv, sv, dv); break;
        case 11: b[c] = Overlay(sv, sv, dv); break;
        case 12:
            b[c] = sv < 128 ? std::max(0, dv - (((255 - sv) * (255 - g)) >> 10))
                            : std::min(255, (((sv * g) >> 7) + dv) >> 1);
            break;
        case 13: case 16: b[c] = std::abs(dv - sv); break;
        case 14: b[c] = std::min(255, ((sv * g) >> 7) + dv); break;
        case 15: b[c] = std::max(0, dv - (((255 - sv) * (255 - g)) >> 8)); break;
        default: b[c] = dv; break;
        }
    }
    return b;
}

int ApplyBlendRanges(std::uint8_t* ranges, const Pixel& s, const Pixel& d, int weight)
{
    // Grey, then red, green and blue (pixels keep blue, green, red).
    const int sources[4] = {Grey(s), s[2], s[1], s[0]};
    const int destinations[4] = {Grey(d), d[2], d[1], d[0]};
    for (int test = 0; test < 4; ++test) {
        std::uint8_t* a = ranges + 8 * test;
        std::uint8_t* z = a + 4;
        EvenOut(a);
        EvenOut(z);
        const int sv = sources[test];
        const int dv = destinations[test];
        weight = RampWeight(a, sv, weight);
        weight = RampWeight(z, dv, weight);
        if (sv < a[0] || sv > a[3] || dv < z[0] || dv > z[3])
            weight = 256;
    }
    return weight;
}

namespace {

struct Rect {
    std::int64_t left, top, right, bottom;
};

Rect ReadRect(const std::uint8_t* at)
{
    std::int32_t v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(at[4 * i]) | at[4 * i + 1] << 8 |
                                         at[4 * i + 2] << 16 | static_cast<std::uint32_t>(at[4 * i + 3]) << 24);
    return {v[0], v[1], v[2], v[3]};
}

// A span of one layer's row on the canvas: the row starts at canvas x `start` and is `length`
// bytes long; the bytes from keepFrom on, keep of them, land on the canvas.
struct Span {
    std::int64_t start = 0;
    std::uint64_t length = 0;
    std::uint64_t keepFrom = 0;
    std::uint64_t keep = 0;
};

Span Clip(std::int64_t start, std::int64_t end, std::int32_t width)
{
    Span span;
    span.start = start;
    span.length = end > start ? static_cast<std::uint64_t>(end - start) : 0;
    const std::int64_t from = std::max<std::int64_t>(start, 0);
    const std::int64_t to = std::min<std::int64_t>(end, width);
    if (to > from) {
        span.keepFrom = static_cast<std::uint64_t>(from - start);
        span.keep = static_cast<std::uint64_t>(to - from);
    }
    return span;
}

// The readers and row buffers of one layer being merged.
class LayerRows {
public:
    LayerRows(const Layer& layer, int compression, bool colour, std::int32_t width)
        : colour_(colour), width_(width)
    {
        const int first = colour ? kRed : kComposite;
        const int last = colour ? kBlue : kComposite;
        for (int slot = first; slot <= last; ++slot)
            pixels_.push_back(MakeChannelReader(compression, layer.slots[slot].data, layer.slots[slot].size));
        if (layer.slots[kTransparency].data)
            transparency_ = MakeChannelReader(compression, layer.slots[kTransparency].data,
                                              layer.slots[kTransparency].size);
        if (layer.slots[kUserMask].data)
            user_ = MakeChannelReader(compression, layer.slots[kUserMask].data, layer.slots[kUserMask].size);
        const std::size_t planes = pixels_.size() + 2;
        buffer_.assign(planes * static_cast<std::size_t>(width), 0);
    }

    bool HasTransparency() const { return transparency_ != nullptr; }
    bool HasUserMask() const { return user_ != nullptr; }

    // The pixel row; false when a channel ended (the layer stops) or *error is set.
    bool ReadPixels(const Span& span, std::int32_t* error)
    {
        bool whole = true;
        for (std::size_t c = 0; c < pixels_.size(); ++c)
            whole = Read(*pixels_[c], Plane(c), span, error) && whole;
        if (transparency_)
            whole = Read(*transparency_, Plane(pixels_.size()), span, error) && whole;
        return whole && *error == 0;
    }

    bool ReadUserMask(const Span& span, std::int32_t* error)
    {
        return Read(*user_, Plane(pixels_.size() + 1), span, error) && *error == 0;
    }

    // The layer's pixel and mask bytes at canvas x (inside the kept part of the span).
    Pixel PixelAt(std::int64_t x) const
    {
        const std::size_t i = static_cast<std::size_t>(x);
        if (!colour_) {
            const int v = buffer_[i];
            return {v, v, v};
        }
        // Planes are red, green and blue.
        return {Plane(2)[i], Plane(1)[i], Plane(0)[i]};
    }
    int TransparencyAt(std::int64_t x) const { return Plane(pixels_.size())[x]; }
    int UserMaskAt(std::int64_t x) const { return Plane(pixels_.size() + 1)[x]; }

private:
    std::uint8_t* Plane(std::size_t index) { return buffer_.data() + index * static_cast<std::size_t>(width_); }
    const std::uint8_t* Plane(std::size_t index) const
    {
        return buffer_.data() + index * static_cast<std::size_t>(width_);
    }

    // Reads one row into a plane indexed by canvas x; a short row reads as zeros.
    static bool Read(ChannelReader& reader, std::uint8_t* plane, const Span& span, std::int32_t* error)
    {
        // Nothing of a row wholly outside the canvas is stored: it is only read past.
        std::uint8_t* at = span.keep > 0 ? plane + std::max<std::int64_t>(span.start, 0) : plane;
        std::memset(at, 0, span.keep);
        const std::int64_t got = reader.ReadRow(at, span.length, span.keepFrom, span.keep);
        if (got < 0) {
            *error = static_cast<std::int32_t>(got);
            return false;
        }
        return static_cast<std::uint64_t>(got) == span.length;
    }

    bool colour_;
    std::int32_t width_;
    std::vector<std::unique_ptr<ChannelReader>> pixels_;
    std::unique_ptr<ChannelReader> transparency_;
    std::unique_ptr<ChannelReader> user_;
    std::vector<std::uint8_t> buffer_;
};

class Merger {
public:
    Merger(int compression, bool colour, std::int32_t width, std::int32_t height, std::uint8_t* rows,
           std::uint64_t stride)
        : compression_(compression), colour_(colour), width_(width), height_(height), rows_(rows), stride_(stride)
    {
    }

    std::int32_t MergeLayer(Layer& layer);

private:
    std::uint8_t* CanvasRow(std::int64_t y) const
    {
        return rows_ + static_cast<std::uint64_t>(height_ - 1 - y) * stride_;
    }
    void WriteRow(Layer& layer, const LayerRows& rows, const Span& area, std::int64_t y, bool inUserArea,
                  const Rect& userArea);
    void BlendPixel(Layer& layer, const Pixel& s, int weight, int transparency, std::uint8_t* d);

    int compression_;
    bool colour_;
    std::int32_t width_;
    std::int32_t height_;
    std::uint8_t* rows_;
    std::uint64_t stride_;
    std::minstd_rand dissolve_{1};
};

void Merger::BlendPixel(Layer& layer, const Pixel& s, int weight, int transparency, std::uint8_t* d)
{
    const Pixel dp{d[0], d[1], d[2]};
    const int mode = layer.info[kBlendMode];
    Pixel b;
    if (mode == 9) {
        const int threshold = static_cast<int>(dissolve_() % 256);
        b = weight < threshold ? s : dp;
        weight = 256 - transparency;
    } else {
        b = Blend(mode, s, dp);
    }
    const int rangeCount = layer.info[kBlendRangeCount] | layer.info[kBlendRangeCount + 1] << 8;
    if (rangeCount != 0)
        weight = ApplyBlendRanges(layer.info.data() + kBlendRanges, s, dp, weight);
    for (int c = 0; c < 3; ++c)
        d[c] = static_cast<std::uint8_t>(std::clamp(Compose(b[c], dp[c], weight), 0, 255));
}

void Merger::WriteRow(Layer& layer, const LayerRows& rows, const Span& area, std::int64_t y, bool inUserArea,
                      const Rect& userArea)
{
    if (y < 0 || area.keep == 0)
        return;
    std::uint8_t* canvas = CanvasRow(y);
    const int opacity = layer.info[kOpacity];
    const std::int64_t from = area.start + static_cast<std::int64_t>(area.keepFrom);
    const std::int64_t to = from + static_cast<std::int64_t>(area.keep);
    for (std::int64_t x = from; x < to; ++x) {
        const Pixel s = rows.PixelAt(x);
        std::uint8_t* d = canvas + 3 * x;
        if (!rows.HasTransparency()) {
            d[0] = static_cast<std::uint8_t>(s[0]);
            d[1] = static_cast<std::uint8_t>(s[1]);
            d[2] = static_cast<std::uint8_t>(s[2]);
            continue;
        }
        const int transparency = rows.TransparencyAt(x);
        int v = transparency;
        if (rows.HasUserMask())
            v = inUserArea && x >= userArea.left && x < userArea.right ? (rows.UserMaskAt(x) * transparency) >> 8 : 0;
        BlendPixel(layer, s, Weight(opacity, v), transparency, d);
    }
}

std::int32_t Merger::MergeLayer(Layer& layer)
{
    const Rect image = ReadRect(layer.info.data() + kImageRect);
    const Rect saved = ReadRect(layer.info.data() + kSavedImageRect);
    const Rect mask = ReadRect(layer.info.data() + kMaskRect);
    const Rect savedMask = ReadRect(layer.info.data() + kSavedMaskRect);
    const Span area = Clip(image.left + saved.left, image.left + saved.right, width_);
    const std::int64_t top = image.top + saved.top;
    const std::int64_t bottom = image.top + saved.bottom;
    const Rect user{mask.left + savedMask.left, mask.top + savedMask.top, mask.left + savedMask.right,
                    mask.top + savedMask.bottom};
    const Span userSpan = Clip(user.left, user.right, width_);
    if (area.length == 0 || bottom <= top)
        return 0;
    LayerRows rows(layer, compression_, colour_, width_);
    std::int32_t error = 0;
    // User-mask rows above the layer are read and dropped.
    std::int64_t userRow = user.top;
    if (rows.HasUserMask() && userSpan.length > 0) {
        for (; userRow < std::min(top, user.bottom); ++userRow)
            if (!rows.ReadUserMask(userSpan, &error))
                return error;
    }
    bool userReadable = rows.HasUserMask() && userSpan.length > 0;
    for (std::int64_t y = top; y < bottom && y < height_; ++y) {
        const bool whole = rows.ReadPixels(area, &error);
        if (error != 0)
            return error;
        bool inUserArea = false;
        if (userReadable && y >= user.top && y < user.bottom) {
            userReadable = rows.ReadUserMask(userSpan, &error);
            if (error != 0)
                return error;
            inUserArea = true;
        }
        WriteRow(layer, rows, area, y, inUserArea, user);
        if (!whole)
            break;
    }
    return 0;
}

} // namespace

std::int32_t MergeLayers(std::vector<Layer>& layers, int compression, bool colour, std::int32_t width,
                         std::int32_t height, std::uint8_t* rows, std::uint64_t stride)
{
    Merger merger(compression, colour, width, height, rows, stride);
    for (Layer& layer : layers) {
        if ((layer.info[kVisible] & 1) == 0)
            continue;
        if (std::int32_t result = merger.MergeLayer(layer); result != 0)
            return result;
    }
    return 0;
}

} // namespace psp
