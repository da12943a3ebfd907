// The printer tab: choosing the printer, its information, copies, gamma, resolution, the page
// range and pictures from memory, over an injected printer list; and once over a private
// print server.

#include "printing/PrinterSettingsDlg.h"

#include "controls/SpinButton.h"
#include "core/ThreadLib.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"
#include "printing/PrintDlg.h"
#include "printing/PrintResources.h"
#include "printing/tests/FakePrinters.h"
#include "printing/tests/PrivateCupsd.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using printtest::Printer;

class PrinterSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        threadsOpened_ = ThreadLib::Initialize() != 0;
        CPrinterSettingsDlg::SetPrinterSetup([] { return false; });
        SetMessageBoxHook([this](QMessageBox& box) {
            messages_.push_back(box.text().toStdString());
            captions_.push_back(box.windowTitle().toStdString());
            return IDOK;
        });
    }

    void TearDown() override
    {
        if (dialog_)
            dialog_->OnCancel();
        dialog_.reset();
        SetMessageBoxHook({});
        CPrinterSettingsDlg::SetPrinterSetup({});
        if (threadsOpened_)
            ThreadLib::Shutdown();
    }

    // The print dialog in full-page mode with its printer tab; lastPrinter as if stored.
    CPrinterSettingsDlg* Open(const std::string& lastPrinter = "", int inMemory = 0)
    {
        PrintDialogRequest request;
        request.title = "Lumvex";
        request.settingsKey = "Software\\Qor Systems\\Lumvex\\70\\PrintOptions";
        request.inMemory = inMemory;
        dialog_ = std::make_unique<CPrintDlg>(request, kPrintKindFullPage);
        dialog_->beep = [this] { ++beeps_; };
        // What the dialog reads at its start, stored as it stores it.
        dialog_->State().fullPage.LastPrinter = lastPrinter;
        dialog_->State().SaveFullPageFormat();
        dialog_->OnInitDialog();
        return dialog_->PrinterSettings();
    }

    void Type(int id, const char* text) { SetDlgItemText(dialog_->PrinterSettings(), id, text); }
    std::string Text(int id) { return GetDlgItemText(dialog_->PrinterSettings(), id); }
    QWidget* Focused() { return dialog_->focusWidget(); }
    QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(dialog_->PrinterSettings()->Item(id)); }
    QComboBox* List(int id) { return qobject_cast<QComboBox*>(dialog_->PrinterSettings()->Item(id)); }

    void ChooseItem(int id, int index)
    {
        List(id)->setCurrentIndex(index);
        dialog_->PrinterSettings()->OnControlNotify(id, CBN_SELCHANGE);
    }

    void Spin(int spinId, int delta)
    {
        NMUPDOWN notice{{nullptr, static_cast<UINT_PTR>(spinId), UDN_DELTAPOS}, 0, delta};
        Message message;
        message.message = WM_NOTIFY;
        message.wParam = static_cast<WPARAM>(spinId);
        message.lParam = reinterpret_cast<LPARAM>(&notice);
        dialog_->PrinterSettings()->WindowProc(message);
    }

    bool threadsOpened_ = false;
    printtest::FakePrinters printers_;
    std::unique_ptr<CPrintDlg> dialog_;
    std::vector<std::string> messages_, captions_;
    int beeps_ = 0;
};

TEST_F(PrinterSettings, TheLastPrinterMatchesInAnyCaseTheDefaultOnlyExactly)
{
    printers_.printers = {Printer("Office"), Printer("Lab"), Printer("Photo")};
    const struct {
        const char* last;
        const char* byDefault;
        int chosen;
    } cases[] = {
        {"lab", "Photo", 1},    // the stored printer in another case still wins
        {"", "Photo", 2},       // the default, spelled exactly
        {"", "photo", 0},       // the default in another case is not found: the first printer
        {"Gone", "Lab", 1},     // a stored printer that is gone gives the default
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.last) + " / " + c.byDefault);
        printers_.defaultPrinter = c.byDefault;
        CPrinterSettingsDlg* settings = Open(c.last);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->CurrentPrinter(), c.chosen);
        EXPECT_EQ(settings->GetPrinterName(), printers_.printers[static_cast<std::size_t>(c.chosen)].name);
        EXPECT_TRUE(settings->IsInitialised());
        dialog_->OnCancel();
        dialog_.reset();
    }
}

