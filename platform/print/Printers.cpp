#include "platform/print/Printers.h"

#include <cups/cups.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct PaperName {
    const char* prefix;  // the PWG class and size name, up to the dimensions
    SHORT number;
};

// Envelopes keep the system's numbers too (19-23, 27-38), so the printer settings can name them.
const PaperName kPapers[] = {
    {"na_letter", DMPAPER_LETTER},        {"na_legal", DMPAPER_LEGAL},        {"iso_a4", DMPAPER_A4},
    {"iso_a5", DMPAPER_A5},               {"jis_b4", DMPAPER_B4},             {"jis_b5", DMPAPER_B5},
    {"na_10x14", DMPAPER_10X14},          {"na_ledger", DMPAPER_11X17},       {"na_number-9", 19},
    {"na_number-10", 20},                 {"na_number-11", 21},               {"na_number-12", 22},
    {"na_number-14", 23},                 {"iso_dl", 27},                     {"iso_c5", 28},
    {"iso_c3", 29},                       {"iso_c4", 30},                     {"iso_c6", 31},
    {"iso_c6c5", 32},                     {"iso_b4", 33},                     {"iso_b5", 34},
    {"iso_b6", 35},                       {"om_italian", 36},                 {"na_monarch", 37},
    {"na_personal", 38},
};

// "iso_a4_210x297mm" -> "iso_a4": the text before the second underscore.
std::string ClassAndSize(const char* name)
{
    const char* first = std::strchr(name, '_');
    const char* second = first ? std::strchr(first + 1, '_') : nullptr;
    return second ? std::string(name, second) : std::string(name);
}

bool EndsInside(const char* field, std::size_t size)
{
    return std::memchr(field, 0, size) != nullptr;
}

// Copies text into a fixed field, cut on a character boundary when it is too long.
void CopyText(char* field, std::size_t size, const char* text)
{
    const char* source = text ? text : "";
    std::size_t length = strnlen(source, size);
    if (length >= size) {
        length = size - 1;
        while (length > 0 && (static_cast<unsigned char>(source[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(field, source, length);
    field[length] = 0;
}

struct Destinations {
    Destinations() { count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests); }
    ~Destinations() { cupsFreeDests(count, dests); }
    Destinations(const Destinations&) = delete;
    Destinations& operator=(const Destinations&) = delete;

    cups_dest_t* Find(const char* name) const { return name ? cupsGetDest(name, nullptr, count, dests) : nullptr; }

    int count = 0;
    cups_dest_t* dests = nullptr;
};

struct DestInfo {
    explicit DestInfo(cups_dest_t* dest) : info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {}
    ~DestInfo() { cupsFreeDestInfo(info); }
    DestInfo(const DestInfo&) = delete;
    DestInfo& operator=(const DestInfo&) = delete;
    cups_dinfo_t* info;
};

int DefaultResolution(cups_dest_t* dest, cups_dinfo_t* info, int* yDpi)
{
    *yDpi = kDefaultPrinterDpi;
    ipp_attribute_t* attribute = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
    if (!attribute)
        return kDefaultPrinterDpi;
    ipp_res_t units = IPP_RES_PER_INCH;
    int y = 0;
    int x = ippGetResolution(attribute, 0, &y, &units);
    if (units == IPP_RES_PER_CM) {
        x = static_cast<int>(x * 2.54 + 0.5);
        y = static_cast<int>(y * 2.54 + 0.5);
    }
    if (x <= 0 || y <= 0 || x > 9600 || y > 9600)
        return kDefaultPrinterDpi;
    *yDpi = y;
    return x;
}

bool FindMedia(cups_dest_t* dest, cups_dinfo_t* info, const char* name, cups_size_t* size)
{
    if (name && *name && cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, name, CUPS_MEDIA_FLAGS_DEFAULT, size))
        return true;
    return cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, size) != 0;
}

LONG ToPixels(int hundredthsOfMm, int dpi)
{
    return MulDiv(hundredthsOfMm, dpi, 2540);
}

const char* Option(const cups_dest_t& dest, const char* name)
{
    return cupsGetOption(name, dest.num_options, dest.options);
}

// The fields both versions of the record share.
bool SoundFields(const DEVMODE& record)
{
    return EndsInside(record.dmDeviceName, sizeof record.dmDeviceName) &&
           EndsInside(record.dmFormName, sizeof record.dmFormName) && record.dmCopies >= 1 && record.dmCopies <= 9999 &&
           record.dmPaperSize >= 0 && record.dmPaperSize <= 255 && record.dmPrintQuality >= 0 &&
           record.dmPrintQuality <= 9600 && record.dmYResolution >= 0 && record.dmYResolution <= 9600;
}

// The printer's default for a keyword attribute; empty when it names none.
std::string DefaultKeyword(cups_dest_t* dest, cups_dinfo_t* info, const char* name)
{
    ipp_attribute_t* value = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, name);
    const char* text = value ? ippGetString(value, 0, nullptr) : nullptr;
    return text ? text : "";
}

// Whether the printer's supported values of a keyword attribute hold that keyword.
bool Offers(cups_dest_t* dest, cups_dinfo_t* info, const char* name, const char* keyword)
{
    return cupsCheckDestSupported(CUPS_HTTP_DEFAULT, dest, info, name, keyword) != 0;
}

IPrinterSource* g_source = nullptr;

}  // namespace

