// The viewer as a browser-type window and its commands on the current picture: the current
// picture as the selection, the observers' notices, the colour settings message; printing,
// external editors with awkward file names, the wallpaper, the basket; the context menus and
// web links; Enter, Esc and the close box.

#include "AppTestSupport.h"
#include "app/Frames.h"
#include "app/ViewerResources.h"
#include "browser/PhotoEditors.h"
#include "core/RegKey.h"

#include "core/Observer.h"
#include "core/OptionsFeatures.h"
#include "core/OptionsViewer.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "model/VirtualFolder.h"
#include "platform/shell/Associations.h"
#include "testsupport/TempDir.h"
#include "writing/Wallpaper.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

using apptest::ViewerWindowFixture;
using apptest::WriteBmp;

namespace {

struct Heard {
    std::int32_t code;
    std::intptr_t value;
    int entries;
};

// Records the code of every hint (the records the browser's observers know), with the value of
// a two-field record and the count of an entry table.
class HintLog : public Observer {
public:
    bool Update(Observable*, void* hint) override
    {
        const std::int32_t code = *static_cast<const std::int32_t*>(hint);
        if (code == 16 || code == 17) {
            const auto* record = static_cast<const BrowserNotification*>(hint);
            heard.push_back({code, 0, record->entries ? record->entries->GetCount() : -1});
        } else if (code == 31 || code == 43) {
            struct Value {
                std::int32_t code;
                std::intptr_t value;
            };
            heard.push_back({code, static_cast<const Value*>(hint)->value, 0});
        }
        return true;
    }
    std::vector<Heard> heard;
};

class ViewerAsBrowser : public ViewerWindowFixture {
protected:
    void TearDown() override
    {
        Viewer::ModifiersHook() = {};
        Viewer::ColourDialogHook() = {};
        ViewerWindowFixture::TearDown();
        unsetenv("LUMVEX_OPEN_PROGRAM");
        RegKey editors;
        editors.Open(HKEY_CURRENT_USER, kPhotoEditorsKeyPath);
        editors.DeleteValue("Recorder");
        editors.DeleteValue("");
    }

    static std::vector<UINT> Ids(QMenu* menu)
    {
        std::vector<UINT> ids;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                ids.push_back(action->data().toUInt());
        return ids;
    }

