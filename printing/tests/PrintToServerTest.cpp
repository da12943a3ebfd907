// Printing as the user does it, to a private print server: the print dialog of the entry
// operations, its 列印 button, and the document and options that reach the server's queue.

#include "model/DirEntry.h"
#include "model/testing/TestContext.h"
#include "platform/ui/DialogTemplates.h"
#include "printing/PrintDlg.h"
#include "printing/PrintEntries.h"
#include "printing/PrintResources.h"
#include "printing/PrinterPropertiesDlg.h"
#include "printing/PrinterSettingsDlg.h"
#include "printing/tests/PrivateCupsd.h"
#include "printing/tests/RenderFixture.h"

#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace print_to_server_test {

namespace {

const char kSettingsKey[] = "Software\\Qor Systems\\Lumvex\\70\\PrintOptions";

std::string Output(const QStringList& argv)
{
    QProcess process;
    process.start(argv.front(), argv.mid(1));
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
        return "(failed)";
    return (process.readAllStandardOutput() + process.readAllStandardError()).toStdString();
}

bool Have(const char* tool)
{
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

class PrintToServer : public printtest::RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        if (printtest::PrivateCupsd::Program().empty() || !Have("pdfinfo"))
            GTEST_SKIP() << "cupsd (package cups) or pdfinfo (package poppler-utils) is missing";
        modelPlugIns_ = std::make_unique<modeltest::TestPlugIns>(manager_.get());
        modelScope_ = std::make_unique<modeltest::FolderModelScope>(modelPlugIns_.get());
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
        request_.title = "Lumvex";
        request_.settingsKey = kSettingsKey;
        owner_ = std::make_unique<QWidget>();
        owner_->show();
        request_.owner = WindowHandle(owner_.get());
    }

    void TearDown() override
    {
        SetDialogShownHook({});
        entries_.RemoveAll();
        context_.reset();
        modelScope_.reset();
        server_.reset();
        owner_.reset();
        RenderFixture::TearDown();
    }

    // A server whose default queue captures its jobs.
    bool StartServer(bool raw = false, const std::string& config = "", bool stopped = false, bool accepting = true)
    {
        server_ = std::make_unique<printtest::PrivateCupsd>(
            std::vector<printtest::Queue>{{"Photo", stopped, accepting, true, captured_, raw}}, config);
        return server_->Started() && uitest::RunUntil([&] { return server_->Answering(); }, 10000);
    }

    void AddEntry(const std::string& path) { entries_.Add(context_->GetEntry(path)); }

    // Once the dialog shows, runs then on it whenever it shows a finished layout (on the event
    // loop, as a user would act) until then answers that it is done; other dialogs that show
    // meanwhile go to other.
    void WhenLaidOut(std::function<bool(CPrintDlg&)> then, std::function<void(QWidget*)> other = {})
    {
        SetDialogShownHook([then, other](HWND handle) {
            auto* dialog = dynamic_cast<CPrintDlg*>(WidgetFromHandle(handle));
            if (!dialog) {
                if (other)
                    other(WidgetFromHandle(handle));
                return;
            }
            auto* poll = new QTimer(dialog);
            QObject::connect(poll, &QTimer::timeout, dialog, [dialog, poll, then] {
                if (dialog->isVisible() && dialog->Item(IDC_PRINT)->isEnabled() && then(*dialog))
                    poll->stop();
            });
            poll->start(10);
        });
    }

    static bool ClickPrint(CPrintDlg& dialog)
    {
        qobject_cast<QPushButton*>(dialog.Item(IDC_PRINT))->click();
        return true;
    }

    std::string CapturedInfo()
    {
        if (!uitest::RunUntil([&] { return std::filesystem::exists(captured_); }, 20000))
            return "(nothing reached the queue)";
        return Output({"pdfinfo", QString::fromStdString(captured_)});
    }

    std::unique_ptr<QWidget> owner_;
    std::string captured_ = files_.file("captured");
    std::unique_ptr<printtest::PrivateCupsd> server_;
    std::unique_ptr<modeltest::TestPlugIns> modelPlugIns_;
    std::unique_ptr<modeltest::FolderModelScope> modelScope_;
    std::unique_ptr<modeltest::TestDataManagerContext> context_;
    CDirRefTable entries_;
    PrintRequest request_;
};

