// Every dialog, property page and wizard page of the program's own module fits at every text
// scale, and so does the progress dialog, which is made in code.

#include "core/ProgressDialog.h"
#include "platform/ui/TestLayout.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(CoreLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::ExpectDialogsLaidOut("Lumvex7");
}

// The progress dialog with one wrapped line and with a message and a detail line, shown at
// once, as long texts of the programs' jobs fill it.
TEST(CoreLayout, TheProgressDialogFitsAtEveryTextScale)
{
    uitest::CodeBuiltLayoutCheck check("core");
    check.AlsoAccessKeys();
    for (bool secondLine : {false, true})
        check.ExpectOpened(secondLine ? "progress with a detail line" : "progress",
                           [secondLine](const std::function<void(QWidget*)>& look) {
                               ProgressDialog progress;
                               ASSERT_TRUE(progress.Create(nullptr, nullptr, 0, 0, secondLine));
                               progress.SetMessage("Preparing the pictures for printing...");
                               if (secondLine)
                                   progress.SetDetail("IMG_0042.JPG");
                               progress.SetProgress(40, 100);
                               look(progress.Dialog());
                               progress.Close();
                           });
}

} // namespace
