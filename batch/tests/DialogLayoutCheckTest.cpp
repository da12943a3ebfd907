// Every dialog, property page and wizard page of the module fits at every text scale.

#include "batch/BatchResources.h"
#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

namespace {

// Templates still laid out badly; mend one and take it off (the check fails until then).
const std::vector<UINT> kKnownFaulty = {};

TEST(BatchLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::ExpectDialogsLaidOut(BatchModule(), kKnownFaulty);
}

} // namespace
