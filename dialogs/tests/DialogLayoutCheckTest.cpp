// Every dialog, property page and wizard page of the shared dialogs fits at every text scale.

#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogsLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::ExpectDialogsLaidOut("Lumvex7");
    uitest::ExpectDialogsLaidOut("dialogs_sync");
}

} // namespace
