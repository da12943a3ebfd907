// The filter panel: the preview bar's state and zoom per sheet (read when a sheet opens without
// writing, written when changed and on Done, checked with the sqlite3 tool), the buttons, the
// tooltips with their buffer rule, the Z and E keys, the manager's timers, and the "Diff" button
// held and let go.

#include "editing/panel/FilterDlg.h"
#include "editing/panel/PanelResources.h"
#include "editing/panel/PushButton.h"
#include "editing/panel/tests/PanelTestSupport.h"
#include "editing/testing/RecordingFilterCB.h"
#include "editing/view/LayerView.h"

#include "controls/tests/ControlsTestSupport.h"
#include "platform/settings/Registry.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/TestKeys.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using paneltest::StoredValues;

const char kSheetKey[] = "Software\\Qor Systems\\Fenwork\\Version 1.0\\Sharpness";

class FilterPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        RegDeleteTree(HKEY_CURRENT_USER, "Software\\Qor Systems\\Fenwork");
        sheet_ = std::make_unique<paneltest::SharpnessLikeSheet>();
        dialog_ = std::make_unique<CFilterDlg>();
        dialog_->Create(nullptr);
        dialog_->SetEditMgr(&manager_);
        FilterInfo info{};
        sheet_->Attach(&info, &manager_);
        manager_.sheet = sheet_.get();
        dialog_->AttachSheet(sheet_.get());
        manager_.calls.clear();
    }

    void TearDown() override
    {
        dialog_->DestroySheetWindow();
        dialog_.reset();
    }

    void Store(DWORD state, DWORD level)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kSheetKey, KEY_SET_VALUE, &key), ERROR_SUCCESS);
        RegSetValueEx(key, kPreviewBarStateValue, REG_DWORD, reinterpret_cast<const BYTE*>(&state), 4);
        RegSetValueEx(key, kPreviewBarZoomValue, REG_DWORD, reinterpret_cast<const BYTE*>(&level), 4);
        RegCloseKey(key);
    }

    QAbstractButton* Button(int id) { return dialog_->Button(id); }

    RecordingFilterCB manager_;
    std::unique_ptr<paneltest::SharpnessLikeSheet> sheet_;
    std::unique_ptr<CFilterDlg> dialog_;
};

TEST_F(FilterPanel, FirstSharpnessUseStartsOffTurnsOnAtActualSizeAndDoneStoresTheLevel)
{
    EXPECT_EQ(dialog_->RestorePreviewBarState(), 0);
    EXPECT_FALSE(dialog_->IsPreviewBarChecked());
    EXPECT_EQ(manager_.calls, (Calls{"OnPreviewBarToggle(0)"}));
    EXPECT_EQ(StoredValues("Sharpness"), "") << "restoring writes nothing";

    Button(IDC_FILTER_PREVIEW_BAR)->click();
    EXPECT_EQ(manager_.queriedLevels, (std::vector<int>{17}));
    EXPECT_EQ(StoredValues("Sharpness"), "PreviewBarState=01000000|PreviewBarZoomLevel=11000000");

    manager_.previewLimit = 20; // the user zoomed the bar in
    manager_.calls.clear();
    Button(IDC_FILTER_DONE)->click();
    EXPECT_EQ(manager_.calls, (Calls{"DeferredApply(0)"}));
    EXPECT_EQ(StoredValues("Sharpness"), "PreviewBarState=01000000|PreviewBarZoomLevel=14000000");
}

TEST_F(FilterPanel, RestoringAStoredStateShowsItAndWritesNothing)
{
    Store(1, 5);
    const std::string before = paneltest::AllValues();
    EXPECT_EQ(dialog_->RestorePreviewBarState(), 1);
    EXPECT_TRUE(dialog_->IsPreviewBarChecked());
    EXPECT_EQ(manager_.calls, (Calls{"OnPreviewBarToggle(1)", "QueryPanel(5)", "QueryPanel(5)"}));
    EXPECT_EQ(paneltest::AllValues(), before);
}

TEST_F(FilterPanel, UncheckingStoresTheStateAloneAndCancelStoresBeforeClosing)
{
    Store(1, 5);
    dialog_->RestorePreviewBarState();
    manager_.calls.clear();
    Button(IDC_FILTER_PREVIEW_BAR)->click();
    EXPECT_EQ(manager_.calls, (Calls{"OnPreviewBarToggle(0)"}));
    EXPECT_EQ(StoredValues("Sharpness"), "PreviewBarState=00000000|PreviewBarZoomLevel=05000000");

    manager_.calls.clear();
    Button(IDC_FILTER_CANCEL)->click();
    EXPECT_EQ(manager_.calls, (Calls{"CloseCurrentFilter"}));
}

