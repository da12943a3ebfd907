#pragma once
// The records a caller of the media transcoder fills: the request, the settings of the four
// target formats, header attributes, and the progress callback.

#include "platform/base/DibLayout.h"
#include "platform/base/Guid.h"

#include <cstdint>

// The format tag: the letters in memory order, the first in the lowest byte.
constexpr std::uint32_t MakeFormatTag(const char (&text)[4])
{
    return std::uint32_t(std::uint8_t(text[0])) | std::uint32_t(std::uint8_t(text[1])) << 8 |
           std::uint32_t(std::uint8_t(text[2])) << 16;
}
constexpr std::uint32_t kFormatWmv = MakeFormatTag("wmv");
constexpr std::uint32_t kFormatWma = MakeFormatTag("wma");
constexpr std::uint32_t kFormatMpa = MakeFormatTag("mpa");
constexpr std::uint32_t kFormatMpeg = 0x6765706Du;  // "mpeg"

// One header attribute of a Windows Media file; a singly linked list.
struct MediaAttribute {
    std::uint16_t attribute;    // 1-35 (AttributeName); others are skipped
    std::uint16_t dataType;     // MediaAttributeType; higher values are skipped
    std::uint16_t arrayLength;  // bytes of a byte-array value
    union {
        std::uint32_t dword;
        std::uint64_t qword;
        std::uint16_t word;
        GUID guid;
        const char16_t* text;        // zero-terminated UTF-16
        const std::uint8_t* bytes;   // arrayLength bytes
        unsigned char raw[16];
    } value;
    const MediaAttribute* next;
};

enum MediaAttributeType : std::uint16_t {
    kAttributeDword = 0,
    kAttributeString = 1,
    kAttributeBinary = 2,
    kAttributeBool = 3,
    kAttributeQword = 4,
    kAttributeWord = 5,
    kAttributeGuid = 6,
};

struct WmaSettings {
    GUID profileId;
    std::int32_t profileResource;
    const MediaAttribute* attributes;
};

struct WmvSettings {
    GUID profileId;
    std::int32_t profileResource;
    std::int32_t twoPass;
    std::int32_t width;
    std::int32_t height;
    double frameRate;
    const MediaAttribute* attributes;
};

struct MpaSettings {
    std::int32_t audioMode;
    std::int32_t mpegKind;
    std::int32_t sampleRate;  // Hz
    std::int32_t bitRate;     // kbit/s
};

struct MpegSettings {
    std::int32_t audioMode;
    std::int32_t mpegKind;
    std::int32_t sampleRate;
    std::int32_t bitRate;
    std::int32_t videoParameter;
    std::int32_t width;
    std::int32_t height;
    double frameRate;
};

// Position and total in 100-ns units while encoding (samples or frames while a QuickTime movie
// is converted); the frame, when given, is the latest 24-bit bottom-up picture. Non-zero goes on.
using TranscodeProgressProc = int (*)(void* context, std::int64_t position, std::int64_t total,
                                      const BITMAPINFOHEADER* format, const void* bytes, std::int32_t byteCount);

struct TranscodeRequest {
    const char* sourcePath;
    std::uint32_t start;  // milliseconds
    std::uint32_t end;
    const char* targetPath;
    std::uint32_t format;
    const void* settings;  // the format's record, or null for its defaults
};

// The system profiles named by GUID.
inline constexpr GUID kWmaDefaultProfile = {0x407B9450, 0x8BDC, 0x4EE5, {0x88, 0xB8, 0x6F, 0x52, 0x7B, 0xD9, 0x41, 0xF2}};
inline constexpr GUID kWmvDefaultProfile = {0x74D01102, 0xE71A, 0x4820, {0x8F, 0x0D, 0x13, 0xD2, 0xEC, 0x1E, 0x48, 0x72}};
inline constexpr GUID kWmvFallbackProfile = {0x931D1BEE, 0x617A, 0x4BCD, {0x99, 0x05, 0xCC, 0xD0, 0x78, 0x66, 0x83, 0xEE}};