DWORD StatusFromPrinterState(int state, bool acceptingJobs)
{
    DWORD status = 0;
    if (state == IPP_PSTATE_PROCESSING)
        status |= PRINTER_STATUS_BUSY;
    else if (state == IPP_PSTATE_STOPPED)
        status |= PRINTER_STATUS_OFFLINE;
    if (!acceptingJobs)
        status |= PRINTER_STATUS_NOT_AVAILABLE;
    return status;
}

std::string MediaNameForSize(int width, int length)
{
    if (width <= 0 || length <= 0)
        return std::string();
    const pwg_media_t* media = pwgMediaForSize(width, length);
    return media && media->pwg ? media->pwg : "";
}

void SetPrinterSource(IPrinterSource* source)
{
    g_source = source;
}

std::vector<PrinterInfo> EnumPrinters()
{
    if (g_source)
        return g_source->Printers();
    Destinations all;
    std::vector<PrinterInfo> printers;
    for (int i = 0; i < all.count; ++i) {
        const cups_dest_t& dest = all.dests[i];
        if (dest.instance)
            continue;
        PrinterInfo info;
        info.name = dest.name;
        const char* state = Option(dest, "printer-state");
        const char* accepting = Option(dest, "printer-is-accepting-jobs");
        info.status = StatusFromPrinterState(state ? std::atoi(state) : IPP_PSTATE_IDLE,
                                             !accepting || std::strcmp(accepting, "false") != 0);
        const char* model = Option(dest, "printer-make-and-model");
        info.driverName = model ? model : "";
        info.hasDevMode = GetPrinterDefaults(dest.name, &info.devMode) && info.devMode.dmFormName[0] != 0;
        printers.push_back(std::move(info));
    }
    return printers;
}

std::string GetMediaDisplayName(const char* printer, const DEVMODE& record)
{
    if (g_source)
        return g_source->MediaDisplayName(printer, record);
    Destinations all;
    cups_dest_t* dest = all.Find(printer);
    if (!dest || !EndsInside(record.dmFormName, sizeof record.dmFormName) || !record.dmFormName[0])
        return std::string();
    DestInfo info(dest);
    cups_size_t size{};
    if (!info.info || !cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info.info, record.dmFormName,
                                              CUPS_MEDIA_FLAGS_DEFAULT, &size))
        return std::string();
    const char* name = cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, dest, info.info, CUPS_MEDIA_FLAGS_DEFAULT, &size);
    return name ? name : "";
}

namespace {

// "127.71x182.74mm" -> "127.71 x 182.74 mm"; empty when the text is no PWG size.
std::string ReadableSize(const std::string& size)
{
    const std::size_t by = size.find('x');
    if (by == std::string::npos || size.size() < by + 4)
        return {};
    const std::string unit = size.substr(size.size() - 2);
    if (unit != "mm" && unit != "in")
        return {};
    return size.substr(0, by) + " x " + size.substr(by + 1, size.size() - by - 3) + " " + unit;
}

} // namespace

