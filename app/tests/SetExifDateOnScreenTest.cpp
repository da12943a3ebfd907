// The batch EXIF writer's date pickers on a real X server, in Taipei's time zone (eight hours
// from UTC), from an empty home: a picture taken at 12:22:00 is selected in the browser and
// 工具 > 批次設定 EXIF 資訊 opened; its 原始日期/時間 shows 12:22:00, still shows it after a
// click into it, and Next writes nothing (no field changed: the date stays 12:22:00 and no
// width or height appears); then a new time typed into the picker is written as typed. A
// picture without a date shows an empty picker, not the picker's lowest date. (A click once
// moved the shown time by the zone's offset, to 20:22:00, which Next then wrote together with
// ExifImageWidth and ExifImageHeight.)
// An Xvfb runs this executable's on-screen cases; skipped with a message where Xvfb, xdotool,
// convert or exiftool is missing.

#include "AppTestSupport.h"
#include "BrowserSteps.h"
#include "OnScreenSteps.h"

#include "batch/exif/SetExifJob.h"
#include "platform/ui/Dialogs.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/Tools.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QGuiApplication>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace set_exif_date_on_screen_test {

namespace {

namespace fs = std::filesystem;
using apptest::ClickOn;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 900;
// The picker of 原始日期/時間.
constexpr int kTakenPicker = 4348;

void RunCase(const char* name)
{
    testsupport::RunOnScreenCase({.filter = std::string("SetExifDateOnScreenRun.DISABLED_") + name,
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool", "convert", "exiftool"},
                                  .screenshot = testsupport::Screenshot::None});
}

TEST(SetExifDateOnScreen, AClickIntoTheDateChangesNothingAndATypedTimeIsWrittenAsTyped)
{
    RunCase("ClickThenType");
}

TEST(SetExifDateOnScreen, APictureWithoutADateShowsAnEmptyPicker)
{
    RunCase("NoDate");
}

std::string Tag(const std::string& path, const char* name)
{
    std::string value = testsupport::RunToolAnswer({"exiftool", "-s3", std::string("-") + name, path}).output;
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
        value.pop_back();
    return value;
}

// Run by the cases above on their X server.
class SetExifDateOnScreenRun : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::getenv("LUMVEX_SCREENSHOT")) << "run by SetExifDateOnScreen";
        setenv("TZ", "Asia/Taipei", 1);
        tzset();
        AppFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        holiday = (fs::path(std::getenv("HOME")) / "Holiday").string();
        fs::create_directories(holiday);
        picture = holiday + "/harbour.jpg";
        ASSERT_EQ(testsupport::RunToolAnswer({"convert", "-size", "64x48", "xc:#336699", picture}).status, 0);
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        unsetenv("TZ");
        tzset();
    }

    void SetTaken(const char* when)
    {
        ASSERT_EQ(testsupport::RunToolAnswer(
                      {"exiftool", "-q", "-overwrite_original", std::string("-DateTimeOriginal=") + when, picture})
                      .status,
                  0);
    }

    // The browser on the folder with the picture selected by a click, then the wizard from the
    // Tools menu, up to its values page.
    void OpenSetExif(apptest::Steps& steps)
    {
        steps
            .Then(
                "the picture", [this] { return on->ShowsFolder(holiday, {"harbour.jpg"}) && Scanned(); },
                [this] { return apptest::FocusWindow(browser) && on->ClickPicture("harbour.jpg"); })
            .Then("the picture selected", [this] { return browser->GetCurrentList()->GetSelectedCount() == 1; });
        steps.PickMenu(browser->menuBar(), {QStringLiteral("工具"), QStringLiteral("批次設定 EXIF 資訊")})
            .Then("the values page", [this] {
                sheet = dynamic_cast<PropertySheet*>(QApplication::activeModalWidget());
                return sheet && sheet->windowHandle() && sheet->windowHandle()->isExposed() && Picker() &&
                       Picker()->isVisible();
            });
    }
    // The browse has read the picture's fields into the catalogue.
    bool Scanned() const
    {
        CDirRefTable entries;
        browser->GetCurrentList()->GetEntries(entries, true);
        return entries.GetCount() == 1 && entries[0]->HasBeenScanned();
    }
    QDateTimeEdit* Picker() const
    {
        return sheet ? qobject_cast<QDateTimeEdit*>(GetDlgItem(sheet->Page(0), kTakenPicker)) : nullptr;
    }
    // Next, then Finish once the run is done.
    void Write(apptest::Steps& steps)
    {
        steps
            .Then(
                "Next", [] { return true; }, [this] { return ClickOn(sheet->Button(ID_WIZNEXT)); })
            .Then(
                "the run done",
                [this] {
                    return QApplication::activeModalWidget() != sheet || sheet->Button(ID_WIZFINISH)->isEnabled();
                },
                [this] { return QApplication::activeModalWidget() != sheet || ClickOn(sheet->Button(ID_WIZFINISH)); })
            .Then("the wizard closed", [] { return QApplication::activeModalWidget() == nullptr; });
    }

    void OpenBrowser()
    {
        StartWithCatalogue();
        browser = OpenBrowserOn(holiday, kScreenWidth - 40, kScreenHeight - 60, {});
        ASSERT_NE(browser, nullptr);
        browser->move(10, 10);
        on = std::make_unique<apptest::BrowserSteps>(browser);
    }

    std::string holiday;
    std::string picture;
    CBrowser* browser = nullptr;
    PropertySheet* sheet = nullptr;
    std::unique_ptr<apptest::BrowserSteps> on;
};

