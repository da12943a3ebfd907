// The exposure sheet: which pages a picture's format gets, and in what order.

#include "editing/pages/ExposureDlg.h"

#include "editing/testing/RecordingFilterCB.h"
#include "platform/settings/Registry.h"
#include "platform/ui/TestHarness.h"

#include <QTabWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

TEST(ExposureDlgTest, TheSheetHoldsThePagesOfItsFormatsInOrder)
{
    uitest::TestApplication();
    RegDeleteTree(HKEY_CURRENT_USER, "Software\\Qor Systems\\Fenwork");
    struct Case {
        int format;
        Names tabs;
    };
    const Case cases[] = {
        {PF_RGB24, {"自動曝光", "亮度", "色階調整", "曲線"}},
        {PF_RGB48, {"自動曝光", "亮度", "色階調整", "曲線"}},
        {PF_GREY8, {"自動曝光", "亮度"}},
        {PF_GREY16, {}},
    };
    for (const Case& c : cases) {
        QWidget parent;
        RecordingFilterCB host;
        CExposureDlg sheet(c.format);
        sheet.SetPixelFormat(c.format);
        EXPECT_EQ(sheet.GetPageCount(), static_cast<int>(c.tabs.size())) << c.format;
        EXPECT_EQ(sheet.SupportsPixelFormat(c.format), !c.tabs.empty()) << c.format;
        std::string name;
        sheet.GetSheetName(&name);
        EXPECT_EQ(name, "Exposure");
        if (c.tabs.empty())
            continue;
        FilterInfo info{};
        sheet.Attach(&info, &host);
        host.sheet = &sheet;
        QWidget* window = nullptr;
        ASSERT_TRUE(sheet.CreateSheet(&parent, &window));
        Names tabs;
        for (int i = 0; i < sheet.Tabs()->count(); ++i)
            tabs.push_back(sheet.Tabs()->tabText(i).toStdString());
        EXPECT_EQ(tabs, c.tabs) << c.format;
    }
}

} // namespace
