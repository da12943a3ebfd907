#pragma once
// The texts of the image-information dialog that are worked out from a picture's signature.
// Any thread.

#include <string>

// Every page's width x height x bits per pixel / 8 (truncated per page), as a file size in the
// user's format; a negative count or size gives "0 bytes".
std::string UncompressedSizeText(int pages, int width, int height, int bitsPerPixel);
// The number of colours of a depth ("2" to "256"), high colour, true colour or unknown.
std::string ColoursText(int bitsPerPixel);