std::string MediaShownName(const std::string& pwgName, const std::string& localised, bool borderless)
{
    std::string shown = localised == pwgName ? std::string() : localised;
    // class_name_size[_more]: the PWG self-describing name.
    const std::size_t first = pwgName.find('_');
    const std::size_t second = first == std::string::npos ? std::string::npos : pwgName.find('_', first + 1);
    if (shown.empty() && second != std::string::npos) {
        const std::size_t third = pwgName.find('_', second + 1);
        const std::string name = pwgName.substr(first + 1, second - first - 1);
        const std::string size = ReadableSize(pwgName.substr(second + 1, third - second - 1));
        if (pwgName.compare(0, first, "custom") == 0 || name.empty()) {
            shown = size;
        } else if (!size.empty()) {
            std::string title = name;
            std::replace(title.begin(), title.end(), '-', ' ');
            title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
            shown = title + " (" + size + ")";
        }
    }
    if (shown.empty())
        shown = pwgName;
    return borderless ? shown + " (無邊界)" : shown;
}

SHORT PaperSizeFromMediaName(const char* mediaName)
{
    if (!mediaName)
        return 0;
    const std::string key = ClassAndSize(mediaName);
    for (const PaperName& paper : kPapers)
        if (key == paper.prefix)
            return paper.number;
    return 0;
}

bool IsOurDevMode(const void* data, std::size_t size)
{
    if (!data || size != sizeof(DEVMODE))
        return false;
    DEVMODE record;
    std::memcpy(&record, data, sizeof record);
    return record.dmSize == sizeof(DEVMODE) && record.dmVersion == kDevModeVersion && SoundFields(record) &&
           record.dmOrientation >= 0 && record.dmOrientation <= DMORIENT_LANDSCAPE && record.dmColor >= 0 &&
           record.dmColor <= DMCOLOR_COLOR && record.dmDuplex >= 0 && record.dmDuplex <= DMDUP_HORIZONTAL;
}

bool ReadOurDevMode(const void* data, std::size_t size, DEVMODE* record)
{
    if (!record || !data)
        return false;
    if (IsOurDevMode(data, size)) {
        std::memcpy(record, data, sizeof *record);
        return true;
    }
    if (size != kDevModeVersion1Size)
        return false;
    DEVMODE first{};
    std::memcpy(&first, data, kDevModeVersion1Size);
    if (first.dmSize != kDevModeVersion1Size || first.dmVersion != kDevModeVersion1 || !SoundFields(first))
        return false;
    *record = first;
    record->dmSize = sizeof(DEVMODE);
    record->dmVersion = kDevModeVersion;
    record->dmOrientation = DMORIENT_PORTRAIT;
    return true;
}

DeviceMetrics MetricsFromMedia(const MediaSize& media, int dpiX, int dpiY)
{
    if (dpiX <= 0)
        dpiX = kDefaultPrinterDpi;
    if (dpiY <= 0)
        dpiY = kDefaultPrinterDpi;
    DeviceMetrics metrics;
    metrics.physicalWidth = ToPixels(media.width, dpiX);
    metrics.physicalHeight = ToPixels(media.length, dpiY);
    metrics.logPixelsX = dpiX;
    metrics.logPixelsY = dpiY;
    metrics.physicalOffsetX = ToPixels(media.left, dpiX);
    metrics.physicalOffsetY = ToPixels(media.top, dpiY);
    return metrics;
}

std::vector<std::string> EnumPrinterNames()
{
    Destinations all;
    std::vector<std::string> names;
    for (int i = 0; i < all.count; ++i)
        if (!all.dests[i].instance)
            names.emplace_back(all.dests[i].name);
    return names;
}

