// The tip of the day reads its file from where it stopped, starts a changed file at the top,
// wraps, copes with a missing file and with one without tips, and keeps its settings in the
// profile section "Tip"; the do-not-show-again boxes report their check box.

#include "controls/TipDialog.h"

#include "controls/ControlResources.h"
#include "controls/tests/ControlsTestSupport.h"
#include "platform/settings/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/SystemLook.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace {

class TipOfTheDay : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_ = &uitest::TestApplication();
        RegDeleteTree(HKEY_CURRENT_USER, app_->ProfileSectionPath(kTipSection).c_str());  // a fresh profile
        SetMessageBoxHook([this](QMessageBox& box) {
            messages_.push_back(box.text().toStdString());
            return IDOK;
        });
    }
    void TearDown() override { SetMessageBoxHook(nullptr); }

    void WriteTips(const std::string& text) { std::ofstream(path_, std::ios::binary | std::ios::trunc) << text; }

    int Profile(const char* entry, int missing = -1) const
    {
        return static_cast<int>(app_->GetProfileInt(kTipSection, entry, missing));
    }

    // Runs the dialog; act is what the user does while it is open.
    void Run(CTipDlg& dialog, std::function<void()> act)
    {
        QTimer::singleShot(0, &dialog, act);
        dialog.DoModal();
    }

    Application* app_ = nullptr;
    testsupport::TempDir folder_;
    std::string path_ = folder_.file("Tips.tip");
    std::vector<std::string> messages_;
};

TEST_F(TipOfTheDay, ShowsTipsInTurnAndRemembersWhereItStopped)
{
    WriteTips("First tip\n; a comment\n\n  indented\n\tTabbed\nSecond tip\r\nThird tip\n; the end\n");
    {
        CTipDlg dialog(nullptr, path_.c_str());
        EXPECT_EQ(dialog.GetTip(), "First tip");
        dialog.OnNextTip();
        EXPECT_EQ(dialog.GetTip(), "Second tip");
    }
    EXPECT_EQ(Profile("FilePos"), 54) << "the byte after the shown tip";
    {
        CTipDlg dialog(nullptr, path_.c_str());
        EXPECT_EQ(dialog.GetTip(), "Third tip");
        dialog.OnNextTip();
        EXPECT_EQ(dialog.GetTip(), "First tip") << "after the last tip and its comments, the top";
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(TipOfTheDay, AChangedFileStartsAtItsFirstTip)
{
    WriteTips("One\nTwo\nThree\n");
    { CTipDlg(nullptr, path_.c_str()).OnNextTip(); }
    EXPECT_EQ(Profile("FilePos"), 8);
    app_->WriteProfileString(kTipSection, "TimeStamp", "Thu Jan  1 00:00:00 1970");  // as if saved since
    CTipDlg dialog(nullptr, path_.c_str());
    EXPECT_EQ(dialog.GetTip(), "One");
    EXPECT_NE(app_->GetProfileString(kTipSection, "TimeStamp", ""), "Thu Jan  1 00:00:00 1970");
}

TEST_F(TipOfTheDay, LongLinesArePieces)
{
    WriteTips(std::string(1200, 'x') + "\n");
    CTipDlg dialog(nullptr, path_.c_str());
    EXPECT_EQ(dialog.GetTip().size(), 999u);
    dialog.OnNextTip();
    EXPECT_EQ(dialog.GetTip(), std::string(201, 'x'));
}

TEST_F(TipOfTheDay, WithoutTheFileItSaysSoAndStoresNoPosition)
{
    const std::string noTips = FindResourceString(ControlsInstance(), IDS_TIP_NO_FILE);
    {
        CTipDlg dialog(nullptr, folder_.file("Missing.tip").c_str());
        EXPECT_EQ(dialog.GetTip(), noTips);
        Run(dialog, [&] {
            EXPECT_FALSE(GetDlgItem(&dialog, IDC_TIP_NEXT)->isEnabled());
            dialog.EndDialog(IDCANCEL);
        });
    }
    EXPECT_EQ(Profile("FilePos"), -1) << "FilePos is not written";

    // No name, or an empty one, looks for "Tips.tip" beside the test program, where there is none.
    for (const char* name : {static_cast<const char*>(nullptr), ""})
        EXPECT_EQ(CTipDlg(nullptr, name).GetTip(), noTips);
    EXPECT_EQ(Profile("FilePos"), -1);
}

TEST_F(TipOfTheDay, AFileWithoutTipsEndsTheReadingWithTheNoTipsText)
{
    WriteTips("; only\n\n  comments\n");
    CTipDlg dialog(nullptr, path_.c_str());
    EXPECT_EQ(dialog.GetTip(), FindResourceString(ControlsInstance(), IDS_TIP_NO_FILE));
    Run(dialog, [&] {
        EXPECT_FALSE(GetDlgItem(&dialog, IDC_TIP_NEXT)->isEnabled());
        dialog.EndDialog(IDCANCEL);
    });
}

TEST_F(TipOfTheDay, EscapeKeepsTheStartUpSwitchOkStoresIt)
{
    WriteTips("One\nTwo\n");
    app_->WriteProfileInt(kTipSection, "StartUp", 0);
    {
        CTipDlg dialog(nullptr, path_.c_str());
        EXPECT_TRUE(dialog.ShowsAtStartup());
        Run(dialog, [&] {
            EXPECT_EQ(IsDlgButtonChecked(&dialog, IDC_TIP_STARTUP), BST_CHECKED);
            CheckDlgButton(&dialog, IDC_TIP_STARTUP, BST_UNCHECKED);
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&dialog, &escape);
        });
    }
    EXPECT_EQ(Profile("StartUp"), 0);
    EXPECT_EQ(Profile("FilePos"), 4);
    {
        CTipDlg dialog(nullptr, path_.c_str());
        EXPECT_EQ(dialog.GetTip(), "Two");
        Run(dialog, [&] {
            qobject_cast<QPushButton*>(GetDlgItem(&dialog, IDC_TIP_NEXT))->click();
            EXPECT_EQ(dialog.GetTip(), "One");
            CheckDlgButton(&dialog, IDC_TIP_STARTUP, BST_UNCHECKED);
            qobject_cast<QPushButton*>(GetDlgItem(&dialog, IDOK))->click();
        });
    }
    EXPECT_EQ(Profile("StartUp"), 1);
    EXPECT_FALSE(CTipDlg(nullptr, path_.c_str()).ShowsAtStartup());
}

TEST_F(TipOfTheDay, AnUnusablePositionIsReported)
{
    WriteTips("One\n");
    { CTipDlg dialog(nullptr, path_.c_str()); }
    app_->WriteProfileInt(kTipSection, "FilePos", -5);
    CTipDlg dialog(nullptr, path_.c_str());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], FindResourceString(ControlsInstance(), IDS_TIP_READ_ERROR));
}

