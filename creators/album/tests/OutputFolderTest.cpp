#include "creators/album/DirDialog.h"
#include "creators/album/PathAnalyzer.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/files/Volumes.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace output_folder_test {

namespace {

// The code a probe raises; 0 when it raises nothing.
int RaisedCode(const std::function<void()>& probe)
{
    try {
        probe();
    } catch (const CPathAnalyzerException& e) {
        return e.GetCode();
    }
    return 0;
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    files::ListFolder(folder, &names);
    return names;
}

class OutputFolder : public ::testing::Test {
protected:
    void SetUp() override { files::CreateFolders(dir_.file("out")); }

    testsupport::TempDir dir_{"lumvex-output-folder"};
    std::string out_ = dir_.file("out") + "/";
};

TEST_F(OutputFolder, AFileAndItsFolderProbeTheSameFolder)
{
    for (const std::string& path : {out_ + "movie.swf", out_, dir_.file("out/sub/../movie.swf")}) {
        CPathAnalyzer analyzer(path.c_str(), true);
        EXPECT_EQ(analyzer.GetPath(), out_) << path;
        EXPECT_TRUE(analyzer.IsWritable()) << path;
    }
    EXPECT_EQ(AddBackslash("/a/b"), "/a/b/");
    EXPECT_EQ(AddBackslash("/a/b/"), "/a/b/");
    EXPECT_TRUE(Names(out_).empty()); // the probe file went again
}

// A folder in which no file can be made: /proc refuses root too; a folder without write
// permission refuses everyone else.
TEST_F(OutputFolder, AFolderThatTakesNoFileGivesCode2)
{
    std::vector<std::string> folders{"/proc/self/"};
    if (geteuid() != 0) {
        chmod(out_.c_str(), 0555);
        folders.push_back(out_);
    }
    for (const std::string& folder : folders) {
        EXPECT_EQ(RaisedCode([&] { CPathAnalyzer(folder.c_str(), true); }), CPathAnalyzer::kNotWritable) << folder;
        CPathAnalyzer quiet(folder.c_str(), false);
        EXPECT_FALSE(quiet.IsWritable()) << folder;
        EXPECT_TRUE(quiet.IsFolder()) << folder;
    }
    chmod(out_.c_str(), 0755);
}

TEST_F(OutputFolder, AMissingFolderGivesCode3BeforeAnyProbe)
{
    const std::string file = dir_.file("plain");
    std::ofstream(file) << "a file where a folder should be";
    for (const std::string& path : {dir_.file("missing/movie.swf"), file + "/movie.swf", dir_.file("missing/")}) {
        EXPECT_EQ(RaisedCode([&] { CPathAnalyzer(path.c_str(), true); }), CPathAnalyzer::kNoFolder) << path;
        CPathAnalyzer quiet(path.c_str(), false);
        EXPECT_FALSE(quiet.IsWritable());
        EXPECT_EQ(RaisedCode([&] { quiet.HasFreeSpace(1); }), 0);
        quiet.SetRaise(true);
        EXPECT_EQ(RaisedCode([&] { quiet.HasFreeSpace(1); }), CPathAnalyzer::kNoFolder);
    }
    EXPECT_FALSE(files::Exists(dir_.file("missing")));
}

// A file of the probe's old fixed name is the user's: the probe leaves it as it was.
TEST_F(OutputFolder, TheUsersTestTstIsLeftAlone)
{
    const std::string kept = out_ + "Test.tst";
    std::ofstream(kept) << "the user's own notes";
    chmod(kept.c_str(), 0444);
    files::FileFacts before;
    ASSERT_EQ(files::GetFileFacts(kept, &before), ERROR_SUCCESS);
    CPathAnalyzer analyzer(out_.c_str(), true);
    EXPECT_TRUE(analyzer.IsWritable());
    files::FileFacts after;
    ASSERT_EQ(files::GetFileFacts(kept, &after), ERROR_SUCCESS);
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.size, before.size);
    EXPECT_EQ(Names(out_), std::vector<std::string>{"Test.tst"});
}

// /proc never has a free byte, so "exactly as many as are free" holds still there.
TEST_F(OutputFolder, FreeSpaceMustExceedWhatIsAsked)
{
    std::uint64_t procFree = 1;
    ASSERT_EQ(files::GetDiskSpace("/proc/self/", &procFree, nullptr), ERROR_SUCCESS);
    CPathAnalyzer proc("/proc/self/", false);
    proc.SetRaise(true);
    bool answer = true;
    EXPECT_EQ(RaisedCode([&] { answer = proc.HasFreeSpace(procFree); }), 0);
    EXPECT_FALSE(answer);
    EXPECT_EQ(RaisedCode([&] { proc.HasFreeSpace(procFree + 1); }), CPathAnalyzer::kNoFreeSpace);

    CPathAnalyzer out(out_.c_str(), true);
    EXPECT_TRUE(out.HasFreeSpace(1));
    EXPECT_EQ(RaisedCode([&] { out.HasFreeSpace(UINT64_MAX); }), CPathAnalyzer::kNoFreeSpace);
    out.SetRaise(false);
    EXPECT_FALSE(out.HasFreeSpace(UINT64_MAX));
}

