#include "writing/AutoExposure.h"

#include "imaging/Operations.h"
#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/PlugInManager.h"
#include "writing/PictureFiles.h"
#include "writing/WriterSupport.h"

namespace {

constexpr double kShadowClip = 0.0;
constexpr double kHighlightClip = 0.5;
constexpr UINT kExposureFailedCaption = 3410;
constexpr UINT kExposureLoadFailedText = 3411;

Dib* AutoLevelsPage(const Dib* page, ProgressCallback progress, void* context)
{
    return AutoLevelsDib(page, kShadowClip, kHighlightClip, progress, context);
}

// The user said yes: a picture left as it was says why. A picture that is there could not be
// written beside or over (a read-only or full disc); one that is gone could not be loaded.
void ShowExposureFailure(HWND owner, const std::string& path)
{
    std::string text;
    if (files::Exists(path)) {
        char written[512] = {};
        PlugInManager::GetEncoderErrorText(nullptr, nullptr, LVX_IEP_WRITE_FAILED, written, sizeof(written));
        text = written;
    } else {
        text = WriterString(nullptr, kExposureLoadFailedText);
    }
    MessageBox(owner, text.c_str(), WriterString(nullptr, kExposureFailedCaption).c_str(), MB_OK | MB_ICONERROR);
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
    const std::string path = picture->GetPath();
    if (RewritePictureFilePages(manager, path, &AutoLevelsPage, progress, context))
        return 1;
    ShowExposureFailure(owner, path);
    return 0;
}
