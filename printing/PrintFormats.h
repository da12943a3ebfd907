#pragma once
// The print dialog's two layout records - one picture per page (FullPageFormat) and
// thumbnails in a grid (ContactSheetFormat) - with their defaults and their storage under the
// print settings key ("...\PrintOptions"): one value per field, floats as "%.2f" texts, flags
// and counts as DWORDs, fonts, colours, sizes and the printer settings as binary values.
//
// Lengths are inches in the print modes and pixels of the output picture when a contact sheet
// is written to files. Fonts keep their size in points in lfHeight; a device height is made
// only when a font is created for drawing.
//
// Everything read from the store is outside input: values are taken only when they are whole
// (a binary value shorter than its field leaves the field as it was), out-of-range numbers are
// replaced, and a stored printer-settings record is kept only when it is ours (Printers.h).
//
// Threads: plain values; one thread at a time (the layout thread reads them while the dialog
// leaves them alone).

#include "platform/base/Types.h"
#include "platform/print/Printers.h"
#include "platform/ui/SystemLook.h"

#include <cstdint>
#include <string>
#include <vector>

class RegKey;

using LOGFONTA = LOGFONT;

// The kept printer settings: a whole DEVMODE record, or none (empty).
using DevModeBuffer = std::vector<BYTE>;

// The layout last used and the dialog's kinds, as the dialog stores and passes them.
enum : int {
    kPrintKindBoth = 0,
    kPrintKindFullPage = 1,
    kPrintKindContactSheet = 2,
    kPrintKindOutput = 3,
};

// The print sizes of the full-page list (nSize).
enum : std::int8_t {
    kSizeActual = 1,
    kSize5x35 = 2,
    kSize6x4 = 3,
    kSize7x5 = 4,
    kSize8x10 = 5,
    kSizeFitToPage = 6,
    kSizeCustom = 7,
};

struct FullPageFormat {
    FullPageFormat();
    void CopyFrom(const FullPageFormat& source) { *this = source; }

    float MarginLeft = 1.0f, MarginRight = 1.0f, MarginTop = 1.0f, MarginBottom = 1.0f;
    std::int16_t netDPI = 0;
    std::int8_t nPosition = 1;
    std::int8_t nSize = kSizeFitToPage;
    BYTE fMaintainAspect = 1;
    BYTE fGamma = 0;
    float gamma = 1.2f;
    float xSize = 6.0f, ySize = 6.0f;
    std::int16_t nThumbsCols = 5, nThumbRows = 5;
    float xThumbSpacing = 0.1f, yThumbSpacing = 0.1f;
    BYTE fUseHeader = 0, fUseFooter = 0, fUseCaption = 0;
    BYTE fInches = 1;
    LOGFONTA fntCaption{}, fntHeader{}, fntFooter{};
    std::int32_t HeaderNumLines = 1, FooterNumLines = 1, CaptionNumLines = 1;
    std::int32_t bHeaderNumLines = 0, bFooterNumLines = 0, bCaptionNumLines = 0;
    std::int8_t hdrAlign = 1, ftrAlign = 1, capAlign = 1;
    std::string LastPrinter;
    DevModeBuffer LastDevMode;
    std::string strHdrText, strFtrText, strCaptionText;
    COLORREF clrHeader = 0, clrFooter = 0, clrCaption = 0;
    BYTE fIsAutoRotate = 0;
    BYTE fIsCropToFit = 0;
    std::string CustomFormats;
    std::int32_t nFilter = -1;
    std::int32_t iMeasurementUnit;
    std::int32_t iLastUsedFormat = -1;
    std::int32_t bUseExifPrinting = 0;
};

struct ContactSheetFormat {
    ContactSheetFormat();
    void CopyFrom(const ContactSheetFormat& source) { *this = source; }

