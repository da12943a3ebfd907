// A synchronisation set made from the 同步處理 menu on a real X server, from an empty home, when
// its file cannot be written (a file lies where the set folder goes): the wizard is run to its
// end with a source and a destination typed in, and the program says that the set's file was not
// written, naming it. (It said nothing: the set stood in the catalogue without the file that
// the synchronisation program reads, and a run started at once found nothing to run.)
// An Xvfb runs this executable's on-screen cases; skipped with a message where Xvfb or xdotool
// is missing.

#include "AppTestSupport.h"
#include "OnScreenSteps.h"

#include "dialogs/SyncSets.h"
#include "dialogs/SyncWizard.h"
#include "platform/ui/Dialogs.h"
#include "testsupport/OnScreenCase.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QWindow>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace sync_set_file_on_screen_test {

namespace {

namespace fs = std::filesystem;
using apptest::ClickOn;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 900;

TEST(SyncSetFileOnScreen, ASetWhoseFileCannotBeWrittenIsToldAndNotRun)
{
    testsupport::RunOnScreenCase({.filter = "SyncSetFileOnScreenRun.DISABLED_FolderInTheWay",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

// The wizard's sheet once the X server shows it.
PropertySheet* ShownSheet()
{
    auto* sheet = dynamic_cast<PropertySheet*>(QApplication::activeModalWidget());
    return sheet && sheet->windowHandle() && sheet->windowHandle()->isExposed() ? sheet : nullptr;
}

QWidget* OnPage(int id)
{
    PropertySheet* sheet = ShownSheet();
    QWidget* control = sheet ? GetDlgItem(sheet->Page(sheet->ActiveIndex()), id) : nullptr;
    return control && control->isVisible() ? control : nullptr;
}

// A click into the edit, then the text typed into it.
bool TypeInto(int id, const std::string& text)
{
    return ClickOn(OnPage(id)) && apptest::Type(text);
}

bool EditHolds(int id, const std::string& text)
{
    auto* edit = qobject_cast<QLineEdit*>(OnPage(id));
    return edit && edit->text().toStdString() == text;
}

// Run by the case above on its X server.
class SyncSetFileOnScreenRun : public apptest::AppFixture {};

TEST_F(SyncSetFileOnScreenRun, DISABLED_FolderInTheWay)
{
    ASSERT_TRUE(std::getenv("LUMVEX_SCREENSHOT")) << "run by SyncSetFileOnScreen";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const fs::path home = std::getenv("HOME");
    const std::string source = (home / "Holiday").string();
    const std::string destination = (home / "Copies").string();
    fs::create_directories(source);
    fs::create_directories(destination);
    // A file stands where the set folder would be made.
    fs::create_directories(fs::path(SyncSettingsFolder()).parent_path());
    std::ofstream(SyncSettingsFolder()) << "in the way";

    StartWithCatalogue();
    CBrowser* browser = OpenBrowserOn(home.string(), kScreenWidth - 40, kScreenHeight - 60, {});
    ASSERT_NE(browser, nullptr);
    browser->move(10, 10);
    ASSERT_TRUE(uitest::RunUntil([&] { return browser->windowHandle() && browser->windowHandle()->isExposed(); }));
    uitest::RunUntilDrawn();

    auto next = [] { return ClickOn(ShownSheet()->Button(ID_WIZNEXT)); };
    auto onPage = [](int page) {
        return [page] {
            PropertySheet* sheet = ShownSheet();
            return sheet && sheet->ActiveIndex() == page && sheet->Button(ID_WIZNEXT)->isVisible();
        };
    };
    apptest::Steps steps;
    steps.PickMenu(browser->menuBar(), {QStringLiteral("同步處理"), QStringLiteral("建立同步處理專案")})
        .Then("the welcome page", onPage(0), next)
        .Then(
            "the folders page", [] { return OnPage(IDC_SYNC_SOURCE) != nullptr; },
            [&] { return TypeInto(IDC_SYNC_SOURCE, source); })
        .Then(
            "the source typed", [&] { return EditHolds(IDC_SYNC_SOURCE, source); },
            [&] { return TypeInto(IDC_SYNC_DESTINATION, destination); })
        .Then(
            "the destination typed",
            [&] { return EditHolds(IDC_SYNC_DESTINATION, destination) && ShownSheet()->Button(ID_WIZNEXT)->isEnabled(); },
            next)
        .Then(
            "the name page", [] { return OnPage(IDC_SYNC_NAME) && !EditHolds(IDC_SYNC_NAME, ""); },
            [] { return ClickOn(ShownSheet()->Button(ID_WIZFINISH)); })
        .Then("the wizard closed", [] { return !QApplication::activeModalWidget(); });
    const auto run = steps.Run();
    std::string told;
    for (const std::string& text : messageBoxes)
        told += "\n" + text;
    EXPECT_TRUE(run) << told;

    const std::string file = SyncSettingsFolder() + "/" + DefaultSyncSetName({}) + ".ini";
    QString expected = QString::fromUtf8(SyncString(IDS_SYNC_FILE_NOT_WRITTEN));
    expected.replace(QStringLiteral("%s"), QString::fromStdString(file));
    ASSERT_EQ(messageBoxes.size(), 1u) << told;
    EXPECT_EQ(messageBoxes[0], expected.toStdString());
}

} // namespace

} // namespace sync_set_file_on_screen_test
