#include "printlayout/composer/Switches.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SwitchCase {
    const char* line;
    bool parsed;
    long caller;
    int handOver;
    const char* startTemplate;
    const char* helpPath;
    int aFlag;
};

const SwitchCase kSwitchCases[] = {
    // The space ending the -C value is ignored by the number conversion.
    {"-C1234 -E", true, 1234, 1, "", "", 0},
    // An empty -T ends the parsing: the -E after it is never read.
    {"-T-E", true, 0, 0, "", "", 0},
    // A space is a value: parsing goes on.
    {"-C77 -T -E", true, 77, 1, " ", "", 0},
    // A "-" inside a value ends it; the rest is read as further switches.
    {"-T/data/my-page.xml", true, 0, 0, "/data/my", "", 0},
    // No "-" at all: nothing is parsed, not even the letters.
    {"C1234 E T/x.xml", false, 0, 0, "", "", 0},
    {"-A -H/help/index.html -Xq -E", true, 0, 1, "", "/help/index.html ", 1},
    {"-C", true, 0, 0, "", "", 0},
    {"-E -", true, 0, 1, "", "", 0},
};

TEST(Switches, Table)
{
    for (const SwitchCase& c : kSwitchCases) {
        SCOPED_TRACE(c.line);
        const DesignerOptions options = ParseDesignerOptions(c.line);
        EXPECT_EQ(options.parsed, c.parsed);
        EXPECT_EQ(options.callerWindow, c.caller);
        EXPECT_EQ(options.handOver, c.handOver);
        EXPECT_EQ(options.startTemplate, c.startTemplate);
        EXPECT_EQ(options.helpPath, c.helpPath);
        EXPECT_EQ(options.aFlag, c.aFlag);
    }
}

} // namespace
