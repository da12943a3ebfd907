#pragma once
// The TWAIN conversation on Linux: the records, numbers and single entry point DSM_Entry
// that a TWAIN application speaks to its source manager, and our own source manager behind
// them, whose data sources are the SANE scanners (SaneSource.cpp).
//
// Records keep TWAIN's layout (packed to 2 bytes, 16- and 32-bit fields in their order);
// pointers and handles are pointer-sized. A "handle" is a block from AllocHandle, which knows
// its own size (as a movable memory block does); whoever is handed one frees it with
// FreeHandle.
//
// Loading: LoadSourceManager("TWAIN_32.DLL") answers the entry of the module of that name.
// The name is bound to our SANE source manager; tests bind it to a stand-in or to nothing
// (SetSourceManagerModule), which is how a machine without a source manager is met.
//
// Events: a source tells the application of a finished scan or of its dialog closing by
// posting kSourceEventMessage to the parent window given at MSG_OPENDSM; the application hands
// every message of that window to MSG_PROCESSEVENT (TW_EVENT::pEvent = the Message), which
// answers TWRC_DSEVENT with MSG_XFERREADY or MSG_CLOSEDSREQ for the source's own.
//
// Threads: the user-interface thread (the source's dialog is a window).

#include "platform/ui/Window.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace stillimage {
class ScanDialog;
}

namespace twain {

using TW_UINT16 = std::uint16_t;
using TW_UINT32 = std::uint32_t;
using TW_INT16 = std::int16_t;
using TW_INT32 = std::int32_t;
using TW_BOOL = std::uint16_t;
using TW_HANDLE = void*;
using TW_MEMREF = void*;

enum : TW_UINT32 { DG_CONTROL = 1, DG_IMAGE = 2 };

enum : TW_UINT16 {
    DAT_CAPABILITY = 1,
    DAT_EVENT = 2,
    DAT_IDENTITY = 3,
    DAT_PARENT = 4,
    DAT_PENDINGXFERS = 5,
    DAT_SETUPMEMXFER = 6,
    DAT_USERINTERFACE = 9,
    DAT_IMAGEINFO = 0x101,
    DAT_IMAGEMEMXFER = 0x103,
    DAT_IMAGENATIVEXFER = 0x104,
};

enum : TW_UINT16 {
    MSG_GET = 1,
    MSG_GETFIRST = 4,
    MSG_GETNEXT = 5,
    MSG_SET = 6,
    MSG_XFERREADY = 0x101,
    MSG_CLOSEDSREQ = 0x102,
    MSG_OPENDSM = 0x301,
    MSG_CLOSEDSM = 0x302,
    MSG_OPENDS = 0x401,
    MSG_CLOSEDS = 0x402,
    MSG_DISABLEDS = 0x501,
    MSG_ENABLEDS = 0x502,
    MSG_PROCESSEVENT = 0x601,
    MSG_ENDXFER = 0x701,
    MSG_NULL = 0,
};

inline constexpr TW_UINT16 TWRC_SUCCESS = 0;
inline constexpr TW_UINT16 TWRC_FAILURE = 1;
inline constexpr TW_UINT16 TWRC_CHECKSTATUS = 2;
inline constexpr TW_UINT16 TWRC_DSEVENT = 4;
inline constexpr TW_UINT16 TWRC_NOTDSEVENT = 5;
inline constexpr TW_UINT16 TWRC_XFERDONE = 6;
inline constexpr TW_UINT16 TWRC_ENDOFLIST = 7;
// What some sources answer a capability query with; callers take it as success.
inline constexpr TW_UINT16 TWRC_DATANOTAVAILABLE = 13;

enum : TW_UINT16 {
    CAP_XFERCOUNT = 1,
    ICAP_PIXELTYPE = 0x101,
    ICAP_UNITS = 0x102,
    ICAP_XFERMECH = 0x103,
    ICAP_PLANARCHUNKY = 0x1120,
    ICAP_BITDEPTH = 0x112B,
};

enum : TW_UINT16 { TWON_ENUMERATION = 4, TWON_ONEVALUE = 5, TWON_DONTCARE16 = 0xFFFF };
enum : TW_UINT16 { TWTY_INT16 = 1, TWTY_UINT16 = 4 };
enum : TW_UINT16 { TWPT_BW = 0, TWPT_GRAY = 1, TWPT_RGB = 2, TWPT_PALETTE = 3, TWPT_CMYK = 5 };
enum : TW_UINT16 { TWSX_NATIVE = 0, TWSX_MEMORY = 2 };
enum : TW_UINT16 { TWUN_INCHES = 0, TWUN_CENTIMETERS = 1, TWUN_PIXELS = 5 };
enum : TW_UINT16 { TWPC_CHUNKY = 0, TWPC_PLANAR = 1 };
enum : TW_UINT32 { TWMF_APPOWNS = 1, TWMF_POINTER = 8 };

// Identity texts hold at most 33 characters and their terminator.
constexpr std::size_t kStringBytes = 34;

#pragma pack(push, 2)
struct TW_VERSION {
    TW_UINT16 MajorNum;
    TW_UINT16 MinorNum;
    TW_UINT16 Language;
    TW_UINT16 Country;
    char Info[kStringBytes];
};
struct TW_IDENTITY {
    TW_UINT32 Id;
    TW_VERSION Version;
    TW_UINT16 ProtocolMajor;
    TW_UINT16 ProtocolMinor;
    TW_UINT32 SupportedGroups;
    char Manufacturer[kStringBytes];
    char ProductFamily[kStringBytes];
    char ProductName[kStringBytes];
};
struct TW_CAPABILITY {
    TW_UINT16 Cap;
    TW_UINT16 ConType;
    TW_HANDLE hContainer;
};
struct TW_ONEVALUE {
    TW_UINT16 ItemType;
    TW_UINT32 Item;
};
// Followed by NumItems items of ItemType (16-bit items here).
struct TW_ENUMERATION {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
    TW_UINT32 CurrentIndex;
    TW_UINT32 DefaultIndex;
};
struct TW_FIX32 {
    TW_INT16 Whole;
    TW_UINT16 Frac;
};
struct TW_IMAGEINFO {
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    TW_INT32 ImageWidth;
    TW_INT32 ImageLength;
    TW_INT16 SamplesPerPixel;
    TW_INT16 BitsPerSample[8];
    TW_INT16 BitsPerPixel;
    TW_BOOL Planar;
    TW_INT16 PixelType;
    TW_UINT16 Compression;
};
struct TW_SETUPMEMXFER {
    TW_UINT32 MinBufSize;
    TW_UINT32 MaxBufSize;
    TW_UINT32 Preferred;
};
struct TW_MEMORY {
    TW_UINT32 Flags;
    TW_UINT32 Length;
    TW_MEMREF TheMem;
};
struct TW_IMAGEMEMXFER {
    TW_UINT16 Compression;
    TW_UINT32 BytesPerRow;
    TW_UINT32 Columns;
    TW_UINT32 Rows;
    TW_UINT32 XOffset;
    TW_UINT32 YOffset;
    TW_UINT32 BytesWritten;
    TW_MEMORY Memory;
};
struct TW_PENDINGXFERS {
    TW_UINT16 Count;
    TW_UINT32 EOJ;
};
struct TW_USERINTERFACE {
    TW_BOOL ShowUI;
    TW_BOOL ModalUI;
    TW_HANDLE hParent; // the parent window's HWND
};
struct TW_EVENT {
    TW_MEMREF pEvent; // the Message
    TW_UINT16 TWMessage;
};
#pragma pack(pop)

static_assert(sizeof(TW_IDENTITY) == 156);
static_assert(offsetof(TW_IDENTITY, ProductName) == 122);
static_assert(sizeof(TW_ENUMERATION) == 14);
static_assert(offsetof(TW_ONEVALUE, Item) == 2);

using DSMENTRYPROC = TW_UINT16 (*)(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 argument,
                                   TW_UINT16 message, TW_MEMREF data);

// Our source manager's entry (MSG_OPENDSM's data is the parent's HWND*).
TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 argument,
                    TW_UINT16 message, TW_MEMREF data);

