// The shared output rules: the output path of each mode, the existing-output rule with its
// four answers and the rename candidates, the read-only rule, the output folder taken from the
// current folder, and the options dialog's exchange, folder check and history.

#include "BatchTestSupport.h"

#include "batch/BatchJob.h"
#include "batch/BatchResources.h"
#include "batch/OutputOptions.h"
#include "core/WindowUtils.h"
#include "platform/files/Paths.h"
#include "platform/settings/Registry.h"
#include "testsupport/TempDir.h"

#include <QAbstractButton>
#include <QComboBox>

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

namespace {

using batchtest::MessageBoxes;

constexpr char kKeyPath[] = "Software\\Qor Systems\\Lumvex\\70\\OutputOptionsTest";

void Touch(const std::string& path)
{
    std::ofstream(path) << "x";
}

// Answers every four-answer question with the next button of the list and counts them.
class Answers {
public:
    explicit Answers(std::vector<int> buttons) : buttons_(std::move(buttons))
    {
        SetDialogShownHook([this](HWND dialog) {
            questions.push_back(GetDlgItemText(WidgetFromHandle(dialog), 4210));
            const int button = asked_ < buttons_.size() ? buttons_[asked_] : 4208;
            ++asked_;
            qobject_cast<QAbstractButton*>(GetDlgItem(WidgetFromHandle(dialog), button))->click();
        });
    }
    ~Answers() { SetDialogShownHook(nullptr); }
    std::vector<std::string> questions;

private:
    std::vector<int> buttons_;
    std::size_t asked_ = 0;
};

enum : int { kYes = 4206, kYesToAll = 4207, kNo = 4208, kNoToAll = 4209 };

class OutputRules : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }
    testsupport::TempDir dir_{"batch-rules"};
    BatchOutputOptions options_;
};

TEST_F(OutputRules, OutputPathOfEachMode)
{
    const struct {
        int mode;
        std::string folder;
        std::string source;
        std::string output;
    } cases[] = {
        {0, "", "/p/photo.jpg", "/p/photo.jpg"},
        {1, "", "/p/photo.jpg", "/p/photo_大小 .jpg"},
        {1, "", "/p/photo", "/p/photo_大小 "},
        {1, "", "/p.d/photo", "/p.d/photo_大小 "},  // a dot in a folder is no extension
        {1, "", "/p/a.b.png", "/p/a.b_大小 .png"},
        {2, "/out", "/p/photo.jpg", "/out/photo.jpg"},
        {2, "/out/", "/p/photo.jpg", "/out/photo.jpg"},
        {2, "/", "/p/photo.jpg", "/photo.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + " mode " + std::to_string(c.mode));
        options_.FileOutput = c.mode;
        options_.OutputFolder = c.folder;
        EXPECT_EQ(MakeOutputPath(options_, c.source, BatchString(IDS_RESIZE_SUFFIX)), c.output);
    }
}

TEST_F(OutputRules, RenameTakesTheFirstFreeNumberAndSkipsWhenAllAreTaken)
{
    options_.Overwrite = BatchOutputOptions::kRename;
    const std::string photo = dir_.file("photo.jpg");
    std::string output = photo;
    EXPECT_TRUE(CheckExistingOutput(options_, &output, nullptr));
    EXPECT_EQ(output, photo);  // nothing there: kept
    Touch(photo);
    EXPECT_TRUE(CheckExistingOutput(options_, &output, nullptr));
    EXPECT_EQ(output, dir_.file("photo_2.jpg"));
    Touch(output);
    output = photo;
    EXPECT_TRUE(CheckExistingOutput(options_, &output, nullptr));
    EXPECT_EQ(output, dir_.file("photo_3.jpg"));

    const std::string bare = dir_.file("bare");
    Touch(bare);
    output = bare;
    EXPECT_TRUE(CheckExistingOutput(options_, &output, nullptr));
    EXPECT_EQ(output, dir_.file("bare_2"));

    for (int n = 2; n < 99; ++n)
        Touch(dir_.file("photo_" + std::to_string(n) + ".jpg"));
    output = photo;
    EXPECT_FALSE(CheckExistingOutput(options_, &output, nullptr));
    EXPECT_EQ(output, photo);
    EXPECT_FALSE(files::Exists(dir_.file("photo_99.jpg")));
}

TEST_F(OutputRules, SkipAndReplaceNeverAsk)
{
    const std::string photo = dir_.file("photo.jpg");
    Touch(photo);
    Answers answers({});
    std::string output = photo;
    options_.Overwrite = BatchOutputOptions::kSkip;
    EXPECT_FALSE(CheckExistingOutput(options_, &output, nullptr));
    options_.Overwrite = BatchOutputOptions::kReplace;
    EXPECT_TRUE(CheckExistingOutput(options_, &output, nullptr));
    EXPECT_TRUE(answers.questions.empty());
}

// Yes and No answer one file; Yes to all and No to all answer the rest of the run, which a new
// run asks again.
TEST_F(OutputRules, AskAnswersOneFileOrTheRestOfTheRun)
{
    const std::string a = dir_.file("a.jpg"), b = dir_.file("b.jpg"), c = dir_.file("c.jpg");
    for (const std::string& path : {a, b, c})
        Touch(path);
    options_.Overwrite = BatchOutputOptions::kAsk;
    struct Case {
        std::vector<int> buttons;
        std::vector<bool> goes;
        std::size_t asked;
    };
    for (const Case& k : {Case{{kYes, kNo, kYes}, {true, false, true}, 3}, Case{{kYesToAll}, {true, true, true}, 1},
                          Case{{kNo, kNoToAll}, {false, false, false}, 2}}) {
        SCOPED_TRACE(k.asked);
        options_.ClearExistingAnswers();
        Answers answers(k.buttons);
        std::vector<bool> goes;
        for (const std::string& path : {a, b, c}) {
            std::string output = path;
            goes.push_back(CheckExistingOutput(options_, &output, nullptr));
        }
        EXPECT_EQ(goes, k.goes);
        EXPECT_EQ(answers.questions.size(), k.asked);
        EXPECT_EQ(answers.questions.front(), "檔案“a.jpg”已經存在。您要覆寫它嗎?");
    }
}

TEST_F(OutputRules, ReadOnlySourceIsAskedAboutOnlyWhenReadOnly)
{
    const std::string plain = dir_.file("plain.jpg"), locked = dir_.file("locked.jpg"),
                      locked2 = dir_.file("locked2.jpg");
    for (const std::string& path : {plain, locked, locked2})
        Touch(path);
    files::SetReadOnly(locked, true);
    files::SetReadOnly(locked2, true);
    {
        Answers answers({kNo});
        EXPECT_TRUE(CheckReadOnlySource(options_, plain, nullptr, IDS_READ_ONLY_FILE, IDS_READ_ONLY_CAPTION));
        EXPECT_FALSE(CheckReadOnlySource(options_, locked, nullptr, IDS_READ_ONLY_FILE, IDS_READ_ONLY_CAPTION));
        EXPECT_EQ(answers.questions, (std::vector<std::string>{"“locked.jpg”是唯讀檔案。\n您確實要替換它嗎?"}));
    }
    {
        Answers answers({kYesToAll});
        EXPECT_TRUE(CheckReadOnlySource(options_, locked, nullptr, IDS_READ_ONLY_FILE, IDS_READ_ONLY_CAPTION));
        EXPECT_TRUE(CheckReadOnlySource(options_, locked2, nullptr, IDS_READ_ONLY_FILE, IDS_READ_ONLY_CAPTION));
        EXPECT_EQ(answers.questions.size(), 1u);
    }
}

TEST_F(OutputRules, RelativeOutputFolderIsTakenFromTheCurrentFolder)
{
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    EXPECT_EQ(MakeOutputFolderAbsolute("out"), dir_.file("out"));
    EXPECT_EQ(MakeOutputFolderAbsolute("out/../sub"), dir_.file("sub"));
    EXPECT_EQ(MakeOutputFolderAbsolute("/abs/out"), "/abs/out");
    ASSERT_EQ(chdir(here), 0);
}

// ---- The dialog ----

class PlainJob : public BatchJob {
public:
    PlainJob() : BatchJob(nullptr, &lists[0], &lists[1], &lists[2], "") {}
    std::list<std::string> lists[3];
};

class OptionsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        RegDeleteTree(HKEY_CURRENT_USER, kKeyPath);
    }
    testsupport::TempDir dir_{"batch-options"};
    PlainJob job_;
    BatchOutputOptions options_;
};

