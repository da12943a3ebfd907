// What the browser's trees, fields and bars show and take from the user, on a real X server
// through the mouse and the keys: a click near the end of a folder's name in the Folders tree
// browses that folder; the status bar shows the selected picture's whole name beside its icon;
// the Properties pane's rating field keeps the picture's rating under the passing mouse; the
// task pane's set-category drop-down lists the catalogue's categories and its sort drop-down the
// View menu's sorts; the basket is shown by its name from the View menu; a right click on the
// preview offers its sizes; the filmstrip's bar rotates and offers the editors; the annotation
// key says why nothing plays on a machine without sound output; a name refused is captioned as
// a refused rename; the Organize pane marks the category of the selected picture. Skipped where
// Xvfb or xdotool is missing.

#include "AppTestSupport.h"
#include "BrowserSteps.h"
#include "OnScreenSteps.h"

#include "browser/BrowserFileListHost.h"
#include "browser/filelist/RatingPopup.h"
#include "browser/panes/DockingShells.h"
#include "browser/panes/PreviewCtrl.h"
#include "browser/panes/WrapperWnd.h"
#include "browser/taskpane/StateManager.h"
#include "browser/taskpane/TaskButtons.h"
#include "browser/taskpane/TaskPane.h"
#include "browser/trees/CategoryTreeCtrl.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/FakeAudioDevice.h"
#include "testsupport/OnScreenCase.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace browser_pane_fields_on_screen_test {

