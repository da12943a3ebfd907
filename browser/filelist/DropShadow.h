#pragma once
// CDropShadow: the soft shadow below and to the right of a thumbnail's frame: a band under
// the bottom edge and one beside the right edge, each fading from the strength (alpha 128 of
// 255) at the frame to nothing, and three corners that fade in circles. The thumbnail painter
// and the preview of the thumbnail appearance options draw one each.
//
// Any depth is drawn true: the bands and the corner are sized by the depth. The pictures of the
// bands and of the corner last drawn are kept and made again only when the size, the depth or
// the corner's kind changes: the cells of a list share their size.
//
// Threads: the thread that paints.

#include "platform/base/Types.h"
#include "platform/ui/DeviceContext.h"

#include <QImage>

// A zeroed (fully transparent) picture of width x height with premultiplied alpha, the kind of
// bitmap the shadow blends; bits receives its first row when given. Null for an empty size.
QImage CreateAlphaBitmap(int width, int height, BYTE** bits);

class CDropShadow {
public:
    CDropShadow() = default;
    virtual ~CDropShadow() = default;

    // Draws the shadow of the rectangle; depth 0 draws nothing. True when the last corner
    // was drawn.
    bool Draw(HDC dc, int left, int top, int right, int bottom, int depth);
    // One corner square of depth x depth pixels with its top-left at (x, y): kind 0 below the
    // frame's bottom-left end, 1 beside its top-right end, 2 the outer corner.
    bool DrawCorner(HDC dc, int x, int y, int kind, int depth);

    int GetStrength() const { return strength_; }

private:
    void FillCorner(QImage& corner, int kind, int depth) const;

    QImage corners_[3];
    QImage bottomBand_, rightBand_;
    int strength_ = 128;
};
