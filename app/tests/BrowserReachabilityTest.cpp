// Every command the browser frame handles is within the user's reach: its menus, keys and
// bars, the task pane's states and fixed buttons, and the context menus of the file list, the
// image basket, the bars and the folder tree, built as the program builds them. A handled
// command that no place reaches is named with the place outside the frame that reaches it, or
// the check fails. Each reachable command is then run as a user runs it, through its item or
// key, over a folder of two pictures, and must show a window, ask, or change something that can
// be seen, unless the table says why it may end quietly there. The commands that the Database,
// Create and Tools menus, the task pane and the folder tree were missing must open their
// windows.

#include "AppTestSupport.h"

#include "BrowserListSupport.h"
#include "browser/BrowserFrameIds.h"
#include "browser/BrowserPanes.h"
#include "browser/panes/PropertyDialog.h"
#include "browser/taskpane/StateManager.h"
#include "browser/taskpane/TaskButtons.h"
#include "browser/taskpane/TaskPane.h"
#include "browser/trees/CategoryTreeCtrl.h"
#include "browser/trees/FolderTreeCtrl.h"
#include "core/ProgramHelp.h"
#include "model/Category.h"
#include "model/DataManagerContext.h"
#include "platform/service/testing/FakeServices.h"
#include "sharing/ShareNames.h"
#include "testsupport/OpenerStub.h"
#include "testsupport/Reachability.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Handled here for places outside the frame's own menus, keys, bars and task pane, or filled
// into a menu only as it opens, from what is installed and catalogued.
const std::vector<reach::Elsewhere> kElsewhere = {
    {2066, 2066, "Create menu: the Orvendi Mobile album, taken out while its command plug-in is missing"},
    {2072, 2073, "File › Send and Tools: Orvendi and find duplicates, taken out while their plug-ins are missing"},
    {2397, 2397, "File › Send: the television recorder, taken out while its command plug-in is missing"},
    {2097, 2101, "the Organise pane's own menus (match all or any, sub-categories, options, empty)"},
    {2376, 2376, "a tool-bar placeholder: no effect"},
    {2157, 2157,
     "up one level from the file list: no menu text or key carries it; Backspace (2022) goes up the same way"},
    {2391, 2391, "the sharing placeholder: a menu puts the sharing commands in its place as it opens"},
    {2438, 2456, "the selective-browsing pane's scope menus"},
    {2548, 2620, "the items of command and pane plug-ins, added to the Create and Tools menus as they open"},
    {2423, 2423, "the sort menus: the user's own sort field, added as they open when the options name one"},
    {2621, 2671, "the sort menus: one item per details column, as they open"},
    {2679, 2850, "Tools › Plug-ins › help: one item per plug-in of each family, as the menu opens"},
    {2851, 2861, "the sharing sub-menus, offered with a sharing server installed"},
    {6200, 6698, "the set-category menus: one item per category, as they open"},
    {25000, 29999, "the synchronise and import menus (projects, devices) and categories past the 499th"},
    {33000, 33999, "Tools › open in an editor: one item per configured editor, as the menu opens"},
};

