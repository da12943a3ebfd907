#include "photoeditor/frame/EditorFrame.h"
#include "EditorTestFiles.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/FrameText.h"
#include "photoeditor/frame/NavigatorBar.h"
#include "photoeditor/frame/VisualStyle.h"

#include "browser/panes/DockingShells.h"
#include "comparator/addfile/AddFileBar.h"
#include "core/RegKey.h"
#include "editing/panel/ViewTabManager.h"
#include "editing/view/LayerView.h"
#include "imaging/Dib.h"
#include "platform/ui/TestGrab.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/ValueStore.h"
#include "testsupport/TempDir.h"
#include "testsupport/XServer.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QStyleOption>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

namespace editor_frame_test {

namespace {

const std::string kProductTitle = "QOR Photo Editor v3.1";

class EditorFrameTest : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }
    void TearDown() override
    {
        SetOptionsDialogRunner(nullptr);
        SetPhotoshopFilterCatalogue(nullptr);
        list.reset();
        uitest::DeleteDeferred();
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
    }

    static PictureHolder Picture(LONG width, LONG height, WORD bits)
    {
        PictureHolder dib(new Dib);
        EXPECT_TRUE(dib->Create(width, height, bits));
        return dib;
    }

    QMenu* MenuOf(CQORPhotoEditorFrame* frame, const QString& title)
    {
        for (QAction* item : frame->menuBar()->actions())
            if (item->menu() && editortest::MenuPathText(*item) == title)
                return item->menu();
        ADD_FAILURE() << title.toStdString();
        return nullptr;
    }

    editortest::TestPlugIns plugIns_;
    std::unique_ptr<EditorWindowList> list = [this] {
        auto made = std::make_unique<EditorWindowList>();
        made->SetPlugIns(&plugIns_.Get());
        return made;
    }();
};

TEST(EditorFrameTextTest, TitleTable)
{
    const std::string longName(500, 'n');
    struct Case {
        TitleState state;
        std::string expected;
    } cases[] = {
        {{true, "", 1, false, 1, 1}, "未命名1 [1:1] : " + kProductTitle},
        {{true, "", 1, true, 1, 1}, "未命名1* [1:1] : " + kProductTitle},
        {{true, "/p/a b.jpg", 0, true, 2, 3}, "a b.jpg* [2:3] : " + kProductTitle},
        {{false, "", 0, false, 1, 1}, kProductTitle},
        // A long name is kept whole, not cut at a buffer's end.
        {{true, "/p/" + longName, 0, false, 17, 1}, longName + " [17:1] : " + kProductTitle},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditorTitle(c.state), c.expected);
    EXPECT_STREQ(ZoomTableEntry(kActualSizeZoom).label, "1:1");
    EXPECT_EQ(ZoomTableEntry(16).numerator, 2);
    EXPECT_EQ(ZoomTableEntry(16).denominator, 3);
    EXPECT_EQ(ZoomTableEntry(0).denominator, 17);
    EXPECT_EQ(ZoomTableEntry(33).numerator, 17);
}

