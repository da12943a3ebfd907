// The file replace confirmation over real files: what the comparison line says, the answers
// and their apply-to-all state, the checks of a typed new name, and deleting the existing file
// through the program's file operation.

#include "dialogs/ReplaceConfirmDialog.h"

#include "core/Options.h"
#include "core/OptionsPanes.h"
#include "model/testing/TestContext.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <utime.h>

namespace {

class ReplaceConfirmDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        std::filesystem::create_directories(to_.file(""));
        SetMessageBoxHook([this](QMessageBox& box) {
            messages_.push_back(box.text().toStdString());
            return IDOK;
        });
        LockHolder<CFileOperationOptions> operations(options_.GetFileOperationOptions());
        operations->confirmDelete = 0;
        operations->renameSeparator = '~';
    }
    void TearDown() override { SetMessageBoxHook({}); }

    void Write(const std::string& path, const std::string& data, long modified)
    {
        std::ofstream(path) << data;
        utimbuf times{modified, modified};
        utime(path.c_str(), &times);
    }
    DataManager::ReplaceConfirmRequest Request()
    {
        DataManager::ReplaceConfirmRequest request;
        request.source = context_.GetEntry(from_.file("a.jpg"));
        request.target = to_.path();
        request.fileName = "a.jpg";
        request.applyToAll = &applyToAll_;
        request.context = &context_;
        request.options = &options_;
        return request;
    }
    // Runs the dialog, doing act once it is up.
    int Run(DataManager::ReplaceConfirmRequest& request, const std::function<void(CReplaceConfirmDlg&)>& act)
    {
        CReplaceConfirmDlg dialog(nullptr, request);
        QTimer::singleShot(0, &dialog, [&] { act(dialog); });
        return dialog.DoModal();
    }

    modeltest::TestPlugIns plugIns_;
    modeltest::TestVolumes volumes_;
    modeltest::VolumesScope volumesScope_{&volumes_};
    modeltest::FolderModelScope modelScope_{&plugIns_};
    modeltest::TestDataManagerContext context_;
    COptions options_{"Software\\Qor Systems\\Lumvex\\ReplaceTests"};
    testsupport::TempDir from_{"lumvex-replace-from"};
    testsupport::TempDir to_{"lumvex-replace-to"};
    std::vector<std::string> messages_;
    int applyToAll_ = -1;
};

TEST_F(ReplaceConfirmDialogTest, TheComparisonLineSaysHowTheFilesDiffer)
{
    const struct {
        const char* label;
        const char* incoming;
        long incomingTime;
        const char* existing;
        long existingTime;
        const char* expected;
        const char* colour;
    } cases[] = {
        {"same size and time", "abc", 1000, "xyz", 1000, "目的地檔案和來源檔案的內容相同。", ""},
        {"incoming larger and newer", "abcdef", 2000, "abc", 1000, "來源檔案更大。 來源檔案較新 ", "#ff0000"},
        {"existing larger", "ab", 1000, "abcd", 1000, "目的地檔案更大。 ", "#00ff00"},
        {"existing newer", "ab", 1000, "cd", 3000, "目的地檔案較新。 ", "#ff0000"},
    };
    for (const auto& c : cases) {
        Write(from_.file("a.jpg"), c.incoming, c.incomingTime);
        Write(to_.file("a.jpg"), c.existing, c.existingTime);
        DataManager::ReplaceConfirmRequest request = Request();
        std::string text, colour;
        EXPECT_EQ(Run(request,
                      [&](CReplaceConfirmDlg& dialog) {
                          text = dialog.DifferenceText();
                          colour = dialog.FactsColour();
                          dialog.OnCommand(DataManager::kSkipFile);
                      }),
                  DataManager::kSkipFile);
        EXPECT_EQ(text, c.expected) << c.label;
        EXPECT_EQ(colour, c.colour) << c.label;
    }
}

