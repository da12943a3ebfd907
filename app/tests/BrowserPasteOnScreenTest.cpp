// The browser's Paste on a real X server with a picture, not files, on the clipboard: Ctrl+V in
// the file list offers the picture's save dialog in the browsed folder, and the file saved
// there joins the list. An Xvfb runs this executable's on-screen case; skipped with a message
// where Xvfb or xdotool is missing.

#include "AppTestSupport.h"

#include "BrowserListSupport.h"
#include "OnScreenSteps.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QAbstractButton>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace browser_paste_on_screen_test {

TEST(BrowserPasteOnScreen, PasteOfAClipboardPictureSavesItInTheFolder)
{
    testsupport::RunOnScreenCase({.filter = "BrowserPasteOnScreenRun.DISABLED_PastePicture",
                                  .width = 1280,
                                  .height = 900,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

// The names in the folder.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Run by the case above on its X server.
class BrowserPasteOnScreenRun : public apptest::AppFixture {};

TEST_F(BrowserPasteOnScreenRun, DISABLED_PastePicture)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    testsupport::TempDir pictures("lumvex-paste-pictures");
    QImage listed(64, 48, QImage::Format_RGB32);
    listed.fill(Qt::darkCyan);
    ASSERT_TRUE(listed.save(QString::fromStdString(pictures.file("listed.jpg")), "JPEG"));
    QImage copied(30, 20, QImage::Format_RGB32);
    copied.fill(Qt::darkRed);
    QGuiApplication::clipboard()->setImage(copied);

    Start();
    CBrowser* browser = OpenBrowserOn(pictures.path(), 1000, 700, {});
    ASSERT_NE(browser, nullptr);
    IBrowserList* list = browser->GetCurrentList();
    ASSERT_TRUE(uitest::RunUntil([&] { return list->GetItemCount() == 1; }, 10000));
    browser->activateWindow();
    list->FocusList();
    ASSERT_TRUE(uitest::RunUntil([&] { return apptest::ListHasFocus(*browser); }, 10000));

    apptest::Steps steps;
    steps.Then(
        "Ctrl+V in the list", [] { return true; }, [&] { return apptest::PressKeys(browser, "ctrl+v"); });
    steps.Then(
        "the picture's save dialog",
        [] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            return dialog && dialog->isVisible();
        },
        [] {
            // Its Save button, under the name it proposes.
            auto* box = QApplication::activeModalWidget()->findChild<QDialogButtonBox*>();
            for (QAbstractButton* button : box ? box->buttons() : QList<QAbstractButton*>())
                if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                    return apptest::ClickOn(button);
            return false;
        });
    steps.Then("the dialog closed", [] { return !QApplication::activeModalWidget(); });
    steps.Then("the saved picture listed", [&] { return list->GetItemCount() == 2; });
    const auto run = steps.Run();
    std::string told;
    for (const std::string& text : messageBoxes)
        told += "\n" + text;
    EXPECT_TRUE(run) << told;

    const std::vector<std::string> names = Names(pictures.path());
    ASSERT_EQ(names.size(), 2u) << "the picture saved beside the one listed";
    const std::string& saved = names[0] == "listed.jpg" ? names[1] : names[0];
    EXPECT_EQ(saved.rfind("剪輯", 0), 0u) << saved;
    EXPECT_EQ(QImage(QString::fromStdString(pictures.file(saved))).size(), copied.size());
}

} // namespace browser_paste_on_screen_test
