// Every dialog, property page and wizard page of the photo editor fits at every text scale.

#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(PhotoEditorLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::ExpectDialogsLaidOut("QORPhotoEditor3");
}

} // namespace