void AddBrowserPlaces(reach::CommandPlaces& places, CBrowser& browser, std::vector<std::unique_ptr<QMenu>>& keep)
{
    places.AddMenuBar(browser);
    places.AddToolBars(browser);
    places.AddShortcuts(browser);
    places.AddMenuResource(browser, IDR_BROWSER_LIST_MENU, "file list");
    places.AddMenuResource(browser, IDR_BROWSER_BASKET_MENU, "image basket");
    places.AddMenuResource(browser, IDR_BROWSER_BARS_MENU, "bars");
    if (CStateManager* states = browser.GetTaskPane()->GetStateManager()) {
        for (int i = 0; i < states->GetStateCount(); ++i) {
            CLumvexState* state = states->GetState(i);
            for (CLumvexCommand* command : state->VisibleCommands()) {
                const std::string where = "task pane " + state->GetName() + " " + command->name;
                if (command->button->GetCommandId() != 0)
                    places.Add(command->button->GetCommandId(), where);
                if (const SubMenuRef* sub = command->button->GetSubMenu(); sub && !sub->IsEmpty()) {
                    auto menu = std::make_unique<QMenu>();
                    browser.FillMenu(menu.get(), sub->table, sub->index);
                    places.AddMenu(*menu, where, &browser);
                    keep.push_back(std::move(menu));
                }
            }
        }
    }
    if (CMyTaskList* right = browser.GetTaskPane()->GetRightList(); right && right->GetCurrentState())
        for (CLumvexCommand* command : right->GetCurrentState()->VisibleCommands())
            places.Add(command->button->GetCommandId(), "task pane, right-hand list");
    if (CFolderTreeCtrl* tree = browser.GetFolderPane() ? browser.GetFolderPane()->GetTree() : nullptr) {
        if (CBaseTreeCtrl::Item item = tree->GetCaretItem()) {
            auto menu = std::make_unique<QMenu>();
            tree->FillContextMenu(item, *menu);
            tree->LetFramePrepare(*menu);
            places.AddMenu(*menu, "folder tree", &browser);
            keep.push_back(std::move(menu));
        }
    }
}

class BrowserReachability : public apptest::AppFixture {};

TEST_F(BrowserReachability, EveryHandledCommandHasAPlace)
{
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    reach::CommandPlaces places;
    std::vector<std::unique_ptr<QMenu>> keep;
    AddBrowserPlaces(places, *browser, keep);
    EXPECT_EQ(reach::UnreachedCommands(browser->Commands(), places, kElsewhere), "");
}

// Two small pictures; the first carries EXIF data (a camera's make and the time it was taken),
// as the EXIF tools ask.
void WritePictures(const testsupport::TempDir& folder)
{
    const Qt::GlobalColor colours[] = {Qt::darkCyan, Qt::darkRed};
    for (int i = 0; i < 2; ++i) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colours[i]);
        ASSERT_TRUE(image.save(QString::fromStdString(folder.file("p" + std::to_string(i) + ".jpg")), "JPEG"));
    }
    EXPECT_EQ(testsupport::RunToolAnswer({"exiftool", "-q", "-overwrite_original", "-Make=Lumvex",
                                          "-DateTimeOriginal=2004:05:06 07:08:09", folder.file("p0.jpg")})
                  .status,
              0);
}

// The list's item of that name (commands before may have added a folder or a copy that
// sorts first); 0 when there is none.
int ItemNamed(IBrowserList& list, const std::string& name)
{
    CDirRefTable all;
    list.GetEntries(all, true);
    for (std::int32_t i = 0; i < all.GetCount(); ++i)
        if (all[i]->GetName() == name)
            return i;
    return 0;
}

// The first picture alone selected, clicked as a user clicks it; a click on the focused item
// of a list whose selection was cleared leaves it unselected, so the list then selects it.
void SelectFirstPicture(CBrowser& browser, IBrowserList& list)
{
    const int item = ItemNamed(list, "p0.jpg");
    apptest::ClickListItem(browser, item, false);
    uitest::RunPending();
    CDirRefTable all, selected;
    list.GetEntries(all, true);
    list.GetEntries(selected, false);
    if (item < all.GetCount() && (selected.GetCount() != 1 || selected[0].Get() != all[item].Get()))
        list.SelectItemsByKey({static_cast<int>(all[item]->GetSerial())});
    uitest::RunPending();
}

// A value of the desktop's settings, where the wallpaper commands keep the picture they set.
std::string DesktopValue(const char* name)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, "Control Panel\\desktop");
    std::unique_ptr<char[]> text(key.ReadString(name));
    return text ? std::string(text.get()) : std::string();
}

std::string DesktopState()
{
    return "wallpaper " + DesktopValue("Wallpaper") + " tile " + DesktopValue("TileWallpaper") + " style " +
           DesktopValue("WallpaperStyle");
}

