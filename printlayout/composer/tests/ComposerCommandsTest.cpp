// The composer's commands as a user gives them: the keys of its accelerator tables, the buttons
// of its main and alignment bars, the Object menu on the tool clicked last, the refused link's
// message, and the status pane that says where the pointer or the selection is.

#include "ComposerFixture.h"

#include "core/RegKey.h"
#include "platform/ui/Commands.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/LanguageCheck.h"
#include "platform/ui/Window.h"
#include "printlayout/composer/ComposerResources.h"
#include "printlayout/composer/ComposerSettings.h"
#include "printlayout/composer/ToolPalette.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/Units.h"
#include "testsupport/OpenerStub.h"
#include "testsupport/Wait.h"

#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>
#include <fstream>

using composertest::ComposerCase;
using composertest::PumpUntil;

namespace {

class ComposerCommands : public ComposerCase {
protected:
    void SetUp() override
    {
        ComposerCase::SetUp();
        path_ = folder.file("first.xml");
        ASSERT_TRUE(WriteTemplate(path_));
        const std::string help = folder.file("help");
        std::filesystem::create_directories(help);
        std::ofstream(help + "/index.html") << "<html>help</html>";
        RegKey product;
        product.Open(HKEY_LOCAL_MACHINE, kProductKey);
        product.WriteString("HelpPath", help.c_str());
    }
    void TearDown() override
    {
        SetDialogShownHook({});
        SetToolDialogRunner({});
        ComposerCase::TearDown();
        DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, kProductKey);
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kProductKey);
    }

    // The composer with the template open, its three tools placed and the page focused.
    void StartWithTools()
    {
        ASSERT_TRUE(Start(""));
        ASSERT_NE(OpenTemplate(path_), nullptr);
        PlaceThreeTools();
        FocusPage();
    }

    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : Frame(), static_cast<Qt::Key>(key), modifiers);
        uitest::RunPending();
    }

    // A press of the left button on the tool, as a user clicks it on the page.
    void Click(CTool* tool, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        CPage* page = tool->GetPage();
        const QRect drawn = page->GetPageDrawRect();
        const CToolDim& d = tool->GetDim();
        const QPoint at(drawn.left() + static_cast<int>((d.GetRealXPos() + d.GetRealWidth() / 2) *
                                                        page->GetPixelToUnitWidthRatio()),
                        drawn.top() + static_cast<int>((d.GetRealYPos() + d.GetRealHeight() / 2) *
                                                       page->GetPixelToUnitHeightRatio()));
        QTest::mouseClick(page, Qt::LeftButton, modifiers, at);
        uitest::RunPending();
    }

    // The item of the menu bar's menu, opened as a user opens it.
    QAction* MenuItem(const QString& menu, UINT id)
    {
        for (QAction* title : Frame()->menuBar()->actions()) {
            if (!title->menu() || title->text() != menu)
                continue;
            Q_EMIT title->menu()->aboutToShow();
            for (QAction* item : title->menu()->actions())
                if (item->data().toUInt() == id)
                    return item;
        }
        return nullptr;
    }

    int IndexOf(CTool* tool) const { return ActivePage()->GetToolIndex(tool); }

    std::string path_;
};

TEST_F(ComposerCommands, TheKeysOfTheMenusRunTheirCommands)
{
    testsupport::OpenerStub opener;
    StartWithTools();
    CPage* page = ActivePage();

    std::vector<std::string> dialogs;
    SetDialogShownHook([&](HWND dialog) {
        dialogs.push_back(WidgetFromHandle(dialog)->metaObject()->className());
        EndDialog(dialog, IDCANCEL);
    });
    Press(Qt::Key_N, Qt::ControlModifier);
    // Without a paper-type catalogue the page library offers no style, and the command says so.
    const auto none = std::count(messages.begin(), messages.end(), ComposerString(IDS_TC_NO_PAGE_TYPE));
    EXPECT_EQ(dialogs.size() + static_cast<std::size_t>(none), 1u) << "Ctrl+N asks for the new page's type";

    Click(Tool(0));
    Press(Qt::Key_Delete);
    EXPECT_EQ(page->GetNumTools(), 2) << "Del deletes the selected tool";
    EXPECT_TRUE(Frame()->ActiveChild()->Document().IsModified());
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(page->GetNumTools(), 3) << "Ctrl+Z brings it back";

    Click(Tool(0));
    Press(Qt::Key_C, Qt::ControlModifier);
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(page->GetNumTools(), 4) << "Ctrl+C, Ctrl+V adds a copy";

    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(Frame()->ActiveChild()->Document().IsModified()) << "Ctrl+S saves the template";
    std::ifstream saved(path_);
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    std::size_t tools = 0;
    for (std::size_t at = text.find("<Image>"); at != std::string::npos; at = text.find("<Image>", at + 1))
        ++tools;
    EXPECT_EQ(tools, 4u) << text;

    Press(Qt::Key_F1);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !opener.Opened().empty(); })) << "F1 opens the help";

    Press(Qt::Key_Escape);
    EXPECT_TRUE(PumpUntil([this] { return Frame() == nullptr; })) << "Esc leaves the composer";
}

