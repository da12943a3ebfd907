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

    // Presses the button at index, optionally twice as a double-click, and lets go over at.
    void Drag(int index, QWidget* over, QPoint at, bool doubleClick = false, Qt::KeyboardModifiers keys = {})
    {
        QWidget* button = Frame()->Palette()->Button(index);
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

    // Clicks the button at index: it is chosen and nothing is dropped anywhere.
    void Choose(int index)
    {
        QWidget* button = Frame()->Palette()->Button(index);
        ASSERT_NE(button, nullptr);
        Drag(index, button, QPoint(4, 4));
    }

    static void Mouse(QWidget* target, QEvent::Type kind, QPoint at, Qt::KeyboardModifiers keys = {})
    {
        const Qt::MouseButton button = kind == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = kind == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(kind, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, keys);
        QApplication::sendEvent(target, &event);
    }
};

TEST_F(ToolPalette, ThePointerThenOneButtonPerToolTypeAndThePointerChosen)
{
    ASSERT_TRUE(Start(""));
    ToolPaletteBar* palette = Frame()->Palette();
    ASSERT_NE(palette, nullptr);
    const int types = GetGlobalToolManager()->GetNumToolTypes();
    ASSERT_EQ(palette->actions().size(), types + 1);
    EXPECT_EQ(palette->actions()[0]->text().toStdString(), ComposerString(IDS_TC_POINTER_TOOL));
    for (int type = 0; type < types; ++type) {
        EXPECT_EQ(palette->actions()[type + 1]->text().toStdString(), GetGlobalToolManager()->GetToolTypeName(type));
        EXPECT_EQ(palette->actions()[type + 1]->data().toInt(), ID_TC_TOOL_FIRST + type + 1);
    }
    EXPECT_EQ(palette->ChosenTool(), 0);
    EXPECT_EQ(palette->ChosenToolType(), -1);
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
    EXPECT_EQ(page->GetToolAt(0)->GetTypeName(), GetGlobalToolManager()->GetToolTypeName(0));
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
    Drag(2, page, inPage + QPoint(40, 40));
    EXPECT_EQ(page->GetNumTools(), 3);
    EXPECT_FALSE(Frame()->Palette()->IsSticky());
    EXPECT_EQ(Frame()->Palette()->ChosenTool(), 0);
}

TEST_F(ToolPalette, ThePointerDroppedOnThePagePlacesNothing)
{
    CPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    Drag(0, page, page->GetPageDrawRect().center());
    EXPECT_EQ(page->GetNumTools(), 0);
    EXPECT_EQ(Frame()->Palette()->ChosenTool(), 0);
}

TEST_F(ToolPalette, AClickOnThePagePlacesTheChosenTool)
{
    struct Case {
        const char* name;
        int chosen;
        QPoint offset; // from a point near the drawn page's top left corner
        Qt::KeyboardModifiers keys;
        int tools;
        int chosenAfter;
    };
    const Case cases[] = {
        {"the pointer leaves the click to the page", 0, {}, {}, 0, 0},
        {"a tool is placed and the palette falls back", 2, {}, {}, 1, 0},
        {"Ctrl keeps the tool chosen", 2, {}, Qt::ControlModifier, 1, 2},
        {"outside the drawn page nothing is placed", 2, {5000, 5000}, {}, 0, 2},
    };
    CPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    ASSERT_GE(GetGlobalToolManager()->GetNumToolTypes(), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->DeleteAllTools();
        Choose(1);
        Choose(c.chosen); // a fresh press: never sticky
        ASSERT_EQ(Frame()->Palette()->ChosenTool(), c.chosen);
        const QPoint at = page->GetPageDrawRect().topLeft() + QPoint(10, 10) + c.offset;
        Mouse(page, QEvent::MouseButtonPress, at, c.keys);
        Mouse(page, QEvent::MouseButtonRelease, at, c.keys);
        ASSERT_EQ(page->GetNumTools(), c.tools);
        EXPECT_EQ(Frame()->Palette()->ChosenTool(), c.chosenAfter);
        if (c.tools) {
            CTool* tool = page->GetToolAt(0);
            EXPECT_EQ(tool->GetTypeName(), GetGlobalToolManager()->GetToolTypeName(c.chosen - 1));
            const QRect drawn = page->GetPageDrawRect();
            EXPECT_NEAR(tool->GetDim().GetRealXPos(), (at.x() - drawn.left()) / page->GetPixelToUnitWidthRatio(), 0.05)
                << "the tool's corner is where the page was clicked";
        }
    }
}

TEST_F(ToolPalette, OverThePageAChosenToolShowsItsPlacementCursor)
{
    CPage* page = OpenPage();
    ASSERT_NE(page, nullptr);
    const QPoint at = page->GetPageDrawRect().center();
    Mouse(page, QEvent::MouseMove, at);
    EXPECT_FALSE(page->testAttribute(Qt::WA_SetCursor)) << "the pointer leaves the cursor alone";

    Choose(1);
    Mouse(page, QEvent::MouseMove, at);
    ASSERT_TRUE(page->testAttribute(Qt::WA_SetCursor));
    CTool* probe = GetGlobalToolManager()->New(0);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(page->cursor().shape(), probe->GetPlacementCursor().shape());
    GetGlobalToolManager()->Delete(probe);
    EXPECT_EQ(page->GetNumTools(), 0) << "the probing tool is not left on the page";

    Choose(0);
    Mouse(page, QEvent::MouseMove, at);
    EXPECT_FALSE(page->testAttribute(Qt::WA_SetCursor)) << "back to the page's own cursor";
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
