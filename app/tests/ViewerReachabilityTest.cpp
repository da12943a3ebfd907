// Every command the viewer frame handles is within the user's reach: its menus, its tool bars,
// its accelerator table (the frame translates it before the picture sees the key) and its
// context menus, built as the program builds them. A handled command that no place reaches is
// named with the place outside the frame that reaches it, or the check fails. Each reachable
// command is then run as a user runs it, through its item or its key, over two pictures, and
// must show a window, ask, or change something that can be seen, unless the table says why it
// may end quietly there.

#include "AppTestSupport.h"

#include "app/Frames.h"
#include "app/ViewerResources.h"
#include "core/ProgramHelp.h"
#include "testsupport/OpenerStub.h"
#include "testsupport/Reachability.h"
#include "testsupport/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Handled here for places outside the frame's own menus, keys and bars, or filled into a menu
// only as it opens, from what is installed and catalogued.
const std::vector<reach::Elsewhere> kElsewhere = {
    {200, 200, "the window's system menu (總在上層顯示), which no window manager here lets a program fill"},
    {2071, 2071, "File › E-mail: taken out while its mail command plug-in is missing"},
    {2410, 2410, "online registration: the browser's Help menu; the viewer's menus carry no item for it"},
    {2272, 2272, "help at the first topic: no menu text or key carries it; F1 (2241) opens the same help"},
    {2352, 2352, "exit: no menu text or key carries it; Alt+F4 and Ctrl+W (2232) and Esc (2326) end the same way"},
    {2679, 2850, "Help › plug-in help: one item per plug-in of each family, as the menu opens"},
    {6200, 6698, "the set-category menu: one item per category, as it opens"},
    {33000, 33999, "open in an editor: one item per configured editor, as the menu opens"},
};

class ViewerReachability : public apptest::AppFixture {};

void AddViewerPlaces(reach::CommandPlaces& places, Viewer& viewer)
{
    places.AddMenuBar(viewer);
    places.AddToolBars(viewer);
    places.AddShortcuts(viewer);
    places.AddAccelerators(FindAccelerators(viewer.Instance(), IDR_VIEWER_ACCELERATORS), "key");
    places.AddMenuResource(viewer, IDR_VIEWER_PICTURE_MENU, "picture");
    places.AddMenuResource(viewer, IDR_VIEWER_SELECTION_MENU, "selection");
    places.AddMenuResource(viewer, IDR_VIEWER_TOOLBAR_MENU, "tool bar");
}

TEST_F(ViewerReachability, EveryHandledCommandHasAPlace)
{
    Viewer* viewer = OpenViewerOn({}, true);
    ASSERT_NE(viewer, nullptr);
    reach::CommandPlaces places;
    AddViewerPlaces(places, *viewer);
    EXPECT_EQ(reach::UnreachedCommands(viewer->Commands(), places, kElsewhere), "");
}

// Commands that end quietly or stay greyed over the fixture (the first of two one-page
// pictures without audio shown, outside the editing mode), and why.
const std::map<UINT, const char*> kQuietOrGreyed = {
    {2248, "first page: the pictures have one page"},
    {2249, "next page: the pictures have one page"},
    {2250, "previous page: the pictures have one page"},
    {2251, "last page: the pictures have one page"},
    {2310, "page view: the pictures have one page"},
    {2291, "play the audio note: the pictures have none"},
    {2292, "stop the audio note: none plays"},
    {2293, "the audio key: the pictures have no audio note"},
    {2309, "delete the audio note: the pictures have none"},
    {2311, "undo: nothing changed yet"},
    {2312, "redo: nothing undone"},
    {2279, "clear the selection: nothing is selected"},
};

// Silent over the fixture and not yet looked into: each is either given its reason above or
// mended, so that this list only shrinks.
const std::set<UINT> kNotLookedIntoYet = {2114, 2115, 2116, 2117, 2118, 2119, 2184, 2234, 2237, 2245, 2264,
                                          2265, 2266, 2267, 2278, 2282, 2286, 2294, 2308, 2324, 2331, 2333,
                                          2340, 2371, 2380, 2384, 2396, 2416, 2431, 2432, 2497, 2499, 2501,
                                          2516, 2521, 2533, 2534, 2672, 2862, 2871, 6699};

// The items of the plug-ins found beside the program (their help, their commands, the archive
// managers): as many as there are plug-ins, silent over the fixture, not looked into yet.
bool PlugInItem(UINT id)
{
    return id >= 2679 && id <= 2850;
}

// Not run here, and why.
const std::map<UINT, const char*> kNotRun = {
    {2232, "exit: closes the window"},
    {2240, "browse: the browser takes the viewer's place and the viewer closes"},
    {2326, "Esc: closes the window"},
};