    float MarginLeft = 1.0f, MarginRight = 1.0f, MarginTop = 1.0f, MarginBottom = 1.0f;
    std::int16_t netDPI = 0;
    std::int8_t nPosition = 0, nSize = 0;
    BYTE fMaintainAspect = 1;
    BYTE fGamma = 0;
    float gamma = 1.2f;
    float xSize = 6.0f, ySize = 6.0f;
    std::int16_t iThumbColumns = 5, iThumbRows = 5;
    float xThumbSpacing = 0.5f, yThumbSpacing = 0.5f;
    BYTE fUseHeader = 0, fUseFooter = 0, fUseCaption = 0;
    BYTE fInches = 1;
    LOGFONTA fntCaption{}, fntHeader{}, fntFooter{};
    std::int32_t HeaderNumLines = 1, FooterNumLines = 1, CaptionNumLines = 1;
    std::int32_t nCaptionHeight = 0;  // worked out by the layout, never stored
    std::int32_t bHeaderNumLines = 0, bFooterNumLines = 0, bCaptionNumLines = 0;
    std::int8_t hdrAlign = 1, ftrAlign = 1;
    std::int8_t capAlign = 1;       // 0-2 above the picture, 6-8 below; modulo 3 the alignment
    std::int8_t fCaptionBelow = 7;  // derived from capAlign when the caption is measured
    std::string LastPrinter;
    DevModeBuffer LastDevMode;
    std::string strHdrText, strFtrText, strCaptionText;
    COLORREF clrHeader = 0, clrFooter = 0, clrCaption = 0;
    std::int32_t fUseFrame = 0;
    std::int32_t fUseFrameSolidColor = 1;
    std::int32_t fUseBevelEdges = 0;
    std::int32_t fUseColorEdgeFrame = 0;
    std::int32_t fUseColorMatte = 0;
    std::int32_t fUseBkgndSolidColor = 1;
    float xFrameThickness = 0.25f, yFrameThickness = 0.25f;
    std::int32_t fUseDropShadow = 0;
    std::int32_t iMaxColumns = 0, iMaxRows = 0;
    SIZE siThumbFrame{0, 0};
    SIZE siThumbnail{0, 0};
    COLORREF clrFrame = 0xFFD7D7;
    COLORREF clrDropShadow = 0xBBBBBB;
    COLORREF clrColorMatte = 0xFFAEAE;
    COLORREF clrEdgeFade = 0xCACAFF;
    COLORREF clrBKGND = 0xFFFFFF;
    std::string strFrameImageFN;
    std::string strBkgndImageFN;
    SIZE siOutputPage{1000, 1000};
    DWORD dwFormatID = 0x504D42;  // "BMP"
    std::int32_t fImageMap = 0;
    std::int32_t nFilter = -1;
    std::int32_t iMeasurementUnit;
    std::string strLastOutputFilePath;
    std::string strLastOutputImageMap;
    std::int32_t bUseExifPrinting = 0;
};

// The unit of the user's locale: 1 (millimetres) when it measures in metric, else 0 (inches).
std::int32_t LocaleMeasurementUnit();

// The font every record starts with: the program's print face (string 13302) at 12 points,
// normal weight, antialiased, roman family.
void MakeDefaultPrintFont(LOGFONTA* font);

// Loading and saving one record through a key opened on the record's sub-key. The contact
// sheet's loader takes the output mode's fallbacks (margins 0, spacing 30, frames 1) when
// forOutput is set, and the full-page record's unit (or -1 for the locale's) as its own when
// it has none stored.
void LoadFullPageFormat(RegKey& key, FullPageFormat& format);
void SaveFullPageFormat(RegKey& key, FullPageFormat& format);
void LoadContactSheetFormat(RegKey& key, ContactSheetFormat& format, bool forOutput, std::int32_t fullPageUnit);
void SaveContactSheetFormat(RegKey& key, ContactSheetFormat& format);

// The dialog's rectangle and maximised flag under a key: a missing rectangle is the work area;
// one with a negative corner or smaller than 768 x 600 becomes (0, 0, 768, 600); then the size
// is cut to the work area's. The flag keeps *maximized as its default.
RECT LoadWindowPlacement(RegKey& key, const RECT& workArea, std::int32_t* maximized);
void SaveWindowPlacement(RegKey& key, const RECT& window, bool maximized);