void UncategorizeSelection(CBrowser& browser)
{
    CDirRefTable selected;
    browser.GetCurrentList()->GetEntries(selected, false);
    if (CCategoryManager* categories = browser.GetDataContext()->GetCategoryManager())
        categories->UncategorizeEntries(&selected);
}

// Commands that end quietly or stay greyed over the fixture (two one-page pictures without
// audio, the first selected, the file list focused, the folder pane shown), and why.
const std::map<UINT, const char*> kQuietOrGreyed = {
    {2003, "the properties pane's bar button: only the layout is recalculated"},
    {2008, "thumbnails: the list already shows thumbnails"},
    {2021, "forward: nothing to go forward to"},
    {2056, "rebuild thumbnails: the pictures have not changed, so their new thumbnails look the same"},
    {2064, "go to file: greyed while the list browses the picture's own folder and it is no shortcut"},
    {2069, "HTML album: no command plug-in registers it here, and an id without one does nothing"},
    {2070, "archive: no command plug-in registers it here, and an id without one does nothing"},
    {2071, "e-mail: no command plug-in registers it here, and an id without one does nothing"},
    {2083, "new category: the Organise pane's tree starts it, and that pane is hidden here"},
    {2086, "remove the category: greyed while the Organise pane does not hold the focus"},
    {2105, "paste: the clipboard holds no files"},
    {2120, "preview size: the preview pane is hidden and the list shows no preview of its own"},
    {2121, "preview size: the preview pane is hidden and the list shows no preview of its own"},
    {2122, "preview size: the preview pane is hidden and the list shows no preview of its own"},
    {2123, "preview size: the preview pane is hidden and the list shows no preview of its own"},
    {2124, "preview size: the preview pane is hidden and the list shows no preview of its own"},
    {2139, "browse: greyed with a picture selected (it browses into one selected folder)"},
    {2146, "year view: the calendar shows its year view already"},
    {2154, "previous picture: the first is focused"},
    {2171, "the audio key: the pictures have no audio note"},
    {2182, "custom sort: greyed, the folder has no custom order"},
    {2183, "delete the custom order: the folder has none"},
    {2189, "stop the audio note: none plays"},
    {2190, "edit the audio note: the pictures have none"},
    {2191, "delete the audio note: the pictures have none"},
    {2383, "remove from the image basket: greyed while the basket does not hold the focus"},
    {2851, "share: greyed with a picture selected (it shares one selected folder)"},
    {2852, "tell a friend: the selection is no shared folder"},
    {2853, "share properties: the selection is no shared folder"},
    {2857, "the sharing server: none is installed here"},
    {2861, "my web page: the selection is no shared folder"},
    {2398, "refresh the file list: the folder has not changed, so it lists the same files again"},
    {2401, "ascending: the list sorts ascending already"},
    {2413, "the device detector: the program it starts is not one this suite builds"},
    {2430, "fit the columns: the list shows thumbnails, which have no columns"},
    {2491, "play the audio note: the pictures have none"},
    {2543, "edit sync projects: greyed, the catalogue holds none"},
    {2546, "exclude from the catalogue: greyed with a picture selected (it excludes folders)"},
    {2621, "sort by name: the list sorts by name already"},
    {2626, "sort by caption: neither picture has a caption, so the order stays"},
    {2863, "edit device synchronisation: greyed, the catalogue holds none"},
};

// Besides the Help menu's items: the file list generator's page, open and edit with the
// desktop's program.
const std::set<UINT> kHandsToTheDesktop = {2048, 2185, 2186};

// The help items of the plug-ins found beside the program (Tools › Plug-ins): a plug-in
// without a help entry says so in a message, and must. The decoders and command plug-ins built
// on the decoder skeleton open the help file beside their module or say in a box of their own
// that it cannot be shown; the other plug-ins' help may end quietly.
bool PlugInHelpItem(UINT id)
{
    return (id >= 2679 && id <= 2710) || (id >= 2761 && id <= 2790);
}

// Not run here, and why.
const std::map<UINT, const char*> kNotRun = {
    {2030, "exit: closes the window"},
};

