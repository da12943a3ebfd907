// The rename run over real files in a private folder, judged by ls and sha256sum: exchanged
// names, a file renamed to its own name, collision suffixes in groups and against files outside
// the job, refusals before any file is touched, and the way back after a cancel or a failure
// injected in either pass.

#include "batch/BatchResources.h"
#include "batch/rename/RenameJob.h"
#include "batch/tests/BatchTestSupport.h"

#include "model/VirtualFolder.h"
#include "model/testing/TestContext.h"
#include "platform/files/Paths.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QAbstractButton>
#include <QCheckBox>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

using batchtest::MessageBoxes;

// Fails the rename of the given call (1-based), once, as a folder that refuses would.
class FailingRenameJob : public RenameJob {
public:
    using RenameJob::RenameJob;
    bool RenameItem(HWND owner, int position, const std::string& name, bool ontoPlaceholder) override
    {
        if (++calls == failAt)
            return false;
        return RenameJob::RenameItem(owner, position, name, ontoPlaceholder);
    }
    int calls = 0;
    int failAt = 0;
};

class RenameRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        // The question boxes of the run: OK (optionally ticking the box) or Cancel, counted.
        SetDialogShownHook([this](HWND dialog) {
            QWidget* box = WidgetFromHandle(dialog);
            questions.push_back(GetDlgItemText(box, 31001));
            const bool yes = answers.empty() || answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            if (tickBox)
                qobject_cast<QAbstractButton*>(GetDlgItem(box, 31002))->click();
            qobject_cast<QAbstractButton*>(GetDlgItem(box, yes ? IDOK : IDCANCEL))->click();
        });
    }
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        items_ = CDirRefTable();
    }

    // A file with its own content, taken into the job's items (in call order).
    void Make(const std::string& name, bool item = true)
    {
        std::ofstream(dir_.file(name)) << "content of " << name;
        if (item)
            items_.Add(context_.GetEntry(dir_.file(name)));
    }
    // name -> sha256 of every file in the folder, as the tools see them (one run of each).
    static std::map<std::string, std::string> Listing(const testsupport::TempDir& folder)
    {
        std::vector<std::string> sums = {"sha256sum"};
        std::istringstream names(testsupport::RunToolAnswer({"ls", "-A", folder.path()}).output);
        for (std::string name; std::getline(names, name);)
            sums.push_back(folder.file(name));
        std::map<std::string, std::string> out;
        std::istringstream lines(testsupport::RunToolAnswer(sums).output);
        for (std::string line; std::getline(lines, line);)
            if (line.size() > 66)
                out[std::string(files::FileName(line.substr(66)))] = line.substr(0, 64);
        return out;
    }
    std::map<std::string, std::string> Listing() const { return Listing(dir_); }
    std::string Hash(const std::string& name) const
    {
        return testsupport::RunToolAnswer({"sha256sum", dir_.file(name)}).output.substr(0, 64);
    }
    template <class Job = RenameJob> std::unique_ptr<Job> MakeJob(const std::string& tpl, int start = 1)
    {
        auto job = std::make_unique<Job>(nullptr, &modified_, &created_, &deleted_, "");
        job->Context = &context_;
        job->SetSelection(&items_);
        job->Template = tpl;
        job->StartIndex = start;
        return job;
    }
    static bool GoOn(void*) { return true; }
    bool ListsEmpty() const { return modified_.empty() && created_.empty() && deleted_.empty(); }

    modeltest::TestPlugIns plugIns_;
    modeltest::FolderModelScope scope_{&plugIns_};
    modeltest::TestDataManagerContext context_;
    testsupport::TempDir dir_{"rename-run"};
    CDirRefTable items_;
    std::list<std::string> modified_, created_, deleted_;
    std::vector<std::string> questions;
    std::vector<bool> answers;
    bool tickBox = false;
};

