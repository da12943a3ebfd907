// A catalogue backed up and restored from the Database menu, on a real X server, from an empty
// home, as a new user does it: two pictures of a folder are rated with Ctrl+5 and Ctrl+2, which
// puts them in the catalogue; 備份資料庫 makes a new set with the wizard's own choices; the
// ratings are then changed; 還原資料庫 takes the set from its list back, and the program starts
// again on the restored catalogue, which holds both pictures with their ratings of the backup.
// (Both wizards once failed at once, the backup with "壓縮資料庫失敗" after it deleted its set,
// the restore with "不能載入壓縮檔外掛程式": they had no archive plug-in to pack and unpack the
// catalogue.)
// An Xvfb runs this executable's on-screen cases; skipped with a message where Xvfb or xdotool
// is missing.

#include "AppTestSupport.h"
#include "BrowserSteps.h"
#include "OnScreenSteps.h"

#include "app/TrayWnd.h"
#include "maintenance/backup/BackupWizardSheet.h"
#include "maintenance/restore/RestoreWizardPages.h"
#include "platform/ui/Dialogs.h"
#include "testsupport/OnScreenCase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace database_backup_on_screen_test {

namespace {

namespace fs = std::filesystem;
using apptest::ClickOn;
using apptest::PressKeys;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 900;

// The ratings each picture is given before the backup and after it.
const std::map<std::string, int> kBackedUpRatings{{"dunes.jpg", 5}, {"harbour.jpg", 2}};
const std::map<std::string, int> kChangedRatings{{"dunes.jpg", 1}, {"harbour.jpg", 4}};

TEST(DatabaseBackupOnScreen, ACatalogueBackedUpFromTheMenuIsRestoredFromTheMenu)
{
    testsupport::RunOnScreenCase({.filter = "DatabaseBackupOnScreenRun.DISABLED_BackUpChangeAndRestore",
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

// Run by the case above on its X server.
class DatabaseBackupOnScreenRun : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(std::getenv("LUMVEX_SCREENSHOT")) << "run by DatabaseBackupOnScreen";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        // The restore asks before it replaces the catalogue: the user answers Yes.
        SetMessageBoxHook([this](QMessageBox& box) {
            messageBoxes.push_back(box.text().toStdString());
            return box.standardButtons() & QMessageBox::Yes ? IDYES : IDOK;
        });
        const fs::path home = std::getenv("HOME");
        fs::create_directories(home / "Pictures");
        holiday = (home / "Holiday").string();
        fs::create_directories(holiday);
        const QColor colours[] = {QColor(220, 180, 60), QColor(40, 90, 200)};
        int i = 0;
        for (const auto& [name, rating] : kBackedUpRatings) {
            QImage image(160, 120, QImage::Format_RGB32);
            image.fill(colours[i++]);
            ASSERT_TRUE(image.save(QString::fromStdString(holiday + "/" + name), "JPEG"));
        }
    }

    // A browser on the folder, once it lists the pictures.
    void OpenOnHoliday()
    {
        browser = OpenBrowserOn(holiday, kScreenWidth - 40, kScreenHeight - 60, {});
        ASSERT_NE(browser, nullptr);
        browser->move(10, 10);
        on = std::make_unique<apptest::BrowserSteps>(browser);
        ASSERT_TRUE(uitest::RunUntil([&] { return on->ShowsFolder(holiday, Names()); }, 15000));
        uitest::RunUntilDrawn();
    }

    static std::vector<std::string> Names() { return {"dunes.jpg", "harbour.jpg"}; }

    DirEntryRefCountPtr Entry(const std::string& name) const
    {
        CDirRefTable entries;
        browser->GetCurrentList()->GetEntries(entries, true);
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            if (entries[i]->GetTitle() == name)
                return entries[i];
        return {};
    }

    // The catalogue's ratings of the pictures, read afresh.
    std::map<std::string, int> CatalogueRatings() const
    {
        std::map<std::string, int> ratings;
        for (const std::string& name : Names())
            if (DirEntryRefCountPtr entry = Entry(name); entry && entry->GetAssetID(1) > 0)
                ratings[name] = entry->GetRating(2);
        return ratings;
    }

    // Each picture clicked and rated by its key, until the catalogue has the rating.
    void Rate(apptest::Steps& steps, const std::map<std::string, int>& ratings)
    {
        for (const auto& [name, rating] : ratings) {
            const std::string picture = name;
            const std::string key = "ctrl+" + std::to_string(rating);
            const int value = rating;
            steps
                .Then(
                    "the picture " + picture, [] { return true; },
                    [this, picture] { return apptest::FocusWindow(browser) && on->ClickPicture(picture); })
                .Then(
                    "the picture " + picture + " selected",
                    [this, picture] {
                        DirEntryRefCountPtr focused = browser->GetCurrentList()->GetFocusedEntry();
                        return focused && focused->GetTitle() == picture &&
                               browser->GetCurrentList()->GetSelectedCount() == 1;
                    },
                    [this, key] { return PressKeys(browser, key.c_str()); })
                .Then("the rating of " + picture, [this, picture, value] {
                    DirEntryRefCountPtr entry = Entry(picture);
                    return entry && entry->GetRating(2) == value;
                });
        }
    }

    // 備份資料庫: a new set, with the wizard's choices, run to its finish page.
    void BackUp(apptest::Steps& steps)
    {
        auto sheet = std::make_shared<PropertySheet*>(nullptr);
        auto next = [sheet] { return ClickOn((*sheet)->Button(ID_WIZNEXT)); };
        auto onPage = [sheet](int page) {
            return
                [sheet, page] { return (*sheet)->ActiveIndex() == page && (*sheet)->Button(ID_WIZNEXT)->isEnabled(); };
        };
        steps.PickMenu(browser->menuBar(), {QStringLiteral("資料庫"), QStringLiteral("備份資料庫")})
            .Then(
                "the backup wizard",
                [sheet] {
                    *sheet = ShownSheet();
                    return *sheet && (*sheet)->ActiveIndex() == backup::kWelcomePage &&
                           IsDlgButtonChecked((*sheet)->Page(backup::kWelcomePage), backup::IDC_NEW_BACKUP);
                },
                next)
            .Then("the backup's type page", onPage(backup::kTypePage), next)
            .Then(
                "the backup's location page",
                [sheet, onPage] {
                    return onPage(backup::kLocationPage)() &&
                           !GetDlgItemText((*sheet)->Page(backup::kLocationPage), backup::IDC_SET_NAME).empty();
                },
                next)
            .Then(
                "the backup's summary",
                [sheet, onPage] {
                    return onPage(backup::kSummaryPage)() &&
                           !GetDlgItemText((*sheet)->Page(backup::kSummaryPage), backup::IDC_SUMMARY_SIZE).empty();
                },
                next)
            .Then(
                "the backup's finish page",
                [sheet] {
                    // A failed run closes the wizard.
                    if (QApplication::activeModalWidget() != *sheet)
                        return true;
                    return (*sheet)->ActiveIndex() == backup::kFinishPage &&
                           (*sheet)->Button(ID_WIZFINISH)->isEnabled();
                },
                [sheet] {
                    return QApplication::activeModalWidget() == *sheet && ClickOn((*sheet)->Button(ID_WIZFINISH));
                })
            .Then("the backup wizard closed", [] { return QApplication::activeModalWidget() == nullptr; });
    }

    // 還原資料庫: the set chosen from the list, Yes to the warning, run to its finish page.
    void Restore(apptest::Steps& steps)
    {
        auto sheet = std::make_shared<PropertySheet*>(nullptr);
        auto next = [sheet] { return ClickOn((*sheet)->Button(ID_WIZNEXT)); };
        steps.PickMenu(browser->menuBar(), {QStringLiteral("資料庫"), QStringLiteral("還原資料庫")})
            .Then(
                "the restore wizard",
                [sheet] {
                    *sheet = ShownSheet();
                    return *sheet && (*sheet)->ActiveIndex() == 0 && (*sheet)->Button(ID_WIZNEXT)->isEnabled();
                },
                next)
            .Then(
                "the set in the restore's list",
                [sheet] {
                    return (*sheet)->ActiveIndex() == 1 &&
                           IsDlgButtonChecked((*sheet)->Page(1), restore::IDC_FROM_LIST) &&
                           (*sheet)->Button(ID_WIZNEXT)->isEnabled();
                },
                [sheet, next] {
                    // The set's date names its month in the page's language, not the desktop's.
                    const std::string date = GetDlgItemText((*sheet)->Page(1), restore::IDC_SET_DATES);
                    EXPECT_NE(date.find("月"), std::string::npos) << date;
                    return next();
                })
            .Then(
                "the restore's finish page",
                [sheet] {
                    if (QApplication::activeModalWidget() != *sheet)
                        return true;
                    return (*sheet)->ActiveIndex() == 3 && (*sheet)->Button(ID_WIZFINISH)->isEnabled();
                },
                [sheet] {
                    return QApplication::activeModalWidget() == *sheet && ClickOn((*sheet)->Button(ID_WIZFINISH));
                })
            .Then("the restore wizard closed", [] { return QApplication::activeModalWidget() == nullptr; });
    }

    std::string holiday;
    CBrowser* browser = nullptr;
    std::unique_ptr<apptest::BrowserSteps> on;
};

TEST_F(DatabaseBackupOnScreenRun, DISABLED_BackUpChangeAndRestore)
{
    StartWithCatalogue();
    OpenOnHoliday();
    ASSERT_FALSE(HasFatalFailure());
    apptest::Steps steps(120000);
    Rate(steps, kBackedUpRatings);
    BackUp(steps);
    Rate(steps, kChangedRatings);
    Restore(steps);
    ASSERT_TRUE(steps.Run()) << ::testing::PrintToString(messageBoxes);

    const std::vector<std::string> errors = messageBoxes;
    // The restored catalogue needs a new start of the program, which closes it.
    const HWND tray = app->GetTrayWnd().Handle();
    EXPECT_TRUE(uitest::RunUntil([&] { return !IsWindow(tray); }, 15000)) << ::testing::PrintToString(errors);
    Finish();
    EXPECT_EQ(restarts, 1) << ::testing::PrintToString(errors);

    StartWithCatalogue();
    OpenOnHoliday();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(CatalogueRatings(), kBackedUpRatings) << "the catalogue as it was backed up";
    for (const std::string& text : errors)
        EXPECT_EQ(text.find("錯誤"), std::string::npos) << text;
}

} // namespace

} // namespace database_backup_on_screen_test
