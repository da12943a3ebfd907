#include "ComposerFixture.h"

#include "printlayout/composer/ComposerSettings.h"
#include "printlayout/composer/SizingBar.h"

#include <QMainWindow>

using composertest::ComposerCase;
using composertest::PumpUntil;

namespace {

class Docking : public ComposerCase {
protected:
    CSizingControlBar* Bar(std::size_t index) const { return Frame()->Bars().at(index); }

    void Restart()
    {
        Frame()->close();
        WaitForFrameGone();
        app.reset();
        ASSERT_TRUE(Start(""));
    }
};

TEST_F(Docking, SizesSurviveARestart)
{
    ASSERT_TRUE(Start(""));
    ASSERT_EQ(Frame()->Bars().size(), 2u);
    Frame()->resize(900, 700);
    Frame()->resizeDocks({Bar(0)}, {260}, Qt::Horizontal);
    ASSERT_TRUE(PumpUntil([this] { return Bar(0)->width() == 260; }));
    Restart();
    EXPECT_EQ(Bar(0)->VerticalSize().width(), 260);
    EXPECT_TRUE(PumpUntil([this] { return Bar(0)->width() == 260; }));
}

TEST_F(Docking, LayoutNamingAMissingBarRestoresNothing)
{
    // A layout of another build: it names a bar this frame no longer has, and sizes for the
    // bars it does have.
    QMainWindow other;
    auto* gone = new CSizingControlBar("gone", &other, nullptr, QSize(200, 150), 12345);
    other.addDockWidget(Qt::LeftDockWidgetArea, gone);
    ASSERT_TRUE(SaveBarState(other, kProductKey, "ControlBar"));
    const std::int32_t sizes[6] = {300, 300, 290, 300, 300, 300};
    ASSERT_TRUE(WriteRegistryBytes(HKEY_CURRENT_USER, kProductKey, "ControlBar-59425", REG_BINARY, sizes, 24));

    ASSERT_TRUE(Start(""));
    EXPECT_FALSE(CheckBarState(*Frame(), kProductKey, "ControlBar"));
    EXPECT_EQ(Bar(0)->VerticalSize(), QSize(200, 150));
    EXPECT_EQ(Bar(1)->VerticalSize(), QSize(200, 150));
}

TEST(SizingBar, ShortValueReplacesOnlyTheNumbersItHolds)
{
    uitest::TestApplication();
    QMainWindow frame;
    std::vector<CSizingControlBar*> bars;
    auto* bar = new CSizingControlBar("bar", &frame, &bars, QSize(200, 150), 77);
    ASSERT_EQ(bars.size(), 1u);
    const std::int32_t two[2] = {410, 120};
    ASSERT_TRUE(WriteRegistryBytes(HKEY_CURRENT_USER, "Software\\Test", "Bars-77", REG_BINARY, two, sizeof two));
    EXPECT_TRUE(bar->LoadSizes("Software\\Test", "Bars"));
    EXPECT_EQ(bar->HorizontalSize(), QSize(410, 120));
    EXPECT_EQ(bar->VerticalSize(), QSize(200, 150));

    const std::int32_t tooLong[7] = {1, 2, 3, 4, 5, 6, 7};
    ASSERT_TRUE(
        WriteRegistryBytes(HKEY_CURRENT_USER, "Software\\Test", "Bars-77", REG_BINARY, tooLong, sizeof tooLong));
    EXPECT_FALSE(bar->LoadSizes("Software\\Test", "Bars"));
    EXPECT_EQ(bar->HorizontalSize(), QSize(410, 120));
    delete bar;
    EXPECT_TRUE(bars.empty());
}

} // namespace
