// The contact-sheet format tab of the print dialog, offscreen: lengths in the unit of the mode,
// the grid sliders bounded by the largest grid, cleared and stepped lengths, the frame's and the
// fills' enabling, a cancelled picture browse, the colour buttons' painting and choice, the
// detail's own scrolling, and a grab of the tab.

#include "printing/ContactSheetFormatDlg.h"
#include "printing/PrintDlg.h"
#include "printing/PrintResources.h"
#include "printing/tests/FakePrinters.h"

#include "controls/SpinButton.h"
#include "core/RegKey.h"
#include "core/ThreadLib.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SystemLook.h"
#include "platform/ui/TestGrab.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

const char kSettingsKey[] = "Software\\Qor Systems\\Lumvex\\70\\ContactSheetFormatTest";

class SheetFormats : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        threadsOpened_ = ThreadLib::Initialize() != 0;
        printers_.printers = {printtest::Printer("Office")};
        printers_.defaultPrinter = "Office";
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kSettingsKey);
    }

    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        if (dialog_)
            dialog_->OnCancel();
        dialog_.reset();
        if (threadsOpened_)
            ThreadLib::Shutdown();
    }

    // The print dialog in the mode (3 writes files) with the record as the test sets it; the
    // detail dialog filled again from it, its refreshes counted.
    CContactSheetFormatDetailDlg& Open(int mode, const std::function<void(ContactSheetFormat&)>& set = {}, int unit = 0)
    {
        if (dialog_)
            dialog_->OnCancel();
        dialog_.reset();
        PrintDialogRequest request;
        request.title = "Lumvex";
        request.settingsKey = kSettingsKey;
        request.show = 1;
        dialog_ = std::make_unique<CPrintDlg>(request, mode == 3 ? kPrintKindOutput : kPrintKindBoth);
        dialog_->OnInitDialog();
        EXPECT_TRUE(dialog_->ContactSheetFormats() && dialog_->ContactSheetFormats()->IsReady());
        ContactSheetFormat& sheet = dialog_->State().contactSheet;
        sheet.iMeasurementUnit = unit;
        if (set)
            set(sheet);
        if (mode != 3)
            dialog_->ApplyMode(mode);
        CContactSheetFormatDetailDlg& detail = dialog_->ContactSheetFormats()->Detail();
        detail.UpdateFromFormat();
        detail.refreshLayout = [this] { ++refreshes_; };
        refreshes_ = 0;
        return detail;
    }

    ContactSheetFormat& Sheet() { return dialog_->State().contactSheet; }
    static std::string Text(CContactSheetFormatDetailDlg& detail, int id) { return GetDlgItemText(&detail, id); }
    static bool Enabled(CContactSheetFormatDetailDlg& detail, int id) { return GetDlgItem(&detail, id)->isEnabled(); }
    static bool Checked(CContactSheetFormatDetailDlg& detail, int id)
    {
        return IsDlgButtonChecked(&detail, id) == BST_CHECKED;
    }
    static void Click(CContactSheetFormatDetailDlg& detail, int id)
    {
        qobject_cast<QAbstractButton*>(GetDlgItem(&detail, id))->click();
    }
    // The button as it paints itself, 24 by 20 pixels.
    static QImage Painted(CContactSheetFormatDetailDlg& detail, int id)
    {
        QImage image(24, 20, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        EXPECT_TRUE(detail.DrawColourButton(id, painter, image.rect(), false, false));
        return image;
    }

    bool threadsOpened_ = false;
    printtest::FakePrinters printers_;
    std::unique_ptr<CPrintDlg> dialog_;
    int refreshes_ = 0;
};

