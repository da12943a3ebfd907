// The layout records over a private settings store: defaults, range rules, the output mode's
// fallbacks, what saving writes and what loading refuses.

#include "printing/PrintFormats.h"

#include "core/RegKey.h"
#include "platform/locale/Locale.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char kPrintKey[] = "Software\\Qor Systems\\Lumvex\\70\\PrintOptions";
int g_keyNumber = 0;

// Each case writes below a key of its own, so stored values never meet another case's.
class PrintStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = std::string(kPrintKey) + "\\Case" + std::to_string(++g_keyNumber);
        key_.Open(HKEY_CURRENT_USER, path_.c_str());
    }
    void TearDown() override { SetUserLocaleForTesting(nullptr); }

    void WriteText(const char* name, const char* text) { key_.WriteString(name, text); }
    void WriteSize(const char* name, LONG cx, LONG cy)
    {
        const SIZE size{cx, cy};
        key_.WriteBinary(name, &size, sizeof size);
    }
    void WriteNumber(const char* name, std::int32_t value) { key_.WriteDword(name, static_cast<DWORD>(value)); }

    // The value's bytes as the store's file holds them, read by the sqlite3 tool.
    std::string StoredHex(const char* name)
    {
        const std::string sql = "SELECT hex(data) FROM vals WHERE name = '" + std::string(name) + "';";
        const auto answer = testsupport::RunToolAnswer({"sqlite3", std::getenv("LUMVEX_USER_SETTINGS"), sql});
        EXPECT_EQ(answer.status, 0) << answer.output;
        std::string hex = answer.output;
        while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r'))
            hex.pop_back();
        return hex;
    }

    std::string path_;
    RegKey key_;
};

DEVMODE OurDevMode(SHORT copies)
{
    DEVMODE record{};
    record.dmSize = sizeof record;
    record.dmVersion = kDevModeVersion;
    std::strcpy(record.dmDeviceName, "Office");
    std::strcpy(record.dmFormName, "na_letter_8.5x11in");
    record.dmCopies = copies;
    record.dmPaperSize = DMPAPER_LETTER;
    record.dmPrintQuality = record.dmYResolution = 300;
    return record;
}

}  // namespace

TEST_F(PrintStore, AFreshProfileGivesTheDefaultsAndTheLocalesUnit)
{
    for (const auto& [locale, unit] : {std::pair{"en_US", 0}, std::pair{"de_DE", 1}}) {
        SCOPED_TRACE(locale);
        SetUserLocaleForTesting(locale);
        FullPageFormat full;
        LoadFullPageFormat(key_, full);
        EXPECT_EQ(full.iMeasurementUnit, unit);
        EXPECT_FLOAT_EQ(full.MarginLeft, 1.0f);
        EXPECT_EQ(full.nSize, kSizeFitToPage);
        EXPECT_EQ(full.nFilter, -1);
        EXPECT_EQ(full.fntHeader.lfHeight, 12);
        EXPECT_STREQ(full.fntHeader.lfFaceName, "Noto Serif CJK TC");
        EXPECT_TRUE(full.LastDevMode.empty());

        ContactSheetFormat sheet;
        LoadContactSheetFormat(key_, sheet, false, full.iMeasurementUnit);
        EXPECT_EQ(sheet.iMeasurementUnit, unit);
        EXPECT_EQ(sheet.siOutputPage.cx, 1000);
        EXPECT_EQ(sheet.clrFrame, 0xFFD7D7u);
        EXPECT_EQ(sheet.dwFormatID, 0x504D42u);
    }
    // Without a full-page record the contact sheet takes the locale's unit.
    SetUserLocaleForTesting("de_DE");
    ContactSheetFormat alone;
    LoadContactSheetFormat(key_, alone, false, -1);
    EXPECT_EQ(alone.iMeasurementUnit, 1);

    std::int32_t maximized = 1;
    const RECT work{0, 0, 1920, 1050};
    const RECT placed = LoadWindowPlacement(key_, work, &maximized);
    EXPECT_EQ(placed.right, 1920);
    EXPECT_EQ(placed.bottom, 1050);
    EXPECT_EQ(maximized, 1);
}

