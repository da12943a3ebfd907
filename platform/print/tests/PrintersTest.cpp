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
        {"version", [](DEVMODE& r) { r.dmVersion = 2; }, sizeof(DEVMODE)},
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