TEST_F(PrinterSettings, ChoosingAPrinterTakesItsPageAndShowsItsInformation)
{
    printers_.printers = {Printer("Office"), Printer("Lab", PRINTER_STATUS_OFFLINE, "iso_a3_297x420mm", 0),
                          Printer("Bare", 0, nullptr)};
    CPrinterSettingsDlg* settings = Open();
    EXPECT_EQ(Text(IDC_PRINTER_STATUS), PrintString(IDS_PRINTER_READY));
    EXPECT_EQ(Text(IDC_PRINTER_PAPER), "Letter");
    EXPECT_EQ(Text(IDC_PRINTER_TYPE), "Office driver");
    EXPECT_EQ(dialog_->State().pageWidth, 2550);

    ChooseItem(IDC_PRINTER_LIST, 1);
    EXPECT_EQ(settings->CurrentPrinter(), 1);
    EXPECT_EQ(Text(IDC_PRINTER_STATUS), PrintString(IDS_PRINTER_OFFLINE));
    EXPECT_EQ(Text(IDC_PRINTER_PAPER), "Display iso_a3_297x420mm") << "a paper without a string of its own";
    DEVMODE kept;
    ASSERT_EQ(dialog_->State().fullPage.LastDevMode.size(), sizeof kept);
    EXPECT_FALSE(settings->IsPrinterReady());

    const int widthBefore = dialog_->State().pageWidth;
    ChooseItem(IDC_PRINTER_LIST, 2);
    EXPECT_EQ(Text(IDC_PRINTER_PAPER), "");
    EXPECT_EQ(Text(IDC_PRINTER_COPIES), "1");
    EXPECT_EQ(dialog_->State().pageWidth, widthBefore) << "a printer without settings keeps the page";
}

TEST_F(PrinterSettings, StatusAndPaperStrings)
{
    const struct {
        DWORD status;
        UINT text;
    } statuses[] = {
        {0, IDS_PRINTER_READY},
        {PRINTER_STATUS_BUSY | PRINTER_STATUS_OFFLINE, IDS_PRINTER_BUSY},
        {PRINTER_STATUS_OFFLINE | PRINTER_STATUS_NOT_AVAILABLE, IDS_PRINTER_OFFLINE},
        {PRINTER_STATUS_SERVER_UNKNOWN | PRINTER_STATUS_NOT_AVAILABLE, IDS_PRINTER_UNKNOWN},
        {PRINTER_STATUS_NOT_AVAILABLE, IDS_PRINTER_NOT_AVAILABLE},
        {0x2, IDS_PRINTER_ERROR},
    };
    for (const auto& c : statuses)
        EXPECT_EQ(PrinterStatusString(c.status), c.text) << c.status;
    const struct {
        SHORT paper;
        UINT text;
    } papers[] = {{1, IDS_PAPER_LETTER}, {9, IDS_PAPER_A4},        {17, IDS_PAPER_11X17},   {19, IDS_PAPER_ENVELOPE},
                  {24, IDS_PAPER_UNKNOWN}, {38, IDS_PAPER_ENVELOPE}, {39, IDS_PAPER_UNKNOWN}, {0, IDS_PAPER_UNKNOWN}};
    for (const auto& c : papers)
        EXPECT_EQ(PaperSizeString(c.paper), c.text) << c.paper;
    EXPECT_EQ(StatusFromPrinterState(3, true), 0u);
    EXPECT_EQ(StatusFromPrinterState(4, true), DWORD{PRINTER_STATUS_BUSY});
    EXPECT_EQ(StatusFromPrinterState(5, true), DWORD{PRINTER_STATUS_OFFLINE});
    EXPECT_EQ(StatusFromPrinterState(3, false), DWORD{PRINTER_STATUS_NOT_AVAILABLE});
}

