// DrawText's measuring: lines, wrapping, leading and prefixes against the font's own metrics.

#include "platform/ui/Drawing.h"
#include "platform/ui/TestHarness.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

QFont TestFont()
{
    uitest::TestApplication();
    QFont font("DejaVu Sans");
    font.setPixelSize(20);
    return font;
}

}  // namespace

TEST(MeasureDrawText, CountsLinesOfTheFontsHeight)
{
    const QFont font = TestFont();
    const QFontMetrics metrics(font);
    const int line = metrics.height();
    const int wordWidth = metrics.horizontalAdvance("word");
    const int narrow = metrics.horizontalAdvance("word word") + 1;  // two words, not three

    const struct {
        const char* what;
        const char* text;
        int width;
        UINT format;
        int lines;
    } cases[] = {
        {"single line", "word word word", narrow, DT_SINGLELINE | DT_CALCRECT, 1},
        {"line break in a single line", "word\nword", narrow, DT_SINGLELINE | DT_CALCRECT, 1},
        {"wrapped between words", "word word word", narrow, DT_WORDBREAK | DT_CALCRECT, 2},
        {"paragraphs without wrapping", "word word word\nword", narrow, DT_CALCRECT, 2},
        {"wrapped paragraphs", "word word word\nword", narrow, DT_WORDBREAK | DT_CALCRECT, 3},
        {"a long word stays whole", "wordwordwordword", wordWidth, DT_WORDBREAK | DT_CALCRECT, 1},
        {"an edit control breaks it", "wordwordwordword", wordWidth + 1, DT_WORDBREAK | DT_EDITCONTROL | DT_CALCRECT, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RECT rect{10, 20, 10 + c.width, 30};
        EXPECT_EQ(MeasureDrawText(font, c.text, &rect, c.format), c.lines * line);
        EXPECT_EQ(rect.left, 10);
        EXPECT_EQ(rect.bottom, 20 + c.lines * line);
    }
}

TEST(MeasureDrawText, AddsTheExternalLeadingAndKeepsOrDropsPrefixes)
{
    const QFont font = TestFont();
    const QFontMetrics metrics(font);
    RECT rect{0, 0, 1000, 0};
    EXPECT_EQ(MeasureDrawText(font, "a", &rect, DT_SINGLELINE | DT_EXTERNALLEADING | DT_CALCRECT),
              metrics.height() + std::max(metrics.leading(), 0));

    MeasureDrawText(font, "&&Save &as", &rect, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(rect.right, metrics.horizontalAdvance("&Save as"));
    MeasureDrawText(font, "&&Save &as", &rect, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    EXPECT_EQ(rect.right, metrics.horizontalAdvance("&&Save &as"));
}