TEST_F(RenameRunTest, TwoFilesExchangeTheirNames)
{
    Make("2.jpg");
    Make("1.jpg");
    const std::string one = Hash("1.jpg"), two = Hash("2.jpg");
    auto job = MakeJob("#");
    EXPECT_EQ(job->Execute(nullptr, GoOn, nullptr), RenameJob::kRenamed);
    EXPECT_EQ(Listing(), (std::map<std::string, std::string>{{"1.jpg", two}, {"2.jpg", one}}));
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(items_[0]->GetPath(), dir_.file("1.jpg")) << "the entry follows its file";
    // Both paths hold a file again: neither is reported gone (that would drop the newcomer's
    // catalogue record), both are reported new, with their folder.
    EXPECT_TRUE(deleted_.empty());
    EXPECT_EQ(std::set<std::string>(created_.begin(), created_.end()),
              (std::set<std::string>{dir_.file("1.jpg"), dir_.file("2.jpg")}));
    EXPECT_TRUE(modified_.empty());
}

TEST_F(RenameRunTest, ARenameReportsTheOldPathGoneAndTheNewOneMade)
{
    Make("a.jpg");
    Make("b.jpg");
    auto job = MakeJob("c#");
    EXPECT_EQ(job->Execute(nullptr, GoOn, nullptr), RenameJob::kRenamed);
    EXPECT_EQ(std::set<std::string>(deleted_.begin(), deleted_.end()),
              (std::set<std::string>{dir_.file("a.jpg"), dir_.file("b.jpg")}));
    EXPECT_EQ(std::set<std::string>(created_.begin(), created_.end()),
              (std::set<std::string>{dir_.file("c1.jpg"), dir_.file("c2.jpg")}));
    EXPECT_TRUE(modified_.empty());
}

TEST_F(RenameRunTest, ARenameToItsOwnNameAsksNothingAndReportsNothing)
{
    Make("IMG_0012.JPG");
    Make("IMG_0013.JPG");
    const auto before = Listing();
    auto job = MakeJob("IMG_####", 12);
    EXPECT_EQ(job->Execute(nullptr, GoOn, nullptr), RenameJob::kRenamed);
    EXPECT_EQ(Listing(), before);
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(ListsEmpty());
}

struct GroupCase {
    int files;
    std::vector<std::string> outside;  // files of the folder that are not in the job
    std::vector<std::string> expected; // the new names, in item order
    int questions;
};

TEST_F(RenameRunTest, CollidingNamesGetNumberedSuffixes)
{
    const GroupCase cases[] = {
        {5, {}, {"a_1.jpg", "a_2.jpg", "a_3.jpg", "a_4.jpg", "a_5.jpg"}, 1},
        {12,
         {},
         {"a_01.jpg", "a_02.jpg", "a_03.jpg", "a_04.jpg", "a_05.jpg", "a_06.jpg", "a_07.jpg", "a_08.jpg", "a_09.jpg",
          "a_10.jpg", "a_11.jpg", "a_12.jpg"},
         1},
        {1, {"a.jpg"}, {"a_1.jpg"}, 1},
        {1, {"a.jpg", "a_1.jpg"}, {"a_2.jpg"}, 1},
        {2, {"a_1.jpg"}, {"a_1_1.jpg", "a_2.jpg"}, 1},
    };
    for (const GroupCase& c : cases) {
        testsupport::TempDir folder("rename-group");
        items_ = CDirRefTable();
        questions.clear();
        for (int i = 0; i < c.files; ++i) {
            const std::string path = folder.file("p" + std::to_string(i) + ".jpg");
            std::ofstream(path) << "picture " << i;
            items_.Add(context_.GetEntry(path));
        }
        for (const std::string& name : c.outside)
            std::ofstream(folder.file(name)) << "outside";
        const std::map<std::string, std::string> before = Listing(folder);
        auto job = MakeJob("a");
        SCOPED_TRACE(testing::Message() << c.files << " files, " << c.outside.size() << " outside");
        ASSERT_EQ(job->Execute(nullptr, GoOn, nullptr), RenameJob::kRenamed);
        std::map<std::string, std::string> expected;
        for (const std::string& name : c.outside)
            expected[name] = before.at(name);
        for (int i = 0; i < c.files; ++i) {
            EXPECT_EQ(items_[i]->GetPath(), folder.file(c.expected[static_cast<std::size_t>(i)]));
            expected[c.expected[static_cast<std::size_t>(i)]] = before.at("p" + std::to_string(i) + ".jpg");
        }
        EXPECT_EQ(Listing(folder), expected);
        EXPECT_EQ(static_cast<int>(questions.size()), c.questions) << "one collision box per run";
        modified_.clear(), created_.clear(), deleted_.clear();
    }
}

