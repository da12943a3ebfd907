// Pictures in the editor window: opening, closing and reverting them, the pages of a
// multi-page file with their copies, the zoom commands and saving in place and under a new
// name, over real files written through the standard picture plug-in.

#include "EditorTestFiles.h"

#include "comparator/addfile/AddFileBar.h"
#include "comparator/addfile/AddFileView.h"
#include "core/RegKey.h"
#include "editing/EditMgr.h"
#include "editing/pages/ColorPages.h"
#include "editing/view/LayerView.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/RecentFiles.h"
#include "photoeditor/Settings.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/FrameText.h"
#include "photoeditor/frame/MultiPageSave.h"
#include "photoeditor/frame/NavigatorBar.h"
#include "platform/files/Trash.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/Image.h"
#include "plugins/interface/LumvexPlugIn.h"
#include "testsupport/Tools.h"
#include "testsupport/XServer.h"
#include "writing/SaveAs.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace editor_files_test {

namespace {

using editortest::ReadBytes;

class EditorFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        list->SetPlugIns(&plugIns_.Get());
        // Every question is recorded and answered as the test says.
        SetMessageBoxHook([this](QMessageBox& box) {
            asked.push_back(box.text().toStdString());
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        SetMultiPageSaveRunner(nullptr);
        SetOpenPicturesRunner(nullptr);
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
    // Marks the current picture edited: its first pixel changes.
    static void Edit(CQORPhotoEditorFrame* frame, BYTE value)
    {
        const_cast<Dib*>(frame->Picture())->bits[0] = value;
        frame->SetModified(true);
    }
    static BYTE FirstByte(CQORPhotoEditorFrame* frame) { return frame->Picture()->bits[0]; }
    bool Asked(UINT id) const
    {
        const std::string text = LoadTextWithTitle(EditorFrameResources(), id, 1024);
        return std::find(asked.begin(), asked.end(), text) != asked.end();
    }

    std::string WritePictureFile(const std::string& path, int width, int height, int seed, int pages = 1)
    {
        return editortest::WritePictureFile(plugIns_.Get(), path, width, height, seed, pages);
    }

    editortest::TestPlugIns plugIns_;
    std::unique_ptr<EditorWindowList> list = std::make_unique<EditorWindowList>();
    testsupport::TempDir dir_{"editor-files"};
    std::vector<std::string> asked;
    int answer = IDNO;
};

// Keeps files from growing beyond a size while it lives, so that a write fails part-way.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(EditorFilesTest, OpeningFillsTheWindowAndFailuresKeepThePicture)
{
    const std::string single = WritePictureFile(dir_.file("one.bmp"), 100, 100, 1);
    const std::string pages = WritePictureFile(dir_.file("three.tif"), 40, 30, 2, 3);
    const std::string damaged = dir_.file("damaged.bmp");
    std::ofstream(damaged, std::ios::binary) << ReadBytes(single).substr(0, 40);

    CQORPhotoEditorFrame* frame = Window();
    frame->OpenPathHere(pages, 0);
    ASSERT_NE(frame->Picture(), nullptr);
    EXPECT_EQ(frame->PageCount(), 3);
    EXPECT_FALSE(frame->PageToolBar()->isHidden());
    EXPECT_EQ(frame->CurrentPath(), pages);
    EXPECT_EQ(frame->FormatCode(), QORSTD_FORMAT_TIFF);
    EXPECT_FALSE(frame->IsModified());

    // A damaged file says so and leaves the picture shown.
    const Dib* before = frame->Picture();
    EXPECT_EQ(frame->ReplacePicture(damaged, 0), 0);
    EXPECT_TRUE(Asked(IDS_PE_CANNOT_OPEN_FILE));
    EXPECT_EQ(frame->Picture(), before);
    EXPECT_EQ(frame->CurrentPath(), pages);

    // The same file in another window brings this one forward instead.
    CQORPhotoEditorFrame* other = Window();
    other->OpenPathHere(pages, 0);
    EXPECT_EQ(other->Picture(), nullptr);

    ASSERT_EQ(frame->ReplacePicture(single, 0), 1);
    EXPECT_EQ(frame->PageCount(), 1);
    EXPECT_TRUE(frame->PageToolBar()->isHidden());
}

TEST_F(EditorFilesTest, DroppedFilesFillAnEmptyWindowAndJoinTheBrowser)
{
    const std::string a = WritePictureFile(dir_.file("drop-a.bmp"), 6, 6, 1);
    const std::string b = WritePictureFile(dir_.file("drop-b.bmp"), 6, 6, 2);
    CQORPhotoEditorFrame* frame = Window();
    auto drop = [frame](const std::vector<std::string>& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& path : paths)
            urls << QUrl::fromLocalFile(QString::fromStdString(path));
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &event);
    };
    drop({a, b});
    EXPECT_EQ(frame->CurrentPath(), a);
    // A window that holds a picture keeps it.
    drop({b});
    EXPECT_EQ(frame->CurrentPath(), a);
    std::set<std::string> listed;
    for (int i = 0; const AddFileItem* item = frame->ImageBrowser()->List()->GetItemRecord(i); ++i)
        listed.insert(item->sourcePath);
    EXPECT_EQ(listed, (std::set<std::string>{a, b}));
}

