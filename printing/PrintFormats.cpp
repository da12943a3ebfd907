#include "printing/PrintFormats.h"

#include "core/RegKey.h"
#include "platform/locale/Locale.h"
#include "printing/PrintResources.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

constexpr DWORD kNumberBuffer = 260;
constexpr DWORD kTextBuffer = 2048;
constexpr DWORD kBinaryBuffer = 260;

// ---- Reading: a value is taken only when it was read whole and is not empty -----------------

bool ReadBlock(RegKey& key, const char* name, std::vector<char>& block, DWORD limit)
{
    block.assign(static_cast<std::size_t>(limit) + 1, 0);
    DWORD size = limit;
    if (key.ReadBinary(name, block.data(), &size) != ERROR_SUCCESS || size == 0)
        return false;
    block.resize(size);
    block.push_back(0);
    return true;
}

void ReadFloat(RegKey& key, const char* name, float& field)
{
    std::vector<char> block;
    if (ReadBlock(key, name, block, kNumberBuffer))
        field = static_cast<float>(ParseCNumber(block.data()));
}

// Whether a float was stored: the output mode gives missing lengths values of its own.
bool ReadFloatIfStored(RegKey& key, const char* name, float& field)
{
    std::vector<char> block;
    if (!ReadBlock(key, name, block, kNumberBuffer))
        return false;
    field = static_cast<float>(ParseCNumber(block.data()));
    return true;
}

void ReadText(RegKey& key, const char* name, std::string& field, DWORD limit = kTextBuffer)
{
    std::vector<char> block;
    if (ReadBlock(key, name, block, limit))
        field = block.data();
}

template <class T>
void ReadNumber(RegKey& key, const char* name, T& field)
{
    const DWORD stored = key.ReadDword(name, static_cast<DWORD>(static_cast<std::int32_t>(field)));
    field = static_cast<T>(static_cast<std::int32_t>(stored));
}

bool ReadNumberIfStored(RegKey& key, const char* name, std::int32_t* value)
{
    DWORD stored = 0, size = sizeof stored;
    if (key.ReadBinary(name, &stored, &size) != ERROR_SUCCESS || size != sizeof stored)
        return false;
    *value = static_cast<std::int32_t>(stored);
    return true;
}

// A binary value shorter than its field would leave part of the field undefined: such a value
// counts as missing.
void ReadBytes(RegKey& key, const char* name, void* field, DWORD fieldSize)
{
    BYTE block[kBinaryBuffer];
    DWORD size = sizeof block;
    if (key.ReadBinary(name, block, &size) == ERROR_SUCCESS && size >= fieldSize)
        std::memcpy(field, block, fieldSize);
}

void ReadFont(RegKey& key, const char* name, LOGFONTA& font)
{
    ReadBytes(key, name, &font, sizeof font);
    font.lfFaceName[sizeof font.lfFaceName - 1] = 0;
}

// The stored printer settings are believed only when they are a record of ours (one of the
// first version is read as the current one); anything else is dropped, so the printer's own
// defaults are used.
void ReadDevMode(RegKey& key, DevModeBuffer& field)
{
    DWORD size = 0;
    BYTE* block = key.ReadValueAlloc("LastDevMode", &size);
    DEVMODE record;
    if (block && ReadOurDevMode(block, size, &record)) {
        const auto* bytes = reinterpret_cast<const BYTE*>(&record);
        field.assign(bytes, bytes + sizeof record);
    }
    delete[] block;
}

// ---- Writing -----------------------------------------------------------------------------------

// "%.2f" with a point whatever locale the C library was set to.
void WriteFloat(RegKey& key, const char* name, float value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text - 1, static_cast<double>(value),
                                      std::chars_format::fixed, 2);
    *result.ptr = 0;
    key.WriteString(name, text);
}

template <class T>
void WriteNumber(RegKey& key, const char* name, T value)
{
    key.WriteDword(name, static_cast<DWORD>(static_cast<std::int32_t>(value)));
}