namespace {

namespace fs = std::filesystem;
using apptest::ClickOn;
using apptest::Steps;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 900;

void RunCase(const char* name)
{
    testsupport::RunOnScreenCase({.filter = std::string("BrowserPaneFieldsOnScreenRun.DISABLED_") + name,
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

TEST(BrowserPaneFieldsOnScreen, AClickNearTheEndOfAFoldersNameBrowsesIt)
{
    RunCase("ClickTheEndOfAFoldersName");
}
TEST(BrowserPaneFieldsOnScreen, TheFoldersTreeShowsAndMarksAFolderMadeWhileTheProgramRuns)
{
    RunCase("FolderMadeWhileRunning");
}
TEST(BrowserPaneFieldsOnScreen, TheBasketGoesByItsNameInTheViewMenuAndItsPane)
{
    RunCase("BasketByItsName");
}
TEST(BrowserPaneFieldsOnScreen, ARightClickOnThePreviewOffersItsSizes)
{
    RunCase("PreviewMenu");
}
TEST(BrowserPaneFieldsOnScreen, TheAnnotationKeySaysSoWithoutSoundOutput)
{
    RunCase("AnnotationWithoutSound");
}
TEST(BrowserPaneFieldsOnScreen, ANameRefusedIsCaptionedAsARefusedRename)
{
    RunCase("RefusedName");
}
TEST(BrowserPaneFieldsOnScreen, TheTaskPanesSortOffersTheViewMenusSorts)
{
    RunCase("TaskPaneSort");
}
TEST(BrowserPaneFieldsOnScreen, TheFilmstripsBarRotatesAndOffersTheEditors)
{
    RunCase("FilmstripBar");
}
TEST(BrowserPaneFieldsOnScreen, TheOrganizePaneMarksTheSelectedPicturesCategory)
{
    RunCase("CategoryMarks");
}
TEST(BrowserPaneFieldsOnScreen, TheStatusBarShowsTheWholeNameBesideTheIcon)
{
    RunCase("StatusBarName");
}
TEST(BrowserPaneFieldsOnScreen, TheRatingFieldKeepsThePicturesRatingUnderTheMouse)
{
    RunCase("RatingUnderTheMouse");
}
TEST(BrowserPaneFieldsOnScreen, TheTaskPanesSetCategoryListsTheCategories)
{
    RunCase("TaskPaneSetCategory");
}

// Run by the cases above on their X server.
class BrowserPaneFieldsOnScreenRun : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(std::getenv("LUMVEX_SCREENSHOT")) << "run by BrowserPaneFieldsOnScreen";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        home = std::getenv("HOME");
        fs::create_directories(home / "Pictures");
    }
    std::string Pictures(const std::string& folder, const std::vector<std::string>& names) const
    {
        const fs::path path = home / folder;
        fs::create_directories(path);
        for (const std::string& name : names) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(QColor(200, 90, 40));
            EXPECT_TRUE(image.save(QString::fromStdString((path / name).string()), "JPEG"));
        }
        return path.string();
    }
    void OpenBrowser()
    {
        browser = app->OpenBrowser(nullptr);
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(uitest::RunUntil([&] { return browser->isVisible(); }, 10000));
        browser->resize(kScreenWidth - 40, kScreenHeight - 60);
        browser->move(10, 10);
        uitest::RunUntilDrawn();
        on = std::make_unique<apptest::BrowserSteps>(browser);
    }
    // The folder browsed from the address bar, then its picture clicked and selected (its
    // companion files may show beside it).
    void SelectPicture(Steps& steps, const std::string& folder, const std::string& picture)
    {
        on->TypeAddress(steps, folder);
        steps.Then(
            "the folder " + folder,
            [=, this] {
                const std::vector<std::string> listed = on->Listed();
                return on->Title() == folder && std::find(listed.begin(), listed.end(), picture) != listed.end();
            },
            [=, this] { return on->ClickPicture(picture); });
        steps.Then("the picture selected", [=, this] {
            DirEntryRefCountPtr focused = browser->GetCurrentList()->GetFocusedEntry();
            return focused && focused->GetTitle() == picture && browser->GetCurrentList()->GetSelectedCount() == 1;
        });
    }

    // A click on the task pane's drop-down button of the command, then the texts of the menu it
    // opens, which is closed again.
    void OpenTaskDropDown(Steps& steps, const std::string& name, std::shared_ptr<std::vector<std::string>> texts)
    {
        CDynamicDataBar* tasks = browser->GetTaskPane();
        auto button = [tasks, name]() -> CDDBarButton* {
            CLumvexState* state = tasks->GetTaskList()->GetCurrentState();
            for (CLumvexCommand* command : state ? state->VisibleCommands() : std::vector<CLumvexCommand*>{})
                if (command->name == name && command->button->GetRect().right > command->button->GetRect().left)
                    return command->button;
            return nullptr;
        };
        steps.Then(
            "the task pane's button " + name, [=] { return apptest::Shown(tasks) && button() != nullptr; },
            [=] {
                const RECT rect = button()->GetRect();
                return ClickOn(tasks->GetTaskList(),
                               QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
            });
        steps.Then(
            "the drop-down " + name, [texts] { return ReadPopup(*texts); },
            [] {
                QApplication::activePopupWidget()->close();
                return true;
            });
    }
    // The texts of the popup menu shown, once it is drawn.
    static bool ReadPopup(std::vector<std::string>& texts)
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->windowHandle() || !menu->windowHandle()->isExposed())
            return false;
        texts.clear();
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->isVisible())
                texts.push_back(apptest::ReadText(action->text()).toStdString());
        return true;
    }

    fs::path home;
    CBrowser* browser = nullptr;
    std::unique_ptr<apptest::BrowserSteps> on;
};

TEST_F(BrowserPaneFieldsOnScreenRun, DISABLED_ClickTheEndOfAFoldersName)
{
    const std::string trip = Pictures("trip", {"a.jpg"});
    const std::string other = Pictures("a-folder-with-a-long-name", {"b.jpg"});
    Start();
    OpenBrowser();
    Steps steps(40000);
    on->TypeAddress(steps, trip);
    steps.Then("the folder trip", [&] { return on->ShowsFolder(trip, {"a.jpg"}); });
    on->ShowPane(steps, browser->GetFolderPane(), QStringLiteral("資料夾"));
    on->WidenPanes(steps);
    auto item = std::make_shared<QStandardItem*>(nullptr);
    steps.Then(
        "the other folder in the tree",
        [&, item] {
            CFolderTreeCtrl* tree = browser->GetFolderPane()->GetTree();
            *item = tree ? apptest::FindFolder(*tree, tree->Model().invisibleRootItem(), other) : nullptr;
            return *item != nullptr;
        },
        [&, item] {
            // The last letters of the name, as the tree draws it after the folder's icon.
            CFolderTreeCtrl* tree = browser->GetFolderPane()->GetTree();
            tree->scrollTo((*item)->index());
            const QRect row = tree->visualRect((*item)->index());
            const int icon = tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
            const int name = tree->fontMetrics().horizontalAdvance((*item)->text());
            return ClickOn(tree->viewport(), QPoint(row.left() + icon + name - 2, row.center().y()));
        });
    steps.Then("the other folder browsed", [&] { return on->ShowsFolder(other, {"b.jpg"}); });
    ASSERT_TRUE(steps.Run());
}

