#pragma once
// The hue strip the RGB and HSL pages show: column x has hue x / width at full saturation and
// half lightness, the same in every row.
//
// Threads: any.

#include "imaging/Dib.h"

// A new 24-bit picture (DeleteDib frees it); null for an empty size or short memory.
Dib* CreateHueSpectrumDib(int width, int height);