// Full pages give a page a picture; a contact sheet puts both on one page.
TEST_F(PrintToServer, ThePrintButtonSendsThePagesOfEitherLayout)
{
    const struct {
        int button;
        const char* pages;
    } cases[] = {{IDC_PRINT_FULL_PAGE, "Pages:           2"}, {IDC_PRINT_CONTACT_SHEET, "Pages:           1"}};
    AddEntry(WriteJpeg("one.jpg", 120, 80));
    AddEntry(WriteJpeg("two.jpg", 80, 120));
    for (const auto& c : cases) {
        std::filesystem::remove(captured_);
        ASSERT_TRUE(StartServer());
        printtest::Answers answers;
        WhenLaidOut([&](CPrintDlg& dialog) {
            if (dialog.Mode() == (c.button == IDC_PRINT_FULL_PAGE ? 1 : 2))
                return ClickPrint(dialog);
            qobject_cast<QAbstractButton*>(dialog.Item(c.button))->click(); // and the layout starts again
            return false;
        });
        EXPECT_EQ(PrintDirEntries(request_, context_.get(), &entries_), 1);
        const std::string info = CapturedInfo();
        EXPECT_NE(info.find(c.pages), std::string::npos) << info;
        EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;
        EXPECT_TRUE(answers.texts.empty()) << answers.texts.front();
        server_.reset();
    }
}

// The printer's Properties list what the queue's driver offers; what the user picks there (A4,
// landscape, black only, both sides, 2 copies) reaches the server as the job's options, and the
// page is laid out on the sheet chosen.
TEST_F(PrintToServer, ThePropertiesOfferWhatTheQueueOffersAndTheChoicesReachIt)
{
    AddEntry(WriteJpeg("one.jpg", 120, 80));
    ASSERT_TRUE(StartServer());
    printtest::Answers answers;
    std::vector<int> offered; // the item counts of paper, orientation, colour, sides, resolution
    const auto choose = [](QWidget* properties, int id, const char* text) {
        auto* list = qobject_cast<QComboBox*>(GetDlgItem(properties, id));
        const int index = list ? list->findText(QString::fromUtf8(text)) : -1;
        if (index >= 0)
            list->setCurrentIndex(index);
        return index >= 0;
    };
    const auto properties = [&](QWidget* window) {
        auto* properties = dynamic_cast<CPrinterPropertiesDlg*>(window);
        if (!properties)
            return;
        for (int id : {IDC_PROPERTY_PAPER, IDC_PROPERTY_ORIENTATION, IDC_PROPERTY_COLOUR, IDC_PROPERTY_TWO_SIDED,
                       IDC_PROPERTY_RESOLUTION}) {
            auto* list = qobject_cast<QComboBox*>(GetDlgItem(properties, id));
            offered.push_back(list ? list->count() : 0);
        }
        EXPECT_TRUE(choose(properties, IDC_PROPERTY_PAPER, "A4"));
        EXPECT_TRUE(choose(properties, IDC_PROPERTY_ORIENTATION, "橫向"));
        EXPECT_TRUE(choose(properties, IDC_PROPERTY_COLOUR, "黑白"));
        EXPECT_TRUE(choose(properties, IDC_PROPERTY_TWO_SIDED, "長邊翻頁"));
        qobject_cast<QSpinBox*>(GetDlgItem(properties, IDC_PROPERTY_COPIES))->setValue(2);
        qobject_cast<QPushButton*>(GetDlgItem(properties, IDOK))->click();
    };
    int layouts = 0;
    WhenLaidOut(
        [&](CPrintDlg& dialog) {
            if (++layouts > 1)
                return ClickPrint(dialog);
            qobject_cast<QPushButton*>(dialog.PrinterSettings()->Item(IDC_PRINTER_PROPERTIES))->click();
            return false; // the new sheet is laid out again
        },
        properties);
    EXPECT_EQ(PrintDirEntries(request_, context_.get(), &entries_), 1);
    EXPECT_EQ(offered, (std::vector<int>{2, 2, 2, 3, 2}));
    const std::string info = CapturedInfo();
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info << "the printer makes the copies";
    EXPECT_NE(info.find("842 x 595 pts (A4)"), std::string::npos) << info;
    const std::string options = printtest::CapturedOptions(captured_);
    EXPECT_EQ(options.rfind("2\n", 0), 0u) << options;
    for (const char* option : {"media=iso_a4_210x297mm", "orientation-requested=4", "print-color-mode=monochrome",
                               "sides=two-sided-long-edge"})
        EXPECT_NE(options.find(option), std::string::npos) << option << " in " << options;
    EXPECT_TRUE(answers.texts.empty());
}

