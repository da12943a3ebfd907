// Description import over a tree of three folders: captions of the files the lines name
// (names in quotes with blanks, any case), "../x" and paths change nothing, Cancel stops after
// the current file, the window shows the count, and the list of folders finds "*.ion".

#include "dialogs/ImportDescriptionDialog.h"

#include "core/ProgressDialog.h"
#include "model/DirEntry.h"
#include "model/testing/TestContext.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QProgressBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class DescriptionImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        context_.SetFileType("JPG", 7);
        Write("top/one.jpg");
        Write("top/two.jpg");
        Write("top/a b/Sea View.jpg");
        Write("top/a b/other.jpg");
        Write("top/deep/x.jpg");
        Write("top/x");
        Write("top/deep/y.jpg");
        Lines("top/descript.ion", "one.jpg Harbour\nTWO.JPG 港口\n");
        Lines("top/a b/descript.ion", "\"sea view.jpg\" Waves and rocks\n");
        Lines("top/deep/descript.ion", "../x outside\n" + dir_.file("top/one.jpg") + " outside\ny.jpg Deep\n");
    }
    void TearDown() override { SetDialogShownHook({}); }

    void Write(const std::string& name)
    {
        std::filesystem::create_directories(std::filesystem::path(dir_.file(name)).parent_path());
        std::ofstream(dir_.file(name)) << "x";
    }
    void Lines(const std::string& name, const std::string& text) { std::ofstream(dir_.file(name)) << text; }
    std::string Caption(const std::string& name) { return context_.GetEntry(dir_.file(name))->GetCaption(2); }

    testsupport::TempDir dir_;
    modeltest::TestPlugIns plugIns_;
    modeltest::FolderModelScope model_{&plugIns_};
    modeltest::TestDataManagerContext context_;
};

TEST_F(DescriptionImport, TreeCaptionsTheNamedFilesOnlyAndCountsFolders)
{
    QWidget owner;
    CImportDescriptionDlg dialog(&context_);
    bool ownerDisabled = false;
    dialog.entryDone = [&](int) { ownerDisabled = ownerDisabled || !owner.isEnabled(); };
    SetDialogShownHook([&](HWND handle) {
        if (WidgetFromHandle(handle) == &dialog && GetDlgItemText(&dialog, 2) == "關閉") {
            EXPECT_EQ(GetDlgItemText(&dialog, 3413), "已處理 3 個資料夾。");
            EXPECT_EQ(qobject_cast<QProgressBar*>(dialog.Item(3412))->value(), 3);
            dialog.OnCancel();
        }
    });
    EXPECT_EQ(dialog.ImportDescriptionsForTree(&owner, dir_.file("top/descript.ion")), 3);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_EQ(Caption("top/one.jpg"), "Harbour");
    EXPECT_EQ(Caption("top/two.jpg"), "港口");
    EXPECT_EQ(Caption("top/a b/Sea View.jpg"), "Waves and rocks");
    EXPECT_EQ(Caption("top/a b/other.jpg"), "");
    EXPECT_EQ(Caption("top/deep/y.jpg"), "Deep");
    EXPECT_EQ(Caption("top/x"), "") << "a line naming ../x changes nothing";
}

TEST_F(DescriptionImport, OneFolderShowsTheCountAndCancelStopsAfterTheCurrentFile)
{
    {
        CImportDescriptionDlg dialog(&context_);
        SetDialogShownHook([&](HWND handle) {
            if (WidgetFromHandle(handle) == &dialog && GetDlgItemText(&dialog, 2) == "關閉") {
                EXPECT_EQ(GetDlgItemText(&dialog, 3413), "已匯入 2 個檔案說明。");
                EXPECT_FALSE(dialog.Item(3413)->isHidden());
                dialog.OnCancel();
            }
        });
        EXPECT_EQ(dialog.ImportDescriptionsForFolder(nullptr, dir_.file("top/descript.ion")), 2);
        EXPECT_EQ(Caption("top/a b/Sea View.jpg"), "") << "one folder only";
    }
    Lines("top/deep/descript.ion", "x.jpg First\ny.jpg Second\n");
    CImportDescriptionDlg dialog(&context_);
    SetDialogShownHook({});
    dialog.entryDone = [&](int done) {
        if (done == 1)
            dialog.OnCancel();
    };
    const int written = dialog.ImportDescriptionsForFolder(nullptr, dir_.file("top/deep/descript.ion"));
    const int captioned = (Caption("top/deep/x.jpg") == "First") + (Caption("top/deep/y.jpg") == "Second");
    EXPECT_EQ(written, captioned);
    EXPECT_LE(captioned, 1) << "the file after the cancel keeps its caption";
}

TEST_F(DescriptionImport, ListOfFoldersReadsAnyIonFileAndSkipsFoldersWithout)
{
    std::filesystem::remove(dir_.file("top/a b/descript.ion"));
    Lines("top/a b/album.ion", "other.jpg From the album file\n");
    std::filesystem::remove(dir_.file("top/deep/descript.ion"));
    CImportDescriptionDlg dialog(&context_);
    ProgressDialog progress;
    EXPECT_EQ(dialog.ImportDescriptionsForFolders({"a b", "deep"}, dir_.file("top"), dir_.file("top"), &progress), 1);
    EXPECT_EQ(Caption("top/a b/other.jpg"), "From the album file");
    EXPECT_EQ(Caption("top/deep/y.jpg"), "");
}

} // namespace
