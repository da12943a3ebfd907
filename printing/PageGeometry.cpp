// The print dialog's measures in device pixels: formats in the store, units, page metrics,
// printable rectangle, text bands, fonts, fitting, shadows, page macros and the preview.

#include "printing/PrintDlgState.h"

#include "core/RegKey.h"
#include "platform/locale/Locale.h"
#include "platform/print/Printers.h"
#include "platform/sync/Sync.h"
#include "platform/ui/Drawing.h"
#include "platform/ui/SystemLook.h"
#include "printing/DeviceUnits.h"
#include "plugins/host/Image.h"
#include "printing/PrintResources.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

using printing::AlignedFormat;
using printing::BandHeight;
using printing::CutToLong;
using printing::Saturate;

namespace {

enum Band { kHeader, kFooter };

QFont DeviceFont(LOGFONTA font, int density)
{
    font.lfHeight = CPrintDlgState::DeviceFontHeight(font.lfHeight, density);
    return FontFromLogFont(font);
}

LONG ScreenDensity(bool vertical)
{
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    if (!screen)
        return 96;
    return static_cast<LONG>(std::lround(vertical ? screen->logicalDotsPerInchY() : screen->logicalDotsPerInchX()));
}

void ReplaceAll(std::string& text, const std::string& token, const std::string& value)
{
    if (token.empty())
        return;
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
}

}  // namespace

CPrintDlgState::CPrintDlgState()
    : decimalSeparator(GetUserNumberFormat().decimalSeparator),
      metric(GetUserMeasureSystem() == "0"),
      screenPixelsPerInchX(ScreenDensity(false)),
      screenPixelsPerInchY(ScreenDensity(true))
{
    beep = [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] { QApplication::beep(); }, Qt::QueuedConnection);
    };
}

CPrintDlgState::~CPrintDlgState()
{
    // The thread reads this object: it is waited for without limit rather than left running.
    StopLayout(INFINITE);
}

// ---- Formats and placement --------------------------------------------------------------------

void CPrintDlgState::LoadFullPageFormat()
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, (settingsKey + "\\FullPage").c_str());
    ::LoadFullPageFormat(key, fullPage);
}

void CPrintDlgState::SaveFullPageFormat()
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, (settingsKey + "\\FullPage").c_str());
    ::SaveFullPageFormat(key, fullPage);
}

namespace {

std::string ContactSheetKey(const std::string& settingsKey, int kind)
{
    if (kind == kPrintKindBoth || kind == kPrintKindContactSheet)
        return settingsKey + "\\ContactSheet";
    if (kind == kPrintKindOutput)
        return settingsKey + "\\OutputContactSheet";
    return settingsKey;
}

}  // namespace

void CPrintDlgState::LoadContactSheetFormat()
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, ContactSheetKey(settingsKey, kind).c_str());
    ::LoadContactSheetFormat(key, contactSheet, kind == kPrintKindOutput,
                             kind == kPrintKindBoth ? fullPage.iMeasurementUnit : -1);
}

void CPrintDlgState::SaveContactSheetFormat()
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, ContactSheetKey(settingsKey, kind).c_str());
    ::SaveContactSheetFormat(key, contactSheet);
}

RECT CPrintDlgState::LoadWindowPlacement(const RECT& workArea)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, (mode == 3 ? settingsKey + "\\OutputContactSheet" : settingsKey).c_str());
    return ::LoadWindowPlacement(key, workArea, &isMaximized);
}

void CPrintDlgState::SaveWindowPlacement(const RECT& windowRect, bool maximized)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, (mode == 3 ? settingsKey + "\\OutputContactSheet" : settingsKey).c_str());
    ::SaveWindowPlacement(key, windowRect, maximized);
}

// ---- Units and metrics ------------------------------------------------------------------------

bool CPrintDlgState::OnUnitChanged(int index)
{
    std::int32_t* unit = mode == 1 ? &fullPage.iMeasurementUnit : mode == 2 ? &contactSheet.iMeasurementUnit : nullptr;
    if (!unit || *unit == index || (index != 0 && index != 1))
        return false;
    *unit = index;
    unitFactor = index == 1 ? 25.4f : 1.0f;
    return true;
}

void CPrintDlgState::ApplyUnitFactor()
{
    const std::int32_t unit = mode == 1 ? fullPage.iMeasurementUnit : contactSheet.iMeasurementUnit;
    unitFactor = unit == 1 ? 25.4f : 1.0f;
}

void CPrintDlgState::SetPageMetrics(const DeviceMetrics& metrics)
{
    hasPrinter = true;
    pageWidth = metrics.physicalWidth;
    pageHeight = metrics.physicalHeight;
    pixelsPerInchX = metrics.logPixelsX;
    pixelsPerInchY = metrics.logPixelsY;
    physicalOffsetX = metrics.physicalOffsetX;
    physicalOffsetY = metrics.physicalOffsetY;
}

