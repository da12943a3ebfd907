#include "photoeditor/EditorWindows.h"
#include "photoeditor/frame/EditorFrame.h"

#include "EditorTestFiles.h"

#include "core/RegKey.h"
#include "platform/ui/Dialogs.h"
#include "platform/sync/NamedSync.h"
#include "platform/ui/TestHarness.h"

#include <QMessageBox>
#include <filesystem>

#include <gtest/gtest.h>

#include <QPointer>

#include <future>
#include <thread>

namespace {

class EditorWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        list->SetPlugIns(&plugIns_.Get());
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        list.reset();
        uitest::DeleteDeferred();
    }

    // A picture file of that name in the test's folder, written on first use.
    std::string File(const std::string& name)
    {
        const std::string path = dir_.file(name);
        if (!std::filesystem::exists(path))
            editortest::WritePictureFile(plugIns_.Get(), path, 8, 6, static_cast<int>(name.size()));
        return path;
    }

    testsupport::TempDir dir_{"editor-windows"};

    int lastClosed = 0;
    editortest::TestPlugIns plugIns_;
    std::unique_ptr<EditorWindowList> list = std::make_unique<EditorWindowList>([this] { ++lastClosed; });
};

TEST_F(EditorWindowsTest, SamePathComesForwardOtherCaseOpensAnother)
{
    CQORPhotoEditorFrame* first = list->OpenPath(File("A.bmp"), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(list->OpenPath(File("A.bmp"), 0), nullptr);
    CQORPhotoEditorFrame* second = list->OpenPath(File("a.bmp"), 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(list->Windows().size(), 2u);
    // Only the program's own files are taken as temporary; the flag reaches the window with them.
    EXPECT_EQ(second->IsTemporaryFile(), 0);
    const std::string capture = NamedObjectFolder() + "/Cap_windows.bmp";
    editortest::WritePictureFile(plugIns_.Get(), capture, 8, 6, 3);
    CQORPhotoEditorFrame* third = list->OpenPath(capture, 1);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->IsTemporaryFile(), 1);
    std::filesystem::remove(capture);
}

TEST_F(EditorWindowsTest, FirstEmptyWindowIsReused)
{
    CQORPhotoEditorFrame* full = list->OpenPath(File("1.bmp"), 0);
    CQORPhotoEditorFrame* empty1 = list->OpenNewWindow();
    CQORPhotoEditorFrame* empty2 = list->OpenNewWindow();
    EXPECT_EQ(list->OpenPath(File("2.bmp"), 0), nullptr);
    EXPECT_EQ(empty1->CurrentPath(), File("2.bmp"));
    EXPECT_FALSE(empty2->HoldsPicture());
    EXPECT_EQ(full->CurrentPath(), File("1.bmp"));
    // A list goes to the next empty window: its first file is shown there, every file joins
    // that window's image browser.
    EXPECT_EQ(list->OpenFileList(File("3.bmp") + "\n" + File("4.bmp") + "\n", -1), nullptr);
    EXPECT_EQ(empty2->CurrentPath(), File("3.bmp"));
    EXPECT_EQ(list->Windows().size(), 3u);
}

TEST_F(EditorWindowsTest, TilingSharesTheWorkAreaHeight)
{
    for (int i = 0; i < 3; ++i)
        list->OpenNewWindow();
    list->TileWindows(QRect(0, 0, 1200, 1000));
    int expectedTop = 0;
    for (CQORPhotoEditorFrame* window : list->Windows()) {
        EXPECT_EQ(window->frameGeometry().top(), expectedTop);
        EXPECT_EQ(window->frameGeometry().height(), 333);
        EXPECT_EQ(window->frameGeometry().width(), 1200);
        expectedTop += 333;
    }
}

TEST_F(EditorWindowsTest, CancelledSaveQuestionKeepsWindowsOpen)
{
    CQORPhotoEditorFrame* caller = list->OpenPath(File("1.bmp"), 0);
    CQORPhotoEditorFrame* modified = list->OpenPath(File("2.bmp"), 0);
    list->OpenPath(File("3.bmp"), 0);
    modified->SetModified(true);
    int asked = 0;
    SetMessageBoxHook([&](QMessageBox&) {
        ++asked;
        return IDCANCEL;
    });
    list->CloseAllWindows(caller);
    uitest::RunPending();
    EXPECT_EQ(asked, 1);
    // The newest closed, the modified one refused, the caller stayed.
    EXPECT_EQ(list->Windows(), (std::vector<CQORPhotoEditorFrame*>{caller, modified}));
    EXPECT_EQ(lastClosed, 0);
}

TEST_F(EditorWindowsTest, LastWindowClosedEndsTheProgram)
{
    CQORPhotoEditorFrame* caller = list->OpenPath(File("1.bmp"), 0);
    list->OpenPath(File("2.bmp"), 0);
    list->Windows()[1]->close();
    EXPECT_EQ(lastClosed, 0);
    list->CloseAllWindows(caller);
    EXPECT_EQ(list->Windows().size(), 1u); // the caller's own window goes after the command
    ASSERT_TRUE(uitest::RunUntil([&] { return lastClosed == 1; }, 2000));
    EXPECT_TRUE(list->Windows().empty());
}

TEST_F(EditorWindowsTest, WorkInOneWindowDoesNotHoldUpAnother)
{
    CQORPhotoEditorFrame* a = list->OpenPath(File("a.bmp"), 0);
    CQORPhotoEditorFrame* b = list->OpenPath(File("b.bmp"), 0);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool done = false;
    // A two-second job that the test ends early once it has seen what it needs.
    a->Worker().Post([released] { released.wait_for(std::chrono::seconds(2)); }, [&] { done = true; });
    EXPECT_FALSE(a->PictureCommandsEnabled());
    bool clicked = false;
    QMetaObject::invokeMethod(b, [&] { clicked = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(uitest::RunUntil([&] { return clicked; }, 500));
    EXPECT_FALSE(done);
    EXPECT_TRUE(b->PictureCommandsEnabled());
    release.set_value();
    ASSERT_TRUE(uitest::RunUntil([&] { return done; }, 2000));
    EXPECT_TRUE(a->PictureCommandsEnabled());
}

TEST_F(EditorWindowsTest, ClosingAWindowStopsItsWorkAndDropsTheResult)
{
    QPointer<CQORPhotoEditorFrame> a = list->OpenPath(File("a.bmp"), 0);
    std::promise<void> started;
    bool done = false;
    CQORPhotoEditorThread* worker = &a->Worker();
    // A long job that looks at the stop request, as decoders and effects do.
    a->Worker().Post(
        [&started, worker] {
            started.set_value();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!worker->StopRequested() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        },
        [&] { done = true; });
    started.get_future().wait();
    a->close();
    ASSERT_TRUE(uitest::RunUntil([&] { return a.isNull(); }, 1000));
    uitest::RunPending();
    EXPECT_FALSE(done);
}

TEST_F(EditorWindowsTest, WindowStateFollowsTheSavedOption)
{
    struct Case {
        int state;
        int width;
        QSize expected;
    } cases[] = {
        {1, 640, QSize(640, 480)}, // the stored size is the outer one
        {1, -1, QSize(800, 600)},  // the inner size it was made with
        {2, 640, QSize(800, 600)},
    };
    for (const Case& c : cases) {
        ProgramOptions options;
        options.SaveWindowState = c.state;
        options.WindowSizeCX = c.width;
        options.WindowSizeCY = c.width == -1 ? -1 : 480;
        SaveSettings(options, ToolSettings(), ProcessToolSettings());
        CQORPhotoEditorFrame* window = list->OpenNewWindow();
        EXPECT_TRUE(window->isVisible()) << c.state;
        const QSize size = c.width == -1 || c.state == 2 ? window->geometry().size() : window->frameGeometry().size();
        EXPECT_EQ(size, c.expected) << c.state << " " << c.width;
        window->close();
    }
    DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
}

} // namespace
