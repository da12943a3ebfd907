// The preset name dialog hands back the typed name on OK and on Cancel; the hidden word, exactly
// as written, opens the credits window first. The credits' lines start on their ticks, loop
// after the twelfth and draw in their colours; a line naming a missing bitmap stops the scroll
// with one message.

#include "editing/pages/PresetNameDialog.h"

#include "platform/ui/ImageResources.h"
#include "platform/ui/TestHarness.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the dialog with the name typed and the button pressed; counts the credits windows that
// opened on the way (each closed with its OK as soon as it shows).
struct NameRun {
    std::intptr_t result = 0;
    std::string name;
    int creditsShown = 0;
};

NameRun RunWith(const char* typed, int button)
{
    uitest::TestApplication();
    NameRun run;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* credits = dynamic_cast<CCredits*>(w);
            if (credits && credits->isVisible()) {
                ++run.creditsShown;
                EXPECT_TRUE(credits->IsScrolling());
                credits->OnOK();
            }
        }
    });
    closer.start(5);
    SetDialogShownHook([&](HWND dialog) {
        if (!GetDlgItem(dialog, IDC_PRESET_NAME))
            return; // the credits window, which the timer above closes
        SetDlgItemText(dialog, IDC_PRESET_NAME, typed);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_PRESET_NAME, EN_CHANGE), 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(button), BN_CLICKED), 0);
    });
    char buffer[kPresetNameBufferSize] = "untouched";
    run.result = RunPresetNameDialog(nullptr, buffer);
    SetDialogShownHook({});
    run.name = buffer;
    return run;
}

TEST(PresetNameDialog, HandsBackTheNameAndOpensTheCreditsOnlyForTheHiddenWord)
{
    const struct {
        const char* typed;
        int button;
        int credits;
    } rows[] = {
        {"柔和", IDOK, 0},        {"柔和", IDCANCEL, 0},     {"plovermudge", IDOK, 1}, {"plovermudge", IDCANCEL, 1},
        {"PloverMudge", IDOK, 0}, {"plovermudge ", IDOK, 0},
    };
    for (const auto& row : rows) {
        const NameRun run = RunWith(row.typed, row.button);
        EXPECT_EQ(run.result, row.button) << row.typed;
        EXPECT_EQ(run.name, row.typed);
        EXPECT_EQ(run.creditsShown, row.credits) << row.typed << " " << row.button;
    }
}

TEST(PresetNameDialog, ALongNameIsCutOnACharacterInsideTheBuffer)
{
    std::string longName;
    for (int i = 0; i < 200; ++i)
        longName += "名"; // three bytes each
    const NameRun run = RunWith(longName.c_str(), IDOK);
    EXPECT_EQ(run.name.size(), 498u);
    EXPECT_EQ(run.name, longName.substr(0, 498));
}

TEST(PresetNameDialog, ItsTemplateHasTheCaptionAndTheEditBox)
{
    const std::optional<DialogTemplate> t = FindDialogTemplate(PresetDialogsInstance(), IDD_PRESET_NAME);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->caption, "新增預設值");
    EXPECT_EQ(t->cx, 262);
    EXPECT_EQ(t->cy, 61);
    const std::optional<DialogTemplate> c = FindDialogTemplate(PresetDialogsInstance(), IDD_CREDITS);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->caption, "鳴謝");
}

class Credits : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }

    // Ticks until a line begins (at most limit); the ticks taken, -1 when none began.
    static int TicksToNextLine(CCredits& credits, int limit = 100)
    {
        const int before = credits.NextLineIndex();
        for (int tick = 1; tick <= limit; ++tick) {
            credits.OnTimer(CCredits::kTimer);
            if (credits.NextLineIndex() != before)
                return tick;
        }
        return -1;
    }
};

TEST_F(Credits, TheTwelveLinesLoop)
{
    CCredits credits;
    credits.OnInitDialog();
    const std::vector<std::string>& lines = CCredits::CreditLines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(TicksToNextLine(credits), 15) << "the first line begins on the fifteenth tick";
    EXPECT_EQ(credits.CurrentLine(), lines[0]);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        ASSERT_GT(TicksToNextLine(credits), 0);
        EXPECT_EQ(credits.CurrentLine(), lines[i]);
    }
    ASSERT_GT(TicksToNextLine(credits), 0);
    EXPECT_EQ(credits.CurrentLine(), lines[0]) << "after the twelfth, the first again";
    EXPECT_EQ(credits.NextLineIndex(), 1);
    EXPECT_TRUE(credits.IsScrolling());
    credits.OnOK();
    EXPECT_FALSE(credits.IsScrolling());
}

TEST_F(Credits, TheTitleScrollsInRedAndKeepsItsHeight)
{
    CCredits credits;
    credits.OnInitDialog();
    TicksToNextLine(credits);
    for (int i = 0; i < 19; ++i)
        credits.OnTimer(CCredits::kTimer);
    EXPECT_EQ(credits.LineHeight(), 21);
    EXPECT_EQ(credits.CurrentLine(), CCredits::CreditLines()[0]);
    credits.OnTimer(CCredits::kTimer);
    const QImage& canvas = credits.Canvas();
    int red = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            red += qRed(canvas.pixel(x, y)) > 200 && qGreen(canvas.pixel(x, y)) < 60;
    EXPECT_GT(red, 20) << "the title's type";
    EXPECT_EQ(canvas.pixel(0, canvas.height() - 1) & 0xFFFFFF, 0u) << "on black";
    EXPECT_EQ(credits.CurrentLine(), "") << "the first empty line began on the twentieth tick";
    EXPECT_EQ(TicksToNextLine(credits), 20) << "empty lines keep the title's height";
    EXPECT_EQ(credits.LineHeight(), 21);
}

TEST_F(Credits, AMissingBitmapStopsTheScrollWithOneMessage)
{
    std::vector<std::string> seen;
    SetMessageBoxHook([&](QMessageBox& box) {
        seen.push_back(box.text().toStdString());
        return IDOK;
    });
    const std::vector<std::string> lines = {"#60999\b", "after\x01"};
    CCredits credits(nullptr, &lines);
    credits.OnInitDialog();
    TicksToNextLine(credits);
    for (int i = 0; i < 50; ++i)
        credits.OnTimer(CCredits::kTimer);
    SetMessageBoxHook({});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0],
              "Could not find bitmap resource \"#60999\". Be sure to assign the bitmap a QUOTED resource name");
    EXPECT_FALSE(credits.IsScrolling());
    EXPECT_EQ(credits.NextLineIndex(), 1) << "no further line began";
}

TEST_F(Credits, ABitmapLineScrollsItsPictureInThenTheNextLineBegins)
{
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::green);
    RegisterBitmap(PresetDialogsInstance(), 60998, picture);
    const std::vector<std::string> lines = {"#60998\b", "after\x01"};
    CCredits credits(nullptr, &lines);
    credits.OnInitDialog();
    TicksToNextLine(credits);
    for (int i = 0; i < 5; ++i)
        credits.OnTimer(CCredits::kTimer);
    const QImage& canvas = credits.Canvas();
    EXPECT_EQ(canvas.pixelColor(canvas.width() / 2, canvas.height() - 2), QColor(Qt::green));
    EXPECT_GT(TicksToNextLine(credits), 10) << "the whole picture first";
    EXPECT_EQ(credits.CurrentLine(), "after\x01");
    EXPECT_TRUE(credits.IsScrolling());
}

} // namespace