TEST(EditorFrameTextTest, WindowMenuItems)
{
    struct Case {
        int index;
        bool picture;
        std::string path;
        int untitled;
        std::string expected;
    } cases[] = {
        {0, false, "", 0, "&1 QOR Photo Editor"},
        {2, true, "", 7, "&3 未命名7"},
        {8, true, "/p/x.jpg", 0, "&9 /p/x.jpg"},
        {9, true, "/p/x.jpg", 0, "&0 /p/x.jpg"},
        {10, true, "/p/x.jpg", 0, "/p/x.jpg"},
        // One ampersand in the path shows as one, not as a mnemonic.
        {0, true, "/p/Tom & Jerry.jpg", 0, "&1 /p/Tom && Jerry.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowMenuItemText(c.index, c.picture, c.path, c.untitled), c.expected) << c.index;
}

TEST(EditorFrameTextTest, StatusPaneTexts)
{
    struct Case {
        int x, y, selW, selH;
        bool eyedropper;
        COLORREF colour;
        std::string expected;
    } cases[] = {
        {3, 4, 0, 0, false, 0, "(3, 4)"}, {3, 4, 5, 6, false, 0, "(3, 4) : (5,6)"},
        {10, 4, 5, 6, false, 0, ""}, // just outside: empty, selection or not
        {-1, 0, 5, 6, false, 0, ""},      {0, 7, 0, 0, true, 0x00332211, "(0, 7) - R:17 G:34 B:51"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointerInfoText(c.x, c.y, 10, 8, c.selW, c.selH, c.eyedropper, c.colour), c.expected);
    EXPECT_EQ(PictureSizeText(640, 480, 24), "640x480x24b");
    EXPECT_EQ(PictureSizeText(640, 480, 64), "640x480x48b");
}

TEST(EditorFrameTextTest, ProgressReportsMoveThePaneByHundredths)
{
    struct Case {
        int shown;
        long long done, total;
        bool moves;
    } cases[] = {
        {0, 1, 300, false},     // 33 of 10000: less than a hundredth
        {0, 7, 300, true},      // 233
        {233, 300, 300, false}, // the end hides the pane anyway
        {0, 5, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressReportMoves(c.shown, c.done, c.total), c.moves) << c.done << "/" << c.total;
    EXPECT_EQ(ProgressPosition(7, 300), 233);
    EXPECT_EQ(ProgressPosition(400, 300), 10000);
}

TEST_F(EditorFrameTest, TitleFollowsThePictureAndItsChanges)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    EXPECT_EQ(frame->windowTitle().toStdString(), kProductTitle);
    frame->AttachPicture(Picture(10, 8, 24));
    EXPECT_EQ(frame->windowTitle().toStdString(), "未命名1 [1:1] : " + kProductTitle);
    frame->SetModified(true);
    EXPECT_EQ(frame->windowTitle().toStdString(), "未命名1* [1:1] : " + kProductTitle);
    // An untitled picture has no saved version to go back to.
    CmdUI revert(ID_PE_REVERT);
    frame->RouteUpdate(revert);
    EXPECT_FALSE(revert.IsEnabled());
}

class FakeFilters : public IPhotoshopFilterCatalogue {
public:
    bool HasScanned() const override { return scans > 0; }
    void Rescan(const std::function<void(int, int)>& progress) override
    {
        ++scans;
        progress(1, 2);
    }
    std::vector<PhotoshopFilterModule> Modules() const override { return modules; }

    int scans = 0;
    std::vector<PhotoshopFilterModule> modules;
};

struct MenuItem {
    std::string subMenu; // empty: on the menu itself
    std::string text;
    UINT id;
};

std::vector<MenuItem> ItemsOf(const QMenu& menu)
{
    std::vector<MenuItem> items;
    for (QAction* action : menu.actions()) {
        if (QMenu* sub = action->menu()) {
            for (QAction* inner : sub->actions())
                items.push_back({sub->title().toStdString(), inner->text().toStdString(), inner->data().toUInt()});
        } else {
            items.push_back({"", action->text().toStdString(), action->data().toUInt()});
        }
    }
    return items;
}

bool operator==(const MenuItem& a, const MenuItem& b)
{
    return a.subMenu == b.subMenu && a.text == b.text && a.id == b.id;
}

void PrintTo(const MenuItem& item, std::ostream* out)
{
    *out << "{" << item.subMenu << ", " << item.text << ", " << item.id << "}";
}

TEST_F(EditorFrameTest, FilterMenusAreFilledAsTheyOpen)
{
    struct Case {
        const char* name;
        std::vector<PhotoshopFilterModule> modules;
        std::vector<MenuItem> filters; // menu 3000
        std::vector<MenuItem> about;   // menu 1072
    } cases[] = {
        {"none", {}, {{"", "(沒有外掛濾鏡)", 3000}}, {{"", "(沒有外掛濾鏡)", 1072}}},
        {"one category",
         {{"/f/a.8bf", {{"Blur", "Soft"}, {"Blur", "Hard"}}}},
         {{"Blur", "Soft", 3000}, {"Blur", "Hard", 3002}},
         {{"", "Soft", 3001}, {"", "Hard", 3003}}},
        {"case differs",
         {{"/f/a.8bf", {{"Blur", "Soft"}}}, {"/f/b.8bf", {{"blur", "Hard"}}}},
         // A new category goes to the top of the menu.
         {{"blur", "Hard", 3002}, {"Blur", "Soft", 3000}},
         {{"", "Soft", 3001}, {"", "Hard", 3003}}},
    };
    for (const Case& c : cases) {
        FakeFilters filters;
        filters.modules = c.modules;
        SetPhotoshopFilterCatalogue(&filters);
        CQORPhotoEditorFrame* frame = list->OpenNewWindow();
        QMenu* filterMenu = MenuOf(frame, "濾鏡");
        ASSERT_NE(filterMenu, nullptr);
        QMenu* plugIns = filterMenu->actions().at(0)->menu();
        QMenu* about = filterMenu->actions().at(1)->menu();
        frame->UpdateMenu(plugIns);
        EXPECT_EQ(ItemsOf(*plugIns), c.filters) << c.name;
        EXPECT_EQ(filters.scans, 1) << c.name;
        EXPECT_EQ(frame->ProgressPanePosition(), -1) << c.name; // the scan's progress is gone
        frame->UpdateMenu(about);
        EXPECT_EQ(ItemsOf(*about), c.about) << c.name;
        std::size_t filterCount = 0;
        for (const PhotoshopFilterModule& module : c.modules)
            filterCount += module.filters.size();
        EXPECT_EQ(frame->FilterEntries().size(), filterCount) << c.name;
        EXPECT_EQ(filters.scans, 1) << c.name; // scanned once
        frame->close();
        uitest::DeleteDeferred();
        SetPhotoshopFilterCatalogue(nullptr);
    }
}

TEST_F(EditorFrameTest, OptionsCancelKeepsEveryOptionAndOkRepaintsBothViews)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    const ProgramOptions before = frame->Options();
    SetOptionsDialogRunner([](ProgramOptions& options, int) {
        options.WindowColor = 0x0000FF;
        options.MainToolBarText = 1;
        options.UndoActive = 0;
        return false;
    });
    frame->ApplyOptions(0);
    EXPECT_EQ(frame->Options().WindowColor, before.WindowColor);
    EXPECT_EQ(frame->Options().MainToolBarText, before.MainToolBarText);
    EXPECT_EQ(frame->Options().UndoActive, before.UndoActive);
    EXPECT_EQ(frame->MainToolBar()->toolButtonStyle(), Qt::ToolButtonIconOnly);

    SetOptionsDialogRunner([](ProgramOptions& options, int page) {
        options.WindowColor = 0x0000FF; // red as a COLORREF
        options.MainToolBarText = 1;
        return page == 0;
    });
    frame->ApplyOptions(0);
    EXPECT_EQ(frame->MainToolBar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // Both views paint in the new colour.
    CViewTabManager* tabs = frame->ViewTabs();
    tabs->ShowEditTab(TRUE);
    for (int tab : {tabs->CurrentTabIndex(), tabs->EditTabIndex()}) {
        tabs->SelectTab(tab, TRUE);
        uitest::RunUntilDrawn();
        const QImage shot = uitest::Grab(tabs->GetShownView()->viewport());
        ASSERT_FALSE(shot.isNull()) << tab;
        EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, shot.height() / 2)), QColor(255, 0, 0)) << tab;
    }
    // Saved: the next window starts with it.
    ProgramOptions stored;
    ToolSettings tools;
    ASSERT_TRUE(LoadSettings(stored, tools, ProcessToolSettings()));
    EXPECT_EQ(stored.WindowColor, 0x0000FF);
}