// Refusals come before the first rename: nothing on disk changes and nothing is reported.
TEST_F(RenameRunTest, RefusalsTouchNoFile)
{
    const struct {
        const char* what;
        std::function<void(RenameJob&)> set;
        std::vector<bool> answers;
        int code;
        int boxes; // message boxes
    } cases[] = {
        {"a replacement brings in ':'",
         [](RenameJob& j) { j.UseSearchAndReplace = 1, j.SearchFor = "n", j.ReplaceWith = ":"; },
         {},
         RenameJob::kForbiddenCharacter,
         1},
        {"the extension warning declined",
         [](RenameJob& j) { j.Template = "n#.png"; },
         {false},
         RenameJob::kExtensionDeclined,
         0},
        {"the collision box declined",
         [](RenameJob& j) { j.Template = "same"; },
         {false},
         RenameJob::kCollisionsDeclined,
         0},
        {"a name over NAME_MAX bytes",
         [](RenameJob& j) { j.Template = std::string(252, 'x') + "#"; },
         {},
         RenameJob::kPathTooLong,
         1},
    };
    Make("n1.jpg");
    Make("n2.jpg");
    const auto before = Listing();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answers = c.answers;
        MessageBoxes boxes;
        auto job = MakeJob("n#");
        c.set(*job);
        EXPECT_EQ(job->Execute(nullptr, GoOn, nullptr), c.code);
        EXPECT_EQ(Listing(), before);
        EXPECT_EQ(static_cast<int>(boxes.texts.size()), c.boxes);
        EXPECT_TRUE(ListsEmpty());
    }
}

// The warning comes once per run, never with the setting on, and not for a change of case.
TEST_F(RenameRunTest, TheExtensionWarningComesOncePerRun)
{
    Make("a.JPG");
    Make("b.JPG");
    Make("c.JPG");
    const struct {
        const char* what;
        const char* tpl;
        int caseMode;
        int noWarn;
        int questions;
    } cases[] = {
        {"only the case changes", "z#", RenameJob::kExtensionLower, 0, 0},
        {"png for three files", "x#.png", 0, 0, 1},
        {"with the setting on", "y#.gif", 0, 1, 0},
    };
    for (const auto& c : cases) {
        questions.clear();
        auto job = MakeJob(c.tpl);
        job->FileNameCase = c.caseMode;
        job->NoWarnAboutExtensionChange = c.noWarn;
        EXPECT_EQ(job->Execute(nullptr, GoOn, nullptr), RenameJob::kRenamed) << c.what;
        EXPECT_EQ(static_cast<int>(questions.size()), c.questions) << c.what;
    }
    EXPECT_TRUE(files::Exists(dir_.file("y3.gif")));
}

// Ticking the box of the collision question keeps it off for good.
TEST_F(RenameRunTest, TickingTheCollisionBoxSetsTheSetting)
{
    Make("p.jpg");
    Make("q.jpg");
    tickBox = true;
    auto job = MakeJob("same");
    EXPECT_EQ(job->Execute(nullptr, GoOn, nullptr), RenameJob::kRenamed);
    EXPECT_EQ(job->AutoResolveConflicts, 1);
}