TEST_F(EditorFilesTest, OpenCommandReplacesOrOpensNewWindows)
{
    const std::string a = WritePictureFile(dir_.file("open-a.bmp"), 6, 6, 1);
    const std::string b = WritePictureFile(dir_.file("open-b.bmp"), 6, 6, 2);
    CQORPhotoEditorFrame* frame = Window();
    std::vector<std::string> chosen = {a};
    bool newWindow = false;
    SetOpenPicturesRunner([&](QWidget*, bool* wantsNewWindow) {
        *wantsNewWindow = newWindow;
        return chosen;
    });
    frame->RouteCommand(ID_PE_OPEN);
    EXPECT_EQ(frame->CurrentPath(), a);
    chosen = {b};
    newWindow = true;
    frame->RouteCommand(ID_PE_OPEN);
    EXPECT_EQ(frame->CurrentPath(), a);
    ASSERT_EQ(list->Windows().size(), 2u);
    EXPECT_EQ(list->Windows()[1]->CurrentPath(), b);
    // The folder is offered again next time.
    RegKey key;
    ASSERT_EQ(key.OpenReadKey(HKEY_CURRENT_USER, kPhotoEditorSettingsPath), ERROR_SUCCESS);
    std::unique_ptr<char[]> folder(key.ReadString("LastDirectoryOpen"));
    ASSERT_TRUE(folder);
    EXPECT_EQ(std::string(folder.get()), dir_.path());
}

TEST_F(EditorFilesTest, NewPictureZoomSetting)
{
    const std::string large = WritePictureFile(dir_.file("large.bmp"), 2000, 1500, 1);
    struct Case {
        int setting;
        const char* zoom;
    } cases[] = {{0, "1:2"}, {1, "1:1"}};
    for (const Case& c : cases) {
        CQORPhotoEditorFrame* frame = Window();
        uitest::RunPending();
        frame->Options().NewImageZoom = c.setting;
        ASSERT_EQ(frame->OpenPicture(large, 0), 1);
        const QSize client = frame->GetImageView()->viewport()->size();
        const char* expected =
            c.setting ? c.zoom : ZoomTableEntry(ZoomToFitIndex(client.width(), client.height(), 2000, 1500)).label;
        EXPECT_STREQ(ZoomTableEntry(frame->ZoomIndex()).label, expected) << c.setting;
        EXPECT_EQ(frame->IsZoomFit(), c.setting == 0);
    }
}

TEST_F(EditorFilesTest, TemporaryPicturesAreUntitledAndOnlyOwnFilesAreDeleted)
{
    CQORPhotoEditorFrame* frame = Window();
    const std::string own = WritePictureFile(frame->WorkFolder() + "/qortest-capture.bmp", 8, 8, 2);
    frame->OpenFile(own, 1);
    ASSERT_NE(frame->Picture(), nullptr);
    EXPECT_TRUE(frame->CurrentPath().empty());
    EXPECT_GT(frame->UntitledNumber(), 0);
    EXPECT_TRUE(frame->IsModified());
    EXPECT_EQ(frame->MustSaveAs(), 1);
    EXPECT_NE(frame->windowTitle().toStdString().find("未命名"), std::string::npos);
    answer = IDNO;
    EXPECT_EQ(frame->ClosePicture(), IDNO);
    EXPECT_FALSE(std::filesystem::exists(own));

    // A user's file named as temporary opens as itself and stays where it is.
    const std::string users = WritePictureFile(dir_.file("users.bmp"), 8, 8, 1);
    frame->OpenFile(users, 1);
    EXPECT_EQ(frame->CurrentPath(), users);
    EXPECT_EQ(frame->MustSaveAs(), 0);
    EXPECT_EQ(frame->ClosePicture(), IDOK);
    EXPECT_TRUE(std::filesystem::exists(users));
}

TEST_F(EditorFilesTest, PathListTakesItsLimitAndOpensTheFirst)
{
    CQORPhotoEditorFrame* frame = Window();
    std::string text;
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i)
        paths.push_back(WritePictureFile(dir_.file("list" + std::to_string(i) + ".bmp"), 6, 6, i + 1));
    for (const std::string& path : paths)
        text += path + "\r\n";
    frame->OpenFileList(text, 2);
    EXPECT_EQ(frame->CurrentPath(), paths[0]);
    std::vector<std::string> listed;
    for (int i = 0; const AddFileItem* item = frame->ImageBrowser()->List()->GetItemRecord(i); ++i)
        listed.push_back(item->sourcePath);
    EXPECT_EQ(listed, (std::vector<std::string>{paths[0], paths[1]}));
}

