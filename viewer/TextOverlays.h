#pragma once
// The viewer's two text overlays over the picture: a header along the top and a footer along
// the bottom of the image view.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/ui/SystemLook.h"

#include <string>

class QPainter;

struct TextOverlay {
    std::string text;
    LOGFONT font{};
    COLORREF textColour = RGB(255, 255, 255);
    int opaque = 0;
    COLORREF backColour = 0;
    int alignment = 1; // 0 left, 1 centre, 2 right
    int shown = 0;
};

class TextOverlaySettings {
public:
    // Draws each shown, non-empty overlay inside the client rectangle inset by 4 pixels, the
    // top one at the top and the bottom one at the bottom edge, and answers their boxes. An
    // overlay whose box would cover more than a tenth of the rectangle is not drawn and its
    // box is empty.
    void Draw(QPainter& painter, const RECT& client, RECT* topBox, RECT* bottomBox) const;

    TextOverlay top;
    TextOverlay bottom;

private:
    RECT DrawOne(QPainter& painter, const RECT& client, const TextOverlay& overlay, bool atBottom) const;
};
