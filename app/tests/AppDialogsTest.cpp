// The least print, capture and about dialogs, and the roads that reach them.

#include "AppTestSupport.h"

#include "acquire/CaptureDelivery.h"
#include "acquire/CaptureSettingsDlg.h"
#include "app/AppDialogs.h"
#include "app/AppParts.h"
#include "app/TrayWnd.h"
#include "core/ThreadLib.h"
#include "dialogs/AboutBox.h"
#include "model/testing/TestContext.h"
#include "app/CommandLine.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"
#include "platform/ui/DialogTemplates.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "printing/PrintDlg.h"
#include "printing/tests/FakePrinters.h"
#include "testsupport/TempDir.h"

#include "testsupport/Tools.h"
#include "testsupport/XServer.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <dlfcn.h>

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

TEST(AppDialogs, EachReadablePicturePrintsOnAPageOfItsOwn)
{
    uitest::TestApplication();
    testsupport::TempDir dir;
    const std::vector<std::string> entries = {SavePicture(dir, "wide.png", 300, 100), dir.file("missing.png"),
                                              SavePicture(dir, "tall.png", 50, 200)};
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir.file("out.pdf")));
    EXPECT_EQ(PrintPictures(printer, entries), 2);
    std::string pdf;
    ASSERT_EQ(files::ReadWholeFile(dir.file("out.pdf"), &pdf), ERROR_SUCCESS);
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);

    QPrinter nothing;
    nothing.setOutputFormat(QPrinter::PdfFormat);
    nothing.setOutputFileName(QString::fromStdString(dir.file("none.pdf")));
    EXPECT_EQ(PrintPictures(nothing, {dir.file("missing.png")}), 0);
    EXPECT_FALSE(files::Exists(dir.file("none.pdf"))) << "no empty document";

    // Pictures held in memory print in place of the files, which are not read.
    QPrinter prepared;
    prepared.setOutputFormat(QPrinter::PdfFormat);
    prepared.setOutputFileName(QString::fromStdString(dir.file("prepared.pdf")));
    QImage edited(20, 10, QImage::Format_RGB32);
    edited.fill(Qt::red);
    EXPECT_EQ(PrintPictures(prepared, {dir.file("missing.png")}, {edited}), 1);
    EXPECT_TRUE(files::Exists(dir.file("prepared.pdf")));
}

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
    // No decoder is loaded here: entries that give no picture are left out of the table.
    EXPECT_EQ(pictures, 0u);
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
