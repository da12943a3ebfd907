#include "imaging/Color.h"

#include "imaging/EffectSupport.h"

#include <algorithm>

using namespace effects;

namespace {

// Channels as fractions 0..1, in single precision as the pages have always seen them.
void RgbToHslFractions(float r, float g, float b, float* hue, float* saturation, float* lightness)
{
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    *lightness = (max + min) * 0.5f;
    if (max == min) {
        *hue = -1.0f;
        *saturation = 0.0f;
        return;
    }
    const float d = max - min;
    *saturation = *lightness <= 0.5f ? d / (max + min) : d / (2.0f - max - min);
    const float rc = (max - r) / d, gc = (max - g) / d, bc = (max - b) / d;
    float h;
    if (r == max)
        h = g == min ? 5.0f + bc : 1.0f - gc;
    else if (g == max)
        h = b == min ? 1.0f + rc : 3.0f - bc;
    else
        h = r == min ? 3.0f + gc : 5.0f - rc;
    *hue = h * 0.16666667f;
}

// Red, green, blue as fractions 0..1.
void HslToFractions(float hue, float saturation, float lightness, float out[3])
{
    if (saturation == 0.0f || hue == -1.0f) {
        out[0] = out[1] = out[2] = lightness;
        return;
    }
    const float q = lightness <= 0.5f ? lightness * (1.0f + saturation)
                                      : lightness + saturation - lightness * saturation;
    const float p = 2.0f * lightness - q;
    const int k = TruncInt(6.0f * hue);
    const float f = 6.0f * hue - static_cast<float>(k);
    const float d = q - p;
    switch (k) {
    case 1:
        out[0] = q - f * d, out[1] = q, out[2] = p;
        break;
    case 2:
        out[0] = p, out[1] = q, out[2] = p + f * d;
        break;
    case 3:
        out[0] = p, out[1] = q - f * d, out[2] = q;
        break;
    case 4:
        out[0] = p + f * d, out[1] = p, out[2] = q;
        break;
    case 5:
        out[0] = q, out[1] = p, out[2] = q - f * d;
        break;
    default: // 0, and 6 for a full turn
        out[0] = q, out[1] = p + f * d, out[2] = p;
        break;
    }
}

int Scaled(float v, double maximum)
{
    return Clamp(TruncInt(v * maximum + 0.5), 0, static_cast<int>(maximum));
}

} // namespace

void RgbToHsl8(BYTE red, BYTE green, BYTE blue, float* hue, float* saturation, float* lightness)
{
    const float k = 0.003921569f;
    RgbToHslFractions(red * k, green * k, blue * k, hue, saturation, lightness);
}

void RgbToHsl16(WORD red, WORD green, WORD blue, float* hue, float* saturation, float* lightness)
{
    const float k = 0.000015259022f;
    RgbToHslFractions(red * k, green * k, blue * k, hue, saturation, lightness);
}

void HslToRgb8(float hue, float saturation, float lightness, BYTE* red, BYTE* green, BYTE* blue)
{
    float v[3];
    HslToFractions(hue, saturation, lightness, v);
    *red = static_cast<BYTE>(Scaled(v[0], 255.0));
    *green = static_cast<BYTE>(Scaled(v[1], 255.0));
    *blue = static_cast<BYTE>(Scaled(v[2], 255.0));
}

void HslToRgb16(float hue, float saturation, float lightness, WORD* red, WORD* green, WORD* blue)
{
    float v[3];
    HslToFractions(hue, saturation, lightness, v);
    *red = static_cast<WORD>(Scaled(v[0], 65535.0));
    *green = static_cast<WORD>(Scaled(v[1], 65535.0));
    *blue = static_cast<WORD>(Scaled(v[2], 65535.0));
}