bool GetPrinterDefaults(const char* printer, DEVMODE* record)
{
    Destinations all;
    cups_dest_t* dest = all.Find(printer);
    if (!dest || !record)
        return false;
    DestInfo info(dest);
    cups_size_t size{};
    const std::string wanted = record->dmFormName[0] && EndsInside(record->dmFormName, sizeof record->dmFormName)
                                   ? record->dmFormName
                                   : "";
    const bool haveMedia = info.info && FindMedia(dest, info.info, wanted.c_str(), &size);
    std::memset(record, 0, sizeof *record);
    record->dmSize = sizeof(DEVMODE);
    record->dmVersion = kDevModeVersion;
    CopyText(record->dmDeviceName, sizeof record->dmDeviceName, printer);
    CopyText(record->dmFormName, sizeof record->dmFormName, haveMedia ? size.media : "");
    record->dmCopies = 1;
    record->dmPaperSize = PaperSizeFromMediaName(record->dmFormName);
    int yDpi = kDefaultPrinterDpi;
    record->dmPrintQuality = info.info ? DefaultResolution(dest, info.info, &yDpi) : kDefaultPrinterDpi;
    record->dmYResolution = yDpi;
    record->dmOrientation = DMORIENT_PORTRAIT;
    if (info.info) {
        if (ipp_attribute_t* value = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info.info, "orientation-requested"))
            if (ippGetInteger(value, 0) == IPP_ORIENT_LANDSCAPE)
                record->dmOrientation = DMORIENT_LANDSCAPE;
        const std::string colour = DefaultKeyword(dest, info.info, "print-color-mode");
        record->dmColor = colour == "color" ? DMCOLOR_COLOR : colour == "monochrome" ? DMCOLOR_MONOCHROME : 0;
        const std::string sides = DefaultKeyword(dest, info.info, "sides");
        record->dmDuplex = sides == "one-sided"              ? DMDUP_SIMPLEX
                           : sides == "two-sided-long-edge"  ? DMDUP_VERTICAL
                           : sides == "two-sided-short-edge" ? DMDUP_HORIZONTAL
                                                             : 0;
    }
    return true;
}

bool GetPrinterMetrics(const char* printer, const DEVMODE& record, DeviceMetrics* metrics)
{
    if (g_source)
        return metrics && g_source->Metrics(printer, record, metrics);
    Destinations all;
    cups_dest_t* dest = all.Find(printer);
    if (!dest || !metrics)
        return false;
    DestInfo info(dest);
    cups_size_t size{};
    const char* form = EndsInside(record.dmFormName, sizeof record.dmFormName) ? record.dmFormName : "";
    if (!info.info || !FindMedia(dest, info.info, form, &size))
        return false;
    MediaSize media;
    media.name = size.media;
    media.width = size.width;
    media.length = size.length;
    media.left = size.left;
    media.right = size.right;
    media.top = size.top;
    media.bottom = size.bottom;
    if (record.dmOrientation == DMORIENT_LANDSCAPE) {
        std::swap(media.width, media.length);
        std::swap(media.left, media.top);
        std::swap(media.right, media.bottom);
    }
    *metrics = MetricsFromMedia(media, record.dmPrintQuality, record.dmYResolution);
    return true;
}

int GetDefaultPrinterName(char* buffer, int size)
{
    if (buffer && size > 0)
        buffer[0] = 0;
    std::string name;
    if (g_source) {
        name = g_source->DefaultPrinter();
    } else {
        Destinations all;
        if (cups_dest_t* dest = cupsGetDest(nullptr, nullptr, all.count, all.dests))
            name = dest->name;
    }
    if (name.empty() || !buffer || size <= 0 || name.size() + 1 > static_cast<std::size_t>(size))
        return 0;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return 1;
}