TEST_F(SetExifDateOnScreenRun, DISABLED_ClickThenType)
{
    SetTaken("2012:01:02 12:22:00");
    OpenBrowser();
    ASSERT_FALSE(HasFatalFailure());
    std::string shown, afterClick;
    apptest::Steps steps(40000);
    OpenSetExif(steps);
    steps.Then(
        "the date shown", [] { return true; },
        [&] {
            shown = Picker()->text().toStdString();
            return ClickOn(Picker(), QPoint(Picker()->width() / 4, Picker()->height() / 2));
        });
    steps.Then("the click taken", [&] {
        if (QApplication::focusWidget() != Picker())
            return false;
        afterClick = Picker()->text().toStdString();
        return true;
    });
    Write(steps);
    ASSERT_TRUE(steps.Run()) << ::testing::PrintToString(messageBoxes);
    EXPECT_NE(shown.find("12:22:00"), std::string::npos) << shown;
    EXPECT_EQ(afterClick, shown) << "a click changes nothing";
    EXPECT_EQ(Tag(picture, "DateTimeOriginal"), "2012:01:02 12:22:00");
    EXPECT_EQ(Tag(picture, "ExifImageWidth"), "") << "a field no one changed is not written";
    EXPECT_EQ(Tag(picture, "ExifImageHeight"), "");

    // The time typed over the hour: the picker's sections are the locale's, the hour among them.
    apptest::Steps typed(40000);
    OpenSetExif(typed);
    typed
        .Then(
            "the picker", [] { return true; },
            [this] {
                return ClickOn(Picker(), QPoint(Picker()->width() / 4, Picker()->height() / 2)) &&
                       uitest::RunUntil([this] { return QApplication::focusWidget() == Picker(); }, 5000);
            })
        .Then(
            "the hour section", [] { return true; },
            [this] {
                Picker()->setCurrentSection(QDateTimeEdit::HourSection);
                return apptest::Keys("Up");
            })
        .Then("the hour raised", [this] { return Picker()->dateTime().time().hour() == 13; });
    Write(typed);
    ASSERT_TRUE(typed.Run()) << ::testing::PrintToString(messageBoxes);
    EXPECT_EQ(Tag(picture, "DateTimeOriginal"), "2012:01:02 13:22:00");
}

TEST_F(SetExifDateOnScreenRun, DISABLED_NoDate)
{
    OpenBrowser();
    ASSERT_FALSE(HasFatalFailure());
    std::string shown = "unread";
    apptest::Steps steps(40000);
    OpenSetExif(steps);
    steps.Then(
        "the date shown", [] { return true; },
        [&] {
            shown = Picker()->text().trimmed().toStdString();
            return ClickOn(sheet->Button(IDCANCEL));
        });
    steps.Then("the wizard closed", [] { return QApplication::activeModalWidget() == nullptr; });
    ASSERT_TRUE(steps.Run()) << ::testing::PrintToString(messageBoxes);
    EXPECT_EQ(shown, "");
    EXPECT_EQ(Tag(picture, "DateTimeOriginal"), "");
}

} // namespace

} // namespace set_exif_date_on_screen_test
