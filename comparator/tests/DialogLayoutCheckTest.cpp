// Every dialog, property page and wizard page of the comparator fits at every text scale.

#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(ComparatorLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::ExpectDialogsLaidOut("Comparator");
}

} // namespace
