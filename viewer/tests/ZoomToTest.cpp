// The zoom-level table and its steps, and the zoom dialog: its modes, the 1 .. 10000 range it
// enforces and the length of the zoom text.

#include "core/ProgramHelp.h"
#include "platform/ui/TestHarness.h"
#include "viewer/ZoomToDlg.h"

#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

TEST(ZoomLevels, StepsRunThroughTheTwentyThreeLevels)
{
    ASSERT_EQ(GetZoomLevelCount(), 23);
    EXPECT_EQ(GetZoomLevel(0), 1);
    EXPECT_EQ(GetZoomLevel(11), 100);
    EXPECT_EQ(GetZoomLevel(22), 10000);
    EXPECT_EQ(GetMaxZoomPercent(), 10000);
    const struct {
        double factor;
        int up;
        int level;
    } cases[] = {
        {0.01, 0, 1},   {0.02, 0, 1},    {100.0, 1, 10000}, {1.0, 1, 150},  {1.0, 0, 70},   {0.994, 1, 100},
        {0.994, 0, 70}, {1.04, 1, 150},  {1.04, 0, 100},    {99.0, 1, 10000}, {0.005, 1, 2}, {0.005, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.factor) + (c.up ? " up" : " down"));
        EXPECT_EQ(GetNextZoomLevel(c.factor, c.up), c.level);
    }
}

class ZoomToDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            captions.push_back(box.windowTitle().toStdString());
            icons.push_back(box.icon());
            return IDOK;
        });
    }
    void TearDown() override { SetMessageBoxHook({}); }

    static QComboBox* Combo(CZoomToDlg& dialog) { return qobject_cast<QComboBox*>(dialog.Item(IDC_ZOOM_LEVEL)); }

    std::vector<std::string> messages;
    std::vector<std::string> captions;
    std::vector<QMessageBox::Icon> icons;
};

TEST_F(ZoomToDialog, TheGivenPercentageModeFillsTheLevelsAndTheFittingModesCheckTheirButton)
{
    const struct {
        int mode;
        int button;
        int items;
    } cases[] = {
        {kZoomToPercent, IDC_ZOOM_SPECIFY, 23},
        {kZoomToFitImage, IDC_ZOOM_FIT_IMAGE, 0},
        {kZoomToFitWidth, IDC_ZOOM_FIT_WIDTH, 0},
        {kZoomToFitHeight, IDC_ZOOM_FIT_HEIGHT, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CZoomToDlg dialog(nullptr);
        dialog.mode = c.mode;
        dialog.SetZoomFactor(2.504);
        dialog.lock = 1;
        EXPECT_EQ(dialog.OnInitDialog(), c.mode == kZoomToPercent ? FALSE : TRUE);
        for (int id : {IDC_ZOOM_FIT_IMAGE, IDC_ZOOM_FIT_WIDTH, IDC_ZOOM_FIT_HEIGHT, IDC_ZOOM_SPECIFY})
            EXPECT_EQ(IsDlgButtonChecked(&dialog, id), id == c.button ? BST_CHECKED : BST_UNCHECKED) << id;
        EXPECT_EQ(Combo(dialog)->count(), c.items);
        EXPECT_EQ(GetDlgItemText(&dialog, IDC_ZOOM_LEVEL), "250");
        EXPECT_EQ(IsDlgButtonChecked(&dialog, IDC_ZOOM_LOCK), BST_CHECKED);
    }
}

TEST_F(ZoomToDialog, OkAcceptsOneToTenThousandAndRefusesTheRestWithItsMessage)
{
    const struct {
        const char* text;
        bool accepted;
        int selected; // the level the combo box shows after a refusal
    } cases[] = {
        {"1", true, -1}, {"10000", true, -1}, {"0.5", false, 0}, {"10001", false, 22}, {"abc", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        messages.clear();
        CZoomToDlg dialog(nullptr);
        dialog.OnInitDialog();
        dialog.setResult(0);
        SetDlgItemText(&dialog, IDC_ZOOM_LEVEL, c.text);
        CheckDlgButton(&dialog, IDC_ZOOM_LOCK, BST_CHECKED);
        dialog.OnOK();
        if (c.accepted) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(dialog.result(), IDOK);
            EXPECT_EQ(dialog.mode, kZoomToPercent);
            EXPECT_EQ(dialog.lock, 1);
            EXPECT_DOUBLE_EQ(dialog.GetZoomFactor(), std::atof(c.text) * 0.01);
            continue;
        }
        EXPECT_EQ(dialog.result(), 0) << "the dialog stays open";
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "請輸入有效的縮放比例 (1% 到 10000%)。");
        EXPECT_EQ(captions[0], "設定縮放比例");
        EXPECT_EQ(icons[0], QMessageBox::Critical);
        EXPECT_EQ(Combo(dialog)->currentIndex(), c.selected);
    }
}

