// The page base: its defaults, its keys (Z, E and the accelerators) and the render key.

#include "editing/pages/TabFilterPage.h"
#include "editing/manager/CommandDocument.h"
#include "editing/pages/HueStrip.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---- The page base -------------------------------------------------------------------------------

class PlainPage : public CTabFilterPage {
public:
    BOOL CreatePage(QWidget*) override { return TRUE; }
    BOOL GetPageInfo(FilterInfo*, IFilterCB*) override { return TRUE; }
    BOOL RenderFilter(Dib*, Dib**, const RECT*, int, int, ProgressFn, void*, const RenderOptions*) override
    {
        return FALSE;
    }
    int GetFilterName(char* buffer, int purpose) override
    {
        purposes.push_back(purpose);
        std::strcpy(buffer, "Brightness");
        return 1;
    }
    void WriteSettingsDocument(std::string* out) override
    {
        CommandDocument document;
        document.CreateCommandDocument("ExposureBrightness");
        document.SetIntParameter("Brightness", 12);
        document.Write(*out);
    }

    std::vector<int> purposes;
};

TEST(TabFilterPageTest, TheBaseKeepsPresetsUnderTheDisplayNameAndSettingsAsTheWrittenDocument)
{
    uitest::TestApplication();
    PlainPage page;
    char key[CTabFilterPage::kFilterNameSize] = {};
    page.GetPresetKey(key);
    EXPECT_STREQ(key, "Brightness");
    EXPECT_EQ(page.purposes, std::vector<int>{0});

    FilterSettings settings;
    settings.SetText("Preset one");
    ASSERT_TRUE(page.SaveSettings(&settings));
    std::string text;
    page.WriteSettingsDocument(&text);
    int size = 0;
    const BYTE* data = settings.GetData(&size);
    ASSERT_EQ(size, static_cast<int>(text.size() + 1));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data)), text);
    EXPECT_STREQ(settings.GetText(), "Preset one");

    CommandDocument back;
    ASSERT_TRUE(back.ReadSettings(settings));
    int brightness = 0;
    EXPECT_TRUE(back.GetIntParameter("Brightness", &brightness));
    EXPECT_EQ(brightness, 12);

    EXPECT_TRUE(page.IsModified());
    EXPECT_TRUE(page.HasPresets());
    EXPECT_FALSE(page.SupportsPixelFormat(40));
    EXPECT_EQ(page.GetHelpId(), 0);
    EXPECT_FALSE(page.SaveSettings(nullptr));
}

} // namespace

namespace {

TEST(HueStrip, EachColumnHasItsHueAtFullSaturationInEveryRow)
{
    std::unique_ptr<Dib, void (*)(Dib*)> strip(CreateHueSpectrumDib(6, 3), DeleteDib);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->GetPixelFormat(), PF_RGB24);
    // Red, yellow, green, cyan, blue, magenta as blue | green << 8 | red << 16.
    const DWORD expected[] = {0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(strip->GetPixel(x, y), expected[x]) << x << "," << y;
    }
    EXPECT_EQ(CreateHueSpectrumDib(0, 3), nullptr);
}

TEST(TabFilterPageTest, TheRenderKeyIsUnchangedOnlyWhenAllSixValuesAre)
{
    uitest::TestApplication();
    PlainPage page;
    const RECT area{1, 2, 30, 40};
    page.SetRenderKey(1, 2, &area, 40);
    EXPECT_TRUE(page.IsRenderKeyUnchanged(1, 2, &area, 40));
    const RECT moved[] = {{0, 2, 30, 40}, {1, 3, 30, 40}, {1, 2, 31, 40}, {1, 2, 30, 41}};
    for (const RECT& other : moved)
        EXPECT_FALSE(page.IsRenderKeyUnchanged(1, 2, &other, 40));
    EXPECT_FALSE(page.IsRenderKeyUnchanged(2, 2, &area, 40));
    EXPECT_FALSE(page.IsRenderKeyUnchanged(1, 3, &area, 40));
    EXPECT_FALSE(page.IsRenderKeyUnchanged(1, 2, &area, 48));
}

} // namespace
