// The capture settings dialog and its custom-size dialog, made in code, at the default text
// size and at 125 and 150 %: every control inside its window, apart from the others and wide
// enough for its text.

#include "acquire/CaptureSettingsDlg.h"
#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

#include <memory>

namespace acquirelayouttest {
namespace {

TEST(AcquireDialogLayout, TheCaptureDialogsKeepTheirControlsWholeAtEveryTextSize)
{
    uitest::CodeBuiltLayoutCheck check("acquire");
    check.AlsoAccessKeys();
    check.Expect("capture settings", [] { return std::make_unique<CCaptureSettingsDlg>(nullptr); });
    check.Expect("custom capture size", [] { return std::make_unique<CCaptureSizeDlg>(nullptr, 1920, 1080); });
    EXPECT_EQ(check.Checked(), 2);
}

} // namespace
} // namespace acquirelayouttest
