// Every dialog, property page and wizard page of the module fits at every text scale.

#include "platform/ui/TestLayout.h"
#include "printing/PrintResources.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintingLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::ExpectDialogsLaidOut(PrintingInstance());
}

} // namespace
