// Every dialog, property page and wizard page of the PDF wizard fits at every text scale.

#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(PdfWizardLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::ExpectDialogsLaidOut("LumvexPdf");
}

} // namespace