// Texts that fit the reader's buffer; an empty one is written too.
void WriteText(RegKey& key, const char* name, const std::string& text)
{
    if (text.size() < kTextBuffer)
        key.WriteString(name, text.c_str());
}

// Paths: an empty one leaves the stored value as it was.
void WritePath(RegKey& key, const char* name, const std::string& path)
{
    if (!path.empty() && path.size() < kTextBuffer)
        key.WriteString(name, path.c_str());
}

void WriteDevMode(RegKey& key, DevModeBuffer& devMode)
{
    if (devMode.empty())
        return;
    if (devMode.size() >= sizeof(DEVMODE)) {
        const SHORT one = 1;
        std::memcpy(devMode.data() + offsetof(DEVMODE, dmCopies), &one, sizeof one);
    }
    key.WriteBinary("LastDevMode", devMode.data(), static_cast<DWORD>(devMode.size()));
}

// ---- What both records share --------------------------------------------------------------------

template <class Format>
void ReadFonts(RegKey& key, Format& format)
{
    ReadFont(key, "fntCaption", format.fntCaption);
    ReadFont(key, "fntHeader", format.fntHeader);
    ReadFont(key, "fntFooter", format.fntFooter);
}

template <class Format>
void ReadTextColours(RegKey& key, Format& format)
{
    ReadBytes(key, "clrFooter", &format.clrFooter, sizeof(COLORREF));
    ReadBytes(key, "clrHeader", &format.clrHeader, sizeof(COLORREF));
    ReadBytes(key, "clrCaption", &format.clrCaption, sizeof(COLORREF));
}

template <class Format>
void ReadTexts(RegKey& key, Format& format)
{
    ReadText(key, "strHdrText", format.strHdrText);
    ReadText(key, "strFtrText", format.strFtrText);
    ReadText(key, "strCaptionText", format.strCaptionText);
}

template <class Format>
void ReadResampling(RegKey& key, Format& format)
{
    ReadNumber(key, "netDPI", format.netDPI);
    if (format.netDPI < 0 || format.netDPI > 600)
        format.netDPI = 0;
    ReadNumber(key, "nFilter", format.nFilter);
    if (format.nFilter < -1 || format.nFilter > 6)
        format.nFilter = -1;
}

// The position, size, aspect, gamma, band and alignment switches and the six line counts.
template <class Format>
void ReadSwitches(RegKey& key, Format& format)
{
    ReadNumber(key, "nPosition", format.nPosition);
    ReadNumber(key, "nSize", format.nSize);
    ReadNumber(key, "fMaintainAspect", format.fMaintainAspect);
    ReadNumber(key, "fGamma", format.fGamma);
    ReadNumber(key, "fUseHeader", format.fUseHeader);
    ReadNumber(key, "fUseFooter", format.fUseFooter);
    ReadNumber(key, "fUseCaption", format.fUseCaption);
    ReadNumber(key, "fInches", format.fInches);
    ReadNumber(key, "hdrAlign", format.hdrAlign);
    ReadNumber(key, "ftrAlign", format.ftrAlign);
    ReadNumber(key, "capAlign", format.capAlign);
    ReadNumber(key, "HeaderNumLines", format.HeaderNumLines);
    ReadNumber(key, "FooterNumLines", format.FooterNumLines);
    ReadNumber(key, "CaptionNumLines", format.CaptionNumLines);
    ReadNumber(key, "bHeaderNumLines", format.bHeaderNumLines);
    ReadNumber(key, "bFooterNumLines", format.bFooterNumLines);
    ReadNumber(key, "bCaptionNumLines", format.bCaptionNumLines);
}

// A stored unit that is neither inches nor millimetres, or none, takes the fallback.
std::int32_t ReadUnit(RegKey& key, std::int32_t fallback)
{
    std::int32_t unit = fallback;
    if (!ReadNumberIfStored(key, "iMeasurementUnit", &unit))
        unit = fallback;
    return unit == 0 || unit == 1 ? unit : LocaleMeasurementUnit();
}