    // A program that writes each argument it gets on a line of its own into the report.
    std::string RecordingProgram(const std::string& name)
    {
        const std::string program = folder.file(name);
        std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << report()
                               << ".tmp'\nmv '" << report() << ".tmp' '" << report() << "'\n";
        chmod(program.c_str(), 0755);
        return program;
    }
    std::string report() const { return folder.file("report.txt"); }
    std::vector<std::string> WaitForReport()
    {
        std::vector<std::string> lines;
        uitest::RunUntil([&] { return std::ifstream(report()).good(); }, 10000);
        std::ifstream in(report());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    testsupport::TempDir folder;
};

TEST_F(ViewerAsBrowser, TheCurrentPictureIsTheSelectionAndObserversHearTheNotices)
{
    const std::string picture = folder.file("a.bmp");
    WriteBmp(picture, 16, 12);
    Viewer* viewer = OpenViewerOn({});
    CDirRefTable entries;
    int count = -1;
    viewer->GetEntries(0, entries, 1);
    viewer->GetEntryCount(5, &count);
    EXPECT_EQ(entries.GetCount(), 0) << "no picture, no selection";
    EXPECT_EQ(count, 0);

    viewer = OpenViewerOn({picture});
    HintLog log;
    viewer->Attach(&log);
    // Whatever the table held before and whatever source is asked, it is exactly the picture.
    for (int kind : {0, 1, 5}) {
        entries.RemoveAll();
        if (DirEntryRefCountPtr stale = viewer->GetDataContext()->GetEntry(folder.file("other.bmp")))
            entries.Add(stale);
        viewer->GetEntries(kind, entries, 1);
        ASSERT_EQ(entries.GetCount(), 1);
        EXPECT_EQ(entries[0]->GetPath(), picture);
        viewer->GetEntryCount(kind, &count);
        EXPECT_EQ(count, 1);
    }
    viewer->NotifyEntriesModified(entries);
    viewer->NotifyEntriesChanged(entries);
    viewer->RefreshCategoryCounts();
    PostMessage(viewer->Handle(), WM_CATALOGCHANGE, 7, 0);
    PostMessage(viewer->Handle(), WM_CATALOGCHANGE, 9, 0);
    ASSERT_TRUE(uitest::RunUntil([&] { return log.heard.size() == 5; }));
    const std::vector<std::pair<std::int32_t, std::intptr_t>> expected = {{16, 0}, {17, 0}, {43, 0}, {31, 7}, {31, 9}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log.heard[i].code, expected[i].first) << i;
        EXPECT_EQ(log.heard[i].value, expected[i].second) << i;
    }
    EXPECT_EQ(log.heard[0].entries, 1);
    EXPECT_NE(viewer->GetPhotoEditors(), nullptr);
    viewer->Detach(&log);
}

// The viewer's exclusion goes through the same checks as the browser's: a picture is no
// folder, which the user hears and which changes nothing.
TEST_F(ViewerAsBrowser, ExcludingChecksTheEntriesAsTheBrowserDoes)
{
    const std::string picture = folder.file("a.bmp");
    WriteBmp(picture, 16, 12);
    Viewer* viewer = OpenViewerOn({picture});
    std::vector<std::string> messages;
    SetMessageBoxHook([&](QMessageBox& box) -> int {
        messages.push_back(box.text().toStdString());
        return IDOK;
    });
    EXPECT_FALSE(viewer->ExcludeFolder(nullptr, 1, viewer->GetCurrentEntry(), 1));
    SetMessageBoxHook({});
    EXPECT_EQ(messages, std::vector<std::string>{"您選擇了一個無效的路徑"});
}

TEST_F(ViewerAsBrowser, TheColourSettingsMessageRunsTheDialogAndFillsTheRecord)
{
    const std::string picture = folder.file("a.bmp");
    WriteBmp(picture, 16, 12);
    Viewer* viewer = OpenViewerOn({picture});
    int asked = 0;
    bool answer = false;
    Viewer::ColourDialogHook() = [&](QWidget*, COptions* options) {
        ++asked;
        if (answer) {
            LockedSharedPtr<CColorMgtOptions> area = options->GetColorMgtOptions();
            LockHolder<CColorMgtOptions> colour(area);
            colour->enabled = 1;
            colour->proof = 1;
        }
        return answer;
    };
    Viewer::ColourSettingsRecord record;
    record.enabled = 5;
    EXPECT_EQ(SendMessage(viewer->Handle(), WM_VIEWER_COLOUR_SETTINGS, 0, reinterpret_cast<LPARAM>(&record)), 0);
    EXPECT_EQ(record.enabled, 5) << "cancelled: the record is left alone";
    answer = true;
    EXPECT_EQ(SendMessage(viewer->Handle(), WM_VIEWER_COLOUR_SETTINGS, 0, reinterpret_cast<LPARAM>(&record)), 1);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(record.enabled, 1);
    EXPECT_EQ(record.proofing, 1);

    // 1212 brings the frame forward and answers 0.
    EXPECT_EQ(SendMessage(viewer->Handle(), WM_VIEWER_RAISE, 0, 0), 0);
}

TEST_F(ViewerAsBrowser, AnUnreachableCatalogueIsReportedOnceAndTheViewerStays)
{
    catalogue.answer = 700; // the catalogue refuses the connection
    const std::string picture = folder.file("a.bmp");
    WriteBmp(picture, 16, 12);
    Viewer* viewer = OpenViewerOn({picture});
    const HWND window = viewer->Handle();
    const std::size_t warnings = messageBoxes.size();
    EXPECT_FALSE(viewer->ConnectCatalogue());
    EXPECT_FALSE(viewer->ConnectCatalogue());
    uitest::RunPending();
    EXPECT_LE(messageBoxes.size(), warnings + 1);
    EXPECT_TRUE(IsWindow(window)) << "the viewer never closes for it";
    EXPECT_TRUE(IsWindow(app->GetTrayWnd().Handle())) << "nor does the program";
    EXPECT_FALSE(Enabled(viewer, 2116)) << "ratings need the catalogue";
}

TEST_F(ViewerAsBrowser, PrintingCarriesTheSelectionAndZoomAndShiftPrintsTheList)
{
    WriteBmp(folder.file("a.bmp"), 40, 30);
    WriteBmp(folder.file("b.bmp"), 40, 30);
    Viewer* viewer = OpenViewerOn({folder.file("a.bmp"), folder.file("b.bmp")});
    VImageView* view = viewer->GetPictures()->GetImageView();
    view->SetSelection(RECT{2, 3, 12, 13});
    ASSERT_TRUE(viewer->OnCommand(2259));
    ASSERT_EQ(printDialogsUsed.size(), 1u);
    EXPECT_TRUE(printDialogsUsed[0].imageList);
    EXPECT_EQ(printDialogsUsed[0].entries, std::vector<std::string>{folder.file("a.bmp")});
    const RECT& selection = printDialogsUsed[0].request.sourceRect;
    EXPECT_EQ(std::vector<LONG>({selection.left, selection.top, selection.right, selection.bottom}),
              std::vector<LONG>({2, 3, 12, 13}));
    EXPECT_DOUBLE_EQ(printDialogsUsed[0].request.scale, view->GetZoom());

    Viewer::ModifiersHook() = [] { return Qt::KeyboardModifiers(Qt::ShiftModifier); };
    ASSERT_TRUE(viewer->OnCommand(2259));
    ASSERT_EQ(printDialogsUsed.size(), 2u);
    EXPECT_FALSE(printDialogsUsed[1].imageList);
    EXPECT_EQ(printDialogsUsed[1].entries, (std::vector<std::string>{folder.file("a.bmp"), folder.file("b.bmp")}));
}

// Edits held in memory are printed in place of the file: the turned picture, not the stored one.
TEST_F(ViewerAsBrowser, AnEditedPictureIsPrintedAsEdited)
{
    WriteBmp(folder.file("a.bmp"), 40, 30);
    Viewer* viewer = OpenViewerOn({folder.file("a.bmp")});
    ASSERT_TRUE(viewer->OnCommand(2259));
    ASSERT_EQ(printDialogsUsed.size(), 1u);
    EXPECT_EQ(printDialogsUsed[0].request.inMemory, 0);
    EXPECT_TRUE(printDialogsUsed[0].edited.empty());

    ASSERT_TRUE(viewer->OnCommand(2329));
    ASSERT_NE(viewer->GetEditedPicture(), nullptr);
    ASSERT_TRUE(viewer->OnCommand(2259));
    ASSERT_EQ(printDialogsUsed.size(), 2u);
    EXPECT_EQ(printDialogsUsed[1].request.inMemory, 1);
    EXPECT_EQ(printDialogsUsed[1].entry, PrintEntry::EditedImage);
    ASSERT_EQ(printDialogsUsed[1].edited.size(), 1u);
    EXPECT_EQ(printDialogsUsed[1].edited[0].size(), QSize(30, 40));
    EXPECT_EQ(printDialogsUsed[1].entries, std::vector<std::string>{folder.file("a.bmp")});
    viewer->ClearEditHistory();
}

TEST_F(ViewerAsBrowser, AnExternalEditorGetsThePathAsOneArgument)
{
    const std::string program = RecordingProgram("editor.sh");
    {
        RegKey editors;
        editors.Open(HKEY_CURRENT_USER, kPhotoEditorsKeyPath);
        editors.WriteString("Recorder", program.c_str());
        editors.WriteString("", "Recorder");
    }
    // Blanks, quotes and a leading dash stay inside the one argument.
    for (const char* name : {"two words.bmp", "say \"cheese\" -x.bmp", "it's; rm -rf x.bmp"}) {
        SCOPED_TRACE(name);
        const std::string picture = folder.file(name);
        WriteBmp(picture, 16, 12);
        std::remove(report().c_str());
        Viewer* viewer = OpenViewerOn({picture});
        const STable_PhotoEditor& editors = *viewer->GetPhotoEditors();
        std::int32_t index = -1;
        for (std::int32_t i = 0; i < editors.GetCount(); ++i)
            if (editors[i]->path == program)
                index = i;
        ASSERT_GE(index, 0);
        ASSERT_TRUE(viewer->OnCommand(kFirstEditorCommand + static_cast<UINT>(index)));
        EXPECT_EQ(WaitForReport(), std::vector<std::string>{picture});
        EXPECT_FALSE(viewer->IsEditMode());

        // Ctrl+E takes the default editor, the same program.
        std::remove(report().c_str());
        ASSERT_TRUE(viewer->OnCommand(2296));
        EXPECT_EQ(WaitForReport(), std::vector<std::string>{picture});
        Finish();
    }
}

TEST_F(ViewerAsBrowser, TheProgramsOwnEditorItemEntersTheEditingMode)
{
    const std::string picture = folder.file("a.bmp");
    WriteBmp(picture, 16, 12);
    Viewer* viewer = OpenViewerOn({picture});
    ASSERT_TRUE((*viewer->GetPhotoEditors())[0]->self);
    ASSERT_TRUE(viewer->OnCommand(kFirstEditorCommand));
    EXPECT_TRUE(viewer->IsEditMode());
    viewer->LeaveEditMode();
}

TEST_F(ViewerAsBrowser, OpenAndEditGoToTheDesktopWithThePath)
{
    setenv("LUMVEX_OPEN_PROGRAM", RecordingProgram("opener.sh").c_str(), 1);
    // A desktop with a program for the type: the picture goes to it without a question.
    ASSERT_EQ(shell::SetDefaultApplication("pictura.desktop", {"image/bmp"}), ERROR_SUCCESS);
    const std::string picture = folder.file("a b.bmp");
    WriteBmp(picture, 16, 12);
    Viewer* viewer = OpenViewerOn({picture});
    ASSERT_TRUE(viewer->OnCommand(2233));
    EXPECT_EQ(WaitForReport(), std::vector<std::string>{picture});
}

TEST_F(ViewerAsBrowser, TheWallpaperIsSetTiledAndRestored)
{
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, "Control Panel\\desktop");
        key.WriteString("Wallpaper", "/old/sea.png");
        key.WriteString("TileWallpaper", "0");
    }
    auto stored = [](const char* name) {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, "Control Panel\\desktop");
        std::unique_ptr<char[]> text(key.ReadString(name));
        return std::string(text ? text.get() : "");
    };
    const std::string picture = folder.file("a.bmp");
    WriteBmp(picture, 16, 12);
    Viewer* viewer = OpenViewerOn({picture});
    ASSERT_TRUE(viewer->OnCommand(2265));
    EXPECT_EQ(stored("Wallpaper"), WallpaperBitmapPath());
    EXPECT_EQ(stored("TileWallpaper"), "0");
    ASSERT_TRUE(viewer->OnCommand(2266));
    EXPECT_EQ(stored("TileWallpaper"), "1");
    ASSERT_TRUE(viewer->OnCommand(2267));
    EXPECT_EQ(stored("Wallpaper"), "/old/sea.png");
    // The button restores with Alt.
    ASSERT_TRUE(viewer->OnCommand(2265));
    Viewer::ModifiersHook() = [] { return Qt::KeyboardModifiers(Qt::AltModifier); };
    ASSERT_TRUE(viewer->OnCommand(2264));
    EXPECT_EQ(stored("Wallpaper"), "/old/sea.png");
}

