// The create-archive command: its names, passwords, ratio and log rules, and whole runs
// through the archive manager over libarchive, checked with the archive tools.

#include "plugins/CX_Packer/PackerJob.h"
#include "plugins/CX_Packer/PackerNames.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace packer;

TEST(PackerNames, CommonFolderAndRelativeNames)
{
    const std::vector<std::string> two = {"/A/B/x.jpg", "/A/C/y.jpg"};
    EXPECT_EQ(CommonFolder(two), "/A/");
    EXPECT_EQ(RelativeName(two[0], "/A/"), "B/x.jpg");
    EXPECT_EQ(RelativeName(two[1], "/A/"), "C/y.jpg");
    EXPECT_EQ(CommonFolder({"/A/B/x.jpg"}), "/A/B/");
    // A common text inside a name is cut back to its folder.
    EXPECT_EQ(CommonFolder({"/A/img1.jpg", "/A/img2.jpg"}), "/A/");
}

TEST(PackerNames, DefaultArchiveNames)
{
    struct Case {
        std::vector<Selected> selection;
        const char* name;
    } cases[] = {
        {{{"/Trip/a.jpg"}, {"/Trip/b.jpg"}}, "/Trip/Trip.zip"},
        {{{"/A/B/x.jpg"}, {"/A/C/y.jpg"}}, "/A/A.zip"},
        {{{"/a.jpg"}, {"/b.jpg"}}, "/archive.zip"},
        {{{"/Trip/img_001.jpg"}, {"/Trip/img_002.jpg"}}, "/Trip/img_00.zip"},
        {{{"/Trip/photo.jpg"}}, "/Trip/photo.zip"},
        {{{"/Trip/README"}}, "/Trip/README.zip"},
        {{{"/Trip/2004.06", true}}, "/Trip/2004.06.zip"},
        {{{"/Trip/v1.0/a", false}}, "/Trip/v1.0/a.zip"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultArchiveName(c.selection, ".zip"), c.name) << c.selection[0].path;
}

TEST(PackerNames, UniqueNamesAvoidTheSelectedFiles)
{
    std::set<std::string> files;
    auto exists = [&](const std::string& path) { return files.count(path) > 0; };
    const std::vector<Selected> selection = {{"/p/photo.zip"}, {"/p/a.jpg"}};
    EXPECT_EQ(MakeUniqueArchiveName("/p/other.zip", selection, exists), "/p/other.zip");
    EXPECT_EQ(MakeUniqueArchiveName("/p/PHOTO.zip", selection, exists), "/p/PHOTO[1].zip");
    files.insert("/p/photo[1].zip");
    EXPECT_EQ(MakeUniqueArchiveName("/p/photo.zip", selection, exists), "/p/photo[2].zip");
    // A counter already there goes on from its number.
    const std::vector<Selected> counted = {{"/p/photo[4].zip"}};
    EXPECT_EQ(MakeUniqueArchiveName("/p/photo[4].zip", counted, exists), "/p/photo[5].zip");
}

TEST(PackerNames, WeakPasswords)
{
    struct Case {
        const char* password;
        bool weak;
    } cases[] = {{"abcdefgh", true}, {"abcdefg1", false}, {"ABCDEFGH", true}, {"12345678", true},
                 {"abc", true},      {"Abcdefgh", false}, {"密碼密碼密碼密碼", false}, {"aé1xyzwv", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsWeakPassword(c.password), c.weak) << c.password;
}

TEST(PackerNames, RatioAndLog)
{
    EXPECT_EQ(CompressionRatio(1000 * 1024, 250 * 1024), 75);
    EXPECT_EQ(CompressionRatio(0, 0), 0);
    EXPECT_EQ(CompressionRatio(3, 2), 34); // 100 - 66.6 truncated
    Log log;
    for (int i = 0; i < 2000; ++i)
        log.Append("line " + std::to_string(i) + " of the packing log\r\n");
    EXPECT_LE(log.Text().size(), Log::kLimit + 64);
    EXPECT_EQ(log.Text().rfind("...\r\nline ", 0), 0u);
    EXPECT_NE(log.Text().find("line 1999 of"), std::string::npos);
}

// The worker's user, answering as the test says.
class ScriptedUi : public PackerUi {
public:
    void Log(const std::string& text) override { log += text; }
    void Progress(int, int) override {}
    bool AskContinue(const std::string& path) override
    {
        asked.push_back(path);
        return goOn;
    }
    bool RetypePassword(std::string* password) override { return false; }
    bool AskArchivePassword(std::string* password) override { return false; }
    void NoFiles() override { noFiles = true; }

    std::string log;
    std::vector<std::string> asked;
    bool goOn = true;
    bool noFiles = false;
};

class PackerRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_ARCHIVE_MODULE});
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(LVX_FAMILY_ARCHIVE);
        Table<AM_PlugIn> archives;
        manager_->GetArchivePlugIns(archives);
        ASSERT_EQ(archives.GetCount(), 1);
        plugIn_ = archives[0];
        Write("Trip/a.jpg", std::string(4000, 'a'));
        Write("Trip/b.jpg", "bbb");
        Write("Trip/.hidden", "h");
        Write("Trip/Day2/c.jpg", "ccc");
    }

    void Write(const std::string& name, const std::string& bytes)
    {
        fs::create_directories(fs::path(root_.file(name)).parent_path());
        std::ofstream(root_.file(name), std::ios::binary) << bytes;
    }

    PackerRequest Request(const std::string& archive, std::vector<Selected> selection, DWORD format)
    {
        PackerRequest request;
        request.selection = std::move(selection);
        request.archivePath = archive;
        request.plugIn = plugIn_;
        request.formatCode = format;
        request.result = &result_;
        return request;
    }

    // The members as bsdtar lists them, in the archive's order.
    std::string Listing(const std::string& archive)
    {
        return testsupport::RunToolAnswer({"bsdtar", "-tf", archive}).output;
    }
    std::set<std::string> Members(const std::string& archive)
    {
        std::set<std::string> members;
        std::istringstream lines(Listing(archive));
        for (std::string line; std::getline(lines, line);)
            members.insert(line);
        return members;
    }

    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir root_;
    std::unique_ptr<PlugInManager> manager_;
    AM_PlugIn* plugIn_ = nullptr;
    int32_t result_ = 0;
};

