// Every dialog, property page and wizard page of the search fits at every text scale.

#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::ExpectDialogsLaidOut("Lumvex7");
}

} // namespace
