#include "platform/ui/Frame.h"
#include "platform/ui/TestHarness.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <string>
#include <vector>

namespace frame_test {

namespace {

using uitest::RunUntil;

enum : UINT {
    IDR_MAIN = 128,
    IDR_TOOLS = 129,
    ID_FILE_OPEN = 57601,
    ID_FILE_EXIT = 57665,
    ID_VIEW_GRID = 32771,
    ID_VIEW_PREVIEW = 32772,
    ID_EDIT_COPY = 57634,
    ID_ROTATE_FIRST = 33000,  // a range of four rotations
    ID_ROTATE_LAST = 33003,
    ID_APP_ABOUT = 57664,
    ID_UNHANDLED = 32790,
    ID_INDICATOR_COUNT = 59150,
};

const StringResource kStrings[] = {
    {ID_FILE_OPEN, "開啟一個圖片檔\n開啟"},
    {ID_VIEW_GRID, "顯示格線\n格線"},
    {ID_INDICATOR_COUNT, "0 個檔案"},
};

const MenuResource kMenu[] = {
    {MF_POPUP, 0, "檔案(&F)"},
    {0, ID_FILE_OPEN, "開啟(&O)...\tCtrl+O"},
    {MF_SEPARATOR, 0, nullptr},
    {0, ID_FILE_EXIT, "結束(&X)"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "檢視(&V)"},
    {0, ID_VIEW_GRID, "格線(&G)"},
    {0, ID_VIEW_PREVIEW, "預覽(&P)"},
    {0, ID_UNHANDLED, "未處理"},
    {MF_POPUP, 0, "旋轉(&R)"},
    {0, ID_ROTATE_FIRST, "90"},
    {0, ID_ROTATE_FIRST + 1, "180"},
    {MF_END, 0, nullptr},
    {MF_END, 0, nullptr},
};

const ToolBarResource kToolBar[] = {
    {ID_FILE_OPEN, "document-open"},
    {ID_SEPARATOR, nullptr},
    {ID_VIEW_GRID, nullptr},
    {ID_EDIT_COPY, "edit-copy"},
};

const AcceleratorResource kAccelerators[] = {
    {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
    {FVIRTKEY, 0x74, ID_VIEW_PREVIEW},  // F5
};

const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_COUNT};

HINSTANCE Module()
{
    static HINSTANCE instance = [] {
        HINSTANCE m = RegisterStringTable("FrameTest", kStrings);
        RegisterMenu(m, IDR_MAIN, kMenu);
        RegisterToolBar(m, IDR_TOOLS, kToolBar);
        RegisterAccelerators(m, IDR_MAIN, kAccelerators);
        return m;
    }();
    return instance;
}

// A pane or view that records the commands it handled.
class TargetEdit : public QTextEdit, public CommandTarget {
public:
    TargetEdit(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void Handle(UINT id)
    {
        Commands().On(id, [this, id] { log_.push_back(name_ + ":" + std::to_string(id)); });
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

class TestFrame : public CommandFrame {
public:
    explicit TestFrame(std::vector<std::string>& log) : CommandFrame(Module()), log_(log)
    {
        EXPECT_TRUE(LoadMenu(IDR_MAIN));
        EXPECT_TRUE(LoadAccelerators(IDR_MAIN));
        tools = AddToolBar("Standard", IDR_TOOLS);
        folders = new TargetEdit("folders", log);
        preview = new TargetEdit("preview", log);
        AddPane("Folders", "資料夾", folders, Qt::LeftDockWidgetArea);
        AddPane("Preview", "預覽", preview, Qt::RightDockWidgetArea);
        view = new TargetEdit("view", log);
        setCentralWidget(view);
        SetActiveView(view);
        SetIndicators(kIndicators, 2);

        Commands().On(ID_FILE_OPEN, [this] { log_.push_back("frame:open"); });
        Commands().On(ID_VIEW_GRID, [this] { grid = !grid; });
        Commands().OnUpdate(ID_VIEW_GRID, [this](CmdUI& ui) { ui.SetCheck(grid ? 1 : 0); });
        Commands().On(ID_VIEW_PREVIEW, [this] { log_.push_back("frame:preview"); });
        Commands().OnUpdate(ID_VIEW_PREVIEW, [this](CmdUI& ui) { ui.Enable(previewAllowed); });
        Commands().On(ID_EDIT_COPY, [] {});
        Commands().OnUpdate(ID_EDIT_COPY, [this](CmdUI& ui) { ui.Enable(canCopy); });
        Commands().OnRange(ID_ROTATE_FIRST, ID_ROTATE_LAST,
                           [this](UINT id) { log_.push_back("rotate:" + std::to_string(id - ID_ROTATE_FIRST)); });
        Commands().OnUpdateRange(ID_ROTATE_FIRST, ID_ROTATE_LAST,
                                 [](CmdUI& ui) { ui.SetText(("轉 " + std::to_string(ui.Id())).c_str()); });
        Commands().OnUpdate(ID_INDICATOR_COUNT,
                            [this](CmdUI& ui) { ui.SetText((std::to_string(files) + " 個檔案").c_str()); });
        resize(640, 480);
    }

    QToolButton* Button(UINT id) { return qobject_cast<QToolButton*>(tools->widgetForAction(Action(id))); }

    QToolBar* tools = nullptr;
    TargetEdit* folders = nullptr;
    TargetEdit* preview = nullptr;
    TargetEdit* view = nullptr;
    bool grid = false;
    bool previewAllowed = true;
    bool canCopy = true;
    int files = 0;

private:
    std::vector<std::string>& log_;
};

class Frames : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_ = &uitest::TestApplication();
        app_->Commands().On(ID_APP_ABOUT, [this] { log.push_back("app:about"); });
    }
    void TearDown() override { app_->Commands() = CommandMap(); }

    void ShowAndFocus(TestFrame& frame, QWidget* focus)
    {
        frame.show();
        QApplication::setActiveWindow(&frame);
        focus->setFocus();
        ASSERT_TRUE(RunUntil([&] { return QApplication::focusWidget() == focus; }));
    }

    Application* app_ = nullptr;
    std::vector<std::string> log;
};

TEST_F(Frames, BuiltFromTablesWithOneActionPerId)
{
    TestFrame frame(log);
    QList<QAction*> menus = frame.menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), QString::fromUtf8("檔案(&F)"));
    QMenu* view = menus[1]->menu();
    ASSERT_EQ(view->actions().size(), 4);
    EXPECT_EQ(view->actions()[3]->menu()->actions().size(), 2);

