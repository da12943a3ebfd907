// Every dialog, property page and wizard page of the photo editor's colour dialogs fits at every text scale.

#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(EditorColorLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::ExpectDialogsLaidOut("QORPhotoEditor3");
}

} // namespace
