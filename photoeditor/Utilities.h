#pragma once
// Small routines several parts of the photo editor share: texts with the product name put in,
// the memory check before large allocations, file-name-safe text and paths shortened for a
// menu. They keep no state; any thread may call them.

#include "platform/base/DibLayout.h"
#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

#include <cstdint>
#include <functional>
#include <string>

inline constexpr char kAppTitlePlaceholder[] = "%APPTITLE%";
inline constexpr char kPhotoEditorProductName[] = "QOR Photo Editor";
inline constexpr char kPhotoEditorCompanyName[] = "Qor Systems";
// The program's help file: its pages are the help folder of this name (core/ProgramHelp).
inline constexpr char kPhotoEditorHelpFile[] = "QORPhotoEditor3.chm";

// The photo editor's string table (registered on first use).
HINSTANCE PhotoEditorInstance();

// Every occurrence of token in text replaced, leftmost first; the result cut to size - 1
// characters when size is given (a buffer of that many bytes with its terminating zero).
std::string ReplaceAll(const std::string& text, const std::string& token, const std::string& replacement,
                       std::size_t size = 0);
// Every "%APPTITLE%" replaced by the product name.
std::string ReplaceAppTitle(const std::string& text);
// The string with the product name put in, cut to size - 1 characters; empty when the string
// does not exist.
std::string LoadTextWithTitle(HINSTANCE instance, UINT id, std::size_t size);

// Available physical memory plus free swap, in bytes, from /proc/meminfo.
using MemoryProbe = std::function<std::uint64_t()>;
std::uint64_t AvailableMemoryBytes();
// True when the bytes fit in the memory that is available; otherwise false, and with warn set
// the not-enough-memory warning. The probe replaces the memory reading in tests.
bool CheckMemory(std::uint64_t bytes, bool warn, const MemoryProbe& probe = nullptr);

struct Dib;
// A new picture of the size and depth filled with the colour (a COLORREF); up to 8 bits the
// palette entry nearest the colour becomes exactly the colour. Without a palette: black and
// white for 1 bit, the 16 VGA colours for 4 bits, the 6x6x6 colour cube and a grey ramp for
// 8 bits. Null when the picture cannot be made.
Dib* CreateFilledDib(LONG width, LONG height, WORD bitCount, COLORREF color, DWORD colorCount = 0,
                     const RGBQUAD* palette = nullptr);
// The colour at column x, row y from the top, as a COLORREF; 0 for 32-bit and deep pictures.
COLORREF GetPixelColor(const Dib& picture, LONG x, LONG y);

// A picture of 8 or fewer bits whose colour table holds fewer than 2^bits entries gets a full
// table: the entries it had, then black, and biClrUsed 2^bits. False when it was left alone
// (deeper, already full, or memory short).
bool ExpandColorTable(Dib& picture);

// The common controls are Qt's own; nothing to start.
inline void InitCommonControlsAll() {}

// Characters a file name cannot hold are removed, the runs between them joined with "-".
std::string MakeFileNameSafe(const std::string& text);
// The path shortened to at most maximum characters for a menu: head, "\...", the tail that fits;
// the name alone when no folder fits; empty (or the name with keepName) when even the name is
// too long.
std::string CompactPathForMenu(const std::string& path, std::size_t maximum, bool keepName);

// String ids of the photo editor's table.
enum : UINT {
    IDS_PE_CONTACT_HELP = 571,
    IDS_PE_PROFILE_NAME = 588,
    IDS_PE_CANNOT_OPEN = 592,
    IDS_PE_NO_MEMORY = 594,
    IDS_PE_NO_STANDARD_PLUGIN = 596,
    IDS_PE_UNTITLED = 630,
    IDS_PE_VELTORA_FOLDER = 634,
    IDS_PE_OPEN_REFUSED = 640,
};
