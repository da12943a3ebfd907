// The browser's create-slide-show command in the started program: the album creator opens
// modally over the browser and its picture page takes the browser's selection; driven through
// its pages from the menu bar it makes a stand-alone show that plays and ends by itself.

#include "AppTestSupport.h"

#include "browser/BrowserFileListHost.h"
#include "browser/BrowserList.h"
#include "creators/album/QuivoFileList.h"
#include "creators/album/wizard/CorvantineOutputPages.h"
#include "creators/album/wizard/CorvantinePages.h"
#include "creators/album/wizard/CorvantineSettings.h"
#include "creators/album/wizard/CorvantineWizard.h"
#include "creators/album/wizard/WizardResources.h"
#include "model/DirEntry.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "testsupport/Reachability.h"
#include "testsupport/RunningProgram.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QAbstractButton>
#include <QImage>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using apptest::AppFixture;

namespace {

constexpr UINT kCreateSlideShowCommand = 2193;
constexpr UINT kCreateScreenSaverCommand = 2196;

class BrowserSlideShowCreator : public AppFixture {
protected:
    void TearDown() override
    {
        SetDialogShownHook({});
        AppFixture::TearDown();
    }
};

TEST_F(BrowserSlideShowCreator, TheCommandRunsTheAlbumCreatorOnTheSelection)
{
    testsupport::TempDir folder{"lumvex-app-album"};
    for (const char* name : {"a.png", "b.png"}) {
        QImage picture(32, 24, QImage::Format_RGB32);
        picture.fill(Qt::darkYellow);
        ASSERT_TRUE(picture.save(QString::fromStdString(folder.file(name))));
    }
    Start();
    CBrowser* browser = app->OpenBrowser(nullptr);
    ASSERT_NE(browser, nullptr);
    browser->NavigateToPath(folder.path().c_str());
    ASSERT_TRUE(uitest::RunUntil(
        [&] {
            CDirRefTable entries;
            browser->GetFileListController()->GetEntries(entries, true);
            return entries.GetCount() == 2;
        },
        10000));

    int shown = 0;
    std::size_t listed = 0;
    QWidget* owner = nullptr;
    SetDialogShownHook([&](HWND dialog) {
        auto* wizard = dynamic_cast<CCorvantineWizard*>(WidgetFromHandle(dialog));
        if (!wizard)
            return;
        ++shown;
        owner = wizard->parentWidget();
        wizard->PressNext();
        if (CQuivoFileList* list = wizard->FilesPage().List())
            listed = static_cast<std::size_t>(list->GetItemCount(true));
        wizard->PressButton(PSBTN_CANCEL);
    });
    browser->GetFileListController()->SelectAll();
    browser->RouteCommand(kCreateSlideShowCommand);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(owner, browser);
    EXPECT_EQ(listed, 2u);
}

// Whether the process has its own handler of SIGTERM yet.
bool CatchesTerm(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// From the Create menu, two pictures selected, a one-second show without repeat and an output
// file typed on the pages, the build, then the build page's button: the made program runs the
// show and ends when it is over; the made screen saver, tried with its test button, runs until
// the desktop takes the screen back (a signal).
TEST_F(BrowserSlideShowCreator, TheMadeProgramAndScreenSaverRunFromTheBuildPage)
{
    ASSERT_TRUE(apptest::CarryThePlayer());

    testsupport::TempDir folder{"lumvex-app-show"}, out{"lumvex-app-show-out"};
    for (const char* name : {"a.png", "b.png"}) {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(name[0] == 'a' ? Qt::red : Qt::blue);
        ASSERT_TRUE(picture.save(QString::fromStdString(folder.file(name))));
    }
    Start();
    CBrowser* browser = OpenBrowserOn(folder.path(), 1000, 700, {});
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(uitest::RunUntil([&] { return browser->GetCurrentList()->GetItemCount() == 2; }, 10000));
    reach::CommandPlaces places;
    places.AddMenuBar(*browser);

    const struct {
        UINT command;
        int kind;
        const char* file;
        int button;
        bool endsByItself;
    } cases[] = {
        {kCreateSlideShowCommand, IDC_CV_KIND_PROGRAM, "show.exe", IDC_CV_START_SHOW, true},
        {kCreateScreenSaverCommand, IDC_CV_KIND_SAVER, "saver.scr", IDC_CV_TEST_SAVER, false},
    };
    // The shows are started detached; as the adopter of orphans this process learns how they end.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QAction* create = places.ActionOf(c.command);
        ASSERT_NE(create, nullptr);
        browser->GetFileListController()->SelectAll();
        const std::string output = out.file(c.file);
        std::string pages;
        bool started = false;
        SetDialogShownHook([&](HWND dialog) {
            auto* wizard = dynamic_cast<CCorvantineWizard*>(WidgetFromHandle(dialog));
            if (!wizard)
                return;
            auto* poll = new QTimer(wizard);
            QObject::connect(poll, &QTimer::timeout, wizard, [&, wizard, poll] {
                if (!wizard->isVisible())
                    return;
                PropertyPage* page = wizard->Page(wizard->ActiveIndex());
                QPushButton* next = wizard->Button(ID_WIZNEXT);
                if (page == &wizard->BuildPage()) {
                    QWidget* run = GetDlgItem(page, c.button);
                    if (!started && run && run->isVisible()) {
                        qobject_cast<QAbstractButton*>(run)->click();
                        started = true;
                    }
                    // Finish comes with the outcome's buttons, a message later.
                    if (started && wizard->Button(ID_WIZFINISH)->isEnabled()) {
                        poll->stop();
                        wizard->Button(ID_WIZFINISH)->click();
                    }
                    return;
                }
                pages += std::to_string(wizard->ActiveIndex()) + (next->isEnabled() ? " " : "(Next disabled) ");
                if (pages.size() > 60) {
                    poll->stop();
                    wizard->Button(IDCANCEL)->click();
                    return;
                }
                if (wizard->ActiveIndex() == 0) {
                    if (auto* kind = qobject_cast<QAbstractButton*>(GetDlgItem(page, c.kind)))
                        kind->click();
                } else if (page == &wizard->SettingsPage()) {
                    CCorvantineGeneralTab& general = wizard->SettingsPage().GeneralTab();
                    SetDlgItemText(&general, IDC_CV_DELAY, "1");
                    auto* repeat = qobject_cast<QAbstractButton*>(GetDlgItem(&general, IDC_CV_REPEAT));
                    if (repeat && repeat->isEnabled() && repeat->isChecked())
                        repeat->click();
                } else if (page == &wizard->OutputPage()) {
                    SetDlgItemText(page, IDC_CV_OUTPUT_PATH, output.c_str());
                }
                if (next->isEnabled())
                    next->click();
            });
            poll->start(50);
        });
        create->trigger();
        SetDialogShownHook({});
        ASSERT_TRUE(started) << "pages " << pages << (messageBoxes.empty() ? "" : messageBoxes.front());
        ASSERT_TRUE(std::filesystem::exists(output));
        std::vector<pid_t> running;
        EXPECT_TRUE(uitest::RunUntil([&] { return !(running = testsupport::ProcessesRunning(output)).empty(); }, 10000))
            << "the show never ran";
        // The desktop takes the screen back from a saver that has started, one that catches the signal.
        if (!c.endsByItself && !running.empty()) {
            EXPECT_TRUE(uitest::RunUntil([&] { return CatchesTerm(running[0]); }, 10000));
            kill(running[0], SIGTERM);
        }
        int status = -1;
        const bool ended = !running.empty() &&
                           uitest::RunUntil([&] { return waitpid(running[0], &status, WNOHANG) == running[0]; }, 30000);
        EXPECT_TRUE(ended) << "the show never ended";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        for (pid_t left : testsupport::ProcessesRunning(output)) {
            kill(left, SIGKILL);
            waitpid(left, nullptr, 0);
        }
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

} // namespace
