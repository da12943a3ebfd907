// The progress dialog: its delay, the bar's sub-ranges, cancellation and the progress
// interface of the online services.

#include "core/ProgressDialog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Owner {
    Owner()
    {
        uitest::TestApplication();
        window = std::make_unique<QWidget>();
        window->show();
        handle = WindowHandle(window.get());
    }
    std::unique_ptr<QWidget> window;
    HWND handle = nullptr;
};

} // namespace

TEST(ProgressDialog, AShortOperationNeverShowsItOrDisablesTheOwner)
{
    Owner owner;
    ProgressDialog progress;
    ASSERT_TRUE(progress.Create(nullptr, owner.handle, 500, 0, false));
    QElapsedTimer clock;
    clock.start();
    bool everShown = false;
    bool ownerEverDisabled = false;
    while (clock.elapsed() < 200) {
        progress.PumpMessages();
        everShown = everShown || progress.IsVisible();
        ownerEverDisabled = ownerEverDisabled || !owner.window->isEnabled();
    }
    progress.Close();
    EXPECT_FALSE(everShown);
    EXPECT_FALSE(ownerEverDisabled);
}

TEST(ProgressDialog, ALongOperationShowsItAfterTheDelay)
{
    Owner owner;
    ProgressDialog progress;
    progress.Create(nullptr, owner.handle, 50, 0, false);
    EXPECT_FALSE(progress.IsVisible());
    EXPECT_TRUE(uitest::RunUntil([&] { return progress.IsVisible(); }));
    EXPECT_FALSE(owner.window->isEnabled());
    progress.Close();
    EXPECT_TRUE(owner.window->isEnabled());
    EXPECT_EQ(progress.Dialog(), nullptr);
    progress.Close(); // closing twice is harmless
}

TEST(ProgressDialog, WithoutADelayItShowsAtOnce)
{
    Owner owner;
    ProgressDialog progress;
    progress.Create(nullptr, owner.handle, 0, 0, false);
    EXPECT_TRUE(progress.IsVisible());
    EXPECT_FALSE(owner.window->isEnabled());
    progress.Hide();
    EXPECT_TRUE(owner.window->isEnabled());
}

TEST(ProgressDialog, SubRangesMapPositionsAndRangesAreSentOnlyWhenTheyChange)
{
    Owner owner;
    ProgressDialog progress;
    progress.Create(nullptr, owner.handle, 1000, 0, false);
    struct Case {
        int from, to, subTotal;
        int position, total;
        int range, barPosition;
    };
    const Case cases[] = {
        {100, 200, 400, 50, 100, 400, 150}, {100, 200, 400, 100, 100, 400, 200},
        {0, 0, 0, 30, 60, 60, 30},          {0, 100, 100, 1, 3, 100, 33}, // the multiply-divide rounds
        {0, 100, 100, 2, 3, 100, 67},       {10, 20, 30, 5, 0, 30, 10},   // no total: the start of the sub-range
    };
    for (const Case& c : cases) {
        progress.SetSubRange(c.from, c.to, c.subTotal);
        progress.SetProgress(c.position, c.total);
        EXPECT_EQ(progress.BarRange(), c.range);
        EXPECT_EQ(progress.BarPosition(), c.barPosition);
    }
    progress.SetSubRange(0, 0, 0);
    EXPECT_EQ(progress.WideRangeCount(), 0);
    progress.SetProgress(1, 40000);
    progress.SetProgress(2, 40000);
    EXPECT_EQ(progress.WideRangeCount(), 1) << "a total above 32767 needs the 32-bit range message, once";
    EXPECT_EQ(progress.BarRange(), 40000);
}

TEST(ProgressDialog, CancelStopsTheNextPumpAndTheCallback)
{
    Owner owner;
    ProgressDialog progress;
    progress.Create(nullptr, owner.handle, 0, 0, false);
    EXPECT_TRUE(progress.PumpMessages());
    EXPECT_EQ(ProgressDialog::ProgressCallback(&progress, 1, 10), 1);
    auto* cancel = dynamic_cast<QAbstractButton*>(GetDlgItem(progress.Dialog(), IDCANCEL));
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_FALSE(progress.PumpMessages());
    EXPECT_EQ(ProgressDialog::ProgressCallback(&progress, 2, 10), 0);
    EXPECT_FALSE(progress.IsVisible());
    EXPECT_TRUE(owner.window->isEnabled());
}

TEST(ProgressDialog, TheSecondLineExistsOnlyWhenAskedFor)
{
    Owner owner;
    ProgressDialog one;
    one.Create(nullptr, owner.handle, 1000, 0, false);
    one.SetDetail("/a/long/path");
    EXPECT_EQ(GetDlgItem(one.Dialog(), IDC_PROGRESS_DETAIL), nullptr);
    one.SetMessage("Copying");
    EXPECT_EQ(GetDlgItemText(one.Dialog(), IDC_PROGRESS_MESSAGE), "Copying");

    ProgressDialog two;
    two.Create(nullptr, owner.handle, 1000, 0, true);
    two.SetDetail("/pictures/a.jpg");
    EXPECT_EQ(GetDlgItemText(two.Dialog(), IDC_PROGRESS_DETAIL), "/pictures/a.jpg");
    std::string longPath = "/pictures/" + std::string(400, 'x') + "/end.jpg";
    two.SetDetail(longPath.c_str());
    std::string shown = GetDlgItemText(two.Dialog(), IDC_PROGRESS_DETAIL);
    EXPECT_LT(shown.size(), longPath.size());
    EXPECT_EQ(shown.rfind("/pictures/", 0), 0u) << "shortened in the middle";
}

TEST(ProgressDialogCallback, MovesTheBarEvenlyAcrossTheOnlineServicesStages)
{
    Owner owner;
    ProgressDialogCallback callback(owner.handle, nullptr);
    ASSERT_NE(callback.Dialog(), nullptr);
    EXPECT_TRUE(callback.Dialog()->IsVisible()) << "made without delay";
    EXPECT_TRUE(callback.Begin("Online", 0, 6, 1, "Connecting", true));
    EXPECT_EQ(callback.Dialog()->Dialog()->windowTitle().toStdString(), "Online");
    EXPECT_TRUE(callback.Show());
    std::vector<int> positions;
    for (int stage = 0; stage < 6; ++stage) {
        EXPECT_TRUE(callback.Step(1));
        positions.push_back(callback.Dialog()->BarPosition());
    }
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(callback.Dialog()->BarRange(), 7);
    EXPECT_DOUBLE_EQ(callback.FractionDone(), 1.0);
    EXPECT_TRUE(callback.SetPosition(3));
    EXPECT_DOUBLE_EQ(callback.FractionDone(), 0.5);
    EXPECT_FALSE(callback.IsCancelled());
    callback.Finish();
    EXPECT_EQ(callback.Dialog()->BarPosition(), 6);
    callback.Dialog()->Cancel();
    EXPECT_TRUE(callback.IsCancelled());
    EXPECT_FALSE(callback.Step(1));
    callback.Destroy();
    EXPECT_EQ(callback.Dialog(), nullptr);
    EXPECT_TRUE(owner.window->isEnabled());
    callback.Destroy();
}
