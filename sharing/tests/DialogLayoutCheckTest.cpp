// Every dialog, property page and wizard page of the module fits at every text scale.

#include "platform/ui/TestLayout.h"
#include "sharing/SharingResources.h"

#include <gtest/gtest.h>

namespace {

TEST(SharingLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::ExpectDialogsLaidOut(SharingInstance());
}

} // namespace