TEST_F(BrowserPaneFieldsOnScreenRun, DISABLED_FolderMadeWhileRunning)
{
    const std::string trip = Pictures("trip", {"a.jpg"});
    const std::string made = (home / "made-later").string();
    Start();
    OpenBrowser();
    Steps steps(40000);
    on->ShowPane(steps, browser->GetFolderPane(), QStringLiteral("資料夾"));
    auto marked = [this](const std::string& folder) {
        CFolderTreeCtrl* tree = browser->GetFolderPane()->GetTree();
        QStandardItem* item = tree ? apptest::FindFolder(*tree, tree->Model().invisibleRootItem(), folder) : nullptr;
        return item && tree->GetCaretItem() == item;
    };
    on->TypeAddress(steps, trip);
    steps.Then(
        "trip browsed and marked in the tree", [&] { return on->ShowsFolder(trip, {"a.jpg"}) && marked(trip); },
        [&] {
            // Made by another program while this one runs.
            Pictures("made-later", {"c.jpg"});
            return true;
        });
    on->TypeAddress(steps, made);
    steps.Then("the new folder browsed", [&] { return on->ShowsFolder(made, {"c.jpg"}); });
    steps.Then("the new folder marked in the tree", [&] { return marked(made); });
    ASSERT_TRUE(steps.Run());
    EXPECT_FALSE(marked(trip));
}

TEST_F(BrowserPaneFieldsOnScreenRun, DISABLED_BasketByItsName)
{
    Start();
    OpenBrowser();
    QWidget* basket = browser->GetPane(ID_PANE_IMAGE_BASKET);
    Steps steps(30000);
    // Hidden first, so that the View menu's item shows it.
    steps.Then(
        "the basket hidden", [] { return true; },
        [basket] {
            basket->hide();
            return true;
        });
    on->ShowPane(steps, basket, QStringLiteral("選圖櫃"));
    ASSERT_TRUE(steps.Run());
    EXPECT_EQ(basket->windowTitle(), QStringLiteral("選圖櫃"));
}

TEST_F(BrowserPaneFieldsOnScreenRun, DISABLED_PreviewMenu)
{
    const std::string folder = Pictures("trip", {"a.jpg"});
    Start();
    OpenBrowser();
    auto texts = std::make_shared<std::vector<std::string>>();
    Steps steps(30000);
    SelectPicture(steps, folder, "a.jpg");
    on->ShowPane(steps, browser->GetPreviewPane(), QStringLiteral("預覽"));
    steps.Then(
        "the preview", [&] { return apptest::Shown(browser->GetPreviewPane()->GetPreview()); },
        [&] { return ClickOn(browser->GetPreviewPane()->GetPreview(), QPoint(20, 20), 3); });
    steps.Then(
        "the preview's menu",
        [texts] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->windowHandle() || !menu->windowHandle()->isExposed())
                return false;
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    texts->push_back(apptest::ReadText(action->text()).toStdString());
            return true;
        },
        [] { return apptest::Keys("Escape"); });
    steps.Then("the menu closed", [] { return QApplication::activePopupWidget() == nullptr; });
    ASSERT_TRUE(steps.Run());
    EXPECT_EQ(*texts, (std::vector<std::string>{"自動調整大小", "實際大小", "1/2 大小", "1/4 大小", "1/8 大小"}));
}

