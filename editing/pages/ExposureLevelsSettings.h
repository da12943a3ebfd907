#pragma once
// The values behind the levels page: for the luminance and for each of red, green and blue an
// input black point, white point and gamma, the luminance-mode switch, the "ExposureLevels"
// command document and the render. Channel index: 0 red, 1 blue, 2 green, 3 luminance.
//
// Documents come from stored presets and are read defensively: levels are kept within 0..255
// with black at most white - 2, and gammas within 0.1..10, so nothing out of range reaches the
// tone map.
//
// Threads: any; one object is used by one thread at a time.

#include "imaging/Dib.h"

#include <string>

class CommandDocument;

struct ExposureLevelsSettings {
    static constexpr int kLuminance = 3;

    bool luminanceMode = true;
    int black[4] = {0, 0, 0, 0};
    int white[4] = {255, 255, 255, 255};
    double gamma[4] = {1.0, 1.0, 1.0, 1.0};

    void Reset() { *this = ExposureLevelsSettings{}; }
    // The whole document, every parameter in the stored order.
    std::string Document(int warning) const;
    // Missing parameters keep their defaults; the rest are clamped.
    void Read(CommandDocument& document);
    // Whether any value the render uses differs from its default: the luminance values in
    // luminance mode, else those of red, green and blue.
    bool IsModified() const;
    // A new picture or null; levels are scaled to 16 bits for 48-bit pictures.
    Dib* Render(const Dib* source, bool overlay, ProgressCallback progress, void* context) const;

    // Black 0..253, white black + 2..255, gamma 0.1..10 (a gamma that is no number becomes 1).
    void ClampChannel(int channel);
};
