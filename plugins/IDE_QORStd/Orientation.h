#pragma once
// The EXIF orientation in the standard picture plug-in: the user's "ExifRotate" switch (shown
// upright when on), turning a decoded page into the orientation its tag asks for, and the
// lossless transforms of the jpegtran table as turns and mirrors that can be combined.
//
// Threads: the switch is read once and cached for every thread; ReloadExifRotateSetting may
// run on any thread. The other functions are plain and run anywhere.

#include <cstddef>
#include <cstdint>

namespace qorstd {

// The switch: the DWORD "ExifRotate" under the user's key
// "Software\Qor Systems\PlugIns\IDE_QORStd"; on when the key or the value is missing or
// cannot be read.
bool ExifRotateOn();
// Reads the switch again (the "ReloadOptions" export, after the options pages wrote it).
void ReloadExifRotateSetting();

// True when an orientation 5-8 swaps width and height.
inline bool SwapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// A packed DIB (40-byte header, the colour table the header implies, rows of 1-64 bits per
// pixel) turned as the orientation 1-8 asks: a new malloc'd block, or null when the block is
// not one it can read or there is no memory. blockSize is the size of the given block; nothing
// beyond it is read.
void* OrientDib(const void* dib, std::size_t blockSize, int orientation);

// The transform codes of the jpegtran table.
enum JpegTransformCode : int {
    kTransformNone = 0,
    kTransformFlipHorizontal = 1,
    kTransformFlipVertical = 2,
    kTransformTranspose = 3,
    kTransformTransverse = 4,
    kTransformRotate90 = 5,
    kTransformRotate180 = 6,
    kTransformRotate270 = 7,
};

// The transform that shows a picture stored with the orientation 1-8 upright (0 for others).
int TransformForOrientation(int orientation);
// The single transform equal to applying first, then second (both codes 0-7).
int CombineTransforms(int first, int second);

} // namespace qorstd
