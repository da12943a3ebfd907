// The least print, capture and about dialogs, and the roads that reach them.

#include "AppTestSupport.h"

#include "acquire/CaptureDelivery.h"
#include "acquire/CaptureSettingsDlg.h"
#include "app/AppDialogs.h"
#include "app/AppParts.h"
#include "app/CommandLine.h"
#include "app/TrayWnd.h"
#include "core/ThreadLib.h"
#include "dialogs/AboutBox.h"
#include "model/testing/TestContext.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"
#include "platform/ui/DialogTemplates.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "printing/PrintDlg.h"
#include "printing/tests/FakePrinters.h"
#include "printing/tests/PrivateCupsd.h"
#include "testsupport/TempDir.h"

#include "testsupport/Tools.h"
#include "testsupport/XServer.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>

namespace {

std::string SavePicture(const testsupport::TempDir& dir, const char* name, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    std::string path = dir.file(name);
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
}

} // namespace

// The program's print commands reach the print dialog of printing with the request's title and
// store.
TEST(AppDialogs, ThePrintCommandsRunThePrintDialogOnThePictures)
{
    uitest::TestApplication();
    const bool threads = ThreadLib::Initialize() != 0;
    testsupport::TempDir dir, plugIns, journal;
    auto manager = plugintest::StartPlugInManager(plugIns.path(), journal.path(), {});
    ASSERT_NE(manager, nullptr);
    auto modelPlugIns = std::make_unique<modeltest::TestPlugIns>(manager.get());
    auto folderModel = std::make_unique<modeltest::FolderModelScope>(modelPlugIns.get());
    printtest::FakePrinters printers;
    printers.printers = {printtest::Printer("Office")};
    std::string title;
    std::size_t pictures = 0;
    bool hadPrinter = false;
    SetDialogShownHook([&](HWND handle) {
        auto* dialog = dynamic_cast<CPrintDlg*>(WidgetFromHandle(handle));
        if (!dialog)
            return;
        title = dialog->windowTitle().toStdString();
        pictures = dialog->State().pictures.size();
        hadPrinter = dialog->State().hasPrinter;
        dialog->OnCancel();
    });
    appparts::PrintDialogs dialogs([&] { return manager.get(); });
    PrintRequest request;
    request.title = "Lumvex";
    request.settingsKey = "Software\\Qor Systems\\Lumvex\\70\\PrintOptions";
    dialogs.Print(PrintEntry::DirEntries, request, nullptr,
                  {SavePicture(dir, "a.png", 30, 20), SavePicture(dir, "b.png", 20, 30)});
    SetDialogShownHook({});
    EXPECT_EQ(title, "Lumvex - 列印");
    // Without a caller's context the entries come from one of the run's own: both pictures are
    // in the dialog's table.
    EXPECT_EQ(pictures, 2u);
    EXPECT_TRUE(hadPrinter);
    folderModel.reset();
    manager.reset();
    if (threads)
        ThreadLib::Shutdown();
}

using apptest::AppFixture;

TEST_F(AppFixture, ThePrintSwitchesReachTheApplicationsPrintDialogs)
{
    Start();
    testsupport::TempDir dir;
    const std::string picture = SavePicture(dir, "a.png", 10, 10);
    CommandLine parser;
    EXPECT_EQ(parser.RunText(*app, "/p! " + picture), 0);
    EXPECT_EQ(parser.RunText(*app, "/p " + picture), 0);
    ASSERT_EQ(printDialogsUsed.size(), 2u);
    EXPECT_TRUE(printDialogsUsed[0].imageList);
    EXPECT_FALSE(printDialogsUsed[1].imageList);
    EXPECT_EQ(printDialogsUsed[1].entries, std::vector<std::string>{picture});
}

// "/p" shows the named pictures in the print dialog (their entries come from a context of the
// run's own), and its 列印 button sends them to a private print server's queue.
TEST_F(AppFixture, ThePrintSwitchShowsThePicturesAndThePrintButtonPrintsThem)
{
    if (printtest::PrivateCupsd::Program().empty() || QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "cupsd (package cups) or pdfinfo (package poppler-utils) is missing";
    testsupport::TempDir dir, spool;
    const std::string captured = spool.file("captured");
    printtest::PrivateCupsd server({{"Photo", false, true, true, captured}});
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(uitest::RunUntil([&] { return server.Answering(); }, 10000));
    const std::string a = SavePicture(dir, "a.png", 30, 20), b = SavePicture(dir, "b.png", 20, 30);
    realPrintDialogs = true;
    Start();
    std::string pages = "(no dialog)";
    SetDialogShownHook([&](HWND handle) {
        auto* dialog = dynamic_cast<CPrintDlg*>(WidgetFromHandle(handle));
        if (!dialog)
            return;
        auto* poll = new QTimer(dialog);
        auto* giveUp = new QTimer(dialog);
        QObject::connect(poll, &QTimer::timeout, dialog, [&, dialog, poll] {
            pages = GetDlgItemText(dialog, IDC_PRINT_PAGE_TEXT);
            if (dialog->isVisible() && dialog->Item(IDC_PRINT)->isEnabled()) {
                poll->stop();
                qobject_cast<QPushButton*>(dialog->Item(IDC_PRINT))->click();
            }
        });
        QObject::connect(giveUp, &QTimer::timeout, dialog, [dialog] { dialog->OnCancel(); });
        poll->start(10);
        giveUp->setSingleShot(true);
        giveUp->start(20000); // a dialog with nothing to print ends the case rather than hangs it
    });
    CommandLine parser;
    EXPECT_EQ(parser.RunText(*app, "/p " + a + " " + b), 0);
    SetDialogShownHook({});
    EXPECT_EQ(pages, "頁 1 之 2");
    ASSERT_TRUE(uitest::RunUntil([&] { return std::filesystem::exists(captured); }, 20000));
    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(captured)});
    info.waitForFinished(20000);
    EXPECT_NE(info.readAllStandardOutput().toStdString().find("Pages:           2"), std::string::npos);
    EXPECT_TRUE(messageBoxes.empty()) << messageBoxes.front();
}

