// The print dialog on the offscreen platform: its kinds and modes, the link, the smallest size,
// navigation, reset, a hidden run, closing while a layout is busy, and grabs in both print modes.

#include "printing/PrintDlg.h"

#include "controls/Labels.h"
#include "core/RegKey.h"
#include "core/ThreadLib.h"
#include "imaging/Dib.h"
#include "model/DirEntry.h"
#include "model/testing/TestContext.h"
#include "platform/settings/Registry.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/TestGrab.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/Image.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "printing/FullPageFormatDlg.h"
#include "printing/PrinterSettingsDlg.h"
#include "printing/tests/FakePrinters.h"
#include "testsupport/TempDir.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace print_dlg_test {

namespace {

const char kSettingsKey[] = "Software\\Qor Systems\\Lumvex\\70\\PrintOptions";

// Blocks the layout thread at its first caption until the test lets it go.
class BlockingContext : public modeltest::TestDataManagerContext {
public:
    std::string GetFieldText(const DirEntryRefCountPtr& entry, const std::string& text) override
    {
        entered.store(true);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!released.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return text;
    }
    std::atomic<bool> entered{false}, released{false};
};

class PrintDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        threadsOpened_ = ThreadLib::Initialize() != 0;
        printers_.printers = {printtest::Printer("Office")};
        printers_.defaultPrinter = "Office";
    }

    void TearDown() override
    {
        if (threadsOpened_)
            ThreadLib::Shutdown();
    }

    std::unique_ptr<CPrintDlg> Open(int kind, int show = 1)
    {
        PrintDialogRequest request;
        request.title = "Lumvex";
        request.settingsKey = kSettingsKey;
        request.show = show;
        auto dialog = std::make_unique<CPrintDlg>(request, kind);
        dialog->beep = [this] { ++beeps_; };
        return dialog;
    }

    static void SetCompanyId(const char* value)
    {
        RegKey key;
        key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Qor Systems\\Lumvex\\70");
        key.WriteString("CompanyID", value);
    }

    static bool Enabled(CPrintDlg& dialog, int id) { return dialog.Item(id)->isEnabled(); }

    bool threadsOpened_ = false;
    printtest::FakePrinters printers_;
    int beeps_ = 0;
};

TEST_F(PrintDialog, TheCompanyIdShowsTheLinkOnlyForOneAndNeverWhenWritingSheets)
{
    const struct {
        const char* value;  // null: none stored
        int kind;
        bool shown;
    } cases[] = {
        {nullptr, kPrintKindBoth, false},
        {"2", kPrintKindBoth, false},
        {"1", kPrintKindBoth, true},
        {"1", kPrintKindContactSheet, true},
        {"1", kPrintKindOutput, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value ? c.value : "(none)") + " kind " + std::to_string(c.kind));
        if (c.value)
            SetCompanyId(c.value);
        auto dialog = Open(c.kind);
        dialog->OnInitDialog();
        EXPECT_EQ(dialog->MoreLink()->isVisibleTo(dialog.get()), c.shown);
        dialog->OnCancel();
    }
}

TEST_F(PrintDialog, DraggingBelowTheSmallestSizeStaysThere)
{
    auto dialog = Open(kPrintKindBoth);
    dialog->OnInitDialog();
    dialog->resize(500, 400);
    EXPECT_GE(dialog->width(), 768);
    EXPECT_GE(dialog->height(), 600);
    dialog->OnCancel();
}

TEST_F(PrintDialog, AStoredLayoutOutsideOneAndTwoOpensFullPages)
{
    const struct {
        DWORD stored;
        int mode;
    } cases[] = {{5, 1}, {2, 2}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kSettingsKey);
        key.WriteDword("CurPrintFormat", c.stored);
        auto dialog = Open(kPrintKindBoth);
        dialog->OnInitDialog();
        EXPECT_EQ(dialog->Mode(), c.mode);
        EXPECT_EQ(IsDlgButtonChecked(dialog.get(), c.mode == 1 ? IDC_PRINT_FULL_PAGE : IDC_PRINT_CONTACT_SHEET),
                  BST_CHECKED);
        EXPECT_EQ(dialog->FullPageFormats()->isVisibleTo(dialog.get()), c.mode == 1);
        dialog->OnCancel();
    }
}

TEST_F(PrintDialog, ClosingRemembersTheLayout)
{
    auto dialog = Open(kPrintKindBoth);
    dialog->OnInitDialog();
    dialog->OnCommand(IDC_PRINT_CONTACT_SHEET);
    EXPECT_EQ(dialog->Mode(), 2);
    dialog->OnCancel();
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kSettingsKey);
    EXPECT_EQ(key.ReadDword("CurPrintFormat", 0), 2u);
}

