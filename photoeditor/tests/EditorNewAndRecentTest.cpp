// New pictures, the go-to-page command and the recent files of the editor window, over real
// files written through the standard picture plug-in.

#include "EditorTestFiles.h"

#include "core/RegKey.h"
#include "editing/view/LayerView.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/RecentFiles.h"
#include "photoeditor/Settings.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/FrameText.h"
#include "photoeditor/frame/ImageDialogs.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/testing/HeldScriptStep.h"
#include "testsupport/TempDir.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace {

class EditorNewAndRecentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
        list->SetPlugIns(&plugIns_.Get());
        SetMessageBoxHook([this](QMessageBox& box) {
            asked.push_back(box.text().toStdString());
            return answer;
        });
        SetNewImageRunner([this](QWidget*, NewImageChoice& choice) {
            offered = choice;
            if (!confirmNew)
                return false;
            choice = chosen;
            return true;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        SetNewImageRunner(nullptr);
        SetGotoPageRunner(nullptr);
        list.reset();
        uitest::DeleteDeferred();
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
    }

    CQORPhotoEditorFrame* Window()
    {
        CQORPhotoEditorFrame* frame = list->OpenNewWindow();
        frame->resize(1000, 800);
        return frame;
    }
    std::string WritePictureFile(const std::string& name, int pages = 1)
    {
        return editortest::WritePictureFile(plugIns_.Get(), dir_.file(name), 20, 10, 1, pages);
    }
    static void Edit(CQORPhotoEditorFrame* frame, BYTE value)
    {
        const_cast<Dib*>(frame->Picture())->bits[0] = value;
        frame->SetModified(true);
    }

    editortest::TestPlugIns plugIns_;
    std::unique_ptr<EditorWindowList> list = std::make_unique<EditorWindowList>();
    testsupport::TempDir dir_{"editor-new"};
    std::vector<std::string> asked;
    int answer = IDNO;
    bool confirmNew = true;
    NewImageChoice offered;
    NewImageChoice chosen{100, 50, 2, RGB(255, 0, 0)};
};

TEST_F(EditorNewAndRecentTest, NewAsksAboutTheOldPictureAndMakesUntitledOnes)
{
    const std::string file = WritePictureFile("old.bmp");
    CQORPhotoEditorFrame* frame = Window();
    ASSERT_EQ(frame->OpenPicture(file, 0), 1);
    Edit(frame, 77);

    // The dialog cancelled, or Cancel at the question: the old picture stays as it was.
    confirmNew = false;
    frame->RouteCommand(ID_PE_NEW);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(offered.width, 800u); // the stored size is offered
    EXPECT_EQ(offered.height, 600u);
    confirmNew = true;
    answer = IDCANCEL;
    frame->RouteCommand(ID_PE_NEW);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(frame->CurrentPath(), file);
    EXPECT_EQ(frame->Picture()->bits[0], 77);

    // No: the new picture of the chosen size, depth and colour, untitled, its size kept.
    answer = IDNO;
    frame->RouteCommand(ID_PE_NEW);
    ASSERT_TRUE(frame->Picture());
    EXPECT_EQ(frame->Picture()->GetWidth(), 100);
    EXPECT_EQ(frame->Picture()->GetHeight(), 50);
    EXPECT_EQ(frame->Picture()->header->biBitCount, 8);
    EXPECT_EQ(GetPixelColor(*frame->Picture(), 3, 3), RGB(255, 0, 0));
    EXPECT_TRUE(frame->CurrentPath().empty());
    EXPECT_EQ(frame->MustSaveAs(), 1);
    EXPECT_TRUE(frame->IsModified());
    EXPECT_EQ(frame->Options().NewImageSizeCX, 100);
    EXPECT_EQ(frame->Options().NewImageSizeCY, 50);
    const int first = frame->UntitledNumber();
    EXPECT_GT(first, 0);
    // A second New asks about the first, and is the next untitled picture.
    asked.clear();
    frame->RouteCommand(ID_PE_NEW);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(frame->UntitledNumber(), first + 1);
}

