// Printing from the browser on a real X server, as the user does it: two pictures selected in the
// file list, Ctrl+P pressed and the print dialog's 列印 button clicked with xdotool, once for full
// pages and once for a contact sheet; a private print server's queue receives each document,
// which is read back. Skipped with a message where Xvfb, xdotool or cupsd is missing.

#include "AppTestSupport.h"
#include "BrowserListSupport.h"
#include "OnScreenSteps.h"

#include "platform/ui/DialogTemplates.h"
#include "printing/PrintDlg.h"
#include "printing/tests/PrivateCupsd.h"
#include "testsupport/OnScreenCase.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <filesystem>

namespace {

TEST(PrintingOnScreen, CtrlPAndThePrintButtonSendTheSelectedPicturesToTheQueue)
{
    if (printtest::PrivateCupsd::Program().empty() || QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "cupsd (package cups) or pdfinfo (package poppler-utils) is missing";
    testsupport::RunOnScreenCase({.filter = "PrintingOnScreenRun.DISABLED_CtrlPAndThePrintButton",
                                  .tools = {"xdotool"},
                                  .screenshot = testsupport::Screenshot::None});
}

// The print dialog of a new user (no stored place: the whole work area) under a window manager
// that gives it a title bar, on a 1000-pixel screen: the whole frame, 列印 and 取消 with it,
// lies inside the work area.
TEST(PrintingOnScreen, ThePrintDialogFitsTheScreenWithItsTitleBar)
{
    if (printtest::PrivateCupsd::Program().empty())
        GTEST_SKIP() << "cupsd (package cups) is missing";
    testsupport::RunOnScreenCase({.filter = "PrintingOnScreenRun.DISABLED_ThePrintDialogUnderAWindowManager",
                                  .width = 1600,
                                  .height = 1000,
                                  .tools = {"xdotool", "icewm", "xprop"},
                                  .screenshot = testsupport::Screenshot::None});
}

// Run by the cases above on their X servers.
class PrintingOnScreenRun : public apptest::AppFixture {
protected:
    // Green pictures of the names in a folder, a private print server with one queue whose
    // documents land in captured, and the program's browser on the folder with its first
    // picture clicked.
    void BrowsePictures(std::initializer_list<const char*> names)
    {
        ASSERT_TRUE(std::getenv("LUMVEX_SCREENSHOT")) << "run by PrintingOnScreen";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        for (const char* name : names) {
            QImage picture(160, 120, QImage::Format_RGB32);
            picture.fill(QColor(30, 160, 60));
            ASSERT_TRUE(picture.save(QString::fromStdString(pictures.file(name)), "JPG", 95));
        }
        server = std::make_unique<printtest::PrivateCupsd>(
            std::vector<printtest::Queue>{{"Photo", false, true, true, captured}});
        ASSERT_TRUE(server->Started());
        ASSERT_TRUE(uitest::RunUntil([&] { return server->Answering(); }, 10000)) << server->Socket();
        realPrintDialogs = true;
        Start();
        browser = app->OpenBrowser(nullptr);
        ASSERT_NE(browser, nullptr);
        browser->NavigateToPath(pictures.path().c_str());
        ASSERT_TRUE(uitest::RunUntil([&] { return browser->isVisible(); }, 10000));
        ASSERT_TRUE(uitest::RunUntil(
            [&] { return browser->GetCurrentList()->GetItemCount() == static_cast<int>(names.size()); }, 10000));
        ASSERT_TRUE(apptest::ClickListItem(*browser, 0, false));
    }

    testsupport::TempDir pictures{"lumvex-print-pictures"}, spool{"lumvex-print-spool"};
    const std::string captured = spool.file("captured");
    std::unique_ptr<printtest::PrivateCupsd> server;
    CBrowser* browser = nullptr;
};

// A click of the mouse in the middle of the button, its window raised first (there is no window
// manager to keep a dialog above the window it belongs to).
bool RaiseAndClick(QWidget* button)
{
    const QPoint at = button->mapToGlobal(button->rect().center());
    const std::string window = std::to_string(button->window()->winId());
    return testsupport::RunToolAnswer({"xdotool", "windowraise", window}).status == 0 &&
           testsupport::RunToolAnswer({"xdotool", "mousemove", "--sync", std::to_string(at.x()),
                                       std::to_string(at.y()), "click", "1"})
                   .status == 0;
}

// A window manager on the case's display, ended with the case.
class WindowManager {
public:
    WindowManager()
    {
        process_.start(QStringLiteral("icewm"), {});
        running_ = process_.waitForStarted(10000) && uitest::RunUntil(
                                                       [] {
                                                           const testsupport::ToolAnswer answer = testsupport::RunToolAnswer(
                                                               {"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
                                                           return answer.output.find("window id") != std::string::npos;
                                                       },
                                                       20000);
    }
    ~WindowManager()
    {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }
    bool Running() const { return running_; }

private:
    QProcess process_;
    bool running_ = false;
};

std::string PdfInfo(const std::string& path)
{
    QProcess process;
    process.start("pdfinfo", {QString::fromStdString(path)});
    process.waitForFinished(20000);
    return process.readAllStandardOutput().toStdString();
}

TEST_F(PrintingOnScreenRun, DISABLED_CtrlPAndThePrintButton)
{
    BrowsePictures({"a.jpg", "b.jpg"});
    ASSERT_FALSE(HasFatalFailure());

    const struct {
        int layout;
        const char* pages;
    } cases[] = {{IDC_PRINT_FULL_PAGE, "Pages:           2"}, {IDC_PRINT_CONTACT_SHEET, "Pages:           1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        std::filesystem::remove(captured);
        ASSERT_TRUE(apptest::PressKeys(browser, "ctrl+a"));
        ASSERT_TRUE(uitest::RunUntil([&] { return browser->GetCurrentList()->GetSelectedCount() == 2; }, 5000));
        bool clicked = false;
        SetDialogShownHook([&](HWND handle) {
            auto* dialog = dynamic_cast<CPrintDlg*>(WidgetFromHandle(handle));
            if (!dialog)
                return;
            auto* poll = new QTimer(dialog);
            // Once a layout is made: the layout of the case is clicked, then 列印, once.
            QObject::connect(poll, &QTimer::timeout, dialog, [&, dialog, poll] {
                if (!dialog->isVisible() || !dialog->Item(IDC_PRINT)->isEnabled())
                    return;
                const bool wanted = dialog->Mode() == (c.layout == IDC_PRINT_FULL_PAGE ? 1 : 2);
                if (wanted)
                    poll->stop();
                clicked = RaiseAndClick(dialog->Item(wanted ? IDC_PRINT : c.layout)) && wanted;
                uitest::RunUntilDrawn();
            });
            poll->start(20);
        });
        ASSERT_TRUE(apptest::PressKeys(browser, "ctrl+p"));
        ASSERT_TRUE(uitest::RunUntil([&] { return std::filesystem::exists(captured); }, 60000))
            << "the queue received the document";
        SetDialogShownHook({});
        EXPECT_TRUE(clicked);
        const std::string info = PdfInfo(captured);
        EXPECT_NE(info.find(c.pages), std::string::npos) << info;
        EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;
    }
    EXPECT_TRUE(messageBoxes.empty()) << messageBoxes.front();
}

std::string Text(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

TEST_F(PrintingOnScreenRun, DISABLED_ThePrintDialogUnderAWindowManager)
{
    ASSERT_TRUE(std::getenv("LUMVEX_SCREENSHOT")) << "run by PrintingOnScreen";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    WindowManager manager;
    ASSERT_TRUE(manager.Running()) << "icewm did not start";
    BrowsePictures({"a.jpg"});
    ASSERT_FALSE(HasFatalFailure());
    // The dialog runs modally: it is read from a timer inside its own loop, framed by the window
    // manager first, then closed with 取消.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QPointer<CPrintDlg> dialog;
    bool framed = false, inside = false, closed = false;
    std::string frame;
    std::vector<std::string> buttonsOutside;
    QElapsedTimer shown;
    SetDialogShownHook([&](HWND handle) {
        auto* printDialog = dynamic_cast<CPrintDlg*>(WidgetFromHandle(handle));
        if (!printDialog)
            return;
        dialog = printDialog;
        shown.start();
        auto* poll = new QTimer(printDialog);
        QObject::connect(poll, &QTimer::timeout, printDialog, [&, poll] {
            if (!dialog->isVisible())
                return;
            framed = dialog->frameGeometry().size() != dialog->geometry().size();
            inside = framed && work.contains(dialog->frameGeometry());
            frame = Text(dialog->frameGeometry());
            if (!inside && shown.elapsed() < 20000)
                return;
            poll->stop();
            for (int id : {int{IDC_PRINT}, int{IDCANCEL}}) {
                QWidget* button = dialog->Item(id);
                const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
                if (!work.contains(onScreen))
                    buttonsOutside.push_back(std::to_string(id) + " at " + Text(onScreen));
            }
            closed = RaiseAndClick(dialog->Item(IDCANCEL));
        });
        poll->start(20);
    });
    ASSERT_TRUE(apptest::PressKeys(browser, "ctrl+p"));
    ASSERT_TRUE(uitest::RunUntil([&] { return closed && (!dialog || !dialog->isVisible()); }, 40000));
    SetDialogShownHook({});
    EXPECT_TRUE(framed) << "the window manager framed the dialog";
    EXPECT_TRUE(inside) << "frame " << frame << " in the work area " << Text(work);
    EXPECT_TRUE(buttonsOutside.empty()) << buttonsOutside.front();
}

} // namespace
