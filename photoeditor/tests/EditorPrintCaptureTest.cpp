// Printing from the editor window (the pictures the print dialog receives, page by page), the
// image browser's selected pictures, the screen capture's settings dialog and the capture's
// hand-back as a temporary picture.

#include "EditorTestFiles.h"

#include "acquire/CaptureDelivery.h"
#include "acquire/CaptureSettingsDlg.h"
#include "comparator/addfile/AddFileBar.h"
#include "comparator/addfile/AddFileView.h"
#include "core/RegKey.h"
#include "core/ThreadLib.h"
#include "desktopgrab/CaptureGeometry.h"
#include "editing/EditMgr.h"
#include "editing/pages/ExposureDlg.h"
#include "photoeditor/CommandLine.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/Settings.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/PrintCapture.h"
#include "platform/sync/NamedSync.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/Image.h"
#include "plugins/host/PageData.h"
#include "printing/PrintDlg.h"
#include "printing/PrintEntries.h"
#include "printing/tests/FakePrinters.h"
#include "testsupport/Tools.h"
#include "testsupport/XServer.h"

#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace editor_print_capture_test {

namespace {

using DibHolder = std::unique_ptr<Dib, void (*)(Dib*)>;

class EditorPrintCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        list->SetPlugIns(&plugIns_.Get());
        SetMessageBoxHook([this](QMessageBox& box) {
            asked.push_back(box.text().toStdString());
            return answer;
        });
        // The dialog is looked at and never run; its pictures are copied out first.
        SetPrintDialogHook([this](CPrintDlg& dialog) {
            ++dialogs;
            printed.clear();
            printedMetadata.clear();
            for (Image* image : dialog.State().pictures) {
                std::vector<DibHolder> pages;
                for (int page = 0; page < image->GetPageCount(); ++page) {
                    pages.push_back(PageOf(*image, page));
                    printedMetadata.push_back(MetadataOf(*image->GetPage(page)));
                }
                printed.push_back(std::move(pages));
            }
            return false;
        });
    }
    void TearDown() override
    {
        SetPrintDialogHook(nullptr);
        SetPrintRequestHook(nullptr);
        SetPrintDeviceMaker(nullptr);
        SetCaptureDialogHook(nullptr);
        SetMessageBoxHook(nullptr);
        list.reset();
        uitest::DeleteDeferred();
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
    }

    static DibHolder PageOf(Image& image, int page)
    {
        DibHolder dib(new Dib, DeleteDib);
        HBITMAP bitmap = image.GetPageBitmap(page);
        if (!bitmap || !dib->FromBitmap(bitmap))
            dib.reset();
        return dib;
    }
    // What a printed page carries of the picture's metadata: its flags, the object and the
    // artist's name from it.
    struct PageMetadata {
        DWORD flags = 0;
        const Metadata* metadata = nullptr;
        std::string artist;
    };
    static PageMetadata MetadataOf(const ImagePage& page)
    {
        PageMetadata record{page.flags, page.metadata, {}};
        if (const MetadataItem* item = page.metadata ? page.metadata->Find(kArtistTag) : nullptr)
            record.artist.assign(item->value.begin(), item->value.end());
        record.artist = record.artist.c_str();
        return record;
    }
    static constexpr std::uint32_t kArtistTag = 315;
    static DibHolder Picture(int seed) { return DibHolder(editortest::MakePicture(30, 20, seed), DeleteDib); }
    static void Edit(CQORPhotoEditorFrame* frame, BYTE value)
    {
        const_cast<Dib*>(frame->Picture())->bits[0] = value;
        frame->SetModified(true);
    }
    bool Asked(UINT id) const
    {
        const std::string text = LoadTextWithTitle(EditorFrameResources(), id, 1024);
        return std::find(asked.begin(), asked.end(), text) != asked.end();
    }
    CQORPhotoEditorFrame* Window()
    {
        CQORPhotoEditorFrame* frame = list->OpenNewWindow();
        frame->resize(900, 700);
        return frame;
    }
    std::string WritePictureFile(const std::string& name, int seed, int pages = 1)
    {
        return editortest::WritePictureFile(plugIns_.Get(), dir_.file(name), 30, 20, seed, pages);
    }

    editortest::TestPlugIns plugIns_;
    std::unique_ptr<EditorWindowList> list = std::make_unique<EditorWindowList>();
    testsupport::TempDir dir_{"editor-print"};
    std::vector<std::string> asked;
    int answer = IDNO;
    int dialogs = 0;
    std::vector<std::vector<DibHolder>> printed;
    std::vector<PageMetadata> printedMetadata;
};