TEST_F(PrinterSettings, CopiesOutsideOneTo999AreCorrectedWithABeep)
{
    printers_.printers = {Printer("Office")};
    Open();
    const struct {
        const char* typed;
        const char* shown;
        int stored;
        int beeps;
    } cases[] = {{"0", "1", 1, 1}, {"1000", "999", 999, 1}, {"12", "12", 12, 0}, {"", "1", 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        beeps_ = 0;
        Type(IDC_PRINTER_COPIES, c.typed);
        EXPECT_EQ(Text(IDC_PRINTER_COPIES), c.shown);
        EXPECT_EQ(dialog_->copiesPerPage, c.stored);
        EXPECT_EQ(beeps_, c.beeps);
        if (c.beeps) {
            EXPECT_EQ(Focused(), Edit(IDC_PRINTER_COPIES));
            EXPECT_EQ(Edit(IDC_PRINTER_COPIES)->selectedText().toStdString(), c.shown);
        }
    }
    Type(IDC_PRINTER_COPIES, "5");
    Spin(IDC_PRINTER_COPIES_SPIN, -1);  // the up arrow
    EXPECT_EQ(Text(IDC_PRINTER_COPIES), "6");
}

TEST_F(PrinterSettings, GammaStaysBetweenATenthAndThree)
{
    printers_.printers = {Printer("Office")};
    Open();
    CheckDlgButton(dialog_->PrinterSettings(), IDC_PRINT_USE_GAMMA, BST_CHECKED);
    dialog_->PrinterSettings()->OnCommand(IDC_PRINT_USE_GAMMA);
    EXPECT_EQ(dialog_->State().fullPage.fGamma, 1);
    EXPECT_TRUE(Edit(IDC_PRINT_GAMMA)->isEnabled());

    const struct {
        const char* typed;
        const char* shown;
        float stored;
    } cases[] = {{"0.05", "0.10", 0.1f}, {"3.5", "3.00", 3.0f}, {"x", "0.10", 0.1f}, {"0", "0", 0.1f}, {"1.5", "1.5", 1.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(IDC_PRINT_GAMMA, c.typed);
        EXPECT_EQ(Text(IDC_PRINT_GAMMA), c.shown);
        EXPECT_FLOAT_EQ(dialog_->State().fullPage.gamma, c.stored);
    }

    Type(IDC_PRINT_GAMMA, "0");
    Edit(IDC_PRINT_GAMMA)->setFocus();
    dialog_->PrinterSettings()->Item(IDC_PRINT_EXIF)->setFocus();
    QFocusEvent leave(QEvent::FocusOut);
    QCoreApplication::sendEvent(Edit(IDC_PRINT_GAMMA), &leave);
    EXPECT_EQ(Text(IDC_PRINT_GAMMA), "0.10") << "a 0 is corrected when the edit is left";

    Type(IDC_PRINT_GAMMA, "3.00");
    Spin(IDC_PRINT_GAMMA_SPIN, -1);
    EXPECT_EQ(Text(IDC_PRINT_GAMMA), "3.00");
    Spin(IDC_PRINT_GAMMA_SPIN, 1);
    EXPECT_EQ(Text(IDC_PRINT_GAMMA), "2.90");
}

TEST_F(PrinterSettings, NoResamplingDisablesTheFilter)
{
    printers_.printers = {Printer("Office")};
    Open();
    ChooseItem(IDC_PRINT_RESOLUTION, 4);
    EXPECT_EQ(dialog_->State().fullPage.netDPI, 300);
    EXPECT_TRUE(List(IDC_PRINT_FILTER)->isEnabled());
    ChooseItem(IDC_PRINT_FILTER, 6);
    EXPECT_EQ(dialog_->State().fullPage.nFilter, 5) << "Lanczos";
    ChooseItem(IDC_PRINT_RESOLUTION, 0);
    EXPECT_EQ(dialog_->State().fullPage.netDPI, 0);
    EXPECT_FALSE(List(IDC_PRINT_FILTER)->isEnabled());
}

TEST_F(PrinterSettings, AWrongPageRangeNamesThePageCountAndFocusesTheWrongEdit)
{
    printers_.printers = {Printer("Office")};
    CPrinterSettingsDlg* settings = Open();
    dialog_->State().pageCount = 5;
    CheckDlgButton(settings, IDC_PRINT_ALL_PAGES, BST_UNCHECKED);
    CheckDlgButton(settings, IDC_PRINT_PAGE_RANGE, BST_CHECKED);
    settings->OnCommand(IDC_PRINT_PAGE_RANGE);
    const struct {
        const char* from;
        const char* to;
        int focused;
    } cases[] = {{"3", "2", IDC_PRINT_FROM_PAGE}, {"2", "7", IDC_PRINT_TO_PAGE}, {"0", "2", IDC_PRINT_FROM_PAGE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to);
        messages_.clear();
        Type(IDC_PRINT_FROM_PAGE, c.from);
        Type(IDC_PRINT_TO_PAGE, c.to);
        int from = 0, to = 0;
        EXPECT_FALSE(settings->GetPageRange(&from, &to));
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0], "請驗證列印範圍已被設定在 1 到 5 頁之間。");
        EXPECT_EQ(captions_.back(), "Lumvex - 列印錯誤");
        EXPECT_EQ(Focused(), Edit(c.focused));
    }
    Type(IDC_PRINT_FROM_PAGE, "2");
    Type(IDC_PRINT_TO_PAGE, "5");
    int from = 0, to = 0;
    EXPECT_TRUE(settings->GetPageRange(&from, &to));
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 5);

    settings->SetPageRange(1, 9, false);
    EXPECT_EQ(Text(IDC_PRINT_TO_PAGE), "5") << "the chosen range is kept unless forced";
    settings->SetPageRange(0, -3, true);
    EXPECT_EQ(Text(IDC_PRINT_FROM_PAGE), "1");
    EXPECT_EQ(Text(IDC_PRINT_TO_PAGE), "1");
}

