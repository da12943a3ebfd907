// The photo editor's tips file, read where the program reads it (its data folder, beside the
// build tree's programs): it shows one tip after another, every one text and no comment, and
// comes round to the first.

#include "controls/TipDialog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <QMessageBox>

#include <set>
#include <string>
#include <vector>

namespace {

TEST(ShippedTips, ThePhotoEditorsTipsShowInTurn)
{
    uitest::TestApplication();
    std::vector<std::string> messages;
    SetMessageBoxHook([&](QMessageBox& box) {
        messages.push_back(box.text().toStdString());
        return IDOK;
    });
    CTipDlg dialog(nullptr, "QP31tips.tip");
    const std::string first = dialog.GetTip();
    std::set<std::string> shown;
    for (int i = 0; i < 200 && shown.insert(dialog.GetTip()).second; ++i) {
        EXPECT_FALSE(dialog.GetTip().empty());
        EXPECT_NE(dialog.GetTip().front(), ';') << dialog.GetTip();
        dialog.OnNextTip();
    }
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(dialog.GetTip(), first) << "after the last tip, the first";
    EXPECT_GE(shown.size(), 10u);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

} // namespace
