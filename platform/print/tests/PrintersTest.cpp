#include "platform/print/Printers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

DEVMODE Record()
{
    DEVMODE record{};
    record.dmSize = sizeof(DEVMODE);
    record.dmVersion = kDevModeVersion;
    std::strcpy(record.dmDeviceName, "Office");
    std::strcpy(record.dmFormName, "iso_a4_210x297mm");
    record.dmCopies = 1;
    record.dmPaperSize = DMPAPER_A4;
    record.dmPrintQuality = 600;
    record.dmYResolution = 600;
    record.dmOrientation = DMORIENT_PORTRAIT;
    return record;
}

}  // namespace

TEST(PaperSize, ComesFromThePwgClassAndSizeName)
{
    const struct {
        const char* media;
        SHORT number;
    } cases[] = {
        {"na_letter_8.5x11in", 1},   {"na_legal_8.5x14in", 5},      {"iso_a4_210x297mm", 9},
        {"iso_a5_148x210mm", 11},    {"jis_b4_257x364mm", 12},      {"jis_b5_182x257mm", 13},
        {"na_10x14_10x14in", 16},    {"na_ledger_11x17in", 17},     {"na_number-10_4.125x9.5in", 20},
        {"iso_dl_110x220mm", 27},    {"iso_c6c5_114x229mm", 32},    {"na_personal_3.625x6.5in", 38},
        {"iso_a3_297x420mm", 0},     {"iso_a4", 9},                 {"", 0},
        {"iso_a4x_210x297mm", 0},    // a prefix of a class is not the class
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.media);
        EXPECT_EQ(PaperSizeFromMediaName(c.media), c.number);
    }
    EXPECT_EQ(PaperSizeFromMediaName(nullptr), 0);
}