TEST_F(SheetFormats, LengthsShowInTheUnitOfTheMode)
{
    struct Case {
        int mode, unit;
        float spacing;
        const char* shown;
        bool pixelLabels;
    };
    const Case cases[] = {
        {3, 0, 30.0f, "30", true}, // files: whole pixels, cut
        {3, 0, 12.9f, "12", true},
        {2, 1, 0.5f, "12.70", false}, // printed, millimetres
        {2, 0, 0.5f, "0.50", false},  // printed, inches
    };
    for (const Case& c : cases) {
        CContactSheetFormatDetailDlg& detail = Open(
            c.mode, [&](ContactSheetFormat& f) { f.xThumbSpacing = f.xFrameThickness = c.spacing; }, c.unit);
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(Text(detail, IDC_SHEET_SPACING_X), c.shown);
        EXPECT_EQ(Text(detail, IDC_SHEET_FRAME_X), c.shown);
        EXPECT_EQ(Text(detail, IDC_SHEET_SPACING_LABEL) == PrintString(IDS_SPACING_PIXELS), c.pixelLabels);
        EXPECT_EQ(Text(detail, IDC_SHEET_FRAME_LABEL) == PrintString(IDS_FRAME_PIXELS), c.pixelLabels);
        EXPECT_EQ(Sheet().xThumbSpacing, c.spacing) << "filling the controls stores nothing back";
        EXPECT_EQ(refreshes_, 0);
    }
}

TEST_F(SheetFormats, TheColumnsSliderOffersTheLargestGridAndRefreshesOnce)
{
    CContactSheetFormatDetailDlg& detail = Open(2, [](ContactSheetFormat& f) {
        f.iMaxColumns = 3;
        f.iThumbColumns = 2;
    });
    auto* slider = qobject_cast<QSlider*>(GetDlgItem(&detail, IDC_SHEET_COLUMNS));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->minimum(), 1);
    EXPECT_EQ(slider->maximum(), 3);
    EXPECT_EQ(Text(detail, IDC_SHEET_COLUMNS_TEXT), "2");
    slider->setValue(5); // beyond the largest grid: the slider stops at 3
    EXPECT_EQ(Sheet().iThumbColumns, 3);
    EXPECT_EQ(Text(detail, IDC_SHEET_COLUMNS_TEXT), "3");
    EXPECT_EQ(refreshes_, 1);
    slider->setValue(3);
    EXPECT_EQ(refreshes_, 1) << "the same position refreshes nothing";

    detail.SetRowsSlider(1, 4, 4); // as the pagination sets it after its pass
    EXPECT_EQ(qobject_cast<QSlider*>(GetDlgItem(&detail, IDC_SHEET_ROWS))->maximum(), 4);
    EXPECT_EQ(Text(detail, IDC_SHEET_ROWS_TEXT), "4");
    EXPECT_EQ(refreshes_, 1) << "the pagination's own setting is no user's change";
}

TEST_F(SheetFormats, AClearedOrWrongLengthBecomesZeroSelectedAndStored)
{
    struct Case {
        int mode;
        const char* typed;
        const char* shown;
    };
    for (const Case& c : {Case{2, "", "0.00"}, Case{3, "", "0"}, Case{2, "-1", "0.00"}, Case{2, "1x", "0.00"}}) {
        CContactSheetFormatDetailDlg& detail = Open(c.mode);
        detail.show();
        SCOPED_TRACE(std::string(c.typed) + " in mode " + std::to_string(c.mode));
        auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(&detail, IDC_SHEET_SPACING_X));
        edit->setText(c.typed);
        EXPECT_EQ(edit->text().toStdString(), c.shown);
        EXPECT_EQ(edit->selectedText().toStdString(), c.shown);
        EXPECT_EQ(Sheet().xThumbSpacing, 0.0f);
        EXPECT_EQ(refreshes_, 1) << "the zero is itself a change";
    }
}

