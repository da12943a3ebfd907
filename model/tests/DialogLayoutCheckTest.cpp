// Every dialog, property page and wizard page of the model fits at every text scale.

#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(ModelLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::ExpectDialogsLaidOut("Lumvex7");
}

} // namespace
