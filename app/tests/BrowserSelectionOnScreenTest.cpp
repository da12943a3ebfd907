// What the browser acts on after the user's file operations and catalogue commands, on a real X
// server through the keys and the menus: a picture pasted into another folder keeps the file
// list's focus, so Delete asks about the copy and not about the folder; rebuilding the
// thumbnails of pictures picked at the end of a long list gives each of them its stored
// thumbnails back; a picture's context menu offers cut, copy and delete, and a folder clicked in
// the Folders tree is copied as a folder; a picture dragged with the right button onto a folder
// offers the drop menu at the mouse, and so does a folder dragged so in the Folders tree.
// Skipped where Xvfb or xdotool is missing.

#include "AppTestSupport.h"
#include "BrowserSteps.h"
#include "OnScreenSteps.h"

#include "browser/BrowserJobs.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "imaging/SharedDib.h"
#include "testsupport/OnScreenCase.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace browser_selection_on_screen_test {

namespace {

namespace fs = std::filesystem;
using apptest::Keys;
using apptest::PressKeys;
using apptest::Steps;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// Runs the case of that name below on an X server of its own.
void RunCase(const char* name)
{
    testsupport::RunOnScreenCase({.filter = std::string("BrowserSelectionOnScreenRun.DISABLED_") + name,
                                  .width = kScreenWidth,
                                  .height = kScreenHeight,
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

TEST(BrowserSelectionOnScreen, APasteKeepsTheFileListsFocus)
{
    RunCase("PasteThenDelete");
}

TEST(BrowserSelectionOnScreen, APicturesContextMenuOffersCutCopyAndDelete)
{
    RunCase("ContextMenuOfAPicture");
}

TEST(BrowserSelectionOnScreen, AFolderClickedInTheTreeIsCopiedAsAFolder)
{
    RunCase("CopyAFolderFromTheTree");
}

TEST(BrowserSelectionOnScreen, ARightButtonDragOffersTheDropMenuAtTheMouse)
{
    RunCase("RightDragOntoAFolder");
}

TEST(BrowserSelectionOnScreen, ARightButtonDragInTheFoldersTreeOffersTheDropMenu)
{
    RunCase("RightDragInTheTree");
}

TEST(BrowserSelectionOnScreen, RebuildingTheThumbnailsOfAScrolledListKeepsEveryOne)
{
    RunCase("RebuildThumbnailsAtTheListsEnd");
}

// Run by the cases above on their X server.
class BrowserSelectionOnScreenRun : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(std::getenv("LUMVEX_SCREENSHOT")) << "run by BrowserSelectionOnScreen";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        home = std::getenv("HOME");
        fs::create_directories(home / "Pictures");
    }
    // Small pictures of the names in a folder of the home; the folder's path.
    std::string Pictures(const std::string& folder, const std::vector<std::string>& names) const
    {
        const fs::path path = home / folder;
        fs::create_directories(path);
        for (const std::string& name : names) {
            QImage image(48, 36, QImage::Format_RGB32);
            image.fill(QColor(30 + static_cast<int>(name.size()) * 7, 120, 200));
            EXPECT_TRUE(image.save(QString::fromStdString((path / name).string()), "JPEG"));
        }
        return path.string();
    }
    void OpenBrowser(int width, int height)
    {
        browser = app->OpenBrowser(nullptr);
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(uitest::RunUntil([&] { return browser->isVisible(); }, 10000));
        browser->resize(width, height);
        browser->move(10, 10);
        uitest::RunUntilDrawn();
        on = std::make_unique<apptest::BrowserSteps>(browser);
    }
    // The middle of the list's item of that name, on the screen.
    QPoint ItemCentre(const std::string& name) const
    {
        FileListControl* list = apptest::HostedList(*browser);
        CDirRefTable entries;
        browser->GetCurrentList()->GetEntries(entries, true);
        for (int i = 0; list && i < entries.GetCount(); ++i) {
            RECT bounds{};
            if (entries[i]->GetTitle() == name && list->GetItemBounds(i, &bounds))
                return list->CurrentView()->viewport()->mapToGlobal(
                    QPoint((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2));
        }
        return {};
    }
    bool Selected(const std::vector<std::string>& names) const
    {
        CDirRefTable entries;
        browser->GetCurrentList()->GetEntries(entries, false);
        std::vector<std::string> selected;
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            selected.push_back(entries[i]->GetTitle());
        std::sort(selected.begin(), selected.end());
        return selected == names;
    }

    fs::path home;
    CBrowser* browser = nullptr;
    std::unique_ptr<apptest::BrowserSteps> on;
};

TEST_F(BrowserSelectionOnScreenRun, DISABLED_PasteThenDelete)
{
    const std::string from = Pictures("from", {"a.jpg"});
    const std::string trip = Pictures("trip", {"b.jpg"});
    Start();
    OpenBrowser(kScreenWidth - 40, kScreenHeight - 60);
    Steps steps(40000);
    on->TypeAddress(steps, from);
    steps.Then(
        "the first folder", [&] { return on->ShowsFolder(from, {"a.jpg"}); },
        [&] { return on->ClickPicture("a.jpg"); });
    steps.Then(
        "the picture selected", [&] { return Selected({"a.jpg"}); }, [&] { return PressKeys(browser, "ctrl+c"); });
    on->TypeAddress(steps, trip);
    steps.Then(
        "the folder trip", [&] { return on->ShowsFolder(trip, {"b.jpg"}); },
        [&] { return on->ClickOnListBackground(); });
    steps.Then(
        "the file list's focus", [&] { return apptest::ListHasFocus(*browser); },
        [&] { return PressKeys(browser, "ctrl+v"); });
    steps.Then("the copy listed and selected", [&] {
        return browser->isEnabled() && on->Shows({"a.jpg", "b.jpg"}) && Selected({"a.jpg"});
    });
    steps.Then(
        "the file list's focus after the paste", [&] { return apptest::ListHasFocus(*browser); },
        [] { return Keys("Delete"); });
    steps.Then("the question about the copy", [&] { return !messageBoxes.empty(); });
    ASSERT_TRUE(steps.Run());
    EXPECT_TRUE(fs::exists(fs::path(trip) / "a.jpg"));
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_NE(messageBoxes[0].find("a.jpg"), std::string::npos) << messageBoxes[0];
    EXPECT_EQ(messageBoxes[0].find("trip"), std::string::npos) << messageBoxes[0];
}

TEST_F(BrowserSelectionOnScreenRun, DISABLED_ContextMenuOfAPicture)
{
    const std::string trip = Pictures("trip", {"a.jpg"});
    Start();
    OpenBrowser(kScreenWidth - 40, kScreenHeight - 60);
    auto texts = std::make_shared<std::vector<std::string>>();
    Steps steps(30000);
    on->TypeAddress(steps, trip);
    steps.Then(
        "the folder trip", [&] { return on->ShowsFolder(trip, {"a.jpg"}); }, [&] { return on->ClickPicture("a.jpg"); });
    steps.Then(
        "the picture selected", [&] { return Selected({"a.jpg"}); },
        [&] {
            FileListControl* list = apptest::HostedList(*browser);
            RECT bounds{};
            if (!list || !list->GetItemBounds(0, &bounds))
                return false;
            return apptest::ClickOn(list->CurrentView()->viewport(),
                                    QPoint((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2), 3);
        });
    steps.Then(
        "the context menu",
        [texts] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->windowHandle() || !menu->windowHandle()->isExposed())
                return false;
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && action->isVisible())
                    texts->push_back(apptest::ReadText(action->text()).toStdString());
            return true;
        },
        [] { return Keys("Escape"); });
    steps.Then("the menu closed", [] { return QApplication::activePopupWidget() == nullptr; });
    ASSERT_TRUE(steps.Run());
    for (const char* item : {"剪下", "複製", "刪除", "新增至選圖櫃", "加入我的最愛"})
        EXPECT_NE(std::find(texts->begin(), texts->end(), item), texts->end()) << item;
}

TEST_F(BrowserSelectionOnScreenRun, DISABLED_CopyAFolderFromTheTree)
{
    const std::string trip = Pictures("trip", {"a.jpg"});
    Start();
    OpenBrowser(kScreenWidth - 40, kScreenHeight - 60);
    Steps steps(40000);
    on->TypeAddress(steps, trip);
    steps.Then("the folder trip", [&] { return on->ShowsFolder(trip, {"a.jpg"}); });
    on->ClickFolderInTree(steps, trip, "to copy");
    steps.Then("the tree's focus", [&] { return browser->GetFocusedPaneKind() == kFolderPane; });
    steps.PickMenu(browser->menuBar(), {QStringLiteral("編輯"), QStringLiteral("複製")});
    steps.Then("the folder on the clipboard", [] {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        return data && data->hasUrls();
    });
    ASSERT_TRUE(steps.Run());
    const QList<QUrl> urls = QApplication::clipboard()->mimeData()->urls();
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(urls[0].toLocalFile().toStdString(), trip);
}

TEST_F(BrowserSelectionOnScreenRun, DISABLED_RightDragOntoAFolder)
{
    const std::string trip = Pictures("trip", {"a.jpg"});
    const std::string inner = Pictures("trip/inner", {});
    Start();
    OpenBrowser(kScreenWidth - 40, kScreenHeight - 60);
    auto xdotool = [](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        return testsupport::RunToolAnswer(arguments).status == 0;
    };
    auto moveTo = [&](const QPoint& at) {
        return xdotool({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())});
    };
    auto menuAt = std::make_shared<QPoint>();
    Steps steps(40000);
    on->TypeAddress(steps, trip);
    steps.Then(
        "the folder trip",
        [&] {
            return on->ShowsFolder(trip, {"a.jpg", "inner"});
        },
        [&] {
            return moveTo(ItemCentre("a.jpg")) && xdotool({"mousedown", "3"});
        });
    steps.Then(
        "the picture held", [&] { return Selected({"a.jpg"}); },
        [&] { return moveTo(ItemCentre("a.jpg") + QPoint(12, 12)); });
    steps.Then(
        "the drag begun", [] { return true; }, [&] { return moveTo(ItemCentre("inner") + QPoint(-4, 0)); });
    steps.Then(
        "over the folder", [] { return true; },
        [&] {
            return moveTo(ItemCentre("inner")) && xdotool({"mouseup", "3"});
        });
    steps.Then(
        "the drop menu",
        [menuAt] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->windowHandle() || !menu->windowHandle()->isExposed())
                return false;
            *menuAt = menu->geometry().topLeft();
            return true;
        },
        [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (QAction* action : menu->actions())
                if (apptest::ReadText(action->text()) == QStringLiteral("複製到這裡"))
                    return apptest::ClickOn(menu, menu->actionGeometry(action).center());
            return false;
        });
    steps.Then("the copy in the folder", [&] { return fs::exists(fs::path(inner) / "a.jpg"); });
    ASSERT_TRUE(steps.Run());
    EXPECT_TRUE(fs::exists(fs::path(trip) / "a.jpg"));
    EXPECT_LE((*menuAt - ItemCentre("inner")).manhattanLength(), 40) << "the menu opens at the mouse";
}