TEST_F(EditorFilesTest, CloseQuestionAnswers)
{
    const std::string first = WritePictureFile(dir_.file("first.bmp"), 20, 10, 1);
    const std::string second = WritePictureFile(dir_.file("second.bmp"), 20, 10, 2);
    CQORPhotoEditorFrame* frame = Window();
    ASSERT_EQ(frame->OpenPicture(first, 0), 1);
    Edit(frame, 77);

    // Cancel keeps the picture and its edit.
    answer = IDCANCEL;
    EXPECT_EQ(frame->ReplacePicture(second, 0), 0);
    EXPECT_EQ(frame->CurrentPath(), first);
    EXPECT_EQ(FirstByte(frame), 77);

    // Yes with a save that fails keeps them too, and the replacement does not go on.
    answer = IDYES;
    {
        FileSizeLimit limit(100);
        EXPECT_EQ(frame->ReplacePicture(second, 0), 0);
    }
    EXPECT_TRUE(Asked(IDS_PE_SAVE_FAILED));
    EXPECT_EQ(frame->CurrentPath(), first);
    EXPECT_EQ(FirstByte(frame), 77);
    EXPECT_TRUE(frame->IsModified());

    // Closing the window with the same failure keeps the window.
    QPointer<CQORPhotoEditorFrame> window = frame;
    {
        FileSizeLimit limit(100);
        frame->close();
    }
    uitest::RunPending();
    ASSERT_TRUE(window);
    EXPECT_NE(frame->Picture(), nullptr);

    // Reloading the same changed file asks as Revert does.
    answer = IDCANCEL;
    asked.clear();
    EXPECT_EQ(frame->ReplacePicture(first, 0), 0);
    EXPECT_TRUE(Asked(IDS_PE_REVERT_QUESTION));
    EXPECT_EQ(FirstByte(frame), 77);
    answer = IDOK;
    EXPECT_EQ(frame->ReplacePicture(first, 0), 1);
    EXPECT_NE(FirstByte(frame), 77);
    EXPECT_FALSE(frame->IsModified());

    // Revert from the menu asks, then reads the file again.
    Edit(frame, 66);
    answer = IDCANCEL;
    frame->RouteCommand(ID_PE_REVERT);
    EXPECT_EQ(FirstByte(frame), 66);
    answer = IDOK;
    frame->RouteCommand(ID_PE_REVERT);
    EXPECT_NE(FirstByte(frame), 66);
    EXPECT_FALSE(frame->IsModified());

    // No discards the edit.
    Edit(frame, 55);
    answer = IDNO;
    ASSERT_EQ(frame->ReplacePicture(second, 0), 1);
    EXPECT_EQ(frame->CurrentPath(), second);
    EXPECT_FALSE(frame->IsModified());

    // Close from the menu: Cancel keeps the picture, No empties the window.
    Edit(frame, 44);
    answer = IDCANCEL;
    frame->RouteCommand(ID_PE_CLOSE);
    EXPECT_NE(frame->Picture(), nullptr);
    answer = IDNO;
    frame->RouteCommand(ID_PE_CLOSE);
    EXPECT_EQ(frame->Picture(), nullptr);
    EXPECT_TRUE(frame->CurrentPath().empty());
    EXPECT_EQ(frame->windowTitle().toStdString().find("second"), std::string::npos);
}