template <class Format>
void WriteShared(RegKey& key, Format& format)
{
    WriteFloat(key, "MarginLeft", format.MarginLeft);
    WriteFloat(key, "MarginRight", format.MarginRight);
    WriteFloat(key, "MarginTop", format.MarginTop);
    WriteFloat(key, "MarginBottom", format.MarginBottom);
    WriteFloat(key, "gamma", format.gamma);
    WriteFloat(key, "xSize", format.xSize);
    WriteFloat(key, "ySize", format.ySize);
    WriteFloat(key, "xThumbSpacing", format.xThumbSpacing);
    WriteFloat(key, "yThumbSpacing", format.yThumbSpacing);
    key.WriteString("LastPrinter", format.LastPrinter.c_str());
    WriteText(key, "strHdrText", format.strHdrText);
    WriteText(key, "strFtrText", format.strFtrText);
    WriteText(key, "strCaptionText", format.strCaptionText);
    WriteNumber(key, "netDPI", format.netDPI);
    WriteNumber(key, "nFilter", format.nFilter);
    WriteNumber(key, "nPosition", format.nPosition);
    WriteNumber(key, "nSize", format.nSize);
    WriteNumber(key, "fMaintainAspect", format.fMaintainAspect);
    WriteNumber(key, "fGamma", format.fGamma);
    WriteNumber(key, "fUseHeader", format.fUseHeader);
    WriteNumber(key, "fUseFooter", format.fUseFooter);
    WriteNumber(key, "fUseCaption", format.fUseCaption);
    WriteNumber(key, "fInches", format.fInches);
    WriteNumber(key, "hdrAlign", format.hdrAlign);
    WriteNumber(key, "ftrAlign", format.ftrAlign);
    WriteNumber(key, "capAlign", format.capAlign);
    WriteNumber(key, "HeaderNumLines", format.HeaderNumLines);
    WriteNumber(key, "FooterNumLines", format.FooterNumLines);
    WriteNumber(key, "CaptionNumLines", format.CaptionNumLines);
    WriteNumber(key, "bHeaderNumLines", format.bHeaderNumLines);
    WriteNumber(key, "bFooterNumLines", format.bFooterNumLines);
    WriteNumber(key, "bCaptionNumLines", format.bCaptionNumLines);
    key.WriteBinary("fntCaption", &format.fntCaption, sizeof(LOGFONTA));
    key.WriteBinary("fntHeader", &format.fntHeader, sizeof(LOGFONTA));
    key.WriteBinary("fntFooter", &format.fntFooter, sizeof(LOGFONTA));
    key.WriteBinary("clrHeader", &format.clrHeader, sizeof(COLORREF));
    key.WriteBinary("clrFooter", &format.clrFooter, sizeof(COLORREF));
    key.WriteBinary("clrCaption", &format.clrCaption, sizeof(COLORREF));
    WriteDevMode(key, format.LastDevMode);
    WriteNumber(key, "bUseExifPrinting", format.bUseExifPrinting);
    WriteNumber(key, "iMeasurementUnit", format.iMeasurementUnit);
}

void ReadContactSheetLengths(RegKey& key, ContactSheetFormat& format, bool forOutput)
{
    float* margins[] = {&format.MarginLeft, &format.MarginRight, &format.MarginTop, &format.MarginBottom};
    const char* marginNames[] = {"MarginLeft", "MarginRight", "MarginTop", "MarginBottom"};
    for (int i = 0; i < 4; ++i)
        if (!ReadFloatIfStored(key, marginNames[i], *margins[i]) && forOutput)
            *margins[i] = 0.0f;
    ReadFloat(key, "gamma", format.gamma);
    ReadFloat(key, "xSize", format.xSize);
    ReadFloat(key, "ySize", format.ySize);
    if (!ReadFloatIfStored(key, "xThumbSpacing", format.xThumbSpacing) && forOutput)
        format.xThumbSpacing = 30.0f;
    if (!ReadFloatIfStored(key, "yThumbSpacing", format.yThumbSpacing) && forOutput)
        format.yThumbSpacing = 30.0f;
}

