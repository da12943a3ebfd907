// The single-instance guard inside one process: a second guard of the same process is a later
// start (the named objects are shared by name), so the mailbox's hand-over, queue and
// commands can be driven step by step. The two-process cases are in ProgramTest.cpp.

#include "AppTestSupport.h"

#include "app/CommandLine.h"
#include "app/InstanceGuard.h"
#include "core/RegKey.h"
#include "platform/sync/NamedSync.h"
#include "testsupport/TempDir.h"

#include <QImage>

#include <filesystem>
#include <memory>

namespace instance_guard_test {

using apptest::AppFixture;

namespace {

const char kRoot[] = "Software\\Qor Systems\\Lumvex\\70";

DWORD MailboxValueCount()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, (std::string(kRoot) + "\\MBX").c_str(), KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    DWORD values = 0;
    RegQueryInfoKey(key, nullptr, nullptr, &values, nullptr, nullptr);
    RegCloseKey(key);
    return values;
}

// Waits until the running guard has taken the last value and let the next writer in.
bool WriterAllowed()
{
    NamedSemaphore permission;
    if (permission.Open(kMailboxSemaphoreName) != ERROR_SUCCESS || permission.Wait(5000) != WAIT_OBJECT_0)
        return false;
    permission.Release();
    return true;
}

// A later start of the program handing over its command line.
bool SecondStart(const std::string& commandLine)
{
    SingleInstanceGuard later(nullptr);
    bool first = later.Setup(kRoot, commandLine);
    later.Stop();
    return first;
}

} // namespace

class InstanceGuardFixture : public AppFixture {
protected:
    std::unique_ptr<SingleInstanceGuard> FirstGuard(std::vector<std::string>* ran)
    {
        auto guard = std::make_unique<SingleInstanceGuard>(nullptr);
        guard->SetCommandRunner([ran](const std::string& line) {
            ran->push_back(line);
            return 1;
        });
        EXPECT_TRUE(guard->Setup(kRoot, ""));
        EXPECT_TRUE(guard->IsFirstInstance());
        return guard;
    }
};

TEST_F(InstanceGuardFixture, LaterStartsQueueUntilStartUpIsCompleteInTheOrderWritten)
{
    std::vector<std::string> ran;
    auto first = FirstGuard(&ran);
    for (const char* line : {"one", "\"two words\"", "three"}) {
        EXPECT_FALSE(SecondStart(line));
        ASSERT_TRUE(WriterAllowed());
    }
    EXPECT_EQ(MailboxValueCount(), 0u);
    EXPECT_TRUE(ran.empty()) << "nothing runs before start-up is complete";
    first->StartupComplete();
    EXPECT_EQ(ran, (std::vector<std::string>{"one", "\"two words\"", "three"}));
    first->Stop();
}

// A later start in another working folder: the program makes its own folder the current one
// before it looks for a running instance, and the running instance resolves nothing against
// its folder either, so the paths arrive absolute; switches stay as typed.
TEST_F(InstanceGuardFixture, ALaterStartHandsItsPathsOverAbsolute)
{
    std::vector<std::string> ran;
    auto first = FirstGuard(&ran);
    testsupport::TempDir trip;
    const std::string before = std::filesystem::current_path().string();
    std::filesystem::current_path(trip.path());
    {
        CLumvexApp::Parts parts;
        parts.guard = std::make_unique<SingleInstanceGuard>(nullptr);
        CLumvexApp later({"photo.jpg", "/fullscreen", "sub/../two words.png", "/seq:forward", "/sync", "days",
                          "/tmp/already.jpg"},
                         std::move(parts));
        EXPECT_EQ(later.InitInstance(), 0);
    }
    std::filesystem::current_path(before);
    ASSERT_TRUE(WriterAllowed());
    first->StartupComplete();
    const std::string dir = trip.path();
    EXPECT_EQ(ran, std::vector<std::string>{dir + "/photo.jpg /fullscreen \"" + dir + "/two words.png\" /seq:forward /sync " +
                                             dir + "/days /tmp/already.jpg"});
    first->Stop();
}

