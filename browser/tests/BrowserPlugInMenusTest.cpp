// The frame's plug-ins: one bar per pane of the program's pane plug-ins whose command starts
// the plug-in's window in it and whose closing asks the plug-in; the menu bar that removes the
// items of missing command plug-ins and adds the plug-in commands and panes of the Create and
// Tools menus; the plug-in help sub-menus.

#include "BrowserTestSupport.h"

#include "browser/BrowserMenuBar.h"
#include "browser/BrowserPopupMenus.h"
#include "browser/panes/DockingShells.h"
#include "core/ProgramHelp.h"
#include "plugins/extensions/PaneExtensions.h"
#include "plugins/extensions/tests/ExtensionTestSupport.h"
#include "plugins/host/PlugInSettings.h"
#include "plugins/host/testing/TestPlugInManager.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>

namespace {

using browsertest::BrowserFixture;

// A key typed into a window: a press sent from outside the window system goes through the
// shortcut check first (its override to the receiver, then the shortcuts), as a typed one does.
void Type(QWidget* receiver, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(receiver, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(receiver, &release);
}

// A window that notes the text of the keys it is given.
class KeyRecorder : public QWidget {
public:
    using QWidget::QWidget;
    QString typed;

protected:
    void keyPressEvent(QKeyEvent* event) override { typed += event->text(); }
};

class PlugInHost : public browsertest::RecordingHost {
public:
    PlugInManager* GetSlideShowPlugIns() override { return manager; }
    PlugInManager* manager = nullptr;
};

std::vector<UINT> Commands(const QMenu& menu)
{
    std::vector<UINT> ids;
    for (QAction* action : menu.actions())
        ids.push_back(action->menu() ? 1 : MenuCommandOf(action));
    return ids;
}

class BrowserPlugIns : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        setenv("LUMVEX_TEST_REPORT", report_.c_str(), 1);
        const std::string twin = extensiontest::Built("CX_Twin"), panes = extensiontest::Built("PX_Panes");
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {twin.c_str(), panes.c_str()});
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(LVX_FAMILY_COMMAND | LVX_FAMILY_PANE);
        plugInHost_.manager = manager_.get();
        SetBrowserHost(&plugInHost_);
    }
    void TearDown() override
    {
        BrowserFixture::TearDown();
        if (manager_)
            manager_->Shutdown();
        manager_.reset();
        unsetenv("LUMVEX_TEST_REPORT");
        unsetenv("LUMVEX_TEST_ANSWER1");
        unsetenv("LUMVEX_TEST_ANSWER2");
    }

    std::vector<std::string> TakeReport() { return extensiontest::TakeLines(report_); }

    static QMenu* TopMenu(CBrowser& browser, int position)
    {
        int at = 0;
        for (QAction* action : browser.menuBar()->actions())
            if (action->menu() && at++ == position)
                return action->menu();
        return nullptr;
    }
    // Opens the menu as the user does: the bar's adjustment, then the frame's completion.
    static void OpenMenu(QMenu* menu) { Q_EMIT menu->aboutToShow(); }

    PlugInHost plugInHost_;
    testsupport::TempDir plugIns_{"plugins"};
    testsupport::TempDir journal_{"journal"};
    testsupport::TempDir files_{"files"};
    std::string report_ = files_.file("report.txt");
    std::unique_ptr<PlugInManager> manager_;
};

TEST_F(BrowserPlugIns, EveryPaneGetsABarThatHostsItsPlugInsWindow)
{
    CBrowser& browser = Open();
    ASSERT_NE(browser.GetPaneExtensionTable(), nullptr);
    ASSERT_EQ(browser.PaneExtensions().size(), 2u);
    EXPECT_EQ(browser.PaneExtensions()[0].commandId, 2601u);
    EXPECT_EQ(browser.PaneExtensions()[1].commandId, 2602u);
    auto* bar = dynamic_cast<CLumvexPaneExtBar*>(browser.PaneExtensions()[1].window.data());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), QStringLiteral("PaneExtension:PX_Panes.zpm:1"));
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("PX_Panes pane 1"));
    EXPECT_TRUE(bar->isHidden()) << "no pane opens before its command";
    EXPECT_EQ(bar->HostedWindow(), nullptr);
    for (const PaneExtension& extension : browser.PaneExtensions()) {
        EXPECT_FALSE(browser.Action(extension.commandId)->icon().isNull()) << "the command shows the pane's image";
        EXPECT_FALSE(extension.window->windowIcon().isNull());
    }
    TakeReport();

    ASSERT_TRUE(browser.RouteCommand(2602));
    EXPECT_FALSE(bar->isHidden());
    ASSERT_NE(bar->HostedWindow(), nullptr);
    EXPECT_EQ(bar->HostedWindow()->objectName(), QStringLiteral("pane1"));
    QWidget* hosted = bar->HostedWindow();
    browser.RouteCommand(2602);
    EXPECT_EQ(bar->HostedWindow(), hosted) << "a second command shows the same pane";
    const std::vector<std::string> report = TakeReport();
    EXPECT_EQ(std::count_if(report.begin(), report.end(), [](const std::string& line) { return line.rfind("start ", 0) == 0; }),
              1)
        << "started once";
}

