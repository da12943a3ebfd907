// The gradient strips beside the tone curve: direction, channel colour and the whole ramp on a
// thin strip.

#include "editing/pages/GradientWindow.h"

#include "platform/ui/TestHarness.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

QColor At(CGradientWindow& strip, int x, int y)
{
    return strip.grab().toImage().pixelColor(x, y);
}

TEST(GradientWindow, ThinHorizontalStripRunsTheWholeRamp)
{
    uitest::TestApplication();
    CGradientWindow strip;
    strip.resize(200, 6);
    strip.SetHorizontalGradient();
    strip.SetChannel(0);
    EXPECT_EQ(At(strip, 0, 3), QColor(0, 0, 0));
    EXPECT_EQ(At(strip, 100, 3), QColor(127, 0, 0));
    EXPECT_EQ(At(strip, 199, 0), QColor(253, 0, 0));
    EXPECT_EQ(At(strip, 199, 5), QColor(253, 0, 0));
}

TEST(GradientWindow, VerticalStripIsDarkAtTheBottomInTheChannelsColour)
{
    uitest::TestApplication();
    CGradientWindow strip;
    strip.resize(6, 100);
    strip.SetVerticalGradient();
    const struct {
        int channel;
        QColor top;
    } cases[] = {{0, QColor(255, 0, 0)}, {1, QColor(0, 0, 255)}, {2, QColor(0, 255, 0)}, {7, QColor(255, 255, 255)}};
    for (const auto& c : cases) {
        strip.SetChannel(c.channel);
        EXPECT_EQ(At(strip, 3, 0), c.top) << c.channel;
        // The bottom row is the ramp's second step (the first lies just under the window).
        const QColor bottom = At(strip, 3, 99);
        EXPECT_EQ(bottom.red() + bottom.green() + bottom.blue(), c.channel == 7 ? 6 : 2) << c.channel;
    }
}

TEST(GradientWindow, NoDirectionPaintsNothing)
{
    uitest::TestApplication();
    CGradientWindow strip;
    strip.resize(50, 6);
    strip.SetChannel(2);
    QImage before(50, 6, QImage::Format_RGB32);
    before.fill(Qt::magenta);
    strip.render(&before);
    EXPECT_EQ(before.pixelColor(40, 3), QColor(Qt::magenta));
}

} // namespace
