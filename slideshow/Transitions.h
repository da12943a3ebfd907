#pragma once
// The twelve transitions of the slide show, in the order whose index the options store. Each is
// a function of progress: the frame at 0 is the picture shown, at 1 the next one.
//
// Threads: any; a frame is drawn from two pictures that nobody changes meanwhile.

#include "platform/base/Types.h"

#include <QImage>

enum : int {
    kTransitionBarnDoors = 0,
    kTransitionBlinds = 1,
    kTransitionFade = 2,
    kTransitionInset = 3,
    kTransitionIris = 4,
    kTransitionPixelate = 5,
    kTransitionClockwiseWipe = 6,
    kTransitionSlide = 7,
    kTransitionSpiral = 8,
    kTransitionStretch = 9,
    kTransitionWheel = 10,
    kTransitionZigzag = 11,
    kTransitionCount = 12,
};

// The string id of a transition's name (500 ..), 0 for an unknown index.
UINT TransitionNameId(int index);
// The name shown to the user, "" for an unknown index.
const char* TransitionName(int index);

// The surfaces' pixel layout.
constexpr QImage::Format kSurfaceFormat = QImage::Format_RGB32;

// Draws the frame at progress (clamped to 0..1) from "from" to "to" into *out, which becomes a
// picture of their size in kSurfaceFormat (its storage is reused when it has that size). False,
// drawing nothing, for an unknown index or pictures of other sizes or layouts.
bool RenderTransition(int index, const QImage& from, const QImage& to, double progress, QImage* out);
