#pragma once
// The pseudo-random sequence of the random transition kind and the random slide order: the C
// run-time's rand sequence, one per process, so that a movie built after the same seed repeats.
//
// Threads: the album build's thread only.

#include "platform/base/Random.h"

CrtRandom& FlashRandom();
