// The tool-bar customisation: commands join the bar before the chosen button, or at its end,
// never twice; removal takes the chosen button; the dialog's buttons do the same.
#include "platform/ui/ToolBarCustomize.h"
#include "platform/ui/TestHarness.h"

#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList Texts(const QToolBar& bar)
{
    QStringList texts;
    for (QAction* action : bar.actions())
        texts << action->text();
    return texts;
}

TEST(ToolBarCustomize, CommandsJoinAndLeaveTheBarWhereChosen)
{
    uitest::TestApplication();
    QToolBar bar;
    QAction a("A"), b("B"), c("C"), d("D");
    bar.addAction(&a);
    bar.addAction(&b);
    EXPECT_TRUE(AddToolBarAction(&bar, &c, 1));
    EXPECT_TRUE(AddToolBarAction(&bar, &d, 99));
    EXPECT_FALSE(AddToolBarAction(&bar, &a, 0)) << "already there";
    EXPECT_FALSE(AddToolBarAction(&bar, nullptr, 0));
    EXPECT_EQ(Texts(bar), (QStringList{"A", "C", "B", "D"}));
    EXPECT_FALSE(RemoveToolBarAction(&bar, 4));
    EXPECT_FALSE(RemoveToolBarAction(&bar, -1));
    EXPECT_TRUE(RemoveToolBarAction(&bar, 0));
    EXPECT_EQ(Texts(bar), (QStringList{"C", "B", "D"}));

    // The dialog offers only what the bar does not show.
    std::unique_ptr<QDialog> dialog(MakeToolBarCustomizeDialog(nullptr, &bar, {&a, &b, &c, &d}, {}));
    auto* offered = dialog->findChild<QListWidget*>("available");
    auto* shown = dialog->findChild<QListWidget*>("shown");
    ASSERT_TRUE(offered && shown);
    ASSERT_EQ(offered->count(), 1);
    EXPECT_EQ(offered->item(0)->text(), "A");
    offered->setCurrentRow(0);
    shown->setCurrentRow(0);
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text().contains("->"))
            button->click();
    EXPECT_EQ(Texts(bar), (QStringList{"A", "C", "B", "D"}));
    EXPECT_EQ(offered->count(), 0);
    EXPECT_EQ(shown->count(), 4);
}

// The toolkit's button texts are English unless it is translated: the dialog names its own.
TEST(ToolBarCustomize, TheDialogsButtonsSpeakTheProgramsLanguage)
{
    uitest::TestApplication();
    QToolBar bar;
    QAction a("A");
    std::unique_ptr<QDialog> dialog(MakeToolBarCustomizeDialog(nullptr, &bar, {&a}, [] {}));
    QStringList texts;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        texts << button->text();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("關閉"))) << texts.join(", ").toStdString();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("說明"))) << texts.join(", ").toStdString();
    EXPECT_FALSE(texts.contains("Close") || texts.contains("&Close") || texts.contains("Help") ||
                 texts.contains("&Help"));
}

} // namespace
