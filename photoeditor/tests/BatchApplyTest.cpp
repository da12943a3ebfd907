// An adjustment accepted in the editor window carried over to the pictures tagged in the image
// browser: results in the work folder that the items then show, failures reported per picture
// and never written over what an item already shows.

#include "EditorTestFiles.h"

#include "comparator/addfile/AddFileBar.h"
#include "comparator/addfile/AddFileView.h"
#include "core/RegKey.h"
#include "editing/EditMgr.h"
#include "editing/pages/ExposureDlg.h"
#include "editing/panel/EditPanelDlg.h"
#include "editing/panel/FilterDlg.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/Settings.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/EditorResources.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/Image.h"

#include <QMessageBox>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <sys/resource.h>

namespace {

using editortest::ReadBytes;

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

class BatchApplyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        list->SetPlugIns(&plugIns_.Get());
        SetMessageBoxHook([this](QMessageBox& box) {
            asked.push_back(box.text().toStdString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        list.reset();
        uitest::DeleteDeferred();
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
    }

    // A window with a picture, the browser holding the files, those at the indices tagged.
    CQORPhotoEditorFrame* Window(const std::vector<std::string>& files, std::initializer_list<int> tagged)
    {
        CQORPhotoEditorFrame* frame = list->OpenNewWindow();
        frame->resize(800, 600);
        frame->AttachPicture(PictureHolder(editortest::MakePicture(40, 30, 9)));
        frame->SetModified(false);
        frame->show();
        CAddFileView* view = frame->ImageBrowser()->List();
        view->AddFiles(files, false);
        for (int index : tagged)
            view->SetTag(index, true, false);
        return frame;
    }
    // Opens the brightness page with a gamma that changes every picture.
    static CExposureDlg* OpenGammaPage(CQORPhotoEditorFrame* frame)
    {
        EXPECT_TRUE(frame->RouteCommand(ID_PE_AUTO_EXPOSURE));
        auto* sheet = dynamic_cast<CExposureDlg*>(frame->EditMgr()->GetCurrentSheet());
        if (!sheet)
            return nullptr;
        sheet->SelectPage(1);
        sheet->BrightnessPage().GammaSlider().SetPos(75);
        return sheet;
    }
    PictureHolder Decode(const std::string& path)
    {
        Image image(plugIns_.Get(), path.c_str());
        if (!image.CanOpen())
            return nullptr;
        return PictureHolder(DecodeCurrentPage(image));
    }
    std::string File(const char* name, int seed)
    {
        return editortest::WritePictureFile(plugIns_.Get(), dir_.file(name), 24, 16, seed);
    }
    int AskedCount(UINT id) const
    {
        const std::string text = LoadTextWithTitle(EditorFrameResources(), id, 1024);
        return static_cast<int>(std::count_if(asked.begin(), asked.end(),
                                              [&](const std::string& shown) { return shown.rfind(text, 0) == 0; }));
    }

    editortest::TestPlugIns plugIns_;
    std::unique_ptr<EditorWindowList> list = std::make_unique<EditorWindowList>();
    testsupport::TempDir dir_{"editor-batch"};
    std::vector<std::string> asked;
};

// Apply on the window's picture carries the adjustment to each tagged picture: the item shows a
// readable BMP of the work folder with the adjusted pixels, its own file stays as it was, and
// an untagged item is left alone.
TEST_F(BatchApplyTest, AcceptedAdjustmentGoesToEveryTaggedPicture)
{
    const std::vector<std::string> files = {File("a.bmp", 1), File("b.bmp", 2), File("c.bmp", 3), File("d.bmp", 4)};
    std::vector<std::string> originals;
    for (const std::string& file : files)
        originals.push_back(ReadBytes(file));
    CQORPhotoEditorFrame* frame = Window(files, {0, 1, 3});
    CAddFileView* view = frame->ImageBrowser()->List();
    ASSERT_NE(OpenGammaPage(frame), nullptr);
    frame->EditMgr()->GetPanel()->GetFilterDlg()->OnApply();
    uitest::RunPending();

    EXPECT_TRUE(asked.empty()) << asked.front();
    for (int i : {0, 1, 3}) {
        const std::string shown = view->GetItemPath(i);
        EXPECT_NE(shown, files[i]) << i;
        EXPECT_EQ(std::filesystem::path(shown).parent_path(), std::filesystem::path(frame->WorkFolder())) << i;
        EXPECT_TRUE(view->IsModified(i)) << i;
        EXPECT_EQ(view->GetItemRecord(i)->sourcePath, files[i]) << i;
        PictureHolder result = Decode(shown);
        PictureHolder original = Decode(files[i]);
        ASSERT_TRUE(result && original) << i;
        EXPECT_EQ(result->GetWidth(), 24);
        EXPECT_FALSE(editortest::SamePixels(*result, *original)) << i;
    }
    EXPECT_EQ(view->GetItemPath(2), files[2]);
    EXPECT_FALSE(view->IsModified(2));
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(ReadBytes(files[i]), originals[i]) << i;
}

// The overall bar runs to four steps a tagged picture; with nothing tagged nothing happens. A
// picture that does not decode is skipped (the browser may drop it first) and its file kept.
TEST_F(BatchApplyTest, OverallBarRunsToFourStepsAPicture)
{
    const std::vector<std::string> files = {File("a.bmp", 1), File("b.bmp", 2), File("c.bmp", 3),
                                            File("damaged.bmp", 4)};
    const std::string damaged = ReadBytes(files[3]).substr(0, 60);
    std::ofstream(files[3], std::ios::binary | std::ios::trunc) << damaged;
    CQORPhotoEditorFrame* frame = Window(files, {});
    ASSERT_NE(OpenGammaPage(frame), nullptr);
    EXPECT_EQ(frame->ApplyToTaggedImages().tagged, 0);

    CAddFileView* view = frame->ImageBrowser()->List();
    for (int i = 0; i < 3; ++i)
        view->SetTag(i, true, false);
    BatchApplyOutcome outcome = frame->ApplyToTaggedImages();
    EXPECT_EQ(outcome.tagged, 3);
    EXPECT_EQ(outcome.written, 3);
    EXPECT_EQ(outcome.overallMaximum, 12);
    EXPECT_EQ(outcome.overallPosition, 12);

    if (view->GetItemCount() == 4)
        view->SetTag(3, true, false);
    outcome = frame->ApplyToTaggedImages();
    EXPECT_EQ(outcome.written, 3);
    EXPECT_EQ(outcome.overallPosition, outcome.overallMaximum);
    EXPECT_EQ(ReadBytes(files[3]), damaged);
}

// A result that cannot be written is reported for its picture, and the item keeps the earlier
// result it shows, whole: the new one never replaces it part-written, and no piece of it is
// left in the work folder.
TEST_F(BatchApplyTest, FailedWriteKeepsWhatTheItemShows)
{
    const std::vector<std::string> files = {File("a.bmp", 1), File("b.bmp", 2)};
    CQORPhotoEditorFrame* frame = Window(files, {0, 1});
    CAddFileView* view = frame->ImageBrowser()->List();
    ASSERT_NE(OpenGammaPage(frame), nullptr);
    ASSERT_EQ(frame->ApplyToTaggedImages().written, 2);
    const std::string first = view->GetItemPath(0), second = view->GetItemPath(1);
    const std::string firstBytes = ReadBytes(first), secondBytes = ReadBytes(second);
    const auto entries = [&] {
        return std::distance(std::filesystem::directory_iterator(frame->WorkFolder()),
                             std::filesystem::directory_iterator());
    };
    const auto before = entries();

    BatchApplyOutcome outcome;
    {
        FileSizeLimit limit(100);
        outcome = frame->ApplyToTaggedImages();
    }
    EXPECT_EQ(outcome.written, 0);
    EXPECT_EQ(outcome.overallPosition, 8);
    EXPECT_EQ(AskedCount(IDS_PE_BATCH_NOT_WRITTEN), 2);
    EXPECT_EQ(view->GetItemPath(0), first);
    EXPECT_EQ(view->GetItemPath(1), second);
    EXPECT_EQ(ReadBytes(first), firstBytes);
    EXPECT_EQ(ReadBytes(second), secondBytes);
    EXPECT_EQ(entries(), before);

    // Without the limit the same batch goes through again over the earlier results.
    EXPECT_EQ(frame->ApplyToTaggedImages().written, 2);
    EXPECT_EQ(view->GetItemPath(0), first);
    EXPECT_NE(ReadBytes(first), firstBytes);
}

} // namespace