TEST_F(EditorNewAndRecentTest, NewAfterAFailedSaveKeepsTheOldPicture)
{
    const std::string file = WritePictureFile("kept.bmp");
    CQORPhotoEditorFrame* frame = Window();
    ASSERT_EQ(frame->OpenPicture(file, 0), 1);
    Edit(frame, 55);
    answer = IDYES;
    {
        // Files cannot grow beyond 100 bytes meanwhile, so the save fails part-way.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = 100;
        setrlimit(RLIMIT_FSIZE, &limit);
        frame->RouteCommand(ID_PE_NEW);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    EXPECT_EQ(frame->CurrentPath(), file);
    EXPECT_EQ(frame->Picture()->bits[0], 55);
    EXPECT_EQ(frame->Picture()->GetWidth(), 20);
}

TEST_F(EditorNewAndRecentTest, NewImageDialogDepths)
{
    const WORD expected[] = {24, 16, 8, 4, 1};
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(CNewDlg::GetBitsPerPixel(index), expected[index]) << index;
    // Typed sizes are held to 8 to 4095.
    CNewDlg dialog(nullptr);
    auto* width = dialog.findChild<QSpinBox*>("Width");
    ASSERT_TRUE(width);
    EXPECT_EQ(width->minimum(), 8);
    EXPECT_EQ(width->maximum(), 4095);
}

TEST_F(EditorNewAndRecentTest, GoToPageTakesTheNumberChosen)
{
    const std::string file = WritePictureFile("pages.tif", 3);
    CQORPhotoEditorFrame* frame = Window();
    ASSERT_EQ(frame->OpenPicture(file, 0), 1);
    int shownCurrent = 0;
    int shownCount = 0;
    int reply = 3;
    SetGotoPageRunner([&](QWidget*, int current, int count) {
        shownCurrent = current;
        shownCount = count;
        return reply;
    });
    frame->RouteCommand(ID_PE_GOTO_PAGE);
    EXPECT_EQ(shownCurrent, 1);
    EXPECT_EQ(shownCount, 3);
    EXPECT_EQ(frame->CurrentPage(), 2);
    reply = 0; // cancelled
    frame->RouteCommand(ID_PE_GOTO_PAGE);
    EXPECT_EQ(frame->CurrentPage(), 2);

    // The dialog says how many pages there are and offers only those.
    GotoPageDlg dialog(nullptr, 3);
    auto* text = dialog.findChild<QLabel*>("PageCountText");
    ASSERT_TRUE(text);
    EXPECT_NE(text->text().toStdString().find('3'), std::string::npos);
    auto* page = dialog.findChild<QSpinBox*>("PageNumber");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->minimum(), 1);
    EXPECT_EQ(page->maximum(), 3);
}

TEST_F(EditorNewAndRecentTest, RecentListKeepsTheNewestTenOnce)
{
    {
        RecentFileList recent(kPhotoEditorSettingsPath);
        for (int i = 0; i < 12; ++i)
            recent.Add("/pictures/" + std::to_string(i) + ".jpg");
        recent.Add("/pictures/5.jpg");
        ASSERT_EQ(recent.Entries().size(), 10u);
        EXPECT_EQ(recent.Entry(0), "/pictures/5.jpg");
        EXPECT_EQ(recent.Entry(1), "/pictures/11.jpg");
        EXPECT_EQ(recent.Entry(9), "/pictures/2.jpg");
        EXPECT_EQ(recent.Entry(10), "");
    }
    // A list read later sees the same entries.
    RecentFileList again(kPhotoEditorSettingsPath);
    ASSERT_EQ(again.Entries().size(), 10u);
    EXPECT_EQ(again.Entry(0), "/pictures/5.jpg");
    EXPECT_EQ(again.Entry(9), "/pictures/2.jpg");
}

