// Screen columns of UTF-8 texts: wide characters two, combining marks none, stray bytes one.

#include "platform/locale/TextColumns.h"

#include <gtest/gtest.h>

namespace {

TEST(TextColumns, CountsWhatAFixedWidthFontShows)
{
    const struct {
        const char* text;
        int columns;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"海灘.jpg", 8},
        {"日本語", 6},
        {"e\xCC\x81", 1},      // e and a combining acute accent
        {"a\xFF" "b", 3},      // a byte that starts no character
        {"\xE6\xB5", 2},       // a character cut short: two stray bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayColumns(c.text), c.columns) << c.text;
}

} // namespace
