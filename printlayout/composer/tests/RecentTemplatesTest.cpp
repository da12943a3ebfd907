#include "ComposerFixture.h"

#include "printlayout/composer/RecentTemplates.h"

#include <QAction>
#include <QMenu>

#include <fstream>

using composertest::ComposerCase;
using composertest::PageText;

namespace {

TEST(RecentTemplates, SixthDropsTheOldestAndCaseVariantsMoveUp)
{
    RecentTemplates recent;
    for (const char* path : {"/t/1.xml", "/t/2.xml", "/t/3.xml", "/t/4.xml", "/t/5.xml", "/t/6.xml"})
        recent.Add(path);
    EXPECT_EQ(recent.Entries(), (std::vector<std::string>{"/t/6.xml", "/t/5.xml", "/t/4.xml", "/t/3.xml", "/t/2.xml"}));
    recent.Add("/T/3.XML");
    EXPECT_EQ(recent.Entries(), (std::vector<std::string>{"/T/3.XML", "/t/6.xml", "/t/5.xml", "/t/4.xml", "/t/2.xml"}));
}

TEST(RecentTemplates, SavedAndLoadedInOrder)
{
    RecentTemplates recent;
    recent.Add("/a.xml");
    recent.Add("/b.xml");
    recent.Save();
    RecentTemplates loaded;
    loaded.Load();
    EXPECT_EQ(loaded.Entries(), recent.Entries());
}

TEST(RecentTemplates, StartTemplateFallsBackToTheFirstUsableRecent)
{
    testsupport::TempDir dir("lumvex-start");
    const std::string xml = dir.file("a.xml");
    const std::string upper = dir.file("b.XML");
    const std::string text = dir.file("c.txt");
    for (const std::string& path : {xml, upper, text})
        std::ofstream(path) << "x";
    const std::vector<std::string> recent{dir.file("gone.xml"), upper, xml};
    EXPECT_EQ(FindStartTemplate(xml, recent), xml);
    EXPECT_EQ(FindStartTemplate(xml + "  ", recent), upper); // the padded name does not exist
    EXPECT_EQ(FindStartTemplate(text, recent), upper);
    EXPECT_EQ(FindStartTemplate("", {}), "");
}

class RecentInFrame : public ComposerCase {};

TEST_F(RecentInFrame, MissingFileAsksAndYesRemovesIt)
{
    ASSERT_TRUE(Start(""));
    for (const int reply : {IDNO, IDYES}) {
        messages.clear();
        answer = reply;
        Frame()->Recent().Add(folder.file("vanished.xml"));
        Frame()->OpenRecentTemplate(0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("vanished.xml"), std::string::npos);
        EXPECT_EQ(Frame()->Recent().Entries().size(), reply == IDYES ? 0u : 1u);
        EXPECT_EQ(Frame()->ActiveChild(), nullptr);
    }
}

TEST_F(RecentInFrame, OpeningFromTheListPutsTheTemplateFirst)
{
    ASSERT_TRUE(Start(""));
    const std::string path = folder.file("kept.xml");
    std::ofstream(path) << PageText();
    Frame()->Recent().Add(path);
    Frame()->Recent().Add(folder.file("other.xml"));
    Frame()->OpenRecentTemplate(1);
    ASSERT_NE(Frame()->ActiveChild(), nullptr);
    EXPECT_EQ(Frame()->Recent().Entries().front(), path);
    EXPECT_TRUE(messages.empty());
}

} // namespace

namespace {

TEST_F(RecentInFrame, MenuHoldsExactlyTheCurrentEntries)
{
    ASSERT_TRUE(Start(""));
    QAction* first = Frame()->FindAction(ID_TC_RECENT_FIRST);
    ASSERT_NE(first, nullptr);
    QMenu* recentMenu = nullptr;
    QMenu* fileMenu = nullptr;
    for (QMenu* menu : Frame()->findChildren<QMenu*>())
        if (menu->actions().contains(first))
            recentMenu = menu;
    for (QMenu* menu : Frame()->findChildren<QMenu*>())
        if (recentMenu && menu->actions().contains(recentMenu->menuAction()))
            fileMenu = menu;
    ASSERT_NE(fileMenu, nullptr);

    Frame()->Recent() = RecentTemplates();
    Frame()->UpdateMenu(fileMenu);
    EXPECT_FALSE(recentMenu->menuAction()->isEnabled());

    Frame()->Recent().Add("/t/a.xml");
    Frame()->Recent().Add("/t/b.xml");
    Frame()->UpdateMenu(fileMenu);
    Frame()->UpdateMenu(recentMenu);
    EXPECT_TRUE(recentMenu->menuAction()->isEnabled());
    std::vector<std::string> shown;
    for (QAction* action : recentMenu->actions())
        if (action->isVisible())
            shown.push_back(action->text().toStdString());
    EXPECT_EQ(shown, (std::vector<std::string>{"/t/b.xml", "/t/a.xml"}));
}

} // namespace
