#pragma once
// The C run-time library's srand/rand sequence that the seeded effects were tuned on:
// a 32-bit linear congruential generator yielding 15-bit values 0..32767. One
// generator per caller, so that effects running on several threads do not disturb
// each other's sequence.

#include "platform/base/Types.h"

class CrtRandom {
public:
    static constexpr int kRandMax = 32767;

    explicit CrtRandom(UINT seed = 1) : state_(seed) {}
    void srand(UINT seed) { state_ = seed; }
    int rand()
    {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

private:
    UINT state_;
};