void ReadContactSheetDecoration(RegKey& key, ContactSheetFormat& format, bool forOutput)
{
    ReadNumber(key, "fUseFrame", format.fUseFrame);
    ReadNumber(key, "fUseFrameSolidColor", format.fUseFrameSolidColor);
    ReadNumber(key, "fUseBevelEdges", format.fUseBevelEdges);
    ReadNumber(key, "fUseColorEdgeFrame", format.fUseColorEdgeFrame);
    ReadNumber(key, "fUseColorMatte", format.fUseColorMatte);
    ReadNumber(key, "fUseBkgndSolidColor", format.fUseBkgndSolidColor);
    if (!ReadFloatIfStored(key, "xFrameThickness", format.xFrameThickness) && forOutput)
        format.xFrameThickness = 1.0f;
    if (!ReadFloatIfStored(key, "yFrameThickness", format.yFrameThickness) && forOutput)
        format.yFrameThickness = 1.0f;
    ReadNumber(key, "fUseDropShadow", format.fUseDropShadow);
    ReadNumber(key, "iMaxColumns", format.iMaxColumns);
    ReadNumber(key, "iMaxRows", format.iMaxRows);
    ReadBytes(key, "siThumbFrame", &format.siThumbFrame, sizeof(SIZE));
    ReadBytes(key, "siThumbnail", &format.siThumbnail, sizeof(SIZE));
    ReadBytes(key, "clrFrame", &format.clrFrame, sizeof(COLORREF));
    ReadBytes(key, "clrDropShadow", &format.clrDropShadow, sizeof(COLORREF));
    ReadBytes(key, "clrColorMatte", &format.clrColorMatte, sizeof(COLORREF));
    ReadBytes(key, "clrEdgeFade", &format.clrEdgeFade, sizeof(COLORREF));
    ReadBytes(key, "clrBKGND", &format.clrBKGND, sizeof(COLORREF));
    ReadText(key, "strFrameImageFN", format.strFrameImageFN);
    ReadText(key, "strBkgndImageFN", format.strBkgndImageFN);
}

void ReadOutputPage(RegKey& key, ContactSheetFormat& format)
{
    ReadBytes(key, "siOutputPage", &format.siOutputPage, sizeof(SIZE));
    if (format.siOutputPage.cx < 1 || format.siOutputPage.cx > 3000)
        format.siOutputPage.cx = 1000;
    if (format.siOutputPage.cy < 1 || format.siOutputPage.cy > 3000)
        format.siOutputPage.cy = 1000;
    ReadNumber(key, "dwFormatID", format.dwFormatID);
    ReadNumber(key, "fImageMap", format.fImageMap);
}

}  // namespace

std::int32_t LocaleMeasurementUnit()
{
    return GetUserMeasureSystem() == "0" ? 1 : 0;
}

void MakeDefaultPrintFont(LOGFONTA* font)
{
    std::memset(font, 0, sizeof *font);
    LoadString(PrintingInstance(), IDS_PRINT_FONT_FACE, font->lfFaceName, sizeof font->lfFaceName);
    font->lfHeight = 12;
    font->lfWeight = 400;
    font->lfCharSet = DEFAULT_CHARSET;
    font->lfQuality = 4;              // ANTIALIASED_QUALITY
    font->lfPitchAndFamily = 0x10;    // FF_ROMAN
}

FullPageFormat::FullPageFormat() : iMeasurementUnit(LocaleMeasurementUnit())
{
    MakeDefaultPrintFont(&fntCaption);
    fntHeader = fntFooter = fntCaption;
}

ContactSheetFormat::ContactSheetFormat() : iMeasurementUnit(LocaleMeasurementUnit())
{
    MakeDefaultPrintFont(&fntCaption);
    fntHeader = fntFooter = fntCaption;
}

