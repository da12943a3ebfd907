// The colour palette keeps its colours in most-recently-used order, takes other colours in place
// of the least recently used one and closes without change on a click outside; the choice
// button is enabled by its choices and its drop-down stays on the screen; the icon button's
// tooltip comes from the string table.

#include "controls/Buttons.h"

#include "controls/tests/ControlsTestSupport.h"
#include "platform/ui/SystemLook.h"

#include <QColorDialog>
#include <QListWidget>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>

namespace {

using controlstest::Press;
using controlstest::Release;

class Palette : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        CColorBtnDlg::ResetPaletteForTesting();
        window_.resize(300, 200);
        button_ = new CColorBtn(&window_);
        button_->setGeometry(20, 20, 60, 24);
        window_.show();
    }

    // Runs the palette from a click on the button; while it is open, act does what the user
    // does to it.
    void OpenPalette(std::function<void(CColorBtnDlg&)> act)
    {
        bool acted = false;
        QTimer::singleShot(0, [&] {
            auto* popup = dynamic_cast<CColorBtnDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(popup, nullptr);
            acted = true;
            act(*popup);
        });
        button_->click();
        EXPECT_TRUE(acted);
    }

    // Answers the desktop's colour dialog, once it shows, with the colour.
    static void AnswerColourDialog(QColor colour)
    {
        QTimer::singleShot(0, [colour] {
            auto* picker = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            picker->setCurrentColor(colour);
            picker->accept();
        });
    }

    static QPoint CellCentre(CColorBtnDlg& popup, int cell)
    {
        return GetDlgItem(&popup, IDC_COLOR_FIRST + cell)->geometry().center();
    }

    Application& app_ = uitest::TestApplication();  // before any widget
    QWidget window_;
    CColorBtn* button_ = nullptr;
};

TEST_F(Palette, ChoosingACellMakesItTheMostRecentlyUsed)
{
    const std::array<BYTE, 20> before = CColorBtnDlg::used;
    EXPECT_EQ(button_->GetColor(), RGB(255, 255, 255));
    OpenPalette([](CColorBtnDlg& popup) {
        Press(&popup, CellCentre(popup, 13));
        Release(&popup, CellCentre(popup, 13));
    });
    EXPECT_EQ(button_->GetColor(), RGB(255, 0, 0));
    EXPECT_EQ(CColorBtnDlg::used[13], 1);
    for (int i = 0; i < 20; ++i) {
        if (i == 13)
            continue;
        const int expected = before[i] < 14 ? before[i] + 1 : before[i];
        EXPECT_EQ(CColorBtnDlg::used[i], expected) << "cell " << i;
    }
    EXPECT_EQ(CColorBtnDlg::used[10], 20);
}

TEST_F(Palette, AnotherColourReplacesTheLeastRecentlyUsedCell)
{
    OpenPalette([](CColorBtnDlg& popup) {
        AnswerColourDialog(QColor(12, 34, 56));
        Press(&popup, GetDlgItem(&popup, IDC_COLOR_OTHER)->geometry().center());
        Release(&popup, GetDlgItem(&popup, IDC_COLOR_OTHER)->geometry().center());
    });
    EXPECT_EQ(button_->GetColor(), RGB(12, 34, 56));
    EXPECT_EQ(CColorBtnDlg::colors[10], RGB(12, 34, 56));
    EXPECT_EQ(CColorBtnDlg::used[10], 1);
    EXPECT_EQ(CColorBtnDlg::used[0], 2);
    EXPECT_EQ(CColorBtnDlg::used[1], 4);

    // A colour the palette holds chooses its cell instead.
    OpenPalette([](CColorBtnDlg& popup) {
        AnswerColourDialog(QColor(0, 0, 128));
        popup.OnOther();
    });
    EXPECT_EQ(button_->GetColor(), RGB(0, 0, 128));
    EXPECT_EQ(CColorBtnDlg::colors[4], RGB(0, 0, 128));
    EXPECT_EQ(CColorBtnDlg::used[4], 1);
    EXPECT_EQ(CColorBtnDlg::colors[10], RGB(12, 34, 56));
}

