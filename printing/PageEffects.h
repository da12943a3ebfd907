#pragma once
// The picture effects of contact sheets: bevelled edges, edges faded into a colour and soft
// drop shadows, worked pixel by pixel on a page or picture held as a QImage (32-bit RGB), with
// their quick forms for the preview drawn through a QPainter.
//
// Rectangles are (left, top, right, bottom) in the image's pixels; sizes are right - left and
// bottom - top. The rings and fades reach outside small pictures and past the page's edge, so
// every pixel access is clipped to the image: a ring position outside it is skipped.
//
// Threads: plain functions; an image is changed by one thread at a time.

#include "platform/base/Types.h"

#include <QColor>
#include <QImage>

class QPainter;

namespace printing {

// The band widths and the shadow's measures that the effects use.
int BevelBand(const RECT& rect);
int EdgeFadeBand(const RECT& rect);
struct ShadowMeasures {
    int d = 0;         // the fade's length
    int f = 0;         // the solid core's width, d / 7
    double step = 0.0; // how much each pixel of the fade lets the page through
};
ShadowMeasures DropShadowMeasures(const RECT& rect);

QColor FromColorRef(COLORREF color);
// The colour with each channel multiplied and cut toward zero.
QColor ScaledColour(COLORREF color, double factor);

// Lightens the top and left edges and darkens the bottom and right ones over a band.
void DrawBevel(QImage& image, const RECT& rect);
// Blends the picture's edges into the colour, strongest at the outside.
void DrawEdgeFade(QImage& image, const RECT& rect, COLORREF color);
// The preview's edge fade: an outline of the band's width in a darker colour.
void DrawQuickEdgeFade(QPainter& painter, const RECT& rect, COLORREF color);
// The shadow's solid core to the right of and below the picture; then either its fades into
// what lies there (pixel by pixel, while no painter is active on the image) or the preview's
// flat strips.
void DrawShadowCore(QPainter& painter, const RECT& rect, COLORREF color);
void DrawDropShadowFades(QImage& image, const RECT& rect, COLORREF color);
void DrawQuickDropShadow(QPainter& painter, const RECT& rect, COLORREF color);

}  // namespace printing