TEST_F(ViewerAsBrowser, AStandAloneViewerKeepsTheBasketCommandsDisabled)
{
    const std::string picture = folder.file("a.bmp");
    WriteBmp(picture, 16, 12);
    Viewer* viewer = OpenViewerOn({picture});
    EXPECT_FALSE(Enabled(viewer, 2380));
    EXPECT_FALSE(Enabled(viewer, 2384));
    EXPECT_TRUE(Enabled(viewer, 2259));
    EXPECT_TRUE(Enabled(viewer, 2265));
}

TEST_F(ViewerAsBrowser, ThePictureMenuLeavesOutWhatCannotRun)
{
    Viewer* viewer = OpenViewerOn({});
    viewer->show();
    const auto has = [](const std::vector<UINT>& ids, UINT id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    viewer->OnContextMenu(QPoint(40, 40));
    ASSERT_NE(viewer->GetContextMenu(), nullptr);
    std::vector<UINT> ids = Ids(viewer->GetContextMenu());
    for (UINT id : {2259u, 2265u, 2266u, 2260u})
        EXPECT_FALSE(has(ids, id)) << id << " of " << ::testing::PrintToString(ids);
    EXPECT_TRUE(has(ids, 2240u)) << "browsing is always there";
    viewer->GetContextMenu()->close();

    const std::string picture = folder.file("a.bmp");
    WriteBmp(picture, 40, 30);
    Finish();
    viewer = OpenViewerOn({picture});
    viewer->show();
    // From the keyboard: the program's menu (not the shell's) at the cursor.
    QCursor::setPos(QPoint(70, 60));
    const QPoint cursor = QCursor::pos();
    SendMessage(viewer->Handle(), kViewerContextMenu, 0, static_cast<LPARAM>(0xFFFFFFFF));
    QMenu* menu = viewer->GetContextMenu();
    ASSERT_NE(menu, nullptr);
    ids = Ids(menu);
    for (UINT id : {2259u, 2265u, 2266u, 2260u})
        EXPECT_TRUE(has(ids, id)) << id;
    EXPECT_EQ(menu->pos(), cursor);
    EXPECT_FALSE(has(ids, 2292u)) << "nothing plays: stop is disabled and left out";

    // Inside the selection its own menu.
    menu->close();
    VImageView* view = viewer->GetPictures()->GetImageView();
    view->SetSelection(RECT{0, 0, 30, 20});
    RECT client{0, 0, 0, 0};
    view->GetSelectionRect(&client, 0);
    const QPoint inside = viewer->GetPictures()->GetImageWindow()->mapToGlobal(
        QPoint((client.left + client.right) / 2, (client.top + client.bottom) / 2));
    viewer->OnContextMenu(inside);
    ASSERT_NE(viewer->GetContextMenu(), nullptr);
    EXPECT_EQ(Ids(viewer->GetContextMenu()), (std::vector<UINT>{2338, 2260, 2280, 2259, 2265, 2266}));
    viewer->GetContextMenu()->close();
}

TEST_F(ViewerAsBrowser, TheLongEffectsMenuComesOnlyWithThePhotoEditor)
{
    const char* appPath = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\QORPhotoEditor3.exe";
    for (bool installed : {false, true}) {
        SCOPED_TRACE(installed);
        RegKey key;
        key.Open(HKEY_LOCAL_MACHINE, appPath);
        if (installed)
            key.WriteString("", "/opt/qor/QORPhotoEditor3");
        else
            key.DeleteValue("");
        key.Close();
        Viewer* viewer = OpenViewerOn({});
        QMenu menu;
        viewer->FillEffectsMenu(&menu);
        const std::vector<UINT> ids = Ids(&menu);
        EXPECT_EQ(std::find(ids.begin(), ids.end(), 2356u) != ids.end(), installed);
        EXPECT_EQ(ids.front(), 2497u);
        Finish();
    }
    RegKey key;
    key.Open(HKEY_LOCAL_MACHINE, appPath);
    key.DeleteValue("");
}

TEST_F(ViewerAsBrowser, OnlyWebAddressesOpen)
{
    setenv("LUMVEX_OPEN_PROGRAM", RecordingProgram("browser.sh").c_str(), 1);
    for (const char* refused : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "", "httpx://a"})
        EXPECT_FALSE(Viewer::OpenWebAddress(refused)) << refused;
    uitest::RunPending();
    EXPECT_FALSE(std::ifstream(report()).good());
    ASSERT_TRUE(Viewer::OpenWebAddress("HTTPS://support.example.org/lumvex?a=1&b=2"));
    EXPECT_EQ(WaitForReport(), std::vector<std::string>{"HTTPS://support.example.org/lumvex?a=1&b=2"});

    // The support page comes from the settings, and only when it is a web page.
    std::remove(report().c_str());
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        key.WriteString("SupportPage", "/bin/sh");
    }
    Viewer* viewer = OpenViewerOn({});
    ASSERT_TRUE(viewer->OnCommand(2294));
    uitest::RunPending();
    EXPECT_FALSE(std::ifstream(report()).good());
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
    key.DeleteValue("SupportPage");
}