void LoadFullPageFormat(RegKey& key, FullPageFormat& format)
{
    ReadFloat(key, "MarginLeft", format.MarginLeft);
    ReadFloat(key, "MarginRight", format.MarginRight);
    ReadFloat(key, "MarginTop", format.MarginTop);
    ReadFloat(key, "MarginBottom", format.MarginBottom);
    ReadFloat(key, "gamma", format.gamma);
    ReadFloat(key, "xSize", format.xSize);
    ReadFloat(key, "ySize", format.ySize);
    ReadFloat(key, "xThumbSpacing", format.xThumbSpacing);
    ReadFloat(key, "yThumbSpacing", format.yThumbSpacing);
    ReadText(key, "LastPrinter", format.LastPrinter, kNumberBuffer);
    ReadTexts(key, format);
    ReadResampling(key, format);
    ReadNumber(key, "nThumbsCols", format.nThumbsCols);
    ReadNumber(key, "nThumbRows", format.nThumbRows);
    ReadSwitches(key, format);
    ReadFonts(key, format);
    ReadTextColours(key, format);
    ReadDevMode(key, format.LastDevMode);
    ReadNumber(key, "fIsAutoRotate", format.fIsAutoRotate);
    ReadNumber(key, "fIsCropToFit", format.fIsCropToFit);
    ReadNumber(key, "bUseExifPrinting", format.bUseExifPrinting);
    ReadText(key, "CustomFormats", format.CustomFormats);
    format.iMeasurementUnit = ReadUnit(key, LocaleMeasurementUnit());
    ReadNumber(key, "iLastUsedFormat", format.iLastUsedFormat);
}

void SaveFullPageFormat(RegKey& key, FullPageFormat& format)
{
    WriteShared(key, format);
    WriteNumber(key, "nThumbsCols", format.nThumbsCols);
    WriteNumber(key, "nThumbRows", format.nThumbRows);
    WriteNumber(key, "fIsAutoRotate", format.fIsAutoRotate);
    WriteNumber(key, "fIsCropToFit", format.fIsCropToFit);
    key.WriteString("CustomFormats", format.CustomFormats.c_str());
    WriteNumber(key, "iLastUsedFormat", format.iLastUsedFormat);
}

void LoadContactSheetFormat(RegKey& key, ContactSheetFormat& format, bool forOutput, std::int32_t fullPageUnit)
{
    ReadContactSheetLengths(key, format, forOutput);
    ReadText(key, "LastPrinter", format.LastPrinter, kNumberBuffer);
    ReadText(key, "strLastOutputFilePath", format.strLastOutputFilePath);
    ReadText(key, "strLastOutputImageMap", format.strLastOutputImageMap);
    ReadTexts(key, format);
    ReadResampling(key, format);
    ReadNumber(key, "iThumbColumns", format.iThumbColumns);
    ReadNumber(key, "iThumbRows", format.iThumbRows);
    ReadSwitches(key, format);
    ReadNumber(key, "bUseExifPrinting", format.bUseExifPrinting);
    ReadFonts(key, format);
    ReadTextColours(key, format);
    ReadDevMode(key, format.LastDevMode);
    ReadContactSheetDecoration(key, format, forOutput);
    ReadOutputPage(key, format);
    format.iMeasurementUnit = ReadUnit(key, fullPageUnit == 0 || fullPageUnit == 1 ? fullPageUnit
                                                                                     : LocaleMeasurementUnit());
}

