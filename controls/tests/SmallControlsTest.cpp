// The list box's scroll extent follows its widest line, the icon combo finds items by id, the
// numeric edit lets only a locale number be typed, and the snake runs its course.

#include "controls/SmallControls.h"

#include "controls/tests/ControlsTestSupport.h"
#include "platform/locale/Locale.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageResources.h"

#include <QDialog>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

TEST(HScrollListBox, ItsExtentFollowsTheWidestLine)
{
    uitest::TestApplication();
    CHScrollListBox list;
    list.resize(120, 80);
    const QString longLine = QString("A line much longer than the list box is wide, ").repeated(2);
    const int longWidth = QFontMetrics(list.font()).horizontalAdvance(longLine) + 3;
    EXPECT_EQ(list.AddString("a"), 0);
    const int shortWidth = QFontMetrics(list.font()).horizontalAdvance("a") + 3;
    EXPECT_EQ(list.GetHorizontalExtent(), shortWidth);
    EXPECT_EQ(list.AddString(longLine.toUtf8().constData()), 1);
    EXPECT_EQ(list.GetHorizontalExtent(), longWidth);
    list.show();
    uitest::RunPending();
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), longWidth - list.viewport()->width());
    EXPECT_EQ(list.InsertString(0, "b"), 0);
    EXPECT_EQ(list.GetHorizontalExtent(), longWidth) << "a narrower line leaves the extent";
    EXPECT_EQ(list.DeleteString(2), 2);
    EXPECT_EQ(list.GetHorizontalExtent(), std::max(shortWidth, QFontMetrics(list.font()).horizontalAdvance("b") + 3))
        << "deleting the long line shrinks the extent back";
    EXPECT_EQ(list.DeleteString(5), -1);
    list.ResetContent();
    EXPECT_EQ(list.GetHorizontalExtent(), 0);
}

TEST(HScrollListBox, MeasuresTabbedLinesWithTheTabStopStyle)
{
    uitest::TestApplication();
    CHScrollListBox list;
    const QString tabbed = "Name\tValue";
    SetWindowStyle(WindowHandle(&list), DWORD{WS_VISIBLE} | LBS_USETABSTOPS);
    EXPECT_EQ(list.ItemWidth(tabbed),
              QFontMetrics(list.font()).boundingRect(QRect(), Qt::TextExpandTabs, tabbed).width() + 2);
}

class IconCombo : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        module_ = RegisterStringTable("IconComboTest", nullptr, 0);
        for (UINT id : {301u, 302u}) {
            QImage picture(32, 32, QImage::Format_ARGB32);
            picture.fill(id == 301 ? Qt::red : Qt::blue);
            RegisterIconGroup(module_, id, {picture});
        }
    }
    HINSTANCE module_ = nullptr;
};

TEST_F(IconCombo, FindsItemsByTheirIconsId)
{
    CSmallIconComboBox combo;
    EXPECT_EQ(combo.AddIcon(module_, 301), 0);
    EXPECT_EQ(combo.AddIcon(module_, 302), 1);
    EXPECT_EQ(combo.AddIcon(module_, 399), -1) << "no such icon";
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.SelectById(302), 1);
    EXPECT_EQ(combo.SelectById(777), -1);
    EXPECT_EQ(combo.currentIndex(), 1) << "an unknown id keeps the selection";
    EXPECT_EQ(combo.itemIcon(0).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));

    QDialog dialog;
    auto* inDialog = new CSmallIconComboBox(&dialog);
    SetDlgCtrlID(inDialog, 1500);
    UINT value = 302;
    inDialog->AddIcon(module_, 301);
    inDialog->AddIcon(module_, 302);
    ASSERT_TRUE(DDX_SmallIconCombo(false, &dialog, 1500, value));
    EXPECT_EQ(inDialog->currentIndex(), 1);
    inDialog->setCurrentIndex(0);
    ASSERT_TRUE(DDX_SmallIconCombo(true, &dialog, 1500, value));
    EXPECT_EQ(value, 301u);
    inDialog->setCurrentIndex(-1);
    DDX_SmallIconCombo(true, &dialog, 1500, value);
    EXPECT_EQ(value, 0u) << "nothing selected";
    EXPECT_FALSE(DDX_SmallIconCombo(true, &dialog, 1501, value));
}

class NumericEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        SetUserLocaleForTesting("de_DE");
    }
    void TearDown() override { SetUserLocaleForTesting(nullptr); }

    static void TypeText(CNumericEdit& edit, const char* text)
    {
        for (const char* c = text; *c; ++c)
            controlstest::Type(&edit, QChar(*c));
    }
};

