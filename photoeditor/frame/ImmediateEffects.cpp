#include "photoeditor/frame/ImmediateEffects.h"

#include "imaging/Operations.h"
#include "photoeditor/frame/EditorResources.h"

#include <iterator>

namespace {

const ImmediateEffect kEffects[] = {
    {ID_PE_EDGE_DETECTION, 12, 0, IDS_PE_EDGE_DETECTION},
    {ID_PE_SEPIA, 14, 3, IDS_PE_SEPIA},
    {ID_PE_NEGATIVE, 14, 2, IDS_PE_NEGATIVE},
    {ID_PE_CROSS_EMBOSS, 11, 12, IDS_PE_CROSS_EMBOSS},
    {ID_PE_PENCIL_SKETCH, 11, 13, IDS_PE_PENCIL_SKETCH},
};

} // namespace

const ImmediateEffect* ImmediateEffects(std::size_t* count)
{
    *count = std::size(kEffects);
    return kEffects;
}

const ImmediateEffect* FindImmediateEffect(UINT command)
{
    for (const ImmediateEffect& effect : kEffects)
        if (effect.command == command)
            return &effect;
    return nullptr;
}

Dib* RunImmediateEffect(int group, int kind, const Dib* picture, ProgressCallback progress, void* context)
{
    if (!picture)
        return nullptr;
    if (group == 12 && kind == 0)
        return LaplacianEdgeDib(picture, progress, context);
    if (group == 14 && kind == 2)
        return InvertDib(picture, progress, context);
    if (group == 14 && kind == 3)
        return ColorizeDib(picture, 8, 24, progress, context);
    if (group == 11 && kind == 12)
        return CrossEmbossDib(picture, progress, context);
    if (group == 11 && kind == 13)
        return PencilSketchDib(picture, progress, context);
    return nullptr;
}
