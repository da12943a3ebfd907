// The page-settings tab: margins in the unit shown, corrections in place, the page's limit,
// the position, copies of each picture and what the layouts enable.

#include "printing/PageSettingsDlg.h"

#include "controls/SpinButton.h"
#include "core/ThreadLib.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"
#include "printing/PrintDlg.h"
#include "printing/PrinterSettingsDlg.h"
#include "printing/tests/FakePrinters.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class PageSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        threadsOpened_ = ThreadLib::Initialize() != 0;
        printers_.printers = {printtest::Printer("Office")};  // Letter at 300 dpi: 2550 x 3300
        printers_.defaultPrinter = "Office";
    }

    void TearDown() override
    {
        if (dialog_)
            dialog_->OnCancel();
        dialog_.reset();
        if (threadsOpened_)
            ThreadLib::Shutdown();
    }

    CPageSettingsDlg* Open(int kind, const std::function<void(CPrintDlgState&)>& stored = {})
    {
        PrintDialogRequest request;
        request.title = "Lumvex";
        request.settingsKey = "Software\\Qor Systems\\Lumvex\\70\\PrintOptions";
        dialog_ = std::make_unique<CPrintDlg>(request, kind);
        dialog_->beep = [this] { ++beeps_; };
        if (stored) {
            stored(dialog_->State());
            dialog_->State().SaveFullPageFormat();
            dialog_->State().SaveContactSheetFormat();
        }
        dialog_->OnInitDialog();
        return dialog_->PageSettings();
    }

    void Type(int id, const char* text) { SetDlgItemText(dialog_->PageSettings(), id, text); }
    std::string Text(int id) { return GetDlgItemText(dialog_->PageSettings(), id); }
    QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(dialog_->PageSettings()->Item(id)); }
    bool Enabled(int id) { return dialog_->PageSettings()->Item(id)->isEnabled(); }

    bool threadsOpened_ = false;
    printtest::FakePrinters printers_;
    std::unique_ptr<CPrintDlg> dialog_;
    int beeps_ = 0;
};

TEST_F(PageSettings, MillimetresShowAndStoreInches)
{
    Open(kPrintKindFullPage, [](CPrintDlgState& s) {
        s.fullPage.iMeasurementUnit = 1;
        s.fullPage.MarginTop = 1.0f;
    });
    EXPECT_EQ(Text(IDC_MARGIN_TOP), "25.40");
    Type(IDC_MARGIN_TOP, "12.7");
    EXPECT_FLOAT_EQ(dialog_->State().fullPage.MarginTop, 0.5f);
    EXPECT_EQ(Text(IDC_MARGIN_TOP), "12.7") << "accepted input stays as typed";
}

TEST_F(PageSettings, WrongMarginsAreCorrectedInPlace)
{
    Open(kPrintKindFullPage, [](CPrintDlgState& s) { s.fullPage.iMeasurementUnit = 0; });
    const struct {
        int edit;
        const char* typed;
        const char* shown;
        float stored;
    } cases[] = {
        {IDC_MARGIN_TOP, "a", "0.00", 0.0f},       {IDC_MARGIN_BOTTOM, "-", "0.00", 0.0f},
        {IDC_MARGIN_LEFT, "", "0.00", 0.0f},       {IDC_MARGIN_TOP, "12", "11.00", 11.0f},
        {IDC_MARGIN_LEFT, "9", "8.50", 8.5f},      {IDC_MARGIN_RIGHT, "1.25", "1.25", 1.25f},
        {IDC_MARGIN_BOTTOM, "11", "11", 11.0f},  // each margin on its own: top and bottom may exceed the page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.edit) + " " + c.typed);
        Type(c.edit, c.typed);
        EXPECT_EQ(Text(c.edit), c.shown);
        if (std::string(c.typed) != c.shown) {
            EXPECT_EQ(dialog_->focusWidget(), Edit(c.edit));
            EXPECT_EQ(Edit(c.edit)->selectedText().toStdString(), c.shown);
        }
    }
    const FullPageFormat& format = dialog_->State().fullPage;
    EXPECT_FLOAT_EQ(format.MarginTop, 11.0f);
    EXPECT_FLOAT_EQ(format.MarginBottom, 11.0f);
    EXPECT_FLOAT_EQ(format.MarginLeft, 8.5f);
    EXPECT_FLOAT_EQ(format.MarginRight, 1.25f);
}

TEST_F(PageSettings, NoLimitBeforeThePageIsKnown)
{
    Open(kPrintKindFullPage, [](CPrintDlgState& s) { s.fullPage.iMeasurementUnit = 0; });
    dialog_->State().pageWidth = 0;
    dialog_->State().pageHeight = 0;
    Type(IDC_MARGIN_TOP, "40");
    Type(IDC_MARGIN_LEFT, "40");
    EXPECT_EQ(Text(IDC_MARGIN_TOP), "40");
    EXPECT_FLOAT_EQ(dialog_->State().fullPage.MarginTop, 40.0f);
    EXPECT_FLOAT_EQ(dialog_->State().fullPage.MarginLeft, 40.0f);
}