TEST_F(SheetFormats, TypedAndSteppedLengthsAreStoredInInches)
{
    CContactSheetFormatDetailDlg& detail = Open(
        2, [](ContactSheetFormat& f) { f.yFrameThickness = 0.05f; }, 1);
    SetDlgItemText(&detail, IDC_SHEET_SPACING_Y, "25.4");
    EXPECT_FLOAT_EQ(Sheet().yThumbSpacing, 1.0f);
    auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(&detail, IDC_SHEET_SPACING_Y_SPIN));
    ASSERT_TRUE(spin);
    spin->Step(true);
    EXPECT_EQ(Text(detail, IDC_SHEET_SPACING_Y), "25.50");
    SetDlgItemText(&detail, IDC_SHEET_FRAME_Y, "0.05");
    dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(&detail, IDC_SHEET_FRAME_Y_SPIN))->Step(false);
    EXPECT_EQ(Text(detail, IDC_SHEET_FRAME_Y), "0.00") << "a step below nothing stops at 0";

    CContactSheetFormatDetailDlg& files = Open(3, [](ContactSheetFormat& f) { f.xThumbSpacing = 10; });
    dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(&files, IDC_SHEET_SPACING_X_SPIN))->Step(true);
    EXPECT_EQ(Text(files, IDC_SHEET_SPACING_X), "11");
    EXPECT_EQ(Sheet().xThumbSpacing, 11.0f) << "pixels are stored as they are";
}

TEST_F(SheetFormats, TheFrameBoxEnablesItsControlsByTheFill)
{
    CContactSheetFormatDetailDlg& detail = Open(2, [](ContactSheetFormat& f) {
        f.fUseFrame = 1;
        f.fUseFrameSolidColor = 0;
    });
    const int frameControls[] = {IDC_SHEET_FRAME_X,     IDC_SHEET_FRAME_Y,     IDC_SHEET_FRAME_X_SPIN,
                                 IDC_SHEET_FRAME_SOLID, IDC_SHEET_FRAME_TILED, IDC_SHEET_FRAME_LABEL};
    EXPECT_TRUE(Checked(detail, IDC_SHEET_FRAME_TILED));
    EXPECT_FALSE(Enabled(detail, IDC_SHEET_FRAME_COLOUR));
    EXPECT_TRUE(Enabled(detail, IDC_SHEET_FRAME_BROWSE));

    Click(detail, IDC_SHEET_USE_FRAME);
    EXPECT_EQ(Sheet().fUseFrame, 0);
    for (int id : frameControls)
        EXPECT_FALSE(Enabled(detail, id)) << id;
    EXPECT_FALSE(Enabled(detail, IDC_SHEET_FRAME_COLOUR));
    EXPECT_FALSE(Enabled(detail, IDC_SHEET_FRAME_BROWSE));

    Click(detail, IDC_SHEET_USE_FRAME);
    for (int id : frameControls)
        EXPECT_TRUE(Enabled(detail, id)) << id;
    EXPECT_FALSE(Enabled(detail, IDC_SHEET_FRAME_COLOUR)) << "the tiled fill is still in force";
    EXPECT_TRUE(Enabled(detail, IDC_SHEET_FRAME_BROWSE));
    EXPECT_EQ(refreshes_, 2);

    Click(detail, IDC_SHEET_FRAME_SOLID);
    EXPECT_EQ(Sheet().fUseFrameSolidColor, 1);
    EXPECT_TRUE(Checked(detail, IDC_SHEET_FRAME_SOLID));
    EXPECT_FALSE(Checked(detail, IDC_SHEET_FRAME_TILED));
    EXPECT_TRUE(Enabled(detail, IDC_SHEET_FRAME_COLOUR));
    EXPECT_FALSE(Enabled(detail, IDC_SHEET_FRAME_BROWSE));
    Click(detail, IDC_SHEET_FRAME_SOLID);
    EXPECT_EQ(refreshes_, 3) << "the fill in force changes nothing";
    EXPECT_TRUE(Checked(detail, IDC_SHEET_FRAME_SOLID));
}

