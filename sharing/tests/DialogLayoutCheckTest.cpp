// Every dialog, property page and wizard page of the module, built from its template at the
// default text size and at 125 and 150 %, keeps its controls inside their windows and group
// boxes, apart from one another, and wide and high enough for their texts.

#include "platform/ui/LayoutCheck.h"
#include "platform/ui/TestHarness.h"
#include "sharing/SharingResources.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Templates still laid out badly; mend one and take it off (the check fails until then).
// 254: a label wider than its page; 277 and 280: a combo box and an edit on one spot, shown in
// turn, the edit taller than the one-line combo box.
const std::vector<UINT> kKnownFaulty = {254, 277, 280};

TEST(SharingLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::TestApplication();
    const HINSTANCE module = SharingInstance();
    const LayoutReport report = CheckRegisteredDialogs({1.0, 1.25, 1.5}, module);
    std::cout << LayoutSummary(report);
    EXPECT_EQ(report.checked.count(ModuleInstanceName(module)), 1u);
    for (const std::string& line : UnexpectedLayout(report, module, kKnownFaulty))
        ADD_FAILURE() << line;
}

} // namespace