// A companion note of a second of silence: RIFF, 8-bit mono PCM at 8 kHz.
void WriteNote(const std::string& path)
{
    const std::uint32_t samples = 8000;
    auto word = [](std::ofstream& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    std::ofstream out(path, std::ios::binary);
    out << "RIFF";
    word(out, 36 + samples, 4);
    out << "WAVEfmt ";
    word(out, 16, 4);
    word(out, 1, 2);    // PCM
    word(out, 1, 2);    // mono
    word(out, 8000, 4); // samples per second
    word(out, 8000, 4); // bytes per second
    word(out, 1, 2);    // block
    word(out, 8, 2);    // bits
    out << "data";
    word(out, samples, 4);
    out << std::string(samples, static_cast<char>(0x80));
}

TEST_F(BrowserPaneFieldsOnScreenRun, DISABLED_AnnotationWithoutSound)
{
    const std::string folder = Pictures("trip", {"a.jpg"});
    WriteNote(folder + "/a.wav");
    audio::FakeAudioDevice silent;
    silent.SetAvailable(false);
    audio::SetAudioDeviceForTesting(&silent);
    Start();
    OpenBrowser();
    Steps steps(30000);
    SelectPicture(steps, folder, "a.jpg");
    steps.Then(
        "the annotation key", [] { return true; }, [&] { return apptest::PressKeys(browser, "grave"); });
    steps.Then("the player's answer", [&] { return !messageBoxes.empty(); });
    const bool ran = steps.Run();
    Finish();
    audio::SetAudioDeviceForTesting(nullptr);
    ASSERT_TRUE(ran);
    EXPECT_EQ(messageBoxes, std::vector<std::string>{"錯誤 328: 無法播放音訊串。"});
}

TEST_F(BrowserPaneFieldsOnScreenRun, DISABLED_RefusedName)
{
    const std::string folder = Pictures("trip", {"a.jpg"});
    Start();
    OpenBrowser();
    std::vector<std::pair<std::string, std::string>> boxes; // caption and text
    SetMessageBoxHook([&boxes](QMessageBox& box) {
        boxes.emplace_back(box.windowTitle().toStdString(), box.text().toStdString());
        return IDOK;
    });
    Steps steps(30000);
    SelectPicture(steps, folder, "a.jpg");
    steps.Then(
        "F2", [] { return true; }, [&] { return apptest::PressKeys(browser, "F2"); });
    steps.Then(
        "the name's editor", [] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; },
        [] { return apptest::Keys("ctrl+a") && apptest::Type("a?b") && apptest::Keys("Return"); });
    steps.Then("the refusal", [&] { return !boxes.empty(); });
    ASSERT_TRUE(steps.Run());
    EXPECT_EQ(boxes[0].first, "不能對物件進行更名。");
    EXPECT_TRUE(fs::exists(fs::path(folder) / "a.jpg"));
}

TEST_F(BrowserPaneFieldsOnScreenRun, DISABLED_TaskPaneSort)
{
    const std::string folder = Pictures("trip", {"a.jpg"});
    Start();
    OpenBrowser();
    auto viewMenu = std::make_shared<std::vector<std::string>>();
    auto dropDown = std::make_shared<std::vector<std::string>>();
    Steps steps(30000);
    on->TypeAddress(steps, folder);
    steps.Then(
        "the folder", [&] { return on->ShowsFolder(folder, {"a.jpg"}); }, [&] { return on->ClickOnListBackground(); });
    // The sorts the View menu offers for the list's columns.
    steps.PickMenu(browser->menuBar(), {QStringLiteral("檢視"), QStringLiteral("排序方式")});
    steps.Then(
        "the View menu's sorts",
        [viewMenu] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu->title().contains(QStringLiteral("排序方式")) && ReadPopup(*viewMenu);
        },
        [] { return apptest::Keys("Escape Escape Escape"); });
    steps.Then("the menus closed", [] { return QApplication::activePopupWidget() == nullptr; });
    steps.Then(
        "no selection", [this] { return browser->GetTaskPane()->GetCurrentStateId() > 0; },
        [&] { return on->ClickOnListBackground(); });
    OpenTaskDropDown(steps, "VIEW_SORTMENU", dropDown);
    ASSERT_TRUE(steps.Run());
    ASSERT_FALSE(viewMenu->empty());
    EXPECT_EQ(*dropDown, *viewMenu) << "the same sorts, named after the same columns";
}

