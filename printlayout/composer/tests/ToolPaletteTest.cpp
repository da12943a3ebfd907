#include "ComposerFixture.h"

#include "printlayout/composer/ComposerSettings.h"
#include "printlayout/composer/ToolPalette.h"
#include "printlayout/engine/PageFactory.h"
#include "printlayout/engine/Tool.h"

#include <QMouseEvent>

using composertest::ComposerCase;

namespace {

class ToolPalette : public ComposerCase {
protected:
    // The frame with one template window holding a page.
    CPage* OpenPage()
    {
        if (!Start(""))
            return nullptr;
        Frame()->resize(1000, 800);
        Frame()->show();
        const std::string text = composertest::PageText();
        std::unique_ptr<CXMLTreeNode> root(CPageFactory().CreateXMLTreeNodeFromBuffer(text.data(), text.size()));
        CXMLTree tree(std::move(root));
        if (!app->OpenTemplateWindow(tree, folder.path() + "/page.xml"))
            return nullptr;
        CChildFrame* child = WaitForPageWindow();
        return child ? child->View()->GetPage() : nullptr;
    }

    // Presses the button of type, optionally twice as a double-click, and lets go over at.
    void Drag(int type, QWidget* over, QPoint at, bool doubleClick = false, Qt::KeyboardModifiers keys = {})
    {
        QWidget* button = Frame()->Palette()->Button(type);
        ASSERT_NE(button, nullptr);
        const QPoint inside(4, 4);
        auto send = [&](QEvent::Type kind, QPoint global, Qt::MouseButtons held) {
            QMouseEvent event(kind, button->mapFromGlobal(global), global, Qt::LeftButton, held, keys);
            QApplication::sendEvent(button, &event);
        };
        send(QEvent::MouseButtonPress, button->mapToGlobal(inside), Qt::LeftButton);
        if (doubleClick) {
            send(QEvent::MouseButtonRelease, button->mapToGlobal(inside), Qt::NoButton);
            send(QEvent::MouseButtonDblClick, button->mapToGlobal(inside), Qt::LeftButton);
        }
        send(QEvent::MouseButtonRelease, over->mapToGlobal(at), Qt::NoButton);
    }
};

TEST_F(ToolPalette, OneButtonPerToolTypeAndTheFirstChosen)
{
    ASSERT_TRUE(Start(""));
    ToolPaletteBar* palette = Frame()->Palette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->actions().size(), GetGlobalToolManager()->GetNumToolTypes());
    EXPECT_EQ(palette->ChosenTool(), 0);
    int chosen = -2;
    EXPECT_EQ(app->Query().Query(HQ_CHOSEN_TOOL, &chosen), 1);
    EXPECT_EQ(chosen, 0);
}

TEST_F(ToolPalette, APlainDragPlacesTheToolAndFallsBackToTheFirst)
{
    CPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    ASSERT_GE(GetGlobalToolManager()->GetNumToolTypes(), 2);
    const QPoint inPage = page->GetPageDrawRect().center();
    Drag(1, page, inPage);
    ASSERT_EQ(page->GetNumTools(), 1);
    EXPECT_EQ(page->GetToolAt(0)->GetTypeName(), GetGlobalToolManager()->GetToolTypeName(1));
    EXPECT_TRUE(page->GetToolAt(0)->IsSelected());
    EXPECT_EQ(Frame()->Palette()->ChosenTool(), 0);
    EXPECT_TRUE(Frame()->ActiveChild()->Document().IsModified());
}

TEST_F(ToolPalette, ADoubleClickedToolStaysChosenUntilAnotherIsPressed)
{
    CPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    const QPoint inPage = page->GetPageDrawRect().center();
    Drag(1, page, inPage, true);
    Drag(1, page, inPage + QPoint(20, 20));
    EXPECT_EQ(page->GetNumTools(), 2);
    EXPECT_EQ(Frame()->Palette()->ChosenTool(), 1) << "sticky";
    Drag(0, page, inPage + QPoint(40, 40));
    EXPECT_EQ(page->GetNumTools(), 3);
    EXPECT_FALSE(Frame()->Palette()->IsSticky());
    EXPECT_EQ(Frame()->Palette()->ChosenTool(), 0);
}

TEST_F(ToolPalette, ADropOutsideThePagePlacesNothing)
{
    CPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    Drag(1, Frame()->Palette(), QPoint(2, 2));
    Drag(1, page, page->GetPageDrawRect().bottomRight() + QPoint(5, 5));
    EXPECT_EQ(page->GetNumTools(), 0);
    EXPECT_EQ(Frame()->Palette()->ChosenTool(), 1) << "no placement, no fall-back";
}

TEST_F(ToolPalette, ButtonsShowTheirToolsIconsAtTheStoredSize)
{
    const unsigned char small[4] = {0, 0, 0, 0};
    ASSERT_TRUE(WriteRegistryBytes(HKEY_CURRENT_USER, kDesignerKey, "TP Large Icons", REG_DWORD, small, 4));
    ASSERT_TRUE(Start(""));
    ToolPaletteBar* palette = Frame()->Palette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->iconSize(), QSize(16, 16));
    for (QAction* action : palette->actions())
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    palette->SetLargeIcons(true);
    app.reset();
    std::vector<unsigned char> stored;
    ASSERT_TRUE(ReadRegistryBytes(HKEY_CURRENT_USER, kDesignerKey, "TP Large Icons", &stored));
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0], 1);

    // The stored value is read back.
    ToolPaletteBar fresh;
    EXPECT_EQ(fresh.iconSize(), QSize(32, 32));
}

} // namespace
