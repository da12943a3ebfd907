// Every dialog, property page and wizard page of the module fits at every text scale.

#include "batch/BatchResources.h"
#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

namespace {

// Templates still laid out badly; mend one and take it off (the check fails until then).
// 4408 (the rotation's preview) shows its "loading" text over the empty preview window until the
// picture shows, as meant.
const std::vector<UINT> kKnownFaulty = {4408};

TEST(BatchLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::ExpectDialogsLaidOut(BatchModule(), kKnownFaulty);
}

} // namespace
