// Every dialog, property page and wizard page of the module, built from its template at the
// default text size and at 125 and 150 %, keeps its controls inside their windows and group
// boxes, apart from one another, and wide and high enough for their texts.

#include "batch/BatchResources.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/TestHarness.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Templates still laid out badly; mend one and take it off (the check fails until then).
// 4229 (date and time), 4408 (preview), 4412 (resize) hold sets of controls on one spot that
// the page shows one set at a time, some only partly over one another; 4253 keeps an edit
// off its window.
const std::vector<UINT> kKnownFaulty = {4229, 4253, 4408, 4412};

TEST(BatchLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::TestApplication();
    const HINSTANCE module = BatchModule();
    const LayoutReport report = CheckRegisteredDialogs({1.0, 1.25, 1.5}, module);
    std::cout << LayoutSummary(report);
    EXPECT_EQ(report.checked.count(ModuleInstanceName(module)), 1u);
    for (const std::string& line : UnexpectedLayout(report, module, kKnownFaulty))
        ADD_FAILURE() << line;
}

} // namespace