TEST(DevMode, OnlyAWholeRecordOfOursIsBelieved)
{
    const DEVMODE good = Record();
    EXPECT_TRUE(IsOurDevMode(&good, sizeof good));

    const struct {
        const char* what;
        void (*spoil)(DEVMODE&);
        std::size_t size;
    } cases[] = {
        {"size word", [](DEVMODE& r) { r.dmSize = 100; }, sizeof(DEVMODE)},
        {"version", [](DEVMODE& r) { r.dmVersion = 3; }, sizeof(DEVMODE)},
        {"orientation", [](DEVMODE& r) { r.dmOrientation = 3; }, sizeof(DEVMODE)},
        {"colour", [](DEVMODE& r) { r.dmColor = -1; }, sizeof(DEVMODE)},
        {"two-sided", [](DEVMODE& r) { r.dmDuplex = 4; }, sizeof(DEVMODE)},
        {"printer name without end", [](DEVMODE& r) { std::memset(r.dmDeviceName, 'x', sizeof r.dmDeviceName); },
         sizeof(DEVMODE)},
        {"medium without end", [](DEVMODE& r) { std::memset(r.dmFormName, 'x', sizeof r.dmFormName); },
         sizeof(DEVMODE)},
        {"no copies", [](DEVMODE& r) { r.dmCopies = 0; }, sizeof(DEVMODE)},
        {"negative paper", [](DEVMODE& r) { r.dmPaperSize = -1; }, sizeof(DEVMODE)},
        {"resolution", [](DEVMODE& r) { r.dmYResolution = 100000; }, sizeof(DEVMODE)},
        {"shorter value", [](DEVMODE&) {}, sizeof(DEVMODE) - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DEVMODE record = Record();
        c.spoil(record);
        EXPECT_FALSE(IsOurDevMode(&record, c.size));
    }
    EXPECT_FALSE(IsOurDevMode(nullptr, sizeof good));
}

// A record stored before orientation, colour and two-sided printing were kept still reads, those
// choices left to the printer; a record of neither version does not.
TEST(DevMode, AFirstVersionRecordReadsAsPortraitWithTheRestLeftToThePrinter)
{
    DEVMODE stored = Record();
    stored.dmSize = kDevModeVersion1Size;
    stored.dmVersion = kDevModeVersion1;
    DEVMODE read{};
    ASSERT_TRUE(ReadOurDevMode(&stored, kDevModeVersion1Size, &read));
    EXPECT_EQ(read.dmSize, sizeof(DEVMODE));
    EXPECT_EQ(read.dmVersion, kDevModeVersion);
    EXPECT_STREQ(read.dmFormName, "iso_a4_210x297mm");
    EXPECT_EQ(read.dmPrintQuality, 600);
    EXPECT_EQ(read.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(read.dmColor, 0);
    EXPECT_EQ(read.dmDuplex, 0);
    EXPECT_TRUE(IsOurDevMode(&read, sizeof read));

    DEVMODE untouched = Record();
    stored.dmVersion = kDevModeVersion; // the size of the first, the version of the second
    EXPECT_FALSE(ReadOurDevMode(&stored, kDevModeVersion1Size, &untouched));
    EXPECT_STREQ(untouched.dmDeviceName, "Office");
    const DEVMODE current = Record();
    EXPECT_TRUE(ReadOurDevMode(&current, sizeof current, &read));
    EXPECT_FALSE(ReadOurDevMode(&current, sizeof current - 2, &read));
}

// The paper list's names: the server's own where it has one, else one made from the PWG name
// (never the raw name when it describes itself), and a borderless medium marked as such.
TEST(MediaNames, ReadableAndBorderlessApart)
{
    const struct {
        const char* pwg;
        const char* localised;
        bool borderless;
        const char* shown;
    } cases[] = {
        {"iso_a4_210x297mm", "A4", false, "A4"},
        {"iso_a4_210x297mm", "A4", true, "A4 (無邊界)"},
        {"custom_127.71x182.74mm_127.71x182.74mm", "custom_127.71x182.74mm_127.71x182.74mm", false,
         "127.71 x 182.74 mm"},
        {"na_invoice_5.5x8.5in", "na_invoice_5.5x8.5in", false, "Invoice (5.5 x 8.5 in)"},
        {"na_index-4x6_4x6in", "", true, "Index 4x6 (4 x 6 in) (無邊界)"},
        {"odd", "", false, "odd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaShownName(c.pwg, c.localised, c.borderless), c.shown) << c.pwg;
}

// Each choice goes to the printer only where the printer offers it.
TEST(JobOptions, CarryTheChoicesThePrinterOffers)
{
    PrinterCapabilities all;
    all.media = {{"na_letter_8.5x11in", "Letter"}, {"iso_a4_210x297mm", "A4"}};
    all.landscape = all.colour = all.monochrome = all.twoSidedLongEdge = all.twoSidedShortEdge = true;
    all.maxCopies = 99;
    all.resolutions = {{300, 300}, {600, 600}, {1200, 600}};
    PrinterCapabilities bare;
    bare.media = {{"na_letter_8.5x11in", ""}};

    using Options = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* what;
        void (*choose)(DEVMODE&);
        const PrinterCapabilities* printer;
        int copies;
        Options expected;
    } cases[] = {
        {"A4 landscape in black on both long edges, 3 copies",
         [](DEVMODE& r) {
             r.dmOrientation = DMORIENT_LANDSCAPE;
             r.dmColor = DMCOLOR_MONOCHROME;
             r.dmDuplex = DMDUP_VERTICAL;
         },
         &all,
         3,
         {{"media", "iso_a4_210x297mm"},
          {"orientation-requested", "4"},
          {"print-color-mode", "monochrome"},
          {"sides", "two-sided-long-edge"},
          {"printer-resolution", "600dpi"},
          {"copies", "3"},
          {"multiple-document-handling", "separate-documents-collated-copies"}}},
        {"portrait in colour, short edge, an uneven resolution, one copy",
         [](DEVMODE& r) {
             r.dmColor = DMCOLOR_COLOR;
             r.dmDuplex = DMDUP_HORIZONTAL;
             r.dmPrintQuality = 1200;
         },
         &all,
         1,
         {{"media", "iso_a4_210x297mm"},
          {"orientation-requested", "3"},
          {"print-color-mode", "color"},
          {"sides", "two-sided-short-edge"},
          {"printer-resolution", "1200x600dpi"}}},
        {"one side, choices left to the printer, more copies than it makes",
         [](DEVMODE& r) { r.dmDuplex = DMDUP_SIMPLEX; },
         &all,
         100,
         {{"media", "iso_a4_210x297mm"},
          {"orientation-requested", "3"},
          {"sides", "one-sided"},
          {"printer-resolution", "600dpi"}}},
        {"a printer offering none of it and not the medium",
         [](DEVMODE& r) {
             r.dmOrientation = DMORIENT_LANDSCAPE;
             r.dmColor = DMCOLOR_MONOCHROME;
             r.dmDuplex = DMDUP_VERTICAL;
         },
         &bare,
         2,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DEVMODE record = Record();
        c.choose(record);
        EXPECT_EQ(JobOptions(record, *c.printer, c.copies), c.expected);
    }
}

TEST(DeviceMetrics, ComeFromTheSheetAndItsMarginsAtTheResolution)
{
    MediaSize letter;
    letter.name = "na_letter_8.5x11in";
    letter.width = 21590;
    letter.length = 27940;
    letter.left = letter.right = letter.top = letter.bottom = 635;  // a quarter inch

    const DeviceMetrics at300 = MetricsFromMedia(letter, 300, 300);
    EXPECT_EQ(at300.physicalWidth, 2550);
    EXPECT_EQ(at300.physicalHeight, 3300);
    EXPECT_EQ(at300.logPixelsX, 300);
    EXPECT_EQ(at300.physicalOffsetX, 75);
    EXPECT_EQ(at300.physicalOffsetY, 75);

    const DeviceMetrics mixed = MetricsFromMedia(letter, 600, 1200);
    EXPECT_EQ(mixed.physicalWidth, 5100);
    EXPECT_EQ(mixed.physicalHeight, 13200);
    EXPECT_EQ(mixed.physicalOffsetY, 300);

    const DeviceMetrics unnamed = MetricsFromMedia(letter, 0, -1);
    EXPECT_EQ(unnamed.logPixelsX, kDefaultPrinterDpi);
    EXPECT_EQ(unnamed.logPixelsY, kDefaultPrinterDpi);
}

TEST(Printers, WithoutAPrintServerThereAreNone)
{
    // A server socket that does not exist: every query fails at once.
    ::setenv("CUPS_SERVER", "/nonexistent/lumvex-cups.sock", 1);
    char name[16] = "stale";
    EXPECT_EQ(GetDefaultPrinterName(name, sizeof name), 0);
    EXPECT_STREQ(name, "");
    EXPECT_TRUE(EnumPrinterNames().empty());
    DEVMODE record = Record();
    EXPECT_FALSE(GetPrinterDefaults("Office", &record));
    DeviceMetrics metrics;
    EXPECT_FALSE(GetPrinterMetrics("Office", record, &metrics));
    ::unsetenv("CUPS_SERVER");
}
