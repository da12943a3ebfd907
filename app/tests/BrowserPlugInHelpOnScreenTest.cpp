// A decoder plug-in's help, asked for from the browser's Tools › Plug-ins menu on a real X server,
// where no help file lies beside the plug-in: the user is told so in a box captioned with the help
// file's path. (The help once ended without a word, as if it had been shown.)

#include "AppTestSupport.h"
#include "BrowserSteps.h"

#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"

#include <QMessageBox>

#include <filesystem>
#include <memory>

namespace browser_plug_in_help_on_screen_test {

using apptest::Steps;

TEST(BrowserPlugInHelpOnScreen, ADecodersHelpWithoutItsFileSaysSoCaptionedWithTheFilesPath)
{
    testsupport::RunOnScreenCase({.filter = "BrowserPlugInHelpOnScreenRun.DISABLED_AskForADecodersHelp",
                                  .width = 1280,
                                  .height = 900,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

class BrowserPlugInHelpOnScreenRun : public apptest::AppFixture {};

TEST_F(BrowserPlugInHelpOnScreenRun, DISABLED_AskForADecodersHelp)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir pictures("lumvex-plugin-help-pictures");
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    browser->NavigateToPath(pictures.path().c_str());
    ASSERT_TRUE(uitest::RunUntil([&] { return browser->isVisible(); }, 10000));
    uitest::RunUntilDrawn();

    // The box is answered as the fixture answers every box, its caption kept too.
    auto caption = std::make_shared<std::string>();
    auto text = std::make_shared<QString>();
    SetMessageBoxHook([caption, text](QMessageBox& box) {
        *caption = box.windowTitle().toStdString();
        *text = box.text();
        return IDOK;
    });
    Steps steps;
    steps.PickMenu(browser->menuBar(), {QStringLiteral("工具"), QStringLiteral("外掛程式"),
                                        QStringLiteral("圖像解碼器"), QStringLiteral("PNM 图像导入库")});
    steps.Then("the box of the missing help file", [caption] { return !caption->empty(); });
    ASSERT_TRUE(steps.Run());

    const std::filesystem::path help(*caption);
    EXPECT_EQ(help.filename(), "ID_Netpbm.chm") << *caption;
    EXPECT_EQ(help.parent_path().filename(), "PlugIns") << "the file beside the plug-in: " << *caption;
    EXPECT_TRUE(help.is_absolute()) << *caption;
    EXPECT_FALSE(std::filesystem::exists(help));
    EXPECT_EQ(*text, QStringLiteral("找不到說明檔案。"));
}

} // namespace browser_plug_in_help_on_screen_test