void CPrintDlgState::ChangePageSize(const char* printer, const DEVMODE* settings)
{
    DeviceMetrics metrics;
    if (printer && settings && GetPrinterMetrics(printer, *settings, &metrics)) {
        SetPageMetrics(metrics);
    } else {
        hasPrinter = false;
        pageWidth = pageHeight = 30000;
        pixelsPerInchX = pixelsPerInchY = kDefaultPrinterDpi;
    }
    if (settings) {
        const auto* bytes = reinterpret_cast<const BYTE*>(settings);
        fullPage.LastDevMode.assign(bytes, bytes + sizeof *settings);
    }
    CreateTextFonts();
}

void CPrintDlgState::ResetOutputPage()
{
    pageWidth = contactSheet.siOutputPage.cx;
    pageHeight = contactSheet.siOutputPage.cy;
    pixelsPerInchX = pixelsPerInchY = 100;
    CreateTextFonts();
}

// ---- Printable rectangle and text bands ----------------------------------------------------------

RECT CPrintDlgState::GetPrintableRect() const
{
    const bool output = mode == 3;
    const float ml = mode == 1 ? fullPage.MarginLeft : contactSheet.MarginLeft;
    const float mr = mode == 1 ? fullPage.MarginRight : contactSheet.MarginRight;
    const float mt = mode == 1 ? fullPage.MarginTop : contactSheet.MarginTop;
    const float mb = mode == 1 ? fullPage.MarginBottom : contactSheet.MarginBottom;
    const double dx = output ? 1.0 : pixelsPerInchX;
    const double dy = output ? 1.0 : pixelsPerInchY;
    RECT rect;
    rect.left = CutToLong(dx * ml);
    rect.top = CutToLong(dy * mt);
    rect.right = Saturate(std::int64_t{pageWidth} + rect.left - CutToLong(dx * (static_cast<double>(mr) + ml)));
    rect.bottom = Saturate(std::int64_t{pageHeight} + rect.top - CutToLong(dy * (static_cast<double>(mb) + mt)));
    return rect;
}

const std::string& CPrintDlgState::CurrentTexts(int band) const
{
    if (mode == 1)
        return band == kHeader ? fullPage.strHdrText : fullPage.strFtrText;
    return band == kHeader ? contactSheet.strHdrText : contactSheet.strFtrText;
}