constexpr DWORD kZip = LVX_FORMAT_CODE('Z', 'I', 'P', 0);
constexpr DWORD k7z = LVX_FORMAT_CODE('7', 'Z', 0, 0);

TEST_F(PackerRuns, PacksAFolderWithItsOptionsAndDeletesOnlyAfterClosing)
{
    const std::string archive = root_.file("Trip.zip");
    PackerRequest request = Request(archive, {{root_.file("Trip"), true}}, kZip);
    request.includeHidden = false;
    request.includeSubfolders = true;
    request.deleteSources = true;
    ScriptedUi ui;
    PackerJob job(std::move(request), ui);
    ASSERT_TRUE(job.Run()) << ui.log;
    EXPECT_EQ(result_ & 1, 1);
    EXPECT_EQ(testsupport::RunToolAnswer({"unzip", "-tq", archive}).status, 0);
    EXPECT_EQ(Listing(archive), "Trip/\nTrip/Day2/\nTrip/Day2/c.jpg\nTrip/a.jpg\nTrip/b.jpg\n");
    EXPECT_NE(ui.log.find("Trip.zip 已經完成"), std::string::npos) << ui.log;
    // The listed files and the emptied folders are gone; the hidden file keeps its folder.
    EXPECT_FALSE(fs::exists(root_.file("Trip/a.jpg")));
    EXPECT_FALSE(fs::exists(root_.file("Trip/Day2")));
    EXPECT_TRUE(fs::exists(root_.file("Trip/.hidden")));
}

TEST_F(PackerRuns, WithoutSubfoldersAndInto7z)
{
    const std::string archive = root_.file("out.7z");
    PackerRequest request = Request(archive, {{root_.file("Trip"), true}}, k7z);
    ScriptedUi ui;
    PackerJob job(std::move(request), ui);
    ASSERT_TRUE(job.Run()) << ui.log;
    EXPECT_EQ(testsupport::RunToolAnswer({"7z", "t", "-bd", archive}).status, 0);
    EXPECT_EQ(Members(archive), (std::set<std::string>{"Trip/", "Trip/.hidden", "Trip/a.jpg", "Trip/b.jpg"}));
    EXPECT_TRUE(fs::exists(root_.file("Trip/a.jpg")));
}

TEST_F(PackerRuns, PasswordProtectedArchiveTestsWithItsPassword)
{
    const std::string archive = root_.file("locked.zip");
    PackerRequest request = Request(archive, {{root_.file("Trip/a.jpg")}, {root_.file("Trip/b.jpg")}}, kZip);
    request.usePassword = true;
    request.password = "Trip-2004-June";
    ScriptedUi ui;
    PackerJob job(std::move(request), ui);
    ASSERT_TRUE(job.Run()) << ui.log;
    EXPECT_EQ(testsupport::RunToolAnswer({"7z", "t", "-bd", "-pTrip-2004-June", archive}).status, 0);
    EXPECT_NE(testsupport::RunToolAnswer({"7z", "t", "-bd", "-pother", archive}).status, 0);
    EXPECT_EQ(Listing(archive), "a.jpg\nb.jpg\n");
}