TEST_F(BrowserSelectionOnScreenRun, DISABLED_RightDragInTheTree)
{
    const std::string trip = Pictures("trip", {"a.jpg"});
    const std::string box = Pictures("box", {"b.jpg"});
    Start();
    OpenBrowser(kScreenWidth - 40, kScreenHeight - 60);
    auto xdotool = [](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        return testsupport::RunToolAnswer(arguments).status == 0;
    };
    auto moveTo = [&](const QPoint& at) {
        return xdotool({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())});
    };
    auto onTree = [this](const std::string& folder) {
        CFolderTreeCtrl* tree = browser->GetFolderPane()->GetTree();
        QStandardItem* item = tree ? apptest::FindFolder(*tree, tree->Model().invisibleRootItem(), folder) : nullptr;
        return item ? tree->viewport()->mapToGlobal(apptest::OnLabel(tree, item)) : QPoint();
    };
    Steps steps(40000);
    on->TypeAddress(steps, trip);
    steps.Then("the folder trip", [&] { return on->ShowsFolder(trip, {"a.jpg"}); });
    on->ShowPane(steps, browser->GetFolderPane(), QStringLiteral("資料夾"));
    on->WidenPanes(steps);
    steps.Then(
        "both folders in the tree", [&] { return !onTree(trip).isNull() && !onTree(box).isNull(); },
        [&] {
            return moveTo(onTree(box)) && xdotool({"mousedown", "3"});
        });
    steps.Then(
        "the folder held", [] { return true; }, [&] { return moveTo(onTree(box) + QPoint(12, 6)); });
    steps.Then(
        "the drag begun", [] { return true; }, [&] { return moveTo(onTree(trip) + QPoint(-4, 0)); });
    steps.Then(
        "over trip", [] { return true; },
        [&] {
            return moveTo(onTree(trip)) && xdotool({"mouseup", "3"});
        });
    steps.Then(
        "the drop menu",
        [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu->windowHandle() && menu->windowHandle()->isExposed();
        },
        [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (QAction* action : menu->actions())
                if (apptest::ReadText(action->text()) == QStringLiteral("複製到這裡"))
                    return apptest::ClickOn(menu, menu->actionGeometry(action).center());
            return false;
        });
    steps.Then("the copy in trip", [&] { return fs::exists(fs::path(trip) / "box" / "b.jpg"); });
    ASSERT_TRUE(steps.Run());
    EXPECT_TRUE(fs::exists(fs::path(box) / "b.jpg"));
}