TEST_F(FilterPanel, ApplyUndoAndRedoReachTheManagerAndRefreshTheirButtons)
{
    manager_.undoCount = 1;
    dialog_->UpdateUndoRedo();
    EXPECT_TRUE(Button(IDC_FILTER_UNDO)->isEnabled());
    EXPECT_FALSE(Button(IDC_FILTER_REDO)->isEnabled());

    Button(IDC_FILTER_UNDO)->click();
    EXPECT_EQ(manager_.calls, (Calls{"Undo", "RequestPreview(1)"}));
    EXPECT_FALSE(Button(IDC_FILTER_UNDO)->isEnabled());
    EXPECT_TRUE(Button(IDC_FILTER_REDO)->isEnabled());

    dialog_->SetHostKind(1); // the photo editor previews by itself
    manager_.calls.clear();
    Button(IDC_FILTER_REDO)->click();
    EXPECT_EQ(manager_.calls, (Calls{"Redo"}));

    manager_.calls.clear();
    Button(IDC_FILTER_APPLY)->click();
    EXPECT_EQ(manager_.calls, (Calls{"ApplyFilter(1)"}));
}

TEST_F(FilterPanel, TimersGoToTheManagerAndAPagesApplyOnlyWhileShown)
{
    SendMessage(WindowHandle(dialog_.get()), WM_TIMER, 3, 0);
    SendMessage(WindowHandle(dialog_.get()), CFilterDlg::kApplyMessage, 0, 1);
    EXPECT_EQ(manager_.calls, (Calls{"OnTimer(3)"}));
    dialog_->show();
    SendMessage(WindowHandle(dialog_.get()), CFilterDlg::kApplyMessage, 0, 1);
    EXPECT_EQ(manager_.calls, (Calls{"OnTimer(3)", "ApplyFilter(1)"}));
}

TEST_F(FilterPanel, ToolTipsFollowTheControlsAndALongUndoTextKeepsTheOldTip)
{
    manager_.undoCount = 1;
    manager_.undoDescription = "銳利化";
    dialog_->UpdateUndoRedo();
    std::string tip;
    EXPECT_TRUE(dialog_->NeedToolTipText(IDC_FILTER_UNDO, &tip));
    EXPECT_EQ(tip, "復原:銳利化");

    manager_.undoDescription = std::string(77, 'x'); // 80 characters with the label
    EXPECT_TRUE(dialog_->NeedToolTipText(IDC_FILTER_UNDO, &tip));
    EXPECT_EQ(tip, "復原:銳利化") << "a text that does not fit leaves the one before";
    manager_.undoDescription = std::string(76, 'x');
    dialog_->NeedToolTipText(IDC_FILTER_UNDO, &tip);
    EXPECT_EQ(tip, "復原:" + std::string(76, 'x'));

    struct Case {
        int id;
        bool enabled;
        const char* tip; // "" keeps the text before
    } const cases[] = {
        {IDC_FILTER_DIFF, false, "按此按鈕來顯示變化前後的不同"},
        {IDC_FILTER_HELP, true, "說明"},
        {IDC_FILTER_DONE, true, "套用改變並結束"},
        {IDC_FILTER_DONE, false, ""},
        {IDC_FILTER_CANCEL, true, "結束"},
        {IDC_FILTER_APPLY, true, "套用改變並讓控制台開著"},
        {IDC_FILTER_APPLY, false, ""},
        {IDC_FILTER_REDO, false, ""},
        {IDC_FILTER_PREVIEW_BAR, true, "顯示預覽列"},
    };
    for (const Case& c : cases) {
        Button(c.id)->setEnabled(c.enabled);
        std::string text = "before";
        dialog_->NeedToolTipText(c.id, &text);
        EXPECT_EQ(text, *c.tip ? c.tip : "before") << c.id;
    }
    dialog_->SetPreviewBarCheck(TRUE, FALSE);
    dialog_->NeedToolTipText(IDC_FILTER_PREVIEW_BAR, &tip);
    EXPECT_EQ(tip, "隱藏預覽列");
    EXPECT_FALSE(dialog_->NeedToolTipText(IDC_FILTER_SHEET_FRAME, &tip)) << "no tip for other controls";
}