TEST_F(PrintDialog, NavigationStopsAtTheFirstAndTheLastPage)
{
    auto dialog = Open(kPrintKindFullPage);
    dialog->OnInitDialog();
    CPrintDlgState& state = dialog->State();
    state.pages.resize(3);
    state.pageCount = 3;
    state.currentPage = 1;
    dialog->UpdateNavigation();
    EXPECT_FALSE(Enabled(*dialog, IDC_PRINT_FIRST_PAGE));
    EXPECT_FALSE(Enabled(*dialog, IDC_PRINT_PREVIOUS_PAGE));
    EXPECT_TRUE(Enabled(*dialog, IDC_PRINT_NEXT_PAGE));
    EXPECT_TRUE(Enabled(*dialog, IDC_PRINT_LAST_PAGE));
    EXPECT_EQ(GetDlgItemText(dialog.get(), IDC_PRINT_PAGE_TEXT), "頁 1 之 3");

    dialog->OnCommand(IDC_PRINT_NEXT_PAGE);
    EXPECT_EQ(state.currentPage.load(), 2);
    EXPECT_TRUE(Enabled(*dialog, IDC_PRINT_PREVIOUS_PAGE));
    EXPECT_TRUE(Enabled(*dialog, IDC_PRINT_NEXT_PAGE));

    dialog->OnCommand(IDC_PRINT_LAST_PAGE);
    EXPECT_EQ(state.currentPage.load(), 3);
    EXPECT_TRUE(Enabled(*dialog, IDC_PRINT_FIRST_PAGE));
    EXPECT_FALSE(Enabled(*dialog, IDC_PRINT_NEXT_PAGE));
    EXPECT_FALSE(Enabled(*dialog, IDC_PRINT_LAST_PAGE));
    EXPECT_TRUE(Enabled(*dialog, IDC_PRINT));

    state.layoutFailed = true;
    dialog->UpdateNavigation();
    EXPECT_EQ(state.currentPage.load(), 0);
    for (int id : {IDC_PRINT_FIRST_PAGE, IDC_PRINT_PREVIOUS_PAGE, IDC_PRINT_NEXT_PAGE, IDC_PRINT_LAST_PAGE, IDC_PRINT})
        EXPECT_FALSE(Enabled(*dialog, id)) << id;
    dialog->OnCancel();
}

TEST_F(PrintDialog, AHiddenDialogPrintsWhenTheFirstLayoutEndsAndNeverShows)
{
    auto dialog = Open(kPrintKindFullPage, 0);
    bool everShown = false;
    int printed = 0;
    dialog->printJob = [&](CPrintDlg& d) {
        everShown = everShown || d.isVisible();
        ++printed;
        return true;
    };
    EXPECT_EQ(dialog->Run(), IDOK);
    EXPECT_EQ(printed, 1);
    EXPECT_FALSE(everShown);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(PrintDialog, ResetWritingSheetsGivesTenPixelSpacingAndFrames)
{
    auto dialog = Open(kPrintKindOutput);
    dialog->OnInitDialog();
    ContactSheetFormat& sheet = dialog->State().contactSheet;
    sheet.xThumbSpacing = 3.0f;
    sheet.fUseFrame = 1;
    dialog->OnCommand(IDC_PRINT_RESET);
    EXPECT_EQ(dialog->Mode(), 3);
    EXPECT_FLOAT_EQ(sheet.xThumbSpacing, 10.0f);
    EXPECT_FLOAT_EQ(sheet.yThumbSpacing, 10.0f);
    EXPECT_FLOAT_EQ(sheet.xFrameThickness, 10.0f);
    EXPECT_FLOAT_EQ(sheet.yFrameThickness, 10.0f);
    EXPECT_EQ(sheet.fUseFrame, 0);
    EXPECT_EQ(GetDlgItemText(dialog.get(), IDC_PRINT), "確定");
    dialog->OnCancel();
}

TEST_F(PrintDialog, ResetOfFullPagesKeepsTheUnitAndFitsToThePage)
{
    auto dialog = Open(kPrintKindFullPage);
    dialog->OnInitDialog();
    FullPageFormat& format = dialog->State().fullPage;
    format.iMeasurementUnit = 1;
    format.MarginTop = 3.0f;
    format.nSize = kSize6x4;
    dialog->State().copiesPerPicture = 4;
    dialog->OnCommand(IDC_PRINT_RESET);
    EXPECT_EQ(format.iMeasurementUnit, 1);
    EXPECT_FLOAT_EQ(format.MarginTop, 1.0f);
    EXPECT_EQ(format.nSize, kSizeFitToPage);
    EXPECT_EQ(dialog->State().copiesPerPicture, 1);
    EXPECT_FLOAT_EQ(dialog->State().unitFactor, 25.4f);
    dialog->OnCancel();
}

// The layout thread is held inside its first caption while the dialog closes and is destroyed;
// the thread then finishes its pass on the state it shares (ASan checks it touches nothing freed).
class BusyLayout : public PrintDialog {
protected:
    void SetUp() override
    {
        PrintDialog::SetUp();
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {});
        ASSERT_NE(manager_, nullptr);
        modelScope_ = std::make_unique<modeltest::FolderModelScope>(&modelPlugIns_);
        context_ = std::make_unique<BlockingContext>();
    }

    void TearDown() override
    {
        entries_.RemoveAll();
        context_.reset();
        modelScope_.reset();
        manager_.reset();
        PrintDialog::TearDown();
    }

    std::vector<std::unique_ptr<Image>> Pictures(int count)
    {
        std::vector<std::unique_ptr<Image>> pictures;
        for (int i = 0; i < count; ++i) {
            pictures.push_back(std::make_unique<Image>(*manager_, nullptr, false));
            Dib* dib = NewDib(40, 30, 24);
            EXPECT_EQ(pictures.back()->SetFromDib(dib), 1);
            DeleteDib(dib);
            entries_.Add(context_->GetEntry(files_.file("p" + std::to_string(i) + ".png")));
        }
        return pictures;
    }

    testsupport::TempDir plugIns_, journal_, files_;
    std::unique_ptr<PlugInManager> manager_;
    modeltest::TestPlugIns modelPlugIns_;
    std::unique_ptr<modeltest::FolderModelScope> modelScope_;
    std::unique_ptr<BlockingContext> context_;
    CDirRefTable entries_;
};

