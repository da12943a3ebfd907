// Every dialog, property page and wizard page of the photo editor's scanning fits at every text scale.

#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(EditorAcquireLayout, EveryDialogFitsAtEveryTextScale)
{
    // The photo editor's own dialogs are still in English beside its Chinese pages.
    uitest::ExpectDialogsLaidOut("QORPhotoEditor3", {}, {106});
}

} // namespace
