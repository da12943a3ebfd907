// Every dialog, property page and wizard page of the backup wizard fits at every text scale.

#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(BackupLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::ExpectDialogsLaidOut("LumvexBackup");
}

} // namespace
