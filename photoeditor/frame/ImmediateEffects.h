#pragma once
// The effects of the editor's Filter menu that run at once, without a page of the editing
// library: each command names an effect group and kind and the text of its undo step.

#include "imaging/Dib.h"
#include "platform/base/Types.h"

struct ImmediateEffect {
    UINT command;
    int group;
    int kind;
    UINT description;
};

// Edge detection, sepia, negative, cross emboss and pencil sketch.
const ImmediateEffect* FindImmediateEffect(UINT command);
const ImmediateEffect* ImmediateEffects(std::size_t* count);

// The new picture of the effect, or null for an unknown pair, a failure or a cancelled run.
Dib* RunImmediateEffect(int group, int kind, const Dib* picture, ProgressCallback progress, void* context);