TEST_F(BrowserPaneFieldsOnScreenRun, DISABLED_FilmstripBar)
{
    const std::string folder = Pictures("trip", {"a.jpg"});
    Start();
    OpenBrowser();
    auto bar = [this]() -> CLumvexToolBar* {
        CBrowserFileListController* list = browser->GetFileListController();
        CViewPane2* pane = list ? list->GetViewPane() : nullptr;
        return pane ? pane->GetToolBar() : nullptr;
    };
    auto button = [bar](UINT id) -> QToolButton* {
        for (QAction* action : bar()->actions())
            if (!action->isSeparator() && action->data().toUInt() == id)
                return qobject_cast<QToolButton*>(bar()->widgetForAction(action));
        return nullptr;
    };
    auto editors = std::make_shared<std::vector<std::string>>();
    Steps steps(30000);
    SelectPicture(steps, folder, "a.jpg");
    steps.PickMenu(browser->menuBar(), {QStringLiteral("檢視"), QStringLiteral("電影膠片")});
    steps.Then(
        "the filmstrip's bar",
        [&] { return bar() && apptest::Shown(bar()) && button(2138) && apptest::Shown(button(2138)); },
        [&] {
            QToolButton* edit = button(2138);
            return ClickOn(edit, QPoint(edit->width() - 4, edit->height() / 2));
        });
    steps.Then(
        "the editors", [editors] { return ReadPopup(*editors); }, [] { return apptest::Keys("Escape"); });
    ASSERT_TRUE(steps.Run());
    for (UINT id : {2156u, 2155u})
        EXPECT_TRUE(button(id) && button(id)->isVisible()) << "rotate button " << id;
    EXPECT_FALSE(editors->empty()) << "the picture's editors";
}

TEST_F(BrowserPaneFieldsOnScreenRun, DISABLED_CategoryMarks)
{
    const std::string folder = Pictures("trip", {"a.jpg"});
    StartWithCatalogue();
    OpenBrowser();
    auto chosen = std::make_shared<QString>();
    auto marked = [this, chosen]() -> QStandardItem* {
        CCategoryTreeCtrl* tree = browser->GetCategoryPane()->GetTree();
        for (const auto& [command, category] : browser->CategoryCommands())
            if (tree && QString::fromStdString(category.GetName()) == *chosen)
                if (QStandardItem* item = tree->FindNodeItem(
                        tree->GetTree()->FindNodeByID(tree->GetTree()->GetRoot(), category.GetID(), true)))
                    return tree->AssignmentGlyph(item) == 1 ? item : nullptr;
        return nullptr;
    };
    Steps steps(40000);
    SelectPicture(steps, folder, "a.jpg");
    steps.PickMenu(browser->menuBar(), {QStringLiteral("編輯"), QStringLiteral("設定類別")});
    steps.Then(
        "a category",
        [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu->windowHandle() && menu->windowHandle()->isExposed() &&
                   menu->title().contains(QStringLiteral("設定類別"));
        },
        [chosen] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && !action->menu() && action->data().toUInt() >= 6200 &&
                    action->data().toUInt() < 6699) {
                    *chosen = apptest::ReadText(action->text());
                    return ClickOn(menu, menu->actionGeometry(action).center());
                }
            return false;
        });
    on->ShowPane(steps, browser->GetCategoryPane(), QStringLiteral("組織"));
    steps.Then("the category marked", [&] { return marked() != nullptr; });
    ASSERT_TRUE(steps.Run());
    uitest::RunUntilDrawn();
    CCategoryTreeCtrl* tree = browser->GetCategoryPane()->GetTree();
    QStandardItem* item = marked();
    ASSERT_NE(item, nullptr);
    tree->scrollTo(item->index());
    uitest::RunUntilDrawn();
    const QRect cell = tree->visualRect(item->index());
    const QImage drawn = tree->viewport()->grab(QRect(cell.left(), cell.top(), 16, cell.height())).toImage();
    bool green = false;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor c = drawn.pixelColor(x, y);
            green = green || (c.green() > 110 && c.red() < 60 && c.blue() < 60);
        }
    EXPECT_TRUE(green) << "the category's mark is drawn";
}

