#pragma once
// Blocks of encoder settings: what the Save As flow, acquire, scanning, batch and contact-sheet
// features hand an encoder, kept per format in the settings store so that a user's last choice
// comes back.
//
// A block begins with its size (the first 32-bit field, itself included) and a flags word
// whose bit 0 the encoder's options dialog sets to ask the holder to store the block; the rest
// belongs to the encoder. It is stored as a binary value named "<prefix>-<format code as 8
// lower-case hexadecimal digits>" under a sub-key of the caller's root, and read back only while
// its size is still the one the encoder's defaults have, so an encoder update never receives an
// old block. An empty block means none (the encoder's defaults).
//
// Threads: any thread.

#include "platform/base/Types.h"
#include "platform/settings/Registry.h"

#include <cstdint>
#include <string>
#include <vector>

class PlugInManager;

using EncodeOptionsBlock = std::vector<std::uint8_t>;

// The value name of a block: "SaveOptions-0047504a" for prefix "SaveOptions" and JPEG.
std::string EncodeOptionsValueName(const char* prefix, DWORD formatCode);
// The enabled encoder's defaults for the format; empty when there is no encoder or block.
EncodeOptionsBlock GetDefaultEncodeOptions(PlugInManager& manager, DWORD formatCode);
// The stored block when it is whole and its size still fits the encoder; empty otherwise.
EncodeOptionsBlock LoadStoredEncodeOptions(PlugInManager& manager, const char* subKey, const char* prefix,
                                           DWORD formatCode, HKEY root);
// The stored block when it is whole and its size still fits the encoder, else the defaults.
EncodeOptionsBlock LoadEncodeOptions(PlugInManager& manager, const char* subKey, const char* prefix,
                                     DWORD formatCode, HKEY root);
// False when sub-key, prefix or block is missing, the block's size field exceeds the block,
// or the store refuses.
bool SaveEncodeOptions(const char* subKey, const char* prefix, DWORD formatCode, const EncodeOptionsBlock& block,
                       HKEY root);