    // The menu item, the tool button and the accelerator share one action.
    QAction* open = frame.FindAction(ID_FILE_OPEN);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(frame.menuBar()->actions()[0]->menu()->actions().contains(open));
    EXPECT_TRUE(frame.tools->actions().contains(open));
    EXPECT_EQ(open->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+O")});
    EXPECT_EQ(open->statusTip(), QString::fromUtf8("開啟一個圖片檔"));
    EXPECT_EQ(open->toolTip(), QString::fromUtf8("開啟"));
    // A bar that labels its buttons shows the short name, not the menu's text and key.
    EXPECT_NE(open->text(), open->toolTip());
    EXPECT_EQ(open->iconText(), QString::fromUtf8("開啟"));
    EXPECT_EQ(frame.FindAction(ID_VIEW_PREVIEW)->shortcuts(), QList<QKeySequence>{QKeySequence("F5")});
    EXPECT_EQ(frame.tools->actions().size(), 4);
    EXPECT_TRUE(frame.tools->actions()[1]->isSeparator());
    EXPECT_EQ(frame.PaneLabel(1)->text(), QString::fromUtf8("0 個檔案"));
    EXPECT_NE(frame.FindPane("Folders"), nullptr);
    EXPECT_EQ(frame.FindPane("Nothing"), nullptr);
}

// A pane asks for its width without holding the frame wider, keeps its height whatever its
// text, makes room for its icon and shows a progress bar within its range while it is on.
TEST_F(Frames, StatusPanesTakeAWidthAnIconATipAndAProgressBar)
{
    TestFrame frame(log);
    frame.show();
    QLabel* pane = frame.PaneLabel(0);
    ASSERT_NE(pane, nullptr);
    const int height = pane->sizeHint().height();
    frame.SetPaneWidth(0, 1000);
    EXPECT_EQ(pane->sizeHint().width(), 1000);
    EXPECT_EQ(pane->minimumSizeHint().width(), 0);
    EXPECT_LT(frame.minimumSizeHint().width(), 1000);
    frame.SetPaneText(0, "載入時間 1.0 秒");
    EXPECT_EQ(pane->sizeHint().height(), height);

    frame.SetPaneIcon(0, frame.style()->standardIcon(QStyle::SP_FileIcon));
    EXPECT_GT(pane->contentsMargins().left(), 16);
    EXPECT_EQ(pane->sizeHint().height(), height);
    frame.SetPaneIcon(0, QIcon());
    EXPECT_EQ(pane->contentsMargins().left(), 0);
    frame.SetPaneTip(0, "說明");
    EXPECT_EQ(pane->toolTip(), QString::fromUtf8("說明"));

    EXPECT_EQ(frame.GetPaneProgress(0), -1);
    frame.SetPaneProgress(0, 5); // no bar yet: nothing happens
    EXPECT_EQ(frame.GetPaneProgress(0), -1);
    frame.EnablePaneProgress(0, true, 10000);
    EXPECT_EQ(frame.GetPaneProgress(0), 0);
    frame.SetPaneProgress(0, 2500);
    EXPECT_EQ(frame.GetPaneProgress(0), 2500);
    frame.SetPaneProgress(0, 20000);
    EXPECT_EQ(frame.GetPaneProgress(0), 10000);
    frame.EnablePaneProgress(0, false);
    EXPECT_EQ(frame.GetPaneProgress(0), -1);
    frame.SetPaneWidth(7, 10); // no such pane
}

TEST_F(Frames, CommandReachesTheFirstHandlerOfTheChain)
{
    TestFrame frame(log);
    frame.folders->Handle(ID_FILE_OPEN);
    frame.view->Handle(ID_FILE_OPEN);
    frame.view->Handle(ID_VIEW_PREVIEW);
    ShowAndFocus(frame, frame.folders);

    struct Case {
        QWidget* focus;
        UINT id;
        const char* expected;
    } cases[] = {
        {frame.folders, ID_FILE_OPEN, "folders:57601"},    // the focused pane first
        {frame.preview, ID_FILE_OPEN, "view:57601"},       // then the active view
        {frame.preview, ID_VIEW_PREVIEW, "view:32772"},
        {frame.folders, ID_ROTATE_FIRST + 2, "rotate:2"},  // then the frame, by range
        {frame.folders, ID_APP_ABOUT, "app:about"},        // last the application
    };
    for (const Case& c : cases) {
        c.focus->setFocus();
        ASSERT_TRUE(RunUntil([&] { return QApplication::focusWidget() == c.focus; }));
        log.clear();
        EXPECT_TRUE(frame.RouteCommand(c.id));
        EXPECT_EQ(log, std::vector<std::string>{c.expected}) << c.id;
    }
    log.clear();
    EXPECT_FALSE(frame.RouteCommand(ID_UNHANDLED));
    EXPECT_TRUE(log.empty());

    // Menu items and posted WM_COMMAND take the same road.
    frame.folders->setFocus();
    frame.FindAction(ID_FILE_OPEN)->trigger();
    PostMessage(frame.Handle(), WM_COMMAND, ID_APP_ABOUT, 0);
    ASSERT_TRUE(RunUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(log, (std::vector<std::string>{"folders:57601", "app:about"}));
}

TEST_F(Frames, MenuUpdateHandlersRunWhenTheMenuOpens)
{
    TestFrame frame(log);
    ShowAndFocus(frame, frame.view);
    QMenu* view = frame.menuBar()->actions()[1]->menu();
    QAction* grid = frame.FindAction(ID_VIEW_GRID);
    QAction* preview = frame.FindAction(ID_VIEW_PREVIEW);
    QAction* unhandled = frame.FindAction(ID_UNHANDLED);
    frame.grid = true;
    frame.previewAllowed = false;
    EXPECT_FALSE(grid->isChecked());  // nothing has asked yet

    view->popup(QPoint(10, 10));
    ASSERT_TRUE(RunUntil([&] { return view->isVisible(); }));
    EXPECT_TRUE(grid->isCheckable() && grid->isChecked());
    EXPECT_FALSE(preview->isEnabled());
    EXPECT_FALSE(unhandled->isEnabled());  // no handler anywhere in the chain
    EXPECT_TRUE(grid->isEnabled());
    view->close();

    QMenu* rotate = view->actions()[3]->menu();
    rotate->popup(QPoint(20, 20));
    ASSERT_TRUE(RunUntil([&] { return rotate->isVisible(); }));
    EXPECT_EQ(rotate->actions()[1]->text(), QString::fromUtf8("轉 33001"));
    rotate->close();
}

// As the system routes an accelerator only when its command is enabled at that moment, whatever
// the menu showed when it was last open.
TEST_F(Frames, AKeyRunsItsCommandWhenTheCommandIsEnabledAsItIsPressed)
{
    TestFrame frame(log);
    ShowAndFocus(frame, frame.view);
    QMenu* view = frame.menuBar()->actions()[1]->menu();
    frame.previewAllowed = false;
    view->popup(QPoint(10, 10));
    ASSERT_TRUE(RunUntil([&] { return view->isVisible(); }));
    view->close();
    ASSERT_FALSE(frame.FindAction(ID_VIEW_PREVIEW)->isEnabled());

    frame.previewAllowed = true;
    QTest::keyClick(frame.view, Qt::Key_F5);
    EXPECT_EQ(log, std::vector<std::string>{"frame:preview"});
    frame.previewAllowed = false;
    QTest::keyClick(frame.view, Qt::Key_F5);
    EXPECT_EQ(log, std::vector<std::string>{"frame:preview"}) << "disabled at the press: not run";
}

TEST_F(Frames, ToolBarsAndStatusPanesUpdateAtIdle)
{
    TestFrame frame(log);
    ShowAndFocus(frame, frame.view);
    QToolButton* copy = frame.Button(ID_EDIT_COPY);
    QToolButton* grid = frame.Button(ID_VIEW_GRID);
    ASSERT_NE(copy, nullptr);

    frame.canCopy = false;
    frame.grid = true;
    frame.files = 12;
    PostMessage(frame.Handle(), WM_NULL, 0, 0);  // any message, then the loop turns idle
    ASSERT_TRUE(RunUntil([&] { return !copy->isEnabled(); }));
    EXPECT_TRUE(grid->isChecked());
    EXPECT_EQ(frame.PaneLabel(1)->text(), QString::fromUtf8("12 個檔案"));

    // The next message brings the next update. (That timers alone bring none is checked
    // on a hidden window in the message tests: a shown frame gets stray paint events.)
    frame.canCopy = true;
    PostMessage(frame.Handle(), WM_NULL, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return copy->isEnabled(); }));
}

TEST_F(Frames, LayoutSavedAndRestoredGivesTheSamePanes)
{
    BinaryValueStore store = MakeMemoryValueStore();
    const std::string key = "Software\\Qor Systems\\Lumvex\\70\\Test\\Settings2\\Browser";
    struct PaneState {
        Qt::DockWidgetArea area;
        bool hidden;
        bool floating;
        bool operator==(const PaneState&) const = default;
    };
    std::vector<PaneState> saved;
    {
        TestFrame frame(log);
        frame.show();
        ASSERT_TRUE(RunUntil([&] { return frame.isVisible(); }));
        frame.addDockWidget(Qt::BottomDockWidgetArea, frame.FindPane("Preview"));
        frame.FindPane("Folders")->hide();
        frame.addToolBar(Qt::LeftToolBarArea, frame.tools);
        uitest::RunPending();
        for (const char* name : {"Folders", "Preview"}) {
            QDockWidget* pane = frame.FindPane(name);
            saved.push_back({frame.dockWidgetArea(pane), pane->isHidden(), pane->isFloating()});
        }
        ASSERT_TRUE(frame.SaveLayout(store, key));
    }
    TestFrame again(log);
    EXPECT_EQ(again.dockWidgetArea(again.FindPane("Preview")), Qt::RightDockWidgetArea);
    ASSERT_TRUE(again.RestoreLayout(store, key));
    again.show();
    uitest::RunPending();
    std::vector<PaneState> restored;
    for (const char* name : {"Folders", "Preview"}) {
        QDockWidget* pane = again.FindPane(name);
        restored.push_back({again.dockWidgetArea(pane), pane->isHidden(), pane->isFloating()});
    }
    EXPECT_EQ(restored, saved);
    EXPECT_EQ(restored[1].area, Qt::BottomDockWidgetArea);
    EXPECT_EQ(again.toolBarArea(again.tools), Qt::LeftToolBarArea);

    // Nothing saved under another key: the frame keeps its own layout.
    EXPECT_FALSE(again.RestoreLayout(store, key + "2"));
}

TEST(Accelerators, KeyTexts)
{
    struct Case {
        AcceleratorResource accelerator;
        const char* keys;
    } cases[] = {
        {{FVIRTKEY | FCONTROL, 'O', 1}, "Ctrl+O"},
        {{FVIRTKEY | FCONTROL | FSHIFT, 'S', 1}, "Ctrl+Shift+S"},
        {{FVIRTKEY | FALT, 0x0D, 1}, "Alt+Return"},
        {{FVIRTKEY, 0x2E, 1}, "Del"},
        {{FVIRTKEY, 0x7B, 1}, "F12"},
        {{FVIRTKEY, 0x6B, 1}, "+"},
        {{FVIRTKEY, 0x63, 1}, "3"},
        {{0, 'a', 1}, "A"},
        {{FVIRTKEY, 0xFF, 1}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AcceleratorKeyText(c.accelerator), c.keys) << c.accelerator.key;
}

// A key of the accelerator table wins over the menu bar's Alt+letter: the menu whose mnemonic
// an accelerator takes keeps its letter without the mark, the others keep their marks; two keys
// that are one sequence (Ctrl+0 and Ctrl with the keypad's 0) bind it once.
TEST(Accelerators, OneBindingPerSequence)
{
    enum : UINT { IDR_KEYS = 130, ID_ZOOM = 2114, ID_COPY_TO = 2270, ID_ESCAPED = 2271 };
    static const MenuResource menu[] = {
        {MF_POPUP, 0, "檔案(&F)"}, {0, ID_ZOOM, "縮放"},    {MF_END, 0, nullptr},
        {MF_POPUP, 0, "建立(&C)"}, {0, ID_COPY_TO, "複製"}, {MF_END, 0, nullptr},
        {MF_POPUP, 0, "A&&B(&T)"}, {0, ID_ESCAPED, "T"},    {MF_END, 0, nullptr},
    };
    static const AcceleratorResource keys[] = {
        {FVIRTKEY | FCONTROL, '0', ID_ZOOM},
        {FVIRTKEY | FCONTROL, 0x60, ID_ZOOM},
        {FVIRTKEY | FALT, 'C', ID_COPY_TO},
        {FVIRTKEY | FALT, 'T', ID_ESCAPED},
    };
    static const HINSTANCE module = [] {
        const HINSTANCE m = RegisterStringTable("FrameKeysTest", kStrings);
        RegisterMenu(m, IDR_KEYS, menu);
        RegisterAccelerators(m, IDR_KEYS, keys);
        return m;
    }();
    uitest::TestApplication();
    CommandFrame frame(module);
    ASSERT_TRUE(frame.LoadFrame(IDR_KEYS));
    EXPECT_EQ(frame.Action(ID_ZOOM)->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+0")});
    EXPECT_EQ(frame.Action(ID_COPY_TO)->shortcuts(), QList<QKeySequence>{QKeySequence("Alt+C")});
    QStringList titles;
    for (QAction* title : frame.menuBar()->actions())
        titles << title->text();
    EXPECT_EQ(titles, (QStringList{"檔案(&F)", "建立(C)", "A&&B(T)"}));

    // Keys loaded after the menu take their letters too.
    CommandFrame later(module);
    ASSERT_TRUE(later.LoadMenu(IDR_KEYS));
    EXPECT_EQ(later.menuBar()->actions().at(1)->text(), "建立(&C)");
    ASSERT_TRUE(later.LoadAccelerators(IDR_KEYS));
    EXPECT_EQ(later.menuBar()->actions().at(1)->text(), "建立(C)");
}

}  // namespace

namespace {

class RefusingFrame : public TestFrame {
public:
    using TestFrame::TestFrame;
    bool refuse = true;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (refuse)
            e->ignore();
        else
            e->accept();
    }
};

TEST_F(Frames, CloseRequestsDestroyAcceptingFramesAtOnce)
{
    static const StringResource title[] = {{IDR_MAIN, "Lumvex\n瀏覽器"}};
    RegisterStringTable("FrameTest", title);
    auto* frame = new TestFrame(log);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    EXPECT_TRUE(frame->LoadFrame(IDR_MAIN));
    EXPECT_EQ(frame->windowTitle(), "Lumvex");
    EXPECT_FALSE(frame->LoadFrame(4242));
    frame->show();
    HWND hwnd = frame->Handle();
    QPointer<TestFrame> watch(frame);

    SendMessage(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));  // gone for messages at once, as the closing code expects
    EXPECT_FALSE(PostMessage(hwnd, WM_NULL, 0, 0));
    ASSERT_TRUE(RunUntil([&] { return watch.isNull(); }));

    auto* refusing = new RefusingFrame(log);
    refusing->setAttribute(Qt::WA_DeleteOnClose);
    refusing->show();
    HWND refusingHandle = refusing->Handle();
    SendMessage(refusingHandle, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(refusingHandle));
    EXPECT_TRUE(refusing->isVisible());
    refusing->refuse = false;
    PostMessage(refusingHandle, WM_CLOSE, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return !IsWindow(refusingHandle); }));
}

}  // namespace

} // namespace frame_test
