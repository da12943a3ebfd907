#pragma once
// Pictures and checks shared by the PDF tests: small JPEG files made by cjpeg, the records that
// describe them, the file's own offsets read back, and the independent PDF tools.

#include "creators/pdf/PDFObjects.h"

#include <string>
#include <vector>

namespace pdftest {

// A w x h picture (a smooth colour ramp, shifted by seed) as a baseline JPEG file; grey when asked.
std::string MakeJpeg(const std::string& path, int width, int height, int seed = 0, bool grey = false);
// The record of a JPEG made by MakeJpeg: its size and byte length, colour kind RGB unless grey.
PDFImageRecord RecordOf(const std::string& path, int width, int height, bool grey = false);

// Every cross-reference entry points at "<n> 0 obj" of its object, startxref at "xref", the
// free entry comes first; the numbers of the objects in file order.
std::vector<int> CheckCrossReferences(const std::string& pdf);

// The PPM pixels (P6, 8-bit) of a file written by djpeg or pdftoppm.
struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};
Pixels ReadPpm(const std::string& bytes);

} // namespace pdftest