TEST_F(EditorFilesTest, PagesKeepTheirEditsAsCopies)
{
    const std::string path = WritePictureFile(dir_.file("pages.tif"), 30, 20, 1, 3);
    CQORPhotoEditorFrame* frame = Window();
    ASSERT_EQ(frame->OpenPicture(path, 0), 1);
    const BYTE original = FirstByte(frame);

    frame->RouteCommand(ID_PE_LAST_PAGE);
    EXPECT_EQ(frame->CurrentPage(), 2);
    frame->RouteCommand(ID_PE_NEXT_PAGE); // nothing after the last
    EXPECT_EQ(frame->CurrentPage(), 2);
    frame->RouteCommand(ID_PE_FIRST_PAGE);
    frame->RouteCommand(ID_PE_PREVIOUS_PAGE); // nothing before the first
    EXPECT_EQ(frame->CurrentPage(), 0);

    // No: the page comes back from the file.
    Edit(frame, static_cast<BYTE>(original + 1));
    answer = IDNO;
    frame->GoToPage(1, false);
    EXPECT_TRUE(Asked(IDS_PE_SAVE_PAGE_QUESTION));
    EXPECT_FALSE(frame->IsAnyPageChanged());
    frame->GoToPage(0, false);
    EXPECT_EQ(FirstByte(frame), original);

    // Yes: the edit lives on as the page's copy in the work folder.
    Edit(frame, static_cast<BYTE>(original + 2));
    answer = IDYES;
    frame->GoToPage(1, false);
    const CQORPhotoEditorPage& page = *frame->Pages()[0];
    EXPECT_EQ(page.hasCopy, 1);
    EXPECT_EQ(std::filesystem::path(page.temporaryFileName).parent_path(), std::filesystem::path(frame->WorkFolder()));
    EXPECT_TRUE(frame->IsAnyPageChanged());
    frame->GoToPage(0, false);
    EXPECT_EQ(FirstByte(frame), static_cast<BYTE>(original + 2));

    // A cut copy is no picture: the page is read from the file again.
    frame->GoToPage(2, true);
    const std::string copy = frame->Pages()[0]->temporaryFileName;
    ASSERT_EQ(::truncate(copy.c_str(), 10), 0);
    asked.clear();
    frame->GoToPage(0, false);
    EXPECT_TRUE(Asked(IDS_PE_DAMAGED_PICTURE));
    ASSERT_NE(frame->Picture(), nullptr);
    EXPECT_EQ(FirstByte(frame), original);
    EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST_F(EditorFilesTest, ZoomCommandsStopAtTheEnds)
{
    const std::string path = WritePictureFile(dir_.file("zoom.bmp"), 40, 30, 1);
    CQORPhotoEditorFrame* frame = Window();
    ASSERT_EQ(frame->OpenPicture(path, 0), 1);
    frame->SetZoomIndex(kZoomLevels - 1);
    frame->RouteCommand(ID_PE_ZOOM_IN);
    EXPECT_STREQ(ZoomTableEntry(frame->ZoomIndex()).label, "17:1");
    frame->SetZoomIndex(0);
    frame->RouteCommand(ID_PE_ZOOM_OUT);
    EXPECT_STREQ(ZoomTableEntry(frame->ZoomIndex()).label, "1:17");
    frame->RouteCommand(ID_PE_ZOOM_IN);
    EXPECT_STREQ(ZoomTableEntry(frame->ZoomIndex()).label, "1:16");
    EXPECT_NE(frame->windowTitle().toStdString().find("[1:16]"), std::string::npos);
    // The navigator's requests: an index, actual size, fit.
    struct Case {
        WPARAM index;
        LPARAM request;
        const char* zoom;
    } cases[] = {{20, 0, "4:1"}, {0, 2, "1:1"}, {40, 0, "1:1"}, {25, 1, "1:1"}};
    for (const Case& c : cases) {
        SendMessage(frame->Handle(), WM_PE_ZOOM_REQUEST, c.index, c.request);
        EXPECT_STREQ(ZoomTableEntry(frame->ZoomIndex()).label, c.zoom) << c.index << "/" << c.request;
    }
    EXPECT_TRUE(frame->IsZoomFit());
}

TEST_F(EditorFilesTest, SavingInPlaceKeepsTheFileUntilTheNewOneIsWhole)
{
    const std::string path = WritePictureFile(dir_.file("keep.bmp"), 120, 100, 1);
    const std::string original = ReadBytes(path);
    CQORPhotoEditorFrame* frame = Window();
    ASSERT_EQ(frame->OpenPicture(path, 0), 1);
    Edit(frame, 200);
    {
        FileSizeLimit limit(1000);
        EXPECT_EQ(frame->SavePicture(), 0);
    }
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_TRUE(frame->IsModified());
    EXPECT_EQ(FirstByte(frame), 200);
    // No scratch file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);

    // The saved-over version waits in the trash, under the file's own path, and a second name
    // of the file shows the saved picture.
    testsupport::TempDir elsewhere("editor-second-name");
    const std::string second = elsewhere.file("also.bmp");
    ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);
    testsupport::TempDir data("editor-trash");
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const std::string savedData = oldData ? oldData : "";
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    EXPECT_EQ(frame->SavePicture(), 1);
    std::vector<files::TrashEntry> trashed;
    files::ListTrash(&trashed);
    setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    ASSERT_EQ(trashed.size(), 1u);
    EXPECT_EQ(trashed[0].originalPath, path);
    EXPECT_EQ(ReadBytes(data.file("Trash/files/" + trashed[0].name)), original);
    EXPECT_FALSE(frame->IsModified());
    EXPECT_NE(ReadBytes(path), original);
    EXPECT_EQ(ReadBytes(second), ReadBytes(path));
    ASSERT_EQ(frame->OpenPicture(path, 0), 1);
    EXPECT_EQ(FirstByte(frame), 200);
}

// From here on the kernel refuses every hard link this process asks for, as a FAT or exFAT
// card refuses them (EPERM); false when the refusal cannot be set up. For a process of its own:
// it cannot be undone.
bool RefuseHardLinks()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef __NR_link
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_link, 2, 0),
#else
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 2, 0),
#endif
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // Every thread of the process at once: the window's worker may be the one that saves.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program) == 0;
}

