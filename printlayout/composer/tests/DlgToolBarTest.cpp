// A dialog's tool bar follows the dialog's update handlers, and its buttons run its commands.

#include "printlayout/composer/DlgToolBar.h"

#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <QAction>

namespace {

class Owner : public CommandTarget {
public:
    Owner()
    {
        Commands().On(10, [this] { ++runs; });
        Commands().OnUpdate(10, [this](CmdUI& ui) { ui.Enable(enabled); });
        Commands().OnUpdate(11, [this](CmdUI& ui) { ui.SetCheck(checked); });
    }
    bool enabled = false;
    int checked = 1;
    int runs = 0;
};

TEST(DlgToolBar, ButtonsFollowTheUpdateHandlers)
{
    uitest::TestApplication();
    Owner owner;
    CDlgToolBar bar;
    QAction* run = bar.AddButton(10, "Run", owner);
    QAction* mark = bar.AddButton(11, "Mark", owner, true);
    QAction* loose = bar.AddButton(12, "Loose", owner);
    bar.UpdateButtons(owner);
    EXPECT_FALSE(run->isEnabled());
    EXPECT_TRUE(mark->isChecked());
    EXPECT_TRUE(loose->isEnabled()) << "no handler: left as it is";

    owner.enabled = true;
    owner.checked = 0;
    bar.UpdateButtons(owner);
    EXPECT_TRUE(run->isEnabled());
    EXPECT_FALSE(mark->isChecked());
    run->trigger();
    EXPECT_EQ(owner.runs, 1);
}

TEST(DlgToolBar, CommandUiTakesTheLowWordAndMarksEnableWithoutABar)
{
    uitest::TestApplication();
    Owner owner;
    CDlgToolBar bar;
    QAction* mark = bar.AddButton(11, "Mark", owner, true);
    CMyToolCmdUI(11, &bar).SetCheck(0x10000); // low word 0
    EXPECT_FALSE(mark->isChecked());
    CMyToolCmdUI(11, &bar).SetCheck(1);
    EXPECT_TRUE(mark->isChecked());
    CMyToolCmdUI alone(11, nullptr);
    EXPECT_FALSE(alone.EnableChanged());
    alone.Enable(false);
    EXPECT_TRUE(alone.EnableChanged());
    EXPECT_FALSE(alone.IsEnabled());
}

} // namespace
