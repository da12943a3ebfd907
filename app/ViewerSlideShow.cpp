// The viewer's slide-show command: the options dialog over the viewer's pictures and the
// full-screen show.

#include "app/Frames.h"

#include "app/LumvexApp.h"
#include "browser/panes/MetadataTagPicker.h"
#include "core/Options.h"
#include "core/OptionsViewer.h"
#include "model/DataManagerContext.h"
#include "model/VirtualFolder.h"
#include "slideshow/SlideShow.h"
#include "slideshow/SlideShowDlg.h"

void Viewer::OnSlideShow()
{
    CLumvexApp* app = TheApp();
    if (!pictures_ || !context_)
        return;
    SlideShowRequest request;
    request.parent = this;
    request.manager = app ? app->GetPlugInManager() : nullptr;
    request.context = context_;
    request.keyPath = options_->GetKeyPath();
    {
        LockedSharedPtr<CDisplayOptions> area = options_->GetDisplayOptions();
        LockHolder<CDisplayOptions> display(area);
        // A stored gamma that is not positive is no gamma.
        if (display->useGamma && display->gammaVal > 0)
            request.gamma = display->gammaVal;
    }
    for (const std::string& path : pictures_->GetPictures())
        if (DirEntryRefCountPtr entry = context_->GetEntry(path))
            request.selection.Add(entry);
    request.fromViewer = true;
    request.tagPicker = PickMetadataTags;
    OpenSlideShow(request, &slideShow_);
}
