#pragma once
// Printers as the print dialog sees them, over CUPS: the destinations the user can print to,
// the default one, and what a device context of a printer would report - the sheet and its
// printable margins at the printer's resolution.
//
// The printer-settings record (DEVMODE) is our own: a fixed record that the print settings
// store whole, so it carries its own size and version, and every field is checked before a
// stored record is believed.
//
// Threads: the CUPS queries block on the print server (a local socket; they fail at once when
// there is none) and may be called from any thread; the rest are plain functions.

#include "platform/base/Types.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

using SHORT = std::int16_t;

enum : DWORD {
    kDevModeVersion = 2,
    kDevModeVersion1 = 1, // before orientation, colour and two-sided printing were kept
};

// Our printer-settings record, kept byte for byte in the settings store. Texts are UTF-8 and
// zero-terminated inside their fields. A choice of 0 leaves that setting to the printer.
struct DEVMODE {
    DWORD dmSize;            // the record's byte size, sizeof(DEVMODE)
    DWORD dmVersion;         // kDevModeVersion
    char dmDeviceName[128];  // the printer
    char dmFormName[64];     // the medium as a PWG self-describing name ("iso_a4_210x297mm")
    SHORT dmCopies;          // 1..9999
    SHORT dmPaperSize;       // DMPAPER_* of the medium, 0 when it has none
    LONG dmPrintQuality;     // horizontal resolution, dots per inch
    LONG dmYResolution;      // vertical resolution, dots per inch
    SHORT dmOrientation;     // DMORIENT_*
    SHORT dmColor;           // DMCOLOR_*
    SHORT dmDuplex;          // DMDUP_*
    SHORT dmReserved;        // 0
};
static_assert(sizeof(DEVMODE) == 220, "the stored printer-settings record");
// The first version's record: the fields up to dmYResolution.
inline constexpr std::size_t kDevModeVersion1Size = 212;

enum : SHORT {
    DMORIENT_PORTRAIT = 1,
    DMORIENT_LANDSCAPE = 2,
    DMCOLOR_MONOCHROME = 1,
    DMCOLOR_COLOR = 2,
    DMDUP_SIMPLEX = 1,
    DMDUP_VERTICAL = 2,   // turned over on the long edge of a portrait sheet
    DMDUP_HORIZONTAL = 3, // turned over on the short edge
};

// The system's paper numbers of the media that have one.
enum : SHORT {
    DMPAPER_LETTER = 1,
    DMPAPER_LEGAL = 5,
    DMPAPER_A4 = 9,
    DMPAPER_A5 = 11,
    DMPAPER_B4 = 12,
    DMPAPER_B5 = 13,
    DMPAPER_10X14 = 16,
    DMPAPER_11X17 = 17,
};

// The paper number of a PWG media name (its class and size name, "iso_a4", decide); 0 for a
// medium without a number.
SHORT PaperSizeFromMediaName(const char* mediaName);

// True when the bytes are a whole printer-settings record of ours: the size word equals the
// byte count and sizeof(DEVMODE), the version is known, both texts end inside their fields,
// the copies lie in 1..9999, the paper number in 0..255, the resolutions in 0..9600, the
// orientation in 0..2, the colour in 0..2 and the two-sided choice in 0..3.
bool IsOurDevMode(const void* data, std::size_t size);
// Reads a stored record of this version or of the first (whose later choices are left to the
// printer); false, leaving *record alone, for anything else.
bool ReadOurDevMode(const void* data, std::size_t size, DEVMODE* record);

