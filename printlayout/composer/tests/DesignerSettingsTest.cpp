#include "ComposerFixture.h"

#include "printlayout/composer/ComposerSettings.h"
#include "printlayout/composer/DesignerSettings.h"

using composertest::ComposerCase;

namespace {

class DesignerSettings : public ComposerCase {};

TEST_F(DesignerSettings, ViewTogglesSurviveARestartAndCustomMarginIsNotWritten)
{
    int customMargin = 1;
    ASSERT_TRUE(WriteRegistryBytes(HKEY_CURRENT_USER, kDesignerKey, "CustomMargin", REG_BINARY, &customMargin, 4));
    ASSERT_TRUE(Start(""));
    CLayoutSettings& layout = GetGlobalPageManager()->GetSettings();
    const int rulers = layout.showRulers;
    EXPECT_EQ(Frame()->Settings().customMargin, 1);
    Frame()->RouteCommand(ID_TC_RULERS);
    Frame()->RouteCommand(ID_TC_ZORDER);
    layout.gridColor = QColor(10, 20, 30);
    layout.grid = CPageDim(0.5, 0.75, 2);
    Frame()->Settings().currentPrinter = "Office Laser";
    Frame()->Settings().customMargin = 0;
    Frame()->close();
    WaitForFrameGone();
    app.reset();

    layout = CLayoutSettings{};
    ASSERT_TRUE(Start(""));
    EXPECT_EQ(layout.showRulers, rulers ? 0 : 1);
    EXPECT_EQ(Frame()->Settings().showZOrder, 1);
    EXPECT_EQ(layout.gridColor, QColor(10, 20, 30));
    EXPECT_EQ(layout.grid.GetWidth(), 0.5);
    EXPECT_EQ(layout.grid.GetHeight(), 0.75);
    EXPECT_EQ(layout.grid.GetUnitType(), 2);
    EXPECT_EQ(Frame()->Settings().currentPrinter, "Office Laser");
    EXPECT_EQ(Frame()->Settings().customMargin, 1);

    std::vector<unsigned char> printer;
    ASSERT_TRUE(ReadRegistryBytes(HKEY_CURRENT_USER, kDesignerKey, "CurrentPrinter", &printer));
    EXPECT_EQ(printer.size(), 261u);
}

} // namespace
