// Every dialog, property page and wizard page of the template composer fits at every text scale.

#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(ComposerLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::ExpectDialogsLaidOut("TemplateComposer");
}

} // namespace