int CPrintDlgState::MeasureBand(int band, const RECT& area, LONG available, UINT* format)
{
    const bool header = band == kHeader;
    const bool full = mode == 1;
    const std::string& text = CurrentTexts(band);
    const int use = header ? (full ? fullPage.fUseHeader : contactSheet.fUseHeader)
                           : (full ? fullPage.fUseFooter : contactSheet.fUseFooter);
    if (text.empty() || !use)
        return 0;
    const int align = header ? (full ? fullPage.hdrAlign : contactSheet.hdrAlign)
                             : (full ? fullPage.ftrAlign : contactSheet.ftrAlign);
    const std::int32_t lines = header ? (full ? fullPage.HeaderNumLines : contactSheet.HeaderNumLines)
                                      : (full ? fullPage.FooterNumLines : contactSheet.FooterNumLines);
    const bool fixed = (header ? (full ? fullPage.bHeaderNumLines : contactSheet.bHeaderNumLines)
                               : (full ? fullPage.bFooterNumLines : contactSheet.bFooterNumLines)) != 0;
    const QFont& font = header ? headerFont : footerFont;
    *format = AlignedFormat(align, *format) | DT_NOPREFIX;
    RECT measured = area;
    const int oneLine = MeasureDrawText(font, text, &measured, *format | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    measured = area;
    const int wrapped = MeasureDrawText(font, text, &measured, *format | DT_CALCRECT | DT_WORDBREAK);
    *format |= DT_WORDBREAK | DT_EXTERNALLEADING;
    return BandHeight(oneLine, wrapped, fixed, lines, available);
}

int CPrintDlgState::MeasureCaptionBand(const RECT& area, LONG available)
{
    ContactSheetFormat& sheet = contactSheet;
    if (sheet.strCaptionText.empty() || !sheet.fUseCaption)
        return 0;
    RECT cell = area;
    cell.right = Saturate(std::int64_t{cell.left} + sheet.siThumbFrame.cx);
    captionFormat = AlignedFormat(sheet.capAlign % 3, captionFormat);
    if (sheet.capAlign / 3 == 0)
        sheet.fCaptionBelow = 0;
    else if (sheet.capAlign / 3 == 2)
        sheet.fCaptionBelow = 1;
    captionFormat |= DT_NOPREFIX | (mode == 2 ? UINT{DT_EDITCONTROL} : UINT{0});
    RECT measured = cell;
    const int oneLine = MeasureDrawText(captionFont, sheet.strCaptionText, &measured,
                                        captionFormat | DT_SINGLELINE | DT_CALCRECT);
    measured = cell;
    const int wrapped = MeasureDrawText(captionFont, sheet.strCaptionText, &measured,
                                        captionFormat | DT_CALCRECT | DT_WORDBREAK);
    captionFormat |= DT_WORDBREAK | DT_EXTERNALLEADING;
    return BandHeight(oneLine, wrapped, sheet.bCaptionNumLines != 0, sheet.CaptionNumLines, available);
}

int CPrintDlgState::MeasureTextAreas(RECT* area, SIZE* available, int* captionHeight)
{
    if (captionHeight)
        *captionHeight = 0;
    headerHeight = MeasureBand(kHeader, *area, available->cy, &headerFormat);
    area->top += headerHeight;
    available->cy -= headerHeight;
    footerHeight = MeasureBand(kFooter, *area, available->cy, &footerFormat);
    area->bottom -= footerHeight;
    available->cy -= footerHeight;
    if (mode != 1 && captionHeight)
        *captionHeight = MeasureCaptionBand(*area, available->cy);
    return 1;
}

// ---- Fonts, fitting, shadows, macros ---------------------------------------------------------------

LONG CPrintDlgState::DeviceFontHeight(LONG points, int density)
{
    return -MulDiv(points, density, 72);
}

LONG CPrintDlgState::Density() const
{
    if (mode == 3)
        return screenPixelsPerInchY;
    return hasPrinter ? pixelsPerInchY : 0;
}

void CPrintDlgState::CreateTextFonts()
{
    const int density = Density();
    const bool full = mode == 1;
    captionFont = DeviceFont(full ? fullPage.fntCaption : contactSheet.fntCaption, density);
    headerFont = DeviceFont(full ? fullPage.fntHeader : contactSheet.fntHeader, density);
    footerFont = DeviceFont(full ? fullPage.fntFooter : contactSheet.fntFooter, density);
}

void CPrintDlgState::FitSize(int* width, int* height, int boxWidth, int boxHeight)
{
    if (*width <= 0 || *height <= 0 || boxWidth <= 0 || boxHeight <= 0) {
        *width = *height = 0;
        return;
    }
    const float W = static_cast<float>(boxWidth);
    const float H = static_cast<float>(boxHeight);
    const float e = (static_cast<float>(*width) / static_cast<float>(*height)) / (W / H);
    if (e < 1.0f) {
        *width = static_cast<int>(W * e + 0.5f);
        *height = boxHeight;
    } else {
        *width = boxWidth;
        *height = static_cast<int>(H / e + 0.5f);
    }
}

int CPrintDlgState::GetDropShadowExtent(int size)
{
    const int d = std::clamp(static_cast<int>(std::floor(0.05 * size)), 6, 100);
    return d + d / 7;
}

std::string CPrintDlgState::ExpandPageMacros(const std::string& text, int page) const
{
    std::string expanded = text;
    const char* number = FindResourceString(PrintingInstance(), IDS_PAGE_NUMBER_MACRO);
    const char* count = FindResourceString(PrintingInstance(), IDS_PAGE_COUNT_MACRO);
    ReplaceAll(expanded, number ? number : "", std::to_string(page));
    ReplaceAll(expanded, count ? count : "", std::to_string(pageCount));
    return expanded;
}

// ---- Preview -------------------------------------------------------------------------------------

RECT CPrintDlgState::PreviewAreaFrom(const RECT& groupBox, const RECT& pageEdit, int dx, int dy)
{
    return RECT{groupBox.left + dx, groupBox.top + dy, groupBox.right - dx, pageEdit.top - dy};
}

void CPrintDlgState::PlacePreviewPage(const RECT& area)
{
    previewArea_ = area;
    const int areaWidth = area.right - area.left;
    const int areaHeight = area.bottom - area.top;
    int w = areaWidth;
    int h = MulDiv(w, pageHeight, pageWidth);
    if (areaHeight < h) {
        h = areaHeight;
        w = MulDiv(h, pageWidth, pageHeight);
    }
    previewRect.left = area.left + (areaWidth - w) / 2;
    previewRect.top = area.top + (areaHeight - h) / 2;
    previewRect.right = previewRect.left + w;
    previewRect.bottom = previewRect.top + h;
}

POINT CPrintDlgState::MapToPreview(int x, int y) const
{
    return POINT{previewRect.left + MulDiv(x, previewRect.right - previewRect.left, pageWidth),
                 previewRect.top + MulDiv(y, previewRect.bottom - previewRect.top, pageHeight)};
}