TEST_F(SheetFormats, AFailedOrCancelledBackgroundBrowseReturnsToTheSolidColour)
{
    CContactSheetFormatDetailDlg& detail = Open(2);
    int asked = 0;
    detail.browsePicture = [&](const std::string&, bool*) {
        ++asked;
        return std::string();
    };
    Click(detail, IDC_SHEET_BACKGROUND_TILED);
    EXPECT_EQ(Sheet().fUseBkgndSolidColor, 0);
    EXPECT_EQ(asked, 0) << "choosing the tiled fill does not itself ask for a picture";
    EXPECT_TRUE(Enabled(detail, IDC_SHEET_BACKGROUND_BROWSE));
    EXPECT_FALSE(Enabled(detail, IDC_SHEET_BACKGROUND_COLOUR));

    Click(detail, IDC_SHEET_BACKGROUND_BROWSE);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Sheet().fUseBkgndSolidColor, 1);
    EXPECT_TRUE(Checked(detail, IDC_SHEET_BACKGROUND_SOLID));
    EXPECT_FALSE(Checked(detail, IDC_SHEET_BACKGROUND_TILED));
    EXPECT_TRUE(Enabled(detail, IDC_SHEET_BACKGROUND_COLOUR));

    // A file that is no picture: the message, then the solid colour again.
    testsupport::TempDir folder;
    const std::string notPicture = folder.file("notes.png");
    FILE* file = std::fopen(notPicture.c_str(), "w");
    std::fputs("not a picture", file);
    std::fclose(file);
    std::string message;
    SetMessageBoxHook([&](QMessageBox& box) {
        message = box.text().toStdString() + "|" + box.windowTitle().toStdString();
        return IDOK;
    });
    Click(detail, IDC_SHEET_FRAME_TILED); // the frame is off: its radios do nothing
    Click(detail, IDC_SHEET_USE_FRAME);
    Click(detail, IDC_SHEET_FRAME_TILED);
    detail.browsePicture = [&](const std::string&, bool*) { return notPicture; };
    Click(detail, IDC_SHEET_FRAME_BROWSE);
    EXPECT_EQ(message, PrintString(IDS_NOT_A_PICTURE) + "|" + PrintString(IDS_TITLE_OUTPUT));
    EXPECT_EQ(Sheet().fUseFrameSolidColor, 1);
    EXPECT_TRUE(Enabled(detail, IDC_SHEET_FRAME_COLOUR));
}

TEST_F(SheetFormats, ColourButtonsPaintTheirColourOnlyWhenTheirEffectIsOn)
{
    CContactSheetFormatDetailDlg& detail = Open(2, [](ContactSheetFormat& f) {
        f.fUseDropShadow = 0;
        f.clrDropShadow = RGB(10, 200, 30);
    });
    const QColor face = ToQColor(GetSysColor(COLOR_BTNFACE));
    QImage off = Painted(detail, IDC_SHEET_SHADOW_COLOUR);
    EXPECT_EQ(QColor(off.pixel(20, 15)), face);
    EXPECT_EQ(QColor(off.pixel(0, 0)), QColor(Qt::magenta)) << "one pixel is left on every side";
    EXPECT_EQ(QColor(off.pixel(5, 5)), QColor(150, 150, 150)) << "the off icon";
    EXPECT_FALSE(Enabled(detail, IDC_SHEET_SHADOW_COLOUR));

    Click(detail, IDC_SHEET_SHADOW);
    EXPECT_EQ(Sheet().fUseDropShadow, 1);
    EXPECT_TRUE(Enabled(detail, IDC_SHEET_SHADOW_COLOUR));
    QImage on = Painted(detail, IDC_SHEET_SHADOW_COLOUR);
    EXPECT_EQ(QColor(on.pixel(20, 15)), QColor(10, 200, 30));
    EXPECT_EQ(QColor(on.pixel(5, 5)), QColor(250, 210, 40)) << "the on icon";
    EXPECT_EQ(refreshes_, 1);

    int offered = 0;
    detail.chooseColour = [&](COLORREF* colour) {
        ++offered;
        EXPECT_EQ(*colour, RGB(10, 200, 30)) << "the dialog starts at the field's colour";
        return true; // the same colour: nothing changes
    };
    Click(detail, IDC_SHEET_SHADOW_COLOUR);
    EXPECT_EQ(refreshes_, 1);
    detail.chooseColour = [](COLORREF* colour) {
        *colour = RGB(1, 2, 3);
        return true;
    };
    Click(detail, IDC_SHEET_SHADOW_COLOUR);
    EXPECT_EQ(Sheet().clrDropShadow, RGB(1, 2, 3));
    EXPECT_EQ(refreshes_, 2);
    detail.chooseColour = [](COLORREF* colour) {
        *colour = RGB(9, 9, 9);
        return false; // cancelled
    };
    Click(detail, IDC_SHEET_SHADOW_COLOUR);
    EXPECT_EQ(Sheet().clrDropShadow, RGB(1, 2, 3));
    EXPECT_EQ(offered, 1);

    QImage image(24, 20, QImage::Format_RGB32);
    QPainter painter(&image);
    EXPECT_FALSE(detail.DrawColourButton(IDC_SHEET_FRAME_BROWSE, painter, image.rect(), false, false))
        << "other buttons keep their own drawing";
}

