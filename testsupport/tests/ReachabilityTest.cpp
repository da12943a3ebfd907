// The reachability check on a small frame of its own: it finds a handled command that no menu,
// bar or key reaches, two items of one menu on one mnemonic, a key claimed twice, and tells a
// command that opens a window, asks a question or changes the frame from one that does nothing.

#include "testsupport/Reachability.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Frame.h"
#include "platform/ui/TestHarness.h"

#include <QAction>
#include <QDialog>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

const MenuResource kMenu[] = {
    {MF_POPUP, 0, "檔案(&F)"},
    {0, 100, "開啟(&O)..."},
    {0, 101, "選項(&O)..."},
    {MF_POPUP, 0, "匯入(&I)"},
    {0, 102, "從相機(&C)..."},
    {MF_END, 0, nullptr},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "建立(&C)"},
    {0, 103, "光碟(&D)..."},
    {MF_END, 0, nullptr},
};

const AcceleratorResource kKeys[] = {
    {FVIRTKEY | FALT, 'C', 104},
    {FVIRTKEY | FCONTROL, 'O', 100},
};

const ToolBarResource kBar[] = {{105, nullptr}};

const MenuResource kContext[] = {
    {MF_POPUP, 0, "picture"},
    {0, 100, "開啟(&O)..."},
    {MF_POPUP, 0, "more"},
    {0, 106, "更多(&M)"},
    {MF_END, 0, nullptr},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "background"},
    {0, 104, "複製(&C)"},
    {MF_END, 0, nullptr},
};

HINSTANCE Module()
{
    static HINSTANCE module = [] {
        static const StringResource strings[] = {{1, "frame"}};
        HINSTANCE instance = RegisterStringTable("ReachabilityTest", strings);
        RegisterMenu(instance, 1, kMenu);
        RegisterAccelerators(instance, 1, kKeys);
        RegisterToolBar(instance, 1, kBar);
        RegisterMenu(instance, 2, kContext);
        return instance;
    }();
    return module;
}

class SmallFrame : public CommandFrame {
public:
    SmallFrame() : CommandFrame(Module())
    {
        LoadFrame(1);
        AddToolBar("bar", 1);
        Commands().On(100, [this] {
            QDialog dialog(this);
            dialog.setWindowTitle("open");
            dialog.exec();
        });
        Commands().On(101, [] { MessageBox(nullptr, "options?", "caption", MB_YESNO); });
        Commands().On(102, [] {}); // ends silently
        Commands().On(104, [this] { setWindowTitle("copied"); });
        Commands().On(105, [] {});
        Commands().On(106, [] {}); // no place reaches it
        Commands().OnRange(200, 210, [](UINT) {});
    }
};

TEST(Reachability, ListsTheHandledCommandsNoPlaceReaches)
{
    uitest::TestApplication();
    SmallFrame frame;
    reach::CommandPlaces places;
    places.AddMenuBar(frame);
    places.AddToolBars(frame);
    places.AddShortcuts(frame);
    EXPECT_EQ(places.Ids(), (std::set<UINT>{100, 101, 102, 103, 104, 105}));
    EXPECT_EQ(places.PlacesOf(102).front().where, "menu 檔案(&F) › 匯入(&I) › 從相機(&C)...");
    EXPECT_EQ(places.PlacesOf(104).front().where, "key Alt+C");
    EXPECT_EQ(places.PlacesOf(105).front().where, "bar bar");
    EXPECT_EQ(reach::UnreachedCommands(frame.Commands(), places, {}), "106 200-210");
    EXPECT_EQ(
        reach::UnreachedCommands(frame.Commands(), places, {{106, 106, "a dialog's button"}, {200, 210, "a list"}}),
        "");
    places.AddMenuResource(frame, 2, "list");
    EXPECT_EQ(places.PlacesOf(106).front().where, "context menu list 0 picture › more › 更多(&M)");
    EXPECT_EQ(places.PlacesOf(104).back().where, "context menu list 1 background › 複製(&C)");
    places.Add(203, "task pane");
    EXPECT_EQ(reach::UnreachedCommands(frame.Commands(), places, {}), "200-202 204-210");
}

TEST(Reachability, FindsMnemonicsAndKeysClaimedTwice)
{
    uitest::TestApplication();
    SmallFrame frame;
    auto* bar = qobject_cast<QMenuBar*>(frame.menuWidget());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(reach::MnemonicClashes(*bar), (std::vector<std::string>{"檔案(&F) › 開啟(&O)..., 選項(&O)...: &O"}));
    // The frame gives Alt+C to its accelerator and takes the mark off the menu's title.
    EXPECT_EQ(reach::ShortcutClashes(frame), std::vector<std::string>{});
    bar->actions()[1]->setText("建立(&C)");
    EXPECT_EQ(reach::ShortcutClashes(frame),
              (std::vector<std::string>{"Alt+C: [command 104 ] [menu 建立(&C)]"}));
}

TEST(Reachability, TellsWhatACommandDid)
{
    uitest::TestApplication();
    SmallFrame frame;
    frame.show();
    reach::CommandPlaces places;
    places.AddMenuBar(frame);
    places.AddShortcuts(frame);
    reach::EffectWatch watch(frame);
    EXPECT_EQ(watch.Trigger(*places.ActionOf(100)), "window QDialog open");
    EXPECT_EQ(watch.Trigger(*places.ActionOf(101)), "message options?");
    EXPECT_EQ(watch.Trigger(*places.ActionOf(102)), "");
    EXPECT_EQ(watch.Trigger(*places.ActionOf(104)), "changed title copied");
    EXPECT_EQ(watch.Trigger(*places.ActionOf(103)), "disabled");
    frame.setWindowTitle("frame");
    EXPECT_EQ(watch.Press(QKeySequence("Alt+C"), &frame), "")
        << "the frame translates no table itself: only the window system's shortcuts take keys";
    EXPECT_EQ(watch.Press(QKeySequence("Alt+C")), "changed title copied");
}

} // namespace