TEST_F(ViewerReachability, EveryReachableCommandDoesSomething)
{
    std::vector<int> helpTopics;
    ProgramHelpOpener previousHelp = SetProgramHelpOpener([&helpTopics](int topic) {
        helpTopics.push_back(topic);
        return LONG(0);
    });
    testsupport::OpenerStub opener;
    testsupport::TempDir folder("lumvex-reach");
    const std::vector<std::string> pictures = {folder.file("a.bmp"), folder.file("b.bmp")};
    for (const std::string& picture : pictures)
        apptest::WriteBmp(picture, 40, 30);
    QPointer<Viewer> viewer = OpenViewerOn(pictures, true);
    ASSERT_FALSE(viewer.isNull());
    reach::CommandPlaces places;
    AddViewerPlaces(places, *viewer);
    const AcceleratorTable keys = FindAccelerators(viewer->Instance(), IDR_VIEWER_ACCELERATORS);

    auto state = [&] {
        return "help " + std::to_string(helpTopics.size()) + " opened " + std::to_string(opener.Opened().size()) +
               " windows " + std::to_string(QApplication::topLevelWidgets().size());
    };
    std::string silent;
    // Closing pictures comes last: the commands before it need the two pictures.
    const UINT closing[] = {2255, 2256};
    std::vector<UINT> order;
    for (UINT id : places.Ids())
        if (std::find(std::begin(closing), std::end(closing), id) == std::end(closing))
            order.push_back(id);
    order.insert(order.end(), std::begin(closing), std::end(closing));
    for (UINT id : order) {
        if (kNotRun.count(id))
            continue;
        ASSERT_FALSE(viewer.isNull()) << "closed by " << id;
        reach::EffectWatch watch(*viewer, {folder.path()}, state);
        std::string effect;
        if (QAction* action = places.ActionOf(id)) {
            effect = watch.Trigger(*action);
        } else {
            for (std::size_t i = 0; i < keys.count; ++i)
                if (keys.items[i].id == id) {
                    effect =
                        watch.Press(QKeySequence(QString::fromStdString(AcceleratorKeyText(keys.items[i]))), viewer);
                    break;
                }
        }
        // The editing mode greys or takes over most commands: each command starts outside it.
        if (viewer && viewer->IsEditMode())
            viewer->LeaveEditMode();
        if ((effect.empty() || effect == "disabled") && !kQuietOrGreyed.count(id) && !kNotLookedIntoYet.count(id) &&
            !PlugInItem(id))
            silent += std::to_string(id) + " [" + places.PlacesOf(id).front().where + "]: " + effect + "\n";
    }
    EXPECT_EQ(silent, "");
    SetProgramHelpOpener(previousHelp);
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Letters two items of one menu still share (the menus hold texts fixed elsewhere, which the
// menu table's own test keeps exactly), listed so that none is added.
const char* const kKnownClashes =
    "檔案(&F) › 複製到(&C)...\tAlt+C, 關閉(&C)\tCtrl+F4: &C\n"
    "圖像(&I) › 首幅圖像(&I)\tHome, 圖檔音訊(&I): &I\n"
    "圖像(&I) › 末幅圖像(&L)\tEnd, 末頁(&L)\tShift+End: &L\n"
    "圖像(&I) › 上一幅圖像(&P)\tPageUp, 上一頁(&P)\tShift+PageUp: &P\n"
    "縮放(&Z) › 縮放至(&Z)...\tZ, 縮放工具(&Z)\tShift+F3: &Z\n"
    "調整(&A) › 調整大小(&R)...\tCtrl+R, 右轉(&R)\tCtrl+Alt+Right: &R\n"
    "工具(&T) › 在編輯器中開啟(&O)\tCtrl+E, 選項(&O)...\tAlt+O: &O\n"
    "說明(&H) › 內容(&C), 檢查更新(&C): &C\n";

// A letter two items of one menu share opens neither from the keyboard, and a key two
// commands claim runs neither.
TEST_F(ViewerReachability, EveryMenuHasOneItemPerLetterAndEveryKeyOneCommand)
{
    Viewer* viewer = OpenViewerOn({}, true);
    ASSERT_NE(viewer, nullptr);
    auto* bar = qobject_cast<QMenuBar*>(viewer->menuWidget());
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> clashes = reach::MnemonicClashes(*bar);
    for (UINT menuId : {IDR_VIEWER_PICTURE_MENU, IDR_VIEWER_SELECTION_MENU, IDR_VIEWER_TOOLBAR_MENU}) {
        const MenuTable table = FindMenu(viewer->Instance(), menuId);
        for (int popup = 0;; ++popup) {
            QMenu menu;
            if (!BuildMenuPopup(menu, table, popup))
                break;
            const std::vector<std::string> more =
                reach::MnemonicClashes(menu, "menu " + std::to_string(menuId) + " " + std::to_string(popup));
            clashes.insert(clashes.end(), more.begin(), more.end());
        }
    }
    EXPECT_EQ(Lines(clashes), kKnownClashes) << "a letter shared in a menu that was not before";
    EXPECT_EQ(Lines(reach::ShortcutClashes(*viewer)), "");
}

} // namespace
