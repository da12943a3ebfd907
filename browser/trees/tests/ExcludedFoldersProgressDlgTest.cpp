// The excluded-folders wait box ends only when its worker says the change is done: the user's
// ways of closing it are refused before that, because the worker still uses the caller's job.

#include "browser/trees/ExcludedFoldersProgressDlg.h"

#include "controls/SmallControls.h"
#include "platform/ui/SystemLook.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/Window.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ExcludedFoldersProgressDialog, OnlyTheWorkersEndClosesTheBox)
{
    uitest::TestApplication();
    CExcludedFoldersProgressDialog dialog;
    std::thread worker;
    bool openAfterUserTries = false;
    int snakeSteps = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const int head = dialog.Snake()->GetHead();
        if (++snakeSteps < 3 || head == 0)
            return; // the snake moves on the box's own timer
        ticks.stop();
        dialog.OnCancel();
        static_cast<QDialog&>(dialog).reject(); // Escape
        SendMessage(WindowHandle(&dialog), WM_CLOSE, 0, 0);
        openAfterUserTries = dialog.isVisible() && !dialog.HasClosed();
        // The worker's side: only the shared flag, from another thread.
        worker = std::thread([flag = dialog.SharedDoneFlag()] { *flag = 1; });
    });
    ticks.start(20);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    worker.join();
    EXPECT_TRUE(openAfterUserTries) << "Escape, Cancel and WM_CLOSE must not end the box before the worker";
    EXPECT_TRUE(dialog.HasClosed());
    EXPECT_EQ(dialog.Snake()->HeadColor(), GetSysColor(COLOR_HIGHLIGHT));
}

} // namespace
