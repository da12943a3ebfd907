// The rating popup: the value under the mouse, hovering after the first paint, clicks inside
// and outside, and Esc.

#include "browser/filelist/RatingPopup.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <memory>

namespace {

class RatingPopupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { uitest::TestApplication(); }
    void SetUp() override
    {
        parent_ = std::make_unique<QWidget>();
        parent_->resize(300, 200);
        parent_->show();
        SetMessageProc(WindowHandle(parent_.get()), [this](Message& m) {
            if (m.message == RatingChangedMessage())
                reports_.push_back(popup_->GetValue());
            return LRESULT(0);
        });
        popup_ = new CRatingPopup(parent_.get(), true);
    }
    void TearDown() override { parent_.reset(); }

    void Move(int x, int y = 5)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(x, y), popup_->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(popup_, &event);
    }
    void Click(int x, int y = 5)
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(x, y), popup_->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(popup_, &event);
    }
    void Key(int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Escape ? QStringLiteral("\x1b") : "");
        QApplication::sendEvent(popup_, &event);
    }
    void ShowAndPaint(int value)
    {
        popup_->SetValue(value);
        popup_->ShowPopup(true);
        popup_->grab();
    }

    std::unique_ptr<QWidget> parent_;
    CRatingPopup* popup_ = nullptr;
    std::vector<int> reports_;
};

TEST_F(RatingPopupTest, TheValueUnderThePointFollowsTheCells)
{
    const std::pair<int, int> cases[] = {{-40, 1}, {-1, 1}, {0, 1},  {15, 1}, {16, 2}, {63, 4},
                                         {64, 5},  {79, 5}, {80, 0}, {97, 0}, {500, 0}};
    for (auto [x, value] : cases)
        EXPECT_EQ(CRatingPopup::ValueAt(x), value) << x;
}

TEST_F(RatingPopupTest, HoveringStartsWithTheFirstPaint)
{
    popup_->SetValue(2);
    popup_->ShowPopup(true);
    EXPECT_FALSE(popup_->IsPainted());
    Move(70);
    EXPECT_EQ(popup_->GetHoverValue(), 2) << "no change before the first paint";
    popup_->grab();
    EXPECT_TRUE(popup_->IsPainted());
    Move(70);
    EXPECT_EQ(popup_->GetHoverValue(), 5);
    Move(90);
    EXPECT_EQ(popup_->GetHoverValue(), 0);
    EXPECT_EQ(popup_->GetValue(), 2) << "hovering chooses nothing";
    EXPECT_TRUE(reports_.empty());
}

TEST_F(RatingPopupTest, AClickInsideChoosesAndReports)
{
    ShowAndPaint(2);
    Move(35);
    Click(35);
    EXPECT_EQ(popup_->GetValue(), 3);
    EXPECT_EQ(reports_, (std::vector<int>{3}));
    Move(85);
    Click(85);
    EXPECT_EQ(reports_, (std::vector<int>{3, 0})) << "the last cell clears the rating";
}

TEST_F(RatingPopupTest, EscAndAClickOutsideChangeNoRating)
{
    ShowAndPaint(4);
    Move(5);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(reports_.empty()) << "a cancel reports no choice";
    EXPECT_EQ(popup_->GetValue(), 4);
    EXPECT_FALSE(popup_->isVisible()) << "the capture popup closes";

    ShowAndPaint(4);
    Click(-30, 40);
    Click(300, 5);
    EXPECT_TRUE(reports_.empty());
    EXPECT_EQ(popup_->GetValue(), 4);
    EXPECT_FALSE(popup_->isVisible());
}

TEST_F(RatingPopupTest, WithoutHoverTrackingOnlyClicksMoveTheColour)
{
    auto* field = new CRatingPopup(parent_.get(), false);
    field->SetHoverTracking(false);
    field->SetValue(1);
    field->ShowPopup(false);
    field->grab();
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 5), field->mapToGlobal(QPointF(50, 5)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(field, &move);
    EXPECT_EQ(field->GetHoverValue(), 1);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 5), field->mapToGlobal(QPointF(50, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &press);
    EXPECT_EQ(field->GetHoverValue(), 4);
    EXPECT_EQ(field->GetValue(), 4);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(field, &esc);
    EXPECT_TRUE(field->isVisible()) << "a field without capture stays";
}

TEST_F(RatingPopupTest, TheHoveredCellIsDrawnInColour)
{
    popup_->SetValue(0);
    popup_->ShowPopup(false);
    const QImage none = popup_->grab().toImage();
    popup_->SetValue(3);
    const QImage three = popup_->grab().toImage();
    auto saturation = [](const QImage& image, int cell) {
        int total = 0;
        for (int y = 1; y < 17; ++y)
            for (int x = 1 + 16 * cell; x < 17 + 16 * cell; ++x)
                total += QColor(image.pixel(x, y)).hsvSaturation();
        return total;
    };
    EXPECT_GT(saturation(three, 2), saturation(none, 2)) << "the third cell in colour";
    EXPECT_GT(saturation(none, 5), saturation(three, 5)) << "the no-rating cell in colour only for 0";
    EXPECT_EQ(popup_->width(), 98);
    EXPECT_EQ(popup_->height(), 18);
}

} // namespace