TEST_F(BusyLayout, ClosingDuringABusyLayoutLeavesTheThreadALivingState)
{
    auto dialog = Open(kPrintKindFullPage);
    dialog->SetPictures(Pictures(3), context_.get(), &entries_);
    dialog->OnInitDialog();
    dialog->State().fullPage.fUseCaption = 1;
    dialog->State().fullPage.strCaptionText = "<name>";
    dialog->StartLayout();
    ASSERT_TRUE(uitest::RunUntil([&] { return context_->entered.load(); }));
    const DWORD thread = dialog->State().LayoutThreadId();
    ASSERT_NE(thread, 0u);

    dialog->threadJoinMs = 20;
    dialog->OnCancel();
    EXPECT_EQ(beeps_, 1) << "the given-up wait beeps";
    dialog.reset();
    EXPECT_FALSE(ThreadLib::WaitForThreadEnd(thread, 0)) << "the dialog went without waiting for the thread";
    context_->released.store(true);
    EXPECT_TRUE(ThreadLib::WaitForThreadEnd(thread, 10000));
}

TEST_F(PrintDialog, GrabsInBothPrintModes)
{
    testsupport::TempDir shots;
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        auto dialog = Open(mode == 1 ? kPrintKindFullPage : kPrintKindContactSheet);
        dialog->OnInitDialog();
        ASSERT_TRUE(uitest::RunUntil([&] { return !dialog->State().IsLayoutRunning() && dialog->State().pageCount >= 0 &&
                                                  dialog->ControlsReady(); }));
        const QImage shot = uitest::GrabKept(dialog.get(), shots.file("print" + std::to_string(mode) + ".png"));
        ASSERT_FALSE(shot.isNull());
        EXPECT_GE(shot.width(), 768);
        const RECT& preview = dialog->State().previewRect;
        EXPECT_GT(preview.right - preview.left, 0);
        EXPECT_GT(uitest::DistinctColours(shot, QRect(0, 0, shot.width(), shot.height()), 4), 2u);
        EXPECT_EQ(dialog->windowTitle().toStdString(), mode == 1 ? "Lumvex - 列印" : "Lumvex - 列印圖檔目錄");
        dialog->OnCancel();
    }
}

// The dialog as it opens, with its printer-settings tab in front: every control of the dialog
// and of the tab lies inside its window or group box, apart from the others, and is wide and
// high enough for its text.
TEST_F(PrintDialog, ThePrinterSettingsTabShowsItsControlsWhole)
{
    for (int kind : {kPrintKindFullPage, kPrintKindContactSheet}) {
        SCOPED_TRACE(kind);
        auto dialog = Open(kind);
        dialog->OnInitDialog();
        ASSERT_TRUE(uitest::RunUntil([&] { return !dialog->State().IsLayoutRunning() && dialog->ControlsReady(); }));
        dialog->show();
        uitest::RunPending();
        ASSERT_NE(dialog->PrinterSettings(), nullptr);
        ASSERT_TRUE(dialog->PrinterSettings()->isVisible());
        for (const std::string& fault : CheckLayout(dialog.get()))
            ADD_FAILURE() << fault;
        dialog->OnCancel();
    }
}

}  // namespace

} // namespace print_dlg_test