TEST_F(EditorPrintCaptureTest, EveryPageOfTheFilePrintsWithItsEdits)
{
    const std::string path = WritePictureFile("three.tif", 1, 3);
    CQORPhotoEditorFrame* frame = Window();
    ASSERT_EQ(frame->OpenPicture(path, 0), 1);
    // Page 2 edited and kept as its copy; page 1 edited and shown, not yet kept.
    frame->GoToPage(1, true);
    Edit(frame, 7);
    answer = IDYES;
    frame->GoToPage(0, false);
    ASSERT_EQ(frame->Pages()[1]->hasCopy, 1);
    Edit(frame, 9);

    asked.clear();
    frame->RouteCommand(ID_PE_PRINT_PICTURE);
    ASSERT_EQ(dialogs, 1) << (asked.empty() ? "" : asked.front());
    ASSERT_EQ(printed.size(), 1u);
    ASSERT_EQ(printed[0].size(), 3u);
    for (const auto& page : printed[0])
        ASSERT_TRUE(page);
    EXPECT_TRUE(editortest::SamePixels(*printed[0][0], *frame->Picture())) << "the current page as shown";
    DibHolder copy(LoadPageCopy(*frame->Pages()[1]), DeleteDib);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->bits[0], 7);
    EXPECT_TRUE(editortest::SamePixels(*printed[0][1], *copy)) << "the edited page from its copy";
    EXPECT_FALSE(editortest::SamePixels(*printed[0][1], *Picture(2)));
    EXPECT_TRUE(editortest::SamePixels(*printed[0][2], *Picture(3))) << "an untouched page from the file";
}

// The progress window of the preparation as it was when it went away.
struct ClosedProgress : QObject {
    ClosedProgress() { qApp->installEventFilter(this); }
    ~ClosedProgress() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(object);
        QProgressBar* bar = dialog ? dialog->findChild<QProgressBar*>() : nullptr;
        if (bar && event->type() == QEvent::Hide) {
            title = dialog->windowTitle().toStdString();
            message = dialog->findChild<QLabel*>()->text().toStdString();
            position = bar->value();
            maximum = bar->maximum();
            ++closed;
        }
        return false;
    }
    std::string title;
    std::string message;
    int position = 0;
    int maximum = 0;
    int closed = 0;
};

TEST_F(EditorPrintCaptureTest, TheFileIsPreparedUnderAProgressWindowClosedBeforeTheDialog)
{
    const std::string path = WritePictureFile("two.tif", 4, 2);
    CQORPhotoEditorFrame* frame = Window();
    ASSERT_EQ(frame->OpenPicture(path, 0), 1);
    ClosedProgress progress;
    int closedAtDialog = -1;
    SetPrintDialogHook([&](CPrintDlg&) {
        closedAtDialog = progress.closed;
        return false;
    });
    frame->RouteCommand(ID_PE_PRINT_PICTURE);
    EXPECT_EQ(closedAtDialog, 1) << "the progress window ends before the print dialog";
    EXPECT_EQ(progress.closed, 1);
    EXPECT_EQ(progress.title, kPhotoEditorProductName);
    EXPECT_EQ(progress.message, LoadTextWithTitle(EditorFrameResources(), IDS_PE_PREPARING_PRINT, 1024));
    EXPECT_GT(progress.position, 0) << "the decode reports to the bar";
    EXPECT_LE(progress.position, progress.maximum);
    EXPECT_TRUE(frame->isEnabled());
}

TEST_F(EditorPrintCaptureTest, EveryPrintedPageRefersToTheWindowsMetadata)
{
    if (!testsupport::Installed("exiftool") || !testsupport::Installed("convert"))
        GTEST_SKIP() << "needs exiftool and convert";
    const std::string path = dir_.file("tagged.jpg");
    ASSERT_EQ(testsupport::RunToolAnswer({"convert", "-size", "40x30", "plasma:", path}).status, 0);
    ASSERT_EQ(testsupport::RunToolAnswer({"exiftool", "-q", "-overwrite_original", "-Artist=Qor Tester", path}).status,
              0);
    CQORPhotoEditorFrame* frame = Window();
    ASSERT_EQ(frame->OpenPicture(path, 0), 1);
    Edit(frame, 5);
    frame->RouteCommand(ID_PE_PRINT_PICTURE);
    ASSERT_EQ(dialogs, 1);
    ASSERT_EQ(printedMetadata.size(), 1u);
    const PageMetadata& page = printedMetadata[0];
    EXPECT_TRUE(page.flags & kPageHasMetadata);
    EXPECT_FALSE(page.flags & kPageOwnsMetadata) << "the window keeps the object for saving";
    EXPECT_EQ(page.artist, "Qor Tester");

    // The window's object outlives the print run: printing again and saving still read it.
    frame->RouteCommand(ID_PE_PRINT_PICTURE);
    ASSERT_EQ(printedMetadata.size(), 1u);
    EXPECT_EQ(printedMetadata[0].metadata, page.metadata);
    EXPECT_EQ(printedMetadata[0].artist, "Qor Tester");
}