// Overwriting an archive that is not there is no failure; an existing one is replaced whole.
TEST_F(PackerRuns, OverwriteWithAndWithoutAnArchiveThere)
{
    const std::string archive = root_.file("new.zip");
    for (int round = 0; round < 2; ++round) {
        PackerRequest request = Request(archive, {{root_.file("Trip/b.jpg")}}, kZip);
        request.overwrite = true;
        ScriptedUi ui;
        PackerJob job(std::move(request), ui);
        ASSERT_TRUE(job.Run()) << ui.log;
        EXPECT_EQ(Listing(archive), "b.jpg\n");
    }
    // Adding (not overwriting) keeps what the archive held.
    PackerRequest request = Request(archive, {{root_.file("Trip/a.jpg")}}, kZip);
    ScriptedUi ui;
    PackerJob job(std::move(request), ui);
    ASSERT_TRUE(job.Run()) << ui.log;
    EXPECT_EQ(Listing(archive), "b.jpg\na.jpg\n");
}

TEST_F(PackerRuns, AFailedRunLeavesNoNewArchiveAndKeepsTheSources)
{
    const std::string archive = root_.file("broken.zip");
    // A file that vanishes between gathering and adding fails the adding.
    ScriptedUi ui;
    PackerRequest request = Request(archive, {{root_.file("Trip/a.jpg")}, {root_.file("Trip/b.jpg")}}, kZip);
    request.deleteSources = true;
    struct Vanishing : ScriptedUi {
        std::string path;
        void Log(const std::string& text) override
        {
            ScriptedUi::Log(text);
            if (text == "\r\n")
                fs::remove(path);
        }
    } vanishing;
    vanishing.path = root_.file("Trip/b.jpg");
    PackerJob job(std::move(request), vanishing);
    EXPECT_FALSE(job.Run());
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_TRUE(fs::exists(root_.file("Trip/a.jpg")));
    EXPECT_EQ(result_ & 1, 0);
    EXPECT_NE(vanishing.log.find("發生一個錯誤"), std::string::npos);

    // A missing selected file asks; No cancels the run before any archive is made.
    ScriptedUi no;
    no.goOn = false;
    PackerJob asked(Request(archive, {{root_.file("Trip/gone.jpg")}, {root_.file("Trip/a.jpg")}}, kZip), no);
    EXPECT_FALSE(asked.Run());
    EXPECT_EQ(no.asked, std::vector<std::string>{root_.file("Trip/gone.jpg")});
    EXPECT_FALSE(fs::exists(archive));

    // Nothing to add: the user is told, and no archive is made.
    ScriptedUi empty;
    PackerRequest hiddenOnly = Request(archive, {{root_.file("Trip/.hidden")}}, kZip);
    hiddenOnly.includeHidden = false;
    PackerJob nothing(std::move(hiddenOnly), empty);
    EXPECT_FALSE(nothing.Run());
    EXPECT_TRUE(empty.noFiles);
    EXPECT_FALSE(fs::exists(archive));
}

// The files are all in the archive's temporary file, but completing the archive fails (its
// name is taken by a folder by then): the sources stay, and the run reports the failure.
TEST_F(PackerRuns, AFailingCloseAfterASuccessfulAddKeepsTheSources)
{
    const std::string archive = root_.file("late.zip");
    struct TakenAtClose : ScriptedUi {
        std::string archive;
        bool closing = false;
        // Adding two files reports ranges of 2; completing the archive starts at 0 of 1.
        void Progress(int position, int range) override
        {
            if (position == 0 && range == 1 && !closing) {
                closing = true;
                fs::create_directories(archive + "/kept");
            }
        }
    } ui;
    ui.archive = archive;
    PackerRequest request = Request(archive, {{root_.file("Trip/a.jpg")}, {root_.file("Trip/b.jpg")}}, kZip);
    request.deleteSources = true;
    PackerJob job(std::move(request), ui);
    EXPECT_FALSE(job.Run());
    EXPECT_TRUE(ui.closing) << "the add succeeded and the close was reached";
    EXPECT_TRUE(fs::exists(root_.file("Trip/a.jpg")));
    EXPECT_TRUE(fs::exists(root_.file("Trip/b.jpg")));
    EXPECT_EQ(result_ & 1, 0);
    EXPECT_NE(ui.log.find("發生一個錯誤"), std::string::npos) << ui.log;
    EXPECT_EQ(ui.log.find("已經完成"), std::string::npos) << ui.log;
    // Nothing of the unfinished archive is left beside it.
    for (const auto& item : fs::directory_iterator(root_.path()))
        EXPECT_TRUE(item.path().filename() == "Trip" || item.path().filename() == "late.zip") << item.path();
}

} // namespace
