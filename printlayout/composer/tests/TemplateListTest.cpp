#include "ComposerFixture.h"

#include "printlayout/composer/ComposerSettings.h"
#include "printlayout/engine/controls/DirTreeCtrl.h"
#include "printlayout/engine/controls/TemplateViewCtrl.h"

#include <filesystem>
#include <fstream>

using composertest::ComposerCase;

namespace {

class TemplateList : public ComposerCase {
protected:
    // The template folder with "Cards" holding two templates and a file that is not one.
    std::string MakeCards()
    {
        const std::string cards = folder.file("Cards");
        std::filesystem::create_directories(cards);
        for (const char* name : {"b.xml", "a.xml"})
            std::ofstream(cards + "/" + name) << composertest::PageText();
        std::ofstream(cards + "/notes.txt") << "not a template";
        EXPECT_TRUE(WriteRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "TemplateDir", folder.path()));
        return cards;
    }
};

TEST_F(TemplateList, ChoosingAFolderListsItsTemplatesByName)
{
    const std::string cards = MakeCards();
    ASSERT_TRUE(Start(""));
    TemplateViewCtrl* list = Frame()->TemplateList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Frame()->FolderTree()->ExpandPath(cards, true));
    ASSERT_EQ(list->GetTemplateCount(), 2);
    EXPECT_EQ(list->item(0)->text(), "a");
    EXPECT_EQ(list->GetTemplatePath(1), cards + "/b.xml");
    EXPECT_EQ(list->GetTemplatePath(2), "");
}

TEST_F(TemplateList, ActivatingATemplateOpensItOnceAndThenBringsItForward)
{
    const std::string cards = MakeCards();
    ASSERT_TRUE(Start(""));
    Frame()->show();
    ASSERT_TRUE(Frame()->FolderTree()->ExpandPath(cards, true));
    TemplateViewCtrl* list = Frame()->TemplateList();
    ASSERT_EQ(list->GetTemplateCount(), 2);
    const std::size_t before = Frame()->Children().size();
    Q_EMIT list->itemActivated(list->item(0));
    CChildFrame* first = WaitForPageWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Document().GetPathName(), cards + "/a.xml");
    ASSERT_TRUE(Frame()->OpenListedTemplate(1));
    EXPECT_EQ(Frame()->Children().size(), before + 2);
    Q_EMIT list->itemActivated(list->item(0));
    EXPECT_EQ(Frame()->Children().size(), before + 2) << "no second window";
    EXPECT_EQ(Frame()->ActiveChild(), first);
    EXPECT_FALSE(Frame()->OpenListedTemplate(7));
}

TEST_F(TemplateList, TemplatesShowAPreviewOfTheirPage)
{
    const std::string cards = MakeCards();
    std::ofstream(cards + "/broken.xml") << "<Template><Page>";
    ASSERT_TRUE(Start(""));
    TemplateViewCtrl* list = Frame()->TemplateList();
    ASSERT_TRUE(Frame()->FolderTree()->ExpandPath(cards, true));
    ASSERT_EQ(list->GetTemplateCount(), 3);
    const QPixmap letter = list->item(0)->icon().pixmap(64, 64);
    ASSERT_FALSE(letter.isNull());
    // A Letter page standing up, on white.
    EXPECT_LT(letter.width(), letter.height());
    EXPECT_EQ(letter.toImage().pixel(letter.width() / 2, letter.height() / 2), qRgb(255, 255, 255));
    EXPECT_EQ(list->item(2)->text(), "broken");
    EXPECT_TRUE(list->item(2)->icon().isNull());
}

} // namespace
