#pragma once
// The sizes the server's pages are drawn with, derived from the page size, the tree column, the
// rows and columns of thumbnails and the label lines under thumbnails and pictures. The
// arithmetic is signed 32-bit with truncating divisions, as the stored values have always been
// computed; a limited value that is negative becomes its limit.

#include "sharing/PhotoServerSettings.h"

#include <cstdint>

// Pixels of label lines: 16 for each line shown (15 for the rating line); under pictures the
// notes take 32, under thumbnails they are never shown.
std::int32_t ThumbLabelHeight(DWORD bits);
std::int32_t ImageLabelHeight(DWORD bits);

// The page drawn at a fixed height, and the page whose height follows its thumbnails.
PhotoServerHtmlSettings ComputeFixedPageLayout(const PhotoServerHtmlSettings& in);
PhotoServerHtmlSettings ComputeAutoHeightLayout(const PhotoServerHtmlSettings& in);
// One of the two by Auto-Height, then the tree column's width for the next computation.
PhotoServerHtmlSettings ComputeWebLayout(const PhotoServerHtmlSettings& in);

// Thumbnails of 25..240 pixels each way are the ones the pages can show.
bool IsThumbnailSizeValid(std::int32_t width, std::int32_t height);

// The header's height: at least 90, a background picture's height and 10 when it has one (a
// picture lower than 80, or one that cannot be read, gives 90), at most 200.
DWORD HeaderHeightFor(DWORD current, bool useBackground, std::int64_t pictureHeight, bool useText);