TEST_F(PrintStore, OutOfRangeNumbersAreReplaced)
{
    const struct {
        const char* name;
        std::int32_t stored;
        std::int32_t full;  // what each record then holds
        std::int32_t sheet;
    } cases[] = {
        {"netDPI", 601, 0, 0}, {"netDPI", -1, 0, 0},   {"netDPI", 600, 600, 600},
        {"nFilter", 7, -1, -1}, {"nFilter", -2, -1, -1}, {"nFilter", 6, 6, 6},
        {"iMeasurementUnit", 5, LocaleMeasurementUnit(), LocaleMeasurementUnit()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.stored));
        WriteNumber(c.name, c.stored);
        FullPageFormat full;
        LoadFullPageFormat(key_, full);
        ContactSheetFormat sheet;
        LoadContactSheetFormat(key_, sheet, false, -1);
        const std::string name = c.name;
        if (name == "netDPI") {
            EXPECT_EQ(full.netDPI, c.full);
            EXPECT_EQ(sheet.netDPI, c.sheet);
        } else if (name == "nFilter") {
            EXPECT_EQ(full.nFilter, c.full);
            EXPECT_EQ(sheet.nFilter, c.sheet);
        } else {
            EXPECT_EQ(full.iMeasurementUnit, c.full);
            EXPECT_EQ(sheet.iMeasurementUnit, c.sheet);
        }
    }
}

TEST_F(PrintStore, OutputPageSidesOutsideTheirRangeBecomeAThousand)
{
    const struct {
        LONG cx, cy, wantX, wantY;
    } cases[] = {{0, 5000, 1000, 1000}, {3000, 1, 3000, 1}, {3001, 2999, 1000, 2999}, {-5, 200, 1000, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cx) + " x " + std::to_string(c.cy));
        WriteSize("siOutputPage", c.cx, c.cy);
        ContactSheetFormat sheet;
        LoadContactSheetFormat(key_, sheet, true, -1);
        EXPECT_EQ(sheet.siOutputPage.cx, c.wantX);
        EXPECT_EQ(sheet.siOutputPage.cy, c.wantY);
    }
}

TEST_F(PrintStore, MissingLengthsTakeTheModesFallbacks)
{
    const struct {
        bool forOutput;
        float margin, spacing, frame;
    } cases[] = {{true, 0.0f, 30.0f, 1.0f}, {false, 1.0f, 0.5f, 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.forOutput ? "output" : "printed");
        ContactSheetFormat sheet;
        LoadContactSheetFormat(key_, sheet, c.forOutput, -1);
        for (float margin : {sheet.MarginLeft, sheet.MarginRight, sheet.MarginTop, sheet.MarginBottom})
            EXPECT_FLOAT_EQ(margin, c.margin);
        EXPECT_FLOAT_EQ(sheet.xThumbSpacing, c.spacing);
        EXPECT_FLOAT_EQ(sheet.yThumbSpacing, c.spacing);
        EXPECT_FLOAT_EQ(sheet.xFrameThickness, c.frame);
        EXPECT_FLOAT_EQ(sheet.yFrameThickness, c.frame);
    }
    // A stored length is kept in the output mode too.
    WriteText("MarginTop", "12.00");
    ContactSheetFormat output;
    LoadContactSheetFormat(key_, output, true, -1);
    EXPECT_FLOAT_EQ(output.MarginTop, 12.0f);
    EXPECT_FLOAT_EQ(output.MarginLeft, 0.0f);
}

TEST_F(PrintStore, FloatsAreReadUpToTheFirstCharacterThatIsNoNumberAndWrittenWithAPoint)
{
    WriteText("MarginLeft", "1,50");
    WriteText("MarginRight", "0.75");
    SetUserLocaleForTesting("de_DE");
    FullPageFormat full;
    LoadFullPageFormat(key_, full);
    EXPECT_FLOAT_EQ(full.MarginLeft, 1.0f);
    EXPECT_FLOAT_EQ(full.MarginRight, 0.75f);

    full.MarginLeft = 1.5f;
    full.gamma = 2.345f;
    SaveFullPageFormat(key_, full);
    EXPECT_EQ(StoredHex("MarginLeft"), "312E353000");  // "1.50"
    EXPECT_EQ(StoredHex("gamma"), "322E333500");       // "2.35"
    EXPECT_EQ(StoredHex("xThumbSpacing"), "302E313000");
}

TEST_F(PrintStore, SavingPrinterSettingsStoresAndKeepsOneCopy)
{
    FullPageFormat full;
    const DEVMODE three = OurDevMode(3);
    full.LastDevMode.assign(reinterpret_cast<const BYTE*>(&three), reinterpret_cast<const BYTE*>(&three + 1));
    SaveFullPageFormat(key_, full);
    DEVMODE inMemory;
    std::memcpy(&inMemory, full.LastDevMode.data(), sizeof inMemory);
    EXPECT_EQ(inMemory.dmCopies, 1);

    FullPageFormat loaded;
    LoadFullPageFormat(key_, loaded);
    ASSERT_EQ(loaded.LastDevMode.size(), sizeof(DEVMODE));
    DEVMODE stored;
    std::memcpy(&stored, loaded.LastDevMode.data(), sizeof stored);
    EXPECT_EQ(stored.dmCopies, 1);
    EXPECT_STREQ(stored.dmDeviceName, "Office");
}

