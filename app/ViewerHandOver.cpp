// A browser hands its pictures to a viewer: its own viewer, made on first use over the
// browser's context and kept until the browser goes, or a separate viewer of the program. The
// own viewer hands control back (Escape) with the entry of the picture it showed last, and the
// browser comes back with that picture selected.

#include "app/Frames.h"
#include "app/LumvexApp.h"

#include "model/VirtualFolder.h"
#include "viewer/Viewer.h"

// ---- The viewer's side ----

void Viewer::SetOwnerBrowser(CBrowser* browser)
{
    ownerBrowser_ = browser;
    if (browser && browser->GetDataContext() == context_)
        sharesContext_ = true;
}

int Viewer::ShowEntries(const CDirRefTable& entries, int start, int editMode)
{
    std::vector<std::string> paths;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        std::string path;
        entries[i]->GetDisplayName(path, 0);
        paths.push_back(path.empty() ? entries[i]->GetPath() : path);
    }
    if (!Open(paths, start))
        return 0;
    if (pictures_ && !pictures_->OpenEntries(paths, start, editMode != 0, true))
        return 0;
    ResumeAfterHandOver();
    return 1;
}

void Viewer::HandBackToBrowser(int rescan)
{
    QPointer<CBrowser> browser = ownerBrowser_;
    if (!browser)
        return;
    std::string path;
    if (pictures_)
        path = pictures_->GetCurrentPath();
    else if (!paths_.empty())
        path = paths_.front();
    DirEntryRefCountPtr entry;
    if (!path.empty() && context_)
        entry = context_->GetEntry(path);
    browser->OnViewerReturned(entry, rescan);
}

// ---- The application's side ----

CLumvexFrame* CLumvexApp::MakeOwnViewer(CBrowser* browser)
{
    if (!browser)
        return nullptr;
    auto* viewer = new Viewer(browser->GetDataContext(), handlers_, browser->GetOptions(), browser->GetColorManager());
    viewer->SetOwnerBrowser(browser);
    if (!viewer->Create()) {
        delete viewer;
        return nullptr;
    }
    RegisterViewer(viewer);
    SetWindowUserData(viewer->Handle(), kFrameWindowMarker);
    return viewer;
}

int CLumvexApp::ShowInViewer(CLumvexFrame* frame, CBrowser* owner, const CDirRefTable& entries, int start,
                             int editMode)
{
    auto* viewer = dynamic_cast<Viewer*>(frame);
    if (!viewer)
        return 0;
    if (owner)
        viewer->SetOwnerBrowser(owner);
    return viewer->ShowEntries(entries, start, editMode);
}

void CLumvexApp::HideViewer(CLumvexFrame* frame)
{
    if (auto* viewer = dynamic_cast<Viewer*>(frame))
        viewer->hide();
}

CLumvexFrame* CLumvexApp::OpenSeparateViewer()
{
    return OpenViewer(true);
}
