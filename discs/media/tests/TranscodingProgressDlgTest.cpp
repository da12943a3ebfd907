#include "discs/media/TranscodingProgressDlg.h"

#include "platform/ui/TestHarness.h"

#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

class TranscodingProgressDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        dialog_ = std::make_unique<CTranscodingProgressDlg>();
        ASSERT_TRUE(dialog_->Create(nullptr));
        window_ = WindowHandle(dialog_.get());
    }
    QProgressBar* Bar(int id) { return qobject_cast<QProgressBar*>(dialog_->Item(id)); }
    LRESULT Send(UINT message, WPARAM w, LPARAM l = 0) { return SendMessage(window_, message, w, l); }

    std::unique_ptr<CTranscodingProgressDlg> dialog_;
    HWND window_ = nullptr;
};

TEST_F(TranscodingProgressDlgTest, ModelessWithBothBarsAndTitle)
{
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_FALSE(dialog_->isModal());
    EXPECT_EQ(dialog_->windowTitle().toStdString(), "跨代碼進度");
    EXPECT_NE(Bar(IDC_TRANSCODE_OVERALL), nullptr);
    EXPECT_NE(Bar(IDC_TRANSCODE_CURRENT), nullptr);
}

// Each message moves its own bar; range words above 65535 keep their low 16 bits.
TEST_F(TranscodingProgressDlgTest, MessagesMoveTheirBars)
{
    EXPECT_EQ(Send(kTranscodeSetFileRange, 0x10005, 0x2FFFF), 0);
    EXPECT_EQ(Bar(IDC_TRANSCODE_CURRENT)->minimum(), 5);
    EXPECT_EQ(Bar(IDC_TRANSCODE_CURRENT)->maximum(), 65535);
    EXPECT_EQ(Send(kTranscodeSetFilePos, 40), 0);
    EXPECT_EQ(Bar(IDC_TRANSCODE_CURRENT)->value(), 40);

    EXPECT_EQ(Send(kTranscodeSetOverallRange, 0, 0x30064), 0);
    EXPECT_EQ(Bar(IDC_TRANSCODE_OVERALL)->maximum(), 100);
    EXPECT_EQ(Send(kTranscodeSetOverallPos, 7), 0);
    EXPECT_EQ(Bar(IDC_TRANSCODE_OVERALL)->value(), 7);
    EXPECT_EQ(Bar(IDC_TRANSCODE_CURRENT)->value(), 40);
}

// Cancel leaves the dialog on screen; from then on every message answers 1, and 1029 changes
// nothing.
TEST_F(TranscodingProgressDlgTest, CancelKeepsTheDialogAndIsAnswered)
{
    Send(kTranscodeSetFileRange, 0, 100);
    Send(kTranscodeSetFilePos, 10);
    EXPECT_EQ(Send(kTranscodeQueryCancel, 0), 0);
    qobject_cast<QPushButton*>(dialog_->Item(IDCANCEL))->click();
    uitest::RunPending();
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_EQ(Send(kTranscodeQueryCancel, 55, 66), 1);
    EXPECT_EQ(Bar(IDC_TRANSCODE_CURRENT)->value(), 10);
    EXPECT_EQ(Send(kTranscodeSetFilePos, 20), 1);
    SendMessage(window_, WM_CLOSE, 0, 0);  // closing the window is a cancel too
    EXPECT_TRUE(dialog_->isVisible());
}

// The transcoder's callback on the build thread moves the current-file bar by percent and
// stops once the user cancelled.
TEST_F(TranscodingProgressDlgTest, TheTranscodersCallbackFollowsTheDialog)
{
    std::atomic<int> first{-1};
    std::atomic<int> second{-1};
    std::thread worker([&] {
        first = TranscodeProgressToDialog(static_cast<QWidget*>(dialog_.get()), 30000000, 40000000, nullptr, nullptr, 0);
        second = TranscodeProgressToDialog(static_cast<QWidget*>(dialog_.get()), 0, 0, nullptr, nullptr, 0);
    });
    ASSERT_TRUE(uitest::RunUntil([&] { return second != -1; }));
    worker.join();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(Bar(IDC_TRANSCODE_CURRENT)->value(), 0);
    EXPECT_EQ(second, 1);
    dialog_->OnCancel();
    EXPECT_EQ(TranscodeProgressToDialog(static_cast<QWidget*>(dialog_.get()), 1, 2, nullptr, nullptr, 0), 0);
    EXPECT_EQ(Bar(IDC_TRANSCODE_CURRENT)->value(), 50);
}

// The build thread sends from its own thread and waits for the answer.
TEST_F(TranscodingProgressDlgTest, AnswersAnotherThreadsSend)
{
    dialog_->OnCancel();
    LRESULT answer = -1;
    std::thread worker([&] { answer = SendMessage(window_, kTranscodeSetFilePos, 30, 0); });
    ASSERT_TRUE(uitest::RunUntil([&] { return Bar(IDC_TRANSCODE_CURRENT)->value() == 30; }));
    worker.join();
    EXPECT_EQ(answer, 1);
}

} // namespace