TEST_F(BrowserReachability, EveryReachableCommandDoesSomething)
{
    std::vector<int> helpTopics;
    ProgramHelpOpener previousHelp = SetProgramHelpOpener([&helpTopics](int topic) {
        helpTopics.push_back(topic);
        return LONG(0);
    });
    testsupport::OpenerStub opener;
    testsupport::TempDir folder("lumvex-reach");
    WritePictures(folder);
    StartWithCatalogue();
    QPointer<CBrowser> browser = OpenBrowserOn(folder.path(), 1000, 700, {ID_PANE_FOLDERS});
    ASSERT_FALSE(browser.isNull());
    IBrowserList* list = browser->GetCurrentList();
    ASSERT_TRUE(uitest::RunUntil([&] { return list->GetItemCount() == 2; }, 10000));
    reach::CommandPlaces places;
    std::vector<std::unique_ptr<QMenu>> keep;
    AddBrowserPlaces(places, *browser, keep);

    // Besides the frame: the help and pages opened, the windows, the dialogs the application's
    // stand-ins record, and the list as the user sees it (its items in order, the selected ones,
    // their ratings and categories).
    auto state = [&] {
        std::string text =
            "help " + std::to_string(helpTopics.size()) + " opened " + std::to_string(opener.Opened().size()) +
            " windows " + std::to_string(QApplication::topLevelWidgets().size()) + " capture settings " +
            std::to_string(captureDialogsRun.size()) + " printed " + std::to_string(printDialogsUsed.size());
        // The desktop's picture as the program last set it, and the page each tabbed pane shows.
        text += "\n" + DesktopState();
        if (browser)
            for (QWidget* widget : browser->findChildren<QWidget*>())
                if (auto* tabs = dynamic_cast<CPropertyTabCtrl*>(widget))
                    text += "\npage " + std::to_string(tabs->GetSelectedIndex()) + " of " +
                            std::to_string(tabs->GetTabCount());
        if (IBrowserList* shown = browser ? browser->GetCurrentList() : nullptr) {
            CDirRefTable all, selected;
            shown->GetEntries(all, true);
            shown->GetEntries(selected, false);
            for (std::int32_t i = 0; i < all.GetCount(); ++i) {
                bool chosen = false;
                for (std::int32_t j = 0; j < selected.GetCount(); ++j)
                    chosen |= selected[j].Get() == all[i].Get();
                text += "\nitem " + all[i]->GetName() + (chosen ? " selected" : "") + " rating " +
                        std::to_string(all[i]->GetRating(kLoadCacheOnly)) + " in a category " +
                        std::to_string(all[i]->IsInCategory(true));
            }
        }
        return text;
    };
    const std::string leaf = std::filesystem::path(folder.path()).filename().string();
    std::string silent;
    for (UINT id : places.Ids()) {
        if (kNotRun.count(id))
            continue;
        ASSERT_FALSE(browser.isNull()) << "closed by " << id;
        // Each command starts in the fixture's folder (going up a level or browsing leaves it).
        list = browser->GetCurrentList();
        if (browser->windowTitle().toStdString().find(leaf) == std::string::npos) {
            browser->NavigateToPath(folder.path().c_str());
            uitest::RunUntil([&] { return browser->windowTitle().toStdString().find(leaf) != std::string::npos; },
                             5000);
            uitest::RunUntil([&] { return list->GetItemCount() >= 2; }, 5000);
        }
        // The user works in the browser: its window is the active one again once the last
        // command's windows have closed, with the first picture clicked in the list.
        browser->activateWindow();
        uitest::RunUntil([&] { return QApplication::activeWindow() == browser; }, 2000);
        list->FocusList();
        SelectFirstPicture(*browser, *list);
        // A task-pane button runs the frame's command; the command runs from its first place
        // (the folder tree's menu runs its items through the tree once the menu has closed, so
        // its items are not triggered here).
        const reach::CommandPlaces::Place& place = places.PlacesOf(id).front();
        QAction* action = place.action ? place.action : browser->Action(id);
        if (!action) {
            silent += std::to_string(id) + ": no action runs it\n";
            continue;
        }
        // A category item files the picture: it starts in none. Copy starts with an empty
        // clipboard (the cut before it put the same file there).
        if (id >= 6200 && id <= 6698)
            UncategorizeSelection(*browser);
        if (id == 2104)
            QApplication::clipboard()->clear();
        // Help pages, links and files go to the desktop's opener, a program that runs beside
        // this one: those commands are given the time it takes to start.
        const bool opens = place.where.rfind("menu 說明(&H)", 0) == 0 || kHandsToTheDesktop.count(id);
        reach::EffectWatch watch(*browser, {folder.path()}, state, std::chrono::milliseconds(opens ? 3000 : 0));
        const std::string effect = watch.Trigger(*action);
        if ((effect.empty() || effect == "disabled") && !kQuietOrGreyed.count(id) && !PlugInHelpItem(id))
            silent += std::to_string(id) + " [" + places.PlacesOf(id).front().where + "]: " + effect + "\n";
    }
    EXPECT_EQ(silent, "");
    SetProgramHelpOpener(previousHelp);
}