TEST_F(EditorFrameTest, StatusBarShowsPointerAndPictureSize)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    frame->AttachPicture(Picture(10, 8, 64));
    EXPECT_EQ(frame->PaneLabel(4)->text().toStdString(), "10x8x48b");
    frame->ShowPointerInfo(3, 4);
    EXPECT_EQ(frame->PaneLabel(0)->text().toStdString(), "(3, 4)");
    frame->ShowPointerInfo(10, 4);
    EXPECT_EQ(frame->PaneLabel(0)->text().toStdString(), "");
}

TEST_F(EditorFrameTest, JobProgressMovesThePaneAndEscCancels)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool done = false;
    frame->RunProgressJob(
        [released](const CQORPhotoEditorFrame::Progress& progress) {
            progress(1, 300);
            progress(7, 300);
            released.wait();
            progress(300, 300);
        },
        [&done] { done = true; }, false);
    EXPECT_EQ(frame->ProgressPanePosition(), 0);
    ASSERT_TRUE(uitest::RunUntil([&] { return frame->ProgressPanePosition() == 233; }));
    release.set_value();
    ASSERT_TRUE(uitest::RunUntil([&] { return done; }));
    EXPECT_EQ(frame->ProgressPanePosition(), -1);

    std::atomic<bool> started{false};
    std::atomic<bool> cancelled{false};
    done = false;
    frame->RunProgressJob(
        [&](const CQORPhotoEditorFrame::Progress& progress) {
            started = true;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < end) {
                if (!progress(1, 2)) {
                    cancelled = true;
                    return;
                }
                std::this_thread::yield();
            }
        },
        [&done] { done = true; }, true);
    ASSERT_TRUE(uitest::RunUntil([&] { return started.load(); }));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(frame->centralWidget(), &esc);
    ASSERT_TRUE(uitest::RunUntil([&] { return done; }));
    EXPECT_TRUE(cancelled);
}

