// The recent pictures as thumbnails (message 0x812E) and the File menu's recent files, over real
// files written through the standard picture plug-in.

#include "EditorTestFiles.h"

#include "comparator/addfile/AddFileBar.h"
#include "comparator/addfile/AddFileView.h"
#include "controls/TipDialog.h"
#include "core/RegKey.h"
#include "editing/view/SelectionMask.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/RecentFiles.h"
#include "photoeditor/Settings.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/OpenRecentImagesDlg.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/Window.h"
#include "testsupport/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace open_recent_images_test {

class OpenRecentImagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
        list->SetPlugIns(&plugIns_.Get());
        SetOpenPicturesRunner([this](QWidget*, bool*) {
            ++openDialogs;
            return std::vector<std::string>();
        });
    }
    void TearDown() override
    {
        SetOpenPicturesRunner(nullptr);
        SetOpenRecentImagesRunner(nullptr);
        list.reset();
        uitest::DeleteDeferred();
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
    }
    std::string File(const std::string& name)
    {
        return editortest::WritePictureFile(plugIns_.Get(), dir_.file(name), 20, 10, 1, 1);
    }
    static void Post(CQORPhotoEditorFrame* frame) { SendMessage(WindowHandle(frame), WM_PE_PICK_RECENT_IMAGES, 0, 0); }

    editortest::TestPlugIns plugIns_;
    std::unique_ptr<EditorWindowList> list = std::make_unique<EditorWindowList>();
    testsupport::TempDir dir_{"editor-recent-images"};
    int openDialogs = 0;
};

TEST_F(OpenRecentImagesTest, WithoutRecentPicturesTheOpenDialogRuns)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    Post(frame);
    EXPECT_EQ(openDialogs, 1);
}

TEST_F(OpenRecentImagesTest, PickedPicturesJoinTheBrowserAndTheFirstOpens)
{
    const std::string a = File("a.bmp");
    const std::string b = File("b.bmp");
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    ASSERT_EQ(frame->OpenPicture(a, 0), 1);
    ASSERT_EQ(frame->OpenPicture(b, 0), 1);
    std::vector<std::string> offered;
    std::vector<std::string> answer;
    SetOpenRecentImagesRunner([&](QWidget*, const std::vector<std::string>& files) {
        offered = files;
        return answer;
    });
    Post(frame); // cancelled: nothing changes
    EXPECT_EQ(offered, (std::vector<std::string>{b, a}));
    EXPECT_EQ(frame->CurrentPath(), b);
    answer = {a};
    Post(frame);
    EXPECT_EQ(frame->CurrentPath(), a);
    ASSERT_TRUE(frame->ImageBrowser() && frame->ImageBrowser()->List());
    CAddFileView* browser = frame->ImageBrowser()->List();
    ASSERT_EQ(browser->GetItemCount(), 1);
    EXPECT_EQ(browser->GetItemPath(0), a);
    EXPECT_EQ(browser->GetSelectedItems(), std::vector<int>{0});
    EXPECT_EQ(openDialogs, 0);
}

// The dialog itself: OK and a double click both end it with the selected pictures.
TEST_F(OpenRecentImagesTest, DialogAnswersTheSelectedPictures)
{
    const std::vector<std::string> files = {File("one.bmp"), File("two.bmp"), File("three.bmp")};
    for (bool byDoubleClick : {false, true}) {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<COpenRecentImagesDlg*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            shown = true;
            CAddFileView* view = dialog->List();
            ASSERT_EQ(view->GetItemCount(), 3);
            EXPECT_TRUE(view->GetSelectedItems().empty()); // nothing picked for the user
            view->SetItemSelected(2, true);
            if (byDoubleClick)
                SendMessage(WindowHandle(dialog), WM_ADDFILE_CONFIRM, 0, 0);
            else
                dialog->OnOK();
        });
        const std::vector<std::string> chosen = RunOpenRecentImagesDialog(nullptr, plugIns_.Get(), files, 1.0);
        EXPECT_TRUE(shown);
        EXPECT_EQ(chosen, std::vector<std::string>{files[2]}) << byDoubleClick;
    }
    COpenRecentImagesDlg empty(nullptr, plugIns_.Get());
    EXPECT_FALSE(empty.SetFiles({}));
}

TEST_F(OpenRecentImagesTest, FileMenuShowsTheNewestFourOfTheRecentFiles)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) {
        files.push_back(File("r" + std::to_string(i) + ".bmp"));
        ASSERT_EQ(frame->OpenPicture(files.back(), 0), 1);
    }
    ASSERT_EQ(list->RecentFiles().Entries().size(), 6u);
    QMenu* fileMenu = nullptr;
    for (QAction* item : frame->menuBar()->actions())
        if (item->menu() && editortest::MenuPathText(*item) == "檔案")
            fileMenu = item->menu();
    ASSERT_TRUE(fileMenu);
    frame->UpdateMenu(fileMenu);
    int shown = 0;
    for (QAction* item : fileMenu->actions()) {
        const UINT id = item->data().toUInt();
        if (id >= ID_PE_RECENT_FIRST && id <= ID_PE_RECENT_LAST)
            ++shown;
    }
    EXPECT_EQ(shown, 4);
}

