#include "ComposerFixture.h"

#include "printlayout/composer/ComposerSettings.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/controls/DirTreeCtrl.h"
#include "printlayout/engine/controls/TemplateViewCtrl.h"

#include "platform/ui/Window.h"

#include <QApplication>
#include <QFocusEvent>

#include <filesystem>
#include <fstream>

using composertest::ComposerCase;
using composertest::PumpUntil;

namespace {

class FolderBar : public ComposerCase {
protected:
    // The frame over a template folder of two templates, both listed and selected.
    TemplateViewCtrl* ListTwoSelected()
    {
        for (const char* name : {"a.xml", "b.xml"})
            std::ofstream(folder.file(name)) << composertest::PageText();
        if (!WriteRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "TemplateDir", folder.path()) || !Start(""))
            return nullptr;
        TemplateViewCtrl* list = Frame()->TemplateList();
        list->SetupTemplateList(true, folder.path());
        list->selectAll();
        return list->selectedItems().size() == 2 ? list : nullptr;
    }

    LRESULT Send(UINT message) { return SendMessage(WindowHandle(Frame()->FolderBarWindow()), message, 0, 0); }
};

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

TEST_F(FolderBar, TheTreeClearsTheTemplateListsSelectionThroughItsBar)
{
    for (UINT message : {DTN_CLEAR_TEMPLATE_SELECTION, DTN_CLEAR_TEMPLATE_SELECTION_TOO}) {
        SCOPED_TRACE(message);
        TemplateViewCtrl* list = ListTwoSelected();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Send(message), 0);
        EXPECT_TRUE(list->selectedItems().isEmpty());
        EXPECT_EQ(list->count(), 2) << "the templates stay listed";
        app.reset();
    }
}

TEST_F(FolderBar, TheTreeHandsTheKeyboardFocusToTheTemplateList)
{
    TemplateViewCtrl* list = ListTwoSelected();
    ASSERT_NE(list, nullptr);
    Frame()->show();
    Frame()->activateWindow();
    Frame()->FolderTree()->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(Send(DTN_FOCUS_TEMPLATE_LIST), 0);
    EXPECT_TRUE(PumpUntil([list] { return list->hasFocus(); }));
}

TEST_F(FolderBar, ADragFromTheListChangesNothing)
{
    TemplateViewCtrl* list = ListTwoSelected();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Send(DTN_DRAG_DROP), 0);
    EXPECT_EQ(list->selectedItems().size(), 2);
    EXPECT_EQ(list->count(), 2);
}

} // namespace