// A medium: its PWG name, the sheet and its unprintable margins in hundredths of millimetres.
struct MediaSize {
    std::string name;
    int width = 0;
    int length = 0;
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// What GetDeviceCaps answers for a printer: PHYSICALWIDTH, PHYSICALHEIGHT, LOGPIXELSX,
// LOGPIXELSY, PHYSICALOFFSETX, PHYSICALOFFSETY.
struct DeviceMetrics {
    LONG physicalWidth = 0;
    LONG physicalHeight = 0;
    LONG logPixelsX = 0;
    LONG logPixelsY = 0;
    LONG physicalOffsetX = 0;
    LONG physicalOffsetY = 0;
};

// The resolution a printer that names none is driven at.
inline constexpr int kDefaultPrinterDpi = 300;

// The sheet and its printable area's corner in device pixels at that resolution (a resolution
// of 0 or less takes kDefaultPrinterDpi).
DeviceMetrics MetricsFromMedia(const MediaSize& media, int dpiX, int dpiY);

// The printers the user can print to, in the server's order; empty without a server.
std::vector<std::string> EnumPrinterNames();

// A printer's own defaults as a printer-settings record: its default medium (or, with a
// record that names a medium, that one when the printer has it), its default resolution
// (kDefaultPrinterDpi when it names none) and one copy. False when the printer is unknown.
bool GetPrinterDefaults(const char* printer, DEVMODE* record);

// The device metrics of a printer with the settings of the record: what a device context of
// that printer would report (a landscape sheet with its sides swapped). False when the printer
// or its medium is unknown.
bool GetPrinterMetrics(const char* printer, const DEVMODE& record, DeviceMetrics* metrics);

// A printer's status bits, as the print dialog tests them. CUPS' idle is 0 (ready), processing
// is busy, stopped is offline, and a printer that accepts no jobs is not available.
enum : DWORD {
    PRINTER_STATUS_OFFLINE = 0x80,
    PRINTER_STATUS_BUSY = 0x200,
    PRINTER_STATUS_NOT_AVAILABLE = 0x1000,
    PRINTER_STATUS_SERVER_UNKNOWN = 0x800000,
};

// What the printer list shows of a printer: its name, status, driver (make and model) and its
// default settings (none when the printer reports no medium).
struct PrinterInfo {
    std::string name;
    DWORD status = 0;
    std::string driverName;
    bool hasDevMode = false;
    DEVMODE devMode{};
};

// The status bits of a CUPS printer state (3 idle, 4 processing, 5 stopped) and its
// accepting-jobs flag.
DWORD StatusFromPrinterState(int state, bool acceptingJobs);

// A medium the printer offers and the name its driver shows for it (empty when none).
struct MediaChoice {
    std::string name;
    std::string displayName;
    bool borderless = false; // printed to the edges: no margins
};

// What a printer's queue offers, from its driver's attributes (PPD or IPP): its media, whether
// it turns pages to landscape, prints in colour and in black only, prints on both sides, how
// many copies it makes itself and at which resolutions it prints. A queue without a driver
// (raw) names no media: it hands its device the bytes it gets, which only that device's own
// language can fill.
struct PrinterCapabilities {
    std::vector<MediaChoice> media;
    bool landscape = false;
    bool colour = false;
    bool monochrome = false;
    bool twoSidedLongEdge = false;
    bool twoSidedShortEdge = false;
    int maxCopies = 1;
    std::vector<std::pair<int, int>> resolutions; // dots per inch across, down
    bool raw = false;
};

// Where the printer queries go: the print server (the default) or a list that tests inject.
class IPrinterSource {
public:
    virtual ~IPrinterSource() = default;
    virtual std::vector<PrinterInfo> Printers() = 0;
    virtual std::string DefaultPrinter() = 0;
    virtual bool Metrics(const char* printer, const DEVMODE& record, DeviceMetrics* metrics) = 0;
    // The medium's name as the printer's driver shows it; empty when it has none.
    virtual std::string MediaDisplayName(const char* printer, const DEVMODE& record) = 0;
    // What the printer offers; false when the source cannot say.
    virtual bool Capabilities(const char* printer, PrinterCapabilities* capabilities) { return false; }
};
// Null restores the print server. The source must outlive its use.
void SetPrinterSource(IPrinterSource* source);

// The PWG name of the medium of that size in hundredths of millimetres (a standard name when
// one matches, else a custom one); empty for a size that is not positive.
std::string MediaNameForSize(int width, int length);

// The name a user reads for a medium: the server's localised name when it has one, else one
// made from the PWG self-describing name ("custom_127.71x182.74mm_..." -> "127.71 x 182.74 mm",
// "na_invoice_5.5x8.5in" -> "Invoice (5.5 x 8.5 in)"); a borderless medium says so, so that it
// stands apart from the same size with margins.
std::string MediaShownName(const std::string& pwgName, const std::string& localised, bool borderless);

// The printers with their status, driver and default settings, in the server's order.
std::vector<PrinterInfo> EnumPrinters();
// The medium's display name for a printer and settings record; empty when none is known.
std::string GetMediaDisplayName(const char* printer, const DEVMODE& record);

// The system's default printer into buffer (size bytes with the terminator): 1, or 0 when
// there is no default printer or its name does not fit (the buffer then holds an empty text
// when size > 0).
int GetDefaultPrinterName(char* buffer, int size);

// What the printer offers; false when the printer is unknown or does not answer.
bool GetPrinterCapabilities(const char* printer, PrinterCapabilities* capabilities);

// The job options that carry the record's choices to the printer, each only where the printer
// offers it: "media", "orientation-requested", "print-color-mode", "sides",
// "printer-resolution" and, for copies above 1 that the printer makes, "copies" with the
// copies of each page kept together ("multiple-document-handling").
std::vector<std::pair<std::string, std::string>> JobOptions(const DEVMODE& record,
                                                            const PrinterCapabilities& capabilities, int copies);
