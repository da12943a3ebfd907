// Every dialog, property page and wizard page of the photo editor's colour dialogs fits at every text scale.

#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(EditorColorLayout, EveryDialogFitsAtEveryTextScale)
{
    // The photo editor's own dialogs are still in English beside its Chinese pages.
    uitest::ExpectDialogsLaidOut("QORPhotoEditor3", {}, {104, 105, 116});
}

} // namespace