TEST_F(OutputFolder, FileSizes)
{
    std::ofstream(out_ + "seven") << "1234567";
    EXPECT_EQ(FileSizeOf((out_ + "seven").c_str()), 7);
    EXPECT_EQ(FileSizeOf((out_ + "none").c_str()), 0);
}

class OutputFolderUi : public OutputFolder {
protected:
    void SetUp() override
    {
        OutputFolder::SetUp();
        uitest::TestApplication();
    }
    void TearDown() override { SetMessageBoxHook(nullptr); }
};

TEST_F(OutputFolderUi, EachCodeHasItsMessage)
{
    std::vector<std::string> shown;
    SetMessageBoxHook([&](QMessageBox& box) {
        shown.push_back(box.text().toStdString());
        return IDOK;
    });
    for (int code : {1, 2, 3, -1, 0})
        ReportPathError(code);
    EXPECT_EQ(shown, (std::vector<std::string>{"磁碟空間不足，無法完成作業。", "寫入目標檔案時發生錯誤：拒絕寫入。",
                                               "路徑或檔案名稱無效，或拒絕存取。", "檔案作業期間發生未預期的錯誤。",
                                               "檔案作業期間發生未預期的錯誤。"}));
}

// Idle work runs until it asks for no more.
class CountingIdle : public IdleClient {
public:
    BOOL OnIdle(LONG count) override
    {
        counts.push_back(count);
        return count < 2;
    }
    std::vector<LONG> counts;
};

TEST_F(OutputFolderUi, PumpingServesEventsAndIdleWorkAndKeepsAQuit)
{
    CountingIdle idle;
    uitest::TestApplication().AddIdleClient(&idle);
    bool served = false, pumped = false;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        idle.counts.clear();
        QTimer::singleShot(0, &loop, [&] { served = true; });
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
        PumpMessages(); // the build carries on after the quit was seen
        pumped = true;
    });
    loop.exec(); // returns only because the quit stayed asked for
    uitest::TestApplication().RemoveIdleClient(&idle);
    EXPECT_TRUE(served);
    EXPECT_TRUE(pumped);
    EXPECT_EQ(idle.counts, (std::vector<LONG>{0, 1, 2}));
}

// Acts on the next folder dialog once it runs.
void WhenShown(std::function<void(QFileDialog&)> act)
{
    QTimer::singleShot(0, [act] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            act(*dialog);
        else
            WhenShown(act);
    });
}

void Choose(QFileDialog& dialog, const std::string& folder)
{
    dialog.setDirectory(QString::fromStdString(folder));
    dialog.selectFile(QString::fromStdString(folder));
    QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
}

TEST_F(OutputFolderUi, TheChooserOpensAtItsFolderAndKeepsToItsRoot)
{
    files::CreateFolders(out_ + "a/b");
    files::CreateFolders(dir_.file("elsewhere"));
    CDirDialog chooser;
    chooser.initialFolder = out_ + "a";
    std::string openedAt, title;
    WhenShown([&](QFileDialog& dialog) {
        openedAt = dialog.directory().absolutePath().toStdString();
        title = dialog.windowTitle().toStdString();
        EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
        Choose(dialog, out_ + "a/b");
    });
    ASSERT_TRUE(chooser.Browse());
    EXPECT_EQ(openedAt, out_ + "a");
    EXPECT_EQ(title, "Open");
    EXPECT_EQ(chooser.path, out_ + "a/b");

    WhenShown([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(chooser.Browse());
    EXPECT_EQ(chooser.path, out_ + "a/b");

    // With a root, a walk out of it comes back, and nothing outside can be chosen.
    chooser.root = out_ + "a";
    chooser.initialFolder.clear();
    std::string bouncedTo;
    WhenShown([&](QFileDialog& dialog) {
        openedAt = dialog.directory().absolutePath().toStdString();
        Q_EMIT dialog.directoryEntered(QString::fromStdString(dir_.file("elsewhere")));
        bouncedTo = dialog.directory().absolutePath().toStdString();
        Choose(dialog, dir_.file("elsewhere"));
    });
    EXPECT_FALSE(chooser.Browse());
    EXPECT_EQ(openedAt, out_ + "a");
    EXPECT_EQ(bouncedTo, out_ + "a");
    EXPECT_EQ(chooser.path, out_ + "a/b");
}

} // namespace

} // namespace output_folder_test