TEST_F(BrowserPlugIns, APaneThatRefusesToCloseKeepsItsBarAndTheFrame)
{
    CBrowser& browser = Open();
    ASSERT_EQ(browser.PaneExtensions().size(), 2u);
    auto* bar = dynamic_cast<CLumvexPaneExtBar*>(browser.PaneExtensions()[0].window.data());
    ASSERT_NE(bar, nullptr);
    browser.RouteCommand(2601);
    ASSERT_NE(bar->HostedWindow(), nullptr);
    ASSERT_TRUE(uitest::RunUntil([&] { return browser.IsStarted(); }));

    setenv("LUMVEX_TEST_ANSWER1", "1", 1); // the pane asks ...
    setenv("LUMVEX_TEST_ANSWER2", "0", 1); // ... and refuses
    bar->close();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_NE(bar->HostedWindow(), nullptr);
    browser.close();
    uitest::RunPending();
    EXPECT_TRUE(browser.isVisible()) << "the frame stays open";

    setenv("LUMVEX_TEST_ANSWER2", "1", 1);
    bar->close();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->HostedWindow(), nullptr) << "the plug-in's window went with its pane";
    browser.RouteCommand(2601);
    EXPECT_NE(bar->HostedWindow(), nullptr) << "the command starts the pane again";
    Close(browser);
}

// The frame's keys reach the visible pane plug-ins before its shortcuts and the focused
// window: a key a pane takes goes no further; hidden panes and other windows' keys are left.
TEST_F(BrowserPlugIns, KeysReachTheVisiblePanesFirst)
{
    CBrowser& browser = Open();
    ASSERT_TRUE(browser.RouteCommand(2601));
    auto* bar = dynamic_cast<CLumvexPaneExtBar*>(browser.PaneExtensions()[0].window.data());
    ASSERT_TRUE(bar && bar->HostedWindow());
    auto* window = new KeyRecorder(&browser);
    window->show();
    int shortcuts = 0;
    auto* action = new QAction(&browser);
    action->setShortcut(QKeySequence(Qt::Key_K));
    action->setShortcutContext(Qt::ApplicationShortcut);
    browser.addAction(action);
    QObject::connect(action, &QAction::triggered, [&] { ++shortcuts; });
    browser.activateWindow();
    ASSERT_TRUE(uitest::RunUntil([&] { return QApplication::activeWindow() == &browser; }));
    window->setFocusPolicy(Qt::StrongFocus);
    window->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), window);
    TakeReport();

    // The test pane takes K (down and up) and leaves A (down, its character, up).
    Type(window, Qt::Key_K, QStringLiteral("k"));
    Type(window, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(window->typed, QStringLiteral("a"));
    EXPECT_EQ(shortcuts, 0) << "the pane's key runs no shortcut";
    EXPECT_EQ(TakeReport(), (std::vector<std::string>{"key pane0 75", "key pane0 75", "key pane0 65", "key pane0 97",
                                                      "key pane0 65"}));

    KeyRecorder other;
    other.show();
    Type(&other, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(other.typed, QStringLiteral("a"));
    EXPECT_TRUE(TakeReport().empty()) << "another window's keys are not the frame's";

    bar->hide();
    browser.activateWindow();
    ASSERT_TRUE(uitest::RunUntil([&] { return QApplication::activeWindow() == &browser; }));
    window->setFocus();
    Type(window, Qt::Key_K, QStringLiteral("k"));
    EXPECT_EQ(shortcuts, 1) << "a hidden pane is not asked, and the shortcut runs";
    EXPECT_TRUE(TakeReport().empty());
    Close(browser);
}

// The Create menu (key 1) and the Tools menu (key 2): the known rows without their command
// leave, the plug-in commands and panes of the key join after one separator, every opening
// shows one set.
TEST_F(BrowserPlugIns, TheMenuBarShowsThePlugInItemsOfEachKeyOnce)
{
    CBrowser& browser = Open();
    auto* bar = dynamic_cast<CLumvexMenuBar*>(browser.menuBar());
    ASSERT_NE(bar, nullptr);
    QMenu* create = TopMenu(browser, CBrowser::kPlugInMenuPositions[1]);
    QMenu* tools = TopMenu(browser, CBrowser::kPlugInMenuPositions[2]);
    ASSERT_TRUE(create && tools);
    // The short command and the first pane carry no placement: the first menu; the long
    // command and the second pane ask for the second.
    const std::vector<std::pair<UINT, std::string>> first = browser.PlugInMenuItems(1);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].second, "CX_Twin short");
    EXPECT_EQ(first[1], (std::pair<UINT, std::string>{2601, "PX_Panes pane 0"}));
    const std::vector<std::pair<UINT, std::string>> second = browser.PlugInMenuItems(2);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].second, "CX_Twin long");
    EXPECT_EQ(second[1], (std::pair<UINT, std::string>{2602, "PX_Panes pane 1"}));
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        OpenMenu(create);
        OpenMenu(tools);
        const std::vector<UINT> created = Commands(*create);
        for (UINT missing : {2069u, 2070u, 2066u, 2158u})
            EXPECT_EQ(std::count(created.begin(), created.end(), missing), 0) << missing;
        ASSERT_GE(created.size(), 4u);
        EXPECT_EQ(std::vector<UINT>(created.end() - 4, created.end()),
                  (std::vector<UINT>{2535, 0, first[0].first, 2601}));
        const std::vector<UINT> tooled = Commands(*tools);
        EXPECT_EQ(std::count(tooled.begin(), tooled.end(), 2159u), 0);
        EXPECT_EQ(std::count(tooled.begin(), tooled.end(), 2073u), 0) << "no duplicate finder";
        ASSERT_GE(tooled.size(), 3u);
        EXPECT_EQ(std::vector<UINT>(tooled.end() - 3, tooled.end()), (std::vector<UINT>{0, second[0].first, 2602}));
    }

    bar->hide();
    EXPECT_FALSE(bar->isEnabled());
    bar->show();
    EXPECT_TRUE(bar->isEnabled());
}

