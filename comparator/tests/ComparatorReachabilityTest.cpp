// Every command the compare-images window handles is within the user's reach: its tool bar and
// the bar's drop-down menus, its accelerator table (the window translates it before the focused
// view sees the key) and its context menu, built as the window builds them. A handled command
// that no place reaches is named with the place outside the window that reaches it, or the
// check fails. Each command is then run as a user runs it, through its item or its key, over two
// pictures, and must show a window, ask, or change something that can be seen, unless the table
// below says why it may end quietly there.

#include "ComparatorFixture.h"

#include "core/ProgramHelp.h"
#include "testsupport/Reachability.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using comparatortest::ComparatorTest;

// Handled here for places outside the window's own bar, keys and menus.
const std::vector<reach::Elsewhere> kElsewhere = {
};

// Commands that end quietly or stay greyed over the fixture (two pictures, the first view
// active, nothing stepped yet), and why.
const std::map<UINT, const char*> kQuietOrGreyed = {
    {2153, "next picture: both pictures are shown"},
    {2154, "previous picture: both pictures are shown"},
    {2166, "a third view: two pictures fill two views"},
    {2167, "a fourth view: two pictures fill two views"},
    {2332, "the zoom button itself: its drop-down carries the zoom commands"},
};

// The order the commands run in, where it matters: the drawing mode before the exposure
// warnings (which stop it), and removing the active view's picture last (the commands on the
// active view's picture need it).
const UINT kFirst[] = {2340};
const UINT kLast[] = {2255};

// Not run here: they end the window.
const std::map<UINT, const char*> kNotRun = {
    {2326, "Esc closes the window"},
};

using ComparatorReachability = ComparatorTest;

TEST_F(ComparatorReachability, EveryHandledCommandHasAPlaceAndDoesSomething)
{
    std::vector<int> helpTopics;
    ProgramHelpOpener previousHelp = SetProgramHelpOpener([&helpTopics](int topic) {
        helpTopics.push_back(topic);
        return LONG(0);
    });
    CImageComparator& window = Open(2);
    reach::CommandPlaces places;
    places.AddMenuBar(window);
    places.AddToolBars(window);
    places.AddShortcuts(window);
    const AcceleratorTable keys = FindAccelerators(window.Instance(), IDR_COMPARE_ACCELERATORS);
    places.AddAccelerators(keys, "key");
    places.AddMenuResource(window, IDR_COMPARE_CONTEXT_MENU, "view");
    places.AddMenuResource(window, IDR_COMPARE_TOOLBAR_MENUS, "tool bar");
    EXPECT_EQ(reach::UnreachedCommands(window.Commands(), places, kElsewhere), "");

    auto state = [&] {
        std::string text = "help " + std::to_string(helpTopics.size()) + " drawing mode " +
                           std::to_string(window.GetDrawingMode()) + " views";
        for (int entry : ViewEntries())
            text += " " + std::to_string(entry);
        return text;
    };
    std::vector<UINT> order(std::begin(kFirst), std::end(kFirst));
    for (UINT id : places.Ids())
        if (std::find(std::begin(kFirst), std::end(kFirst), id) == std::end(kFirst) &&
            std::find(std::begin(kLast), std::end(kLast), id) == std::end(kLast))
            order.push_back(id);
    order.insert(order.end(), std::begin(kLast), std::end(kLast));
    std::string silent;
    for (UINT id : order) {
        if (kNotRun.count(id) || !comparator_)
            continue;
        reach::EffectWatch watch(window, {files_.path()}, state);
        std::string effect;
        if (QAction* action = places.ActionOf(id)) {
            effect = watch.Trigger(*action);
        } else {
            for (std::size_t i = 0; i < keys.count; ++i)
                if (keys.items[i].id == id) {
                    effect = watch.Press(QKeySequence(QString::fromStdString(AcceleratorKeyText(keys.items[i]))),
                                         &window);
                    break;
                }
        }
        if ((effect.empty() || effect == "disabled") && !kQuietOrGreyed.count(id))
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

// A letter two items of one menu share opens neither from the keyboard, and a key two
// commands claim runs neither.
TEST_F(ComparatorReachability, EveryMenuHasOneItemPerLetterAndEveryKeyOneCommand)
{
    CImageComparator& window = Open(2);
    std::vector<std::string> clashes;
    for (UINT menuId : {IDR_COMPARE_CONTEXT_MENU, IDR_COMPARE_TOOLBAR_MENUS}) {
        const MenuTable table = FindMenu(window.Instance(), menuId);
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
    EXPECT_EQ(Lines(reach::ShortcutClashes(window)), "");
}

} // namespace
