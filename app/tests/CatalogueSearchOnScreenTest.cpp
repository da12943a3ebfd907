// A new user's first catalogue, search and calendar, on a real X server, from an empty home and
// an empty catalogue, with the pictures in an ordinary folder of the home, by the mouse, the
// keys and the menus only:
// - the calendar shows the present year before anything is catalogued (it once showed 2001 to
//   2004, every month grey); the folder is browsed from the address bar and one picture gets a
//   keyword in the properties pane; the catalogue wizard is opened from the menu, the folder is
//   clicked in its chooser and 確定 lists it (a click once selected nothing and 確定 added
//   nothing); the wizard catalogues it; a quick search finds one picture by its name and the
//   other by the keyword; and the calendar shows the pictures' month with their count;
// - after a search the file list goes back to a folder from a click in the Folders tree, from
//   the address bar and from F5, each after a search that found nothing (a user saw the list
//   stay on "搜尋結果" and empty).
// An Xvfb runs this executable's on-screen cases; skipped with a message where Xvfb or xdotool
// is missing.

#include "AppTestSupport.h"
#include "BrowserListSupport.h"
#include "OnScreenSteps.h"

#include "browser/BrowserPanes.h"
#include "browser/PropertyBar.h"
#include "browser/calendar/CalendarBaseCtrl.h"
#include "browser/calendar/CalendarView.h"
#include "browser/panes/KeywordEntry.h"
#include "browser/panes/PropsDatabaseDlg.h"
#include "browser/search/SearchMainWnd.h"
#include "browser/search/SearchQuickDlg.h"
#include "browser/search/SearchResources.h"
#include "browser/trees/CheckBoxFolderTreeCtrl.h"
#include "browser/trees/FolderTreeCtrl.h"
#include "browser/viewfilter/PathBox.h"
#include "browser/viewfilter/ViewFilter.h"
#include "browser/viewfilter/ViewFilterCtrl.h"
#include "browser/viewfilter/ViewFilterResources.h"
#include "maintenance/database/ScanWizard.h"
#include "platform/base/Time.h"
#include "testsupport/OnScreenCase.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItem>
#include <QTabBar>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using apptest::ClickOn;
using apptest::Keys;
using apptest::PressKeys;
using apptest::Type;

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

