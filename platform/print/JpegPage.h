#pragma once
// A page that carries a JPEG file's own bytes: a one-page PDF document whose picture is the
// file unchanged (the printer decodes it), placed where the print job would have drawn it.
// Beside it, what else the same reading of a JPEG file's segments tells: the quality its
// quantisation tables were written at, which a picture saved again as JPEG keeps.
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

// The quality (1 .. 100) at which the IJG library writes the tables nearest the file's luminance
// and chrominance tables: exactly the quality asked of it for a file that library wrote; for
// other tables the nearest. 0 when the bytes are no JPEG file or hold no luminance table, or a
// table segment is damaged.
int EstimateJpegQuality(const std::string& bytes);
// The same of the file at path; 0 when it cannot be read.
int EstimateJpegFileQuality(const std::string& path);

// Writes the page to pdfPath: a sheet of page points, the whole picture stretched into target
// and cut to clip (both in points from the sheet's top left corner; an empty clip cuts
// nothing). False when the file cannot be read or is no such JPEG, or the page not written.
bool WriteJpegPage(const std::string& jpegPath, const std::string& pdfPath, const QSizeF& page, const QRectF& target,
                   const QRectF& clip);