TEST_F(EditorNewAndRecentTest, RecentFilesOpenFromTheList)
{
    const std::string a = WritePictureFile("recent-a.bmp");
    const std::string b = WritePictureFile("recent-b.bmp");
    CQORPhotoEditorFrame* frame = Window();
    ASSERT_EQ(frame->OpenPicture(a, 0), 1);
    ASSERT_EQ(frame->OpenPicture(b, 0), 1);
    const RecentFileList& recent = list->RecentFiles();
    ASSERT_EQ(recent.Entries().size(), 2u);
    EXPECT_EQ(recent.Entry(0), b);
    EXPECT_EQ(recent.Entry(1), a);

    // The second entry replaces the picture, asking about its edit first.
    Edit(frame, 9);
    answer = IDCANCEL;
    frame->RouteCommand(ID_PE_RECENT_FIRST + 1);
    EXPECT_EQ(frame->CurrentPath(), b);
    answer = IDNO;
    frame->RouteCommand(ID_PE_RECENT_FIRST + 1);
    EXPECT_EQ(frame->CurrentPath(), a);
    EXPECT_EQ(list->RecentFiles().Entry(0), a);
    // An entry past the list does nothing.
    frame->RouteCommand(ID_PE_RECENT_LAST);
    EXPECT_EQ(frame->CurrentPath(), a);

    // The File menu lists them, newest first, in place of its greyed placeholder.
    QMenu* fileMenu = nullptr;
    for (QAction* item : frame->menuBar()->actions())
        if (item->menu() && editortest::MenuPathText(*item) == "檔案")
            fileMenu = item->menu();
    ASSERT_TRUE(fileMenu);
    frame->UpdateMenu(fileMenu);
    frame->UpdateMenu(fileMenu); // built again, not doubled
    std::vector<std::string> texts;
    for (QAction* item : fileMenu->actions()) {
        const UINT id = item->data().toUInt();
        if (id >= ID_PE_RECENT_FIRST && id <= ID_PE_RECENT_LAST) {
            texts.push_back(item->text().toStdString());
            EXPECT_TRUE(item->isEnabled());
        }
    }
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "&1 " + EscapeMnemonics(CompactPathForMenu(a, 50, true)));
    EXPECT_EQ(texts[1], "&2 " + EscapeMnemonics(CompactPathForMenu(b, 50, true)));

    // An empty window opens the entry itself.
    CQORPhotoEditorFrame* empty = Window();
    empty->RouteCommand(ID_PE_RECENT_FIRST + 1);
    EXPECT_EQ(empty->CurrentPath(), b);
}

TEST_F(EditorNewAndRecentTest, ZoomToolZoomsAroundThePointClicked)
{
    const std::string file = editortest::WritePictureFile(plugIns_.Get(), dir_.file("wide.bmp"), 2000, 1500, 1);
    CQORPhotoEditorFrame* frame = Window();
    uitest::RunPending();
    frame->Options().NewImageZoom = 1;
    ASSERT_EQ(frame->OpenPicture(file, 0), 1);
    ASSERT_EQ(frame->ZoomIndex(), 17);
    CLayerView* view = frame->GetImageView();
    ASSERT_TRUE(view);
    const QSize client = view->viewport()->size();
    const POINT clicked = view->ViewToImage(client.width() / 4, client.height() / 4);

    frame->ZoomAtPoint(1, client.width() / 4, client.height() / 4);
    EXPECT_EQ(frame->ZoomIndex(), 18);
    EXPECT_FALSE(frame->IsZoomFit());
    // The picture point clicked is now in the middle of the view.
    const POINT middle = view->ViewToImage(client.width() / 2, client.height() / 2);
    EXPECT_NEAR(middle.x, clicked.x, 2);
    EXPECT_NEAR(middle.y, clicked.y, 2);
    EXPECT_NE(frame->windowTitle().toStdString().find("[2:1]"), std::string::npos);

    frame->ZoomAtPoint(2, 10, 10);
    frame->ZoomAtPoint(2, 10, 10);
    EXPECT_EQ(frame->ZoomIndex(), 16);
    // The ends of the table hold.
    frame->SetZoomIndex(33);
    frame->ZoomAtPoint(1, 10, 10);
    EXPECT_EQ(frame->ZoomIndex(), 33);
    frame->SetZoomIndex(0);
    frame->ZoomAtPoint(2, 10, 10);
    EXPECT_EQ(frame->ZoomIndex(), 0);
}