struct BackCase {
    const char* what;
    int failAt;   // the failing rename call, 0 for none
    int cancelAt; // the step that answers cancel, 0 for none
    int code;
};

// Four files whose new names are each other's: item 0 takes the old name of item 1, so the way
// back must park the items before giving the old names back.
TEST_F(RenameRunTest, CancelOrAFailureInEitherPassPutsEveryNameBack)
{
    const BackCase cases[] = {
        {"failure in the first pass", 3, 0, RenameJob::kRenameFailed},
        {"failure in the second pass", 4 + 3, 0, RenameJob::kRenameFailed},
        {"cancel in the first pass", 0, 2, RenameJob::kCancelled},
        {"cancel in the second pass", 0, 4 + 3, RenameJob::kCancelled},
    };
    for (const char* name : {"2.jpg", "1.jpg", "3.jpg", "4.jpg"})
        Make(name);
    const auto before = Listing();
    for (const BackCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto job = MakeJob<FailingRenameJob>("#", 1); // 2->1, 1->2, 3->3, 4->4
        job->failAt = c.failAt;
        int steps = 0;
        struct Counter {
            int* steps;
            int cancelAt;
        } counter{&steps, c.cancelAt};
        EXPECT_EQ(job->Execute(
                      nullptr,
                      [](void* data) {
                          auto* k = static_cast<Counter*>(data);
                          return ++*k->steps != k->cancelAt;
                      },
                      &counter),
                  c.code);
        EXPECT_EQ(Listing(), before);
        EXPECT_TRUE(ListsEmpty());
        for (int i = 0; i < items_.GetCount(); ++i)
            EXPECT_TRUE(files::Exists(items_[i]->GetPath())) << items_[i]->GetPath();
    }
}

// A name that another program takes between the check and the rename is never replaced: the
// item takes the next suffix.
TEST_F(RenameRunTest, ANameTakenJustBeforeTheRenameIsKept)
{
    Make("p.jpg");
    class RacingJob : public RenameJob {
    public:
        using RenameJob::RenameJob;
        bool RenameItem(HWND owner, int position, const std::string& name, bool ontoPlaceholder) override
        {
            if (!ontoPlaceholder && name == "a.jpg")
                std::ofstream(folder + "/a.jpg") << "arrived";
            return RenameJob::RenameItem(owner, position, name, ontoPlaceholder);
        }
        std::string folder;
    };
    auto job = MakeJob<RacingJob>("a");
    job->folder = dir_.path();
    const std::string picture = Hash("p.jpg");
    EXPECT_EQ(job->Execute(nullptr, GoOn, nullptr), RenameJob::kRenamed);
    EXPECT_EQ(Listing().at("a_1.jpg"), picture);
    EXPECT_EQ(Listing().at("a.jpg"),
              testsupport::RunToolAnswer({"sha256sum", dir_.file("a.jpg")}).output.substr(0, 64));
    std::ifstream arrived(dir_.file("a.jpg"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(arrived), {}), "arrived");
    EXPECT_EQ(questions.size(), 1u);
}

// A folder is renamed like a file, through a placeholder folder.
TEST_F(RenameRunTest, FoldersTakeNewNamesToo)
{
    ASSERT_EQ(files::CreateFolder(dir_.file("Trip")), ERROR_SUCCESS);
    std::ofstream(dir_.file("Trip/inside.jpg")) << "x";
    items_.Add(context_.GetEntry(dir_.file("Trip")));
    Make("b.jpg");
    auto job = MakeJob("Day_##");
    EXPECT_EQ(job->Execute(nullptr, GoOn, nullptr), RenameJob::kRenamed);
    EXPECT_TRUE(files::Exists(dir_.file("Day_01/inside.jpg")));
    EXPECT_TRUE(files::Exists(dir_.file("Day_02.jpg")));
    EXPECT_EQ(Listing().size(), 2u) << "no placeholder is left";
}

} // namespace