void SaveContactSheetFormat(RegKey& key, ContactSheetFormat& format)
{
    WriteShared(key, format);
    WriteNumber(key, "iThumbColumns", format.iThumbColumns);
    WriteNumber(key, "iThumbRows", format.iThumbRows);
    WritePath(key, "strLastOutputFilePath", format.strLastOutputFilePath);
    WritePath(key, "strLastOutputImageMap", format.strLastOutputImageMap);
    WriteNumber(key, "fUseFrame", format.fUseFrame);
    WriteNumber(key, "fUseFrameSolidColor", format.fUseFrameSolidColor);
    WriteNumber(key, "fUseBevelEdges", format.fUseBevelEdges);
    WriteNumber(key, "fUseColorEdgeFrame", format.fUseColorEdgeFrame);
    WriteNumber(key, "fUseColorMatte", format.fUseColorMatte);
    WriteNumber(key, "fUseBkgndSolidColor", format.fUseBkgndSolidColor);
    WriteFloat(key, "xFrameThickness", format.xFrameThickness);
    WriteFloat(key, "yFrameThickness", format.yFrameThickness);
    WriteNumber(key, "fUseDropShadow", format.fUseDropShadow);
    WriteNumber(key, "iMaxColumns", format.iMaxColumns);
    WriteNumber(key, "iMaxRows", format.iMaxRows);
    key.WriteBinary("siThumbFrame", &format.siThumbFrame, sizeof(SIZE));
    key.WriteBinary("siThumbnail", &format.siThumbnail, sizeof(SIZE));
    key.WriteBinary("siOutputPage", &format.siOutputPage, sizeof(SIZE));
    key.WriteBinary("clrFrame", &format.clrFrame, sizeof(COLORREF));
    key.WriteBinary("clrDropShadow", &format.clrDropShadow, sizeof(COLORREF));
    key.WriteBinary("clrColorMatte", &format.clrColorMatte, sizeof(COLORREF));
    key.WriteBinary("clrEdgeFade", &format.clrEdgeFade, sizeof(COLORREF));
    key.WriteBinary("clrBKGND", &format.clrBKGND, sizeof(COLORREF));
    WritePath(key, "strFrameImageFN", format.strFrameImageFN);
    WritePath(key, "strBkgndImageFN", format.strBkgndImageFN);
    WriteNumber(key, "dwFormatID", format.dwFormatID);
    WriteNumber(key, "fImageMap", format.fImageMap);
}

RECT LoadWindowPlacement(RegKey& key, const RECT& workArea, std::int32_t* maximized)
{
    RECT rect = workArea;
    ReadBytes(key, "DlgPosSize", &rect, sizeof rect);
    // Stored corners are any numbers: widths in 64 bits.
    const auto width = [](const RECT& r) { return std::int64_t{r.right} - r.left; };
    const auto height = [](const RECT& r) { return std::int64_t{r.bottom} - r.top; };
    if (rect.left < 0 || rect.top < 0 || width(rect) < 768 || height(rect) < 600)
        rect = RECT{0, 0, 768, 600};
    rect.right = static_cast<LONG>(rect.left + std::min(width(rect), std::max<std::int64_t>(width(workArea), 0)));
    rect.bottom = static_cast<LONG>(rect.top + std::min(height(rect), std::max<std::int64_t>(height(workArea), 0)));
    // A rectangle that fits the work area is moved into it: one that reached past its edge (a
    // smaller screen, a panel) showed its buttons off the screen.
    const std::int64_t dx = std::max<std::int64_t>(std::int64_t{workArea.left} - rect.left,
                                                   std::min<std::int64_t>(std::int64_t{workArea.right} - rect.right, 0));
    const std::int64_t dy = std::max<std::int64_t>(std::int64_t{workArea.top} - rect.top,
                                                   std::min<std::int64_t>(std::int64_t{workArea.bottom} - rect.bottom, 0));
    rect = RECT{static_cast<LONG>(rect.left + dx), static_cast<LONG>(rect.top + dy), static_cast<LONG>(rect.right + dx),
                static_cast<LONG>(rect.bottom + dy)};
    if (maximized)
        *maximized = static_cast<std::int32_t>(key.ReadDword("bIsMaximized", static_cast<DWORD>(*maximized)));
    return rect;
}

void SaveWindowPlacement(RegKey& key, const RECT& window, bool maximized)
{
    key.WriteBinary("DlgPosSize", &window, sizeof window);
    key.WriteDword("bIsMaximized", maximized ? 1 : 0);
}