TEST_F(PrinterSettings, PicturesFromMemoryHideGammaAndExifAndTheirHandlersChangeNothing)
{
    printers_.printers = {Printer("Office")};
    CPrinterSettingsDlg* settings = Open("", 1);
    for (int id : {IDC_PRINT_USE_GAMMA, IDC_PRINT_GAMMA_LABEL, IDC_PRINT_GAMMA, IDC_PRINT_GAMMA_SPIN, IDC_PRINT_EXIF})
        EXPECT_TRUE(settings->Item(id)->isHidden()) << id;
    const FullPageFormat before = dialog_->State().fullPage;
    CheckDlgButton(settings, IDC_PRINT_USE_GAMMA, BST_CHECKED);
    settings->OnCommand(IDC_PRINT_USE_GAMMA);
    Type(IDC_PRINT_GAMMA, "2.5");
    CheckDlgButton(settings, IDC_PRINT_EXIF, BST_CHECKED);
    settings->OnCommand(IDC_PRINT_EXIF);
    EXPECT_EQ(dialog_->State().fullPage.fGamma, before.fGamma);
    EXPECT_FLOAT_EQ(dialog_->State().fullPage.gamma, before.gamma);
    EXPECT_EQ(dialog_->State().fullPage.bUseExifPrinting, before.bUseExifPrinting);
}

TEST_F(PrinterSettings, WithNoPrinterTheSetupRunsAndStillNoneClosesTheDialog)
{
    PrintDialogRequest request;
    request.title = "Lumvex";
    request.settingsKey = "Software\\Qor Systems\\Lumvex\\70\\PrintOptions";
    dialog_ = std::make_unique<CPrintDlg>(request, kPrintKindFullPage);
    EXPECT_EQ(dialog_->Run(), 0);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], PrintString(IDS_NO_PRINTER));
    EXPECT_EQ(captions_[0], "Lumvex - 列印錯誤");
    EXPECT_FALSE(dialog_->isVisible());
    dialog_.reset();
}

TEST_F(PrinterSettings, ThePrinterSetupThatAddsAPrinterMakesItThePrintersPage)
{
    PrintDialogRequest request;
    request.title = "Lumvex";
    request.settingsKey = "Software\\Qor Systems\\Lumvex\\70\\PrintOptions";
    dialog_ = std::make_unique<CPrintDlg>(request, kPrintKindFullPage);
    int runs = 0;
    CPrinterSettingsDlg::SetPrinterSetup([&] {
        ++runs;
        printers_.printers = {Printer("Added", 0, "iso_a4_210x297mm", DMPAPER_A4)};
        return true;
    });
    dialog_->OnInitDialog();
    EXPECT_EQ(runs, 1);
    ASSERT_NE(dialog_->PrinterSettings(), nullptr);
    EXPECT_EQ(dialog_->PrinterSettings()->GetPrinterName(), "Added");
    EXPECT_EQ(Text(IDC_PRINTER_PAPER), "A4");
    EXPECT_TRUE(messages_.empty());
}

// The printers as a private print server lists them: two queues, one stopped and refusing jobs.
TEST_F(PrinterSettings, APrivatePrintServersQueuesAreListedWithTheirState)
{
    if (printtest::PrivateCupsd::Program().empty())
        GTEST_SKIP() << "cupsd is not installed (package cups)";
    SetPrinterSource(nullptr);  // the server, not the injected list
    printtest::PrivateCupsd server({{"Office", false, true, true, ""}, {"Lab", true, false, false, ""}});
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(uitest::RunUntil([&] { return server.Answering() && EnumPrinters().size() == 2; }, 10000));
    CPrinterSettingsDlg* settings = Open();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetPrinterName(), "Office") << "the server's default";
    EXPECT_EQ(Text(IDC_PRINTER_STATUS), PrintString(IDS_PRINTER_READY));
    EXPECT_EQ(Text(IDC_PRINTER_TYPE), "Lumvex Test Printer");
    EXPECT_EQ(Text(IDC_PRINTER_PAPER), "Letter");
    EXPECT_EQ(dialog_->State().pageWidth, 2550);
    EXPECT_EQ(dialog_->State().pixelsPerInchX, 300);
    EXPECT_TRUE(settings->IsPrinterReady());

    ChooseItem(IDC_PRINTER_LIST, List(IDC_PRINTER_LIST)->findText("Lab"));
    EXPECT_EQ(settings->GetPrinterName(), "Lab");
    EXPECT_EQ(Text(IDC_PRINTER_STATUS), PrintString(IDS_PRINTER_OFFLINE));
    EXPECT_FALSE(settings->IsPrinterReady());
    dialog_->OnCancel();
    dialog_.reset();
    SetPrinterSource(&printers_);
}

}  // namespace