TEST_F(BrowserPaneFieldsOnScreenRun, DISABLED_StatusBarName)
{
    const std::string folder = Pictures("trip", {"img_1.jpg"});
    Start();
    OpenBrowser();
    Steps steps(30000);
    SelectPicture(steps, folder, "img_1.jpg");
    auto pane = std::make_shared<QLabel*>(nullptr);
    steps.Then("the name in the status bar", [&, pane] {
        for (QLabel* label : browser->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("img_1.jpg") && qobject_cast<QStatusBar*>(label->parentWidget()) &&
                label->isVisible())
                *pane = label;
        return *pane != nullptr;
    });
    ASSERT_TRUE(steps.Run());
    uitest::RunUntilDrawn();
    QLabel* label = *pane;
    EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
        << "the room for the name beside the icon";
}

TEST_F(BrowserPaneFieldsOnScreenRun, DISABLED_RatingUnderTheMouse)
{
    const std::string folder = Pictures("trip", {"a.jpg"});
    StartWithCatalogue();
    OpenBrowser();
    Steps steps(40000);
    SelectPicture(steps, folder, "a.jpg");
    auto rating = [this] { return browser->GetPropertiesPane()->GetDatabasePage()->Rating(); };
    // The mouse over the fifth star, on its way elsewhere.
    auto overTheFifthStar = [&] {
        const QPoint at = rating()->mapToGlobal(QPoint(4 * 16 + 8, CRatingPopup::kHeight / 2));
        std::vector<std::string> arguments{"xdotool"};
        for (std::string& argument : apptest::MouseTo(at))
            arguments.push_back(std::move(argument));
        return arguments.size() == 1 || testsupport::RunToolAnswer(arguments).status == 0;
    };
    steps.Then(
        "the properties pane", [] { return true; }, [&] { return apptest::PressKeys(browser, "ctrl+k"); });
    steps.Then(
        "the rating field",
        [&] {
            CPropsDatabaseDlg* page = browser->GetPropertiesPane()->GetDatabasePage();
            return page && page->CurrentRequest() > 0 && apptest::Shown(rating()) && rating()->isEnabled();
        },
        [&] { return overTheFifthStar(); });
    // The pane may still be settling where the mouse went first.
    steps.Then("the mouse over the field", [&] {
        if (rating()->underMouse())
            return true;
        overTheFifthStar();
        return false;
    });
    steps.Then("a round after", [] { return true; });
    ASSERT_TRUE(steps.Run());
    uitest::RunPending();
    EXPECT_EQ(rating()->GetHoverValue(), 0) << "the picture has no rating";
    EXPECT_EQ(rating()->GetValue(), 0);
}

TEST_F(BrowserPaneFieldsOnScreenRun, DISABLED_TaskPaneSetCategory)
{
    const std::string folder = Pictures("trip", {"a.jpg"});
    StartWithCatalogue();
    OpenBrowser();
    Steps steps(40000);
    SelectPicture(steps, folder, "a.jpg");
    auto texts = std::make_shared<std::vector<std::string>>();
    OpenTaskDropDown(steps, "ADD_TO_CAT", texts);
    ASSERT_TRUE(steps.Run());
    std::vector<std::string> categories;
    for (const auto& [command, category] : browser->CategoryCommands())
        categories.push_back(category.GetName());
    ASSERT_FALSE(categories.empty()) << "the drop-down was built from the catalogue";
    EXPECT_EQ(std::count(texts->begin(), texts->end(), "(類別)"), 0) << "no placeholder to choose";
    // The top categories show in the drop-down itself, the others in their sub-menus.
    const auto listed = std::count_if(categories.begin(), categories.end(), [&](const std::string& name) {
        return std::find(texts->begin(), texts->end(), name) != texts->end();
    });
    EXPECT_GT(listed, 0);
}

} // namespace

} // namespace browser_pane_fields_on_screen_test
