// Every command the viewer frame handles is within the user's reach: its menus, its tool bars,
// its accelerator table (the frame translates it before the picture sees the key) and its
// context menus, built as the program builds them. A handled command that no place reaches is
// named with the place outside the frame that reaches it, or the check fails.

#include "AppTestSupport.h"

#include "app/Frames.h"
#include "app/ViewerResources.h"
#include "testsupport/Reachability.h"

#include <QMenu>
#include <QMenuBar>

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

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Letters two items of one menu still share (the menus hold the texts of several Parts, which
// the menu table's own test keeps exactly), listed so that none is added.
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
