// Every dialog, property page and wizard page of the plug-in host fits at every text scale.

#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(PlugInHostLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::ExpectDialogsLaidOut("plugins_host");
}

} // namespace
