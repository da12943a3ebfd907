// Every dialog, property page and wizard page of the restore wizard fits at every text scale.

#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(RestoreLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::ExpectDialogsLaidOut("LumvexRestore");
}

} // namespace