// The place a command's Part gives it, and the window it opens there over a folder of two
// pictures with the first one selected (the EXIF tools need its EXIF data).
struct MendedCase {
    UINT id;
    const char* place; // the start of the place's name
    const char* opens; // the start of what it did ("window", "message", ...); null: the place only
};

const MendedCase kMended[] = {
    {2053, "menu 資料庫(&B) › 將檔案編入資料庫", "window"},
    {2057, "menu 資料庫(&B) › 最佳化資料庫", "window"},
    {2059, "menu 資料庫(&B) › 轉換資料庫", "window"},
    {2531, "menu 資料庫(&B) › 資料庫維護", "window"},
    {2055, "menu 資料庫(&B) › 匯入(&I) › 資料庫", "window"},
    {2226, "menu 資料庫(&B) › 匯入(&I) › Ambryx", "window"},
    {2225, "menu 資料庫(&B) › 匯入(&I) › 相簿", "window"},
    {2400, "menu 資料庫(&B) › 匯入(&I) › 說明檔", "window"},
    {2054, "menu 資料庫(&B) › 匯出(&E) › 資料庫", "window"},
    {2414, "menu 資料庫(&B) › 匯出(&E) › Descript.ion", "window"},
    {2197, "menu 資料庫(&B) › 備份資料庫", "window"},
    {2198, "menu 資料庫(&B) › 還原資料庫", "window"},
    // The first picture carries EXIF data, which the catalogue learns from the picture.
    {2434, "menu 資料庫(&B) › 複製 E&XIF 資訊", "window"},
    {2434, "key Alt+P", "window"},
    {2435, "menu 工具(&T) › 批次設定 E&XIF 資訊", "window"},
    {2049, "menu 工具(&T) › 螢幕保護程式設定", "window"},
    {2050, "menu 工具(&T) › 選項(&O)", "window"},
    {2193, "menu 建立(&R) › Corvantine 投影片", "window"},
    {2196, "menu 建立(&R) › Corvantine 螢幕保護程式", "window"},
    {2382, "task pane FolderPane_AmbryxSelected", "window"},
    // The task pane's wallpaper drop-down sets and restores the desktop's picture.
    {2178, "context menu task pane FileList_SingleImageSelected TOOLS_WALLPAPER › 置中", "changed wallpaper"},
    {2179, "context menu task pane FileList_SingleImageSelected TOOLS_WALLPAPER › 並排", "changed wallpaper"},
    {2180, "context menu task pane FileList_SingleImageSelected TOOLS_WALLPAPER › 還原", "changed wallpaper"},
};

