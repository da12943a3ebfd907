#pragma once
// The Susie import plug-in interface as the bridge calls it: ELF modules with the extension
// ".spi" that export these functions by their Susie names with C linkage. The blocks a module
// hands back (the picture's BITMAPINFO and bits, the information text) are malloc'd by the
// module and freed by the caller with free(); their sizes are read with malloc_usable_size,
// as a Windows caller reads LocalSize.
//
// Threads: a module is called by one thread at a time (the bridge holds its lock).

#include <cstdint>

extern "C" {

// The picture information, packed without fill bytes.
#pragma pack(push, 1)
struct SusiePictureInfo {
    std::int32_t left;
    std::int32_t top;
    std::int32_t width;
    std::int32_t height;
    std::uint16_t xDensity;
    std::uint16_t yDensity;
    std::int16_t colourDepth;
    void* info; // a text block, or null
};
#pragma pack(pop)

// (done, total, user value): non-zero stops the module.
using SusieProgress = int (*)(int done, int total, long user);

// index 0: the interface version ("00IN"); 1: the description; 2k: the k-th filter; 2k + 1:
// its description. The length written, 0 when there is no such entry.
using SusieGetPluginInfo = int (*)(int index, char* buffer, int length);
// Non-zero when the module reads the data (its first 4096 bytes in the buffer).
using SusieIsSupported = int (*)(const char* name, void* firstBytes);
// flag 1: data and length in memory; 0: data is a file's path. 0 means success.
using SusieGetPictureInfo = int (*)(const char* data, long length, unsigned flag, SusiePictureInfo* info);
// The same, handing back a BITMAPINFO block and a bits block.
using SusieGetPicture = int (*)(const char* data, long length, unsigned flag, void** header, void** bits,
                                SusieProgress progress, long user);

} // extern "C"
