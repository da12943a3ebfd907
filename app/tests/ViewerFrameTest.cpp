// The viewer frame: its accelerators and when they are translated, its bars and panes and
// their saved layout, the options that shape the window, the command routing into the picture
// area, the colour around the picture, dropped files and the external editors table.

#include "AppTestSupport.h"
#include "app/CommandLine.h"
#include "app/Frames.h"
#include "browser/PhotoEditors.h"
#include "app/ViewerResources.h"

#include "core/OptionsBrowser.h"
#include "core/OptionsViewer.h"
#include "core/ProgramHelp.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "platform/audio/FakeAudioDevice.h"
#include "platform/audio/WaveFile.h"
#include "viewer/AudioNotePlayer.h"
#include "viewer/PageView.h"
#include "viewer/VImageView.h"
#include "viewer/ViewerSettings.h"
#include "platform/ui/ValueStore.h"

#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QListView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWheelEvent>

#include <cstring>
#include <fstream>

using apptest::AppFixture;
using apptest::WriteBmp;
using apptest::WriteGlobalDword;

namespace {

// The viewer options these tests change, put back after each test.
const char* const kTouchedValues[] = {
    "ViewerShowMenu",         "ViewerShowToolbar",    "ViewerAlwaysOnTop",  "ViewerBackgroundStyle",
    "ViewerBackgroundColour", "ViewerDropTargetMode", "ViewerShowFullPath", "ViewTool",
    "ViewerShowPageView",     "StatusbarDateType"};

void ForgetTouchedValues()
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    for (const char* name : kTouchedValues)
        key.DeleteValue(name);
}

// A view in the frame's routing chain that takes every command and records it.
class RecordingView : public QWidget, public CommandTarget {
public:
    explicit RecordingView(QWidget* parent) : QWidget(parent)
    {
        Commands().OnRange(1, 0xFFFF, [this](UINT id) { ids.push_back(id); });
        Commands().OnUpdateRange(1, 0xFFFF, [](CmdUI& ui) { ui.Enable(); });
    }
    std::vector<UINT> ids;
};

class ViewerFrameTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        SetUserValueStore(MakeMemoryValueStore());
        ForgetTouchedValues();
    }

    void TearDown() override
    {
        AppFixture::TearDown();
        ForgetTouchedValues();
        SetUserValueStore({});
    }

    // Key presses reach the frame through the picture area, as a user's would.
    static void Press(Viewer* viewer, int key, Qt::KeyboardModifiers modifiers, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(viewer->GetPictures()->GetImageWindow(), &press);
    }

    static void Drop(Viewer* viewer, const std::vector<std::string>& paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& path : paths)
            urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
        data.setUrls(urls);
        QWidget* target = viewer->GetPictures()->GetImageWindow();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }

    testsupport::TempDir folder;
};

TEST_F(ViewerFrameTest, AcceleratorsRunTheirCommands)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        UINT expected; // 0: the key is not an accelerator
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
    const Case cases[] = {
        {Qt::Key_PageDown, none, "", 2153},
        {Qt::Key_3, pad, "3", 2153},
        {Qt::Key_9, pad, "9", 2154},
        {Qt::Key_Slash, pad | Qt::ControlModifier, "/", 2277},
        {Qt::Key_Backslash, Qt::AltModifier, "\\", 2277},
        {Qt::Key_Slash, pad, "/", 2254},
        {Qt::Key_Backtab, Qt::ShiftModifier, "", 2324},
        {Qt::Key_Tab, none, "\t", 2324},
        {Qt::Key_BracketLeft, none, "[", 2862},
        {Qt::Key_QuoteLeft, none, "`", 2293},
        {Qt::Key_Semicolon, none, ";", 2340},
        {Qt::Key_Asterisk, none, "*", 2253},
        {Qt::Key_Asterisk, Qt::ShiftModifier, "*", 2253}, // Shift+8 on a US keyboard
        {Qt::Key_Asterisk, pad, "*", 2253},
        {Qt::Key_Exclam, Qt::ShiftModifier, "!", 2315}, // Shift+1 as the keyboard reports it
        {Qt::Key_Plus, Qt::ShiftModifier, "+", 2238},
        {Qt::Key_Equal, none, "=", 2238},
        {Qt::Key_Equal, Qt::ControlModifier, "", 2432},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, "", 2432},
        {Qt::Key_Underscore, Qt::ControlModifier | Qt::ShiftModifier, "", 2431},
        {Qt::Key_Minus, pad | Qt::ControlModifier, "-", 2431},
        {Qt::Key_0, pad | Qt::ControlModifier, "", 2114},
        {Qt::Key_5, Qt::ControlModifier, "", 2119},
        {Qt::Key_Period, Qt::AltModifier, ".", 2533},
        {Qt::Key_Comma, Qt::AltModifier, ",", 2534},
        {Qt::Key_Return, none, "\r", 2240},
        {Qt::Key_Return, Qt::AltModifier, "", 2351},
        {Qt::Key_F4, Qt::ControlModifier | Qt::ShiftModifier, "", 2256},
        {Qt::Key_Right, Qt::AltModifier, "", 2300},
        {Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier, "", 2328},
        {Qt::Key_Z, none, "z", 2302},
        {Qt::Key_Z, Qt::ShiftModifier, "Z", 2331},
        {Qt::Key_L, Qt::AltModifier | Qt::ShiftModifier, "", 2154},
        {Qt::Key_Delete, Qt::ShiftModifier, "", 2261},
        {Qt::Key_Space, Qt::ShiftModifier, " ", 2249},
        {Qt::Key_Escape, none, "", 2326},
        {Qt::Key_Pause, none, "", 2243},
        {Qt::Key_F3, Qt::ShiftModifier, "", 2373},
        {Qt::Key_K, Qt::ControlModifier, "", 0},
        {Qt::Key_Up, none, "", 0}, // the picture scrolls; not a command
        {Qt::Key_BracketLeft, Qt::ControlModifier, "", 0},
    };
    Viewer* viewer = OpenViewerOn({});
    viewer->show();
    auto* recorder = new RecordingView(viewer);
    viewer->SetActiveView(recorder);
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        recorder->ids.clear();
        Press(viewer, c.key, c.modifiers, QString::fromUtf8(c.text));
        EXPECT_EQ(recorder->ids, c.expected ? std::vector<UINT>{c.expected} : std::vector<UINT>{});
    }
}