TEST_F(EditorNewAndRecentTest, SoundOfThePictureIsTakenOutAtOpen)
{
    editortest::TestPlugIns scripted({LUMVEX_QORSTD_MODULE, LUMVEX_SCRIPT_DECODER});
    list->SetPlugIns(&scripted.Get());
    const std::string withSound = dir_.file("sound.lvs");
    const std::string silent = dir_.file("silent.lvs");
    std::ofstream(withSound) << "LVXS w=8 h=8 audio=1";
    std::ofstream(silent) << "LVXS w=8 h=8";
    CQORPhotoEditorFrame* frame = Window();
    ASSERT_EQ(frame->OpenPicture(withSound, 0), 1);
    ASSERT_TRUE(frame->AudioFile());
    const std::string sound = frame->AudioFile();
    EXPECT_EQ(editortest::ReadBytes(sound), "LVXS audio");
    EXPECT_EQ(std::filesystem::status(sound).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);

    // Another picture drops the sound file with the sound.
    ASSERT_EQ(frame->OpenPicture(silent, 0), 1);
    EXPECT_FALSE(frame->AudioFile());
    EXPECT_FALSE(std::filesystem::exists(sound));
    EXPECT_TRUE(asked.empty());

    // A sound that cannot be written out is said, and the picture opens without it.
    {
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = 4;
        setrlimit(RLIMIT_FSIZE, &limit);
        EXPECT_EQ(frame->OpenPicture(withSound, 0), 1);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    EXPECT_TRUE(frame->Picture());
    EXPECT_FALSE(frame->AudioFile());
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), LoadTextWithTitle(EditorFrameResources(), IDS_PE_AUDIO_FAILED, 1024));
    list.reset();
}

TEST_F(EditorNewAndRecentTest, OpeningDecodesOnTheWorkerWhileTheWindowWaits)
{
    editortest::TestPlugIns scripted({LUMVEX_QORSTD_MODULE, LUMVEX_SCRIPT_DECODER});
    list->SetPlugIns(&scripted.Get());
    const std::string file = dir_.file("held.lvs");
    std::ofstream(file) << "LVXS w=8 h=8 hold=1 pagehold=1";
    plugintest::HeldScriptStep held(scripted.Folder() + "/IDP_Script.zpm");
    ASSERT_TRUE(held.IsSet());
    CQORPhotoEditorFrame* frame = Window();

    // The main thread goes on while the decoder is held: it sees the window disabled, then
    // lets the decoder go.
    bool sawDisabled = false;
    bool closedWhileWaiting = true;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (held.entered.Count() == 0)
            return;
        watch.stop();
        sawDisabled = !frame->isEnabled();
        // Closing now would pull the window from under the wait: it stays.
        closedWhileWaiting = frame->close();
        held.release.Open();
    });
    watch.start(1);
    EXPECT_EQ(frame->OpenPicture(file, 0), 1);
    EXPECT_TRUE(held.release.IsOpen());
    EXPECT_TRUE(sawDisabled);
    EXPECT_FALSE(closedWhileWaiting);
    EXPECT_TRUE(frame->isEnabled());
    ASSERT_TRUE(frame->Picture());
    EXPECT_EQ(frame->Picture()->GetWidth(), 8);
    list.reset();
}

} // namespace