bool GetPrinterCapabilities(const char* printer, PrinterCapabilities* capabilities)
{
    if (!capabilities)
        return false;
    if (g_source)
        return g_source->Capabilities(printer, capabilities);
    Destinations all;
    cups_dest_t* dest = all.Find(printer);
    if (!dest)
        return false;
    DestInfo info(dest);
    if (!info.info)
        return false;
    PrinterCapabilities found;
    const int count = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info.info, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; ++i) {
        cups_size_t size{};
        if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info.info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size))
            continue;
        const bool known = std::any_of(found.media.begin(), found.media.end(),
                                       [&](const MediaChoice& choice) { return choice.name == size.media; });
        if (known)
            continue;
        const char* shown = cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, dest, info.info, CUPS_MEDIA_FLAGS_DEFAULT, &size);
        const bool borderless = size.bottom == 0 && size.left == 0 && size.right == 0 && size.top == 0;
        found.media.push_back({size.media, MediaShownName(size.media, shown ? shown : "", borderless), borderless});
    }
    found.landscape = Offers(dest, info.info, "orientation-requested", "4");
    found.colour = Offers(dest, info.info, "print-color-mode", "color");
    found.monochrome = Offers(dest, info.info, "print-color-mode", "monochrome");
    found.twoSidedLongEdge = Offers(dest, info.info, "sides", "two-sided-long-edge");
    found.twoSidedShortEdge = Offers(dest, info.info, "sides", "two-sided-short-edge");
    if (ipp_attribute_t* copies = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info.info, "copies")) {
        int upper = 1;
        if (ippGetValueTag(copies) == IPP_TAG_RANGE)
            ippGetRange(copies, 0, &upper);
        else if (ippGetValueTag(copies) == IPP_TAG_INTEGER)
            upper = ippGetInteger(copies, 0);
        found.maxCopies = std::clamp(upper, 1, 9999);
    }
    if (ipp_attribute_t* resolutions =
            cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info.info, "printer-resolution")) {
        for (int i = 0; i < ippGetCount(resolutions); ++i) {
            ipp_res_t units = IPP_RES_PER_INCH;
            int y = 0;
            const int x = ippGetResolution(resolutions, i, &y, &units);
            if (units == IPP_RES_PER_INCH && x > 0 && y > 0 && x <= 9600 && y <= 9600)
                found.resolutions.emplace_back(x, y);
        }
    }
    // A queue without a driver names no media: it takes the bytes of its device's own language.
    found.raw = found.media.empty();
    *capabilities = std::move(found);
    return true;
}

std::vector<std::pair<std::string, std::string>> JobOptions(const DEVMODE& record,
                                                            const PrinterCapabilities& capabilities, int copies)
{
    std::vector<std::pair<std::string, std::string>> options;
    const std::string form = EndsInside(record.dmFormName, sizeof record.dmFormName) ? record.dmFormName : "";
    if (!form.empty() && std::any_of(capabilities.media.begin(), capabilities.media.end(),
                                     [&](const MediaChoice& choice) { return choice.name == form; }))
        options.emplace_back("media", form);
    if (capabilities.landscape &&
        (record.dmOrientation == DMORIENT_PORTRAIT || record.dmOrientation == DMORIENT_LANDSCAPE))
        options.emplace_back("orientation-requested", record.dmOrientation == DMORIENT_LANDSCAPE ? "4" : "3");
    if (record.dmColor == DMCOLOR_COLOR && capabilities.colour)
        options.emplace_back("print-color-mode", "color");
    else if (record.dmColor == DMCOLOR_MONOCHROME && capabilities.monochrome)
        options.emplace_back("print-color-mode", "monochrome");
    const bool twoSided = capabilities.twoSidedLongEdge || capabilities.twoSidedShortEdge;
    if (record.dmDuplex == DMDUP_SIMPLEX && twoSided)
        options.emplace_back("sides", "one-sided");
    else if (record.dmDuplex == DMDUP_VERTICAL && capabilities.twoSidedLongEdge)
        options.emplace_back("sides", "two-sided-long-edge");
    else if (record.dmDuplex == DMDUP_HORIZONTAL && capabilities.twoSidedShortEdge)
        options.emplace_back("sides", "two-sided-short-edge");
    const std::pair<int, int> resolution(record.dmPrintQuality, record.dmYResolution);
    if (std::find(capabilities.resolutions.begin(), capabilities.resolutions.end(), resolution) !=
        capabilities.resolutions.end())
        options.emplace_back("printer-resolution",
                             resolution.first == resolution.second
                                 ? std::to_string(resolution.first) + "dpi"
                                 : std::to_string(resolution.first) + "x" + std::to_string(resolution.second) + "dpi");
    if (copies > 1 && copies <= capabilities.maxCopies) {
        options.emplace_back("copies", std::to_string(copies));
        // Each copy whole, in page order, as a pile of copies is expected to come out.
        options.emplace_back("multiple-document-handling", "separate-documents-collated-copies");
    }
    return options;
}