TEST_F(Palette, AClickOutsideChangesNothing)
{
    button_->SetColor(RGB(1, 2, 3));
    const std::array<BYTE, 20> ages = CColorBtnDlg::used;
    OpenPalette([](CColorBtnDlg& popup) { Press(&popup, QPoint(-5, popup.height() + 5)); });
    EXPECT_EQ(button_->GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(CColorBtnDlg::used, ages);

    // Cancelling the colour dialog returns to the palette, which a click on a cell then ends.
    OpenPalette([](CColorBtnDlg& popup) {
        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
        popup.OnOther();
        EXPECT_TRUE(popup.isVisible());
        Press(&popup, CellCentre(popup, 0));
        Release(&popup, CellCentre(popup, 0));
    });
    EXPECT_EQ(button_->GetColor(), RGB(0, 0, 0));
}

TEST_F(Palette, OpensBelowTheButtonAndIsPaintedInItsColours)
{
    button_->SetColor(RGB(0, 128, 0));
    const QImage face = uitest::Grab(button_);
    EXPECT_EQ(controlstest::PixelOf(face, 20, 12), 0x008000u) << "the swatch";
    OpenPalette([this](CColorBtnDlg& popup) {
        EXPECT_EQ(popup.pos(), button_->mapToGlobal(QPoint(0, button_->height())));
        const QImage cells = uitest::Grab(&popup);
        const QPoint red = CellCentre(popup, 13);
        EXPECT_EQ(controlstest::PixelOf(cells, red.x(), red.y()), 0xFF0000u);
        Press(&popup, QPoint(-1, -1));
    });
}

TEST(PaletteTable, SavesAndLoadsOnlyWholeOrders)
{
    CColorBtnDlg::ResetPaletteForTesting();
    std::vector<BYTE> saved = CColorBtnDlg::SavePalette();
    ASSERT_EQ(saved.size(), 100u);
    EXPECT_EQ(saved[13 * 4], 255);
    EXPECT_EQ(saved[80 + 10], 20);
    saved[0] = 9;  // cell 0's red
    ASSERT_TRUE(CColorBtnDlg::LoadPalette(saved.data(), saved.size()));
    EXPECT_EQ(CColorBtnDlg::colors[0], RGB(9, 0, 0));
    std::vector<BYTE> twice = saved;
    twice[80 + 1] = twice[80 + 2];  // two cells of one age
    EXPECT_FALSE(CColorBtnDlg::LoadPalette(twice.data(), twice.size()));
    EXPECT_FALSE(CColorBtnDlg::LoadPalette(saved.data(), 99));
    EXPECT_EQ(CColorBtnDlg::colors[0], RGB(9, 0, 0));
}

TEST(ChoiceButton, IsEnabledByItsChoicesAndKeepsTheirStates)
{
    uitest::TestApplication();
    QWidget window;
    auto* button = new CChoiceWindowBtn(&window);
    EXPECT_FALSE(button->isEnabled());
    button->AddChoice("Ａ", 0);
    EXPECT_TRUE(button->isEnabled());
    button->AddChoice("B", 1);
    EXPECT_EQ(button->GetChoice(1), 1);
    EXPECT_FALSE(button->SetChoice(2, 1));
    EXPECT_EQ(button->GetChoice(-1), 0);

    window.show();
    button->ShowChoices();
    CChoiceWindow* drop = button->Window();
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(drop->isVisible());
    ASSERT_EQ(drop->List()->count(), 2);
    EXPECT_EQ(drop->List()->item(1)->checkState(), Qt::Checked);
    drop->List()->item(0)->setCheckState(Qt::Checked);
    drop->List()->item(1)->setCheckState(Qt::Unchecked);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(drop->List(), &escape);
    EXPECT_FALSE(drop->isVisible());
    EXPECT_EQ(button->GetChoice(0), 1);
    EXPECT_EQ(button->GetChoice(1), 0);

    button->RemoveAllChoices();
    EXPECT_FALSE(button->isEnabled());
    button->SetAutoEnable(false);
    button->setEnabled(true);
    button->AddChoice("C", 0);
    button->RemoveAllChoices();
    EXPECT_TRUE(button->isEnabled()) << "without auto-enable the owner decides";
}

TEST(ChoiceButton, ItsDropDownStaysInsideTheWorkArea)
{
    uitest::TestApplication();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (bool right : {false, true}) {
        QWidget window(nullptr, Qt::FramelessWindowHint);
        window.setGeometry(area.right() - 40, area.bottom() - 30, 40, 30);
        auto* button = new CChoiceWindowBtn(&window);
        button->setGeometry(10, 2, 28, 24);
        button->SetDropRight(right);
        for (const char* text : {"A long choice that needs room", "Another", "A third"})
            button->AddChoice(text, 1);
        window.show();
        button->ShowChoices();
        const QRect drop = button->Window()->frameGeometry();
        EXPECT_TRUE(area.contains(drop)) << right << " " << drop.x() << "," << drop.y() << " " << drop.width()
                                         << "x" << drop.height();
        EXPECT_GE(drop.width(), button->width());
        button->Window()->hide();
    }
}

TEST(IconButton, ReadsItsTooltipFromTheStringTable)
{
    uitest::TestApplication();
    static const StringResource strings[] = {{501, "放大"}, {502, ""}};
    HINSTANCE module = RegisterStringTable("IconButtonTest", strings);
    CIconButton button;
    button.SetToolTip(module, 502, true);
    EXPECT_TRUE(button.toolTip().isEmpty());
    button.SetToolTip(module, 501, true);
    EXPECT_EQ(button.toolTip(), "放大");
    button.SetToolTip(module, 501, false);
    EXPECT_FALSE(button.IsToolTipActive());
    EXPECT_TRUE(button.toolTip().isEmpty());
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    button.SetIcon(QIcon(QPixmap::fromImage(picture)));
    EXPECT_EQ(button.iconSize(), QSize(16, 16));
}

}  // namespace