TEST_F(ViewerFrameTest, KeysAreNotTranslatedWhileHiddenOrWhileThePageStripHasTheFocus)
{
    Viewer* viewer = OpenViewerOn({});
    auto* recorder = new RecordingView(viewer);
    viewer->SetActiveView(recorder);
    Press(viewer, Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_TRUE(recorder->ids.empty());

    viewer->show();
    viewer->activateWindow();
    ASSERT_TRUE(uitest::RunUntil([&] { return viewer->isActiveWindow(); }));
    QDockWidget* strip = viewer->GetPane(ID_VIEWER_PAGE_STRIP_PANE);
    strip->setFloating(false);
    strip->show();
    QWidget* list = strip->widget();
    list->setFocusPolicy(Qt::StrongFocus);
    list->setFocus();
    ASSERT_TRUE(uitest::RunUntil([&] { return QApplication::focusWidget() == list; }));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    EXPECT_TRUE(recorder->ids.empty());

    viewer->GetPictures()->GetImageWindow()->setFocus();
    Press(viewer, Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_EQ(recorder->ids, std::vector<UINT>{2153});
}

TEST_F(ViewerFrameTest, KeysOfFloatingPanesAreTheFramesButNotThoseOfItsDialogs)
{
    Viewer* viewer = OpenViewerOn({});
    viewer->show();
    auto* recorder = new RecordingView(viewer);
    viewer->SetActiveView(recorder);
    QDockWidget* navigator = viewer->GetPane(ID_VIEWER_NAVIGATOR_PANE);
    navigator->show();
    ASSERT_TRUE(navigator->isFloating());
    QKeyEvent inPane(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(navigator->widget(), &inPane);
    EXPECT_EQ(recorder->ids, std::vector<UINT>{2153});

    recorder->ids.clear();
    QDialog dialog(viewer);
    dialog.show();
    QKeyEvent inDialog(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &inDialog);
    EXPECT_TRUE(recorder->ids.empty());
}

TEST_F(ViewerFrameTest, OptionsShapeTheWindowAndItsBars)
{
    struct Case {
        DWORD showMenu;
        DWORD showToolbar;
        DWORD alwaysOnTop;
    };
    for (const Case& c : {Case{1, 1, 0}, Case{0, 1, 1}, Case{1, 0, 0}}) {
        // Each viewer finds the layout that the one before stored: the options still decide.
        SCOPED_TRACE(testing::Message() << c.showMenu << c.showToolbar << c.alwaysOnTop);
        WriteGlobalDword("ViewerShowMenu", c.showMenu);
        WriteGlobalDword("ViewerShowToolbar", c.showToolbar);
        WriteGlobalDword("ViewerAlwaysOnTop", c.alwaysOnTop);
        Viewer* viewer = OpenViewerOn({});
        viewer->show();
        uitest::RunPending();
        EXPECT_EQ(viewer->menuBar()->isVisible(), c.showMenu != 0);
        ASSERT_NE(viewer->GetMainToolBar(), nullptr);
        EXPECT_EQ(viewer->GetMainToolBar()->isVisible(), c.showToolbar != 0);
        EXPECT_TRUE(viewer->GetViewModeToolBar()->isVisible());
        EXPECT_EQ((viewer->windowFlags() & Qt::WindowStaysOnTopHint) != 0, c.alwaysOnTop != 0);
        Finish();
        ForgetTouchedValues();
    }
}

TEST_F(ViewerFrameTest, BarsCarryTheirTitlesAndTheStatusBarEightPanesOfWhichTheLastStretches)
{
    Viewer* viewer = OpenViewerOn({});
    viewer->resize(900, 600);
    viewer->show();
    uitest::RunPending();
    EXPECT_EQ(viewer->GetMainToolBar()->windowTitle().toStdString(), "主工具列");
    EXPECT_EQ(viewer->GetViewModeToolBar()->windowTitle().toStdString(), "檢視模式");
    QAction* customize = viewer->FindAction(ID_VIEWER_CUSTOMIZE);
    ASSERT_NE(customize, nullptr);
    EXPECT_TRUE(viewer->GetMainToolBar()->actions().contains(customize));
    EXPECT_EQ(customize->text().toStdString(), "自訂");
    // A button's tip is the second line of its prompt, without what follows it.
    EXPECT_EQ(viewer->FindAction(2238)->toolTip().toStdString(), "放大");
    EXPECT_EQ(viewer->FindAction(2238)->statusTip().toStdString(), "放大");
    EXPECT_EQ(viewer->FindAction(2264)->toolTip().toStdString(), "設定桌布");
    for (int i = 0; i < static_cast<int>(kViewerIndicatorCount); ++i)
        ASSERT_NE(viewer->PaneLabel(i), nullptr);
    EXPECT_EQ(viewer->PaneLabel(kViewerIndicatorCount), nullptr);
    EXPECT_GT(viewer->PaneLabel(kViewerStretchingIndicator)->width(), viewer->width() / 2);
}

TEST_F(ViewerFrameTest, PanesStartHiddenAndTheFloatingOnesInAStaircaseBelowTheBars)
{
    struct PaneCase {
        UINT id;
        const char* caption;
    };
    const PaneCase panes[] = {{2314, "導覽器"}, {2088, "統計圖"}, {2313, "放大鏡"}, {2351, "內容"}, {2310, "頁面檢視"}};
    for (DWORD bars : {1u, 0u}) {
        SCOPED_TRACE(bars);
        SetUserValueStore(MakeMemoryValueStore()); // a first start
        WriteGlobalDword("ViewerShowMenu", bars);
        WriteGlobalDword("ViewerShowToolbar", bars);
        Viewer* viewer = OpenViewerOn({});
        for (const PaneCase& pane : panes) {
            QDockWidget* dock = viewer->GetPane(pane.id);
            ASSERT_NE(dock, nullptr);
            EXPECT_EQ(dock->windowTitle().toStdString(), pane.caption);
            EXPECT_TRUE(dock->isHidden());
            EXPECT_FALSE(viewer->IsPaneVisible(pane.id));
        }
        const QPoint origin = viewer->mapToGlobal(QPoint(0, 0));
        const QRect magnifier = viewer->GetPane(ID_VIEWER_MAGNIFIER_PANE)->geometry();
        const QRect navigator = viewer->GetPane(ID_VIEWER_NAVIGATOR_PANE)->geometry();
        const QRect histogram = viewer->GetPane(ID_VIEWER_HISTOGRAM_PANE)->geometry();
        EXPECT_EQ(magnifier.size(), QSize(200, 200));
        EXPECT_EQ(magnifier.left(), origin.x() + 25);
        if (bars)
            EXPECT_GT(magnifier.top(), origin.y() + 20);
        else
            EXPECT_EQ(magnifier.top(), origin.y());
        EXPECT_EQ(navigator.topLeft() - magnifier.topLeft(), QPoint(25, 225));
        EXPECT_EQ(histogram.topLeft() - navigator.topLeft(), QPoint(25, 225));
        EXPECT_TRUE(viewer->GetPane(ID_VIEWER_HISTOGRAM_PANE)->isFloating());
        EXPECT_FALSE(viewer->GetPane(ID_VIEWER_PAGE_STRIP_PANE)->isFloating());
        Finish();
        ForgetTouchedValues();
    }
}

TEST_F(ViewerFrameTest, AHandOverBringsTheHiddenViewerBackWithItsFloatingPanesAndNotBusy)
{
    Viewer* viewer = OpenViewerOn({});
    viewer->Show();
    QDockWidget* magnifier = viewer->GetPane(ID_VIEWER_MAGNIFIER_PANE);
    magnifier->show();
    ASSERT_TRUE(magnifier->isFloating());
    viewer->GetPictures()->SetBusy(true);
    viewer->hide(); // the user went back to the browser
    uitest::RunPending();
    ASSERT_FALSE(magnifier->isVisible());

    viewer->ResumeAfterHandOver();
    uitest::RunPending();
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(magnifier->isVisible());
    EXPECT_FALSE(viewer->GetPictures()->IsBusy());
}

TEST_F(ViewerFrameTest, TheCursorIsPutOnTheCentreOfAToolBarButton)
{
    Viewer* viewer = OpenViewerOn({});
    viewer->resize(1800, 600); // wide enough for every button of the main tool bar
    viewer->Show();
    uitest::RunPending();
    viewer->MoveCursorToButton(ID_VIEWER_NEXT);
    EXPECT_TRUE(viewer->IsCursorOverButton(ID_VIEWER_NEXT));
    EXPECT_FALSE(viewer->IsCursorOverButton(ID_VIEWER_PREVIOUS));
    viewer->GetMainToolBar()->hide(); // no button to follow
    EXPECT_FALSE(viewer->IsCursorOverButton(ID_VIEWER_NEXT));
}

// A TIFF of three pages (ImageMagick writes each colour as a page).
std::string ThreePageTiff(const std::string& path)
{
    const testsupport::ToolAnswer made =
        testsupport::RunToolAnswer({"convert", "-size", "40x30", "xc:red", "xc:lime", "xc:blue", path});
    EXPECT_EQ(made.status, 0) << made.output;
    return path;
}

TEST_F(ViewerFrameTest, ThePageStripFollowsPicturesOfSeveralPagesAndItsCloseButtonTurnsItOff)
{
    const std::string tiff = ThreePageTiff(folder.file("three.tif"));
    const std::string bmp = folder.file("one.bmp");
    WriteBmp(bmp, 40, 30);
    Viewer* viewer = OpenViewerOn({});
    viewer->show();
    OpenIn(viewer, {tiff, bmp});
    CPageView* strip = viewer->GetPageView();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(viewer->IsPaneVisible(ID_VIEWER_PAGE_STRIP_PANE));
    EXPECT_TRUE(strip->IsShowingEntry(tiff));
    EXPECT_EQ(strip->GetPageCount(), 3);
    EXPECT_EQ(strip->GetList()->currentIndex().row(), 0);

    // Tab moves the focus from the frame to the strip's list and back.
    viewer->activateWindow();
    ASSERT_TRUE(uitest::RunUntil([&] { return viewer->isActiveWindow(); }));
    viewer->setFocus();
    viewer->SwitchFocus();
    EXPECT_TRUE(strip->ListHasFocus());
    viewer->SwitchFocus();
    EXPECT_FALSE(strip->ListHasFocus());

    // The viewer's page command selects the page in the strip.
    ASSERT_TRUE(viewer->GetPictures()->RunCommand(ID_VIEWER_NEXT_PAGE));
    ASSERT_TRUE(uitest::RunUntil([&] { return !viewer->GetPictures()->GetImageView()->IsLoading(); }));
    EXPECT_EQ(strip->GetList()->currentIndex().row(), 1);

    // A picture of one page never shows the strip.
    ASSERT_TRUE(viewer->GetPictures()->RunCommand(ID_VIEWER_NEXT));
    ASSERT_TRUE(uitest::RunUntil([&] { return !viewer->GetPictures()->GetImageView()->IsLoading(); }));
    uitest::RunPending();
    EXPECT_FALSE(viewer->IsPaneVisible(ID_VIEWER_PAGE_STRIP_PANE));
    EXPECT_FALSE(strip->IsShowingEntry(tiff));

    ASSERT_TRUE(viewer->GetPictures()->RunCommand(ID_VIEWER_PREVIOUS));
    ASSERT_TRUE(uitest::RunUntil([&] { return !viewer->GetPictures()->GetImageView()->IsLoading(); }));
    uitest::RunPending();
    ASSERT_TRUE(viewer->IsPaneVisible(ID_VIEWER_PAGE_STRIP_PANE));
    viewer->GetPane(ID_VIEWER_PAGE_STRIP_PANE)->close();
    EXPECT_EQ(viewer_detail::ReadSettings(viewer->GetOptions()).showPageView, 0);
}

TEST_F(ViewerFrameTest, TheDatePaneNamesTheChosenDateAndShowsNAWithoutIt)
{
    const std::string bmp = folder.file("dated.bmp");
    WriteBmp(bmp, 40, 30);
    struct Case {
        DWORD dateType;
        const char* label;
        bool dated;
    };
    for (const Case& c : {Case{0, "修改日期: ", true}, Case{4, "Exif 日期: ", false}, Case{3, "資料庫日期: ", false}}) {
        WriteGlobalDword("StatusbarDateType", c.dateType);
        Viewer* viewer = OpenViewerOn({});
        OpenIn(viewer, {bmp});
        // The caption pane shows the entry's caption, text and tip.
        DirEntryRefCountPtr entry = viewer->GetContext()->GetEntry(bmp);
        ASSERT_TRUE(entry.GetOrNull());
        entry->SetCaption("海邊的日落", kSetCacheOnly);
        viewer->ShowCaptionAndDate();
        const std::string text = viewer->GetDateText();
        EXPECT_EQ(text.rfind(c.label, 0), 0u) << text;
        EXPECT_EQ(text == std::string(c.label) + "N/A", !c.dated) << text;
        EXPECT_EQ(viewer->PaneLabel(kStatusCaption)->text().toStdString(), "海邊的日落");
        EXPECT_EQ(viewer->PaneLabel(kStatusCaption)->toolTip().toStdString(), "海邊的日落");
        EXPECT_EQ(viewer->PaneLabel(kStatusDate)->text().toStdString(), text);
        DestroyWindow(viewer->Handle());
        uitest::RunPending();
    }
}

TEST_F(ViewerFrameTest, TheBarStateIsRestoredWithThePageStripHidden)
{
    Viewer* first = OpenViewerOn({});
    first->show();
    first->GetPane(ID_VIEWER_MAGNIFIER_PANE)->show();
    first->GetPane(ID_VIEWER_PAGE_STRIP_PANE)->show();
    first->GetViewModeToolBar()->hide();
    first->statusBar()->hide();
    EXPECT_TRUE(first->IsPaneVisible(ID_VIEWER_MAGNIFIER_PANE));
    first->SaveBarState();
    EXPECT_TRUE(first->GetPane(ID_VIEWER_PAGE_STRIP_PANE)->isHidden());
    // Shown again: closing the window stores the layout once more, the strip still hidden.
    first->GetPane(ID_VIEWER_PAGE_STRIP_PANE)->show();
    const HWND handle = first->Handle();
    DestroyWindow(handle);
    uitest::RunPending();

    Viewer* second = OpenViewerOn({});
    second->show();
    uitest::RunPending();
    EXPECT_TRUE(second->IsPaneVisible(ID_VIEWER_MAGNIFIER_PANE));
    EXPECT_FALSE(second->IsPaneVisible(ID_VIEWER_PAGE_STRIP_PANE));
    EXPECT_FALSE(second->IsPaneVisible(ID_VIEWER_NAVIGATOR_PANE));
    EXPECT_FALSE(second->GetViewModeToolBar()->isVisible());
    EXPECT_TRUE(second->GetMainToolBar()->isVisible());
    EXPECT_FALSE(second->statusBar()->isVisible());
}

TEST_F(ViewerFrameTest, MenuCommandsWithoutAHandlerAreDisabledUntilTheyJoinTheRouting)
{
    WriteBmp(folder.file("a.bmp"), 8, 8);
    WriteBmp(folder.file("b.bmp"), 8, 8);
    Viewer* viewer = OpenViewerOn({});
    viewer->show();
    OpenIn(viewer, {folder.file("a.bmp"), folder.file("b.bmp")});
    QAction* next = viewer->FindAction(ID_VIEWER_NEXT);
    // A command of the frame's menus that nothing handles yet.
    constexpr UINT kProbe = 4095;
    QAction* browse = viewer->Action(kProbe);
    ASSERT_NE(next, nullptr);
    QMenu* menu = nullptr;
    for (QMenu* candidate : viewer->menuBar()->findChildren<QMenu*>())
        if (candidate->actions().contains(next))
            menu = candidate;
    ASSERT_NE(menu, nullptr);
    menu->addAction(browse);
    viewer->UpdateMenu(menu);
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(browse->isEnabled());

    int runs = 0;
    viewer->GetPictures()->Commands().On(kProbe, [&runs] { ++runs; });
    viewer->UpdateMenu(menu);
    EXPECT_TRUE(browse->isEnabled());
    SendMessage(viewer->Handle(), WM_COMMAND, kProbe, 0);
    EXPECT_EQ(runs, 1);

    // At the last picture the key is swallowed and nothing moves.
    SendMessage(viewer->Handle(), WM_COMMAND, ID_VIEWER_NEXT, 0);
    EXPECT_EQ(viewer->GetPictures()->GetCurrentIndex(), 1);
    for (QMenu* candidate : viewer->menuBar()->findChildren<QMenu*>())
        if (candidate->actions().contains(next))
            viewer->UpdateMenu(candidate);
    EXPECT_FALSE(next->isEnabled());
}

TEST_F(ViewerFrameTest, TheBackquoteKeyPlaysThenStopsThePicturesNoteAndTheMenuFollows)
{
    audio::FakeAudioDevice device;
    audio::SetAudioDeviceForTesting(&device);
    WriteBmp(folder.file("a.bmp"), 8, 8);
    {
        const audio::WAVEFORMATEX format{audio::kWaveFormatPcm, 1, 8000, 16000, 2, 16, 0};
        audio::WaveFile note;
        ASSERT_EQ(note.Open(folder.file("a.wav"), &format, audio::WaveFile::kCreate), S_OK);
        const BYTE samples[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        DWORD written = 0;
        ASSERT_EQ(note.Write(sizeof samples, samples, &written), S_OK);
        ASSERT_EQ(note.Close(), S_OK);
    }
    Viewer* viewer = OpenViewerOn({});
    viewer->show();
    OpenIn(viewer, {folder.file("a.bmp")});
    QAction* play = viewer->FindAction(ID_VIEWER_PLAY_AUDIO);
    QAction* stop = viewer->FindAction(ID_VIEWER_STOP_AUDIO);
    ASSERT_NE(play, nullptr);
    ASSERT_NE(stop, nullptr);
    QMenu* menu = nullptr;
    for (QMenu* candidate : viewer->menuBar()->findChildren<QMenu*>())
        if (candidate->actions().contains(play))
            menu = candidate;
    ASSERT_NE(menu, nullptr);
    viewer->UpdateMenu(menu);
    EXPECT_TRUE(play->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(viewer->FindAction(ID_VIEWER_EDIT_AUDIO)->isEnabled());

    Press(viewer, Qt::Key_QuoteLeft, Qt::NoModifier, "`");
    AudioNotePlayer& player = viewer->GetPictures()->GetAudioPlayer();
    EXPECT_TRUE(player.IsPlaying());
    viewer->UpdateMenu(menu);
    EXPECT_TRUE(play->isChecked());
    EXPECT_TRUE(stop->isEnabled());

    Press(viewer, Qt::Key_QuoteLeft, Qt::NoModifier, "`");
    EXPECT_FALSE(player.IsPlaying());
    viewer->UpdateMenu(menu);
    EXPECT_FALSE(play->isChecked());
    EXPECT_FALSE(stop->isEnabled());
    Finish();
    audio::SetAudioDeviceForTesting(nullptr);
}

TEST_F(ViewerFrameTest, TheTitleNamesThePictureThenTheProduct)
{
    WriteBmp(folder.file("a.bmp"), 8, 8);
    for (DWORD fullPath : {0u, 1u}) {
        WriteGlobalDword("ViewerShowFullPath", fullPath);
        Viewer* viewer = OpenViewerOn({});
        EXPECT_EQ(viewer->windowTitle().toStdString(), "Lumvex 7.0");
        OpenIn(viewer, {folder.file("a.bmp")});
        EXPECT_EQ(viewer->windowTitle().toStdString(),
                  (fullPath ? folder.file("a.bmp") : std::string("a.bmp")) + " - Lumvex 7.0");
        Finish();
    }
}

// The panes tell the current picture; the file type's icon is fetched again only for another
// extension; the caption pane takes the spare width and the load-time pane that of its widest
// text.
TEST_F(ViewerFrameTest, TheStatusBarTellsTheCurrentPictureAndKeepsTheIconOfItsType)
{
    WriteBmp(folder.file("a.bmp"), 8, 8);
    WriteBmp(folder.file("b.bmp"), 8, 8);
    QImage png(6, 4, QImage::Format_RGB32);
    png.fill(Qt::red);
    ASSERT_TRUE(png.save(QString::fromStdString(folder.file("c.png")), "PNG"));
    Viewer* viewer = OpenViewerOn({});
    viewer->show();
    viewer->UpdateStatusBar();
    EXPECT_EQ(viewer->PaneLabel(kStatusPosition)->text(), QString::fromUtf8("沒有圖像"));
    EXPECT_EQ(viewer->PaneLabel(kStatusFile)->text(), QString());
    EXPECT_EQ(viewer->GetFileIconFetches(), 0);

    OpenIn(viewer, {folder.file("a.bmp"), folder.file("b.bmp"), folder.file("c.png")});
    EXPECT_EQ(viewer->PaneLabel(kStatusPosition)->text(), QString("1/3"));
    EXPECT_EQ(viewer->PaneLabel(kStatusFile)->text(), QString("a.bmp"));
    EXPECT_EQ(viewer->PaneLabel(kStatusDescription)->text(), QString("8x8x24b bmp"));
    EXPECT_TRUE(viewer->PaneLabel(kStatusZoom)->text().endsWith('%'));
    EXPECT_TRUE(viewer->PaneLabel(kStatusLoadTime)->text().startsWith(QString::fromUtf8("載入時間 ")));
    const QFontMetrics metrics(viewer->statusBar()->font());
    EXPECT_EQ(viewer->PaneLabel(kStatusPosition)->sizeHint().width(), metrics.horizontalAdvance("1/3") + 10);
    EXPECT_EQ(viewer->PaneLabel(kStatusLoadTime)->sizeHint().width(),
              metrics.horizontalAdvance(QString::fromUtf8("載入時間: 99.9 秒")) + 10);
    EXPECT_EQ(viewer->PaneLabel(kStatusCaption)->sizeHint().width(), 1000);
    EXPECT_EQ(viewer->GetFileIconFetches(), 1);

    SendMessage(viewer->Handle(), WM_COMMAND, ID_VIEWER_NEXT, 0);
    uitest::RunUntil([&] { return !viewer->GetPictures()->GetImageView()->IsLoading(); });
    EXPECT_EQ(viewer->PaneLabel(kStatusPosition)->text(), QString("2/3"));
    EXPECT_EQ(viewer->GetFileIconFetches(), 1);
    SendMessage(viewer->Handle(), WM_COMMAND, ID_VIEWER_NEXT, 0);
    uitest::RunUntil([&] { return !viewer->GetPictures()->GetImageView()->IsLoading(); });
    EXPECT_EQ(viewer->PaneLabel(kStatusFile)->text(), QString("c.png"));
    EXPECT_EQ(viewer->GetFileIconFetches(), 2);
    uitest::RunPending();
}

// Ctrl with the wheel zooms, the wheel alone steps through the pictures. (The window system's
// wheel events over the picture reach the frame as the picture's windows leave them; a made
// one goes to its receiver only.)
TEST_F(ViewerFrameTest, TheWheelOverThePictureZoomsWithCtrlAndStepsAlone)
{
    WriteBmp(folder.file("a.bmp"), 8, 8);
    WriteBmp(folder.file("b.bmp"), 8, 8);
    Viewer* viewer = OpenViewerOn({});
    viewer->show();
    OpenIn(viewer, {folder.file("a.bmp"), folder.file("b.bmp")});
    ViewerPictures* pictures = viewer->GetPictures();
    pictures->SetZoom(1.0, false);
    const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewer, &event);
    };
    wheel(120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(pictures->GetImageView()->GetZoom(), 1.5);
    EXPECT_EQ(viewer->PaneLabel(kStatusZoom)->text(), QString("150%"));
    wheel(0, Qt::NoModifier);
    EXPECT_EQ(pictures->GetCurrentIndex(), 0);
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(pictures->GetCurrentIndex(), 1);
    uitest::RunUntil([&] { return !pictures->GetImageView()->IsLoading(); });
    uitest::RunPending();
}

TEST_F(ViewerFrameTest, HelpContextsSmallCommandsAndTheSettingsDialogs)
{
    Viewer* viewer = OpenViewerOn({});
    viewer->show();
    EXPECT_EQ(viewer->HelpContext(ID_VIEWER_HELP), kViewerHelpContext);
    EXPECT_EQ(viewer->HelpContext(ID_VIEWER_HELP_INDEX), 0);
    EXPECT_EQ(viewer->HelpContext(ID_VIEWER_WHATS_NEW), kWhatsNewHelpContext);
    viewer->GetPictures()->SetEditMode(true);
    EXPECT_EQ(viewer->HelpContext(ID_VIEWER_HELP), kEditModeHelpContext);
    viewer->GetPictures()->SetEditMode(false);

    const auto enabled = [&](UINT id) {
        CmdUI ui(id);
        viewer->RouteUpdate(ui);
        return ui.IsEnabled();
    };
    EXPECT_TRUE(enabled(ID_VIEWER_CONFIGURE_EDITORS));
    // The plug-in settings open the manager's sheet over the viewer; its Help opens the
    // program's topic of the settings.
    ASSERT_TRUE(enabled(ID_VIEWER_PLUGIN_SETTINGS));
    QWidget* sheetParent = nullptr;
    ProgramHelpRecorder help;
    QTimer::singleShot(0, [&] {
        uitest::RunUntil([] { return QApplication::activeModalWidget() != nullptr; });
        if (QWidget* sheet = QApplication::activeModalWidget()) {
            sheetParent = sheet->parentWidget();
            if (auto* pages = dynamic_cast<PropertySheet*>(sheet))
                pages->Button(IDHELP)->click();
            sheet->close();
        }
    });
    ASSERT_TRUE(viewer->RouteCommand(ID_VIEWER_PLUGIN_SETTINGS));
    EXPECT_EQ(sheetParent, viewer);
    EXPECT_EQ(help.Topics(), std::vector<int>{700});
    // Auto-play's pause and resume enable each other.
    EXPECT_TRUE(enabled(ID_VIEWER_PAUSE_AUTO_PLAY));
    EXPECT_FALSE(enabled(ID_VIEWER_RESUME_AUTO_PLAY));
    ASSERT_TRUE(viewer->RouteCommand(ID_VIEWER_PAUSE_AUTO_PLAY));
    EXPECT_TRUE(viewer->GetPictures()->IsAutoPlayPaused());
    EXPECT_FALSE(enabled(ID_VIEWER_PAUSE_AUTO_PLAY));
    EXPECT_TRUE(enabled(ID_VIEWER_RESUME_AUTO_PLAY));
    ASSERT_TRUE(viewer->RouteCommand(ID_VIEWER_RESUME_AUTO_PLAY));
    EXPECT_FALSE(viewer->GetPictures()->IsAutoPlayPaused());

    Press(viewer, Qt::Key_Escape, Qt::ShiftModifier);
    uitest::RunPending();
    EXPECT_TRUE(viewer->isMinimized());
}

TEST_F(ViewerFrameTest, TheAreaAroundASmallPictureTakesTheBackgroundColour)
{
    WriteBmp(folder.file("small.bmp"), 8, 8);
    for (DWORD style : {1u, 0u}) {
        SCOPED_TRACE(style);
        WriteGlobalDword("ViewerBackgroundStyle", style);
        WriteGlobalDword("ViewerBackgroundColour", 0x0000FF); // red
        Viewer* viewer = OpenViewerOn({});
        viewer->show();
        OpenIn(viewer, {folder.file("small.bmp")});
        COLORREF expected = 0x0000FF;
        if (style == 0) {
            LockedSharedPtr<CThumbnailOptions> area = viewer->GetOptions()->GetThumbnailOptions();
            LockHolder<CThumbnailOptions> thumbnails(area);
            expected = thumbnails->GetSchemeBackColor();
        }
        CImageViewWnd* window = viewer->GetPictures()->GetImageWindow();
        ASSERT_GT(window->width(), 40);
        const QImage image = uitest::Grab(window);
        const QColor corner = image.pixelColor(2, 2);
        EXPECT_EQ(corner, QColor(expected & 0xFF, (expected >> 8) & 0xFF, (expected >> 16) & 0xFF));
        // The picture itself is not painted over.
        EXPECT_EQ(image.pixelColor(window->width() / 2, window->height() / 2), QColor(0x80, 0x80, 0x80));
        Finish();
        ForgetTouchedValues();
    }
}

TEST_F(ViewerFrameTest, TheSchemeColourFollowsAChangeOfTheDesktopColours)
{
    Viewer* viewer = OpenViewerOn({});
    viewer->show();
    uitest::RunPending();
    const QPalette before = QApplication::palette();
    QPalette changed = before;
    changed.setColor(QPalette::Base, QColor(0x12, 0x34, 0x56));
    QApplication::setPalette(changed);
    uitest::RunPending();
    CImageViewWnd* window = viewer->GetPictures()->GetImageWindow();
    viewer->GetPictures()->GetImageView()->CenterImageWindow(); // no picture: all background
    EXPECT_EQ(window->GetBackgroundColour(), 0x563412u);
    EXPECT_EQ(uitest::Grab(window).pixelColor(2, 2), QColor(0x12, 0x34, 0x56));
    QApplication::setPalette(before);
    uitest::RunPending();
}

TEST_F(ViewerFrameTest, TheStoredToolAndBackgroundPictureReachTheImageView)
{
    WriteBmp(folder.file("tile.bmp"), 4, 4);
    struct Case {
        DWORD tool;
        DWORD style;
        std::string background;
        bool scroll, select, zoom;
        bool hasBackground;
    };
    const Case cases[] = {
        {0, 2, folder.file("tile.bmp"), true, false, false, true},
        {1, 2, folder.file("missing.bmp"), false, true, false, false},
        {2, 1, folder.file("tile.bmp"), false, false, true, false},
        {7, 0, "", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        WriteGlobalDword("ViewTool", c.tool);
        WriteGlobalDword("ViewerBackgroundStyle", c.style);
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        key.WriteString("ViewerBackgroundImage", c.background.c_str());
        Viewer* viewer = OpenViewerOn({});
        ImageView* view = viewer->GetPictures()->GetImageView();
        EXPECT_EQ(view->IsScrollTool(), c.scroll);
        EXPECT_EQ(view->IsSelectTool(), c.select);
        EXPECT_EQ(view->IsZoomTool(), c.zoom);
        EXPECT_EQ(viewer->IsBackgroundImage(), c.style == 2);
        EXPECT_EQ(viewer->GetBackgroundImage() != nullptr, c.hasBackground);
        Finish();
        key.DeleteValue("ViewerBackgroundImage");
        ForgetTouchedValues();
    }
}

TEST_F(ViewerFrameTest, DroppedPicturesAreOpenedAsTheDropModeSays)
{
    WriteBmp(folder.file("a.bmp"), 8, 8);
    WriteBmp(folder.file("b.bmp"), 8, 8);
    WriteBmp(folder.file("dropped.bmp"), 8, 8);
    struct Case {
        DWORD mode;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {2, {folder.file("a.bmp"), folder.file("dropped.bmp"), folder.file("b.bmp")}},
        {1, {folder.file("dropped.bmp")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        WriteGlobalDword("ViewerDropTargetMode", c.mode);
        Viewer* viewer = OpenViewerOn({});
        viewer->show();
        OpenIn(viewer, {folder.file("a.bmp"), folder.file("b.bmp")});
        Drop(viewer, {folder.file("dropped.bmp")});
        EXPECT_EQ(viewer->GetPictures()->GetPictures(), c.expected);
        EXPECT_EQ(viewer->GetPictures()->GetCurrentPath(), folder.file("dropped.bmp"));
        EXPECT_TRUE(messageBoxes.empty());
        Finish();
        ForgetTouchedValues();
    }
}

TEST_F(ViewerFrameTest, ADropOfNothingReadableSaysSo)
{
    std::ofstream(folder.file("notes.txt")) << "not a picture";
    Viewer* viewer = OpenViewerOn({});
    viewer->show();
    Drop(viewer, {folder.file("notes.txt")});
    EXPECT_EQ(messageBoxes, std::vector<std::string>{"沒有一個被拖放的檔案可被讀取。"});
}

class PhotoEditorsTest : public ::testing::Test {
protected:
    static constexpr char kEditorKey[] = "Software\\Qor Systems\\Lumvex\\70\\Test\\Editors";
    static constexpr char kAppPaths[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }

    static void Clean()
    {
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kEditorKey);
        DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths");
    }

    static void Put(HKEY root, const std::string& key, const char* name, const std::string& text)
    {
        RegKey k;
        k.Open(root, key.c_str());
        k.WriteString(name, text.c_str());
    }

    std::string Program(const char* name)
    {
        const std::string path = folder.file(name);
        std::ofstream(path) << "#!/bin/sh\n";
        return path;
    }

    testsupport::TempDir folder;
};

TEST_F(PhotoEditorsTest, TheProgramItselfComesFirstAndTheKeyNamesTheDefault)
{
    STable_PhotoEditor editors;
    editors.Load(kEditorKey);
    ASSERT_EQ(editors.GetCount(), 1);
    EXPECT_EQ(editors[0]->self, 1);
    EXPECT_EQ(editors[0]->builtIn, 1);
    EXPECT_EQ(editors.GetDefaultIndex(), 0);
    EXPECT_FALSE(Viewer::IsPhotoEditorInstalled());

    const std::string gimp = Program("gimp");
    Put(HKEY_CURRENT_USER, kEditorKey, "GIMP", gimp);
    Put(HKEY_CURRENT_USER, kEditorKey, "Gone", folder.file("missing"));
    Put(HKEY_CURRENT_USER, kEditorKey, "", "gimp"); // names are compared without case
    editors.Reload();
    ASSERT_EQ(editors.GetCount(), 2);
    EXPECT_EQ(editors[1]->path, gimp);
    EXPECT_EQ(editors[1]->name, "GIMP");
    EXPECT_EQ(editors[1]->builtIn, 0);
    EXPECT_EQ(editors.GetDefaultIndex(), 1);
    EXPECT_EQ(editors.GetByCommandId(33001), editors[1]);
    EXPECT_EQ(editors.GetByCommandId(33002), nullptr);
    EXPECT_EQ(editors.GetByCommandId(2138), nullptr);
}

TEST_F(PhotoEditorsTest, TheMakersPhotoEditorBecomesTheDefaultUnlessTheUserChoseAnother)
{
    const std::string old = Program("Quendral3");
    Put(HKEY_LOCAL_MACHINE, std::string(kAppPaths) + "Quendral3.exe", "", "");
    EXPECT_FALSE(Viewer::IsPhotoEditorInstalled()); // a key that names no program
    Put(HKEY_LOCAL_MACHINE, std::string(kAppPaths) + "Quendral3.exe", "", old);
    EXPECT_TRUE(Viewer::IsPhotoEditorInstalled());
    DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, (std::string(kAppPaths) + "Quendral3.exe").c_str());

    const std::string editor = Program("QORPhotoEditor3");
    Put(HKEY_LOCAL_MACHINE, std::string(kAppPaths) + "QORPhotoEditor3.exe", "", editor);
    EXPECT_TRUE(Viewer::IsPhotoEditorInstalled());
    STable_PhotoEditor editors;
    editors.Load(kEditorKey);
    ASSERT_EQ(editors.GetCount(), 2);
    EXPECT_EQ(editors[1]->path, editor);
    EXPECT_EQ(editors[1]->name, "QORPhotoEditor3");
    EXPECT_EQ(editors[1]->builtIn, 1);
    EXPECT_EQ(editors[1]->multipleFiles, 1);
    EXPECT_EQ(editors.GetDefaultIndex(), 1);

    Put(HKEY_CURRENT_USER, kEditorKey, "", kProductName);
    editors.Reload();
    EXPECT_EQ(editors.GetDefaultIndex(), 0);
}

} // namespace
