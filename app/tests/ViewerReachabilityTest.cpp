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
#include "browser/ConfigPhotoEditors.h"
#include "browser/PropertyBar.h"
#include "browser/panes/PropertyDialog.h"
#include "core/Options.h"
#include "core/OptionsViewer.h"
#include "core/ProgramHelp.h"
#include "core/RegKey.h"
#include "model/DirEntry.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "testsupport/OpenerStub.h"
#include "testsupport/Reachability.h"
#include "testsupport/TempDir.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSlider>
#include <QTabBar>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace viewer_reachability_test {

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

// Commands that end quietly or stay greyed over the fixture (two one-page pictures without
// audio, catalogued, outside the editing mode, in a viewer with no browser behind it), and why.
const std::map<UINT, const char*> kQuietOrGreyed = {
    {2248, "first page: the pictures have one page"},
    {2249, "next page: the pictures have one page"},
    {2250, "previous page: the pictures have one page"},
    {2251, "last page: the pictures have one page"},
    {2310, "page view: the pictures have one page"},
    {2324, "Tab: the page strip stays empty for one-page pictures, so the focus stays on the picture"},
    {2291, "play the audio note: the pictures have none"},
    {2292, "stop the audio note: none plays"},
    {2293, "the audio key: the pictures have no audio note"},
    {2333, "the audio button: the pictures have no audio note, and none plays"},
    {2309, "delete the audio note: the pictures have none"},
    {2311, "undo: nothing changed yet"},
    {2312, "redo: nothing undone"},
    {2279, "clear the selection: nothing is selected"},
    {2245, "Alt+Shift+E: the key table carries it, and no command of the viewer answers it"},
    {2278, "save the window position: greyed while the window centres itself, as it does at first"},
    {2380, "add to the basket: a viewer with no browser behind it has no basket"},
    {2384, "remove from the basket: a viewer with no browser behind it has no basket"},
    {2862, "colour management on or off: the test display has no monitor profile"},
    {6699, "leave every category: the picture is in none"},
};

// The help of each image decoder and command plug-in (one item per plug-in): those built on the
// decoder skeleton open the help file they keep beside their module, and the ones here come
// without one; they then open nothing and answer as if they had. The other families' items show
// their help or say that there is none.
bool QuietPlugInHelp(UINT id)
{
    return (id >= 2679 && id <= 2710) || (id >= 2761 && id <= 2790);
}

// The order the commands run in, where one needs what another leaves: the scroll tool after
// the other two tools, the magnifier's power down after up, the first picture after the last,
// the centred wallpaper after the tiled one and the old one back after both, and clearing a
// rating after the ratings; closing pictures comes last, since the commands before it need the
// two pictures.
const UINT kLater[] = {2371, 2431, 2234, 2265, 2267, 2114, 2255, 2256};

// Not run here, and why.
const std::map<UINT, const char*> kNotRun = {
    {2232, "exit: closes the window"},
    {2240, "browse: the browser takes the viewer's place and the viewer closes"},
    {2326, "Esc: closes the window"},
};

// What the viewer's panes show: their texts, sliders and pages.
std::string PanesShown(Viewer& viewer)
{
    std::string text;
    for (QDockWidget* pane : viewer.findChildren<QDockWidget*>()) {
        text += "pane " + pane->objectName().toStdString();
        for (QLabel* label : pane->findChildren<QLabel*>())
            text += " label " + label->text().toStdString();
        for (QSlider* slider : pane->findChildren<QSlider*>())
            text += " slider " + std::to_string(slider->value());
        for (QTabBar* tabs : pane->findChildren<QTabBar*>())
            text += " tab " + std::to_string(tabs->currentIndex());
        text += "\n";
    }
    return text;
}