TEST_F(EditorFrameTest, WindowMenuListsEveryWindow)
{
    std::vector<CQORPhotoEditorFrame*> frames;
    for (int i = 0; i < 11; ++i)
        frames.push_back(list->OpenNewWindow());
    frames[2]->AttachPicture(Picture(4, 4, 24));
    testsupport::TempDir dir("window-menu");
    const std::string tom = editortest::WritePictureFile(plugIns_.Get(), dir.file("Tom & Jerry.bmp"), 4, 4, 1);
    list->OpenPath(tom, 0); // goes into the first empty window
    CQORPhotoEditorFrame* own = frames[4];
    QMenu* menu = MenuOf(own, "視窗");
    ASSERT_NE(menu, nullptr);
    own->UpdateMenu(menu);
    own->UpdateMenu(menu); // built again, not doubled
    std::vector<std::string> texts;
    std::vector<bool> checks;
    for (QAction* item : menu->actions()) {
        const UINT id = item->data().toUInt();
        if (id >= ID_PE_WINDOW_FIRST && id <= ID_PE_WINDOW_LAST) {
            texts.push_back(item->text().toStdString());
            checks.push_back(item->isChecked());
        }
    }
    ASSERT_EQ(texts.size(), 11u);
    EXPECT_EQ(texts[0], "&1 " + EscapeMnemonics(CompactPathForMenu(tom, 50, true)));
    EXPECT_NE(texts[0].find("Tom && Jerry.bmp"), std::string::npos);
    EXPECT_EQ(texts[1], "&2 QOR Photo Editor");
    EXPECT_EQ(texts[2], "&3 未命名1");
    EXPECT_EQ(texts[9], "&0 QOR Photo Editor");
    EXPECT_EQ(texts[10], "QOR Photo Editor");
    EXPECT_EQ(std::count(checks.begin(), checks.end(), true), 1);
    EXPECT_TRUE(checks[4]);
    // Choosing an item brings that window forward.
    EXPECT_TRUE(own->RouteCommand(ID_PE_WINDOW_FIRST + 10));
}