TEST_F(BrowserReachability, TheMendedCommandsOpenTheirWindowsFromTheirPlaces)
{
    testsupport::TempDir folder("lumvex-reach");
    WritePictures(folder);
    StartWithCatalogue();
    CBrowser* browser = OpenBrowserOn(folder.path(), 1000, 700, {ID_PANE_FOLDERS});
    ASSERT_NE(browser, nullptr);
    IBrowserList* list = browser->GetCurrentList();
    ASSERT_TRUE(uitest::RunUntil([&] { return list->GetItemCount() == 2; }, 10000));
    reach::CommandPlaces places;
    std::vector<std::unique_ptr<QMenu>> keep;
    AddBrowserPlaces(places, *browser, keep);
    // Alt+O opens the options, as the Tools menu's item says.
    EXPECT_NE(std::find_if(places.PlacesOf(2050).begin(), places.PlacesOf(2050).end(),
                           [](const auto& place) { return place.where == "key Alt+O"; }),
              places.PlacesOf(2050).end());
    for (const MendedCase& c : kMended) {
        SCOPED_TRACE(c.id);
        const auto& where = places.PlacesOf(c.id);
        const auto place = std::find_if(where.begin(), where.end(),
                                        [&c](const auto& p) { return p.where.rfind(c.place, 0) == 0; });
        ASSERT_NE(place, where.end()) << "not at " << c.place;
        if (!c.opens)
            continue;
        list->FocusList();
        apptest::ClickListItem(*browser, 0, false);
        uitest::RunPending();
        // A task-pane button runs the frame's command.
        QAction* action = place->action ? place->action : browser->Action(c.id);
        reach::EffectWatch watch(*browser, {folder.path()}, [] { return DesktopState(); });
        const std::string effect = watch.Trigger(*action);
        EXPECT_EQ(effect.rfind(c.opens, 0), 0u) << effect;
    }
}

// The commands that act on a selected folder, run from the containers' menu with a folder of
// the fixture selected: Exclude from the catalogue asks or marks it, Browse goes into it and is
// greyed for a picture.
TEST_F(BrowserReachability, TheFolderCommandsActOnASelectedFolder)
{
    testsupport::TempDir folder("lumvex-reach");
    WritePictures(folder);
    std::filesystem::create_directory(folder.file("sub"));
    StartWithCatalogue();
    CBrowser* browser = OpenBrowserOn(folder.path(), 1000, 700, {ID_PANE_FOLDERS});
    ASSERT_NE(browser, nullptr);
    IBrowserList* list = browser->GetCurrentList();
    ASSERT_TRUE(uitest::RunUntil([&] { return list->GetItemCount() == 3; }, 10000));
    reach::CommandPlaces places;
    std::vector<std::unique_ptr<QMenu>> keep;
    AddBrowserPlaces(places, *browser, keep);
    for (const UINT id : {2546u, 2139u}) {
        SCOPED_TRACE(id);
        const auto& where = places.PlacesOf(id);
        const auto place = std::find_if(where.begin(), where.end(), [](const auto& p) {
            return p.where.rfind("context menu file list 1 containers", 0) == 0;
        });
        ASSERT_NE(place, where.end());
        list->FocusList();
        apptest::ClickListItem(*browser, ItemNamed(*list, "sub"), false);
        uitest::RunPending();
        ASSERT_EQ(list->GetSelectedCount(), 1);
        reach::EffectWatch watch(*browser, {folder.path()});
        const std::string effect = watch.Trigger(*place->action);
        EXPECT_NE(effect, "");
        EXPECT_NE(effect, "disabled");
        if (id != 2139)
            continue;
        // The list changes as soon as the browser goes into the folder; the title follows once the
        // folder's listing is complete.
        EXPECT_TRUE(uitest::RunUntil(
            [&] { return browser->windowTitle().toStdString().find("sub") != std::string::npos; }, 10000))
            << effect << "; the title: " << browser->windowTitle().toStdString();
        // With a picture selected there is nothing to browse into: the item is greyed.
        browser->NavigateToPath(folder.path().c_str());
        ASSERT_TRUE(uitest::RunUntil([&] { return list->GetItemCount() == 3; }, 10000));
        apptest::ClickListItem(*browser, ItemNamed(*list, "p0.jpg"), false);
        uitest::RunPending();
        reach::EffectWatch again(*browser, {folder.path()});
        EXPECT_EQ(again.Trigger(*place->action), "disabled");
    }
}