// A queue without a driver takes no pages of ours: the user is told so before anything is sent,
// and the dialog stays.
TEST_F(PrintToServer, AQueueWithoutADriverIsRefusedWithAClearMessage)
{
    AddEntry(WriteJpeg("one.jpg", 120, 80));
    ASSERT_TRUE(StartServer(true));
    printtest::Answers answers;
    bool shownAfter = false;
    WhenLaidOut([&](CPrintDlg& dialog) {
        ClickPrint(dialog);
        shownAfter = dialog.isVisible();
        dialog.OnCancel();
        return true;
    });
    EXPECT_EQ(PrintDirEntries(request_, context_.get(), &entries_), 1);
    EXPECT_EQ(answers.texts, std::vector<std::string>{PrintString(IDS_RAW_PRINTER)});
    EXPECT_TRUE(shownAfter);
    cups_job_t* jobs = nullptr;
    EXPECT_EQ(cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "Photo", 0, CUPS_WHICHJOBS_ALL), 0);
    cupsFreeJobs(0, jobs);
}

// Pages the server never takes are a failure the user hears of, in the server's words; the
// dialog comes back to print again.
TEST_F(PrintToServer, PagesTheServerRefusesAreReportedAndTheDialogComesBack)
{
    AddEntry(WriteJpeg("one.jpg", 1200, 800)); // a document larger than the server takes
    ASSERT_TRUE(StartServer(false, "MaxRequestSize 4k\n"));
    printtest::Answers answers;
    int layouts = 0;
    bool shownAgain = false;
    WhenLaidOut([&](CPrintDlg& dialog) {
        if (++layouts == 1)
            return !ClickPrint(dialog); // and wait for the dialog to come back
        shownAgain = dialog.isVisible();
        dialog.OnCancel();
        return true;
    });
    EXPECT_EQ(PrintDirEntries(request_, context_.get(), &entries_), 1);
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0].rfind("列印作業沒有送達印表機。", 0), 0u) << answers.texts[0];
    EXPECT_NE(answers.texts[0].find("Too Large"), std::string::npos) << answers.texts[0];
    EXPECT_TRUE(shownAgain);
}

// A queue that refuses jobs says why, in the server's words; a stopped one keeps the job, and
// the user hears that it waits there.
TEST_F(PrintToServer, ARefusingOrStoppedQueueSaysWhatBecomesOfTheJob)
{
    AddEntry(WriteJpeg("one.jpg", 120, 80));
    struct Case {
        const char* what;
        bool stopped;
        bool accepting;
    };
    for (const Case& c : {Case{"refusing", false, false}, Case{"stopped", true, true}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(StartServer(false, "", c.stopped, c.accepting));
        printtest::Answers answers;
        int layouts = 0;
        WhenLaidOut([&](CPrintDlg& dialog) {
            if (++layouts == 1)
                return !ClickPrint(dialog); // a refused job brings the dialog back
            dialog.OnCancel();
            return true;
        });
        PrintDirEntries(request_, context_.get(), &entries_);
        ASSERT_EQ(answers.texts.size(), 1u);
        if (!c.accepting) {
            EXPECT_EQ(answers.texts[0].rfind(PrintString(IDS_NO_PRINTER), 0), 0u) << answers.texts[0];
            EXPECT_GT(answers.texts[0].size(), PrintString(IDS_NO_PRINTER).size() + 2) << "the server's reason follows";
        } else {
            char text[512];
            std::snprintf(text, sizeof text, PrintString(IDS_JOB_WAITS_ON_STOPPED_PRINTER).c_str(), "Photo");
            EXPECT_EQ(answers.texts[0], text);
        }
        server_.reset();
    }
}

} // namespace

} // namespace print_to_server_test