TEST_F(InstanceGuardFixture, CommandsLeftFromAnEarlierRunAreDroppedUnread)
{
    {
        RegKey mailbox;
        mailbox.Open(HKEY_CURRENT_USER, (std::string(kRoot) + "\\MBX").c_str());
        mailbox.WriteString("12345", "[cmd-line(stale)]");
    }
    std::vector<std::string> ran;
    auto first = FirstGuard(&ran);
    EXPECT_EQ(MailboxValueCount(), 0u);
    first->StartupComplete();
    first->Stop();
    EXPECT_TRUE(ran.empty());
}

TEST_F(InstanceGuardFixture, AStartWhileTheFirstStartsRunsAfterItsOwnCommandLine)
{
    // The real application with the guard; its own command line meets a later start.
    class CommandLineWithASecondStart : public ICommandLine {
    public:
        explicit CommandLineWithASecondStart(std::vector<std::string>* steps) : steps_(steps) {}
        int Run(CLumvexApp&, const std::vector<std::string>&) override
        {
            EXPECT_FALSE(SecondStart("later"));
            EXPECT_TRUE(WriterAllowed());
            steps_->push_back("own command line");
            return 1;
        }

    private:
        std::vector<std::string>* steps_;
    };
    CLumvexApp::Parts parts;
    auto guard = std::make_unique<SingleInstanceGuard>(nullptr);
    guard->SetCommandRunner([this](const std::string& line) {
        steps.push_back("mailbox: " + line);
        return 1;
    });
    parts.guard = std::move(guard);
    parts.commandLine = std::make_unique<CommandLineWithASecondStart>(&steps);
    parts.catalogue = std::make_unique<apptest::RecordingCatalogue>(&catalogue);
    app = std::make_unique<CLumvexApp>(std::vector<std::string>{}, std::move(parts));
    app->SetStepRecorder(&steps);
    EXPECT_EQ(app->InitInstance(), 1);
    std::vector<std::string> tail(steps.end() - 5, steps.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"command line", "own command line", "tray window", "startup complete",
                                              "mailbox: later"}));
}

TEST_F(InstanceGuardFixture, AfterStartUpCommandsGoThroughTheTrayWindow)
{
    Start();
    std::vector<std::string> ran;
    auto guard = std::make_unique<SingleInstanceGuard>(app.get());
    guard->SetCommandRunner([&ran](const std::string& line) {
        ran.push_back(line);
        return 1;
    });
    ASSERT_TRUE(guard->Setup(kRoot, ""));
    guard->StartupComplete(); // takes the application's tray window
    EXPECT_FALSE(SecondStart("/tray"));
    // The tray window hands message 1124 to the application's guard (the recording one).
    EXPECT_TRUE(uitest::RunUntil([this] {
        return std::count(this->guard.calls.begin(), this->guard.calls.end(), "Dispatch [cmd-line(/tray)]") == 1;
    }));
    EXPECT_TRUE(ran.empty()) << "the watcher thread only posts";
    guard->Stop();
}