// The options dialog's changes reach the viewer only through the masks it reacts to.
TEST_F(ViewerAsBrowser, ChangedOptionsApplyOnlyWithinTheirMasks)
{
    struct Case {
        const char* what;
        int mask;
        bool readAheadOff;
        bool fullScreenOn;
        bool readAheadKept;
        bool fullScreen;
    };
    const Case cases[] = {
        {"read-ahead off", 0x10, true, false, false, false},
        {"full screen on", 0x40, false, true, true, true},
        {"outside the masks", 0x1, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
            WriteBmp(folder.file(name), 32, 24);
        Viewer* viewer = OpenViewerOn({folder.file("a.bmp"), folder.file("b.bmp"), folder.file("c.bmp")});
        viewer->show();
        ASSERT_TRUE(uitest::RunUntil([&] { return viewer->GetPictures()->GetReadAheadImage() != nullptr; }, 10000));
        EXPECT_TRUE(Enabled(viewer, 2230)) << "the options dialog is there outside edit mode";
        Viewer::OptionsDialogHook() = [&c](QWidget*, COptions* options, int* mask, bool* columns) {
            LockedSharedPtr<CViewerOptions> area = options->GetViewerOptions();
            LockHolder<CViewerOptions> o(area);
            if (c.readAheadOff)
                o->ssReadAhead = 0;
            if (c.fullScreenOn)
                o->fullScreenMode = 1;
            *mask = c.mask;
            return IDOK;
        };
        ASSERT_TRUE(Enabled(viewer, 2230));
        ASSERT_TRUE(viewer->OnCommand(2230));
        uitest::RunPending();
        EXPECT_EQ(viewer->GetPictures()->GetReadAheadImage() != nullptr, c.readAheadKept);
        EXPECT_EQ(viewer->IsFullScreen(), c.fullScreen);
        Viewer::OptionsDialogHook() = {};
        Finish();
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        key.DeleteValue("ViewerSSReadAhead");
        key.DeleteValue("ViewerFullScreenMode");
    }
}

TEST_F(ViewerAsBrowser, TheColourSwitchTwiceComesBackToWhereItWas)
{
    const std::string picture = folder.file("a.bmp");
    WriteBmp(picture, 16, 12);
    Viewer* viewer = OpenViewerOn({picture});
    COptions* options = viewer->GetOptions();
    auto enabled = [options] {
        LockedSharedPtr<CColorMgtOptions> area = options->GetColorMgtOptions();
        LockHolder<CColorMgtOptions> colour(area);
        return colour->enabled;
    };
    {
        LockedSharedPtr<CColorMgtOptions> area = options->GetColorMgtOptions();
        LockHolder<CColorMgtOptions> colour(area);
        colour->inputProfile.clear();
    }
    const int before = enabled();
    ASSERT_TRUE(viewer->OnCommand(2862));
    EXPECT_EQ(enabled(), before) << "without an input profile there is nothing to switch";

    std::string monitor;
    viewer->GetColorManager()->GetMonitorProfile(&monitor);
    if (monitor.empty())
        GTEST_SKIP() << "no monitor profile on this machine";
    {
        LockedSharedPtr<CColorMgtOptions> area = options->GetColorMgtOptions();
        LockHolder<CColorMgtOptions> colour(area);
        colour->inputProfile = "sRGB";
    }
    ASSERT_TRUE(viewer->OnCommand(2862));
    EXPECT_NE(enabled(), before);
    ASSERT_TRUE(viewer->OnCommand(2862));
    EXPECT_EQ(enabled(), before);
}


// The close box with unsaved edits asks after the close request; a save in progress and a
// selection hold the exit back as far as the rules say.
TEST_F(ViewerAsBrowser, ClosingAsksForUnsavedEditsAndEscFirstDropsTheSelection)
{
    const std::string picture = folder.file("a.bmp");
    WriteBmp(picture, 32, 24);
    Viewer* viewer = OpenViewerOn({picture});
    viewer->show();
    const HWND window = viewer->Handle();

    viewer->GetPictures()->SetBusy(true);
    ASSERT_TRUE(viewer->OnCommand(2232));
    SendMessage(window, WM_CLOSE, 0, 0);
    uitest::RunPending();
    EXPECT_TRUE(IsWindow(window)) << "nothing while saving";
    viewer->GetPictures()->SetBusy(false);

    VImageView* view = viewer->GetPictures()->GetImageView();
    view->SetSelection(RECT{1, 1, 10, 10});
    ASSERT_TRUE(viewer->OnCommand(2326));
    EXPECT_FALSE(view->HasSelection());
    EXPECT_TRUE(IsWindow(window)) << "Esc only dropped the selection";

    ASSERT_TRUE(viewer->OnCommand(2329)); // a quarter turn: an unsaved edit
    ASSERT_NE(viewer->GetEditedPicture(), nullptr);
    int asked = 0;
    int answer = IDCANCEL;
    SetMessageBoxHook([&](QMessageBox&) {
        ++asked;
        return answer;
    });
    SendMessage(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(asked, 0) << "asked after the close request, not inside it";
    uitest::RunPending();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(IsWindow(window)) << "Cancel keeps the window";

    answer = IDNO;
    SendMessage(window, WM_CLOSE, 0, 0);
    uitest::RunPending();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(app->GetViewers().GetCount(), 0);
}

} // namespace