TEST_F(EditorFrameTest, BarLayoutComesBackAtTheNextStart)
{
    CQORPhotoEditorFrame* first = list->OpenNewWindow();
    uitest::RunUntilDrawn();
    EXPECT_TRUE(first->MainToolBar()->isVisible());
    EXPECT_TRUE(first->DrawToolBar()->isVisible());
    EXPECT_TRUE(first->ImageBrowser()->isVisible());
    first->RouteCommand(ID_PE_VIEW_DRAW_TOOLBAR);
    first->RouteCommand(ID_PE_VIEW_IMAGE_BROWSER);
    first->close();
    uitest::DeleteDeferred();

    std::vector<BYTE> layout;
    std::vector<BYTE> barState;
    EXPECT_TRUE(UserValueStore().Load(std::string(kPhotoEditorSettingsPath) + "\\DockingLayout", "Layout", layout));
    EXPECT_TRUE(UserValueStore().Load(kPhotoEditorSettingsPath, "BarState", barState));
    EXPECT_FALSE(layout.empty());

    CQORPhotoEditorFrame* second = list->OpenNewWindow();
    uitest::RunUntilDrawn();
    EXPECT_TRUE(second->MainToolBar()->isVisible());
    EXPECT_FALSE(second->DrawToolBar()->isVisible());
    EXPECT_FALSE(second->ImageBrowser()->isVisible());
}

TEST_F(EditorFrameTest, BarStateNamingAMissingBarIsNotApplied)
{
    CQORPhotoEditorFrame* first = list->OpenNewWindow();
    first->close();
    uitest::DeleteDeferred();
    // A bar id no window has, hidden, beside the main tool bar hidden.
    const std::vector<BYTE> state = {2, 0, 0, 0, 217, 0, 0, 0, 0, 0, 0, 0, 0x39, 0x30, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(UserValueStore().Save(kPhotoEditorSettingsPath, "BarState", state));
    DeleteRegistryKeyTree(HKEY_CURRENT_USER, (std::string(kPhotoEditorSettingsPath) + "\\DockingLayout").c_str());
    CQORPhotoEditorFrame* second = list->OpenNewWindow();
    EXPECT_FALSE(second->IsStoredBarStateValid());
    uitest::RunUntilDrawn();
    EXPECT_TRUE(second->MainToolBar()->isVisible());
}

// An empty editor window and one with a picture, grabbed into the folder: every bar is drawn,
// and the picture shows where the view is.
void CheckScreenshots(std::unique_ptr<EditorWindowList>& list, const std::string& folder)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    frame->resize(900, 700);
    uitest::RunUntilDrawn();
    const QImage empty = uitest::GrabKept(frame, folder + "/editor-empty.png");
    frame->AttachPicture(PictureHolder(CreateFilledDib(120, 90, 24, 0x00FFFFFF)));
    uitest::RunUntilDrawn();
    const QImage withPicture = uitest::GrabKept(frame, folder + "/editor-picture.png");
    for (const QImage* shot : {&empty, &withPicture}) {
        for (QWidget* bar : {static_cast<QWidget*>(frame->menuBar()), static_cast<QWidget*>(frame->MainToolBar()),
                             static_cast<QWidget*>(frame->DrawToolBar()), static_cast<QWidget*>(frame->ImageBrowser()),
                             static_cast<QWidget*>(frame->statusBar())}) {
            ASSERT_TRUE(bar->isVisible()) << bar->objectName().toStdString();
            const QRect area(bar->mapTo(frame, QPoint(0, 0)), bar->size());
            EXPECT_GT(uitest::DistinctColours(*shot, area), 1u) << bar->objectName().toStdString();
        }
    }
    EXPECT_EQ(frame->PaneLabel(4)->text().toStdString(), "120x90x24b");
    // The picture stands in the middle of the view, over the window colour.
    QWidget* view = frame->ViewTabs()->GetShownView()->viewport();
    const QPoint middle = view->mapTo(frame, view->rect().center());
    EXPECT_EQ(QColor(empty.pixel(middle)), QColor(Qt::black));
    EXPECT_EQ(QColor(withPicture.pixel(middle)), QColor(Qt::white));
    // A picture of several pages brings the page bar.
    EXPECT_FALSE(frame->PageToolBar()->isVisible());
    testsupport::TempDir dir("screenshot-pages");
    const std::string pages = editortest::WritePictureFile(list->PlugIns(), dir.file("pages.tif"), 120, 90, 1, 3);
    ASSERT_EQ(frame->OpenPicture(pages, 0), 1);
    frame->RouteCommand(ID_PE_VIEW_NAVIGATOR);
    uitest::RunUntilDrawn();
    const QImage withPages = uitest::GrabKept(frame, folder + "/editor-pages.png");
    ASSERT_TRUE(frame->PageToolBar()->isVisible());
    const QRect pageBar(frame->PageToolBar()->mapTo(frame, QPoint(0, 0)), frame->PageToolBar()->size());
    EXPECT_GT(uitest::DistinctColours(withPages, pageBar), 1u);
    // The navigator shows the picture in small.
    ASSERT_TRUE(frame->NavigatorPane()->isVisible());
    QWidget* overview = WidgetFromHandle(frame->Navigator()->SurveyWindow());
    ASSERT_NE(overview, nullptr);
    const QRect navigator(overview->mapTo(frame, QPoint(0, 0)), overview->size());
    EXPECT_GT(uitest::DistinctColours(withPages, navigator), 2u);
}

