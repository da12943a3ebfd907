// The page base: its defaults, its keys (Z, E and the accelerators) and the render key.

#include "editing/pages/TabFilterPage.h"
#include "editing/manager/CommandDocument.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <cstring>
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
