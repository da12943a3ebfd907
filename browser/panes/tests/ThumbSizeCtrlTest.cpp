// The thumbnail size bar: the slider's geometry and its notices for clicks, drags and the
// wheel, the bar's steps within 25 and the largest width, its "%dx%d" text, and the one final
// reaction after the last of several quick changes.

#include "browser/panes/ThumbSizeCtrl.h"

#include "core/DBNotificationHandlers.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "model/EntryTree.h"
#include "platform/ui/TestHarness.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

class OptionsOnlyBrowser : public IBrowser {
public:
    explicit OptionsOnlyBrowser(COptions* options) : options_(options) {}
    COptions* GetOptions() override { return options_; }
    HWND GetFrameWndFromIBrowser() override { return nullptr; }

private:
    COptions* options_;
};

void Send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void Wheel(QWidget* widget, int delta)
{
    QWheelEvent event(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// Lets posted notices arrive.
void Deliver()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

class ThumbSlider : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        slider_ = std::make_unique<CThumbSliderCtrl>(nullptr, nullptr);
        slider_->resize(109, 15); // a span of 100 pixels for the thumb
        slider_->SetRange(0, 100);
        slider_->SetPos(50, false);
        slider_->SetScrollHandler([this](int code, int pos) { notices_.emplace_back(code, pos); });
    }

    std::unique_ptr<CThumbSliderCtrl> slider_;
    std::vector<std::pair<int, int>> notices_;
};

TEST_F(ThumbSlider, GeometryPlacesTheThumbByPositionAndPointsByTrack)
{
    EXPECT_EQ(slider_->TrackRect(), QRect(0, 5, 109, 5));
    EXPECT_EQ(slider_->ThumbRect(), QRect(50, 1, 9, 12));
    struct Case {
        int x;
        int pos;
    };
    for (const Case c : {Case{-5, 0}, Case{0, 0}, Case{1, 1}, Case{37, 37}, Case{99, 99}, Case{100, 100},
                         Case{150, 100}})
        EXPECT_EQ(slider_->PositionAt(c.x), c.pos) << c.x;
    slider_->SetRange(60, 80);
    EXPECT_EQ(slider_->GetPos(), 60) << "the position moves into a new range";
    slider_->SetPos(90, true);
    Deliver();
    EXPECT_EQ(slider_->GetPos(), 60);
    EXPECT_TRUE(notices_.empty()) << "a value outside the range is ignored";
}

TEST_F(ThumbSlider, DraggingPastTheEndTracksAndEndsOnceOnRelease)
{
    const QPoint onThumb = slider_->ThumbRect().center();
    Send(slider_.get(), QEvent::MouseButtonPress, onThumb);
    Send(slider_.get(), QEvent::MouseMove, onThumb + QPoint(20, 0));
    Send(slider_.get(), QEvent::MouseMove, QPoint(400, 3));
    Send(slider_.get(), QEvent::MouseButtonRelease, QPoint(400, 3));
    Deliver();
    EXPECT_EQ(slider_->GetPos(), 100);
    ASSERT_GE(notices_.size(), 3u);
    for (std::size_t i = 0; i + 1 < notices_.size(); ++i)
        EXPECT_EQ(notices_[i].first, kSliderThumbTrack);
    EXPECT_EQ(notices_.back(), std::pair(kSliderEndScroll, 100));
    notices_.clear();
    Send(slider_.get(), QEvent::MouseButtonPress, slider_->ThumbRect().center());
    Send(slider_.get(), QEvent::MouseMove, QPoint(-300, 3));
    Send(slider_.get(), QEvent::MouseButtonRelease, QPoint(-300, 3));
    Deliver();
    EXPECT_EQ(slider_->GetPos(), 0);
    EXPECT_EQ(notices_.back(), std::pair(kSliderEndScroll, 0));
}

TEST_F(ThumbSlider, AClickOnTheTrackMovesThereButOnTheCurrentPositionSaysNothing)
{
    Send(slider_.get(), QEvent::MouseButtonPress, QPoint(20, 7));
    Send(slider_.get(), QEvent::MouseButtonRelease, QPoint(20, 7));
    Deliver();
    EXPECT_EQ(notices_, (std::vector<std::pair<int, int>>{{kSliderThumbTrack, 20}, {kSliderEndScroll, 20}}));
    notices_.clear();
    // The thumb now stands at 20..28: a press left of it that maps to 20 changes nothing.
    slider_->SetPos(30, false);
    Send(slider_.get(), QEvent::MouseButtonPress, QPoint(30, 1));
    Send(slider_.get(), QEvent::MouseButtonRelease, QPoint(30, 1));
    Deliver();
    EXPECT_TRUE(notices_.empty());
}

TEST_F(ThumbSlider, TheWheelMovesOneUnitAndNothingAtTheEnds)
{
    Wheel(slider_.get(), 360);
    Wheel(slider_.get(), -120);
    Wheel(slider_.get(), -120);
    Deliver();
    EXPECT_EQ(notices_, (std::vector<std::pair<int, int>>{{kSliderEndScroll, 51}, {kSliderEndScroll, 50},
                                                          {kSliderEndScroll, 49}}));
    notices_.clear();
    slider_->SetPos(100, false);
    Wheel(slider_.get(), 120);
    Deliver();
    EXPECT_EQ(slider_->GetPos(), 100);
    EXPECT_TRUE(notices_.empty());
}

class ThumbSizeBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        options_ = std::make_unique<COptions>(kOptionsKeyPath);
        browser_ = std::make_unique<OptionsOnlyBrowser>(options_.get());
        SetThumbs(100, 0.75f);
        bar_ = std::make_unique<CThumbSizeCtrl>(browser_.get(), nullptr);
        bar_->resize(150, 24);
        bar_->show();
        bar_->SetSizeReaction([this](bool final) { (final ? finals_ : changes_)++; });
    }
    void TearDown() override
    {
        bar_.reset();
        browser_.reset();
        options_.reset();
    }
    void SetThumbs(int width, float aspect)
    {
        LockHolder<CThumbnailOptions> thumbs(options_->GetThumbnailOptions());
        thumbs->thumbWidth = width;
        thumbs->thumbAspect = aspect;
        thumbs->maxDisplayThumbSize = 240;
    }
    int Width()
    {
        LockHolder<CThumbnailOptions> thumbs(options_->GetThumbnailOptions());
        return thumbs->thumbWidth;
    }

    std::unique_ptr<COptions> options_;
    std::unique_ptr<OptionsOnlyBrowser> browser_;
    std::unique_ptr<CThumbSizeCtrl> bar_;
    int changes_ = 0;
    int finals_ = 0;
};

TEST_F(ThumbSizeBar, StepsStopAtTheEndsAndAtTheEndsDoNothing)
{
    struct Case {
        int start;
        bool up;
        int step;
        int result;
    };
    for (const Case c : {Case{230, true, 20, 240}, Case{35, false, 20, 25}, Case{100, true, 1, 101}}) {
        bar_->Slider()->SetPos(c.start, false);
        c.up ? bar_->StepUp(c.step) : bar_->StepDown(c.step);
        Deliver();
        EXPECT_EQ(Width(), c.result) << c.start;
    }
    for (auto [start, up] : {std::pair{240, true}, std::pair{25, false}}) {
        bar_->Slider()->SetPos(start, false);
        Deliver();
        EXPECT_TRUE(uitest::RunUntil([this] { return !bar_->IsFinalPending(); }, 5000));
        changes_ = 0;
        up ? bar_->StepUp(20) : bar_->StepDown(20);
        Deliver();
        EXPECT_EQ(changes_, 0) << start;
        EXPECT_FALSE(bar_->IsFinalPending()) << "no timer starts";
    }
}

TEST_F(ThumbSizeBar, TheButtonsStepByOneAndTheTextFollowsTheAspect)
{
    EXPECT_EQ(bar_->SizeText(), "100x75");
    Send(bar_.get(), QEvent::MouseButtonPress, bar_->PlusRect().center());
    Deliver();
    EXPECT_EQ(Width(), 101);
    Send(bar_.get(), QEvent::MouseButtonPress, bar_->MinusRect().center());
    Send(bar_.get(), QEvent::MouseButtonPress, bar_->MinusRect().center());
    Deliver();
    EXPECT_EQ(Width(), 99);
    SetThumbs(100, 1.25f);
    bar_->Reload();
    EXPECT_EQ(bar_->SizeText(), "75x100");
    EXPECT_FALSE(bar_->IsTextShown());
    Send(bar_->Slider(), QEvent::MouseMove, QPoint(3, 3));
    EXPECT_TRUE(bar_->IsTextShown()) << "the slider passes its mouse moves on";
    EXPECT_TRUE(uitest::RunUntil([this] { return !bar_->IsTextShown(); }, 5000));
}

TEST_F(ThumbSizeBar, SeveralQuickChangesGiveOneFinalReactionAfterTheLast)
{
    for (int i = 0; i < 3; ++i)
        bar_->StepUp(1);
    Deliver();
    EXPECT_EQ(Width(), 103);
    EXPECT_EQ(changes_, 3);
    EXPECT_EQ(finals_, 0);
    EXPECT_TRUE(bar_->IsFinalPending());
    EXPECT_TRUE(uitest::RunUntil([this] { return finals_ > 0; }, 5000));
    EXPECT_EQ(finals_, 1);
    EXPECT_FALSE(bar_->IsFinalPending());
}

TEST_F(ThumbSizeBar, WithoutAReactionTheBrowsersObserversHearOfTheNewLook)
{
    struct Listener : Observer {
        bool Update(Observable*, void* hint) override
        {
            const auto* notice = static_cast<BrowserNotification*>(hint);
            if (notice->code == 32)
                flags.push_back(notice->value);
            return false;
        }
        std::vector<std::intptr_t> flags;
    } listener;
    browser_->Attach(&listener);
    bar_->SetSizeReaction({});
    bar_->StepDown(20);
    Deliver();
    EXPECT_EQ(Width(), 80);
    EXPECT_EQ(listener.flags, std::vector<std::intptr_t>{0x200});
    browser_->Detach(&listener);
}

} // namespace