TEST_F(ReplaceConfirmDialogTest, AnswersCarryTheirApplyToAllState)
{
    Write(from_.file("a.jpg"), "new", 2000);
    Write(to_.file("a.jpg"), "old", 1000);
    const struct {
        UINT command;
        bool all;
        int answer;
    } cases[] = {
        {DataManager::kReplaceFile, true, DataManager::kReplaceFile},
        {DataManager::kReplaceFile, false, DataManager::kReplaceFile},
        {DataManager::kSkipFile, true, DataManager::kSkipFile},
        {IDCANCEL, false, DataManager::kCancelFiles},
    };
    for (const auto& c : cases) {
        applyToAll_ = -1;
        DataManager::ReplaceConfirmRequest request = Request();
        EXPECT_EQ(Run(request,
                      [&](CReplaceConfirmDlg& dialog) {
                          static_cast<QCheckBox*>(dialog.Item(IDC_REPLACE_APPLY_TO_ALL))->setChecked(c.all);
                          if (c.command == IDCANCEL)
                              dialog.OnCancel();
                          else
                              dialog.OnCommand(c.command);
                      }),
                  c.answer);
        if (c.command != IDCANCEL) {
            EXPECT_EQ(applyToAll_, c.all ? 1 : 0) << c.command;
        }
    }
}

// A typed name is refused while empty, with a forbidden character or taken; a good one ends
// the dialog with the new path; with apply to all a unique name is made with the separator.
TEST_F(ReplaceConfirmDialogTest, RenameChecksTheNameOrMakesAUniqueOne)
{
    Write(from_.file("a.jpg"), "new", 2000);
    Write(to_.file("a.jpg"), "old", 1000);
    Write(to_.file("taken.jpg"), "x", 1000);
    const struct {
        const char* typed;
        bool all;
        int answer;
        std::string path;
        const char* message;
    } cases[] = {
        {"", false, DataManager::kCancelFiles, "", "Lumvex 不能更名此檔案, 您必須輸入一個檔名。"},
        {"b:c.jpg", false, DataManager::kCancelFiles, "", "檔名不能包含下列字元:\n\\ / : * ? \" < > |"},
        {"taken.jpg", false, DataManager::kCancelFiles, "", "指定的檔名已經存在。"},
        {"b.jpg", false, DataManager::kRenameFile, to_.file("b.jpg"), nullptr},
        {"", true, DataManager::kRenameFile, to_.file("a~2.jpg"), nullptr},
    };
    for (const auto& c : cases) {
        messages_.clear();
        DataManager::ReplaceConfirmRequest request = Request();
        bool stillOpen = false;
        const int answer = Run(request, [&](CReplaceConfirmDlg& dialog) {
            static_cast<QLineEdit*>(dialog.Item(IDC_REPLACE_RENAME_NAME))->setText(QString::fromUtf8(c.typed));
            static_cast<QCheckBox*>(dialog.Item(IDC_REPLACE_APPLY_TO_ALL))->setChecked(c.all);
            dialog.OnCommand(IDC_REPLACE_RENAME);
            stillOpen = dialog.isVisible();
            if (stillOpen)
                dialog.OnCancel();
        });
        EXPECT_EQ(answer, c.answer) << c.typed;
        if (c.message) {
            ASSERT_EQ(messages_.size(), 1u) << c.typed;
            EXPECT_EQ(messages_[0], c.message);
            EXPECT_TRUE(stillOpen) << "a refused name keeps the dialog open";
        } else {
            EXPECT_EQ(request.target, c.path) << c.typed;
            EXPECT_TRUE(messages_.empty());
        }
    }
}