std::string DesktopWallpaper()
{
    RegKey key;
    key.OpenReadKey(HKEY_CURRENT_USER, "Control Panel\\desktop");
    std::string text;
    for (const char* name : {"Wallpaper", "TileWallpaper"}) {
        std::unique_ptr<char[]> value(key.ReadString(name));
        text += std::string(" ") + (value ? value.get() : "");
    }
    return text;
}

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

    // Beyond what the frame shows: the windows and pages opened outside it, the print and
    // capture dialogs (recorded by the fixture), the picture's rating, the desktop's wallpaper,
    // the panes, and the pointer's mode over the picture.
    auto state = [&] {
        std::string text = "help " + std::to_string(helpTopics.size()) + " opened " +
                           std::to_string(opener.Opened().size()) + " windows " +
                           std::to_string(QApplication::topLevelWidgets().size()) + " printed " +
                           std::to_string(printDialogsUsed.size()) + " captures " +
                           std::to_string(captureDialogsRun.size()) + " wallpaper" + DesktopWallpaper() + "\n";
        if (viewer.isNull())
            return text;
        if (const DirEntryRefCountPtr entry = viewer->GetCurrentEntry())
            text += "rating " + std::to_string(entry->GetRating(0)) + "\n";
        if (ViewerPictures* shown = viewer->GetPictures())
            text += "zooming to a rectangle " + std::to_string(shown->IsZoomingToRectangle()) + "\n";
        if (CPropertyBar2* properties = viewer->GetPropertyBar(); properties && properties->GetTabCtrl())
            text += "properties page " + std::to_string(properties->GetTabCtrl()->GetSelectedIndex()) + "\n";
        {
            LockedSharedPtr<CDisplayOptions> area = viewer->GetOptions()->GetDisplayOptions();
            LockHolder<CDisplayOptions> display(area);
            text += "resampling " + std::to_string(display->viewingResampleLevel) + "\n";
        }
        return text + PanesShown(*viewer);
    };
    // What a command needs first, made as a user would make it.
    std::map<UINT, std::function<void()>> before = {
        // Reloading shows the file as it is now: another program changed it.
        {2237, [&] { apptest::WriteBmp(viewer->GetPictures()->GetCurrentPath(), 50, 30); }},
    };
    // Clearing a rating clears one that is there. This run has no catalogue, which refuses the
    // rating and says so: the message is answered as a user would.
    before[2114] = [&] {
        SetMessageBoxHook([](QMessageBox&) { return IDOK; });
        places.ActionOf(2119)->trigger();
        SetMessageBoxHook({});
    };
    // The first picture is offered once the move to the last one has landed, as a user waits
    // for the last picture to show before asking for the first.
    before[2234] = [&] {
        uitest::RunUntil(
            [&] {
                CmdUI ui(2234);
                return viewer && viewer->RouteUpdate(ui) && ui.IsEnabled();
            },
            5000);
    };
    // The one-click effects and the automatic exposure take a 24-bit picture: the colour depths
    // before them leave it at 48 bits, so it is made true colour again first, as a user would.
    for (UINT id : {2497u, 2499u, 2501u, 2516u, 2521u, 2672u})
        before[id] = [&] { places.ActionOf(2321)->trigger(); };
    // The bar's buttons are clicked with no key held (Alt and Shift change the wallpaper button).
    struct NoKeyHeld {
        NoKeyHeld()
        {
            Viewer::ModifiersHook() = [] { return Qt::KeyboardModifiers(Qt::NoModifier); };
        }
        ~NoKeyHeld() { Viewer::ModifiersHook() = {}; }
    } noKeyHeld;
    std::string silent;
    std::vector<UINT> order;
    for (UINT id : places.Ids())
        if (std::find(std::begin(kLater), std::end(kLater), id) == std::end(kLater))
            order.push_back(id);
    order.insert(order.end(), std::begin(kLater), std::end(kLater));
    for (UINT id : order) {
        if (kNotRun.count(id) || !places.Reaches(id))
            continue;
        ASSERT_FALSE(viewer.isNull()) << "closed by " << id;
        if (before.count(id))
            before.at(id)();
        // Help pages and web pages open in another program, which notes them a moment later.
        const bool quiet = kQuietOrGreyed.count(id) || QuietPlugInHelp(id);
        reach::EffectWatch watch(*viewer, {folder.path()}, state,
                                 quiet ? std::chrono::milliseconds(0) : std::chrono::seconds(2));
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
        // The editing mode and the zoom to a dragged rectangle take over most commands: each
        // command starts outside them.
        if (viewer && viewer->IsEditMode())
            viewer->LeaveEditMode();
        if (viewer && viewer->GetPictures() && viewer->GetPictures()->IsZoomingToRectangle())
            viewer->GetPictures()->EndZoomToRectangle();
        if ((effect.empty() || effect == "disabled") && !kQuietOrGreyed.count(id) && !QuietPlugInHelp(id))
            silent += std::to_string(id) + " [" + places.PlacesOf(id).front().where + "]: " + effect + "\n";
    }
    EXPECT_EQ(silent, "");
    SetProgramHelpOpener(previousHelp);
}

// Tools › 在編輯器中開啟 › 配置編輯器 edits the list of external editors that the same sub-menu
// shows: an editor added in the dialog is an item of the sub-menu when it next opens.
TEST_F(ViewerReachability, TheEditorsItemEditsTheEditorsTheMenuOffers)
{
    Viewer* viewer = OpenViewerOn({}, true);
    ASSERT_NE(viewer, nullptr);
    reach::CommandPlaces places;
    AddViewerPlaces(places, *viewer);
    ASSERT_TRUE(places.ReachedAt(2184, "menu 工具(T) › 在編輯器中開啟(E)")) << places.PlacesOf(2184).front().where;
    const std::function<int(QWidget*, PhotoEditor*)> previous = CConfigPhotoEditors::DetailsDialog();
    CConfigPhotoEditors::DetailsDialog() = [](QWidget*, PhotoEditor* editor) {
        editor->path = "/bin/true";
        editor->name = "Another editor";
        return IDOK;
    };
    bool shown = false;
    SetDialogShownHook([&shown](HWND window) {
        auto* dialog = dynamic_cast<CConfigPhotoEditors*>(WidgetFromHandle(window));
        if (!dialog)
            return;
        shown = true;
        qobject_cast<QAbstractButton*>(dialog->Item(3888))->click();
        dialog->OnOK();
    });
    places.ActionOf(2184)->trigger();
    SetDialogShownHook({});
    CConfigPhotoEditors::DetailsDialog() = previous;
    EXPECT_TRUE(shown) << "the editors' dialog did not open";

    reach::CommandPlaces after;
    AddViewerPlaces(after, *viewer);
    std::string items;
    for (UINT id = 33000; id < 33010; ++id)
        if (after.Reaches(id))
            items += after.PlacesOf(id).front().where + "\n";
    EXPECT_NE(items.find("Another editor"), std::string::npos) << items;
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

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
    EXPECT_EQ(Lines(clashes), "");
    EXPECT_EQ(Lines(reach::ShortcutClashes(*viewer)), "");
}

} // namespace

} // namespace viewer_reachability_test
