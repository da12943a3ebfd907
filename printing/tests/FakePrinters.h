#pragma once
// A printer list that the tests hand to platform/print in place of the print server.

#include "platform/print/Printers.h"

#include <cstring>
#include <string>
#include <vector>

namespace printtest {

inline DEVMODE Settings(const char* printer, const char* media, SHORT paper, int dpi = 300)
{
    DEVMODE record{};
    record.dmSize = sizeof(DEVMODE);
    record.dmVersion = kDevModeVersion;
    std::strncpy(record.dmDeviceName, printer, sizeof record.dmDeviceName - 1);
    std::strncpy(record.dmFormName, media, sizeof record.dmFormName - 1);
    record.dmCopies = 1;
    record.dmPaperSize = paper;
    record.dmPrintQuality = dpi;
    record.dmYResolution = dpi;
    return record;
}

inline PrinterInfo Printer(const char* name, DWORD status = 0, const char* media = "na_letter_8.5x11in",
                           SHORT paper = DMPAPER_LETTER)
{
    PrinterInfo info;
    info.name = name;
    info.status = status;
    info.driverName = std::string(name) + " driver";
    info.hasDevMode = media != nullptr;
    if (media)
        info.devMode = Settings(name, media, paper);
    return info;
}

// Letter at 300 dpi for every printer: 2550 x 3300 pixels.
class FakePrinters : public IPrinterSource {
public:
    FakePrinters() { SetPrinterSource(this); }
    ~FakePrinters() override { SetPrinterSource(nullptr); }
    FakePrinters(const FakePrinters&) = delete;
    FakePrinters& operator=(const FakePrinters&) = delete;

    std::vector<PrinterInfo> Printers() override { return printers; }
    std::string DefaultPrinter() override { return defaultPrinter; }
    bool Metrics(const char* printer, const DEVMODE& record, DeviceMetrics* metrics) override
    {
        for (const PrinterInfo& info : printers)
            if (printer && info.name == printer && info.hasDevMode) {
                metrics->physicalWidth = MulDiv(2550, record.dmPrintQuality, 300);
                metrics->physicalHeight = MulDiv(3300, record.dmYResolution, 300);
                metrics->logPixelsX = record.dmPrintQuality;
                metrics->logPixelsY = record.dmYResolution;
                return true;
            }
        return false;
    }
    std::string MediaDisplayName(const char*, const DEVMODE& record) override
    {
        return std::string("Display ") + record.dmFormName;
    }

    std::vector<PrinterInfo> printers;
    std::string defaultPrinter;
};

}  // namespace printtest