TEST_F(OptionsDialog, ModesEnableTheirControlsAndOkTakesTheValues)
{
    options_.FileOutput = BatchOutputOptions::kReplaceSource;
    CBatchResizeOptionsDialog dialog(job_, options_, kKeyPath, nullptr);
    dialog.OnInitDialog();
    EXPECT_FALSE(dialog.Item(4021)->isEnabled());
    EXPECT_FALSE(dialog.Item(4482)->isEnabled());
    qobject_cast<QAbstractButton*>(dialog.Item(4465))->click();
    EXPECT_TRUE(dialog.Item(4021)->isEnabled());
    EXPECT_FALSE(dialog.Item(4482)->isEnabled());
    qobject_cast<QComboBox*>(dialog.Item(4021))->setCurrentIndex(3);
    CheckDlgButton(&dialog, 4441, BST_CHECKED);
    CheckDlgButton(&dialog, 4458, BST_CHECKED);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(options_.FileOutput, BatchOutputOptions::kRenameBeside);
    EXPECT_EQ(options_.Overwrite, BatchOutputOptions::kRename);
    EXPECT_EQ(options_.SaveLastModified, 1);
    EXPECT_EQ(options_.AutoClose, 1);
}

// A folder mode with an empty folder keeps the dialog open; a good folder goes to the top of
// the shared history, which the next dialog shows first.
TEST_F(OptionsDialog, FolderModeChecksTheFolderAndKeepsTheHistory)
{
    {
        CBatchResizeOptionsDialog dialog(job_, options_, kKeyPath, nullptr);
        dialog.OnInitDialog();
        qobject_cast<QAbstractButton*>(dialog.Item(4077))->click();
        qobject_cast<QComboBox*>(dialog.Item(4482))->setEditText(QString());
        MessageBoxes boxes;
        dialog.OnOK();
        EXPECT_NE(dialog.result(), IDOK);
        EXPECT_EQ(boxes.texts, (std::vector<std::string>{BatchString(IDS_OUTPUT_FOLDER_EMPTY)}));
        qobject_cast<QComboBox*>(dialog.Item(4482))->setEditText(QString::fromStdString(dir_.path()));
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), IDOK);
        EXPECT_EQ(options_.OutputFolder, dir_.path());
    }
    options_.OutputFolder = "/elsewhere";
    CBatchResizeOptionsDialog again(job_, options_, kKeyPath, nullptr);
    again.OnInitDialog();
    EXPECT_EQ(qobject_cast<QComboBox*>(again.Item(4482))->currentText().toStdString(), dir_.path());
}

} // namespace
