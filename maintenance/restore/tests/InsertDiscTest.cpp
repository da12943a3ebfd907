// The insert-disc dialog: its answers, and a disc mounted while it is open.

#include "maintenance/restore/InsertDiscDialog.h"

#include "platform/ui/TestHarness.h"

#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

using namespace restore;

namespace {

TEST(InsertDisc, ADiscMountedMeanwhileAnswersOkAndSkipIsOfferedOnlyWhenAllowed)
{
    uitest::TestApplication();
    {
        CInsertDisc dialog("Holiday(2)", "Holiday(2)", true, nullptr);
        std::thread mount;
        QTimer::singleShot(0, [&] {
            EXPECT_FALSE(GetDlgItem(&dialog, IDC_SKIP_DISC)->isHidden());
            EXPECT_EQ(GetDlgItemText(&dialog, IDC_DISC_NAME_TEXT), "Holiday(2)");
            mount = std::thread([&] { dialog.MediaArrived(); });
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        mount.join();
    }
    {
        CInsertDisc dialog("Holiday", "Holiday", true, nullptr);
        QTimer::singleShot(0, [&] { qobject_cast<QPushButton*>(GetDlgItem(&dialog, IDC_SKIP_DISC))->click(); });
        EXPECT_EQ(dialog.DoModal(), int(IDC_SKIP_DISC));
    }
    {
        CInsertDisc dialog("Holiday", "Holiday", false, nullptr);
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(GetDlgItem(&dialog, IDC_SKIP_DISC)->isHidden());
            dialog.OnCancel();
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
}

} // namespace