TEST_F(EditorFrameTest, ScreenshotsShowEveryBar)
{
    CheckScreenshots(list, ::testing::TempDir());
}

// The same on an X server, run by the case below.
TEST_F(EditorFrameTest, DISABLED_ScreenshotsOnScreen)
{
    const char* folder = std::getenv("LUMVEX_SCREENSHOT");
    CheckScreenshots(list, folder && *folder ? folder : ::testing::TempDir());
}

TEST(EditorFrameOnScreen, ScreenshotsOnXvfb)
{
    if (!testsupport::PrivateXServer::Available())
        GTEST_SKIP() << "needs Xvfb";
    const std::string display = testsupport::SharedXServerDisplay(1024, 768);
    ASSERT_FALSE(display.empty());
    testsupport::TempDir shots("pe-frame-shots");
    const testsupport::ToolAnswer run =
        testsupport::RunCaseOnDisplay(display, "EditorFrameTest.DISABLED_ScreenshotsOnScreen", shots.path());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(shots.file("editor-picture.png"))) << run.output;
}

TEST_F(EditorFrameTest, CursorsAreTheTwentySix)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    const EditorCursors& cursors = frame->Cursors();
    EXPECT_EQ(cursors.At(0).shape(), Qt::ArrowCursor);
    EXPECT_EQ(cursors.At(kMoveCursor).shape(), Qt::SizeAllCursor);
    EXPECT_EQ(EditorCursors::ResourceAt(1), 2121u);
    EXPECT_EQ(EditorCursors::ResourceAt(25), 2254u);
    // The program's own are pictures with their hot spots; the Shift and Ctrl variants differ.
    for (UINT id : {2121u, 2122u, 2164u, 2165u, 2166u, 2118u, 2542u, 2254u}) {
        const QCursor& cursor = cursors.Program(id);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << id;
        EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32)) << id;
    }
    EXPECT_EQ(cursors.Program(2121).hotSpot(), QPoint(15, 15));
    EXPECT_EQ(cursors.Program(2164).hotSpot(), QPoint(10, 10));
    EXPECT_NE(cursors.Program(2164).pixmap().toImage(), cursors.Program(2165).pixmap().toImage());
    EXPECT_NE(cursors.Program(2165).pixmap().toImage(), cursors.Program(2166).pixmap().toImage());
}

} // namespace

