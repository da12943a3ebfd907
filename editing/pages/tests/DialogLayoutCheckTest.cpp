// Every dialog and property page of the editing pages fits at every text scale.

#include "editing/pages/BubbleTextDlg.h"
#include "editing/pages/RedeyeDlg.h"
#include "editing/pages/RotatePages.h"
#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

namespace {

// Each kind of page keeps its templates in a module of its own.
const char* const kModules[] = {
    "LumvexEditing",
    "LumvexEditingBubbleText",
    "LumvexEditingColor",
    "LumvexEditingColoredEdges",
    "LumvexEditingConvolution",
    "LumvexEditingCurves",
    "LumvexEditingEdgeStrokes",
    "LumvexEditingEffectsBrowser",
    "LumvexEditingExposure",
    "LumvexEditingExposureAuto",
    "LumvexEditingExposureLevels",
    "LumvexEditingNoise",
    "LumvexEditingRedeye",
    "LumvexEditingRotate",
    "LumvexEditingSharpness",
    "LumvexEditingSize",
    "LumvexEditingSliderPage",
};

TEST(EditingPagesLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::KeepLinked({&typeid(CBubbleTextDlg), &typeid(CRedeyeDlg), &typeid(CRotateAngleDlg)});
    for (const char* module : kModules) {
        SCOPED_TRACE(module);
        uitest::ExpectDialogsLaidOut(module);
    }
}

} // namespace