TEST_F(TipOfTheDay, PaintsTheBulbOnTheShadowBand)
{
    WriteTips("Tips are painted in the tip area.\n");
    CTipDlg dialog(nullptr, path_.c_str());
    dialog.show();
    const QImage image = uitest::Grab(&dialog);
    const QRect frame = GetDlgItem(&dialog, IDC_TIP_FRAME)->geometry();
    const QRect text = GetDlgItem(&dialog, IDC_TIP_TEXT)->geometry();
    const QRect bulb = GetDlgItem(&dialog, IDC_TIP_BULB)->geometry();
    const QRgb shadow = ToQColor(GetSysColor(COLOR_BTNSHADOW)).rgb() & 0xFFFFFF;
    const QRgb window = ToQColor(GetSysColor(COLOR_WINDOW)).rgb() & 0xFFFFFF;
    EXPECT_EQ(controlstest::PixelOf(image, frame.left() + 1, frame.bottom() - 1), shadow);
    EXPECT_EQ(controlstest::PixelOf(image, bulb.left(), bulb.top()), shadow) << "the bulb's white became shadow";
    EXPECT_EQ(controlstest::PixelOf(image, bulb.left() + 16, bulb.top() + 10), qRgb(255, 230, 0) & 0xFFFFFF);
    EXPECT_EQ(controlstest::PixelOf(image, frame.right() - 1, frame.bottom() - 1), window);
    EXPECT_EQ(controlstest::PixelOf(image, text.left() + 1, bulb.bottom() + 6), shadow) << "the line below the icon";
}

// ---- Do-not-show-again boxes ---------------------------------------------------------------

const StringResource kBoxStrings[] = {
    {100, "Delete these pictures?"}, {101, "Don't ask again"}, {102, "Delete"}, {103, "Saved."}};

TEST(NoShowBoxes, TickingTheBoxDisablesCancel)
{
    uitest::TestApplication();
    HINSTANCE module = RegisterStringTable("NoShowTest", kBoxStrings);
    COkCancelNoShowMessageBox box(module, 100, 101, 102, IDI_QUESTION, 0, nullptr, true);
    QTimer::singleShot(0, &box, [&] {
        EXPECT_EQ(box.windowTitle(), "Delete");
        EXPECT_EQ(GetDlgItemText(&box, IDC_OKCANCEL_TEXT), "Delete these pictures?");
        EXPECT_EQ(GetDlgItemText(&box, IDOK), FindResourceString(ControlsInstance(), IDS_ANSWER_YES));
        EXPECT_EQ(GetDlgItemText(&box, IDCANCEL), FindResourceString(ControlsInstance(), IDS_ANSWER_NO));
        auto* check = qobject_cast<QAbstractButton*>(GetDlgItem(&box, IDC_OKCANCEL_CHECK));
        EXPECT_TRUE(GetDlgItem(&box, IDCANCEL)->isEnabled());
        check->click();
        EXPECT_FALSE(GetDlgItem(&box, IDCANCEL)->isEnabled());
        EXPECT_EQ(box.GetAnswer(), 1);
        check->click();
        EXPECT_TRUE(GetDlgItem(&box, IDCANCEL)->isEnabled());
        check->click();
        qobject_cast<QAbstractButton*>(GetDlgItem(&box, IDOK))->click();
    });
    EXPECT_EQ(box.DoModal(), IDOK);
    EXPECT_EQ(box.GetAnswer(), 1);
}

TEST(NoShowBoxes, TheMessageBoxReportsItsCheckBox)
{
    uitest::TestApplication();
    HINSTANCE module = RegisterStringTable("NoShowTest", kBoxStrings);
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    RegisterIconGroup(module, 400, {picture});
    for (UINT icon : {UINT{IDI_EXCLAMATION}, 400u}) {
        CNoShowMessageBox box(nullptr, module, 103, 102, icon);
        QTimer::singleShot(0, &box, [&] {
            EXPECT_EQ(GetDlgItemText(&box, IDC_NOSHOW_TEXT), "Saved.");
            auto* label = qobject_cast<QLabel*>(GetDlgItem(&box, IDC_NOSHOW_ICON));
            ASSERT_NE(label, nullptr);
            EXPECT_FALSE(label->pixmap().isNull());
            qobject_cast<QAbstractButton*>(GetDlgItem(&box, IDC_NOSHOW_CHECK))->click();
            qobject_cast<QAbstractButton*>(GetDlgItem(&box, IDOK))->click();
        });
        EXPECT_EQ(box.Show(), IDOK);
        EXPECT_TRUE(box.IsDontShowChecked());
    }
}

}  // namespace