TEST_F(BrowserPlugIns, AKnownPlugInKeepsItsItemInTheMenuOfItsKey)
{
    CBrowser& browser = Open();
    browser.CommandExtensions() = {{"cx_packer.ZPM", 0}, {"CX_Postbox.zpm", 0}};
    QMenu* create = TopMenu(browser, CBrowser::kPlugInMenuPositions[1]);
    QMenu* file = TopMenu(browser, CBrowser::kPlugInMenuPositions[0]);
    ASSERT_TRUE(create && file);
    OpenMenu(create);
    const std::vector<UINT> created = Commands(*create);
    EXPECT_EQ(std::count(created.begin(), created.end(), 2070u), 1);
    EXPECT_EQ(std::count(created.begin(), created.end(), 2069u), 0);

    // The send sub-menu of the File menu: Postbox stays, the set-top box goes.
    OpenMenu(file);
    QMenu* send = nullptr;
    for (QAction* action : file->actions())
        if (action->menu() && action->text() == QString::fromUtf8("傳送(&D)"))
            send = action->menu();
    ASSERT_NE(send, nullptr);
    const std::vector<UINT> sent = Commands(*send);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 2071u), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 2397u), 0);
}

TEST_F(BrowserPlugIns, TheHelpMenuHasOneSubMenuPerFamilyWithPlugIns)
{
    CBrowser& browser = Open();
    QMenu menu;
    menu.addAction(browser.Action(ID_POPUP_PLUGIN_HELP));
    browser.UpdateMenu(&menu);
    std::vector<QString> titles;
    for (QAction* action : menu.actions())
        if (action->menu())
            titles.push_back(action->text());
    EXPECT_EQ(titles, (std::vector<QString>{QString::fromUtf8("新增窗格"), QString::fromUtf8("新增指令")}))
        << "panes before commands; no empty family";
    QMenu* panes = menu.actions()[0]->menu();
    ASSERT_NE(panes, nullptr);
    OpenMenu(panes);
    const std::vector<UINT> ids = Commands(*panes);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids[0], 2741u);
    EXPECT_EQ(panes->actions()[0]->text(), QStringLiteral("Test panes PX_Panes"));
}

// The Tools menu's plug-in settings open the manager's sheet of every family, whose Help
// opens the program's topic of the settings, and its quarantine command the quarantine
// dialog, both modal over the frame.
TEST_F(BrowserPlugIns, PlugInSettingsAndQuarantineOpenTheManagersDialogsOverTheFrame)
{
    constexpr UINT kPlugInSettings = 2051, kQuarantine = 2058;
    CBrowser& browser = Open();
    ProgramHelpRecorder help;
    for (UINT id : {kPlugInSettings, kQuarantine}) {
        QWidget* parent = nullptr;
        bool quarantine = false;
        int pages = 0;
        help.Clear();
        QTimer::singleShot(0, [&] {
            uitest::RunUntil([] { return QApplication::activeModalWidget() != nullptr; });
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                parent = dialog->parentWidget();
                quarantine = dynamic_cast<PlugInQuarantineDialog*>(dialog) != nullptr;
                if (auto* sheet = dynamic_cast<PropertySheet*>(dialog)) {
                    pages = sheet->PageCount();
                    sheet->Button(IDHELP)->click();
                }
                dialog->close();
            }
        });
        ASSERT_TRUE(browser.RouteCommand(id));
        EXPECT_EQ(parent, &browser) << id;
        EXPECT_EQ(quarantine, id == kQuarantine);
        EXPECT_EQ(pages, id == kPlugInSettings ? 6 : 0) << "a page for every family";
        EXPECT_EQ(help.Topics(), id == kPlugInSettings ? std::vector<int>{700} : std::vector<int>{}) << id;
    }
}

} // namespace