TEST_F(BrowserSelectionOnScreenRun, DISABLED_RebuildThumbnailsAtTheListsEnd)
{
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("p" + std::to_string(100 + i) + ".jpg");
    const std::string folder = Pictures("Holiday", names);
    StartWithCatalogue();
    // A short window: the end of the list lies far below its first rows.
    OpenBrowser(kScreenWidth - 40, 420);
    auto* context = dynamic_cast<DataManager::CDataManagerContext*>(browser->GetDataContext());
    ASSERT_NE(context, nullptr);
    const std::vector<std::string> picked(names.end() - 3, names.end());
    auto storedThumbnails = [&] {
        int stored = 0;
        for (const std::string& name : picked) {
            DirEntryRefCountPtr entry = context->GetEntry(folder + "/" + name);
            SharedDib* thumbnail = nullptr;
            if (entry && entry->GetAssetID(2) != 0 && context->GetDBFSAccess() &&
                context->GetDBFSAccess()->GetThumbnail(entry->GetAssetID(2), &thumbnail, true) && thumbnail) {
                thumbnail->Release();
                ++stored;
            }
        }
        return stored;
    };

    Steps steps(90000);
    on->TypeAddress(steps, folder);
    steps.Then("the folder's pictures", [&] { return on->ShowsFolder(folder, names); });
    on->CatalogueFolder(steps, folder);
    steps.Then(
        "the catalogue's thumbnails", [&] { return storedThumbnails() == 3; },
        [&] { return on->ClickOnListBackground(); });
    steps.Then(
        "the file list's focus", [&] { return apptest::ListHasFocus(*browser); },
        [&] { return PressKeys(browser, "End shift+Left shift+Left"); });
    steps.Then("the last three pictures selected", [&] { return Selected(picked); });
    steps.PickMenu(browser->menuBar(), {QStringLiteral("資料庫"), QStringLiteral("重建縮圖")});
    // The command runs as the menu closes.
    steps.Then("the menu closed", [] { return QApplication::activePopupWidget() == nullptr; });
    steps.Then("the rebuilt thumbnails", [&] {
        IBrowserJobs* jobs = browser->GetJobs();
        return jobs && !jobs->HasRunningJob() && storedThumbnails() == 3;
    });
    ASSERT_TRUE(steps.Run());
    EXPECT_EQ(messageBoxes, std::vector<std::string>{});
}

} // namespace

} // namespace browser_selection_on_screen_test
