#include "ComposerFixture.h"

#include "printlayout/composer/ComposerSettings.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/controls/DirTreeCtrl.h"

#include <QApplication>
#include <QFocusEvent>

#include <filesystem>

using composertest::ComposerCase;
using composertest::PumpUntil;

namespace {

class FolderBar : public ComposerCase {};

TEST_F(FolderBar, WithoutATemplateFolderTheTreeIsEmpty)
{
    ASSERT_TRUE(Start(""));
    ASSERT_NE(Frame()->FolderTree(), nullptr);
    EXPECT_EQ(Frame()->FolderTree()->topLevelItemCount(), 0);
}

TEST_F(FolderBar, TheTreeShowsTheTemplateFolderAndTakesThePageFocusAway)
{
    std::filesystem::create_directories(folder.file("Cards"));
    ASSERT_TRUE(WriteRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "TemplateDir", folder.path()));
    ASSERT_TRUE(Start(""));
    CDirTreeCtrl* tree = Frame()->FolderTree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 1);

    CChildFrame* child = Frame()->ActiveChild() ? Frame()->ActiveChild() : Frame()->NewChild();
    if (!child->View()->GetPage()) {
        // The window owns the page as its child.
        child->View()->SetPage(new CPage);
    }
    CPage* page = child->View()->GetPage();
    page->SetPageFocus(true);
    Frame()->show();
    Frame()->activateWindow();
    tree->setFocus(Qt::MouseFocusReason);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(tree, &focusIn);
    EXPECT_FALSE(page->HasPageFocus());
}

} // namespace
