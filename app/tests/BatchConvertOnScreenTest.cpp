// The batch converter from the browser on a real X server, from an empty home: three pictures
// selected with Ctrl+A, 工具 > 轉換檔案格式 to PNG, the wizard run to its end; the new files
// join the list in the order of their pictures, as F5 would list them. (They once came in
// reverse order, the last converted first, until the folder was read again.)
// Skipped with a message where Xvfb or xdotool is missing.

#include "AppTestSupport.h"
#include "BrowserSteps.h"
#include "OnScreenSteps.h"

#include "batch/convert/ConvertPages.h"
#include "platform/ui/Dialogs.h"
#include "testsupport/OnScreenCase.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace batch_convert_on_screen_test {

namespace {

namespace fs = std::filesystem;
using apptest::ClickOn;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 900;

TEST(BatchConvertOnScreen, ConvertedFilesJoinTheListInThePicturesOrder)
{
    testsupport::RunOnScreenCase({.filter = "BatchConvertOnScreenRun.DISABLED_ConvertOrder",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

class BatchConvertOnScreenRun : public apptest::AppFixture {};

// The list's names in the order it shows them.
std::vector<std::string> ShownOrder(CBrowser& browser)
{
    CDirRefTable entries;
    browser.GetCurrentList()->GetEntries(entries, true);
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        names.push_back(entries[i]->GetName());
    return names;
}

TEST_F(BatchConvertOnScreenRun, DISABLED_ConvertOrder)
{
    ASSERT_TRUE(std::getenv("LUMVEX_SCREENSHOT")) << "run by BatchConvertOnScreen";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const std::string folder = (fs::path(std::getenv("HOME")) / "Pictures" / "trip").string();
    fs::create_directories(folder);
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
        QImage picture(48, 32, QImage::Format_RGB32);
        picture.fill(QColor(40, 90, 200));
        ASSERT_TRUE(picture.save(QString::fromStdString(folder + "/" + name), "BMP"));
    }
    StartWithCatalogue();
    CBrowser* browser = OpenBrowserOn(folder, kScreenWidth - 40, kScreenHeight - 60, {});
    ASSERT_NE(browser, nullptr);
    browser->move(10, 10);
    apptest::BrowserSteps on(browser);

    PropertySheet* sheet = nullptr;
    int clickedOn = -1; // the page whose Next was clicked last
    apptest::Steps steps(60000);
    steps
        .Then(
            "the pictures", [&] { return on.ShowsFolder(folder, {"a.bmp", "b.bmp", "c.bmp"}); },
            [&] { return apptest::FocusWindow(browser) && on.ClickPicture("a.bmp") && apptest::Keys("ctrl+a"); })
        .Then("all selected", [&] { return browser->GetCurrentList()->GetSelectedCount() == 3; });
    steps.PickMenu(browser->menuBar(), {QStringLiteral("工具"), QStringLiteral("轉換檔案格式")})
        .Then(
            "the format page",
            [&] {
                sheet = dynamic_cast<PropertySheet*>(QApplication::activeModalWidget());
                auto* format = sheet ? dynamic_cast<CConvertFormatDialog*>(sheet->Page(0)) : nullptr;
                return format && format->isVisible() && format->FormatTab()->List()->count() > 0;
            },
            [&] {
                QListWidget* list = static_cast<CConvertFormatDialog*>(sheet->Page(0))->FormatTab()->List();
                for (int i = 0; i < list->count(); ++i)
                    if (list->item(i)->text().startsWith(QStringLiteral("PNG"))) {
                        list->scrollToItem(list->item(i));
                        return ClickOn(list->viewport(), list->visualItemRect(list->item(i)).center());
                    }
                return false;
            })
        .Then("PNG chosen",
              [&] {
                  QListWidget* list = static_cast<CConvertFormatDialog*>(sheet->Page(0))->FormatTab()->List();
                  return list->currentItem() && list->currentItem()->text().startsWith(QStringLiteral("PNG"));
              })
        // Next page by page with the wizard's own defaults, then Finish once the run is done.
        .Then("the run done and the wizard closed", [&] {
            if (QApplication::activeModalWidget() != sheet)
                return QApplication::activeModalWidget() == nullptr;
            if (sheet->Button(ID_WIZFINISH)->isVisible() && sheet->Button(ID_WIZFINISH)->isEnabled()) {
                ClickOn(sheet->Button(ID_WIZFINISH));
            } else if (sheet->Button(ID_WIZNEXT)->isEnabled() && clickedOn != sheet->ActiveIndex()) {
                clickedOn = sheet->ActiveIndex();
                ClickOn(sheet->Button(ID_WIZNEXT));
            }
            return false;
        });
    ASSERT_TRUE(steps.Run()) << ::testing::PrintToString(messageBoxes);
    for (const char* name : {"a.png", "b.png", "c.png"})
        ASSERT_TRUE(fs::exists(folder + "/" + name)) << name;
    ASSERT_TRUE(uitest::RunUntil([&] { return ShownOrder(*browser).size() == 6; }, 10000))
        << ::testing::PrintToString(ShownOrder(*browser));
    const std::vector<std::string> shown = ShownOrder(*browser);
    const std::vector<std::string> converted(shown.begin() + 3, shown.end());
    EXPECT_EQ(converted, (std::vector<std::string>{"a.png", "b.png", "c.png"})) << ::testing::PrintToString(shown);
}

} // namespace

} // namespace batch_convert_on_screen_test
