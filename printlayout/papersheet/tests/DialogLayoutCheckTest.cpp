// Every dialog, property page and wizard page of the paper sheet page fits at every text scale.

#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(PaperSheetLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::ExpectDialogsLaidOut("PaperSheet");
}

} // namespace
