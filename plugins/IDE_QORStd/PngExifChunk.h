#pragma once
// A PNG file's EXIF block in the standard eXIf chunk. exiv2 0.27 would keep the block hex-coded
// in a "Raw profile type exif" text chunk, which few readers (the plug-in's own included, once)
// look into; the writers give PNG files an eXIf chunk instead.
//
// Threads: plain functions over the caller's bytes; any thread.

#include <cstdint>
#include <vector>

// The PNG file png with its EXIF replaced by exif (a TIFF structure, byte-order mark first; an
// empty one removes the EXIF): every eXIf chunk and every "Raw profile type exif" or "Raw
// profile type APP1" text chunk goes, and a new eXIf chunk stands before the first IDAT. False
// when png is no whole PNG file (a chunk runs past its end, no IDAT, no IEND) or exif is too
// large for a chunk.
bool ReplacePngExifChunk(const std::vector<std::uint8_t>& png, const std::vector<std::uint8_t>& exif,
                         std::vector<std::uint8_t>* out);

// The data of the first chunk of the type (four letters) before the pixels, with its length;
// null when there is none or the file breaks off before it.
const std::uint8_t* FindPngChunk(const std::vector<std::uint8_t>& png, const char* type, std::uint32_t* length);
