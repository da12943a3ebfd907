// A new user's first catalogue, search and calendar, on a real X server, from an empty home and
// an empty catalogue, with the pictures in an ordinary folder of the home, by the mouse, the
// keys and the menus only:
// - the calendar shows the present year before anything is catalogued (it once showed 2001 to
//   2004, every month grey); the folder is browsed from the address bar and one picture gets a
//   keyword in the properties pane; the catalogue wizard is opened from the menu, the folder is
//   clicked in its chooser and 確定 lists it (a click once selected nothing and 確定 added
//   nothing); the wizard catalogues it; a quick search finds one picture by its name and the
//   other by the keyword; and the calendar shows the pictures' month with their count;
// - the catalogue wizard's folder chooser opens at My Pictures with its name whole and the names
//   of the folders beside it and beside its home folder starting in sight (it moved sideways
//   until My Pictures' box met the left edge, which cut the start of every name a level up);
// - after a search the file list goes back to a folder from a click in the Folders tree, from
//   the address bar and from F5, each after a search that found nothing (a user saw the list
//   stay on "搜尋結果" and empty).
// An Xvfb runs this executable's on-screen cases; skipped with a message where Xvfb or xdotool
// is missing.

#include "AppTestSupport.h"
#include "BrowserSteps.h"
#include "OnScreenSteps.h"

#include "browser/viewfilter/ViewFilterResources.h"
#include "platform/base/Time.h"
#include "testsupport/OnScreenCase.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace catalogue_search_on_screen_test {

