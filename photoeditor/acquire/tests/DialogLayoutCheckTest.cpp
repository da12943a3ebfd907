// Every dialog, property page and wizard page of the photo editor's scanning fits at every text scale.

#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(EditorAcquireLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::ExpectDialogsLaidOut("QORPhotoEditor3");
}

} // namespace