// The message a source posts to the parent window; wParam MSG_XFERREADY or MSG_CLOSEDSREQ,
// lParam the source's Id.
enum : UINT { kSourceEventMessage = WM_APP + 0x0B21 };

// ---- Handles: zero-filled blocks that know their size
TW_HANDLE AllocHandle(std::size_t bytes);
void FreeHandle(TW_HANDLE handle);
// The size asked for at allocation; 0 for null.
std::size_t HandleSize(TW_HANDLE handle);

// ---- Modules
using ModuleHandle = const void*;
// The module of that name (null when it is not there) and its entry; "TWAIN_32.DLL" is ours.
ModuleHandle LoadSourceManager(const std::string& moduleName);
DSMENTRYPROC FindEntry(ModuleHandle module, const std::string& entryName);
void FreeSourceManager(ModuleHandle module);
// Binds the name to another entry, or to nothing (null): for tests; &DSM_Entry binds ours again.
void SetSourceManagerModule(const std::string& moduleName, DSMENTRYPROC entry);

// Copies text into an identity field, cut to fit and always terminated.
void CopyIdentityText(char (&field)[kStringBytes], const std::string& text);
// The identity field as text, never reading past the field.
std::string IdentityText(const char (&field)[kStringBytes]);

// Called with each source dialog as it opens (tests drive it through its API).
void SetSourceDialogHook(std::function<void(stillimage::ScanDialog&)> hook);

} // namespace twain