namespace {

namespace fs = std::filesystem;
using apptest::ClickOn;
using apptest::Keys;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 900;
const char kKeyword[] = "seaside";

TEST(CatalogueSearchOnScreen, ANewUserCataloguesAFolderFindsItsPicturesAndSeesTheirMonth)
{
    testsupport::RunOnScreenCase({.filter = "CatalogueSearchOnScreenRun.DISABLED_CatalogueSearchAndCalendar",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

TEST(CatalogueSearchOnScreen, TheCatalogueChoosersNamesStartInSight)
{
    testsupport::RunOnScreenCase({.filter = "CatalogueSearchOnScreenRun.DISABLED_ChooserNames",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

TEST(CatalogueSearchOnScreen, LeavingASearchForAFolderShowsTheFolder)
{
    testsupport::RunOnScreenCase({.filter = "CatalogueSearchOnScreenRun.DISABLED_LeaveASearch",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

// Run by the cases above on their X server.
class CatalogueSearchOnScreenRun : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(std::getenv("LUMVEX_SCREENSHOT")) << "run by CatalogueSearchOnScreen";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        // A fresh home as a desktop makes it: My Pictures empty, the pictures in a folder of
        // their own beside it.
        const fs::path home = std::getenv("HOME");
        fs::create_directories(home / "Pictures");
        holiday = (home / "Holiday").string();
        fs::create_directories(holiday);
        const struct {
            const char* name;
            QColor colour;
        } pictures[] = {{"harbour.jpg", QColor(40, 90, 200)}, {"dunes.jpg", QColor(220, 180, 60)}};
        for (const auto& picture : pictures) {
            QImage image(160, 120, QImage::Format_RGB32);
            image.fill(picture.colour);
            ASSERT_TRUE(image.save(QString::fromStdString(holiday + "/" + picture.name), "JPEG"));
        }
        StartWithCatalogue();
        browser = app->OpenBrowser(nullptr);
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(uitest::RunUntil([&] { return browser->isVisible(); }, 10000));
        browser->resize(kScreenWidth - 40, kScreenHeight - 60);
        browser->move(10, 10);
        uitest::RunUntilDrawn();
        on = std::make_unique<apptest::BrowserSteps>(browser);
    }

    bool Shows(const std::vector<std::string>& names) const { return on->Shows(names); }
    static std::vector<std::string> BothPictures() { return {"dunes.jpg", "harbour.jpg"}; }
    std::string holiday;
    CBrowser* browser = nullptr;
    std::unique_ptr<apptest::BrowserSteps> on;
};

TEST_F(CatalogueSearchOnScreenRun, DISABLED_CatalogueSearchAndCalendar)
{
    SYSTEMTIME today{};
    GetLocalTime(&today);
    apptest::Steps steps(90000);

    // The calendar before anything is catalogued.
    on->ShowPane(steps, browser->GetCalendarPane(), QStringLiteral("行事曆"));
    steps.Then(
        "the calendar's years", [this] { return on->YearControl() && on->YearControl()->HasExtent(); },
        [&] {
            EXPECT_EQ(on->YearControl()->FirstDate().year, today.wYear) << "the present year, alone";
            EXPECT_EQ(on->YearControl()->LastDate().year, today.wYear);
            return true;
        });

    // Browsed from the address bar; the dunes get a keyword in the properties pane.
    on->TypeAddress(steps, holiday);
    steps.Then("the folder's pictures", [this] { return on->ShowsFolder(holiday, BothPictures()); });
    on->AddKeyword(steps, "dunes.jpg", kKeyword);

    // The catalogue wizard, from the menu, with the folder clicked in its chooser.
    on->CatalogueFolder(steps, holiday);

    // A quick search by the name, then by the keyword.
    on->OpenSearch(steps);
    on->QuickSearch(steps, "harbour", "");
    steps.Then("the harbour found", [this] { return on->InSearch() && Shows({"harbour.jpg"}); });
    on->QuickSearch(steps, "", kKeyword);
    steps.Then("the dunes found", [this] { return Shows({"dunes.jpg"}); });

    // The calendar shows the pictures' month with their count.
    on->SeeMonthCount(steps, today.wYear, today.wMonth, 2);

    ASSERT_TRUE(steps.Run());
    EXPECT_EQ(on->Title(), ViewFilterString(IDS_SEARCH_RESULTS));
    EXPECT_EQ(on->YearControl()->FirstDate().year, today.wYear);
    EXPECT_EQ(messageBoxes, std::vector<std::string>{});
}

// How many folders lie above the item.
int Depth(const QModelIndex& index)
{
    int depth = 0;
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
        ++depth;
    return depth;
}

// The home holds a folder with a long name beside My Pictures, so that the tree is wider than
// the chooser. The run's home lies deep in the temporary folder, and My Pictures' name may not
// fit the chooser unmoved: the folders from its home folder's level down are the ones that must
// start in sight.
TEST_F(CatalogueSearchOnScreenRun, DISABLED_ChooserNames)
{
    const fs::path home = std::getenv("HOME");
    fs::create_directories(home / "Summer by the sea with the whole family, July and August 2026");
    const std::string pictures = (home / "Pictures").string();
    apptest::Steps steps(60000);
    std::shared_ptr<apptest::BrowserSteps::WizardState> state = on->OpenCatalogueChooser(steps, pictures);
    auto tree = [state] { return state->chooser->Tree(); };
    // Where a row's name (its icon and text) starts and ends in the tree's window.
    auto left = [tree](const QModelIndex& index) { return tree()->visualRect(index).left(); };
    auto right = [tree, left](const QModelIndex& index) {
        return left(index) + tree()->sizeHintForIndex(index).width();
    };
    steps
        .Then(
            "My Pictures at the top of the chooser",
            [=] {
                const QModelIndex folder = state->folderItem->index();
                return tree()->visualRect(folder).top() == 0 && left(folder) >= 0 &&
                       right(folder) <= tree()->viewport()->width();
            },
            [=] {
                const QModelIndex folder = state->folderItem->index();
                const int depth = Depth(folder);
                int checked = 0;
                for (QModelIndex row = folder;
                     row.isValid() && tree()->visualRect(row).top() < tree()->viewport()->height();
                     row = tree()->indexBelow(row)) {
                    if (Depth(row) < depth - 1)
                        continue;
                    ++checked;
                    EXPECT_GE(left(row), 0) << row.data().toString().toStdString() << " starts out of sight";
                }
                EXPECT_GT(checked, 1) << "folders beside My Pictures' home folder are in sight";
                return ClickOn(GetDlgItem(state->chooser, IDCANCEL));
            })
        .Then(
            "the wizard back", [state] { return QApplication::activeModalWidget() == state->wizard; },
            [state] { return ClickOn(state->wizard->Button(IDCANCEL)); })
        .Then("the wizard closed", [] { return QApplication::activeModalWidget() == nullptr; });
    ASSERT_TRUE(steps.Run());
}

TEST_F(CatalogueSearchOnScreenRun, DISABLED_LeaveASearch)
{
    apptest::Steps steps(60000);
    const std::string searchTitle = ViewFilterString(IDS_SEARCH_RESULTS);
    auto searchNothing = [&](const char* what) {
        on->OpenSearch(steps);
        on->QuickSearch(steps, "nomatch", "");
        steps.Then(std::string("the search ") + what,
                   [&] { return on->InSearch() && Shows({}) && on->Title() == searchTitle; });
    };
    auto showsTheFolder = [&](const std::string& how) {
        steps.Then("the folder after " + how, [&] { return on->ShowsFolder(holiday, BothPictures()); });
    };
    // F5 then refreshes the folder; it does not bring the search back.
    auto pressF5 = [&](const std::string& after) {
        steps.Then(
            "F5 after " + after, [] { return true; }, [this] { return on->ClickOnListBackground() && Keys("F5"); });
        showsTheFolder("F5 after " + after);
    };

    // The folder is first chosen where a user chooses it, so that the tree and the address bar
    // already show it when the search starts.
    on->TypeAddress(steps, holiday);
    showsTheFolder("the first browse");
    on->ClickFolderInTree(steps, holiday, "before the search");
    showsTheFolder("the first click in the tree");

    searchNothing("before the tree");
    on->ClickFolderInTree(steps, holiday, "after the search");
    showsTheFolder("a click in the tree");
    pressF5("the tree");

    searchNothing("before the address bar");
    on->TypeAddress(steps, holiday);
    showsTheFolder("the address bar");
    pressF5("the address bar");

    ASSERT_TRUE(steps.Run());
    EXPECT_EQ(messageBoxes, std::vector<std::string>{});
}

} // namespace

} // namespace catalogue_search_on_screen_test
