#pragma once
// A page that carries a JPEG file's own bytes: a one-page PDF document whose picture is the
// file unchanged (the printer decodes it), placed where the print job would have drawn it.
//
// Threads: plain functions.

#include <QRectF>
#include <QSizeF>

#include <string>

// What a JPEG file says of its picture; false when the bytes are not a JPEG picture that a PDF
// page can carry as it is (grey or colour, 8 bits a sample).
struct JpegFacts {
    int width = 0;
    int height = 0;
    int components = 0; // 1 grey, 3 colour
};
bool ReadJpegFacts(const std::string& bytes, JpegFacts* facts);

// Writes the page to pdfPath: a sheet of page points, the whole picture stretched into target
// and cut to clip (both in points from the sheet's top left corner; an empty clip cuts
// nothing). False when the file cannot be read or is no such JPEG, or the page not written.
bool WriteJpegPage(const std::string& jpegPath, const std::string& pdfPath, const QSizeF& page, const QRectF& target,
                   const QRectF& clip);
