#include "printlayout/composer/AboutDialog.h"

#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

class AboutBox : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }

    static void Type(AboutDialog& dialog, const char* text)
    {
        auto* edit = qobject_cast<QLineEdit*>(dialog.Item(1102));
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
    }
};

TEST_F(AboutBox, AnythingButACodeWordClosesTheBoxAsOkDoes)
{
    for (const char* text : {"", "nothing", "OWL", "Owl", "bluewave", "owl "}) {
        AboutDialog dialog;
        Type(dialog, text);
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), IDOK) << '"' << text << '"';
        EXPECT_EQ(dialog.Credits(), nullptr) << text;
    }
}

TEST_F(AboutBox, ACodeWordStartsTheCreditsAndEscapeStopsThem)
{
    AboutDialog dialog;
    dialog.resize(400, 120);
    dialog.show();
    Type(dialog, "BlueWave");
    const QRect before = dialog.geometry();
    dialog.OnOK();
    ASSERT_TRUE(dialog.Started());
    EXPECT_NE(dialog.result(), IDOK) << "the box stays open";
    EXPECT_TRUE(dialog.Item(IDOK)->isHidden());
    // The animation needs OpenGL: the tests' X server has it, the off-screen display does not.
    if (dialog.Credits()) {
        const float start = dialog.Credits()->Angle();
        EXPECT_TRUE(uitest::RunUntil([&] { return dialog.Credits()->Angle() >= start + 4; }));
        EXPECT_EQ(dialog.geometry(), before.adjusted(-100, -100, 100, 100));
    } else {
        uitest::RunUntil([] { return false; }, 50);
        EXPECT_EQ(dialog.geometry(), before);
    }
    dialog.OnCancel();
    if (dialog.Credits()) {
        EXPECT_FALSE(dialog.Credits()->IsRunning());
    }
    EXPECT_EQ(dialog.result(), IDCANCEL);
}

TEST_F(AboutBox, EveryCodeWordHasACredit)
{
    for (const char* word : {"owl", "fig", "elk", "kiwi", "lemon", "walnut", "BlueWave", "QR7"})
        EXPECT_FALSE(AboutDialog::CreditFor(word).empty()) << word;
}

} // namespace