// Saving in place on a file system without hard links: the old version is copied to the trash
// before the file is replaced, and nothing is left beside the file. Run in a process of its own
// by the case below.
TEST_F(EditorFilesTest, DISABLED_SavingWithoutHardLinks)
{
    const std::string path = WritePictureFile(dir_.file("card.bmp"), 40, 30, 1);
    const std::string original = ReadBytes(path);
    ASSERT_TRUE(RefuseHardLinks());
    ASSERT_NE(::link(path.c_str(), dir_.file("probe").c_str()), 0);
    ASSERT_EQ(errno, EPERM);
    CQORPhotoEditorFrame* frame = Window();
    ASSERT_EQ(frame->OpenPicture(path, 0), 1);
    Edit(frame, 77);
    QAction* save = editortest::MenuItem(*frame, {"檔案", "儲存"});
    ASSERT_TRUE(save && save->isEnabled());
    save->trigger();
    EXPECT_FALSE(frame->IsModified());

    std::vector<files::TrashEntry> trashed;
    files::ListTrash(&trashed);
    ASSERT_EQ(trashed.size(), 1u) << "the old version is in the trash";
    EXPECT_EQ(trashed[0].originalPath, path);
    EXPECT_EQ(ReadBytes(files::HomeTrashFolder() + "/files/" + trashed[0].name), original);
    EXPECT_NE(ReadBytes(path), original);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1) << "nothing beside it";
    ASSERT_EQ(frame->OpenPicture(path, 0), 1);
    EXPECT_EQ(FirstByte(frame), 77);
}