TEST_F(SheetFormats, TheDetailScrollsByATwentiethAndATenthOfItsHiddenPart)
{
    CContactSheetFormatDetailDlg& detail = Open(2);
    const int full = detail.FullHeight();
    ASSERT_GT(full, 400);
    detail.SetPageHeight(full - 350);
    struct Step {
        int code, thumb, position;
    };
    const Step steps[] = {
        {1, 0, 17},                          // a line down: 350 / 20
        {3, 0, 52},                          // a page down: 350 / 10
        {0, 0, 35},                          // a line up
        {5, 400, 350},                       // the thumb, kept at the end
        {1, 0, 350},                         // nothing past the end
        {2, 0, 315},   {4, 0, 0}, {0, 0, 0}, // nothing above the top
        {8, 0, 0},                           // other codes are ignored
    };
    for (const Step& step : steps) {
        detail.OnVScroll(step.code, step.thumb);
        EXPECT_EQ(detail.ScrollPosition(), step.position) << "code " << step.code;
        EXPECT_EQ(detail.ScrollBar()->value(), step.position);
    }
    const QPoint before = GetDlgItem(&detail, IDC_SHEET_USE_FRAME)->pos();
    detail.OnVScroll(1, 0);
    EXPECT_EQ(GetDlgItem(&detail, IDC_SHEET_USE_FRAME)->pos(), before - QPoint(0, 17)) << "the content moves";
    detail.SetPageHeight(full - 60);
    EXPECT_EQ(detail.ScrollPosition(), 0) << "a resize scrolls back to the top";
    EXPECT_EQ(GetDlgItem(&detail, IDC_SHEET_USE_FRAME)->pos(), before);
    detail.OnVScroll(1, 0);
    EXPECT_EQ(detail.ScrollPosition(), 5) << "at least five pixels a step";
}

TEST_F(SheetFormats, TheTabGrabsWithTheDetailInsideItsBox)
{
    Open(2);
    CContactSheetFormatDlg* tab = dialog_->ContactSheetFormats();
    tab->resize(260, 300);
    tab->show();
    uitest::RunPending();
    testsupport::TempDir shots;
    const QImage shot = uitest::GrabKept(tab, shots.file("sheet-formats.png"));
    ASSERT_EQ(shot.size(), QSize(260, 300));
    const QRect detail = tab->Detail().geometry();
    EXPECT_EQ(detail.topLeft(), QPoint(7, 15));
    EXPECT_EQ(detail.bottom(), 300 - 7 - 1);
    const QRect bar = tab->Detail().ScrollBar()->geometry();
    EXPECT_EQ(bar.right(), 260 - 7 - 1);
    EXPECT_EQ(bar.left(), detail.right() + 1);
    EXPECT_EQ(tab->Detail().ScrollBar()->maximum(), tab->Detail().FullHeight() - detail.height());
}

} // namespace