// Ctrl+D shows each tool's place in the stacking order on its corner and hides it again; the
// marks follow the order when a tool is brought to the front.
TEST_F(ComposerCommands, CtrlDShowsTheStackingOrderOfThePagesTools)
{
    StartWithTools();
    Frame()->resize(1000, 800);
    Frame()->show();
    CPage* page = ActivePage();
    ASSERT_TRUE(PumpUntil([page] { return page->isVisible() && !page->GetPageDrawRect().isEmpty(); }));
    auto corner = [&](int index) {
        const QRect drawn = page->GetPageDrawRect();
        const CToolDim& d = Tool(index)->GetDim();
        return QRect(static_cast<int>(drawn.left() + d.GetRealXPos() * page->GetPixelToUnitWidthRatio()),
                     static_cast<int>(drawn.top() + d.GetRealYPos() * page->GetPixelToUnitHeightRatio()), 14, 14);
    };
    auto shown = [&] { return page->grab().toImage(); };
    const QImage plain = shown();
    Press(Qt::Key_D, Qt::ControlModifier);
    const QImage marked = shown();
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(marked.copy(corner(i)), plain.copy(corner(i))) << "tool " << i << " carries its mark";
    EXPECT_EQ(marked.copy(page->rect().adjusted(0, page->height() - 10, 0, 0)),
              plain.copy(page->rect().adjusted(0, page->height() - 10, 0, 0)))
        << "nothing but the marks changes";

    // The bottom tool brought to the front takes the last place: its mark and the others' change.
    Click(Tool(0));
    ASSERT_TRUE(MenuItem(QStringLiteral("物件(&O)"), ID_TC_BRING_TO_FRONT));
    MenuItem(QStringLiteral("物件(&O)"), ID_TC_BRING_TO_FRONT)->trigger();
    uitest::RunPending();
    page->SelectAll(0);
    const QImage reordered = shown();
    EXPECT_NE(reordered.copy(corner(2)), marked.copy(corner(2))) << "the front tool's mark reads 3";

    Press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(shown(), plain) << "Ctrl+D again hides the marks";
}