namespace {

TEST_F(EditorFrameTest, MiddleButtonSwitchesTheWheelAndToolsKeepTheRightButton)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    EXPECT_FALSE(frame->WheelScrolls());
    for (bool expected : {true, false}) {
        QWidget* target = frame->centralWidget();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::MiddleButton, Qt::MiddleButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::MiddleButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QCoreApplication::sendEvent(target, &release);
        EXPECT_EQ(frame->WheelScrolls(), expected);
    }

    struct Case {
        int kind;
        bool menu;
    } cases[] = {{1, true}, {2, true}, {5, false}, {12, false}, {16, true}, {17, false}, {23, false}, {14, true}};
    for (const Case& c : cases) {
        frame->SetToolKind(c.kind);
        EXPECT_EQ(frame->WantsContextMenu(), c.menu) << c.kind;
    }

    // A right click on a tool bar is remembered for the label commands and shows their menu.
    frame->show();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), frame->DrawToolBar()->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(frame->DrawToolBar(), &click);
    EXPECT_EQ(frame->RightClickedToolBar(), frame->DrawToolBar());
    ASSERT_NE(frame->ContextMenu(), nullptr);
    EXPECT_EQ(frame->ContextMenu()->objectName(), "ToolBarMenu");
    frame->ContextMenu()->close();
    // Customising then works on that bar.
    ASSERT_TRUE(frame->RouteCommand(ID_PE_CUSTOMIZE_TOOLBARS));
    auto* dialog = frame->findChild<QDialog*>("CustomizeToolBar");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    dialog->close();
}

} // namespace

