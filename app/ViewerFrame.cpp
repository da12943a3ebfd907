#include "app/Frames.h"

#include "app/CommandLine.h"
#include "app/LumvexApp.h"
#include "core/OptionsViewer.h"
#include "platform/files/Paths.h"
#include "plugins/host/PlugInManager.h"

#include <QKeyEvent>

Viewer::~Viewer()
{
    if (!closed_) {
        closed_ = true;
        LeaveNotices();
        OnClosed(context_);
        context_ = nullptr;
    }
}

bool Viewer::Create()
{
    LoadFrame(IDR_VIEWERFRAME);
    resize(800, 600);
    CLumvexApp* app = TheApp();
    if (app && app->GetPlugInManager() && !pictures_) {
        pictures_ = std::make_unique<ViewerPictures>(*app->GetPlugInManager(), options_, this, Handle());
        setCentralWidget(pictures_->GetImageWindow());
        pictures_->SetHost(this);
    }
    return true;
}

void Viewer::UpdateTitle()
{
    std::string title;
    const std::string path = pictures_ ? pictures_->GetCurrentPath() : std::string();
    if (!path.empty()) {
        int fullPath = 0;
        {
            LockedSharedPtr<CViewerOptions> area = options_->GetViewerOptions();
            LockHolder<CViewerOptions> options(area);
            fullPath = options->showFullPath;
        }
        title = fullPath ? path : std::string(files::FileName(path));
        title += " - ";
    }
    title += "Lumvex 7.0";
    setWindowTitle(QString::fromStdString(title));
}

void Viewer::OnCurrentChanged()
{
    UpdateTitle();
}

// The other plug-ins and the catalogue come after the first picture is complete. A catalogue
// that cannot be reached is reported once (by the connection itself) and the viewer goes on
// without it: windows that may hold unsaved work are never closed for it.
bool Viewer::ConnectCatalogue()
{
    CLumvexApp* app = TheApp();
    if (!app || catalogueConnected_ || catalogueWarned_)
        return catalogueConnected_;
    if (!app->AllPlugInsLoaded())
        app->LoadPlugIns(CLumvexApp::kAllButDecoders);
    if (app->ConnectDatabase(context_))
        catalogueConnected_ = true;
    else
        catalogueWarned_ = true;
    return catalogueConnected_;
}

void Viewer::keyPressEvent(QKeyEvent* event)
{
    UINT id = 0;
    const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    switch (event->key()) {
    case Qt::Key_PageDown:
        id = plain ? UINT{ID_VIEWER_NEXT} : 0u;
        break;
    case Qt::Key_PageUp:
        id = plain ? UINT{ID_VIEWER_PREVIOUS} : 0u;
        break;
    case Qt::Key_Home:
        id = plain ? UINT{ID_VIEWER_FIRST} : 0u;
        break;
    case Qt::Key_End:
        id = plain ? UINT{ID_VIEWER_LAST} : 0u;
        break;
    case Qt::Key_F5:
        id = ID_VIEWER_RELOAD;
        break;
    case Qt::Key_Asterisk:
        id = ID_VIEWER_FIT_PICTURE;
        break;
    case Qt::Key_Right:
        id = (event->modifiers() & Qt::AltModifier) ? UINT{ID_VIEWER_FIT_WIDTH} : 0u;
        break;
    case Qt::Key_Down:
        id = (event->modifiers() & Qt::AltModifier) ? UINT{ID_VIEWER_FIT_HEIGHT} : 0u;
        break;
    default:
        break;
    }
    if (id && pictures_ && pictures_->RunCommand(id))
        return;
    CLumvexFrame::keyPressEvent(event);
}

void Viewer::Show()
{
    show();
}

bool Viewer::Open(const std::vector<std::string>& paths, int current)
{
    if (paths.empty())
        return false;
    paths_ = paths;
    if (!pictures_ && current >= 0 && current < static_cast<int>(paths.size()))
        setWindowTitle(QString::fromStdString(paths[static_cast<std::size_t>(current)]));
    return true;
}

bool Viewer::StartFolderSync(const std::string& folder)
{
    files::FileFacts facts;
    if (files::GetFileFacts(folder, &facts) != ERROR_SUCCESS || !facts.isFolder)
        return false;
    syncFolder_ = folder;
    return true;
}

LRESULT Viewer::WindowProc(Message& message)
{
    if (message.message == WM_VIEWER_LOAD_COMPLETE) {
        if (pictures_)
            pictures_->OnLoadComplete();
        else
            ConnectCatalogue();
        return 0;
    }
    if (message.message == WM_VIEWER_SIZE) {
        // The picture area asks for the layout and the fit to be computed again.
        OnSize();
        return 0;
    }
    if (message.message == WM_VIEWER_FOLDER_ENTRIES) {
        if (pictures_)
            pictures_->OnFolderEntries(reinterpret_cast<const std::vector<std::string>*>(message.lParam));
        return 0;
    }
    if (message.message != WM_VIEWER_OPEN)
        return CLumvexFrame::WindowProc(message);
    const ViewerOpenRequest* request = message.PayloadAs<ViewerOpenRequest>();
    if (!request || request->paths.empty())
        return 0;
    std::vector<std::string> paths = request->add ? paths_ : std::vector<std::string>();
    int current = static_cast<int>(paths.size()) + request->current;
    paths.insert(paths.end(), request->paths.begin(), request->paths.end());
    if (!Open(paths, current))
        return 0;
    openFlags_ = request->flags;
    if (pictures_) {
        // The frame is shown before the first picture is fitted into it.
        if (!isVisible())
            Show();
        pictures_->OpenPaths(*request);
    }
    return 1;
}

BOOL Viewer::OnIdle(LONG count)
{
    if (!pictures_)
        return FALSE;
    return pictures_->OnIdle(isVisible()) ? TRUE : FALSE;
}

void Viewer::OnClosed(CDataManagerContext* context)
{
    if (CLumvexApp* app = TheApp())
        app->OnViewerClosed(this, context);
    else if (context) {
        context->Shutdown();
        delete context;
    }
}