std::string Output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
        return "(failed)";
    return process.readAllStandardOutput().toStdString();
}

std::string PageAsPpm(const std::string& pdf, int page, const std::string& prefix)
{
    Output("pdftoppm", {"-r", "30", "-f", QString::number(page), "-l", QString::number(page), "-singlefile",
                        QString::fromStdString(pdf), QString::fromStdString(prefix)});
    return editortest::ReadBytes(prefix + ".ppm");
}

TEST_F(EditorPrintCaptureTest, TheEditedPageReachesThePrinterAsItsOwnPage)
{
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdfinfo or pdftoppm is missing";
    // The dialog's layout and job run on the program's threads.
    struct Threads {
        Threads() : started(ThreadLib::Initialize() == ERROR_SUCCESS) {}
        ~Threads()
        {
            if (started)
                ThreadLib::Shutdown();
        }
        bool started;
    } threads;
    printtest::FakePrinters printers;
    printers.printers = {printtest::Printer("Office")};
    printers.defaultPrinter = "Office";
    testsupport::TempDir out{"editor-print-out"};
    std::vector<std::string> delivered;
    SetPrintDeviceMaker([&](const std::string&, const DeviceMetrics& metrics) {
        struct Device : FilePrintDevice {
            Device(const std::string& folder, const DeviceMetrics& m, std::vector<std::string>* out)
                : FilePrintDevice(folder, m), out_(out)
            {
            }
            ~Device() override { *out_ = Delivered(); }
            std::vector<std::string>* out_;
        };
        return std::unique_ptr<PrintDevice>(std::make_unique<Device>(out.path(), metrics, &delivered));
    });
    // Printed at once with the stored settings, never shown.
    SetPrintRequestHook([](PrintRequest& request) {
        request.show = 0;
        request.owner = nullptr;
    });
    SetPrintDialogHook(nullptr);

    const auto print = [&](const std::string& path, bool editSecondPage) {
        CQORPhotoEditorFrame* frame = Window();
        EXPECT_EQ(frame->OpenPicture(path, 0), 1);
        if (editSecondPage) {
            frame->GoToPage(1, true);
            // A dark band over the second page.
            Dib* picture = const_cast<Dib*>(frame->Picture());
            for (int y = 0; y < picture->GetHeight() / 2; ++y)
                std::memset(picture->Row(y), 0, static_cast<std::size_t>(picture->GetWidth()) * 3);
            frame->SetModified(true);
            answer = IDYES;
            frame->GoToPage(0, false);
        }
        delivered.clear();
        frame->RouteCommand(ID_PE_PRINT_PICTURE);
        EXPECT_EQ(delivered.size(), 1u);
        return delivered.empty() ? std::string() : delivered.front();
    };
    const std::string path = editortest::WritePictureFile(plugIns_.Get(), dir_.file("large.tif"), 600, 400, 1, 3);
    // The file printer names every job's document alike: the first is kept aside.
    const std::string first = print(path, false);
    ASSERT_FALSE(first.empty());
    const std::string asFiled = out.file("as-filed.pdf");
    std::filesystem::rename(first, asFiled);
    const std::string edited = print(path, true);
    ASSERT_FALSE(edited.empty());
    EXPECT_NE(Output("pdfinfo", {QString::fromStdString(edited)}).find("Pages:           3"), std::string::npos);
    // Compared as booleans: the pages are too large to be shown when they differ.
    const std::string editedSecond = PageAsPpm(edited, 2, out.file("edited2"));
    EXPECT_FALSE(editedSecond.empty());
    EXPECT_TRUE(editedSecond != PageAsPpm(asFiled, 2, out.file("filed2"))) << "the edited second page";
    EXPECT_TRUE(PageAsPpm(edited, 3, out.file("edited3")) == PageAsPpm(asFiled, 3, out.file("filed3")))
        << "the third page from the file";
}