TEST_F(EditorFilesTest, WithoutHardLinksTheOldVersionIsCopiedToTheTrashFirst)
{
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const testsupport::ToolAnswer run = testsupport::RunToolAnswer(
        {"timeout", "--kill-after=10", "120", self, "--gtest_also_run_disabled_tests",
         "--gtest_filter=EditorFilesTest.DISABLED_SavingWithoutHardLinks"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

TEST_F(EditorFilesTest, SavingInPlaceWritesTheMetadataAndProfileBack)
{
    const char* profile = "/usr/share/color/icc/ghostscript/srgb.icc";
    if (!testsupport::Installed("exiftool") || !testsupport::Installed("convert") || !std::filesystem::exists(profile))
        GTEST_SKIP() << "needs exiftool, convert and a profile";
    const std::string path = dir_.file("tagged.jpg");
    ASSERT_EQ(testsupport::RunToolAnswer({"convert", "-size", "64x48", "plasma:", "-profile", profile, path}).status,
              0);
    ASSERT_EQ(testsupport::RunToolAnswer({"exiftool", "-q", "-overwrite_original", "-Artist=Qor Tester", path}).status,
              0);
    auto tag = [&path](const char* name) {
        std::string value = testsupport::RunToolAnswer({"exiftool", "-s3", std::string("-") + name, path}).output;
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
            value.pop_back();
        return value;
    };
    const std::string description = tag("ProfileDescription");
    ASSERT_FALSE(description.empty());

    CQORPhotoEditorFrame* frame = Window();
    ASSERT_EQ(frame->OpenPicture(path, 0), 1);
    Edit(frame, 9);
    ASSERT_EQ(frame->SavePicture(), 1);
    EXPECT_EQ(tag("Artist"), "Qor Tester");
    EXPECT_EQ(tag("ProfileDescription"), description);
}

// A portrait photo stored sideways opens upright; saved, it says orientation 1, so other
// readers show it as the editor did instead of turning it a second time.
TEST_F(EditorFilesTest, ASidewaysPortraitIsSavedUpright)
{
    if (!testsupport::Installed("exiftool") || !testsupport::Installed("convert"))
        GTEST_SKIP() << "needs exiftool and convert";
    const std::string path = dir_.file("portrait.jpg");
    ASSERT_EQ(testsupport::RunToolAnswer({"convert", "-size", "64x48", "plasma:", path}).status, 0);
    ASSERT_EQ(
        testsupport::RunToolAnswer({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=6", path}).status, 0);
    CQORPhotoEditorFrame* frame = Window();
    ASSERT_EQ(frame->OpenPicture(path, 0), 1);
    Edit(frame, 9);
    ASSERT_EQ(frame->SavePicture(), 1);
    EXPECT_EQ(testsupport::RunToolAnswer({"exiftool", "-s3", "-n", "-Orientation", path}).output, "1\n");
    EXPECT_EQ(testsupport::RunToolAnswer({"convert", path, "-auto-orient", "-format", "%wx%h", "info:"}).output,
              "48x64");
}

TEST_F(EditorFilesTest, MultiPageSavesInPlaceAndAsNewFiles)
{
    if (!testsupport::Installed("tiffinfo"))
        GTEST_SKIP() << "needs tiffinfo";
    const std::string path = WritePictureFile(dir_.file("many.tif"), 200, 150, 1, 3);
    CQORPhotoEditorFrame* frame = Window();
    ASSERT_EQ(frame->OpenPicture(path, 0), 1);
    Edit(frame, 11);
    frame->GoToPage(2, true);
    Edit(frame, 33);

    // A write that fails leaves the file and every edit.
    const std::string original = ReadBytes(path);
    {
        FileSizeLimit limit(ReadBytes(path).size() / 2);
        EXPECT_EQ(frame->SavePicture(), 0);
    }
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_TRUE(frame->IsAnyPageChanged());
    EXPECT_EQ(frame->Pages()[0]->hasCopy, 1);

    ASSERT_EQ(frame->SavePicture(), 1);
    EXPECT_FALSE(frame->IsAnyPageChanged());
    EXPECT_EQ(frame->Pages()[0]->hasCopy, 0);
    auto pageCount = [](const std::string& file) {
        // Every directory is listed, the EXIF directories of the pages too.
        const testsupport::ToolAnswer info = testsupport::RunToolAnswer({"tiffinfo", file});
        auto count = [&info](const char* what) {
            std::size_t found = 0;
            for (std::size_t at = 0; (at = info.output.find(what, at)) != std::string::npos; ++at)
                ++found;
            return found;
        };
        return count("TIFF Directory at offset") - count("EXIF directory within");
    };
    EXPECT_EQ(pageCount(path), 3u);
    ASSERT_EQ(frame->OpenPicture(path, 0), 1);
    EXPECT_EQ(FirstByte(frame), 11);
    frame->GoToPage(2, true);
    EXPECT_EQ(FirstByte(frame), 33);

    // Save As: one multi-page file, every page on its own, the current page.
    struct Case {
        int choice;
        const char* name;
        std::vector<std::string> written;
    } cases[] = {
        {0, "copy.tif", {"copy.tif"}},
        {1, "photo.tif", {"photo_p1.tif", "photo_p2.tif", "photo_p3.tif"}},
        {2, "current.tif", {"current.tif"}},
    };
    for (const Case& c : cases) {
        SetMultiPageSaveRunner([&](QWidget*, MultiPageSaveRequest& request) {
            request.path = dir_.file(c.name);
            request.format = QORSTD_FORMAT_TIFF;
            request.choice = c.choice;
            return true;
        });
        EXPECT_EQ(frame->SaveMultiPageAs(), 1) << c.choice;
        for (const std::string& name : c.written)
            EXPECT_TRUE(std::filesystem::exists(dir_.file(name))) << name;
    }
    EXPECT_EQ(pageCount(dir_.file("copy.tif")), 3u);
    EXPECT_EQ(pageCount(dir_.file("current.tif")), 1u);
    EXPECT_EQ(frame->CurrentPath(), dir_.file("copy.tif"));
}

TEST(NavigatorZoomLevels, PercentToLevel)
{
    struct Case {
        double percent;
        const char* level;
    } cases[] = {
        {150.0, "1:1"}, // the mid-point goes to the lower level
        {151.0, "2:1"}, {3.0, "1:17"}, {1.0, "1:17"}, {2000.0, "17:1"}, {100.0, "1:1"}, {33.4, "1:3"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ZoomTableEntry(ZoomLevelForPercent(c.percent)).label, c.level) << c.percent;
}

TEST_F(EditorFilesTest, NavigatorFollowsThePictureAndAsksTheWindowToZoom)
{
    const std::string path = WritePictureFile(dir_.file("nav.bmp"), 400, 300, 1);
    CQORPhotoEditorFrame* frame = Window();
    frame->show();
    frame->RouteCommand(ID_PE_VIEW_NAVIGATOR);
    ASSERT_TRUE(uitest::RunUntil([&] { return frame->NavigatorPane()->isVisible(); }, 2000));
    CSurveyWindowControls* controls = frame->Navigator()->Controls();
    EXPECT_FALSE(controls->Slider()->isEnabled()); // nothing to show yet

    frame->Options().NewImageZoom = 1;
    ASSERT_EQ(frame->OpenPicture(path, 0), 1);
    EXPECT_TRUE(controls->Slider()->isEnabled());
    EXPECT_EQ(controls->Slider()->value(), kActualSizeZoom);
    EXPECT_EQ(controls->PercentText()->text().toStdString(), " 100%");

    // The controls post their requests; the window zooms and the slider follows.
    controls->FitButton()->click();
    ASSERT_TRUE(uitest::RunUntil([&] { return frame->IsZoomFit(); }, 2000));
    const int fitted = frame->ZoomIndex();
    EXPECT_EQ(controls->Slider()->value(), fitted);
    controls->ActualSizeButton()->click();
    ASSERT_TRUE(uitest::RunUntil([&] { return frame->ZoomIndex() == kActualSizeZoom && !frame->IsZoomFit(); }, 2000));
    controls->Slider()->setFocus();
    controls->Slider()->setValue(20);
    ASSERT_TRUE(uitest::RunUntil([&] { return frame->ZoomIndex() == 20; }, 2000));
    EXPECT_EQ(controls->PercentText()->text().toStdString(), " 400%");

    ASSERT_EQ(frame->ClosePicture(), IDOK);
    EXPECT_FALSE(controls->Slider()->isEnabled());
}

// Acts on the next Save As file dialog once it runs.
void OnNextFileDialog(std::function<void(QFileDialog&)> act)
{
    QTimer::singleShot(5, [act] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            act(*dialog);
        else
            OnNextFileDialog(act);
    });
}

TEST_F(EditorFilesTest, MultiPageDialogFollowsTheFileType)
{
    MultiPageSaveRequest request;
    request.format = QORSTD_FORMAT_TIFF;
    request.initialFolder = dir_.path();
    bool multiAtFirst = false, multiEnabledAfter = true, everyPageAfter = false;
    std::string typedAfter;
    OnNextFileDialog([&](QFileDialog& dialog) {
        auto* multi = dialog.findChild<QRadioButton*>(QString("Choice%1").arg(IDS_PE_SAVE_MULTIPAGE));
        auto* every = dialog.findChild<QRadioButton*>(QString("Choice%1").arg(IDS_PE_SAVE_EVERY_PAGE));
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        if (!multi || !every || !types || !name) {
            ADD_FAILURE() << "dialog parts missing";
            dialog.reject();
            return;
        }
        multiAtFirst = multi->isEnabled() && multi->isChecked();
        name->setText("scan.tif");
        // A type that keeps one page a file: the multi-page choice goes, every page is chosen.
        for (int i = 0; i < types->count(); ++i)
            if (types->itemText(i).endsWith("(*.jpg)")) {
                types->setCurrentIndex(i);
                Q_EMIT types->textActivated(types->itemText(i));
                Q_EMIT types->activated(i);
            }
        multiEnabledAfter = multi->isEnabled();
        everyPageAfter = every->isChecked();
        typedAfter = name->text().toStdString();
        name->setText("scan.jpg");
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    ASSERT_TRUE(RunMultiPageSaveDialog(nullptr, plugIns_.Get(), request));
    EXPECT_TRUE(multiAtFirst);
    EXPECT_FALSE(multiEnabledAfter);
    EXPECT_TRUE(everyPageAfter);
    EXPECT_EQ(typedAfter, "scan.jpg");
    EXPECT_EQ(request.format, QORSTD_FORMAT_JPEG);
    EXPECT_EQ(request.choice, 1);
    EXPECT_EQ(request.path, dir_.file("scan.jpg"));
}

TEST_F(EditorFilesTest, UntitledAndReadOnlyPicturesGoToSaveAs)
{
    CQORPhotoEditorFrame* frame = Window();
    frame->AttachPicture(PictureHolder(editortest::MakePicture(12, 10, 1)));
    std::vector<std::string> proposed;
    auto saveAs = [&](const std::string& name) {
        OnNextFileDialog([&, name](QFileDialog& dialog) {
            auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(&dialog, IDC_SAVEAS_FILE_NAME));
            proposed.push_back(edit ? edit->text().toStdString() : "?");
            if (edit)
                edit->setText(QString::fromStdString(dir_.file(name)));
            QMetaObject::invokeMethod(&dialog, "accept");
        });
    };
    saveAs("saved1.bmp");
    EXPECT_EQ(frame->SavePicture(), 1);
    ASSERT_EQ(proposed.size(), 1u);
    EXPECT_EQ(std::filesystem::path(proposed[0]).stem(), "Image1");
    EXPECT_EQ(frame->CurrentPath(), dir_.file("saved1.bmp"));
    EXPECT_TRUE(std::filesystem::exists(dir_.file("saved1.bmp")));

    CQORPhotoEditorFrame* second = Window();
    second->AttachPicture(PictureHolder(editortest::MakePicture(12, 10, 2)));
    saveAs("saved2.bmp");
    EXPECT_EQ(second->SavePictureAs(), 1);
    // Each window numbers its own suggestions.
    ASSERT_EQ(proposed.size(), 2u);
    EXPECT_EQ(std::filesystem::path(proposed[1]).stem(), "Image1");
}

// An untitled picture whose type box stays at JPEG: the typed extension chooses the type, a
// name without one gets the type's, and the file holds what its name says.
TEST_F(EditorFilesTest, SaveAsWritesTheTypeTheNameSays)
{
    const struct {
        const char* typed;
        const char* written;
        DWORD format;
        const char* magic;
    } cases[] = {
        {"shot.png", "shot.png", QORSTD_FORMAT_PNG, "\x89PNG"},
        {"plain", "plain.jpg", QORSTD_FORMAT_JPEG, "\xFF\xD8\xFF"},
    };
    for (const auto& c : cases) {
        CQORPhotoEditorFrame* frame = Window();
        frame->AttachPicture(PictureHolder(editortest::MakePicture(12, 10, 1)));
        std::string type;
        OnNextFileDialog([&](QFileDialog& dialog) {
            type = dialog.selectedNameFilter().toStdString();
            editortest::TypeFileName(dialog, dir_.file(c.typed));
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        QAction* saveAs = editortest::MenuItem(*frame, {"檔案", "另存新檔..."});
        ASSERT_TRUE(saveAs && saveAs->isEnabled());
        saveAs->trigger();
        EXPECT_NE(type.find("(*.jpg)"), std::string::npos) << type;
        EXPECT_EQ(frame->CurrentPath(), dir_.file(c.written)) << c.typed;
        EXPECT_EQ(frame->FormatCode(), c.format) << c.typed;
        EXPECT_EQ(ReadBytes(dir_.file(c.written)).rfind(c.magic, 0), 0u) << c.typed;
        EXPECT_FALSE(c.typed != std::string(c.written) && std::filesystem::exists(dir_.file(c.typed))) << c.typed;
        frame->close();
    }
}

// The multi-page dialog the same way: a typed extension of a type that keeps one page a file
// turns the multi-page choice into one file a page.
TEST_F(EditorFilesTest, MultiPageDialogTakesTheTypeOfATypedExtension)
{
    MultiPageSaveRequest request;
    request.format = QORSTD_FORMAT_TIFF;
    request.initialFolder = dir_.path();
    OnNextFileDialog([&](QFileDialog& dialog) {
        editortest::TypeFileName(dialog, "scan.png");
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    ASSERT_TRUE(RunMultiPageSaveDialog(nullptr, plugIns_.Get(), request));
    EXPECT_EQ(request.path, dir_.file("scan.png"));
    EXPECT_EQ(request.format, QORSTD_FORMAT_PNG);
    EXPECT_EQ(request.choice, 1);
}

// Save and Save As put the saved file at the head of the recent files, which the File menu
// shows.
TEST_F(EditorFilesTest, SavedFilesJoinTheRecentFiles)
{
    CQORPhotoEditorFrame* frame = Window();
    frame->AttachPicture(PictureHolder(editortest::MakePicture(12, 10, 1)));
    auto saveThrough = [&](const char* item, const std::string& name) {
        OnNextFileDialog([&, name](QFileDialog& dialog) {
            editortest::TypeFileName(dialog, dir_.file(name));
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        QAction* action = editortest::MenuItem(*frame, {"檔案", item});
        ASSERT_TRUE(action && action->isEnabled()) << item;
        action->trigger();
    };
    saveThrough("儲存", "first.png"); // untitled: Save goes to Save As
    ASSERT_EQ(frame->CurrentPath(), dir_.file("first.png"));
    EXPECT_EQ(list->RecentFiles().Entries(), std::vector<std::string>{dir_.file("first.png")});
    saveThrough("另存新檔...", "second.bmp");
    EXPECT_EQ(list->RecentFiles().Entries(),
              (std::vector<std::string>{dir_.file("second.bmp"), dir_.file("first.png")}));

    // Saving in place brings the file back to the head.
    list->RecentFiles().Add(dir_.file("first.png"));
    Edit(frame, 5);
    QAction* save = editortest::MenuItem(*frame, {"檔案", "儲存"});
    ASSERT_TRUE(save && save->isEnabled());
    save->trigger();
    EXPECT_FALSE(frame->IsModified());
    EXPECT_EQ(list->RecentFiles().Entry(0), dir_.file("second.bmp"));
}

// With Hue, Saturation and Lightness open and its sliders moved, Save writes the picture the
// page shows; the page stays open.
TEST_F(EditorFilesTest, SaveAppliesTheOpenEditingPageFirst)
{
    const std::string path = WritePictureFile(dir_.file("hue.bmp"), 60, 40, 1);
    const std::string original = ReadBytes(path);
    CQORPhotoEditorFrame* frame = Window();
    frame->show();
    ASSERT_EQ(frame->OpenPathHere(path, 0), 1);
    QAction* page = editortest::MenuItem(*frame, {"調整", "色相、飽和度與亮度..."});
    ASSERT_TRUE(page && page->isEnabled());
    page->trigger();
    auto* sheet = dynamic_cast<CColorDlg*>(frame->EditMgr()->GetCurrentSheet());
    ASSERT_NE(sheet, nullptr);
    sheet->HslPage().Slider(0).SetPos(90);
    sheet->HslPage().Slider(1).SetPos(40);
    const std::size_t steps = frame->History().Undos().size();

    QAction* save = editortest::MenuItem(*frame, {"檔案", "儲存"});
    ASSERT_TRUE(save && save->isEnabled());
    save->trigger();
    ASSERT_TRUE(uitest::RunUntil([&] { return ReadBytes(path) != original; }, 10000)) << "the file was rewritten";
    EXPECT_EQ(frame->History().Undos().size(), steps + 1);
    Image written(plugIns_.Get(), path.c_str());
    ASSERT_TRUE(written.CanOpen());
    std::unique_ptr<Dib, void (*)(Dib*)> content(DecodeCurrentPage(written), DeleteDib);
    ASSERT_TRUE(content);
    EXPECT_TRUE(editortest::SamePixels(*content, *frame->Picture())) << "the file holds the adjusted picture";
    EXPECT_NE(frame->EditMgr()->GetCurrentSheet(), nullptr) << "the page stays open";
    EXPECT_FALSE(frame->IsModified());
}

} // namespace

} // namespace editor_files_test