// The program's capture command reaches acquire's dialog, which takes the request's frames and
// is titled as the user knows it.
TEST(AppDialogs, TheCaptureRequestRunsTheScreenCaptureDialog)
{
    uitest::TestApplication();
    QWidget frame;
    CaptureSettingsRequest request;
    request.windowsToHide = {WindowHandle(&frame)};
    request.editorPath = "/usr/bin/true";
    QString title;
    QTimer::singleShot(0, [&title] {
        if (auto* dialog = dynamic_cast<CCaptureSettingsDlg*>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle();
            dialog->reject();
        }
    });
    appparts::CaptureSettingsDialog([] { return static_cast<PlugInManager*>(nullptr); }).Run(request);
    EXPECT_EQ(title, QString::fromUtf8("螢幕擷取"));
    EXPECT_EQ(CaptureHiddenWindows(), request.windowsToHide);
}

// The capture library is no part of the program: the capture dialog's Start loads it from beside
// the program the first time, and the capture then runs and tells the tray window when it is done.
TEST(AppDialogs, TheFirstCaptureLoadsTheCaptureLibraryFromBesideTheProgram)
{
    uitest::TestApplication();
    if (testsupport::Installed("readelf")) {
        const testsupport::ToolAnswer needed = testsupport::RunToolAnswer({"readelf", "-d", LUMVEX7_PROGRAM});
        ASSERT_EQ(needed.status, 0) << needed.output;
        EXPECT_EQ(needed.output.find("libDesktopGrab"), std::string::npos) << "the program does not link it";
    }
    ASSERT_EQ(dlopen(LUMVEX_DESKTOPGRAB_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr) << "loaded before any capture";
    const char* display = std::getenv("DISPLAY");
    const std::string kept = display ? display : "";
    unsetenv("DISPLAY"); // without a screen the capture ends at once
    QObject tray;
    int done = 0;
    SetMessageProc(WindowHandle(&tray), [&done](Message& m) -> LRESULT {
        done += m.message == 1801;
        return 0;
    });
    CaptureSettingsRequest request;
    request.trayWindow = WindowHandle(&tray);
    request.editorPath = "/usr/bin/true";
    std::vector<std::string> warnings;
    SetMessageBoxHook([&warnings](QMessageBox& box) {
        warnings.push_back(box.text().toStdString());
        return IDOK;
    });
    bool started = false;
    QTimer::singleShot(0, [&started] {
        auto* dialog = dynamic_cast<CCaptureSettingsDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QString::fromUtf8("開始(&S)")) {
                started = true;
                button->click();
            }
    });
    appparts::CaptureSettingsDialog([] { return static_cast<PlugInManager*>(nullptr); }).Run(request);
    SetMessageBoxHook({});
    EXPECT_TRUE(started);
    EXPECT_EQ(warnings, std::vector<std::string>{});
    EXPECT_TRUE(uitest::RunUntil([&] { return done == 1; })) << "the capture ran and said so";
    void* library = dlopen(LUMVEX_DESKTOPGRAB_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(library, nullptr) << "loaded by the capture";
    if (library)
        dlclose(library);
    if (!kept.empty())
        setenv("DISPLAY", kept.c_str(), 1);
}

// The program's own description reaches the about box: its name, notice year, agreement link and
// acknowledgements, with the two credit lines as the credits' first headlines at 24 and 20 points.
TEST_F(AppFixture, TheAboutBoxShowsTheProgramsDescription)
{
    Start();
    AboutBoxInfo shown;
    app->SetAboutBoxHook([&shown](const AboutBoxInfo& info) { shown = info; });
    app->FillAboutBoxInfo(nullptr);
    shown.modeless = 1;
    const AboutBoxSettings settings = AboutBoxSettingsFor(shown);
    EXPECT_EQ(std::string(settings.headline1), "Lumvex 2005");
    EXPECT_EQ(settings.headline3, nullptr);
    EXPECT_EQ(settings.headlineSize1, 24);
    EXPECT_EQ(settings.headlineSize2, 20);
    EXPECT_EQ(settings.headlineSize3, 40);
    EXPECT_EQ(settings.titleSize, 20);
    EXPECT_EQ(std::string(settings.hiddenCode), "q8");
    std::unique_ptr<DialogBase> box(dynamic_cast<DialogBase*>(ShowAboutBox(settings)));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetDlgItemText(box.get(), 6602), shown.productName);
    EXPECT_NE(GetDlgItemText(box.get(), 6604).find("2004"), std::string::npos);
    EXPECT_FALSE(box->Item(6610)->isHidden()) << "the licence agreement's link";
    EXPECT_FALSE(box->Item(6616)->isHidden()) << "the acknowledgements";
    EXPECT_FALSE(shown.acknowledgements.empty());
}