TEST_F(EditorPrintCaptureTest, ANewPicturePrintsAsShownAndADamagedFileNotAtAll)
{
    CQORPhotoEditorFrame* fresh = Window();
    fresh->AttachPicture(PictureHolder(editortest::MakePicture(30, 20, 4)));
    fresh->RouteCommand(ID_PE_PRINT_PICTURE);
    ASSERT_EQ(printed.size(), 1u);
    ASSERT_EQ(printed[0].size(), 1u);
    EXPECT_TRUE(editortest::SamePixels(*printed[0][0], *Picture(4)));

    const std::string path = WritePictureFile("damaged.bmp", 5);
    CQORPhotoEditorFrame* frame = Window();
    ASSERT_EQ(frame->OpenPicture(path, 0), 1);
    std::filesystem::resize_file(path, 60);
    dialogs = 0;
    frame->RouteCommand(ID_PE_PRINT_PICTURE);
    EXPECT_TRUE(Asked(IDS_PE_DAMAGED_PICTURE));
    EXPECT_EQ(dialogs, 0);
}

// An adjustment page left open is what the user sees: it is applied as one step before the
// picture prints, and the page stays open for more changes.
TEST_F(EditorPrintCaptureTest, AnOpenEditingPageIsAppliedBeforePrinting)
{
    CQORPhotoEditorFrame* frame = Window();
    frame->AttachPicture(PictureHolder(editortest::MakePicture(30, 20, 4)));
    frame->show();
    CEditMgr* manager = frame->EditMgr();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(frame->RouteCommand(ID_PE_AUTO_EXPOSURE));
    auto* sheet = dynamic_cast<CExposureDlg*>(manager->GetCurrentSheet());
    ASSERT_NE(sheet, nullptr);
    sheet->SelectPage(1);
    sheet->BrightnessPage().GammaSlider().SetPos(75);
    const std::size_t steps = frame->History().Undos().size();

    frame->RouteCommand(ID_PE_PRINT_PICTURE);
    ASSERT_EQ(printed.size(), 1u);
    ASSERT_EQ(printed[0].size(), 1u);
    EXPECT_EQ(frame->History().Undos().size(), steps + 1);
    EXPECT_FALSE(editortest::SamePixels(*printed[0][0], *Picture(4))) << "the unadjusted picture printed";
    EXPECT_TRUE(editortest::SamePixels(*printed[0][0], *frame->Picture()));
    EXPECT_NE(manager->GetCurrentSheet(), nullptr);
    EXPECT_TRUE(frame->IsEditingBusy());
}

TEST_F(EditorPrintCaptureTest, SelectedPicturesPrintInListOrder)
{
    CQORPhotoEditorFrame* frame = Window();
    CAddFileView* view = frame->ImageBrowser()->List();
    frame->RouteCommand(ID_PE_PRINT_SELECTED_IMAGES);
    EXPECT_EQ(dialogs, 1) << "nothing selected still shows the dialog";
    EXPECT_TRUE(printed.empty());

    const std::string first = WritePictureFile("a.bmp", 1), second = WritePictureFile("b.bmp", 2),
                      third = WritePictureFile("c.bmp", 3);
    view->AddFiles({first, second, third}, false);
    view->SetItemSelected(0, true);
    view->SetItemSelected(2, true);
    SendMessage(frame->Handle(), WM_PE_PRINT_SELECTED, 0, 0);
    ASSERT_EQ(dialogs, 2);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_TRUE(editortest::SamePixels(*printed[0][0], *Picture(1)));
    EXPECT_TRUE(editortest::SamePixels(*printed[1][0], *Picture(3)));

    // One that does not decode stops the command before the dialog.
    std::ofstream(third, std::ios::trunc) << "BM not a picture";
    frame->RouteCommand(ID_PE_PRINT_SELECTED_IMAGES);
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(Asked(IDS_PE_DAMAGED_PICTURE));
}

