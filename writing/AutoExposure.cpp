#include "writing/AutoExposure.h"

#include "imaging/Operations.h"
#include "platform/ui/Dialogs.h"
#include "writing/PictureFiles.h"

namespace {

constexpr double kShadowClip = 0.0;
constexpr double kHighlightClip = 0.5;

Dib* AutoLevelsPage(const Dib* page, ProgressCallback progress, void* context)
{
    return AutoLevelsDib(page, kShadowClip, kHighlightClip, progress, context);
}

}  // namespace

int ReplaceOriginalWithConfirmation(PlugInManager& manager, HWND owner, const DirEntryRefCountPtr& entry,
                                    ProgressCallback progress, void* context)
{
    if (MessageBox(owner, "This is going to replace your original.  Are you sure?", "", MB_YESNO) != IDYES)
        return 0;
    CDirEntry* picture = entry.GetOrNull();
    if (!picture)
        return 0;
    // The new file takes the picture's place with the writer's swap: the picture is never
    // missing, whatever fails on the way.
    return RewritePictureFilePages(manager, picture->GetPath(), &AutoLevelsPage, progress, context);
}