// Every menu of the composer as the user opens it, the hand-over mode's menus, and every button
// of the bars with its tip, in the language of the dialogs and panes around them.
TEST_F(ComposerCommands, EveryMenuItemAndBarButtonSpeaksTheProgramsLanguage)
{
    StartWithTools();
    std::vector<std::string> faults;
    const auto add = [&faults](const std::vector<std::string>& more) {
        faults.insert(faults.end(), more.begin(), more.end());
    };
    for (QAction* title : Frame()->menuBar()->actions())
        if (QMenu* menu = title->menu())
            add(CheckMenuLanguage(*menu));
    const MenuTable handOver = FindMenu(ComposerInstance(), IDR_TC_HANDOVER);
    int handOverMenus = 0;
    for (QMenu menu; BuildMenuPopup(menu, handOver, handOverMenus); menu.clear(), ++handOverMenus)
        add(CheckMenuLanguage(menu));
    EXPECT_EQ(handOverMenus, 8) << "File, Edit, View, Image, Object, Align, Window and Help";
    for (QToolBar* bar : Frame()->findChildren<QToolBar*>()) {
        if (IsForeignText(bar->windowTitle().toStdString()))
            faults.push_back("bar " + bar->windowTitle().toStdString());
        if (dynamic_cast<ToolPaletteBar*>(bar))
            continue; // the page type's tools, each named by the plug-in that draws it
        for (QAction* button : bar->actions())
            for (const QString& text : {button->text(), button->toolTip()})
                if (!button->isSeparator() && IsForeignText(text.toStdString()))
                    faults.push_back("bar " + bar->windowTitle().toStdString() + " › " + text.toStdString());
    }
    std::string all;
    for (const std::string& fault : faults)
        all += fault + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

TEST_F(ComposerCommands, AKeyRunsWhatIsEnabledNowWhateverTheMenuShowedBefore)
{
    StartWithTools();
    CPage* page = ActivePage();
    // The Edit menu opened while nothing could be redone.
    QAction* redo = MenuItem("編輯(&E)", ID_TC_REDO);
    ASSERT_NE(redo, nullptr);
    ASSERT_FALSE(redo->isEnabled());
    Click(Tool(1));
    Press(Qt::Key_Delete);
    ASSERT_EQ(page->GetNumTools(), 2);
    Press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(page->GetNumTools(), 3);
    Press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(page->GetNumTools(), 2) << "Ctrl+Y redoes the deletion";
}

TEST_F(ComposerCommands, TheBarsHoldTheirButtonsAndRunThem)
{
    StartWithTools();
    auto ids = [](QToolBar* bar) {
        std::vector<UINT> list;
        for (QAction* action : bar->actions())
            list.push_back(action->isSeparator() ? 0 : action->data().toUInt());
        return list;
    };
    ASSERT_NE(Frame()->MainToolBar(), nullptr);
    EXPECT_EQ(ids(Frame()->MainToolBar()), (std::vector<UINT>{32902, 32903, 57603, 0, 32905, 32906, 32907, 32908, 0,
                                                              32909, 32910, 0, 32896, 32890, 0, 32914}));
    QToolBar* align = Frame()->AlignmentBar();
    ASSERT_NE(align, nullptr);
    EXPECT_EQ(Frame()->toolBarArea(align), Qt::BottomToolBarArea);
    EXPECT_EQ(ids(align), (std::vector<UINT>{32779, 32780, 32781, 32782, 0,     32787, 32786, 0, 32791, 32790, 0, 32783,
                                             32784, 32785, 0,     32843, 32844, 32845, 32846, 0, 32876, 32877}));

    Click(Tool(0));
    Click(Tool(1), Qt::ControlModifier);
    Frame()->UpdateToolBars();
    auto* left = qobject_cast<QToolButton*>(align->widgetForAction(Frame()->FindAction(ID_TC_ALIGN_LEFT)));
    ASSERT_NE(left, nullptr);
    ASSERT_TRUE(left->isEnabled());
    left->click();
    EXPECT_DOUBLE_EQ(Tool(0)->GetDim().GetRealXPos(), Tool(1)->GetDim().GetRealXPos());

    // The main bar's Duplicate, then Undo.
    auto* duplicate = qobject_cast<QToolButton*>(
        Frame()->MainToolBar()->widgetForAction(Frame()->FindAction(ID_TC_DUPLICATE_BUTTON)));
    ASSERT_NE(duplicate, nullptr);
    Frame()->UpdateToolBars();
    duplicate->click();
    EXPECT_EQ(ActivePage()->GetNumTools(), 5);
    Frame()->UpdateToolBars();
    qobject_cast<QToolButton*>(Frame()->MainToolBar()->widgetForAction(Frame()->FindAction(ID_TC_UNDO_BUTTON)))
        ->click();
    EXPECT_EQ(ActivePage()->GetNumTools(), 3);
}

TEST_F(ComposerCommands, TheObjectMenuWorksOnTheToolClickedLast)
{
    StartWithTools();
    CTool* middle = Tool(1);
    Click(middle);
    EXPECT_EQ(ActivePage()->GetFocussedTool(), middle);
    struct Step {
        UINT id;
        int index; // the clicked tool's place in the page's order afterwards
    } steps[] = {
        {ID_TC_BRING_TO_FRONT, 2}, {ID_TC_SEND_TO_BACK, 0}, {ID_TC_BRING_FORWARD, 1}, {ID_TC_SEND_BACKWARD, 0}};
    for (const Step& step : steps) {
        QAction* item = MenuItem("物件(&O)", step.id);
        ASSERT_NE(item, nullptr) << step.id;
        ASSERT_TRUE(item->isEnabled()) << step.id;
        item->trigger();
        EXPECT_EQ(IndexOf(middle), step.index) << step.id;
    }
    EXPECT_TRUE(Frame()->ActiveChild()->Document().IsModified());

    // A click beside every tool leaves none to act on.
    QTest::mouseClick(ActivePage(), Qt::LeftButton, Qt::NoModifier,
                      ActivePage()->GetPageDrawRect().bottomRight() - QPoint(2, 2));
    EXPECT_EQ(ActivePage()->GetFocussedTool(), nullptr);
    EXPECT_FALSE(MenuItem("物件(&O)", ID_TC_BRING_TO_FRONT)->isEnabled());
}

TEST_F(ComposerCommands, SetSizeAsksEachSelectedToolInTurnUntilOneIsCancelled)
{
    StartWithTools();
    Click(Tool(0));
    Click(Tool(2), Qt::ControlModifier);
    const double untouched = Tool(2)->GetDim().GetRealWidth();
    std::vector<int> answers = {QDialog::Accepted, QDialog::Rejected};
    int asked = 0;
    SetToolDialogRunner([&](QDialog& dialog) {
        auto* width = dialog.findChild<QDoubleSpinBox*>("width");
        EXPECT_NE(width, nullptr);
        if (width)
            width->setValue(50.8); // in the page's unit, millimetres: two inches
        return answers[static_cast<std::size_t>(asked++)];
    });
    ASSERT_EQ(ActivePage()->GetPageDim().GetUnitType(), engine::UNIT_MILLIMETRE);
    Press(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(asked, 2);
    EXPECT_DOUBLE_EQ(Tool(0)->GetDim().GetRealWidth(), 2.0 * engine::kRealUnitsPerInch);
    EXPECT_DOUBLE_EQ(Tool(2)->GetDim().GetRealWidth(), untouched) << "the cancelled dialog changes nothing";

    // Object properties shows the settings of the tool clicked last.
    answers = {QDialog::Rejected};
    asked = 0;
    Press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
}

// A page type that refuses to link or unlink any tools.
class RefusingPage : public CPaperSheetPage {
public:
    int OnLink() override { return 0; }
    int OnUnlink() override { return 0; }
};

TEST_F(ComposerCommands, ALinkThePageRefusesIsTold)
{
    ASSERT_TRUE(Start(""));
    CChildFrame* child = Frame()->NewChild();
    auto* page = new RefusingPage;
    page->SetPageManager(GetGlobalPageManager(), &GetGlobalPageManager()->GetSettings());
    page->AddPaperType(1, 8.5, 11.0, "Letter");
    page->SetCurrentStyle(0);
    page->Create(child->View());
    child->View()->SetPage(page);
    child->View()->PageSized();
    PlaceThreeTools();
    FocusPage();
    Click(Tool(0));
    Click(Tool(1), Qt::ControlModifier);
    Press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(messages, std::vector<std::string>{ComposerString(IDS_TC_LINK_REFUSED)});
    EXPECT_FALSE(Tool(1)->IsInGroupOf(Tool(0)));
    // The page is the case's own: the window lets it go before it closes.
    child->View()->SetPage(nullptr);
    delete page;
    child->Document().SetModifiedFlag(false);
}

TEST_F(ComposerCommands, TheFirstPaneShowsTheSelectionOrWhereThePointerIs)
{
    StartWithTools();
    QLabel* pane = Frame()->PaneLabel(1);
    ASSERT_NE(pane, nullptr);
    Click(Tool(0));
    Click(Tool(1), Qt::ControlModifier);
    // From (0.5, 0.5) to (4.5, 3) inches, in the page's millimetres.
    EXPECT_EQ(pane->text().toStdString(), "\t12.70, 12.70 - (101.60, 63.50) : mm");
    // No pane cuts its text.
    for (int i = 1; i <= 5; ++i) {
        QLabel* shown = Frame()->PaneLabel(i);
        EXPECT_GE(shown->sizeHint().width(), shown->fontMetrics().horizontalAdvance(shown->text().trimmed()))
            << "pane " << i << ": " << shown->text().toStdString();
    }

    QTest::mouseClick(ActivePage(), Qt::LeftButton, Qt::NoModifier,
                      ActivePage()->GetPageDrawRect().bottomRight() - QPoint(2, 2));
    const QRect drawn = ActivePage()->GetPageDrawRect();
    QCursor::setPos(ActivePage()->mapToGlobal(drawn.topLeft()));
    QTest::mouseMove(ActivePage(), drawn.topLeft());
    uitest::RunPending();
    EXPECT_EQ(pane->text().toStdString(), "\t0.00, 0.00 : mm");
    QCursor::setPos(ActivePage()->mapToGlobal(drawn.center()));
    QTest::mouseMove(ActivePage(), drawn.center());
    uitest::RunPending();
    // The page is A4, 210 x 297 mm: its middle.
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(pane->text().toStdString().c_str(), "\t%lf, %lf : mm", &x, &y), 2)
        << pane->text().toStdString();
    EXPECT_NEAR(x, 210.0 / 2, 2.0);
    EXPECT_NEAR(y, 297.0 / 2, 2.0);
}

} // namespace