// Deleting the existing file uses the program's delete (the trash by default) and closes the
// dialog with Skip; the incoming file stays.
TEST_F(ReplaceConfirmDialogTest, DeletingTheExistingFileSkips)
{
    Write(from_.file("a.jpg"), "new", 2000);
    Write(to_.file("a.jpg"), "old", 1000);
    DataManager::ReplaceConfirmRequest request = Request();
    EXPECT_EQ(Run(request, [](CReplaceConfirmDlg& dialog) { dialog.OnCommand(IDC_REPLACE_DELETE_EXISTING); }),
              DataManager::kSkipFile);
    EXPECT_FALSE(std::filesystem::exists(to_.file("a.jpg")));
    EXPECT_TRUE(std::filesystem::exists(from_.file("a.jpg")));
    const std::string trash = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files/a.jpg";
    EXPECT_TRUE(std::filesystem::exists(trash)) << "the user's recycle-bin option holds";
}

} // namespace

namespace {

// Two pictures compared as the picture form does: the type line, then the dimension line or
// else the first metadata difference, and the colour of both descriptions.
TEST(ReplacePictureComparison, TypeDimensionsAndTheFirstMetadataDifference)
{
    auto picture = [](DWORD format, int width, int height, int bits,
                      std::vector<std::vector<std::string>> tags = {}) {
        ReplacePictureFacts facts;
        facts.format = format;
        facts.width = width;
        facts.height = height;
        facts.bitsPerPixel = bits;
        facts.pages = tags.empty() ? 1 : static_cast<int>(tags.size());
        for (const auto& page : tags)
            facts.pageHasMetadata.push_back(!page.empty());
        facts.pageTags = std::move(tags);
        return facts;
    };
    const std::vector<std::string> exif = {"Make=Nikon", "Model=D70", "ISO=200"};
    const std::vector<std::string> otherIso = {"Make=Nikon", "Model=D70", "ISO=400"};
    struct Case {
        const char* what;
        ReplacePictureFacts existing, incoming;
        const char* type;
        const char* second;
        const char* colour;
    } cases[] = {
        {"the same", picture(1, 640, 480, 24, {exif}), picture(1, 640, 480, 24, {exif}), "", "", ""},
        {"another format", picture(1, 640, 480, 24), picture(2, 640, 480, 24), "圖檔類型不相同。", "", "#00ff00"},
        {"another depth, existing larger", picture(1, 800, 600, 24), picture(1, 640, 480, 8), "圖檔類型不相同。",
         "目的地圖檔的尺寸更大。", "#00ffff"},
        {"existing wider but lower", picture(1, 800, 400, 24), picture(1, 640, 480, 24), "",
         "來源圖檔的尺寸更大。", "#00ffff"},
        {"metadata on one side only", picture(1, 64, 64, 24, {exif}), picture(1, 64, 64, 24, {{}}), "",
         "元資料不相同。", ""},
        {"third tag differs", picture(1, 64, 64, 24, {exif}), picture(1, 64, 64, 24, {otherIso}), "",
         "3 元資料標記不相同。", ""},
        {"second page's tag count", picture(1, 64, 64, 24, {exif, exif}),
         picture(1, 64, 64, 24, {exif, {"Make=Nikon", "Model=D70"}}), "", "第 2 頁的元資料不相同。", ""},
        {"second page's third tag", picture(1, 64, 64, 24, {exif, exif}), picture(1, 64, 64, 24, {exif, otherIso}),
         "", "第 2 頁面上的3元資料標記不相同。", ""},
        {"one tag each is not compared", picture(1, 64, 64, 24, {{"ISO=200"}}),
         picture(1, 64, 64, 24, {{"ISO=400"}}), "", "", ""},
        {"beyond the compared text", picture(1, 64, 64, 24, {{"a", std::string(259, 'x') + "1"}}),
         picture(1, 64, 64, 24, {{"a", std::string(259, 'x') + "2"}}), "", "", ""},
    };
    for (const Case& c : cases) {
        const PictureDifference difference = ComparePictures(c.existing, c.incoming);
        EXPECT_EQ(difference.type, c.type) << c.what;
        EXPECT_EQ(difference.dimensionsOrMetadata, c.second) << c.what;
        EXPECT_EQ(difference.descriptionColour, c.colour) << c.what;
    }
}

} // namespace