TEST_F(NumericEdit, LetsOnlyANumberWithTheLocalesSeparatorBeTyped)
{
    CNumericEdit edit;
    ASSERT_EQ(edit.Separator(), ",");
    TypeText(edit, ",");
    EXPECT_EQ(edit.text(), "0,");
    EXPECT_EQ(edit.cursorPosition(), 2);
    TypeText(edit, ",-e+5x.");
    EXPECT_EQ(edit.text(), "0,5");
    EXPECT_DOUBLE_EQ(edit.GetValue(), 0.5);
    TypeText(edit, "\b\b\b12");
    EXPECT_EQ(edit.text(), "12");
    TypeText(edit, ",25");
    EXPECT_DOUBLE_EQ(edit.GetValue(), 12.25);
}

TEST_F(NumericEdit, ShowsValuesWithTheLocalesSeparator)
{
    CNumericEdit edit;
    const struct {
        double value;
        const char* shown;
    } cases[] = {{3.0, "3,00"}, {2.5, "2,5"}, {0.125, "0,125"}, {-1.75, "-1,75"}, {1234567.0, "1234567,00"}};
    for (const auto& c : cases) {
        edit.SetValue(c.value);
        EXPECT_EQ(edit.text().toStdString(), c.shown);
        EXPECT_DOUBLE_EQ(edit.GetValue(), c.value);
    }
}

TEST(Snake, RunsToTheEndCatchesUpAndTurns)
{
    uitest::TestApplication();
    CEZSnakeCtrl snake;
    auto ticks = [&](int count) {
        for (int i = 0; i < count; ++i)
            snake.Step();
    };
    ticks(39);
    EXPECT_EQ(snake.GetHead(), 39);
    EXPECT_EQ(snake.GetTail(), 0);
    ticks(1);  // tick 40
    EXPECT_EQ(snake.GetHead(), 40);
    EXPECT_EQ(snake.GetTail(), 1);
    ticks(60);  // tick 100
    EXPECT_EQ(snake.GetHead(), 100);
    EXPECT_EQ(snake.GetTail(), 61);
    ticks(1);  // tick 101 only enters the tail phase
    EXPECT_EQ(snake.GetTail(), 61);
    ticks(39);  // tick 140
    EXPECT_EQ(snake.GetTail(), 100);
    EXPECT_FALSE(snake.IsBackward());
    const COLORREF head = snake.HeadColor();
    ticks(1);  // tick 141 turns it
    EXPECT_TRUE(snake.IsBackward());
    EXPECT_EQ(snake.GetHead(), 99);
    EXPECT_EQ(snake.GetTail(), 100);
    EXPECT_EQ(snake.TailColor(), head) << "the colours swap";
    ticks(99 + 1 + 39 + 1);  // the mirror run: the head to 0, the tail phase, the tail to 0, the turn
    EXPECT_FALSE(snake.IsBackward());
    EXPECT_EQ(snake.GetHead(), 1);
    EXPECT_EQ(snake.GetTail(), 0);
    EXPECT_EQ(snake.HeadColor(), head);
    snake.Reset();
    EXPECT_EQ(snake.GetHead(), 0);
}

TEST(Snake, PaintsAGradientBetweenTailAndHead)
{
    uitest::TestApplication();
    CEZSnakeCtrl snake;
    snake.resize(200, 10);
    snake.SetColors(RGB(0, 0, 0), RGB(50, 0, 0));  // 50 bands over 78 pixels
    for (int i = 0; i < 60; ++i)
        snake.Step();  // head 60, tail 21
    QImage image = uitest::Grab(&snake);
    EXPECT_EQ(controlstest::PixelOf(image, 10, 5), 0xFFFFFFu) << "the background before the tail";
    EXPECT_EQ(controlstest::PixelOf(image, 190, 5), 0xFFFFFFu) << "and after the head";
    EXPECT_EQ(controlstest::PixelOf(image, 42, 5), 0x000000u);
    EXPECT_EQ(qRed(image.pixel(118, 5)), 49);
    snake.SetColors(RGB(0, 200, 0), RGB(0, 200, 0));  // one band when both ends are alike
    image = uitest::Grab(&snake);
    EXPECT_EQ(controlstest::PixelOf(image, 80, 5), 0x00C800u);
}

TEST(SmallControlsInDialogs, TakeTheTemplatesPlaces)
{
    uitest::TestApplication();
    DialogTemplate t;
    t.cx = 200;
    t.cy = 100;
    t.items.push_back({"ListBox", "", 1601, 5, 5, 80, 40, DWORD{WS_VISIBLE} | LBS_USETABSTOPS});
    t.items.push_back({"Edit", "7", 1602, 5, 50, 80, 12, WS_VISIBLE | WS_DISABLED});
    QDialog dialog;
    BuildDialogControls(&dialog, t);
    auto* list = new CHScrollListBox;
    auto* edit = new CNumericEdit;
    ASSERT_TRUE(list->SubclassDlgItem(1601, &dialog));
    ASSERT_TRUE(edit->SubclassDlgItem(1602, &dialog));
    EXPECT_TRUE(GetWindowStyle(WindowHandle(list)) & LBS_USETABSTOPS);
    EXPECT_EQ(edit->text(), "7");
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(CNumericEdit().SubclassDlgItem(1699, &dialog));
}

}  // namespace
