#include "creators/pdf/PDFOptions.h"

#include "core/Options.h"
#include "core/RegKey.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The stores are the case's own, empty at its start.
class PdfOptions : public ::testing::Test {
protected:
    void SetUp() override { key_.Open(HKEY_CURRENT_USER, kOptionsKeyPath); }

    RegKey key_;
};

struct Loaded {
    int transitionTime, delay, direction;
    bool repeat, manual, fullScreen;
    COLORREF color;
    std::string folder;
};

void ExpectLoaded(const PDFOptions& o, const Loaded& e)
{
    EXPECT_EQ(o.transitionTime, e.transitionTime);
    EXPECT_EQ(o.delay, e.delay);
    EXPECT_EQ(o.direction, e.direction);
    EXPECT_EQ(o.repeat, e.repeat);
    EXPECT_EQ(o.manual, e.manual);
    EXPECT_EQ(o.fullScreen, e.fullScreen);
    EXPECT_EQ(o.backgroundColor, e.color);
    EXPECT_EQ(o.folderPath, e.folder);
}

TEST_F(PdfOptions, LoadsOnlyBehindANonZeroTransitionTime)
{
    const Loaded defaults{2, 2, 0, false, false, false, 0, ""};
    const struct {
        const char* name;
        std::function<void(RegKey&)> store;
        Loaded expected;
    } cases[] = {
        {"no values", [](RegKey&) {}, defaults},
        {"a transition time of 0 hides the rest",
         [](RegKey& k) {
             k.WriteDword("PDFTransTime", 0);
             k.WriteDword("PDFDelay", 9);
             k.WriteDword("PDFRepeat", 1);
             k.WriteString("PDFDirPath", "/pictures/");
         },
         defaults},
        {"a transition time without a delay loads delay 0", [](RegKey& k) { k.WriteDword("PDFTransTime", 3); },
         Loaded{3, 0, 0, false, false, false, 0, ""}},
        {"every value",
         [](RegKey& k) {
             k.WriteDword("PDFTransTime", 4);
             k.WriteDword("PDFDelay", 6);
             k.WriteDword("PDFRepeat", 7);
             k.WriteDword("PDFManual", 1);
             k.WriteDword("PDFFullscreen", 1);
             k.WriteDword("PDFDirection", 2);
             k.WriteDword("PDFBGColor", RGB(255, 128, 0));
             k.WriteString("PDFDirPath", "/pictures/out/");
         },
         Loaded{4, 6, 2, true, true, true, RGB(255, 128, 0), "/pictures/out/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kOptionsKeyPath);
        key_.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        c.store(key_);
        auto options = std::make_unique<PDFOptions>();
        ExpectLoaded(*options, c.expected);
    }
}

TEST_F(PdfOptions, SavesAllEightValuesWhenDestroyed)
{
    {
        PDFOptions options;
        options.transitionTime = 5;
        options.delay = 1;
        options.repeat = true;
        options.manual = false;
        options.fullScreen = true;
        options.direction = 1;
        options.backgroundColor = RGB(1, 2, 3);
        options.folderPath = "/home/u/PDF/";
    }
    const struct {
        const char* name;
        DWORD value;
    } dwords[] = {{"PDFTransTime", 5},
                  {"PDFDelay", 1},
                  {"PDFRepeat", 1},
                  {"PDFManual", 0},
                  {"PDFFullscreen", 1},
                  {"PDFDirection", 1},
                  {"PDFBGColor", RGB(1, 2, 3)}};
    for (const auto& d : dwords) {
        DWORD type = 0, value = 0, size = sizeof value;
        EXPECT_EQ(key_.QueryValue(d.name, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS) << d.name;
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD)) << d.name;
        EXPECT_EQ(value, d.value) << d.name;
    }
    std::unique_ptr<char[]> path(key_.ReadString("PDFDirPath"));
    ASSERT_TRUE(path);
    EXPECT_STREQ(path.get(), "/home/u/PDF/");

    // A wizard that ends without changing anything writes back what it loaded.
    key_.WriteDword("PDFRepeat", 9);
    {
        PDFOptions unchanged;
    }
    EXPECT_EQ(key_.ReadDword("PDFRepeat", 0), 1u) << "a flag is written as 0 or 1";
}

} // namespace