// The Organise pane's commands act on its tree once it holds the focus with a category
// clicked: match all and match any from the task pane's drop-down, and a new category.
TEST_F(BrowserReachability, TheOrganisePaneCommandsActOnItsTree)
{
    testsupport::TempDir folder("lumvex-reach");
    WritePictures(folder);
    StartWithCatalogue();
    CBrowser* browser = OpenBrowserOn(folder.path(), 1000, 700, {ID_PANE_FOLDERS, ID_PANE_ORGANISE});
    ASSERT_NE(browser, nullptr);
    CCategoryTreeCtrl* tree = browser->GetCategoryPane()->GetTree();
    ASSERT_NE(tree, nullptr);
    int row = -1;
    ASSERT_TRUE(uitest::RunUntil(
        [&] {
            for (int i = 0; row < 0 && tree->GetItemAtRow(i); ++i)
                if (tree->GetItemAtRow(i)->text() == QString::fromUtf8("相簿"))
                    row = i;
            return row >= 0;
        },
        10000));
    reach::CommandPlaces places;
    std::vector<std::unique_ptr<QMenu>> keep;
    AddBrowserPlaces(places, *browser, keep);
    for (const UINT id : {2097u, 2098u, 2083u}) {
        SCOPED_TRACE(id);
        const auto& where = places.PlacesOf(id);
        const auto place = std::find_if(where.begin(), where.end(), [](const auto& p) {
            return p.where.find("task pane CategoryPane") != std::string::npos;
        });
        ASSERT_NE(place, where.end());
        browser->activateWindow();
        uitest::RunUntil([&] { return QApplication::activeWindow() == browser; }, 2000);
        tree->setFocus();
        tree->ClickRow(row, false);
        uitest::RunPending();
        reach::EffectWatch watch(*browser, {folder.path()});
        const std::string effect = watch.Trigger(place->action ? *place->action : *browser->Action(id));
        EXPECT_NE(effect, "");
        EXPECT_NE(effect, "disabled");
    }
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// A letter two items of one menu share opens neither from the keyboard (Alt+C was the Create
// menu's and the copy-to-folder key's at once; O in Tools opened the editors, not the options),
// and a key two commands claim runs neither.
TEST_F(BrowserReachability, EveryMenuHasOneItemPerLetterAndEveryKeyOneCommand)
{
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    auto* bar = qobject_cast<QMenuBar*>(browser->menuWidget());
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> clashes = reach::MnemonicClashes(*bar);
    for (UINT menuId : {IDR_BROWSER_LIST_MENU, IDR_BROWSER_BASKET_MENU, IDR_BROWSER_BARS_MENU}) {
        const MenuTable table = FindMenu(browser->Instance(), menuId);
        for (int popup = 0;; ++popup) {
            QMenu menu;
            if (!BuildMenuPopup(menu, table, popup))
                break;
            const std::vector<std::string> more =
                reach::MnemonicClashes(menu, "menu " + std::to_string(menuId) + " " + std::to_string(popup));
            clashes.insert(clashes.end(), more.begin(), more.end());
        }
    }
    EXPECT_EQ(Lines(clashes), "");
    EXPECT_EQ(Lines(reach::ShortcutClashes(*browser)), "");
    // The Create menu opens from the keyboard, and Alt+C still copies to a folder.
    bool createHasLetter = false;
    for (QAction* title : bar->actions())
        createHasLetter |= title->text().startsWith(QString::fromUtf8("建立")) && !QKeySequence::mnemonic(title->text()).isEmpty();
    EXPECT_TRUE(createHasLetter);
    QAction* copyToFolder = browser->FindAction(2033);
    ASSERT_NE(copyToFolder, nullptr);
    EXPECT_TRUE(copyToFolder->shortcuts().contains(QKeySequence("Alt+C")));
}

// View › 自訂 opens the tool-bar customisation sheet: the commands the main tool bar may show
// and the ones it shows, buttons that add and remove them, and Help; the menu bar goes while
// the sheet is open and comes back when it closes.
TEST_F(BrowserReachability, TheCustomiseItemOpensTheToolBarSheet)
{
    std::vector<int> helpTopics;
    ProgramHelpOpener previousHelp = SetProgramHelpOpener([&helpTopics](int topic) {
        helpTopics.push_back(topic);
        return LONG(0);
    });
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(uitest::RunUntil([&] { return browser->isVisible(); }, 10000));
    reach::CommandPlaces places;
    places.AddMenuBar(*browser);
    QAction* item = places.ActionOf(ID_BROWSER_CUSTOMIZE);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(places.PlacesOf(ID_BROWSER_CUSTOMIZE).front().where.rfind("menu 檢視(&V) › ", 0), 0u);
    item->trigger();
    auto* sheet = browser->findChild<QDialog*>("customizeSheet");
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(uitest::RunUntil([&] { return sheet->isVisible(); }));
    EXPECT_EQ(sheet->windowTitle(), QString::fromUtf8("自訂"));
    EXPECT_GE(sheet->width(), 300);
    EXPECT_GE(sheet->height(), 200);
    EXPECT_TRUE(browser->menuBar()->isHidden());

    auto* offered = sheet->findChild<QListWidget*>("available");
    auto* shown = sheet->findChild<QListWidget*>("shown");
    ASSERT_TRUE(offered && shown);
    QToolBar* bar = browser->findChild<QToolBar*>("mainToolBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(shown->count(), bar->actions().size());
    EXPECT_GT(offered->count(), 40) << "the commands of the menus";
    const int before = bar->actions().size();
    offered->setCurrentRow(0);
    for (QPushButton* button : sheet->findChildren<QPushButton*>())
        if (button->text().contains(QString::fromUtf8("新增")))
            button->click();
    EXPECT_EQ(bar->actions().size(), before + 1);
    auto* buttons = sheet->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Help), nullptr);
    buttons->button(QDialogButtonBox::Help)->click();
    EXPECT_EQ(helpTopics, std::vector<int>{29});
    buttons->button(QDialogButtonBox::Close)->click();
    EXPECT_TRUE(uitest::RunUntil([&] { return !browser->menuBar()->isHidden(); }));
    SetProgramHelpOpener(previousHelp);
}