TEST_F(EditorPrintCaptureTest, CaptureHidesTheShownEditorWindows)
{
    CQORPhotoEditorFrame* frame = Window();
    frame->show();
    CQORPhotoEditorFrame* minimised = Window();
    minimised->showMinimized();
    int runs = 0;
    SetCaptureDialogHook([&](CCaptureSettingsDlg&) {
        ++runs;
        return false;
    });
    frame->RouteCommand(ID_PE_SCREEN_CAPTURE);
    EXPECT_EQ(runs, 1);
    const std::vector<HWND> hidden = CaptureHiddenWindows();
    EXPECT_NE(std::find(hidden.begin(), hidden.end(), frame->Handle()), hidden.end());
    EXPECT_EQ(std::find(hidden.begin(), hidden.end(), minimised->Handle()), hidden.end());
}

TEST_F(EditorPrintCaptureTest, OnlyTheCapturesOwnFileComesInAsATemporaryPicture)
{
    // The capture's file, in the user's runtime folder: untitled, and it goes with the picture.
    const std::string capture =
        editortest::WritePictureFile(plugIns_.Get(), NamedObjectFolder() + "/Cap_test.bmp", 30, 20, 1);
    CQORPhotoEditorFrame* frame = Window();
    frame->OpenFile(capture, 1);
    ASSERT_NE(frame->Picture(), nullptr);
    EXPECT_TRUE(frame->CurrentPath().empty());
    EXPECT_EQ(frame->MustSaveAs(), 1);
    EXPECT_EQ(frame->ClosePicture(), IDNO);
    EXPECT_FALSE(std::filesystem::exists(capture));

    // Any other file named temporary opens as itself and stays.
    const std::string users = WritePictureFile("users.bmp", 2);
    frame->OpenFile(users, 1);
    EXPECT_EQ(frame->CurrentPath(), users);
    EXPECT_EQ(frame->MustSaveAs(), 0);
    EXPECT_FALSE(frame->IsModified());
    EXPECT_EQ(frame->ClosePicture(), IDOK);
    EXPECT_TRUE(std::filesystem::exists(users));
}

// The program's command line as a later start hands it over: files go to the window list.
class ListHost : public ICommandLineHost {
public:
    explicit ListHost(EditorWindowList& list) : list_(list) {}
    void OpenStartWindow() override {}
    void OpenPath(const std::string& path, int temporary) override { list_.OpenPath(path, temporary); }
    void OpenFileList(const std::string&, int) override {}
    void CloseAllWindows() override {}
    bool IsArchiveFile(const std::string&) override { return false; }
    void ShowWarning(const std::string&) override {}
    std::string ListFileFolder() override { return ""; }

private:
    EditorWindowList& list_;
};

TEST_F(EditorPrintCaptureTest, AFinishedCaptureComesBackAsAnUntitledPicture)
{
    // The program the capture starts: it records its arguments, as a later start hands them over.
    const std::string record = dir_.file("arguments.txt");
    const std::string editor = dir_.file("QORPhotoEditor3");
    std::ofstream(editor) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << record << "'\n";
    chmod(editor.c_str(), 0700);
    SetCaptureEditorPath(editor);
    const std::vector<std::uint8_t> packed =
        desktopgrab::PackDib({30, 20, std::vector<std::uint32_t>(600, 0xff204060u)});
    void* block = std::malloc(packed.size());
    std::memcpy(block, packed.data(), packed.size());
    OpenCaptureInEditor(block, packed.size());
    SetCaptureEditorPath({});
    ASSERT_TRUE(uitest::RunUntil([&] {
        const std::string text = editortest::ReadBytes(record);
        return std::count(text.begin(), text.end(), '\n') >= 2;
    }));
    const std::string text = editortest::ReadBytes(record);
    const std::size_t end = text.find('\n');
    ASSERT_EQ(text.substr(0, end), "/[TEMP]");
    const std::string capture = text.substr(end + 1, text.find('\n', end + 1) - end - 1);

    ListHost host(*list);
    ASSERT_EQ(ProcessCommandLine("/[TEMP] " + capture, dir_.path(), host), 1);
    ASSERT_EQ(list->Windows().size(), 1u);
    CQORPhotoEditorFrame* frame = list->Windows().front();
    ASSERT_NE(frame->Picture(), nullptr);
    EXPECT_TRUE(frame->CurrentPath().empty());
    EXPECT_GT(frame->UntitledNumber(), 0);
    EXPECT_EQ(frame->MustSaveAs(), 1);
    answer = IDNO;
    EXPECT_EQ(frame->ClosePicture(), IDNO);
    EXPECT_FALSE(std::filesystem::exists(capture)) << "the capture's file goes with its picture";
}

} // namespace

} // namespace editor_print_capture_test
