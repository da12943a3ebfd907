#pragma once
// RenderBubble: a caption drawn as plain text, as a comic speech bubble (an ellipse with a
// pointed tail) or as a thought bubble (an ellipse with a trail of shrinking circles), into a
// new picture of the record's rectangle. Called in mask mode it draws the same shapes in white
// on black into an 8-bit grey picture: the antialiased coverage through which the picture is
// put onto the photo. The opacity in the record is the caller's business.
//
// The character set has no counterpart in our fonts: it travels in the record and in stored
// documents, and fontconfig picks glyphs for the text whatever it says.
//
// Threads: any thread that may paint on images.

#include "imaging/Dib.h"
#include "platform/base/Types.h"

#include <string>

struct BubbleStyle {
    enum : int { kText = 0, kSpeech = 1, kThought = 2 };

    int tailAngle = 0;   // degrees counter-clockwise from pointing right
    int lineWidth = 0;   // outline width in pixels
    int fontSize = 20;   // points
    int opacity = 100;   // percent, for the caller
    int style = kText;   // 0 text, 2 thought, any other speech
    int tailLength = 2;  // speech: tail length step; thought: number of trail circles
    int bold = 0;
    int italic = 0;
    int underline = 0;
    int charSet = 1;
    COLORREF lineColour = 0;
    COLORREF textColour = 0;
    COLORREF fillColour = 0xFFFFFF;
    std::string faceName;
    std::string text;
    RECT rect{0, 0, 100, 100};  // only its width and height matter to the renderer
};

// A new 24-bit picture, or in mask mode an 8-bit grey one, of the rectangle's size but at
// least 1 x 1; null when it cannot be made.
Dib* RenderBubble(const BubbleStyle& style, bool maskMode);

// Where the speech bubble's tail ends in a picture of that size (clamped into it).
POINT SpeechTailTip(int width, int height, int tailAngle, int tailLength);