TEST_F(PageSettings, APositionOutsideTheNineBecomesTopCentreInBothLayouts)
{
    const struct {
        int kind;
        int stored;
        int shown;
    } cases[] = {{kPrintKindFullPage, 9, 1}, {kPrintKindFullPage, -1, 1}, {kPrintKindFullPage, 8, 8},
                 {kPrintKindContactSheet, 9, 1}, {kPrintKindContactSheet, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.stored));
        Open(c.kind, [&](CPrintDlgState& s) {
            s.fullPage.nPosition = static_cast<std::int8_t>(c.stored);
            s.contactSheet.nPosition = static_cast<std::int8_t>(c.stored);
        });
        const CPrintDlgState& state = dialog_->State();
        EXPECT_EQ(c.kind == kPrintKindFullPage ? state.fullPage.nPosition : state.contactSheet.nPosition, c.shown);
        EXPECT_EQ(qobject_cast<QComboBox*>(dialog_->PageSettings()->Item(IDC_PAGE_POSITION))->currentIndex(), c.shown);
        dialog_->OnCancel();
        dialog_.reset();
    }
}

TEST_F(PageSettings, CopiesOfEachPictureOutsideTheRangeBeepAndBecomeOne)
{
    Open(kPrintKindFullPage);
    Type(IDC_PICTURE_COPIES, "3");
    EXPECT_EQ(dialog_->State().copiesPerPicture, 3);
    EXPECT_EQ(beeps_, 0);
    Type(IDC_PICTURE_COPIES, "");
    EXPECT_EQ(Text(IDC_PICTURE_COPIES), "1");
    EXPECT_EQ(dialog_->State().copiesPerPicture, 1);
    EXPECT_EQ(beeps_, 1);
    Type(IDC_PICTURE_COPIES, "10000");
    EXPECT_EQ(Text(IDC_PICTURE_COPIES), "1");
    EXPECT_EQ(beeps_, 2);
}

TEST_F(PageSettings, TheContactSheetLayoutDisablesWhatOnlyFullPagesUse)
{
    Open(kPrintKindContactSheet, [](CPrintDlgState& s) { s.contactSheet.iMeasurementUnit = 0; });
    for (int id : {IDC_PAGE_POSITION, IDC_AUTO_ROTATE, IDC_KEEP_ASPECT, IDC_CROP_TO_FIT, IDC_SHRINK_TO_FIT})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {IDC_MARGIN_TOP, IDC_MARGIN_BOTTOM, IDC_MARGIN_LEFT, IDC_MARGIN_RIGHT, IDC_PICTURE_COPIES})
        EXPECT_TRUE(Enabled(id)) << id;
    Type(IDC_MARGIN_LEFT, "0.75");
    EXPECT_FLOAT_EQ(dialog_->State().contactSheet.MarginLeft, 0.75f);
    EXPECT_FLOAT_EQ(dialog_->State().fullPage.MarginLeft, 1.0f);
}

TEST_F(PageSettings, ThePicturesOwnSizeDisablesAspectAndFit)
{
    Open(kPrintKindFullPage, [](CPrintDlgState& s) { s.fullPage.fMaintainAspect = 1; });
    EXPECT_TRUE(Enabled(IDC_KEEP_ASPECT));
    EXPECT_TRUE(Enabled(IDC_CROP_TO_FIT));
    dialog_->State().fullPage.nSize = kSizeActual;
    dialog_->StartLayout();
    EXPECT_FALSE(Enabled(IDC_KEEP_ASPECT));
    EXPECT_FALSE(Enabled(IDC_CROP_TO_FIT));
    EXPECT_FALSE(Enabled(IDC_SHRINK_TO_FIT));
}

TEST_F(PageSettings, FitChoicesGoIntoTheRecord)
{
    CPageSettingsDlg* page = Open(kPrintKindFullPage, [](CPrintDlgState& s) { s.fullPage.fMaintainAspect = 1; });
    CheckDlgButton(page, IDC_CROP_TO_FIT, BST_CHECKED);
    page->OnCommand(IDC_CROP_TO_FIT);
    EXPECT_EQ(dialog_->State().fullPage.fIsCropToFit, 1);
    CheckDlgButton(page, IDC_SHRINK_TO_FIT, BST_CHECKED);
    page->OnCommand(IDC_SHRINK_TO_FIT);
    EXPECT_EQ(dialog_->State().fullPage.fIsCropToFit, 0);
    CheckDlgButton(page, IDC_KEEP_ASPECT, BST_UNCHECKED);
    page->OnCommand(IDC_KEEP_ASPECT);
    EXPECT_EQ(dialog_->State().fullPage.fMaintainAspect, 0);
    EXPECT_FALSE(Enabled(IDC_CROP_TO_FIT));
    CheckDlgButton(page, IDC_AUTO_ROTATE, BST_CHECKED);
    page->OnCommand(IDC_AUTO_ROTATE);
    EXPECT_EQ(dialog_->State().fullPage.fIsAutoRotate, 1);
}

TEST_F(PageSettings, MarginSpinsStepATenthInTheUnitShown)
{
    CPageSettingsDlg* page = Open(kPrintKindFullPage, [](CPrintDlgState& s) { s.fullPage.iMeasurementUnit = 0; });
    Type(IDC_MARGIN_TOP, "1.00");
    NMUPDOWN notice{{nullptr, static_cast<UINT_PTR>(IDC_MARGIN_TOP_SPIN), UDN_DELTAPOS}, 0, -1};
    Message message;
    message.message = WM_NOTIFY;
    message.lParam = reinterpret_cast<LPARAM>(&notice);
    page->WindowProc(message);
    EXPECT_EQ(Text(IDC_MARGIN_TOP), "1.10");
    EXPECT_FLOAT_EQ(dialog_->State().fullPage.MarginTop, 1.1f);
}

}  // namespace
