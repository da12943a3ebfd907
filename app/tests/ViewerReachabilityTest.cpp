// Every command the viewer frame handles is within the user's reach: its menus, its tool bars,
// its accelerator table (the frame translates it before the picture sees the key) and its
// context menus, built as the program builds them. A handled command that no place reaches is
// named with the place outside the frame that reaches it; the few that no place reaches yet are
// listed apart, so that the list only shrinks.

#include "AppTestSupport.h"

#include "app/Frames.h"
#include "app/ViewerResources.h"
#include "testsupport/Reachability.h"

#include <QMenu>
#include <QMenuBar>

#include <string>
#include <vector>

namespace {

// Filled into a menu only as it opens, from what is installed and catalogued.
const std::vector<reach::Elsewhere> kElsewhere = {
    {2679, 2850, "Help › plug-in help: one item per plug-in of each family, as the menu opens"},
    {6200, 6698, "the set-category menu: one item per category, as it opens"},
    {33000, 33999, "open in an editor: one item per configured editor, as the menu opens"},
};

// Handled, and no place reaches them yet.
const char* const kNotYetPlaced = "200 2071 2272 2352 2410";

class ViewerReachability : public apptest::AppFixture {};

TEST_F(ViewerReachability, EveryHandledCommandHasAPlace)
{
    Viewer* viewer = OpenViewerOn({}, true);
    ASSERT_NE(viewer, nullptr);
    reach::CommandPlaces places;
    places.AddMenuBar(*viewer);
    places.AddToolBars(*viewer);
    places.AddShortcuts(*viewer);
    places.AddAccelerators(FindAccelerators(viewer->Instance(), IDR_VIEWER_ACCELERATORS), "key");
    places.AddMenuResource(*viewer, IDR_VIEWER_PICTURE_MENU, "picture");
    places.AddMenuResource(*viewer, IDR_VIEWER_SELECTION_MENU, "selection");
    places.AddMenuResource(*viewer, IDR_VIEWER_TOOLBAR_MENU, "tool bar");
    EXPECT_EQ(reach::UnreachedCommands(viewer->Commands(), places, kElsewhere), kNotYetPlaced);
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