// The folder tree's share sub-menu holds the sharing commands when a sharing server is
// installed, and is not offered without one.
TEST_F(BrowserReachability, TheFolderTreeOffersSharingWithAServer)
{
    testsupport::TempDir folder("lumvex-reach");
    Start();
    CBrowser* browser = OpenBrowserOn(folder.path(), 1000, 700, {ID_PANE_FOLDERS});
    ASSERT_NE(browser, nullptr);
    CFolderTreeCtrl* tree = browser->GetFolderPane()->GetTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(uitest::RunUntil([&] { return tree->GetCaretItem() != nullptr; }, 10000));
    tree->setFocus();
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "server installed" : "no server");
        service::FakeServices services;
        if (installed)
            services.Add(kShareServiceName);
        QMenu menu;
        tree->FillContextMenu(tree->GetCaretItem(), menu);
        tree->LetFramePrepare(menu);
        QMenu* share = nullptr;
        for (QAction* action : menu.actions())
            if (action->menu() && action->text().contains("Lumvex Share"))
                share = action->menu();
        ASSERT_EQ(share != nullptr, installed);
        if (!share)
            continue;
        Q_EMIT share->aboutToShow();
        std::vector<UINT> ids;
        for (QAction* action : share->actions())
            if (!action->isSeparator())
                ids.push_back(action->data().toUInt());
        EXPECT_EQ(ids, (std::vector<UINT>{2851, 2853, 2852, 2861, 2855, 2856, 2854, 2857}));
        EXPECT_TRUE(share->isEnabled());
        EXPECT_TRUE(browser->FindAction(2855)->isEnabled()) << "the share settings are always offered";
    }
}

} // namespace