namespace {

bool Enabled(CQORPhotoEditorFrame* frame, UINT id)
{
    CmdUI ui(id);
    frame->OnUpdateCommand(ui);
    return ui.IsEnabled();
}

} // namespace

using ImageBrowserCommandsTest = OpenRecentImagesTest;

TEST_F(ImageBrowserCommandsTest, CommandsFollowTheListsItemsSelectionAndTags)
{
    const std::string a = File("a.bmp");
    const std::string b = File("b.bmp");
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    ASSERT_TRUE(frame->ImageBrowser() && frame->ImageBrowser()->List());
    CAddFileView* browser = frame->ImageBrowser()->List();
    for (UINT id : {1194u, 1196u, 1209u, 1210u, 1192u, 1193u, 1191u, 1197u, 1208u})
        EXPECT_FALSE(Enabled(frame, id)) << id;
    EXPECT_TRUE(Enabled(frame, 1195));
    browser->AddFiles({a, b}, false);
    for (UINT id : {1194u, 1209u, 1210u})
        EXPECT_TRUE(Enabled(frame, id)) << id;
    for (UINT id : {1196u, 1192u, 1193u, 1208u})
        EXPECT_FALSE(Enabled(frame, id)) << id;

    browser->SetItemSelected(1, true);
    EXPECT_TRUE(Enabled(frame, 1196));
    EXPECT_TRUE(Enabled(frame, 1208));
    EXPECT_TRUE(Enabled(frame, 1192));
    EXPECT_FALSE(Enabled(frame, 1193));
    frame->RouteCommand(1192);
    EXPECT_TRUE(browser->IsTagged(1));
    EXPECT_FALSE(browser->IsTagged(0));
    EXPECT_FALSE(Enabled(frame, 1192));
    EXPECT_TRUE(Enabled(frame, 1193));
    EXPECT_FALSE(Enabled(frame, 1191)); // nothing modified to save
    EXPECT_FALSE(Enabled(frame, 1197));

    frame->RouteCommand(1196);
    ASSERT_EQ(browser->GetItemCount(), 1);
    EXPECT_EQ(browser->GetItemPath(0), a);
    frame->RouteCommand(1194);
    EXPECT_EQ(browser->GetSelectedItems(), std::vector<int>{0});
}

using SaveWarningTest = OpenRecentImagesTest;

// Saving while a piece floats says that the piece is not saved, until the user ticks the box;
// the value then reads as the Options page's switch turned off.
TEST_F(SaveWarningTest, FloatingPieceWarningFollowsItsSwitch)
{
    Application& app = *Application::Instance();
    app.WriteProfileInt("WarningMessage", "LostSelection", 1);
    const std::string file = File("floating.bmp");
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    ASSERT_EQ(frame->OpenPicture(file, 0), 1);
    frame->CurrentTools().FeatherRadius = 0;
    auto selection = std::make_unique<SelectionMask>();
    selection->Init(20, 10);
    selection->ApplyShape(2, 2, 8, 8, SelectionMask::kReplace, SelectionMask::kRectangle);
    frame->RecordSelectionChange(std::move(selection), "select");
    frame->FloatSelection(false);
    ASSERT_TRUE(frame->IsFloating());

    int shown = 0;
    std::string text;
    auto answer = [&] {
        QTimer::singleShot(0, [&] {
            auto* box = dynamic_cast<CNoShowMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            ++shown;
            text = GetDlgItemText(box, IDC_NOSHOW_TEXT);
            qobject_cast<QAbstractButton*>(GetDlgItem(box, IDC_NOSHOW_CHECK))->click();
            qobject_cast<QAbstractButton*>(GetDlgItem(box, IDOK))->click();
        });
    };
    answer();
    ASSERT_TRUE(frame->RouteCommand(ID_PE_SAVE));
    EXPECT_EQ(shown, 1);
    EXPECT_NE(text.find("浮動選取範圍"), std::string::npos);
    EXPECT_EQ(app.GetProfileInt("WarningMessage", "LostSelection", 1), 0u);
    EXPECT_FALSE(frame->IsModified());
    answer();
    frame->SetModified(true);
    ASSERT_TRUE(frame->RouteCommand(ID_PE_SAVE));
    EXPECT_EQ(shown, 1);
    app.WriteProfileInt("WarningMessage", "LostSelection", 1);
}

} // namespace open_recent_images_test