TEST_F(PrintStore, StoredPrinterSettingsThatAreNotOursAreDropped)
{
    DEVMODE spoilt = OurDevMode(1);
    spoilt.dmSize = 4000;  // claims more than the value holds
    key_.WriteBinary("LastDevMode", &spoilt, sizeof spoilt);
    FullPageFormat full;
    LoadFullPageFormat(key_, full);
    EXPECT_TRUE(full.LastDevMode.empty());

    const BYTE shortValue[8] = {8, 0, 0, 0, 1, 0, 0, 0};
    key_.WriteBinary("LastDevMode", shortValue, sizeof shortValue);
    ContactSheetFormat sheet;
    LoadContactSheetFormat(key_, sheet, false, -1);
    EXPECT_TRUE(sheet.LastDevMode.empty());
}

TEST_F(PrintStore, BinaryValuesShorterThanTheirFieldAreIgnored)
{
    const BYTE two[2] = {0x12, 0x34};
    key_.WriteBinary("clrHeader", two, sizeof two);
    key_.WriteBinary("fntCaption", two, sizeof two);
    LOGFONTA unterminated{};
    unterminated.lfHeight = 20;
    std::memset(unterminated.lfFaceName, 'A', sizeof unterminated.lfFaceName);
    key_.WriteBinary("fntFooter", &unterminated, sizeof unterminated);

    FullPageFormat full;
    LoadFullPageFormat(key_, full);
    EXPECT_EQ(full.clrHeader, 0u);
    EXPECT_EQ(full.fntCaption.lfHeight, 12);
    EXPECT_EQ(full.fntFooter.lfHeight, 20);
    EXPECT_EQ(std::strlen(full.fntFooter.lfFaceName), sizeof full.fntFooter.lfFaceName - 1);
}

TEST_F(PrintStore, AClearedPathKeepsTheStoredOneWhileAClearedTextIsStoredEmpty)
{
    ContactSheetFormat sheet;
    sheet.strFrameImageFN = "/pictures/frame.png";
    sheet.strHdrText = "Holiday";
    SaveContactSheetFormat(key_, sheet);

    sheet.strFrameImageFN.clear();
    sheet.strHdrText.clear();
    SaveContactSheetFormat(key_, sheet);

    ContactSheetFormat loaded;
    loaded.strHdrText = "unchanged unless stored";
    LoadContactSheetFormat(key_, loaded, false, -1);
    EXPECT_EQ(loaded.strFrameImageFN, "/pictures/frame.png");
    EXPECT_EQ(loaded.strHdrText, "");
}

TEST_F(PrintStore, ThePlacementIsAtLeast768By600AndInsideTheWorkArea)
{
    const struct {
        const char* what;
        RECT stored;
        RECT work;
        RECT want;
    } cases[] = {
        {"too small", {100, 100, 600, 500}, {0, 0, 1920, 1050}, {0, 0, 768, 600}},
        {"negative corner", {-10, 0, 990, 800}, {0, 0, 1920, 1050}, {0, 0, 768, 600}},
        {"kept", {50, 60, 1050, 860}, {0, 0, 1920, 1050}, {50, 60, 1050, 860}},
        {"smaller work area", {50, 60, 1050, 860}, {0, 0, 700, 500}, {0, 0, 700, 500}},
        // The whole screen's height below a top panel: moved up into the work area.
        {"past the work area's bottom", {0, 40, 1600, 1040}, {0, 0, 1600, 1000}, {0, 0, 1600, 1000}},
        {"above a top panel", {100, 0, 1100, 700}, {0, 40, 1600, 1000}, {100, 40, 1100, 740}},
        {"past the right edge", {900, 100, 1700, 800}, {0, 0, 1280, 900}, {480, 100, 1280, 800}},
        {"huge", {0, 0, 0x7FFFFFFF, 0x7FFFFFFF}, {0, 0, 1920, 1050}, {0, 0, 1920, 1050}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        key_.WriteBinary("DlgPosSize", &c.stored, sizeof c.stored);
        const RECT placed = LoadWindowPlacement(key_, c.work, nullptr);
        EXPECT_EQ(placed.left, c.want.left);
        EXPECT_EQ(placed.top, c.want.top);
        EXPECT_EQ(placed.right, c.want.right);
        EXPECT_EQ(placed.bottom, c.want.bottom);
    }
    SaveWindowPlacement(key_, RECT{1, 2, 801, 702}, true);
    std::int32_t maximized = 0;
    const RECT back = LoadWindowPlacement(key_, RECT{0, 0, 1920, 1050}, &maximized);
    EXPECT_EQ(back.right, 801);
    EXPECT_EQ(maximized, 1);
}