namespace {

TEST(ToolCursors, ChosenByModeFlagsAndSelection)
{
    struct Case {
        const char* name;
        PointerState state;
        UINT resource; // 0: a system cursor, given by index
        int index;
    } cases[] = {
        {"over selection", {3, 0, true, true, false, false, false, false, 0}, 0, kMoveCursor},
        // With Shift over the selection: the mode's Shift cursor, not the move cursor.
        {"over selection, Shift", {3, 0, true, true, false, false, false, false, MK_SHIFT_FLAG}, 2165, -2},
        {"rectangle, Ctrl", {3, 0, false, false, false, false, false, false, MK_CONTROL_FLAG}, 2166, -2},
        {"rectangle, button and Shift", {3, 0, false, false, false, true, false, false, 1 | MK_SHIFT_FLAG}, 2164, -2},
        {"freehand, Shift", {4, 0, false, false, false, false, false, false, MK_SHIFT_FLAG}, 2119, -2},
        {"ellipse", {8, 0, false, false, false, false, false, false, 0}, 2542, -2},
        {"ellipse, Ctrl", {8, 0, false, false, false, false, false, false, MK_CONTROL_FLAG}, 2540, -2},
        {"pan, scrollable", {1, 0, false, false, false, false, true, false, 0}, 2121, -2},
        {"pan, dragging", {1, 0, false, false, false, true, true, true, 1}, 2122, -2},
        {"pan, nothing to scroll", {1, 0, false, false, false, false, false, false, 0}, 0, 0},
        {"mode 0, sub-mode 9", {0, 9, false, false, false, false, false, false, 0}, 2075, -2},
        {"mode 0, sub-mode 10", {0, 10, false, false, false, false, false, false, 0}, 2254, -2},
        {"mode 0, sub-mode 2", {0, 2, false, false, false, false, false, false, 0}, 0, 0},
        {"brush outline", {3, 0, false, false, true, false, false, false, 0}, 0, -1},
        {"brush outline, button held", {3, 0, false, false, true, true, false, false, 1}, 2164, -2},
        {"other mode", {6, 0, false, false, false, false, false, false, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        const int expected = c.index == -2 ? EditorCursors::IndexOf(c.resource) : c.index;
        EXPECT_EQ(ChooseToolCursorIndex(c.state), expected) << c.name;
    }
}

TEST_F(EditorFrameTest, PointerOverTheViewUpdatesTheCursorAndPane)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    frame->AttachPicture(PictureHolder(CreateFilledDib(40, 30, 24, 0x000000FF)));
    uitest::RunUntilDrawn();
    CLayerView* view = frame->GetImageView();
    const QPoint middle = view->viewport()->rect().center();
    const POINT at = view->ViewToImage(middle.x(), middle.y());
    frame->ChooseToolCursor(middle, 0);
    EXPECT_EQ(frame->PaneLabel(0)->text().toStdString(),
              "(" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")");
    frame->SetToolKind(12); // the eyedropper adds the colour
    frame->ChooseToolCursor(middle, 0);
    EXPECT_NE(frame->PaneLabel(0)->text().toStdString().find(" - R:255 G:0 B:0"), std::string::npos);
    EXPECT_NE(frame->PaneLabel(1)->styleSheet().indexOf("border:1px solid black"), -1);
    // Over a black pixel the swatch gets a white border.
    frame->AttachPicture(PictureHolder(CreateFilledDib(40, 30, 24, 0)));
    uitest::RunUntilDrawn();
    // The tool options pane may have narrowed the view since: its middle is taken again.
    frame->ChooseToolCursor(view->viewport()->rect().center(), 0);
    EXPECT_NE(frame->PaneLabel(1)->styleSheet().indexOf("background:#000000; border:1px solid white"), -1);
}

} // namespace

namespace {

QImage Blank(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    return image;
}

TEST(VisualStyle, GradientsShadeLineByLine)
{
    QImage image = Blank(4, 2);
    {
        QPainter painter(&image);
        CQXVisualStyle::DrawGradient(painter, image.rect(), QColor(0, 0, 0), QColor(255, 255, 255), true);
    }
    // Line i of n: i / n of the way, truncated.
    const int expected[] = {0, 63, 127, 191};
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(qRed(image.pixel(x, y)), expected[x]) << x;
    EXPECT_EQ(CQXVisualStyle::InactiveCaptionColour(QColor(255, 255, 255)), QColor(223, 223, 223));
    EXPECT_EQ(CQXVisualStyle::InactiveCaptionColour(QColor(0, 0, 0)), QColor(96, 96, 96));
}

TEST(VisualStyle, ToolBarsShadeFromTheWindowToTheFace)
{
    uitest::TestApplication();
    CQXVisualStyle style;
    QImage image = Blank(10, 10);
    QStyleOptionToolBar option;
    option.rect = image.rect();
    option.palette.setColor(QPalette::Base, QColor(255, 255, 255));
    option.palette.setColor(QPalette::Button, QColor(155, 155, 155));
    {
        QPainter painter(&image);
        style.drawControl(QStyle::CE_ToolBar, &option, &painter);
    }
    EXPECT_EQ(qRed(image.pixel(5, 0)), 255);
    EXPECT_EQ(qRed(image.pixel(5, 5)), 205);
    EXPECT_EQ(qRed(image.pixel(5, 9)), 165);
}

TEST(VisualStyle, NoSeparatorBeforeTheSelectedTab)
{
    uitest::TestApplication();
    CQXVisualStyle style;
    struct Case {
        QStyleOptionTab::SelectedPosition position;
        bool line;
    } cases[] = {{QStyleOptionTab::NotAdjacent, true},
                 {QStyleOptionTab::PreviousIsSelected, true},
                 {QStyleOptionTab::NextIsSelected, false}};
    for (const Case& c : cases) {
        QImage image = Blank(40, 20);
        QStyleOptionTab option;
        option.rect = image.rect();
        option.selectedPosition = c.position;
        option.palette.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
        {
            QPainter painter(&image);
            style.drawControl(QStyle::CE_TabBarTabShape, &option, &painter);
        }
        EXPECT_EQ(image.pixel(39, 10) == QColor(128, 128, 128).rgb(), c.line) << c.position;
        EXPECT_EQ(image.pixel(39, 2), QColor(10, 20, 30).rgb()) << c.position; // starts 5 below the top
    }
}

} // namespace

} // namespace editor_frame_test