TEST_F(InstanceGuardFixture, DispatchReadsVerbAndArgument)
{
    std::vector<std::string> ran;
    SingleInstanceGuard guard(nullptr);
    guard.SetCommandRunner([&ran](const std::string& line) {
        ran.push_back(line);
        return 1;
    });
    struct Case {
        const char* text;
        int result;
        const char* ran; // null: nothing ran
    };
    const Case cases[] = {
        {"[cmd-line(/tmp/a.jpg \"/tmp/b c.jpg\")]", 1, "/tmp/a.jpg \"/tmp/b c.jpg\""},
        {"[CMD-LINE()]", 1, ""},
        {"[cmd-line(x)]", 1, "x"},
        {"[cmd-line(/tmp/(1).jpg)]", 1, "/tmp/(1).jpg"},
        {"[edit(\"/tmp/a.jpg\")]", 0, nullptr},
        {"[Open(\"/tmp/a.jpg\")]", 0, nullptr},
        {"[OPEN(\"/tmp/a.jpg\")]", 0, nullptr},
        {"[paint(x)]", 0, nullptr},
        {"cmd-line(x)", 0, nullptr},
        {"(x)[cmd-line]", 0, nullptr},
        {"[cmd-line(x", 0, nullptr},
        {"[cmd-line-with-a-very-long-verb-x(x)]", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ran.clear();
        EXPECT_EQ(guard.Dispatch(c.text), c.result);
        EXPECT_EQ(ran, c.ran ? std::vector<std::string>{c.ran} : std::vector<std::string>{});
    }

    guard.SetBusy(1);
    ran.clear();
    EXPECT_EQ(guard.Dispatch("[cmd-line(x)]"), 0);
    EXPECT_TRUE(ran.empty());
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes[0], FindResourceString(AppInstance(), IDS_MAILBOX_BUSY));
}

TEST_F(InstanceGuardFixture, OpenVerbsOpenTheQuotedPathsInAViewer)
{
    Start();
    SingleInstanceGuard guard(app.get());
    EXPECT_EQ(guard.Dispatch("[open-noadd-viewall(\"/tmp/a.jpg\" and \"/tmp/b c.jpg\")]"), 1);
    ASSERT_EQ(app->GetViewers().GetCount(), 1);
    Viewer* viewer = app->GetViewers()[0];
    EXPECT_EQ(viewer->GetPaths(), (std::vector<std::string>{"/tmp/a.jpg", "/tmp/b c.jpg"}));
    EXPECT_EQ(viewer->GetOpenFlags(), ViewerOpenRequest::kFromMailbox | ViewerOpenRequest::kViewAll);
    EXPECT_TRUE(IsWindowVisible(viewer->Handle()));

    EXPECT_EQ(guard.Dispatch("[open-add-noviewall(\"/tmp/d.jpg\" \"unclosed)]"), 1);
    EXPECT_EQ(app->GetViewers().GetCount(), 1) << "the visible viewer is reused";
    EXPECT_EQ(viewer->GetPaths(), (std::vector<std::string>{"/tmp/a.jpg", "/tmp/b c.jpg", "/tmp/d.jpg"}));
    EXPECT_EQ(viewer->GetOpenFlags(), ViewerOpenRequest::kFromMailbox);

    EXPECT_EQ(guard.Dispatch("[open(no quotes)]"), 0);
}

// "-viewall" lists the folder of each path asked for, each folder once: two pictures of one
// folder give its three pictures, not six; a picture of another folder adds that folder's.
TEST_F(InstanceGuardFixture, ViewAllListsEachFolderOnce)
{
    testsupport::TempDir pictures;
    const std::string other = pictures.file("other");
    std::filesystem::create_directory(other);
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    for (const std::string& path : {pictures.file("a.jpg"), pictures.file("b.jpg"), pictures.file("c.jpg"),
                                    other + "/d.jpg", other + "/e.jpg"})
        ASSERT_TRUE(image.save(QString::fromStdString(path), "JPEG"));
    const struct {
        std::vector<std::string> paths;
        int listed;
    } cases[] = {
        {{pictures.file("a.jpg"), pictures.file("c.jpg")}, 3},
        {{pictures.file("b.jpg"), other + "/d.jpg", pictures.file("a.jpg")}, 5},
    };
    Start();
    SingleInstanceGuard guard(app.get());
    for (const auto& c : cases) {
        std::string quoted;
        for (const std::string& path : c.paths)
            quoted += (quoted.empty() ? "\"" : " \"") + path + "\"";
        EXPECT_EQ(guard.Dispatch("[open-noadd-viewall(" + quoted + ")]"), 1);
        ASSERT_EQ(app->GetViewers().GetCount(), 1);
        EXPECT_EQ(app->GetViewers()[0]->GetPictures()->GetCount(), c.listed) << quoted;
    }
}

} // namespace instance_guard_test