TEST(CatalogueSearchOnScreen, LeavingASearchForAFolderShowsTheFolder)
{
    testsupport::RunOnScreenCase({.filter = "CatalogueSearchOnScreenRun.DISABLED_LeaveASearch",
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

// A pane behind another's tab counts as visible but lies off the screen.
bool Shown(QWidget* widget)
{
    return widget && widget->isVisible() && !widget->visibleRegion().isEmpty();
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
    }

    // ---- What the browser shows

    std::string Title() const
    {
        CViewFilterCtrl* strip = browser->GetViewFilter()->GetControl();
        return strip ? strip->GetPathBox()->Combo()->currentText().toStdString() : std::string();
    }
    // The names the file list shows, once the view filter is done.
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> names;
        if (browser->GetViewFilter()->IsBusy())
            return {"(busy)"};
        CDirRefTable entries;
        browser->GetCurrentList()->GetEntries(entries, true);
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            names.push_back(entries[i]->GetTitle());
        std::sort(names.begin(), names.end());
        return names;
    }
    bool Shows(const std::vector<std::string>& names) const { return Listed() == names; }
    static std::vector<std::string> BothPictures() { return {"dunes.jpg", "harbour.jpg"}; }

    // ---- Steps

    // The path typed into the address bar, then Enter.
    void TypeAddress(apptest::Steps& steps, const std::string& path)
    {
        steps.Then(
            "the address bar", [] { return true; },
            [this, path] {
                QLineEdit* edit = browser->GetViewFilter()->GetControl()->GetPathBox()->Combo()->lineEdit();
                return ClickOn(edit) && Keys("ctrl+a BackSpace") && Type(path) && Keys("Return");
            });
    }
    // The search command from the menu, with the focus in the file list, as the command acts by
    // the focused pane.
    void OpenSearch(apptest::Steps& steps)
    {
        steps
            .Then(
                "a click in the file list", [] { return true; },
                [this] { return apptest::FocusWindow(browser) && ClickOnListBackground(); })
            .Then("the file list's focus", [this] { return apptest::ListHasFocus(*browser); });
        steps.PickMenu(browser->menuBar(), {QStringLiteral("編輯"), QStringLiteral("搜尋")});
    }
    bool ClickOnListBackground()
    {
        QWidget* viewport = apptest::HostedList(*browser)->CurrentView()->viewport();
        return ClickOn(viewport, QPoint(viewport->width() - 20, viewport->height() - 20));
    }
    // The whole catalogue chosen, the quick search's file-name and text boxes filled, then Enter.
    void QuickSearch(apptest::Steps& steps, const std::string& name, const std::string& text)
    {
        auto field = [this](int id) { return qobject_cast<QComboBox*>(GetDlgItem(Quick(), id))->lineEdit(); };
        auto button = [this](int id) { return qobject_cast<QAbstractButton*>(GetDlgItem(Quick(), id)); };
        // The pane readies itself once it has come up (the first search from the file list starts
        // in its selected folders) and then gives its text box the caret: the user's choices
        // follow that.
        steps.Then("the search pane", [=, this] {
            QWidget* focused = QApplication::focusWidget();
            return Shown(Quick()) && focused &&
                   (focused == field(IDC_SEARCH_TEXT) || focused == field(IDC_SEARCH_TEXT)->parentWidget());
        });
        steps
            .Then(
                "the whole catalogue", [] { return true; },
                [=] {
                    QAbstractButton* whole = button(IDC_SEARCH_WHOLE_DATABASE);
                    return whole->isChecked() || ClickOn(whole, QPoint(8, whole->height() / 2));
                })
            .Then("the whole catalogue chosen", [=] { return button(IDC_SEARCH_WHOLE_DATABASE)->isChecked(); });
        for (const auto& box : {std::pair<int, std::string>{IDC_SEARCH_FILE_NAME, name}, {IDC_SEARCH_TEXT, text}}) {
            // Plain copies: the steps' closures keep them (Clang 14 cannot capture a binding).
            const int id = box.first;
            const std::string typed = box.second;
            steps
                .Then(
                    "a click in the search box " + std::to_string(id), [] { return true; },
                    [=] { return ClickOn(field(id)); })
                .Then(
                    "the caret in the search box " + std::to_string(id),
                    [=] {
                        QWidget* focused = QApplication::focusWidget();
                        return focused && (focused == field(id) || focused == field(id)->parentWidget());
                    },
                    [=] { return Keys("ctrl+a BackSpace") && (typed.empty() || Type(typed)); })
                .Then("the search box " + std::to_string(id) + " filled",
                      [=] { return field(id)->text().toStdString() == typed; });
        }
        steps.Then(
            "the search started", [] { return true; }, [] { return Keys("End Return"); });
    }
    CSearchQuickDlg* Quick() const
    {
        CSearchMainWnd* pane = browser->GetSearchPane() ? browser->GetSearchPane()->GetSearchWnd() : nullptr;
        return pane ? pane->Quick() : nullptr;
    }
    // A click on the list's item of that name, on the screen.
    bool ClickPicture(const std::string& name)
    {
        FileListControl* list = apptest::HostedList(*browser);
        CDirRefTable entries;
        browser->GetCurrentList()->GetEntries(entries, true);
        for (int i = 0; list && i < entries.GetCount(); ++i) {
            RECT bounds{};
            if (entries[i]->GetTitle() == name && list->GetItemBounds(i, &bounds))
                return ClickOn(list->CurrentView()->viewport(),
                               QPoint((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2));
        }
        return false;
    }

    // The splitter beside the panes dragged to the right, so that the Folders tree shows the
    // names of the run's deep home (the panes narrow again when the search pane shows).
    void WidenPanes(apptest::Steps& steps)
    {
        auto xdotool = [](std::vector<std::string> arguments) {
            arguments.insert(arguments.begin(), "xdotool");
            return testsupport::RunToolAnswer(arguments).status == 0;
        };
        auto at = std::make_shared<QPoint>();
        QWidget* pane = browser->GetFolderPane();
        steps
            .Then(
                "the splitter", [] { return true; },
                [=] {
                    *at = pane->mapToGlobal(QPoint(pane->width() + 3, pane->height() / 2));
                    return xdotool({"mousemove", "--sync", std::to_string(at->x()), std::to_string(at->y())});
                })
            .Then(
                "the splitter held", [] { return true; },
                [=] {
                    return xdotool({"mousedown", "1"});
                })
            .Then(
                "the splitter moved", [] { return true; },
                [=] {
                    return xdotool({"mousemove", "--sync", std::to_string(at->x() + 100), std::to_string(at->y())});
                })
            .Then(
                "the splitter dragged", [] { return true; },
                [=] {
                    const int right = pane->mapToGlobal(QPoint(0, 0)).x() + 560;
                    return xdotool({"mousemove", "--sync", std::to_string(right), std::to_string(at->y())});
                })
            .Then(
                "the splitter let go", [] { return true; },
                [=] {
                    return xdotool({"mouseup", "1"});
                })
            .Then("the wide panes", [pane] { return pane->width() > 500; });
    }
    // The pane from the View menu when it is closed, then its tab when another pane's hides it.
    void ShowPane(apptest::Steps& steps, QWidget* pane, const QString& title)
    {
        steps.PickMenu(browser->menuBar(), {QStringLiteral("檢視"), title}, [pane] { return !pane->isVisible(); })
            .Then(
                "the tab " + title.toStdString(), [pane] { return pane->isVisible(); },
                [this, pane, title] { return Shown(pane) || ClickTab(title); })
            .Then("the pane " + title.toStdString(), [pane] { return Shown(pane); });
    }
    // A click on the tab of the docked panes with that title.
    bool ClickTab(const QString& title)
    {
        for (QTabBar* tabs : browser->findChildren<QTabBar*>())
            for (int i = 0; tabs->isVisible() && i < tabs->count(); ++i)
                if (tabs->tabText(i) == title)
                    return ClickOn(tabs, tabs->tabRect(i).center());
        return false;
    }
    // The message boxes shown, but for the search pane's question whether to search the whole
    // catalogue (it may come once, as the pane opened from the file list readies itself while
    // the whole catalogue is chosen; the answer given is yes).
    std::vector<std::string> UnexpectedMessages() const
    {
        std::vector<std::string> shown;
        for (const std::string& text : messageBoxes)
            if (text != SearchString(IDS_SEARCH_NO_SCOPE_QUESTION))
                shown.push_back(text);
        return shown;
    }
    CCalendarBaseCtrl* YearControl() const
    {
        CCalendarView* view = browser->GetCalendarPane()->GetView();
        return view ? view->Control(0) : nullptr;
    }

    std::string holiday;
    CBrowser* browser = nullptr;
};

// The item of the tree whose folder has the path, among the items loaded so far.
QStandardItem* FindFolder(CBaseFolderTreeCtrl& tree, QStandardItem* under, const std::string& path)
{
    for (int row = 0; row < under->rowCount(); ++row) {
        QStandardItem* item = under->child(row);
        DirEntryRefCountPtr entry = tree.GetItemEntry(item);
        if (entry && entry->GetPath() == path)
            return item;
        if (QStandardItem* found = FindFolder(tree, item, path))
            return found;
    }
    return nullptr;
}

// A point on the item's label, past its icon.
QPoint OnLabel(QTreeView* tree, QStandardItem* item)
{
    tree->scrollTo(item->index());
    const QRect row = tree->visualRect(item->index());
    return QPoint(row.left() + std::min(row.width() / 2, tree->iconSize().width() + 12), row.center().y());
}

TEST_F(CatalogueSearchOnScreenRun, DISABLED_CatalogueSearchAndCalendar)
{
    SYSTEMTIME today{};
    GetLocalTime(&today);
    CScanWizard* wizard = nullptr;
    CScanWizardAddFoldersDialog* chooser = nullptr;
    QStandardItem* folderItem = nullptr;
    DirEntryRefCountPtr dunes;
    apptest::Steps steps(90000);

    // The calendar before anything is catalogued.
    ShowPane(steps, browser->GetCalendarPane(), QStringLiteral("行事曆"));
    steps.Then(
        "the calendar's years", [this] { return YearControl() && YearControl()->HasExtent(); },
        [&] {
            EXPECT_EQ(YearControl()->FirstDate().year, today.wYear) << "the present year, alone";
            EXPECT_EQ(YearControl()->LastDate().year, today.wYear);
            return true;
        });

    // Browsed from the address bar; the dunes get a keyword in the properties pane.
    TypeAddress(steps, holiday);
    steps
        .Then(
            "the folder's pictures", [this] { return Shows(BothPictures()) && Title() == holiday; },
            [this] { return ClickPicture("dunes.jpg"); })
        .Then(
            "the dunes selected",
            [&] {
                dunes = browser->GetCurrentList()->GetFocusedEntry();
                return dunes && dunes->GetTitle() == "dunes.jpg" && browser->GetCurrentList()->GetSelectedCount() == 1;
            },
            [this] { return PressKeys(browser, "ctrl+k"); })
        .Then(
            "the keywords' caret",
            [this] {
                CPropertyBar2* properties = browser->GetPropertiesPane();
                return properties->GetKeywordEditor() &&
                       QApplication::focusWidget() == properties->GetKeywordEditor() &&
                       properties->GetDatabasePage()->CurrentRequest() > 0;
            },
            [] { return Type(kKeyword) && Keys("Return"); })
        .Then("the keyword written", [this] {
            CPropsDatabaseDlg* page = browser->GetPropertiesPane()->GetDatabasePage();
            return page->GetKeywordEdit()->GetText() == kKeyword && !page->IsEdited(CPropsDatabaseDlg::kKeywords);
        });

    // The catalogue wizard, from the menu, with the folder clicked in its chooser.
    steps.PickMenu(browser->menuBar(), {QStringLiteral("資料庫"), QStringLiteral("將檔案編入資料庫")})
        .Then(
            "the wizard",
            [&] {
                wizard = dynamic_cast<CScanWizard*>(QApplication::activeModalWidget());
                return wizard && wizard->windowHandle() && wizard->windowHandle()->isExposed();
            },
            [&] {
                // On the round box: a radio button takes clicks on its box and text only.
                QWidget* radio = GetDlgItem(wizard->Page(0), IDC_SCAN_CHOSEN_FOLDERS);
                return ClickOn(radio, QPoint(8, radio->height() / 2));
            })
        .Then(
            "the chosen-folders choice",
            [&] {
                return qobject_cast<QAbstractButton*>(GetDlgItem(wizard->Page(0), IDC_SCAN_CHOSEN_FOLDERS))
                    ->isChecked();
            },
            [&] { return ClickOn(wizard->Button(ID_WIZNEXT)); })
        .Then(
            "the folder page", [&] { return wizard->ActiveIndex() == 1; },
            [&] { return ClickOn(GetDlgItem(wizard->Page(1), IDC_SCAN_ADD)); })
        .Then(
            "the chooser showing the folder",
            [&] {
                chooser = dynamic_cast<CScanWizardAddFoldersDialog*>(QApplication::activeModalWidget());
                if (!chooser || !chooser->windowHandle() || !chooser->windowHandle()->isExposed())
                    return false;
                folderItem = FindFolder(*chooser->Tree(), chooser->Tree()->Model().invisibleRootItem(), holiday);
                return folderItem != nullptr;
            },
            [&] { return ClickOn(chooser->Tree()->viewport(), OnLabel(chooser->Tree(), folderItem)); })
        .Then(
            "the folder selected", [&] { return chooser->Tree()->GetCaretItem() == folderItem; },
            [&] { return ClickOn(GetDlgItem(chooser, IDOK)); })
        .Then(
            "the folder listed",
            [&] {
                if (QApplication::activeModalWidget() != wizard)
                    return false;
                QTreeWidget* list = static_cast<CScanPage2*>(wizard->Page(1))->FolderTab()->List();
                for (int row = 0; row < list->topLevelItemCount(); ++row)
                    if (list->topLevelItem(row)->text(1).toStdString() == holiday)
                        return true;
                return false;
            },
            [&] { return ClickOn(wizard->Button(ID_WIZNEXT)); })
        .Then(
            "the advanced page", [&] { return wizard->ActiveIndex() == 2; },
            [&] { return ClickOn(wizard->Button(ID_WIZNEXT)); })
        .Then(
            "the catalogue done",
            [&] {
                auto* progress = dynamic_cast<CScanPage3*>(wizard->Page(3));
                return progress && progress->IsDone() && wizard->Button(ID_WIZFINISH)->isEnabled();
            },
            [&] { return ClickOn(wizard->Button(ID_WIZFINISH)); })
        .Then("the wizard closed", [&] { return QApplication::activeModalWidget() == nullptr; });

    // A quick search by the name, then by the keyword.
    OpenSearch(steps);
    QuickSearch(steps, "harbour", "");
    steps.Then("the harbour found",
               [this] { return browser->GetViewFilter()->GetMode() == kFilterSearch && Shows({"harbour.jpg"}); });
    QuickSearch(steps, "", kKeyword);
    steps.Then("the dunes found", [this] { return Shows({"dunes.jpg"}); });

    // The calendar shows the pictures' month with their count.
    ShowPane(steps, browser->GetCalendarPane(), QStringLiteral("行事曆"));
    steps.Then("the month's count", [&] {
        CCalendarBaseCtrl* year = YearControl();
        return year && Shown(year) && year->GetCount(CalendarDateTime(today.wYear, today.wMonth, 1, 0, 0, 0)) == 2;
    });

    ASSERT_TRUE(steps.Run());
    EXPECT_EQ(Title(), ViewFilterString(IDS_SEARCH_RESULTS));
    EXPECT_EQ(YearControl()->FirstDate().year, today.wYear);
    EXPECT_EQ(UnexpectedMessages(), std::vector<std::string>{});
}

TEST_F(CatalogueSearchOnScreenRun, DISABLED_LeaveASearch)
{
    QStandardItem* treeItem = nullptr;
    apptest::Steps steps(60000);
    const std::string searchTitle = ViewFilterString(IDS_SEARCH_RESULTS);
    auto searchNothing = [&](const char* what) {
        OpenSearch(steps);
        QuickSearch(steps, "nomatch", "");
        steps.Then(std::string("the search ") + what, [&] {
            return browser->GetViewFilter()->GetMode() == kFilterSearch && Shows({}) && Title() == searchTitle;
        });
    };
    auto showsTheFolder = [&](const char* how) {
        steps.Then(std::string("the folder after ") + how, [&] { return Shows(BothPictures()) && Title() == holiday; });
    };
    // F5 then refreshes the folder; it does not bring the search back.
    auto pressF5 = [&](const char* after) {
        steps.Then(
            std::string("F5 after ") + after, [] { return true; },
            [this] { return ClickOnListBackground() && Keys("F5"); });
        showsTheFolder((std::string("F5 after ") + after).c_str());
    };
    auto clickInTree = [&](const char* when) {
        ShowPane(steps, browser->GetFolderPane(), QStringLiteral("資料夾"));
        WidenPanes(steps);
        steps.Then(
            std::string("the folder in the tree ") + when,
            [&] {
                CFolderTreeCtrl* tree = browser->GetFolderPane()->GetTree();
                treeItem =
                    tree && Shown(tree) ? FindFolder(*tree, tree->Model().invisibleRootItem(), holiday) : nullptr;
                return treeItem && tree->viewport()->rect().contains(OnLabel(tree, treeItem));
            },
            [&] {
                CFolderTreeCtrl* tree = browser->GetFolderPane()->GetTree();
                return ClickOn(tree->viewport(), OnLabel(tree, treeItem));
            });
    };

    // The folder is first chosen where a user chooses it, so that the tree and the address bar
    // already show it when the search starts.
    TypeAddress(steps, holiday);
    showsTheFolder("the first browse");
    clickInTree("before the search");
    showsTheFolder("the first click in the tree");

    searchNothing("before the tree");
    clickInTree("after the search");
    showsTheFolder("a click in the tree");
    pressF5("the tree");

    searchNothing("before the address bar");
    TypeAddress(steps, holiday);
    showsTheFolder("the address bar");
    pressF5("the address bar");

    ASSERT_TRUE(steps.Run());
    EXPECT_EQ(UnexpectedMessages(), std::vector<std::string>{});
}

} // namespace