TEST_F(ZoomToDialog, TheModeComesFromTheCheckedButtonAndTheRangeHoldsForEveryMode)
{
    CZoomToDlg dialog(nullptr);
    dialog.mode = kZoomToFitImage;
    dialog.zoomText = "100";
    dialog.OnInitDialog();
    CheckDlgButton(&dialog, IDC_ZOOM_FIT_IMAGE, BST_UNCHECKED);
    CheckDlgButton(&dialog, IDC_ZOOM_FIT_HEIGHT, BST_CHECKED);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.mode, kZoomToFitHeight);

    CZoomToDlg refused(nullptr);
    refused.mode = kZoomToFitWidth;
    refused.zoomText = "0";
    refused.OnInitDialog();
    refused.setResult(0);
    refused.OnOK();
    EXPECT_EQ(refused.result(), 0);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(ZoomToDialog, TheLevelTakesFiveCharactersAndItsFocusChoosesTheGivenPercentage)
{
    CZoomToDlg dialog(nullptr);
    dialog.mode = kZoomToFitWidth;
    dialog.OnInitDialog();
    QLineEdit* edit = Combo(dialog)->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->clear();
    edit->insert("123456");
    EXPECT_EQ(edit->text().toStdString(), "12345");

    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(Combo(dialog), &focus);
    EXPECT_EQ(IsDlgButtonChecked(&dialog, IDC_ZOOM_SPECIFY), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(&dialog, IDC_ZOOM_FIT_WIDTH), BST_UNCHECKED);
}

// Each control's pop-up topic comes with F1 and with a right click on it; a right click on the
// dialog's face opens nothing, and the Help button opens the dialog's topic.
TEST_F(ZoomToDialog, AControlsTopicOpensWithF1OrARightClickAndHelpOpensTheDialogs)
{
    ProgramHelpRecorder help;
    CZoomToDlg dialog(nullptr);
    dialog.OnInitDialog();
    dialog.show();
    const struct {
        int id;
        int topic;
    } cases[] = {{IDC_ZOOM_FIT_IMAGE, 11301}, {IDC_ZOOM_FIT_WIDTH, 11302}, {IDC_ZOOM_FIT_HEIGHT, 11303},
                 {IDC_ZOOM_SPECIFY, 11304},   {IDC_ZOOM_LOCK, 11305}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        QWidget* control = dialog.Item(c.id);
        ASSERT_NE(control, nullptr);
        const QPoint middle = control->rect().center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, middle, control->mapToGlobal(middle));
        QApplication::sendEvent(control, &click);
        EXPECT_EQ(help.Topics(), std::vector<int>{c.topic}) << "right click";
        help.Clear();
        control->setFocus(Qt::OtherFocusReason);
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(control, &f1);
        EXPECT_EQ(help.Topics(), std::vector<int>{c.topic}) << "F1";
        help.Clear();
    }

    QContextMenuEvent face(QContextMenuEvent::Mouse, QPoint(1, 1), dialog.mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(&dialog, &face);
    EXPECT_TRUE(help.Topics().empty());

    auto* helpButton = qobject_cast<QAbstractButton*>(dialog.Item(IDHELP));
    ASSERT_NE(helpButton, nullptr);
    helpButton->click();
    EXPECT_EQ(help.Topics(), std::vector<int>{11300});
}

} // namespace