TEST_F(FilterPanel, HeldKeysShowTheWarningAndTheUneditedPicture)
{
    dialog_->show();
    EXPECT_TRUE(uitest::PressKey(Button(IDC_FILTER_HELP), Qt::Key_E));
    EXPECT_EQ(manager_.calls,
              (Calls{"SetShowWarning(1)", "RequestPreview(1)", "SetShowWarning(0)", "RequestPreview(1)"}));
    manager_.calls.clear();
    EXPECT_TRUE(uitest::PressKey(dialog_.get(), Qt::Key_Z));
    EXPECT_EQ(manager_.calls, (Calls{"ShowEditPage(0)", "ShowEditPage(1)"}));
    manager_.calls.clear();
    uitest::PressKey(dialog_.get(), Qt::Key_E, Qt::ControlModifier);
    uitest::PressKey(dialog_.get(), Qt::Key_E, Qt::ShiftModifier);
    EXPECT_TRUE(manager_.calls.empty()) << "with Ctrl or Shift the keys are the host's";
}

TEST_F(FilterPanel, TheSheetSitsInItsAreaAndTheTitleNamesIt)
{
    ASSERT_NE(dialog_->GetSheetWindow(), nullptr);
    EXPECT_EQ(dialog_->GetSheetWindow()->pos(), dialog_->SheetArea().topLeft());
    QWidget pane;
    manager_.titleWindow = &pane;
    dialog_->RefreshTitle();
    EXPECT_EQ(pane.windowTitle().toStdString(), "編輯台 : 頁面 0");
}

// A lower panel scrolls its sheet in steps of 4 pixels; the button rows stay at its foot,
// above the sheet's passing part.
TEST_F(FilterPanel, AShorterPanelScrollsItsSheetInStepsOfFourPixels)
{
    dialog_->show();
    const int full = dialog_->height();
    const int top = Button(IDC_FILTER_DONE)->y();
    QWidget* sheet = dialog_->GetSheetWindow();
    const int sheetTop = sheet->y();
    dialog_->resize(dialog_->width(), full - 80);
    EXPECT_EQ(dialog_->ScrollMaximum(), 20);
    QAbstractButton* done = Button(IDC_FILTER_DONE);
    EXPECT_GT(sheet->y() + sheet->height(), done->y()) << "the sheet's foot passes under the rows";
    EXPECT_EQ(dialog_->childAt(done->geometry().center()), done) << "the rows lie over it";
    struct Case {
        int code, thumb, position;
    } const cases[] = {
        {SB_LINEDOWN, 0, 1}, {SB_PAGEDOWN, 0, 20}, {SB_LINEDOWN, 0, 20}, {SB_LINEUP, 0, 19},
        {SB_TOP, 0, 0},      {SB_LINEUP, 0, 0},    {SB_THUMBTRACK, 50, 20}, {SB_PAGEUP, 0, 0},
        {SB_BOTTOM, 0, 20},  {SB_ENDSCROLL, 0, 20},
    };
    for (const Case& c : cases) {
        dialog_->OnVScroll(c.code, c.thumb);
        EXPECT_EQ(dialog_->ScrollPosition(), c.position) << c.code;
        EXPECT_EQ(sheet->y(), sheetTop - 4 * c.position) << c.code;
        EXPECT_EQ(done->y(), top - 80) << c.code << ": the rows keep to the foot";
    }
    dialog_->resize(dialog_->width(), full + 50);
    EXPECT_EQ(dialog_->ScrollPosition(), 0) << "a new size starts at the top";
    EXPECT_EQ(dialog_->ScrollMaximum(), 0);
    EXPECT_EQ(Button(IDC_FILTER_DONE)->y(), top);
    EXPECT_EQ(sheet->y(), sheetTop);
}

// ---- The "Diff" button ------------------------------------------------------------------------

TEST(DiffButton, ReportsThePressAndTheReleaseEvenOutsideIt)
{
    uitest::TestApplication();
    RecordingFilterCB manager;
    QWidget dialog;
    auto* button = new CPushButton(&dialog);
    button->setGeometry(0, 0, 20, 20);
    button->SetEditMgr(&manager);
    controlstest::Press(button, QPoint(5, 5));
    EXPECT_TRUE(button->isDown());
    controlstest::Release(button, QPoint(200, 200));
    EXPECT_EQ(manager.calls, (Calls{"ShowEditPage(0)", "ShowEditPage(1)"}));
}

TEST(DiffButton, WithoutAManagerItOnlyLooksPressed)
{
    uitest::TestApplication();
    QWidget dialog;
    auto* button = new CPushButton(&dialog);
    button->setGeometry(0, 0, 20, 20);
    controlstest::Press(button, QPoint(5, 5));
    EXPECT_TRUE(button->isDown());
    controlstest::Release(button, QPoint(5, 5));
    EXPECT_FALSE(button->isDown());
}

} // namespace
